// The integrators' memory (memoireIntegrateur, lisMemoire, ParametresChaine::memoireDepart), for
// every row of their table: what lisMemoire writes is exactly the groups of N doubles that the
// table's CSV columns name, and a chain set up from another's angles, velocities and memory
// goes on as that one does, bit for bit.

#include "Chaine.h"
#include "Integrateurs.h" // integrateursDecrits, groupesMemoire

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
bool memesBits(const double* a, const double* b, int n)
{
    return std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(n)) == 0;
}

TEST(Memoire, ChaqueIntegrateurReprendBitPourBit)
{
    constexpr int N = 3;
    constexpr long pasAvant = 150;
    constexpr long pasApres = 200;
    const double angles[N] = {1.2, 0.4, -0.7};
    const double vitesses[N] = {0.5, -2.0, 3.0};
    for (const MethodeAccelerations methode : {MethodeAccelerations::Dense, MethodeAccelerations::Lineaire})
        for (const DescriptionIntegrateur& d : integrateursDecrits)
        {
            SCOPED_TRACE(std::string(d.nom) + (methode == MethodeAccelerations::Dense ? ", dense" : ", linear"));
            ParametresChaine p{N, d.integrateur, 0.002, 1e6, 98.1, angles, vitesses, methode};
            Chaine a{};
            ASSERT_EQ(prepareChaine(&a, &p), 0);
            for (long image = 1; image <= pasAvant; ++image)
                ASSERT_EQ(avancePas(&a, image), IssuePas::Fait);

            // The memory fills its groups and writes nothing beyond them.
            const int taille = memoireIntegrateur(d.integrateur, N);
            ASSERT_EQ(taille, groupesMemoire(d.integrateur) * N);
            std::vector<double> memoire(static_cast<std::size_t>(taille) + 4, NAN);
            lisMemoire(&a, memoire.data());
            for (int k = 0; k < taille; ++k)
                EXPECT_FALSE(std::isnan(memoire[static_cast<std::size_t>(k)])) << k;
            for (std::size_t k = static_cast<std::size_t>(taille); k < memoire.size(); ++k)
                EXPECT_TRUE(std::isnan(memoire[k])) << k;

            std::vector<double> anglesMilieu(lisPositions(&a), lisPositions(&a) + N);
            std::vector<double> vitessesMilieu(lisVitesses(&a), lisVitesses(&a) + N);
            ParametresChaine q = p;
            q.anglesDepart = anglesMilieu.data();
            q.vitessesDepart = vitessesMilieu.data();
            q.memoireDepart = taille > 0 ? memoire.data() : nullptr;
            q.pasDepart = pasAvant;
            Chaine b{};
            ASSERT_EQ(prepareChaine(&b, &q), 0);
            for (long image = 1; image <= pasApres; ++image)
            {
                ASSERT_EQ(avancePas(&a, pasAvant + image), IssuePas::Fait);
                ASSERT_EQ(avancePas(&b, image), IssuePas::Fait);
            }
            EXPECT_TRUE(memesBits(lisPositions(&a), lisPositions(&b), N));
            EXPECT_TRUE(memesBits(lisVitesses(&a), lisVitesses(&b), N));
            EXPECT_EQ(tempsSimule(&a), tempsSimule(&b));
            libereChaine(&a);
            libereChaine(&b);
        }
}
} // namespace
