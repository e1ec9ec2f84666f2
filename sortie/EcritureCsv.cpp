#include "EcritureCsv.h"

#include <atomic>             // std::atomic
#include <cerrno>             // errno, EINTR
#include <charconv>           // std::to_chars
#include <condition_variable> // std::condition_variable
#include <cstdio>             // std::fprintf
#include <cstring>            // std::strerror, std::strlen, std::memcpy
#include <fcntl.h>            // open
#include <limits>             // std::numeric_limits
#include <mutex>              // std::mutex, std::unique_lock
#include <system_error>       // std::errc, std::system_error
#include <thread>             // std::thread
#include <unistd.h>           // write, close

namespace
{
constexpr int tailleTampon = 1 << 16; // bytes gathered before one write to the output
constexpr int placeNombre = 32;       // bytes that any double and its separator fit in (at most 25)

char tampon[tailleTampon]; // what is not written yet
int remplissage = 0;       // bytes of tampon in use
int descripteur = -1;      // the output, -1 when none is open
const char* nomSortie = "";  // for the messages: the path, or "-"
int nbColonnesMasses = 0;    // N, fixed by the header
int nbChaines = 1;           // groups of columns per row, one per chain
std::atomic<bool> enEchec{false}; // a write failed: nothing more is written

// The rows go from the simulation to a writer thread as raw doubles, and the writer puts them in
// their shortest form, which costs about 500 instructions a number: a row of the smallest chains
// costs more than ten of their steps, and on a second core it is written beside the steps rather
// than after them. The queue never grows: when it is full, the simulation waits.
constexpr long capaciteFile = 1 << 20; // doubles; a power of two, above the longest row (100 chains of 5000)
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

void signaleEchec(const char* action)
{
    std::fprintf(stderr, "Ecriture CSV: impossible %s %s: %s\n", action, nomSortie, std::strerror(errno));
    enEchec = true;
}

// Empties the buffer into the output, as many write calls as it takes.
int videTampon()
{
    const char* debut = tampon;
    int reste = remplissage;
    while (reste > 0)
    {
        const ssize_t ecrit = ::write(descripteur, debut, static_cast<size_t>(reste));
        if (ecrit < 0 && errno == EINTR)
            continue;
        if (ecrit <= 0)
        {
            if (ecrit == 0)
                errno = EIO;
            signaleEchec("d'ecrire dans");
            return -1;
        }
        debut += ecrit;
        reste -= static_cast<int>(ecrit);
    }
    remplissage = 0;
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
    return 1 + nbChaines * longueurGroupe();
}

// One row of the queue, from its first double, into the buffer.
int formateLigne(long debut)
{
    const auto valeur = [debut](long k) { return file[(debut + k) & (capaciteFile - 1)]; };
    const long n = longueurLigne();
    for (long k = 0; k < n; ++k)
        if (ajouteNombre(k == 0 ? '\0' : ',', valeur(k)) != 0)
            return -1;
    return ajouteTexte("\n");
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
    try
    {
        redacteur = std::thread(redige);
    }
    catch (const std::system_error& e)
    {
        std::fprintf(stderr, "Ecriture CSV: impossible de lancer l'ecriture de %s: %s\n", nomSortie, e.what());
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

// Puts one row in the queue, once there is room for it. A chain that has stopped puts NaN in
// every column of its group.
int enfileLigne(double temps, const LigneChaineCsv* chaines)
{
    const long n = longueurLigne();
    std::unique_lock<std::mutex> garde(verrou);
    while (capaciteFile - (entrees - sorties) < n && !enEchec)
    {
        producteurAttend = true;
        placeDisponible.wait(garde);
    }
    producteurAttend = false;
    if (enEchec)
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
    entrees = p;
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
    std::fprintf(stderr, "Ecriture CSV: aucune sortie n'est ouverte\n");
    return -1;
}
} // namespace

int ouvreCsv(const char* chemin)
{
    arreteRedacteur();
    nomSortie = chemin;
    remplissage = 0;
    nbColonnesMasses = 0;
    nbChaines = 1;
    enEchec = false;
    if (std::strcmp(chemin, "-") == 0)
    {
        descripteur = STDOUT_FILENO;
        return 0;
    }
    descripteur = ::open(chemin, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descripteur >= 0)
        return 0;
    signaleEchec("d'ouvrir");
    return -1;
}

int ecritEnteteCsv(const DescriptionCsv* d)
{
    return ecritEnteteCsvChaines(d, 1);
}

namespace
{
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
        ajouteParametre("omega0_rad_s", d->vitessesInitiales, n) != 0 || ajouteTexte(" rows_every=") != 0 ||
        ajouteEntier(d->intervalleLignes) != 0)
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
        ajouteParametre("gravity_s-2", &d->gravite, 1) != 0 || ajouteTexte(" rows_every=") != 0 ||
        ajouteEntier(d->intervalleLignes) != 0)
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
    if (descriptions->nbMasses < 1 || nombre < 1 || 1 + nombre * (2L * descriptions->nbMasses + 4) > capaciteFile)
    {
        std::fprintf(stderr, "Ecriture CSV: %d chaines de %d masses, il en faut au moins une de une masse, et au plus "
                             "%ld colonnes\n",
                     nombre, descriptions->nbMasses, capaciteFile);
        return -1;
    }
    nbColonnesMasses = descriptions->nbMasses;
    nbChaines = nombre;
    if ((nombre == 1 ? ajouteParametresChaine(descriptions) : ajouteParametresChaines(descriptions, nombre)) != 0 ||
        ajouteTexte("\nt") != 0)
        return -1;
    for (int k = 0; k < nombre; ++k)
        if (ajouteColonnesChaine(k) != 0)
            return -1;
    if (ajouteTexte("\n") != 0)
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
        std::fprintf(stderr, "Ecriture CSV: une ligne avant l'entete\n");
        return -1;
    }
    if (nombre != nbChaines)
    {
        std::fprintf(stderr, "Ecriture CSV: une ligne de %d chaines pour une entete de %d\n", nombre, nbChaines);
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
        signaleEchec("de fermer");
        resultat = -1;
    }
    descripteur = -1;
    return resultat;
}
