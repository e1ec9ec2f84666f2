#pragma once

// The solver's functions as a target linked with couture_resolveur sees them (tests/CMakeLists.txt):
// every call of resoudSys(int, double*, double*) or initResolveur(double, double) from the code
// under test reaches enveloppeResoudSys or enveloppeInitResolveur, which the test defines; the
// real functions stay reachable as reelResoudSys and reelInitResolveur. The linker knows them by
// their mangled names, which these macros spell.

#define enveloppeResoudSys __wrap__Z9resoudSysiPdS_
#define reelResoudSys __real__Z9resoudSysiPdS_
#define enveloppeInitResolveur __wrap__Z13initResolveurdd
#define reelInitResolveur __real__Z13initResolveurdd

extern "C"
{
    int reelResoudSys(int taille, double* matrice, double* inconnues);
    int enveloppeResoudSys(int taille, double* matrice, double* inconnues);
    void reelInitResolveur(double nouvelleTolerance, double nouvelleValeur);
    void enveloppeInitResolveur(double nouvelleTolerance, double nouvelleValeur);
}
