// One program's simulation module, seen from the benchmark. The build compiles this file once
// per program with that program's parameters (and renames SDL_main, the module's only external
// name, so that the eight builds can share one executable).

#include "configuration.h"

#include "UtilitesMatrices.h" // initResolveur, resoudSys
#include "main.cpp"           // the module itself: its state and functions are internal to this file

#ifndef FIL_BANC_CONFIGURATION
#error "FIL_BANC_CONFIGURATION names the instance that this build defines"
#endif
#ifndef FIL_BANC_NOM
#error "FIL_BANC_NOM is the program's name"
#endif

namespace
{
void demarreBanc()
{
    initResolveur(4.0, 0.0); // as the program's start-up does
    initMasses();
}

void placeEtatBanc(const double* angles, const double* vitessesAngulaires)
{
    for (int i = 0; i < N; ++i)
    {
        positions[i] = angles[i];
        vitesses[i] = vitessesAngulaires[i];
    }
}

void lisEtatBanc(double* angles, double* vitessesAngulaires)
{
    for (int i = 0; i < N; ++i)
    {
        angles[i] = positions[i];
        vitessesAngulaires[i] = vitesses[i];
    }
}

void construitSystemeBanc()
{
#if FIL_RK4
    calculCoeffs(positions, vitesses);
#else
    calculCoeffs();
#endif
}

double* systemeBanc()
{
    return systeme;
}

ResultatPas avanceBanc(long image)
{
    switch (avancePas(image))
    {
    case Pas::Echec:
        return ResultatPas::Echec;
    case Pas::Emballement:
        return ResultatPas::Emballement;
    case Pas::Fait:
        break;
    }
    return ResultatPas::Fait;
}
} // namespace

extern const ConfigurationBanc FIL_BANC_CONFIGURATION;
const ConfigurationBanc FIL_BANC_CONFIGURATION = {
    FIL_BANC_NOM,         N,           FIL_RK4 != 0, demarreBanc, placeEtatBanc, lisEtatBanc,
    construitSystemeBanc, systemeBanc, avanceBanc};
