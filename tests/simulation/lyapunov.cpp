// Lyapunov exponents (Lyapunov.h) against laws that the code does not use: the pairing of a
// Hamiltonian chain's spectrum and its vanishing sum, the two zero exponents of a conservative
// flow, chaos at high energy and none near rest, and the exact phase-space contraction of a
// pendulum with joint friction.

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "Lyapunov.h"
#include "Poincare.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double g = 9.81;

struct Course
{
    Integrateur integrateur;
    int masses;
    std::vector<double> angles;
    double h;
    double duree; // s
    int exposants;
    int intervalle;
    std::vector<double> valeursMasses = {};
    std::vector<double> longueurs = {};
    std::vector<double> frottements = {};
};

const double* donnees(const std::vector<double>& v)
{
    return v.empty() ? nullptr : v.data();
}

// The estimates at the end of the run.
std::vector<double> exposantsDe(const Course& c)
{
    ParametresChaine p{};
    p.masses = c.masses;
    p.integrateur = c.integrateur;
    p.intervalleTemps = c.h;
    p.seuilVitesse = 1e6;
    p.gravite = g;
    p.anglesDepart = c.angles.data();
    p.methode = MethodeAccelerations::Lineaire;
    p.valeursMasses = donnees(c.valeursMasses);
    p.longueurs = donnees(c.longueurs);
    p.frottementsArticulations = donnees(c.frottements);
    Chaine chaine{};
    EXPECT_EQ(prepareChaine(&chaine, &p), 0);
    SuiviLyapunov suivi{};
    const ParametresLyapunov pl{c.exposants, c.intervalle};
    EXPECT_EQ(prepareLyapunov(&suivi, &chaine, &pl), 0);
    const long pas = std::lround(c.duree / c.h);
    for (long n = 1; n <= pas; ++n)
    {
        EXPECT_EQ(avancePas(&chaine, n), IssuePas::Fait);
        EXPECT_EQ(avanceLyapunov(&suivi, &chaine), IssuePas::Fait);
    }
    std::vector<double> l(lisExposants(&suivi), lisExposants(&suivi) + nombreExposants(&suivi));
    libereLyapunov(&suivi);
    libereChaine(&chaine);
    return l;
}

struct CasIntegrateur
{
    const char* nom;
    Integrateur integrateur;
};
const CasIntegrateur hamiltoniens[] = {{"rk4", Integrateur::RK4Classique}, {"rattle", Integrateur::Rattle}};

// The double pendulum released near upright: chaotic. In (angle, velocity) coordinates the flow
// preserves the volume dtheta dp, p = M(theta) omega, and det M = 2 - cos^2(theta_1 - theta_0)
// lies in [1, 2]: the sum of the 4 exponents over a run of T is log(det M(start)/det M(end)) / T,
// at most ln 2 / T. The pairs settle as the few e-folds of the start's transient over T (4 / T),
// the two zeros slower, as the tangent vectors along the flow and across the energy shells grow
// linearly, not exponentially (log of that growth over T: 20 / T at T = 400 s).
TEST(Lyapunov, SpectreHamiltonienParPaires)
{
    constexpr double T = 400.0;
    for (const CasIntegrateur& c : hamiltoniens)
    {
        SCOPED_TRACE(c.nom);
        const std::vector<double> l = exposantsDe({c.integrateur, 2, {pi / 2 - 0.2, pi / 2 + 0.4}, 1e-3, T, 4, 10});
        ASSERT_EQ(l.size(), 4u);
        EXPECT_GT(l[0], 1.0);
        EXPECT_NEAR(l[0] + l[1] + l[2] + l[3], 0.0, std::log(2.0) / T + 1e-3);
        EXPECT_NEAR(l[0] + l[3], 0.0, 4.0 / T);
        EXPECT_NEAR(l[1] + l[2], 0.0, 4.0 / T);
        EXPECT_NEAR(l[1], 0.0, 20.0 / T);
        EXPECT_NEAR(l[2], 0.0, 20.0 / T);
    }
}

// Small oscillations about rest are quasi-periodic: the largest exponent is only the start's
// transient, falling as log(T) / T.
TEST(Lyapunov, PetitesOscillationsSansChaos)
{
    for (const CasIntegrateur& c : hamiltoniens)
    {
        SCOPED_TRACE(c.nom);
        const std::vector<double> court = exposantsDe({c.integrateur, 2, {-pi / 2 + 0.05, -pi / 2 - 0.03}, 1e-3, 50.0, 1, 10});
        const std::vector<double> long_ = exposantsDe({c.integrateur, 2, {-pi / 2 + 0.05, -pi / 2 - 0.03}, 1e-3, 200.0, 1, 10});
        EXPECT_LT(court[0], 0.1);
        EXPECT_LT(long_[0], 0.6 * court[0]);
    }
}

// A pendulum with joint friction c: m l^2 theta'' = -m g l cos(theta) - c omega, whose flow
// contracts the (theta, omega) plane at the constant rate -c / (m l^2); the two exponents sum to
// it exactly, whatever the run's length, up to the step's error (h^4 for rk4, h^2 for RATTLE
// times the rate) and the finite difference's (1e-8). The renormalisation interval changes
// nothing of it.
TEST(Lyapunov, FrottementContracteExactement)
{
    const double m = 2.0, l = 0.5, c = 0.3;
    const double taux = -c / (m * l * l);
    const struct
    {
        const char* nom;
        Integrateur integrateur;
        int intervalle;
        double tolerance;
    } cas[] = {
        {"rk4, every step", Integrateur::RK4Classique, 1, 1e-6},
        {"rk4, every 25", Integrateur::RK4Classique, 25, 1e-6},
        {"rattle, every 10", Integrateur::Rattle, 10, 1e-4},
    };
    for (const auto& k : cas)
    {
        SCOPED_TRACE(k.nom);
        const std::vector<double> e = exposantsDe({k.integrateur, 1, {0.7}, 1e-3, 20.0, 2, k.intervalle, {m}, {l}, {c}});
        EXPECT_NEAR(e[0] + e[1], taux, k.tolerance * std::fabs(taux));
    }
}

// The copies are put back on their vectors by imposeEtat: a chain given its own state goes on as
// if it had not been, to rounding (RATTLE rebuilds its Cartesian state from the angles, each time
// within a few ulps; the others keep theirs exactly). Small swings, 1000 re-imposes over 10 s.
TEST(Lyapunov, ImposerSonPropreEtatNePerturbePas)
{
    const struct
    {
        const char* nom;
        Integrateur integrateur;
        double tolerance; // rad
    } cas[] = {{"rattle", Integrateur::Rattle, 1e-12},
               {"rk4", Integrateur::RK4Classique, 0.0},
               {"four-stage", Integrateur::QuatreEtapes, 0.0}};
    const double depart[] = {-1.5, -1.4};
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        ParametresChaine p{};
        p.masses = 2;
        p.integrateur = c.integrateur;
        p.intervalleTemps = 1e-3;
        p.seuilVitesse = 1e6;
        p.gravite = g;
        p.anglesDepart = depart;
        p.methode = MethodeAccelerations::Lineaire;
        Chaine libre{}, reimposee{};
        ASSERT_EQ(prepareChaine(&libre, &p), 0);
        ASSERT_EQ(prepareChaine(&reimposee, &p), 0);
        double ecart = 0.0;
        for (long k = 1; k <= 10000; ++k)
        {
            avancePas(&libre, k);
            avancePas(&reimposee, k);
            if (k % 10 == 0)
            {
                const std::vector<double> x(lisPositions(&reimposee), lisPositions(&reimposee) + 2);
                const std::vector<double> v(lisVitesses(&reimposee), lisVitesses(&reimposee) + 2);
                imposeEtat(&reimposee, x.data(), v.data());
            }
            for (int i = 0; i < 2; ++i)
                ecart = std::fmax(ecart, std::fabs(lisPositions(&libre)[i] - lisPositions(&reimposee)[i]));
        }
        EXPECT_LE(ecart, c.tolerance);
        libereChaine(&libre);
        libereChaine(&reimposee);
    }
}

TEST(Lyapunov, ParametresRefuses)
{
    ParametresChaine p{};
    p.integrateur = Integrateur::RK4Classique;
    p.intervalleTemps = 1e-3;
    p.seuilVitesse = 1e6;
    p.gravite = g;
    p.methode = MethodeAccelerations::Lineaire;
    const struct
    {
        int masses, exposants, intervalle;
        double ecart;
        int attendu;
    } cas[] = {
        {2, 4, 1, 1e-8, 0},   {2, 5, 1, 1e-8, -1}, {2, 0, 1, 1e-8, -1}, {2, 1, 0, 1e-8, -1},
        {2, 1, 1, 0.0, -1},   {massesMaxSpectre, 2 * massesMaxSpectre, 5, 1e-8, 0},
        {massesMaxSpectre + 1, 2, 5, 1e-8, -1}, {1000, 1, 5, 1e-8, 0},
    };
    for (const auto& k : cas)
    {
        SCOPED_TRACE(k.masses * 1000 + k.exposants);
        p.masses = k.masses;
        Chaine chaine{};
        ASSERT_EQ(prepareChaine(&chaine, &p), 0);
        SuiviLyapunov suivi{};
        const ParametresLyapunov pl{k.exposants, k.intervalle, k.ecart};
        EXPECT_EQ(prepareLyapunov(&suivi, &chaine, &pl), k.attendu);
        libereLyapunov(&suivi);
        libereChaine(&chaine);
    }
}
} // namespace

namespace
{
// A section's crossings lie on the run's energy shell: the interpolated state (every angle and
// velocity, at the interpolated instant) has the energy of the start within the integrator's own
// drift over the run (rk4 at h = 1 ms: below 1e-9 of g for these runs) plus the interpolation's
// h^4 error; 1e-6 (J per unit mass) leaves room for both. The single pendulum's swing and
// rotation, and the chaotic double pendulum, in both directions and one.
TEST(Poincare, PointsSurLaCourbeDEnergie)
{
    const struct
    {
        const char* nom;
        std::vector<double> angles, vitesses;
        SectionPoincare section;
        int traverseesMin;
    } cas[] = {
        {"swing, both ways", {0.3}, {0.0}, {0, -pi / 2, 0}, 10},
        {"rotation, increasing", {-pi / 2}, {8.0}, {0, 0.25, 1}, 10},
        {"double, rod 0 decreasing", {pi / 2 - 0.2, pi / 2 + 0.4}, {0.0, 0.0}, {0, -pi / 2, -1}, 5},
        {"double, rod 1 both", {pi / 2 - 0.2, pi / 2 + 0.4}, {0.0, 0.0}, {1, -1.0, 0}, 5},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const int n = static_cast<int>(c.angles.size());
        ParametresChaine p{};
        p.masses = n;
        p.integrateur = Integrateur::RK4Classique;
        p.intervalleTemps = 1e-3;
        p.seuilVitesse = 1e6;
        p.gravite = g;
        p.anglesDepart = c.angles.data();
        p.vitessesDepart = c.vitesses.data();
        p.methode = MethodeAccelerations::Lineaire;
        Chaine chaine{};
        ASSERT_EQ(prepareChaine(&chaine, &p), 0);
        const double e0 = calculeEnergies(n, g, c.angles.data(), c.vitesses.data()).totale;
        SuiviSection suivi{};
        ASSERT_EQ(prepareSection(&suivi, &chaine, &c.section), 0);
        int traversees = 0;
        double tempsPrecedent = 0.0;
        for (long k = 1; k <= 20000; ++k)
        {
            avancePas(&chaine, k);
            if (!avanceSection(&suivi, &chaine))
                continue;
            ++traversees;
            const double* x = lisPointSection(&suivi);
            const double t = tempsPointSection(&suivi);
            EXPECT_NEAR(calculeEnergies(n, g, x, x + n).totale, e0, 1e-6);
            const double tour = std::remainder(x[c.section.tige] - c.section.angle, 2 * pi);
            EXPECT_NEAR(tour, 0.0, 1e-12);
            EXPECT_GE(c.section.sens * x[n + c.section.tige], 0.0);
            EXPECT_GT(t, tempsSimule(&chaine) - 1e-3 - 1e-12);
            EXPECT_LE(t, tempsSimule(&chaine) + 1e-12);
            EXPECT_GT(t, tempsPrecedent);
            tempsPrecedent = t;
        }
        EXPECT_GE(traversees, c.traverseesMin);
        libereSection(&suivi);
        libereChaine(&chaine);
    }
}
} // namespace
