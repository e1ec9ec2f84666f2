#pragma once

// fil's energy plot, drawn beside the chain in a window widened for it: over the simulated time,
// the total energy's relative change of each chain (the readout's dE/Eg) in the chain's colour and,
// for a single chain, its kinetic, potential and total energies below. What it plots is kept in a
// history of fixed size allocated once: when it is full every other point goes and, from then on,
// one frame in twice more is kept, so that the whole run stays in view at an even density.

#include <SDL_video.h> // SDL_Surface, SDL_Color

// --- The history --------------------------------------------------------------------------------

// The points kept, oldest first, each with its time and `series` values:
//   temps:   t0        t1        ...
//   valeurs: v0[0] .. v0[series-1]  v1[0] .. v1[series-1]  ...
// Frame k since the history was emptied is kept for good when k is a multiple of `pas`; the newest
// frame is always there, as a provisional last point when it is not, replaced by the next one.
struct HistoriqueEnergie
{
    double* temps = nullptr;    // s, capacite entries
    double* valeurs = nullptr;  // capacite x series entries, point after point
    double* minimums = nullptr; // per series, the least finite value seen since emptied
    double* maximums = nullptr; // per series, the greatest (minimum > maximum: none seen)
    int capacite = 0;           // points held at most: even, at least 2
    int series = 0;             // values per point
    int nombre = 0;             // points held
    int pas = 1;                // frames per kept point: 1, doubled at each thinning
    long recus = 0;             // frames received since emptied
    bool dernierProvisoire = false; // the last point is the newest frame, between two kept ones
};

// Allocates a history of `capacite` points (rounded up to even, at least 2) of `series` values,
// empty. False when the memory cannot be had or a size is not positive; the history is then empty
// and holds nothing to free.
bool prepareHistorique(HistoriqueEnergie* historique, int capacite, int series);

// Frees what prepareHistorique allocated; the history is left empty, with no room.
void libereHistorique(HistoriqueEnergie* historique);

// Forgets every point and every extreme (a new run), keeping the room.
void videHistorique(HistoriqueEnergie* historique);

// Adds a frame at `temps` with its `series` values. A frame no later than the last point (a frame
// drawn again while the time stands still, in a pause) takes that point's place. When a new point
// finds the history full, every other point goes (the first stays) and `pas` doubles. The extremes
// follow every finite value given, even those later thinned out. Allocates nothing; no effect on a
// history without room.
void ajouteAuHistorique(HistoriqueEnergie* historique, double temps, const double* valeurs);

// --- The scales ---------------------------------------------------------------------------------

// The relative change's scale is symmetric around 0, from -A to +A with A this factor times the
// largest magnitude seen, so that the trace never touches the plot's edge.
constexpr double margeEchelle = 1.1;

// The energies' scale runs this fraction of the span of the values seen past the least and the
// greatest.
constexpr double margeEnergies = 0.05;

// The half-height A of the relative change's scale for values seen in [minimum, maximum]: the
// larger magnitude times margeEchelle, or 1e-9 when there is none yet or it is 0.
double demiEchelleSymetrique(double minimum, double maximum);

// The spacing of a scale's ticks: the largest 1, 2 or 5 times a power of ten not above `etendue`
// divided by `intervalles`; 0 when that is not a positive finite number.
double pasGraduation(double etendue, double intervalles);

// --- The layout ---------------------------------------------------------------------------------

// How much wider the window gets for the plot: its area is that many columns right of the chain's,
// the chain's height tall.
constexpr int largeurGraphe = 500;

// A plot's inside, in window pixels: columns x to x + largeur - 1, rows y to y + hauteur - 1. A value
// v of a scale [bas, haut] is on row y + round((haut - v) / (haut - bas) * (hauteur - 1)), a time t of
// [debut, fin] on column x + round((t - debut) / (fin - debut) * (largeur - 1)); the hauteur is odd,
// so that 0 on a symmetric scale is on the middle row.
struct CadreGraphe
{
    int x;
    int y;
    int largeur;
    int hauteur;
};

// The relative change's plot in the area whose left column is `gauche`, for a window `hauteur` rows
// tall: the whole area's height but for the labels with several chains, its upper half with one.
CadreGraphe cadreEcarts(int gauche, int hauteur, bool uneSeuleChaine);

// The energies' plot of a single chain: the area's lower half.
CadreGraphe cadreEnergies(int gauche, int hauteur);

// --- The drawing --------------------------------------------------------------------------------

// The energies' colours for a single chain: kinetic, potential, total.
constexpr SDL_Color couleurCinetique = {230, 80, 0, 0};
constexpr SDL_Color couleurPotentielle = {0, 80, 230, 0};
constexpr SDL_Color couleurTotale = {0, 0, 0, 0};
// And of its energy balance, when it has one: D, dissipated, and Wd, the drive's work.
constexpr SDL_Color couleurDissipee = {0, 140, 60, 0};
constexpr SDL_Color couleurEntrainement = {150, 0, 150, 0};

// A single chain's series: its relative change and three energies, then, with an energy balance,
// D and Wd.
constexpr int seriesEnergies = 4;
constexpr int seriesBilan = 6;

// The readout's characters, lent to the plot for its labels: each is drawn on the readout's box
// colour (couleurFondMesures), which is the plot area's background.
struct PoliceGraphe
{
    int avance;       // pixels from one character to the next
    int hauteurLigne; // pixels from one line to the next
    // Writes `texte` with its top-left corner at (x, y) in the ink `encre`, cut to the plot's area;
    // gets `donnees` first (the characters and the area, as their owner keeps them).
    void (*ecris)(const void* donnees, SDL_Surface* ecran, const char* texte, int x, int y, SDL_Color encre);
    const void* donnees;
};

// Draws the plot area whose left column is `gauche`, over the whole height of the surface (locked,
// 32-bit): the background, each plot's frame, ticks and labels, then the traces. With `chaines` 1 the
// history's series are the chain's relative change, kinetic, potential and total energies (and D
// and Wd when it holds seriesBilan series), the first
// in couleurs[0]; with more, one relative change per chain, each in its colour, the chains' names (or
// null: none) over the plot in their colours, as many as fit. The time axis runs from the first point
// to the last, the scales fit the extremes seen. Allocates nothing.
void dessineGraphe(SDL_Surface* ecran, int gauche, const HistoriqueEnergie* historique, const SDL_Color* couleurs,
                   const char* const* noms, int chaines, const PoliceGraphe& police);
