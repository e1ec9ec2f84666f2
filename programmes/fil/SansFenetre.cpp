#include "SansFenetre.h"

#include "AffichageMasses.h"  // initAffichage, afficheFilAngles, verifieEtTemporise, filEnRouge
#include "BilanFil.h"         // energiesFil, echelleEnergieFil, avecBilan: a real pendulum's rows
#include "EcritureCsv.h"      // EcrivainCsv, ouvreCsv, ecritEnteteCsvChaines, ecritLigneCsvChaines, fermeCsv
#include "EncodageVideo.h"    // EncodeurVideo, ouvreVideo, ajouteImageVideo, fermeVideo, abandonneVideo
#include "Horloge.h"          // passeEnHorlogeVirtuelle
#include "Integrateurs.h"     // groupesMemoire, descriptionDe: the memory's columns
#include "Interruption.h"     // installeInterruption, signalRecu, nomSignal
#include "OffreSansFenetre.h" // redactionCsv
#include "Progression.h"      // Progression, demarreProgression, avanceProgression, termineProgression
#include "Traduction.h"       // traduit

#include <SDL.h>     // SDL_GetVideoSurface
#include <charconv>  // std::to_chars
#include <cmath>     // std::llround
#include <csignal>   // std::raise, std::signal, SIGPIPE
#include <cstdio>    // std::fprintf
#include <cstdlib>   // setenv
#include <cstring>   // std::strcmp
#include <unistd.h>  // isatty
#include <vector>    // the memory of a row, sized once

namespace
{
constexpr int largeurFenetre = 500;  // pixels, as the driver opens the window
constexpr int hauteurFenetre = 500;  // pixels
constexpr int longueurFil = 200;     // pixels, the whole chain
constexpr int imagesParSeconde = 25; // the window's frames per wall-clock second

Faisceau faisceau;                     // the run's chains
double energiesDepart[chainesMax];     // s^-2: each chain's total energy at the start of the run
LigneChaineCsv lignes[chainesMax];     // a CSV row's part of each chain
std::vector<double> memoireLigne;      // --resumable: the chain's memory in a row (lisMemoire)
EcrivainCsv ecrivain;                  // the run's CSV
EncodeurVideo encodeur;                // the run's video
Progression progression;               // the run's bar on the terminal


bool plusieursChaines()
{
    return faisceau.nombre > 1;
}

// The reference of each chain's relative change: its energy at the start of the run, plus D - W
// for a chain with an energy balance.
void commenceBilans(const ParametresSansFenetre& p)
{
    for (int k = 0; k < faisceau.nombre; ++k)
    {
        energiesDepart[k] = energiesFil(&faisceau.chaines[k], &p.chaines[k]).totale;
        if (avecBilan(&p.chaines[k]))
            energiesDepart[k] += p.dissipeeDepart - p.travailDepart;
    }
}

// The real pendulum's settings of the first line, those that are not the unit chain's: *r holds
// room for all eight. Their number.
int reglagesReels(const ParametresSansFenetre& p, ReglageCsv* r)
{
    const ParametresChaine& c = p.chaines[0];
    int n = 0;
    const struct
    {
        const char* cle;
        const double* valeurs;
    } listes[] = {{"lengths_m", c.longueurs},
                  {"mass_values_kg", c.valeursMasses},
                  {"joint_friction_N_m_s", c.frottementsArticulations},
                  {"air_drag_kg_s", c.trainees}};
    for (const auto& l : listes)
        if (l.valeurs != nullptr)
            r[n++] = ReglageCsv{l.cle, l.valeurs, c.masses};
    if (c.pivot.amplitudeX != 0.0)
        r[n++] = ReglageCsv{"drive_x_m", &c.pivot.amplitudeX, 1};
    if (c.pivot.amplitudeY != 0.0)
        r[n++] = ReglageCsv{"drive_y_m", &c.pivot.amplitudeY, 1};
    if (c.pivot.pulsation != 0.0)
        r[n++] = ReglageCsv{"drive_omega_rad_s", &c.pivot.pulsation, 1};
    if (p.phasesDegres != nullptr && (p.phasesDegres[0] != 0.0 || p.phasesDegres[1] != 0.0) && avecBilan(&c))
        r[n++] = ReglageCsv{"drive_phase_deg", p.phasesDegres, 2};
    return n;
}

// The duration in steps, to the nearest: the parameter line of the CSV gives both.
long nombrePas(const ParametresSansFenetre& p)
{
    return std::llround(p.duree / p.chaines[0].intervalleTemps);
}

// A chain's columns read nan once it has stopped: from the step that failed (its state is the one
// before), or after the step that ran away (its state is that one).
bool estArretee(int k, long image)
{
    const IssuePas arret = faisceau.arrets[k];
    return arret == IssuePas::Echec ? faisceau.imagesArret[k] <= image
                               : arret == IssuePas::Emballement && faisceau.imagesArret[k] < image;
}

int ecritEtat(const ParametresSansFenetre& p, long image)
{
    for (int k = 0; k < faisceau.nombre; ++k)
    {
        const Chaine* c = &faisceau.chaines[k];
        const ParametresChaine& r = p.chaines[k];
        const Energies e = energiesFil(c, &r);
        lignes[k] = LigneChaineCsv{lisPositions(c), lisVitesses(c), e.cinetique, e.potentielle, e.totale,
                                   (e.totale - energiesDepart[k]) / echelleEnergieFil(&r), estArretee(k, image)};
        if (avecBilan(&r))
        {
            lignes[k].dissipee = p.dissipeeDepart + energieDissipee(c);
            lignes[k].travailEntrainement = p.travailDepart + travailPivot(c);
            lignes[k].ecartRelatif =
                (e.totale + lignes[k].dissipee - lignes[k].travailEntrainement - energiesDepart[k]) /
                echelleEnergieFil(&r);
        }
    }
    if (p.memoire)
    {
        lisMemoire(&faisceau.chaines[0], memoireLigne.data());
        lignes[0].memoire = memoireLigne.data();
    }
    if (p.recueil != nullptr)
        return p.recueil->recueille(p.recueil->contexte, tempsFaisceau(&faisceau), lignes, faisceau.nombre);
    return ecritLigneCsvChaines(&ecrivain, tempsFaisceau(&faisceau), lignes, faisceau.nombre);
}

int ouvreSortieCsv(const ParametresSansFenetre& p)
{
    DescriptionCsv d[chainesMax];
    ReglageCsv reels[8];
    const int nombreReels = reglagesReels(p, reels);
    for (int k = 0; k < faisceau.nombre; ++k)
    {
        const ParametresChaine& c = p.chaines[k];
        const char* methode = c.methode == MethodeAccelerations::Lineaire ? "linear" : "dense";
        d[k] = DescriptionCsv{c.masses,      p.nomsIntegrateurs[k],
                              methode,       c.intervalleTemps,
                              p.ralenti,     c.seuilVitesse,
                              c.gravite,     lisPositions(&faisceau.chaines[k]),
                              lisVitesses(&faisceau.chaines[k]), p.intervalleLignes,
                              p.duree,       nombrePas(p)};
        d[k].choisis = p.choisis;
        d[k].modeLePlusRapide = p.modeLePlusRapide;
        d[k].reglages = reels;
        d[k].nombreReglages = nombreReels;
        d[k].bilan = avecBilan(&c);
    }
    const Integrateur integrateur = p.chaines[0].integrateur;
    if (p.memoire && groupesMemoire(integrateur) > 0)
    {
        // The memory's columns, as its integrator's row names them (integrateurs.def).
        d[0].groupesMemoire = groupesMemoire(integrateur);
        d[0].prefixesMemoire = descriptionDe(integrateur).colonnesMemoire;
    }
    if (ouvreCsv(&ecrivain, p.sortie, redactionCsv()) != 0)
        return -1;
    return ecritEnteteCsvChaines(&ecrivain, d, faisceau.nombre);
}

// The shortest text that reads back as the same time.
void ecritTemps(double temps, char (*texte)[32])
{
    *std::to_chars(*texte, *texte + sizeof *texte - 1, temps).ptr = '\0';
}

// Why chain k stopped. RATTLE solves no dense system: its step fails when Newton's iterations on
// the rods' tensions do not bring every rod back to its length, even in smaller steps (Rattle.cpp).
const char* raisonArret(const ParametresSansFenetre& p, int k)
{
    const Integrateur integrateur = p.chaines[k].integrateur;
    if (faisceau.arrets[k] != IssuePas::Echec)
        return traduit("an angular velocity passed the runaway threshold");
    if (!utiliseAccelerations(integrateur))
        return traduit("the rods' lengths were not held (RATTLE's Newton iterations did not converge)");
    return traduit("a linear system was not solved");
}

// Step `image` of this run as the CSV and the signal's line count it: from the start of the run
// that a --start file continues, its time in the shortest text that reads back as the same
// double (the CSV's first column).
long pasAbsolu(const ParametresSansFenetre& p, long image)
{
    return p.chaines[0].pasDepart + image;
}

void ecritTempsDuPas(const ParametresSansFenetre& p, long image, char (*texte)[32])
{
    ecritTemps(static_cast<double>(pasAbsolu(p, image)) * p.chaines[0].intervalleTemps, texte);
}

// Of several chains, one line for each that stopped at this step.
void signaleArrets(const ParametresSansFenetre& p, long image)
{
    if (!plusieursChaines() || p.recueil != nullptr)
        return;
    char temps[32];
    ecritTempsDuPas(p, image, &temps);
    for (int k = 0; k < faisceau.nombre; ++k)
        if (faisceau.imagesArret[k] == image)
            std::fprintf(stderr, traduit("fil: chain %d (%s): step %ld (t = %s s): %s; this chain stops there.\n"),
                         k + 1, p.nomsIntegrateurs[k], pasAbsolu(p, image), temps, raisonArret(p, k));
}

// One line for a run of one chain that ended before its duration, and the exit status that tells
// why (a run of several has said which chain stopped when).
int termine(const ParametresSansFenetre& p, IssuePas pas, long image)
{
    char temps[32];
    ecritTempsDuPas(p, image, &temps);
    switch (pas)
    {
    case IssuePas::Echec:
        if (!plusieursChaines())
            std::fprintf(stderr, traduit("fil: step %ld (t = %s s): %s; the run ends at the step before.\n"),
                         pasAbsolu(p, image), temps, raisonArret(p, 0));
        return statutNonResolu;
    case IssuePas::Emballement:
        if (!plusieursChaines())
            std::fprintf(stderr, traduit("fil: step %ld (t = %s s): %s; the run ends there.\n"), pasAbsolu(p, image),
                         temps, raisonArret(p, 0));
        return statutEmballement;
    case IssuePas::Fait:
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
    return ajouteImageVideo(&encodeur, SDL_GetVideoSurface());
}

// Opens the window's surface without a window, with the pacing on a clock that does not wait.
int ouvreAffichageVirtuel(const ParametresSansFenetre& p)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    passeEnHorlogeVirtuelle(&affichageCommun()->horloge);
    if (initAffichage(largeurFenetre, hauteurFenetre, p.chaines[0].masses, longueurFil) != 0)
        return -1;
    if (p.prepareAffichage != nullptr)
        p.prepareAffichage();
    return 0;
}

// The chains set up from their start, the signals that stop a run caught (a collector's caller
// keeps its own). The options were checked: only memory can fail here.
int prepareRun(const ParametresSansFenetre& p)
{
    if (p.recueil == nullptr)
        installeInterruption();
    if (prepareFaisceau(&faisceau, p.chaines, p.nombreChaines) != 0)
    {
        std::fprintf(stderr, "%s", traduit("fil: not enough memory for the chains.\n"));
        return -1;
    }
    commenceBilans(p);
    if (p.memoire)
        memoireLigne.assign(static_cast<std::size_t>(memoireIntegrateur(p.chaines[0].integrateur, p.chaines[0].masses)),
                            0.0);
    return 0;
}

// The name of the output in the messages.
const char* nomSortie(const ParametresSansFenetre& p)
{
    return std::strcmp(p.sortie, "-") == 0 ? traduit("the standard output") : p.sortie;
}

// A signal stopped the run: one line, and the status a shell gives a process the signal ended.
int termineSurSignal(const ParametresSansFenetre& p, bool video)
{
    char temps[32];
    ecritTemps(tempsFaisceau(&faisceau), &temps);
    const int signal = signalRecu();
    if (video)
        std::fprintf(stderr, traduit("fil: stopped by %s at t = %s s; %s was not made.\n"), nomSignal(signal), temps,
                     nomSortie(p));
    else if (tempsDerniereLigneCsv(&ecrivain) != nullptr)
        std::fprintf(stderr, traduit("fil: stopped by %s at t = %s s; %s ends on the row of t = %s s.\n"),
                     nomSignal(signal), temps, nomSortie(p), tempsDerniereLigneCsv(&ecrivain));
    else
        std::fprintf(stderr, traduit("fil: stopped by %s at t = %s s; %s holds no row.\n"), nomSignal(signal), temps,
                     nomSortie(p));
    return 128 + signal;
}

// The reader of the pipe the rows went to has gone: the program ends as the tools of a pipeline
// do, by SIGPIPE, without a word (the shell reports 141).
int termineSurTubeRompu()
{
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
    return 128 + SIGPIPE;
}

// The rows of a CSV run, from the start: one every intervalleLignes steps, and always the state
// the run ends in, as its last row (after the whole duration, a runaway, the step before a system
// that was not solved, or a signal). *image is the step that stopped the run (the one after the
// last when none did); *ecriture -1 once a row could not be written.
IssuePas calculeRangees(const ParametresSansFenetre& p, long* image, int* ecriture, bool* interrompu)
{
    const long pas = nombrePas(p);
    IssuePas resultat = IssuePas::Fait;
    long derniere = 0; // the step of the last row written
    // A count down to the next row rather than a division at every step, which the smallest
    // chains would feel.
    long avantLigne = p.intervalleLignes;
    for (*image = 1; *image <= pas && *ecriture == 0; ++*image)
    {
        if (signalRecu() != 0)
        {
            *interrompu = true;
            break;
        }
        resultat = avanceFaisceau(&faisceau, *image);
        if (p.suitChaine != nullptr && faisceau.arrets[0] == IssuePas::Fait)
            p.suitChaine(&faisceau.chaines[0], *image);
        signaleArrets(p, *image);
        if (resultat == IssuePas::Echec)
            break;
        if (--avantLigne == 0 || resultat == IssuePas::Emballement)
        {
            avantLigne = p.intervalleLignes;
            *ecriture = ecritEtat(p, *image);
            derniere = *image;
        }
        if (resultat == IssuePas::Emballement)
            break;
        avanceProgression(&progression, static_cast<double>(*image));
    }
    // The state the run ends in: that of the last step done.
    const long fin = resultat == IssuePas::Emballement ? *image : *image - 1;
    if (*ecriture == 0 && fin != derniere)
        *ecriture = ecritEtat(p, fin);
    return resultat;
}
} // namespace

int enregistreCsv(const ParametresSansFenetre& p)
{
    if (prepareRun(p) != 0)
        return statutSortie;
    if (p.suitChaine != nullptr)
        p.suitChaine(&faisceau.chaines[0], 0);
    if (ouvreSortieCsv(p) != 0 || ecritEtat(p, 0) != 0)
    {
        fermeCsv(&ecrivain);
        return lecteurCsvParti(&ecrivain) ? termineSurTubeRompu() : statutSortie;
    }
    // A bar on the terminal that shows the rows would mix with them.
    if (std::strcmp(p.sortie, "-") != 0 || ::isatty(STDOUT_FILENO) == 0)
        demarreProgression(&progression, static_cast<double>(nombrePas(p)));
    long image = 1;
    int ecriture = 0;
    bool interrompu = false;
    const IssuePas resultat = calculeRangees(p, &image, &ecriture, &interrompu);
    termineProgression(&progression);
    const int fermeture = fermeCsv(&ecrivain);
    if (lecteurCsvParti(&ecrivain))
        return termineSurTubeRompu();
    if (interrompu || ((fermeture != 0 || ecriture != 0) && signalRecu() != 0))
        return termineSurSignal(p, false);
    if (fermeture != 0 || ecriture != 0)
        return statutSortie;
    return termine(p, resultat, image);
}

int recueilleRun(const ParametresSansFenetre& p)
{
    if (prepareRun(p) != 0 || ecritEtat(p, 0) != 0)
        return statutSortie;
    long image = 1;
    int ecriture = 0;
    bool interrompu = false;
    const IssuePas resultat = calculeRangees(p, &image, &ecriture, &interrompu);
    if (ecriture != 0)
        return statutSortie;
    return resultat == IssuePas::Echec ? statutNonResolu
                                       : (resultat == IssuePas::Emballement ? statutEmballement : statutTermine);
}

int enregistreVideo(const ParametresSansFenetre& p)
{
    if (prepareRun(p) != 0)
        return statutSortie;
    if (ouvreAffichageVirtuel(p) != 0)
        return statutSortie;
    if (ouvreVideo(&encodeur, p.sortie, largeurFenetre, hauteurFenetre, imagesParSeconde) != 0)
    {
        arretAffichage();
        return statutSortie;
    }
    const long pas = nombrePas(p);
    demarreProgression(&progression, static_cast<double>(pas));
    int envoi = filmeImage(p);
    IssuePas resultat = IssuePas::Fait;
    long image = 1;
    for (; image <= pas && envoi == 0 && signalRecu() == 0; ++image)
    {
        resultat = avanceFaisceau(&faisceau, image);
        signaleArrets(p, image);
        if (resultat == IssuePas::Echec)
        {
            // The window's last picture after a failure: the state before the step, in red (of
            // several chains, the wire keeps its colour and the chains their marks).
            if (!plusieursChaines())
                filEnRouge();
            envoi = filmeImage(p);
            break;
        }
        if (resultat == IssuePas::Emballement)
        {
            if (plusieursChaines())
                envoi = filmeImage(p);
            break;
        }
        if (verifieEtTemporise(dureePas(&faisceau.chaines[0]) * 1000.0, p.ralenti) != ImageNonDue)
            envoi = filmeImage(p);
        avanceProgression(&progression, static_cast<double>(image));
    }
    termineProgression(&progression);
    if (signalRecu() != 0)
    {
        abandonneVideo(&encodeur);
        arretAffichage();
        return termineSurSignal(p, true);
    }
    const int fermeture = fermeVideo(&encodeur);
    arretAffichage();
    if (fermeture != 0 && signalRecu() != 0)
        return termineSurSignal(p, true);
    if (fermeture != 0 || envoi != 0)
        return statutSortie;
    return termine(p, resultat, image);
}

