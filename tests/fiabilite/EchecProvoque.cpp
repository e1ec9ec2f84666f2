// The dense solver of the copies of two programs and of fil whose chain is built with
// FIL_RESOLVEUR=resoudSysEnEchec: it hands every solve to the real solver except the one
// numbered FIL_APPEL_EN_ECHEC, which fails as the solver does, message included. A failure cannot
// be reached from the keyboard (the chain's mass matrix is always invertible), yet the driver's
// failure dump must survive a standard error stream that is closed, full or a broken pipe.

#include "UtilitesMatrices.h" // resoudSys

#include <cstdio> // std::fprintf

#ifndef FIL_APPEL_EN_ECHEC
#define FIL_APPEL_EN_ECHEC 40 // the tenth step of the four-stage programs, the fortieth of Euler's
#endif

int resoudSysEnEchec(int taille, double* matrice, double* inconnues)
{
    static long appels = 0; // solves asked for since the program started
    if (++appels != FIL_APPEL_EN_ECHEC)
        return resoudSys(taille, matrice, inconnues);
    std::fprintf(stderr,
                 "Fonction resoudSys: La matrice n'est pas inversible, donc le systeme n'est pas resolu.\n"
                 "Attention, le systeme n'est plus utilisable.\n");
    return -1;
}
