#pragma once

// fil's command line: one table of options (OptionsFil.cpp), each with its value's unit, range
// and default, from which both the parsing and --help are made.

#include "Chaine.h" // Integrateur, massesMax

#include <cstdio> // std::FILE

// What the command line chose. The angles and velocities are per rod, already in rad and rad/s.
struct OptionsFil
{
    int masses;
    Integrateur integrateur;
    double intervalleTemps; // s
    double ralenti;         // >= 1
    double seuilVitesse;    // rad/s
    double gravite;         // s^-2, gravity over the rod length
    double angles[massesMax];    // rad, from the horizontal, counter-clockwise
    double vitesses[massesMax];  // rad/s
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

// Exit status after a command line that was not accepted (EX_USAGE).
constexpr int statutMauvaiseUtilisation = 64;
