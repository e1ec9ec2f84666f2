// End-to-end tests of fil in a private X server: a start chosen on the command line drawn pixel
// for pixel, the caption with the extra keys, the readout and the trail toggled on and off, the
// keys of the eight programs, and a snapshot named after the chosen number of masses.

#include "Bmp.h"
#include "Programme.h"
#include "ServeurX.h"

#include <X11/keysym.h> // Required for: XK_Return, XK_Escape, XK_Delete, XK_space, XK_e, XK_t
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

const char* const titreAttendu = "[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  "
                                 "[SUPPR]->Reinitialiser   [E]->Energie  [T]->Trace";

constexpr int cote = 500;   // pixels: the window's width and height
constexpr int centre = 250; // column and row of the hinge
constexpr std::uint32_t blanc = 0xFFFFFF;
constexpr std::uint32_t noir = 0x000000;

constexpr auto delaiFenetre = 5s; // the window shows its first frame
constexpr auto delaiFin = 5s;     // the program ends once asked to
constexpr auto delaiImage = 3s;   // an awaited frame shows
constexpr auto delaiFichier = 5s; // a snapshot is complete on disk
constexpr auto intervalleFige = 300ms;

// Two rods of 100 px hanging straight down from the hinge: one black column 200 px long.
Image creeImagePendue()
{
    Image image{cote, cote, std::vector<std::uint32_t>(static_cast<std::size_t>(cote * cote), blanc)};
    for (int y = centre; y <= centre + 200; ++y)
        image.pixels[static_cast<std::size_t>(y * cote + centre)] = noir;
    return image;
}

class FilSousX : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        serveur = std::make_unique<ServeurX>();
    }

    void lance(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> commande{CHEMIN_FIL};
        commande.insert(commande.end(), arguments.begin(), arguments.end());
        dossier = std::make_unique<DossierTemporaire>();
        programme = std::make_unique<Programme>(commande, dossier->chemin(), environnementX(serveur->nomAffichage()));
        const std::optional<FenetreX> trouvee = serveur->attendsFenetre(delaiFenetre);
        ASSERT_TRUE(trouvee) << "no window; stderr: " << programme->litErreurs();
        fenetre = *trouvee;
    }

    std::optional<Image> capture()
    {
        return serveur->captureFenetre(fenetre, cote, cote);
    }

    // Reads the window until `condition` holds for it or delai is over; the last picture read.
    template <typename Condition>
    std::optional<Image> attends(Condition condition, std::chrono::milliseconds delai = delaiImage)
    {
        const auto limite = std::chrono::steady_clock::now() + delai;
        std::optional<Image> lue = capture();
        while ((!lue || !condition(*lue)) && std::chrono::steady_clock::now() < limite)
        {
            std::this_thread::sleep_for(20ms);
            lue = capture();
        }
        return lue;
    }

    std::optional<Image> attendsImage(const Image& attendue)
    {
        return attends([&attendue](const Image& i) { return i == attendue; });
    }

    void appuie(ToucheX touche)
    {
        serveur->appuieTouche(fenetre, touche);
    }

    void verifieFinNormale()
    {
        appuie(XK_Escape);
        const std::optional<int> statut = programme->attendsFin(delaiFin);
        ASSERT_TRUE(statut) << "the program is still running";
        EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0) << decrisStatut(*statut);
        EXPECT_EQ(programme->litErreurs(), "");
    }

    const Image pendue = creeImagePendue();
    std::unique_ptr<ServeurX> serveur;          // destroyed last
    std::unique_ptr<DossierTemporaire> dossier; // the program's working directory
    std::unique_ptr<Programme> programme;
    FenetreX fenetre = 0;
};

// Pixels that differ between two pictures, inside and outside a rectangle.
struct Differences
{
    int dedans = 0;
    int dehors = 0;
};

Differences compare(const Image& a, const Image& b, int largeur, int hauteur)
{
    Differences d;
    for (int y = 0; y < cote; ++y)
        for (int x = 0; x < cote; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++(x < largeur && y < hauteur ? d.dedans : d.dehors);
    return d;
}

// A start from the command line, the caption, then the readout shown and hidden in the start
// pause: it lives in the top-left corner and leaves the frame exactly as it was once hidden.
TEST_F(FilSousX, DepartChoisiEtAffichageDesMesures)
{
    ASSERT_NO_FATAL_FAILURE(lance({"--masses", "2", "--angles=0"}));
    // The extra keys join the caption just after the window opens.
    std::string titre = serveur->litTitre(fenetre);
    for (const auto limite = std::chrono::steady_clock::now() + delaiImage;
         titre != titreAttendu && std::chrono::steady_clock::now() < limite; titre = serveur->litTitre(fenetre))
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(titre, titreAttendu);
    ASSERT_EQ(attendsImage(pendue), pendue) << "first frame";

    appuie(XK_e);
    const std::optional<Image> avecMesures = attends([this](const Image& i) { return i != pendue; });
    ASSERT_TRUE(avecMesures);
    const Differences d = compare(*avecMesures, pendue, cote / 2, cote / 2);
    EXPECT_GT(d.dedans, 100) << "the readout shows in the top-left quarter";
    EXPECT_EQ(d.dehors, 0) << "and nowhere else";
    appuie(XK_e);
    EXPECT_EQ(attendsImage(pendue), pendue) << "E again hides it";
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}

// The trail follows the last mass once the chain moves and disappears when hidden; the keys of
// the eight programs work as theirs: Enter pauses, Space saves the window as a BMP named after
// the chosen number of masses, Delete brings back the chosen start.
TEST_F(FilSousX, TraceToucheEtPriseDImage)
{
    ASSERT_NO_FATAL_FAILURE(lance({"--masses", "2", "--angles", "0", "--velocities", "200"}));
    ASSERT_EQ(attendsImage(pendue), pendue) << "first frame";
    appuie(XK_Return);
    ASSERT_TRUE(attends([this](const Image& i) { return i != pendue; })) << "the chain does not move";
    appuie(XK_Return);
    std::this_thread::sleep_for(intervalleFige);
    const std::optional<Image> fige = capture();
    ASSERT_TRUE(fige);

    appuie(XK_t);
    const std::optional<Image> avecTrace = attends([&fige](const Image& i) { return i != *fige; });
    ASSERT_TRUE(avecTrace);
    EXPECT_NE(*avecTrace, *fige) << "T shows the trail in the pause";
    appuie(XK_t);
    EXPECT_EQ(attendsImage(*fige), *fige) << "T again hides it";

    appuie(XK_space);
    std::optional<Image> prise;
    std::string nom;
    for (const auto limite = std::chrono::steady_clock::now() + delaiFichier;
         !prise && std::chrono::steady_clock::now() < limite; std::this_thread::sleep_for(20ms))
        for (const auto& entree : std::filesystem::directory_iterator(programme->repertoireTravail()))
        {
            nom = entree.path().filename().string();
            prise = lisBmp(entree.path());
        }
    ASSERT_TRUE(prise) << "no complete BMP, last seen: " << nom;
    EXPECT_EQ(nom.rfind("fil_de_2_masses_", 0), 0u) << nom;
    EXPECT_EQ(*prise, *fige) << "the snapshot is the window";

    appuie(XK_Delete);
    EXPECT_EQ(attendsImage(pendue), pendue) << "Delete goes back to the chosen start";
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}
} // namespace
