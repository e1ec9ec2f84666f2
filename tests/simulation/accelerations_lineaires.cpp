// The accelerations computed through the rods' tensions against an independent reference: the
// chain's dense equations of motion, written here from Lagrange's equations and solved by
// LAPACK's dgesv, for every N from 1 to 50 and for random, nearly straight and folded chains.
// The tolerance follows from the dense system's condition number, estimated by LAPACK too.
// Then the chain library with that method: the sizes it accepts, and the energy of a long chain.

#include "AccelerationsLineaires.h"
#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

extern "C"
{
    // LAPACK: A X = B by LU with partial pivoting (A column-major, overwritten by its LU).
    void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
                int* info);
    // LAPACK: reciprocal condition number of A from its LU (norm '1' of A given).
    void dgecon_(const char* norm, const int* n, const double* a, const int* lda, const double* anorm,
                 double* rcond, double* work, int* iwork, int* info);
}

namespace
{
constexpr double gravite = 98.1; // s^-2, as in the programs
constexpr double epsilon = std::numeric_limits<double>::epsilon();

// The dense reference and how far it can be trusted.
struct Reference
{
    std::vector<double> accelerations; // rad/s^2
    double erreurAdmise;               // rad/s^2, on the largest difference of one rod
};

// Lagrange's equations of the chain, one row per rod i, N - max(i, j) counting the masses
// beyond both rods i and j:
//   sum_j (N - max(i, j)) [cos(th_i - th_j) al_j + sin(th_i - th_j) om_j^2] = -g (N - i) cos th_i
// A backward-stable solve of A x = b, b being rounded term by term, errs by at most about
//   kappa_1(A) n eps (|x| + beta / |A|_1),   beta = max_i sum of |terms of b_i|;
// the linear method errs by no more on its better-conditioned system. A factor 8 covers the
// constants of the bound and of the condition estimate.
Reference resoudDense(const std::vector<double>& angles, const std::vector<double>& vitesses)
{
    const int n = static_cast<int>(angles.size());
    const double* th = angles.data();
    const double* om = vitesses.data();
    std::vector<double> matrice(static_cast<std::size_t>(n * n));
    std::vector<double> secondMembre(static_cast<std::size_t>(n));
    double* a = matrice.data(); // column-major
    double* b = secondMembre.data();
    double normeA = 0.0;
    double beta = 0.0;
    for (int i = 0; i < n; ++i)
    {
        b[i] = -gravite * (n - i) * std::cos(th[i]);
        double termes = std::fabs(b[i]);
        for (int j = 0; j < n; ++j)
        {
            const double poids = n - std::max(i, j);
            a[j * n + i] = poids * std::cos(th[i] - th[j]);
            const double vitesse = poids * std::sin(th[i] - th[j]) * om[j] * om[j];
            b[i] -= vitesse;
            termes += std::fabs(vitesse);
        }
        beta = std::max(beta, termes);
    }
    for (int j = 0; j < n; ++j)
    {
        double colonne = 0.0;
        for (int i = 0; i < n; ++i)
            colonne += std::fabs(a[j * n + i]);
        normeA = std::max(normeA, colonne);
    }
    std::vector<int> pivots(static_cast<std::size_t>(n));
    const int un = 1;
    int info = 0;
    dgesv_(&n, &un, a, &n, pivots.data(), b, &n, &info);
    EXPECT_EQ(info, 0);
    double rcond = 0.0;
    std::vector<double> travail(static_cast<std::size_t>(4 * n));
    std::vector<int> entiers(static_cast<std::size_t>(n));
    dgecon_("1", &n, a, &n, &normeA, &rcond, travail.data(), entiers.data(), &info);
    EXPECT_EQ(info, 0);
    double plusGrande = 0.0;
    for (double x : secondMembre)
        plusGrande = std::max(plusGrande, std::fabs(x));
    return {secondMembre, 8.0 * n * epsilon / rcond * (plusGrande + beta / normeA)};
}

std::vector<double> resoudLineaire(const std::vector<double>& th, const std::vector<double>& om)
{
    const int n = static_cast<int>(th.size());
    std::vector<double> alpha(static_cast<std::size_t>(n));
    std::vector<double> brouillon(static_cast<std::size_t>(tailleBrouillonLineaire(n)));
    EXPECT_EQ(calculAccelerationsLineaires(n, gravite, th.data(), om.data(), alpha.data(), brouillon.data()), 0);
    return alpha;
}

// A kind of chain: the angle of rod i from a base angle and a random draw.
struct Forme
{
    const char* nom;
    double (*angle)(int i, double base, double tirage); // rad
    double vitesseMax;                                  // rad/s, velocities drawn in [-max, max]
};

const Forme formes[] = {
    {"random", [](int, double, double t) { return t * pi; }, 10.0},
    {"fast random", [](int, double, double t) { return t * 4 * pi; }, 200.0},
    {"at rest, hanging", [](int, double, double) { return -pi / 2; }, 0.0},
    {"nearly straight", [](int, double base, double t) { return base + 1e-7 * t; }, 5.0},
    {"straight, spinning", [](int, double base, double) { return base; }, 20.0},
    {"folded", [](int i, double base, double t) { return base + (i % 2) * pi + 1e-7 * t; }, 5.0},
    {"folded in pairs", [](int i, double base, double t) { return base + (i / 2 % 2) * pi + 1e-3 * t; }, 5.0},
};

TEST(AccelerationsLineaires, AgreeWithTheDenseEquationsForEveryLengthUpTo50)
{
    std::mt19937_64 generateur(20261217);
    std::uniform_real_distribution<double> tirage(-1.0, 1.0);
    for (const Forme& forme : formes)
    {
        SCOPED_TRACE(forme.nom);
        for (int n = 1; n <= 50; ++n)
        {
            for (int essai = 0; essai < 3; ++essai)
            {
                SCOPED_TRACE(::testing::Message() << "N = " << n << ", draw " << essai);
                const double base = tirage(generateur) * pi;
                std::vector<double> th;
                std::vector<double> om;
                for (int i = 0; i < n; ++i)
                {
                    th.push_back(forme.angle(i, base, tirage(generateur)));
                    om.push_back(forme.vitesseMax * tirage(generateur));
                }
                const Reference dense = resoudDense(th, om);
                const std::vector<double> lineaire = resoudLineaire(th, om);
                for (std::size_t i = 0; i < lineaire.size(); ++i)
                    ASSERT_NEAR(lineaire[i], dense.accelerations[i], dense.erreurAdmise) << "rod " << i;
            }
        }
    }
}

// States whose accelerations are known in closed form.
TEST(AccelerationsLineaires, KnownStates)
{
    struct Cas
    {
        const char* nom;
        std::vector<double> th, om, alpha;
    };
    const Cas cas[] = {
        {"one rod: -g cos th", {pi / 3}, {7.0}, {-gravite * std::cos(pi / 3)}},
        {"horizontal at rest: the first rod falls alone", {0, 0, 0, 0}, {0, 0, 0, 0}, {-gravite, 0, 0, 0}},
        {"hanging straight down at rest", {-pi / 2, -pi / 2, -pi / 2}, {0, 0, 0}, {0, 0, 0}},
        // A straight chain turning as one rigid rod pulls on itself only along its length.
        {"straight, turning as one", {-pi / 2, -pi / 2}, {3.0, 3.0}, {0, 0}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const std::vector<double> alpha = resoudLineaire(c.th, c.om);
        for (std::size_t i = 0; i < alpha.size(); ++i)
            EXPECT_NEAR(alpha[i], c.alpha[i], 1e-12 * gravite) << "rod " << i;
    }
}

TEST(AccelerationsLineaires, RefusesAnEmptyChainWithoutWriting)
{
    double alpha = 12.0;
    double brouillon[4] = {};
    const double th = 0.0;
    for (int n : {0, -1, -2000})
    {
        EXPECT_EQ(calculAccelerationsLineaires(n, gravite, &th, &th, &alpha, brouillon), -1) << n;
        EXPECT_EQ(alpha, 12.0);
    }
}

ParametresChaine chaineLongue(int masses, MethodeAccelerations methode, double intervalleTemps)
{
    return {masses, Integrateur::QuatreEtapes, intervalleTemps, 1e9, gravite, nullptr, nullptr, methode};
}

TEST(ChaineLongue, SizesAcceptedByEachMethod)
{
    struct Cas
    {
        int masses;
        MethodeAccelerations methode;
        bool acceptee;
    };
    const Cas cas[] = {
        {0, MethodeAccelerations::Lineaire, false},
        {-1, MethodeAccelerations::Lineaire, false},
        {1, MethodeAccelerations::Lineaire, true},
        {2000, MethodeAccelerations::Lineaire, true},
        {massesMax, MethodeAccelerations::Lineaire, true},
        {massesMax + 1, MethodeAccelerations::Lineaire, false},
        {massesMaxDense, MethodeAccelerations::Dense, true},
        {massesMaxDense + 1, MethodeAccelerations::Dense, false},
        {2000, static_cast<MethodeAccelerations>(7), false},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(::testing::Message() << c.masses << " masses, method " << static_cast<int>(c.methode));
        Chaine chaine{};
        const ParametresChaine parametres = chaineLongue(c.masses, c.methode, 0.001);
        EXPECT_EQ(prepareChaine(&chaine, &parametres), c.acceptee ? 0 : -1);
        if (c.acceptee)
        {
            EXPECT_EQ(nombreMasses(&chaine), c.masses);
            EXPECT_EQ(avancePas(&chaine, 1), IssuePas::Fait);
        }
        libereChaine(&chaine);
    }
}

// Largest change of the total energy over `secondes` of the chain falling from the horizontal,
// relative to g N^2 / 2 (the potential energy that the fall of a straight chain from the
// horizontal to the vertical gives up).
double deriveEnergie(int masses, double intervalleTemps, double secondes)
{
    Chaine chaine{};
    const ParametresChaine parametres = chaineLongue(masses, MethodeAccelerations::Lineaire, intervalleTemps);
    EXPECT_EQ(prepareChaine(&chaine, &parametres), 0);
    const double depart = calculeEnergies(masses, gravite, lisPositions(&chaine), lisVitesses(&chaine)).totale;
    double pire = 0.0;
    const long pas = std::lround(secondes / intervalleTemps);
    for (long image = 1; image <= pas; ++image)
    {
        EXPECT_EQ(avancePas(&chaine, image), IssuePas::Fait) << "step " << image;
        const double totale = calculeEnergies(masses, gravite, lisPositions(&chaine), lisVitesses(&chaine)).totale;
        pire = std::max(pire, std::fabs(totale - depart));
    }
    libereChaine(&chaine);
    return pire / (gravite * masses * masses / 2);
}

// The four-stage scheme is of third order in the energy: the drift over a fixed time goes as h^3.
// For 200 links over 3 s, the free end's whip included, it is about 8e-5 at h = 1 ms and 1.1e-5
// at 0.5 ms. The bound allows 2.5 times the first; halving the step must divide it by at least 6
// (8 in theory), which an error of lower order in the accelerations or the step would not.
TEST(ChaineLongue, FourStageSchemeKeepsTheEnergyOfTwoHundredLinks)
{
    const double h = 0.001;
    const double derive = deriveEnergie(200, h, 3.0);
    const double deriveDemiPas = deriveEnergie(200, h / 2, 3.0);
    EXPECT_LT(derive, 2e-4);
    EXPECT_GT(derive / deriveDemiPas, 6.0) << derive << " then " << deriveDemiPas;
}
} // namespace
