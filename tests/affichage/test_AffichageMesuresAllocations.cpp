// fil's frames with the readout and the trail on, counted by the benchmark's malloc: after the
// activation, drawing them, toggling them and redrawing in a pause takes nothing from the heap,
// with one chain or a hundred.

#include "AffichageMasses.h"
#include "AffichageMesures.h"
#include "HorlogeTest.h"
#include "ToucheTest.h"
#include "allocations.h" // compteAllocations

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
TEST(MesuresAllocations, AucuneParImage)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    ASSERT_EQ(initAffichage(500, 500, 20, 200), 0);
    // The counter sees SDL's own allocations: those of the glyphs rendered once here.
    const std::uint64_t avantActivation = compteAllocations();
    ASSERT_EQ(activeAffichageMesures(), 0);
    EXPECT_GT(compteAllocations(), avantActivation + 50);
    double angles[20] = {};
    MesuresChaine mesures = {0.0, 1.5, -2.25, -0.75, 0.0};
    // Over SDL2 the first flip sets up SDL's own presentation of the window, once.
    int echecs = afficheFilAngles(angles) != 0 ? 1 : 0;
    const std::uint64_t avant = compteAllocations();
    for (int image = 0; image < 2 * longueurTrace; ++image)
    {
        if (image == 10 || image == 20)
        {
            pousseTouche(SDLK_e);
            pousseTouche(SDLK_t);
            echecs += gereEvenements() != 0 ? 1 : 0;
        }
        for (int i = 0; i < 20; ++i)
            angles[i] = std::sin(0.01 * image * (i + 1));
        mesures.temps = 0.04 * image;
        mesures.ecartRelatif = 1e-9 * image;
        echecs += afficheFilAnglesMesures(angles, &mesures) != 0 ? 1 : 0;
    }
    // A pause in which both are toggled off and on again, each time redrawn.
    for (const SDLKey touche : {SDLK_e, SDLK_t, SDLK_e, SDLK_t, SDLK_RETURN})
        pousseTouche(touche);
    echecs += AffichageMasses::pause() != 0 ? 1 : 0;
    const std::uint64_t allocations = compteAllocations() - avant;
    EXPECT_EQ(echecs, 0);
    EXPECT_EQ(allocations, 0u);
    arretAffichage();
}

TEST(MesuresAllocations, AucuneParImageDeCentFils)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    ASSERT_EQ(initAffichage(500, 500, 2, 200), 0);
    ASSERT_EQ(activeAffichageMesures(), 0);
    constexpr int nombre = 100;
    static double angles[nombre][2];
    static FilAffiche fils[nombre];
    for (int i = 0; i < nombre; ++i)
        fils[i] = FilAffiche{angles[i], couleurEtalee(i, nombre), "fil", {}, i % 7 == 3};
    int echecs = afficheFilsMesures(fils, nombre) != 0 ? 1 : 0;
    const std::uint64_t avant = compteAllocations();
    for (int image = 0; image < 60; ++image)
    {
        if (image == 10 || image == 20)
        {
            pousseTouche(SDLK_e);
            pousseTouche(SDLK_t);
            echecs += gereEvenements() != 0 ? 1 : 0;
        }
        for (int i = 0; i < nombre; ++i)
        {
            angles[i][0] = -1.5 + 0.01 * image + 0.002 * i;
            angles[i][1] = std::sin(0.02 * image * (i + 1));
            fils[i].mesures.ecartRelatif = 1e-9 * image * i;
        }
        echecs += afficheFilsMesures(fils, nombre) != 0 ? 1 : 0;
    }
    for (const SDLKey touche : {SDLK_e, SDLK_t, SDLK_e, SDLK_RETURN})
        pousseTouche(touche);
    echecs += AffichageMasses::pause() != 0 ? 1 : 0;
    const std::uint64_t allocations = compteAllocations() - avant;
    EXPECT_EQ(echecs, 0);
    EXPECT_EQ(allocations, 0u);
    arretAffichage();
}
} // namespace
