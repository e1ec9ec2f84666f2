// RATTLE and its triple jump (Rattle.cpp), and how each integrator lets the fastest mode grow
// (Stabilite.h): the rods' lengths and the velocity constraints after every step, the angles read
// off the positions with their whole turns against classic RK4, reversibility, the energy of the
// double pendulum over 1000 s for every integrator, a run continued from the integrators' memory
// bit for bit, and the growth per step against closed forms and against the chain's own steps.

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "OptionsFil.h" // nomIntegrateur
#include "Stabilite.h"
#include "UtilitesMatrices.h" // initResolveur

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
constexpr double g = 98.1; // s^-2

// A start as fil's options give it: degrees from the downward vertical, degrees per second.
struct Depart
{
    std::vector<double> angles;   // rad, from the horizontal
    std::vector<double> vitesses; // rad/s
};

Depart depuisVerticale(const std::vector<double>& degres, const std::vector<double>& degresParSeconde = {})
{
    Depart d;
    for (double a : degres)
        d.angles.push_back((a - 90.0) * pi / 180.0);
    d.vitesses.assign(degres.size(), 0.0);
    for (std::size_t i = 0; i < degresParSeconde.size(); ++i)
        d.vitesses[i] = degresParSeconde[i] * pi / 180.0;
    return d;
}

// A chain that frees itself.
struct ChaineTest
{
    Chaine chaine{};
    ChaineTest(Integrateur integrateur, const Depart& d, double h, double seuil = 1e9,
               const double* memoire = nullptr, long pasDepart = 0)
    {
        ParametresChaine p{static_cast<int>(d.angles.size()), integrateur, h, seuil, g,
                           d.angles.data(), d.vitesses.data(), MethodeAccelerations::Lineaire};
        p.memoireDepart = memoire;
        p.pasDepart = pasDepart;
        initResolveur(4.0, 0.0);
        EXPECT_EQ(prepareChaine(&chaine, &p), 0);
    }
    ~ChaineTest()
    {
        libereChaine(&chaine);
    }
    int n() const
    {
        return nombreMasses(&chaine);
    }
    void avance(long pas)
    {
        for (long k = 1; k <= pas; ++k)
            ASSERT_EQ(avancePas(&chaine, k), IssuePas::Fait) << "step " << k;
    }
    double energie() const
    {
        return calculeEnergies(n(), g, lisPositions(&chaine), lisVitesses(&chaine)).totale;
    }
};

// ---- The constraints ----

struct CasContraintes
{
    const char* nom;
    Depart depart;
    double h;
    long pas;
};

// Every rod keeps its length to 1e-12 and its velocity perpendicular to it, after every step:
// a swinging double pendulum, a chain falling from the horizontal, a long chain near rest, a
// rod spinning over the top, and the whip of a falling chain's free end, where steps subdivide.
TEST(Rattle, LongueursEtVitessesTenuesAChaquePas)
{
    const CasContraintes cas[] = {
        {"double pendulum from 150, 120", depuisVerticale({150, 120}), 0.001, 3000},
        {"10 rods from the horizontal", depuisVerticale(std::vector<double>(10, 90.0)), 0.001, 3000},
        {"300 rods near rest", depuisVerticale(std::vector<double>(300, 0.05), std::vector<double>(300, 1.0)), 0.001,
         300},
        {"one rod over the top", depuisVerticale({0}, {-3000}), 0.002, 2000},
        {"100 rods falling, the whip", depuisVerticale(std::vector<double>(100, 90.0)), 0.002, 1500},
    };
    for (Integrateur integrateur : {Integrateur::Rattle, Integrateur::Rattle4})
        for (const CasContraintes& c : cas)
        {
            SCOPED_TRACE(std::string(nomIntegrateur(integrateur)) + ", " + c.nom);
            ChaineTest t(integrateur, c.depart, c.h);
            double pireLongueur = 0.0, pireVitesse = 0.0;
            for (long k = 1; k <= c.pas; ++k)
            {
                ASSERT_EQ(avancePas(&t.chaine, k), IssuePas::Fait) << "step " << k;
                const EtatCartesien& e = t.chaine.cartesien;
                for (int i = 0; i < t.n(); ++i)
                {
                    pireLongueur = std::max(pireLongueur, std::fabs(std::hypot(e.x[i], e.y[i]) - 1.0));
                    const double w = std::hypot(e.vx[i], e.vy[i]);
                    pireVitesse = std::max(pireVitesse, std::fabs(e.x[i] * e.vx[i] + e.y[i] * e.vy[i]) / (1.0 + w));
                }
            }
            EXPECT_LE(pireLongueur, 1e-12);
            EXPECT_LE(pireVitesse, 1e-12);
        }
}

// ---- The angles ----

// The angle read off the positions is the one classic RK4 integrates, whole turns included: a
// rod spun over the top both ways, and a double pendulum, within RATTLE's error after 1 s of
// 0.1 ms steps (about 1e-4 rad for the rod turning at 40 rad/s); a missed turn would be 6.28.
// The start reads back exactly.
TEST(Rattle, AnglesEtToursCommeRK4)
{
    const struct
    {
        const char* nom;
        Depart depart;
        double tourMin; // turns of rod 1 that the run must make at least (a sign: the way)
    } cas[] = {
        {"one rod, counter-clockwise", depuisVerticale({0}, {2500}), 3.0},
        {"one rod, clockwise", depuisVerticale({0}, {-2500}), -3.0},
        {"double pendulum", depuisVerticale({150, 120}), 0.0},
    };
    const double h = 1e-4;
    for (Integrateur integrateur : {Integrateur::Rattle, Integrateur::Rattle4})
        for (const auto& c : cas)
        {
            SCOPED_TRACE(std::string(nomIntegrateur(integrateur)) + ", " + c.nom);
            ChaineTest t(integrateur, c.depart, h);
            ChaineTest reference(Integrateur::RK4Classique, c.depart, h);
            for (std::size_t i = 0; i < c.depart.angles.size(); ++i)
                EXPECT_EQ(lisPositions(&t.chaine)[i], c.depart.angles[i]) << i;
            double sautMax = 0.0;
            double avant = lisPositions(&t.chaine)[0];
            for (long k = 1; k <= 10000; ++k)
            {
                ASSERT_EQ(avancePas(&t.chaine, k), IssuePas::Fait);
                ASSERT_EQ(avancePas(&reference.chaine, k), IssuePas::Fait);
                const double apres = lisPositions(&t.chaine)[0];
                sautMax = std::max(sautMax, std::fabs(apres - avant));
                avant = apres;
            }
            const double tours = (lisPositions(&t.chaine)[0] - c.depart.angles[0]) / (2 * pi);
            if (c.tourMin > 0)
            {
                EXPECT_GT(tours, c.tourMin);
            }
            if (c.tourMin < 0)
            {
                EXPECT_LT(tours, c.tourMin);
            }
            EXPECT_LT(sautMax, 0.1) << "the angle jumps: a turn was missed";
            for (int i = 0; i < t.n(); ++i)
            {
                EXPECT_NEAR(lisPositions(&t.chaine)[i], lisPositions(&reference.chaine)[i], 1e-3) << i;
                EXPECT_NEAR(lisVitesses(&t.chaine)[i], lisVitesses(&reference.chaine)[i], 1e-2) << i;
            }
        }
}

// ---- Reversibility ----

// RATTLE is symmetric: n steps, the velocities reversed, n more steps bring the start back with
// its velocities reversed. Each step holds the rods to 1e-13 and rounds at 1e-16; in these regular
// motions (no chaos to amplify them) such errors add up over the 2 n steps to about 2 n 1e-13,
// 2e-9 for n = 10000, which the tolerances allow ten times over. The reversal itself goes through
// the angles (cos and sin of them), a few ulps.
TEST(Rattle, ReversibleAuxArrondisPres)
{
    const struct
    {
        const char* nom;
        Depart depart;
        long pas;
    } cas[] = {
        {"double pendulum from 10, 20", depuisVerticale({10, 20}), 10000},
        {"20 rods, small swing", depuisVerticale(std::vector<double>(20, 5.0), std::vector<double>(20, 20.0)), 4000},
    };
    for (Integrateur integrateur : {Integrateur::Rattle, Integrateur::Rattle4})
        for (const auto& c : cas)
        {
            SCOPED_TRACE(std::string(nomIntegrateur(integrateur)) + ", " + c.nom);
            ChaineTest t(integrateur, c.depart, 0.001);
            t.avance(c.pas);
            const int n = t.n();
            std::vector<double> angles(lisPositions(&t.chaine), lisPositions(&t.chaine) + n);
            std::vector<double> inverses(lisVitesses(&t.chaine), lisVitesses(&t.chaine) + n);
            for (double& v : inverses)
                v = -v;
            imposeEtat(&t.chaine, angles.data(), inverses.data());
            t.avance(c.pas);
            for (int i = 0; i < n; ++i)
            {
                EXPECT_NEAR(lisPositions(&t.chaine)[i], c.depart.angles[static_cast<std::size_t>(i)], 2e-8) << i;
                EXPECT_NEAR(-lisVitesses(&t.chaine)[i], c.depart.vitesses[static_cast<std::size_t>(i)], 2e-7) << i;
            }
        }
}

// ---- Energy over long runs ----

// The total energy's change relative to g N (N + 1) / 2, sampled every 100 steps.
std::vector<double> ecartsEnergie(Integrateur integrateur, const Depart& d, double h, double duree)
{
    ChaineTest t(integrateur, d, h);
    const double depart = t.energie();
    const double echelle = g * t.n() * (t.n() + 1) / 2;
    std::vector<double> ecarts;
    const long pas = std::lround(duree / h);
    for (long k = 1; k <= pas; ++k)
    {
        const IssuePas resultat = avancePas(&t.chaine, k);
        EXPECT_EQ(resultat, IssuePas::Fait) << "step " << k;
        if (resultat != IssuePas::Fait)
            break;
        if (k % 100 == 0)
            ecarts.push_back((t.energie() - depart) / echelle);
    }
    return ecarts;
}

struct Dixieme
{
    double moyenne;
    double pire; // largest magnitude
};

// The first or the last tenth of the samples.
Dixieme dixieme(const std::vector<double>& e, bool dernier)
{
    const std::size_t taille = e.size() / 10;
    const std::size_t debut = dernier ? e.size() - taille : 0;
    Dixieme d{0.0, 0.0};
    for (std::size_t k = debut; k < debut + taille; ++k)
    {
        d.moyenne += e[k] / static_cast<double>(taille);
        d.pire = std::max(d.pire, std::fabs(e[k]));
    }
    return d;
}

enum class Attendu
{
    Bande,          // a band: the last tenth's largest |dE| within twice the first tenth's, below `borne`
    DerivePositive, // the last tenth's mean above 0 and at least `borne` times the first's
    DeriveNegative, // the same below 0
    Croissance      // the last tenth's mean above `borne`, and above the first's
};

// The double pendulum released from 150, 120 degrees, chaotic, over 1000 s of 1 ms steps (the
// README's figure). The symplectic schemes keep the energy in a band with no trend (measured:
// 1.2e-3 and 1.2e-5 of g N (N + 1) / 2); the others drift: explicit Euler gains eleven times the
// well's depth, the four-stage scheme 4 % of it, classic RK4 loses 1.1e-4, all steadily.
TEST(Rattle, EnergieDuDoublePenduleSur1000Secondes)
{
    const struct
    {
        Integrateur integrateur;
        Attendu attendu;
        double borne; // Bande: the largest |dE| allowed; drifts: the factor from first to last tenth
    } cas[] = {
        {Integrateur::Rattle, Attendu::Bande, 2e-3},
        {Integrateur::Rattle4, Attendu::Bande, 2e-5},
        {Integrateur::RK4Classique, Attendu::DeriveNegative, 5.0},
        {Integrateur::QuatreEtapes, Attendu::DerivePositive, 5.0},
        {Integrateur::Euler, Attendu::Croissance, 1.0},
    };
    const Depart depart = depuisVerticale({150, 120});
    for (const auto& c : cas)
    {
        SCOPED_TRACE(nomIntegrateur(c.integrateur));
        const std::vector<double> e = ecartsEnergie(c.integrateur, depart, 0.001, 1000.0);
        ASSERT_EQ(e.size(), 10000u);
        const Dixieme premier = dixieme(e, false);
        const Dixieme dernier = dixieme(e, true);
        switch (c.attendu)
        {
        case Attendu::Bande:
            EXPECT_LE(dernier.pire, 2.0 * premier.pire) << premier.pire << " then " << dernier.pire;
            EXPECT_LE(*std::max_element(e.begin(), e.end()), c.borne);
            EXPECT_GE(*std::min_element(e.begin(), e.end()), -c.borne);
            break;
        case Attendu::DerivePositive:
            EXPECT_GT(dernier.moyenne, 0.0);
            EXPECT_GT(dernier.moyenne, c.borne * std::fabs(premier.moyenne)) << premier.moyenne;
            break;
        case Attendu::DeriveNegative:
            EXPECT_LT(dernier.moyenne, 0.0);
            EXPECT_LT(dernier.moyenne, -c.borne * std::fabs(premier.moyenne)) << premier.moyenne;
            break;
        case Attendu::Croissance:
            EXPECT_GT(dernier.moyenne, c.borne);
            EXPECT_GT(dernier.moyenne, premier.moyenne);
            break;
        }
    }
}

// ---- Continuing a run ----

// A run stopped after n steps and continued from its angles, velocities and the integrator's
// memory (what fil --csv --resumable writes, fil --start reads) is, bit for bit, the run that
// did not stop: its state, its memory and its simulated time.
TEST(Rattle, ContinueeDepuisSaMemoireBitPourBit)
{
    const struct
    {
        const char* nom;
        Depart depart;
    } departs[] = {
        {"3 rods from 150, 120, 100", depuisVerticale({150, 120, 100})},
        {"40 rods from 30 degrees", depuisVerticale(std::vector<double>(40, 30.0))},
    };
    for (Integrateur integrateur : {Integrateur::Euler, Integrateur::QuatreEtapes, Integrateur::RK4Classique,
                                    Integrateur::Rattle, Integrateur::Rattle4})
        for (const auto& d : departs)
        {
            SCOPED_TRACE(std::string(nomIntegrateur(integrateur)) + ", " + d.nom);
            ChaineTest entier(integrateur, d.depart, 0.001);
            entier.avance(1000);
            ChaineTest premier(integrateur, d.depart, 0.001);
            premier.avance(500);
            const int n = premier.n();
            std::vector<double> memoire(static_cast<std::size_t>(memoireIntegrateur(integrateur, n)));
            lisMemoire(&premier.chaine, memoire.data());
            Depart milieu{std::vector<double>(lisPositions(&premier.chaine), lisPositions(&premier.chaine) + n),
                          std::vector<double>(lisVitesses(&premier.chaine), lisVitesses(&premier.chaine) + n)};
            ChaineTest suite(integrateur, milieu, 0.001, 1e9, memoire.empty() ? nullptr : memoire.data(), 500);
            EXPECT_EQ(tempsSimule(&suite.chaine), tempsSimule(&premier.chaine));
            suite.avance(500);
            const std::size_t octets = sizeof(double) * static_cast<std::size_t>(n);
            EXPECT_EQ(std::memcmp(lisPositions(&suite.chaine), lisPositions(&entier.chaine), octets), 0);
            EXPECT_EQ(std::memcmp(lisVitesses(&suite.chaine), lisVitesses(&entier.chaine), octets), 0);
            std::vector<double> memoireSuite(memoire.size()), memoireEntier(memoire.size());
            lisMemoire(&suite.chaine, memoireSuite.data());
            lisMemoire(&entier.chaine, memoireEntier.data());
            EXPECT_TRUE(memoireSuite == memoireEntier);
            EXPECT_EQ(tempsSimule(&suite.chaine), tempsSimule(&entier.chaine));
        }
}

// ---- Growth of the fastest mode ----

// The spectral radius of one step on theta'' = -omega^2 theta against the closed forms:
// explicit Euler's 1 + i z, classic RK4's polynomial (|R(iz)|^2 = 1 - z^6/72 + z^8/576), and
// Stormer-Verlet's eigenvalues, on the unit circle up to z = 2; beyond, RATTLE takes its step in
// parts that stay under 2, and its triple jump under 1.57, so that the mode never grows.
TEST(Stabilite, CommeLesFormesFermees)
{
    for (double z : {0.01, 0.1, 0.5, 1.0, 1.9, 2.1, 2.5, 2.9, 4.0})
    {
        SCOPED_TRACE(z);
        EXPECT_NEAR(croissanceParPas(Integrateur::Euler, z), 0.5 * std::log1p(z * z), 1e-12);
        const double z2 = z * z;
        EXPECT_NEAR(croissanceParPas(Integrateur::RK4Classique, z),
                    0.5 * std::log(1 - z2 * z2 * z2 / 72 + z2 * z2 * z2 * z2 / 576), 1e-12);
        EXPECT_NEAR(croissanceParPas(Integrateur::Rattle, z), 0.0, 1e-12);
        EXPECT_NEAR(croissanceParPas(Integrateur::Rattle4, z), 0.0, 1e-12);
    }
    // The four-stage scheme's spurious root, about 1 + 0.015 z^4.
    EXPECT_NEAR(croissanceParPas(Integrateur::QuatreEtapes, 0.1) / 1.5e-6, 1.0, 0.5);
    EXPECT_NEAR(croissanceParPas(Integrateur::QuatreEtapes, 1.0) / 1.5e-2, 1.0, 0.1);
}

// The growth that Stabilite predicts is the chain's own: one rod hanging 1e-12 rad from rest
// is the oscillator omega = sqrt(g); each integrator's real steps, at a z where the mode grows
// (or, for RATTLE, does not: below 2 by itself, beyond it by its parts), multiply its swing by
// exp(k croissanceParPas) over k steps.
// The swing is the largest |angle + pi/2| over the last two periods of each stretch, within 15 %
// of the amplitude; the stretches are long enough that this is a few % of the growth. The first
// stretch lets the growing mode lead (the four-stage scheme's is a spurious one, small at first).
TEST(Stabilite, CommeLaChaineElleMeme)
{
    const double omega = std::sqrt(g);
    const struct
    {
        Integrateur integrateur;
        double z;
        long rodage; // steps before the first measure
        long pas;    // steps between the two
    } cas[] = {
        {Integrateur::Euler, 0.5, 40, 150},        {Integrateur::QuatreEtapes, 1.0, 400, 800},
        {Integrateur::RK4Classique, 2.9, 20, 80},
        {Integrateur::Rattle, 1.9, 40, 20000},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(std::string(nomIntegrateur(c.integrateur)) + ", z = " + std::to_string(c.z));
        const Depart d{{-pi / 2 + 1e-12}, {0.0}};
        ChaineTest t(c.integrateur, d, c.z / omega);
        const long periode = std::lround(2 * pi / c.z) + 1;
        long image = 0;
        const auto ampleur = [&t, &image, periode](long pas) {
            double plus = 0.0;
            for (long k = 0; k < pas; ++k)
            {
                EXPECT_EQ(avancePas(&t.chaine, ++image), IssuePas::Fait);
                if (k >= pas - 2 * periode)
                    plus = std::max(plus, std::fabs(lisPositions(&t.chaine)[0] + pi / 2));
            }
            return plus;
        };
        const double avant = ampleur(c.rodage);
        const double apres = ampleur(c.pas);
        const double mesure = std::log(apres / avant) / static_cast<double>(c.pas);
        const double prevue = croissanceParPas(c.integrateur, c.z);
        EXPECT_NEAR(mesure, prevue, 0.05 * std::fabs(prevue) + 0.5 / static_cast<double>(c.pas))
            << avant << " then " << apres;
    }
}
} // namespace
