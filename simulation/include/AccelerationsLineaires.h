#pragma once

// Angular accelerations of the chain in time linear in its number of masses, through the
// tensions of the rods: a second way of solving the equations of motion, for long chains.
// Same model and conventions as the dense system: N unit masses on rods of unit length, rod 0
// hinged at the pivot, angles in radians from the horizontal, counter-clockwise, vertical axis up.

// Doubles of scratch that one evaluation of n masses needs; the caller sizes it once.
constexpr long tailleBrouillonLineaire(int n)
{
    return 4L * n;
}

// Writes into accelerations the n angular accelerations (rad/s^2) of the chain at the given
// angles (rad) and angular velocities (rad/s), gravite being gravity over the rod length (s^-2).
// brouillon holds at least tailleBrouillonLineaire(n) doubles; nothing is allocated. The inputs
// are not modified and must not overlap accelerations or brouillon.
// Returns 0, or -1 when n is below 1 (nothing written).
int calculAccelerationsLineaires(int n, double gravite, const double* angles, const double* vitessesAngulaires,
                                 double* accelerations, double* brouillon);

// The same with an external force (fx, fy) (s^-2, per unit mass, y up) on mass `masse` (0-based,
// in [0, n - 1]): the hand of saisitMasse. Same scratch, same contract.
int calculAccelerationsLineairesTirees(int n, double gravite, const double* angles, const double* vitessesAngulaires,
                                       int masse, double fx, double fy, double* accelerations, double* brouillon);
