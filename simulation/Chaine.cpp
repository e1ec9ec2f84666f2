// The chain's state, its equations of motion and its three time integrators.

#include "Chaine.h"

#include "EtatChaine.h"       // the arrays lent to the white-box tests
#include "UtilitesMatrices.h" // resoudSys

#include <cmath>  // std::cos, std::sin, std::fabs, std::isfinite
#include <cstddef> // std::size_t
#include <cstdio>  // std::fprintf
#include <new>    // std::nothrow

namespace
{
ParametresChaine reglages; // the chain's parameters; the start pointers are not kept
int N = 0;                 // number of masses, hence of rods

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
double* pentes = nullptr;            // 4 N: a step's stage accelerations, then increments
double* angleEssai = nullptr;        // N: a stage's trial state
double* vitesseEssai = nullptr;      // N
double* tables = nullptr;            // N x N: cos and sin of the angle differences
double* carres = nullptr;            // N: squared angular velocities
double intervalleTemps = 0.0;        // s: the time step, restored by initMasses
long pasDepuisDepart = 0;            // steps completed since the last initMasses

// An angular velocity passed the threshold; a NaN counts too, since nothing sensible can be
// drawn from it.
bool estEmballee(double vitesse)
{
    return !(std::fabs(vitesse) <= reglages.seuilVitesse);
}

bool parametresValides(const ParametresChaine& p)
{
    const bool integrateurConnu = p.integrateur == Integrateur::Euler || p.integrateur == Integrateur::QuatreEtapes ||
                                  p.integrateur == Integrateur::RK4Classique;
    return p.masses >= 1 && p.masses <= massesMax && integrateurConnu && p.intervalleTemps > 0.0 &&
           std::isfinite(p.intervalleTemps) && p.seuilVitesse > 0.0 && std::isfinite(p.gravite);
}

// Lays the arrays out in the block: 14 N + 2 N^2 doubles in all (tailleBloc).
void repartitBloc(double* debut)
{
    double* suite = debut;
    const auto prend = [&suite](long taille) {
        double* tableau = suite;
        suite += taille;
        return tableau;
    };
    positions = prend(N);
    vitesses = prend(N);
    accelerations = prend(N);
    systeme = prend(static_cast<long>(N) * (N + 1));
    anglesDepart = prend(N);
    vitessesDepart = prend(N);
    anciennesVitesses = prend(N);
    pentes = prend(4 * N);
    angleEssai = prend(N);
    vitesseEssai = prend(N);
    tables = prend(static_cast<long>(N) * N);
    carres = prend(N);
}

long tailleBloc(int masses)
{
    return 14L * masses + 2L * masses * masses;
}

// Lagrange's equations of the chain of N unit masses on rods of unit length, one row per rod i:
//   sum_j (N - max(i, j)) [cos(th_i - th_j) alpha_j + sin(th_i - th_j) om_j^2] = -g (N - i) cos th_i
// (N - max(i, j) counts the masses beyond both rods). The velocity terms go to the right-hand side.
//
// Scratch tables, so that each pair of rods costs one cos and one sin:
//   T[r][c] = cos(th_r - th_c) below the diagonal (r > c), sin(th_c - th_r) above it (r < c);
//   W[i] = om_i^2.
void remplitTables(const double* angles, const double* vitessesAngulaires)
{
    double* t = tables;
    for (int i = 0; i < N; ++i)
    {
        for (int j = 0; j < i; ++j)
        {
            const double d = angles[i] - angles[j];
            t[i * N + j] = std::cos(d);
            t[j * N + i] = std::sin(d);
        }
        carres[i] = vitessesAngulaires[i] * vitessesAngulaires[i];
    }
}

void ecritLignes(const double* angles)
{
    const double* t = tables;
    const double* w = carres;
    for (int i = 0; i < N; ++i)
    {
        const int k = N - i; // masses from mass i to the free end
        double* ligne = &systeme[i * (N + 1)];
        const double g = k * (-reglages.gravite);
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

// Solves the system of one stage; on failure writes the stage's message after the solver's own.
bool resoudEtape(const char* fonction, const double* angles, const double* vitessesAngulaires, double* pente,
                 int etape, long image)
{
    static const char* const ordinaux[] = {"1er", "2e", "3e", "4e"};
    if (calculeAccelerations(angles, vitessesAngulaires, pente) != -1)
        return true;
    std::fprintf(stderr, "Fonction %s: image %ld, le %s systeme n'est pas resolu.\n", fonction, image,
                 ordinaux[etape - 1]);
    return false;
}

// The family's step, with the driver's view of its result.
Pas pasEuler()
{
    if (calculeAccelerations(positions, vitesses, accelerations) == -1)
        return Pas::Echec;
    return approxEuler() == -1 ? Pas::Emballement : Pas::Fait;
}

Pas pasEnQuatreEtapes(int resultat)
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

void ecritValeurs(const double* valeurs)
{
    for (int i = 0; i < N; ++i)
        std::fprintf(stderr, "   %.6Le", static_cast<long double>(valeurs[i]));
}
} // namespace

int prepareChaine(const ParametresChaine& parametres)
{
    if (!parametresValides(parametres))
        return -1;
    // A chain set up again with no more masses keeps its block, hence the arrays' addresses.
    const long taille = tailleBloc(parametres.masses);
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
    N = parametres.masses;
    repartitBloc(bloc);
    for (int i = 0; i < N; ++i)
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
    for (int i = 0; i < N; ++i)
    {
        positions[i] = anglesDepart[i];
        vitesses[i] = vitessesDepart[i];
    }
    intervalleTemps = reglages.intervalleTemps;
    pasDepuisDepart = 0;
}

void calculCoeffs(const double* angles, const double* vitessesAngulaires)
{
    remplitTables(angles, vitessesAngulaires);
    ecritLignes(angles);
}

// The one place where the accelerations of a state are evaluated.
int calculeAccelerations(const double* angles, const double* vitessesAngulaires, double* resultat)
{
    calculCoeffs(angles, vitessesAngulaires);
    return resoudSys(N, systeme, resultat) == -1 ? -1 : 0;
}

// Forward Euler over one step, the angle moving with the velocity from before the step.
// Stops at the first mass that runs away (the later ones are left as they were) and returns -1;
// otherwise 0.
int approxEuler()
{
    for (int i = 0; i < N; ++i)
    {
        positions[i] = vitesses[i] * intervalleTemps + positions[i];
        vitesses[i] = accelerations[i] * intervalleTemps + vitesses[i];
        if (estEmballee(vitesses[i]))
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
int approxRK4(long image)
{
    double* k1 = pentes;
    double* k2 = pentes + N;
    double* k3 = pentes + 2 * N;
    double* k4 = pentes + 3 * N;
    double* om = vitesses;
    double* th = positions;
    const double* omAncien = anciennesVitesses;
    const double h = intervalleTemps;

    if (!resoudEtape("approxRK4", positions, vitesses, k1, 1, image))
        return -1;
    double c = h / 72;
    for (int i = 0; i < N; ++i)
    {
        k1[i] = k1[i] * h;
        vitesseEssai[i] = k1[i] / 2 + om[i];
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape("approxRK4", angleEssai, vitesseEssai, k2, 2, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        k2[i] = k2[i] * h;
        vitesseEssai[i] = k1[i] / 4 + om[i] + k2[i] / 4;
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape("approxRK4", angleEssai, vitesseEssai, k3, 3, image))
        return -1;
    c = h / 12;
    for (int i = 0; i < N; ++i)
    {
        k3[i] = k3[i] * h;
        vitesseEssai[i] = om[i] - k2[i] + 2 * k3[i];
        angleEssai[i] = (5 * vitesseEssai[i] + 8 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape("approxRK4", angleEssai, vitesseEssai, k4, 4, image))
        return -1;
    int emballement = 0;
    for (int i = 0; i < N; ++i)
    {
        k4[i] = k4[i] * h;
        th[i] = (8 * om[i] - anciennesVitesses[i]) * c + th[i];
        anciennesVitesses[i] = om[i];
        om[i] = (4 * k3[i] + k1[i] + k4[i]) / 6 + om[i];
        th[i] = 5 * om[i] * c + th[i];
        if (estEmballee(om[i]))
            emballement = 1;
    }
    return emballement;
}

// Classic fourth-order Runge-Kutta on y = (th, om), y' = (om, alpha(th, om)); see Hairer,
// Norsett & Wanner, Solving Ordinary Differential Equations I, section II.1, table 1.2.
// With a1..a4 the stage accelerations, the angle slopes are om, om + h/2 a1, om + h/2 a2 and
// om + h a3, so that the angles advance by h om + h^2/6 (a1 + a2 + a3).
// Same results and failures as approxRK4.
int approxRK4Classique(long image)
{
    double* a1 = pentes;
    double* a2 = pentes + N;
    double* a3 = pentes + 2 * N;
    double* a4 = pentes + 3 * N;
    const double h = intervalleTemps;
    const double* th = positions;
    const double* om = vitesses;

    if (!resoudEtape("approxRK4Classique", th, om, a1, 1, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * om[i];
        vitesseEssai[i] = om[i] + h / 2 * a1[i];
    }
    if (!resoudEtape("approxRK4Classique", angleEssai, vitesseEssai, a2, 2, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * (om[i] + h / 2 * a1[i]);
        vitesseEssai[i] = om[i] + h / 2 * a2[i];
    }
    if (!resoudEtape("approxRK4Classique", angleEssai, vitesseEssai, a3, 3, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h * (om[i] + h / 2 * a2[i]);
        vitesseEssai[i] = om[i] + h * a3[i];
    }
    if (!resoudEtape("approxRK4Classique", angleEssai, vitesseEssai, a4, 4, image))
        return -1;
    int emballement = 0;
    for (int i = 0; i < N; ++i)
    {
        positions[i] = th[i] + h * om[i] + h * h / 6 * (a1[i] + a2[i] + a3[i]);
        vitesses[i] = om[i] + h / 6 * (a1[i] + 2 * a2[i] + 2 * a3[i] + a4[i]);
        if (estEmballee(vitesses[i]))
            emballement = 1;
    }
    return emballement;
}

Pas avancePas(long image)
{
    Pas pas = Pas::Fait;
    switch (reglages.integrateur)
    {
    case Integrateur::Euler:
        pas = pasEuler();
        break;
    case Integrateur::QuatreEtapes:
        pas = pasEnQuatreEtapes(approxRK4(image));
        break;
    case Integrateur::RK4Classique:
        pas = pasEnQuatreEtapes(approxRK4Classique(image));
        break;
    }
    if (pas != Pas::Echec)
        ++pasDepuisDepart;
    return pas;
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
    return N;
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
    for (int i = 0; i < N; ++i)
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
