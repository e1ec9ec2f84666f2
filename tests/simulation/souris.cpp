// fil's mouse over a bundle of chains, event by event: a drag in a pause moves the same mass of
// every chain to the pointer (the law of cosines for the two rods up to it, each chain's last rod
// keeping its own angle) and sets their new start; a press while they move puts the hand on that
// mass of every chain, the release takes it off.

#include "ArithmetiqueFil.h" // pi
#include "Faisceau.h"
#include "Souris.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr double tige = 200.0 / 3.0; // pixels per rod: 3 masses on the window's 200 pixels

Faisceau faisceau; // large: kept out of the stack

SDL_Event bouton(Uint8 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

SDL_Event mouvement(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    return e;
}

// Two chains of 3 rods, --spread's way: the second's last rod 20 degrees further.
class Souris : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (int k = 0; k < 2; ++k)
        {
            parametres[k] = ParametresChaine{3, Integrateur::RK4Classique, 0.001, 1000.0, 98.1, angles[k], vitesses};
            parametres[k].methode = MethodeAccelerations::Dense;
        }
        ASSERT_EQ(prepareFaisceau(&faisceau, parametres, 2), 0);
        initFaisceau(&faisceau);
        ASSERT_EQ(prepareSouris(&faisceau, 500, 500, 200), 0);
    }

    ReponseSouris envoie(const SDL_Event& e, bool enPause)
    {
        return gereSouris(&faisceau, &e, enPause);
    }

    const double angles[2][3] = {{-pi / 3, -2 * pi / 3, -pi / 2}, {-pi / 3, -2 * pi / 3, -pi / 2 + pi / 9}};
    const double vitesses[3] = {0.0, 0.0, 0.0};
    ParametresChaine parametres[2];
};

TEST_F(Souris, UnGlisserEnPauseDeplaceLaMemeMasseDeChaqueChaine)
{
    // Mass 2 sits straight under the pivot, sqrt(3) rods down: pixel (250, 365).
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONDOWN, 250, 365), true), ReponseSouris::Rien);
    EXPECT_EQ(envoie(mouvement(280, 350), true), ReponseSouris::Deplacee);
    EXPECT_EQ(envoie(mouvement(300, 340), true), ReponseSouris::Deplacee);
    EXPECT_FALSE(departSaisi());
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONUP, 300, 340), true), ReponseSouris::NouveauDepart);
    EXPECT_TRUE(departSaisi());

    // The two rods reach (0.75, -1.35) as the law of cosines puts them, the elbow on the right as
    // it was.
    const double x = 50.0 / tige, y = -90.0 / tige;
    const double ligne = std::atan2(y, x), ouverture = std::acos(std::hypot(x, y) / 2);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const Chaine* c = &faisceau.chaines[k];
        EXPECT_NEAR(lisPositions(c)[0], ligne + ouverture, 1e-9);
        EXPECT_NEAR(lisPositions(c)[1], ligne - ouverture, 1e-9);
        EXPECT_EQ(lisPositions(c)[2], angles[k][2]) << "the last rod keeps its own angle";
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lisVitesses(c)[i], 0.0);
        EXPECT_EQ(tempsSimule(c), 0.0) << "a new start";
    }
    // A reset comes back to it; forgetting it, to the chains' own start.
    const double premier = lisPositions(&faisceau.chaines[0])[0];
    initFaisceau(&faisceau);
    EXPECT_EQ(lisPositions(&faisceau.chaines[0])[0], angles[0][0]);
    imposeDepartSaisi(&faisceau);
    EXPECT_EQ(lisPositions(&faisceau.chaines[0])[0], premier);
    oublieDepartSaisi();
    EXPECT_FALSE(departSaisi());
}

TEST_F(Souris, UnClicSansGlisserNeChangeRien)
{
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONDOWN, 250, 365), true), ReponseSouris::Rien);
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONUP, 250, 365), true), ReponseSouris::Rien);
    EXPECT_EQ(lisPositions(&faisceau.chaines[0])[0], angles[0][0]);
    // Far from every mass, nothing is taken.
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONDOWN, 20, 20), true), ReponseSouris::Rien);
    EXPECT_EQ(envoie(mouvement(300, 340), true), ReponseSouris::Rien);
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONUP, 300, 340), true), ReponseSouris::Rien);
}

TEST_F(Souris, LaMainTientLaMemeMasseDeChaqueChaineJusquAuRelachement)
{
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONDOWN, 250, 365), false), ReponseSouris::Rien);
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(mainPosee(&faisceau.chaines[k]));
    envoie(mouvement(300, 340), false);
    for (long image = 1; image <= 2000; ++image)
        ASSERT_EQ(avanceFaisceau(&faisceau, image), IssuePas::Fait);
    // The held mass has come near the pointer: within the spring's sag under the chain's weight,
    // N g / K = 3 x 98.1 / 1600 = 0.18 rod lengths, and what is left of the swing after 2 s.
    for (int k = 0; k < 2; ++k)
    {
        const double* a = lisPositions(&faisceau.chaines[k]);
        const double mx = std::cos(a[0]) + std::cos(a[1]), my = std::sin(a[0]) + std::sin(a[1]);
        EXPECT_LT(std::hypot(mx - 50.0 / tige, my + 90.0 / tige), 0.25) << k;
    }
    EXPECT_EQ(envoie(bouton(SDL_MOUSEBUTTONUP, 300, 340), false), ReponseSouris::Rien);
    for (int k = 0; k < 2; ++k)
        EXPECT_FALSE(mainPosee(&faisceau.chaines[k]));
    EXPECT_FALSE(departSaisi()) << "a hold sets no start";
}
} // namespace
