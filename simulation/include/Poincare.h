#pragma once

// Poincare sections of a chain's run: the states at which one rod's angle crosses a chosen value
// (modulo 2 pi: an angle that runs on past pi crosses it once a turn) in a chosen direction.
//
// The crossing is found between two steps on the cubic Hermite interpolant of that rod's angle
// through its values and velocities at both ends (exact for the angle's Taylor expansion to
// order 3, an error of h^4 |theta''''| / 384); every other coordinate is read off its own cubic
// Hermite interpolant at the same instant, the angles through their velocities, the velocities
// through their accelerations. The interpolation's error, of order h^4, is far below the
// integrators' own at fil's steps.

#include "Chaine.h" // Chaine

struct SectionPoincare
{
    int tige;     // the rod whose angle is watched, 0-based
    double angle; // rad, from the horizontal as the chain's angles: the section is angle + 2 pi n
    int sens;     // +1: crossings with the angle increasing, -1: decreasing, 0: both
};

// One end of a step: N angles, N velocities and N accelerations, and its time.
struct BordPas
{
    const double* angles;        // rad
    const double* vitesses;      // rad/s
    const double* accelerations; // rad/s^2
    double temps;                // s
};

// Whether the rod's angle crossed the section between `avant` and `apres` (one step: at most
// one crossing is seen, the first in that direction). If it did, writes the state at the
// crossing into angles and vitesses (N each; the rod's angle is then the section's, to
// rounding) and its time into *temps, and returns true.
bool croiseSection(const SectionPoincare* section, int masses, const BordPas* avant, const BordPas* apres,
                   double* angles, double* vitesses, double* temps);

// A section followed along a run: the previous step's end kept, and the accelerations computed
// from the chain's state by a chain of its own (a real pendulum's at the step's time, the drive
// included; never the hand's pull), so that the chain's trajectory is left as it is.
//   bloc: | avant: angles, vitesses, accelerations (3N) | apres (3N) | the crossing's state (2N) |
struct SuiviSection
{
    SectionPoincare section;
    int masses;
    Chaine calcul;   // the accelerations' chain, never stepped
    double* bloc;
    double* avant;   // 3N
    double* apres;   // 3N
    double* point;   // 2N: the last crossing's angles, then velocities
    double tempsAvant; // s
    double temps;    // s: the last crossing's time
};

// Sets the section up at the chain's current state. 0, or -1 when the rod is not one of the
// chain's, the direction not -1, 0 or +1, or the memory cannot be had.
int prepareSection(SuiviSection* suivi, const Chaine* chaine, const SectionPoincare* section);
// After each avancePas of the chain: true when that step crossed the section; the crossing is
// then lisPointSection's.
bool avanceSection(SuiviSection* suivi, const Chaine* chaine);
// The last crossing: N angles then N velocities, and its time (s).
const double* lisPointSection(const SuiviSection* suivi);
double tempsPointSection(const SuiviSection* suivi);
void libereSection(SuiviSection* suivi);
