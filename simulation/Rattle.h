#pragma once

// RATTLE for the chain: the masses' Cartesian positions and velocities advanced by the
// symplectic, time-reversible scheme of Andersen (1983) with the rods as holonomic constraints,
// and its fourth-order composition. Private to the library: Chaine.cpp lays the arrays out and
// reaches the steps, state and memory through operationsRattle and operationsRattle4
// (OperationsIntegrateur.h); the rest of the program sees angles and angular velocities (Chaine.h).
//
// The state is held rod by rod, as rod vectors d_i = r_i - r_(i-1) (r_(-1) the pivot) and their
// velocities w_i = d_i', rather than as the masses' positions r_i: the map between the two is
// linear and RATTLE commutes with linear changes of variables, so the steps are RATTLE's on the
// positions, but a rod's length is then the norm of a vector of length 1 rather than the
// difference of two positions as large as N, which keeps it to the last bits at any N.
//
// Block of a RATTLE chain (doubles; each state array is N + 2 long, its guards at both ends):
//   | states: 4 for Rattle4, 3 for Rattle (5 arrays each) | start state (5 arrays) |
//   | tours | toursDepart | 2 scalars | scratch (9 arrays of N + 2) |      (Rattle.cpp, zonesDe)

#include "Chaine.h"

// The largest 2 sqrt(T) h, T a rod's tension, at which a RATTLE step holds that rod's oscillation
// (Stormer-Verlet's bound omega h < 2), and the triple jump's (about 1.57). A step past it is
// taken in 2, 4 ... parts (Rattle.cpp); Stabilite.cpp counts with the same bounds.
constexpr double stabiliteRattle = 2.0;
constexpr double stabiliteRattle4 = 1.57;
// The most parts of one step: a power of two.
constexpr int subdivisionsMax = 1024;
// 2^(1/3), correctly rounded, for Yoshida's triple jump: written out rather than asked of the C
// library's cbrt, which rounds it one ulp up on some machines.
constexpr double racineCubiqueDeux = 0x1.428a2f98d728bp+0;

// Doubles of the block that a RATTLE chain of n masses needs beyond the common arrays.
long tailleRattle(Integrateur integrateur, int n);

// Lays the RATTLE arrays out from `debut` (tailleRattle doubles), guards zeroed.
void repartitRattle(Chaine* chaine, double* debut);

// The chain's start state from its starting angles and velocities (anglesDepart,
// vitessesDepart), or from a continued run's memory (memoireIntegrateur's layout) when given.
void prepareDepartRattle(Chaine* chaine, const double* memoire);

// Back to the start state (initMasses).
void reprendDepartRattle(Chaine* chaine);

// The Cartesian state of these angles and angular velocities (imposeEtat); the tensions become
// those of the state, each rod's whole turns those of its angle.
void imposeEtatRattle(Chaine* chaine, const double* angles, const double* vitessesAngulaires);

// Writes the angles read off the rod vectors into chaine->positions.
void lisAnglesRattle(const Chaine* chaine);

// One step of Integrateur::Rattle or Integrateur::Rattle4, with the contract of FonctionPas: the
// step counted when done; IssuePas::Echec (after one message naming the image, the state as before the
// step) when the rods' lengths could not be held.
IssuePas pasRattle(Chaine* chaine, long image);
IssuePas pasRattle4(Chaine* chaine, long image);

// The same steps while a mass is held (saisitMasse): the hand's force as half kicks at both ends
// of every RATTLE step (of each of the triple jump's three), and its work (Rattle.cpp).
IssuePas pasRattleTenu(Chaine* chaine, long image);
IssuePas pasRattle4Tenu(Chaine* chaine, long image);
