/*
 * The desktop's platform tick and sleep come straight from SDL, ignoring the clock value.
 */
#include "HorlogePlateforme.h"

#include <SDL.h> // SDL_GetTicks, SDL_Delay

Uint32 lisHorlogePlateforme(Horloge*)
{
    // Wraps modulo 2^32 ms, about every 49.7 days.
    return SDL_GetTicks();
}

void attendsPlateforme(Horloge*, Uint32 millisecondes)
{
    SDL_Delay(millisecondes);
}
