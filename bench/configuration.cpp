// The eight programs seen from the benchmark: one chain per row of programmes.def, each set up
// as the program sets up its own, and kept for the whole run.

#include "configuration.h"

#include "Chaine.h"
#include "Programmes.h"
#include "UtilitesMatrices.h" // initResolveur

#include <cstdio>  // std::fprintf
#include <cstdlib> // std::exit
#include <cstring> // std::strcmp

namespace
{
Chaine chaines[nombreProgrammes]; // in the order of programmes.def; zero: not set up yet

template <int rang> void demarre()
{
    Chaine* chaine = &chaines[rang];
    if (nombreMasses(chaine) == 0)
    {
        const ParametresChaine parametres = chaineDuProgramme(programmes[rang]);
        if (prepareChaine(chaine, &parametres) != 0)
        {
            std::fprintf(stderr, "%s: the chain was not set up\n", programmes[rang].nom);
            std::exit(1);
        }
    }
    initResolveur(4.0, 0.0); // as the program's start-up does
    initMasses(chaine);
}

// Timed with every step, as the step benchmark has always put the state back: the angles and
// velocities only. The four-stage step's remembered velocities are then those of the state put
// back, from the second step on.
template <int rang> void placeEtat(const double* angles, const double* vitessesAngulaires)
{
    imposeEtat(&chaines[rang], angles, vitessesAngulaires);
}

template <int rang> void lisEtat(double* angles, double* vitessesAngulaires)
{
    const Chaine* chaine = &chaines[rang];
    for (int i = 0; i < nombreMasses(chaine); ++i)
    {
        angles[i] = lisPositions(chaine)[i];
        vitessesAngulaires[i] = lisVitesses(chaine)[i];
    }
}

template <int rang> void construitSysteme()
{
    Chaine* chaine = &chaines[rang];
    calculCoeffs(chaine, lisPositions(chaine), lisVitesses(chaine));
}

template <int rang> const double* systeme()
{
    return chaines[rang].systeme;
}

template <int rang> IssuePas avance(long image)
{
    return avancePas(&chaines[rang], image);
}

template <int rang> constexpr ConfigurationBanc configuration()
{
    return ConfigurationBanc{
        programmes[rang].nom,   programmes[rang].masses, programmes[rang].integrateur != Integrateur::Euler,
        demarre<rang>,          placeEtat<rang>,         lisEtat<rang>,
        construitSysteme<rang>, systeme<rang>,           avance<rang>};
}
} // namespace

static_assert(nombreProgrammes == 8, "one entry per program below");
const ConfigurationBanc configurationsBanc[] = {configuration<0>(), configuration<1>(), configuration<2>(),
                                                configuration<3>(), configuration<4>(), configuration<5>(),
                                                configuration<6>(), configuration<7>()};
const int nombreConfigurationsBanc = nombreProgrammes;

const ConfigurationBanc* trouveConfigurationBanc(const char* nom)
{
    for (const ConfigurationBanc& c : configurationsBanc)
        if (std::strcmp(c.nom, nom) == 0)
            return &c;
    return nullptr;
}
