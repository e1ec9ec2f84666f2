// The real programs facing faults of their surroundings: no X server, the server going away,
// SIGINT and SIGTERM, a working directory that refuses snapshots, and a standard error stream
// that is closed, full or a pipe nobody reads while a failure is reported. Each must end
// cleanly with the documented status, or carry on, within a bound that only catches a hang.

#include "Bmp.h"
#include "Depart.h"
#include "Programme.h"
#include "ServeurX.h"

#include <X11/keysym.h> // XK_Return, XK_Escape, XK_Delete, XK_space
#include <algorithm>    // std::count
#include <csignal>      // SIGINT, SIGTERM
#include <fcntl.h>      // open
#include <gtest/gtest.h>
#include <iostream>    // std::cout
#include <linux/fs.h>  // FS_IOC_GETFLAGS, FS_IOC_SETFLAGS, FS_IMMUTABLE_FL
#include <memory>      // std::unique_ptr
#include <sys/ioctl.h> // ioctl
#include <sys/wait.h>  // WIFEXITED, WEXITSTATUS
#include <thread>      // std::this_thread::sleep_for
#include <unistd.h>    // close

using namespace std::chrono_literals;

namespace
{
// Bounds that only tell a hang from an end: none is a speed requirement.
constexpr auto delaiFenetre = 20s; // for the window to appear and show its first frame
constexpr auto delaiFin = 15s;     // for a program to end once it should
constexpr auto delaiImage = 10s;   // for an awaited picture to show

std::string programme(const std::string& nom)
{
    return std::string(DOSSIER_PROGRAMMES) + "/" + nom;
}

// The program run by the reliability tests' process whose 40th solve fails (EchecProvoque.cpp).
std::vector<std::string> programmeEchec(const std::string& nom)
{
    return {ECHEC_PROVOQUE, nom};
}

// Waits until the program's error stream holds texte; false if it did not within delai.
bool attendsErreur(Programme& processus, const std::string& texte, std::chrono::milliseconds delai)
{
    const auto limite = std::chrono::steady_clock::now() + delai;
    while (processus.litErreurs().find(texte) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() >= limite)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

std::vector<std::filesystem::path> images(const std::filesystem::path& dossier)
{
    std::vector<std::filesystem::path> trouvees;
    std::error_code erreur;
    for (const auto& entree : std::filesystem::directory_iterator(dossier, erreur))
        if (entree.path().extension() == ".bmp")
            trouvees.push_back(entree.path());
    return trouvees;
}

// One program on its own X server, in its own working directory, its window on screen.
struct Seance
{
    DossierTemporaire dossier;
    std::filesystem::path travail = dossier.chemin() / "travail";
    ServeurX serveur;
    std::unique_ptr<Programme> processus;
    FenetreX fenetre = 0; // the program's window once found
    const Image depart = creeImageDepart();

    explicit Seance(const std::string& chemin, Erreurs erreurs = Erreurs::Fichier)
        : Seance(std::vector<std::string>{chemin}, erreurs)
    {
    }

    // The command: an executable's path, then its arguments.
    explicit Seance(const std::vector<std::string>& commande, Erreurs erreurs = Erreurs::Fichier)
    {
        std::filesystem::create_directory(travail);
        processus =
            std::make_unique<Programme>(commande, travail, environnementX(serveur.nomAffichage()), erreurs);
    }

    // Waits for the program's window and its first frame, the chain at rest: the program has
    // finished starting up and waits in its start pause. False when they did not come in delai.
    bool attendsFenetre(std::chrono::milliseconds delai)
    {
        const std::optional<FenetreX> trouvee = serveur.attendsFenetre(delai);
        fenetre = trouvee.value_or(0);
        if (!trouvee)
            return false;
        const std::optional<Image> premiere = serveur.attendsCapture(
            fenetre, coteFenetre, coteFenetre, [this](const Image& lue) { return lue == depart; }, delai);
        EXPECT_EQ(processus->genreSdl(), genreSdlAttendu()) << "the SDL 1.2 library the program runs on";
        return premiere && *premiere == depart;
    }

    // Reads the window until the condition holds; false if it did not within the bound.
    bool attendsImage(const std::function<bool(const Image&)>& condition)
    {
        const std::optional<Image> lue =
            serveur.attendsCapture(fenetre, coteFenetre, coteFenetre, condition, delaiImage);
        return lue && condition(*lue);
    }

    // Enter in the start pause, until the picture leaves the chain at rest. A picture still at
    // rest after the whole bound proves that the key did not reach the program: only then is
    // Enter pressed again, once, and the test says so.
    bool demarre()
    {
        const auto bouge = [this](const Image& lue) { return lue != depart; };
        for (int essai = 0; essai < 2; ++essai)
        {
            tape(XK_Return);
            if (attendsImage(bouge))
                return true;
            std::cout << "[ Enter did not reach the program; pressed again ]" << std::endl;
        }
        return false;
    }

    void tape(ToucheX touche)
    {
        serveur.appuieTouche(fenetre, touche);
    }

    // The exit status once it ended within the bound; -1 for any other end, -2 for none.
    int statutFinal(std::chrono::milliseconds delai = delaiFin)
    {
        const std::optional<int> statut = processus->attendsFin(delai);
        if (!statut)
            return -2;
        if (!WIFEXITED(*statut))
        {
            ADD_FAILURE() << "the program ended by " << decrisStatut(*statut);
            return -1;
        }
        return WEXITSTATUS(*statut);
    }
};

const char* const messageSdl = "Echec dans l'initialisation de la SDL: ";

bool contientRouge(const Image& image)
{
    return std::count(image.pixels.begin(), image.pixels.end(), rouge) > 0;
}
const char* const messageImage = "Impossible d'enregistrer une image: ";
} // namespace

// Without an X server the program must say so and end with status 2 at once, whatever its
// error stream is; with SDL left to choose its driver, it must not settle on another one (a
// text terminal) and wait there for keys nobody can press.
TEST(SansServeurX, MessageEtStatut2)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::string> environnement;
        Erreurs erreurs;
    };
    const Cas cas[] = {
        {"DISPLAY unset", environnementX(std::nullopt), Erreurs::Fichier},
        {"no server at DISPLAY", environnementX(trouveAffichageSansServeur()), Erreurs::Fichier},
        {"DISPLAY unset, SDL choosing its driver", {"DISPLAY", "SDL_VIDEODRIVER"}, Erreurs::Fichier},
        {"DISPLAY unset, error stream full", environnementX(std::nullopt), Erreurs::Pleine},
        {"DISPLAY unset, error stream closed", environnementX(std::nullopt), Erreurs::Fermee},
        {"DISPLAY unset, error stream a broken pipe", environnementX(std::nullopt), Erreurs::TubeRompu},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        DossierTemporaire dossier;
        Programme processus({programme("fil_rk4_10")}, dossier.chemin(), c.environnement, c.erreurs);
        const std::optional<int> statut = processus.attendsFin(delaiFin);
        if (!statut)
        {
            ADD_FAILURE() << "still running " << std::chrono::seconds(delaiFin).count() << " s later";
            continue;
        }
        EXPECT_EQ(decrisStatut(*statut), "exit 2");
        if (c.erreurs == Erreurs::Fichier)
        {
            EXPECT_EQ(processus.litErreurs().rfind(messageSdl, 0), 0u) << processus.litErreurs();
        }
        EXPECT_TRUE(images(dossier.chemin()).empty());
    }
}

// The server killed under a running or paused program: the program must notice and end (Xlib
// reports the lost connection and exits), not spin on a dead socket nor crash.
TEST(ServeurCoupe, LeProgrammeSeTermine)
{
    for (const bool animation : {true, false})
    {
        SCOPED_TRACE(animation ? "while animating" : "while paused");
        Seance seance(programme("fil_rk4_10"));
        ASSERT_TRUE(seance.attendsFenetre(delaiFenetre));
        if (animation)
        {
            ASSERT_TRUE(seance.demarre()) << "the chain did not start";
        }
        seance.serveur.coupe();
        const std::optional<int> statut = seance.processus->attendsFin(delaiFin);
        ASSERT_TRUE(statut) << "still running " << std::chrono::seconds(delaiFin).count()
                            << " s after the server went away";
        EXPECT_TRUE(WIFEXITED(*statut)) << decrisStatut(*statut);
        std::cout << "[ server lost " << (animation ? "while animating" : "while paused") << ": "
                  << decrisStatut(*statut) << ", error stream: " << seance.processus->litErreurs() << " ]"
                  << std::endl;
    }
}

// SDL turns SIGINT and SIGTERM into a close request: the program closes its window and ends
// with status 0, in the animation and in a pause.
TEST(Signaux, DemandeDeFermeture)
{
    for (const int numero : {SIGINT, SIGTERM})
        for (const bool animation : {true, false})
        {
            SCOPED_TRACE(std::string(numero == SIGINT ? "SIGINT" : "SIGTERM") +
                         (animation ? " while animating" : " while paused"));
            Seance seance(programme("fil_euler_10"));
            ASSERT_TRUE(seance.attendsFenetre(delaiFenetre));
            if (animation)
            {
                ASSERT_TRUE(seance.demarre()) << "the chain did not start";
            }
            seance.processus->envoieSignal(numero);
            EXPECT_EQ(seance.statutFinal(), 0);
            EXPECT_EQ(seance.processus->litErreurs(), "");
        }
}

// The working directory made immutable (which stops root too): Space in the pause reports the
// failure and the pause goes on; once the directory accepts files again, the next Space writes
// a valid snapshot, and Escape ends the program normally.
TEST(ImageRefusee, DossierImmuablePuisLibre)
{
    Seance seance(programme("fil_rk4_2"));
    ASSERT_TRUE(seance.attendsFenetre(delaiFenetre));
    const int dossier = open(seance.travail.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dossier, 0);
    int attributs = 0;
    ASSERT_EQ(ioctl(dossier, FS_IOC_GETFLAGS, &attributs), 0);
    const int immuable = attributs | FS_IMMUTABLE_FL;
    if (ioctl(dossier, FS_IOC_SETFLAGS, &immuable) != 0)
    {
        close(dossier);
        GTEST_SKIP() << "this file system or user cannot make a directory immutable";
    }
    seance.tape(XK_space);
    const bool signale = attendsErreur(*seance.processus, "\n", delaiFin);
    ioctl(dossier, FS_IOC_SETFLAGS, &attributs);
    close(dossier);

    ASSERT_TRUE(signale) << "no message after the refused snapshot";
    const std::string erreurs = seance.processus->litErreurs();
    EXPECT_EQ(erreurs.rfind(messageImage, 0), 0u) << erreurs;
    EXPECT_EQ(erreurs.find('\n'), erreurs.size() - 1) << "one line expected: " << erreurs;
    EXPECT_TRUE(images(seance.travail).empty());
    ASSERT_TRUE(seance.processus->estEnVie());

    seance.tape(XK_space);
    seance.tape(XK_Escape);
    EXPECT_EQ(seance.statutFinal(), 0);
    const auto ecrites = images(seance.travail);
    ASSERT_EQ(ecrites.size(), 1u);
    EXPECT_EQ(defautBmp(ecrites[0], 500, 500), "");
    EXPECT_EQ(seance.processus->litErreurs(), erreurs) << "the second snapshot must not fail";
}

// The working directory removed under the program: the snapshot fails with the message (when
// the error stream can take it) and the program stays in its pause until Escape, whatever its
// error stream is. With descriptor 2 closed, the next descriptor the program opens (its X
// connection) would be number 2 and the message would land in it.
TEST(ImageRefusee, DossierSupprime)
{
    for (const Erreurs erreurs : {Erreurs::Fichier, Erreurs::Pleine, Erreurs::Fermee, Erreurs::TubeRompu})
    {
        SCOPED_TRACE(static_cast<int>(erreurs));
        Seance seance(programme("fil_euler_1"), erreurs);
        ASSERT_TRUE(seance.attendsFenetre(delaiFenetre));
        std::filesystem::remove(seance.travail);
        seance.tape(XK_space);
        if (erreurs == Erreurs::Fichier)
        {
            EXPECT_TRUE(attendsErreur(*seance.processus, "\n", delaiFin));
            EXPECT_EQ(seance.processus->litErreurs().rfind(messageImage, 0), 0u)
                << seance.processus->litErreurs();
        }
        std::this_thread::sleep_for(300ms);
        if (!seance.processus->estEnVie())
        {
            ADD_FAILURE() << "ended by " << decrisStatut(*seance.processus->attendsFin(0ms));
            continue;
        }
        seance.tape(XK_Escape);
        EXPECT_EQ(seance.statutFinal(), 0);
    }
}

// A solver failure writes its dump on the error stream, turns the wire red and pauses; Escape
// then ends the program with status 1, Delete starts a new run. Neither may change when the
// dump cannot be written.
TEST(DumpEchec, FluxErreursInutilisable)
{
    struct Cas
    {
        const char* nom;
        Erreurs erreurs;
    };
    const Cas flux[] = {{"file", Erreurs::Fichier},
                        {"full", Erreurs::Pleine},
                        {"closed", Erreurs::Fermee},
                        {"broken pipe", Erreurs::TubeRompu}};
    for (const char* nom : {"fil_rk4_10", "fil_euler_2"})
        for (const Cas& c : flux)
            for (const bool reprise : {false, true})
            {
                SCOPED_TRACE(std::string(nom) + ", error stream " + c.nom +
                             (reprise ? ", Delete" : ", Escape"));
                Seance seance(programmeEchec(nom), c.erreurs);
                ASSERT_TRUE(seance.attendsFenetre(delaiFenetre));
                // The failure comes within the first frame: the picture goes from the chain at
                // rest straight to the failed state in red.
                EXPECT_TRUE(seance.demarre()) << "the chain did not start";
                EXPECT_TRUE(seance.attendsImage(contientRouge)) << "the failed state is drawn in red";
                if (!seance.processus->estEnVie())
                {
                    ADD_FAILURE() << "ended by " << decrisStatut(*seance.processus->attendsFin(0ms));
                    continue;
                }
                if (c.erreurs == Erreurs::Fichier)
                {
                    EXPECT_NE(seance.processus->litErreurs().find("Positions:"), std::string::npos)
                        << seance.processus->litErreurs();
                }
                if (reprise)
                {
                    seance.tape(XK_Delete);
                    EXPECT_TRUE(seance.attendsImage([&](const Image& lue) { return lue == seance.depart; }))
                        << "a new run starts at rest, in black";
                }
                seance.tape(XK_Escape);
                EXPECT_EQ(seance.statutFinal(), reprise ? 0 : 1);
            }
}
