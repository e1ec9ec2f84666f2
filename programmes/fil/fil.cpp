// fil: the chain of the eight programs with every parameter chosen on the command line, and the
// energy readout and trail of the last mass in the window; or, without a window, the run as CSV
// or its animation as a video. With --compare or --spread, several chains side by side.

#include "AffichageMesures.h" // Releve, activeAffichageMesures, afficheFilAnglesMesures, afficheFilsMesures
#include "BilanFil.h"         // energiesFil, echelleEnergieFil, avecBilan: the readout of a real pendulum
#include "Attente.h"          // evenementsEntreImages
#include "CourbesPage.h"      // grapheDansFenetre, noteChaineCourbes, publieCourbes: the page's live plots
#include "LanceFil.h"
#include "OptionsFil.h"
#include "Pilote.h"
#include "MesuresChaos.h"     // ouvreMesuresChaos, suitChaineChaos, plusGrandExposantChaos, fermeMesuresChaos
#include "SansFenetre.h"      // enregistreCsv, enregistreVideo, statutSortie
#include "Stabilite.h"        // modeLePlusRapide, for the CSV's first line
#include "Traduction.h"       // choisitLangue, traduit

// The browser's SDL.h would declare SDL_main (Entree.h) again, as a C function: its SDL_main.h is
// left out.
#define _SDL_main_h
#include <SDL.h>    // SDL_Init, SDL_GetTicks, SDL_PumpEvents, SDL_PeepEvents
#include <cerrno>   // errno, EPIPE
#include <cmath>    // std::hypot: the drive's reach
#include <csignal>  // std::raise, std::signal, SIGPIPE
#include <cstdio>   // stdout, stderr, std::snprintf
#include <cstring>  // std::strerror
#include <vector>   // the starts of the spread chains, sized once


namespace
{
OptionsFil options;                       // the command line's choices
ParametresChaine chaines[chainesMax];     // the chains: one, or those of --compare or --spread
const char* integrateurs[chainesMax];     // each chain's integrator as the options name it
char noms[chainesMax][16];                // each chain's name in the readout
double energiesDepart[chainesMax];        // s^-2: each chain's total energy at its start
double energiesOptions[chainesMax];       // s^-2: the same at the start the options give
std::vector<double> anglesEtales;         // rad: the spread chains' starts, one after the other
double echelleEnergie = 1.0;              // J: g N (N + 1) / 2 for the unit chain (echelleEnergieFil), never 0
FilAffiche fils[chainesMax];              // what a frame of several chains shows
static_assert(chainesMax <= chainesCourbesMax, "the page's plots take every chain");
Releve releve;                            // the readout, trail and plot, on the display the driver opens

constexpr int evenementsVus = 128; // SDL 1.2's whole queue (MAXEVENTS)

// A frame of a long chain takes tens of milliseconds to draw (100000 rods), and a drag's step of
// it (FABRIK, Saisie.cpp) as long, while a drag queues a motion every few milliseconds: handled
// one by one, they would hold an Escape or the close button behind them for seconds. A motion is
// let go when another waits behind it (the drag follows the pointer to its latest point) or when
// the user asked to quit. Where events come only while the program waits (the browser's, one at
// a time), nothing waits behind a motion.
bool mouvementDepasse()
{
    SDL_PumpEvents();
    SDL_Event suivants[evenementsVus];
    const int n = SDL_PeepEvents(suivants, evenementsVus, SDL_PEEKEVENT, SDL_ALLEVENTS);
    for (int k = 0; k < n; ++k)
        if (suivants[k].type == SDL_MOUSEMOTION || suivants[k].type == SDL_QUIT ||
            (suivants[k].type == SDL_KEYDOWN && suivants[k].key.keysym.sym == SDLK_ESCAPE))
            return true;
    return false;
}

void souris(const SDL_Event* evenement, bool enPause)
{
    if (evenement->type == SDL_MOUSEMOTION && evenementsEntreImages() && mouvementDepasse())
        return;
    sourisPilote(evenement, enPause);
}

// The display of a real pendulum: its scale, the pivot's reach and the masses' dots.
void regleAffichage()
{
    if (estReelle(&chaines[0]))
        regleChaineReelle(releve.affichage, chaines[0].longueurs, std::hypot(options.entrainementX, options.entrainementY),
                          chaines[0].valeursMasses);
}

// The display's pixels per metre, for the mouse.
double echelleAffichage()
{
    return releve.affichage->longueurTige;
}

// The pivot where chain 0's drive has it now (the chains share their drive and their time).
void placePivotChaines(const Chaine* c)
{
    double x = 0.0;
    double y = 0.0;
    positionPivot(&c[0], &x, &y);
    placePivot(releve.affichage, x, y);
}

// The readout's keys, the mouse unless --no-mouse, and the energy plot's key where the window
// plots (a page draws its own plots). Without the plot the window goes on as it was.
int activeMesures()
{
    regleAffichage();
    const int resultat = activeAffichageMesures(&releve);
    if (resultat == 0 && !options.sansSouris)
        installeSouris(&releve, souris);
    if (resultat == 0 && grapheDansFenetre())
        activeGraphe(&releve, options.nombreChaines, avecBilan(&chaines[0]));
    return resultat;
}

// What the readout shows of chain k as it stands: with an energy balance, the relative change of
// E + D - W, D and W counting on from those of --start's row.
MesuresChaine mesure(const Chaine* chaine, int k)
{
    const Energies e = energiesFil(chaine, &chaines[k]);
    MesuresChaine m{tempsSimule(chaine), e.cinetique, e.potentielle, e.totale,
                    (e.totale - energiesDepart[k]) / echelleEnergie};
    if (avecBilan(&chaines[k]))
    {
        m.avecBilan = true;
        m.dissipee = options.dissipeeDepart + energieDissipee(chaine);
        m.travailEntrainement = options.travailDepart + travailPivot(chaine);
        m.ecartRelatif = (e.totale + m.dissipee - m.travailEntrainement - energiesDepart[k]) / echelleEnergie;
    }
    m.travail = travailMain(chaine);
    m.avecTravail = m.travail != 0.0 || mainPosee(chaine);
    m.avecLyapunov = k == 0 && plusGrandExposantChaos(&m.lyapunov);
    return m;
}

// What the page's plots show of a chain: the readout's values.
ValeursCourbes valeursCourbes(const MesuresChaine& m)
{
    return ValeursCourbes{m.temps, m.cinetique, m.potentielle, m.totale, m.ecartRelatif};
}

// The readout's reference: the energy of the start the chains were just put at, the one a drag
// set or the options'.
void departPose(const Chaine* c, int nombre, bool saisi)
{
    for (int k = 0; k < nombre; ++k)
        energiesDepart[k] = saisi ? energiesFil(&c[k], &chaines[k]).totale +
                                        (avecBilan(&chaines[k]) ? options.dissipeeDepart - options.travailDepart : 0.0)
                                  : energiesOptions[k];
}

// The frame of the chains with what the readout shows of them: one chain as the eight programs'
// wire, several each in its colour.
int dessineChaines(const Chaine* c, const IssuePas* arrets, int nombre)
{
    placePivotChaines(c);
    if (nombre == 1)
    {
        const MesuresChaine m = mesure(&c[0], 0);
        noteChaineCourbes(0, fils[0].nom, fils[0].couleur, valeursCourbes(m), lisPositions(&c[0]),
                          lisVitesses(&c[0]));
        publieCourbes(1, options.masses);
        return afficheFilAnglesMesures(&releve, lisPositions(&c[0]), &m);
    }
    double temps = 0.0; // the run's, which goes on after a chain has stopped
    for (int k = 0; k < nombre; ++k)
    {
        fils[k].angles = lisPositions(&c[k]);
        fils[k].mesures = mesure(&c[k], k);
        fils[k].arrete = arrets[k] != IssuePas::Fait;
        temps = fils[k].mesures.temps > temps ? fils[k].mesures.temps : temps;
        noteChaineCourbes(k, fils[k].nom, fils[k].couleur, valeursCourbes(fils[k].mesures), fils[k].angles,
                          lisVitesses(&c[k]));
    }
    publieCourbes(nombre, options.masses);
    fils[0].mesures.temps = temps;
    return afficheFilsMesures(&releve, fils, nombre);
}

// The video's readout and trail, as the keys would show them in the window.
int prepareVideo()
{
    regleAffichage();
    if (!options.mesures && !options.trace)
        return 0;
    const int resultat = activeAffichageMesures(&releve);
    montreMesures(&releve, options.mesures, options.trace);
    return resultat;
}

// Chain k of --spread starts as the command line says, its last angle k times the spread further.
const double* anglesEtale(const OptionsFil& o, int k, std::vector<double>* etales)
{
    double* angles = etales->data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(o.masses);
    for (int i = 0; i < o.masses; ++i)
        angles[i] = o.angles[static_cast<std::size_t>(i)];
    angles[o.masses - 1] += k * o.ecartEtalement;
    return angles;
}

// The chains, their names and colours, and the energy each starts with; their dense solves by
// `resolveur` (nullptr: the library's own).
void prepareChaines(Resolveur resolveur)
{
    const int n = options.nombreChaines;
    const bool etale = n > 1 && !options.compare;
    parametresChainesFil(options, resolveur, &anglesEtales, chaines);
    for (int k = 0; k < n; ++k)
    {
        const Integrateur integrateur = chaines[k].integrateur;
        const double* angles = chaines[k].anglesDepart;
        integrateurs[k] = nomIntegrateur(integrateur);
        if (etale)
            std::snprintf(noms[k], sizeof noms[k], "%d", k + 1);
        else
            std::snprintf(noms[k], sizeof noms[k], "%s", integrateurs[k]);
        fils[k].nom = noms[k];
        fils[k].couleur = options.compare ? couleurComparee(k) : couleurEtalee(k, n);
        energiesOptions[k] = estReelle(&chaines[k])
                                 ? energieDepartFil(&chaines[k])
                                 : calculeEnergies(options.masses, options.gravite, angles, options.vitesses).totale;
        // The balance's reference, E + D - W at the start, D and W those of --start's row.
        if (avecBilan(&chaines[k]))
            energiesOptions[k] += options.dissipeeDepart - options.travailDepart;
        energiesDepart[k] = energiesOptions[k];
    }
    // The potential drop from the horizontal chain to the hanging one.
    echelleEnergie = echelleEnergieFil(&chaines[0]);
}

// What fil chose itself for a long chain, as the CSV's first line names it ("" when nothing).
const char* choixDeFil()
{
    static char choix[32];
    std::snprintf(choix, sizeof choix, "%s%s%s", options.integrateurChoisi ? "integrator," : "",
                  options.pasChoisi ? "step," : "", options.seuilChoisi ? "threshold," : "");
    if (choix[0] != '\0')
        choix[std::strlen(choix) - 1] = '\0';
    return choix;
}

// A CSV run with its measures of chaos beside it (--lyapunov, --section): their files, and the
// exponents' final values once the run has ended, however it ended.
int mesureChaos(ParametresSansFenetre* p)
{
    if (ouvreMesuresChaos(&options.chaos) != 0)
    {
        fermeMesuresChaos();
        return statutSortie;
    }
    p->suitChaine = suitChaineChaos;
    const int statut = enregistreCsv(*p);
    const int fermeture = fermeMesuresChaos();
    return statut == statutTermine && fermeture != 0 ? statutSortie : statut;
}

int sansFenetre()
{
    prepareReleve(&releve, affichageCommun());
    ParametresSansFenetre p{chaines,
                                  options.nombreChaines,
                                  integrateurs,
                                  options.ralenti,
                                  options.duree,
                                  options.intervalleLignes,
                                  options.csv != nullptr ? options.csv : options.video,
                                  prepareVideo,
                                  dessineChaines};
    p.memoire = options.memoireCsv;
    p.choisis = choixDeFil()[0] != '\0' ? choixDeFil() : nullptr;
    p.modeLePlusRapide = modeLePlusRapide(options.masses, options.gravite);
    p.phasesDegres = options.phasesEntrainement;
    p.dissipeeDepart = options.dissipeeDepart;
    p.travailDepart = options.travailDepart;
    if (options.chaos.exposants > 0 || options.chaos.section)
        return mesureChaos(&p);
    return options.csv != nullptr ? enregistreCsv(p) : enregistreVideo(p);
}

// Where the keyboard's events only come in while the program waits (the browser's, at each frame),
// there is nothing to read between frames, and fil reads it at frames only.
Uint32 derniereEcoute = 0;   // ms, SDL's clock: the last look at the keyboard between frames
Uint32 derniereLecture = 0;  // ms, SDL's clock: the last look at the clock
long pasEntreLectures = 1;   // steps between two looks at the clock
long pasAvantLecture = 1;    // steps until the next one

// Wall-clock time between two looks at the keyboard while no frame is due, in ms: a key or the
// close button is answered within a frame's 40 ms however long a step takes.
constexpr Uint32 intervalleEcoute = 20;
// Reading SDL's clock costs about 0.1 us, more than a step of the smallest chains: it is read
// about once a millisecond, every so many steps, that number doubled while the steps are quicker
// and halved while they are slower.
constexpr long pasEntreLecturesMax = 1L << 20;

// The driver's question between frames: has the time come to look at the keyboard, and is there
// anything to read? (A key, the close button, a signal that SDL turned into a close request.)
bool clavierEntreImages()
{
    if (--pasAvantLecture > 0)
        return false;
    const Uint32 maintenant = SDL_GetTicks();
    const Uint32 ecart = maintenant - derniereLecture;
    derniereLecture = maintenant;
    if (ecart < 1 && pasEntreLectures < pasEntreLecturesMax)
        pasEntreLectures *= 2;
    else if (ecart > 2 && pasEntreLectures > 1)
        pasEntreLectures /= 2;
    pasAvantLecture = pasEntreLectures;
    if (maintenant - derniereEcoute < intervalleEcoute)
        return false;
    derniereEcoute = maintenant;
    SDL_PumpEvents();
    SDL_Event evenement;
    return SDL_PeepEvents(&evenement, 1, SDL_PEEKEVENT, SDL_ALLEVENTS) > 0;
}

// The window, once SDL can open one: without a display, one line that says so (the display's
// own messages are the eight programs').
int fenetre()
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, traduit("fil: cannot open the window: %s.\n"), SDL_GetError());
        return 2;
    }
    prepareReleve(&releve, affichageCommun());
    ParametresPilote p{chaines, options.nombreChaines, options.ralenti, activeMesures, dessineChaines};
    if (evenementsEntreImages())
        p.clavierEntreImages = clavierEntreImages;
    p.souris = !options.sansSouris;
    p.departPose = departPose;
    p.echelleAffichage = echelleAffichage;
    if (options.chaos.exposants == 0)
        return pilote(p);
    // --lyapunov in the window: the readout's estimate, and the final values once the user quits.
    ouvreMesuresChaos(&options.chaos);
    p.suitChaine = suitChaineChaos;
    const int statut = pilote(p);
    fermeMesuresChaos();
    return statut;
}

// --help or --version went to the standard output: it must have reached it. A pipe whose reader
// has gone ends the program quietly by SIGPIPE, as the tools of a pipeline do.
int termineTexte()
{
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return 0;
    const int erreur = errno;
    if (erreur == EPIPE)
    {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    std::fprintf(stderr, traduit("fil: cannot write to the standard output: %s.\n"), std::strerror(erreur));
    return statutSortie;
}
} // namespace

void parametresChainesFil(const OptionsFil& o, Resolveur resolveur, std::vector<double>* etales,
                          ParametresChaine* parametres)
{
    const int n = o.nombreChaines;
    const bool etale = n > 1 && !o.compare;
    if (etale)
        etales->resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(o.masses));
    for (int k = 0; k < n; ++k)
    {
        const Integrateur integrateur = o.compare ? o.integrateurs[k] : o.integrateur;
        const double* angles = etale ? anglesEtale(o, k, etales) : o.angles;
        parametres[k] = ParametresChaine{o.masses,    integrateur, o.intervalleTemps, o.seuilVitesse, o.gravite,
                                         angles,      o.vitesses,  o.methode,         resolveur};
        metPendulesReels(&o, &parametres[k]);
        // A run continued from a file (--start) counts its time on, and the chains that start
        // exactly as the file's with its integrator take its memory too.
        parametres[k].pasDepart = o.pasDepart;
        if (!o.memoire.empty() && integrateur == o.integrateurMemoire && (!etale || k == 0))
            parametres[k].memoireDepart = o.memoire.data();
    }
}

int lanceFil(int argc, char* argv[], Resolveur resolveur)
{
    choisitLangue();
    switch (lisOptions(argc, argv, &options, stdout, stderr))
    {
    case IssueOptions::Lancer:
        break;
    case IssueOptions::Erreur:
        return statutMauvaiseUtilisation;
    default:
        return termineTexte();
    }
    prepareChaines(resolveur);
    if (options.csv != nullptr || options.video != nullptr)
        return sansFenetre();
    return fenetre();
}
