// Scripted display: records every call and answers from the scripts of Scenario.h.
// No window is opened; SDL is not used at all.

#include "AffichageMasses.h"
#include "Journal.h"
#include "Scenario.h"

#include <deque>
#include <utility>

namespace scenario
{
namespace
{
std::vector<Appel> appels;              // the journal
std::deque<int> resultatsPause;         // next results of pause
std::deque<int> resultatsEvenements;    // next results of gereEvenements
std::deque<int> resultatsTemporisation; // next results of verifieEtTemporise
// Set by each initAffichage and left untouched by reinitialiseAffichage; afficheFilAngles copies
// this many angles, so before any initAffichage it records an empty list.
int nbMassesAffichees = 0;              // nbMasses of the last initAffichage: angles recorded per frame

// Pops the front of a script; once the script runs out, every call gets parDefaut. For example,
// after scriptePauses({0}) the first pause answers 0 and each later one answers 1.
int suivant(std::deque<int>& script, int parDefaut)
{
    if (script.empty())
        return parDefaut;
    const int resultat = script.front();
    script.pop_front();
    return resultat;
}
} // namespace

// Calls are appended in the order they happen, so a test can check the sequence of calls as well
// as their arguments.
void enregistre(std::string nom, std::vector<double> arguments)
{
    appels.push_back(Appel{std::move(nom), std::move(arguments)});
}

// Empties the journal and all three scripts, so an unscripted call afterwards answers 1. The mass
// count recorded by initAffichage is kept.
void reinitialiseAffichage()
{
    appels.clear();
    resultatsPause.clear();
    resultatsEvenements.clear();
    resultatsTemporisation.clear();
}

const std::vector<Appel>& journal()
{
    return appels;
}

std::vector<std::string> noms()
{
    std::vector<std::string> resultat;
    for (const Appel& appel : appels)
        resultat.push_back(appel.nom);
    return resultat;
}

// assign replaces anything left of an earlier pause script rather than appending to it.
void scriptePauses(std::vector<int> resultats)
{
    resultatsPause.assign(resultats.begin(), resultats.end());
}

void scripteEvenements(std::vector<int> resultats)
{
    resultatsEvenements.assign(resultats.begin(), resultats.end());
}

void scripteTemporisations(std::vector<int> resultats)
{
    resultatsTemporisation.assign(resultats.begin(), resultats.end());
}

int prochainePause()
{
    return suivant(resultatsPause, 1);
}

int prochainsEvenements()
{
    return suivant(resultatsEvenements, 1);
}

int prochaineTemporisation()
{
    return suivant(resultatsTemporisation, 1);
}

void fixeNbMasses(int nbMasses)
{
    nbMassesAffichees = nbMasses;
}

int nbMasses()
{
    return nbMassesAffichees;
}
} // namespace scenario

// The count is stored before the call is recorded, so later afficheFilAngles calls know how many
// angles to read. The four integers are widened to double to fit the single argument list of an
// Appel.
int initAffichage(int largeurFenetre, int hauteurFenetre, int nbMasses, int longueurFil)
{
    scenario::fixeNbMasses(nbMasses);
    scenario::enregistre("initAffichage",
                         {static_cast<double>(largeurFenetre), static_cast<double>(hauteurFenetre),
                          static_cast<double>(nbMasses), static_cast<double>(longueurFil)});
    return 0;
}

int reinitAffichage()
{
    scenario::enregistre("reinitAffichage", {});
    return 0;
}

int filEnRouge()
{
    scenario::enregistre("filEnRouge", {});
    return 0;
}

void arretAffichage()
{
    scenario::enregistre("arretAffichage", {});
}

int afficheFilAngles(const double* angles)
{
    scenario::enregistre("afficheFilAngles", std::vector<double>(angles, angles + scenario::nbMasses()));
    return 0;
}

int afficheFilEucli(const double*)
{
    scenario::enregistre("afficheFilEucli", {});
    return 0;
}

// Both durations are recorded as given; the answer comes from the temporisation script, or 1 once
// it runs out.
int verifieEtTemporise(double dureeSimulee, double ralenti)
{
    scenario::enregistre("verifieEtTemporise", {dureeSimulee, ralenti});
    return scenario::prochaineTemporisation();
}

int gereEvenements()
{
    scenario::enregistre("gereEvenements", {});
    return scenario::prochainsEvenements();
}

int AffichageMasses::pause()
{
    scenario::enregistre("pause", {});
    return scenario::prochainePause();
}

int priseImage()
{
    scenario::enregistre("priseImage", {});
    return 0;
}
