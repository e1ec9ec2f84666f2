#pragma once

// The module fil_pendulaire._noyau (Noyau.cpp), in three parts: the chain stepped from Python
// (ChainePython.cpp), whole runs as fil --csv makes them (RunsPython.cpp), and flip-time maps as
// fil_carte makes them (CartePython.cpp).

#include "Chaine.h"     // IssuePas
#include "OptionsFil.h" // OptionsFil

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

void declareChaine(pybind11::module_& m);
void declareRuns(pybind11::module_& m);
void declareCarte(pybind11::module_& m);

// fil's command line (without the program's name) read by fil's own parser: a refusal is a
// ValueError with fil's line, a warning a RuntimeWarning with fil's line.
void lisOptionsPython(const std::vector<std::string>& arguments, OptionsFil* options);

// A chain's state in words: "running", "runaway", "unsolved".
const char* etatChaine(IssuePas arret);
