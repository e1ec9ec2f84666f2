#pragma once

// The dense solver of a program's chains: the library's (nullptr), unless the build names another
// function with resoudSys's signature in FIL_RESOLVEUR (the reliability tests' copies of a program,
// whose solver fails on cue). A seam chosen when building.

#include "Chaine.h" // Resolveur

#include "UtilitesMatrices.h" // resoudSysSeuilRetenu

#ifdef FIL_RESOLVEUR
int FIL_RESOLVEUR(int taille, double* matrice, double* inconnues);
inline constexpr Resolveur resolveurChoisi = FIL_RESOLVEUR;
inline constexpr Resolveur resolveurFil = FIL_RESOLVEUR;
#else
inline constexpr Resolveur resolveurChoisi = nullptr;
// fil's chains (and the maps'): the library's answers bit for bit, its zero test's threshold
// worked out once instead of at every pivot, which is about 40 % of a small chain's step.
inline constexpr Resolveur resolveurFil = resoudSysSeuilRetenu;
#endif
