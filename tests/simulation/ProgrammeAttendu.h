#pragma once

// The program whose row of programmes.def this test executable was compiled for, as the tests
// name its parameters.

#include "ModuleSousTest.h"

namespace attendu
{
struct Programme
{
    const char* nom;
    bool rk4;       // four-stage integrator, otherwise explicit Euler
    int masses;     // N
    double ralenti; // slow-down factor passed to the pacing
    double seuil;   // rad/s, runaway threshold
};

constexpr Programme parametresCompiles()
{
    return Programme{rangeeDuProgramme.nom, rangeeDuProgramme.integrateur != Integrateur::Euler, rangeeDuProgramme.masses, rangeeDuProgramme.ralenti,
                     rangeeDuProgramme.seuilVitesse};
}
} // namespace attendu
