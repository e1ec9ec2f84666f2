#pragma once

// fil's whole run from its command line, as a function that any process entry calls.

#include "Chaine.h" // Resolveur

// Runs fil with these arguments (argv[0] the program's name), its chains' dense solves by
// `resolveur`: nullptr, fil's own entry, is the library's solve at each chain's tolerance; a
// reliability test gives a solver that fails on cue. Returns fil's exit status.
int lanceFil(int argc, char* argv[], Resolveur resolveur);
