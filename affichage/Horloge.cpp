/*
 * Wraps SDL's millisecond tick count and its sleep as the program's clock.
 */
#include "Horloge.h"

Uint32 lisHorloge()
{
    return SDL_GetTicks();
}

void attends(Uint32 millisecondes)
{
    SDL_Delay(millisecondes);
}
