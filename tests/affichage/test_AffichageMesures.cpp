// fil's energy readout and trail: the text of the readout, the frames with and without the
// extras (exact pixels against frames of the display alone), the keys that toggle them during
// the animation and in a pause, the end of the activation; then several chains in one frame
// (exact pixels against frames built from their angles) and their colours.

#include "AffichageMasses.h"
#include "AffichageMesures.h"
#include "ArithmetiqueFil.h" // pi
#include "FonctionsAffichage.h"
#include "GrapheEnergie.h" // largeurGraphe, cadreEcarts, margeEchelle
#include "HorlogeTest.h"
#include "ImageFils.h"
#include "ToucheTest.h"

#include <SDL.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// The readout under test, on the display the forms without an Affichage act on.
Releve releve;

const std::string legendeDeBase =
    "[ECHAP]->Quitter  [ENTREE]->Pause   Pendant pause: [ESPACE]->Prise d'image  [SUPPR]->Reinitialiser";

// The trail's colour and the box's, as the readout documents them.
constexpr Uint8 bleuTrace[3] = {0, 0, 255};
constexpr Uint8 grisBord[3] = {160, 160, 160};
constexpr Uint8 grisFond[3] = {240, 240, 240};

Uint32 couleur(const Uint8 (&rgb)[3])
{
    return SDL_MapRGB(SDL_GetVideoSurface()->format, rgb[0], rgb[1], rgb[2]);
}

void pousseTouches(const std::vector<SDLKey>& touches)
{
    for (const SDLKey touche : touches)
        ASSERT_EQ(pousseTouche(touche), 0);
}

std::string legende()
{
    char* titre = nullptr;
    char* icone = nullptr;
    SDL_WM_GetCaption(&titre, &icone);
    return titre != nullptr ? titre : "";
}

// The rectangle covering every pixel where two frames differ; w 0 when none does.
SDL_Rect zoneDesDifferences(const Image& a, const Image& b, int largeur)
{
    int x0 = largeur, y0 = std::numeric_limits<int>::max(), x1 = -1, y1 = -1;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
        {
            const int x = static_cast<int>(i) % largeur;
            const int y = static_cast<int>(i) / largeur;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    if (x1 < 0)
        return {0, 0, 0, 0};
    return {static_cast<Sint16>(x0), static_cast<Sint16>(y0), static_cast<Uint16>(x1 - x0 + 1),
            static_cast<Uint16>(y1 - y0 + 1)};
}

const MesuresChaine mesuresTypiques = {12.345, 123.4567891, -98.1, 25.3567891, -1.234e-7};

constexpr SDL_Color noir = {0, 0, 0, 0};
constexpr SDL_Color filRouge = {255, 0, 0, 0};

// Three chains of 2 rods of 100 pixels in the window of the programs: the fixture's wire, in
// `couleurDuFil`, then a green one and a purple one, all clear of the readout's box.
std::vector<FilPrevu> troisFils(SDL_Color couleurDuFil, bool premierArrete, bool deuxiemeArrete)
{
    return {{{0.3, -2.0}, couleurDuFil, premierArrete},
            {{-0.7, 0.4}, {0, 128, 0, 0}, deuxiemeArrete},
            {{-2.0, -1.2}, {200, 0, 200, 0}, false}};
}

// The window of the programs, 500 x 500, here with 2 masses, and the extras active.
class Mesures : public testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        horlogeTestReinitialise();
        ASSERT_EQ(initAffichage(500, 500, 2, 200), 0);
        prepareReleve(&releve, affichageCommun());
        ASSERT_EQ(afficheFilAngles(angles), 0);
        sansExtras = copieEcran();
        ASSERT_EQ(activeAffichageMesures(&releve), 0);
    }
    void TearDown() override
    {
        arretAffichage();
    }
    // Toggles through a pause ended by Enter, which must return 0.
    void basculeEnPause(const std::vector<SDLKey>& touches)
    {
        std::vector<SDLKey> file = touches;
        file.push_back(SDLK_RETURN);
        pousseTouches(file);
        EXPECT_EQ(AffichageMasses::pause(), 0);
    }
    double angles[2] = {0.3, -2.0};
    Image sansExtras; // the frame of `angles` drawn by the display alone
};

// ---------------------------------------------------------------------------------------------
// The readout's text

TEST(TexteDesMesures, LignesExactes)
{
    struct Cas
    {
        const char* nom;
        MesuresChaine mesures;
        std::vector<std::string> lignes;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Cas cas[] = {
        {"typical",
         mesuresTypiques,
         {"t     =  12.345 s", "Ec    =  1.234568e+02", "Ep    = -9.810000e+01", "E     =  2.535679e+01",
          "dE/Eg = -1.23e-07"}},
        {"start of a run",
         {0.0, 0.0, 0.0, 0.0, 0.0},
         {"t     =  0.000 s", "Ec    =  0.000000e+00", "Ep    =  0.000000e+00", "E     =  0.000000e+00",
          "dE/Eg =  0.00e+00"}},
        // A total that starts at zero has no relative change: the readout says so.
        {"not a number, infinite",
         {0.001, 1e-300, -inf, inf, nan},
         {"t     =  0.001 s", "Ec    =  1.000000e-300", "Ep    = -inf", "E     =  inf", "dE/Eg =  nan"}},
        {"widest numbers still fit",
         {9999999.9994, -1.7e308, -1.7e308, -1.7e308, -1.7e308},
         {"t     =  9999999.999 s", "Ec    = -1.700000e+308", "Ep    = -1.700000e+308",
          "E     = -1.700000e+308", "dE/Eg = -1.70e+308"}},
        {"time in exponent form beyond the width", {1e7, 1, 1, 1, 1}, {"t     =  1.000e+07 s"}},
        {"rounding of the time", {0.0015, 1, 1, 1, 1}, {"t     =  0.002 s"}},
        // Once the mouse has held a mass, the work its hand has done since the start.
        {"the hand's work",
         {1.5, 2, -3, -1, 1e-3, true, -0.25},
         {"t     =  1.500 s", "Ec    =  2.000000e+00", "Ep    = -3.000000e+00", "E     = -1.000000e+00",
          "dE/Eg =  1.00e-03", "W     = -2.500000e-01"}},
        // A real pendulum with friction or a drive: D and Wd, before the hand's work.
        {"the energy balance and the hand",
         {2.0, 1, 2, 3, -4e-9, true, 0.5, true, 0.125, -7.5},
         {"t     =  2.000 s", "Ec    =  1.000000e+00", "Ep    =  2.000000e+00", "E     =  3.000000e+00",
          "dE/Eg = -4.00e-09", "D     =  1.250000e-01", "Wd    = -7.500000e+00", "W     =  5.000000e-01"}},
        // fil --lyapunov: the largest exponent's estimate, last, its widest value still in the line.
        {"every line, the exponent last",
         {2.0, 1, 2, 3, -4e-9, true, 0.5, true, 0.125, -7.5, true, -1.7e308},
         {"t     =  2.000 s", "Ec    =  1.000000e+00", "Ep    =  2.000000e+00", "E     =  3.000000e+00",
          "dE/Eg = -4.00e-09", "D     =  1.250000e-01", "Wd    = -7.500000e+00", "W     =  5.000000e-01",
          "lyap  = -1.700e+308 /s"}},
        {"the exponent alone", {1.0, 1, 1, 1, 0, false, 0, false, 0, 0, true, 3.14159},
         {"t     =  1.000 s", "Ec    =  1.000000e+00", "Ep    =  1.000000e+00", "E     =  1.000000e+00",
          "dE/Eg =  0.00e+00", "lyap  =  3.142e+00 /s"}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        TexteMesures texte;
        std::memset(&texte, 'x', sizeof texte);
        formateMesures(&c.mesures, &texte);
        EXPECT_EQ(texte.nombre, static_cast<int>(c.lignes.size() >= lignesMesures ? c.lignes.size() : lignesMesures));
        for (std::size_t i = 0; i < c.lignes.size(); ++i)
            EXPECT_EQ(texte.lignes[i], c.lignes[i]) << "line " << i;
        for (int i = 0; i < texte.nombre; ++i)
            EXPECT_LE(std::strlen(texte.lignes[i]), static_cast<std::size_t>(colonnesMesures));
    }
}

// ---------------------------------------------------------------------------------------------
// Activation

TEST_F(Mesures, LegendeNommeLesTouchesEnPlus)
{
    EXPECT_EQ(legende(), legendeDeBase + "   [E]->Energie  [T]->Trace");
    EXPECT_EQ(activeAffichageMesures(&releve), 0); // a second call changes nothing
    EXPECT_EQ(legende(), legendeDeBase + "   [E]->Energie  [T]->Trace");
}

// fil's mouse: the caption says so, and the display hands each mouse event to the handler, in a
// pause and between frames, its own answers unchanged.
std::vector<std::pair<Uint8, bool>> evenementsSouris; // type, in a pause

void noteSouris(const SDL_Event* evenement, bool enPause)
{
    evenementsSouris.emplace_back(evenement->type, enPause);
}

TEST_F(Mesures, LaSourisVaASonGestionnaire)
{
    evenementsSouris.clear();
    installeSouris(&releve, noteSouris);
    EXPECT_EQ(legende(), legendeDeBase + "   [E]->Energie  [T]->Trace  [Souris]->Saisir une masse");
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    EXPECT_EQ(gereEvenements(), 0);
    e.type = SDL_MOUSEMOTION;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    e.type = SDL_MOUSEBUTTONUP;
    ASSERT_EQ(SDL_PushEvent(&e), 0);
    pousseTouches({SDLK_RETURN});
    EXPECT_EQ(AffichageMasses::pause(), 0);
    const std::vector<std::pair<Uint8, bool>> attendus = {
        {SDL_MOUSEBUTTONDOWN, false}, {SDL_MOUSEMOTION, true}, {SDL_MOUSEBUTTONUP, true}};
    EXPECT_EQ(evenementsSouris, attendus);
}

TEST(MesuresInactives, LesHuitProgrammesNeVoientRien)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    // The display closed: its guard, once.
    prepareReleve(&releve, affichageCommun());
    testing::internal::CaptureStderr();
    EXPECT_EQ(activeAffichageMesures(&releve), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Impossible d'afficher: l'affichage n'a pas \xe9t\xe9 initialis\xe9\n");

    // Open but never activated, and then activated, closed and reopened: the caption, the frames
    // and the keys of the eight programs.
    for (const bool apresArret : {false, true})
    {
        SCOPED_TRACE(apresArret ? "after arretAffichage" : "never activated");
        ASSERT_EQ(initAffichage(500, 500, 2, 200), 0);
        prepareReleve(&releve, affichageCommun());
        if (apresArret)
        {
            ASSERT_EQ(activeAffichageMesures(&releve), 0);
            pousseTouches({SDLK_e, SDLK_t});
            ASSERT_EQ(gereEvenements(), 0);
            arretAffichage();
            ASSERT_EQ(initAffichage(500, 500, 2, 200), 0);
            prepareReleve(&releve, affichageCommun());
        }
        EXPECT_EQ(legende(), legendeDeBase);
        const double angles[2] = {0.3, -2.0};
        ASSERT_EQ(afficheFilAngles(angles), 0);
        const Image reference = copieEcran();
        pousseTouches({SDLK_e, SDLK_t});
        EXPECT_EQ(gereEvenements(), 0);
        ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
        ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
        EXPECT_EQ(copieEcran(), reference);
        // Several chains are all drawn, still without the extras; one is the wire alone.
        const std::vector<FilPrevu> fils = troisFils(noir, false, true);
        const std::vector<FilAffiche> descriptions = decritFils(fils, {"a", "b", "c"});
        ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 3), 0);
        EXPECT_EQ(compteDifferences(copieEcran(), imageDesFils(fils, 100.0)), 0);
        ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 1), 0);
        EXPECT_EQ(copieEcran(), reference);
        arretAffichage();
    }
}

// ---------------------------------------------------------------------------------------------
// Frames

TEST_F(Mesures, EteintsLImageEstCelleDuFilSeul)
{
    for (int image = 0; image < 3; ++image)
    {
        ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
        EXPECT_EQ(copieEcran(), sansExtras);
    }
}

// The readout: a box in the top left corner, grey border and background, dark text on each
// of its lines; not a pixel changes outside it.
TEST_F(Mesures, LeReleveOccupeSaBoiteEtRienDAutre)
{
    pousseTouches({SDLK_e});
    ASSERT_EQ(gereEvenements(), 0);
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
    const Image avecReleve = copieEcran();
    const SDL_Rect boite = zoneDesDifferences(sansExtras, avecReleve, 500);
    EXPECT_EQ(boite.x, 6);
    EXPECT_EQ(boite.y, 6);
    ASSERT_GT(boite.w, 100);
    ASSERT_GT(boite.h, 5 * 10);
    EXPECT_LT(boite.w, 250);
    EXPECT_LT(boite.h, 150);

    // Border all round, then the inside: background or the text's grey shades, which are darker.
    const int bas = boite.y + boite.h - 1, droite = boite.x + boite.w - 1;
    std::vector<int> pixelsDeTexteParLigne(lignesMesures, 0);
    int pixelsDeFond = 0;
    const int hauteurLigne = (boite.h - 10) / lignesMesures;
    for (int y = boite.y; y <= bas; ++y)
        for (int x = boite.x; x <= droite; ++x)
        {
            const Uint32 p = avecReleve[static_cast<std::size_t>(y * 500 + x)];
            if (x == boite.x || x == droite || y == boite.y || y == bas)
            {
                ASSERT_EQ(p, couleur(grisBord)) << x << ", " << y;
                continue;
            }
            pixelsDeFond += p == couleur(grisFond) ? 1 : 0;
            Uint8 r, g, b;
            SDL_GetRGB(p, SDL_GetVideoSurface()->format, &r, &g, &b);
            ASSERT_TRUE(r == g && g == b && r <= 240) << x << ", " << y;
            const int ligne = (y - boite.y - 5) / hauteurLigne;
            if (r < 100 && ligne >= 0 && ligne < lignesMesures)
                ++pixelsDeTexteParLigne[static_cast<std::size_t>(ligne)];
        }
    EXPECT_GT(pixelsDeFond, boite.w * boite.h / 2);
    for (int i = 0; i < lignesMesures; ++i)
        EXPECT_GT(pixelsDeTexteParLigne[static_cast<std::size_t>(i)], 20) << "line " << i;

    // Another time only: the first line's band changes, nothing else.
    MesuresChaine autres = mesuresTypiques;
    autres.temps = 98.765;
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &autres), 0);
    const SDL_Rect changement = zoneDesDifferences(avecReleve, copieEcran(), 500);
    EXPECT_GT(changement.w, 0);
    EXPECT_GE(changement.y, boite.y + 5);
    EXPECT_LE(changement.y + changement.h, boite.y + 5 + hauteurLigne + 2);
    // The same measures give the same frame.
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
    EXPECT_EQ(copieEcran(), avecReleve);
}

// A window smaller than the box: the box is cut at the window's edges, nothing is written
// beyond them (the sanitized build checks the writes).
TEST(MesuresPetiteFenetre, LaBoiteEstCoupeeAuBord)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    ASSERT_EQ(initAffichage(60, 30, 1, 20), 0);
    prepareReleve(&releve, affichageCommun());
    ASSERT_EQ(activeAffichageMesures(&releve), 0);
    pousseTouches({SDLK_e, SDLK_t});
    ASSERT_EQ(gereEvenements(), 0);
    const double angles[2] = {0.0, 2.0};
    const MesuresChaine enorme = {1e300, -1e300, 1e300, -1e300, 1e300};
    for (const double& angle : angles)
        ASSERT_EQ(afficheFilAnglesMesures(&releve, &angle, &enorme), 0);
    const Image image = copieEcran();
    const auto pixel = [&image](int x, int y) { return image[static_cast<std::size_t>(y * 60 + x)]; };
    EXPECT_EQ(pixel(0, 0), SDL_MapRGB(SDL_GetVideoSurface()->format, 255, 255, 255));
    EXPECT_EQ(pixel(6, 6), couleur(grisBord));
    EXPECT_EQ(pixel(59, 6), couleur(grisBord));
    EXPECT_NE(pixel(59, 29), couleur(grisBord)); // the bottom right corner is further off
    arretAffichage();
}

// Where afficheFilAngles puts the end of the chain of one 200-pixel rod at `angle`.
void placeBout(double angle, int* x, int* y)
{
    *x = static_cast<int>(250.0 + std::cos(angle) * 200.0 + 0.5);
    *y = static_cast<int>(250.0 - std::sin(angle) * 200.0 + 0.5);
}

// The expected frame with the trail: the trail's segments between the given angles, oldest
// first, each `age` frames old in the colour fading linearly from blue to white over
// longueurTrace frames, under the wire of the frame `fil` (its non-white pixels).
Image imageAvecTrace(const std::vector<double>& chemin, const Image& fil)
{
    SDL_Surface* ecran = SDL_GetVideoSurface();
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 500, 500, 32, ecran->format->Rmask,
                                          ecran->format->Gmask, ecran->format->Bmask, 0);
    const Uint32 blanc = SDL_MapRGB(ecran->format, 255, 255, 255);
    SDL_FillRect(s, nullptr, blanc);
    for (std::size_t i = 1; i < chemin.size(); ++i)
    {
        const int age = static_cast<int>(chemin.size() - 1 - i);
        const auto canal = [age](int bleu) {
            return static_cast<Uint8>(255 - (255 - bleu) * (longueurTrace - age) / longueurTrace);
        };
        int x1, y1, x2, y2;
        placeBout(chemin[i - 1], &x1, &y1);
        placeBout(chemin[i], &x2, &y2);
        SDL_ligne32(s, x1, y1, x2, y2,
                    SDL_MapRGB(ecran->format, canal(bleuTrace[0]), canal(bleuTrace[1]), canal(bleuTrace[2])));
    }
    Image attendue;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500; ++x)
        {
            const Uint32 p = fil[static_cast<std::size_t>(y * 500 + x)];
            attendue.push_back(p != blanc ? p
                                          : reinterpret_cast<const Uint32*>(
                                                static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x]);
        }
    SDL_FreeSurface(s);
    return attendue;
}

// The display alone's frame of the chain now, drawn with the trail toggled off for a moment.
Image imageDuFilSeul(const double* angles)
{
    pousseTouches({SDLK_t});
    EXPECT_EQ(gereEvenements(), 0);
    EXPECT_EQ(afficheFilAngles(angles), 0);
    const Image fil = copieEcran();
    pousseTouches({SDLK_t});
    EXPECT_EQ(gereEvenements(), 0);
    return fil;
}

// Two readouts on one display, drawn alternately (fil's runs side by side in one process): each
// frame is, pixel for pixel, the one its readout draws alone, its box showing its own measures,
// its trail only its own chain's path. A key goes to the readout whose frame is on screen; the
// other's frames do not change.
TEST(DeuxReleves, AlternesChacunSesPixels)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    ASSERT_EQ(initAffichage(500, 500, 2, 200), 0);
    constexpr int images = 12; // drawn alternately, then one more after a key
    struct Cote
    {
        Releve releve;
        MesuresChaine mesures;
        double angles[images + 1][2];
        std::vector<Image> seul;
    };
    static Cote cotes[2]; // 2 x 25 kB: static rather than on the test's stack
    for (int c = 0; c < 2; ++c)
    {
        cotes[c].mesures = c == 0 ? mesuresTypiques : MesuresChaine{3.5, 1.0, -2.0, -1.0, 4.5e-3};
        for (int k = 0; k <= images; ++k)
        {
            cotes[c].angles[k][0] = c == 0 ? -0.4 - 0.1 * k : -2.6 + 0.15 * k;
            cotes[c].angles[k][1] = c == 0 ? -1.2 + 0.2 * k : -2.0 - 0.1 * k;
        }
    }
    const auto active = [](Cote* cote) {
        prepareReleve(&cote->releve, affichageCommun());
        ASSERT_EQ(activeAffichageMesures(&cote->releve), 0);
        montreMesures(&cote->releve, true, true);
    };
    // Each alone, ended before the other starts.
    for (Cote& cote : cotes)
    {
        active(&cote);
        for (int k = 0; k <= images; ++k)
        {
            ASSERT_EQ(afficheFilAnglesMesures(&cote.releve, cote.angles[k], &cote.mesures), 0);
            cote.seul.push_back(copieEcran());
        }
        arreteReleve(&cote.releve);
    }
    ASSERT_NE(cotes[0].seul.back(), cotes[1].seul.back());

    active(&cotes[0]);
    active(&cotes[1]);
    for (int k = 0; k < images; ++k)
        for (Cote& cote : cotes)
        {
            SCOPED_TRACE(testing::Message() << "readout " << (&cote - cotes) << ", frame " << k);
            ASSERT_EQ(afficheFilAnglesMesures(&cote.releve, cote.angles[k], &cote.mesures), 0);
            EXPECT_EQ(compteDifferences(copieEcran(), cote.seul[static_cast<std::size_t>(k)]), 0);
        }

    // The last frame is readout 1's: E hides its box only.
    pousseTouches({SDLK_e});
    ASSERT_EQ(gereEvenements(), 0);
    ASSERT_EQ(afficheFilAnglesMesures(&cotes[0].releve, cotes[0].angles[images], &cotes[0].mesures), 0);
    EXPECT_EQ(compteDifferences(copieEcran(), cotes[0].seul.back()), 0) << "readout 0 took the key";
    ASSERT_EQ(afficheFilAnglesMesures(&cotes[1].releve, cotes[1].angles[images], &cotes[1].mesures), 0);
    EXPECT_GT(compteDifferences(copieEcran(), cotes[1].seul.back()), 100) << "readout 1 kept its box";
    arreteReleve(&cotes[0].releve);
    arretAffichage();
}

// One mass swinging: the trail keeps the last longueurTrace positions, fading with age, and a
// reset forgets them.
TEST(Trace, SuitLaDerniereMasseSEstompeEtSEfface)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    ASSERT_EQ(initAffichage(500, 500, 1, 200), 0);
    prepareReleve(&releve, affichageCommun());
    ASSERT_EQ(activeAffichageMesures(&releve), 0);
    pousseTouches({SDLK_t});
    ASSERT_EQ(gereEvenements(), 0);

    std::vector<double> chemin;
    double angle = 0.0;
    const MesuresChaine mesures = {};
    // Fewer frames than the trail holds, then enough for it to forget the first ones; the
    // swing goes back over its path, so newer parts cover older ones.
    for (const int images : {30, longueurTrace + 40})
    {
        SCOPED_TRACE(images);
        while (static_cast<int>(chemin.size()) < images)
        {
            angle = -pi / 2 + 2.0 * std::sin(0.037 * static_cast<double>(chemin.size()));
            chemin.push_back(angle);
            ASSERT_EQ(afficheFilAnglesMesures(&releve, &angle, &mesures), 0);
        }
        const Image avecTrace = copieEcran();
        const Image fil = imageDuFilSeul(&angle);
        EXPECT_GT(compteDifferences(avecTrace, fil), 100);
        const std::size_t gardes = std::min(chemin.size(), static_cast<std::size_t>(longueurTrace));
        const std::vector<double> retenu(chemin.end() - static_cast<std::ptrdiff_t>(gardes), chemin.end());
        const Image attendue = imageAvecTrace(retenu, fil);
        EXPECT_EQ(compteDifferences(avecTrace, attendue), 0);
    }

    // After a reset the trail starts again from the next frame's position.
    ASSERT_EQ(reinitAffichage(), 0);
    ASSERT_EQ(afficheFilAnglesMesures(&releve, &angle, &mesures), 0);
    EXPECT_EQ(compteDifferences(copieEcran(), imageDuFilSeul(&angle)), 0);
    const double precedent = angle;
    angle = precedent + 0.3;
    ASSERT_EQ(afficheFilAnglesMesures(&releve, &angle, &mesures), 0);
    const Image avecDeuxPoints = copieEcran();
    EXPECT_EQ(compteDifferences(avecDeuxPoints, imageAvecTrace({precedent, angle}, imageDuFilSeul(&angle))),
              0);
    arretAffichage();
}

// ---------------------------------------------------------------------------------------------
// Keys

// E and T leave the results of gereEvenements and pause as they are, and are consumed.
TEST_F(Mesures, LesTouchesNeChangentPasLesResultats)
{
    struct Cas
    {
        const char* nom;
        std::vector<SDLKey> file;
        std::vector<SDLKey> pendantLaPause; // queued when a pause starts (its first clock read)
        int resultat;
    };
    const Cas cas[] = {
        {"E and T alone", {SDLK_e, SDLK_t}, {SDLK_DELETE}, 0},
        {"then Escape", {SDLK_e, SDLK_ESCAPE}, {SDLK_DELETE}, 1},
        {"then Delete", {SDLK_t, SDLK_DELETE}, {SDLK_DELETE}, 2},
        {"Enter, then E: pause", {SDLK_RETURN, SDLK_e}, {SDLK_t, SDLK_e, SDLK_RETURN}, 0},
        {"pause ended by Escape", {SDLK_RETURN}, {SDLK_e, SDLK_ESCAPE}, 1},
        {"pause ended by Delete", {SDLK_RETURN}, {SDLK_t, SDLK_DELETE}, 2},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        pousseTouches(c.file);
        const std::vector<SDLKey> pendant = c.pendantLaPause;
        horlogeTestAuProchainAppel([pendant] { pousseTouches(pendant); });
        EXPECT_EQ(gereEvenements(), c.resultat);
        horlogeTestAuProchainAppel(nullptr);
        SDL_Event reste;
        int restants = 0;
        while (SDL_PollEvent(&reste))
            ++restants;
        EXPECT_EQ(restants, 0);
    }
}

// During the animation a toggle shows from the next frame; in a pause, at once.
TEST_F(Mesures, BasculeEnPauseRedessineAussitot)
{
    // No frame of the extras yet: nothing to redraw.
    basculeEnPause({SDLK_e});
    EXPECT_EQ(copieEcran(), sansExtras);
    basculeEnPause({SDLK_e});

    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
    pousseTouches({SDLK_e});
    ASSERT_EQ(gereEvenements(), 0);
    EXPECT_EQ(copieEcran(), sansExtras);
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
    const Image avecReleve = copieEcran();
    EXPECT_NE(avecReleve, sansExtras);

    basculeEnPause({SDLK_e});
    EXPECT_EQ(copieEcran(), sansExtras);
    basculeEnPause({SDLK_e});
    EXPECT_EQ(copieEcran(), avecReleve);
    basculeEnPause({SDLK_e, SDLK_e});
    EXPECT_EQ(copieEcran(), avecReleve);
    // The red wire of a failure stays red in the redrawn frame.
    ASSERT_EQ(filEnRouge(), 0);
    basculeEnPause({SDLK_e});
    const Uint32 rouge = SDL_MapRGB(SDL_GetVideoSurface()->format, 255, 0, 0);
    const Image redessinee = copieEcran();
    int pixelsRouges = 0;
    int autresDifferences = 0;
    for (std::size_t i = 0; i < redessinee.size(); ++i)
    {
        pixelsRouges += redessinee[i] == rouge ? 1 : 0;
        autresDifferences += (redessinee[i] == rouge) != (redessinee[i] != sansExtras[i]) ? 1 : 0;
    }
    EXPECT_GT(pixelsRouges, 150);
    EXPECT_EQ(autresDifferences, 0);
}
// ---------------------------------------------------------------------------------------------
// The energy plot

// G is nothing until activeGraphe (the eight programs, fil's video and page): the window keeps its
// width. Activated, the caption ends with the key, and G in a pause widens the window by the plot's
// width at once, its left part the frame as it was with the readout and the trail shown; G again
// gives that frame back, pixel for pixel, at the window's own width.
TEST_F(Mesures, LeGrapheElargitLaFenetreSansToucherAuFil)
{
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesuresTypiques), 0);
    basculeEnPause({SDLK_g});
    EXPECT_EQ(SDL_GetVideoSurface()->w, 500);
    EXPECT_EQ(copieEcran(), sansExtras);

    ASSERT_EQ(activeGraphe(&releve, 1), 0);
    EXPECT_EQ(legende(), legendeDeBase + "   [E]->Energie  [T]->Trace  [G]->Graphe");
    basculeEnPause({SDLK_e, SDLK_t});
    double enMouvement[2] = {angles[0], angles[1]};
    MesuresChaine mesures = mesuresTypiques;
    for (int image = 0; image < 10; ++image)
    {
        enMouvement[1] = angles[1] + 0.05 * image;
        mesures.temps = mesuresTypiques.temps + 0.04 * image;
        mesures.ecartRelatif = 1e-6 * image;
        ASSERT_EQ(afficheFilAnglesMesures(&releve, enMouvement, &mesures), 0);
    }
    const Image avant = copieEcran();

    basculeEnPause({SDLK_g});
    ASSERT_EQ(SDL_GetVideoSurface()->w, 500 + largeurGraphe);
    ASSERT_EQ(SDL_GetVideoSurface()->h, 500);
    const Image large = copieEcran();
    Image gauche;
    int graphe = 0; // pixels of the plot's area that are not white
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 500 + largeurGraphe; ++x)
        {
            const Uint32 p = large[static_cast<std::size_t>(y * (500 + largeurGraphe) + x)];
            if (x < 500)
                gauche.push_back(p);
            else
                graphe += p != SDL_MapRGB(SDL_GetVideoSurface()->format, 255, 255, 255) ? 1 : 0;
        }
    EXPECT_EQ(gauche, avant) << "the frame beside the plot";
    EXPECT_GT(graphe, largeurGraphe * 500 / 10) << "the plot's area drawn";
    // The last dE/Eg, the greatest, at the end of the time axis, 1/margeEchelle of the half height up.
    const CadreGraphe ecarts = cadreEcarts(500, 500, true);
    const int demi = (ecarts.hauteur - 1) / 2;
    const int y = ecarts.y + demi - static_cast<int>(std::lround(demi / margeEchelle));
    EXPECT_EQ(large[static_cast<std::size_t>(y * (500 + largeurGraphe) + ecarts.x + ecarts.largeur - 1)],
              SDL_MapRGB(SDL_GetVideoSurface()->format, 0, 0, 0));

    basculeEnPause({SDLK_g});
    EXPECT_EQ(SDL_GetVideoSurface()->w, 500);
    EXPECT_EQ(copieEcran(), avant);
    EXPECT_EQ(activeGraphe(&releve, 0), -1) << "no chain to follow";
    EXPECT_EQ(activeGraphe(&releve, 1), 0) << "a second call changes nothing";
}

// ---------------------------------------------------------------------------------------------
// Several chains

// Each chain's rods at the pixels its angles give, the first in the wire's colour whatever its
// description says, the others over it in theirs, a cross on each stopped chain's last mass.
TEST_F(Mesures, PlusieursFilsAuxPixelsPrevus)
{
    struct Cas
    {
        const char* nom;
        bool filEnRouge;
        bool premierArrete;
        bool deuxiemeArrete;
    };
    const Cas cas[] = {
        {"three running", false, false, false},
        {"the second stopped", false, false, true},
        {"the first stopped, after a late frame", true, true, false},
        {"two stopped", false, true, true},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        if (c.filEnRouge)
        {
            ASSERT_EQ(filEnRouge(), 0);
        }
        const std::vector<FilPrevu> fils =
            troisFils(c.filEnRouge ? filRouge : noir, c.premierArrete, c.deuxiemeArrete);
        std::vector<FilAffiche> descriptions = decritFils(fils, {"a", "b", "c"});
        descriptions[0].couleur = {0, 0, 255, 0};
        ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 3), 0);
        EXPECT_EQ(compteDifferences(copieEcran(), imageDesFils(fils, 100.0)), 0);
        ASSERT_EQ(reinitAffichage(), 0);
    }
}

// One chain: afficheFilAnglesMesures's frames, byte for byte, readout and trail included; its
// colour, name and stop change nothing.
TEST_F(Mesures, UnSeulFilEstLeFilDesMesures)
{
    pousseTouches({SDLK_e, SDLK_t});
    ASSERT_EQ(gereEvenements(), 0);
    const auto dessine = [](int image, bool commeUnFil) {
        static double chaine[2];
        chaine[0] = 0.3 + 0.05 * image;
        chaine[1] = -2.0 - 0.07 * image;
        const MesuresChaine mesures = {0.04 * image, 1.5, -2.25, -0.75, -1e-8 * image};
        if (!commeUnFil)
            return afficheFilAnglesMesures(&releve, chaine, &mesures);
        const FilAffiche seul = {chaine, filRouge, "seul", mesures, true};
        return afficheFilsMesures(&releve, &seul, 1);
    };
    std::vector<Image> attendues;
    for (int image = 0; image < 4; ++image)
    {
        ASSERT_EQ(dessine(image, false), 0);
        attendues.push_back(copieEcran());
    }
    ASSERT_EQ(reinitAffichage(), 0); // the trail starts again
    for (int image = 0; image < 4; ++image)
    {
        ASSERT_EQ(dessine(image, true), 0);
        EXPECT_EQ(compteDifferences(copieEcran(), attendues[static_cast<std::size_t>(image)]), 0) << image;
    }
}

// Whether a pixel of the readout can be text in `encre` shaded on the box: each channel between
// the box's and the ink's.
bool estDansLEncre(Uint32 pixel, SDL_Color encre)
{
    Uint8 rgb[3];
    SDL_GetRGB(pixel, SDL_GetVideoSurface()->format, &rgb[0], &rgb[1], &rgb[2]);
    const Uint8 cible[3] = {encre.r, encre.g, encre.b};
    for (int i = 0; i < 3; ++i)
        if (rgb[i] < std::min(grisFond[i], cible[i]) || rgb[i] > std::max(grisFond[i], cible[i]))
            return false;
    return true;
}

// The readout of three chains: the first chain's lines as with it alone, then one line per
// chain in its colour, the box taller by as many lines.
TEST_F(Mesures, LeReleveAjouteUneLigneParFil)
{
    const std::vector<FilPrevu> fils = troisFils(noir, false, false);
    const std::vector<FilAffiche> descriptions = decritFils(fils, {"rk4", "euler", "verlet"});
    pousseTouches({SDLK_e});
    ASSERT_EQ(gereEvenements(), 0);
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &descriptions[0].mesures), 0);
    const Image seul = copieEcran();
    const SDL_Rect boiteSeule = zoneDesDifferences(sansExtras, seul, 500);
    const int hauteurLigne = (boiteSeule.h - 10) / lignesMesures;
    ASSERT_GT(hauteurLigne, 5);
    ASSERT_EQ(boiteSeule.h, 10 + lignesMesures * hauteurLigne);

    ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 3), 0);
    const Image trois = copieEcran();
    const SDL_Rect boite = zoneDesDifferences(imageDesFils(fils, 100.0), trois, 500);
    EXPECT_EQ(boite.x, boiteSeule.x);
    EXPECT_EQ(boite.y, boiteSeule.y);
    EXPECT_EQ(boite.w, boiteSeule.w);
    EXPECT_EQ(boite.h, boiteSeule.h + 3 * hauteurLigne);

    const auto pixel = [&trois](int x, int y) { return trois[static_cast<std::size_t>(y * 500 + x)]; };
    const int hautDuTexte = boite.y + 5;
    int differencesEnHaut = 0;
    for (int y = boite.y; y < hautDuTexte + lignesMesures * hauteurLigne; ++y)
        for (int x = boite.x; x < boite.x + boite.w; ++x)
            differencesEnHaut += pixel(x, y) != seul[static_cast<std::size_t>(y * 500 + x)] ? 1 : 0;
    EXPECT_EQ(differencesEnHaut, 0);

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(descriptions[static_cast<std::size_t>(i)].nom);
        const SDL_Color encre = i == 0 ? noir : fils[static_cast<std::size_t>(i)].couleur;
        const int haut = hautDuTexte + (lignesMesures + i) * hauteurLigne;
        int pleins = 0;
        for (int y = haut; y < haut + hauteurLigne; ++y)
            for (int x = boite.x + 1; x < boite.x + boite.w - 1; ++x)
            {
                ASSERT_TRUE(estDansLEncre(pixel(x, y), encre)) << x << ", " << y;
                pleins += pixel(x, y) == mappeCouleur(encre) ? 1 : 0;
            }
        EXPECT_GT(pleins, 10);
    }
}

// The height of the box in a window (its left border, from its top left corner down).
int mesureHauteurBoite(const Image& image, int largeur)
{
    int hauteur = 0;
    while (static_cast<std::size_t>((6 + hauteur) * largeur + 6) < image.size() &&
           image[static_cast<std::size_t>((6 + hauteur) * largeur + 6)] == couleur(grisBord))
        ++hauteur;
    return hauteur;
}

// More chains than lines fit: the box stops above the window's bottom margin, its last line the
// last chain it has room for, in that chain's colour.
TEST(MesuresPlusieursFils, LesLignesSArretentAuBasDeLaFenetre)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    constexpr int largeur = 500, hauteur = 200;
    ASSERT_EQ(initAffichage(largeur, hauteur, 2, 200), 0);
    prepareReleve(&releve, affichageCommun());
    ASSERT_EQ(activeAffichageMesures(&releve), 0);
    pousseTouches({SDLK_e});
    ASSERT_EQ(gereEvenements(), 0);
    std::vector<FilPrevu> fils;
    for (int i = 0; i < 40; ++i)
        fils.push_back({{-1.0 - 0.01 * i, -0.5}, couleurComparee(i), false});
    std::vector<const char*> noms(fils.size(), "fil");
    const std::vector<FilAffiche> descriptions = decritFils(fils, noms);

    ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 1), 0);
    const int hauteurSeule = mesureHauteurBoite(copieEcran(), largeur);
    const int hauteurLigne = (hauteurSeule - 10) / lignesMesures;
    ASSERT_GT(hauteurLigne, 5);
    ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 40), 0);
    const Image image = copieEcran();
    const int hauteurBoite = mesureHauteurBoite(image, largeur);
    ASSERT_EQ((hauteurBoite - hauteurSeule) % hauteurLigne, 0);
    const int lignesEnPlus = (hauteurBoite - hauteurSeule) / hauteurLigne;
    EXPECT_GT(lignesEnPlus, 0);
    EXPECT_LT(lignesEnPlus, 40);
    EXPECT_LE(6 + hauteurBoite, hauteur - 6);
    EXPECT_GT(6 + hauteurBoite + hauteurLigne, hauteur - 6);

    const int haut = 6 + 5 + (lignesMesures + lignesEnPlus - 1) * hauteurLigne;
    const Uint32 encre = mappeCouleur(couleurComparee(lignesEnPlus - 1));
    int pleins = 0;
    for (int y = haut; y < haut + hauteurLigne; ++y)
        for (int x = 7; x < 200; ++x)
            pleins += image[static_cast<std::size_t>(y * largeur + x)] == encre ? 1 : 0;
    EXPECT_GT(pleins, 10);
    arretAffichage();
}

// A toggle in a pause redraws every chain as it was drawn, whatever the caller did since to its
// descriptions.
TEST_F(Mesures, EnPauseLaBasculeRedessineLesFils)
{
    const std::vector<FilPrevu> fils = troisFils(noir, false, true);
    std::vector<FilAffiche> descriptions = decritFils(fils, {"a", "b", "c"});
    ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 3), 0);
    const Image sansReleve = copieEcran();
    ASSERT_EQ(compteDifferences(sansReleve, imageDesFils(fils, 100.0)), 0);
    descriptions[1] = descriptions[2];
    descriptions[2].arrete = true;

    basculeEnPause({SDLK_e});
    const Image avecReleve = copieEcran();
    const SDL_Rect boite = zoneDesDifferences(sansReleve, avecReleve, 500);
    EXPECT_EQ(boite.x, 6);
    EXPECT_EQ(boite.y, 6);
    EXPECT_GT(boite.h, 100);
    basculeEnPause({SDLK_e});
    EXPECT_EQ(compteDifferences(copieEcran(), sansReleve), 0);
}

TEST_F(Mesures, NombreDeFilsHorsLimites)
{
    const std::vector<FilPrevu> fils = troisFils(noir, false, false);
    const std::vector<FilAffiche> descriptions = decritFils(fils, {"a", "b", "c"});
    ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 3), 0);
    const Image avant = copieEcran();
    struct Cas
    {
        const FilAffiche* fils;
        int nombre;
    };
    for (const Cas& c : {Cas{descriptions.data(), 0}, Cas{descriptions.data(), -1},
                         Cas{descriptions.data(), chainesAfficheesMax + 1}, Cas{nullptr, 2}})
    {
        SCOPED_TRACE(c.nombre);
        testing::internal::CaptureStderr();
        EXPECT_EQ(afficheFilsMesures(&releve, c.fils, c.nombre), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(copieEcran(), avant);
    }
}

// ---------------------------------------------------------------------------------------------
// The chains' colours

// Contrast with white of a colour, after WCAG 2.1's relative luminance (sRGB linearised).
double contrasteSurBlanc(SDL_Color c)
{
    const auto lineaire = [](Uint8 canal) {
        const double v = canal / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double luminance = 0.2126 * lineaire(c.r) + 0.7152 * lineaire(c.g) + 0.0722 * lineaire(c.b);
    return 1.05 / (luminance + 0.05);
}

double ecart(SDL_Color a, SDL_Color b)
{
    return std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}

bool estNoir(SDL_Color c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

TEST(CouleursDesFils, CompareesDistinctesEtLisibles)
{
    EXPECT_TRUE(estNoir(couleurComparee(0)));
    // At least five well apart before the palette comes back to black.
    int distinctes = 1;
    while (distinctes < 64 && !estNoir(couleurComparee(distinctes)))
        ++distinctes;
    EXPECT_GE(distinctes, 5);
    for (int i = 0; i < distinctes; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GE(contrasteSurBlanc(couleurComparee(i)), 3.0);
        for (int j = 0; j < i; ++j)
            EXPECT_GE(ecart(couleurComparee(i), couleurComparee(j)), 100.0) << j;
    }
}

TEST(CouleursDesFils, EtaleesDuNoirAUneAutreCouleur)
{
    for (const int nombre : {1, 2, 3, 10, 100, chainesAfficheesMax})
    {
        SCOPED_TRACE(nombre);
        EXPECT_TRUE(estNoir(couleurEtalee(0, nombre)));
        if (nombre < 2)
            continue;
        const SDL_Color derniere = couleurEtalee(nombre - 1, nombre);
        EXPECT_GE(ecart(derniere, couleurEtalee(0, nombre)), 200.0);
        EXPECT_EQ(ecart(derniere, couleurEtalee(1, 2)), 0.0); // the same end whatever the count
        // Graded: neighbours close to each other (a ramp through at most 3 x 255 of RGB in all),
        // yet distinct when few, and every one legible on white.
        for (int i = 1; i < nombre; ++i)
        {
            const double pas = ecart(couleurEtalee(i, nombre), couleurEtalee(i - 1, nombre));
            EXPECT_LE(pas, 3 * 255.0 * 2 / (nombre - 1) + 2) << i;
            if (nombre <= 10)
            {
                EXPECT_GE(pas, 20.0) << i;
            }
            EXPECT_GE(contrasteSurBlanc(couleurEtalee(i, nombre)), 3.0) << i;
        }
    }
}
} // namespace
