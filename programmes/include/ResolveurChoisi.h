#pragma once

// The dense solver of a program's chains: the library's (nullptr), unless the build names another
// function with resoudSys's signature in FIL_RESOLVEUR (the reliability tests' copies of a program,
// whose solver fails on cue). A seam chosen when building.

#include "Chaine.h" // Resolveur

#ifdef FIL_RESOLVEUR
int FIL_RESOLVEUR(int taille, double* matrice, double* inconnues);
inline constexpr Resolveur resolveurChoisi = FIL_RESOLVEUR;
#else
inline constexpr Resolveur resolveurChoisi = nullptr;
#endif
