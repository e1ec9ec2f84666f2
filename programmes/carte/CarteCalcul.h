#pragma once

// The flip-time map: for every start of a grid over two rods' starting angles, the time until a
// rod first flips over the top. The grid, its tiles, and the computation of one start and of one
// tile by a worker that owns its chain.
//
// A rod flips when its angle from the downward vertical, counted without wrapping (theta + pi/2,
// theta being the chain's angle from the horizontal), leaves [-pi, pi]: the rod has passed
// straight up. The test is made on the state after each step, as fil --csv writes it, and the
// flip time is that state's time, tempsSimule: the number of steps times the step.
//
// A Lyapunov map (MesureCarte::Lyapunov) holds instead each start's largest Lyapunov exponent
// over the duration, on the same grid and tiles.

#include "Chaine.h"      // ParametresChaine, Chaine
#include "ChaineVoies.h" // VoiesChaine, ReglagesVoies: the exact mode's lanes
#include "Lyapunov.h"    // ParametresLyapunov, SuiviLyapunov: the Lyapunov measure

#include <limits> // std::numeric_limits
#include <vector> // a worker's start angles, sized once

// Side of a square tile, in pixels. Small enough that a tile of slow starts does not keep one
// worker busy long after the others are done; large enough that a tile's record and its hand-over
// cost nothing beside its steps (256 starts of at least a few hundred steps).
constexpr int coteTuile = 16;

// How the starts are stepped.
enum class ModeCarte
{
    Exact,  // the library's chain and step, as fil steps it: each pixel is fil --csv's flip time.
            // The double and the triple pendulum by the dense method and Euler, four-stage or
            // RK4 take the library's step over lanes of starts (ChaineVoies.h), the same bits;
            // other chains one start at a time
    Vecteur // the double pendulum's accelerations in closed form, classic RK4, sixteen starts per
            // pass in vector registers (CarteRapide.cpp): faster, not the same bits
};

// What each pixel holds.
enum class MesureCarte
{
    Bascule, // the flip time (see the top of this file)
    Lyapunov // the largest Lyapunov exponent over the duration, as fil's single run measures it
             // (exposantPixel): the exact mode only, one start at a time
};

// Pixel values that are not a flip time.
constexpr double jamaisBasculee = std::numeric_limits<double>::infinity(); // no flip within the duration
// NaN: the run stopped before any flip, as fil --csv stops it: an angular velocity passed the
// threshold (the state of that step did not flip), or a linear system was not solved.

struct ParametresCarte
{
    // The chain as fil sets it up from the same options: its anglesDepart hold every rod's start
    // (those of the two rods of the axes are replaced at each pixel), its vitessesDepart the
    // starting velocities. The arrays must outlive the map's workers.
    ParametresChaine chaine;
    int tigeX;   // 0-based rod whose starting angle varies along a row
    int tigeY;   // 0-based rod whose starting angle varies along a column; != tigeX
    double xMin; // degrees from the downward vertical, counter-clockwise, as fil's --angles
    double xMax; // > xMin
    double yMin; //
    double yMax; // > yMin
    int largeur; // pixels along a row, >= 1
    int hauteur; // rows, >= 1
    long pasMax; // steps of the cap: the duration over the step, rounded as fil rounds it
    ModeCarte mode;
    MesureCarte mesure;
    ParametresLyapunov lyapunov; // the Lyapunov measure's, as fil's table read them
};

// The map is stored row after row, row 0 at yMin, pixel 0 of a row at xMin: pixel (i, j) is the
// start with rod tigeX at angleColonne(i) and rod tigeY at angleRangee(j), the centres of the
// pixels' cells:
//
//     yMax +-----+-----+---   row hauteur - 1
//          | ... |     |
//          +-----+-----+---
//          |(0,0)|(1,0)|      row 0
//     yMin +-----+-----+---
//        xMin
double angleColonne(const ParametresCarte* p, int colonne);
double angleRangee(const ParametresCarte* p, int rangee);

// rad: the chain's angle (from the horizontal) of an angle given from the downward vertical in
// degrees, with fil's arithmetic for its --angles, so that the same text gives the same bits.
double angleChaine(double degres);

// A rod of this state has flipped (see the top of this file).
bool estBasculee(int masses, const double* angles);

// Tiles of coteTuile x coteTuile pixels (smaller along the right and top edges), numbered row
// of tiles after row of tiles from pixel (0, 0).
struct Tuile
{
    int x0;      // first pixel's column
    int y0;      // first pixel's row
    int largeur; // columns, 1 to coteTuile
    int hauteur; // rows, 1 to coteTuile
};
int nombreTuiles(const ParametresCarte* p);
Tuile decoupeTuile(const ParametresCarte* p, int indice);

// Copies a tile's pixels (row after row of the tile, as calculeTuile writes them) to their place
// in the map (hauteur rows of largeur pixels).
void placeTuile(const ParametresCarte* p, int indice, const double* valeurs, double* carte);

// One worker's chain, set up once and put back at each start as fil sets its chain up, and its
// lanes: nothing is allocated per start.
struct Calculateur
{
    ParametresCarte parametres;
    ParametresChaine chaine;    // the map's chain, its anglesDepart pointing at `angles`
    std::vector<double> angles; // rad: every rod's start, the axes' rods set at each pixel
    Chaine etat;                // the chain stepped (and the lanes' rare step left to the chain)
    bool parVoies;              // the exact mode steps this chain over lanes
    ReglagesVoies reglagesVoies;
    VoiesChaine voies;
};

// 0, or -1 when the chain cannot be set up.
int prepareCalculateur(Calculateur* c, const ParametresCarte* p);
void libereCalculateur(Calculateur* c);

// s: the flip time of pixel (colonne, rangee), jamaisBasculee, or NaN (see above).
double tempsBascule(Calculateur* c, int colonne, int rangee);

// s^-1: the largest Lyapunov exponent of pixel (colonne, rangee) over the map's duration, as fil's
// single run measures it from the same start, or NaN when that run stopped before its end.
double exposantPixel(Calculateur* c, int colonne, int rangee);

// The tile's pixels, row after row of the tile, into valeurs (at least coteTuile^2 doubles), in
// the map's mode. Returns the number of pixels.
int calculeTuile(Calculateur* c, int indice, double* valeurs);

// The vector mode's kernel (CarteRapide.cpp): the flip times of `nombre` starts of the double
// pendulum from the angles theta1[k], theta2[k] (rad, from the horizontal) and the map's starting
// velocities, by classic RK4 with the step, gravity, threshold and cap of p.
void basculesRapides(const ParametresCarte* p, const double* theta1, const double* theta2, int nombre,
                     double* temps);
