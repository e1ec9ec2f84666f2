// Fuzz target: the line rasterizer on an in-memory surface of any size and any pitch (at least
// four bytes per pixel, not always a multiple of four), framed by guard bytes, with any
// endpoints, inside the surface or anywhere else. After every call the guards and the padding at
// the end of each row must be intact. A segment inside the surface must be drawn with exactly
// max(dx, dy) + 1 pixels, both endpoints among them, inside its bounding box. A surface that is
// not 32-bit must be refused with -1 and left untouched.

#include "FonctionsAffichage.h" // SDL_ligne32
#include "Lecteur.h"

#include <SDL.h>     // SDL_CreateRGBSurfaceFrom, SDL_FreeSurface
#include <algorithm> // std::max, std::min
#include <cstdint>   // std::uint8_t, std::uint32_t
#include <cstdlib>   // std::abort, std::abs
#include <cstring>   // std::memcpy, std::memcmp
#include <vector>    // std::vector

namespace
{
constexpr std::size_t tailleGarde = 64; // bytes of guard before and after the pixel rows
constexpr std::uint8_t octetGarde = 0xA5;

// The memory behind the surface: guard, rows (each followed by its padding), guard.
struct Plan
{
    int largeur;                       // pixels
    int hauteur;                       // pixels
    int pitch;                         // bytes per row, as the surface gives it
    std::vector<std::uint8_t> memoire; // every byte, guards included
    std::vector<bool> estPixel;        // per byte of memoire: part of a pixel of the surface
};

// Pixel (x, y) is the word at pixels + 4 (y (pitch / 4) + x).
std::size_t position(const Plan& plan, int x, int y)
{
    return tailleGarde + 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(plan.pitch / 4) +
                              static_cast<std::size_t>(x));
}

std::uint32_t lisPixel(const Plan& plan, int x, int y)
{
    std::uint32_t valeur;
    std::memcpy(&valeur, plan.memoire.data() + position(plan, x, y), sizeof valeur);
    return valeur;
}

// Any endpoint: inside the surface, just around its edges, or any int at all.
int choisisCoordonnee(Lecteur& lecteur, int etendue)
{
    const std::uint8_t mode = lecteur.octet() % 8;
    if (mode < 5)
        return lecteur.entier(0, etendue - 1);
    if (mode < 7)
        return lecteur.entier(-3, etendue + 3);
    return lecteur.entier(INT32_MIN, INT32_MAX);
}

// Counts the pixels that differ from the background; -1 when one lies outside the box.
long comptePixelsChanges(const Plan& plan, std::uint32_t fond, int xMin, int yMin, int xMax, int yMax)
{
    long compte = 0;
    for (int y = 0; y < plan.hauteur; ++y)
        for (int x = 0; x < plan.largeur; ++x)
            if (lisPixel(plan, x, y) != fond)
            {
                if (x < xMin || x > xMax || y < yMin || y > yMax)
                    return -1;
                ++compte;
            }
    return compte;
}

// Draws one segment on a fresh background; aborts on any write outside the pixels, or on a
// segment inside the surface that is not drawn as it must be.
void verifieSegment(Plan& plan, const std::vector<std::uint8_t>& vierge, SDL_Surface* surface, int profondeur,
                    std::uint32_t couleur, int x1, int y1, int x2, int y2)
{
    plan.memoire = vierge;
    const int resultat = SDL_ligne32(surface, x1, y1, x2, y2, couleur);
    for (std::size_t i = 0; i < vierge.size(); ++i)
        if (!plan.estPixel[i] && plan.memoire[i] != vierge[i])
            std::abort(); // a guard or a row's padding was overwritten
    if (profondeur != 32)
    {
        if (resultat != -1 || plan.memoire != vierge)
            std::abort();
        return;
    }
    const bool dedans = x1 >= 0 && x1 < plan.largeur && x2 >= 0 && x2 < plan.largeur && y1 >= 0 &&
                        y1 < plan.hauteur && y2 >= 0 && y2 < plan.hauteur;
    if (!dedans)
        return; // outside the contract: any result, as long as nothing outside was written
    if (resultat != 0 || lisPixel(plan, x1, y1) != couleur || lisPixel(plan, x2, y2) != couleur)
        std::abort();
    const long attendus = std::max(std::abs(x1 - x2), std::abs(y1 - y2)) + 1;
    if (comptePixelsChanges(plan, ~couleur, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                            std::max(y1, y2)) != attendus)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    Lecteur lecteur(octets, taille);
    Plan plan;
    plan.largeur = lecteur.entier(1, 64);
    plan.hauteur = lecteur.entier(1, 64);
    plan.pitch =
        4 * plan.largeur + (lecteur.octet() % 8 == 0 ? lecteur.entier(0, 4096) : lecteur.entier(0, 67));
    const int profondeur = lecteur.octet() % 8 == 0 ? 8 * lecteur.entier(1, 3) : 32;
    const std::uint32_t couleur = static_cast<std::uint32_t>(lecteur.entier(INT32_MIN, INT32_MAX));
    const std::uint32_t fond = ~couleur;

    const std::size_t octetsLignes =
        static_cast<std::size_t>(plan.hauteur) * static_cast<std::size_t>(plan.pitch);
    std::vector<std::uint8_t> vierge(2 * tailleGarde + octetsLignes, octetGarde);
    plan.estPixel.assign(vierge.size(), false);
    for (int y = 0; y < plan.hauteur; ++y)
        for (int x = 0; x < plan.largeur; ++x)
        {
            std::memcpy(vierge.data() + position(plan, x, y), &fond, sizeof fond);
            for (std::size_t k = 0; k < 4; ++k)
                plan.estPixel[position(plan, x, y) + k] = true;
        }
    plan.memoire = vierge;
    // The surface points into the vector's storage, which the copies below never reallocate.
    SDL_Surface* surface = SDL_CreateRGBSurfaceFrom(plan.memoire.data() + tailleGarde, plan.largeur,
                                                    plan.hauteur, profondeur, plan.pitch, 0, 0, 0, 0);
    if (surface == nullptr)
        std::abort();
    for (int nbSegments = lecteur.entier(1, 8); nbSegments > 0; --nbSegments)
    {
        const int x1 = choisisCoordonnee(lecteur, plan.largeur);
        const int y1 = choisisCoordonnee(lecteur, plan.hauteur);
        const int x2 = choisisCoordonnee(lecteur, plan.largeur);
        const int y2 = choisisCoordonnee(lecteur, plan.hauteur);
        verifieSegment(plan, vierge, surface, profondeur, couleur, x1, y1, x2, y2);
    }
    SDL_FreeSurface(surface);
    return 0;
}
