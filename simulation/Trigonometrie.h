#pragma once

// The chain's cos and sin. The library calls std::cos and std::sin; a build that defines
// FIL_TRIGONOMETRIE_COMPTEE (the test of the equations' cost) compiles its own copy of the chain
// against cosinus and sinus defined elsewhere, which count their calls. A seam chosen when
// building, so that the library's own code and rounding are the same either way.

#include <cmath> // std::cos, std::sin

#ifdef FIL_TRIGONOMETRIE_COMPTEE
double cosinus(double x);
double sinus(double x);
#else
inline double cosinus(double x)
{
    return std::cos(x);
}
inline double sinus(double x)
{
    return std::sin(x);
}
#endif
