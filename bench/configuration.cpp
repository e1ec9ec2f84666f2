// The eight programs seen from the benchmark: the simulation library set up with each row of
// programmes.def. The library holds one chain; each entry below first sets it up for its own
// program when another one ran last, outside the timed loops.

#include "configuration.h"

#include "Chaine.h"
#include "EtatChaine.h" // the chain's arrays: the state that the step benchmark puts back, the system
#include "Programmes.h"
#include "UtilitesMatrices.h" // initResolveur

#include <cstring> // std::strcmp

namespace
{
int rangPrepare = -1; // the program the chain is set up for
EtatChaine etat;      // its arrays

template <int rang> void assureChaine()
{
    if (rangPrepare == rang)
        return;
    prepareChaine(chaineDuProgramme(programmes[rang]));
    rangPrepare = rang;
    etat = etatChaine();
}

template <int rang> void demarre()
{
    assureChaine<rang>();
    initResolveur(4.0, 0.0); // as the program's start-up does
    initMasses();
}

// Timed with every step: the state is copied straight into the chain's arrays, as the
// programs' own modules did before they shared the library, so that the step's figure compares
// steps and not two ways of putting the state back.
template <int rang> void placeEtat(const double* angles, const double* vitessesAngulaires)
{
    assureChaine<rang>();
    for (int i = 0; i < programmes[rang].masses; ++i)
    {
        etat.positions[i] = angles[i];
        etat.vitesses[i] = vitessesAngulaires[i];
    }
}

template <int rang> void lisEtat(double* angles, double* vitessesAngulaires)
{
    assureChaine<rang>();
    for (int i = 0; i < nombreMasses(); ++i)
    {
        angles[i] = lisPositions()[i];
        vitessesAngulaires[i] = lisVitesses()[i];
    }
}

template <int rang> void construitSysteme()
{
    assureChaine<rang>();
    calculCoeffs(lisPositions(), lisVitesses());
}

template <int rang> double* systeme()
{
    assureChaine<rang>();
    return etat.systeme;
}

// The program's step; the chain is set up for it by the entry called before (demarre or placeEtat).
template <int rang> Pas avance(long image)
{
    return avancePas(image);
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
