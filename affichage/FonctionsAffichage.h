#pragma once

#include <SDL.h> // SDL_Surface, SDL_Rect, SDL_Color, Uint32

// Draws the segment from (x1, y1) to (x2, y2), both ends included, one pixel wide, storing
// `couleur` (already mapped for the surface) into a surface of 4 bytes per pixel.
// Returns 0, or -1 when the surface is not 32-bit (nothing is written then).
int SDL_ligne32(SDL_Surface* surface, int x1, int y1, int x2, int y2, Uint32 couleur);

// `couleur` as a pixel of the surface's format.
Uint32 valeurPixel(const SDL_Surface* surface, SDL_Color couleur);

// Fills the part of `zone` that lies inside a surface of 4 bytes per pixel with `couleur`
// (already mapped for the surface).
void remplisZone32(SDL_Surface* surface, const SDL_Rect& zone, Uint32 couleur);
