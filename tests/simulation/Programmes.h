#pragma once

// The eight programs and their parameters, as the tests expect them. The test executables are
// compiled with one program's parameters; parametresCompiles() finds that program's row.

#ifndef FIL_NB_MASSES
#error "compile the simulation tests with fil_parametres"
#endif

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

constexpr double deuxCentsPi = 628.3185307179587; // the double nearest to 200 pi
constexpr double vingtPi = 62.83185307179586;     // the double nearest to 20 pi

constexpr Programme programmes[] = {
    {"fil_rk4_10", true, 10, 3.0, deuxCentsPi},    {"fil_rk4_20", true, 20, 3.0, deuxCentsPi},
    {"fil_rk4_2", true, 2, 3.0, vingtPi},          {"fil_rk4_1", true, 1, 1.0, vingtPi},
    {"fil_euler_10", false, 10, 1.0, deuxCentsPi}, {"fil_euler_20", false, 20, 1.0, deuxCentsPi},
    {"fil_euler_1", false, 1, 3.0, vingtPi},       {"fil_euler_2", false, 2, 1.0, vingtPi},
};

constexpr Programme parametresCompiles()
{
    for (const Programme& p : programmes)
        if (p.rk4 == (FIL_RK4 != 0) && p.masses == FIL_NB_MASSES)
            return p;
    return Programme{"inconnu", false, 0, 0.0, 0.0};
}
} // namespace attendu
