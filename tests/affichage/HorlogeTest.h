#pragma once

// The display tests' clock, a source that a display's clock is given (Horloge.h), and its
// controls: a tick that only moves when told to, sleeps that are recorded (and move the tick by
// their length), flips that take as long as told, and a local time that can be set or made to
// fail. All the displays given it share the one clock.

#include "Horloge.h"

#include <SDL.h>
#include <ctime>
#include <functional>
#include <vector>

// Back to tick 0, no scripted reads, no action, no sleeps recorded, instant flips, local time
// 2000-01-01 00:00:00; and the programs' display (affichageCommun) is given the test clock.
void horlogeTestReinitialise();

// The given clock reads, sleeps and shows frames on the test clock from now on.
void horlogeTestInstalle(Horloge* horloge);

// Sets the tick returned by the next reads.
void horlogeTestRegle(Uint32 tick);

// Moves the tick forward (wrapping modulo 2^32).
void horlogeTestAvance(Uint32 millisecondes);

// The next reads return these ticks in order (each becomes the current tick); later reads
// return the last one.
void horlogeTestPrevoitLectures(const std::vector<Uint32>& ticks);

// Runs `action` once, at the next read of the clock, before the tick is returned. Lets a test
// act at a precise point of the code under test, e.g. queue an event while a pause waits.
void horlogeTestAuProchainAppel(std::function<void()> action);

// How far the tick moves each time the display shows a frame, as when a frame takes that long
// to show (the display tells the clock through signaleImageMontree).
void horlogeTestRegleDureeFlip(Uint32 millisecondes);

// The sleeps requested since the last reset or clear, in milliseconds.
const std::vector<Uint32>& horlogeTestAttentes();
void horlogeTestEffaceAttentes();

// The local time the clock hands out, or its failure.
void horlogeTestRegleHeure(const std::tm& heure);
void horlogeTestHeureIndisponible();
