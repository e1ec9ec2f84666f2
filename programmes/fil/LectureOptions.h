#pragma once

// fil's readers of option values and the --help lines of its options, for a program that takes
// fil's chain options beside its own (fil_carte). They live with fil's table, in OptionsFil.cpp.

#include <cstdio> // std::FILE

// The whole of `texte` as a finite number within [min, max], as fil reads its numbers; false
// otherwise, *valeur then unchanged.
bool litReelOption(const char* texte, double min, double max, double* valeur);

// The whole of `texte` as a decimal integer within [min, max]; false otherwise.
bool litEntierOption(const char* texte, long min, long max, long* valeur);

// Writes fil's --help lines of its option `nom` ("--step"), saying `defaut` as the default when it
// is not nullptr. False when fil has no such option.
bool ecritAideOptionFil(std::FILE* sortie, const char* nom, const char* defaut);
