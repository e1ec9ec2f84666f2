// fil's arctangent (ArithmetiqueFil.h): Sun's fdlibm s_atan.c and e_atan2.c, written over
// doubles alone. atan is reduced to |x| <= 7/16 by atan x = atan c + atan((x - c) / (1 + c x))
// for c = 1/2, 1, 3/2 and infinity, whose arctangents are held as the sum of two doubles, then
// approximated by an odd polynomial of degree 23. See J.-M. Muller, Elementary Functions,
// chapter 6 (tables and reduction).

#include "ArithmetiqueFil.h"

#include <cmath> // std::fabs, std::isnan, std::isinf, std::signbit

namespace
{
constexpr double piBas = 0x1.1a62633145c07p-53; // pi - the double pi
constexpr double demiPi = pi / 2;
constexpr double quartPi = pi / 4;

// atan(1/2), atan(1), atan(3/2), atan(infinity), each as haut + bas.
constexpr double hauts[] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                            0x1.921fb54442d18p+0};
constexpr double bas[] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                          0x1.1a62633145c07p-54};
constexpr double aT[] = {0x1.555555555550dp-2,  -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3,
                         -0x1.c71c6fe231671p-4, 0x1.745cdc54c206ep-4,  -0x1.3b0f2af749a6dp-4,
                         0x1.10d66a0d03d51p-4,  -0x1.dde2d52defd9ap-5, 0x1.97b4b24760debp-5,
                         -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6};

// The interval of |x| and its reduced argument: -1 when none is needed.
int reduit(double* x)
{
    const double t = *x;
    if (t < 0.4375)
        return -1;
    if (t < 0.6875)
    {
        *x = (2.0 * t - 1.0) / (2.0 + t);
        return 0;
    }
    if (t < 1.1875)
    {
        *x = (t - 1.0) / (t + 1.0);
        return 1;
    }
    if (t < 2.4375)
    {
        *x = (t - 1.5) / (1.0 + 1.5 * t);
        return 2;
    }
    *x = -1.0 / t;
    return 3;
}

// atan x for x >= 0, not NaN.
double arcTangentePositive(double x)
{
    if (x >= 0x1p66)
        return hauts[3] + bas[3];
    if (x < 0x1p-27)
        return x;
    const int intervalle = reduit(&x);
    const double z = x * x;
    const double w = z * z;
    // The polynomial's odd and even terms apart, for parallelism.
    const double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    const double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (intervalle < 0)
        return x - x * (s1 + s2);
    return hauts[intervalle] - ((x * (s1 + s2) - bas[intervalle]) - x);
}

// atan2 where x or y is zero or infinite; false when neither is.
bool casParticulier(double y, double x, double* resultat)
{
    const bool xNegatif = std::signbit(x);
    if (y == 0.0)
        *resultat = xNegatif ? (std::signbit(y) ? -pi : pi) : y;
    else if (x == 0.0)
        *resultat = y < 0.0 ? -demiPi : demiPi;
    else if (std::isinf(x))
    {
        const double angle = std::isinf(y) ? (xNegatif ? 3.0 * quartPi : quartPi) : (xNegatif ? pi : 0.0);
        *resultat = y < 0.0 ? -angle : angle;
    }
    else if (std::isinf(y))
        *resultat = y < 0.0 ? -demiPi : demiPi;
    else
        return false;
    return true;
}
} // namespace

double arcTangente2Fil(double y, double x)
{
    if (std::isnan(x) || std::isnan(y))
        return x + y;
    double resultat;
    if (casParticulier(y, x, &resultat))
        return resultat;
    const double ay = std::fabs(y);
    const double ax = std::fabs(x);
    double z;
    bool xPositif = !std::signbit(x);
    if (ay > ax * 0x1p64)
    {
        z = demiPi + 0.5 * piBas; // |y/x| > 2^64: the angle is y's side's right angle
        xPositif = true;
    }
    else if (std::signbit(x) && ax > ay * 0x1p64)
        z = 0.0; // |y/x| < 2^-64 and x < 0
    else
        z = arcTangentePositive(ay / ax);
    if (xPositif)
        return std::signbit(y) ? -z : z;
    return std::signbit(y) ? (z - piBas) - pi : pi - (z - piBas);
}
