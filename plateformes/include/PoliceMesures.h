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

struct _TTF_Font; // SDL_ttf's TTF_Font, on the desktop

// The font while it is open, from ouvrePoliceMesures to fermePoliceMesures: a value its caller
// owns and passes first. The browser's carries nothing (its characters are compiled in).
struct PoliceOuverte
{
    _TTF_Font* police = nullptr;  // the font file as SDL_ttf reads it
    SDL_Surface* rendu = nullptr; // the last character drawn, lent through lisGlyphePolice
};

// Opens the font. False, with the reason in SDL's error string, when it cannot be read.
bool ouvrePoliceMesures(PoliceOuverte* police);

// The font's pen advance from one character to the next and its line skip, in pixels.
bool lisMetriquesPolice(const PoliceOuverte* police, int* avance, int* hauteurLigne);

// The printable ASCII character c as drawn, valid until the next call or fermePoliceMesures.
// False, with the reason in SDL's error string, when it cannot be drawn.
bool lisGlyphePolice(PoliceOuverte* police, char c, GlyphePolice* glyphe);

// Closes the font; nothing of it is needed afterwards.
void fermePoliceMesures(PoliceOuverte* police);

// The font as the messages name it.
const char* nomPoliceMesures();
