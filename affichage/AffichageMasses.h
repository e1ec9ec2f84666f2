#pragma once

// Display module: the window, the drawing of the chain, frame pacing, keyboard control,
// the pause and BMP snapshots. Every operation but initAffichage and arretAffichage first
// checks that the display is open; when it is not, it reports it on the standard error
// stream and returns -1.

// Opens SDL's video subsystem and a largeurFenetre x hauteurFenetre 32-bit window, sets the
// caption and the event filter; one rod is longueurFil / nbMasses pixels long.
// Returns 0, or -1 when SDL or the video mode cannot be initialised.
int initAffichage(int largeurFenetre, int hauteurFenetre, int nbMasses, int longueurFil);

// Black wire again, and both pacing clocks restarted at the current tick, then again once the
// next frame is on screen. 0 or -1.
int reinitAffichage();

// The wire is drawn red from the next frame on. 0 or -1.
int filEnRouge();

// Closes the display; may be called in any state.
void arretAffichage();

// Draws one frame: white background, then one segment per rod from the window's centre,
// angles[i] being rod i's angle in radians from the horizontal, counter-clockwise. 0 or -1.
int afficheFilAngles(const double* angles);

// The same frame from per-rod offsets: coordonnees[2 i] and coordonnees[2 i + 1] are rod i's
// x (rightward) and y (upward) extent in rod lengths. 0 or -1.
int afficheFilEucli(const double* coordonnees);

// What verifieEtTemporise answers, as ints.
enum ReponseTemporisation : int
{
    TemporisationImpossible = -1, // the display is not open, or ralenti < 1
    ImageNonDue = 0,
    ImageEnAvance = 1,  // a frame is due, well ahead of its moment
    ImageALHeure = 2,   // a frame is due, in time
    ImageEnRetard = 3   // a frame is due, late
};

// Accounts for one simulation step of dureeSimulee milliseconds slowed down by ralenti (>= 1).
// Returns 0 when no frame is due; 1, 2 or 3 when a frame is due now (after any wait), graded
// from well ahead (1) to late (3); -1 when the display is closed or ralenti < 1.
int verifieEtTemporise(double dureeSimulee, double ralenti);

// What gereEvenements and pause answer, as ints.
enum ReponseClavier : int
{
    AffichageFerme = -1, // the display is not open
    Continuer = 0,       // carry on (Enter, from a pause)
    Quitter = 1,         // Escape or the close request
    Reinitialiser = 2    // Delete
};

// Drains the event queue without waiting. 0 carry on, 1 quit, 2 reset; Enter opens a pause
// whose result is returned.
int gereEvenements();

// `pause` is also a POSIX function: the module's own lives in this namespace.
namespace AffichageMasses
{
// Waits for Enter (0), Escape or the close request (1), or Delete (2); Space saves a snapshot,
// and a part of the window uncovered meanwhile shows the last frame again. The pacing clocks are
// moved forward by the time spent waiting.
int pause();
} // namespace AffichageMasses

// Saves the window as "fil_de_<N>_masses_<date>_<time>.bmp" in the working directory.
// 0 when written, -1 otherwise.
int priseImage();
