#pragma once

// How an optional extra of the display joins the window it does not own: drawing into each
// frame, keys of its own, and the display's reset and shutdown. Only the display's own extras
// (AffichageMesures) include this header. With no extension installed, which is the case of
// the eight programs, the display behaves as if these hooks did not exist.

#include "AffichageMasses.h" // Affichage

#include <SDL.h> // SDL_Surface, SDLKey

struct ExtensionAffichage
{
    // Both run while the window's surface is locked, for direct pixel writes (each checks
    // that it is 32-bit): after the white background, then after the wire, before the flip.
    // Each hook gets first the `donnees` given with the hooks, what the extra works on.
    void (*dessineSousLeFil)(void* donnees, SDL_Surface* ecran);
    void (*dessineSurLeFil)(void* donnees, SDL_Surface* ecran);
    // A key press that the display itself ignores, during the animation or in a pause;
    // returns true when the key was the extension's. The display's results do not change.
    bool (*gereTouche)(void* donnees, SDLKey touche, bool enPause);
    void (*reinitialise)(void* donnees); // from reinitAffichage
    void (*arrete)(void* donnees); // from arretAffichage, before SDL shuts down; the hooks are then removed
    // A mouse event (motion, button pressed or released), during the animation or in a pause. The
    // display filters these events out unless a program turns them back on (SDL_EventState), as
    // fil does for its mouse; the display's results do not change.
    void (*gereSouris)(void* donnees, const SDL_Event* evenement, bool enPause);
};

// Installs the hooks (null: none) on the display until arretAffichage, with what they work on.
// The structure and the data must outlive them.
void installeExtensionAffichage(Affichage* affichage, const ExtensionAffichage* extension, void* donnees);

// Sets the window `supplement` columns wider than initAffichage opened it (0: back to its own width),
// as high, in the same video mode: the chain is drawn where it was, the columns past it are the
// extension's to draw (the frame's white until then). 0, or -1 with one line on the standard error
// stream when the mode cannot be set or the width is beyond 5 times the window's own.
int elargitFenetre(Affichage* affichage, int supplement);

// The display's guard: true when the display is open; otherwise its one message on the
// standard error stream, and false.
bool verifieAffichageOuvert(const Affichage* affichage);

// The caption initAffichage gives the window.
const char* lisLegendeFenetre();

// Where afficheFilAngles(angles) puts the end of the last rod, in window pixels, with the
// same arithmetic; false when that point cannot be placed (see the rounding of the joints).
bool placeDerniereMasse(const Affichage* affichage, const double* angles, int* x, int* y);

// Draws a chain of angles[i] (one per rod of initAffichage) from the window's centre with the
// arithmetic of afficheFilAngles, in `couleur` (mapped for the window) instead of the wire's:
// another chain in the same frame. Only from a drawing hook, while the window is locked.
// Returns 0, or -1 when the window is not 32-bit.
int traceFilAngles(const Affichage* affichage, const double* angles, Uint32 couleur);

// The wire's colour now, mapped for the window: black, or red after filEnRouge.
Uint32 lisCouleurFil(const Affichage* affichage);
