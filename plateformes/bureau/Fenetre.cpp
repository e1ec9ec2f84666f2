#include "Fenetre.h"

#include <SDL.h>  // SDL_SetEventFilter, SDL_LockSurface, SDL_Flip, SDL_SaveBMP
#include <cstdio> // std::fprintf

namespace
{
// Every event type SDL would otherwise queue except key presses, the close request and the
// notice that the window must be repainted, in ascending order: the keyboard handling then never
// has to skip them. The pause answers the repaint notice: classic SDL repaints an uncovered
// window from its own copy, but over SDL2 that notice is all there is.
constexpr Uint8 typesIgnores[] = {
    SDL_ACTIVEEVENT,   SDL_KEYUP,         SDL_MOUSEMOTION,  SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP,
    SDL_JOYAXISMOTION, SDL_JOYBALLMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN,   SDL_JOYBUTTONUP,
    SDL_SYSWMEVENT,    SDL_VIDEORESIZE,   SDL_USEREVENT};
} // namespace

void filtreEvenements()
{
    for (const Uint8 type : typesIgnores)
        SDL_EventState(type, SDL_IGNORE);
}

void laisseVenirSouris()
{
    constexpr Uint8 typesSouris[] = {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP};
    for (const Uint8 type : typesSouris)
        SDL_EventState(type, SDL_ENABLE);
}

int commenceImage(EtatFenetre*, SDL_Surface* ecran, Uint32 fond)
{
    SDL_FillRect(ecran, nullptr, fond);
    // The fill must run on an unlocked surface; the direct pixel writes need it locked.
    if (SDL_MUSTLOCK(ecran) && SDL_LockSurface(ecran) < 0)
    {
        std::fprintf(stderr, "Impossible de verrouiller l'ecran: %s\n", SDL_GetError());
        return -1;
    }
    return 0;
}

void termineImage(EtatFenetre*, SDL_Surface* ecran)
{
    if (SDL_MUSTLOCK(ecran))
        SDL_UnlockSurface(ecran);
}

void montreImage(EtatFenetre*, SDL_Surface* ecran)
{
    SDL_Flip(ecran);
}

int enregistreImage(SDL_Surface* ecran, const char* nom)
{
    SDL_RWops* fichier = SDL_RWFromFile(nom, "wb");
    if (fichier == nullptr)
        return -1;
    return SDL_SaveBMP_RW(ecran, fichier, 1);
}
