#pragma once

// fil without a window: a run written as CSV, or its animation written as a video. Both take the
// windowed driver's steps, in the same order from the same start, so the trajectory is the one
// the window shows.

#include "Chaine.h"   // ParametresChaine
#include "Faisceau.h" // chainesMax

struct LigneChaineCsv; // one chain's part of a row (sortie/EcritureCsv.h)

// Exit statuses of a run without a window.
constexpr int statutTermine = 0;     // the whole duration was simulated and written
constexpr int statutNonResolu = 1;   // a linear system was not solved: the rows end at the step before
constexpr int statutEmballement = 3; // an angular velocity passed the threshold: the last row is that state
constexpr int statutSortie = 74;     // the output could not be written, or the encoder could not run
// A signal that asks the run to stop (SIGINT, SIGTERM, SIGHUP: sortie/Interruption.h) ends it at
// the next step, frame or row with status 128 + the signal, after one line: a CSV then ends on
// the row of the state reached, a video is not made. A CSV whose pipe's reader has gone ends the
// program quietly by SIGPIPE, as the tools of a pipeline do.

// Where a run's rows go in place of a CSV file (the Python module's arrays): each row as the CSV
// would write it, row after row. 0, or -1 to end the run there.
struct RecueilLignes
{
    int (*recueille)(void* contexte, double temps, const LigneChaineCsv* lignes, int nombre);
    void* contexte;
};

struct ParametresSansFenetre
{
    const ParametresChaine* chaines;      // the chains, as the windowed fil sets them up, all of one time step
    int nombreChaines;                    // 1 to chainesMax
    const char* const* nomsIntegrateurs;  // each chain's integrator as the options name it, for the CSV's first line
    double ralenti;                       // slow-down factor: the video's pace; recorded in the CSV
    double duree;                         // s of simulated time
    long intervalleLignes;                // steps between two CSV rows, >= 1
    const char* sortie;                   // the CSV's path ("-": the standard output), or the video's
    // Video only, or nullptr: called once the surface exists (to set up the readout and trail),
    // and to draw each frame of the chains in place of afficheFilAngles (as the driver's).
    int (*prepareAffichage)();
    int (*dessineChaines)(const Chaine* chaines, const IssuePas* arrets, int nombre);
    // CSV only: a run of one chain whose rows carry its integrator's memory too (fil --resumable),
    // and what fil chose itself for a long chain, with the frequency by which it chose, for the
    // first line (nullptr: nothing).
    bool memoire = false;
    const char* choisis = nullptr;
    double modeLePlusRapide = 0.0;
    // A real pendulum (the chains' own parameters, which the first line records where they are not
    // the unit chain's): the drive's phases as given, in degrees, x then y; and the energy balance's
    // D and W at the start (J, those of --start's row), from which the rows' count on.
    const double* phasesDegres = nullptr;
    double dissipeeDepart = 0.0;
    double travailDepart = 0.0;
    // recueilleRun only: where the rows go.
    const RecueilLignes* recueil = nullptr;
    // enregistreCsv only, or nullptr: shown the first chain at the start (image 0) and after each
    // of its steps done (fil's measures of chaos, MesuresChaos.h); it only reads the chain.
    void (*suitChaine)(const Chaine* chaine, long image) = nullptr;
};

// With several chains, one that fails or runs away stops alone, with one line on the standard
// error stream, while the others go on; the run ends when every chain has stopped (statutNonResolu
// when a system of any of them was not solved, else statutEmballement), or after duree with
// statutTermine.

// Writes the run as CSV: the starting state, then every intervalleLignes steps for duree (in
// steps, to the nearest: the parameter line says both), and always the state the run ends in as
// the last row. Returns one of the statuses above, after a one-line message on the standard
// error stream when it is not statutTermine.
int enregistreCsv(const ParametresSansFenetre& parametres);

// The rows of enregistreCsv, the same numbers from the same steps, handed to p.recueil instead of
// being written: no file, no progress bar, no signal caught, no message. Returns the status
// enregistreCsv would (statutSortie when the chains cannot be set up or the collector stopped).
int recueilleRun(const ParametresSansFenetre& parametres);

// Writes the frames that the window would show at 25 frames per second of wall-clock time with
// this slow-down: the start frame, then every frame that the pacing lets through until duree.
// The file is only made, or replaced, once the encoder has finished it (sortie/EncodageVideo.h).
// Returns one of the statuses above.
int enregistreVideo(const ParametresSansFenetre& parametres);
