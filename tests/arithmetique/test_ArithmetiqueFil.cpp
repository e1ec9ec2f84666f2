// fil's sine and cosine over lanes give the scalar call's bits; the values that must be exact are;
// the symmetries hold bit for bit. (Their accuracy against high precision: precision.py.)

#include "ArithmetiqueFil.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr int voies = 16;

bool memesBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Sixteen arguments at once, as the maps step their starts: a loop without branches that the
// compiler turns into vector instructions, compiled for three instruction sets and chosen when the
// program starts.
[[gnu::target_clones("avx512f", "avx2", "default")]] void sinusCosinusVoies(const double* x, double* s, double* c)
{
    for (int l = 0; l < voies; ++l)
    {
        const SinusCosinus r = sinusCosinusProche(x[l]);
        s[l] = r.sinus;
        c[l] = r.cosinus;
    }
}

std::vector<double> argumentsDifficiles()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> a = {0.0, -0.0, 1e-300, -5e-324, 0x1p-27, nan, 0.7853981633974483, 2.356194490192345,
                             std::nextafter(arithmetiqueFil::bornePrecise, 0.0), -std::nextafter(arithmetiqueFil::bornePrecise, 0.0)};
    for (int k = -64; k <= 64; ++k)
    {
        const double m = k * 1.5707963267948966;
        a.insert(a.end(), {m, std::nextafter(m, 1e9), std::nextafter(m, -1e9), m + 0.5, k * 0.7853981633974483});
    }
    std::mt19937_64 alea(20261217);
    std::uniform_real_distribution<double> tours(-40.0, 40.0), grands(-1.6e6, 1.6e6);
    for (int i = 0; i < 20000; ++i)
        a.push_back(i % 4 == 0 ? grands(alea) : tours(alea));
    while (a.size() % voies != 0)
        a.push_back(1.0);
    return a;
}

TEST(ArithmetiqueFil, LesVoiesDonnentLesBitsDuCalculSeul)
{
    const std::vector<double> a = argumentsDifficiles();
    for (std::size_t debut = 0; debut < a.size(); debut += voies)
    {
        double s[voies], c[voies];
        sinusCosinusVoies(&a[debut], s, c);
        for (int l = 0; l < voies; ++l)
        {
            const double x = a[debut + static_cast<std::size_t>(l)];
            const SinusCosinus seul = sinusCosinusFil(x);
            ASSERT_TRUE(memesBits(s[l], seul.sinus)) << std::hexfloat << x;
            ASSERT_TRUE(memesBits(c[l], seul.cosinus)) << std::hexfloat << x;
            ASSERT_TRUE(memesBits(sinusFil(x), seul.sinus));
            ASSERT_TRUE(memesBits(cosinusFil(x), seul.cosinus));
        }
    }
}

TEST(ArithmetiqueFil, SymetriesAuBitPres)
{
    for (double x : argumentsDifficiles())
    {
        if (std::isnan(x))
            continue;
        EXPECT_TRUE(memesBits(sinusFil(-x), -sinusFil(x))) << std::hexfloat << x;
        EXPECT_TRUE(memesBits(cosinusFil(-x), cosinusFil(x))) << std::hexfloat << x;
    }
}

TEST(ArithmetiqueFil, ValeursParticulieres)
{
    struct Cas
    {
        const char* nom;
        double x;
        double sinus;
        double cosinus;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Cas cas[] = {
        {"zero", 0.0, 0.0, 1.0},
        {"moins zero", -0.0, -0.0, 1.0},
        {"sous-normal", 5e-324, 5e-324, 1.0},
        {"petit", 1e-10, 1e-10, 1.0},
        // The doubles nearest pi/2 and pi: their cosine and sine are those of the gap, exactly
        // rounded (6.123233995736766e-17 and 1.2246467991473532e-16). Written out, as a reference
        // of their own for the header's pi (checked against them below).
        {"pi/2", 1.5707963267948966, 1.0, 6.123233995736766e-17},
        {"pi", 3.141592653589793, 1.2246467991473532e-16, -1.0},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        const SinusCosinus r = sinusCosinusFil(c.x);
        EXPECT_TRUE(memesBits(r.sinus, c.sinus)) << std::hexfloat << r.sinus;
        EXPECT_TRUE(memesBits(r.cosinus, c.cosinus)) << std::hexfloat << r.cosinus;
    }
    for (double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN()})
    {
        EXPECT_TRUE(std::isnan(sinusFil(x)));
        EXPECT_TRUE(std::isnan(cosinusFil(x)));
    }
}

// The model's pi is the double nearest to pi, as its decimal expansion rounds.
static_assert(pi == 3.14159265358979323846 && pi / 2 == 1.5707963267948966,
              "pi is not the double nearest to pi");

TEST(ArithmetiqueFil, ArcTangente2CasParticuliers)
{
    // Written out rather than the header's pi, which the arctangent under test returns: the
    // expected values stay a reference of their own.
    const double piEcrit = 3.141592653589793;
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas
    {
        double y;
        double x;
        double attendu;
    };
    const Cas cas[] = {
        {0.0, 1.0, 0.0},
        {-0.0, 1.0, -0.0},
        {0.0, -1.0, piEcrit},
        {-0.0, -1.0, -piEcrit},
        {0.0, -0.0, piEcrit},
        {-0.0, 0.0, -0.0},
        {1.0, 0.0, piEcrit / 2},
        {-1.0, -0.0, -piEcrit / 2},
        {inf, inf, piEcrit / 4},
        {-inf, -inf, -3 * piEcrit / 4},
        {1.0, inf, 0.0},
        {1.0, -inf, piEcrit},
        {1.0, 1.0, piEcrit / 4},
        {1.0, -1.0, 3 * piEcrit / 4},
        {-1e300, 1e-300, -piEcrit / 2},
        {1e-300, -1e300, piEcrit},
    };
    for (const Cas& c : cas)
        EXPECT_TRUE(memesBits(arcTangente2Fil(c.y, c.x), c.attendu))
            << c.y << ", " << c.x << ": " << std::hexfloat << arcTangente2Fil(c.y, c.x);
    EXPECT_TRUE(std::isnan(arcTangente2Fil(std::numeric_limits<double>::quiet_NaN(), 1.0)));
}
} // namespace
