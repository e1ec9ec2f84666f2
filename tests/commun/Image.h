#pragma once

// A picture read from a window or from a file, kept in one form so that the two compare pixel
// for pixel.

#include <cstddef> // Required for: std::size_t
#include <cstdint> // Required for: std::uint32_t
#include <vector>

// One 0xRRGGBB word per pixel, rows from the top.
struct Image
{
    int largeur = 0;
    int hauteur = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t pixel(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(largeur) +
                      static_cast<std::size_t>(x)];
    }
};

inline bool operator==(const Image& a, const Image& b)
{
    return a.largeur == b.largeur && a.hauteur == b.hauteur && a.pixels == b.pixels;
}

inline bool operator!=(const Image& a, const Image& b)
{
    return !(a == b);
}
