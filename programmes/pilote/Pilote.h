#pragma once

// The driver: opens the window, then runs one chain, or several side by side, in successive runs
// (start pause, steps, frames paced against the wall clock, keyboard) until the user quits.

#include "Chaine.h"
#include "Entree.h"   // SDL_main: every program's entry, which the platform's process entry calls
#include "Faisceau.h" // chainesMax

struct ParametresPilote
{
    // The chains, each set up once: the first is the eight programs' one chain. All take one step
    // per image, and the first one's time step paces the frames, so they share that time step.
    const ParametresChaine* chaines;
    int nombreChaines;               // 1 to chainesMax
    double ralenti;                  // slow-down factor of the animation against the wall clock, >= 1
    // Called once after the window opens, or nullptr. Its result is not examined.
    int (*completeAffichage)();
    // Draws a frame of the chains, arrets[k] telling how chain k stands (IssuePas::Fait while it goes
    // on, else what stopped it); nullptr draws the first chain's plain wire (afficheFilAngles).
    int (*dessineChaines)(const Chaine* chaines, const IssuePas* arrets, int nombre);
    // fil's, or nullptr: the eight programs read the keyboard only when a frame is due, as they
    // always have. Called after every step for which no frame is due; true when the keyboard and
    // the close button are to be read now all the same, so that however long the steps take they
    // are answered within about a frame of wall-clock time. The driver then draws the chains as
    // they stand (the picture a pause keeps) and reads the keyboard as it does at a frame.
    bool (*clavierEntreImages)() = nullptr;
    // fil's, or false: the mouse takes a mass (Souris.h). A drag in a pause sets a new start, which
    // Enter starts from and Delete comes back to (a second Delete: back to the chains' own start);
    // while the chains move, a press holds the mass until the release.
    bool souris = false;
    // Called whenever the chains were put at their start, the one a drag set (saisi) or their own,
    // before it is drawn; or nullptr. fil's readout takes its energy reference there.
    void (*departPose)(const Chaine* chaines, int nombre, bool saisi) = nullptr;
    // fil's, or nullptr (the unit chain's scale): the display's pixels per metre once
    // completeAffichage has set it for a real pendulum, which the mouse maps the pointer with.
    double (*echelleAffichage)() = nullptr;
    // fil's measures of chaos, or nullptr: shown the first chain whenever it is put at a start
    // (image 0) and after each of its steps (the image counted since that start); it only reads it.
    void (*suitChaine)(const Chaine* chaine, long image) = nullptr;
};

// fil's mouse over the running driver's chains (ParametresPilote::souris), for the display to call
// (installeSouris): a drag in a pause, a hand while the chains move. Nothing when the mouse is off.
union SDL_Event;
void sourisPilote(const SDL_Event* evenement, bool enPause);

// Runs the chains with these parameters. With one chain, a failed step or a runaway stops the run
// as in the eight programs. With several, it stops only that chain, which stays where it stopped
// while the others go on (a failure is written on the standard error stream, without turning the
// wire red, whose colour then only tells a late frame); once every chain has stopped the run
// waits as after that chain's stop, a failure among them counting as a failure.
// Returns 1 when the program ends after a linear system that could not be solved, 2 when the
// display could not be opened or a chain could not be set up, 0 otherwise.
int pilote(const ParametresPilote& parametres);
