// The browser's to_chars of a double (plateformes/web/CharconvWeb.h) against this machine's C++
// library, whose to_chars is complete: the same text for every kind of double a CSV meets and for
// those where a shortest form is hard to find (powers of two, neighbours of powers of ten, huge
// whole numbers written in full), and for random bit patterns.

#define FIL_CHARCONV_SANS_STD
#include "CharconvWeb.h"

#include <gtest/gtest.h>

#include <charconv> // std::to_chars, the reference
#include <cmath>    // std::ldexp, std::nextafter
#include <cstdint>  // std::uint64_t
#include <cstdlib>  // std::strtod
#include <cstring>  // std::memcpy
#include <limits>   // quiet_NaN, infinity, denorm_min
#include <random>   // std::mt19937_64
#include <string>

namespace
{
std::string reference(double v)
{
    char texte[64];
    return std::string(texte, std::to_chars(texte, texte + sizeof texte, v).ptr);
}

std::string navigateur(double v)
{
    char texte[400];
    return std::string(texte, fil_charconv::versTexte(texte, texte + sizeof texte, v).ptr);
}

TEST(CharconvWeb, CasDifficiles)
{
    const double cas[] = {0.0, -0.0, 1.0, 0.1, 0.001, 1e-4, 100.0, 1e22, 1e21, 123456789012345680.0, 5e-324,
                          std::numeric_limits<double>::max(), std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          9007199254740993.0, 0.30000000000000004, 628.3185307179587, -1.5707963267948966};
    for (const double v : cas)
        EXPECT_EQ(navigateur(v), reference(v)) << v;
    for (int e = -1074; e <= 1023; ++e)
        for (const double v : {std::ldexp(1.0, e), -std::ldexp(1.0, e)})
            ASSERT_EQ(navigateur(v), reference(v)) << "2^" << e;
    for (int k = -323; k <= 308; ++k)
    {
        const double v = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e308)})
            ASSERT_EQ(navigateur(w), reference(w)) << "near 1e" << k;
    }
}

TEST(CharconvWeb, BitsAuHasard)
{
    std::mt19937_64 generateur(29);
    std::uniform_real_distribution<double> angles(-10.0, 10.0);
    for (int i = 0; i < 100000; ++i)
    {
        const std::uint64_t bits = generateur();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(navigateur(v), reference(v)) << bits;
        const double a = angles(generateur);
        ASSERT_EQ(navigateur(a), reference(a));
    }
}
} // namespace
