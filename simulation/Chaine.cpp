// The chain's state, its equations of motion and its three time integrators.

#include "Chaine.h"

#include "AccelerationsLineaires.h" // calculAccelerationsLineaires, tailleBrouillonLineaire
#include "EtatChaine.h"             // the arrays lent to the white-box tests
#include "UtilitesMatrices.h"       // resoudSys

#include <cmath>       // std::cos, std::sin, std::fabs, std::isfinite
#include <cstddef>     // std::size_t
#include <cstdio>      // std::fprintf
#include <new>         // std::nothrow
#include <type_traits> // std::integral_constant

namespace
{
ParametresChaine reglages; // the chain's parameters; the start pointers are not kept
int nMasses = 0;           // number of masses, hence of rods

// One block, sized by prepareChaine, holds every array below.
double* bloc = nullptr;
long capacite = 0; // doubles in the block
double* positions = nullptr;         // rad: angle of rod i from the horizontal, counter-clockwise
double* vitesses = nullptr;          // rad/s: angular velocity of rod i
double* accelerations = nullptr;     // rad/s^2: solution of systeme, for the Euler step
double* systeme = nullptr;           // N x (N + 1): equations of motion, augmented
double* anglesDepart = nullptr;      // rad: the starting state
double* vitessesDepart = nullptr;    // rad/s
double* anciennesVitesses = nullptr; // om(n-1): velocities at the start of the last four-stage step
double* pentesBloc = nullptr;            // 4 N: a step's stage accelerations, then increments
double* angleEssaiBloc = nullptr;        // N: a stage's trial state
double* vitesseEssaiBloc = nullptr;      // N
double* tablesBloc = nullptr;            // N x N: cos and sin of the angle differences
double* carresBloc = nullptr;            // N: squared angular velocities
double* brouillonLineaire = nullptr;     // scratch of the linear method (AccelerationsLineaires.h)
double intervalleTemps = 0.0;        // s: the time step, restored by initMasses
long pasDepuisDepart = 0;            // steps completed since the last initMasses

// An angular velocity passed the threshold; a NaN counts too, since nothing sensible can be
// drawn from it. The steps pass the threshold as a local copy: read from the settings, it would
// be read again after every store into the state, which may alias it as far as the compiler knows.
bool estEmballee(double vitesse, double seuil)
{
    return !(std::fabs(vitesse) <= seuil);
}

bool parametresValides(const ParametresChaine& p)
{
    const bool integrateurConnu = p.integrateur == Integrateur::Euler || p.integrateur == Integrateur::QuatreEtapes ||
                                  p.integrateur == Integrateur::RK4Classique;
    const bool dense = p.methode == MethodeAccelerations::Dense;
    const bool methodeConnue = dense || p.methode == MethodeAccelerations::Lineaire;
    return p.masses >= 1 && p.masses <= (dense ? massesMaxDense : massesMax) && integrateurConnu && methodeConnue &&
           p.intervalleTemps > 0.0 && std::isfinite(p.intervalleTemps) && p.seuilVitesse > 0.0 && std::isfinite(p.gravite);
}

bool estDense(const ParametresChaine& p)
{
    return p.methode == MethodeAccelerations::Dense;
}

// Lays the arrays out in the block (tailleBloc doubles): 12 N for the state and the steps, then
// the dense method's system and tables, 2 N^2 + 2 N, or the linear method's scratch. The arrays
// of the other method stay null.
void repartitBloc(double* debut)
{
    const int N = nMasses;
    double* suite = debut;
    const auto prend = [&suite](long taille) {
        double* tableau = suite;
        suite += taille;
        return tableau;
    };
    positions = prend(N);
    vitesses = prend(N);
    accelerations = prend(N);
    anglesDepart = prend(N);
    vitessesDepart = prend(N);
    anciennesVitesses = prend(N);
    pentesBloc = prend(4 * N);
    angleEssaiBloc = prend(N);
    vitesseEssaiBloc = prend(N);
    const bool dense = estDense(reglages);
    systeme = dense ? prend(static_cast<long>(N) * (N + 1)) : nullptr;
    tablesBloc = dense ? prend(static_cast<long>(N) * N) : nullptr;
    carresBloc = dense ? prend(N) : nullptr;
    brouillonLineaire = dense ? nullptr : prend(tailleBrouillonLineaire(N));
}

// The number of masses as a kernel sees it: a constant for the sizes of the eight programs, so
// that their loops compile as when each program was built for its own N; the chain's otherwise.
template <int NF> int masses()
{
    return NF > 0 ? NF : nMasses;
}

// Calls f with the number of masses as a compile-time constant when it is one of those sizes,
// with 0 (read nMasses) otherwise. The linear method's cost does not depend on knowing N when
// compiling: its chains always take the 0 version, so that a kernel compiled for a constant N
// only ever serves the dense method.
template <typename F> auto selonMasses(F f)
{
    if (!estDense(reglages))
        return f(std::integral_constant<int, 0>{});
    switch (nMasses)
    {
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 2:
        return f(std::integral_constant<int, 2>{});
    case 10:
        return f(std::integral_constant<int, 10>{});
    case 20:
        return f(std::integral_constant<int, 20>{});
    default:
        return f(std::integral_constant<int, 0>{});
    }
}

long tailleBloc(const ParametresChaine& p)
{
    const long n = p.masses;
    return 12 * n + (estDense(p) ? 2 * n * n + 2 * n : tailleBrouillonLineaire(p.masses));
}

// Lagrange's equations of the chain of N unit masses on rods of unit length, one row per rod i:
//   sum_j (N - max(i, j)) [cos(th_i - th_j) alpha_j + sin(th_i - th_j) om_j^2] = -g (N - i) cos th_i
// (N - max(i, j) counts the masses beyond both rods). The velocity terms go to the right-hand side.
//
// Scratch tables, so that each pair of rods costs one cos and one sin:
//   T[r][c] = cos(th_r - th_c) below the diagonal (r > c), sin(th_c - th_r) above it (r < c);
//   W[i] = om_i^2.
// For the sizes known at compile time the scratch lives in the caller's frame, where the compiler
// sees that it aliases nothing; otherwise in the chain's block.
template <int NF> struct Brouillon
{
    double tables[NF * NF];
    double carres[NF];
    double pentes[4 * NF];
    double angleEssai[NF];
    double vitesseEssai[NF];
};
// Longer chains use the block's arrays, under the same names.
template <> struct Brouillon<0>
{
    double* tables = tablesBloc;
    double* carres = carresBloc;
    double* pentes = pentesBloc;
    double* angleEssai = angleEssaiBloc;
    double* vitesseEssai = vitesseEssaiBloc;
};

template <int NF> void remplitTables(const double* angles, const double* vitessesAngulaires, double* t, double* w)
{
    const int N = masses<NF>();
    for (int i = 0; i < N; ++i)
    {
        for (int j = 0; j < i; ++j)
        {
            const double d = angles[i] - angles[j];
            t[i * N + j] = std::cos(d);
            t[j * N + i] = std::sin(d);
        }
        w[i] = vitessesAngulaires[i] * vitessesAngulaires[i];
    }
}

template <int NF> void ecritLignes(const double* angles, const double* t, const double* w)
{
    const int N = masses<NF>();
    const double gravite = reglages.gravite;
    for (int i = 0; i < N; ++i)
    {
        const int k = N - i; // masses from mass i to the free end
        double* ligne = &systeme[i * (N + 1)];
        const double g = k * (-gravite);
        ligne[N] = std::cos(angles[i]) * g;
        for (int j = 0; j < i; ++j)
        {
            ligne[j] = k * t[i * N + j];
            ligne[N] = ligne[N] - k * t[j * N + i] * w[j];
        }
        ligne[i] = k;
        for (int j = i + 1; j < N; ++j)
        {
            const int kj = N - j;
            ligne[j] = kj * t[j * N + i];
            ligne[N] = kj * t[i * N + j] * w[j] + ligne[N];
        }
    }
}

// The one place where the accelerations of a state are evaluated: through the rods' tensions in
// linear time, or the equations of motion and their dense solve. 0, or -1 when the system was not
// solved.
template <int NF> int accelerationsDe(const double* angles, const double* vitessesAngulaires, double* resultat)
{
    if constexpr (NF == 0)
    {
        if (!estDense(reglages))
            return calculAccelerationsLineaires(nMasses, reglages.gravite, angles, vitessesAngulaires, resultat,
                                                brouillonLineaire);
    }
    Brouillon<NF> b;
    remplitTables<NF>(angles, vitessesAngulaires, b.tables, b.carres);
    ecritLignes<NF>(angles, b.tables, b.carres);
    return resoudSys(masses<NF>(), systeme, resultat) == -1 ? -1 : 0;
}

// Solves the system of one stage; on failure writes the stage's message after the solver's own.
template <int NF>
bool resoudEtape(const char* fonction, const double* angles, const double* vitessesAngulaires, double* pente,
                 int etape, long image)
{
    static const char* const ordinaux[] = {"1er", "2e", "3e", "4e"};
    if (accelerationsDe<NF>(angles, vitessesAngulaires, pente) != -1)
        return true;
    std::fprintf(stderr, "Fonction %s: image %ld, le %s systeme n'est pas resolu.\n", fonction, image,
                 ordinaux[etape - 1]);
    return false;
}

// Forward Euler over one step, the angle moving with the velocity from before the step.
// Stops at the first mass that runs away (the later ones are left as they were) and returns -1;
// otherwise 0.
template <int NF> int pasEulerApplique()
{
    const int N = masses<NF>();
    const double h = intervalleTemps;
    const double seuil = reglages.seuilVitesse;
    for (int i = 0; i < N; ++i)
    {
        positions[i] = vitesses[i] * h + positions[i];
        vitesses[i] = accelerations[i] * h + vitesses[i];
        if (estEmballee(vitesses[i], seuil))
            return -1;
    }
    return 0;
}

// One step of a four-stage predictor scheme. The velocities follow Simpson's rule over the
// step, om(n+1) = om(n) + (k1 + 4 k3 + k4) / 6, k being the velocity increments h alpha of the
// start, corrected midpoint and end slopes. The angles integrate the quadratic through the
// velocities at the previous, current and next instants:
//   over a half step:  th + h/72 (16 om(n+1/2) + 21 om(n) - om(n-1))
//   over a full step:  th + h/12 ( 5 om(n+1)   +  8 om(n) - om(n-1))
// Returns 0, 1 after a runaway (the step is complete) or -1 when a system was not solved
// (then nothing of the state has changed).
template <int NF> int pasQuatreEtapes(long image)
{
    const int N = masses<NF>();
    Brouillon<NF> b;
    double* pentes = b.pentes;
    double* angleEssai = b.angleEssai;
    double* vitesseEssai = b.vitesseEssai;
    double* k1 = pentes;
    double* k2 = pentes + N;
    double* k3 = pentes + 2 * N;
    double* k4 = pentes + 3 * N;
    double* om = vitesses;
    double* th = positions;
    const double* omAncien = anciennesVitesses;
    const double h = intervalleTemps;
    const double seuil = reglages.seuilVitesse;

    if (!resoudEtape<NF>("approxRK4", positions, vitesses, k1, 1, image))
        return -1;
    double c = h / 72;
    for (int i = 0; i < N; ++i)
    {
        k1[i] = k1[i] * h;
        vitesseEssai[i] = k1[i] / 2 + om[i];
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape<NF>("approxRK4", angleEssai, vitesseEssai, k2, 2, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        k2[i] = k2[i] * h;
        vitesseEssai[i] = k1[i] / 4 + om[i] + k2[i] / 4;
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape<NF>("approxRK4", angleEssai, vitesseEssai, k3, 3, image))
        return -1;
    c = h / 12;
    for (int i = 0; i < N; ++i)
    {
        k3[i] = k3[i] * h;
        vitesseEssai[i] = om[i] - k2[i] + 2 * k3[i];
        angleEssai[i] = (5 * vitesseEssai[i] + 8 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape<NF>("approxRK4", angleEssai, vitesseEssai, k4, 4, image))
        return -1;
    int emballement = 0;
    for (int i = 0; i < N; ++i)
    {
        k4[i] = k4[i] * h;
        th[i] = (8 * om[i] - anciennesVitesses[i]) * c + th[i];
        anciennesVitesses[i] = om[i];
        om[i] = (4 * k3[i] + k1[i] + k4[i]) / 6 + om[i];
        th[i] = 5 * om[i] * c + th[i];
        if (estEmballee(om[i], seuil))
            emballement = 1;
    }
    return emballement;
}

// Classic fourth-order Runge-Kutta on y = (th, om), y' = (om, alpha(th, om)); see Hairer,
// Norsett & Wanner, Solving Ordinary Differential Equations I, section II.1, table 1.2.
// With a1..a4 the stage accelerations, the angle slopes are om, om + h/2 a1, om + h/2 a2 and
// om + h a3, so that the angles advance by h om + h^2/6 (a1 + a2 + a3).
// Same results and failures as the four-stage step.
template <int NF> int pasRK4Classique(long image)
{
    const int N = masses<NF>();
    Brouillon<NF> b;
    double* pentes = b.pentes;
    double* angleEssai = b.angleEssai;
    double* vitesseEssai = b.vitesseEssai;
    double* a1 = pentes;
    double* a2 = pentes + N;
    double* a3 = pentes + 2 * N;
    double* a4 = pentes + 3 * N;
    const double h = intervalleTemps;
    const double seuil = reglages.seuilVitesse;
    const double* th = positions;
    const double* om = vitesses;

    if (!resoudEtape<NF>("approxRK4Classique", th, om, a1, 1, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * om[i];
        vitesseEssai[i] = om[i] + h / 2 * a1[i];
    }
    if (!resoudEtape<NF>("approxRK4Classique", angleEssai, vitesseEssai, a2, 2, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * (om[i] + h / 2 * a1[i]);
        vitesseEssai[i] = om[i] + h / 2 * a2[i];
    }
    if (!resoudEtape<NF>("approxRK4Classique", angleEssai, vitesseEssai, a3, 3, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h * (om[i] + h / 2 * a2[i]);
        vitesseEssai[i] = om[i] + h * a3[i];
    }
    if (!resoudEtape<NF>("approxRK4Classique", angleEssai, vitesseEssai, a4, 4, image))
        return -1;
    int emballement = 0;
    for (int i = 0; i < N; ++i)
    {
        positions[i] = th[i] + h * om[i] + h * h / 6 * (a1[i] + a2[i] + a3[i]);
        vitesses[i] = om[i] + h / 6 * (a1[i] + 2 * a2[i] + 2 * a3[i] + a4[i]);
        if (estEmballee(vitesses[i], seuil))
            emballement = 1;
    }
    return emballement;
}

Pas enPas(int resultat)
{
    switch (resultat)
    {
    case -1:
        return Pas::Echec;
    case 1:
        return Pas::Emballement;
    default:
        return Pas::Fait;
    }
}

template <int NF, Integrateur I> Pas pasSeul(long image)
{
    if constexpr (I == Integrateur::Euler)
    {
        if (accelerationsDe<NF>(positions, vitesses, accelerations) == -1)
            return Pas::Echec;
        return pasEulerApplique<NF>() == -1 ? Pas::Emballement : Pas::Fait;
    }
    else if constexpr (I == Integrateur::QuatreEtapes)
        return enPas(pasQuatreEtapes<NF>(image));
    else
        return enPas(pasRK4Classique<NF>(image));
}

// One step of integrator I, with the driver's view of its result, counted when it completed.
// The Euler step solves the accelerations of the current state first. The step is compiled as
// one function, with its kernels inlined, as each program's step was when it was built for its
// own chain.
template <int NF, Integrateur I> [[gnu::flatten]] Pas pas(long image)
{
    const Pas resultat = pasSeul<NF, I>(image);
    if (resultat != Pas::Echec)
        ++pasDepuisDepart;
    return resultat;
}

// The step of the chain as set up, chosen once by prepareChaine so that a step costs one
// indirect call and no test of the settings: the smallest chains take a step in well under
// a tenth of a microsecond, where a few branches show.
using FonctionPas = Pas (*)(long image);
FonctionPas pasChoisi = nullptr;

template <int NF> FonctionPas pasPour(Integrateur integrateur)
{
    switch (integrateur)
    {
    case Integrateur::Euler:
        return pas<NF, Integrateur::Euler>;
    case Integrateur::QuatreEtapes:
        return pas<NF, Integrateur::QuatreEtapes>;
    case Integrateur::RK4Classique:
        break;
    }
    return pas<NF, Integrateur::RK4Classique>;
}

FonctionPas choisitPas()
{
    return selonMasses([](auto n) { return pasPour<decltype(n)::value>(reglages.integrateur); });
}

void ecritValeurs(const double* valeurs)
{
    for (int i = 0; i < nMasses; ++i)
        std::fprintf(stderr, "   %.6Le", static_cast<long double>(valeurs[i]));
}
} // namespace

int prepareChaine(const ParametresChaine& parametres)
{
    if (!parametresValides(parametres))
        return -1;
    // A chain set up again with no more masses keeps its block, hence the arrays' addresses.
    const long taille = tailleBloc(parametres);
    if (taille > capacite)
    {
        double* nouveau = new (std::nothrow) double[static_cast<std::size_t>(taille)]();
        if (nouveau == nullptr)
            return -1;
        delete[] bloc;
        bloc = nouveau;
        capacite = taille;
    }
    reglages = parametres;
    reglages.anglesDepart = nullptr;
    reglages.vitessesDepart = nullptr;
    nMasses = parametres.masses;
    pasChoisi = choisitPas();
    repartitBloc(bloc);
    for (int i = 0; i < nMasses; ++i)
    {
        anglesDepart[i] = parametres.anglesDepart ? parametres.anglesDepart[i] : 0.0;
        vitessesDepart[i] = parametres.vitessesDepart ? parametres.vitessesDepart[i] : 0.0;
        anciennesVitesses[i] = vitessesDepart[i];
    }
    initMasses();
    return 0;
}

void initMasses()
{
    for (int i = 0; i < nMasses; ++i)
    {
        positions[i] = anglesDepart[i];
        vitesses[i] = vitessesDepart[i];
    }
    intervalleTemps = reglages.intervalleTemps;
    pasDepuisDepart = 0;
}

void calculCoeffs(const double* angles, const double* vitessesAngulaires)
{
    selonMasses([&](auto n) {
        constexpr int NF = decltype(n)::value;
        Brouillon<NF> b;
        remplitTables<NF>(angles, vitessesAngulaires, b.tables, b.carres);
        ecritLignes<NF>(angles, b.tables, b.carres);
    });
}

int calculeAccelerations(const double* angles, const double* vitessesAngulaires, double* resultat)
{
    return selonMasses(
        [&](auto n) { return accelerationsDe<decltype(n)::value>(angles, vitessesAngulaires, resultat); });
}

int approxEuler()
{
    return selonMasses([](auto n) { return pasEulerApplique<decltype(n)::value>(); });
}

int approxRK4(long image)
{
    return selonMasses([image](auto n) { return pasQuatreEtapes<decltype(n)::value>(image); });
}

int approxRK4Classique(long image)
{
    return selonMasses([image](auto n) { return pasRK4Classique<decltype(n)::value>(image); });
}

Pas avancePas(long image)
{
    return pasChoisi(image);
}

void ecritEtatEchec(long image)
{
    const bool euler = reglages.integrateur == Integrateur::Euler;
    if (euler)
        std::fprintf(stderr, "Systeme des accelerations non resolu a l'image %ld:\nPositions:", image);
    else
        std::fprintf(stderr, "   Positions:");
    ecritValeurs(positions);
    std::fprintf(stderr, euler ? "\nVitesses:" : "\n   Vitesses:");
    ecritValeurs(vitesses);
    std::fprintf(stderr, "\n");
}

int nombreMasses()
{
    return nMasses;
}

const double* lisPositions()
{
    return positions;
}

const double* lisVitesses()
{
    return vitesses;
}

void imposeEtat(const double* angles, const double* vitessesAngulaires)
{
    for (int i = 0; i < nMasses; ++i)
    {
        positions[i] = angles[i];
        vitesses[i] = vitessesAngulaires[i];
    }
}

double dureePas()
{
    return intervalleTemps;
}

double tempsSimule()
{
    return static_cast<double>(pasDepuisDepart) * intervalleTemps;
}

// Mass k sits at (sum_{i<=k} cos th_i, sum_{i<=k} sin th_i) and moves at
// (-sum_{i<=k} om_i sin th_i, sum_{i<=k} om_i cos th_i); the potential is g times the sum of the
// heights.
Energies calculeEnergies(int masses, double gravite, const double* angles, const double* vitessesAngulaires)
{
    double hauteur = 0.0, vx = 0.0, vy = 0.0;
    Energies e{0.0, 0.0, 0.0};
    for (int i = 0; i < masses; ++i)
    {
        hauteur += std::sin(angles[i]);
        vx -= vitessesAngulaires[i] * std::sin(angles[i]);
        vy += vitessesAngulaires[i] * std::cos(angles[i]);
        e.cinetique += (vx * vx + vy * vy) / 2;
        e.potentielle += gravite * hauteur;
    }
    e.totale = e.cinetique + e.potentielle;
    return e;
}

EtatChaine etatChaine()
{
    return EtatChaine{positions, vitesses, accelerations, systeme, anciennesVitesses, &intervalleTemps};
}
