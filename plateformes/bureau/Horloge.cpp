#include "Horloge.h"

namespace
{
bool virtuelle = false;   // the clock only moves when attends is called
Uint32 tempsVirtuel = 0;  // ms: the virtual clock's reading
} // namespace

Uint32 lisHorloge()
{
    return virtuelle ? tempsVirtuel : SDL_GetTicks();
}

void attends(Uint32 millisecondes)
{
    if (virtuelle)
        tempsVirtuel += millisecondes;
    else
        SDL_Delay(millisecondes);
}

// Showing a frame takes the time it takes: the tick clock sees it.
void signaleImageMontree()
{
}

void passeEnHorlogeVirtuelle()
{
    tempsVirtuel = SDL_GetTicks();
    virtuelle = true;
}
