#pragma once

// What the display module asks of the platform's window beyond plain SDL 1.2 drawing: the
// event filter, the start and end of a frame's direct pixel writes, and the writing of a
// snapshot (the pause's wait for an event is in Attente.h). The desktop build links Fenetre.cpp; the browser build links its
// own version of these functions, since the SDL 1.2 that runs there lacks some of these calls
// and draws through a canvas.

#include <SDL.h> // SDL_Surface, Uint32

// Keeps key presses and the window's close request as the only events SDL queues.
void filtreEvenements();

// Lets the mouse's motion and buttons through the filter too (fil's mouse).
void laisseVenirSouris();

// Starts a frame: the whole surface in the colour fond, its pixels open to direct writes.
// 0, or -1 after a message when the pixels cannot be reached.
int commenceImage(SDL_Surface* ecran, Uint32 fond);

// Ends the direct writes begun by commenceImage.
void termineImage(SDL_Surface* ecran);

// Shows the frame just drawn.
void montreImage(SDL_Surface* ecran);

// Saves the surface as a BMP file named nom: 0, or -1 (SDL's error string says why).
int enregistreImage(SDL_Surface* ecran, const char* nom);
