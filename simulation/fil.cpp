// fil: the chain of the eight programs with every parameter chosen on the command line, and the
// energy readout and trail of the last mass in the window.

#include "AffichageMesures.h" // activeAffichageMesures, afficheFilAnglesMesures
#include "OptionsFil.h"
#include "Pilote.h"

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
                                  options.vitesses};
    energieDepart = calculeEnergies(options.masses, options.gravite, options.angles, options.vitesses).totale;
    // The potential drop from the horizontal chain to the hanging one.
    echelleEnergie = options.gravite * options.masses * (options.masses + 1) / 2.0;
    return pilote(ParametresPilote{chaine, options.ralenti, activeMesures, dessineAvecMesures});
}
