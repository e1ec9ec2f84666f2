#pragma once

// Queues a key press as SDL would, for the tests of the display's extras.

#include <SDL.h>
#include <cstring> // std::memset

// 0 when queued, -1 when SDL's queue refused it.
inline int pousseTouche(SDLKey touche)
{
    SDL_Event evenement;
    std::memset(&evenement, 0, sizeof evenement);
    evenement.type = SDL_KEYDOWN;
    evenement.key.type = SDL_KEYDOWN;
    evenement.key.keysym.sym = touche;
    return SDL_PushEvent(&evenement);
}
