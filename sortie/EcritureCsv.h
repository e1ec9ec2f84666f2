#pragma once

// Writing a run as CSV: a writer (EcrivainCsv) owned by its caller, who passes it to every
// function, writes one file (or the standard output); several writers may live in one process,
// each with its own output. The first line, starting with '#', records the run's parameters;
// the second names the columns:
//   t, theta_1 .. theta_N, omega_1 .. omega_N, kinetic, potential, total, relative_change
// and, for a chain with friction, drag or a moving pivot, its energy balance after the energies:
//   dissipated (D, the energy that friction and drag took since the start), drive_work (W, the
//   work that the pivot's drive did), relative_change then being that of E + D - W
// Numbers are written in their shortest form that reads back as the same double.
// Every function returns 0, or -1 after writing one line on the standard error stream ("fil: ...",
// in the user's language); once a write has failed, the later calls return -1 without a further
// message. A file that cannot be written to the end is cut back to its last complete line, which
// the message names, so that it always reads as a table. Two failures write no message: the
// reader of a pipe went away (lecteurCsvParti: a program in a pipeline then ends quietly), and a
// signal of Interruption.h came while the output would not take more (the caller says so).

#include <atomic>             // std::atomic: a failure seen by both threads
#include <condition_variable> // the queue's two waits
#include <mutex>              // std::mutex: the queue's counters
#include <string>             // the path as the messages quote it
#include <sys/types.h>        // off_t
#include <thread>             // std::thread: the writer thread

// Where the rows are formatted, chosen when the writer opens; the file's bytes are the same.
enum class RedactionCsv
{
    // On a thread of the writer's own, beside the caller's steps: a row in the shortest form
    // costs more than ten steps of the smallest chains (docs/performance.md).
    FilAPart,
    // In the caller's thread, as each row is written: for a build that has no threads.
    EnLigne,
};

// One setting of a real pendulum in the first line, " cle=v1,v2,...": written only when the run
// has it (a setting at its default is not written, so that the unit chain's line stays as it was).
struct ReglageCsv
{
    const char* cle;        // "lengths_m"
    const double* valeurs;  //
    int nombre;             // at least 1
};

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
    // A real pendulum's settings, after gravity_s-2 (the first chain's for several: they share
    // them), and whether every chain's group has the energy balance's two columns.
    const ReglageCsv* reglages = nullptr;
    int nombreReglages = 0;
    bool bilan = false;
};

// One chain's part of a row.
struct LigneChaineCsv
{
    const double* angles;   // N rad
    const double* vitesses; // N rad/s
    double cinetique;
    double potentielle;
    double totale;
    double ecartRelatif;
    bool arretee;                    // the chain has stopped: its group reads nan
    const double* memoire = nullptr; // groupesMemoire x N doubles, for a chain that has them
    double dissipee = 0.0;           // D, under a header with the balance's columns
    double travailEntrainement = 0.0; // W
};

// A writer: its output, the bytes not written yet, and the queue of rows waiting to be formatted.
// Its fields are read and changed by the functions below only. A new writer (as declared) is
// closed; it is opened, written and closed, and may then be opened again. It holds a thread and
// its locks, so it stays where it was declared (a module variable of a program, a test's local).
struct EcrivainCsv
{
    static constexpr int tailleTampon = 1 << 16; // bytes gathered before one write to the output
    // Where the lines end, so that a failed write leaves a file of whole lines and can say which
    // row is its last. Every line is at least 8 bytes long (a row has at least 7 numbers and 6
    // commas, the header's lines more), so the buffer never holds more ends than this.
    static constexpr int finsMax = tailleTampon / 8;

    char tampon[tailleTampon];   // what is not written yet
    int remplissage = 0;         // bytes of tampon in use
    int descripteur = -1;        // the output, -1 when none is open
    bool sortieStandard = false; // the output is the standard output ("-")
    std::string nomVisible;      // the path as the messages quote it (texteVisible)
    int nbColonnesMasses = 0;    // N, fixed by the header
    long colonnesMemoire = 0;    // one chain's memory columns after its others (DescriptionCsv), 0 without
    int nbChaines = 1;           // groups of columns per row, one per chain
    int colonnesBilan = 0;       // 2 when each group ends with the energy balance, D and W
    std::atomic<bool> enEchec{false}; // a write failed: nothing more is written
    bool lecteurParti = false;        // that failure was a pipe whose reader had gone (EPIPE)

    int finsLignes[finsMax];     // bytes of tampon up to the end of each line ended in it
    double tempsLignes[finsMax]; // each one's time; NaN for a line of the header
    int nombreFins = 0;
    bool sortieReguliere = false; // a regular file, which can be cut back; otherwise a stream
    off_t debutTampon = 0;        // offset in the output of tampon's first byte
    off_t finEcrite = 0;          // offset in the output of the end of its last whole line
    double tempsFinEcrite = 0.0;  // that line's time, when it is a row
    bool ligneEcrite = false;     // the output holds a whole row
    char texteTemps[32] = "";     // tempsDerniereLigneCsv's answer

    // The rows as raw doubles, from the caller to their formatting (EcritureCsv.cpp): allocated
    // when the writer opens, freed when it closes.
    RedactionCsv redaction = RedactionCsv::FilAPart;
    double* file = nullptr;        // rows from entrees to sorties, modulo its capacity
    std::mutex verrou;             // guards the five fields below
    long entrees = 0;              // doubles put in the queue since the header
    long sorties = 0;              // doubles formatted
    bool finDemandee = false;      // no row will follow
    bool redacteurAttend = false;  // the writer thread sleeps on lignesDisponibles
    bool producteurAttend = false; // the caller sleeps on placeDisponible
    std::condition_variable lignesDisponibles;
    std::condition_variable placeDisponible;
    std::thread redacteur; // FilAPart: from the header to fermeCsv
};

// Opens the writer's output: the file at chemin (created or emptied), or the standard output for
// "-", the rows to be formatted as `redaction` says. Any kind of file is taken (a FIFO, a
// device): the rows are a stream. A FIFO that no program opens for reading within a second is
// refused with one line, rather than waited for. The queue of rows is allocated here (8 MiB),
// before the output is touched. After a failure too, fermeCsv ends the writer's use.
int ouvreCsv(EcrivainCsv* ecrivain, const char* chemin, RedactionCsv redaction);

// Writes the parameter line (..., rows_every=, duration_s=, steps=) and the column names; fixes
// N for the rows that follow.
int ecritEnteteCsv(EcrivainCsv* ecrivain, const DescriptionCsv* description);

// Writes one row: simulated time (s), the N angles (rad) and N angular velocities (rad/s), the
// kinetic, potential and total energy per unit mass and squared rod length, and the total's
// relative change since the start. Buffered, and with RedactionCsv::FilAPart formatted by a
// thread of its own: a failure may only show at a later call.
int ecritLigneCsv(EcrivainCsv* ecrivain, double temps, const double* angles, const double* vitesses,
                  double cinetique, double potentielle, double totale, double ecartRelatif);

// Several chains side by side (fil --compare, --spread) in one file: the first line records what
// they share (chains=K, masses, accelerations, step, ...) and then, for each chain k from 1, its
// chain<k>_integrator, chain<k>_theta0_rad and chain<k>_omega0_rad_s; every row has the time and
// then one group of columns per chain, named chain<k>_theta_1 ... chain<k>_relative_change.
// descriptions holds `nombre` chains of the same number of masses (the shared parameters are the
// first's). With nombre == 1 it writes exactly what ecritEnteteCsv writes.
int ecritEnteteCsvChaines(EcrivainCsv* ecrivain, const DescriptionCsv* descriptions, int nombre);

// One row of the chains of ecritEnteteCsvChaines, in their order.
int ecritLigneCsvChaines(EcrivainCsv* ecrivain, double temps, const LigneChaineCsv* chaines, int nombre);

// Writes what is buffered and closes the output, and frees the queue; a failure to write it is
// reported here.
int fermeCsv(EcrivainCsv* ecrivain);

// After fermeCsv: true when the output was a pipe whose reader had gone (EPIPE), with no message.
bool lecteurCsvParti(const EcrivainCsv* ecrivain);

// After fermeCsv: the time (the first column) of the last row that the output holds whole,
// written as it is in the file, or nullptr when it holds none. The text is the writer's, until
// the next call.
const char* tempsDerniereLigneCsv(EcrivainCsv* ecrivain);
