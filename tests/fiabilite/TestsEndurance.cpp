// Soak: each of the eight programs driven by a seeded random sequence of the user's inputs
// (Enter, Space, Delete, other keys, lone key releases, pointer motion and clicks, focus
// changes), then Escape. Any end before Escape must be a normal one (Enter after a runaway ends
// a program with 0), after which the program is started again; the run must end with status 0,
// every snapshot must be a valid BMP of the window's size, and the resident memory of a
// program must stay flat after its first seconds. One program also runs under valgrind's
// memcheck, which must find no error whose innermost frame lies in the project's code.
//
// FIL_ENDURANCE_SECONDES sets the length of each run (10 s by default), FIL_ENDURANCE_GRAINE
// the seed (each program adds its index to it).

#include "Bmp.h"
#include "Programme.h"
#include "ServeurX.h"

#include <X11/keysym.h> // XK_Return, XK_Escape, XK_Delete, XK_space and the ignored keys
#include <cstdlib>      // std::getenv
#include <fstream>      // std::ifstream
#include <gtest/gtest.h>
#include <iostream>   // std::cout
#include <iterator>   // std::istreambuf_iterator
#include <memory>     // std::unique_ptr
#include <random>     // std::mt19937
#include <sstream>    // std::ostringstream
#include <sys/wait.h> // WIFEXITED, WEXITSTATUS
#include <thread>     // std::this_thread::sleep_for

using namespace std::chrono_literals;

namespace
{
constexpr auto delaiFenetre = 15s; // for the window to appear (more under valgrind)
constexpr auto delaiFin = 10s;     // for a program to end after Escape
// Resident memory may grow this much after the first seconds (allocator arenas settling); one
// leaked frame or snapshot surface per second would pass it within a few seconds.
constexpr long margeMemoireKo = 2048;
constexpr auto debutMesure = 3s; // when the memory of a fresh program is taken as reference

long litEntier(const char* variable, long defaut)
{
    const char* texte = std::getenv(variable);
    return texte != nullptr && *texte != '\0' ? std::stol(texte) : defaut;
}

// Keys the programs ignore: a letter, Backspace, Tab, an arrow, F1, Shift and the keypad's Enter.
const std::vector<ToucheX> touchesIgnorees = {XK_a,  XK_BackSpace, XK_Tab,     XK_Up,
                                              XK_F1, XK_Shift_L,   XK_KP_Enter};

// The eight programs, the rows of their table (programmes.def).
const char* const programmes[] = {
#define FIL_PROGRAMME(nom, masses, integrateur, ralenti, seuil) #nom,
#include "programmes.def"
#undef FIL_PROGRAMME
};
constexpr int nombreProgrammes = static_cast<int>(sizeof programmes / sizeof programmes[0]);

// The inputs sent, by kind, for the report.
struct Bilan
{
    long entree = 0, espace = 0, suppr = 0, autres = 0, relachements = 0, mouvements = 0, clics = 0,
         focus = 0;
    long relances = 0;     // programs started again after a normal end (Enter after a runaway)
    long memoireDebut = 0; // kB, at debutMesure in the last program's life
    long memoireMax = 0;   // kB, the largest reading after that

    long total() const
    {
        return entree + espace + suppr + autres + relachements + mouvements + clics + focus;
    }
};

// One random input, drawn by weight. Escape and the close request are kept for the end.
void envoieEntreeAleatoire(ServeurX& serveur, FenetreX fenetre, std::mt19937& alea, Bilan& bilan)
{
    std::uniform_int_distribution<int> tirage(0, 99);
    const int choix = tirage(alea);
    if (choix < 10)
    {
        serveur.appuieTouche(fenetre, XK_Return);
        ++bilan.entree;
    }
    else if (choix < 25)
    {
        serveur.appuieTouche(fenetre, XK_space);
        ++bilan.espace;
    }
    else if (choix < 30)
    {
        serveur.appuieTouche(fenetre, XK_Delete);
        ++bilan.suppr;
    }
    else if (choix < 45)
    {
        serveur.appuieTouche(
            fenetre, touchesIgnorees[static_cast<std::size_t>(tirage(alea)) % touchesIgnorees.size()]);
        ++bilan.autres;
    }
    else if (choix < 52)
    {
        serveur.relacheTouche(
            touchesIgnorees[static_cast<std::size_t>(tirage(alea)) % touchesIgnorees.size()]);
        ++bilan.relachements;
    }
    else if (choix < 75)
    {
        std::uniform_int_distribution<int> x(0, 639), y(0, 599);
        serveur.bougeSouris(x(alea), y(alea));
        ++bilan.mouvements;
    }
    else if (choix < 90)
    {
        const auto numero = static_cast<unsigned int>(1 + tirage(alea) % 5);
        serveur.cliqueSouris(numero);
        ++bilan.clics;
    }
    else
    {
        serveur.donneFocus(tirage(alea) % 2 == 0 ? std::optional<FenetreX>(fenetre) : std::nullopt);
        ++bilan.focus;
    }
}

std::vector<std::filesystem::path> images(const std::filesystem::path& dossier)
{
    std::vector<std::filesystem::path> trouvees;
    for (const auto& entree : std::filesystem::directory_iterator(dossier))
        if (entree.path().extension() == ".bmp")
            trouvees.push_back(entree.path());
    return trouvees;
}

std::string decrisBilan(const std::string& nom, long secondes, const Bilan& b, std::size_t nbImages)
{
    std::ostringstream texte;
    texte << "[ soak " << nom << ": " << secondes << " s, " << b.total() << " inputs (Enter " << b.entree
          << ", Space " << b.espace << ", Delete " << b.suppr << ", other keys " << b.autres
          << ", lone releases " << b.relachements << ", motions " << b.mouvements << ", clicks " << b.clics
          << ", focus changes " << b.focus << "), " << nbImages << " snapshots, " << b.relances
          << " restarts, VmRSS " << b.memoireDebut << " -> max " << b.memoireMax << " kB ]";
    return texte.str();
}

// Drives the program for `duree`, then Escape; fails the test on any abnormal end.
// `attente` bounds the appearance of the window.
Bilan soumetsAuxEntrees(const std::vector<std::string>& commande, std::chrono::seconds duree, unsigned graine,
                        const std::filesystem::path& travail, std::chrono::seconds attente)
{
    ServeurX serveur;
    const std::vector<std::string> environnement = environnementX(serveur.nomAffichage());
    auto lance = [&]() {
        return std::make_unique<Programme>(commande, travail, environnement, Erreurs::Fichier);
    };
    std::unique_ptr<Programme> processus = lance();
    Bilan bilan;
    std::optional<FenetreX> fenetre = serveur.attendsFenetre(attente);
    if (!fenetre)
    {
        ADD_FAILURE() << "no window";
        return bilan;
    }
    std::mt19937 alea(graine);
    auto naissance = std::chrono::steady_clock::now();
    const auto fin = naissance + duree;
    while (std::chrono::steady_clock::now() < fin)
    {
        if (!processus->estEnVie())
        {
            const int statut = *processus->attendsFin(0ms);
            if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0)
            {
                ADD_FAILURE() << "ended by " << decrisStatut(statut)
                              << " during the soak: " << processus->litErreurs();
                return bilan;
            }
            ++bilan.relances;
            processus = lance();
            fenetre = serveur.attendsFenetre(attente); // a program started again opens a new window
            if (!fenetre)
            {
                ADD_FAILURE() << "no window after a restart";
                return bilan;
            }
            naissance = std::chrono::steady_clock::now();
            bilan.memoireDebut = bilan.memoireMax = 0;
        }
        envoieEntreeAleatoire(serveur, *fenetre, alea, bilan);
        const long memoire = processus->memoireResidente();
        if (memoire > 0 && std::chrono::steady_clock::now() - naissance >= debutMesure)
        {
            if (bilan.memoireDebut == 0)
                bilan.memoireDebut = memoire;
            bilan.memoireMax = std::max(bilan.memoireMax, memoire);
        }
    }
    serveur.appuieTouche(*fenetre, XK_Escape);
    const std::optional<int> statut = processus->attendsFin(delaiFin + attente);
    if (!statut)
        ADD_FAILURE() << "still running after Escape";
    else if (!WIFEXITED(*statut) || WEXITSTATUS(*statut) != 0)
        ADD_FAILURE() << "ended by " << decrisStatut(*statut) << ": " << processus->litErreurs();
    return bilan;
}

class Endurance : public testing::TestWithParam<int>
{
};
} // namespace

TEST_P(Endurance, EntreesAleatoiresPuisEchap)
{
    const std::string nom = programmes[GetParam()];
    const long secondes = litEntier("FIL_ENDURANCE_SECONDES", 10);
    const auto graine = static_cast<unsigned>(litEntier("FIL_ENDURANCE_GRAINE", 1) + GetParam());
    DossierTemporaire dossier;
    const Bilan bilan =
        soumetsAuxEntrees({std::string(DOSSIER_PROGRAMMES) + "/" + nom}, std::chrono::seconds(secondes),
                          graine, dossier.chemin(), delaiFenetre);
    const auto ecrites = images(dossier.chemin());
    for (const auto& image : ecrites)
        EXPECT_EQ(defautBmp(image, 500, 500), "") << image;
    if (secondes >= 6 && bilan.memoireDebut > 0)
    {
        EXPECT_LE(bilan.memoireMax - bilan.memoireDebut, margeMemoireKo)
            << "resident memory grew from " << bilan.memoireDebut << " to " << bilan.memoireMax << " kB";
    }
    std::cout << decrisBilan(nom, secondes, bilan, ecrites.size()) << " seed " << graine << std::endl;
}

INSTANTIATE_TEST_SUITE_P(HuitProgrammes, Endurance, testing::Range(0, nombreProgrammes),
                         [](const testing::TestParamInfo<int>& cas) {
                             return std::string(programmes[cas.param]);
                         });

namespace
{
// The text between the first <balise> and its closing tag at or after debut; empty if none.
std::string extrais(const std::string& xml, const std::string& balise, std::size_t debut = 0)
{
    const std::size_t ouverture = xml.find("<" + balise + ">", debut);
    if (ouverture == std::string::npos)
        return "";
    const std::size_t contenu = ouverture + balise.size() + 2;
    const std::size_t fermeture = xml.find("</" + balise + ">", contenu);
    return fermeture == std::string::npos ? "" : xml.substr(contenu, fermeture - contenu);
}

// The errors of a memcheck XML report whose innermost frame, past valgrind's own replacements
// of malloc and free and past the C library (strdup, fopen, ...), lies in the project's sources:
// where the faulty access or the leaked allocation was made by the project itself, not by a
// library it called.
// Every record is described in `toutes` for the report.
std::vector<std::string> erreursDuProjet(const std::string& xml, std::vector<std::string>& toutes)
{
    std::vector<std::string> trouvees;
    for (std::size_t debut = xml.find("<error>"); debut != std::string::npos;
         debut = xml.find("<error>", debut + 1))
    {
        const std::string erreur = xml.substr(debut, xml.find("</error>", debut) - debut);
        for (std::size_t cadre = erreur.find("<frame>"); cadre != std::string::npos;
             cadre = erreur.find("<frame>", cadre + 1))
        {
            const std::string texte = erreur.substr(cadre, erreur.find("</frame>", cadre) - cadre);
            const std::string objet = extrais(texte, "obj");
            if (objet.find("vgpreload") != std::string::npos || objet.find("/libc.so") != std::string::npos)
                continue;
            const std::string description = extrais(erreur, "kind") + " in " + extrais(texte, "fn") + " (" +
                                            extrais(texte, "file") + extrais(texte, "obj") + ")";
            toutes.push_back(description);
            if (extrais(texte, "dir").rfind(DOSSIER_SOURCES, 0) == 0)
                trouvees.push_back(description + " line " + extrais(texte, "line"));
            break;
        }
    }
    return trouvees;
}
} // namespace

// fil_rk4_2 (the lightest drawing load) under memcheck for FIL_VALGRIND_SECONDES (20 s) of
// random input, then Escape.
TEST(Valgrind, AucuneErreurDansLeCodeDuProjet)
{
    const std::string valgrind = "/usr/bin/valgrind";
    if (!std::filesystem::exists(valgrind))
        GTEST_SKIP() << "valgrind is not installed";
    DossierTemporaire dossier;
    const std::filesystem::path rapport =
        dossier.chemin().parent_path() / (dossier.chemin().filename().string() + ".xml");
    const long secondes = litEntier("FIL_VALGRIND_SECONDES", 20);
    const Bilan bilan = soumetsAuxEntrees({valgrind, "--tool=memcheck", "--xml=yes",
                                           "--xml-file=" + rapport.string(), "--leak-check=full",
                                           "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                                           std::string(DOSSIER_PROGRAMMES) + "/fil_rk4_2"},
                                          std::chrono::seconds(secondes), 7, dossier.chemin(), 60s);
    std::ifstream flux(rapport);
    const std::string xml((std::istreambuf_iterator<char>(flux)), std::istreambuf_iterator<char>());
    std::filesystem::remove(rapport);
    ASSERT_NE(xml.find("</valgrindoutput>"), std::string::npos) << "no complete memcheck report";
    std::vector<std::string> toutes;
    const std::vector<std::string> erreurs = erreursDuProjet(xml, toutes);
    for (const std::string& erreur : erreurs)
        ADD_FAILURE() << erreur;
    std::cout << "[ valgrind fil_rk4_2: " << secondes << " s, " << bilan.total() << " inputs, "
              << toutes.size() << " memcheck records, " << erreurs.size() << " in the project's code ]"
              << std::endl;
    for (const std::string& erreur : toutes)
        std::cout << "[   " << erreur << " ]" << std::endl;
}
