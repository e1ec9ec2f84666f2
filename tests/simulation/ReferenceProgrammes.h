#pragma once

// The eight programs' motion computed here, straight from their documented algorithm and apart
// from the library: the equations of motion row by row (Lagrange's equations of the chain, the
// velocity terms on the right), the dense solver resoudSys, and the programs' two integrators,
// on the C library's cos and sin. Its digests are what the programs must give with the C library
// of the machine that runs the test: glibc takes other paths (and rounds otherwise) on a
// processor without FMA, so no digest of theirs can be pinned once for every machine.

#include "Programmes.h"       // Programme, intervalleTempsProgrammes, graviteProgrammes
#include "UtilitesMatrices.h" // resoudSys, initResolveur

#include <cmath>
#include <cstring>
#include <vector>

namespace reference
{
struct Etat
{
    int n;
    std::vector<double> th;      // rad
    std::vector<double> om;      // rad/s
    std::vector<double> omAvant; // the four-stage scheme's previous velocities
    std::vector<double> systeme; // n x (n + 1)
};

// The augmented system of the state (th, om): tables T (cos below the diagonal, sin above) and
// W = om^2, then each row i with k = N - i: gravity, the columns left of the diagonal, the
// diagonal, the columns right of it, in that order.
inline void coefficients(Etat* e, const double* th, const double* om)
{
    const int n = e->n;
    std::vector<double> t(static_cast<std::size_t>(n * n)), w(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < i; ++j)
        {
            const double d = th[i] - th[j];
            t[static_cast<std::size_t>(i * n + j)] = std::cos(d);
            t[static_cast<std::size_t>(j * n + i)] = std::sin(d);
        }
        w[static_cast<std::size_t>(i)] = om[i] * om[i];
    }
    for (int i = 0; i < n; ++i)
    {
        const int k = n - i;
        const double g = k * (-graviteProgrammes);
        double* a = &e->systeme[static_cast<std::size_t>(i * (n + 1))];
        a[n] = std::cos(th[i]) * g;
        for (int j = 0; j < i; ++j)
        {
            a[j] = k * t[static_cast<std::size_t>(i * n + j)];
            a[n] = a[n] - k * t[static_cast<std::size_t>(j * n + i)] * w[static_cast<std::size_t>(j)];
        }
        a[i] = k;
        for (int j = i + 1; j < n; ++j)
        {
            const int kj = n - j;
            a[j] = kj * t[static_cast<std::size_t>(j * n + i)];
            a[n] = kj * t[static_cast<std::size_t>(i * n + j)] * w[static_cast<std::size_t>(j)] + a[n];
        }
    }
}

inline bool accelerations(Etat* e, const double* th, const double* om, double* alpha)
{
    coefficients(e, th, om);
    return resoudSys(e->n, e->systeme.data(), alpha) != -1;
}

inline bool emballee(double v, double seuil)
{
    return !(std::fabs(v) <= seuil);
}

// Forward Euler: 0, 1 (runaway, stopped at that mass) or -1 (not solved).
inline int pasEuler(Etat* e, double seuil)
{
    std::vector<double> a(static_cast<std::size_t>(e->n));
    if (!accelerations(e, e->th.data(), e->om.data(), a.data()))
        return -1;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        e->th[i] = e->om[i] * intervalleTempsProgrammes + e->th[i];
        e->om[i] = a[i] * intervalleTempsProgrammes + e->om[i];
        if (emballee(e->om[i], seuil))
            return 1;
    }
    return 0;
}

// The four-stage predictor: velocities by Simpson's rule over the stages' increments, angles by
// the quadratic through the previous, current and next velocities.
inline int pasQuatreEtapes(Etat* e, double seuil)
{
    const std::size_t n = static_cast<std::size_t>(e->n);
    const double h = intervalleTempsProgrammes;
    std::vector<double> k1(n), k2(n), k3(n), k4(n), ve(n), ae(n);
    double* th = e->th.data();
    double* om = e->om.data();
    double* omAvant = e->omAvant.data();
    if (!accelerations(e, th, om, k1.data()))
        return -1;
    double c = h / 72;
    for (std::size_t i = 0; i < n; ++i)
    {
        k1[i] = k1[i] * h;
        ve[i] = k1[i] / 2 + om[i];
        ae[i] = (16 * ve[i] + 21 * om[i] - omAvant[i]) * c + th[i];
    }
    if (!accelerations(e, ae.data(), ve.data(), k2.data()))
        return -1;
    for (std::size_t i = 0; i < n; ++i)
    {
        k2[i] = k2[i] * h;
        ve[i] = k1[i] / 4 + om[i] + k2[i] / 4;
        ae[i] = (16 * ve[i] + 21 * om[i] - omAvant[i]) * c + th[i];
    }
    if (!accelerations(e, ae.data(), ve.data(), k3.data()))
        return -1;
    c = h / 12;
    for (std::size_t i = 0; i < n; ++i)
    {
        k3[i] = k3[i] * h;
        ve[i] = om[i] - k2[i] + 2 * k3[i];
        ae[i] = (5 * ve[i] + 8 * om[i] - omAvant[i]) * c + th[i];
    }
    if (!accelerations(e, ae.data(), ve.data(), k4.data()))
        return -1;
    int resultat = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        k4[i] = k4[i] * h;
        th[i] = (8 * om[i] - omAvant[i]) * c + th[i];
        omAvant[i] = om[i];
        om[i] = (4 * k3[i] + k1[i] + k4[i]) / 6 + om[i];
        th[i] = 5 * om[i] * c + th[i];
        if (emballee(om[i], seuil))
            resultat = 1;
    }
    return resultat;
}

// FNV-1a over the bytes of the angles, then of the angular velocities.
inline unsigned long long empreinte(const Etat& e)
{
    unsigned long long h = 14695981039346656037ull;
    for (const std::vector<double>* v : {&e.th, &e.om})
        for (double x : *v)
        {
            unsigned char octets[sizeof(double)];
            std::memcpy(octets, &x, sizeof octets);
            for (unsigned char o : octets)
                h = (h ^ o) * 1099511628211ull;
        }
    return h;
}

struct Trajectoire
{
    unsigned long long empreinte1000 = 0;
    long dernierPas = 0;
    unsigned long long empreinteFin = 0;
};

// From rest with every rod horizontal: the digest after step 1000, and after step 5000 or the
// step that ran away.
inline Trajectoire trajectoire(const Programme& p)
{
    initResolveur(4.0, 0.0);
    const std::size_t n = static_cast<std::size_t>(p.masses);
    Etat e{p.masses, std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
           std::vector<double>(n * (n + 1))};
    Trajectoire t;
    for (long image = 1; image <= 5000; ++image)
    {
        const int r = p.integrateur == Integrateur::Euler ? pasEuler(&e, p.seuilVitesse)
                                                          : pasQuatreEtapes(&e, p.seuilVitesse);
        if (image == 1000)
            t.empreinte1000 = empreinte(e);
        t.dernierPas = image;
        if (r != 0)
            break;
    }
    t.empreinteFin = empreinte(e);
    return t;
}
} // namespace reference
