#pragma once

// The characters of fil's readout as its font draws them, before they take the window's pixel
// format: each one shaded in the text's colour on the box's, as SDL_ttf's shaded rendering
// gives it, one byte per pixel indexing a palette. The desktop renders them from the font file
// with SDL_ttf when the readout is activated (PoliceTtf.cpp); the browser, whose SDL 1.2 has no
// SDL_ttf of its own, carries the same characters, rendered by the desktop's SDL_ttf from the
// same font file when the site is built (plateformes/web/PoliceWeb.cpp).

#include <SDL.h> // SDL_Color, Uint8

// The readout's colours: black text on a light grey box.
constexpr SDL_Color couleurTexteMesures = {0, 0, 0, 0};
constexpr SDL_Color couleurFondMesures = {240, 240, 240, 0};

// One character as drawn: largeur x hauteur pixels, rows top-down `pas` bytes apart.
struct GlyphePolice
{
    int largeur; // pixels
    int hauteur; // pixels
    int pas;     // bytes from one row to the next
    const Uint8* indices;
    const SDL_Color* palette; // nombreCouleurs entries, one per index value used
    int nombreCouleurs;
};

// Opens the font. False, with the reason in SDL's error string, when it cannot be read.
bool ouvrePoliceMesures();

// The font's pen advance from one character to the next and its line skip, in pixels.
bool lisMetriquesPolice(int* avance, int* hauteurLigne);

// The printable ASCII character c as drawn, valid until the next call or fermePoliceMesures.
// False, with the reason in SDL's error string, when it cannot be drawn.
bool lisGlyphePolice(char c, GlyphePolice* glyphe);

// Closes the font; nothing of it is needed afterwards.
void fermePoliceMesures();

// The font as the messages name it.
const char* nomPoliceMesures();
