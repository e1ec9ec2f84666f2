#pragma once

// The chain: N point masses on N massless rods, the first rod hinged at a pivot: the ideal chain
// of equal masses on rods of equal length at a fixed pivot, or a real pendulum of masses and
// lengths of its own, with friction, drag and a driven pivot (ParametresChaine). Its state, its equations of motion and its time integrators, for any N and any
// integrator chosen when the chain is set up.
//
// A chain is a value that its owner keeps (a program keeps its one chain in a module variable
// and lends it by pointer, as it lends any array); every function below takes the chain it works
// on. Any number of chains coexist and nothing is shared between them, the library keeps no
// state of its own. A chain is sized once by prepareChaine, and nothing is allocated after that
// until libereChaine.
//
// Units of the ideal chain (a real pendulum's are SI: kg, m, J): masses and rod lengths are 1, so angles are in rad, angular velocities in rad/s,
// angular accelerations in rad/s^2, and `gravite` (gravity divided by the rod length) in s^-2.
// Angle i is rod i's angle from the horizontal, counter-clockwise, with the vertical axis up;
// rod 0 is hinged at the pivot, rod i joins mass i-1 to mass i.

// Time integrators, one per row of integrateurs.def (their table, Integrateurs.h):
//   Euler         explicit Euler, the angle moving with the velocity from before the step
//   QuatreEtapes  four-stage predictor: Simpson's rule on the velocities, three-point angles
//   RK4Classique  classic fourth-order Runge-Kutta on the angles and velocities together
//   Rattle        RATTLE on the masses' Cartesian positions and velocities, the rods as
//                 constraints: symplectic and time-reversible, of order 2 (Rattle.h)
//   Rattle4       three RATTLE steps composed in Yoshida's triple jump: symplectic, of order 4
enum class Integrateur
{
#define FIL_INTEGRATEUR(enumere, ...) enumere,
#include "integrateurs.def"
#undef FIL_INTEGRATEUR
};

// How the angular accelerations of a state are computed (calculeAccelerations, and the steps of
// Euler, the four-stage scheme and classic RK4). Both solve the same equations of motion; they
// differ in cost and in rounding.
enum class MethodeAccelerations
{
    Dense,   // the N x N system of Lagrange's equations, by Gaussian elimination (resoudSys): N^3
    Lineaire // through the rods' tensions, a tridiagonal system (AccelerationsLineaires.h): N
};

// Which sine and cosine the equations of motion take. A trajectory is chaotic: a difference in
// the last bit of one cosine soon shows in every digit, so the arithmetic is part of a run's
// definition.
enum class Arithmetique
{
    Fil,         // fil's own (ArithmetiqueFil.h): the same bits on every machine and in the browser
    Bibliotheque, // the C library's cos and sin, as the eight programs were built on; their last
                  // bits differ from one C library, and one processor, to the next
    // The C library's, as Bibliotheque, each call counted in ParametresChaine::compteTrigonometrie
    // (the test of the equations' cost). Its kernels are compiled for any N, apart from the
    // others: a chain of another arithmetic steps exactly as if it did not exist.
    BibliothequeComptee
};

// The calls of cos and sin of a chain of the counted arithmetic, since its owner last cleared them.
struct CompteTrigonometrie
{
    long cosinus;
    long sinus;
};

// The dense solver a chain calls, with resoudSys's contract: solves the taille x (taille + 1)
// augmented matrix into inconnues and returns 0, or -1 (after its message) when it cannot.
using Resolveur = int (*)(int taille, double* matrice, double* inconnues);

// The pivot's drive: the pivot at (A_x cos(Omega t + phi_x), A_y cos(Omega t + phi_y)) about its
// rest point, the origin, t being tempsSimule. All zero: a fixed pivot.
struct MouvementPivot
{
    double amplitudeX, amplitudeY; // m
    double pulsation;              // rad/s, Omega; > 0 when an amplitude is not zero
    double phaseX, phaseY;         // rad
};

// Everything that the chain's behaviour depends on.
struct ParametresChaine
{
    int masses;                   // N, from 1 to massesMax (massesMaxDense for the dense method)
    Integrateur integrateur;      //
    double intervalleTemps;       // s, the time step h, > 0
    double seuilVitesse;          // rad/s: a step whose new |omega| passes it is a runaway
    double gravite;               // s^-2, gravity over the rod length
    const double* anglesDepart;   // N angles of the starting state, or nullptr for all 0
    const double* vitessesDepart; // N angular velocities of the starting state, or nullptr for all 0
    MethodeAccelerations methode = MethodeAccelerations::Dense;
    // The dense method's solver; nullptr is the library's elimination (resoudSys's) with the zero
    // test below. A test gives one chain a solver that fails on cue while another chain in the
    // same process solves for real.
    Resolveur resolveur = nullptr;
    // The library's solve's zero test: a pivot v counts as zero when |v| < 10^-toleranceResolveur
    // (the decimal exponent of initResolveur, which a chain of its own tolerance never reads).
    double toleranceResolveur = 4.0;
    // A run that continues another: the integrator's memory at the start, laid out as lisMemoire
    // writes it (nullptr: none but the starting angles and velocities, as a fresh start has), and
    // the steps that the other run had simulated, from which tempsSimule counts on.
    const double* memoireDepart = nullptr;
    long pasDepart = 0;
    // The sine and cosine of the dense equations and of the hand's pull. Everything else of the
    // library (the tensions' method, RATTLE, the drag, the energies) always takes fil's own.
    Arithmetique arithmetique = Arithmetique::Fil;
    // Where the counted arithmetic counts (Arithmetique::BibliothequeComptee), nullptr otherwise.
    CompteTrigonometrie* compteTrigonometrie = nullptr;
    // A real pendulum: masses, rod lengths, friction, drag and a driven pivot, copied by
    // prepareChaine (the pointers are not kept). nullptr and zeros are the ideal chain's unit
    // masses and rods, with no friction and a fixed pivot: then `gravite` is gravity over the rod
    // length, and with any of these it is gravity in m/s^2, lengths being in m (the same number
    // for unit rods). A chain that is not ideal steps by the general equations (ChaineReelle.h),
    // always with fil's own sine and cosine; an ideal one by the same kernels as before.
    const double* valeursMasses = nullptr;            // N kg: mass i; nullptr: every mass 1
    const double* longueurs = nullptr;                // N m: rod i's length; nullptr: every rod 1
    const double* frottementsArticulations = nullptr; // N N m s: joint i's viscous coefficient; nullptr: none
    const double* trainees = nullptr;                 // N kg/s: mass i's linear air drag; nullptr: none
    MouvementPivot pivot = {};                        // the drive; all zero: a fixed pivot
    // J: the energy balance's D and W at the start (energieDissipee, travailPivot), from which a
    // run that continues another counts on, as the other run would have.
    double dissipeeDepart = 0.0;
    double travailPivotDepart = 0.0;
};

// The longest chains. Every integrator's step costs a time linear in N with the linear method
// (RATTLE with no method at all): at 10000 masses about 0.7 ms a four-stage or RK4 step and
// 0.1 ms a RATTLE step (docs/performance.md), and the block of 100000 masses takes about 40 MB.
// The dense method takes 13 ms at 200 masses, with a system of 320 kB, and its cost grows as N^3.
constexpr int massesMax = 100000;
constexpr int massesMaxDense = 200;

// Result of one step.
enum class IssuePas
{
    Fait,
    Echec,      // a linear system was not solved; the state is as before the step
    Emballement // an angular velocity passed the threshold
};

// RATTLE's state (Rattle.h): rod i as the vector from mass i-1 (the pivot for i = 0) to mass i,
// and that vector's velocity. Each array has one guard entry before index 0 and one after
// index N - 1, always 0, so that a rod's neighbours can be read without a test.
struct EtatCartesien
{
    double* x;        // N: the rod's vector, horizontal component (the rod's length, 1, times cos theta)
    double* y;        // N: vertical component, upwards (sin theta)
    double* vx;       // N s^-1: its velocity (-omega sin theta)
    double* vy;       // N s^-1: (omega cos theta)
    double* tensions; // N s^-2: the rods' tensions at the end of the last step, the next step's first guess
};

struct Chaine;
using FonctionPas = IssuePas (*)(Chaine* chaine, long image);

// The hand (saisitMasse): a stiff, critically damped spring that pulls one mass toward a point,
// computed inside every step while it is on, so that the rods stay rigid (or held as
// constraints) and the integrator stays the chain's own. Plain values that the held step reads.
struct RessortMain
{
    bool posee;           // a mass is held: the chain's step is the held variant of its integrator
    int masse;            // the held mass, 0-based
    double x;             // the point, in rod lengths from the pivot
    double y;             // (upwards)
    double raideur;       // s^-2: K, the spring's stiffness per unit mass
    double amortissement; // s^-1: C = 2 sqrt(K), critical damping for a unit mass
    double travail;       // s^-2: the work done by the hand since the last initMasses or imposeEtat
};

// One chain. Its arrays all lie in one block, sized by prepareChaine for the chain's N, method and
// integrator; a chain set up again that needs no more room (no more masses, and RATTLE only if it
// had it) keeps the block, hence the arrays' addresses. Its owner reads it through the functions
// below; the fields are laid out here so that a chain can be
// a plain variable (zero-initialised: not set up) and so that the white-box tests can reach the
// arrays. Nothing outside this library writes them.
//
//   bloc: | positions | vitesses | accelerations | anglesDepart | vitessesDepart |
//         | anciennesVitesses | pentes (4 N) | angleEssai | vitesseEssai |
//         | dense: systeme (N x (N + 1)), tables (N x N), carres | linear: its scratch |
//         | RATTLE only: its states, turns and scratch (Rattle.h) |
struct Chaine
{
    ParametresChaine reglages; // as set up; the start pointers are not kept (nullptr)
    int nMasses;               // N: masses, hence rods
    double* bloc;              // every array below
    long capacite;             // doubles in the block
    double* positions;         // N rad: angle of rod i from the horizontal, counter-clockwise
    double* vitesses;          // N rad/s: angular velocity of rod i
    double* accelerations;     // N rad/s^2: solution of systeme, for the Euler step
    double* systeme;           // N x (N + 1): equations of motion, augmented (dense method only)
    double* anglesDepart;      // N rad: the starting state
    double* vitessesDepart;    // N rad/s
    double* anciennesVitesses; // N rad/s: om(n-1), velocities at the start of the last four-stage step
    double* pentes;            // 4 N: a step's stage accelerations, then increments (N > 20)
    double* angleEssai;        // N: a stage's trial state (N > 20)
    double* vitesseEssai;      // N
    double* tables;            // N x N: cos and sin of the angle differences (dense, N > 20)
    double* carres;            // N: squared angular velocities (dense, N > 20)
    double* brouillonLineaire; // the linear method's scratch (AccelerationsLineaires.h)
    double intervalleTemps;    // s: the time step, restored by initMasses
    long pasDepuisDepart;      // steps completed since the last initMasses
    long pasDepart;            // steps simulated before the start (a continued run), 0 otherwise
    FonctionPas pas;           // the step for this chain's integrator and N, chosen once
    double seuilNul;           // the library's solve's zero test, 10^-toleranceResolveur, worked out once
    // RATTLE only (null otherwise): the state that its steps advance, the whole turns of each
    // rod (its angle is atan2(y, x) + 2 pi tours), and the block's scratch of Rattle.cpp.
    EtatCartesien cartesien;
    double* tours;
    double* brouillonRattle;
    // RATTLE: the angles in `positions` lag the Cartesian state, which the steps advance without
    // any trigonometry; lisPositions reads them off it when asked. A cache, hence mutable.
    mutable bool anglesEnRetard;
    // The hand (saisitMasse): off in a chain just set up, and in every chain nobody holds.
    RessortMain ressortMain;
    // The real pendulum's values, copied from the parameters into the block: always valid (ones
    // and zeros for the ideal chain). Joint i joins rod i - 1 (the support for i = 0) to rod i.
    double* valeursMasses; // N kg
    double* longueurs;     // N m
    double* frottements;   // N N m s: the joints' viscous coefficients
    double* trainees;      // N kg/s: the masses' linear drag
    double* brouillonReel; // the general steps' scratch (ChaineReelle.h), null for the ideal chain
    bool ideale;           // chaineIdeale: the steps are the ideal chain's own
    // The energy balance (ChaineReelle.h), from its starting values at the last initMasses or
    // imposeEtat: D, and the drive's work W, each step adding its integral's part and the change
    // of v_p . P over the step (P the momentum).
    double dissipation;    // J: D
    double travailPivot;   // J: W
    double impulsionPivot; // J: v_p . P at the end of the last step
};

// Sizes the chain for these parameters and puts it in its starting state, with no remembered
// previous velocity but the starting ones (or the memory of memoireDepart). Returns 0, or -1 (and changes nothing) when a
// parameter lies outside its range or the memory cannot be had. `chaine` is either
// zero-initialised or a chain set up before.
int prepareChaine(Chaine* chaine, const ParametresChaine* parametres);

// Gives the chain's memory back; the chain is then as if zero-initialised.
void libereChaine(Chaine* chaine);

// Puts the chain back to its starting state and restores the time step. The four-stage
// integrator's memory of the previous velocities is left as it is.
void initMasses(Chaine* chaine);

// One step of the chosen integrator. `image` counts the steps since the last start (from 1);
// the failure messages name it. Inline: the caller reaches the chosen step in one indirect call.
inline IssuePas avancePas(Chaine* chaine, long image)
{
    return chaine->pas(chaine, image);
}

// Writes the state of a step that failed on the standard error stream, in the form of the
// chosen integrator's family (the Euler dump names `image`, the others' steps already did).
void ecritEtatEchec(const Chaine* chaine, long image);

// The state: N angles and N angular velocities. For the RATTLE integrators the angles are read
// off the masses' positions (atan2 and the rod's whole turns, so that an angle runs on past pi
// as the others' do) and the angular velocities off their velocities.
int nombreMasses(const Chaine* chaine);
const double* lisPositions(const Chaine* chaine);
const double* lisVitesses(const Chaine* chaine);
void imposeEtat(Chaine* chaine, const double* angles, const double* vitessesAngulaires);

// The integrator's memory beyond the angles and angular velocities, which a run continued from a
// file needs to go on bit for bit (ParametresChaine::memoireDepart): the four-stage scheme's
// previous velocities, om(n-1) (N doubles), or RATTLE's Cartesian state, rod vectors x, then y,
// their velocities vx, then vy, and the tensions (5 N doubles). Euler and classic RK4 have none.
// Its groups of N doubles are the CSV columns of the integrator's row (Integrateurs.h).
// memoireIntegrateur returns the number of doubles, lisMemoire writes them in that order.
int memoireIntegrateur(Integrateur integrateur, int masses);
void lisMemoire(const Chaine* chaine, double* memoire);

// s: the duration of one step, and the simulated time: since the last initMasses, plus the steps
// of the run that this one continues (ParametresChaine::pasDepart).
double dureePas(const Chaine* chaine);
double tempsSimule(const Chaine* chaine);

// The equations of motion of the state (angles, vitessesAngulaires), written into the chain's
// augmented matrix (N rows of N + 1 doubles, the right-hand side last). Dense method only: a
// chain set up for the linear method has no matrix.
void calculCoeffs(Chaine* chaine, const double* angles, const double* vitessesAngulaires);

// The angular accelerations of a state, by the chain's method: calculCoeffs and the dense
// solver, or the tensions' tridiagonal system. 0, or -1 when the dense system was not solved
// (the solver then wrote its message); the linear method always succeeds. A real pendulum's are
// those of the general equations at tempsSimule, the hand's pull included while a mass is held.
int calculeAccelerations(Chaine* chaine, const double* angles, const double* vitessesAngulaires,
                         double* accelerations);

// The eight programs' steps themselves, on the chain's state. approxEuler expects the
// accelerations of the current state already solved (the step of avancePas does that) and
// returns 0, or -1 at the first mass that runs away. approxRK4 (the four-stage scheme, named as
// its failure messages name it) returns 0, 1 after a completed step that ran away, or -1 when a
// system was not solved.
int approxEuler(Chaine* chaine);
int approxRK4(Chaine* chaine, long image);

// The hand: mass `masse` (0-based) pulled toward the point (x, y) (rod lengths, y up, pivot at the
// origin) by a spring inside every step until lacheMasse. The force on the mass is
//     F = -K (r - c) - C v,   C = 2 sqrt(K)   (critically damped for a unit mass)
// with r and v the mass's position and velocity and c the point, and sqrt(K) = min(40, 0.2 / h)
// s^-1 for the chain's step h: the mass follows the point within about 0.2 s (more at steps
// above 5 ms, where the spring softens), and every integrator holds the spring at any step
// (Chaine.cpp, saisitMasse). Each integrator takes the force in its own equations at each of its
// stages, and integrates the work done alongside with its own weights; while a mass is held the
// chain steps with a variant of its step (the chain's `pas` changes), and on release with the
// plain one again, so that a chain nobody holds steps exactly as before. A mass outside
// [0, N - 1] or a point that is not finite is ignored (nothing changes). On a real pendulum the
// point is in m from the pivot's rest point (the lab frame), the force is the held mass's m_k
// times the above (it follows the point alike whatever its mass) and travailMain is in J; the
// general steps take it in every stage, as their other forces. initMasses and
// imposeEtat leave the hand on; prepareChaine takes it off. The energy of calculeEnergies then
// follows E(t) = E(0) + travailMain within the integrator's own error: the hand adds no energy of
// its own. RATTLE's steps are no longer symplectic while a mass is held (the damping depends on
// the velocity), but keep their order; the four-stage scheme, whose angles lean on the previous
// step's velocities, converges at order 2 while the point jumps from step to step.
void saisitMasse(Chaine* chaine, int masse, double x, double y);
void deplaceMain(Chaine* chaine, double x, double y); // the point moves (the mouse moved)
void lacheMasse(Chaine* chaine);
bool mainPosee(const Chaine* chaine); // a mass is held
// The work done on the chain by the hand since the last initMasses (or imposeEtat), in the units of
// calculeEnergies (per unit mass and squared rod length, s^-2).
double travailMain(const Chaine* chaine);

// Mechanical energy of a state of a chain of `masses` unit masses on unit rods, per unit mass
// and squared rod length (s^-2); the potential is zero with every rod horizontal.
struct Energies
{
    double cinetique;
    double potentielle;
    double totale;
};
Energies calculeEnergies(int masses, double gravite, const double* angles, const double* vitessesAngulaires);

// The real pendulum (ParametresChaine's masses, lengths, friction, drag and drive).
// chaineIdeale: unit masses and rods, no friction or drag, a fixed pivot (the steps are the ideal
// chain's own kernels, bit for bit). lisLongueurs and lisValeursMasses: N values, always valid.
bool chaineIdeale(const Chaine* chaine);
const double* lisLongueurs(const Chaine* chaine);     // N m
const double* lisValeursMasses(const Chaine* chaine); // N kg
// m: where the pivot is at tempsSimule (the origin for a fixed pivot).
void positionPivot(const Chaine* chaine, double* x, double* y);
// The lab-frame energy of the chain's state: kinetic with the pivot's velocity, potential with the
// masses' heights, zero with every rod horizontal and the pivot at its rest point; J (the numbers
// of calculeEnergies for the ideal chain).
Energies energiesChaine(const Chaine* chaine);
// J, since the last initMasses or imposeEtat, from ParametresChaine's dissipeeDepart and
// travailPivotDepart: the energy that the joints' friction and the drag have taken (D, growing),
// and the work that the drive has done on the chain (W). Each integrator integrates them
// alongside the state with its own weights, so that
//     E + D - W - travailMain
// stays at its start within the integrator's own error (D and W stay at their starting values
// for the ideal chain). A run continued from a state and these two values of another at some
// step gives that run's values at every later step, bit for bit, when its state and memory are
// that run's too.
double energieDissipee(const Chaine* chaine);
double travailPivot(const Chaine* chaine);
