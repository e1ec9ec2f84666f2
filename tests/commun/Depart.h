#pragma once

// What every program shows in its start pause: the chain at rest, every rod horizontal, in its
// 500 x 500 window. The suites wait for this picture before the first key, so that the key
// reaches a program that has finished starting up.

#include "Image.h"

constexpr int coteFenetre = 500;      // pixels: the window's width and height
constexpr int centreFenetre = 250;    // column and row of the hinge
constexpr int longueurChaine = 200;   // pixels: the whole chain
constexpr std::uint32_t blanc = 0xFFFFFF;
constexpr std::uint32_t noir = 0x000000;
constexpr std::uint32_t rouge = 0xFF0000;

// White, and one black run from the hinge 200 px to the right.
inline Image creeImageDepart()
{
    Image image{coteFenetre, coteFenetre,
                std::vector<std::uint32_t>(static_cast<std::size_t>(coteFenetre * coteFenetre), blanc)};
    for (int x = centreFenetre; x <= centreFenetre + longueurChaine; ++x)
    {
        image.pixels[static_cast<std::size_t>(centreFenetre * coteFenetre + x)] = noir;
    }
    return image;
}
