// The display module's clock in the browser. The program runs on the page's only thread and
// hands it back to the browser only while it sleeps (or waits in a pause). A browser that wakes
// it late holds it up without any fault of the computation or the drawing: a busy timer queue
// now and then, a hidden tab every time (its timers fire once a second). The clock below leaves
// that extra time out, so that a late frame, and the red wire, still mean that the program
// itself fell behind its schedule. A short hold-up is made up over the next sleeps, which are
// shortened by as much, so the animation keeps its 25 frames per second; a long one (a hidden
// tab) is left out for good, as a pause is, and the animation resumes where it was.

#include "HorlogePlateforme.h"

#include <SDL.h>        // SDL_GetTicks
#include <algorithm>    // std::min
#include <emscripten.h> // emscripten_sleep

namespace
{
constexpr Uint32 retenueRattrapableMax = 200; // ms: a longer hold-up is left out for good
} // namespace

Uint32 lisHorlogePlateforme(Horloge* h)
{
    return SDL_GetTicks() - h->retenueOubliee - h->retenueARattraper;
}

void attendsPlateforme(Horloge* h, Uint32 millisecondes)
{
    const Uint32 rattrapage = std::min(h->retenueARattraper, millisecondes);
    h->retenueARattraper -= rattrapage;
    const Uint32 demande = millisecondes - rattrapage;
    const Uint32 debut = SDL_GetTicks();
    // Gives the thread back to the browser, which shows the last frame meanwhile; even a
    // sleep of 0 ms does.
    emscripten_sleep(demande);
    const Uint32 dure = SDL_GetTicks() - debut;
    if (dure <= demande)
        return;
    const Uint32 retenue = dure - demande;
    if (retenue > retenueRattrapableMax)
    {
        h->retenueOubliee += retenue;
        return;
    }
    // A browser that keeps holding the program up longer than the sleeps can make up: beyond
    // the bound, the delay is left out too, rather than made up later in a burst.
    h->retenueARattraper += retenue;
    if (h->retenueARattraper > retenueRattrapableMax)
    {
        h->retenueOubliee += h->retenueARattraper - retenueRattrapableMax;
        h->retenueARattraper = retenueRattrapableMax;
    }
}
