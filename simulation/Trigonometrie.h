#pragma once

// The chain's cos and sin, by the arithmetic its parameters chose (Chaine.h, Arithmetique):
// fil's own (ArithmetiqueFil.h), or the C library's, which the eight programs keep. The C
// library's are reached through cosinus and sinus: a build that defines
// FIL_TRIGONOMETRIE_COMPTEE (the test of the equations' cost) compiles its own copy of the chain
// against cosinus and sinus defined elsewhere, which count their calls.

#include "ArithmetiqueFil.h" // sinusCosinusFil
#include "Chaine.h"          // Arithmetique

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

template <Arithmetique A> inline double cosinusDe(double x)
{
    if constexpr (A == Arithmetique::Bibliotheque)
        return cosinus(x);
    else
        return cosinusFil(x);
}

// Both of one angle: fil's arithmetic shares the reduction between them.
template <Arithmetique A> inline SinusCosinus sinusCosinusDe(double x)
{
    if constexpr (A == Arithmetique::Bibliotheque)
        return SinusCosinus{sinus(x), cosinus(x)};
    else
        return sinusCosinusFil(x);
}
