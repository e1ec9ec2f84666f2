// fil's frames with the readout, the trail and the energy plot on, counted by the benchmark's
// malloc: after the activation, drawing them, toggling them and redrawing in a pause takes nothing
// from the heap, with one chain or a hundred.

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
// The readout under test, on the display the forms without an Affichage act on.
Releve releve;

TEST(MesuresAllocations, AucuneParImage)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    ASSERT_EQ(initAffichage(500, 500, 20, 200), 0);
    prepareReleve(&releve, affichageCommun());
    // The counter sees SDL's own allocations: those of the glyphs rendered once here.
    const std::uint64_t avantActivation = compteAllocations();
    ASSERT_EQ(activeAffichageMesures(&releve), 0);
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
        echecs += afficheFilAnglesMesures(&releve, angles, &mesures) != 0 ? 1 : 0;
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
    prepareReleve(&releve, affichageCommun());
    ASSERT_EQ(activeAffichageMesures(&releve), 0);
    constexpr int nombre = 100;
    static double angles[nombre][2];
    static FilAffiche fils[nombre];
    for (int i = 0; i < nombre; ++i)
        fils[i] = FilAffiche{angles[i], couleurEtalee(i, nombre), "fil", {}, i % 7 == 3};
    int echecs = afficheFilsMesures(&releve, fils, nombre) != 0 ? 1 : 0;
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
        echecs += afficheFilsMesures(&releve, fils, nombre) != 0 ? 1 : 0;
    }
    for (const SDLKey touche : {SDLK_e, SDLK_t, SDLK_e, SDLK_RETURN})
        pousseTouche(touche);
    echecs += AffichageMasses::pause() != 0 ? 1 : 0;
    const std::uint64_t allocations = compteAllocations() - avant;
    EXPECT_EQ(echecs, 0);
    EXPECT_EQ(allocations, 0u);
    arretAffichage();
}
// The energy plot shown beside the chain (G widens the window, which SDL allocates for): its
// frames allocate nothing, past the thinning of its full history too, with one chain or a hundred.
TEST(MesuresAllocations, AucuneParImageAvecLeGraphe)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    for (const int nombre : {1, 100})
    {
        SCOPED_TRACE(nombre);
        horlogeTestReinitialise();
        ASSERT_EQ(initAffichage(500, 500, 2, 200), 0);
        prepareReleve(&releve, affichageCommun());
        ASSERT_EQ(activeAffichageMesures(&releve), 0);
        ASSERT_EQ(activeGraphe(&releve, nombre), 0);
        static double angles[100][2];
        static FilAffiche fils[100];
        for (int i = 0; i < nombre; ++i)
            fils[i] = FilAffiche{angles[i], couleurComparee(i), "fil", {}, false};
        for (const SDLKey touche : {SDLK_e, SDLK_g})
            pousseTouche(touche);
        int echecs = gereEvenements() != 0 ? 1 : 0;
        echecs += afficheFilsMesures(&releve, fils, nombre) != 0 ? 1 : 0;
        EXPECT_EQ(SDL_GetVideoSurface()->w, 1000);
        const std::uint64_t avant = compteAllocations();
        // More frames than the history holds (1024): it is thinned once at least.
        const int images = nombre == 1 ? 1100 : 60;
        for (int image = 1; image < images; ++image)
        {
            for (int i = 0; i < nombre; ++i)
            {
                angles[i][0] = -1.5 + 0.01 * image + 0.002 * i;
                angles[i][1] = std::sin(0.02 * image * (i + 1));
                fils[i].mesures = MesuresChaine{0.04 * image, 1.0, -2.0, -1.0, 1e-9 * image * (i - 50)};
            }
            echecs += afficheFilsMesures(&releve, fils, nombre) != 0 ? 1 : 0;
        }
        // In a pause the readout toggled off and on, each time redrawn with the plot.
        for (const SDLKey touche : {SDLK_e, SDLK_e, SDLK_RETURN})
            pousseTouche(touche);
        echecs += AffichageMasses::pause() != 0 ? 1 : 0;
        EXPECT_EQ(compteAllocations() - avant, 0u);
        EXPECT_EQ(echecs, 0);
        arretAffichage();
    }
}
} // namespace
