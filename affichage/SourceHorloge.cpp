// The clock's functions, shared by the platforms: a virtual clock first, then the clock's own
// source when it has one, otherwise the platform's tick and sleep (HorlogePlateforme.h). One
// predictable branch per call, a few per frame.

#include "Horloge.h"
#include "HorlogePlateforme.h"

namespace
{
int lisHeureLocalePlateforme(std::tm* heure)
{
    const std::time_t maintenant = std::time(nullptr);
    if (maintenant == static_cast<std::time_t>(-1))
        return -1;
    // localtime_r: the result lands in the caller's structure, not in a shared static one.
    return localtime_r(&maintenant, heure) != nullptr ? 0 : -1;
}
} // namespace

Uint32 lisHorloge(Horloge* h)
{
    if (h->virtuelle)
        return h->tempsVirtuel;
    if (h->source != nullptr)
        return h->source->lis(h->source->donnees);
    return lisHorlogePlateforme(h);
}

void attends(Horloge* h, Uint32 millisecondes)
{
    if (h->virtuelle)
        h->tempsVirtuel += millisecondes;
    else if (h->source != nullptr)
        h->source->attends(h->source->donnees, millisecondes);
    else
        attendsPlateforme(h, millisecondes);
}

// Showing a frame takes the time it takes: a platform's tick clock sees it.
void signaleImageMontree(Horloge* h)
{
    if (h->source != nullptr)
        h->source->imageMontree(h->source->donnees);
}

void passeEnHorlogeVirtuelle(Horloge* h)
{
    h->tempsVirtuel = lisHorloge(h);
    h->virtuelle = true;
}

int lisHeureLocale(Horloge* h, std::tm* heure)
{
    if (h->source != nullptr)
        return h->source->heureLocale(h->source->donnees, heure);
    return lisHeureLocalePlateforme(heure);
}
