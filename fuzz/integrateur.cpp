// The simulation module of one program, compiled here with that program's parameters (the build
// passes them, and renames SDL_main and FIL_FUZZ_PAS so that the eight copies link together), and
// an entry that runs a series of steps from any state. The state is the module's own, which is
// why the module's source is included rather than linked.

#include "Lecteur.h"
#include "main.cpp" // the simulation folder is on the include path

#include <cstdlib> // std::abort
#include <cstring> // std::memcpy, std::memcmp

namespace
{
// The state a failed step must leave unchanged.
struct Instantane
{
    double angles[N];
    double vitesses[N];
};

Instantane litEtat()
{
    Instantane etat;
    std::memcpy(etat.angles, positions, sizeof positions);
    std::memcpy(etat.vitesses, vitesses, sizeof vitesses);
    return etat;
}

bool etatInchange(const Instantane& avant)
{
    return std::memcmp(avant.angles, positions, sizeof positions) == 0 &&
           std::memcmp(avant.vitesses, vitesses, sizeof vitesses) == 0;
}

#if FIL_RK4
// The four-stage step also remembers the velocities from before its last step. One step from
// the horizontal position, whose system is always solvable, sets them to chosen values, so that
// an input replays the same way whatever ran before it.
void choisisAnciennesVitesses(Lecteur& lecteur)
{
    initMasses();
    for (int i = 0; i < N; ++i)
        vitesses[i] = lecteur.reel();
    approxRK4(1);
}

// 0 or 1 carries on or stops the series as the driver would; -1 must leave the state unchanged.
bool avance(long image)
{
    const Instantane avant = litEtat();
    const int resultat = approxRK4(image);
    if (resultat == -1 && !etatInchange(avant))
        std::abort();
    if (resultat < -1 || resultat > 1)
        std::abort();
    return resultat == 0;
}
#else
void choisisAnciennesVitesses(Lecteur&)
{
}

// The driver's step of the Euler programs: build, solve, then update unless the solve failed.
bool avance(long)
{
    const Instantane avant = litEtat();
    calculCoeffs();
    if (resoudSys(N, systeme, accelerations) == -1)
    {
        if (!etatInchange(avant))
            std::abort();
        return false;
    }
    const int resultat = approxEuler();
    if (resultat != 0 && resultat != -1)
        std::abort();
    return resultat == 0;
}
#endif
} // namespace

// Runs up to 200 steps from the state the input gives, stopping where the driver would.
void FIL_FUZZ_PAS(Lecteur& lecteur)
{
    initResolveur(4.0, 0.0);
    choisisAnciennesVitesses(lecteur);
    initMasses();
    for (int i = 0; i < N; ++i)
    {
        positions[i] = lecteur.reel();
        vitesses[i] = lecteur.reel();
    }
    const long nbPas = lecteur.entier(1, 200);
    for (long image = 1; image <= nbPas && avance(image); ++image)
    {
    }
}
