#pragma once

// fil's live plots on its page (web/site/courbes.js): at each frame, what the readout shows of
// each chain (time, kinetic, potential and total energy, the total's relative change) and where
// its angles and angular velocities lie in the program's memory, from which the page reads the
// rod of its phase portrait itself. Browser build only (FIL_NAVIGATEUR): the desktop has no page.
// Nothing is allocated per frame: the values go through this module's arrays, handed over as
// pointers into the program's memory.

#include "AffichageMesures.h" // MesuresChaine

#include <SDL_video.h> // SDL_Color (SDL.h would declare the browser build's SDL_main as a C function)

// Chain k (from 0) of the frame being drawn: its name and colour as the readout and the wire show
// them, what the readout shows of it, and its N angles (rad) and angular velocities (rad/s), which
// the page reads before the chain's next step.
void noteChaineCourbes(int k, const char* nom, SDL_Color couleur, const MesuresChaine& mesures, const double* angles,
                       const double* vitesses);

// Hands the frame's chains 0 to nombre - 1, of `masses` rods each, to the page.
void publieCourbes(int nombre, int masses);
