// fil's extras when their font cannot be loaded: one line on the standard error stream, and
// the display goes on exactly as the eight programs have it; several chains are still drawn.

#include "AffichageMasses.h"
#include "AffichageMesures.h"
#include "HorlogeTest.h"
#include "ImageFils.h"
#include "ToucheTest.h"

#include <SDL.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// The readout under test, on the display the forms without an Affichage act on.
Releve releve;

std::string lisLegende()
{
    char* titre = nullptr;
    char* icone = nullptr;
    SDL_WM_GetCaption(&titre, &icone);
    return titre != nullptr ? titre : "";
}

TEST(MesuresSansPolice, ActivationRefuseeRienNeChange)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    horlogeTestReinitialise();
    ASSERT_EQ(initAffichage(500, 500, 2, 200), 0);
    prepareReleve(&releve, affichageCommun());
    const double angles[2] = {0.3, -2.0};
    ASSERT_EQ(afficheFilAngles(angles), 0);
    const SDL_Surface* s = SDL_GetVideoSurface();
    const std::vector<Uint8> avant(static_cast<const Uint8*>(s->pixels),
                                   static_cast<const Uint8*>(s->pixels) + s->h * s->pitch);

    const std::string legendeAvant = lisLegende();
    testing::internal::CaptureStderr();
    EXPECT_EQ(activeAffichageMesures(&releve), -1);
    const std::string message = testing::internal::GetCapturedStderr();
    const std::string debut =
        std::string("Impossible de charger la police des mesures ") + FIL_POLICE_MESURES + ": ";
    EXPECT_EQ(message.rfind(debut, 0), 0u) << message;
    EXPECT_GT(message.size(), debut.size() + 1) << "SDL_ttf's reason is missing";
    EXPECT_EQ(message.find('\n'), message.size() - 1) << message;

    EXPECT_EQ(lisLegende(), legendeAvant);

    // E and T are ignored, in a pause too (queued when it starts), and the frames are the
    // display's alone.
    const MesuresChaine mesures = {1.0, 2.0, 3.0, 5.0, 0.0};
    const auto pousse = [] {
        for (const SDLKey touche : {SDLK_e, SDLK_t, SDLK_RETURN})
            pousseTouche(touche);
    };
    pousse();
    horlogeTestAuProchainAppel(pousse);
    EXPECT_EQ(gereEvenements(), 0);
    horlogeTestAuProchainAppel(nullptr);
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesures), 0);
    ASSERT_EQ(afficheFilAnglesMesures(&releve, angles, &mesures), 0);
    const std::vector<Uint8> apres(static_cast<const Uint8*>(s->pixels),
                                   static_cast<const Uint8*>(s->pixels) + s->h * s->pitch);
    EXPECT_TRUE(apres == avant);

    // Three chains, one of them stopped: all at their pixels, still without readout or trail.
    const std::vector<FilPrevu> fils = {{{0.3, -2.0}, {0, 0, 0, 0}, false},
                                        {{-0.7, 0.4}, couleurComparee(1), true},
                                        {{-2.0, -1.2}, couleurComparee(2), false}};
    const std::vector<FilAffiche> descriptions = decritFils(fils, {"a", "b", "c"});
    ASSERT_EQ(afficheFilsMesures(&releve, descriptions.data(), 3), 0);
    EXPECT_EQ(compteDifferences(copieEcran(), imageDesFils(fils, 100.0)), 0);
    arretAffichage();
}
} // namespace
