// Fuzz target: a series of steps of the simulation library in the configuration of any of the
// eight programs (the first byte chooses its row of programmes.def), from any state: NaN,
// infinities, huge and tiny angles and velocities. A step whose system is not solved must leave
// the state as it was; results must be those the driver expects.

#include "Chaine.h"
#include "Lecteur.h"
#include "Programmes.h"
#include "UtilitesMatrices.h" // initResolveur

#include <cstdint> // std::uint8_t
#include <cstdlib> // std::abort
#include <cstring> // std::memcpy, std::memcmp

namespace
{
// The state a failed step must leave unchanged.
struct Instantane
{
    double angles[massesMax];
    double vitesses[massesMax];
};

Instantane litEtat()
{
    Instantane etat;
    const std::size_t octets = sizeof(double) * static_cast<std::size_t>(nombreMasses());
    std::memcpy(etat.angles, lisPositions(), octets);
    std::memcpy(etat.vitesses, lisVitesses(), octets);
    return etat;
}

bool etatInchange(const Instantane& avant)
{
    const std::size_t octets = sizeof(double) * static_cast<std::size_t>(nombreMasses());
    return std::memcmp(avant.angles, lisPositions(), octets) == 0 &&
           std::memcmp(avant.vitesses, lisVitesses(), octets) == 0;
}

// The four-stage step also remembers the velocities from before its last step. One step from
// the starting state, whose system is always solvable, sets them to chosen values, so that an
// input replays the same way whatever ran before it.
void choisisAnciennesVitesses(Lecteur& lecteur, const Programme& programme)
{
    if (programme.integrateur == Integrateur::Euler)
        return;
    Instantane etat{};
    for (int i = 0; i < programme.masses; ++i)
        etat.vitesses[i] = lecteur.reel();
    initMasses();
    imposeEtat(etat.angles, etat.vitesses);
    avancePas(1);
}

// Carries on or stops the series as the driver would; a failed step must change nothing.
bool avance(long image)
{
    const Instantane avant = litEtat();
    const Pas pas = avancePas(image);
    if (pas == Pas::Echec && !etatInchange(avant))
        std::abort();
    return pas == Pas::Fait;
}
} // namespace

// Runs up to 200 steps from the state the input gives, stopping where the driver would.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    Lecteur lecteur(octets, taille);
    const Programme& programme = programmes[lecteur.octet() % nombreProgrammes];
    if (prepareChaine(chaineDuProgramme(programme)) != 0)
        std::abort();
    initResolveur(4.0, 0.0);
    choisisAnciennesVitesses(lecteur, programme);
    initMasses();
    Instantane etat{};
    for (int i = 0; i < programme.masses; ++i)
    {
        etat.angles[i] = lecteur.reel();
        etat.vitesses[i] = lecteur.reel();
    }
    imposeEtat(etat.angles, etat.vitesses);
    const long nbPas = lecteur.entier(1, 200);
    for (long image = 1; image <= nbPas && avance(image); ++image)
    {
    }
    return 0;
}
