#pragma once

// The pause's wait for the next event. It lives in its own file so that a build for another
// platform links its own, and the tests can link a double.

#include <SDL_events.h> // SDL_Event (SDL.h would declare the browser build's SDL_main as a C function)

// Waits until an event is queued and takes it, as SDL_WaitEvent does: 1, or 0 when waiting
// failed (SDL's error string then says why).
int attendsEvenement(SDL_Event* evenement);

// True where events reach SDL's queue while the program computes (the desktop's come by
// themselves); false where they come only while the program waits (the browser's, handed over at
// each frame), so that there is nothing to look for between frames.
bool evenementsEntreImages();
