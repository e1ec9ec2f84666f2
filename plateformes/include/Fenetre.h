#pragma once

// What the display module asks of the platform's window beyond plain SDL 1.2 drawing: the
// event filter, the start and end of a frame's direct pixel writes, and the writing of a
// snapshot (the pause's wait for an event is in Attente.h). The desktop build links Fenetre.cpp; the browser build links its
// own version of these functions, since the SDL 1.2 that runs there lacks some of these calls
// and draws through a canvas.

#include <SDL_video.h> // SDL_Surface, Uint32 (SDL.h would declare the browser build's SDL_main as a C function)

// What a platform's window keeps from one frame to the next, in the display that owns it. The
// browser repaints only the part of the canvas a frame changes (FenetreWeb.cpp); the desktop
// keeps nothing here.
struct EtatFenetre
{
    Uint32 couleurFond = 0; // background of the frame being drawn
    // The part of the frame before that is not background: columns gauche to droite - 1, rows
    // haut to bas - 1; empty when gauche >= droite.
    int gauche = 0;
    int haut = 0;
    int droite = 0;
    int bas = 0;
};

// Keeps key presses and the window's close request as the only events SDL queues.
void filtreEvenements();

// Lets the mouse's motion and buttons through the filter too (fil's mouse).
void laisseVenirSouris();

// Starts a frame: the whole surface in the colour fond, its pixels open to direct writes.
// 0, or -1 after a message when the pixels cannot be reached.
int commenceImage(EtatFenetre* etat, SDL_Surface* ecran, Uint32 fond);

// Ends the direct writes begun by commenceImage.
void termineImage(EtatFenetre* etat, SDL_Surface* ecran);

// Shows the frame just drawn.
void montreImage(EtatFenetre* etat, SDL_Surface* ecran);

// Saves the surface as a BMP file named nom: 0, or -1 (SDL's error string says why).
int enregistreImage(SDL_Surface* ecran, const char* nom);
