#pragma once

// The one-step maps of the integrators on theta'' = -omega^2 theta (Stabilite.cpp), for an
// integrator's source to give its own (OperationsIntegrateur::croissanceParPas).

constexpr int tailleMatriceMax = 3;

// A map on (theta, u) or (theta, u, u_previous), u = h omega_angular, as the columns of its
// images of the unit vectors.
struct Matrice
{
    int taille;
    double m[tailleMatriceMax][tailleMatriceMax];
};

Matrice produit(const Matrice& a, const Matrice& b);

// log rho(M) by Gelfand's formula.
double logRayonSpectral(Matrice a);

// Stormer-Verlet, RATTLE on the oscillator, over a part gamma h of the step.
Matrice verlet(double z, double gamma);

// The growth of k steps of z / k, k the parts in which RATTLE takes a step whose z passes `limite`.
double croissanceEnParts(Matrice (*pas)(double z), double z, double limite);

// The maps of the integrators whose sources keep none of their own.
double croissanceEuler(double z);
double croissanceQuatreEtapes(double z);
double croissanceRK4Classique(double z);
double croissanceRattle(double z);
double croissanceRattle4(double z);
