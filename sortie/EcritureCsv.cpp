#include "EcritureCsv.h"

#include "Interruption.h" // signalRecu
#include "TexteVisible.h" // texteVisible: the path on one line in the messages
#include "Traduction.h"   // traduit

#include <cerrno>       // errno, EINTR, EPIPE, EIO, ENOMEM
#include <charconv>     // std::to_chars
#include <chrono>       // the producer's waits, which look at signalRecu
#include <climits>      // PIPE_BUF
#include <cmath>        // std::isnan
#include <cstdio>       // std::fprintf
#include <cstring>      // std::strerror, std::strlen, std::memcpy, std::strcmp
#include <fcntl.h>      // open
#include <limits>       // std::numeric_limits
#include <new>          // std::nothrow: the queue's allocation
#include <poll.h>       // poll: a stream that takes nothing more is given up on a signal
#include <sys/stat.h>   // fstat, S_ISREG
#include <system_error> // std::errc, std::system_error
#include <unistd.h>     // write, close, ftruncate, lseek

namespace
{
constexpr int tailleTampon = EcrivainCsv::tailleTampon;
constexpr int placeNombre = 32; // bytes that any double and its separator fit in (at most 25)

// The rows go from the simulation to the writer as raw doubles, and are put in their shortest
// form, which costs about 500 instructions a number: a row of the smallest chains costs more than
// ten of their steps, and with RedactionCsv::FilAPart it is formatted on a second core beside the
// steps rather than after them. The queue never grows: when it is full, the simulation waits.
constexpr long capaciteFile = 1 << 20; // doubles; a power of two, above the longest row of one chain (100000
                                       // masses and RATTLE's memory: 700005) and of 100 chains of 5000
// The writer thread is woken when 16 Ki doubles wait, not at every row: waking a thread costs
// more than a row.
constexpr long remplissageReveil = 1 << 14;

// The output's name in the messages.
const char* nomAffiche(const EcrivainCsv* e)
{
    return e->sortieStandard ? traduit("to the standard output") : e->nomVisible.c_str();
}

// The shortest text of a time, as the file has it.
void ecritTemps(double temps, char* texte, std::size_t taille)
{
    const std::to_chars_result r = std::to_chars(texte, texte + taille - 1, temps);
    *r.ptr = '\0';
}

// Cuts a regular file back to the end of its last whole line: true when it now ends there.
bool coupeALaDerniereLigne(EcrivainCsv* e)
{
    return e->sortieReguliere && ::ftruncate(e->descripteur, e->finEcrite) == 0;
}

// The one line of a write that failed with `erreur`, saying what the file holds once cut back.
// A pipe whose reader has gone gets none.
void signaleEchecEcriture(EcrivainCsv* e, int erreur)
{
    e->enEchec = true;
    if (erreur == EPIPE)
    {
        e->lecteurParti = true;
        return;
    }
    const char* raison = std::strerror(erreur);
    if (!coupeALaDerniereLigne(e))
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nomAffiche(e), raison);
    else if (e->ligneEcrite)
    {
        char temps[32];
        ecritTemps(e->tempsFinEcrite, temps, sizeof temps);
        std::fprintf(stderr, traduit("fil: cannot write %s: %s; it ends on the row of t = %s s.\n"),
                     nomAffiche(e), raison, temps);
    }
    else if (e->finEcrite > 0)
        std::fprintf(stderr, traduit("fil: cannot write %s: %s; it holds the header only.\n"), nomAffiche(e),
                     raison);
    else
        std::fprintf(stderr, traduit("fil: cannot write %s: %s; it is empty.\n"), nomAffiche(e), raison);
}

// A line of the buffer ends here; `temps` is its row's time, NaN for a line of the header.
void noteFinLigne(EcrivainCsv* e, double temps)
{
    if (e->nombreFins == EcrivainCsv::finsMax)
        return; // cannot happen: see finsMax
    e->finsLignes[e->nombreFins] = e->remplissage;
    e->tempsLignes[e->nombreFins] = temps;
    ++e->nombreFins;
}

// The first `ecrits` bytes of the buffer are in the output, and with them the lines they end.
void noteEcrits(EcrivainCsv* e, int ecrits)
{
    for (int k = 0; k < e->nombreFins && e->finsLignes[k] <= ecrits; ++k)
    {
        e->finEcrite = e->debutTampon + e->finsLignes[k];
        if (!std::isnan(e->tempsLignes[k]))
        {
            e->tempsFinEcrite = e->tempsLignes[k];
            e->ligneEcrite = true;
        }
    }
}

// One write of at most n bytes. A stream is waited for with poll, a tenth of a second at a time,
// so that a reader that takes nothing more cannot hold up a run that a signal stops (-1 with
// EINTR then). PIPE_BUF bytes or fewer written to a pipe that poll found ready never block.
ssize_t ecritMorceau(const EcrivainCsv* e, const char* debut, std::size_t n)
{
    if (!e->sortieReguliere)
    {
        pollfd attente{e->descripteur, POLLOUT, 0};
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
    return ::write(e->descripteur, debut, n);
}

// Empties the buffer into the output, as many write calls as it takes. A signal that came while a
// stream would take nothing more gives up without a message: the caller says why it stopped.
int videTampon(EcrivainCsv* e)
{
    int ecrits = 0;
    while (ecrits < e->remplissage)
    {
        const ssize_t n =
            ecritMorceau(e, e->tampon + ecrits, static_cast<std::size_t>(e->remplissage - ecrits));
        if (n > 0)
        {
            ecrits += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR && signalRecu() == 0)
            continue;
        const int erreur = n == 0 ? EIO : errno;
        noteEcrits(e, ecrits);
        if (erreur != EINTR)
            signaleEchecEcriture(e, erreur);
        else
        {
            e->enEchec = true;
            coupeALaDerniereLigne(e);
        }
        return -1;
    }
    noteEcrits(e, ecrits);
    e->debutTampon += e->remplissage;
    e->remplissage = 0;
    e->nombreFins = 0;
    return 0;
}

// Makes room for n more bytes (n <= tailleTampon).
int reserve(EcrivainCsv* e, int n)
{
    if (tailleTampon - e->remplissage >= n)
        return 0;
    return videTampon(e);
}

int ajouteTexte(EcrivainCsv* e, const char* texte)
{
    const int n = static_cast<int>(std::strlen(texte));
    for (int fait = 0; fait < n;)
    {
        if (reserve(e, 1) != 0)
            return -1;
        const int place = tailleTampon - e->remplissage;
        const int morceau = n - fait < place ? n - fait : place;
        std::memcpy(e->tampon + e->remplissage, texte + fait, static_cast<size_t>(morceau));
        e->remplissage += morceau;
        fait += morceau;
    }
    return 0;
}

// A line's end, and its row's time (NaN for the header's).
int termineLigne(EcrivainCsv* e, double temps)
{
    if (ajouteTexte(e, "\n") != 0)
        return -1;
    noteFinLigne(e, temps);
    return 0;
}

// The shortest decimal form that reads back as the same double, after the separator (if any).
int ajouteNombre(EcrivainCsv* e, char separateur, double valeur)
{
    if (reserve(e, placeNombre) != 0)
        return -1;
    if (separateur != '\0')
        e->tampon[e->remplissage++] = separateur;
    const std::to_chars_result r =
        std::to_chars(e->tampon + e->remplissage, e->tampon + tailleTampon, valeur);
    e->remplissage = static_cast<int>(r.ptr - e->tampon);
    return 0;
}

int ajouteEntier(EcrivainCsv* e, long valeur)
{
    if (reserve(e, placeNombre) != 0)
        return -1;
    const std::to_chars_result r =
        std::to_chars(e->tampon + e->remplissage, e->tampon + tailleTampon, valeur);
    e->remplissage = static_cast<int>(r.ptr - e->tampon);
    return 0;
}

// " nom=v1,v2,...": the values of one parameter of the first line.
int ajouteParametre(EcrivainCsv* e, const char* nom, const double* valeurs, int n)
{
    if (ajouteTexte(e, " ") != 0 || ajouteTexte(e, nom) != 0 || ajouteTexte(e, "=") != 0)
        return -1;
    for (int i = 0; i < n; ++i)
        if (ajouteNombre(e, i == 0 ? '\0' : ',', valeurs[i]) != 0)
            return -1;
    return 0;
}

// ",<groupe>prefixe1,...,<groupe>prefixeN": the names of one column per rod, counted from 1, in
// the group of columns `groupe` ("" for a run of one chain, "chain2_" for the second of several).
int ajouteNomsColonnes(EcrivainCsv* e, const char* groupe, const char* prefixe, int n)
{
    for (long i = 1; i <= n; ++i)
        if (ajouteTexte(e, ",") != 0 || ajouteTexte(e, groupe) != 0 || ajouteTexte(e, prefixe) != 0 ||
            ajouteEntier(e, i) != 0)
            return -1;
    return 0;
}

// A chain's group of columns: "chain<k>_" for chain k of several (from 1), nothing for one chain.
void nommeGroupe(const EcrivainCsv* e, int chaine, char (*groupe)[24])
{
    if (e->nbChaines == 1)
        (*groupe)[0] = '\0';
    else
        std::snprintf(*groupe, sizeof *groupe, "chain%d_", chaine + 1);
}

int ajouteColonnesChaine(EcrivainCsv* e, int chaine)
{
    char groupe[24];
    nommeGroupe(e, chaine, &groupe);
    const char* energies[] = {"kinetic", "potential", "total", "relative_change"};
    if (ajouteNomsColonnes(e, groupe, "theta_", e->nbColonnesMasses) != 0 ||
        ajouteNomsColonnes(e, groupe, "omega_", e->nbColonnesMasses) != 0)
        return -1;
    const char* bilan[] = {"dissipated", "drive_work"};
    for (const char* energie : energies)
        if (ajouteTexte(e, ",") != 0 || ajouteTexte(e, groupe) != 0 || ajouteTexte(e, energie) != 0)
            return -1;
    for (int k = 0; k < e->colonnesBilan; ++k)
        if (ajouteTexte(e, ",") != 0 || ajouteTexte(e, groupe) != 0 || ajouteTexte(e, bilan[k]) != 0)
            return -1;
    return 0;
}

long longueurGroupe(const EcrivainCsv* e)
{
    return 2L * e->nbColonnesMasses + 4 + e->colonnesBilan;
}

long longueurLigne(const EcrivainCsv* e)
{
    return 1 + e->nbChaines * longueurGroupe(e) + e->colonnesMemoire;
}

// One row of the queue, from its first double, into the buffer.
int formateLigne(EcrivainCsv* e, long debut)
{
    const double* file = e->file;
    const auto valeur = [file, debut](long k) { return file[(debut + k) & (capaciteFile - 1)]; };
    const long n = longueurLigne(e);
    for (long k = 0; k < n; ++k)
        if (ajouteNombre(e, k == 0 ? '\0' : ',', valeur(k)) != 0)
            return -1;
    return termineLigne(e, valeur(0));
}

// The rows of the queue from `debut` to `fin`, into the buffer; none after a failed write.
void formateLignes(EcrivainCsv* e, long debut, long fin)
{
    for (long p = debut; p < fin && !e->enEchec; p += longueurLigne(e))
        formateLigne(e, p);
}

// The writer thread: formats the rows as they come, until the last one. After a failed write it
// goes on taking the rows off the queue, without writing them, so that the simulation never
// waits for it in vain.
void redige(EcrivainCsv* e)
{
    std::unique_lock<std::mutex> garde(e->verrou);
    for (;;)
    {
        while (e->entrees == e->sorties && !e->finDemandee)
        {
            e->redacteurAttend = true;
            e->lignesDisponibles.wait(garde);
        }
        e->redacteurAttend = false;
        if (e->entrees == e->sorties)
            return;
        const long debut = e->sorties;
        const long fin = e->entrees;
        // The simulation only writes beyond `fin`, into room that these rows do not use.
        garde.unlock();
        formateLignes(e, debut, fin);
        garde.lock();
        e->sorties = fin;
        if (e->producteurAttend)
            e->placeDisponible.notify_one();
    }
}

int lanceRedacteur(EcrivainCsv* e)
{
    e->entrees = 0;
    e->sorties = 0;
    e->finDemandee = false;
    if (e->redaction != RedactionCsv::FilAPart)
        return 0;
    try
    {
        e->redacteur = std::thread(redige, e);
    }
    catch (const std::system_error& erreur)
    {
        std::fprintf(stderr, traduit("fil: cannot start writing %s: %s.\n"), nomAffiche(e), erreur.what());
        e->enEchec = true;
        return -1;
    }
    return 0;
}

// Lets the writer thread finish the rows in the queue, and waits for it.
void arreteRedacteur(EcrivainCsv* e)
{
    if (!e->redacteur.joinable())
        return;
    {
        const std::lock_guard<std::mutex> garde(e->verrou);
        e->finDemandee = true;
        if (e->redacteurAttend)
            e->lignesDisponibles.notify_one();
    }
    e->redacteur.join();
}

// Waits until the queue has room for n doubles: true then, false when a write failed, or when a
// signal came and the writer freed nothing for a tenth of a second (the output takes nothing more).
bool attendsPlace(EcrivainCsv* e, std::unique_lock<std::mutex>& garde, long n)
{
    using namespace std::chrono_literals;
    while (capaciteFile - (e->entrees - e->sorties) < n && !e->enEchec)
    {
        e->producteurAttend = true;
        const long avant = e->sorties;
        e->placeDisponible.wait_for(garde, 100ms);
        if (e->sorties == avant && signalRecu() != 0)
        {
            e->producteurAttend = false;
            return false;
        }
    }
    e->producteurAttend = false;
    return !e->enEchec;
}

// One row's doubles at the queue's end: the time, each chain's group (NaN in every column of a
// chain that has stopped), the first chain's memory.
void poseLigne(EcrivainCsv* e, double temps, const LigneChaineCsv* chaines)
{
    double* file = e->file;
    long p = e->entrees;
    const auto pose = [file, &p](double v) { file[p++ & (capaciteFile - 1)] = v; };
    pose(temps);
    for (int k = 0; k < e->nbChaines; ++k)
    {
        const LigneChaineCsv& c = chaines[k];
        if (c.arretee)
        {
            for (long i = 0; i < longueurGroupe(e); ++i)
                pose(std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        for (int i = 0; i < e->nbColonnesMasses; ++i)
            pose(c.angles[i]);
        for (int i = 0; i < e->nbColonnesMasses; ++i)
            pose(c.vitesses[i]);
        pose(c.cinetique);
        pose(c.potentielle);
        pose(c.totale);
        pose(c.ecartRelatif);
        if (e->colonnesBilan > 0)
        {
            pose(c.dissipee);
            pose(c.travailEntrainement);
        }
    }
    for (long i = 0; i < e->colonnesMemoire; ++i)
        pose(chaines[0].memoire[i]);
    e->entrees = p;
}

// Puts one row in the queue, once there is room for it, and has it formatted: at once in the
// caller's thread (RedactionCsv::EnLigne), or by the writer thread once enough rows wait.
int enfileLigne(EcrivainCsv* e, double temps, const LigneChaineCsv* chaines)
{
    std::unique_lock<std::mutex> garde(e->verrou);
    if (!attendsPlace(e, garde, longueurLigne(e)))
        return -1;
    poseLigne(e, temps, chaines);
    if (e->redaction == RedactionCsv::EnLigne)
    {
        formateLignes(e, e->sorties, e->entrees);
        e->sorties = e->entrees;
        return e->enEchec ? -1 : 0;
    }
    if (e->redacteurAttend && e->entrees - e->sorties >= remplissageReveil)
        e->lignesDisponibles.notify_one();
    return 0;
}

int verifieOuverte(const EcrivainCsv* e)
{
    if (e->enEchec)
        return -1;
    if (e->descripteur >= 0)
        return 0;
    std::fprintf(stderr, "%s", traduit("fil: no CSV output is open.\n"));
    return -1;
}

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

// What the output is, and where our bytes start in it: a regular file that was not emptied (the
// standard output sent to a file with >>) keeps what it held.
void decritSortie(EcrivainCsv* e)
{
    struct stat etat;
    e->sortieReguliere = ::fstat(e->descripteur, &etat) == 0 && S_ISREG(etat.st_mode);
    const off_t position = e->sortieReguliere ? ::lseek(e->descripteur, 0, SEEK_CUR) : 0;
    e->debutTampon = position > 0 ? position : 0;
    e->finEcrite = e->debutTampon;
}

// A writer as a new one is, for the output at chemin.
void reinitialise(EcrivainCsv* e, const char* chemin, RedactionCsv redaction)
{
    e->redaction = redaction;
    e->sortieStandard = std::strcmp(chemin, "-") == 0;
    e->nomVisible = texteVisible(chemin);
    e->remplissage = 0;
    e->nombreFins = 0;
    e->nbColonnesMasses = 0;
    e->colonnesMemoire = 0;
    e->nbChaines = 1;
    e->colonnesBilan = 0;
    e->enEchec = false;
    e->lecteurParti = false;
    e->sortieReguliere = false;
    e->ligneEcrite = false;
    e->entrees = 0;
    e->sorties = 0;
}

// " rows_every=... duration_s=... steps=...": how the rows are spread over the run.
int ajouteDuree(EcrivainCsv* e, const DescriptionCsv* d)
{
    if (ajouteTexte(e, " rows_every=") != 0 || ajouteEntier(e, d->intervalleLignes) != 0 ||
        ajouteParametre(e, "duration_s", &d->duree, 1) != 0 || ajouteTexte(e, " steps=") != 0 ||
        ajouteEntier(e, d->nombrePas) != 0)
        return -1;
    return 0;
}

// " picked=... fastest_mode_rad_s=...": what fil chose itself for a long chain, and why.
int ajouteChoix(EcrivainCsv* e, const DescriptionCsv* d)
{
    if (d->choisis == nullptr)
        return 0;
    if (ajouteTexte(e, " picked=") != 0 || ajouteTexte(e, d->choisis) != 0 ||
        ajouteParametre(e, "fastest_mode_rad_s", &d->modeLePlusRapide, 1) != 0)
        return -1;
    return 0;
}

// " step_s=... slowdown=... threshold_rad_s=... gravity_s-2=...": the parameters every chain shares.
int ajouteParametresCommuns(EcrivainCsv* e, const DescriptionCsv* d)
{
    if (ajouteParametre(e, "step_s", &d->pas, 1) != 0 ||
        ajouteParametre(e, "slowdown", &d->ralenti, 1) != 0 ||
        ajouteParametre(e, "threshold_rad_s", &d->seuil, 1) != 0 ||
        ajouteParametre(e, "gravity_s-2", &d->gravite, 1) != 0)
        return -1;
    for (int k = 0; k < d->nombreReglages; ++k)
        if (ajouteParametre(e, d->reglages[k].cle, d->reglages[k].valeurs, d->reglages[k].nombre) != 0)
            return -1;
    return 0;
}

// The first line of one chain: every parameter of the run.
int ajouteParametresChaine(EcrivainCsv* e, const DescriptionCsv* d)
{
    const int n = d->nbMasses;
    if (ajouteTexte(e, "# masses=") != 0 || ajouteEntier(e, n) != 0 || ajouteTexte(e, " integrator=") != 0 ||
        ajouteTexte(e, d->integrateur) != 0 || ajouteTexte(e, " accelerations=") != 0 ||
        ajouteTexte(e, d->accelerations) != 0 || ajouteParametresCommuns(e, d) != 0 ||
        ajouteParametre(e, "theta0_rad", d->anglesInitiaux, n) != 0 ||
        ajouteParametre(e, "omega0_rad_s", d->vitessesInitiales, n) != 0 || ajouteDuree(e, d) != 0 ||
        ajouteChoix(e, d) != 0)
        return -1;
    return 0;
}

// The first line of several chains: what they share, then what each one has of its own, under
// its group's name.
int ajouteParametresChaines(EcrivainCsv* e, const DescriptionCsv* d, int nombre)
{
    if (ajouteTexte(e, "# chains=") != 0 || ajouteEntier(e, nombre) != 0 || ajouteTexte(e, " masses=") != 0 ||
        ajouteEntier(e, d->nbMasses) != 0 || ajouteTexte(e, " accelerations=") != 0 ||
        ajouteTexte(e, d->accelerations) != 0 || ajouteParametresCommuns(e, d) != 0 ||
        ajouteDuree(e, d) != 0 || ajouteChoix(e, d) != 0)
        return -1;
    for (int k = 0; k < nombre; ++k)
    {
        char groupe[24];
        char nom[48];
        nommeGroupe(e, k, &groupe);
        if (ajouteTexte(e, " ") != 0 || ajouteTexte(e, groupe) != 0 || ajouteTexte(e, "integrator=") != 0 ||
            ajouteTexte(e, d[k].integrateur) != 0)
            return -1;
        std::snprintf(nom, sizeof nom, "%stheta0_rad", groupe);
        if (ajouteParametre(e, nom, d[k].anglesInitiaux, d->nbMasses) != 0)
            return -1;
        std::snprintf(nom, sizeof nom, "%somega0_rad_s", groupe);
        if (ajouteParametre(e, nom, d[k].vitessesInitiales, d->nbMasses) != 0)
            return -1;
    }
    return 0;
}

// The two lines of the header, once the writer knows its columns.
int ajouteEntete(EcrivainCsv* e, const DescriptionCsv* descriptions, int nombre, long memoire)
{
    const double entete = std::numeric_limits<double>::quiet_NaN();
    if ((nombre == 1 ? ajouteParametresChaine(e, descriptions)
                     : ajouteParametresChaines(e, descriptions, nombre)) != 0 ||
        termineLigne(e, entete) != 0 || ajouteTexte(e, "t") != 0)
        return -1;
    for (int k = 0; k < nombre; ++k)
        if (ajouteColonnesChaine(e, k) != 0)
            return -1;
    for (int g = 0; memoire > 0 && g < descriptions->groupesMemoire; ++g)
        if (ajouteNomsColonnes(e, "", descriptions->prefixesMemoire[g], e->nbColonnesMasses) != 0)
            return -1;
    return termineLigne(e, entete);
}
} // namespace

int ouvreCsv(EcrivainCsv* e, const char* chemin, RedactionCsv redaction)
{
    arreteRedacteur(e);
    reinitialise(e, chemin, redaction);
    if (e->file == nullptr)
        e->file = new (std::nothrow) double[capaciteFile];
    if (e->file == nullptr)
    {
        e->descripteur = -1;
        signaleEchecEcriture(e, ENOMEM);
        return -1;
    }
    e->descripteur = e->sortieStandard ? STDOUT_FILENO : ouvreFichier(chemin);
    if (e->descripteur < 0)
    {
        if (errno == ENXIO)
            std::fprintf(stderr, traduit("fil: cannot write %s: it is a FIFO that no program reads.\n"),
                         nomAffiche(e));
        else
            signaleEchecEcriture(e, errno);
        e->enEchec = true;
        return -1;
    }
    decritSortie(e);
    return 0;
}

int ecritEnteteCsv(EcrivainCsv* e, const DescriptionCsv* d)
{
    return ecritEnteteCsvChaines(e, d, 1);
}

int ecritEnteteCsvChaines(EcrivainCsv* e, const DescriptionCsv* descriptions, int nombre)
{
    if (verifieOuverte(e) != 0)
        return -1;
    const long memoire = nombre == 1 ? static_cast<long>(descriptions->groupesMemoire) * descriptions->nbMasses : 0;
    const int bilan = descriptions->bilan ? 2 : 0;
    if (descriptions->nbMasses < 1 || nombre < 1 ||
        1 + nombre * (2L * descriptions->nbMasses + 4 + bilan) + memoire > capaciteFile)
    {
        std::fprintf(stderr, traduit("fil: %d chains of %d masses make no CSV: at least one chain of one mass, and at "
                                     "most %ld columns.\n"),
                     nombre, descriptions->nbMasses, capaciteFile);
        return -1;
    }
    e->nbColonnesMasses = descriptions->nbMasses;
    e->nbChaines = nombre;
    e->colonnesBilan = bilan;
    e->colonnesMemoire = memoire;
    if (ajouteEntete(e, descriptions, nombre, memoire) != 0)
        return -1;
    return lanceRedacteur(e);
}

int ecritLigneCsv(EcrivainCsv* e, double temps, const double* angles, const double* vitesses,
                  double cinetique, double potentielle, double totale, double ecartRelatif)
{
    const LigneChaineCsv chaine{angles, vitesses, cinetique, potentielle, totale, ecartRelatif, false};
    return ecritLigneCsvChaines(e, temps, &chaine, 1);
}

int ecritLigneCsvChaines(EcrivainCsv* e, double temps, const LigneChaineCsv* chaines, int nombre)
{
    if (verifieOuverte(e) != 0)
        return -1;
    if (e->nbColonnesMasses < 1)
    {
        std::fprintf(stderr, "%s", traduit("fil: a CSV row before the header.\n"));
        return -1;
    }
    if (nombre != e->nbChaines)
    {
        std::fprintf(stderr, traduit("fil: a CSV row of %d chains under a header of %d.\n"), nombre,
                     e->nbChaines);
        return -1;
    }
    return enfileLigne(e, temps, chaines);
}

int fermeCsv(EcrivainCsv* e)
{
    arreteRedacteur(e);
    delete[] e->file;
    e->file = nullptr;
    if (e->descripteur < 0)
        return e->enEchec ? -1 : 0;
    int resultat = e->enEchec ? -1 : videTampon(e);
    if (e->descripteur != STDOUT_FILENO && ::close(e->descripteur) != 0 && resultat == 0)
    {
        noteEcrits(e, 0);
        signaleEchecEcriture(e, errno);
        resultat = -1;
    }
    e->descripteur = -1;
    return resultat;
}

bool lecteurCsvParti(const EcrivainCsv* e)
{
    return e->lecteurParti;
}

const char* tempsDerniereLigneCsv(EcrivainCsv* e)
{
    if (!e->ligneEcrite)
        return nullptr;
    ecritTemps(e->tempsFinEcrite, e->texteTemps, sizeof e->texteTemps);
    return e->texteTemps;
}
