#pragma once

// fil's live plots where a page around the window draws them (the browser's, web/site/courbes.js):
// at each frame, what the readout shows of each chain (time, kinetic, potential and total energy,
// the total's relative change) and where its angles and angular velocities lie in the program's
// memory, from which the page reads the rod of its phase portrait itself. The desktop has no page:
// there these calls do nothing, and the window plots the energies itself (key G).
// Nothing is allocated per frame: the values go through the platform's arrays, handed over as
// pointers into the program's memory.

#include <SDL_video.h> // SDL_Color (SDL.h would declare the browser build's SDL_main as a C function)

// The most chains a frame hands to the page; those beyond are left out of its plots.
constexpr int chainesCourbesMax = 256;

// What the readout shows of a chain: s, then energies per unit mass and squared rod length (s^-2),
// then the total's change since the start over g N (N + 1) / 2.
struct ValeursCourbes
{
    double temps;
    double cinetique;
    double potentielle;
    double totale;
    double ecartRelatif;
};

// True where the window itself plots the energies beside the chain (fil's key G); false where the
// page draws its own plots.
bool grapheDansFenetre();

// Chain k (from 0) of the frame being drawn: its name and colour as the readout and the wire show
// them, what the readout shows of it, and its N angles (rad) and angular velocities (rad/s), which
// the page reads before the chain's next step.
void noteChaineCourbes(int k, const char* nom, SDL_Color couleur, const ValeursCourbes& valeurs, const double* angles,
                       const double* vitesses);

// Hands the frame's chains 0 to nombre - 1, of `masses` rods each, to the page.
void publieCourbes(int nombre, int masses);
