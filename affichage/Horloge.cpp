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

void passeEnHorlogeVirtuelle()
{
    tempsVirtuel = SDL_GetTicks();
    virtuelle = true;
}

int lisHeureLocale(std::tm* heure)
{
    const std::time_t maintenant = std::time(nullptr);
    if (maintenant == static_cast<std::time_t>(-1))
        return -1;
    // localtime_r: the result lands in the caller's structure, not in a shared static one.
    return localtime_r(&maintenant, heure) != nullptr ? 0 : -1;
}
