// The two time integrators of the programs: first steps from rest against their closed forms,
// the runaway threshold, the four-stage step's failures and its memory of the previous
// velocities, and the conservation of mechanical energy over a fall of the chain; and a chain's
// own zero test for its solves.

#include "ArithmetiqueFil.h"  // pi
#include "ChaineSousTest.h"
#include "UtilitesMatrices.h" // resoudSys, initResolveur

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double h = 0.001; // s, the time step of every program
constexpr double g = 98.1;  // s^-2
const double nan = std::numeric_limits<double>::quiet_NaN();
const double infini = std::numeric_limits<double>::infinity();

struct Copie
{
    std::vector<double> angles;
    std::vector<double> vitesses;
};

class Integrateur : public ChaineDuProgramme
{
  protected:
    // One step as the driver takes it, with the family's own result: 0, or a runaway (1 for
    // the four-stage step, -1 for Euler). The image number only matters to the four-stage
    // messages.
    int avance(long image)
    {
        if (quatreEtapes())
            return approxRK4(&chaine, image);
        EXPECT_NE(calculeAccelerations(&chaine, chaine.positions, chaine.vitesses, chaine.accelerations), -1);
        return approxEuler(&chaine);
    }

    int codeEmballement() const
    {
        return quatreEtapes() ? 1 : -1;
    }

    Copie copieEtat() const
    {
        return Copie{std::vector<double>(chaine.positions, chaine.positions + N),
                     std::vector<double>(chaine.vitesses, chaine.vitesses + N)};
    }

    // Bit for bit: a NaN must compare equal to itself here.
    void attendEtat(const Copie& attendu) const
    {
        EXPECT_EQ(0, std::memcmp(attendu.angles.data(), chaine.positions, octetsEtat)) << "positions";
        EXPECT_EQ(0, std::memcmp(attendu.vitesses.data(), chaine.vitesses, octetsEtat)) << "vitesses";
    }
};
INSTANTIATE_TEST_SUITE_P(, Integrateur, testing::ValuesIn(tousLesProgrammes), nomDuProgramme);

// The threshold is on the magnitude, strictly: the threshold itself is allowed, anything past
// it (or not a number, from which nothing sensible can be drawn) is a runaway. The new velocity
// is set up to be exactly the case's value: zero accelerations leave it as it was.
TEST_P(Integrateur, SeuilDEmballement)
{
    const double seuil = GetParam().seuilVitesse;
    struct Cas
    {
        const char* nom;
        double vitesse; // rad/s, of the last mass
        bool emballe;
    };
    const Cas cas[] = {
        {"le seuil lui-meme", seuil, false},
        {"moins le seuil", -seuil, false},
        {"juste au-dela", std::nextafter(seuil, infini), true},
        {"juste au-dela en negatif", -std::nextafter(seuil, infini), true},
        {"-700 rad/s", -700.0, true},
        {"pas un nombre", nan, true},
        {"infini", -infini, true},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        demarre();
        scenario::imposeAccelerations({0.0});
        chaine.vitesses[N - 1] = c.vitesse;
        EXPECT_EQ(avance(1), c.emballe ? codeEmballement() : 0);
        const double v = chaine.vitesses[N - 1];
        EXPECT_TRUE(v == c.vitesse || (std::isnan(v) && std::isnan(c.vitesse))) << v;
    }
}

class IntegrateurEuler : public Integrateur
{
};
INSTANTIATE_TEST_SUITE_P(, IntegrateurEuler, testing::ValuesIn(programmesOu(estEuler)), nomDuProgramme);

// From rest the angles stay 0 (they move with the velocity from before the step) and each
// velocity becomes 1 ms times its acceleration.
TEST_P(IntegrateurEuler, PremierPasDepuisLeRepos)
{
    calculCoeffs(&chaine, chaine.positions, chaine.vitesses);
    ASSERT_EQ(resoudSys(N, chaine.systeme, chaine.accelerations), 0);
    EXPECT_EQ(approxEuler(&chaine), 0);
    for (int i = 0; i < N; ++i)
    {
        EXPECT_EQ(chaine.positions[i], 0.0) << i;
        EXPECT_EQ(chaine.vitesses[i], chaine.accelerations[i] * 0.001) << i;
    }
}

// One rod: alpha = -98.1 cos(theta), and theta is still 0 when the second step's acceleration
// is taken.
class EulerDUneTige : public Integrateur
{
};
INSTANTIATE_TEST_SUITE_P(, EulerDUneTige, testing::ValuesIn(programmesOu([](const Programme& p) {
                             return estEuler(p) && p.masses == 1;
                         })),
                         nomDuProgramme);

TEST_P(EulerDUneTige, DeuxPremiersPas)
{
    const double omega1 = -98.1 * 0.001;
    EXPECT_EQ(avance(1), 0);
    EXPECT_EQ(chaine.positions[0], 0.0);
    EXPECT_EQ(chaine.vitesses[0], omega1);
    EXPECT_EQ(avance(2), 0);
    EXPECT_EQ(chaine.positions[0], omega1 * 0.001);
    EXPECT_EQ(chaine.vitesses[0], 2 * omega1);
}

// The step stops at the first mass past the threshold: the masses before it and itself are
// advanced, the ones after it keep their state.
class EulerDeQuatreTigesOuPlus : public Integrateur
{
};
INSTANTIATE_TEST_SUITE_P(, EulerDeQuatreTigesOuPlus, testing::ValuesIn(programmesOu([](const Programme& p) {
                             return estEuler(p) && p.masses >= 4;
                         })),
                         nomDuProgramme);

TEST_P(EulerDeQuatreTigesOuPlus, SArreteALaMasseEmballee)
{
    for (int i = 0; i < N; ++i)
    {
        chaine.positions[i] = 0.1 * i;
        chaine.vitesses[i] = 1.0 + i;
        chaine.accelerations[i] = 10.0 * i;
    }
    chaine.accelerations[3] = 1e6; // 1000 rad/s more after 1 ms
    const Copie avant = copieEtat();
    EXPECT_EQ(approxEuler(&chaine), -1);
    for (int i = 0; i < N; ++i)
    {
        SCOPED_TRACE(testing::Message() << "masse " << i);
        const std::size_t k = static_cast<std::size_t>(i);
        if (i <= 3)
        {
            EXPECT_EQ(chaine.positions[i], avant.vitesses[k] * 0.001 + avant.angles[k]);
            EXPECT_EQ(chaine.vitesses[i], chaine.accelerations[i] * 0.001 + avant.vitesses[k]);
        }
        else
        {
            EXPECT_EQ(chaine.positions[i], avant.angles[k]);
            EXPECT_EQ(chaine.vitesses[i], avant.vitesses[k]);
        }
    }
}

class IntegrateurQuatreEtapes : public Integrateur
{
};
INSTANTIATE_TEST_SUITE_P(, IntegrateurQuatreEtapes, testing::ValuesIn(programmesOu(estQuatreEtapes)),
                         nomDuProgramme);

// One rod from rest: the trial angles stay within about 1e-5 rad of 0, so every stage sees
// alpha = -98.1 to within about 1e-10 relative, and omega(1) = -98.1 h to that accuracy. With
// the start and previous velocities both 0, the angle update leaves theta = 5 omega h / 12.
// In the second step the angles reach about 2e-4 rad, where cos differs from 1 by 2e-8.
class QuatreEtapesDUneTige : public Integrateur
{
};
INSTANTIATE_TEST_SUITE_P(, QuatreEtapesDUneTige, testing::ValuesIn(programmesOu([](const Programme& p) {
                             return estQuatreEtapes(p) && p.masses == 1;
                         })),
                         nomDuProgramme);

TEST_P(QuatreEtapesDUneTige, DeuxPremiersPas)
{
    ASSERT_EQ(approxRK4(&chaine, 1), 0);
    const double omega1 = chaine.vitesses[0];
    EXPECT_NEAR(omega1, -98.1 * h, 98.1 * h * 1e-9);
    EXPECT_DOUBLE_EQ(chaine.positions[0], 5 * omega1 * h / 12);
    ASSERT_EQ(approxRK4(&chaine, 2), 0);
    EXPECT_NEAR(chaine.vitesses[0], 2 * omega1, 2 * 98.1 * h * 2e-8);
}

// A runaway does not stop the step: all masses are advanced and all remembered velocities
// replaced. With constant accelerations the increments are h alpha at every stage, so
// omega(1) = omega(0) + h alpha and theta(1) = theta(0) + h/12 (5 omega(1) + 8 omega(0) - omega(-1)).
class QuatreEtapesDeHuitTigesOuPlus : public Integrateur
{
};
INSTANTIATE_TEST_SUITE_P(, QuatreEtapesDeHuitTigesOuPlus,
                         testing::ValuesIn(programmesOu([](const Programme& p) {
                             return estQuatreEtapes(p) && p.masses >= 8;
                         })),
                         nomDuProgramme);

TEST_P(QuatreEtapesDeHuitTigesOuPlus, EmballementAuxMassesDeuxEtSept)
{
    std::vector<double> alpha(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i)
    {
        chaine.positions[i] = 0.01 * i;
        chaine.vitesses[i] = 0.5 * (i + 1);
        alpha[static_cast<std::size_t>(i)] = -3.0 * i;
    }
    alpha[2] = 1e6; // 1000 rad/s more after one step
    alpha[7] = -1e6;
    scenario::imposeAccelerations(alpha);
    const Copie avant = copieEtat();
    EXPECT_EQ(approxRK4(&chaine, 1), 1);
    for (int i = 0; i < N; ++i)
    {
        SCOPED_TRACE(testing::Message() << "masse " << i);
        const std::size_t k = static_cast<std::size_t>(i);
        const double omega1 = avant.vitesses[k] + h * alpha[k];
        EXPECT_NEAR(chaine.vitesses[i], omega1, 1e-13 * std::fabs(omega1));
        const double theta1 = avant.angles[k] + h / 12 * (5 * omega1 + 8 * avant.vitesses[k]);
        EXPECT_NEAR(chaine.positions[i], theta1, 1e-15);
    }

    // One more step with no acceleration: its angle update must use the velocities from before
    // the runaway step as the previous ones, for every mass.
    const Copie milieu = copieEtat();
    scenario::imposeAccelerations({0.0});
    EXPECT_EQ(approxRK4(&chaine, 2), 1);
    for (int i = 0; i < N; ++i)
    {
        SCOPED_TRACE(testing::Message() << "masse " << i);
        const std::size_t k = static_cast<std::size_t>(i);
        const double theta2 = milieu.angles[k] + h / 12 * (13 * milieu.vitesses[k] - avant.vitesses[k]);
        EXPECT_NEAR(chaine.positions[i], theta2, 1e-15);
        EXPECT_EQ(chaine.vitesses[i], milieu.vitesses[k]);
    }
}

// A solve that fails at one stage: the solver's message, then the step's own naming the image
// and the stage; nothing of the state moves, the later stages are not attempted, and the
// remembered velocities are intact: the step retried succeeds exactly as in a run that never
// failed.
TEST_P(IntegrateurQuatreEtapes, EchecDUneEtape)
{
    struct Cas
    {
        long image;
        int etape;
        const char* message;
    };
    const Cas cas[] = {
        {57, 3, "Fonction approxRK4: image 57, le 3e systeme n'est pas resolu.\n"},
        {57, 1, "Fonction approxRK4: image 57, le 1er systeme n'est pas resolu.\n"},
        {57, 2, "Fonction approxRK4: image 57, le 2e systeme n'est pas resolu.\n"},
        {57, 4, "Fonction approxRK4: image 57, le 4e systeme n'est pas resolu.\n"},
        {1, 4, "Fonction approxRK4: image 1, le 4e systeme n'est pas resolu.\n"},
    };
    const std::string messageSolveur =
        "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est "
        "pas resolu.\nAttention, le systeme n'est plus utilisable.\n";
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.message);
        demarre();
        for (long image = 1; image < c.image; ++image)
            ASSERT_EQ(approxRK4(&chaine, image), 0);
        ASSERT_EQ(approxRK4(&chaine, c.image), 0);
        const Copie jumeau = copieEtat();

        demarre();
        const long appelEnEchec = (c.image - 1) * 4 + c.etape;
        scenario::faitEchouerSolveur(appelEnEchec);
        for (long image = 1; image < c.image; ++image)
            ASSERT_EQ(approxRK4(&chaine, image), 0);
        const Copie avant = copieEtat();
        testing::internal::CaptureStderr();
        const int resultat = approxRK4(&chaine, c.image);
        const std::string sortie = testing::internal::GetCapturedStderr();
        EXPECT_EQ(resultat, -1);
        EXPECT_EQ(sortie, messageSolveur + c.message);
        EXPECT_EQ(scenario::appelsSolveur(), appelEnEchec);
        attendEtat(avant);

        ASSERT_EQ(approxRK4(&chaine, c.image), 0);
        attendEtat(jumeau);
    }
}

// A reset clears the angles and velocities but not the remembered ones: with no acceleration,
// the first step after it moves each angle by -h/12 times the velocity that rod had at the
// start of the last step before the reset.
TEST_P(IntegrateurQuatreEtapes, ApresReinitialisation)
{
    std::vector<double> alpha(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i)
        alpha[static_cast<std::size_t>(i)] = -100.0 * (i + 1);
    scenario::imposeAccelerations(alpha);
    ASSERT_EQ(approxRK4(&chaine, 1), 0);
    const Copie debutDernierPas = copieEtat();
    ASSERT_EQ(approxRK4(&chaine, 2), 0);

    initMasses(&chaine);
    scenario::imposeAccelerations({0.0});
    ASSERT_EQ(approxRK4(&chaine, 1), 0);
    for (int i = 0; i < N; ++i)
    {
        const double v = debutDernierPas.vitesses[static_cast<std::size_t>(i)];
        ASSERT_NE(v, 0.0);
        EXPECT_DOUBLE_EQ(chaine.positions[i], -v * h / 12) << i;
        EXPECT_EQ(chaine.vitesses[i], 0.0) << i;
    }
}

// Over 2 s of a fall from the horizontal, for the chains of up to ten rods.
class IntegrateurEnergie : public Integrateur
{
  protected:
    // Mechanical energy of N unit masses on rods of unit length in the field g, relative to the
    // horizontal start (where it is 0): E = sum_k |v_k|^2 / 2 + g y_k, mass k at
    // (sum_{i<=k} cos th_i, sum_{i<=k} sin th_i).
    double energie() const
    {
        double y = 0.0, vx = 0.0, vy = 0.0, e = 0.0;
        for (int k = 0; k < N; ++k)
        {
            y += std::sin(chaine.positions[k]);
            vx += -std::sin(chaine.positions[k]) * chaine.vitesses[k];
            vy += std::cos(chaine.positions[k]) * chaine.vitesses[k];
            e += (vx * vx + vy * vy) / 2 + g * y;
        }
        return e;
    }

    // Largest deviation of the energy from its start value over 2 s of simulated time after a
    // start at rest, horizontal, relative to g N (N + 1) / 2, the energy the chain gives up in
    // falling from horizontal to hanging straight down. A runaway ends the run and counts as
    // total loss.
    double derive()
    {
        const double echelle = g * N * (N + 1) / 2;
        double pire = 0.0;
        for (long image = 1; image <= 2000; ++image)
        {
            if (avance(image) != 0)
                return infini;
            pire = std::max(pire, std::fabs(energie()) / echelle);
        }
        return pire;
    }
};
INSTANTIATE_TEST_SUITE_P(, IntegrateurEnergie,
                         testing::ValuesIn(programmesOu([](const Programme& p) { return p.masses <= 10; })),
                         nomDuProgramme);

// Bound on the four-stage drift. The angle update integrates the quadratic through three
// velocities, with a local error of about h^4 / 24 |d3 omega / dt3|. In these falls the
// velocities reach 15 rad/s (one rod) to 75 rad/s (ten rods, at the free end) and change on
// the pendulum's time scale 1 / sqrt(g) = 0.1 s, so d3 omega / dt3 ~ omega g^(3/2) ~ 1e4 to
// 7e4 rad/s^4: each step moves the angles by at most 3e-9 rad, 2000 steps by 6e-6 rad, and
// the velocities by about ten times that. Against the energy scale g N (N + 1) / 2 the
// relative error is then of order 1e-5 to 1e-4; 2e-4 is that bound with room for the sums of
// the N rods. Explicit Euler is first order: its error per step is h^2 / 2 |d omega / dt|,
// a thousand times larger, and it must exceed the same bound by orders of magnitude.
constexpr double borneDerivePredicteur = 2e-4;

TEST_P(IntegrateurEnergie, SurDeuxSecondes)
{
    const double d = derive();
    if (quatreEtapes())
        EXPECT_LE(d, borneDerivePredicteur);
    else
        EXPECT_GE(d, 100 * borneDerivePredicteur);
}

// A chain's own zero test (ParametresChaine::toleranceResolveur) against the process's
// (initResolveur): the double pendulum's system has the pivots 2 and 1 - cos^2(d) / 2, d the angle
// between the rods, which lies in [0.5, 1]. A threshold of 10^-0.125 (about 0.75) refuses it once
// the rods come within 45 degrees of each other's line; 10^-4 never does.
struct Trajet
{
    std::vector<IssuePas> pas;      // each step's result, up to the first failure
    std::vector<double> etats; // the angles and velocities after each step
    std::string erreurs;       // what the steps wrote on the standard error stream
};

constexpr double anglesEnEquerre[2] = {0.0, pi / 2}; // at rest, the rods at right angles
constexpr long pasTrajet = 400;

ParametresChaine doublePendule(double tolerance)
{
    ParametresChaine p{2, ::Integrateur::RK4Classique, h, 1e9, g, anglesEnEquerre, nullptr};
    p.toleranceResolveur = tolerance;
    return p;
}

// One step of the chain into its trajet; false once it failed.
bool avanceTrajet(Chaine* chaine, long image, Trajet* t)
{
    const IssuePas resultat = avancePas(chaine, image);
    t->pas.push_back(resultat);
    t->etats.insert(t->etats.end(), chaine->positions, chaine->positions + 2);
    t->etats.insert(t->etats.end(), chaine->vitesses, chaine->vitesses + 2);
    return resultat != IssuePas::Echec;
}

// The chain alone in the process, its solves by resoudSys under initResolveur(tolerance).
Trajet trajetSeul(double tolerance)
{
    initResolveur(tolerance, 0.0);
    ParametresChaine p = doublePendule(8.0);
    p.resolveur = resoudSys;
    Chaine chaine{};
    EXPECT_EQ(prepareChaine(&chaine, &p), 0);
    Trajet t;
    testing::internal::CaptureStderr();
    for (long image = 1; image <= pasTrajet && avanceTrajet(&chaine, image, &t); ++image)
    {
    }
    t.erreurs = testing::internal::GetCapturedStderr();
    libereChaine(&chaine);
    return t;
}

TEST(ToleranceDeLaChaine, DeuxChainesDeTolerancesDifferentesCoexistent)
{
    const double tolerances[2] = {4.0, 0.125};
    const Trajet seuls[2] = {trajetSeul(tolerances[0]), trajetSeul(tolerances[1])};
    ASSERT_EQ(seuls[0].pas.size(), static_cast<std::size_t>(pasTrajet));
    ASSERT_EQ(seuls[0].erreurs, "");
    ASSERT_GT(seuls[1].pas.size(), 10u) << "the strict chain must solve its first steps";
    ASSERT_LT(seuls[1].pas.size(), static_cast<std::size_t>(pasTrajet)) << "and then refuse a system";
    ASSERT_EQ(seuls[1].pas.back(), IssuePas::Echec);

    // A process setting that neither chain takes, and their steps taken in turn.
    initResolveur(8.0, 0.0);
    Chaine chaines[2] = {};
    Trajet ensemble[2];
    for (int k = 0; k < 2; ++k)
    {
        const ParametresChaine p = doublePendule(tolerances[k]);
        ASSERT_EQ(prepareChaine(&chaines[k], &p), 0);
    }
    bool enCours[2] = {true, true};
    testing::internal::CaptureStderr();
    for (long image = 1; image <= pasTrajet; ++image)
        for (int k = 0; k < 2; ++k)
            if (enCours[k])
                enCours[k] = avanceTrajet(&chaines[k], image, &ensemble[k]);
    const std::string erreurs = testing::internal::GetCapturedStderr();
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(tolerances[k]);
        EXPECT_EQ(ensemble[k].pas, seuls[k].pas);
        EXPECT_EQ(ensemble[k].etats.size(), seuls[k].etats.size());
        EXPECT_EQ(0, std::memcmp(ensemble[k].etats.data(), seuls[k].etats.data(),
                                 sizeof(double) * std::min(ensemble[k].etats.size(), seuls[k].etats.size())));
        libereChaine(&chaines[k]);
    }
    EXPECT_EQ(erreurs, seuls[1].erreurs);
}
} // namespace
