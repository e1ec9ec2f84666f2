#include "Horloge.h"

#include <SDL.h> // SDL_GetTicks, SDL_Delay

Uint32 lisHorloge(Horloge* horloge)
{
    return horloge->virtuelle ? horloge->tempsVirtuel : SDL_GetTicks();
}

void attends(Horloge* horloge, Uint32 millisecondes)
{
    if (horloge->virtuelle)
        horloge->tempsVirtuel += millisecondes;
    else
        SDL_Delay(millisecondes);
}

// Showing a frame takes the time it takes: the tick clock sees it.
void signaleImageMontree(Horloge*)
{
}

void passeEnHorlogeVirtuelle(Horloge* horloge)
{
    horloge->tempsVirtuel = SDL_GetTicks();
    horloge->virtuelle = true;
}
