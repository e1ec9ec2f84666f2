// End-to-end tests of fil in a private X server: a start chosen on the command line drawn pixel
// for pixel, the caption with the extra keys, the readout and the trail toggled on and off, the
// keys of the eight programs, and a snapshot named after the chosen number of masses. Several
// chains (--compare, --spread): each in its colour where its own run puts it, at the start and
// where each one ran away, with its mark and its line in the readout. The energy plot on G: the
// window widened beside an unchanged frame, the traces where the measures put them, and back.

#include "AffichageMesures.h" // couleurComparee, couleurEtalee, brasCroixArret
#include "ArithmetiqueFil.h"  // pi
#include "GrapheEnergie.h"    // the plot's layout, its scales' margins and its energies' colours
#include "PoliceMesures.h"    // couleurFondMesures, the plot area's background
#include "Bmp.h"
#include "Programme.h"
#include "ServeurX.h"

#include <X11/keysym.h> // Required for: XK_Return, XK_Escape, XK_Delete, XK_space, XK_e, XK_t, XK_g
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace std::chrono_literals;

const char* const titreAttendu = "[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  "
                                 "[SUPPR]->Reinitialiser   [E]->Energie  [T]->Trace  [Souris]->Saisir une masse"
                                 "  [G]->Graphe";

constexpr int cote = 500;   // pixels: the window's width and height
constexpr int centre = 250; // column and row of the hinge
constexpr std::uint32_t blanc = 0xFFFFFF;
constexpr std::uint32_t noir = 0x000000;
constexpr std::uint32_t rouge = 0xFF0000; // the wire after a late frame
constexpr int longueurFil = 200;          // pixels: the whole chain

constexpr auto delaiFenetre = 5s; // the window shows its first frame
constexpr auto delaiFin = 5s;     // the program ends once asked to
constexpr auto delaiImage = 3s;   // an awaited frame shows
constexpr auto delaiFichier = 5s; // a snapshot is complete on disk
constexpr auto delaiCsv = 20s;    // a run without a window ends
constexpr auto delaiArrets = 20s; // every chain of a short run has run away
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
        // Nothing on the error stream but, for a step chosen too large on purpose, fil's warning
        // that it will not hold the chain for long.
        std::string erreurs = programme->litErreurs();
        if (erreurs.rfind("fil: warning: ", 0) == 0 && std::count(erreurs.begin(), erreurs.end(), '\n') == 1 &&
            erreurs.back() == '\n')
            erreurs.clear();
        EXPECT_EQ(erreurs, "");
    }

    // Asks the program to quit, by Escape or the window's close button, and checks that it ended
    // well within delaiReponse (a bound that only tells a program stuck behind its work from a
    // slow machine: the answer is expected within about a frame). The time it took, printed.
    long long demandeFinDansLesDelais(bool boutonFermeture, const char* nom)
    {
        constexpr auto delaiReponse = 3s;
        const auto debut = std::chrono::steady_clock::now();
        if (boutonFermeture)
            serveur->demandeFermeture(fenetre);
        else
            appuie(XK_Escape);
        const std::optional<int> statut = programme->attendsFin(delaiReponse);
        const auto reponse =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
        EXPECT_TRUE(statut) << "still running " << delaiReponse.count() << " s after the request";
        if (statut)
        {
            EXPECT_TRUE(WIFEXITED(*statut) && WEXITSTATUS(*statut) == 0) << decrisStatut(*statut);
        }
        std::printf("%s: ended %lld ms after the request\n", nom, static_cast<long long>(reponse.count()));
        return static_cast<long long>(reponse.count());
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

// However long a step takes, fil reads the keyboard and the close button between frames. With
// steps of 1 us at slow-down 1 a frame is due every 40000 steps: with the four-stage scheme, a
// step of about 0.5 ms at 5000 masses and 9 ms at 200 masses by the dense system, frames 20 s and
// 6 min apart. Escape and the close button still end the program within about a frame (the eight
// programs keep reading them at frames only). The bound tells a hang from a busy machine; the
// times measured are printed, and docs/performance.md reports them.
TEST_F(FilSousX, LesTouchesRepondentQuelleQueSoitLaDureeDesPas)
{
    struct Cas
    {
        const char* nom;
        std::vector<std::string> arguments;
        bool boutonFermeture; // the window's close button rather than Escape
    };
    const Cas cas[] = {
        {"5000 masses, Escape",
         {"--masses", "5000", "--integrator", "four-stage", "--step", "0.000001", "--slowdown", "1"}, false},
        {"200 masses, dense, close button",
         {"--masses", "200", "--integrator", "four-stage", "--accelerations", "dense", "--step", "0.000001",
          "--slowdown", "1"},
         true},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        ASSERT_NO_FATAL_FAILURE(lance(c.arguments));
        ASSERT_TRUE(attends([](const Image& i) { return i.pixel(centre, centre) != blanc; })) << "first frame";
        appuie(XK_Return);
        std::this_thread::sleep_for(1s); // well into the steps, far from the next frame
        const long long reponse = demandeFinDansLesDelais(c.boutonFermeture, c.nom);
        RecordProperty(c.boutonFermeture ? "reponse_fermeture_ms" : "reponse_echap_ms", static_cast<int>(reponse));
    }
}

// A drag in the start pause of the longest chain, whose every frame takes tens of milliseconds
// to draw, then the request to quit at once: the motion events queued by the drag must not hold
// the key or the close button behind one frame each (drawn one by one, 60 of them took seconds).
TEST_F(FilSousX, QuitterApresUnGlisserDeLaPlusLongueChaine)
{
    const struct
    {
        const char* nom;
        bool boutonFermeture;
    } cas[] = {{"Escape", false}, {"close button", true}};
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        ASSERT_NO_FATAL_FAILURE(lance({"--masses", "100000"}));
        ASSERT_TRUE(attends([](const Image& i) { return i.pixel(centre + 100, centre) != blanc; })) << "first frame";
        serveur->bougeSourisDans(fenetre, centre + 100, centre);
        serveur->appuieSouris(1);
        for (int k = 1; k <= 60; ++k)
            serveur->bougeSourisDans(fenetre, centre + 100 - k, centre + 2 * k);
        serveur->relacheSouris(1);
        demandeFinDansLesDelais(c.boutonFermeture, c.nom);
    }
}

// --- Several chains -------------------------------------------------------------------------

std::uint32_t rvb(SDL_Color c)
{
    return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

struct Point
{
    int x;
    int y;
};

// Where the wire puts the last mass of a chain of these angles (rad from the horizontal,
// counter-clockwise): rods of 200/N px from the centre, the running sums kept unrounded, then
// + 0.5 and truncation.
Point placeMasse(const std::vector<double>& angles)
{
    const double tige = static_cast<double>(longueurFil) / static_cast<double>(angles.size());
    double x = centre;
    double y = centre;
    for (const double angle : angles)
    {
        x = x + std::cos(angle) * tige;
        y = y - std::sin(angle) * tige;
    }
    return Point{static_cast<int>(x + 0.5), static_cast<int>(y + 0.5)};
}

// A chain run alone without a window: the angles of its CSV's first row (its start) and of its
// last (where it stopped), and fil's exit status.
struct Parcours
{
    std::vector<double> depart;
    std::vector<double> fin;
    int statut = -1;
};

std::vector<double> anglesDeLaLigne(const std::string& ligne, int masses)
{
    std::istringstream champs(ligne);
    std::string champ;
    std::getline(champs, champ, ','); // t
    std::vector<double> angles;
    for (int i = 0; i < masses && std::getline(champs, champ, ','); ++i)
        angles.push_back(std::strtod(champ.c_str(), nullptr));
    return angles;
}

Parcours parcoursSeul(const std::vector<std::string>& arguments, int masses)
{
    DossierTemporaire ici;
    std::vector<std::string> commande{CHEMIN_FIL};
    commande.insert(commande.end(), arguments.begin(), arguments.end());
    commande.insert(commande.end(), {"--csv", "parcours.csv"});
    Programme csv(commande, ici.chemin(), environnementX(std::nullopt));
    Parcours p;
    const std::optional<int> statut = csv.attendsFin(delaiCsv);
    if (!statut || !WIFEXITED(*statut))
        return p;
    p.statut = WEXITSTATUS(*statut);
    std::ifstream fichier(ici.chemin() / "parcours.csv");
    std::vector<std::string> lignes;
    for (std::string ligne; std::getline(fichier, ligne);)
        if (!ligne.empty() && ligne[0] != '#' && ligne[0] != 't')
            lignes.push_back(ligne);
    if (!lignes.empty())
    {
        p.depart = anglesDeLaLigne(lignes.front(), masses);
        p.fin = anglesDeLaLigne(lignes.back(), masses);
    }
    return p;
}

// A stopped chain's mark: both diagonals through the mass, brasCroixArret pixels each way, all
// in its colour.
bool croixEn(const Image& image, Point p, std::uint32_t couleur)
{
    for (int d = -brasCroixArret; d <= brasCroixArret; ++d)
        if (image.pixel(p.x + d, p.y + d) != couleur || image.pixel(p.x + d, p.y - d) != couleur)
            return false;
    return true;
}

// The chain 0 of several is the wire: black, or red once a frame came late.
bool couleurDuFil(std::uint32_t couleur)
{
    return couleur == noir || couleur == rouge;
}

// Three chains' colours that tell them apart on the white background: the first black (the wire),
// the others neither the wire's colours nor white, nor each other's.
::testing::AssertionResult distinctes(std::uint32_t premiere, std::uint32_t deuxieme, std::uint32_t troisieme)
{
    for (const std::uint32_t autre : {deuxieme, troisieme})
        if (autre == blanc || couleurDuFil(autre))
            return ::testing::AssertionFailure() << std::hex << autre << " is white or the wire's";
    if (premiere != noir || deuxieme == troisieme)
        return ::testing::AssertionFailure() << std::hex << premiere << ", " << deuxieme << ", " << troisieme;
    return ::testing::AssertionSuccess();
}

// The smallest rectangle holding every pixel that differs between two pictures.
struct Rectangle
{
    int x0 = cote;
    int y0 = cote;
    int x1 = -1; // inclusive
    int y1 = -1;
};

Rectangle rectangleDesDifferences(const Image& a, const Image& b)
{
    Rectangle r;
    for (int y = 0; y < cote; ++y)
        for (int x = 0; x < cote; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
            {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x);
                r.y1 = std::max(r.y1, y);
            }
    return r;
}

// The first and last rows of a rectangle holding a pixel of that colour; {-1, -1} when none.
std::pair<int, int> rangeesDeCouleur(const Image& image, const Rectangle& r, std::uint32_t couleur)
{
    std::pair<int, int> rangees{-1, -1};
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
            if (image.pixel(x, y) == couleur)
            {
                rangees.first = rangees.first < 0 ? y : rangees.first;
                rangees.second = y;
            }
    return rangees;
}

class FilsSousX : public FilSousX
{
  protected:
    // The run under test goes in a fresh X server, where its window is the only one.
    void lanceSeul(const std::vector<std::string>& arguments)
    {
        programme.reset();
        serveur = std::make_unique<ServeurX>();
        lance(arguments);
    }

    // The start frame of one chain drawn alone, read once it shows: its last mass black at
    // `masse` on the white background (a window not drawn yet may be all black).
    Image departSeul(const std::vector<std::string>& arguments, Point masse)
    {
        lanceSeul(arguments);
        const auto dessine = [masse](const Image& i) {
            return i.pixel(masse.x, masse.y) == noir && i.pixel(0, 0) == blanc &&
                   i.pixel(cote - 1, cote - 1) == blanc;
        };
        const std::optional<Image> depart = attends(dessine, delaiFenetre);
        EXPECT_TRUE(depart && dessine(*depart)) << "no start frame";
        verifieFinNormale();
        return depart ? *depart : Image{};
    }
};

// Runs that end in runaways at different steps: in the window each chain stops at its own step,
// where its run alone stops, and stays drawn there, marked, while the others go on.
const std::vector<std::string> optionsEmballement = {
    "--masses", "2", "--step", "0.025", "--threshold", "25", "--angles", "110", "--slowdown", "1"};
constexpr int massesEmballement = 2;
const std::vector<std::string> integrateursCompares = {"euler", "four-stage", "rk4"};

// --compare: the three chains start together, so that the last one drawn covers the others: the
// start frame is the chain's alone, in the last colour. Each then runs away at its own step; once
// all have, the window keeps the frame where each chain is where its run alone stopped, its last
// mass and its mark in its colour. E adds a line per chain in the chain's colour, in order.
TEST_F(FilsSousX, CompareLesIntegrateursJusquAuxEmballements)
{
    std::vector<Point> arrets;
    std::vector<double> depart;
    for (const std::string& integrateur : integrateursCompares)
    {
        std::vector<std::string> arguments = optionsEmballement;
        arguments.insert(arguments.end(), {"--integrator", integrateur});
        const Parcours p = parcoursSeul(arguments, massesEmballement);
        ASSERT_EQ(p.statut, 3) << integrateur << " must run away";
        ASSERT_EQ(p.fin.size(), static_cast<std::size_t>(massesEmballement)) << integrateur;
        arrets.push_back(placeMasse(p.fin));
        depart = p.depart;
    }
    // Apart enough that no mark covers another chain's (a mark is 2 brasCroixArret + 1 wide).
    for (std::size_t a = 0; a < arrets.size(); ++a)
        for (std::size_t b = a + 1; b < arrets.size(); ++b)
            ASSERT_GT(std::max(std::abs(arrets[a].x - arrets[b].x), std::abs(arrets[a].y - arrets[b].y)),
                      2 * brasCroixArret)
                << "the runs stop too close together: chains " << a << " and " << b;

    const std::uint32_t couleurs[] = {rvb(couleurComparee(0)), rvb(couleurComparee(1)),
                                      rvb(couleurComparee(2))};
    ASSERT_TRUE(distinctes(couleurs[0], couleurs[1], couleurs[2]));
    Image attendu = departSeul(optionsEmballement, placeMasse(depart));
    for (std::uint32_t& pixel : attendu.pixels)
        pixel = pixel == noir ? couleurs[2] : pixel;

    std::vector<std::string> arguments = optionsEmballement;
    arguments.insert(arguments.end(), {"--compare", "euler,four-stage,rk4"});
    ASSERT_NO_FATAL_FAILURE(lanceSeul(arguments));
    ASSERT_EQ(attendsImage(attendu), attendu) << "the start frame: the last chain over the others";

    const auto toutesArretees = [&arrets, &couleurs](const Image& i) {
        const std::uint32_t fil = i.pixel(arrets[0].x, arrets[0].y);
        if (!couleurDuFil(fil) || !croixEn(i, arrets[0], fil))
            return false;
        for (std::size_t k = 1; k < arrets.size(); ++k)
            if (!croixEn(i, arrets[k], couleurs[k]))
                return false;
        return true;
    };
    appuie(XK_Return);
    ASSERT_TRUE(attends(toutesArretees, delaiArrets)) << "each chain where its run alone stops, marked";
    const std::optional<Image> fige = serveur->attendsFige(fenetre, cote, cote, delaiArrets);
    ASSERT_TRUE(fige) << "the window waits once every chain has stopped";
    EXPECT_TRUE(toutesArretees(*fige));

    appuie(XK_e);
    const std::optional<Image> avecMesures = attends([&fige](const Image& i) { return i != *fige; });
    ASSERT_TRUE(avecMesures);
    const Rectangle boite = rectangleDesDifferences(*avecMesures, *fige);
    EXPECT_LT(boite.x1, cote / 2) << "the readout stays in the top-left quarter";
    EXPECT_LT(boite.y1, cote / 2);
    int derniereRangee = -1;
    for (std::size_t k = 1; k < arrets.size(); ++k)
    {
        SCOPED_TRACE(integrateursCompares[k]);
        const std::pair<int, int> rangees = rangeesDeCouleur(*avecMesures, boite, couleurs[k]);
        EXPECT_GE(rangees.first, 0) << "a line in the chain's colour";
        EXPECT_GT(rangees.first, derniereRangee) << "under the previous chain's";
        derniereRangee = rangees.second;
    }
    appuie(XK_e);
    EXPECT_EQ(attendsImage(*fige), *fige) << "E again hides the readout";
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}

// --spread: chain k's last rod starts k times the spread further; the start frame is the three
// chains each drawn alone, in their graded colours, in order over one another.
TEST_F(FilsSousX, EtaleLesDeparts)
{
    constexpr int chaines = 3;
    ASSERT_TRUE(distinctes(rvb(couleurEtalee(0, chaines)), rvb(couleurEtalee(1, chaines)),
                           rvb(couleurEtalee(2, chaines))));
    Image attendu{cote, cote, std::vector<std::uint32_t>(static_cast<std::size_t>(cote * cote), blanc)};
    std::vector<Point> masses;
    for (int k = 0; k < chaines; ++k)
    {
        const std::vector<std::string> seule = {"--masses", "1", "--angles", std::to_string(90 + 30 * k)};
        const Parcours p = parcoursSeul(seule, 1);
        ASSERT_EQ(p.depart.size(), 1u);
        masses.push_back(placeMasse(p.depart));
        const Image depart = departSeul(seule, masses.back());
        ASSERT_FALSE(HasFailure());
        const std::uint32_t couleur = rvb(couleurEtalee(k, chaines));
        for (std::size_t i = 0; i < attendu.pixels.size(); ++i)
            if (depart.pixels[i] == noir)
                attendu.pixels[i] = couleur;
    }

    ASSERT_NO_FATAL_FAILURE(lanceSeul({"--masses", "1", "--angles", "90", "--spread", "3,30"}));
    const std::optional<Image> depart = attendsImage(attendu);
    ASSERT_TRUE(depart);
    EXPECT_EQ(*depart, attendu) << "the start frame: each chain in its colour";
    for (int k = 0; k < chaines; ++k)
        EXPECT_EQ(depart->pixel(masses[static_cast<std::size_t>(k)].x, masses[static_cast<std::size_t>(k)].y),
                  rvb(couleurEtalee(k, chaines)))
            << "chain " << k << "'s last mass";
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}

// The two-rod chain from the pivot to a point within reach of both rods: the elbow on the side of
// the line from the pivot to the point where it was (both rods 1 long: the angle between the first
// rod and that line is acos(d / 2)). Angles in rad from the horizontal, counter-clockwise.
std::vector<double> deuxTigesVers(double x, double y, double coudeX, double coudeY, double avantX, double avantY)
{
    const double d = std::hypot(x, y);
    const double ligne = std::atan2(y, x);
    const double ouverture = std::acos(d / 2);
    // The side of the elbow: the sign of the cross product of the line to the mass with the elbow.
    const bool gauche = avantX * coudeY - avantY * coudeX > 0;
    const double premier = gauche ? ligne + ouverture : ligne - ouverture;
    const double second = gauche ? ligne - ouverture : ligne + ouverture;
    return {premier, second};
}

std::string enDegresFil(double angle)
{
    // fil's --angles: degrees from the downward vertical, counter-clockwise on screen.
    char texte[40];
    std::snprintf(texte, sizeof texte, "%.17g", angle * 180.0 / pi + 90.0);
    return texte;
}

// A drag in the start pause: mass 2 of a 3-mass chain taken at its pixel and let go at another.
// The frame is that of the chain whose first two rods reach the point as the law of cosines puts
// them, the elbow on its side, and whose third rod kept its angle (fil started at those angles
// draws it); Enter starts from it, Delete comes back to it, and Delete again to the command line's
// start.
TEST_F(FilsSousX, UnGlisserEnPauseFixeLeDepart)
{
    const std::vector<double> avant = {-pi / 2 + pi / 6, -pi / 2 - pi / 6, -pi / 2}; // 30, -30 and 0 degrees
    const double tige = static_cast<double>(longueurFil) / 3.0;
    const double masseX = std::cos(avant[0]) + std::cos(avant[1]);
    const double masseY = std::sin(avant[0]) + std::sin(avant[1]);
    const Point prise{static_cast<int>(centre + masseX * tige + 0.5), static_cast<int>(centre - masseY * tige + 0.5)};
    const Point lache{300, 340};
    const double x = (lache.x - centre) / tige;
    const double y = (centre - lache.y) / tige;
    std::vector<double> apres =
        deuxTigesVers(x, y, std::cos(avant[0]), std::sin(avant[0]), masseX, masseY);
    apres.push_back(avant[2]);

    const Image attendu = departSeul({"--masses", "3", "--angles",
                                      enDegresFil(apres[0]) + "," + enDegresFil(apres[1]) + "," +
                                          enDegresFil(apres[2])},
                                     placeMasse(apres));
    const Image origine = departSeul({"--masses", "3", "--angles", "30,-30,0"}, placeMasse(avant));
    ASSERT_FALSE(HasFailure());

    ASSERT_NO_FATAL_FAILURE(lanceSeul({"--masses", "3", "--angles", "30,-30,0"}));
    ASSERT_EQ(attendsImage(origine), origine) << "the start frame";
    serveur->bougeSourisDans(fenetre, prise.x, prise.y);
    serveur->appuieSouris(1);
    for (int k = 1; k <= 4; ++k)
        serveur->bougeSourisDans(fenetre, prise.x + (lache.x - prise.x) * k / 4, prise.y + (lache.y - prise.y) * k / 4);
    serveur->relacheSouris(1);
    EXPECT_EQ(attendsImage(attendu), attendu) << "the dragged start";

    appuie(XK_Return);
    EXPECT_TRUE(attends([&attendu](const Image& i) { return i != attendu; })) << "the chain moves from it";
    appuie(XK_Return);
    appuie(XK_Delete);
    EXPECT_EQ(attendsImage(attendu), attendu) << "Delete: back to the dragged start";
    appuie(XK_Delete);
    EXPECT_EQ(attendsImage(origine), origine) << "Delete again: the command line's start";
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());

    // --no-mouse: the same drag leaves the start as it was, and the caption says nothing of it.
    ASSERT_NO_FATAL_FAILURE(lanceSeul({"--masses", "3", "--angles", "30,-30,0", "--no-mouse"}));
    ASSERT_EQ(attendsImage(origine), origine) << "the start frame";
    serveur->bougeSourisDans(fenetre, prise.x, prise.y);
    serveur->appuieSouris(1);
    serveur->bougeSourisDans(fenetre, lache.x, lache.y);
    serveur->relacheSouris(1);
    std::this_thread::sleep_for(intervalleFige);
    EXPECT_EQ(capture(), origine) << "--no-mouse: the drag changes nothing";
    EXPECT_EQ(serveur->litTitre(fenetre).find("Souris"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}

// A hand on a moving chain: one rod hanging still, set going, taken by its mass and held at 45
// degrees to the right of the downward vertical. The spring holds the mass a little below the
// pointer (gravity's pull along the circle, g sin 45 degrees, over the spring's K = 1600 s^-2: a
// few pixels); released, the chain swings back down through the vertical.
TEST_F(FilSousX, UneMainTientLaChaineQuiBouge)
{
    ASSERT_NO_FATAL_FAILURE(lance({"--masses", "1", "--angles", "0", "--slowdown", "1"}));
    const auto pendu = [](const Image& i) { return i.pixel(centre, centre + longueurFil) == noir; };
    const std::optional<Image> depart = attends(pendu);
    ASSERT_TRUE(depart && pendu(*depart)) << "the start frame";
    appuie(XK_Return);
    serveur->bougeSourisDans(fenetre, centre, centre + longueurFil);
    serveur->appuieSouris(1);
    const int cible = static_cast<int>(longueurFil * std::sqrt(0.5) + 0.5);
    for (int k = 1; k <= 10; ++k)
        serveur->bougeSourisDans(fenetre, centre + cible * k / 10, centre + longueurFil - (longueurFil - cible) * k / 10);
    // Where the wire ends: the wire's pixel farthest from the hinge (black, or red after a frame
    // that a loaded machine made late).
    const auto bout = [](const Image& i) {
        Point loin{centre, centre};
        double plusLoin = 0.0;
        for (int y = 0; y < cote; ++y)
            for (int x = 0; x < cote; ++x)
                if ((i.pixel(x, y) == noir || i.pixel(x, y) == rouge) &&
                    std::hypot(x - centre, y - centre) > plusLoin)
                {
                    plusLoin = std::hypot(x - centre, y - centre);
                    loin = Point{x, y};
                }
        return loin;
    };
    const auto tenu = [&bout, cible](const Image& i) {
        const Point p = bout(i);
        return std::hypot(p.x - (centre + cible), p.y - (centre + cible)) < 12.0;
    };
    const std::optional<Image> tenue = attends(tenu, 5s);
    ASSERT_TRUE(tenue);
    EXPECT_TRUE(tenu(*tenue)) << "the mass at " << bout(*tenue).x << ", " << bout(*tenue).y << ", the pointer at "
                              << centre + cible << ", " << centre + cible;
    serveur->relacheSouris(1);
    EXPECT_TRUE(attends([&bout](const Image& i) { return bout(i).x < centre; }, 5s)) << "released, it swings on";
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}
// --- The energy plot ------------------------------------------------------------------------

constexpr int largeurAvecGraphe = cote + largeurGraphe; // pixels: the window's width with the plot

// The chain's part of a picture of the wide window: its left cote x cote pixels.
Image partieGauche(const Image& large)
{
    Image image{cote, cote, {}};
    for (int y = 0; y < cote; ++y)
        for (int x = 0; x < cote; ++x)
            image.pixels.push_back(large.pixel(x, y));
    return image;
}

// The pixels of that colour inside a plot's frame, row after row.
std::vector<Point> pixelsDeCouleur(const Image& image, const CadreGraphe& c, std::uint32_t couleur)
{
    std::vector<Point> points;
    for (int y = c.y; y < c.y + c.hauteur; ++y)
        for (int x = c.x; x < c.x + c.largeur; ++x)
            if (image.pixel(x, y) == couleur)
                points.push_back(Point{x, y});
    return points;
}

class GrapheSousX : public FilSousX
{
  protected:
    // The window is exactly `largeur` columns wide: it reads that wide, and not one column wider.
    bool aLaLargeur(int largeur)
    {
        return serveur->captureFenetre(fenetre, largeur, cote) && !serveur->captureFenetre(fenetre, largeur + 1, cote);
    }

    bool attendsLargeur(int largeur)
    {
        const auto limite = std::chrono::steady_clock::now() + delaiImage;
        while (!aLaLargeur(largeur) && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(20ms);
        return aLaLargeur(largeur);
    }

    // G, then the wide window once the plot's area is drawn beside the frame `gauche`.
    std::optional<Image> montreGraphe(const Image& gauche)
    {
        appuie(XK_g);
        const auto pret = [&gauche](const Image& i) {
            return i.pixel(largeurAvecGraphe - 1, cote - 1) == rvb(couleurFondMesures) && partieGauche(i) == gauche;
        };
        const auto limite = std::chrono::steady_clock::now() + delaiImage;
        std::optional<Image> large = serveur->captureFenetre(fenetre, largeurAvecGraphe, cote);
        while ((!large || !pret(*large)) && std::chrono::steady_clock::now() < limite)
        {
            std::this_thread::sleep_for(20ms);
            large = serveur->captureFenetre(fenetre, largeurAvecGraphe, cote);
        }
        return large;
    }

    // G again: the window its own width, showing `attendue`.
    void cacheGraphe(const Image& attendue)
    {
        appuie(XK_g);
        EXPECT_TRUE(attendsLargeur(cote)) << "G again: back to the chain's own width";
        EXPECT_EQ(attendsImage(attendue), attendue) << "and the frame as it was, pixel for pixel";
    }
};

// G in the start pause of one chain hanging at rest: the window is 1000 x 500, its left part the
// frame as it was. Its dE/Eg (0) is one point, the start's, in the wire's black on the zero line at
// the time axis's start; below, the kinetic energy (0) is the greatest value seen and the total
// (equal to the potential, which it covers) the least, each margeEnergies of their span inside the
// scale's ends: rows from the frame's top of (h - 1) m / (1 + 2 m) and (h - 1) (1 + m) / (1 + 2 m).
TEST_F(GrapheSousX, UneChaineAuDepart)
{
    ASSERT_NO_FATAL_FAILURE(lance({"--masses", "2", "--angles=0"}));
    ASSERT_EQ(attendsImage(pendue), pendue) << "first frame";
    const std::optional<Image> large = montreGraphe(pendue);
    ASSERT_TRUE(large) << "no wide window";
    EXPECT_TRUE(aLaLargeur(largeurAvecGraphe));
    EXPECT_EQ(partieGauche(*large), pendue) << "the frame beside the plot is the frame without it";

    const CadreGraphe ecarts = cadreEcarts(cote, cote, true);
    const std::vector<Point> depart = pixelsDeCouleur(*large, ecarts, noir);
    ASSERT_EQ(depart.size(), 1u) << "one point plotted";
    EXPECT_EQ(depart[0].x, ecarts.x);
    EXPECT_EQ(depart[0].y, ecarts.y + (ecarts.hauteur - 1) / 2) << "on the zero line";

    const CadreGraphe energies = cadreEnergies(cote, cote);
    const double m = margeEnergies;
    const auto rangee = [&energies](double fraction) {
        return energies.y + static_cast<int>(std::lround((energies.hauteur - 1) * fraction));
    };
    const std::vector<Point> cinetique = pixelsDeCouleur(*large, energies, rvb(couleurCinetique));
    ASSERT_EQ(cinetique.size(), 1u);
    EXPECT_EQ(cinetique[0].x, energies.x);
    EXPECT_EQ(cinetique[0].y, rangee(m / (1 + 2 * m)));
    const std::vector<Point> totale = pixelsDeCouleur(*large, energies, rvb(couleurTotale));
    ASSERT_EQ(totale.size(), 1u);
    EXPECT_EQ(totale[0].x, energies.x);
    EXPECT_EQ(totale[0].y, rangee((1 + m) / (1 + 2 * m)));
    EXPECT_TRUE(pixelsDeCouleur(*large, energies, rvb(couleurPotentielle)).empty()) << "under the total";

    cacheGraphe(pendue);
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}

// Explicit Euler against RK4 on one rod let go horizontally, paused after a while: G plots each
// chain's dE/Eg in its colour beside the paused frame. Both start on the zero line (RK4, drawn
// last, over Euler). The scale is symmetric and fits the largest change seen, Euler's energy gain,
// far beyond RK4's: Euler's trace reaches 1/margeEchelle of the half height from the zero line,
// and no further.
TEST_F(GrapheSousX, DeuxIntegrateursCompares)
{
    ASSERT_NO_FATAL_FAILURE(lance({"--masses", "1", "--angles", "90", "--compare", "euler,rk4", "--slowdown", "1"}));
    const auto dessine = [](const Image& i) { return i.pixel(centre + longueurFil, centre) != blanc; };
    const std::optional<Image> depart = attends(dessine);
    ASSERT_TRUE(depart && dessine(*depart)) << "first frame";
    appuie(XK_Return);
    ASSERT_TRUE(attends([&depart](const Image& i) { return i != *depart; })) << "the chains do not move";
    std::this_thread::sleep_for(1s);
    appuie(XK_Return);
    const std::optional<Image> fige = serveur->attendsFige(fenetre, cote, cote, delaiArrets);
    ASSERT_TRUE(fige) << "no pause";

    const std::optional<Image> large = montreGraphe(*fige);
    ASSERT_TRUE(large) << "no wide window";
    EXPECT_EQ(partieGauche(*large), *fige) << "the frame beside the plot is the paused one";
    const CadreGraphe ecarts = cadreEcarts(cote, cote, false);
    const int zero = ecarts.y + (ecarts.hauteur - 1) / 2;
    const std::uint32_t couleurEuler = rvb(couleurComparee(0));
    const std::uint32_t couleurRk4 = rvb(couleurComparee(1));
    const std::vector<Point> euler = pixelsDeCouleur(*large, ecarts, couleurEuler);
    const std::vector<Point> rk4 = pixelsDeCouleur(*large, ecarts, couleurRk4);
    ASSERT_FALSE(euler.empty()) << "Euler's trace";
    ASSERT_FALSE(rk4.empty()) << "RK4's trace";
    EXPECT_EQ(large->pixel(ecarts.x, zero), couleurRk4) << "both start on the zero line";
    int plusLoin = 0;
    for (const Point& p : euler)
        plusLoin = std::max(plusLoin, std::abs(p.y - zero));
    EXPECT_EQ(plusLoin, std::lround((ecarts.hauteur - 1) / 2 / margeEchelle)) << "the scale fits Euler's change";
    for (const Point& p : rk4)
        EXPECT_LT(std::abs(p.y - zero), plusLoin / 2) << "RK4 keeps its energy far better";

    cacheGraphe(*fige);
    ASSERT_NO_FATAL_FAILURE(verifieFinNormale());
}
} // namespace
