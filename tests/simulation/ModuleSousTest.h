#pragma once

// The simulation module under test, its internal state in reach, and the start of a test from
// the state of a freshly started program.

#include "Scenario.h"
#include "main.cpp" // the module's source: its state and functions are internal to it

#include <gtest/gtest.h>

namespace
{
// Brings the four-stage step's memory of the previous velocities back to that of a freshly
// started program: a step completed from rest remembers velocities of zero. Leaves the chain
// at rest and the scripts cleared. Nothing to do for Euler, which remembers nothing.
void oublieAnciennesVitesses()
{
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
