// The readout's characters read from the font file with SDL_ttf, on the desktop; the browser
// build carries them as rendered here when it was built (PoliceMesures.h).

#include "PoliceMesures.h"

#include <SDL_ttf.h> // TTF_OpenFont, TTF_RenderText_Shaded, TTF_GlyphMetrics, TTF_FontLineSkip

// The readout's font; the build sets it (a monospaced face keeps the numbers in columns).
#ifndef FIL_POLICE_MESURES
#define FIL_POLICE_MESURES "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
#endif

namespace
{
constexpr char cheminPolice[] = FIL_POLICE_MESURES;
constexpr int taillePolice = 12; // points, that is pixels at SDL_ttf's 72 dpi

void libereRendu(PoliceOuverte* p)
{
    SDL_FreeSurface(p->rendu); // accepts null
    p->rendu = nullptr;
}
} // namespace

bool ouvrePoliceMesures(PoliceOuverte* p)
{
    if (TTF_Init() != 0)
        return false;
    p->police = TTF_OpenFont(cheminPolice, taillePolice);
    if (p->police != nullptr)
        return true;
    TTF_Quit();
    return false;
}

bool lisMetriquesPolice(const PoliceOuverte* p, int* avance, int* hauteurLigne)
{
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    if (TTF_GlyphMetrics(p->police, '0', &minx, &maxx, &miny, &maxy, avance) != 0)
        return false;
    *hauteurLigne = TTF_FontLineSkip(p->police);
    return true;
}

bool lisGlyphePolice(PoliceOuverte* p, char c, GlyphePolice* glyphe)
{
    libereRendu(p);
    const char caractere[2] = {c, '\0'};
    SDL_Surface* rendu = TTF_RenderText_Shaded(p->police, caractere, couleurTexteMesures, couleurFondMesures);
    p->rendu = rendu;
    if (rendu == nullptr)
        return false;
    const SDL_Palette* palette = rendu->format->palette;
    if (rendu->format->BytesPerPixel != 1 || palette == nullptr)
    {
        SDL_SetError("le rendu du caractere n'est pas en 8 bits avec palette");
        return false;
    }
    *glyphe =
        GlyphePolice{rendu->w,        rendu->h,        rendu->pitch, static_cast<const Uint8*>(rendu->pixels),
                     palette->colors, palette->ncolors};
    return true;
}

void fermePoliceMesures(PoliceOuverte* p)
{
    libereRendu(p);
    if (p->police != nullptr)
        TTF_CloseFont(p->police);
    p->police = nullptr;
    TTF_Quit();
}

const char* nomPoliceMesures()
{
    return cheminPolice;
}
