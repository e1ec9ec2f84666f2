#include "EcritureCsv.h"

#include "Interruption.h" // signalRecu
#include "TexteVisible.h" // texteVisible: the path on one line in the messages
#include "Traduction.h"   // traduit

#include <atomic>             // std::atomic
#include <cerrno>             // errno, EINTR, EPIPE, EIO
#include <charconv>           // std::to_chars
#include <chrono>             // the producer's waits, which look at signalRecu
#include <climits>            // PIPE_BUF
#include <cmath>              // std::isnan
#include <condition_variable> // std::condition_variable
#include <cstdio>             // std::fprintf
#include <cstring>            // std::strerror, std::strlen, std::memcpy, std::strcmp
#include <string>             // the path in the messages
#include <fcntl.h>            // open
#include <limits>             // std::numeric_limits
#include <mutex>              // std::mutex, std::unique_lock
#include <poll.h>             // poll: a stream that takes nothing more is given up on a signal
#include <sys/stat.h>         // fstat, S_ISREG
#include <system_error>       // std::errc, std::system_error
#include <thread>             // std::thread
#include <unistd.h>           // write, close, ftruncate, lseek

namespace
{
constexpr int tailleTampon = 1 << 16; // bytes gathered before one write to the output
constexpr int placeNombre = 32;       // bytes that any double and its separator fit in (at most 25)

char tampon[tailleTampon]; // what is not written yet
int remplissage = 0;       // bytes of tampon in use
int descripteur = -1;      // the output, -1 when none is open
const char* nomSortie = "";  // the path, or "-"
std::string nomVisible;      // the path as the messages quote it (texteVisible)
int nbColonnesMasses = 0;    // N, fixed by the header
long colonnesMemoire = 0;    // one chain's memory columns after its others (DescriptionCsv), 0 without
int nbChaines = 1;           // groups of columns per row, one per chain
std::atomic<bool> enEchec{false}; // a write failed: nothing more is written
bool lecteurParti = false;        // that failure was a pipe whose reader had gone (EPIPE)

// Where the lines end, so that a failed write leaves a file of whole lines and can say which row
// is its last. Every line is at least 8 bytes long (a row has at least 7 numbers and 6 commas, the
// header's lines more), so the buffer never holds more ends than this.
constexpr int finsMax = tailleTampon / 8;
int finsLignes[finsMax];      // bytes of tampon up to the end of each line ended in it
double tempsLignes[finsMax];  // each one's time; NaN for a line of the header
int nombreFins = 0;
bool sortieReguliere = false; // a regular file, which can be cut back; otherwise a stream
off_t debutTampon = 0;        // offset in the output of tampon's first byte
off_t finEcrite = 0;          // offset in the output of the end of its last whole line
double tempsFinEcrite = 0.0;  // that line's time, when it is a row
bool ligneEcrite = false;     // the output holds a whole row
char texteTemps[32] = "";     // tempsDerniereLigneCsv's answer

// The rows go from the simulation to a writer thread as raw doubles, and the writer puts them in
// their shortest form, which costs about 500 instructions a number: a row of the smallest chains
// costs more than ten of their steps, and on a second core it is written beside the steps rather
// than after them. The queue never grows: when it is full, the simulation waits.
constexpr long capaciteFile = 1 << 20; // doubles; a power of two, above the longest row of one chain (100000
                                       // masses and RATTLE's memory: 700005) and of 100 chains of 5000
// The writer is woken when 16 Ki doubles wait, not at every row: waking a thread costs more than
// a row.
constexpr long remplissageReveil = 1 << 14;
double file[capaciteFile];             // rows from entrees to sorties, modulo the capacity
std::mutex verrou;                     // guards the five fields below
long entrees = 0;                      // doubles put in the queue since the header
long sorties = 0;                      // doubles written out by the writer
bool finDemandee = false;              // no row will follow
bool redacteurAttend = false;          // the writer sleeps on lignesDisponibles
bool producteurAttend = false;         // the simulation sleeps on placeDisponible
std::condition_variable lignesDisponibles;
std::condition_variable placeDisponible;
std::thread redacteur;
// A build without threads (the browser's, FIL_CSV_SANS_THREAD) formats each row in the caller's
// thread as soon as it is queued: the same bytes, one core.
#ifdef FIL_CSV_SANS_THREAD
constexpr bool redacteurAPart = false;
#else
constexpr bool redacteurAPart = true;
#endif

// The output's name in the messages.
const char* nomAffiche()
{
    return std::strcmp(nomSortie, "-") == 0 ? traduit("to the standard output") : nomVisible.c_str();
}

// The shortest text of a time, as the file has it.
void ecritTemps(double temps, char* texte, std::size_t taille)
{
    const std::to_chars_result r = std::to_chars(texte, texte + taille - 1, temps);
    *r.ptr = '\0';
}

// Cuts a regular file back to the end of its last whole line: true when it now ends there.
bool coupeALaDerniereLigne()
{
    return sortieReguliere && ::ftruncate(descripteur, finEcrite) == 0;
}

// The one line of a write that failed with `erreur`, saying what the file holds once cut back.
// A pipe whose reader has gone gets none.
void signaleEchecEcriture(int erreur)
{
    enEchec = true;
    if (erreur == EPIPE)
    {
        lecteurParti = true;
        return;
    }
    const char* raison = std::strerror(erreur);
    if (!coupeALaDerniereLigne())
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nomAffiche(), raison);
    else if (ligneEcrite)
    {
        char temps[32];
        ecritTemps(tempsFinEcrite, temps, sizeof temps);
        std::fprintf(stderr, traduit("fil: cannot write %s: %s; it ends on the row of t = %s s.\n"), nomAffiche(),
                     raison, temps);
    }
    else if (finEcrite > 0)
        std::fprintf(stderr, traduit("fil: cannot write %s: %s; it holds the header only.\n"), nomAffiche(), raison);
    else
        std::fprintf(stderr, traduit("fil: cannot write %s: %s; it is empty.\n"), nomAffiche(), raison);
}

// A line of the buffer ends here; `temps` is its row's time, NaN for a line of the header.
void noteFinLigne(double temps)
{
    if (nombreFins == finsMax)
        return; // cannot happen: see finsMax
    finsLignes[nombreFins] = remplissage;
    tempsLignes[nombreFins] = temps;
    ++nombreFins;
}

// The first `ecrits` bytes of the buffer are in the output, and with them the lines they end.
void noteEcrits(int ecrits)
{
    for (int k = 0; k < nombreFins && finsLignes[k] <= ecrits; ++k)
    {
        finEcrite = debutTampon + finsLignes[k];
        if (!std::isnan(tempsLignes[k]))
        {
            tempsFinEcrite = tempsLignes[k];
            ligneEcrite = true;
        }
    }
}

// One write of at most n bytes. A stream is waited for with poll, a tenth of a second at a time,
// so that a reader that takes nothing more cannot hold up a run that a signal stops (-1 with
// EINTR then). PIPE_BUF bytes or fewer written to a pipe that poll found ready never block.
ssize_t ecritMorceau(const char* debut, std::size_t n)
{
    if (!sortieReguliere)
    {
        pollfd attente{descripteur, POLLOUT, 0};
        for (;;)
        {
            const int pret = ::poll(&attente, 1, 100);
            if (pret > 0)
                break;
            if (pret < 0 && errno != EINTR)
                return -1;
            if (signalRecu() != 0)
            {
                errno = EINTR;
                return -1;
            }
        }
        n = n < PIPE_BUF ? n : PIPE_BUF;
    }
    return ::write(descripteur, debut, n);
}

// Empties the buffer into the output, as many write calls as it takes. A signal that came while a
// stream would take nothing more gives up without a message: the caller says why it stopped.
int videTampon()
{
    int ecrits = 0;
    while (ecrits < remplissage)
    {
        const ssize_t n = ecritMorceau(tampon + ecrits, static_cast<std::size_t>(remplissage - ecrits));
        if (n > 0)
        {
            ecrits += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR && signalRecu() == 0)
            continue;
        const int erreur = n == 0 ? EIO : errno;
        noteEcrits(ecrits);
        if (erreur != EINTR)
            signaleEchecEcriture(erreur);
        else
        {
            enEchec = true;
            coupeALaDerniereLigne();
        }
        return -1;
    }
    noteEcrits(ecrits);
    debutTampon += remplissage;
    remplissage = 0;
    nombreFins = 0;
    return 0;
}

// Makes room for n more bytes (n <= tailleTampon).
int reserve(int n)
{
    if (tailleTampon - remplissage >= n)
        return 0;
    return videTampon();
}

int ajouteTexte(const char* texte)
{
    const int n = static_cast<int>(std::strlen(texte));
    for (int fait = 0; fait < n;)
    {
        if (reserve(1) != 0)
            return -1;
        const int morceau = n - fait < tailleTampon - remplissage ? n - fait : tailleTampon - remplissage;
        std::memcpy(tampon + remplissage, texte + fait, static_cast<size_t>(morceau));
        remplissage += morceau;
        fait += morceau;
    }
    return 0;
}

// A line's end, and its row's time (NaN for the header's).
int termineLigne(double temps)
{
    if (ajouteTexte("\n") != 0)
        return -1;
    noteFinLigne(temps);
    return 0;
}

// The shortest decimal form that reads back as the same double, after the separator (if any).
int ajouteNombre(char separateur, double valeur)
{
    if (reserve(placeNombre) != 0)
        return -1;
    if (separateur != '\0')
        tampon[remplissage++] = separateur;
    const std::to_chars_result r = std::to_chars(tampon + remplissage, tampon + tailleTampon, valeur);
    remplissage = static_cast<int>(r.ptr - tampon);
    return 0;
}

int ajouteEntier(long valeur)
{
    if (reserve(placeNombre) != 0)
        return -1;
    const std::to_chars_result r = std::to_chars(tampon + remplissage, tampon + tailleTampon, valeur);
    remplissage = static_cast<int>(r.ptr - tampon);
    return 0;
}

// " nom=v1,v2,...": the values of one parameter of the first line.
int ajouteParametre(const char* nom, const double* valeurs, int n)
{
    if (ajouteTexte(" ") != 0 || ajouteTexte(nom) != 0 || ajouteTexte("=") != 0)
        return -1;
    for (int i = 0; i < n; ++i)
        if (ajouteNombre(i == 0 ? '\0' : ',', valeurs[i]) != 0)
            return -1;
    return 0;
}

// ",<groupe>prefixe1,...,<groupe>prefixeN": the names of one column per rod, counted from 1, in
// the group of columns `groupe` ("" for a run of one chain, "chain2_" for the second of several).
int ajouteNomsColonnes(const char* groupe, const char* prefixe, int n)
{
    for (long i = 1; i <= n; ++i)
        if (ajouteTexte(",") != 0 || ajouteTexte(groupe) != 0 || ajouteTexte(prefixe) != 0 || ajouteEntier(i) != 0)
            return -1;
    return 0;
}

// A chain's group of columns: "chain<k>_" for chain k of several (from 1), nothing for one chain.
void nommeGroupe(int chaine, char (*groupe)[24])
{
    if (nbChaines == 1)
        (*groupe)[0] = '\0';
    else
        std::snprintf(*groupe, sizeof *groupe, "chain%d_", chaine + 1);
}

int ajouteColonnesChaine(int chaine)
{
    char groupe[24];
    nommeGroupe(chaine, &groupe);
    const char* energies[] = {"kinetic", "potential", "total", "relative_change"};
    if (ajouteNomsColonnes(groupe, "theta_", nbColonnesMasses) != 0 ||
        ajouteNomsColonnes(groupe, "omega_", nbColonnesMasses) != 0)
        return -1;
    for (const char* energie : energies)
        if (ajouteTexte(",") != 0 || ajouteTexte(groupe) != 0 || ajouteTexte(energie) != 0)
            return -1;
    return 0;
}

long longueurGroupe()
{
    return 2L * nbColonnesMasses + 4;
}

long longueurLigne()
{
    return 1 + nbChaines * longueurGroupe() + colonnesMemoire;
}

// One row of the queue, from its first double, into the buffer.
int formateLigne(long debut)
{
    const auto valeur = [debut](long k) { return file[(debut + k) & (capaciteFile - 1)]; };
    const long n = longueurLigne();
    for (long k = 0; k < n; ++k)
        if (ajouteNombre(k == 0 ? '\0' : ',', valeur(k)) != 0)
            return -1;
    return termineLigne(valeur(0));
}

// The writer thread: formats the rows as they come, until the last one. After a failed write it
// goes on taking the rows off the queue, without writing them, so that the simulation never
// waits for it in vain.
void redige()
{
    std::unique_lock<std::mutex> garde(verrou);
    for (;;)
    {
        while (entrees == sorties && !finDemandee)
        {
            redacteurAttend = true;
            lignesDisponibles.wait(garde);
        }
        redacteurAttend = false;
        if (entrees == sorties)
            return;
        const long debut = sorties;
        const long fin = entrees;
        // The simulation only writes beyond `fin`, into room that these rows do not use.
        garde.unlock();
        for (long p = debut; p < fin && !enEchec; p += longueurLigne())
            formateLigne(p);
        garde.lock();
        sorties = fin;
        if (producteurAttend)
            placeDisponible.notify_one();
    }
}

int lanceRedacteur()
{
    entrees = 0;
    sorties = 0;
    finDemandee = false;
    if (!redacteurAPart)
        return 0;
    try
    {
        redacteur = std::thread(redige);
    }
    catch (const std::system_error& e)
    {
        std::fprintf(stderr, traduit("fil: cannot start writing %s: %s.\n"), nomAffiche(), e.what());
        enEchec = true;
        return -1;
    }
    return 0;
}

// Lets the writer finish the rows in the queue, and waits for it.
void arreteRedacteur()
{
    if (!redacteur.joinable())
        return;
    {
        const std::lock_guard<std::mutex> garde(verrou);
        finDemandee = true;
        if (redacteurAttend)
            lignesDisponibles.notify_one();
    }
    redacteur.join();
}

// Waits until the queue has room for n doubles: true then, false when a write failed, or when a
// signal came and the writer freed nothing for a tenth of a second (the output takes nothing more).
bool attendsPlace(std::unique_lock<std::mutex>& garde, long n)
{
    using namespace std::chrono_literals;
    while (capaciteFile - (entrees - sorties) < n && !enEchec)
    {
        producteurAttend = true;
        const long avant = sorties;
        placeDisponible.wait_for(garde, 100ms);
        if (sorties == avant && signalRecu() != 0)
        {
            producteurAttend = false;
            return false;
        }
    }
    producteurAttend = false;
    return !enEchec;
}

// Puts one row in the queue, once there is room for it. A chain that has stopped puts NaN in
// every column of its group.
int enfileLigne(double temps, const LigneChaineCsv* chaines)
{
    const long n = longueurLigne();
    std::unique_lock<std::mutex> garde(verrou);
    if (!attendsPlace(garde, n))
        return -1;
    long p = entrees;
    const auto pose = [&p](double v) { file[p++ & (capaciteFile - 1)] = v; };
    pose(temps);
    for (int k = 0; k < nbChaines; ++k)
    {
        const LigneChaineCsv& c = chaines[k];
        if (c.arretee)
        {
            for (long i = 0; i < longueurGroupe(); ++i)
                pose(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        for (int i = 0; i < nbColonnesMasses; ++i)
            pose(c.angles[i]);
        for (int i = 0; i < nbColonnesMasses; ++i)
            pose(c.vitesses[i]);
        pose(c.cinetique);
        pose(c.potentielle);
        pose(c.totale);
        pose(c.ecartRelatif);
    }
    for (long i = 0; i < colonnesMemoire; ++i)
        pose(chaines[0].memoire[i]);
    entrees = p;
    if (!redacteurAPart)
    {
        for (long debut = sorties; debut < entrees && !enEchec; debut += n)
            formateLigne(debut);
        sorties = entrees;
        return enEchec ? -1 : 0;
    }
    if (redacteurAttend && entrees - sorties >= remplissageReveil)
        lignesDisponibles.notify_one();
    return 0;
}

int verifieOuverte()
{
    if (enEchec)
        return -1;
    if (descripteur >= 0)
        return 0;
    std::fprintf(stderr, "%s", traduit("fil: no CSV output is open.\n"));
    return -1;
}

// What the output is, and where our bytes start in it: a regular file that was not emptied (the
// standard output sent to a file with >>) keeps what it held.
// The file at chemin open for writing, made empty when it is a regular file; -1 with errno. A
// FIFO is a stream of rows, taken when a program reads it, but opening one that no program
// reads would wait for ever: it is opened without waiting (O_NONBLOCK), retried for a second
// (the reader of `fil --csv f & cat f` may start a moment later), and refused with ENXIO.
int ouvreFichier(const char* chemin)
{
    int fd = -1;
    for (int essai = 0; essai < 10; ++essai)
    {
        fd = ::open(chemin, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != ENXIO || signalRecu() != 0)
            break;
        ::poll(nullptr, 0, 100);
    }
    if (fd < 0)
        return -1;
    struct stat etat;
    if (::fstat(fd, &etat) != 0 || (S_ISREG(etat.st_mode) && ::ftruncate(fd, 0) != 0) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        const int erreur = errno;
        ::close(fd);
        errno = erreur;
        return -1;
    }
    return fd;
}

void decritSortie()
{
    struct stat etat;
    sortieReguliere = ::fstat(descripteur, &etat) == 0 && S_ISREG(etat.st_mode);
    const off_t position = sortieReguliere ? ::lseek(descripteur, 0, SEEK_CUR) : 0;
    debutTampon = position > 0 ? position : 0;
    finEcrite = debutTampon;
}
} // namespace

int ouvreCsv(const char* chemin)
{
    arreteRedacteur();
    nomSortie = chemin;
    remplissage = 0;
    nombreFins = 0;
    nbColonnesMasses = 0;
    colonnesMemoire = 0;
    nbChaines = 1;
    enEchec = false;
    lecteurParti = false;
    ligneEcrite = false;
    nomVisible = texteVisible(chemin);
    descripteur = std::strcmp(chemin, "-") == 0 ? STDOUT_FILENO : ouvreFichier(chemin);
    if (descripteur < 0)
    {
        sortieReguliere = false;
        if (errno == ENXIO)
            std::fprintf(stderr, traduit("fil: cannot write %s: it is a FIFO that no program reads.\n"),
                         nomAffiche());
        else
            signaleEchecEcriture(errno);
        enEchec = true;
        return -1;
    }
    decritSortie();
    return 0;
}

int ecritEnteteCsv(const DescriptionCsv* d)
{
    return ecritEnteteCsvChaines(d, 1);
}

namespace
{
// " rows_every=... duration_s=... steps=...": how the rows are spread over the run.
int ajouteDuree(const DescriptionCsv* d)
{
    if (ajouteTexte(" rows_every=") != 0 || ajouteEntier(d->intervalleLignes) != 0 ||
        ajouteParametre("duration_s", &d->duree, 1) != 0 || ajouteTexte(" steps=") != 0 ||
        ajouteEntier(d->nombrePas) != 0)
        return -1;
    return 0;
}

// " picked=... fastest_mode_rad_s=...": what fil chose itself for a long chain, and why.
int ajouteChoix(const DescriptionCsv* d)
{
    if (d->choisis == nullptr)
        return 0;
    if (ajouteTexte(" picked=") != 0 || ajouteTexte(d->choisis) != 0 ||
        ajouteParametre("fastest_mode_rad_s", &d->modeLePlusRapide, 1) != 0)
        return -1;
    return 0;
}

// The first line of one chain: every parameter of the run.
int ajouteParametresChaine(const DescriptionCsv* d)
{
    const int n = d->nbMasses;
    if (ajouteTexte("# masses=") != 0 || ajouteEntier(n) != 0 || ajouteTexte(" integrator=") != 0 ||
        ajouteTexte(d->integrateur) != 0 || ajouteTexte(" accelerations=") != 0 ||
        ajouteTexte(d->accelerations) != 0 || ajouteParametre("step_s", &d->pas, 1) != 0 ||
        ajouteParametre("slowdown", &d->ralenti, 1) != 0 || ajouteParametre("threshold_rad_s", &d->seuil, 1) != 0 ||
        ajouteParametre("gravity_s-2", &d->gravite, 1) != 0 ||
        ajouteParametre("theta0_rad", d->anglesInitiaux, n) != 0 ||
        ajouteParametre("omega0_rad_s", d->vitessesInitiales, n) != 0 || ajouteDuree(d) != 0 || ajouteChoix(d) != 0)
        return -1;
    return 0;
}

// The first line of several chains: what they share, then what each one has of its own, under
// its group's name.
int ajouteParametresChaines(const DescriptionCsv* d, int nombre)
{
    if (ajouteTexte("# chains=") != 0 || ajouteEntier(nombre) != 0 || ajouteTexte(" masses=") != 0 ||
        ajouteEntier(d->nbMasses) != 0 || ajouteTexte(" accelerations=") != 0 ||
        ajouteTexte(d->accelerations) != 0 || ajouteParametre("step_s", &d->pas, 1) != 0 ||
        ajouteParametre("slowdown", &d->ralenti, 1) != 0 || ajouteParametre("threshold_rad_s", &d->seuil, 1) != 0 ||
        ajouteParametre("gravity_s-2", &d->gravite, 1) != 0 || ajouteDuree(d) != 0 || ajouteChoix(d) != 0)
        return -1;
    for (int k = 0; k < nombre; ++k)
    {
        char groupe[24];
        char nom[48];
        nommeGroupe(k, &groupe);
        if (ajouteTexte(" ") != 0 || ajouteTexte(groupe) != 0 || ajouteTexte("integrator=") != 0 ||
            ajouteTexte(d[k].integrateur) != 0)
            return -1;
        std::snprintf(nom, sizeof nom, "%stheta0_rad", groupe);
        if (ajouteParametre(nom, d[k].anglesInitiaux, d->nbMasses) != 0)
            return -1;
        std::snprintf(nom, sizeof nom, "%somega0_rad_s", groupe);
        if (ajouteParametre(nom, d[k].vitessesInitiales, d->nbMasses) != 0)
            return -1;
    }
    return 0;
}
} // namespace

int ecritEnteteCsvChaines(const DescriptionCsv* descriptions, int nombre)
{
    if (verifieOuverte() != 0)
        return -1;
    const long memoire = nombre == 1 ? static_cast<long>(descriptions->groupesMemoire) * descriptions->nbMasses : 0;
    if (descriptions->nbMasses < 1 || nombre < 1 ||
        1 + nombre * (2L * descriptions->nbMasses + 4) + memoire > capaciteFile)
    {
        std::fprintf(stderr, traduit("fil: %d chains of %d masses make no CSV: at least one chain of one mass, and at "
                                     "most %ld columns.\n"),
                     nombre, descriptions->nbMasses, capaciteFile);
        return -1;
    }
    const double entete = std::numeric_limits<double>::quiet_NaN();
    nbColonnesMasses = descriptions->nbMasses;
    nbChaines = nombre;
    colonnesMemoire = memoire;
    if ((nombre == 1 ? ajouteParametresChaine(descriptions) : ajouteParametresChaines(descriptions, nombre)) != 0 ||
        termineLigne(entete) != 0 || ajouteTexte("t") != 0)
        return -1;
    for (int k = 0; k < nombre; ++k)
        if (ajouteColonnesChaine(k) != 0)
            return -1;
    for (int g = 0; memoire > 0 && g < descriptions->groupesMemoire; ++g)
        if (ajouteNomsColonnes("", descriptions->prefixesMemoire[g], nbColonnesMasses) != 0)
            return -1;
    if (termineLigne(entete) != 0)
        return -1;
    return lanceRedacteur();
}

int ecritLigneCsv(double temps, const double* angles, const double* vitesses, double cinetique,
                  double potentielle, double totale, double ecartRelatif)
{
    const LigneChaineCsv chaine{angles, vitesses, cinetique, potentielle, totale, ecartRelatif, false};
    return ecritLigneCsvChaines(temps, &chaine, 1);
}

int ecritLigneCsvChaines(double temps, const LigneChaineCsv* chaines, int nombre)
{
    if (verifieOuverte() != 0)
        return -1;
    if (nbColonnesMasses < 1)
    {
        std::fprintf(stderr, "%s", traduit("fil: a CSV row before the header.\n"));
        return -1;
    }
    if (nombre != nbChaines)
    {
        std::fprintf(stderr, traduit("fil: a CSV row of %d chains under a header of %d.\n"), nombre, nbChaines);
        return -1;
    }
    return enfileLigne(temps, chaines);
}

int fermeCsv()
{
    arreteRedacteur();
    if (descripteur < 0)
        return enEchec ? -1 : 0;
    int resultat = enEchec ? -1 : videTampon();
    if (descripteur != STDOUT_FILENO && ::close(descripteur) != 0 && resultat == 0)
    {
        noteEcrits(0);
        signaleEchecEcriture(errno);
        resultat = -1;
    }
    descripteur = -1;
    return resultat;
}

bool lecteurCsvParti()
{
    return lecteurParti;
}

const char* tempsDerniereLigneCsv()
{
    if (!ligneEcrite)
        return nullptr;
    ecritTemps(tempsFinEcrite, texteTemps, sizeof texteTemps);
    return texteTemps;
}
