#pragma once

// What the library does differently for each integrator of integrateurs.def, private to it: each
// row's source (simulation/<source>) defines operations<enumerator>, and the chain, its
// stability and its memory go through them. The dense family's sources are fragments of
// Chaine.cpp, included after its kernels so that each step is compiled as one function with them
// (IntegrateursDenses.h, made by the build from the table); the others are sources of their own.

#include "Chaine.h"

struct OperationsIntegrateur
{
    // The step for the chain as set up (its N, method and arithmetic), and its held variant
    // (saisitMasse), chosen once: a step costs one indirect call.
    FonctionPas (*choisitPas)(const Chaine* chaine);
    FonctionPas (*choisitPasTenu)(const Chaine* chaine);
    // ln of the spectral radius of one step on theta'' = -omega^2 theta, z = omega h (Stabilite.h).
    double (*croissanceParPas)(double z);
    // A state of its own beyond the common arrays, in the chain's block (null: none): its doubles,
    // laid out from `debut`; its start from the starting angles or from a continued run's memory
    // (null: none); back to it (initMasses); a state imposed (imposeEtat); the angles read off it
    // when the chain's `anglesEnRetard` says that they lag.
    long (*tailleEtat)(int masses);
    void (*repartit)(Chaine* chaine, double* debut);
    void (*prepareDepart)(Chaine* chaine, const double* memoire);
    void (*reprendDepart)(Chaine* chaine);
    void (*imposeEtat)(Chaine* chaine, const double* angles, const double* vitessesAngulaires);
    void (*lisAngles)(const Chaine* chaine);
    // Writes its memory (groupesMemoire(integrateur) times N doubles; null when it has none).
    void (*lisMemoire)(const Chaine* chaine, double* memoire);
    // After a failed step, ecritEtatEchec names the image itself: the step wrote no message.
    bool echecNommeImage;
    // The step of a real pendulum (ChaineReelle.h), held or not.
    FonctionPas (*choisitPasReel)(const Chaine* chaine);
};

#define FIL_INTEGRATEUR(enumere, ...) extern const OperationsIntegrateur operations##enumere;
#include "integrateurs.def"
#undef FIL_INTEGRATEUR

const OperationsIntegrateur& operationsDe(Integrateur integrateur);
