// Equations of motion of the chain: the system written by calculCoeffs on states whose rows
// are known exactly, its cost in trigonometry, what initMasses touches, and an independent
// check of the equations against the conservation of mechanical energy.

#include "ProgrammeAttendu.h"
#include "Scenario.h"
#include "ModuleSousTest.h" // the library under test, with the chain's arrays in reach

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

// The C library's cos and sin are counted by wrapping their symbols at link time. This target
// is compiled without the compiler's builtin cos and sin, so that every call written in the
// source reaches the symbol (no constant folding, no merging of a cos and a sin into sincos).
namespace
{
long nbCos = 0; // calls of cos since the last raz
long nbSin = 0; // calls of sin since the last raz
} // namespace

extern "C"
{
    double __real_cos(double x);
    double __real_sin(double x);
    double __wrap_cos(double x);
    double __wrap_sin(double x);

    double __wrap_cos(double x)
    {
        ++nbCos;
        return __real_cos(x);
    }
    double __wrap_sin(double x)
    {
        ++nbSin;
        return __real_sin(x);
    }
}

namespace
{
[[maybe_unused]] constexpr double demiPi = 1.5707963267948966;  // the double nearest to pi / 2
[[maybe_unused]] constexpr double tiersPi = 1.0471975511965979; // the double nearest to pi / 3
constexpr double eps = std::numeric_limits<double>::epsilon();

// Builds systeme for the state (th, om) through the family's own entry point.
void construit(const double* th, const double* om)
{
#if FIL_RK4
    calculCoeffs(th, om);
#else
    std::copy(th, th + N, positions);
    std::copy(om, om + N, vitesses);
    calculCoeffs(positions, vitesses);
#endif
}

double coefficient(int ligne, int colonne)
{
    return systeme[ligne * (N + 1) + colonne];
}

struct EtatChaine
{
    std::vector<double> angles;
    std::vector<double> vitesses;
};

EtatChaine tireEtat(std::mt19937_64& alea)
{
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    std::uniform_real_distribution<double> vitesse(-10.0, 10.0);
    EtatChaine e{std::vector<double>(N), std::vector<double>(N)};
    for (int i = 0; i < N; ++i)
    {
        e.angles[static_cast<std::size_t>(i)] = angle(alea);
        e.vitesses[static_cast<std::size_t>(i)] = vitesse(alea);
    }
    return e;
}

class Equations : public testing::Test
{
  protected:
    void SetUp() override
    {
        scenario::reinitialise(); // the solver goes straight to the real one
    }
};

// Every rod at the same angle: each pair's difference is 0, so sin(0) = 0 removes every
// velocity term whatever the velocities, and the coefficients are the integers N - max(i, j).
TEST_F(Equations, AnglesEgauxDonnentLesLignesDuRepos)
{
    struct Cas
    {
        const char* nom;
        double angle;   // common to every rod
        double vitesse; // rod i turns at (i + 1) times this
    };
    const Cas cas[] = {
        {"repos", 0.0, 0.0},
        {"horizontal avec vitesses", 0.0, 1.0},
        {"incline avec vitesses", 0.7, -3.0},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        std::vector<double> th(N, c.angle);
        std::vector<double> om(N);
        for (int i = 0; i < N; ++i)
            om[static_cast<std::size_t>(i)] = (i + 1) * c.vitesse;
        construit(th.data(), om.data());
        for (int i = 0; i < N; ++i)
        {
            for (int j = 0; j < N; ++j)
                EXPECT_EQ(coefficient(i, j), N - std::max(i, j)) << "A[" << i << "][" << j << "]";
            EXPECT_EQ(coefficient(i, N), std::cos(c.angle) * (-98.1 * (N - i))) << "second membre " << i;
        }
    }
}

// At rest the exact solution is alpha_0 = -98.1 and alpha_j = 0 beyond: the free-falling
// masses pull only on the first rod. The solve may differ from it by rounding.
TEST_F(Equations, AuReposSeulLaPremiereTigeAccelere)
{
    std::vector<double> zero(N, 0.0);
    construit(zero.data(), zero.data());
    std::vector<double> alpha(N);
    ASSERT_EQ(resoudSys(N, systeme, alpha.data()), 0);
    EXPECT_NEAR(alpha[0], -98.1, 64 * N * eps * 98.1);
    for (int j = 1; j < N; ++j)
        EXPECT_NEAR(alpha[static_cast<std::size_t>(j)], 0.0, 64 * N * eps * 98.1) << j;
}

#if FIL_NB_MASSES == 2
// Row 0: (2, cos(pi/2) | 2 (-98.1) + 1 sin(pi/2) 2^2); row 1: (cos(pi/2), 1 | -98.1 cos(pi/2)
// - 1 sin(pi/2) 3^2). sin of the double nearest to pi/2 rounds to exactly 1, its cos is the
// tiny positive 6.1e-17.
TEST_F(Equations, DeuxTigesEnEquerre)
{
    const double th[2] = {0.0, demiPi};
    const double om[2] = {3.0, 2.0};
    construit(th, om);
    const double cosDemiPi = std::cos(demiPi);
    ASSERT_GT(cosDemiPi, 0.0);
    ASSERT_LT(cosDemiPi, 1e-16);
    EXPECT_EQ(coefficient(0, 0), 2.0);
    EXPECT_EQ(coefficient(0, 1), cosDemiPi);
    EXPECT_EQ(coefficient(0, 2), 2 * -98.1 + 4.0);
    EXPECT_EQ(coefficient(1, 0), cosDemiPi);
    EXPECT_EQ(coefficient(1, 1), 1.0);
    EXPECT_EQ(coefficient(1, 2), cosDemiPi * -98.1 - 9.0);
    EXPECT_NEAR(coefficient(1, 2), -9.0, 1e-14);
}
#endif

#if FIL_NB_MASSES == 1
TEST_F(Equations, UneTigeAuTiersDeTour)
{
    const double th[1] = {tiersPi};
    const double om[1] = {5.0};
    nbSin = 0;
    construit(th, om);
    EXPECT_EQ(nbSin, 0);
    EXPECT_EQ(coefficient(0, 0), 1.0);
    EXPECT_EQ(coefficient(0, 1), -98.1 * std::cos(tiersPi));
    EXPECT_NEAR(coefficient(0, 1), -98.1 / 2, 1e-13);
}
#endif

// Each pair of rods costs one cos and one sin, each rod one cos of its own angle.
TEST_F(Equations, UnCosinusEtUnSinusParPaire)
{
    std::mt19937_64 alea(7);
    const EtatChaine e = tireEtat(alea);
    nbCos = 0;
    nbSin = 0;
    construit(e.angles.data(), e.vitesses.data());
    EXPECT_EQ(nbCos, N * (N + 1) / 2);
    EXPECT_EQ(nbSin, N * (N - 1) / 2);
}

#if FIL_RK4
// The four-stage step evaluates trial states held in its own arrays: the module's state must
// not leak into the system, and the arguments are only read.
TEST_F(Equations, SeulsLesArgumentsComptent)
{
    std::mt19937_64 alea(11);
    const EtatChaine e = tireEtat(alea);
    const EtatChaine copie = e;
    std::fill(positions, positions + N, 0.0);
    std::fill(vitesses, vitesses + N, 0.0);
    calculCoeffs(e.angles.data(), e.vitesses.data());
    std::vector<double> reference(systeme, systeme + N * (N + 1));

    const EtatChaine autre = tireEtat(alea);
    std::copy(autre.angles.begin(), autre.angles.end(), positions);
    std::copy(autre.vitesses.begin(), autre.vitesses.end(), vitesses);
    std::fill(systeme, systeme + N * (N + 1), 12345.0);
    calculCoeffs(e.angles.data(), e.vitesses.data());
    EXPECT_EQ(0, std::memcmp(reference.data(), systeme, octetsSysteme));
    EXPECT_EQ(e.angles, copie.angles);
    EXPECT_EQ(e.vitesses, copie.vitesses);
}
#endif

// initMasses puts the chain at rest and (four-stage) sets the time step; the system and the
// accelerations keep whatever they held.
TEST_F(Equations, InitMassesNeToucheQueLEtat)
{
    for (int i = 0; i < N; ++i)
    {
        positions[i] = 1.5 + i;
        vitesses[i] = -2.5 - i;
#if !FIL_RK4
        accelerations[i] = 7.0 * i + 0.25;
#endif
    }
    for (int i = 0; i < N * (N + 1); ++i)
        systeme[i] = 0.5 * i - 3.0;
#if FIL_RK4
    intervalleTemps = 0.25;
#endif
    initMasses();
    for (int i = 0; i < N; ++i)
    {
        EXPECT_EQ(positions[i], 0.0);
        EXPECT_FALSE(std::signbit(positions[i]));
        EXPECT_EQ(vitesses[i], 0.0);
        EXPECT_FALSE(std::signbit(vitesses[i]));
#if !FIL_RK4
        EXPECT_EQ(accelerations[i], 7.0 * i + 0.25);
#endif
    }
    for (int i = 0; i < N * (N + 1); ++i)
        EXPECT_EQ(systeme[i], 0.5 * i - 3.0) << i;
#if FIL_RK4
    EXPECT_EQ(intervalleTemps, 0.001);
#endif
}

// 1-norm condition number of the system's matrix, by an inversion of its own (Gauss-Jordan
// with partial pivoting) so as not to lean on the solver under test.
double conditionnement(const std::vector<double>& a)
{
    constexpr int n = N;
    std::vector<double> m(a), inv(static_cast<std::size_t>(n * n), 0.0);
    auto at = [](std::vector<double>& v, int r, int c) -> double& {
        return v[static_cast<std::size_t>(r * n + c)];
    };
    for (int i = 0; i < n; ++i)
        at(inv, i, i) = 1.0;
    for (int c = 0; c < n; ++c)
    {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(at(m, r, c)) > std::fabs(at(m, p, c)))
                p = r;
        for (int k = 0; k < n; ++k)
        {
            std::swap(at(m, c, k), at(m, p, k));
            std::swap(at(inv, c, k), at(inv, p, k));
        }
        const double pivot = at(m, c, c);
        for (int k = 0; k < n; ++k)
        {
            at(m, c, k) /= pivot;
            at(inv, c, k) /= pivot;
        }
        for (int r = 0; r < n; ++r)
        {
            if (r == c)
                continue;
            const double f = at(m, r, c);
            for (int k = 0; k < n; ++k)
            {
                at(m, r, k) -= f * at(m, c, k);
                at(inv, r, k) -= f * at(inv, c, k);
            }
        }
    }
    std::vector<double> copie(a);
    auto norme1 = [&at](std::vector<double>& v) {
        double meilleure = 0.0;
        for (int c = 0; c < n; ++c)
        {
            double s = 0.0;
            for (int r = 0; r < n; ++r)
                s += std::fabs(at(v, r, c));
            meilleure = std::max(meilleure, s);
        }
        return meilleure;
    };
    return norme1(copie) * norme1(inv);
}

// Independent check of the equations: for N unit masses in a field g = 98.1 (rod length 1),
// the mechanical energy E = sum_k (|v_k|^2 / 2 + g y_k) is constant along any motion, so
// dE/dt = sum_k (v_k . a_k + g vy_k) must vanish for the accelerations that the system
// yields, whatever the state. Mass k sits at x_k = sum_{i<=k} cos th_i, y_k = sum_{i<=k} sin
// th_i; its velocity and acceleration follow by differentiating those sums by hand.
//
// Tolerance: the solve is backward stable, so the accelerations carry a relative error of
// about n eps cond(A) (cond in the 1-norm, computed above for each state); dE/dt is a sum of
// terms of magnitude `echelle` each perturbed by that much. The bound takes 64 n eps cond(A)
// relative to that scale (a factor 64 over the first-order estimate, for the summation and
// the trigonometry). A wrong sign or factor in any term of the equations gives an error of
// order 1 relative to the scale on most states.
TEST_F(Equations, ConserventLEnergieMecanique)
{
    constexpr double g = 98.1;
    std::mt19937_64 alea(2024);
    for (int essai = 0; essai < 200; ++essai)
    {
        const EtatChaine e = tireEtat(alea);
        construit(e.angles.data(), e.vitesses.data());
        const std::vector<double> a = [] {
            std::vector<double> m;
            for (int r = 0; r < N; ++r)
                for (int c = 0; c < N; ++c)
                    m.push_back(systeme[r * (N + 1) + c]);
            return m;
        }();
        std::vector<double> alpha(N);
        ASSERT_EQ(resoudSys(N, systeme, alpha.data()), 0);

        double vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0, puissance = 0.0, echelle = 0.0;
        for (int k = 0; k < N; ++k)
        {
            const std::size_t i = static_cast<std::size_t>(k);
            const double c = std::cos(e.angles[i]), s = std::sin(e.angles[i]), w = e.vitesses[i];
            vx += -s * w;
            vy += c * w;
            ax += -c * w * w - s * alpha[i];
            ay += -s * w * w + c * alpha[i];
            puissance += vx * ax + vy * ay + g * vy;
            echelle += std::fabs(vx * ax) + std::fabs(vy * ay) + std::fabs(g * vy);
        }
        const double cond = conditionnement(a);
        const double tolerance = 64 * N * eps * cond;
        SCOPED_TRACE(testing::Message() << "essai " << essai << ", cond " << cond);
        ASSERT_LT(tolerance, 1e-6) << "state too ill-conditioned for the check to mean anything";
        EXPECT_LE(std::fabs(puissance), tolerance * echelle)
            << "dE/dt " << puissance << " echelle " << echelle;
    }
}
} // namespace
