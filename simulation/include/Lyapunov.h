#pragma once

// Lyapunov exponents of a chain's run: the rates, in e-folds per second, at which the step map
// stretches the 2N-dimensional space of its states (angles, angular velocities).
//
// Method: Benettin, Galgani, Giorgilli & Strelcyn, Meccanica 15 (1980) 9-30, and Shimada &
// Nagashima, Prog. Theor. Phys. 61 (1979) 1605-1616. k tangent vectors are carried beside the
// chain and every few steps re-orthonormalised by a QR factorisation (modified Gram-Schmidt);
// the logarithms of R's diagonal, summed and divided by the time elapsed, are the k largest
// exponents. Here a tangent vector v is a copy of the chain started at x + delta v (x the
// chain's state, delta fixed, ParametresLyapunov::ecart) and stepped by the chain's own
// integrator: the vector after the steps is (copy - chain) / delta, a finite difference of the
// step map, and at every QR each copy is put back at delta times its new orthonormal vector (the
// two-trajectory method, generalised to k vectors). The norm is the Euclidean one of the 2N
// coordinates in rad and rad/s: the exponents do not depend on it, only how fast the estimates
// settle does.
//
// What the integrator does to them: these are the exponents of the discrete step map of the
// chain's integrator and time step, divided by h, which converge to the flow's as h -> 0 at the
// integrator's order. For the symplectic RATTLE and its triple jump on an ideal chain the step
// map preserves the symplectic form exactly, so the spectrum comes in pairs lambda_i +
// lambda_(2N+1-i) = 0 at every h, up to the finite difference's error (delta times the map's
// curvature, with the rounding eps |x| / delta: about 1e-8 relative at delta = 1e-8). The
// four-stage scheme remembers the previous step's velocities: its copies keep their own memory
// (which lags the re-imposed state by a step), so its exponents are those of its map on the
// angles and velocities alone, an approximation of order 1 in h. The hand (saisitMasse) acts on
// the chain only: its copies are never held, so the exponents are meaningless while a mass is.
//
// Cost: one chain's step per tangent vector per step, and a QR of k vectors of 2N every
// `intervalle` steps (2N k^2 multiply-adds, and one imposeEtat per copy). The full spectrum is
// allowed up to massesMaxSpectre masses (2N copies of the chain); the largest exponent alone
// (k = 1) for any N.

#include "Chaine.h" // Chaine, IssuePas

// The longest chain whose full spectrum may be asked for: 2 N = 40 exponents, 41 chains stepped.
constexpr int massesMaxSpectre = 20;

// delta's default: 1e-8 in the 2N coordinates' norm (rad, rad/s), near the square root of the
// double's eps, where the finite difference's truncation (delta) and rounding (eps / delta) are
// both far below the estimates' statistical error.
constexpr double ecartLyapunov = 1e-8;

struct ParametresLyapunov
{
    int exposants;             // k: 1 (the largest) up to 2 N (the full spectrum, N <= massesMaxSpectre)
    int intervalle;            // steps between two QR factorisations, >= 1
    double ecart = ecartLyapunov; // delta, > 0
};

// The running estimates and what they are made from, in one block sized by prepareLyapunov.
//   bloc: | etat (2N) | vecteurs (k x 2N) | sommes (k) | exposants (k) | scratch (2N + memory) |
struct SuiviLyapunov
{
    int dimension;       // 2N
    int nombre;          // k
    int intervalle;      // steps between QRs
    double ecart;        // delta
    Chaine* copies;      // k chains, copy j at the chain's state + delta v_j
    double* bloc;        // every array below
    double* etat;        // 2N: the chain's state at the last QR (angles, then velocities)
    double* vecteurs;    // k x 2N: the tangent vectors (copy - chain) / delta, then orthonormal
    double* sommes;      // k: sum of log R_jj since the start
    double* exposants;   // k s^-1: sommes / duree
    long pas;            // steps since the start
    double duree;        // s: the time covered by the QRs done
    double dureePas;     // s: h
};

// Sets the tracking up at the chain's current state and time, the copies continuing its run (its
// parameters, masses, drive and integrator memory). The first vectors are a fixed generic
// orthonormal set. 0, or -1 (nothing allocated) when k or the interval is out of range (k > 2N,
// or k > 1 with N > massesMaxSpectre) or the memory cannot be had. `suivi` is zero-initialised
// or was freed.
int prepareLyapunov(SuiviLyapunov* suivi, const Chaine* chaine, const ParametresLyapunov* parametres);

// Steps the copies once; call it after each avancePas of the chain. Every `intervalle` steps, the
// QR against the chain's new state and the estimates updated. Returns the copies' worst issue
// (Echec or Emballement: the estimates are then no longer meaningful).
IssuePas avanceLyapunov(SuiviLyapunov* suivi, const Chaine* chaine);

// The k running estimates, s^-1, largest first once they have settled (0 before the first QR).
const double* lisExposants(const SuiviLyapunov* suivi);
int nombreExposants(const SuiviLyapunov* suivi);
// s: the time the estimates cover (from the start to the last QR).
double dureeLyapunov(const SuiviLyapunov* suivi);

void libereLyapunov(SuiviLyapunov* suivi);
