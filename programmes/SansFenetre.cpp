#include "SansFenetre.h"

#include "AffichageMasses.h"  // initAffichage, afficheFilAngles, verifieEtTemporise, filEnRouge
#include "EcritureCsv.h"      // ouvreCsv, ecritEnteteCsvChaines, ecritLigneCsvChaines, fermeCsv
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

Faisceau faisceau;                     // the run's chains
double energiesDepart[chainesMax];     // s^-2: each chain's total energy at the start of the run
LigneChaineCsv lignes[chainesMax];     // a CSV row's part of each chain

bool plusieursChaines()
{
    return faisceau.nombre > 1;
}

// g N (N + 1) / 2, the energy the chain releases falling from the horizontal to hanging at rest:
// the scale of the energy's changes (the readout's too).
double echelleEnergie(const ParametresChaine& c)
{
    return c.gravite * c.masses * (c.masses + 1) / 2;
}

void commenceBilans(const ParametresSansFenetre& p)
{
    for (int k = 0; k < faisceau.nombre; ++k)
    {
        const Chaine* c = &faisceau.chaines[k];
        energiesDepart[k] = calculeEnergies(nombreMasses(c), p.chaines[k].gravite, lisPositions(c), lisVitesses(c)).totale;
    }
}

long nombrePas(const ParametresSansFenetre& p)
{
    return std::llround(p.duree / p.chaines[0].intervalleTemps);
}

// A chain's columns read nan once it has stopped: from the step that failed (its state is the one
// before), or after the step that ran away (its state is that one).
bool estArretee(int k, long image)
{
    const Pas arret = faisceau.arrets[k];
    return arret == Pas::Echec ? faisceau.imagesArret[k] <= image
                               : arret == Pas::Emballement && faisceau.imagesArret[k] < image;
}

int ecritEtat(const ParametresSansFenetre& p, long image)
{
    for (int k = 0; k < faisceau.nombre; ++k)
    {
        const Chaine* c = &faisceau.chaines[k];
        const ParametresChaine& r = p.chaines[k];
        const Energies e = calculeEnergies(r.masses, r.gravite, lisPositions(c), lisVitesses(c));
        lignes[k] = LigneChaineCsv{lisPositions(c), lisVitesses(c), e.cinetique, e.potentielle, e.totale,
                                   (e.totale - energiesDepart[k]) / echelleEnergie(r), estArretee(k, image)};
    }
    return ecritLigneCsvChaines(tempsFaisceau(&faisceau), lignes, faisceau.nombre);
}

int ouvreSortieCsv(const ParametresSansFenetre& p)
{
    DescriptionCsv d[chainesMax];
    for (int k = 0; k < faisceau.nombre; ++k)
    {
        const ParametresChaine& c = p.chaines[k];
        const char* methode = c.methode == MethodeAccelerations::Lineaire ? "linear" : "dense";
        d[k] = DescriptionCsv{c.masses,      p.nomsIntegrateurs[k],
                              methode,       c.intervalleTemps,
                              p.ralenti,     c.seuilVitesse,
                              c.gravite,     lisPositions(&faisceau.chaines[k]),
                              lisVitesses(&faisceau.chaines[k]), p.intervalleLignes};
    }
    if (ouvreCsv(p.sortie) != 0)
        return -1;
    return ecritEnteteCsvChaines(d, faisceau.nombre);
}

const char* raisonArret(Pas pas)
{
    return pas == Pas::Echec ? "a linear system was not solved" : "an angular velocity passed the runaway threshold";
}

// Of several chains, one line for each that stopped at this step.
void signaleArrets(const ParametresSansFenetre& p, long image)
{
    if (!plusieursChaines())
        return;
    const double temps = static_cast<double>(image) * p.chaines[0].intervalleTemps;
    for (int k = 0; k < faisceau.nombre; ++k)
        if (faisceau.imagesArret[k] == image)
            std::fprintf(stderr, "fil: chain %d (%s): step %ld (t = %g s): %s; this chain stops there.\n", k + 1,
                         p.nomsIntegrateurs[k], image, temps, raisonArret(faisceau.arrets[k]));
}

// One line for a run of one chain that ended before its duration, and the exit status that tells
// why (a run of several has said which chain stopped when).
int termine(Pas pas, long image, double temps)
{
    switch (pas)
    {
    case Pas::Echec:
        if (!plusieursChaines())
            std::fprintf(stderr, "fil: step %ld (t = %g s): a linear system was not solved; the run ends at the step before.\n",
                         image, temps);
        return statutNonResolu;
    case Pas::Emballement:
        if (!plusieursChaines())
            std::fprintf(stderr, "fil: step %ld (t = %g s): an angular velocity passed the runaway threshold; the run ends there.\n",
                         image, temps);
        return statutEmballement;
    case Pas::Fait:
        break;
    }
    return statutTermine;
}

// The chains' current state drawn as the window would draw it, sent to the encoder.
int filmeImage(const ParametresSansFenetre& p)
{
    if (p.dessineChaines != nullptr)
        p.dessineChaines(faisceau.chaines, faisceau.arrets, faisceau.nombre);
    else
        afficheFilAngles(lisPositions(&faisceau.chaines[0]));
    return ajouteImageVideo(SDL_GetVideoSurface());
}

// Opens the window's surface without a window, with the pacing on a clock that does not wait.
int ouvreAffichageVirtuel(const ParametresSansFenetre& p)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    passeEnHorlogeVirtuelle();
    if (initAffichage(largeurFenetre, hauteurFenetre, p.chaines[0].masses, longueurFil) != 0)
        return -1;
    if (p.prepareAffichage != nullptr)
        p.prepareAffichage();
    return 0;
}

int prepareRun(const ParametresSansFenetre& p)
{
    if (prepareFaisceau(&faisceau, p.chaines, p.nombreChaines) != 0)
        return -1;
    initResolveur(4.0, 0.0);
    commenceBilans(p);
    return 0;
}
} // namespace

int enregistreCsv(const ParametresSansFenetre& p)
{
    if (prepareRun(p) != 0)
        return statutSortie;
    if (ouvreSortieCsv(p) != 0 || ecritEtat(p, 0) != 0)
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
        resultat = avanceFaisceau(&faisceau, image);
        signaleArrets(p, image);
        if (resultat == Pas::Echec)
            break;
        if (--avantLigne == 0 || resultat == Pas::Emballement)
        {
            avantLigne = p.intervalleLignes;
            ecriture = ecritEtat(p, image);
        }
        if (resultat == Pas::Emballement || ecriture != 0)
            break;
        avanceProgression(static_cast<double>(image));
    }
    termineProgression();
    if (fermeCsv() != 0 || ecriture != 0)
        return statutSortie;
    return termine(resultat, image, static_cast<double>(image) * p.chaines[0].intervalleTemps);
}

int enregistreVideo(const ParametresSansFenetre& p)
{
    if (prepareRun(p) != 0)
        return statutSortie;
    if (ouvreAffichageVirtuel(p) != 0)
        return statutSortie;
    if (ouvreVideo(p.sortie, largeurFenetre, hauteurFenetre, imagesParSeconde) != 0)
    {
        arretAffichage();
        return statutSortie;
    }
    const long pas = nombrePas(p);
    demarreProgression(static_cast<double>(pas));
    int envoi = filmeImage(p);
    Pas resultat = Pas::Fait;
    long image = 1;
    for (; image <= pas && envoi == 0; ++image)
    {
        resultat = avanceFaisceau(&faisceau, image);
        signaleArrets(p, image);
        if (resultat == Pas::Echec)
        {
            // The window's last picture after a failure: the state before the step, in red (of
            // several chains, the wire keeps its colour and the chains their marks).
            if (!plusieursChaines())
                filEnRouge();
            envoi = filmeImage(p);
            break;
        }
        if (resultat == Pas::Emballement)
        {
            if (plusieursChaines())
                envoi = filmeImage(p);
            break;
        }
        if (verifieEtTemporise(dureePas(&faisceau.chaines[0]) * 1000.0, p.ralenti) != ImageNonDue)
            envoi = filmeImage(p);
        avanceProgression(static_cast<double>(image));
    }
    termineProgression();
    const int fermeture = fermeVideo();
    arretAffichage();
    if (fermeture != 0 || envoi != 0)
        return statutSortie;
    return termine(resultat, image, static_cast<double>(image) * p.chaines[0].intervalleTemps);
}
