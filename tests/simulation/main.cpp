// The hand that holds a mass of a moving chain (saisitMasse): a spring computed inside every step
// of every integrator, with both acceleration methods. The chain held at a fixed point comes to
// its static equilibrium, rods rigid; the hand's work accounts for the energy that it brings
// (energy minus work as flat as the integrator keeps the energy of a free chain, and converging
// at the integrator's order); a chain released steps with the plain step again, bit for bit as
// one never held.

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "Integrateurs.h" // utiliseAccelerations

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double g = 98.1;  // s^-2, the programs' gravity
constexpr double h = 0.001; // s, the programs' step

struct Cas
{
    const char* nom;
    Integrateur integrateur;
    MethodeAccelerations methode;
    // The order at which E - W converges with the step (OrdreDeEMoinsW): the integrator's own,
    // but 2 for the four-stage scheme there. Its angles lean on the previous step's velocities,
    // which a start does not have (it takes the start's own, an O(h^2) error at the first step)
    // and which the point's jumps between steps (a mouse moves by jumps) leave behind the force;
    // the stiff spring makes those errors show. Started with its memory, the point fixed, the
    // held scheme converges at the order of the free one (3 here).
    int ordre;
};

// Energy minus work against the free chain's energy error over the same time: the factor
// allowed. Measured, held over free: up to 1.5 (the four-stage scheme and RATTLE, the hand at
// mass 0); the spring's fast, damped motion is well resolved at this step. Euler's own error is
// of the order of the energy itself (it gains 3 times E(0) in 10 s here), so that its bound is
// loose whatever the factor; the hand's damping keeps its held error lower.
constexpr double facteurEnergie = 3.0;

void PrintTo(const Cas& cas, std::ostream* flux)
{
    *flux << cas.nom;
}

const Cas cas[] = {
    {"euler_dense", Integrateur::Euler, MethodeAccelerations::Dense, 1},
    {"euler_lineaire", Integrateur::Euler, MethodeAccelerations::Lineaire, 1},
    {"quatre_etapes_dense", Integrateur::QuatreEtapes, MethodeAccelerations::Dense, 2},
    {"quatre_etapes_lineaire", Integrateur::QuatreEtapes, MethodeAccelerations::Lineaire, 2},
    {"rk4_dense", Integrateur::RK4Classique, MethodeAccelerations::Dense, 4},
    {"rk4_lineaire", Integrateur::RK4Classique, MethodeAccelerations::Lineaire, 4},
    {"rattle", Integrateur::Rattle, MethodeAccelerations::Lineaire, 2},
    {"rattle4", Integrateur::Rattle4, MethodeAccelerations::Lineaire, 4},
};

struct Point
{
    double x;
    double y;
};

// Mass k's position and velocity from the angles (Chaine.h's conventions).
Point positionMasse(const double* angles, int k)
{
    Point r{0.0, 0.0};
    for (int i = 0; i <= k; ++i)
    {
        r.x += std::cos(angles[i]);
        r.y += std::sin(angles[i]);
    }
    return r;
}

double energie(const Chaine* chaine)
{
    return calculeEnergies(nombreMasses(chaine), g, lisPositions(chaine), lisVitesses(chaine)).totale;
}

class Main : public testing::TestWithParam<Cas>
{
  protected:
    void TearDown() override
    {
        libereChaine(&chaine);
        libereChaine(&libre);
    }

    void prepare(Chaine* c, const std::vector<double>& angles, const std::vector<double>& vitesses,
                 const double* memoire = nullptr, double pas = h)
    {
        ParametresChaine p{static_cast<int>(angles.size()), GetParam().integrateur, pas, 1e6, g, angles.data(),
                           vitesses.data()};
        p.methode = GetParam().methode;
        p.memoireDepart = memoire;
        ASSERT_EQ(prepareChaine(c, &p), 0);
    }

    void avance(Chaine* c, int pas)
    {
        for (int n = 0; n < pas; ++n)
            ASSERT_EQ(avancePas(c, n + 1), IssuePas::Fait);
    }

    void energieMoinsTravail(int k);

    // A double pendulum swinging from (0, pi/4), mass k held by a point moving on a circle, and
    // the same chain free, over `duree` at step `pas`: E(0), and the largest |E - W - E(0)| held,
    // |E - E(0)| free and |W|.
    struct Ecarts
    {
        double e0;
        double tenu;
        double libre;
        double travailMax;
    };
    Ecarts ecartsEnergie(int k, double pas, double duree);

    Chaine chaine{};
    Chaine libre{};
};
std::string nomDuCas(const testing::TestParamInfo<Cas>& parametre)
{
    return parametre.param.nom;
}
INSTANTIATE_TEST_SUITE_P(, Main, testing::ValuesIn(cas), nomDuCas);

// A double pendulum hanging, its free mass pulled to a point within reach and held there: the
// chain comes to rest at the static equilibrium of gravity and the spring. (Every motion of this
// chain moves the held mass, hence is damped by the hand; with a mass beyond it, or two rods or
// more between the pivot and it, the chain would keep motions that barely move it, damped only
// slowly.) The mass does not reach the point: the spring carries part of the chain's weight, at
// most all of it, N g, so the mass stays within N g / K of it. The equilibrium is checked by the
// principle of virtual work, independently of the integrators: at rest, for every rod i <= k,
// the spring's generalized force F . (-sin th_i, cos th_i) balances gravity's torque
// g (N - i) cos th_i (the masses beyond rod i hang from it), with F = K (c - r_k).
TEST_P(Main, PointFixeEquilibreStatique)
{
    const int N = 2, k = 1;
    prepare(&chaine, std::vector<double>(N, -pi / 2), std::vector<double>(N, 0.0));
    const Point c{1.2, -1.2};
    saisitMasse(&chaine, k, c.x, c.y);
    ASSERT_TRUE(mainPosee(&chaine));
    avance(&chaine, 10000); // 10 s: at rest to rounding (velocities of 1e-12 rad/s or less)
    const double K = chaine.ressortMain.raideur;
    const double* th = lisPositions(&chaine);
    const double* om = lisVitesses(&chaine);
    const Point r = positionMasse(th, k);
    const double fx = K * (c.x - r.x), fy = K * (c.y - r.y);
    EXPECT_LT(std::hypot(r.x - c.x, r.y - c.y), N * g / K);
    EXPECT_GT(std::hypot(r.x - c.x, r.y - c.y), 0.01) << "the spring carries weight: the mass hangs below the point";
    for (int i = 0; i < N; ++i)
    {
        SCOPED_TRACE("rod " + std::to_string(i));
        EXPECT_NEAR(fy * std::cos(th[i]) - fx * std::sin(th[i]), g * (N - i) * std::cos(th[i]), 1e-9 * g * N);
        EXPECT_LT(std::fabs(om[i]), 1e-9);
        if (!utiliseAccelerations(GetParam().integrateur))
        {
            EXPECT_NEAR(std::hypot(chaine.cartesien.x[i], chaine.cartesien.y[i]), 1.0, 1e-12);
        }
    }
}

// A double pendulum swinging, one of its masses held by a point moving on a circle for 10 s:
// the chain's energy changes by the hand's work, E(t) - W(t) = E(0), within the error that the
// integrator makes on the energy of the same chain swinging freely over the same time (times
// the case's factor, and at least rounding's). Held by its free end, or by its middle mass with
// the other swinging from it (the force then acts on both rods at that mass).
TEST_P(Main, EnergieMoinsTravail)
{
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE("mass " + std::to_string(k));
        energieMoinsTravail(k);
    }
}

void Main::energieMoinsTravail(int k)
{
    const Ecarts e = ecartsEnergie(k, h, 10.0);
    EXPECT_GT(e.travailMax, 0.1 * std::fabs(e.e0)) << "the hand does work of the order of the chain's energy";
    EXPECT_LE(e.tenu, facteurEnergie * std::fmax(e.libre, 1e-11 * std::fabs(e.e0)))
        << "free chain: " << e.libre << ", held: " << e.tenu << ", |W| up to " << e.travailMax;
}

// The same chain and hand over 2 s at two steps (the spring as stiff at both, sqrt(K) = 40 s^-1):
// E - W converges at the integrator's order, which it would not if a stage took the force of
// another state, or the work were summed with other weights than the step's.
TEST_P(Main, OrdreDeEMoinsW)
{
    const double facteur = std::pow(2.0, GetParam().ordre);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE("mass " + std::to_string(k));
        const double grossier = ecartsEnergie(k, 0.002, 2.0).tenu;
        const double fin = ecartsEnergie(k, 0.001, 2.0).tenu;
        EXPECT_GT(grossier / fin, 0.75 * facteur) << grossier << " at 2 ms, " << fin << " at 1 ms";
        EXPECT_LT(grossier / fin, 1.5 * facteur) << grossier << " at 2 ms, " << fin << " at 1 ms";
    }
}

Main::Ecarts Main::ecartsEnergie(int k, double pas, double duree)
{
    const std::vector<double> angles{0.0, pi / 4}, vitesses{0.0, 0.0};
    prepare(&libre, angles, vitesses, nullptr, pas);
    prepare(&chaine, angles, vitesses, nullptr, pas);
    Ecarts e{energie(&chaine), 0.0, 0.0, 0.0};
    const Point depart = positionMasse(angles.data(), k);
    const double rayon = 0.5, vitesseAngulaire = 3.0; // rod lengths, rad/s
    saisitMasse(&chaine, k, depart.x, depart.y);
    const long nombrePas = std::lround(duree / pas);
    for (long n = 1; n <= nombrePas; ++n)
    {
        const double t = static_cast<double>(n - 1) * pas;
        deplaceMain(&chaine, depart.x + rayon * (std::cos(vitesseAngulaire * t) - 1.0),
                    depart.y + rayon * std::sin(vitesseAngulaire * t));
        EXPECT_EQ(avancePas(&chaine, n), IssuePas::Fait);
        EXPECT_EQ(avancePas(&libre, n), IssuePas::Fait);
        e.tenu = std::fmax(e.tenu, std::fabs(energie(&chaine) - travailMain(&chaine) - e.e0));
        e.libre = std::fmax(e.libre, std::fabs(energie(&libre) - e.e0));
        e.travailMax = std::fmax(e.travailMax, std::fabs(travailMain(&chaine)));
    }
    return e;
}

// Held for a second, then released: the chain steps with the plain step again (the one of a
// chain never held, which it had before), bit for bit as a chain never held started from the
// released state and the integrator's memory (lisMemoire: the four-stage scheme's previous
// velocities, RATTLE's Cartesian state); the hand's work stays as it was, and initMasses and
// imposeEtat set it back to 0.
TEST_P(Main, RelacheeCommeJamaisTenue)
{
    const int N = 3;
    const std::vector<double> angles{-1.0, -0.5, 0.3}, vitesses{0.5, -1.0, 2.0};
    prepare(&chaine, angles, vitesses);
    const FonctionPas pasLibre = chaine.pas;
    saisitMasse(&chaine, 1, 0.5, -1.5);
    EXPECT_NE(chaine.pas, pasLibre);
    avance(&chaine, 1000);
    lacheMasse(&chaine);
    EXPECT_FALSE(mainPosee(&chaine));
    EXPECT_EQ(chaine.pas, pasLibre);
    const double travail = travailMain(&chaine);
    EXPECT_NE(travail, 0.0);

    std::vector<double> memoire(static_cast<std::size_t>(memoireIntegrateur(GetParam().integrateur, N)) + 1);
    lisMemoire(&chaine, memoire.data());
    const std::vector<double> relacheAngles(lisPositions(&chaine), lisPositions(&chaine) + N);
    const std::vector<double> relacheVitesses(lisVitesses(&chaine), lisVitesses(&chaine) + N);
    prepare(&libre, relacheAngles, relacheVitesses, memoire.data());
    EXPECT_EQ(libre.pas, pasLibre);
    avance(&chaine, 1000);
    avance(&libre, 1000);
    const std::size_t octets = sizeof(double) * N;
    EXPECT_EQ(0, std::memcmp(lisPositions(&chaine), lisPositions(&libre), octets));
    EXPECT_EQ(0, std::memcmp(lisVitesses(&chaine), lisVitesses(&libre), octets));
    EXPECT_EQ(travailMain(&chaine), travail);

    imposeEtat(&chaine, angles.data(), vitesses.data());
    EXPECT_EQ(travailMain(&chaine), 0.0);
    saisitMasse(&chaine, 2, 0.0, -2.0);
    avance(&chaine, 10);
    EXPECT_NE(travailMain(&chaine), 0.0);
    initMasses(&chaine);
    EXPECT_EQ(travailMain(&chaine), 0.0);
    EXPECT_TRUE(mainPosee(&chaine)) << "a new start keeps the hand on";
}
} // namespace
