// fil: the chain of the eight programs with every parameter chosen on the command line, and the
// energy readout and trail of the last mass in the window; or, without a window, the run as CSV
// or its animation as a video.

#include "AffichageMesures.h" // activeAffichageMesures, afficheFilAnglesMesures
#include "OptionsFil.h"
#include "Pilote.h"
#include "SansFenetre.h"      // enregistreCsv, enregistreVideo

#include <cstdio> // stdout, stderr

namespace
{
OptionsFil options;        // the command line's choices
double energieDepart = 0.0; // s^-2: the total energy of the starting state
double echelleEnergie = 1.0; // s^-2: g N (N + 1) / 2, never 0 since g > 0

int activeMesures()
{
    return activeAffichageMesures();
}

// The frame with what the readout shows of the state being drawn.
int dessineAvecMesures(const double* angles)
{
    const Energies e = calculeEnergies(options.masses, options.gravite, angles, lisVitesses());
    const MesuresChaine mesures{tempsSimule(), e.cinetique, e.potentielle, e.totale,
                                (e.totale - energieDepart) / echelleEnergie};
    return afficheFilAnglesMesures(angles, &mesures);
}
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

// The video's readout and trail, as the keys would show them in the window.
int prepareVideo()
{
    if (!options.mesures && !options.trace)
        return 0;
    const int resultat = activeAffichageMesures();
    montreMesures(options.mesures, options.trace);
    return resultat;
}

int sansFenetre(const ParametresChaine& chaine)
{
    const ParametresSansFenetre p{chaine,
                                  nomIntegrateur(options.integrateur),
                                  options.ralenti,
                                  options.duree,
                                  options.intervalleLignes,
                                  options.csv != nullptr ? options.csv : options.video,
                                  prepareVideo,
                                  afficheFilAnglesMesures};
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
    const ParametresChaine chaine{options.masses,       options.integrateur, options.intervalleTemps,
                                  options.seuilVitesse, options.gravite,     options.angles,
                                  options.vitesses,     options.methode};
    if (options.csv != nullptr || options.video != nullptr)
        return sansFenetre(chaine);
    energieDepart = calculeEnergies(options.masses, options.gravite, options.angles, options.vitesses).totale;
    // The potential drop from the horizontal chain to the hanging one.
    echelleEnergie = options.gravite * options.masses * (options.masses + 1) / 2.0;
    return pilote(ParametresPilote{chaine, options.ralenti, activeMesures, dessineAvecMesures});
}
