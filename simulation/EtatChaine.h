#pragma once

// The chain's arrays themselves, lent to the white-box tests of the simulation (not part of
// the library's interface). Each pointer stays valid while the chain is set up again with the
// same number of masses.
struct EtatChaine
{
    double* positions;         // N rad
    double* vitesses;          // N rad/s
    double* accelerations;     // N rad/s^2, the Euler step's solved accelerations
    double* systeme;           // N x (N + 1), the augmented matrix of the last calculCoeffs
    double* anciennesVitesses; // N rad/s, the four-stage step's memory
    double* intervalleTemps;   // s
};

EtatChaine etatChaine();
