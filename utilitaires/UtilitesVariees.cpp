#include "UtilitesVariees.h"

#include <cmath> // std::fabs, std::pow

int doubleNul(double valeur, double exposant)
{
    // The threshold is recomputed at every call so that a new exponent takes effect at once.
    // Written as "threshold > magnitude" so that any NaN makes the comparison false.
    const double seuil = std::pow(10.0, -exposant);
    return seuil > std::fabs(valeur) ? 1 : 0;
}
