#include "SansFenetre.h"

#include "AffichageMasses.h"  // initAffichage, afficheFilAngles, verifieEtTemporise, filEnRouge
#include "AffichageMesures.h" // MesuresChaine
#include "EcritureCsv.h"      // ouvreCsv, ecritEnteteCsv, ecritLigneCsv, fermeCsv
#include "EncodageVideo.h"    // ouvreVideo, ajouteImageVideo, fermeVideo
#include "Horloge.h"          // passeEnHorlogeVirtuelle
#include "Progression.h"      // demarreProgression, avanceProgression, termineProgression
#include "UtilitesMatrices.h" // initResolveur

#include <SDL.h>    // SDL_GetVideoSurface
#include <cmath>    // std::llround
#include <cstdio>   // std::fprintf
#include <cstdlib>  // setenv
#include <cstring>  // std::strcmp
#include <unistd.h> // isatty

namespace
{
constexpr int largeurFenetre = 500;  // pixels, as the driver opens the window
constexpr int hauteurFenetre = 500;  // pixels
constexpr int longueurFil = 200;     // pixels, the whole chain
constexpr int imagesParSeconde = 25; // the window's frames per wall-clock second

// The energy at the start of the run, and the scale of its changes: g N (N + 1) / 2, the energy
// the chain releases falling from the horizontal to hanging at rest (the readout's scale too).
struct Bilan
{
    Energies depart;
    double echelle; // s^-2
};

Bilan commenceBilan(const ParametresChaine& c)
{
    return Bilan{calculeEnergies(c.masses, c.gravite, lisPositions(), lisVitesses()),
                 c.gravite * c.masses * (c.masses + 1) / 2};
}

MesuresChaine mesure(const ParametresChaine& c, const Bilan& b)
{
    const Energies e = calculeEnergies(c.masses, c.gravite, lisPositions(), lisVitesses());
    return MesuresChaine{tempsSimule(), e.cinetique, e.potentielle, e.totale, (e.totale - b.depart.totale) / b.echelle};
}

long nombrePas(const ParametresSansFenetre& p)
{
    return std::llround(p.duree / p.chaine.intervalleTemps);
}

int ecritEtat(const ParametresChaine& c, const Bilan& b)
{
    const MesuresChaine m = mesure(c, b);
    return ecritLigneCsv(m.temps, lisPositions(), lisVitesses(), m.cinetique, m.potentielle, m.totale,
                         m.ecartRelatif);
}

int ouvreSortieCsv(const ParametresSansFenetre& p)
{
    const char* methode = p.chaine.methode == MethodeAccelerations::Lineaire ? "linear" : "dense";
    const DescriptionCsv d{p.chaine.masses, p.nomIntegrateur, methode, p.chaine.intervalleTemps, p.ralenti,
                           p.chaine.seuilVitesse, p.chaine.gravite, lisPositions(), lisVitesses(),
                           p.intervalleLignes};
    if (ouvreCsv(p.sortie) != 0)
        return -1;
    return ecritEnteteCsv(&d);
}

// One line for a run that ended before its duration, and the exit status that tells why.
int termine(Pas pas, long image, double temps)
{
    switch (pas)
    {
    case Pas::Echec:
        std::fprintf(stderr, "fil: step %ld (t = %g s): a linear system was not solved; the run ends at the step before.\n",
                     image, temps);
        return statutNonResolu;
    case Pas::Emballement:
        std::fprintf(stderr, "fil: step %ld (t = %g s): an angular velocity passed the runaway threshold; the run ends there.\n",
                     image, temps);
        return statutEmballement;
    case Pas::Fait:
        break;
    }
    return statutTermine;
}

// The chain's current state drawn as the window would draw it, sent to the encoder.
int filmeImage(const ParametresSansFenetre& p, const Bilan& b)
{
    const MesuresChaine m = mesure(p.chaine, b);
    if (p.dessineChaine != nullptr)
        p.dessineChaine(lisPositions(), &m);
    else
        afficheFilAngles(lisPositions());
    return ajouteImageVideo(SDL_GetVideoSurface());
}

// Opens the window's surface without a window, with the pacing on a clock that does not wait.
int ouvreAffichageVirtuel(const ParametresSansFenetre& p)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    passeEnHorlogeVirtuelle();
    if (initAffichage(largeurFenetre, hauteurFenetre, p.chaine.masses, longueurFil) != 0)
        return -1;
    if (p.prepareAffichage != nullptr)
        p.prepareAffichage();
    return 0;
}
} // namespace

int enregistreCsv(const ParametresSansFenetre& p)
{
    if (prepareChaine(p.chaine) != 0)
        return statutSortie;
    initResolveur(4.0, 0.0);
    const Bilan bilan = commenceBilan(p.chaine);
    if (ouvreSortieCsv(p) != 0 || ecritEtat(p.chaine, bilan) != 0)
    {
        fermeCsv();
        return statutSortie;
    }
    const long pas = nombrePas(p);
    // A bar on the terminal that shows the rows would mix with them.
    if (std::strcmp(p.sortie, "-") != 0 || ::isatty(STDOUT_FILENO) == 0)
        demarreProgression(static_cast<double>(pas));
    Pas resultat = Pas::Fait;
    long image = 1;
    int ecriture = 0;
    // A count down to the next row rather than a division at every step, which the smallest
    // chains would feel.
    long avantLigne = p.intervalleLignes;
    for (; image <= pas; ++image)
    {
        resultat = avancePas(image);
        if (resultat == Pas::Echec)
            break;
        if (--avantLigne == 0 || resultat == Pas::Emballement)
        {
            avantLigne = p.intervalleLignes;
            ecriture = ecritEtat(p.chaine, bilan);
        }
        if (resultat == Pas::Emballement || ecriture != 0)
            break;
        avanceProgression(static_cast<double>(image));
    }
    termineProgression();
    if (fermeCsv() != 0 || ecriture != 0)
        return statutSortie;
    return termine(resultat, image, static_cast<double>(image) * p.chaine.intervalleTemps);
}

int enregistreVideo(const ParametresSansFenetre& p)
{
    if (prepareChaine(p.chaine) != 0)
        return statutSortie;
    if (ouvreAffichageVirtuel(p) != 0)
        return statutSortie;
    initResolveur(4.0, 0.0);
    const Bilan bilan = commenceBilan(p.chaine);
    if (ouvreVideo(p.sortie, largeurFenetre, hauteurFenetre, imagesParSeconde) != 0)
    {
        arretAffichage();
        return statutSortie;
    }
    const long pas = nombrePas(p);
    demarreProgression(static_cast<double>(pas));
    int envoi = filmeImage(p, bilan);
    Pas resultat = Pas::Fait;
    long image = 1;
    for (; image <= pas && envoi == 0; ++image)
    {
        resultat = avancePas(image);
        if (resultat == Pas::Echec)
        {
            // The window's last picture after a failure: the state before the step, in red.
            filEnRouge();
            envoi = filmeImage(p, bilan);
            break;
        }
        if (resultat == Pas::Emballement)
            break;
        if (verifieEtTemporise(dureePas() * 1000.0, p.ralenti) != 0)
            envoi = filmeImage(p, bilan);
        avanceProgression(static_cast<double>(image));
    }
    termineProgression();
    const int fermeture = fermeVideo();
    arretAffichage();
    if (fermeture != 0 || envoi != 0)
        return statutSortie;
    return termine(resultat, image, static_cast<double>(image) * p.chaine.intervalleTemps);
}
