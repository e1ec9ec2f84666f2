#pragma once

// The extras of `fil`'s window, beside the display module: a readout of the chain's energy
// (key E) and a fading trail of the last mass (key T), each toggled on and off by its key,
// both off at first. The eight programs never call these functions, and until
// activeAffichageMesures succeeds the display draws, captions and handles keys exactly as
// without them.

// What the readout shows of one frame. Energies are in the simulation's units (unit masses,
// unit rod lengths).
struct MesuresChaine
{
    double temps;        // simulated time since the start of the run, s
    double cinetique;    // kinetic energy
    double potentielle;  // potential energy
    double totale;       // kinetic + potential
    double ecartRelatif; // relative change of the total since the start of the run, dimensionless
};

// The readout as text: lignesMesures lines of at most colonnesMesures characters.
constexpr int lignesMesures = 5;
constexpr int colonnesMesures = 22;
struct TexteMesures
{
    char lignes[lignesMesures][colonnesMesures + 1];
};

// Frames of the last mass's path the trail keeps (the older points are forgotten).
constexpr int longueurTrace = 200;

// Writes the readout's lines: time in seconds with 3 decimals (in exponent form beyond 10^7 s),
// the three energies with 7 significant digits and the relative change with 3, each number
// after its label and a sign column, e.g. "Ec    =  1.234568e+02"; every line fits. A value that
// is not a number shows as "nan" (a relative change from a total of 0, for one).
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
int activeAffichageMesures();

// Draws the frame of afficheFilAngles, with the trail under the wire and the readout box in the
// top left corner when they are toggled on. The trail gets the last mass's new position; the
// pointer `angles` and the text of `mesures` are kept so that a toggle during a pause redraws
// this frame at once (the caller's array must outlive the display, as the chain's state does).
// reinitAffichage clears the trail. Without a successful activation the frame is exactly
// afficheFilAngles's. Returns what afficheFilAngles returns: 0 or -1.
int afficheFilAnglesMesures(const double* angles, const MesuresChaine* mesures);

// Shows or hides the readout and the trail as their keys would, for frames drawn without a
// window (fil's video). No effect before a successful activation.
void montreMesures(bool avecMesures, bool avecTrace);
