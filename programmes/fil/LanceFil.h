#pragma once

// fil's whole run from its command line, as a function that any process entry calls.

#include "Chaine.h"     // Resolveur, ParametresChaine
#include "OptionsFil.h" // OptionsFil

#include <vector> // the spread chains' starts

// Runs fil with these arguments (argv[0] the program's name), its chains' dense solves by
// `resolveur`: nullptr, fil's own entry, is the library's solve at each chain's tolerance; a
// reliability test gives a solver that fails on cue. Returns fil's exit status.
int lanceFil(int argc, char* argv[], Resolveur resolveur);

// The chains of these options as fil sets them up: one, or those of --compare or --spread,
// options.nombreChaines of them into parametres[], their dense solves by `resolveur`. The spread
// chains' starting angles are kept in *etales, and the others' arrays in `options`: both must
// outlive the chains' set-up.
void parametresChainesFil(const OptionsFil& options, Resolveur resolveur, std::vector<double>* etales,
                          ParametresChaine* parametres);
