// How each integrator's step lets the chain's fastest mode grow (Stabilite.h).
//
// Each integrator applied to theta'' = -omega^2 theta is a linear map of its state, written
// with the velocity scaled by h (u = h omega_angular) so that the map depends on z = omega h
// alone: a 2 x 2 matrix for Euler, classic RK4 and RATTLE, 3 x 3 for the four-stage scheme, whose
// state holds the previous velocity too. The growth per step is the spectral radius of that
// matrix, taken by Gelfand's formula rho(M) = lim ||M^k||^(1/k) over k = 2^60 by repeated
// squaring, each square scaled back to norm 1 and its scale kept as a logarithm; that needs no
// eigenvalue solver, and gives the modulus of a complex pair as well as of a real root. RATTLE's
// step is taken in parts past its bound, as the library takes it.
// (Hairer & Wanner, Solving Ordinary Differential Equations II, section IV.2, studies the same
// maps for the test equation.)

#include "Stabilite.h"

#include "OperationsIntegrateur.h" // operationsDe: each integrator's map
#include "Rattle.h"                // stabiliteRattle, stabiliteRattle4, subdivisionsMax: RATTLE's parts
#include "StabiliteMatrices.h"

#include <cmath> // std::sqrt, std::log, std::fabs

Matrice produit(const Matrice& a, const Matrice& b)
{
    Matrice p{a.taille, {}};
    for (int i = 0; i < a.taille; ++i)
        for (int j = 0; j < a.taille; ++j)
            for (int k = 0; k < a.taille; ++k)
                p.m[i][j] += a.m[i][k] * b.m[k][j];
    return p;
}

// Stormer-Verlet, RATTLE on the oscillator, over a part gamma h of the step (the triple jump's
// parts; 1 for a plain step), in the variables of the whole step (u = h omega_angular):
//     u += -gamma z^2 theta / 2;  theta += gamma u;  u += -gamma z^2 theta / 2.
Matrice verlet(double z, double gamma)
{
    const double a = gamma * z * z / 2;
    // theta' = (1 - gamma a) theta + gamma u;  u' = u - a theta - a theta' = -a (2 - gamma a) theta + (1 - gamma a) u
    return Matrice{2, {{1 - gamma * a, gamma, 0}, {-a * (2 - gamma * a), 1 - gamma * a, 0}, {0, 0, 0}}};
}

namespace
{
// Explicit Euler, the angle moving with the velocity from before the step.
Matrice euler(double z)
{
    return Matrice{2, {{1, 1, 0}, {-z * z, 1, 0}, {0, 0, 0}}};
}

// Classic RK4 on y' = A y, A = [[0, 1], [-z^2, 0]] in scaled variables: I + A + A^2/2 + A^3/6 + A^4/24.
Matrice rk4(double z)
{
    const double z2 = z * z;
    const double pair = 1 - z2 / 2 + z2 * z2 / 24; // the even terms: A^2 = -z^2 I
    const double impair = 1 - z2 / 6;              // A (I + A^2 / 6)
    return Matrice{2, {{pair, impair, 0}, {-z2 * impair, pair, 0}, {0, 0, 0}}};
}

// One step of the four-stage scheme (Chaine.cpp, pasQuatreEtapes) from (theta, u, p), p the
// previous velocity, on alpha = -omega^2 theta, every increment scaled by h.
void quatreEtapes(double z, const double e[3], double s[3])
{
    const double z2 = z * z;
    const double th = e[0], u = e[1], p = e[2];
    const double k1 = -z2 * th;
    double v = u + k1 / 2;
    const double k2 = -z2 * (th + (16 * v + 21 * u - p) / 72);
    v = u + k1 / 4 + k2 / 4;
    const double k3 = -z2 * (th + (16 * v + 21 * u - p) / 72);
    v = u - k2 + 2 * k3;
    const double k4 = -z2 * (th + (5 * v + 8 * u - p) / 12);
    const double nouvelle = u + (k1 + 4 * k3 + k4) / 6;
    s[0] = th + (8 * u - p) / 12 + 5 * nouvelle / 12;
    s[1] = nouvelle;
    s[2] = u;
}

Matrice matriceQuatreEtapes(double z)
{
    Matrice q{3, {}};
    for (int j = 0; j < 3; ++j)
    {
        double e[3] = {0, 0, 0};
        double s[3];
        e[j] = 1;
        quatreEtapes(z, e, s);
        for (int i = 0; i < 3; ++i)
            q.m[i][j] = s[i];
    }
    return q;
}

// Yoshida's triple jump of Verlet steps (Rattle.cpp).
Matrice tripleSaut(double z)
{
    const double gamma1 = 1.0 / (2.0 - racineCubiqueDeux);
    const double gamma2 = 1.0 - 2.0 * gamma1;
    return produit(verlet(z, gamma1), produit(verlet(z, gamma2), verlet(z, gamma1)));
}

double normeMax(const Matrice& a)
{
    double n = 0.0;
    for (int i = 0; i < a.taille; ++i)
        for (int j = 0; j < a.taille; ++j)
            n = std::fabs(a.m[i][j]) > n ? std::fabs(a.m[i][j]) : n;
    return n;
}

Matrice verletSimple(double z)
{
    return verlet(z, 1.0);
}
} // namespace

// RATTLE takes a step at which its stiffest rod passes its bound in k parts (Rattle.cpp): the
// growth of k steps of z / k.
double croissanceEnParts(Matrice (*pas)(double z), double z, double limite)
{
    int parts = 1;
    while (parts < subdivisionsMax && !(z < limite * parts))
        parts *= 2;
    return parts * logRayonSpectral(pas(z / parts));
}

// M^(2^k) = exp(journal) A with ||A|| = 1.
double logRayonSpectral(Matrice a)
{
    constexpr int carres = 60;
    double journal = 0.0;
    for (int k = 0; k <= carres; ++k)
    {
        const double n = normeMax(a);
        if (!(n > 0.0))
            return n == 0.0 ? -INFINITY : NAN;
        for (int i = 0; i < a.taille; ++i)
            for (int j = 0; j < a.taille; ++j)
                a.m[i][j] /= n;
        journal += std::log(n);
        if (k == carres)
            break;
        journal *= 2;
        a = produit(a, a);
    }
    return std::ldexp(journal, -carres);
}

double croissanceEuler(double z)
{
    return logRayonSpectral(euler(z));
}

double croissanceQuatreEtapes(double z)
{
    return logRayonSpectral(matriceQuatreEtapes(z));
}

double croissanceRK4Classique(double z)
{
    return logRayonSpectral(rk4(z));
}

double croissanceRattle(double z)
{
    return croissanceEnParts(verletSimple, z, stabiliteRattle);
}

double croissanceRattle4(double z)
{
    return croissanceEnParts(tripleSaut, z, stabiliteRattle4);
}

double modeLePlusRapide(int masses, double gravite)
{
    return std::sqrt(4.0 * masses * gravite);
}

double croissanceParPas(Integrateur integrateur, double z)
{
    return operationsDe(integrateur).croissanceParPas(z);
}

double croissanceSur(Integrateur integrateur, int masses, double gravite, double h, double duree)
{
    const double pas = std::ceil(duree / h);
    return pas * croissanceParPas(integrateur, modeLePlusRapide(masses, gravite) * h);
}
