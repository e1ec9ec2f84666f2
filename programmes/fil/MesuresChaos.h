#pragma once

// fil's measures of chaos along a run without a window (OptionsChaos.h): the Lyapunov exponents
// (Lyapunov.h) and a Poincare section (Poincare.h) of the run's one chain, each with its file.
// The chain itself is only read: the CSV of the run is the same with them or without.

#include "Chaine.h"       // Chaine
#include "OptionsChaos.h" // OptionsChaos

// Opens the files the options name. 0, or -1 after one line on the standard error stream.
int ouvreMesuresChaos(const OptionsChaos* options);
// The run's hook (ParametresSansFenetre::suitChaine): image 0 at the start state sets the
// measures up at it, each later image follows the step just done.
void suitChaineChaos(const Chaine* chaine, long image);
// At the run's end: the exponents' final values on the standard error stream, the files closed.
// 0, or -1 when a file could not be written (after one line).
int fermeMesuresChaos();
