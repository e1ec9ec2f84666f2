#pragma once

// The extras of `fil`'s window, beside the display module: a readout of the chain's energy
// (key E) and a fading trail of the last mass (key T), each toggled on and off by its key,
// both off at first. The eight programs never call these functions, and until
// activeAffichageMesures succeeds the display draws, captions and handles keys exactly as
// without them.

#include "AffichageMasses.h" // Affichage
#include "GrapheEnergie.h"   // HistoriqueEnergie

#include <SDL_video.h> // SDL_Color, SDL_Rect, Uint32 (SDL.h would declare the browser build's SDL_main as a C function)

union SDL_Event;

// What the readout shows of one frame. Energies are in the simulation's units (unit masses,
// unit rod lengths).
struct MesuresChaine
{
    double temps;        // simulated time since the start of the run, s
    double cinetique;    // kinetic energy
    double potentielle;  // potential energy
    double totale;       // kinetic + potential
    double ecartRelatif; // relative change of the total since the start of the run, dimensionless
    // fil's hand (the mouse holding a mass): once it has held one in this run, the readout adds the
    // work it has done on the chain since the start, so that the total minus it can be watched.
    bool avecTravail = false;
    double travail = 0.0; // in the energies' units
    // A chain with friction, drag or a moving pivot: the readout adds D, the energy they took
    // since the start, and Wd, the drive's work (ecartRelatif is then the change of E + D - Wd).
    bool avecBilan = false;
    double dissipee = 0.0;
    double travailEntrainement = 0.0;
    // fil --lyapunov: the readout adds the running estimate of the largest Lyapunov exponent (1/s).
    bool avecLyapunov = false;
    double lyapunov = 0.0;
};

// The readout as text: lignesMesures lines of at most colonnesMesures characters, two more for
// the energy balance of a chain that has one, one for the hand's work when it has worked, and one
// for the largest Lyapunov exponent when it is measured.
constexpr int lignesMesures = 5;
constexpr int lignesMesuresMax = lignesMesures + 4;
constexpr int colonnesMesures = 22;
struct TexteMesures
{
    char lignes[lignesMesuresMax][colonnesMesures + 1];
    int nombre; // lines in use: lignesMesures, or lignesMesuresMax with the hand's work
};

// Frames of the last mass's path the trail keeps (the older points are forgotten).
constexpr int longueurTrace = 200;

// Several chains in one frame (fil's --compare and --spread): one wire per chain, all from the
// window's centre with the rod count and rod length of initAffichage.
struct FilAffiche
{
    const double* angles;  // the chain's N angles, rad (kept like afficheFilAnglesMesures's)
    SDL_Color couleur;     // its wire's colour (the first chain's is ignored: it is the wire's own)
    const char* nom;       // the readout's name for it, e.g. "euler" or "2" (its first 11 characters)
    MesuresChaine mesures; // what the readout shows of it
    bool arrete;           // it ran away or a system was not solved: drawn where it stopped, marked
};

// Most chains one frame draws.
constexpr int chainesAfficheesMax = 256;

// The characters the readout can show: printable ASCII, each rendered once at activation.
constexpr char premierCaractereMesures = ' ';
constexpr char dernierCaractereMesures = '~';
constexpr int glyphesMesures = dernierCaractereMesures - premierCaractereMesures + 1;

// A line of the readout per chain when there are several: the name in this many columns, then
// the relative change in at most 10 ("-1.23e+308") after a space.
constexpr int colonnesNomFil = colonnesMesures - 11;

// One point of the trail.
struct PointTrace
{
    int x; // window pixels
    int y;
    bool place; // false when the mass was beyond what a pixel coordinate can hold
};

// One character in the window's format, cut to its cell of avanceGlyphe x hauteurLigne pixels.
struct Glyphe
{
    const Uint32* pixels;    // rows avanceGlyphe pixels apart, in pixelsGlyphes
    const Uint8* couverture; // the same cell in ink coverage, 0 (box) to 255 (text), in couverturesGlyphes
    int largeur;             // pixels, at most avanceGlyphe
    int hauteur;             // pixels, at most hauteurLigne
};

// One chain of a frame of several, as the hooks draw it (again in a pause).
struct FilGarde
{
    const double* angles; // lent by the caller
    SDL_Color couleur;    // ignored for the first chain, which is the wire
    bool arrete;          // marked by a cross
};

// One readout with its trail and energy plot, over the display it was prepared for: a value its
// caller owns (about 25 kB, nothing allocated until activated) and passes first. Any number can
// coexist, each with its own toggles, text, trail and plot; one is active on a display at a time.
struct Releve
{
    Affichage* affichage = nullptr;      // the display it draws on, from prepareReleve
    bool actif = false;                  // activeAffichageMesures succeeded, arretAffichage not yet called
    bool mesuresVisibles = false;        // toggled by the key E
    bool traceVisible = false;           // toggled by the key T
    Uint32* pixelsGlyphes = nullptr;     // every character's cell, allocated at activation
    Uint8* couverturesGlyphes = nullptr; // every character's coverage, allocated with pixelsGlyphes
    Glyphe glyphes[glyphesMesures] = {}; // each character on the box's colour, in the window's format
    int avanceGlyphe = 0;                // pen advance from one character to the next, pixels
    int hauteurLigne = 0;                // from one line of text to the next, pixels
    char legende[192] = "";              // the window's caption with the extra keys
    void (*gestionSouris)(const SDL_Event*, bool) = nullptr; // installeSouris's, or none
    const double* derniersAngles = nullptr;                  // the last frame's angles, lent by the caller
    TexteMesures texte = {{}, lignesMesures};                // the last frame's readout
    PointTrace trace[longueurTrace] = {};          // ring of the last mass's positions, one per frame
    int debutTrace = 0;                            // index of the oldest point
    int nombrePointsTrace = 0;                     // points held, up to longueurTrace
    FilGarde filsGardes[chainesAfficheesMax] = {}; // the last frame's chains when it had several
    int nombreFilsGardes = 0;                      // how many; 0 for a frame of one chain
    int lignesFilsMax = 0;                         // the chains' readout lines that fit in the window
    char lignesFils[chainesAfficheesMax][colonnesMesures + 1] = {}; // one per chain, under `texte`
    SDL_Color couleursLignesFils[chainesAfficheesMax] = {};         // each line's text colour
    int nombreLignesFils = 0;     // lines of lignesFils shown: 0 for a frame of one chain
    bool sourisInstallee = false; // installeSouris took a handler
    bool grapheActif = false;     // activeGraphe succeeded: the key G is the plot's
    bool grapheVisible = false;   // toggled by the key G: the window is widened for it
    int chainesGraphe = 0;        // the chains the plot follows, as activeGraphe was told
    HistoriqueEnergie historique; // their measures, allocated by activeGraphe
    SDL_Color couleursGraphe[chainesAfficheesMax] = {}; // each chain's trace
    char nomsGraphe[chainesAfficheesMax][colonnesNomFil + 1] =
        {};                                             // each chain's name, as the readout cuts it
    const char* titresGraphe[chainesAfficheesMax] = {}; // nomsGraphe, as the plot takes them
    SDL_Rect zoneGraphe = {0, 0, 0, 0}; // the plot's area in the window, where its labels may go
};

// Readies a readout for `affichage` (which must outlive it): everything off, nothing loaded. Call
// before any other function on it; a readout still active on its display must be ended first
// (arretAffichage).
void prepareReleve(Releve* releve, Affichage* affichage);

// Ends the readout's activation and frees what it loaded, as arretAffichage does for the readout
// whose hooks the display holds; its hooks come off the display if they are there. Its display
// stays open. No effect on a readout never activated.
void arreteReleve(Releve* releve);

// Writes the readout's lines: time in seconds with 3 decimals (in exponent form beyond 10^7 s),
// the three energies with 7 significant digits and the relative change with 3, each number
// after its label and a sign column, e.g. "Ec    =  1.234568e+02"; every line fits. A value that
// is not a number shows as "nan" (a relative change from a total of 0, for one). With the hand's
// work, a sixth line "W     = % .6e".
void formateMesures(const MesuresChaine* mesures, TexteMesures* texte);

// Call once after initAffichage: loads the readout's font (opened once, its characters
// rendered once here so that drawing a frame allocates nothing), adds the extra keys to the
// window's caption (the eight programs' caption followed by "   [E]->Energie  [T]->Trace") and
// lets gereEvenements and pause take them; they still return what they return without them.
// Returns 0 (also when already active), or -1 with one line on the standard error stream: the
// display is not open, or the font cannot be loaded. After -1 nothing has changed and the
// program can go on exactly as the eight do, without the extras. While active, every frame the
// display draws (afficheFilAngles's too) shows the extras that are toggled on, with the last
// measures given. arretAffichage ends the activation and frees what it loaded.
int activeAffichageMesures(Releve* releve);

// After a successful activation: lets the mouse reach `gere` (its motion, its buttons pressed and
// released, in the animation and in a pause), which the display otherwise filters out as the eight
// programs have it, and says so in the caption ("  [Souris]->Saisir une masse" after the keys).
// No effect before the activation, or with nullptr.
void installeSouris(Releve* releve, void (*gere)(const SDL_Event* evenement, bool enPause));

// After a successful activation, in fil's own window: the energy plot on the key G (the video and
// the browser have none). It follows `nombreChaines` chains, as the frames of afficheFilAnglesMesures
// (1) or afficheFilsMesures (nombreChaines) give their measures, from now on and again from each
// reinitAffichage; its history is allocated here, once. G widens the window by largeurGraphe
// (GrapheEnergie.h) and draws the plot there, right of the frame, which stays pixel for pixel what
// it is without it; G again gives the window its own width back. The caption says so ("  [G]->Graphe"
// at its end). Returns 0 (also when already active), or -1 with one line on the standard error
// stream: not activated, a number of chains out of 1 to chainesAfficheesMax, or no memory.
// With `bilan`, a single chain's energies' plot also draws its energy balance, D and Wd (the
// measures' dissipee and travailEntrainement), in couleurDissipee and couleurEntrainement.
int activeGraphe(Releve* releve, int nombreChaines, bool bilan = false);

// Draws the frame of afficheFilAngles, with the trail under the wire and the readout box in the
// top left corner when they are toggled on. The trail gets the last mass's new position; the
// pointer `angles` and the text of `mesures` are kept so that a toggle during a pause redraws
// this frame at once (the caller's array must outlive the display, as the chain's state does).
// reinitAffichage clears the trail. Without a successful activation the frame is exactly
// afficheFilAngles's. Returns what afficheFilAngles returns: 0 or -1.
int afficheFilAnglesMesures(Releve* releve, const double* angles, const MesuresChaine* mesures);

// Shows or hides the readout and the trail as their keys would, for frames drawn without a
// window (fil's video). No effect before a successful activation.
void montreMesures(Releve* releve, bool avecMesures, bool avecTrace);

// The mark of a stopped chain: two diagonal strokes crossing at its last mass, each reaching
// this many pixels from it along both axes (a 9 x 9 pixel cross).
constexpr int brasCroixArret = 4;

// Draws the frame of several chains: chain 0 exactly as afficheFilAnglesMesures draws its one
// chain (in the wire's colour: black, red when a frame was late; the trail follows its last mass;
// the readout's first lines are its measures), then every other chain over it in its colour, then
// the mark of each chain that has stopped, in its colour (the wire's for chain 0). The readout,
// when shown, adds under the first chain's lines one line per chain, its name and the total's
// relative change, in the chain's colour (chain 0's in the readout's black), as many as fit in
// the window; its box grows to hold them. Without a successful activation the chains are drawn
// all the same, with neither readout nor trail. The descriptions are copied and their angles kept
// (as afficheFilAnglesMesures keeps its own) so that a toggle in a pause redraws this frame.
// nombre is 1 to chainesAfficheesMax; with 1 the frame is afficheFilAnglesMesures's (no mark, no
// extra line). Returns 0 or -1 as afficheFilAngles does, and -1 with a message for a nombre out
// of range. Allocates nothing.
int afficheFilsMesures(Releve* releve, const FilAffiche* fils, int nombre);

// Colours of the chains. For --compare: a fixed palette, cycling beyond its 8 colours, the first
// black, the others hues far apart and dark enough to read on white. For --spread: graded along a
// ramp from black (rang 0) through blue to red (rang nombre - 1); black when nombre < 2.
SDL_Color couleurComparee(int rang);
SDL_Color couleurEtalee(int rang, int nombre);
