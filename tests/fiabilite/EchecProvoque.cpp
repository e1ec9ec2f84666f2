// Linked into copies of two programs with the solver's seam (couture_resolveur): the simulation's
// calls reach this function, which hands them to the real solver except for the call numbered
// FIL_APPEL_EN_ECHEC, which fails as the solver does, message included. A failure cannot be
// reached from the keyboard (the chain's mass matrix is always invertible), yet the driver's
// failure dump must survive a standard error stream that is closed, full or a broken pipe.

#include "CoutureResolveur.h"

#include <cstdio> // std::fprintf

#ifndef FIL_APPEL_EN_ECHEC
#define FIL_APPEL_EN_ECHEC 40 // the tenth step of the four-stage programs, the fortieth of Euler's
#endif

int enveloppeResoudSys(int taille, double* matrice, double* inconnues)
{
    static long appels = 0; // solves asked for since the program started
    if (++appels != FIL_APPEL_EN_ECHEC)
        return reelResoudSys(taille, matrice, inconnues);
    std::fprintf(stderr,
                 "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
                 "Attention, le systeme n'est plus utilisable.\n");
    return -1;
}

void enveloppeInitResolveur(double nouvelleTolerance, double nouvelleValeur)
{
    reelInitResolveur(nouvelleTolerance, nouvelleValeur);
}
