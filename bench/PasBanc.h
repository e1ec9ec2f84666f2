#pragma once

// A chain as the step benchmarks drive it: a step that fails or runs away puts the chain back to
// its start, since what is measured is the step's cost, not where the run goes.

#include "Chaine.h"
#include "allocations.h"

#include <cstdint> // std::uint64_t

// One step; true when the chain had to be put back to its start.
inline bool avanceOuRemet(Chaine* chaine, long* image)
{
    if (avancePas(chaine, ++*image) == IssuePas::Fait)
        return false;
    initMasses(chaine);
    return true;
}

// The heap allocations of one step, counted over 100.
inline double allocationsParPas(Chaine* chaine, long* image)
{
    const std::uint64_t avant = compteAllocations();
    for (int k = 0; k < 100; ++k)
        avanceOuRemet(chaine, image);
    return static_cast<double>(compteAllocations() - avant) / 100.0;
}
