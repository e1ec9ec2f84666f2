#pragma once

// fil's own sine, cosine and arctangent: the same bits on every machine, with every compiler
// flag the project uses, on the desktop and in the browser.
//
// The C library's sin and cos round differently from one library to the next, and even within
// one library from one processor to another (glibc takes another path where the processor has no
// FMA). A chain's trajectory is chaotic, so one last bit soon becomes every bit. These functions
// use the basic IEEE operations alone (+ - * /, comparisons, fabs, and fmod, whose result is
// exact), built with -ffp-contract=off so that no multiply-add is fused: their results are
// determined by the IEEE standard, whoever compiles them.
//
// Accuracy: within 1 ulp of the correctly rounded value for every |x| < 2^20 pi/2 (about
// 1.6e6 rad: 260 000 turns); beyond, x is first reduced exactly modulo the double nearest 2 pi,
// which keeps the results bounded and reproducible but lets their absolute error grow as
// |x| 2^-53 (no chain meets such angles).
//
// The method: Cody and Waite's reduction x = n pi/2 + r, |r| <= pi/4, with pi/2 in three parts
// of 33 bits and a tail, so that n times a part is exact for n < 2^20, the remainder carried as
// a sum of two doubles (Knuth's two-sum keeps each subtraction's error); then the minimax
// polynomials of Sun's fdlibm (k_sin.c, k_cos.c) on that sum. See J.-M. Muller, Elementary
// Functions, 3rd ed., chapter 11, and W. J. Cody and W. Waite, Software Manual for the
// Elementary Functions (1980).
//
// sinusCosinusProche is written without branches (its choices are selections), so that a loop
// over several starts in vector registers computes it lane by lane with the very operations of
// a scalar call: the same bits, however many lanes.

#include <cmath> // std::fabs, std::fmod, std::signbit

struct SinusCosinus
{
    double sinus;
    double cosinus;
};

// pi as the model, its programs and their tests take it: the double nearest to pi. Its
// multiples by powers of 2 (pi / 2, 2 pi) are the doubles nearest to theirs, exactly.
inline constexpr double pi = 0x1.921fb54442d18p+1;

namespace arithmetiqueFil
{
// Below this |x| the reduction is exact to well beyond a double's precision.
constexpr double bornePrecise = 0x1.921fb5p+20; // 2^20 pi/2, a little under

constexpr double deuxSurPi = 0x1.45f306dc9c883p-1;
constexpr double demiPi1 = 0x1.921fb54400000p+0;   // pi/2's first 33 bits
constexpr double demiPi2 = 0x1.0b4611a600000p-34;  // the next 33
constexpr double demiPi3 = 0x1.3198a2e000000p-69;  // the next 33
constexpr double demiPi3t = 0x1.b839a252049c1p-104; // pi/2 - (demiPi1 + demiPi2 + demiPi3)
constexpr double deuxPi = 2 * pi;                   // the double nearest 2 pi
// Adding then subtracting 1.5 * 2^52 rounds a double of magnitude below 2^51 to the nearest
// integer, in two operations that every vector unit has.
constexpr double arrondisseur = 0x1.8p52;

// a - b as the exact sum s + e (Knuth's two-sum; Muller, Elementary Functions, section 2.2).
struct SommeExacte
{
    double s;
    double e;
};
[[gnu::always_inline]] inline SommeExacte difference(double a, double b)
{
    const double s = a - b;
    const double bb = s - a;
    return SommeExacte{s, (a - (s - bb)) + (-b - bb)};
}

// sin(y0 + y1) and cos(y0 + y1) for |y0 + y1| <= pi/4 (a little more is harmless), y1 a tail
// far below y0's last bit: fdlibm's __kernel_sin (with its tail) and __kernel_cos.
[[gnu::always_inline]] inline double noyauSinus(double x, double y)
{
    constexpr double s1 = -0x1.5555555555549p-3;
    constexpr double s2 = 0x1.111111110f8a6p-7;
    constexpr double s3 = -0x1.a01a019c161d5p-13;
    constexpr double s4 = 0x1.71de357b1fe7dp-19;
    constexpr double s5 = -0x1.ae5e68a2b9cebp-26;
    constexpr double s6 = 0x1.5d93a5acfd57cp-33;
    const double z = x * x;
    const double w = z * z;
    const double r = s2 + z * (s3 + z * s4) + z * w * (s5 + z * s6);
    const double v = z * x;
    return x - ((z * (0.5 * y - v * r) - y) - v * s1);
}

[[gnu::always_inline]] inline double noyauCosinus(double x, double y)
{
    constexpr double c1 = 0x1.555555555554cp-5;
    constexpr double c2 = -0x1.6c16c16c15177p-10;
    constexpr double c3 = 0x1.a01a019cb1590p-16;
    constexpr double c4 = -0x1.27e4f809c52adp-22;
    constexpr double c5 = 0x1.1ee9ebdb4b1c4p-29;
    constexpr double c6 = -0x1.8fae9be8838d4p-37;
    const double z = x * x;
    const double w = z * z;
    const double r = z * (c1 + z * (c2 + z * c3)) + w * w * (c4 + z * (c5 + z * c6));
    const double hz = 0.5 * z;
    const double u = 1.0 - hz;
    return u + (((1.0 - u) - hz) + (z * r - x * y));
}
} // namespace arithmetiqueFil

namespace arithmetiqueFil
{
// t - n pi/2 = y0 + y1 for 0 <= t < bornePrecise, |y0 + y1| <= pi/4 (a hair more after a tie).
struct Reduction
{
    double n; // the whole number of quarter turns
    double y0;
    double y1; // far below y0's last bit
};

[[gnu::always_inline]] inline Reduction reduit(double t)
{
    const double n = (t * deuxSurPi + arrondisseur) - arrondisseur;
    // n demiPi1 is exact (n < 2^20), and so is its difference with t (Sterbenz).
    const SommeExacte a = difference(t - n * demiPi1, n * demiPi2);
    const SommeExacte b = difference(a.s, n * demiPi3);
    const double queue = (a.e + b.e) - n * demiPi3t;
    const double y0 = b.s + queue;
    return Reduction{n, y0, (b.s - y0) + queue};
}

// n mod 4 as q in {-2, -1, 0, 1, 2}: sin x is s, c, -s, -c for q = 0, 1, 2, 3, and cos x is
// c, -s, -c, s, with s and c the kernels' values at the remainder.
[[gnu::always_inline]] inline double quadrant(double n)
{
    return n - 4.0 * ((n * 0.25 + arrondisseur) - arrondisseur);
}

[[gnu::always_inline]] inline bool echangeQuadrant(double q)
{
    return q == 1.0 || q == -1.0;
}

[[gnu::always_inline]] inline bool sinusNegatif(double q)
{
    return q > 1.5 || q < -0.5;
}

[[gnu::always_inline]] inline bool cosinusNegatif(double q)
{
    return q > 0.5 || q < -1.5;
}

// Below this t * deuxSurPi, n is 0: no reduction at all, and the kernels take (t, 0) exactly as
// they would after one (t - 0 and its exact sums leave t and a zero tail).
[[gnu::always_inline]] inline bool sansReduction(double t)
{
    return t * deuxSurPi <= 0.5;
}

// Brings |x| >= bornePrecise within range (see the top of this file); leaves other values alone.
[[gnu::always_inline]] inline double ramene(double x)
{
    if (!(std::fabs(x) < bornePrecise) && std::fabs(x) <= 0x1.fffffffffffffp+1023)
        return std::fmod(x, deuxPi);
    return x;
}
} // namespace arithmetiqueFil

// sin x and cos x for |x| < bornePrecise (and any NaN), without a branch: the form that lanes
// of starts compute side by side.
[[gnu::always_inline]] inline SinusCosinus sinusCosinusProche(double x)
{
    using namespace arithmetiqueFil;
    // On |x|: sin(-x) = -sin x and cos(-x) = cos x, so that the sign of x costs nothing to the
    // accuracy and sin(-0) is -0.
    const double t = std::fabs(x);
    const Reduction r = reduit(t);
    const double s = noyauSinus(r.y0, r.y1);
    const double c = noyauCosinus(r.y0, r.y1);
    const double q = quadrant(r.n);
    const bool echange = echangeQuadrant(q);
    const double sinusT = echange ? c : s;
    const double cosinusT = echange ? s : c;
    const double sinusX = sinusNegatif(q) != std::signbit(x) ? -sinusT : sinusT;
    return SinusCosinus{sinusX, cosinusNegatif(q) ? -cosinusT : cosinusT};
}

// The functions of one angle at a time: sinusCosinusProche's values, bit for bit, for any double
// (see the top of this file; infinities give NaN). They branch where a lane cannot: no
// reduction below pi/4, and only the kernel that the quadrant needs.
[[gnu::always_inline]] inline SinusCosinus sinusCosinusFil(double x)
{
    using namespace arithmetiqueFil;
    x = ramene(x);
    const double t = std::fabs(x);
    if (!sansReduction(t))
        return sinusCosinusProche(x);
    const double s = noyauSinus(t, 0.0);
    return SinusCosinus{std::signbit(x) ? -s : s, noyauCosinus(t, 0.0)};
}

inline double cosinusFil(double x)
{
    using namespace arithmetiqueFil;
    const double t = std::fabs(ramene(x));
    if (sansReduction(t))
        return noyauCosinus(t, 0.0);
    const Reduction r = reduit(t);
    const double q = quadrant(r.n);
    const double c = echangeQuadrant(q) ? noyauSinus(r.y0, r.y1) : noyauCosinus(r.y0, r.y1);
    return cosinusNegatif(q) ? -c : c;
}

inline double sinusFil(double x)
{
    using namespace arithmetiqueFil;
    x = ramene(x);
    const double t = std::fabs(x);
    double s;
    if (sansReduction(t))
        s = noyauSinus(t, 0.0);
    else
    {
        const Reduction r = reduit(t);
        const double q = quadrant(r.n);
        s = echangeQuadrant(q) ? noyauCosinus(r.y0, r.y1) : noyauSinus(r.y0, r.y1);
        s = sinusNegatif(q) ? -s : s;
    }
    return std::signbit(x) ? -s : s;
}

// atan2(y, x) in (-pi, pi], with the C library's special cases (signed zeros, infinities, NaN):
// fdlibm's e_atan2.c and s_atan.c, within 1.5 ulp (y / x is rounded first).
double arcTangente2Fil(double y, double x);
