// Equations of motion of the chain: the system written by calculCoeffs on states whose rows
// are known exactly, its cost in trigonometry, what initMasses touches, and an independent
// check of the equations against the conservation of mechanical energy. The chains here take the
// counted arithmetic (Arithmetique::BibliothequeComptee): the C library's cos and sin, as the
// programs' chains, each call counted.

#include "ArithmetiqueFil.h"  // pi
#include "ChaineSousTest.h"
#include "UtilitesMatrices.h" // resoudSys

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double demiPi = pi / 2;              // the double nearest to pi / 2 (halving is exact)
constexpr double tiersPi = 1.0471975511965979; // the double nearest to pi / 3
constexpr double eps = std::numeric_limits<double>::epsilon();

struct EtatTire
{
    std::vector<double> angles;
    std::vector<double> vitesses;
};

EtatTire tireEtat(std::mt19937_64& alea, int n)
{
    std::uniform_real_distribution<double> angle(-pi, pi);
    std::uniform_real_distribution<double> vitesse(-10.0, 10.0);
    const std::size_t taille = static_cast<std::size_t>(n);
    EtatTire e{std::vector<double>(taille), std::vector<double>(taille)};
    for (std::size_t i = 0; i < taille; ++i)
    {
        e.angles[i] = angle(alea);
        e.vitesses[i] = vitesse(alea);
    }
    return e;
}

// The program's chain, with the counted arithmetic.
ParametresChaine chaineComptee(const Programme& programme, CompteTrigonometrie* compte)
{
    ParametresChaine parametres = chaineScriptee(programme);
    parametres.arithmetique = Arithmetique::BibliothequeComptee;
    parametres.compteTrigonometrie = compte;
    return parametres;
}

class Equations : public ChaineDuProgramme
{
  protected:
    void SetUp() override
    {
        scenario::reinitialise();
        const ParametresChaine parametres = chaineComptee(GetParam(), &compte);
        ASSERT_EQ(prepareChaine(&chaine, &parametres), 0);
    }

    CompteTrigonometrie compte{}; // the chain's calls of cos and sin

    // Builds the chain's system for the state (th, om).
    void construit(const double* th, const double* om)
    {
        calculCoeffs(&chaine, th, om);
    }

    double coefficient(int ligne, int colonne) const
    {
        return chaine.systeme[ligne * (N + 1) + colonne];
    }

    std::size_t octetsSysteme() const
    {
        return sizeof(double) * static_cast<std::size_t>(N) * static_cast<std::size_t>(N + 1);
    }
};
INSTANTIATE_TEST_SUITE_P(, Equations, testing::ValuesIn(tousLesProgrammes), nomDuProgramme);

// Every rod at the same angle: each pair's difference is 0, so sin(0) = 0 removes every
// velocity term whatever the velocities, and the coefficients are the integers N - max(i, j).
TEST_P(Equations, AnglesEgauxDonnentLesLignesDuRepos)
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
        std::vector<double> th(static_cast<std::size_t>(N), c.angle);
        std::vector<double> om(static_cast<std::size_t>(N));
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
TEST_P(Equations, AuReposSeulLaPremiereTigeAccelere)
{
    std::vector<double> zero(static_cast<std::size_t>(N), 0.0);
    construit(zero.data(), zero.data());
    std::vector<double> alpha(static_cast<std::size_t>(N));
    ASSERT_EQ(resoudSys(N, chaine.systeme, alpha.data()), 0);
    EXPECT_NEAR(alpha[0], -98.1, 64 * N * eps * 98.1);
    for (int j = 1; j < N; ++j)
        EXPECT_NEAR(alpha[static_cast<std::size_t>(j)], 0.0, 64 * N * eps * 98.1) << j;
}

// Row 0: (2, cos(pi/2) | 2 (-98.1) + 1 sin(pi/2) 2^2); row 1: (cos(pi/2), 1 | -98.1 cos(pi/2)
// - 1 sin(pi/2) 3^2). sin of the double nearest to pi/2 rounds to exactly 1, its cos is the
// tiny positive 6.1e-17.
class EquationsDeDeuxTiges : public Equations
{
};
INSTANTIATE_TEST_SUITE_P(, EquationsDeDeuxTiges,
                         testing::ValuesIn(programmesOu([](const Programme& p) { return p.masses == 2; })),
                         nomDuProgramme);

TEST_P(EquationsDeDeuxTiges, EnEquerre)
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

// One rod: no pair, hence no sine at all.
class EquationsDUneTige : public Equations
{
};
INSTANTIATE_TEST_SUITE_P(, EquationsDUneTige,
                         testing::ValuesIn(programmesOu([](const Programme& p) { return p.masses == 1; })),
                         nomDuProgramme);

TEST_P(EquationsDUneTige, AuTiersDeTour)
{
    const double th[1] = {tiersPi};
    const double om[1] = {5.0};
    compte = CompteTrigonometrie{};
    construit(th, om);
    EXPECT_EQ(compte.sinus, 0);
    EXPECT_EQ(coefficient(0, 0), 1.0);
    EXPECT_EQ(coefficient(0, 1), -98.1 * std::cos(tiersPi));
    EXPECT_NEAR(coefficient(0, 1), -98.1 / 2, 1e-13);
}

// Each pair of rods costs one cos and one sin, each rod one cos of its own angle.
TEST_P(Equations, UnCosinusEtUnSinusParPaire)
{
    std::mt19937_64 alea(7);
    const EtatTire e = tireEtat(alea, N);
    compte = CompteTrigonometrie{};
    construit(e.angles.data(), e.vitesses.data());
    EXPECT_EQ(compte.cosinus, N * (N + 1) / 2);
    EXPECT_EQ(compte.sinus, N * (N - 1) / 2);
}

// A step of the counted chain: as many evaluations of the equations as the integrator has
// stages (Euler one, the four-stage scheme and RK4 four), each at the cost above, and the very
// bits of the same chain on the uncounted C library's cos and sin, which the programs take.
TEST_P(Equations, UnPasCompteCommeSesEtapesEtNeChangeRien)
{
    ParametresChaine parametres = chaineScriptee(GetParam());
    Chaine temoin{};
    ASSERT_EQ(prepareChaine(&temoin, &parametres), 0);
    const long etapes = GetParam().integrateur == Integrateur::Euler ? 1 : 4;
    for (long image = 1; image <= 50; ++image)
    {
        compte = CompteTrigonometrie{};
        ASSERT_EQ(avancePas(&chaine, image), avancePas(&temoin, image)) << image;
        EXPECT_EQ(compte.cosinus, etapes * N * (N + 1) / 2) << image;
        EXPECT_EQ(compte.sinus, etapes * N * (N - 1) / 2) << image;
        ASSERT_EQ(0, std::memcmp(chaine.positions, temoin.positions, octetsEtat)) << image;
        ASSERT_EQ(0, std::memcmp(chaine.vitesses, temoin.vitesses, octetsEtat)) << image;
    }
    libereChaine(&temoin);
}

// The steps evaluate trial states held in their own arrays: the chain's state must not leak
// into the system, and the arguments are only read.
TEST_P(Equations, SeulsLesArgumentsComptent)
{
    std::mt19937_64 alea(11);
    const EtatTire e = tireEtat(alea, N);
    const EtatTire copie = e;
    std::fill(chaine.positions, chaine.positions + N, 0.0);
    std::fill(chaine.vitesses, chaine.vitesses + N, 0.0);
    construit(e.angles.data(), e.vitesses.data());
    std::vector<double> reference(chaine.systeme, chaine.systeme + N * (N + 1));

    const EtatTire autre = tireEtat(alea, N);
    std::copy(autre.angles.begin(), autre.angles.end(), chaine.positions);
    std::copy(autre.vitesses.begin(), autre.vitesses.end(), chaine.vitesses);
    std::fill(chaine.systeme, chaine.systeme + N * (N + 1), 12345.0);
    construit(e.angles.data(), e.vitesses.data());
    EXPECT_EQ(0, std::memcmp(reference.data(), chaine.systeme, octetsSysteme()));
    EXPECT_EQ(e.angles, copie.angles);
    EXPECT_EQ(e.vitesses, copie.vitesses);
}

// initMasses puts the chain back at its start (at rest here) and restores the time step; the
// system, the accelerations and the remembered velocities keep whatever they held.
TEST_P(Equations, InitMassesNeToucheQueLEtat)
{
    for (int i = 0; i < N; ++i)
    {
        chaine.positions[i] = 1.5 + i;
        chaine.vitesses[i] = -2.5 - i;
        chaine.accelerations[i] = 7.0 * i + 0.25;
        chaine.anciennesVitesses[i] = 3.0 * i - 0.5;
    }
    for (int i = 0; i < N * (N + 1); ++i)
        chaine.systeme[i] = 0.5 * i - 3.0;
    chaine.intervalleTemps = 0.25;
    initMasses(&chaine);
    for (int i = 0; i < N; ++i)
    {
        EXPECT_EQ(chaine.positions[i], 0.0);
        EXPECT_FALSE(std::signbit(chaine.positions[i]));
        EXPECT_EQ(chaine.vitesses[i], 0.0);
        EXPECT_FALSE(std::signbit(chaine.vitesses[i]));
        EXPECT_EQ(chaine.accelerations[i], 7.0 * i + 0.25);
        EXPECT_EQ(chaine.anciennesVitesses[i], 3.0 * i - 0.5);
    }
    for (int i = 0; i < N * (N + 1); ++i)
        EXPECT_EQ(chaine.systeme[i], 0.5 * i - 3.0) << i;
    EXPECT_EQ(chaine.intervalleTemps, 0.001);
    EXPECT_EQ(tempsSimule(&chaine), 0.0);
}

// 1-norm condition number of an n x n matrix, by an inversion of its own (Gauss-Jordan with
// partial pivoting) so as not to lean on the solver under test.
double conditionnement(const std::vector<double>& a, int n)
{
    std::vector<double> m(a), inv(static_cast<std::size_t>(n * n), 0.0);
    auto at = [n](std::vector<double>& v, int r, int c) -> double& {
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
    auto norme1 = [&at, n](std::vector<double>& v) {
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
TEST_P(Equations, ConserventLEnergieMecanique)
{
    constexpr double g = 98.1;
    std::mt19937_64 alea(2024);
    for (int essai = 0; essai < 200; ++essai)
    {
        const EtatTire e = tireEtat(alea, N);
        construit(e.angles.data(), e.vitesses.data());
        std::vector<double> a;
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c)
                a.push_back(coefficient(r, c));
        std::vector<double> alpha(static_cast<std::size_t>(N));
        ASSERT_EQ(resoudSys(N, chaine.systeme, alpha.data()), 0);

        double vx = 0.0, vy = 0.0, ax = 0.0, ay = 0.0, puissance = 0.0, echelle = 0.0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(N); ++i)
        {
            const double c = std::cos(e.angles[i]), s = std::sin(e.angles[i]), w = e.vitesses[i];
            vx += -s * w;
            vy += c * w;
            ax += -c * w * w - s * alpha[i];
            ay += -s * w * w + c * alpha[i];
            puissance += vx * ax + vy * ay + g * vy;
            echelle += std::fabs(vx * ax) + std::fabs(vy * ay) + std::fabs(g * vy);
        }
        const double cond = conditionnement(a, N);
        const double tolerance = 64 * N * eps * cond;
        SCOPED_TRACE(testing::Message() << "essai " << essai << ", cond " << cond);
        ASSERT_LT(tolerance, 1e-6) << "state too ill-conditioned for the check to mean anything";
        EXPECT_LE(std::fabs(puissance), tolerance * echelle)
            << "dE/dt " << puissance << " echelle " << echelle;
    }
}
} // namespace
