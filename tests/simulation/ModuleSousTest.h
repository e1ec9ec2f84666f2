#pragma once

// The simulation library under test, set up with the parameters of the program whose row the
// test executable was compiled for (FIL_RANG_PROGRAMME), the chain's arrays in reach, and the
// start of a test from the state of a freshly started program.

#include "Chaine.h"
#include "EtatChaine.h"
#include "Programmes.h"
#include "Scenario.h"
#include "UtilitesMatrices.h" // resoudSys

#include <gtest/gtest.h>

#ifndef FIL_RANG_PROGRAMME
#error "compile the simulation tests with fil_parametres"
#endif

namespace
{
constexpr Programme rangeeDuProgramme = programmes[FIL_RANG_PROGRAMME];
constexpr int N = rangeeDuProgramme.masses;
static_assert(N == FIL_NB_MASSES && (rangeeDuProgramme.integrateur != Integrateur::Euler) == (FIL_RK4 != 0),
              "the build's conditions follow the program's row");

// The chain as the program sets it up; done before the arrays below are read.
const bool chainePrete = prepareChaine(chaineDuProgramme(rangeeDuProgramme)) == 0;
const EtatChaine etat = etatChaine();
double* const positions = etat.positions;
double* const vitesses = etat.vitesses;
double* const systeme = etat.systeme;
[[maybe_unused]] double* const accelerations = etat.accelerations;
[[maybe_unused]] double& intervalleTemps = *etat.intervalleTemps;
constexpr std::size_t octetsEtat = sizeof(double) * N;                 // of positions or vitesses
constexpr std::size_t octetsSysteme = sizeof(double) * N * (N + 1);    // of systeme

// Brings the four-stage step's memory of the previous velocities back to that of a freshly
// started program: a step completed from rest remembers velocities of zero. Leaves the chain
// at rest and the scripts cleared. Nothing to do for Euler, which remembers nothing.
[[maybe_unused]] void oublieAnciennesVitesses()
{
    EXPECT_TRUE(chainePrete);
    scenario::reinitialise();
#if FIL_RK4
    initMasses();
    scenario::imposeAccelerations({0.0});
    EXPECT_EQ(approxRK4(1), 0);
#endif
    initMasses();
    scenario::reinitialise();
}
} // namespace
