#pragma once

// Writing a run as CSV: one file (or the standard output) per process. The first line, starting
// with '#', records the run's parameters; the second names the columns:
//   t, theta_1 .. theta_N, omega_1 .. omega_N, kinetic, potential, total, relative_change
// Numbers are written in their shortest form that reads back as the same double.
// Every function returns 0, or -1 after writing one line on the standard error stream ("fil: ...",
// in the user's language); once a write has failed, the later calls return -1 without a further
// message. A file that cannot be written to the end is cut back to its last complete line, which
// the message names, so that it always reads as a table. Two failures write no message: the
// reader of a pipe went away (lecteurCsvParti: a program in a pipeline then ends quietly), and a
// signal of Interruption.h came while the output would not take more (the caller says so).

// The parameters of a run, as the first line records them.
struct DescriptionCsv
{
    int nbMasses;                    // N, at least 1
    const char* integrateur;         // name of the time integrator
    const char* accelerations;       // how the accelerations were computed: "dense" or "linear"
    double pas;                      // s: the time step
    double ralenti;                  // slow-down factor of the animation
    double seuil;                    // rad/s: the runaway threshold
    double gravite;                  // s^-2: gravity over rod length
    const double* anglesInitiaux;    // rad: the N angles of the start
    const double* vitessesInitiales; // rad/s: the N angular velocities of the start
    long intervalleLignes;           // steps between two rows
    double duree;                    // s: the simulated time asked for
    long nombrePas;                  // the steps that make it: duree over the step, to the nearest
    // One chain only: the integrator's memory after its other columns (fil --resumable), in
    // groupesMemoire groups of N columns named prefix1 .. prefixN ("omega_prev_"; "x_", "y_", ...).
    int groupesMemoire = 0;
    const char* const* prefixesMemoire = nullptr;
    // What fil chose itself for a long chain ("integrator,step,threshold"), with the angular
    // frequency by which it chose, written as picked= and fastest_mode_rad_s=; or nullptr.
    const char* choisis = nullptr;
    double modeLePlusRapide = 0.0;
};

// Opens the output: the file at chemin (created or emptied), or the standard output for "-".
// Any kind of file is taken (a FIFO, a device): the rows are a stream. A FIFO that no program
// opens for reading within a second is refused with one line, rather than waited for.
int ouvreCsv(const char* chemin);

// Writes the parameter line (..., rows_every=, duration_s=, steps=) and the column names; fixes
// N for the rows that follow.
int ecritEnteteCsv(const DescriptionCsv* description);

// Writes one row: simulated time (s), the N angles (rad) and N angular velocities (rad/s), the
// kinetic, potential and total energy per unit mass and squared rod length, and the total's
// relative change since the start. Buffered, and written by a thread of its own: a failure may
// only show at a later call.
int ecritLigneCsv(double temps, const double* angles, const double* vitesses, double cinetique,
                  double potentielle, double totale, double ecartRelatif);

// Several chains side by side (fil --compare, --spread) in one file: the first line records what
// they share (chains=K, masses, accelerations, step, ...) and then, for each chain k from 1, its
// chain<k>_integrator, chain<k>_theta0_rad and chain<k>_omega0_rad_s; every row has the time and
// then one group of columns per chain, named chain<k>_theta_1 ... chain<k>_relative_change.
// descriptions holds `nombre` chains of the same number of masses (the shared parameters are the
// first's). With nombre == 1 it writes exactly what ecritEnteteCsv writes.
int ecritEnteteCsvChaines(const DescriptionCsv* descriptions, int nombre);

// One chain's part of a row.
struct LigneChaineCsv
{
    const double* angles;   // N rad
    const double* vitesses; // N rad/s
    double cinetique;
    double potentielle;
    double totale;
    double ecartRelatif;
    bool arretee; // the chain has stopped: its group reads nan
    const double* memoire = nullptr; // groupesMemoire x N doubles, for a chain that has them
};

// One row of the chains of ecritEnteteCsvChaines, in their order.
int ecritLigneCsvChaines(double temps, const LigneChaineCsv* chaines, int nombre);

// Writes what is buffered and closes the output; a failure to write it is reported here.
int fermeCsv();

// After fermeCsv: true when the output was a pipe whose reader had gone (EPIPE), with no message.
bool lecteurCsvParti();

// After fermeCsv: the time (the first column) of the last row that the output holds whole,
// written as it is in the file, or nullptr when it holds none.
const char* tempsDerniereLigneCsv();
