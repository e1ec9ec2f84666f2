#pragma once

// fil's measures of chaos along a run (OptionsChaos.h): the Lyapunov exponents (Lyapunov.h) and a
// Poincare section (Poincare.h) of the run's one chain, each with its file without a window. The
// chain itself is only read: the run's CSV and frames are the same with them or without.

#include "Chaine.h"       // Chaine
#include "OptionsChaos.h" // OptionsChaos

// Opens the files the options name. 0, or -1 after one line on the standard error stream.
int ouvreMesuresChaos(const OptionsChaos* options);
// The run's hook (ParametresSansFenetre's and ParametresPilote's suitChaine): image 0 at a start
// state sets the measures up afresh at it, each later image follows the step just done.
void suitChaineChaos(const Chaine* chaine, long image);
// The running estimate of the largest exponent (1/s, 0 before the first QR) into *valeur; false
// when no exponent is measured.
bool plusGrandExposantChaos(double* valeur);
// At the run's end: the exponents' final values on the standard error stream, the files closed.
// 0, or -1 when a file could not be written (after one line).
int fermeMesuresChaos();
