#pragma once

// Several chains stepped together, image after image (fil's --compare and --spread; the eight
// programs have a bundle of one). A value that its owner keeps, as a chain is.

#include "Chaine.h"

// The most chains one bundle holds.
constexpr int chainesMax = 256;

struct Faisceau
{
    Chaine chaines[chainesMax];
    int nombre;                  // chains in use, from 1
    IssuePas arrets[chainesMax];      // how each chain stands: IssuePas::Fait while it goes on, else what stopped it
    long imagesArret[chainesMax]; // the image at which it stopped (0 while it goes on)
    int enCours;                 // chains that go on
};

// Sets the bundle's `nombre` chains up from parametres[0 .. nombre - 1]: 0, or -1 when nombre is
// out of range or a chain cannot be set up.
int prepareFaisceau(Faisceau* faisceau, const ParametresChaine* parametres, int nombre);

// Every chain back to its start (initMasses), going on again.
void initFaisceau(Faisceau* faisceau);

// One step of every chain that goes on, in order. A chain whose step fails or runs away stops
// there (its entry of arrets and imagesArret tell it); the others go on. Returns IssuePas::Fait while a
// chain goes on; once the last one has stopped, IssuePas::Echec when a system of any of them was not
// solved, otherwise IssuePas::Emballement. With one chain, that chain's own result.
IssuePas avanceFaisceau(Faisceau* faisceau, long image);

// s: the time simulated since the start by the chains that go on (by the last to stop once they
// all have): a chain that stopped keeps its own.
double tempsFaisceau(const Faisceau* faisceau);
