// Fuzz target: a series of steps of a chain of the simulation library in the configuration of
// any of the eight programs (the first byte chooses its row of programmes.def), from any state:
// NaN, infinities, huge and tiny angles and velocities. A step whose system is not solved must
// leave the state as it was; results must be those the driver expects. The one chain is set up
// again for each input, so that inputs also take it from one program's size to another's.

#include "Chaine.h"
#include "Integrateurs.h" // groupesMemoire
#include "Lecteur.h"
#include "Programmes.h"
#include "UtilitesMatrices.h" // initResolveur

#include <cstdint> // std::uint8_t
#include <cstdlib> // std::abort
#include <cstring> // std::memcpy, std::memcmp

namespace
{
Chaine chaine{}; // set up again by each input

constexpr int massesLesPlusNombreuses()
{
    int plus = 0;
    for (const Programme& p : programmes)
        plus = p.masses > plus ? p.masses : plus;
    return plus;
}
constexpr int massesProgrammesMax = massesLesPlusNombreuses(); // N of the longest program's chain

// The state a failed step must leave unchanged: angles, velocities, the four-stage step's
// remembered velocities and the count of steps since the start.
struct Instantane
{
    double angles[massesProgrammesMax];
    double vitesses[massesProgrammesMax];
    double anciennesVitesses[massesProgrammesMax];
    long pas;
};

Instantane litEtat()
{
    Instantane etat;
    const std::size_t octets = sizeof(double) * static_cast<std::size_t>(nombreMasses(&chaine));
    std::memcpy(etat.angles, lisPositions(&chaine), octets);
    std::memcpy(etat.vitesses, lisVitesses(&chaine), octets);
    std::memcpy(etat.anciennesVitesses, chaine.anciennesVitesses, octets);
    etat.pas = chaine.pasDepuisDepart;
    return etat;
}

bool etatInchange(const Instantane& avant)
{
    const std::size_t octets = sizeof(double) * static_cast<std::size_t>(nombreMasses(&chaine));
    return std::memcmp(avant.angles, lisPositions(&chaine), octets) == 0 &&
           std::memcmp(avant.vitesses, lisVitesses(&chaine), octets) == 0 &&
           std::memcmp(avant.anciennesVitesses, chaine.anciennesVitesses, octets) == 0 &&
           chaine.pasDepuisDepart == avant.pas;
}

// An integrator with memory (the four-stage step remembers the velocities from before its last
// step): one step from the starting state, whose system is always solvable, sets it to chosen
// values, so that an input replays the same way whatever ran before it.
void choisisAnciennesVitesses(Lecteur& lecteur, const Programme& programme)
{
    if (groupesMemoire(programme.integrateur) == 0)
        return;
    Instantane etat{};
    for (int i = 0; i < programme.masses; ++i)
        etat.vitesses[i] = lecteur.reel();
    initMasses(&chaine);
    imposeEtat(&chaine, etat.angles, etat.vitesses);
    avancePas(&chaine, 1);
}

// Carries on or stops the series as the driver would; a failed step must change nothing.
bool avance(long image)
{
    const Instantane avant = litEtat();
    const IssuePas pas = avancePas(&chaine, image);
    if (pas == IssuePas::Echec && !etatInchange(avant))
        std::abort();
    // A completed step, run away or not, counts in the simulated time.
    if (pas != IssuePas::Echec && chaine.pasDepuisDepart != avant.pas + 1)
        std::abort();
    return pas == IssuePas::Fait;
}
} // namespace

// Runs up to 200 steps from the state the input gives, stopping where the driver would.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille)
{
    Lecteur lecteur(octets, taille);
    const Programme& programme = programmes[lecteur.octet() % nombreProgrammes];
    const ParametresChaine parametres = chaineDuProgramme(programme);
    if (prepareChaine(&chaine, &parametres) != 0)
        std::abort();
    initResolveur(4.0, 0.0);
    choisisAnciennesVitesses(lecteur, programme);
    initMasses(&chaine);
    Instantane etat{};
    for (int i = 0; i < programme.masses; ++i)
    {
        etat.angles[i] = lecteur.reel();
        etat.vitesses[i] = lecteur.reel();
    }
    imposeEtat(&chaine, etat.angles, etat.vitesses);
    const long nbPas = lecteur.entier(1, 200);
    for (long image = 1; image <= nbPas && avance(image); ++image)
    {
    }
    return 0;
}
