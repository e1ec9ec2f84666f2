// The display module's functions, doing nothing: the benchmark measures the simulation headless
// and never calls the programs' entry, but each build of the simulation module still refers
// to them.

#include "AffichageMasses.h"

int initAffichage(int, int, int, int)
{
    return 0;
}

int reinitAffichage()
{
    return 0;
}

int filEnRouge()
{
    return 0;
}

void arretAffichage()
{
}

int afficheFilAngles(const double*)
{
    return 0;
}

int afficheFilEucli(const double*)
{
    return 0;
}

int verifieEtTemporise(double, double)
{
    return 0;
}

int gereEvenements()
{
    return 0;
}

int AffichageMasses::pause()
{
    return 1;
}

int priseImage()
{
    return 0;
}
