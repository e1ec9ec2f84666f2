#pragma once

// The chain: N equal point masses on N massless rods of equal length, the first rod hinged at
// a fixed pivot. Its state, its equations of motion and its time integrators, for any N and any
// integrator chosen when the chain is set up. One chain exists at a time; it is sized once by
// prepareChaine, and nothing is allocated after that.
//
// Units: masses and rod lengths are 1, so angles are in rad, angular velocities in rad/s,
// angular accelerations in rad/s^2, and `gravite` (gravity divided by the rod length) in s^-2.
// Angle i is rod i's angle from the horizontal, counter-clockwise, with the vertical axis up;
// rod 0 is hinged at the pivot, rod i joins mass i-1 to mass i.

// Time integrators.
enum class Integrateur
{
    Euler,        // explicit Euler, the angle moving with the velocity from before the step
    QuatreEtapes, // four-stage predictor: Simpson's rule on the velocities, three-point angles
    RK4Classique  // classic fourth-order Runge-Kutta on the angles and velocities together
};

// Everything that the chain's behaviour depends on.
struct ParametresChaine
{
    int masses;                   // N, from 1 to massesMax
    Integrateur integrateur;      //
    double intervalleTemps;       // s, the time step h, > 0
    double seuilVitesse;          // rad/s: a step whose new |omega| passes it is a runaway
    double gravite;               // s^-2, gravity over the rod length
    const double* anglesDepart;   // N angles of the starting state, or nullptr for all 0
    const double* vitessesDepart; // N angular velocities of the starting state, or nullptr for all 0
};

constexpr int massesMax = 100; // the dense solve's cost grows as N^3

// Sizes the chain for these parameters and puts it in its starting state, with no remembered
// previous velocity but the starting ones. Returns 0, or -1 (and changes nothing) when a
// parameter lies outside its range.
int prepareChaine(const ParametresChaine& parametres);

// Puts the chain back to its starting state and restores the time step. The four-stage
// integrator's memory of the previous velocities is left as it is.
void initMasses();

// Result of one step.
enum class Pas
{
    Fait,
    Echec,      // a linear system was not solved; the state is as before the step
    Emballement // an angular velocity passed the threshold
};

// One step of the chosen integrator. `image` counts the steps since the last start (from 1);
// the failure messages name it.
Pas avancePas(long image);

// Writes the state of a step that failed on the standard error stream, in the form of the
// chosen integrator's family (the Euler dump names `image`, the others' steps already did).
void ecritEtatEchec(long image);

// The state: N angles and N angular velocities.
int nombreMasses();
const double* lisPositions();
const double* lisVitesses();
void imposeEtat(const double* angles, const double* vitessesAngulaires);

// s: the duration of one step, and the time simulated since the last initMasses.
double dureePas();
double tempsSimule();

// The equations of motion of the state (angles, vitessesAngulaires), written into the chain's
// augmented matrix (N rows of N + 1 doubles, the right-hand side last).
void calculCoeffs(const double* angles, const double* vitessesAngulaires);

// The angular accelerations of a state, through calculCoeffs and the dense solver. 0, or -1
// when the system was not solved (the solver then wrote its message).
int calculeAccelerations(const double* angles, const double* vitessesAngulaires, double* accelerations);

// The steps themselves, on the chain's state. approxEuler expects the accelerations of the
// current state already solved (the step of avancePas does that) and returns 0, or -1 at the
// first mass that runs away. approxRK4 (four-stage) and approxRK4Classique return 0, 1 after a
// completed step that ran away, or -1 when a system was not solved.
int approxEuler();
int approxRK4(long image);
int approxRK4Classique(long image);

// Mechanical energy of a state of a chain of `masses` unit masses on unit rods, per unit mass
// and squared rod length (s^-2); the potential is zero with every rod horizontal.
struct Energies
{
    double cinetique;
    double potentielle;
    double totale;
};
Energies calculeEnergies(int masses, double gravite, const double* angles, const double* vitessesAngulaires);
