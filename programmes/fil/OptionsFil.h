#pragma once

// fil's command line: one table of options (OptionsFil.cpp), each with its value's unit, range
// and default, from which both the parsing and --help are made.

#include "Chaine.h" // Integrateur, massesMax
#include "OptionsChaos.h" // OptionsChaos
#include "Pilote.h" // chainesMax

#include <cstdio> // std::FILE
#include <vector> // the start's angles, velocities and memory, sized for N once read

// Several chains side by side: --compare names up to this many integrators, --spread makes up to
// this many chains.
constexpr int comparaisonsMax = 8;
constexpr int etalementMax = 100;
static_assert(comparaisonsMax <= chainesMax && etalementMax <= chainesMax, "the driver runs them all");

// One value per rod, sized once the number of masses is known (up to massesMax: too many to keep
// in the options themselves), and lent as the plain array that ParametresChaine takes.
struct ValeursTiges : std::vector<double>
{
    operator const double*() const
    {
        return data();
    }
};

// What the command line chose. The angles and velocities are per rod, already in rad and rad/s.
struct OptionsFil
{
    int masses;
    Integrateur integrateur;
    double intervalleTemps; // s
    double ralenti;         // >= 1
    double seuilVitesse;    // rad/s
    double gravite;         // s^-2, gravity over the rod length
    MethodeAccelerations methode;
    ValeursTiges angles;   // N rad, from the horizontal, counter-clockwise
    ValeursTiges vitesses; // N rad/s
    // A start from a file (--start): the integrator's memory at that row when the file has it
    // for this integrator (memoireIntegrateur's layout; empty otherwise), and the steps simulated
    // before it, from which the time counts on (0 otherwise).
    std::vector<double> memoire;
    Integrateur integrateurMemoire; // the integrator whose memory it is
    long pasDepart;
    // J: the energy that friction and drag had taken, and the work of the drive, by that row (its
    // columns dissipated and drive_work; 0 otherwise), from which the run's count on.
    double dissipeeDepart;
    double travailDepart;
    // What fil chose itself for a chain longer than the eight programs' (the command line left it
    // open), for the CSV's first line: each true when chosen by the rule of --help.
    bool integrateurChoisi;
    bool pasChoisi;
    bool seuilChoisi;
    // Without a window: the CSV's path ("-": the standard output) or the video's, else nullptr.
    const char* csv;
    const char* video;
    double duree;          // s of simulated time without a window
    long intervalleLignes; // steps between two CSV rows
    bool memoireCsv;       // --resumable yes: the rows carry the integrator's memory too
    bool mesures;          // the video shows the energy readout
    bool trace;            // the video shows the trail of the last mass
    // Several chains from the same start: one per integrator of --compare, or the --spread chains,
    // whose starts differ in the last rod's angle. 1 without either.
    int nombreChaines;
    bool compare;                              // --compare was given: integrateurs[] holds the list
    Integrateur integrateurs[comparaisonsMax]; // --compare: chain k's integrator
    double ecartEtalement;                     // rad, --spread: chain k's last angle is the start's + k times this
    bool sansSouris;                           // --no-mouse: the window ignores the mouse
    // Real pendulums: each rod's length (m) and each mass (kg), empty when all are 1; each joint's
    // friction (N m s) and each mass's linear air drag (kg/s), empty when all are 0 (a list whose
    // values all equal the default is kept empty, so that the chain is the unit one, bit for bit).
    ValeursTiges longueurs;
    ValeursTiges valeursMasses;
    ValeursTiges frottements;
    ValeursTiges trainees;
    // The pivot's drive: x (t) = amplitudeX cos(pulsation t + phase x), y likewise; all 0: fixed.
    double entrainementX;        // m
    double entrainementY;        // m
    double pulsationEntrainement; // rad/s
    double phasesEntrainement[2]; // degrees, x then y, as given: the CSV's first line keeps them so
    // Lyapunov exponents and a Poincare section of a run without a window (OptionsChaos.h).
    OptionsChaos chaos;
};

// The array that ParametresChaine takes for a list that may be empty: nullptr then.
inline const double* valeursOuNul(const ValeursTiges& valeurs)
{
    return valeurs.empty() ? nullptr : valeurs.data();
}

enum class IssueOptions
{
    Lancer,  // run the chain with the options
    Aide,    // --help was written on the output stream
    Version, // --version was written on the output stream
    Erreur   // one line naming the option, the value and what is accepted went to the error stream
};

// Reads argv[1] ... argv[argc - 1]. Options take their value as "--option value" or
// "--option=value". Writes --help and --version on `sortie`, the error line on `erreurs`, and
// there too, when the command line is accepted but chose an integrator or a step that cannot
// hold the chain for the run (Stabilite.h), one warning line naming one that can.
IssueOptions lisOptions(int argc, const char* const argv[], OptionsFil* options, std::FILE* sortie,
                        std::FILE* erreurs);

// Puts the options' real pendulum in a chain's parameters (the one every chain of a run shares):
// the lists, nullptr where they are the unit chain's, and the drive, in rad, all zero without one.
void metPendulesReels(const OptionsFil* options, ParametresChaine* chaine);

// The integrator's name as the options spell it ("four-stage", "rattle4", ...).
const char* nomIntegrateur(Integrateur integrateur);

// Without --accelerations, fil computes the accelerations of chains of up to this many masses
// by the dense system, as the eight programs do (the same trajectories), and of longer chains
// through the tensions. Up to 20 masses a dense four-stage step costs at most about 20 us, a
// fiftieth of a real-time step of 1 ms; at 50 it is 0.3 ms and at 100 about 2 ms, slower than
// real time, while the linear one stays near 12 us (docs/performance.md).
constexpr int massesMaxDenseParDefaut = 20;

// Above massesMaxDenseParDefaut masses, without --integrator, fil takes RATTLE, with the step of
// 1 ms as long as the fastest mode near rest, omega = sqrt(4 N g), has omega h <= this, and
// otherwise the step that makes it this: RATTLE holds the chain as long as omega h < 2, and the
// margin covers the tension above N g of a swinging chain. From about 9200 masses (at g = 98.1)
// the step is below 1 ms.
constexpr double omegaHParDefaut = 1.9;

// e-folds by which an explicitly chosen integrator and step may let the fastest mode grow over
// the run (a factor 10) before fil warns; the window's run counts as dureeFenetre seconds.
constexpr double croissanceTolere = 2.302585092994046; // ln 10
constexpr double dureeFenetre = 600.0;                 // s

// Exit status after a command line that was not accepted (EX_USAGE).
constexpr int statutMauvaiseUtilisation = 64;
