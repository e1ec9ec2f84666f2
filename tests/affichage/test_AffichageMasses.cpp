// Display module: window set-up, initialisation guard, wire rendering (exact pixels), frame
// pacing (through the controlled clock), keyboard handling, the pause and BMP snapshots.

#include "AffichageMasses.h"
#include "ArithmetiqueFil.h" // pi
#include "HorlogeTest.h"
#include "Programme.h" // litGenreSdl, genreSdlAttendu

#include <SDL.h>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Pixel = std::pair<int, int>; // (x, y)

const std::string messageGarde = "Impossible d'afficher: l'affichage n'a pas \xe9t\xe9 initialis\xe9"
                                 "\n";

// Tick at which the tests open the display, away from 0 so that a clock left at zero shows.
constexpr Uint32 tickDepart = 100000;

void choisitPiloteSansFenetre()
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
}

Uint32 lisPixel(int x, int y)
{
    const SDL_Surface* s = SDL_GetVideoSurface();
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

// The pixels of a horizontal or vertical run, both ends included.
void ajouteTrait(std::vector<Pixel>& pixels, int x1, int y1, int x2, int y2)
{
    ASSERT_TRUE(x1 == x2 || y1 == y2);
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            pixels.push_back({x, y});
}

// The whole window: the listed pixels in the given colour, every other one white.
void verifieImage(const std::vector<Pixel>& trait, Uint8 r, Uint8 g, Uint8 b)
{
    const SDL_Surface* s = SDL_GetVideoSurface();
    const Uint32 blanc = SDL_MapRGB(s->format, 255, 255, 255);
    const Uint32 couleur = SDL_MapRGB(s->format, r, g, b);
    const std::set<Pixel> attendus(trait.begin(), trait.end());
    int erreurs = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
        {
            const Uint32 attendu = attendus.count({x, y}) != 0 ? couleur : blanc;
            if (lisPixel(x, y) != attendu && ++erreurs <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << lisPixel(x, y)
                              << ", expected " << attendu;
        }
    EXPECT_EQ(erreurs, 0);
}

std::vector<Uint32> copieEcran()
{
    const SDL_Surface* s = SDL_GetVideoSurface();
    std::vector<Uint32> copie;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            copie.push_back(lisPixel(x, y));
    return copie;
}

struct Evenement
{
    Uint8 type;
    SDLKey touche;
};
const Evenement entree{SDL_KEYDOWN, SDLK_RETURN};
const Evenement echap{SDL_KEYDOWN, SDLK_ESCAPE};
const Evenement suppr{SDL_KEYDOWN, SDLK_DELETE};
const Evenement espace{SDL_KEYDOWN, SDLK_SPACE};
const Evenement retourArriere{SDL_KEYDOWN, SDLK_BACKSPACE};
const Evenement entreePaveNumerique{SDL_KEYDOWN, SDLK_KP_ENTER};
const Evenement relacheEntree{SDL_KEYUP, SDLK_RETURN};
const Evenement fermeture{SDL_QUIT, SDLK_UNKNOWN};
const Evenement exposition{SDL_VIDEOEXPOSE, SDLK_UNKNOWN};

bool operator==(const Evenement& a, const Evenement& b)
{
    return a.type == b.type && a.touche == b.touche;
}
std::ostream& operator<<(std::ostream& os, const Evenement& e)
{
    return os << "{type " << int{e.type} << ", key " << e.touche << "}";
}

void pousse(const std::vector<Evenement>& evenements)
{
    for (const Evenement& e : evenements)
    {
        SDL_Event sdl;
        std::memset(&sdl, 0, sizeof sdl);
        sdl.type = e.type;
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP)
        {
            sdl.key.type = e.type;
            sdl.key.keysym.sym = e.touche;
        }
        ASSERT_EQ(SDL_PushEvent(&sdl), 0);
    }
}

std::vector<Evenement> videFile()
{
    std::vector<Evenement> restants;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl))
    {
        const bool touche = sdl.type == SDL_KEYDOWN || sdl.type == SDL_KEYUP;
        restants.push_back({sdl.type, touche ? sdl.key.keysym.sym : SDLK_UNKNOWN});
    }
    return restants;
}

// A fresh working directory for the snapshots, removed afterwards.
class RepertoireTemporaire
{
  public:
    RepertoireTemporaire() : ancien_(fs::current_path())
    {
        std::string modele = (fs::temp_directory_path() / "fil_affichage_XXXXXX").string();
        chemin_ = mkdtemp(modele.data());
        fs::current_path(chemin_);
    }
    ~RepertoireTemporaire()
    {
        fs::current_path(ancien_);
        std::error_code ignore;
        fs::remove_all(chemin_, ignore);
    }
    RepertoireTemporaire(const RepertoireTemporaire&) = delete;
    RepertoireTemporaire& operator=(const RepertoireTemporaire&) = delete;

    std::set<std::string> fichiers() const
    {
        std::set<std::string> noms;
        for (const auto& element : fs::directory_iterator(chemin_))
            noms.insert(element.path().filename().string());
        return noms;
    }
    const fs::path& chemin() const
    {
        return chemin_;
    }

  private:
    fs::path ancien_;
    fs::path chemin_;
};

std::tm fabriqueHeure(int annee, int mois, int jour, int heure, int minute, int seconde)
{
    std::tm t{};
    t.tm_year = annee - 1900;
    t.tm_mon = mois - 1;
    t.tm_mday = jour;
    t.tm_hour = heure;
    t.tm_min = minute;
    t.tm_sec = seconde;
    return t;
}

// Every test starts with the window open: 500 x 500, 10 masses, a 200-pixel chain, on the
// programs' display as it is at program start, whatever the tests before left in it.
class Affichage : public testing::Test
{
  protected:
    void SetUp() override
    {
        choisitPiloteSansFenetre();
        horlogeTestReinitialise();
        horlogeTestRegle(tickDepart);
        *affichageCommun() = ::Affichage{};
        horlogeTestInstalle(&affichageCommun()->horloge);
        ASSERT_EQ(initAffichage(500, 500, 10, 200), 0);
    }
    void TearDown() override
    {
        arretAffichage();
    }
    void rouvre(int largeurFenetre, int hauteurFenetre, int nbMasses, int longueurFil)
    {
        arretAffichage();
        ASSERT_EQ(initAffichage(largeurFenetre, hauteurFenetre, nbMasses, longueurFil), 0);
    }
    // The pacing as at program start, whatever earlier calls left: the programs' display is a
    // fresh value again, opened as SetUp opens it. Then reinitAffichage restarts both clocks at
    // `tick`, and the wire is black.
    void repartDe(Uint32 tick)
    {
        arretAffichage();
        *affichageCommun() = ::Affichage{};
        horlogeTestInstalle(&affichageCommun()->horloge);
        ASSERT_EQ(initAffichage(500, 500, 10, 200), 0);
        horlogeTestRegle(tick);
        ASSERT_EQ(reinitAffichage(), 0);
        horlogeTestEffaceAttentes();
    }
    // Colour of the wire in the next frame: draws the starting position and reads its end.
    Uint32 couleurDuFil()
    {
        const std::vector<double> angles(10, 0.0);
        EXPECT_EQ(afficheFilAngles(angles.data()), 0);
        return lisPixel(450, 250);
    }
    Uint32 couleur(Uint8 r, Uint8 g, Uint8 b) const
    {
        return SDL_MapRGB(SDL_GetVideoSurface()->format, r, g, b);
    }
};

// ---------------------------------------------------------------------------------------------
// Window set-up and the initialisation guard

TEST_F(Affichage, LegendeEtFiltreDesEvenements)
{
    char* titre = nullptr;
    char* icone = nullptr;
    SDL_WM_GetCaption(&titre, &icone);
    ASSERT_NE(titre, nullptr);
    EXPECT_STREQ(titre, "[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  "
                        "[SUPPR]->Reinitialiser");
    EXPECT_EQ(std::strlen(titre), 98u);
    EXPECT_EQ(icone, nullptr);

    const SDL_Surface* s = SDL_GetVideoSurface();
    EXPECT_EQ(s->w, 500);
    EXPECT_EQ(s->h, 500);
    EXPECT_EQ(s->format->BitsPerPixel, 32);

    // The repaint notice (17) stays: the pause answers it.
    const std::set<int> ignores = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 16, 24};
    for (int type = 0; type < SDL_NUMEVENTS; ++type)
    {
        SCOPED_TRACE(type);
        const bool ignore = ignores.count(type) != 0;
        EXPECT_EQ(SDL_EventState(static_cast<Uint8>(type), SDL_QUERY), ignore ? SDL_IGNORE : SDL_ENABLE);
    }
}

TEST(AffichageFerme, ChaqueOperationGardeeSignaleEtRendMoinsUn)
{
    choisitPiloteSansFenetre();
    horlogeTestReinitialise();
    const double donnees[20] = {};
    const std::pair<const char*, std::function<int()>> operations[] = {
        {"reinitAffichage", [] { return reinitAffichage(); }},
        {"filEnRouge", [] { return filEnRouge(); }},
        {"afficheFilAngles", [&] { return afficheFilAngles(donnees); }},
        {"afficheFilEucli", [&] { return afficheFilEucli(donnees); }},
        {"verifieEtTemporise", [] { return verifieEtTemporise(40.0, 1.0); }},
        {"verifieEtTemporise, ralenti 0.5", [] { return verifieEtTemporise(40.0, 0.5); }},
        {"gereEvenements", [] { return gereEvenements(); }},
        {"pause", [] { return AffichageMasses::pause(); }},
        {"priseImage", [] { return priseImage(); }},
    };
    // Before any initialisation, then after a display was opened and closed (twice).
    for (const bool apresArret : {false, true})
    {
        if (apresArret)
        {
            ASSERT_EQ(initAffichage(500, 500, 10, 200), 0);
            arretAffichage();
            arretAffichage();
        }
        for (const auto& [nom, operation] : operations)
        {
            SCOPED_TRACE(testing::Message()
                         << nom << (apresArret ? " after arretAffichage" : " before init"));
            testing::internal::CaptureStderr();
            EXPECT_EQ(operation(), -1);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), messageGarde);
        }
    }
}

// The test command runs this suite on SDL 1.2 and again on its interface over SDL2: the library
// really mapped must be the one the pass is for, and report a version to match (from 1.2.50 on
// over SDL2).
TEST_F(Affichage, BibliothequeSdlDeLaPasse)
{
    const std::string genre = litGenreSdl("self");
    EXPECT_EQ(genre, genreSdlAttendu());
    EXPECT_EQ(SDL_Linked_Version()->patch >= 50, genre == "compat");
}

TEST(AffichageFerme, EchecDeSDL_InitLaisseLAffichageFerme)
{
    const char* precedent = std::getenv("SDL_VIDEODRIVER");
    const std::string sauvegarde = precedent != nullptr ? precedent : "dummy";
    setenv("SDL_VIDEODRIVER", "pilote_inexistant", 1);
    testing::internal::CaptureStderr();
    const int resultat = initAffichage(500, 500, 10, 200);
    const std::string message = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", sauvegarde.c_str(), 1);

    EXPECT_EQ(resultat, -1);
    const std::string debut = "Echec dans l'initialisation de la SDL: ";
    EXPECT_EQ(message.rfind(debut, 0), 0u) << message;
    EXPECT_GT(message.size(), debut.size() + 1);
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
    testing::internal::CaptureStderr();
    EXPECT_EQ(reinitAffichage(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), messageGarde);
}

// ---------------------------------------------------------------------------------------------
// Wire rendering

TEST_F(Affichage, FilTraceAuPixelPres)
{
    struct Cas
    {
        const char* nom;
        int largeur, hauteur, masses, longueurFil;
        std::vector<double> angles;
        std::vector<std::vector<int>> traits; // runs {x1, y1, x2, y2}
    };
    const double bas = -pi / 2;
    const Cas cas[] = {
        {"horizontal, 1 mass", 500, 500, 1, 200, {0.0}, {{250, 250, 450, 250}}},
        {"horizontal, 2 masses", 500, 500, 2, 200, std::vector<double>(2, 0.0), {{250, 250, 450, 250}}},
        {"horizontal, 10 masses", 500, 500, 10, 200, std::vector<double>(10, 0.0), {{250, 250, 450, 250}}},
        {"horizontal, 20 masses", 500, 500, 20, 200, std::vector<double>(20, 0.0), {{250, 250, 450, 250}}},
        {"straight down, 10 masses", 500, 500, 10, 200, std::vector<double>(10, bas), {{250, 250, 250, 450}}},
        {"straight up and left",
         500,
         500,
         2,
         200,
         {pi / 2, pi},
         {{250, 250, 250, 150}, {250, 150, 150, 150}}},
        // Rod length 200 / 3 keeps its fraction: joints at 316.67 -> 317, then 383.33 -> 383.
        {"rod length 200/3",
         500,
         500,
         3,
         200,
         {0.0, bas, 0.0},
         {{250, 250, 317, 250}, {317, 250, 317, 317}, {317, 317, 383, 317}}},
        // Rod length 10.5: a joint at exactly 260.5 rounds up to 261 ...
        {"half pixel rounds up", 500, 500, 2, 21, {0.0, bas}, {{250, 250, 261, 250}, {261, 250, 261, 261}}},
        // ... and one just below (cos 0.001 * 10.5 = 10.4999947) rounds down to 260.
        {"just below half rounds down",
         500,
         500,
         2,
         21,
         {0.001, bas},
         {{250, 250, 260, 250}, {260, 250, 260, 260}}},
        {"odd window, right", 501, 499, 1, 200, {0.0}, {{250, 249, 450, 249}}},
        {"odd window, down", 501, 499, 1, 200, {bas}, {{250, 249, 250, 449}}},
        {"no mass", 500, 500, 0, 200, {}, {}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        rouvre(c.largeur, c.hauteur, c.masses, c.longueurFil);
        std::vector<Pixel> attendus;
        for (const auto& t : c.traits)
            ajouteTrait(attendus, t[0], t[1], t[2], t[3]);
        ASSERT_EQ(afficheFilAngles(c.angles.data()), 0);
        verifieImage(attendus, 0, 0, 0);
    }
}

// A chain of real rods: the scale makes the rods' lengths plus the drive's reach as long as the
// unit chain's 200 pixels, the wire starts at the pivot where placePivot puts it, and masses that
// differ are discs, every pixel (dx, dy) with dx^2 + dy^2 <= r^2 around the joint, r = 2 pixels for
// the lightest and 2 sqrt(m / m_min) for the others, at most 12. Equal masses draw no disc.
TEST_F(Affichage, PenduleReelAuPixelPres)
{
    struct Disque
    {
        int x, y, r;
    };
    struct Cas
    {
        const char* nom;
        std::vector<double> longueurs; // empty: none given
        std::vector<double> masses;    // empty: none given
        double portee;                 // m
        double pivotX, pivotY;         // m
        std::vector<double> angles;
        std::vector<std::vector<int>> traits;
        std::vector<Disque> disques;
    };
    const double bas = -pi / 2;
    const Cas cas[] = {
        // 200 / (1 + 3) = 50 pixels a metre.
        {"rods of 1 and 3 m, masses 1 and 4", {1, 3}, {1, 4}, 0, 0, 0, {0.0, bas},
         {{250, 250, 300, 250}, {300, 250, 300, 400}}, {{300, 250, 2}, {300, 400, 4}}},
        // 200 / (1 + 1) = 100 pixels a metre, the pivot 0.5 m right and 0.25 m down.
        {"the drive's reach and a moved pivot", {}, {}, 1.0, 0.5, -0.25, {0.0}, {{300, 275, 400, 275}}, {}},
        {"equal masses, no disc", {}, {3, 3}, 0, 0, 0, {0.0, 0.0}, {{250, 250, 450, 250}}, {}},
        {"a hundred times heavier: the largest disc", {}, {1, 100}, 0, 0, 0, {0.0, 0.0}, {{250, 250, 450, 250}},
         {{350, 250, 2}, {450, 250, 12}}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        rouvre(500, 500, static_cast<int>(c.angles.size()), 200);
        ASSERT_EQ(regleChaineReelle(affichageCommun(), c.longueurs.empty() ? nullptr : c.longueurs.data(), c.portee,
                                    c.masses.empty() ? nullptr : c.masses.data()),
                  0);
        placePivot(affichageCommun(), c.pivotX, c.pivotY);
        std::vector<Pixel> attendus;
        for (const auto& t : c.traits)
            ajouteTrait(attendus, t[0], t[1], t[2], t[3]);
        for (const Disque& d : c.disques)
            for (int dy = -d.r; dy <= d.r; ++dy)
                for (int dx = -d.r; dx <= d.r; ++dx)
                    if (dx * dx + dy * dy <= d.r * d.r)
                        attendus.push_back({d.x + dx, d.y + dy});
        ASSERT_EQ(afficheFilAngles(c.angles.data()), 0);
        verifieImage(attendus, 0, 0, 0);
    }
    // Unit rods and no drive: the unit chain's scale, to the last bit.
    rouvre(500, 500, 3, 200);
    const double unite = affichageCommun()->longueurTige;
    ASSERT_EQ(regleChaineReelle(affichageCommun(), nullptr, 0.0, nullptr), 0);
    EXPECT_EQ(affichageCommun()->longueurTige, unite);
    const std::vector<double> uns(3, 1.0);
    ASSERT_EQ(regleChaineReelle(affichageCommun(), uns.data(), 0.0, uns.data()), 0);
    EXPECT_EQ(affichageCommun()->longueurTige, unite);
}

TEST_F(Affichage, RougeApresFilEnRougeNoirApresReinit)
{
    const std::vector<double> angles(10, 0.0);
    std::vector<Pixel> trait;
    ajouteTrait(trait, 250, 250, 450, 250);
    ASSERT_EQ(filEnRouge(), 0);
    for (int image = 0; image < 2; ++image)
    {
        ASSERT_EQ(afficheFilAngles(angles.data()), 0);
        verifieImage(trait, 255, 0, 0);
    }
    ASSERT_EQ(reinitAffichage(), 0);
    ASSERT_EQ(afficheFilAngles(angles.data()), 0);
    verifieImage(trait, 0, 0, 0);
}

TEST_F(Affichage, EucliDonneLaMemeImageQueAngles)
{
    std::mt19937 alea(1405);
    std::uniform_real_distribution<double> angle(-pi, pi);
    for (const int masses : {1, 10, 20})
    {
        SCOPED_TRACE(masses);
        rouvre(500, 500, masses, 200);
        for (int essai = 0; essai < 20; ++essai)
        {
            std::vector<double> angles;
            std::vector<double> coordonnees;
            for (int i = 0; i < masses; ++i)
            {
                angles.push_back(angle(alea));
                coordonnees.push_back(std::cos(angles.back()));
                coordonnees.push_back(std::sin(angles.back()));
            }
            ASSERT_EQ(afficheFilAngles(angles.data()), 0);
            const std::vector<Uint32> parAngles = copieEcran();
            ASSERT_EQ(afficheFilEucli(coordonnees.data()), 0);
            ASSERT_EQ(copieEcran(), parAngles);
        }
    }
}

// A joint that cannot be placed (not finite, or beyond the int range) is off the surface: the
// rods touching it are not drawn, and the frame is still flipped.
TEST_F(Affichage, JointsInaccessiblesSansPlantage)
{
    struct Cas
    {
        const char* nom;
        int masses, longueurFil;
        std::vector<double> angles;
        std::vector<std::vector<int>> traits;
    };
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const Cas cas[] = {
        {"NaN in the middle", 3, 180, {0.0, nan, 0.0}, {{250, 250, 310, 250}}},
        {"infinity in the middle", 3, 180, {0.0, inf, 0.0}, {{250, 250, 310, 250}}},
        {"minus infinity first", 3, 180, {-inf, 0.0, 0.0}, {}},
        {"all NaN", 10, 200, std::vector<double>(10, nan), {}},
        {"joint beyond the int range", 1, 2147483647, {0.0}, {}},
        {"joint beyond the int range, down", 1, 2147483647, {-pi / 2}, {}},
        {"far joint to the right, clipped", 1, 1000000, {0.0}, {{250, 250, 499, 250}}},
        {"far joint to the left, clipped", 1, 1000000, {pi}, {{0, 250, 250, 250}}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        rouvre(500, 500, c.masses, c.longueurFil);
        std::vector<Pixel> attendus;
        for (const auto& t : c.traits)
            ajouteTrait(attendus, t[0], t[1], t[2], t[3]);
        std::vector<double> coordonnees;
        for (const double a : c.angles)
        {
            coordonnees.push_back(std::cos(a));
            coordonnees.push_back(std::sin(a));
        }
        ASSERT_EQ(afficheFilAngles(c.angles.data()), 0);
        verifieImage(attendus, 0, 0, 0);
        ASSERT_EQ(afficheFilEucli(coordonnees.data()), 0);
        verifieImage(attendus, 0, 0, 0);
    }
    // A joint beyond the int range, then one back on the window: neither rod is drawn.
    rouvre(500, 500, 2, 200);
    const double allerRetour[] = {1e300, 0.0, -1e300, 0.0};
    ASSERT_EQ(afficheFilEucli(allerRetour), 0);
    verifieImage({}, 0, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Frame pacing. The test clock stands still except when told to move or when the pacing
// sleeps, so the sleeps reveal where the ideal timeline stands.

TEST_F(Affichage, RythmeDesImages)
{
    struct Cas
    {
        const char* nom;
        double dureeSimulee, ralenti;
        int appels;
        std::vector<int> appelsAvecImage; // 1-based
        std::vector<Uint32> attentes;     // 10 ms before each frame's ideal moment
    };
    const Cas cas[] = {
        {"ralenti 1: a frame every 40 steps", 1.0, 1.0, 80, {40, 80}, {30, 40}},
        // Display times 42, 39, 39: the minimum goes 40 -> 38 -> 39 -> 40.
        {"ralenti 3: cycle 42, 39, 39", 1.0, 3.0, 40, {14, 27, 40}, {32, 39, 39}},
        // 40.5, then 40.25 with 0.5 carried, then 40.0 with 0.25 carried: d = 40 each time.
        {"0.75 ms steps carry the fraction", 0.75, 1.0, 160, {54, 107, 160}, {30, 40, 40}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        repartDe(tickDepart);
        std::vector<int> images;
        for (int appel = 1; appel <= c.appels; ++appel)
        {
            const int resultat = verifieEtTemporise(c.dureeSimulee, c.ralenti);
            if (resultat != 0)
            {
                images.push_back(appel);
                EXPECT_EQ(resultat, 1) << "call " << appel; // no real time passes but the sleeps
            }
        }
        EXPECT_EQ(images, c.appelsAvecImage);
        EXPECT_EQ(horlogeTestAttentes(), c.attentes);
        EXPECT_EQ(couleurDuFil(), couleur(0, 0, 0));
    }
}

TEST_F(Affichage, NoteSelonLeTempsReel)
{
    struct Cas
    {
        int d;
        Uint32 reel;
        int note;
    };
    const Cas cas[] = {{40, 20, 1}, {40, 21, 2}, {40, 40, 2}, {40, 41, 3}, {39, 19, 1}, {39, 20, 2}};
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(testing::Message() << "d " << c.d << ", real time " << c.reel);
        repartDe(tickDepart);
        if (c.d == 39)
        {
            ASSERT_NE(verifieEtTemporise(41.0, 1.0), 0); // overshoot by 1: next minimum 39
        }
        horlogeTestRegle(tickDepart);
        ASSERT_EQ(reinitAffichage(), 0);
        horlogeTestAvance(c.reel);
        EXPECT_EQ(verifieEtTemporise(c.d, 1.0), c.note);
    }
}

TEST_F(Affichage, AttenteOuRetardSelonLAvance)
{
    struct Cas
    {
        int avance;
        std::vector<Uint32> attentes;
        bool rouge;
    };
    const Cas cas[] = {{11, {1}, false}, {10, {}, false}, {0, {}, false}, {-1, {}, true}, {-500, {}, true}};
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(testing::Message() << "avance " << c.avance);
        repartDe(tickDepart);
        horlogeTestAvance(static_cast<Uint32>(40 - c.avance));
        EXPECT_NE(verifieEtTemporise(40.0, 1.0), 0);
        EXPECT_EQ(horlogeTestAttentes(), c.attentes);
        EXPECT_EQ(couleurDuFil(), c.rouge ? couleur(255, 0, 0) : couleur(0, 0, 0));
    }
}

// A run's schedule starts once its first frame is on screen. That frame taking 60 ms to show
// (longer than a frame interval, as a first flip over SDL2 can) leaves the wire black and the
// next frame waits its full 30 ms; a lag of the computation afterwards still turns it red.
TEST_F(Affichage, LeRythmePartDuPremierAffichage)
{
    struct Cas
    {
        const char* nom;
        bool parInit;               // the run opened by initAffichage, otherwise by reinitAffichage
        Uint32 retardCalcul;        // ms the 40 steps of the first frame take
        std::vector<Uint32> attentes;
        bool rouge;
    };
    const Cas cas[] = {
        {"first run, slow first frame", true, 0, {30}, false},
        {"after a reset, slow first frame", false, 0, {30}, false},
        {"steps 11 ms late", false, 51, {}, true},
        {"steps just in time", false, 40, {}, false},
    };
    const std::vector<double> repos(10, 0.0);
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        repartDe(tickDepart);
        if (c.parInit)
            rouvre(500, 500, 10, 200);
        horlogeTestRegleDureeFlip(60);
        ASSERT_EQ(afficheFilAngles(repos.data()), 0);
        horlogeTestRegleDureeFlip(0);
        pousse({entree});
        ASSERT_EQ(AffichageMasses::pause(), 0);
        horlogeTestAvance(c.retardCalcul);
        for (int appel = 1; appel < 40; ++appel)
            ASSERT_EQ(verifieEtTemporise(1.0, 1.0), 0);
        EXPECT_NE(verifieEtTemporise(1.0, 1.0), 0);
        EXPECT_EQ(horlogeTestAttentes(), c.attentes);
        EXPECT_EQ(couleurDuFil(), c.rouge ? couleur(255, 0, 0) : couleur(0, 0, 0));
        // Later frames of the same run start nothing anew: a slow one is late.
        horlogeTestRegleDureeFlip(60);
        ASSERT_EQ(afficheFilAngles(repos.data()), 0);
        horlogeTestRegleDureeFlip(0);
        for (int appel = 1; appel < 40; ++appel)
            ASSERT_EQ(verifieEtTemporise(1.0, 1.0), 0);
        EXPECT_EQ(verifieEtTemporise(1.0, 1.0), 3);
        EXPECT_EQ(couleurDuFil(), couleur(255, 0, 0));
    }
}

TEST_F(Affichage, DepassementDeQuaranteRemetLeMinimumAZero)
{
    struct Cas
    {
        double premiere;
        int resultatSuivant;
    };
    // Minimum 40: a frame of 80 overshoots by 40 (next minimum 0, the next call is a frame);
    // one of 79 leaves a minimum of 1, which 0 ms does not reach.
    const Cas cas[] = {{80.0, 1}, {79.0, 0}};
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.premiere);
        repartDe(tickDepart);
        EXPECT_EQ(verifieEtTemporise(c.premiere, 1.0), 1);
        EXPECT_EQ(verifieEtTemporise(0.0, 1.0), c.resultatSuivant);
    }
}

TEST_F(Affichage, TicksQuiRepassentParZero)
{
    repartDe(0xFFFFFFF0u); // 16 ms before the counter wraps
    EXPECT_EQ(verifieEtTemporise(40.0, 1.0), 1);
    EXPECT_EQ(horlogeTestAttentes(), std::vector<Uint32>{30}); // ideal moment: tick 24, after the wrap
    horlogeTestAvance(60);                                     // tick 74, ideal moment 64
    EXPECT_EQ(verifieEtTemporise(40.0, 1.0), 3);               // 60 ms real for 40 ms displayed
    EXPECT_EQ(horlogeTestAttentes(), std::vector<Uint32>{30});
    EXPECT_EQ(couleurDuFil(), couleur(255, 0, 0));
}

TEST_F(Affichage, ArgumentsRefusesSansToucherAuRythme)
{
    struct Cas
    {
        const char* nom;
        double dureeSimulee, ralenti;
        const char* message;
    };
    const char* ralentiTropPetit =
        "Fonction verifieEtTemporise: La variable ralenti a une valeur inferieure a 1.\n";
    const char* dureeInvalide = "Fonction verifieEtTemporise: La duree a afficher n'est pas representable.\n";
    const Cas cas[] = {
        {"ralenti 0.5", 39.0, 0.5, ralentiTropPetit},
        {"ralenti NaN", 39.0, std::nan(""), ralentiTropPetit},
        {"duration NaN", std::nan(""), 1.0, dureeInvalide},
        {"duration infinite", HUGE_VAL, 1.0, dureeInvalide},
        {"duration minus infinity", -HUGE_VAL, 1.0, dureeInvalide},
        {"duration beyond 2^31 ms", 3e9, 1.0, dureeInvalide},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        repartDe(tickDepart);
        bool horlogeLue = false;
        horlogeTestAuProchainAppel([&] { horlogeLue = true; });
        testing::internal::CaptureStderr();
        EXPECT_EQ(verifieEtTemporise(c.dureeSimulee, c.ralenti), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_FALSE(horlogeLue);
        horlogeTestAuProchainAppel(nullptr);
        // Nothing accumulated: 39 ms is still short of the 40 ms minimum, one more reaches it.
        EXPECT_EQ(verifieEtTemporise(39.0, 1.0), 0);
        EXPECT_EQ(verifieEtTemporise(1.0, 1.0), 1);
    }
    // Exactly 1 is accepted.
    repartDe(tickDepart);
    EXPECT_EQ(verifieEtTemporise(40.0, 1.0), 1);
}

// ---------------------------------------------------------------------------------------------
// Keyboard, pause and snapshots

TEST_F(Affichage, OrdreDesEvenementsEnFile)
{
    struct Cas
    {
        const char* nom;
        std::vector<Evenement> file;
        std::vector<Evenement> pendantLaPause; // queued when a pause starts (first clock read)
        bool pauseAttendue;
        int resultat;
        std::vector<Evenement> restants;
    };
    // Where no pause is expected, a Delete is queued if one starts anyway: the result shows it.
    const std::vector<Evenement> temoin = {suppr};
    const Cas cas[] = {
        {"empty queue", {}, temoin, false, 0, {}},
        {"Escape", {echap}, temoin, false, 1, {}},
        {"Delete", {suppr, echap}, temoin, false, 2, {echap}},
        {"close request", {fermeture, suppr}, temoin, false, 1, {suppr}},
        {"other keys and events ignored",
         {espace, retourArriere, entreePaveNumerique, relacheEntree, exposition},
         temoin,
         false,
         0,
         {}},
        {"Enter then Escape: no pause", {entree, echap}, temoin, false, 1, {}},
        {"Escape then Enter: Enter stays queued", {echap, entree}, temoin, false, 1, {entree}},
        {"Enter then Delete: no pause", {entree, suppr, entree}, temoin, false, 2, {entree}},
        {"Enter, Enter: one pause ended by Enter", {entree, entree}, {entree}, true, 0, {}},
        {"pause ended by Delete", {entree}, {suppr}, true, 2, {}},
        {"pause ended by Escape", {entree}, {echap}, true, 1, {}},
        {"pause ended by the close request", {entree, retourArriere}, {fermeture}, true, 1, {}},
        {"Space after Enter is consumed, no snapshot", {entree, espace}, {entree}, true, 0, {}},
    };
    RepertoireTemporaire repertoire;
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        videFile();
        pousse(c.file);
        bool pauseOuverte = false;
        const std::vector<Evenement> pendant = c.pendantLaPause;
        horlogeTestAuProchainAppel([&pauseOuverte, pendant] {
            pauseOuverte = true;
            pousse(pendant);
        });
        EXPECT_EQ(gereEvenements(), c.resultat);
        EXPECT_EQ(pauseOuverte, c.pauseAttendue);
        horlogeTestAuProchainAppel(nullptr);
        EXPECT_EQ(videFile(), c.restants);
    }
    EXPECT_TRUE(repertoire.fichiers().empty());
}

// The pause moves both clocks by its whole length, counted event by event; afterwards a frame
// of 40 ms is graded 1 (real clock moved) and waits 30 ms (ideal timeline moved).
TEST_F(Affichage, LaPauseDecaleLesDeuxHorloges)
{
    struct Cas
    {
        const char* nom;
        std::vector<Evenement> evenements;
        std::vector<Uint32> lectures; // ms after the start: the pause's start, then one per event
        int resultat;
    };
    const Cas cas[] = {
        {"5 s, ended by Enter", {entree}, {0, 5000}, 0},
        {"ignored keys count too", {retourArriere, entreePaveNumerique, echap}, {0, 1000, 2500, 3000}, 1},
        {"snapshot time counted at the next event", {espace, suppr}, {0, 200, 900}, 2},
        {"close request", {relacheEntree, fermeture}, {0, 70, 4000}, 1},
        {"repaint notice", {exposition, entree}, {0, 300, 800}, 0},
    };
    RepertoireTemporaire repertoire;
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        repartDe(tickDepart);
        videFile();
        pousse(c.evenements);
        std::vector<Uint32> lectures;
        for (const Uint32 ecart : c.lectures)
            lectures.push_back(tickDepart + ecart);
        horlogeTestPrevoitLectures(lectures);
        EXPECT_EQ(AffichageMasses::pause(), c.resultat);
        EXPECT_EQ(verifieEtTemporise(40.0, 1.0), 1);
        EXPECT_EQ(horlogeTestAttentes(), std::vector<Uint32>{30});
        EXPECT_EQ(couleurDuFil(), couleur(0, 0, 0));
    }
}

// The BMP read back holds the window's pixels.
void verifieFichierEgalEcran(const std::string& nom)
{
    SDL_Surface* lue = SDL_LoadBMP(nom.c_str());
    ASSERT_NE(lue, nullptr) << SDL_GetError();
    const SDL_Surface* s = SDL_GetVideoSurface();
    ASSERT_EQ(lue->w, s->w);
    ASSERT_EQ(lue->h, s->h);
    SDL_Surface* convertie = SDL_ConvertSurface(lue, s->format, SDL_SWSURFACE);
    ASSERT_NE(convertie, nullptr);
    int differences = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
        {
            const Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(convertie->pixels) +
                                                             y * convertie->pitch)[x];
            Uint8 r1, g1, b1, r2, g2, b2;
            SDL_GetRGB(v, convertie->format, &r1, &g1, &b1);
            SDL_GetRGB(lisPixel(x, y), s->format, &r2, &g2, &b2);
            differences += (r1 != r2 || g1 != g2 || b1 != b2) ? 1 : 0;
        }
    EXPECT_EQ(differences, 0);
    SDL_FreeSurface(convertie);
    SDL_FreeSurface(lue);
}

TEST_F(Affichage, InstantaneNommeEtFideleAuPixel)
{
    struct Cas
    {
        int masses;
        std::tm heure;
        const char* nom;
    };
    const Cas cas[] = {
        {10, fabriqueHeure(2007, 5, 14, 9, 5, 3), "fil_de_10_masses_14-05-07_9h05m03s.bmp"},
        {1, fabriqueHeure(2000, 1, 1, 0, 0, 0), "fil_de_1_masses_01-01-00_0h00m00s.bmp"},
        {20, fabriqueHeure(1999, 12, 31, 23, 59, 60), "fil_de_20_masses_31-12-99_23h59m60s.bmp"},
    };
    std::mt19937 alea(3);
    std::uniform_real_distribution<double> angle(-pi, pi);
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        RepertoireTemporaire repertoire;
        rouvre(500, 500, c.masses, 200);
        std::vector<double> angles;
        for (int i = 0; i < c.masses; ++i)
            angles.push_back(angle(alea));
        filEnRouge();
        ASSERT_EQ(afficheFilAngles(angles.data()), 0);
        horlogeTestRegleHeure(c.heure);
        ASSERT_EQ(priseImage(), 0) << SDL_GetError();
        EXPECT_EQ(repertoire.fichiers(), std::set<std::string>{c.nom});
        verifieFichierEgalEcran(c.nom);
    }
}

// Space in a pause saves a snapshot and the pause goes on; a second one in the same second
// replaces the file (here a longer file left there beforehand).
TEST_F(Affichage, EspaceDansLaPauseRemplaceLeFichier)
{
    RepertoireTemporaire repertoire;
    horlogeTestRegleHeure(fabriqueHeure(2007, 5, 14, 9, 5, 3));
    const std::string nom = "fil_de_10_masses_14-05-07_9h05m03s.bmp";
    {
        std::FILE* f = std::fopen(nom.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::vector<char> dechets(2000000, 'x');
        std::fwrite(dechets.data(), 1, dechets.size(), f);
        std::fclose(f);
    }
    const std::vector<double> angles(10, -1.0);
    ASSERT_EQ(afficheFilAngles(angles.data()), 0);
    pousse({espace, retourArriere, espace, entree});
    testing::internal::CaptureStderr();
    EXPECT_EQ(AffichageMasses::pause(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(repertoire.fichiers(), std::set<std::string>{nom});
    // 24-bit BMP of 500 x 500: 54-byte header and rows of 1500 bytes (already a multiple of 4).
    EXPECT_EQ(fs::file_size(nom), 54u + 500u * 1500u);
    verifieFichierEgalEcran(nom);
}

TEST_F(Affichage, InstantaneImpossibleLaPauseContinue)
{
    enum class Panne
    {
        repertoireSupprime,
        heureIndisponible,
        heureHorsLimites
    };
    struct Cas
    {
        const char* nom;
        Panne panne;
        const char* raison; // nullptr: whatever SDL reports for the file
    };
    const Cas cas[] = {
        {"working directory removed", Panne::repertoireSupprime, nullptr},
        {"local time unavailable", Panne::heureIndisponible, "Heure locale indisponible"},
        {"local time out of range", Panne::heureHorsLimites, "Heure locale indisponible"},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        RepertoireTemporaire repertoire;
        horlogeTestReinitialise();
        if (c.panne == Panne::repertoireSupprime)
            fs::remove(repertoire.chemin()); // nothing can be created in it, even by root
        else if (c.panne == Panne::heureIndisponible)
            horlogeTestHeureIndisponible();
        else
        {
            std::tm heure = fabriqueHeure(2007, 5, 14, 9, 5, 3);
            heure.tm_mon = INT_MAX; // the month shown would be tm_mon + 1
            horlogeTestRegleHeure(heure);
        }

        EXPECT_EQ(priseImage(), -1);
        const std::string raison = c.raison != nullptr ? c.raison : SDL_GetError();
        EXPECT_FALSE(raison.empty());
        EXPECT_STREQ(SDL_GetError(), raison.c_str());

        pousse({espace, entree});
        testing::internal::CaptureStderr();
        EXPECT_EQ(AffichageMasses::pause(), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Impossible d'enregistrer une image: " + raison + "\n");
        if (c.panne != Panne::repertoireSupprime)
        {
            EXPECT_TRUE(repertoire.fichiers().empty());
        }
    }
}
} // namespace
