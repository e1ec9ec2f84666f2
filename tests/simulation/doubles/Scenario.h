#pragma once

// Scripted stand-ins for the display module and for the dense solver, used by the simulation
// tests. The display double is linked instead of the display library: it records every call in
// order with its arguments and answers pause, gereEvenements and verifieEtTemporise from
// scripts. The solver double is a function with resoudSys's contract that a test puts into a
// chain's ParametresChaine::resolveur: it solves for real through resoudSys unless a script
// tells it to fail, to return fixed accelerations, or to return accelerations large enough to
// run away. A chain given no solver (nullptr) solves for real whatever the scripts say.

#include <string>
#include <vector>

namespace scenario
{
// One recorded call: the function's name and its arguments as doubles (for afficheFilAngles,
// the nbMasses angles it was given).
struct Appel
{
    std::string nom;
    std::vector<double> arguments;
};

// Empties the journal and every script, and puts the solver back to plain solving.
void reinitialise();

// Every call to the display since the last reinitialise, in order.
const std::vector<Appel>& journal();

// The names of the journal's entries, in order.
std::vector<std::string> noms();

// Results given, in order, by the next calls of pause, gereEvenements and verifieEtTemporise.
// Once a script runs out, pause and gereEvenements answer 1 (quit) and verifieEtTemporise
// answers 1 (frame due), so that a driver under test always comes to an end.
void scriptePauses(std::vector<int> resultats);
void scripteEvenements(std::vector<int> resultats);
void scripteTemporisations(std::vector<int> resultats);

// Calls of the scripted solver are numbered from 1 after reinitialise, whichever chain made them.
long appelsSolveur();

// Call number `appel` writes the real solver's message for a singular matrix and returns -1
// without touching its solution vector.
void faitEchouerSolveur(long appel);

// Call number `appel` returns 0 with every acceleration set to 1e9 rad/s^2.
void faitEmballerSolveur(long appel);

// From now on every call returns 0 with these accelerations (one per unknown, the last one
// repeated if there are fewer), instead of solving.
void imposeAccelerations(std::vector<double> accelerations);

// Arguments of the last solver call.
struct DernierAppelSolveur
{
    int taille = 0;
    const double* matrice = nullptr;
    const double* inconnues = nullptr;
};
DernierAppelSolveur dernierAppelSolveur();
} // namespace scenario

// The scripted solver, for ParametresChaine::resolveur.
int resoudSysScripte(int taille, double* matrice, double* inconnues);
