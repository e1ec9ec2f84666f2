#pragma once

// Display module: the window, the drawing of the chain, frame pacing, keyboard control,
// the pause and BMP snapshots. Every operation but initAffichage and arretAffichage first
// checks that the display is open; when it is not, it reports it on the standard error
// stream and returns -1.
//
// Each operation works on a display value (Affichage) that its caller owns and passes first.
// The forms without it act on the one display the module keeps for the eight programs (lent
// by affichageCommun). SDL 1.2 has one window per process: two open displays share it.

#include "Fenetre.h" // EtatFenetre, what the platform's window keeps between frames
#include "Horloge.h" // Horloge, the pacing clock a display reads

#include <SDL_video.h> // SDL_Surface, Uint32 (SDL.h would declare the browser build's SDL_main as a C function)

struct ExtensionAffichage;

// One display: the window, the wire's geometry and colour, the pacing, the hooks of an extra, the
// clock and what the platform's window keeps. A value as declared (Affichage{}) is a display not
// yet open, as at program start.
struct Affichage
{
    SDL_Surface* ecran = nullptr; // the window's surface, owned by SDL; null while the display is closed
    int nombreMasses = 0;         // rods drawn per frame, and the count in a snapshot's name
    int largeur = 0;              // window width, pixels
    int hauteur = 0;              // window height, pixels
    double longueurTige = 0.0;    // length of one rod on screen, pixels (may keep a fraction); of a
                                  // metre for a chain of real rods (regleChaineReelle)
    int longueurFil = 0;          // pixels: the whole chain, as initAffichage was given it
    // A chain of real rods (fil's): each rod's length in metres, or nullptr for rods all
    // longueurTige pixels long; the masses in kilograms when they differ (each drawn as a dot),
    // else nullptr; the pivot's place in metres from the window's centre, y up. Lent by the caller.
    const double* longueurs = nullptr;
    const double* valeursMasses = nullptr;
    double masseMin = 0.0; // kg: the lightest of valeursMasses
    double pivotX = 0.0;
    double pivotY = 0.0;
    Uint32 couleurFil = 0;        // wire colour, mapped for ecran's pixel format
    int dureeMinProchainAffichage = 40;   // display time (ms) that must build up before the next frame
    double dureeDepuisAffichage = 0.0;    // display time (ms) built up since the last frame, fraction carried
    Uint32 dernierAffichageTheorique = 0; // tick at which the last frame was due on the ideal timeline
    Uint32 dernierAffichageReel = 0;      // tick at which the last frame was actually let through
    // The two clocks are kept unsigned so that sums and differences wrap modulo 2^32 without
    // undefined behaviour; differences are read back as signed 32-bit values.
    bool premiereImageAttendue = false;            // the run's first frame is not on screen yet
    const ExtensionAffichage* extension = nullptr; // hooks of an extra (fil's readout), or none
    void* donneesExtension = nullptr;              // what the extra's hooks work on
    Horloge horloge;                               // the clock the pacing reads and sleeps on
    EtatFenetre fenetre;                           // the platform's window between two frames
};

// The display the forms without an Affichage act on: the eight programs' one.
Affichage* affichageCommun();

// Opens SDL's video subsystem and a largeurFenetre x hauteurFenetre 32-bit window, sets the
// caption and the event filter; one rod is longueurFil / nbMasses pixels long.
// Returns 0, or -1 when SDL or the video mode cannot be initialised.
int initAffichage(int largeurFenetre, int hauteurFenetre, int nbMasses, int longueurFil);
int initAffichage(Affichage* affichage, int largeurFenetre, int hauteurFenetre, int nbMasses,
                  int longueurFil);

// Sets the display for a chain of real rods: their lengths (m; nullptr: all 1), the distance the
// drive moves the pivot to at most (m, 0 without a drive) and the masses (kg; nullptr, or all equal:
// no dots). The scale makes the chain's whole length plus that reach as long on screen as
// initAffichage's whole chain: for N rods of 1 m and no drive, exactly the unit chain's pixels.
// The arrays must outlive the display. 0, or -1 when the display is not open.
int regleChaineReelle(Affichage* affichage, const double* longueurs, double portee, const double* valeursMasses);

// Where the pivot is drawn from the next frame on: (x, y) in metres from the window's centre, y up.
void placePivot(Affichage* affichage, double x, double y);

// Black wire again, and both pacing clocks restarted at the current tick, then again once the
// next frame is on screen. 0 or -1.
int reinitAffichage();
int reinitAffichage(Affichage* affichage);

// The wire is drawn red from the next frame on. 0 or -1.
int filEnRouge();
int filEnRouge(Affichage* affichage);

// Closes the display; may be called in any state.
void arretAffichage();
void arretAffichage(Affichage* affichage);

// Draws one frame: white background, then one segment per rod from the window's centre,
// angles[i] being rod i's angle in radians from the horizontal, counter-clockwise. 0 or -1.
int afficheFilAngles(const double* angles);
int afficheFilAngles(Affichage* affichage, const double* angles);

// The same frame from per-rod offsets: coordonnees[2 i] and coordonnees[2 i + 1] are rod i's
// x (rightward) and y (upward) extent in rod lengths. 0 or -1.
int afficheFilEucli(const double* coordonnees);
int afficheFilEucli(Affichage* affichage, const double* coordonnees);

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
int verifieEtTemporise(Affichage* affichage, double dureeSimulee, double ralenti);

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
int gereEvenements(Affichage* affichage);

// `pause` is also a POSIX function: the module's own lives in this namespace.
namespace AffichageMasses
{
// Waits for Enter (0), Escape or the close request (1), or Delete (2); Space saves a snapshot,
// and a part of the window uncovered meanwhile shows the last frame again. The pacing clocks are
// moved forward by the time spent waiting.
int pause();
int pause(Affichage* affichage);
} // namespace AffichageMasses

// Saves the window as "fil_de_<N>_masses_<date>_<time>.bmp" in the working directory.
// 0 when written, -1 otherwise.
int priseImage();
int priseImage(Affichage* affichage);
