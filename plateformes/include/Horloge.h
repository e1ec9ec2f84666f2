#pragma once

// The display module's only ways to time: a tick clock, a sleep and the local calendar time.
// A clock's state is a value (Horloge) that its display owns and passes first. Its source is
// chosen with it: the platform's own (SDL's tick clock and sleep, plateformes/*/Horloge*.cpp),
// or another one that the value points to, such as a test's clock that only moves when told to.

#include <SDL_stdinc.h> // Uint32
#include <ctime>        // std::tm

// A clock's source other than the platform's: its four operations over its own data.
struct SourceHorloge
{
    Uint32 (*lis)(void* donnees);                         // the tick, in ms, wrapping modulo 2^32
    void (*attends)(void* donnees, Uint32 millisecondes); // sleeps that long
    void (*imageMontree)(void* donnees);                  // the display has just shown a frame
    int (*heureLocale)(void* donnees, std::tm* heure);    // 0, or -1 when it cannot be had
    void* donnees;                                        // what the operations work on
};

// One clock's state. A zero-initialised value is the platform's clock, not yet held up.
struct Horloge
{
    const SourceHorloge* source = nullptr; // null: the platform's own clock
    bool virtuelle = false;                // the clock only moves when attends is called
    Uint32 tempsVirtuel = 0;               // ms: the virtual clock's reading
    // The browser's clock leaves out the time the browser held the program up (HorlogeWeb.cpp);
    // the desktop's keeps these at 0.
    Uint32 retenueARattraper = 0; // ms held up by the browser, still to be made up
    Uint32 retenueOubliee = 0;    // ms of long hold-ups, never made up
};

// The clock's tick in milliseconds, wrapping modulo 2^32; the platform's is the time since SDL
// started (SDL_GetTicks), less what the platform leaves out.
Uint32 lisHorloge(Horloge* horloge);

// Sleeps for the given number of milliseconds (on the platform's clock, SDL_Delay or the
// browser's sleep).
void attends(Horloge* horloge, Uint32 millisecondes);

// The display has just shown a frame (right after montreImage). The platforms' clocks do
// nothing here; a test's clock may move forward by the time it gives a frame to show, as a slow
// screen would take.
void signaleImageMontree(Horloge* horloge);

// From now on the clock stands still except when attends moves it forward, at once, by the time
// it was asked to sleep. The frames of a video are then paced as the window's would be with a
// computation that takes no time, and come as fast as they can be computed.
void passeEnHorlogeVirtuelle(Horloge* horloge);

// The local calendar time now. Returns 0, or -1 when it cannot be had.
int lisHeureLocale(Horloge* horloge, std::tm* heure);
