#pragma once

// The driver: opens the window, then runs the chain in successive runs (start pause, steps,
// frames paced against the wall clock, keyboard) until the user quits.

#include "Chaine.h"

struct ParametresPilote
{
    ParametresChaine chaine; // the chain, set up once
    double ralenti;          // slow-down factor of the animation against the wall clock, >= 1
    // Called once after the window opens, or nullptr. Its result is not examined.
    int (*completeAffichage)();
    // Draws a frame of the chain from its N angles; nullptr draws the plain wire (afficheFilAngles).
    int (*dessineChaine)(const double* angles);
};

// Runs the chain with these parameters. Returns 1 when the program ends after a linear system
// that could not be solved, 2 when the display could not be opened or the chain could not be
// set up, 0 otherwise.
int pilote(const ParametresPilote& parametres);

// Entry of every program, reached from the process entry with the command-line arguments; its
// result is the exit status.
int SDL_main(int argc, char* argv[]);
