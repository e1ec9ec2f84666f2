#pragma once

// std::to_chars of a double in its shortest form, which the C++ library of emscripten 3.1.6 lacks
// and fil's CSV writer (sortie/EcritureCsv.cpp) and runs without a window use: the build of
// fil_csv includes this header before every source. The text is the standard's: the fewest
// significant digits that read back as the same double, the nearest to it among those, written in
// the style of printf's %f or %e, whichever is shorter, %f on a tie ("0.001", "1e-04", "1e+22").
//
// The digits: printf's %.*e rounds correctly, so the first precision whose text reads back as the
// double gives the nearest shortest digits, except beside a power of two, whose reading interval
// is twice as wide above as below it: there, one digit fewer rounded up may read back too. A whole
// number written as %f has all its exact digits (the double's own value), as printf writes it.

#include <charconv>     // std::to_chars_result
#include <cmath>        // std::isnan, std::isinf, std::signbit, std::frexp
#include <cstdio>       // std::snprintf
#include <cstdlib>      // std::strtod, std::atoi
#include <cstring>      // std::memcpy, std::strlen
#include <system_error> // std::errc

namespace fil_charconv
{
// The digits of v > 0 to `chiffres` significant digits, rounded to nearest (vers_le_haut: rounded
// up instead), without the point, and their decimal exponent.
inline void decimales(double v, int chiffres, bool versLeHaut, char* texte, int* exposant)
{
    char e[40];
    std::snprintf(e, sizeof e, "%.*e", chiffres - 1, v);
    int n = 0;
    for (const char* c = e; *c != 'e'; ++c)
        if (*c != '.')
            texte[n++] = *c;
    texte[n] = '\0';
    *exposant = std::atoi(std::strchr(e, 'e') + 1);
    if (!versLeHaut)
        return;
    int i = n - 1;
    while (i >= 0 && texte[i] == '9')
        texte[i--] = '0';
    if (i >= 0)
        ++texte[i];
    else
    {
        texte[0] = '1';
        ++*exposant;
    }
}

inline bool relitPareil(const char* chiffres, int exposant, double v)
{
    char e[48];
    std::snprintf(e, sizeof e, "%c.%se%d", chiffres[0], chiffres + 1, exposant);
    return std::strtod(e, nullptr) == v;
}

// Writes the shortest text of v > 0 (finite) into texte; returns its length.
inline int plusCourt(double v, char* texte)
{
    char chiffres[24];
    int exposant = 0;
    int p = 1;
    for (; p < 17; ++p)
    {
        decimales(v, p, false, chiffres, &exposant);
        if (relitPareil(chiffres, exposant, v))
            break;
    }
    if (p == 17)
        decimales(v, 17, false, chiffres, &exposant);
    int mantisse = 0;
    if (p > 1 && std::frexp(v, &mantisse) == 0.5)
    {
        char moins[24];
        int exposantMoins = 0;
        decimales(v, p - 1, true, moins, &exposantMoins);
        if (relitPareil(moins, exposantMoins, v))
        {
            std::memcpy(chiffres, moins, sizeof moins);
            exposant = exposantMoins;
        }
    }
    const int n = static_cast<int>(std::strlen(chiffres));
    // %e: d[.ddd]e+XX
    char scientifique[40];
    const int a = exposant < 0 ? -exposant : exposant;
    const int ls = std::snprintf(scientifique, sizeof scientifique, "%c%s%se%c%02d", chiffres[0], n > 1 ? "." : "",
                                 chiffres + 1, exposant < 0 ? '-' : '+', a);
    // %f: the digits with the point where the exponent puts it, or zeros after them.
    char fixe[400];
    int lf = 0;
    if (exposant >= n - 1)
        lf = std::snprintf(fixe, sizeof fixe, "%.0f", v); // a whole number: all its exact digits, as %f
    else if (exposant >= 0)
    {
        std::memcpy(fixe, chiffres, static_cast<std::size_t>(exposant + 1));
        lf = exposant + 1;
        fixe[lf++] = '.';
        std::memcpy(fixe + lf, chiffres + exposant + 1, static_cast<std::size_t>(n - exposant - 1));
        lf += n - exposant - 1;
    }
    else
    {
        fixe[lf++] = '0';
        fixe[lf++] = '.';
        for (int z = 0; z < -exposant - 1; ++z)
            fixe[lf++] = '0';
        std::memcpy(fixe + lf, chiffres, static_cast<std::size_t>(n));
        lf += n;
    }
    if (lf <= ls)
    {
        std::memcpy(texte, fixe, static_cast<std::size_t>(lf));
        return lf;
    }
    std::memcpy(texte, scientifique, static_cast<std::size_t>(ls));
    return ls;
}

inline std::to_chars_result versTexte(char* debut, char* fin, double valeur)
{
    using std::errc;
    char texte[420];
    int n = 0;
    if (std::signbit(valeur))
        texte[n++] = '-';
    const double v = std::signbit(valeur) ? -valeur : valeur;
    if (std::isnan(v))
        std::memcpy(texte + n, "nan", 3), n += 3;
    else if (std::isinf(v))
        std::memcpy(texte + n, "inf", 3), n += 3;
    else if (v == 0.0)
        texte[n++] = '0';
    else
        n += fil_charconv::plusCourt(v, texte + n);
    if (fin - debut < n)
        return {fin, errc::value_too_large};
    std::memcpy(debut, texte, static_cast<std::size_t>(n));
    return {debut + n, errc{}};
}
} // namespace fil_charconv

// The standard's name, for the sources that call it; a test compiles the header without it
// (FIL_CHARCONV_SANS_STD) and compares versTexte with a complete C++ library's to_chars.
#ifndef FIL_CHARCONV_SANS_STD
namespace std
{
inline to_chars_result to_chars(char* debut, char* fin, double valeur)
{
    return fil_charconv::versTexte(debut, fin, valeur);
}
} // namespace std
#endif
