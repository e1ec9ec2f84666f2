// fil's energy plot: its history against a model of what it must keep (every pas-th frame and the
// newest, pas the least power of two that fits), its extremes, its scales' spacing, and a drawing
// on a plain surface: the traces at the pixels their values put them, nothing outside the area.

#include "GrapheEnergie.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
// What a history of `capacite` points holds after frames 0 to n - 1: with pas the least power of
// two for which it fits, the frames that are multiples of pas, then the newest one.
std::vector<long> framesGardees(long n, int capacite)
{
    for (long pas = 1;; pas *= 2)
    {
        std::vector<long> gardees;
        for (long k = 0; k < n; k += pas)
            gardees.push_back(k);
        if (n > 0 && gardees.back() != n - 1)
            gardees.push_back(n - 1);
        if (static_cast<long>(gardees.size()) <= capacite)
            return gardees;
    }
}

struct Historique
{
    HistoriqueEnergie h;
    ~Historique()
    {
        libereHistorique(&h);
    }
};

// Frame k at time k / 25 s, its two values k and -2 k.
void ajouteFrame(HistoriqueEnergie* h, long k)
{
    const double valeurs[2] = {static_cast<double>(k), -2.0 * static_cast<double>(k)};
    ajouteAuHistorique(h, static_cast<double>(k) / 25.0, valeurs);
}

// However many frames come, the history keeps the first and the newest, evenly spaced points
// between, halving its count when it is full; each point keeps its own values.
TEST(HistoriqueEnergie, GardeLePremierLeDernierEtEclaircitQuandPlein)
{
    constexpr int capacite = 8;
    const long cas[] = {1, 2, 7, 8, 9, 10, 15, 16, 17, 33, 100, 1000, 4097};
    for (const long n : cas)
    {
        SCOPED_TRACE("frames: " + std::to_string(n));
        Historique historique;
        ASSERT_TRUE(prepareHistorique(&historique.h, capacite, 2));
        for (long k = 0; k < n; ++k)
            ajouteFrame(&historique.h, k);
        const std::vector<long> attendues = framesGardees(n, capacite);
        ASSERT_EQ(historique.h.nombre, static_cast<int>(attendues.size()));
        for (int i = 0; i < historique.h.nombre; ++i)
        {
            const long k = attendues[static_cast<std::size_t>(i)];
            EXPECT_EQ(historique.h.temps[i], static_cast<double>(k) / 25.0) << "point " << i;
            EXPECT_EQ(historique.h.valeurs[2 * i], static_cast<double>(k));
            EXPECT_EQ(historique.h.valeurs[2 * i + 1], -2.0 * static_cast<double>(k));
        }
        // The extremes are those of every frame, thinned out or not.
        EXPECT_EQ(historique.h.minimums[0], 0.0);
        EXPECT_EQ(historique.h.maximums[0], static_cast<double>(n - 1));
        EXPECT_EQ(historique.h.minimums[1], -2.0 * static_cast<double>(n - 1));
    }
}

// The step when full: 8 points become 4, then the new one comes.
TEST(HistoriqueEnergie, PleineElleGardeUnPointSurDeux)
{
    Historique historique;
    ASSERT_TRUE(prepareHistorique(&historique.h, 8, 2));
    for (long k = 0; k < 8; ++k)
        ajouteFrame(&historique.h, k);
    EXPECT_EQ(historique.h.nombre, 8);
    ajouteFrame(&historique.h, 8);
    ASSERT_EQ(historique.h.nombre, 5);
    const double attendus[] = {0, 2, 4, 6, 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(historique.h.valeurs[2 * i], attendus[i]);
}

// A frame drawn again at the same time (a drag in a pause) replaces the last point; emptied, the
// history starts again, extremes included; a value that is not finite is kept but is no extreme.
TEST(HistoriqueEnergie, MemeInstantVidageEtValeursNonFinies)
{
    Historique historique;
    ASSERT_TRUE(prepareHistorique(&historique.h, 8, 2));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double a[2] = {1.0, 5.0};
    const double b[2] = {2.0, nan};
    ajouteAuHistorique(&historique.h, 0.5, a);
    ajouteAuHistorique(&historique.h, 0.5, b);
    ASSERT_EQ(historique.h.nombre, 1);
    EXPECT_EQ(historique.h.valeurs[0], 2.0);
    EXPECT_TRUE(std::isnan(historique.h.valeurs[1]));
    EXPECT_EQ(historique.h.maximums[1], 5.0);

    videHistorique(&historique.h);
    EXPECT_EQ(historique.h.nombre, 0);
    ajouteAuHistorique(&historique.h, 0.0, b);
    EXPECT_EQ(historique.h.nombre, 1);
    EXPECT_EQ(historique.h.minimums[0], 2.0);
    EXPECT_GT(historique.h.minimums[1], historique.h.maximums[1]) << "no finite value seen";
}

TEST(HistoriqueEnergie, TaillesRefusees)
{
    Historique historique;
    EXPECT_FALSE(prepareHistorique(&historique.h, 0, 2));
    EXPECT_FALSE(prepareHistorique(&historique.h, 8, 0));
    EXPECT_EQ(historique.h.capacite, 0);
    const double v[2] = {1.0, 1.0};
    ajouteAuHistorique(&historique.h, 0.0, v); // no room: nothing happens
    EXPECT_EQ(historique.h.nombre, 0);
    EXPECT_TRUE(prepareHistorique(&historique.h, 3, 1));
    EXPECT_EQ(historique.h.capacite, 4) << "rounded up to even";
}

// Ticks 1, 2 or 5 times a power of ten, the largest not above span / intervals.
TEST(EchelleGraphe, PasEtDemiEchelle)
{
    struct Cas
    {
        double etendue;
        double intervalles;
        double pas;
    };
    const Cas cas[] = {{1.0, 2.0, 0.5},     {0.3, 3.0, 0.1},   {7.0, 1.0, 5.0},      {0.00042, 2.0, 0.0002},
                       {1e-9, 2.0, 5e-10},  {350.0, 3.0, 100}, {19.9, 1.0, 10.0},    {0.0, 2.0, 0.0},
                       {-1.0, 2.0, 0.0},    {HUGE_VAL, 2.0, 0.0}};
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(std::to_string(c.etendue) + " / " + std::to_string(c.intervalles));
        EXPECT_NEAR(pasGraduation(c.etendue, c.intervalles), c.pas, c.pas * 1e-12);
    }
    EXPECT_DOUBLE_EQ(demiEchelleSymetrique(-2.0, 1.0), 2.0 * margeEchelle);
    EXPECT_DOUBLE_EQ(demiEchelleSymetrique(-3.0, -1.0), 3.0 * margeEchelle);
    EXPECT_GT(demiEchelleSymetrique(0.0, 0.0), 0.0) << "a scale even before any change";
}

// The plot drawn on a plain 32-bit surface whose left part holds a colour of its own: two chains,
// one going from 0 up to its greatest change, the other down to half of it, over 2 s. Each ends
// where the symmetric scale and the time axis put it; nothing left of the area changes.
TEST(DessinGraphe, TracesAuxPixelsPrevusEtRienHorsDeLaZone)
{
    constexpr int gauche = 300;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, gauche + largeurGraphe, 400, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(s, nullptr);
    const Uint32 temoin = SDL_MapRGB(s->format, 1, 2, 3);
    SDL_FillRect(s, nullptr, temoin);
    Historique historique;
    ASSERT_TRUE(prepareHistorique(&historique.h, 64, 2));
    for (int k = 0; k <= 50; ++k)
    {
        const double valeurs[2] = {1e-3 * k / 50.0, -0.5e-3 * k / 50.0};
        ajouteAuHistorique(&historique.h, 0.04 * k, valeurs);
    }
    const SDL_Color couleurs[2] = {{0, 0, 0, 0}, {0, 80, 230, 0}};
    const char* const noms[2] = {"a", "b"};
    int ecritures = 0;
    static int* compte = nullptr;
    compte = &ecritures;
    const PoliceGraphe police = {
        7, 15, [](const void*, SDL_Surface*, const char*, int, int, SDL_Color) { ++*compte; }, nullptr};
    dessineGraphe(s, gauche, &historique.h, couleurs, noms, 2, police);

    const auto pixel = [s](int x, int y) {
        return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
    };
    const CadreGraphe c = cadreEcarts(gauche, s->h, false);
    const int zero = c.y + (c.hauteur - 1) / 2;
    const int demi = (c.hauteur - 1) / 2;
    const Uint32 noir = SDL_MapRGB(s->format, 0, 0, 0);
    const Uint32 bleu = SDL_MapRGB(s->format, 0, 80, 230);
    EXPECT_EQ(pixel(c.x, zero), bleu) << "both start at 0, the later chain on top";
    EXPECT_EQ(pixel(c.x + c.largeur - 1, zero - static_cast<int>(std::lround(demi / margeEchelle))), noir);
    EXPECT_EQ(pixel(c.x + c.largeur - 1, zero + static_cast<int>(std::lround(demi / 2.0 / margeEchelle))), bleu);
    EXPECT_GT(ecritures, 4) << "the labels and the title";
    int dehors = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < gauche; ++x)
            dehors += pixel(x, y) != temoin ? 1 : 0;
    EXPECT_EQ(dehors, 0) << "pixels changed left of the plot's area";
    SDL_FreeSurface(s);
}
} // namespace
