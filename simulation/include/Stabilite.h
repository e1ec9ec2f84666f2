#pragma once

// Whether an integrator and a time step hold a chain: how fast the step lets the chain's fastest
// mode grow. Near rest, a chain of N masses is N coupled oscillators, the fastest of angular
// frequency close to sqrt(4 N g) (the tension at the pivot, N g, over unit masses and rods; within
// 1 % of the exact one from 1000 masses up, above it below). Each integrator applied to the
// oscillator theta'' = -omega^2 theta multiplies its amplitude, once the start has died out, by
// the spectral radius of its one-step matrix, a function of omega h alone: above 1 the step adds
// to any rounding noise in that mode a little at every step, until it runs away.
//
//   Euler       sqrt(1 + (omega h)^2) > 1 at every step
//   four-stage  about 1 + 0.015 (omega h)^4, its remembered velocities giving a root above 1
//   rk4         below 1 up to omega h = 2 sqrt(2) (it damps), above 1 beyond
//   rattle      exactly 1 up to omega h = 2 (Stormer-Verlet on the oscillator); beyond, the
//               library takes the step in 2, 4 ... parts that each stay under it: 1 again
//   rattle4     the same with about omega h = 1.57 (three Verlet steps of 1.35, -1.70, 1.35 h)

#include "Chaine.h" // Integrateur

// s^-1: the angular frequency of the fastest mode of a chain of `masses` near rest, sqrt(4 N g).
double modeLePlusRapide(int masses, double gravite);

// The natural logarithm of the spectral radius of one step of the integrator on
// theta'' = -omega^2 theta, for z = omega h: by how much the step lets that mode grow, in
// e-folds per step (0: it neither grows nor decays).
double croissanceParPas(Integrateur integrateur, double z);

// The e-folds by which the fastest mode of a chain of `masses` grows over `duree` seconds of steps
// of h: zero or below when the integrator holds it, a few for a slow drift, hundreds for a runaway.
double croissanceSur(Integrateur integrateur, int masses, double gravite, double h, double duree);
