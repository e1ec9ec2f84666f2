/*
 * Checks doubleNul against a table of cases, each pairing a value, a decimal exponent k and the
 * expected answer. The answer is 1 only when the magnitude lies strictly below 10^-k. The table
 * covers signed zeros, values at and beside the threshold, negative and non-integer exponents, NaN
 * and infinities in either argument, and an exponent of 400, whose threshold underflows so that
 * even zero is not counted. One test runs the whole table.
 */
#include "UtilitesVariees.h"

#include <cmath> // std::nextafter, std::sqrt
#include <gtest/gtest.h>
#include <limits> // quiet_NaN, infinity, denorm_min

namespace
{
// Used both as value and as exponent; in either place the result is 0.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct CasZero
{
    const char* nom;
    double valeur;
    double exposant;
    // 1 when the value counts as zero, else 0.
    int attendu;
};

// Thresholds are written independently of the code: 1e-4, 1e-8, 100, sqrt(10) * 1e-5.
const CasZero casZero[] = {
    {"zero", 0.0, 4.0, 1},
    {"moins zero", -0.0, 4.0, 1},
    {"sous le seuil", 5e-5, 4.0, 1},
    {"sous le seuil, negatif", -9e-5, 4.0, 1},
    {"juste sous le seuil", std::nextafter(1e-4, 0.0), 4.0, 1},
    {"egal au seuil", 1e-4, 4.0, 0},
    {"egal au seuil, negatif", -1e-4, 4.0, 0},
    {"au-dessus du seuil", 1.1e-4, 4.0, 0},
    {"exposant 8, sous le seuil", 5e-9, 8.0, 1},
    {"exposant 8, au-dessus", 2e-8, 8.0, 0},
    {"NaN", nan, 4.0, 0},
    {"plus l'infini", inf, 4.0, 0},
    {"moins l'infini", -inf, 4.0, 0},
    {"exposant negatif, sous le seuil", 99.0, -2.0, 1},
    {"exposant negatif, egal au seuil", 100.0, -2.0, 0},
    {"exposant non entier, sous le seuil", 0.999999 * std::sqrt(10.0) * 1e-5, 4.5, 1},
    {"exposant non entier, au-dessus", 1.000001 * std::sqrt(10.0) * 1e-5, 4.5, 0},
    {"exposant non entier, pas arrondi a 4", 5e-5, 4.5, 0},
    {"exposant non entier, pas arrondi a 5", 2e-5, 4.5, 1},
    {"seuil sous-depasse, zero", 0.0, 400.0, 0},
    {"seuil sous-depasse, denormal", std::numeric_limits<double>::denorm_min(), 400.0, 0},
    {"exposant NaN", 0.0, nan, 0},
    {"exposant plus l'infini", 0.0, inf, 0},
    {"exposant moins l'infini, fini", 1e300, -inf, 1},
    {"exposant moins l'infini, infini", inf, -inf, 0},
};

TEST(DoubleNul, SeuilAbsoluStrict)
{
    for (const CasZero& c : casZero)
    {
        SCOPED_TRACE(c.nom);
        // Both inputs are printed on failure, since the trace name alone hides neighbouring values
        // such as nextafter(1e-4, 0).
        EXPECT_EQ(doubleNul(c.valeur, c.exposant), c.attendu)
            << "valeur " << c.valeur << ", exposant " << c.exposant;
    }
}
} // namespace
