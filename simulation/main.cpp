// The simulation module: the chain's state and equations of motion, one time integrator and
// the driver that runs the chain in a window. It is compiled once per program; the build
// chooses the number of masses, the integrator, the slow-down factor and the runaway threshold.

#include "main.h"

#include "AffichageMasses.h"  // initAffichage, afficheFilAngles, verifieEtTemporise, pause, ...
#include "UtilitesMatrices.h" // initResolveur, resoudSys

#include <cmath>  // std::cos, std::sin, std::fabs
#include <cstdio> // std::fprintf

#ifndef FIL_NB_MASSES
#define FIL_NB_MASSES 10 // number of masses, hence of rods
#endif
#ifndef FIL_RK4
#define FIL_RK4 1 // 1: four-stage predictor integrator; 0: explicit Euler
#endif
#ifndef FIL_RALENTI
#define FIL_RALENTI 3.0 // slow-down factor of the animation against the wall clock
#endif
#ifndef FIL_SEUIL_VITESSE
#define FIL_SEUIL_VITESSE 628.3185307179587 // rad/s: the double nearest to 200 pi
#endif

namespace
{
constexpr int N = FIL_NB_MASSES;
constexpr double ralenti = FIL_RALENTI;
constexpr double seuilVitesse = FIL_SEUIL_VITESSE;
static_assert(N >= 1, "the chain has at least one mass");

constexpr double gravite = 98.1;    // s^-2: gravity divided by the rod length
constexpr int largeurFenetre = 500; // pixels
constexpr int hauteurFenetre = 500; // pixels
constexpr int longueurFil = 200;    // pixels, the whole chain

double positions[N];         // rad: angle of rod i from the horizontal, counter-clockwise
double vitesses[N];          // rad/s: angular velocity of rod i
double systeme[N * (N + 1)]; // equations of motion for the angular accelerations, augmented
#if FIL_RK4
double intervalleTemps; // s: the time step, set by initMasses
#else
double accelerations[N]; // rad/s^2: solution of systeme for the current state
#endif

// Results of one step as the driver sees them.
enum class Pas
{
    Fait,
    Echec,      // a linear system was not solved
    Emballement // an angular velocity passed the threshold
};

// States of the driver.
enum class Etat
{
    Reinitialisation,
    PauseDepart,
    Animation,
    Echec,
    Emballement,
    Fin
};

// An angular velocity passed the threshold; a NaN counts too, since nothing sensible can be
// drawn from it.
bool estEmballee(double vitesse)
{
    return !(std::fabs(vitesse) <= seuilVitesse);
}

void initMasses()
{
    for (int i = 0; i < N; ++i)
    {
        positions[i] = 0.0;
        vitesses[i] = 0.0;
    }
#if FIL_RK4
    intervalleTemps = 0.001;
#endif
}

// Lagrange's equations of the chain of N unit masses on rods of unit length, one row per rod i:
//   sum_j (N - max(i, j)) [cos(th_i - th_j) alpha_j + sin(th_i - th_j) om_j^2] = -g (N - i) cos th_i
// (N - max(i, j) counts the masses beyond both rods). The velocity terms go to the right-hand side.
//
// Scratch tables, so that each pair of rods costs one cos and one sin:
//   T[r][c] = cos(th_r - th_c) below the diagonal (r > c), sin(th_c - th_r) above it (r < c);
//   W[i] = om_i^2.
void ecritEquations(const double* angles, const double* vitessesAngulaires)
{
    double t[N * N];
    double w[N];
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

#if FIL_RK4

void calculCoeffs(const double* angles, const double* vitessesAngulaires)
{
    ecritEquations(angles, vitessesAngulaires);
}

// Builds and solves the system of one stage; on failure writes the stage's message after the
// solver's own.
bool resoudEtape(const double* angles, const double* vitessesAngulaires, double* pente, int etape, long image)
{
    static const char* const ordinaux[] = {"1er", "2e", "3e", "4e"};
    calculCoeffs(angles, vitessesAngulaires);
    if (resoudSys(N, systeme, pente) != -1)
        return true;
    std::fprintf(stderr, "Fonction approxRK4: image %ld, le %s systeme n'est pas resolu.\n", image,
                 ordinaux[etape - 1]);
    return false;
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
    static double anciennesVitesses[N]; // om(n-1): the velocities at the start of the last step
    double pentes[4 * N];
    double* k1 = pentes;
    double* k2 = pentes + N;
    double* k3 = pentes + 2 * N;
    double* k4 = pentes + 3 * N;
    double angleEssai[N];
    double vitesseEssai[N];
    double* om = vitesses;
    double* th = positions;
    const double* omAncien = anciennesVitesses;

    if (!resoudEtape(positions, vitesses, k1, 1, image))
        return -1;
    double c = intervalleTemps / 72;
    for (int i = 0; i < N; ++i)
    {
        k1[i] = k1[i] * intervalleTemps;
        vitesseEssai[i] = k1[i] / 2 + om[i];
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape(angleEssai, vitesseEssai, k2, 2, image))
        return -1;
    for (int i = 0; i < N; ++i)
    {
        k2[i] = k2[i] * intervalleTemps;
        vitesseEssai[i] = k1[i] / 4 + om[i] + k2[i] / 4;
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape(angleEssai, vitesseEssai, k3, 3, image))
        return -1;
    c = intervalleTemps / 12;
    for (int i = 0; i < N; ++i)
    {
        k3[i] = k3[i] * intervalleTemps;
        vitesseEssai[i] = om[i] - k2[i] + 2 * k3[i];
        angleEssai[i] = (5 * vitesseEssai[i] + 8 * om[i] - omAncien[i]) * c + th[i];
    }
    if (!resoudEtape(angleEssai, vitesseEssai, k4, 4, image))
        return -1;
    int emballement = 0;
    for (int i = 0; i < N; ++i)
    {
        k4[i] = k4[i] * intervalleTemps;
        th[i] = (8 * om[i] - anciennesVitesses[i]) * c + th[i];
        anciennesVitesses[i] = om[i];
        om[i] = (4 * k3[i] + k1[i] + k4[i]) / 6 + om[i];
        th[i] = 5 * om[i] * c + th[i];
        if (estEmballee(om[i]))
            emballement = 1;
    }
    return emballement;
}

Pas avancePas(long image)
{
    switch (approxRK4(image))
    {
    case -1:
        return Pas::Echec;
    case 1:
        return Pas::Emballement;
    default:
        return Pas::Fait;
    }
}

double dureeSimulee()
{
    return intervalleTemps * 1000.0; // ms
}

// The step's own message already names the image and the stage.
void ecritEtatEchec(long)
{
    std::fprintf(stderr, "   Positions:");
    for (int i = 0; i < N; ++i)
        std::fprintf(stderr, "   %.6Le", static_cast<long double>(positions[i]));
    std::fprintf(stderr, "\n   Vitesses:");
    for (int i = 0; i < N; ++i)
        std::fprintf(stderr, "   %.6Le", static_cast<long double>(vitesses[i]));
    std::fprintf(stderr, "\n");
}

#else // explicit Euler

void calculCoeffs()
{
    ecritEquations(positions, vitesses);
}

// Forward Euler over 1 ms, the angle moving with the velocity from before the step.
// Stops at the first mass that runs away (the later ones are left as they were) and returns -1;
// otherwise 0.
int approxEuler()
{
    for (int i = 0; i < N; ++i)
    {
        positions[i] = vitesses[i] * 0.001 + positions[i];
        vitesses[i] = accelerations[i] * 0.001 + vitesses[i];
        if (estEmballee(vitesses[i]))
            return -1;
    }
    return 0;
}

Pas avancePas(long)
{
    calculCoeffs();
    if (resoudSys(N, systeme, accelerations) == -1)
        return Pas::Echec;
    return approxEuler() == -1 ? Pas::Emballement : Pas::Fait;
}

double dureeSimulee()
{
    return 1.0; // ms
}

void ecritEtatEchec(long image)
{
    std::fprintf(stderr, "Systeme des accelerations non resolu a l'image %ld:\nPositions:", image);
    for (int i = 0; i < N; ++i)
        std::fprintf(stderr, "   %.6Le", static_cast<long double>(positions[i]));
    std::fprintf(stderr, "\nVitesses:");
    for (int i = 0; i < N; ++i)
        std::fprintf(stderr, "   %.6Le", static_cast<long double>(vitesses[i]));
    std::fprintf(stderr, "\n");
}

#endif

// Delete goes back to the start; any other answer ends the program.
Etat apresPauseArret(Etat sinon)
{
    if (AffichageMasses::pause() != 2)
        return sinon;
    reinitAffichage();
    return Etat::Reinitialisation;
}

// Computes one step; when a frame is due, draws it and reads the keyboard.
Etat anime(long* image)
{
    ++*image;
    switch (avancePas(*image))
    {
    case Pas::Echec:
        return Etat::Echec;
    case Pas::Emballement:
        return Etat::Emballement;
    case Pas::Fait:
        break;
    }
    if (verifieEtTemporise(dureeSimulee(), ralenti) == 0)
        return Etat::Animation;
    afficheFilAngles(positions);
    switch (gereEvenements())
    {
    case 1:
        return Etat::Fin;
    case 2:
        reinitAffichage();
        return Etat::Reinitialisation;
    default:
        return Etat::Animation;
    }
}
} // namespace

// The driver's state machine. Every way back to the start goes through reinitAffichage, every
// way out through arretAffichage.
int SDL_main(int, char*[])
{
    initAffichage(largeurFenetre, hauteurFenetre, N, longueurFil);
    initResolveur(4.0, 0.0);
    long image = 0; // steps since the last reset
    int statut = 0;
    Etat etat = Etat::Reinitialisation;
    while (etat != Etat::Fin)
    {
        switch (etat)
        {
        case Etat::Reinitialisation:
            initMasses();
            afficheFilAngles(positions);
            image = 0;
            etat = Etat::PauseDepart;
            break;
        case Etat::PauseDepart:
            switch (AffichageMasses::pause())
            {
            case 0:
                etat = Etat::Animation;
                break;
            case 1:
                etat = Etat::Fin;
                break;
            case -1:
                // The display never opened (its own message says so): waiting would spin.
                statut = 2;
                etat = Etat::Fin;
                break;
            default:
                break; // Delete: the chain is already at rest, keep waiting
            }
            break;
        case Etat::Animation:
            etat = anime(&image);
            break;
        case Etat::Echec:
            ecritEtatEchec(image);
            filEnRouge();
            afficheFilAngles(positions);
            etat = apresPauseArret(Etat::Fin);
            statut = etat == Etat::Fin ? 1 : 0;
            break;
        case Etat::Emballement:
            etat = apresPauseArret(Etat::Fin);
            break;
        case Etat::Fin:
            break;
        }
    }
    arretAffichage();
    return statut;
}
