#pragma once

// The display module's only ways to time: SDL's tick clock, SDL's sleep and the local
// calendar time. They live in their own file so that the tests can link a clock they control.
// Each platform's folder defines them (plateformes/*/Horloge*.cpp), the tests their own.
// A clock's state is a value (Horloge) that its display owns and passes first.

#include <SDL_stdinc.h> // Uint32
#include <ctime>        // std::tm

// One clock's state. A zero-initialised value is SDL's tick clock, not yet held up.
struct Horloge
{
    bool virtuelle = false;  // the clock only moves when attends is called
    Uint32 tempsVirtuel = 0; // ms: the virtual clock's reading
    // The browser's clock leaves out the time the browser held the program up (HorlogeWeb.cpp);
    // the desktop's keeps these at 0.
    Uint32 retenueARattraper = 0; // ms held up by the browser, still to be made up
    Uint32 retenueOubliee = 0;    // ms of long hold-ups, never made up
};

// Milliseconds since SDL started (SDL_GetTicks), less what the platform leaves out; wraps
// modulo 2^32.
Uint32 lisHorloge(Horloge* horloge);

// Sleeps for the given number of milliseconds (SDL_Delay).
void attends(Horloge* horloge, Uint32 millisecondes);

// The display has just shown a frame (right after montreImage). The programs' clocks do
// nothing here; the tests' clock moves forward by the time they give a frame to show, as a slow
// screen would take.
void signaleImageMontree(Horloge* horloge);

// From now on the clock stands still except when attends moves it forward, at once, by the time
// it was asked to sleep. The frames of a video are then paced as the window's would be with a
// computation that takes no time, and come as fast as they can be computed.
void passeEnHorlogeVirtuelle(Horloge* horloge);

// The local calendar time now. Returns 0, or -1 when it cannot be had.
int lisHeureLocale(std::tm* heure);
