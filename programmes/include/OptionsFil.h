#pragma once

// fil's command line: one table of options (OptionsFil.cpp), each with its value's unit, range
// and default, from which both the parsing and --help are made.

#include "Chaine.h" // Integrateur, massesMax
#include "Pilote.h" // chainesMax

#include <cstdio> // std::FILE

// Several chains side by side: --compare names up to this many integrators, --spread makes up to
// this many chains.
constexpr int comparaisonsMax = 8;
constexpr int etalementMax = 100;
static_assert(comparaisonsMax <= chainesMax && etalementMax <= chainesMax, "the driver runs them all");

// What the command line chose. The angles and velocities are per rod, already in rad and rad/s.
struct OptionsFil
{
    int masses;
    Integrateur integrateur;
    double intervalleTemps; // s
    double ralenti;         // >= 1
    double seuilVitesse;    // rad/s
    double gravite;         // s^-2, gravity over the rod length
    MethodeAccelerations methode;
    double angles[massesMax];    // rad, from the horizontal, counter-clockwise
    double vitesses[massesMax];  // rad/s
    // Without a window: the CSV's path ("-": the standard output) or the video's, else nullptr.
    const char* csv;
    const char* video;
    double duree;          // s of simulated time without a window
    long intervalleLignes; // steps between two CSV rows
    bool mesures;          // the video shows the energy readout
    bool trace;            // the video shows the trail of the last mass
    // Several chains from the same start: one per integrator of --compare, or the --spread chains,
    // whose starts differ in the last rod's angle. 1 without either.
    int nombreChaines;
    bool compare;                              // --compare was given: integrateurs[] holds the list
    Integrateur integrateurs[comparaisonsMax]; // --compare: chain k's integrator
    double ecartEtalement;                     // rad, --spread: chain k's last angle is the start's + k times this
};

enum class IssueOptions
{
    Lancer,  // run the chain with the options
    Aide,    // --help was written on the output stream
    Version, // --version was written on the output stream
    Erreur   // one line naming the option, the value and what is accepted went to the error stream
};

// Reads argv[1] ... argv[argc - 1]. Options take their value as "--option value" or
// "--option=value". Writes --help and --version on `sortie`, the error line on `erreurs`.
IssueOptions lisOptions(int argc, const char* const argv[], OptionsFil* options, std::FILE* sortie,
                        std::FILE* erreurs);

// Without --accelerations, fil computes the accelerations of chains of up to this many masses
// by the dense system, as the eight programs do (the same trajectories), and of longer chains
// through the tensions. Up to 20 masses a dense four-stage step costs at most about 20 us, a
// fiftieth of a real-time step of 1 ms; at 50 it is 0.3 ms and at 100 about 2 ms, slower than
// real time, while the linear one stays near 12 us (docs/performance.md).
constexpr int massesMaxDenseParDefaut = 20;

// Exit status after a command line that was not accepted (EX_USAGE).
constexpr int statutMauvaiseUtilisation = 64;
