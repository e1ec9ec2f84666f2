#pragma once

// fil's mouse over the driver's chains. In a pause, a press on a mass (or within a few pixels of
// it) and a drag move that mass toward the pointer, the rods from the pivot to it bending as little
// as they can and those beyond it carried along (tireMasse); on release that shape, at rest, is
// the chains' new start. While the chains move, a press puts a hand on the mass (saisitMasse): a
// stiff spring inside each step pulls it toward the pointer until the button is released. With
// several chains the nearest mass of any of them is taken, and the same mass of every chain moves,
// so that they stay comparable.

#include "Faisceau.h"

union SDL_Event;

// What an event did to the chains.
enum class ReponseSouris
{
    Rien,         // nothing to draw
    Deplacee,     // a drag in a pause moved the chains: draw them again
    NouveauDepart // a drag ended: every chain is at its new start, at rest, its time back to 0
};

// Sets the mouse up for this bundle, in a window of that size whose chain, drawn from its centre,
// is longueurFil pixels long. Allocates its scratch here, once: 0, or -1 without memory.
int prepareSouris(const Faisceau* faisceau, int largeurFenetre, int hauteurFenetre, int longueurFil);

// The display's scale once it is set for a real pendulum (regleChaineReelle): pixels per metre,
// the chain's pivot at rest at the window's centre. The unit chain's is longueurFil / N already.
void regleEchelleSouris(double pixelsParMetre);

// A mouse event, in a pause or while the chains move. A drag's release resets the bundle to the
// new start (initFaisceau, then that start).
ReponseSouris gereSouris(Faisceau* faisceau, const SDL_Event* evenement, bool enPause);

// The start a drag set, and the way back from it to the command line's start. departSaisi is false
// until a drag ends; imposeDepartSaisi puts the chains (just set back by initFaisceau) there.
bool departSaisi();
void oublieDepartSaisi();
void imposeDepartSaisi(Faisceau* faisceau);

// Takes the hand off every chain (a reset, a new run).
void lacheTout(Faisceau* faisceau);
