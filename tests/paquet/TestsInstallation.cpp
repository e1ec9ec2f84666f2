// The programs as the package installs them: unpacked from the package into a scratch root, the
// installed fil_rk4_10 (and fil, started without options, which runs the same chain) opens its
// window in a private X server, shows the chain at rest under its caption, and ends on Escape.

#include "Programme.h"
#include "ServeurX.h"

#include <X11/keysym.h> // Required for: XK_Escape
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace
{
using namespace std::chrono_literals;

constexpr int cote = 500;         // pixels: the window's width and height
constexpr int pivot = 250;        // column and row of the hinge
constexpr int bout = pivot + 200; // column of the last mass: the wire is 200 px long
constexpr auto delai = 5s;        // bound of each wait: only a hang exceeds it

const char* const legende =
    "[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  [SUPPR]->Reinitialiser";

struct Cas
{
    const char* programme;  // under usr/bin
    const char* supplement; // what the caption adds to the eight programs' own
};

const Cas programmes[] = {
    {"fil_rk4_10", ""},
#ifdef FIL_DANS_PAQUET
    {"fil", "   [E]->Energie  [T]->Trace  [Souris]->Saisir une masse  [G]->Graphe"},
#endif
};

std::string nommeCas(const ::testing::TestParamInfo<Cas>& cas)
{
    return cas.param.programme;
}

// How GoogleTest shows a case in its messages.
void PrintTo(const Cas& cas, std::ostream* sortie)
{
    *sortie << cas.programme;
}

// The start frame drawn independently of the program: white, and the horizontal chain as one
// black run of pixels on the hinge's row, from the hinge to the last mass.
Image imageAuRepos()
{
    Image image;
    image.largeur = cote;
    image.hauteur = cote;
    image.pixels.assign(static_cast<std::size_t>(cote) * cote, 0xFFFFFF);
    const auto ligne = image.pixels.begin() + pivot * cote;
    std::fill(ligne + pivot, ligne + bout + 1, 0x000000u);
    return image;
}

class PaquetInstalle : public ::testing::TestWithParam<Cas>
{
};

TEST_P(PaquetInstalle, MontreLaChaineAuReposPuisSortParEchap)
{
    const std::filesystem::path programme =
        std::filesystem::path(RACINE_PAQUET) / "usr/bin" / GetParam().programme;
    ASSERT_TRUE(std::filesystem::is_regular_file(programme)) << programme;

    ServeurX serveur;
    DossierTemporaire dossier;
    Programme lance({programme.string()}, dossier.chemin(), environnementX(serveur.nomAffichage()));
    const std::optional<FenetreX> fenetre = serveur.attendsFenetre(delai);
    ASSERT_TRUE(fenetre) << "no window; stderr: " << lance.litErreurs();
    // fil adds its keys to the caption just after the window opens.
    const std::string legendeAttendue = std::string(legende) + GetParam().supplement;
    const Image attendue = imageAuRepos();
    const auto limite = std::chrono::steady_clock::now() + delai;
    std::string legendeLue = serveur.litTitre(*fenetre);
    std::optional<Image> lue = serveur.captureFenetre(*fenetre, cote, cote);
    while ((legendeLue != legendeAttendue || !lue || *lue != attendue) &&
           std::chrono::steady_clock::now() < limite)
    {
        std::this_thread::sleep_for(20ms);
        legendeLue = serveur.litTitre(*fenetre);
        lue = serveur.captureFenetre(*fenetre, cote, cote);
    }
    EXPECT_EQ(legendeLue, legendeAttendue);
    ASSERT_TRUE(lue) << "the window could not be read";
    EXPECT_TRUE(*lue == attendue) << "the window does not show the chain at rest";

    serveur.appuieTouche(*fenetre, XK_Escape);
    const std::optional<int> statut = lance.attendsFin(delai);
    ASSERT_TRUE(statut) << "still running after Escape";
    EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0) << decrisStatut(*statut);
    EXPECT_EQ(lance.litErreurs(), "");
}

INSTANTIATE_TEST_SUITE_P(Programmes, PaquetInstalle, ::testing::ValuesIn(programmes), nommeCas);
} // namespace
