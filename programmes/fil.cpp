// fil: the chain of the eight programs with every parameter chosen on the command line, and the
// energy readout and trail of the last mass in the window; or, without a window, the run as CSV
// or its animation as a video. With --compare or --spread, several chains side by side.

#include "AffichageMesures.h" // activeAffichageMesures, afficheFilAnglesMesures, afficheFilsMesures
#include "OptionsFil.h"
#include "ResolveurChoisi.h" // resolveurChoisi
#include "Pilote.h"
#include "SansFenetre.h"      // enregistreCsv, enregistreVideo

#include <cstdio> // stdout, stderr, std::snprintf
#include <vector> // the starts of the spread chains, sized once


namespace
{
OptionsFil options;                       // the command line's choices
ParametresChaine chaines[chainesMax];     // the chains: one, or those of --compare or --spread
const char* integrateurs[chainesMax];     // each chain's integrator as the options name it
char noms[chainesMax][16];                // each chain's name in the readout
double energiesDepart[chainesMax];        // s^-2: each chain's total energy at its start
std::vector<double> anglesEtales;         // rad: the spread chains' starts, one after the other
double echelleEnergie = 1.0;              // s^-2: g N (N + 1) / 2, never 0 since g > 0
FilAffiche fils[chainesMax];              // what a frame of several chains shows

const char* nomIntegrateur(Integrateur i)
{
    switch (i)
    {
    case Integrateur::Euler:
        return "euler";
    case Integrateur::QuatreEtapes:
        return "four-stage";
    case Integrateur::RK4Classique:
        return "rk4";
    }
    return "?";
}

int activeMesures()
{
    return activeAffichageMesures();
}

// What the readout shows of chain k as it stands.
MesuresChaine mesure(const Chaine* chaine, int k)
{
    const Energies e = calculeEnergies(options.masses, options.gravite, lisPositions(chaine), lisVitesses(chaine));
    return MesuresChaine{tempsSimule(chaine), e.cinetique, e.potentielle, e.totale,
                         (e.totale - energiesDepart[k]) / echelleEnergie};
}

// The frame of the chains with what the readout shows of them: one chain as the eight programs'
// wire, several each in its colour.
int dessineChaines(const Chaine* c, const Pas* arrets, int nombre)
{
    if (nombre == 1)
    {
        const MesuresChaine m = mesure(&c[0], 0);
        return afficheFilAnglesMesures(lisPositions(&c[0]), &m);
    }
    double temps = 0.0; // the run's, which goes on after a chain has stopped
    for (int k = 0; k < nombre; ++k)
    {
        fils[k].angles = lisPositions(&c[k]);
        fils[k].mesures = mesure(&c[k], k);
        fils[k].arrete = arrets[k] != Pas::Fait;
        temps = fils[k].mesures.temps > temps ? fils[k].mesures.temps : temps;
    }
    fils[0].mesures.temps = temps;
    return afficheFilsMesures(fils, nombre);
}

// The video's readout and trail, as the keys would show them in the window.
int prepareVideo()
{
    if (!options.mesures && !options.trace)
        return 0;
    const int resultat = activeAffichageMesures();
    montreMesures(options.mesures, options.trace);
    return resultat;
}

// Chain k of --spread starts as the command line says, its last angle k times the spread further.
const double* anglesEtale(int k)
{
    double* angles = anglesEtales.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(options.masses);
    for (int i = 0; i < options.masses; ++i)
        angles[i] = options.angles[i];
    angles[options.masses - 1] += k * options.ecartEtalement;
    return angles;
}

// The chains, their names and colours, and the energy each starts with.
void prepareChaines()
{
    const int n = options.nombreChaines;
    const bool etale = n > 1 && !options.compare;
    if (etale)
        anglesEtales.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(options.masses));
    for (int k = 0; k < n; ++k)
    {
        const Integrateur integrateur = options.compare ? options.integrateurs[k] : options.integrateur;
        const double* angles = etale ? anglesEtale(k) : options.angles;
        chaines[k] = ParametresChaine{options.masses, integrateur,      options.intervalleTemps,
                                      options.seuilVitesse, options.gravite, angles,
                                      options.vitesses,     options.methode, resolveurChoisi};
        integrateurs[k] = nomIntegrateur(integrateur);
        if (etale)
            std::snprintf(noms[k], sizeof noms[k], "%d", k + 1);
        else
            std::snprintf(noms[k], sizeof noms[k], "%s", integrateurs[k]);
        fils[k].nom = noms[k];
        fils[k].couleur = options.compare ? couleurComparee(k) : couleurEtalee(k, n);
        energiesDepart[k] = calculeEnergies(options.masses, options.gravite, angles, options.vitesses).totale;
    }
    // The potential drop from the horizontal chain to the hanging one.
    echelleEnergie = options.gravite * options.masses * (options.masses + 1) / 2.0;
}

int sansFenetre()
{
    const ParametresSansFenetre p{chaines,
                                  options.nombreChaines,
                                  integrateurs,
                                  options.ralenti,
                                  options.duree,
                                  options.intervalleLignes,
                                  options.csv != nullptr ? options.csv : options.video,
                                  prepareVideo,
                                  dessineChaines};
    return options.csv != nullptr ? enregistreCsv(p) : enregistreVideo(p);
}
} // namespace

int SDL_main(int argc, char* argv[])
{
    switch (lisOptions(argc, argv, &options, stdout, stderr))
    {
    case IssueOptions::Lancer:
        break;
    case IssueOptions::Erreur:
        return statutMauvaiseUtilisation;
    default:
        return 0;
    }
    prepareChaines();
    if (options.csv != nullptr || options.video != nullptr)
        return sansFenetre();
    return pilote(ParametresPilote{chaines, options.nombreChaines, options.ralenti, activeMesures, dessineChaines});
}
