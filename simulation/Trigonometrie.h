#pragma once

// The chain's cos and sin, by the arithmetic its parameters chose (Chaine.h, Arithmetique):
// fil's own (ArithmetiqueFil.h), or the C library's, which the eight programs keep, or the C
// library's with each call counted in the chain's parameters (the test of the equations' cost).
// The arithmetic is a template argument: the counted one's chain is read only by its own kernels.

#include "ArithmetiqueFil.h" // sinusCosinusFil
#include "Chaine.h"          // Arithmetique, Chaine, CompteTrigonometrie

#include <cmath> // std::cos, std::sin

template <Arithmetique A> inline double cosinusDe([[maybe_unused]] const Chaine* c, double x)
{
    if constexpr (A == Arithmetique::BibliothequeComptee)
        ++c->reglages.compteTrigonometrie->cosinus;
    if constexpr (A == Arithmetique::Fil)
        return cosinusFil(x);
    else
        return std::cos(x);
}

// Both of one angle: fil's arithmetic shares the reduction between them.
template <Arithmetique A> inline SinusCosinus sinusCosinusDe([[maybe_unused]] const Chaine* c, double x)
{
    if constexpr (A == Arithmetique::BibliothequeComptee)
    {
        ++c->reglages.compteTrigonometrie->sinus;
        ++c->reglages.compteTrigonometrie->cosinus;
    }
    if constexpr (A == Arithmetique::Fil)
        return sinusCosinusFil(x);
    else
        return SinusCosinus{std::sin(x), std::cos(x)};
}
