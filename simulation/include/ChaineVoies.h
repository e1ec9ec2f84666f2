#pragma once

// Lanes of chains: several starts of the double or the triple pendulum stepped side by side, each
// lane with the very operations, in the very order, of the library's one chain (Chaine.cpp: the
// dense equations with fil's own sine and cosine, resoudSysSeuil's elimination, the Euler,
// four-stage and classic RK4 steps), so that every lane's state is the chain's, bit for bit, step
// after step. The choices that the chain makes by branching (a pivot counted as zero and the row
// exchanged, a failed solve, the first mass of an Euler step that runs away) are made here by
// selections, so that the compiler can keep the lanes in vector registers: IEEE operations give the
// same bits however many lanes one instruction carries, and the build fuses no multiply-add.
//
// One case is left to the chain itself: a trigonometric argument so large (|x| >= 2^20 pi/2) that
// fil's sine and cosine first reduce it by fmod, which has no vector form. Such a lane's step is
// not taken (its state stays as before, its issue says so), and avanceVoieParLaChaine takes it
// with the library's chain.
//
// Nothing is allocated: the lanes are a plain value of the caller.

#include "Chaine.h" // Integrateur, ParametresChaine, Chaine

// Starts stepped side by side: enough independent work to hide the latency of a step's long chain
// of dependent operations, two instructions of eight lanes with AVX-512.
constexpr int voiesChaine = 16;
constexpr int massesVoiesMax = 3;

// What one step did to a lane, as avancePas would have said.
enum IssueVoie : int
{
    voieFaite = 0,     // IssuePas::Fait
    voieEchec = 1,     // IssuePas::Echec: a system was not solved; the lane's state is as before the step
    voieEmballee = 2,  // IssuePas::Emballement
    voieParChaine = 3, // not taken: the chain must take it (avanceVoieParLaChaine); state as before
};

// The lanes' states, one column per lane: positions[i][l] is rod i's angle in lane l.
struct VoiesChaine
{
    double positions[massesVoiesMax][voiesChaine];         // rad
    double vitesses[massesVoiesMax][voiesChaine];          // rad/s
    double anciennesVitesses[massesVoiesMax][voiesChaine]; // rad/s: the four-stage scheme's om(n-1)
    int issue[voiesChaine];                                // IssueVoie of the last step
};

// Everything a lane's step depends on, from the chain's parameters.
struct ReglagesVoies
{
    int masses;             // 2 or 3
    Integrateur integrateur; // one whose row of integrateurs.def says lanes
    double intervalleTemps; // s
    double seuilVitesse;    // rad/s
    double gravite;         // s^-2
    double seuilNul;        // the solver's zero test: |v| < seuilNul counts as zero (10^-toleranceResolveur)
};

// Whether lanes step chains of these parameters as the library's chain steps them with its own
// solve (no solver given, the zero test of the chain's tolerance): 2 or 3 masses, the dense
// method, fil's arithmetic, Euler, the four-stage scheme or classic RK4, a fresh start (no
// memory, no steps before), and the ideal chain. A real pendulum (ParametresChaine's masses,
// lengths, friction, drag or drive) is not stepped in lanes: its map takes the library's general
// step one start after the other, so that each pixel is fil's single run of it, bit for bit.
bool voiesPossibles(const ParametresChaine* p);

// One step of every lane, its issue in v->issue. Lanes that the caller does not use may hold any
// state (a hanging chain at rest costs nothing more).
void avanceVoies(const ReglagesVoies* r, VoiesChaine* v);

// resoudSysSeuil over the lanes, as the steps above solve their systems: for each lane l the
// taille x (taille + 1) augmented system systemes[r * (taille + 1) + c][l] (taille 2 or 3), solved
// into inconnues[i][l], echecs[l] set to 1 where the solver would have failed (0 elsewhere), with
// the zero test seuilNul > |pivot|. The systems are overwritten.
void resousSystemesVoies(int taille, double (*systemes)[voiesChaine], double (*inconnues)[voiesChaine], double seuilNul,
                         int* echecs);

// Lane l's step by the library's chain `chaine` (any chain, set up again here from parametres,
// whose starts, memory and step count it replaces): for a lane whose issue is voieParChaine. Its
// state and issue become the chain's; `image` names the step in the chain's messages. Allocates
// nothing once the chain has its block.
void avanceVoieParLaChaine(const ParametresChaine* parametres, Chaine* chaine, VoiesChaine* v, int l, long image);
