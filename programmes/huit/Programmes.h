#pragma once

// The eight programs' parameters, from programmes.def, and what they share.

#include "Chaine.h"
#include "Pilote.h"
#include "UtilitesMatrices.h" // resoudSys

struct Programme
{
    const char* nom;         // e.g. "fil_rk4_10"
    int masses;              // N
    Integrateur integrateur; //
    double ralenti;          // slow-down factor of the animation against the wall clock
    double seuilVitesse;     // rad/s, runaway threshold
};

inline constexpr Programme programmes[] = {
#define FIL_PROGRAMME(nom, masses, integrateur, ralenti, seuil) {#nom, masses, Integrateur::integrateur, ralenti, seuil},
#include "programmes.def"
#undef FIL_PROGRAMME
};
inline constexpr int nombreProgrammes = sizeof(programmes) / sizeof(programmes[0]);

// Common to the eight: a time step of 1 ms and the gravity constant 98.1 s^-2.
inline constexpr double intervalleTempsProgrammes = 0.001; // s
inline constexpr double graviteProgrammes = 98.1;          // s^-2, gravity over the rod length

// The parameters of the chain and of the driver of one program, starting from rest with every
// rod horizontal, its equations on the C library's cos and sin as the program was built on, its
// solves by resoudSys, whose zero test the driver sets at start-up (initResolveur).
constexpr ParametresChaine chaineDuProgramme(const Programme& p)
{
    ParametresChaine chaine{
        p.masses, p.integrateur, intervalleTempsProgrammes,   p.seuilVitesse, graviteProgrammes,
        nullptr,  nullptr,       MethodeAccelerations::Dense, resoudSys};
    chaine.arithmetique = Arithmetique::Bibliotheque;
    return chaine;
}

// The driver's parameters of one program, with its one chain (which must outlive the driver's run).
constexpr ParametresPilote piloteDuProgramme(const Programme& p, const ParametresChaine* chaine)
{
    return ParametresPilote{chaine, 1, p.ralenti, nullptr, nullptr};
}

// Runs program `rang` of the table (0 to nombreProgrammes - 1) with the driver, its chain's dense
// solves by `resolveur`: the program's process entry gives resoudSys, a reliability test a solver
// that fails on cue. Returns the driver's status (pilote).
int lanceProgramme(int rang, Resolveur resolveur);
