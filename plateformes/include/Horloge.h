#pragma once

// The display module's only ways to time: SDL's tick clock, SDL's sleep and the local
// calendar time. They live in their own file so that the tests can link a clock they control.
// Each platform's folder defines them (plateformes/*/Horloge*.cpp), the tests their own.

#include <SDL.h> // Uint32
#include <ctime> // std::tm

// Milliseconds since SDL started (SDL_GetTicks); wraps modulo 2^32.
Uint32 lisHorloge();

// Sleeps for the given number of milliseconds (SDL_Delay).
void attends(Uint32 millisecondes);

// The display has just shown a frame (right after montreImage). The programs' clocks do
// nothing here; the tests' clock moves forward by the time they give a frame to show, as a slow
// screen would take.
void signaleImageMontree();

// From now on the clock stands still except when attends moves it forward, at once, by the time
// it was asked to sleep. The frames of a video are then paced as the window's would be with a
// computation that takes no time, and come as fast as they can be computed.
void passeEnHorlogeVirtuelle();

// The local calendar time now. Returns 0, or -1 when it cannot be had.
int lisHeureLocale(std::tm* heure);
