#pragma once

// What the benchmark needs of the simulation library, for each of the eight programs: a chain of
// its own, set up with the program's row of programmes.def (configuration.cpp).

#include "Chaine.h" // IssuePas

struct ConfigurationBanc
{
    const char* nom; // the program's name, e.g. "fil_rk4_20"
    int masses;      // N
    bool rk4;        // four-stage integrator (four builds and solves a step) or Euler (one)

    // Solver settings as the program sets them, then the program's chain at rest with every rod
    // horizontal; the chain is set up the first time. The entries below expect it called once.
    void (*demarre)();
    // Copies the chain's state in (N angles in rad, N angular velocities in rad/s) or out.
    void (*placeEtat)(const double* angles, const double* vitessesAngulaires);
    void (*lisEtat)(double* angles, double* vitessesAngulaires);
    // calculCoeffs on the chain's current state, into the chain's system.
    void (*construitSysteme)();
    // The chain's augmented matrix, N x (N + 1), as calculCoeffs last wrote it.
    const double* (*systeme)();
    // One step exactly as the driver takes it (avancePas): approxRK4, or calculCoeffs, resoudSys
    // and approxEuler.
    IssuePas (*avance)(long image);
};

// The eight programs, in the order of programmes.def.
extern const ConfigurationBanc configurationsBanc[];
extern const int nombreConfigurationsBanc;

// The program of that name (e.g. "fil_rk4_20"), or nullptr.
const ConfigurationBanc* trouveConfigurationBanc(const char* nom);
