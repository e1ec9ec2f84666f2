// On the desktop fil's window plots the energies itself (key G, affichage/GrapheEnergie.cpp): no
// page draws them, and nothing is handed over.

#include "CourbesPage.h"

bool grapheDansFenetre()
{
    return true;
}

void noteChaineCourbes(int, const char*, SDL_Color, const ValeursCourbes&, const double*, const double*)
{
}

void publieCourbes(int, int)
{
}
