#pragma once

// The real pendulum, private to the library: masses m_k and rod lengths l_i of their own, viscous
// friction in the joints, linear air drag on the masses and a pivot driven along x and y
// (ParametresChaine). A chain that is not ideal steps by the general kernels here, chosen once by
// prepareChaine through the chain's `pas`, so that the ideal chain's kernels stay as they were.
//
// The model. Rod i (angle th_i from the horizontal, u_i = (cos th_i, sin th_i), n_i its normal
// (-sin th_i, cos th_i)) joins mass i-1 (the pivot p(t) for i = 0) to mass i, which sits at
// r_k = p + sum_{i<=k} l_i u_i and moves at v_k = p' + sum_{i<=k} l_i om_i n_i (lab frame).
// The pivot is a moving frame: in it every mass feels -m_k (g e_y + p''), the inertial force
// adding to gravity. The other forces on the masses: the drag -b_k v_k, the hand's spring on the
// held mass (saisitMasse, m_k times its per-unit-mass pull); and the joints' torques, joint i
// putting -c_i (om_i - om_(i-1)) on rod i and the opposite on rod i-1 (om_(-1) = 0).
//
// The energy balance. E (energiesChaine) changes by the power of the hand, less the dissipated
//     P_D = sum_k b_k |v_k|^2 + sum_i c_i (om_i - om_(i-1))^2,
// plus the drive's, F_s . p', F_s the support's force on the chain. With P = sum_k m_k v_k the
// momentum and F the forces other than the support's (gravity, drag, hand), F_s = P' - F, so that
// by parts
//     W = [p' . P] - integral (p'' . P + p' . F) dt:
// the integrand is a function of the state and the time, which each integrator integrates with
// its own weights as it does the hand's power, with no accelerations needed. W is kept as one
// running sum: each completed step adds its share of the integral and the change of p' . P over
// the step (replieTravailPivot), so that D and W of a step are all that a run continued from it
// needs of the balance.

#include "Chaine.h"

// A stage's powers (W): the hand's (F . v_k), the dissipated (P_D) and the drive's integrand
// -(p'' . P + p' . F).
struct Puissances
{
    double main;
    double dissipation;
    double pivot;
};

// Whether these parameters make the ideal chain (unit masses and rods, no friction, a fixed
// pivot), and whether the real pendulum's values are acceptable (finite; masses and lengths > 0;
// friction and drag >= 0; a moving pivot with a pulsation > 0).
bool parametresIdeaux(const ParametresChaine* p);
bool parametresReelsValides(const ParametresChaine* p);

// Doubles of the block for the real pendulum's values and, when not ideal, its scratch.
long tailleReelle(const ParametresChaine* p);
// Lays them out from `debut` and copies the values (ones and zeros where the pointers are null).
void repartitReelle(Chaine* chaine, const ParametresChaine* p, double* debut);
// The balance back to its starting values at the current state (initMasses, imposeEtat).
void remetBilan(Chaine* chaine);
// After a completed step of a driven chain: W takes the change of p' . P over the step.
void replieTravailPivot(Chaine* chaine);

// The step of a chain that is not ideal, held or not, for its integrator.
FonctionPas choisitPasReel(const Chaine* chaine);

// The pivot at time t: position, velocity and acceleration.
struct Pivot
{
    double x, y;
    double vx, vy;
    double ax, ay;
};
Pivot pivotA(const Chaine* chaine, double t);

// The angular accelerations of a state at time t by the chain's method, and the stage's powers:
// 0, or -1 when the dense system was not solved.
int accelerationsReelles(Chaine* chaine, double t, const double* angles, const double* vitessesAngulaires,
                         double* accelerations, Puissances* puissances);

// The rods' tensions (N) at a state and time t, by the tensions' system (whatever the method);
// angles and vitessesAngulaires must not lie in the general scratch's first 10 arrays.
void tensionsReelles(const Chaine* chaine, double t, const double* angles, const double* vitessesAngulaires,
                     double* tensions);

// The balance's quantities: the hand's work, D and W, each plus h times its power.
void cumuleBilan(Chaine* chaine, double h, const Puissances& p);

// RATTLE on the real pendulum (RattleReel.cpp): the Cartesian state holds the rod vectors
// l_i u_i (m) and their velocities, and its tensions the constraints' multipliers.
IssuePas pasRattleReel(Chaine* chaine, long image);
IssuePas pasRattle4Reel(Chaine* chaine, long image);
// The multipliers of a state (the start of a step), into its `tensions`.
void multiplicateursReels(const Chaine* chaine, const EtatCartesien& etat, double t);
