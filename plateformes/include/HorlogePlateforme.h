#pragma once

// What each platform's folder defines of the clock (plateformes/*/Horloge*.cpp): its tick and
// its sleep when the clock is neither virtual nor given another source. Horloge.h's functions
// (affichage/SourceHorloge.cpp) choose between them and the clock's source.

#include "Horloge.h"

// Milliseconds since SDL started (SDL_GetTicks), less what the platform leaves out.
Uint32 lisHorlogePlateforme(Horloge* horloge);

// Sleeps for the given number of milliseconds.
void attendsPlateforme(Horloge* horloge, Uint32 millisecondes);
