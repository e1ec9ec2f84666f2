#pragma once

// A chain of one's own that continues another's run from its current step (Lyapunov.cpp).

#include "Chaine.h"

// The chain's parameters for a chain started at (angles, vitesses) at its current step: its
// masses, lengths, friction and drag (the copied arrays of a real pendulum; none for the ideal
// chain, whose steps are then the same kernels), its drive, and the integrator's memory when
// `memoire` is not null (lisMemoire's layout).
ParametresChaine parametresCopie(const Chaine* chaine, const double* angles, const double* vitesses,
                                 const double* memoire);
