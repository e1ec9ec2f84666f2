#include "Horloge.h"

int lisHeureLocale(std::tm* heure)
{
    const std::time_t maintenant = std::time(nullptr);
    if (maintenant == static_cast<std::time_t>(-1))
        return -1;
    // localtime_r: the result lands in the caller's structure, not in a shared static one.
    return localtime_r(&maintenant, heure) != nullptr ? 0 : -1;
}
