// End-to-end tests of the eight programs, each run in a private X server: what the window shows,
// and what the keys, the mouse, the close request and a stalled process do to a running program.

#include "Bmp.h"
#include "Depart.h"
#include "Programme.h"
#include "ServeurX.h"

#include <X11/keysym.h> // Required for: XK_Return, XK_Escape, XK_Delete, XK_space, ...
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

const char* const titreAttendu =
    "[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  [SUPPR]->Reinitialiser";
const char* const messageGarde = "Impossible d'afficher: l'affichage n'a pas \xe9t\xe9 initialis\xe9";
const char* const messagesSdl[] = {"Impossible de charger le mode video: ",
                                   "Echec dans l'initialisation de la SDL: "};

constexpr int cote = coteFenetre;
constexpr int centre = centreFenetre;
constexpr int longueurFil = longueurChaine;
// Farthest a wire pixel may lie from the hinge: a joint (at most 200 px from the hinge) is rounded
// to the nearest pixel, half a diagonal at most, and a line pixel lies within half a pixel of the
// straight line between two rounded joints.
const double rayonMax = longueurFil + std::sqrt(0.5) + 0.5;

// Bounds that only tell a hang from a slow machine: none is a speed requirement.
constexpr auto delaiFenetre = 20s;     // the window shows its first frame
constexpr auto delaiFin = 15s;         // the program ends once asked to
constexpr auto delaiImage = 10s;       // an awaited frame shows
constexpr auto delaiFichier = 10s;     // a snapshot is complete on disk
constexpr auto delaiEmballement = 60s; // fil_euler_20 runs away
constexpr auto intervalleFige = 300ms; // a picture that must stay is read again this much later
constexpr auto intervalleImages = 100ms;
constexpr int changementsAttendus = 5; // new frames read while the chain moves
constexpr int essaisEnNoir = 5;        // runs started to see a black wire on a busy machine
constexpr auto dureeArret = 400ms;    // how long the program is held back by SIGSTOP
constexpr std::time_t margeHeure = 2; // seconds between a snapshot's name and the key press

struct Cas
{
    const char* nom;    // the program's target name
    const char* chemin; // its executable
    int masses;         // N, also written in the snapshot's name
};

// One case per row of the table of the eight programs, each started from the build's folder of
// programs. (The table is read from its rows rather than through Programmes.h, whose Programme
// would clash with the test's process of that name.)
const Cas casProgrammes[] = {
#define FIL_PROGRAMME(nom, masses, integrateur, ralenti, seuil) {#nom, DOSSIER_PROGRAMMES "/" #nom, masses},
#include "programmes.def"
#undef FIL_PROGRAMME
};

std::string nommeCas(const ::testing::TestParamInfo<Cas>& info)
{
    return info.param.nom;
}

// How GoogleTest shows a case in its messages.
void PrintTo(const Cas& cas, std::ostream* sortie)
{
    *sortie << cas.nom;
}

std::string ecritCouleur(std::uint32_t couleur)
{
    std::ostringstream texte;
    texte << "0x" << std::hex << couleur;
    return texte.str();
}

::testing::AssertionResult estImage(const std::optional<Image>& obtenue, const Image& attendue)
{
    if (!obtenue)
    {
        return ::testing::AssertionFailure() << "the window could not be read";
    }
    if (*obtenue == attendue)
    {
        return ::testing::AssertionSuccess();
    }
    if (obtenue->largeur != attendue.largeur || obtenue->hauteur != attendue.hauteur)
    {
        return ::testing::AssertionFailure() << "size " << obtenue->largeur << "x" << obtenue->hauteur
                                             << " instead of " << attendue.largeur << "x" << attendue.hauteur;
    }
    int differents = 0;
    std::ostringstream premier;
    for (int y = 0; y < attendue.hauteur; ++y)
    {
        for (int x = 0; x < attendue.largeur; ++x)
        {
            if (obtenue->pixel(x, y) != attendue.pixel(x, y) && differents++ == 0)
            {
                premier << "(" << x << ", " << y << ") is " << ecritCouleur(obtenue->pixel(x, y))
                        << " instead of " << ecritCouleur(attendue.pixel(x, y));
            }
        }
    }
    return ::testing::AssertionFailure() << differents << " pixels differ, first " << premier.str();
}

// What a frame shows of the wire: its colour, and what is wrong with it (empty when it is one
// connected wire of a single colour, black or red, that starts at the hinge and stays within
// the chain's reach).
struct Fil
{
    std::uint32_t couleur = blanc;
    std::string defaut;
};

Fil analyseFil(const Image& image)
{
    Fil fil{image.pixel(centre, centre), ""};
    if (fil.couleur != noir && fil.couleur != rouge)
    {
        fil.defaut = "the hinge pixel is " + ecritCouleur(fil.couleur);
        return fil;
    }
    std::vector<char> atteint(image.pixels.size(), 0);
    std::vector<std::pair<int, int>> aVisiter{{centre, centre}};
    atteint[centre * cote + centre] = 1;
    std::size_t nombreAtteints = 1;
    while (!aVisiter.empty())
    {
        const auto [x, y] = aVisiter.back();
        aVisiter.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
        {
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int vx = x + dx, vy = y + dy;
                if (vx < 0 || vy < 0 || vx >= image.largeur || vy >= image.hauteur)
                {
                    continue;
                }
                const std::size_t indice = static_cast<std::size_t>(vy * image.largeur + vx);
                if (!atteint[indice] && image.pixels[indice] != blanc)
                {
                    atteint[indice] = 1;
                    ++nombreAtteints;
                    aVisiter.emplace_back(vx, vy);
                }
            }
        }
    }
    std::ostringstream defauts;
    for (int y = 0; y < image.hauteur && defauts.tellp() == 0; ++y)
    {
        for (int x = 0; x < image.largeur && defauts.tellp() == 0; ++x)
        {
            const std::uint32_t valeur = image.pixel(x, y);
            if (valeur == blanc)
            {
                continue;
            }
            const std::size_t indice = static_cast<std::size_t>(y * image.largeur + x);
            if (valeur != fil.couleur)
            {
                defauts << "(" << x << ", " << y << ") is " << ecritCouleur(valeur) << ", the wire "
                        << ecritCouleur(fil.couleur);
            }
            else if (!atteint[indice])
            {
                defauts << "(" << x << ", " << y << ") is not connected to the hinge";
            }
            else if (std::hypot(x - centre, y - centre) > rayonMax)
            {
                defauts << "(" << x << ", " << y << ") lies farther than " << longueurFil
                        << " px from the hinge";
            }
        }
    }
    fil.defaut = defauts.str();
    return fil;
}

// The local time written in a snapshot's name, if the name has the form expected for N masses.
std::optional<std::time_t> lisHeureDuNom(const std::string& nom, int masses)
{
    const std::regex forme(
        "fil_de_" + std::to_string(masses) +
        "_masses_([0-9]{2})-([0-9]{2})-([0-9]{2})_([0-9]|1[0-9]|2[0-3])h([0-5][0-9])m([0-6][0-9])s\\.bmp");
    std::smatch parties;
    if (!std::regex_match(nom, parties, forme))
    {
        return std::nullopt;
    }
    std::tm heure{};
    heure.tm_mday = std::stoi(parties[1]);
    heure.tm_mon = std::stoi(parties[2]) - 1;
    heure.tm_year = 100 + std::stoi(parties[3]); // two digits of a year of this century, from 1900
    heure.tm_hour = std::stoi(parties[4]);
    heure.tm_min = std::stoi(parties[5]);
    heure.tm_sec = std::stoi(parties[6]);
    heure.tm_isdst = -1;
    return std::mktime(&heure);
}

// Exit status 2, and on the standard error stream the display's own report of why it did not
// open, then one guard line or more from the operations that found it closed.
::testing::AssertionResult estFinSansAffichage(int statut, const std::string& erreurs)
{
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 2)
    {
        return ::testing::AssertionFailure()
               << decrisStatut(statut) << " instead of exit 2; stderr: " << erreurs;
    }
    std::vector<std::string> lignes;
    std::istringstream texte(erreurs);
    for (std::string ligne; std::getline(texte, ligne);)
    {
        lignes.push_back(ligne);
    }
    if (erreurs.empty() || erreurs.back() != '\n' || lignes.size() < 2)
    {
        return ::testing::AssertionFailure() << "stderr is not two full lines or more: " << erreurs;
    }
    const bool premiereConnue =
        std::any_of(std::begin(messagesSdl), std::end(messagesSdl), [&](const char* debut) {
            const std::string prefixe = debut;
            return lignes[0].rfind(prefixe, 0) == 0 && lignes[0].size() > prefixe.size();
        });
    if (!premiereConnue)
    {
        return ::testing::AssertionFailure() << "first line is not SDL's failure: " << lignes[0];
    }
    for (std::size_t i = 1; i < lignes.size(); ++i)
    {
        if (lignes[i] != messageGarde)
        {
            return ::testing::AssertionFailure()
                   << "line " << i << " is not the guard message: " << lignes[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// One program at a time in a private X server; the program is stopped before the server.
class SessionX : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        serveur = std::make_unique<ServeurX>();
    }

    // Starts the program and waits until its window shows the chain at rest under the caption.
    void lanceEtAttendsDepart(const char* chemin)
    {
        // The previous run ends before its directory goes: each run starts in an empty one.
        programme.reset();
        dossier = std::make_unique<DossierTemporaire>();
        programme = std::make_unique<Programme>(std::vector<std::string>{chemin}, dossier->chemin(),
                                                environnementX(serveur->nomAffichage()));
        const std::optional<FenetreX> trouvee = serveur->attendsFenetre(delaiFenetre);
        ASSERT_TRUE(trouvee) << "no window; stderr: " << programme->litErreurs();
        fenetre = *trouvee;
        EXPECT_EQ(serveur->litTitre(fenetre), titreAttendu);
        ASSERT_TRUE(estImage(attendsImage(depart, delaiFenetre), depart)) << "first frame";
        EXPECT_EQ(programme->genreSdl(), genreSdlAttendu()) << "the SDL 1.2 library the program runs on";
    }

    std::optional<Image> capture()
    {
        return serveur->captureFenetre(fenetre, cote, cote);
    }

    // Reads the window until it shows attendue or delai is over; the last picture read.
    std::optional<Image> attendsImage(const Image& attendue, std::chrono::milliseconds delai)
    {
        return serveur->attendsCapture(
            fenetre, cote, cote, [&](const Image& lue) { return lue == attendue; }, delai);
    }

    // Reads the window until it differs from avant; the last picture read.
    std::optional<Image> attendsChangement(const Image& avant, std::chrono::milliseconds delai)
    {
        return serveur->attendsCapture(
            fenetre, cote, cote, [&](const Image& lue) { return lue != avant; }, delai);
    }

    // Enter in the start pause, until the chain moves. A chain still at rest after the whole
    // bound proves that the key did not reach the program (a program merely slow would have moved
    // it long before): only then is Enter pressed again, once, and the test says so.
    std::optional<Image> demarre()
    {
        for (int essai = 0; essai < 2; ++essai)
        {
            appuie(XK_Return);
            const std::optional<Image> lue = attendsChangement(depart, delaiImage);
            if (!lue || *lue != depart)
            {
                return lue;
            }
            std::cout << "[ Enter did not reach the program; pressed again ]" << std::endl;
        }
        return std::nullopt;
    }

    void appuie(ToucheX touche)
    {
        serveur->appuieTouche(fenetre, touche);
    }

    // Starts a run from the start pause and checks that the moving wire is black. A machine busy
    // with other work can make a frame miss its moment, which rightly turns the wire red; such a
    // run is reset and started again, a few times at most, so only a wire red every time fails.
    ::testing::AssertionResult demarreEnNoir()
    {
        for (int essai = 0; essai < essaisEnNoir; ++essai)
        {
            const std::optional<Image> image = demarre();
            if (!image)
            {
                return ::testing::AssertionFailure() << "the chain did not start";
            }
            const Fil fil = analyseFil(*image);
            if (!fil.defaut.empty() || *image == depart)
            {
                return ::testing::AssertionFailure() << "not a moving wire: " << fil.defaut;
            }
            if (fil.couleur == noir)
            {
                return ::testing::AssertionSuccess();
            }
            appuie(XK_Delete);
            if (!estImage(attendsImage(depart, delaiImage), depart))
            {
                return ::testing::AssertionFailure() << "Delete did not bring the chain back";
            }
        }
        return ::testing::AssertionFailure() << "the wire was red in each of " << essaisEnNoir << " runs";
    }

    // The program ends within the bound with exit status 0 and has written nothing on stderr.
    void verifieFinNormale()
    {
        const std::optional<int> statut = programme->attendsFin(delaiFin);
        ASSERT_TRUE(statut) << "the program is still running";
        EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0) << decrisStatut(*statut);
        EXPECT_EQ(programme->litErreurs(), "");
    }

    const Image depart = creeImageDepart();     // the frame of the chain at rest
    std::unique_ptr<ServeurX> serveur;          // destroyed last
    std::unique_ptr<DossierTemporaire> dossier; // the program's working directory
    std::unique_ptr<Programme> programme;       // the program under test
    FenetreX fenetre = 0;                       // its window
};

class ProgrammeSousX : public SessionX, public ::testing::WithParamInterface<Cas>
{
};

TEST_P(ProgrammeSousX, DemarreHorizontalPuisSortParEchapOuFermeture)
{
    for (const bool parEchap : {true, false})
    {
        SCOPED_TRACE(parEchap ? "Escape" : "close request");
        ASSERT_NO_FATAL_FAILURE(lanceEtAttendsDepart(GetParam().chemin));
        if (parEchap)
        {
            appuie(XK_Escape);
        }
        else
        {
            serveur->demandeFermeture(fenetre);
        }
        verifieFinNormale();
    }
}

// Releases, other keys, mouse motion and clicks leave the program waiting in its start pause
// with the picture untouched. Delete, which resets a chain already at rest, comes first, so that
// a later key taken for Enter would leave the chain moving; the picture is read after each input.
TEST_P(ProgrammeSousX, IgnoreLesAutresEntreesDansLaPauseDeDepart)
{
    ASSERT_NO_FATAL_FAILURE(lanceEtAttendsDepart(GetParam().chemin));
    const ToucheX touches[] = {XK_Delete, XK_a, XK_BackSpace, XK_KP_Enter, XK_Tab, XK_Shift_L, XK_Up, XK_F1};
    for (const ToucheX touche : touches)
    {
        appuie(touche);
        EXPECT_TRUE(estImage(capture(), depart)) << "after the key with keysym 0x" << std::hex << touche;
    }
    for (const auto& [x, y] : {std::pair{100, 100}, {centre, centre}, {450, 400}, {630, 590}, {300, 260}})
    {
        serveur->bougeSouris(x, y);
    }
    EXPECT_TRUE(estImage(capture(), depart)) << "after moving the mouse";
    for (unsigned int bouton = 1; bouton <= 5; ++bouton)
    {
        serveur->cliqueSouris(bouton);
        EXPECT_TRUE(estImage(capture(), depart)) << "after a click of button " << bouton;
    }
    // fil's drag of a mass: the last one, from where the horizontal start puts it.
    serveur->bougeSourisDans(fenetre, centre + 200, centre);
    serveur->appuieSouris(1);
    for (const auto& [x, y] : {std::pair{centre + 150, centre + 50}, {centre + 50, centre + 150}})
        serveur->bougeSourisDans(fenetre, x, y);
    serveur->relacheSouris(1);
    EXPECT_TRUE(estImage(capture(), depart)) << "after a drag of the last mass";
    EXPECT_TRUE(programme->estEnVie());
    std::this_thread::sleep_for(intervalleFige);
    EXPECT_TRUE(estImage(capture(), depart)) << "the chain started moving";
    appuie(XK_Escape);
    verifieFinNormale();
}

// The chain keeps moving: the window shows new frames one after the other, each a well-formed
// wire. They are read as they come, not some time apart: fil_euler_20 runs away after 2.1 s of
// animation, and the pause below must start before that even on a busy machine.
TEST_P(ProgrammeSousX, AnimePauseEnregistreUneImageEtReinitialise)
{
    ASSERT_NO_FATAL_FAILURE(lanceEtAttendsDepart(GetParam().chemin));
    std::optional<Image> precedente = demarre();
    ASSERT_TRUE(precedente && *precedente != depart) << "the chain did not start";
    for (int changement = 1; changement < changementsAttendus; ++changement)
    {
        const std::optional<Image> image = attendsChangement(*precedente, delaiImage);
        ASSERT_TRUE(image && *image != *precedente) << "no new frame after frame " << changement;
        EXPECT_EQ(analyseFil(*image).defaut, "") << "frame " << changement;
        precedente = image;
    }

    appuie(XK_Return);
    const std::optional<Image> fige = serveur->attendsFige(fenetre, cote, cote, delaiImage);
    ASSERT_TRUE(fige) << "the pause does not hold the picture";
    EXPECT_EQ(analyseFil(*fige).defaut, "");

    const std::time_t avant = std::time(nullptr);
    appuie(XK_space);
    const std::filesystem::path& repertoire = programme->repertoireTravail();
    std::optional<Image> prise;
    std::string nom;
    for (const auto limite = std::chrono::steady_clock::now() + delaiFichier;
         !prise && std::chrono::steady_clock::now() < limite; std::this_thread::sleep_for(20ms))
    {
        for (const auto& entree : std::filesystem::directory_iterator(repertoire))
        {
            nom = entree.path().filename().string();
            prise = lisBmp(entree.path());
        }
    }
    const std::time_t apres = std::time(nullptr);
    ASSERT_TRUE(prise) << "no complete BMP in the working directory, last seen: " << nom;
    const auto fichiers = std::distance(std::filesystem::directory_iterator(repertoire), {});
    EXPECT_EQ(fichiers, 1) << "one snapshot, and nothing else";
    const std::optional<std::time_t> heure = lisHeureDuNom(nom, GetParam().masses);
    ASSERT_TRUE(heure) << nom;
    EXPECT_GE(*heure, avant - margeHeure) << nom;
    EXPECT_LE(*heure, apres + margeHeure) << nom;
    EXPECT_TRUE(estImage(prise, *fige)) << "the snapshot is not the window";

    appuie(XK_Delete);
    EXPECT_TRUE(estImage(attendsImage(depart, delaiImage), depart)) << "after Delete";
    std::this_thread::sleep_for(intervalleFige);
    EXPECT_TRUE(estImage(capture(), depart)) << "the chain should wait at rest";
    appuie(XK_Escape);
    verifieFinNormale();
}

// A program held back from its schedule draws its wire red until the chain is reset.
TEST_P(ProgrammeSousX, DessineEnRougeApresUnRetard)
{
    ASSERT_NO_FATAL_FAILURE(lanceEtAttendsDepart(GetParam().chemin));
    ASSERT_TRUE(demarreEnNoir()) << "before the delay";

    programme->envoieSignal(SIGSTOP);
    std::this_thread::sleep_for(dureeArret);
    programme->envoieSignal(SIGCONT);
    const std::optional<Image> premiere = serveur->attendsCapture(
        fenetre, cote, cote, [](const Image& lue) { return analyseFil(lue).couleur == rouge; }, delaiImage);
    ASSERT_TRUE(premiere && analyseFil(*premiere).couleur == rouge) << "no red frame after the delay";
    for (int i = 0; i < 5; ++i)
    {
        std::this_thread::sleep_for(intervalleImages);
        const std::optional<Image> image = capture();
        ASSERT_TRUE(image);
        const Fil fil = analyseFil(*image);
        EXPECT_EQ(fil.defaut, "") << "frame " << i;
        EXPECT_EQ(ecritCouleur(fil.couleur), ecritCouleur(rouge)) << "frame " << i << " after the delay";
    }

    appuie(XK_Delete);
    EXPECT_TRUE(estImage(attendsImage(depart, delaiImage), depart)) << "the reset frame";
    EXPECT_TRUE(demarreEnNoir()) << "the new run";
    appuie(XK_Escape);
    verifieFinNormale();
}

INSTANTIATE_TEST_SUITE_P(Programmes, ProgrammeSousX, ::testing::ValuesIn(casProgrammes), nommeCas);

// Left running, the twenty-mass Euler chain gains energy until a velocity passes the threshold:
// the program then holds the last frame, silently, and waits for Delete or a way out.
TEST_F(SessionX, FilEuler20SArreteSurEmballement)
{
    ASSERT_NO_FATAL_FAILURE(lanceEtAttendsDepart(CHEMIN_FIL_EULER_20));
    ASSERT_TRUE(demarre()) << "the chain did not start";
    const std::optional<Image> lue = serveur->attendsFige(fenetre, cote, cote, delaiEmballement);
    ASSERT_TRUE(lue) << "still moving after " << std::chrono::seconds(delaiEmballement).count() << " s";
    EXPECT_NE(*lue, depart);
    EXPECT_EQ(analyseFil(*lue).defaut, "");
    std::this_thread::sleep_for(intervalleFige);
    EXPECT_TRUE(estImage(capture(), *lue)) << "the picture should stay frozen";
    EXPECT_TRUE(programme->estEnVie());
    EXPECT_EQ(programme->litErreurs(), "");

    appuie(XK_Delete);
    EXPECT_TRUE(estImage(attendsImage(depart, delaiImage), depart)) << "the new run";
    appuie(XK_Escape);
    verifieFinNormale();
}

// A window uncovered in a pause shows its last frame again, whether another window hid part of
// it or all of it: in the start pause, and in a pause opened during the animation.
TEST_F(SessionX, RepeintLaFenetreDecouverteDansUnePause)
{
    struct Couverture
    {
        const char* nom;
        int x, y, largeur, hauteur;
    };
    const Couverture couvertures[] = {{"part of the window", 100, 150, 300, 200},
                                      {"the whole window", 0, 0, 640, 600}};
    ASSERT_NO_FATAL_FAILURE(lanceEtAttendsDepart(CHEMIN_FIL_RK4_2));
    for (const bool enAnimation : {false, true})
    {
        SCOPED_TRACE(enAnimation ? "pause opened during the animation" : "start pause");
        std::optional<Image> attendue = depart;
        if (enAnimation)
        {
            ASSERT_TRUE(demarre()) << "the chain did not start";
            appuie(XK_Return);
            attendue = serveur->attendsFige(fenetre, cote, cote, delaiImage);
            ASSERT_TRUE(attendue) << "the pause does not hold the picture";
        }
        for (const Couverture& c : couvertures)
        {
            SCOPED_TRACE(c.nom);
            const FenetreX cache = serveur->couvre(c.x, c.y, c.largeur, c.hauteur);
            serveur->decouvre(cache);
            EXPECT_TRUE(estImage(attendsImage(*attendue, delaiImage), *attendue));
        }
    }
    EXPECT_TRUE(programme->estEnVie());
    appuie(XK_Escape);
    verifieFinNormale();
}

// Without an X server the program gives up at once, with its own report.
class ProgrammeSansServeurX : public ::testing::TestWithParam<Cas>
{
};

TEST_P(ProgrammeSansServeurX, SArreteAvecLeStatut2)
{
    const struct
    {
        const char* nom;
        std::optional<std::string> affichage;
    } affichages[] = {{"display with no server", trouveAffichageSansServeur()},
                      {"DISPLAY unset", std::nullopt}};
    for (const auto& cas : affichages)
    {
        SCOPED_TRACE(cas.nom);
        DossierTemporaire dossier;
        Programme programme({GetParam().chemin}, dossier.chemin(), environnementX(cas.affichage));
        const std::optional<int> statut = programme.attendsFin(delaiFin);
        ASSERT_TRUE(statut) << "the program is still running";
        EXPECT_TRUE(estFinSansAffichage(*statut, programme.litErreurs()));
    }
}

INSTANTIATE_TEST_SUITE_P(Programmes, ProgrammeSansServeurX, ::testing::ValuesIn(casProgrammes), nommeCas);
} // namespace
