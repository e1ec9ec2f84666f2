// The exact mode's lanes against the library's one chain, which fil steps: step for step, every
// lane's state and issue bit for bit as avancePas leaves them (random states, runaways, pivots
// counted as zero, exchanged rows and failed solves, angles so large that the chain reduces them
// by fmod); and the map's tiles against tempsBascule, start by start, on random windows, with the
// lanes full, partly filled and refilled.

#include "ArithmetiqueFil.h"  // pi
#include "CarteCalcul.h"      // Calculateur, calculeTuile, tempsBascule
#include "ChaineVoies.h"      // avanceVoies, avanceVoieParLaChaine
#include "UtilitesMatrices.h" // initResolveur, resoudSysSeuil

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

bool memesBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

IssueVoie issueDe(IssuePas pas)
{
    return pas == IssuePas::Echec ? voieEchec : (pas == IssuePas::Emballement ? voieEmballee : voieFaite);
}

// How the lanes' random starting states are drawn.
struct Tirage
{
    double angle;   // rad: angles uniform in +- this around hanging
    double vitesse; // rad/s: velocities uniform in +- this
};

struct CasPas
{
    const char* nom;
    int masses;
    Integrateur integrateur;
    double pas;      // s
    double seuil;    // rad/s, the runaway threshold
    double exposant; // the zero test's decimal exponent (ParametresChaine::toleranceResolveur)
    Tirage tirage;
    int pas_;        // steps compared
};

// Each lane stepped by avanceVoies (and the chain, for a lane it leaves to the chain) against a
// chain of its own stepped by avancePas: after every step, the same issue, and the same angles,
// velocities and (four-stage) remembered velocities, bit for bit. A lane stays where it is after a
// failed step, as the chain does.
void compareAuxChaines(const CasPas& c, unsigned graine)
{
    initResolveur(8.0, 0.0); // the chains' solves keep their own exponent whatever the process's
    std::mt19937_64 alea(graine);
    std::uniform_real_distribution<double> unite(-1.0, 1.0);
    const int n = c.masses;
    ParametresChaine p{n, c.integrateur, c.pas, c.seuil, 98.1, nullptr, nullptr};
    p.toleranceResolveur = c.exposant;
    ASSERT_TRUE(voiesPossibles(&p));
    const ReglagesVoies r{n, c.integrateur, c.pas, c.seuil, 98.1, std::pow(10.0, -c.exposant)};
    VoiesChaine v{};
    std::vector<Chaine> chaines(voiesChaine);
    for (int l = 0; l < voiesChaine; ++l)
    {
        double angles[massesVoiesMax], vitesses[massesVoiesMax];
        for (int i = 0; i < n; ++i)
        {
            angles[i] = -pi / 2 + c.tirage.angle * unite(alea);
            vitesses[i] = c.tirage.vitesse * unite(alea);
            v.positions[i][l] = angles[i];
            v.vitesses[i][l] = vitesses[i];
            v.anciennesVitesses[i][l] = vitesses[i];
        }
        p.anglesDepart = angles;
        p.vitessesDepart = vitesses;
        ASSERT_EQ(prepareChaine(&chaines[static_cast<std::size_t>(l)], &p), 0);
    }
    Chaine relais{}; // the chain that takes the steps the lanes leave
    int parChaine = 0;
    for (long image = 1; image <= c.pas_; ++image)
    {
        avanceVoies(&r, &v);
        for (int l = 0; l < voiesChaine; ++l)
        {
            if (v.issue[l] == voieParChaine)
            {
                ++parChaine;
                avanceVoieParLaChaine(&p, &relais, &v, l, image);
            }
            Chaine* ch = &chaines[static_cast<std::size_t>(l)];
            const IssuePas pas = avancePas(ch, image);
            ASSERT_EQ(v.issue[l], issueDe(pas)) << "lane " << l << ", step " << image;
            std::vector<double> memoire(static_cast<std::size_t>(n));
            lisMemoire(ch, memoire.data());
            for (int i = 0; i < n; ++i)
            {
                ASSERT_TRUE(memesBits(v.positions[i][l], lisPositions(ch)[i]))
                    << "lane " << l << ", step " << image << ", rod " << i << ": " << v.positions[i][l] << " "
                    << lisPositions(ch)[i];
                ASSERT_TRUE(memesBits(v.vitesses[i][l], lisVitesses(ch)[i])) << "lane " << l << ", step " << image;
                if (c.integrateur == Integrateur::QuatreEtapes)
                {
                    ASSERT_TRUE(memesBits(v.anciennesVitesses[i][l], memoire[static_cast<std::size_t>(i)]))
                        << "lane " << l << ", step " << image;
                }
            }
        }
    }
    for (Chaine& ch : chaines)
        libereChaine(&ch);
    libereChaine(&relais);
    // The case with enormous velocities is there for the chain's reduction by fmod.
    if (c.tirage.vitesse > 1e8)
    {
        EXPECT_GT(parChaine, 0);
    }
}
} // namespace

// Every integrator the lanes take, for the double and the triple pendulum: chaotic starts far from
// rest; starts that run away (a low threshold, NaN past it); a zero test so coarse that some pivots
// count as zero and solves fail (thresholds near 10^-0.1 = 0.79 against the pivots of the
// double pendulum's system, 2 and 1 - cos^2/2, and of the triple's: the equations' matrix is
// symmetric positive definite, so a pivot is exchanged only to fail, and the solver's exchanges
// are tested on their own below); velocities so large that the
// stages' angles pass 2^20 pi/2, where the chain reduces them by fmod first.
TEST(CarteVoies, ChaqueVoieSuitLaChainePasAPas)
{
    // clang-format off
    const CasPas cas[] = {
        {"double, rk4, chaotic", 2, Integrateur::RK4Classique, 0.001, 1e6, 4.0, {3.0, 10.0}, 400},
        {"double, four-stage, chaotic", 2, Integrateur::QuatreEtapes, 0.001, 1e6, 4.0, {3.0, 10.0}, 400},
        {"double, euler, chaotic", 2, Integrateur::Euler, 0.001, 1e6, 4.0, {3.0, 10.0}, 400},
        {"triple, rk4, chaotic", 3, Integrateur::RK4Classique, 0.001, 1e6, 4.0, {3.0, 10.0}, 300},
        {"triple, four-stage, chaotic", 3, Integrateur::QuatreEtapes, 0.001, 1e6, 4.0, {3.0, 10.0}, 300},
        {"triple, euler, chaotic", 3, Integrateur::Euler, 0.001, 1e6, 4.0, {3.0, 10.0}, 300},
        {"double, euler, runaways at a low threshold", 2, Integrateur::Euler, 0.02, 12.0, 4.0, {3.0, 10.0}, 60},
        {"triple, euler, runaways at a low threshold", 3, Integrateur::Euler, 0.02, 12.0, 4.0, {3.0, 10.0}, 60},
        {"double, rk4, runaways at a low threshold", 2, Integrateur::RK4Classique, 0.02, 12.0, 4.0, {3.0, 10.0}, 60},
        {"triple, four-stage, runaways", 3, Integrateur::QuatreEtapes, 0.02, 12.0, 4.0, {3.0, 10.0}, 60},
        {"double, rk4, pivots counted as zero", 2, Integrateur::RK4Classique, 0.001, 1e6, 0.1, {3.0, 10.0}, 50},
        {"double, four-stage, pivots counted as zero", 2, Integrateur::QuatreEtapes, 0.001, 1e6, 0.15, {3.0, 10.0}, 50},
        {"double, euler, pivots counted as zero", 2, Integrateur::Euler, 0.001, 1e6, 0.1, {3.0, 10.0}, 50},
        {"triple, rk4, pivots counted as zero", 3, Integrateur::RK4Classique, 0.001, 1e6, 0.05, {3.0, 10.0}, 50},
        {"triple, euler, pivots counted as zero", 3, Integrateur::Euler, 0.001, 1e6, 0.05, {3.0, 10.0}, 50},
        {"triple, four-stage, pivots counted as zero", 3, Integrateur::QuatreEtapes, 0.001, 1e6, 0.1, {3.0, 10.0}, 50},
        {"double, rk4, angles reduced by fmod", 2, Integrateur::RK4Classique, 0.04, 1e300, 4.0, {3.0, 1e9}, 3},
        {"triple, four-stage, angles reduced by fmod", 3, Integrateur::QuatreEtapes, 0.04, 1e300, 4.0, {3.0, 1e9}, 3},
        {"double, euler, angles reduced by fmod", 2, Integrateur::Euler, 0.04, 1e300, 4.0, {3.0, 1e9}, 3},
    };
    // clang-format on
    for (const CasPas& c : cas)
        for (unsigned graine : {1u, 2u})
        {
            SCOPED_TRACE(std::string(c.nom) + ", seed " + std::to_string(graine));
            compareAuxChaines(c, graine);
        }
    initResolveur(4.0, 0.0);
}

namespace
{
// A system drawn for one lane: entries of a few integer values, so that zeros and ties of
// magnitude happen, then the entries the case forces.
struct CasSysteme
{
    const char* nom;
    int taille;
    std::vector<std::pair<int, double>> forcees; // (flat index r * (taille + 1) + c, value)
};
} // namespace

// The lanes' solver against resoudSysSeuil, system by system: the same failures and, where
// solved, the same bits. Cases that take the solver's every turn: no exchange, a zero or tiny first
// pivot exchanged with the largest row below, ties of magnitude (the upper row kept), an exchange
// at the second column of three, a column of zeros, a zero last pivot, NaN entries (never zero).
TEST(CarteVoies, LeSolveurDesVoiesEstCeluiDeLaChaine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const CasSysteme cas[] = {
        {"2 x 2 as drawn", 2, {}},
        {"3 x 3 as drawn", 3, {}},
        {"2 x 2, zero first pivot", 2, {{0, 0.0}}},
        {"3 x 3, zero first pivot", 3, {{0, 0.0}}},
        {"3 x 3, tiny first pivot, tie below", 3, {{0, 5e-5}, {4, -2.0}, {8, 2.0}}},
        {"3 x 3, second pivot cancels", 3, {{0, 1.0}, {1, 1.0}, {4, 1.0}, {5, 1.0}}},
        {"3 x 3, first column zero", 3, {{0, 0.0}, {4, 0.0}, {8, 0.0}}},
        {"2 x 2, singular", 2, {{0, 1.0}, {1, 2.0}, {3, 2.0}, {4, 4.0}}},
        {"3 x 3, a NaN pivot", 3, {{0, nan}}},
        {"2 x 2, a NaN below", 2, {{3, nan}}},
    };
    // clang-format on
    initResolveur(4.0, 0.0);
    const double seuil = std::pow(10.0, -4.0);
    std::mt19937_64 alea(7);
    std::uniform_int_distribution<int> valeurs(-3, 3);
    for (const CasSysteme& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const int n = c.taille;
        double systemes[12][voiesChaine];
        double inconnues[massesVoiesMax][voiesChaine];
        int echecs[voiesChaine];
        double copies[voiesChaine][12];
        for (int l = 0; l < voiesChaine; ++l)
        {
            for (int k = 0; k < n * (n + 1); ++k)
                systemes[k][l] = valeurs(alea) / 2.0;
            for (const auto& f : c.forcees)
                systemes[f.first][l] = f.second;
            for (int k = 0; k < n * (n + 1); ++k)
                copies[l][k] = systemes[k][l];
        }
        resousSystemesVoies(n, systemes, inconnues, seuil, echecs);
        for (int l = 0; l < voiesChaine; ++l)
        {
            double attendu[massesVoiesMax];
            const int resultat = resoudSysSeuil(n, copies[l], attendu, seuil);
            ASSERT_EQ(echecs[l], resultat == -1 ? 1 : 0) << "lane " << l;
            for (int i = 0; i < n && resultat == 0; ++i)
                EXPECT_TRUE(memesBits(inconnues[i][l], attendu[i])) << "lane " << l << ", unknown " << i;
        }
    }
}

namespace
{
struct CasCarte
{
    const char* nom;
    int masses;
    Integrateur integrateur;
    int largeur, hauteur;
    double duree; // s
    double pas;     // s
    double seuil;   // rad/s
    double vitesse; // rad/s: starting velocities uniform in +- this
};

// The map's window drawn at random (degrees from the downward vertical, as --x-range and
// --y-range), the other rods and the starting velocities too.
ParametresCarte carteAuHasard(const CasCarte& c, std::mt19937_64* alea, std::vector<double>* angles,
                              std::vector<double>* vitesses)
{
    std::uniform_real_distribution<double> degres(-180.0, 180.0), largeur(0.5, 120.0), vitesse(-c.vitesse, c.vitesse);
    angles->assign(static_cast<std::size_t>(c.masses), 0.0);
    vitesses->assign(static_cast<std::size_t>(c.masses), 0.0);
    for (int i = 0; i < c.masses; ++i)
    {
        (*angles)[static_cast<std::size_t>(i)] = angleChaine(degres(*alea));
        (*vitesses)[static_cast<std::size_t>(i)] = vitesse(*alea);
    }
    ParametresCarte p{};
    p.chaine = ParametresChaine{c.masses, c.integrateur, c.pas, c.seuil, 98.1, angles->data(), vitesses->data()};
    p.tigeX = 0;
    p.tigeY = c.masses - 1;
    p.xMin = degres(*alea);
    p.xMax = p.xMin + largeur(*alea);
    p.yMin = degres(*alea);
    p.yMax = p.yMin + largeur(*alea);
    p.largeur = c.largeur;
    p.hauteur = c.hauteur;
    p.pasMax = std::lround(c.duree / c.pas);
    p.mode = ModeCarte::Exact;
    return p;
}
} // namespace

// Every pixel of maps of random windows, made by calculeTuile over lanes, is the flip time that
// tempsBascule gives for it with the library's one chain (+inf, NaN and times alike, bit for bit):
// a single pixel (one lane busy, fifteen idle), widths and heights that no tile or lane count
// divides, whole tiles whose lanes are refilled many times, runaways, a cap of zero steps, and
// steps that the lanes leave to the chain.
TEST(CarteVoies, ChaqueTuileDonneLesTempsDeLaChaine)
{
    // clang-format off
    const CasCarte cas[] = {
        {"double, rk4, one pixel", 2, Integrateur::RK4Classique, 1, 1, 2.0, 0.001, 1e6, 3.0},
        {"double, rk4, 19 x 7", 2, Integrateur::RK4Classique, 19, 7, 2.0, 0.001, 1e6, 3.0},
        {"double, four-stage, 17 x 17", 2, Integrateur::QuatreEtapes, 17, 17, 1.5, 0.001, 1e6, 3.0},
        {"double, euler, 16 x 5", 2, Integrateur::Euler, 16, 5, 1.5, 0.001, 1e6, 3.0},
        {"triple, rk4, 13 x 9", 3, Integrateur::RK4Classique, 13, 9, 1.0, 0.001, 1e6, 3.0},
        {"triple, four-stage, 1 x 20", 3, Integrateur::QuatreEtapes, 1, 20, 1.0, 0.001, 1e6, 3.0},
        {"triple, euler, 7 x 3", 3, Integrateur::Euler, 7, 3, 1.0, 0.001, 1e6, 3.0},
        {"double, euler, runaways", 2, Integrateur::Euler, 9, 9, 3.0, 0.01, 15.0, 3.0},
        {"triple, rk4, runaways", 3, Integrateur::RK4Classique, 9, 9, 3.0, 0.01, 15.0, 3.0},
        {"double, rk4, no step at all", 2, Integrateur::RK4Classique, 5, 3, 0.0, 0.001, 1e6, 3.0},
        // Starting velocities so large that the stages' angles pass 2^20 pi/2: steps taken by the
        // chain for the lanes, then runaways.
        {"double, rk4, steps left to the chain", 2, Integrateur::RK4Classique, 4, 4, 1.0, 0.04, 1e300, 1e9},
        {"triple, four-stage, steps left to the chain", 3, Integrateur::QuatreEtapes, 4, 4, 1.0, 0.04, 1e300, 1e9},
    };
    // clang-format on
    initResolveur(4.0, 0.0);
    std::mt19937_64 alea(29);
    for (const CasCarte& c : cas)
        for (int tirage = 0; tirage < 2; ++tirage)
        {
            SCOPED_TRACE(std::string(c.nom) + ", draw " + std::to_string(tirage));
            std::vector<double> angles, vitesses;
            const ParametresCarte p = carteAuHasard(c, &alea, &angles, &vitesses);
            Calculateur calcul{};
            ASSERT_EQ(prepareCalculateur(&calcul, &p), 0);
            ASSERT_TRUE(calcul.parVoies);
            Calculateur seul{};
            ASSERT_EQ(prepareCalculateur(&seul, &p), 0);
            for (int indice = 0; indice < nombreTuiles(&p); ++indice)
            {
                double valeurs[coteTuile * coteTuile];
                const int nombre = calculeTuile(&calcul, indice, valeurs);
                const Tuile t = decoupeTuile(&p, indice);
                ASSERT_EQ(nombre, t.largeur * t.hauteur);
                for (int k = 0; k < nombre; ++k)
                {
                    const double attendu = tempsBascule(&seul, t.x0 + k % t.largeur, t.y0 + k / t.largeur);
                    EXPECT_TRUE(memesBits(valeurs[k], attendu))
                        << "tile " << indice << ", start " << k << ": lanes " << valeurs[k] << ", chain " << attendu;
                }
            }
            libereCalculateur(&calcul);
            libereCalculateur(&seul);
        }
}
