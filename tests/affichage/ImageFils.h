#pragma once

// The frames the display's extras are checked against: the window's pixels as they are, and the
// frame expected of several chains, built here from their angles alone (joints placed on the
// circle of each rod, rods drawn by the rasterizer, marks pixel by pixel).

#include "AffichageMesures.h" // brasCroixArret
#include "FonctionsAffichage.h"

#include <SDL.h>
#include <cmath>
#include <vector>

using Image = std::vector<Uint32>;

// The window's pixels, row after row.
inline Image copieEcran()
{
    const SDL_Surface* s = SDL_GetVideoSurface();
    Image copie;
    for (int y = 0; y < s->h; ++y)
    {
        const auto* ligne =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        copie.insert(copie.end(), ligne, ligne + s->w);
    }
    return copie;
}

// Pixels that differ, counting a difference in size as that many.
inline int compteDifferences(const Image& a, const Image& b)
{
    int differences = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        differences += a[i] != b[i] ? 1 : 0;
    return differences + static_cast<int>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

inline Uint32 mappeCouleur(SDL_Color c)
{
    return SDL_MapRGB(SDL_GetVideoSurface()->format, c.r, c.g, c.b);
}

// One chain as a frame should show it.
struct FilPrevu
{
    std::vector<double> angles; // rad, one per rod
    SDL_Color couleur;          // its rods' and its cross's (for chain 0: the wire's)
    bool arrete;                // marked by a cross at its last mass
};

struct Point
{
    int x;
    int y;
};

// The joints of a chain hanging from the window's centre (integer halves), rods of `longueur`
// pixels: each joint the previous one's unrounded position moved by one rod along its angle
// (y grows downward), then rounded to the nearest pixel (+ 0.5, truncated).
inline std::vector<Point> placeJoints(const std::vector<double>& angles, int largeur, int hauteur,
                                      double longueur)
{
    double x = largeur / 2;
    double y = hauteur / 2;
    std::vector<Point> joints = {{largeur / 2, hauteur / 2}};
    for (const double angle : angles)
    {
        x += std::cos(angle) * longueur;
        y -= std::sin(angle) * longueur;
        joints.push_back({static_cast<int>(x + 0.5), static_cast<int>(y + 0.5)});
    }
    return joints;
}

// White, the chains' rods in order, then the cross of each stopped chain: the pixels
// (x + k, y + k) and (x + k, y - k) for |k| <= brasCroixArret around its last joint.
inline Image imageDesFils(const std::vector<FilPrevu>& fils, double longueur)
{
    const SDL_Surface* ecran = SDL_GetVideoSurface();
    const int largeur = ecran->w;
    const int hauteur = ecran->h;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, largeur, hauteur, 32, ecran->format->Rmask,
                                          ecran->format->Gmask, ecran->format->Bmask, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(ecran->format, 255, 255, 255));
    for (const FilPrevu& fil : fils)
    {
        const std::vector<Point> joints = placeJoints(fil.angles, largeur, hauteur, longueur);
        for (std::size_t i = 1; i < joints.size(); ++i)
            SDL_ligne32(s, joints[i - 1].x, joints[i - 1].y, joints[i].x, joints[i].y,
                        mappeCouleur(fil.couleur));
    }
    Image image;
    for (int y = 0; y < hauteur; ++y)
    {
        const auto* ligne =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        image.insert(image.end(), ligne, ligne + largeur);
    }
    SDL_FreeSurface(s);
    for (const FilPrevu& fil : fils)
    {
        if (!fil.arrete)
            continue;
        const Point bout = placeJoints(fil.angles, largeur, hauteur, longueur).back();
        for (int k = -brasCroixArret; k <= brasCroixArret; ++k)
            for (const int y : {bout.y + k, bout.y - k})
                if (bout.x + k >= 0 && bout.x + k < largeur && y >= 0 && y < hauteur)
                    image[static_cast<std::size_t>(y * largeur + bout.x + k)] = mappeCouleur(fil.couleur);
    }
    return image;
}

// The descriptions handed to afficheFilsMesures for these chains, named by `noms`; chain i's
// relative change is -i - 1 millionths. They point into `fils`, which must outlive them.
inline std::vector<FilAffiche> decritFils(const std::vector<FilPrevu>& fils,
                                          const std::vector<const char*>& noms)
{
    std::vector<FilAffiche> descriptions;
    for (std::size_t i = 0; i < fils.size(); ++i)
        descriptions.push_back(FilAffiche{
            fils[i].angles.data(), fils[i].couleur, noms[i],
            MesuresChaine{1.0, 2.0, -3.0, -1.0, -1e-6 * static_cast<double>(i + 1)}, fils[i].arrete});
    return descriptions;
}
