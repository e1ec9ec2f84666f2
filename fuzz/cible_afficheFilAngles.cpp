// Fuzz target: the wire rendering with any angles (NaN, infinities, huge values) for any number
// of masses from 1 to 20, in the programs' 500 x 500 window with a 200-pixel chain, on SDL's
// dummy video driver. Every joint lies within 200 pixels of the centre, so each frame must
// hold only the white background and the wire's colour, inside the disc's bounding square.

#include "AffichageMasses.h" // initAffichage, afficheFilAngles, filEnRouge
#include "Lecteur.h"

#include <SDL.h>   // SDL_GetVideoSurface, SDL_MapRGB
#include <cstdint> // std::uint8_t, std::uint32_t
#include <cstdlib> // std::abort, setenv
#include <cstring> // std::memcpy

namespace
{
constexpr int cote = 500;        // pixels: the programs' window
constexpr int longueurFil = 200; // pixels: the whole chain
int masses = 0;                  // the number of masses the display was opened with

std::uint32_t lisPixel(const SDL_Surface* ecran, int x, int y)
{
    std::uint32_t valeur;
    std::memcpy(&valeur, static_cast<const std::uint8_t*>(ecran->pixels) + y * ecran->pitch + 4 * x,
                sizeof valeur);
    return valeur;
}

// Only white and the wire's colour, and nothing further than the chain's length from the centre.
void verifieImage(std::uint32_t fil)
{
    SDL_Surface* ecran = SDL_GetVideoSurface();
    const std::uint32_t blanc = SDL_MapRGB(ecran->format, 255, 255, 255);
    for (int y = 0; y < cote; ++y)
        for (int x = 0; x < cote; ++x)
        {
            const std::uint32_t pixel = lisPixel(ecran, x, y);
            if (pixel == blanc)
                continue;
            if (pixel != fil)
                std::abort();
            const int dx = x - cote / 2;
            const int dy = y - cote / 2;
            if (dx < -longueurFil - 1 || dx > longueurFil + 1 || dy < -longueurFil - 1 ||
                dy > longueurFil + 1)
                std::abort();
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    Lecteur lecteur(octets, taille);
    const int n = lecteur.entier(1, 20);
    if (n != masses)
    {
        arretAffichage();
        if (initAffichage(cote, cote, n, longueurFil) != 0)
            std::abort();
        masses = n;
    }
    const bool rouge = lecteur.octet() % 2 == 1;
    if (rouge)
        filEnRouge();
    else
        reinitAffichage();
    // Exactly n angles on the heap, so that reading one more is caught.
    double* angles = new double[static_cast<std::size_t>(n)];
    for (int i = 0; i < n; ++i)
        angles[i] = lecteur.reel();

    const int resultat = afficheFilAngles(angles);
    delete[] angles;
    if (resultat != 0)
        std::abort();
    SDL_Surface* ecran = SDL_GetVideoSurface();
    verifieImage(rouge ? SDL_MapRGB(ecran->format, 255, 0, 0) : SDL_MapRGB(ecran->format, 0, 0, 0));
    return 0;
}
