#pragma once

// The exponent p of a cost that grows as N^p, from timings at several lengths.

#include <cmath> // std::log

// Least-squares slope of log t against log N over the lengths from nMin on that have a time
// (temps(k) > 0, k indexing longueurs); 0 with fewer than two such lengths.
template <typename Temps>
double penteLogLog(const int* longueurs, int nombre, int nMin, Temps temps)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int m = 0;
    for (int k = 0; k < nombre; ++k)
    {
        const double t = temps(k);
        if (longueurs[k] < nMin || !(t > 0.0))
            continue;
        const double x = std::log(longueurs[k]);
        const double y = std::log(t);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        ++m;
    }
    const double denominateur = m * sxx - sx * sx;
    return m >= 2 && denominateur > 0.0 ? (m * sxy - sx * sy) / denominateur : 0.0;
}
