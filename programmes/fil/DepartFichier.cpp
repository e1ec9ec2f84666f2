// fil's --start: a run written by fil --csv, or a plain list of numbers (DepartFichier.h).

#include "DepartFichier.h"

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"          // massesMax
#include "Integrateurs.h"    // integrateursDecrits: the memory's columns
#include "Traduction.h"      // traduit

#include <cerrno>           // errno
#include <cstdarg>          // va_list
#include <cmath>            // std::isfinite, std::fabs, std::floor
#include <cstdio>           // std::FILE, fdopen, getc_unlocked, std::snprintf
#include <cstdlib>          // std::realloc, std::free
#include <cstring>          // std::strerror, std::strspn, std::strcspn, std::strrchr, std::strncmp, std::memchr
#include <fcntl.h>          // open, fcntl, O_NONBLOCK
#include <initializer_list> // the settings of a run's first line
#include <limits>           // std::numeric_limits
#include <sys/stat.h>       // fstat, S_ISREG
#include <unistd.h>         // close
#include <utility>          // std::swap
#include <algorithm>        // std::min

#include "LectureOptions.h" // litReelOption: the command line's rule for numbers
#include "TexteVisible.h"   // texteVisible: a field quoted on one line

namespace
{
constexpr double degre = pi / 180.0; // rad, as --angles converts degrees
constexpr const char* separateursListe = " \t\r\n,";
// The bounds of a start file, which --help states: any length for a run of fil --csv, read as a
// stream, but lines of at most ligneMax bytes (fil's longest row, 100000 masses with RATTLE's
// memory, is 700005 numbers of at most 25 characters: under 18 MB); a plain list of at most
// listeMax bytes (2 x 100000 numbers and their separators fit in under 6 MB). Whatever the file
// holds, the memory used stays below a few times ligneMax.
constexpr std::size_t ligneMax = std::size_t{32} << 20;
constexpr long long listeMax = 64LL << 20;

// Why a line could not be read, beyond the end of the file.
enum class Defaut
{
    Aucun,
    Nul,       // a NUL byte: not a text file
    TropLongue, // a line longer than ligneMax
    Memoire,   // no memory for the line
    Lecture    // the system refused the read (errno)
};

// A file read line by line, with two buffers so that the last row read stays at hand while the
// next is read.
struct Fichier
{
    std::FILE* flux = nullptr;
    char* ligne = nullptr;   // the line just read, without its end
    std::size_t capacite = 0;
    bool finie = false;      // the line just read ended with '\n'
    char* gardee = nullptr;  // a line kept aside (garde)
    std::size_t capaciteGardee = 0;
    bool gardeeFinie = false;
    long numeroGardee = 0;
    long numero = 0;         // of the line just read, from 1
    long long octets = 0;    // read so far
    Defaut defaut = Defaut::Aucun;
    int erreur = 0;          // errno of Defaut::Lecture

    ~Fichier()
    {
        std::free(ligne);
        std::free(gardee);
        if (flux != nullptr)
            std::fclose(flux);
    }
};

// Room for one more byte and the line's terminating NUL, the buffer doubled up to ligneMax + 1.
bool agrandit(Fichier* f, std::size_t utilises)
{
    if (utilises + 1 < f->capacite)
        return true;
    if (f->capacite > ligneMax)
    {
        f->defaut = Defaut::TropLongue;
        return false;
    }
    const std::size_t capacite = f->capacite == 0 ? 4096 : std::min(2 * f->capacite, ligneMax + 1);
    char* nouvelle = static_cast<char*>(std::realloc(f->ligne, capacite));
    if (nouvelle == nullptr)
    {
        f->defaut = Defaut::Memoire;
        return false;
    }
    f->ligne = nouvelle;
    f->capacite = capacite;
    return true;
}

// The next line: false at the end of the file, or at a defaut (f->defaut says which). Read a byte
// at a time (getc_unlocked, a few cycles each) so that a NUL byte is seen and no line, however
// long the file, takes more than ligneMax bytes.
bool litLigne(Fichier* f)
{
    std::size_t n = 0;
    int c = 0;
    while ((c = getc_unlocked(f->flux)) != EOF && c != '\n')
    {
        if (c == '\0')
        {
            f->defaut = Defaut::Nul;
            return false;
        }
        if (!agrandit(f, n))
            return false;
        f->ligne[n++] = static_cast<char>(c);
    }
    if (c == EOF && std::ferror(f->flux))
    {
        f->defaut = Defaut::Lecture;
        f->erreur = errno;
        return false;
    }
    if (c == EOF && n == 0)
        return false;
    if (!agrandit(f, n))
        return false;
    ++f->numero;
    f->octets += static_cast<long long>(n) + 1;
    f->finie = c == '\n';
    while (n > 0 && f->ligne[n - 1] == '\r')
        --n;
    f->ligne[n] = '\0';
    return true;
}

// Keeps the line just read aside (its buffer swapped, not copied: rows of long chains are long).
void garde(Fichier* f)
{
    std::swap(f->gardee, f->ligne);
    std::swap(f->capaciteGardee, f->capacite);
    f->gardeeFinie = f->finie;
    f->numeroGardee = f->numero;
}

bool estVide(const char* ligne)
{
    return ligne[std::strspn(ligne, separateursListe)] == '\0';
}

// The number that fills [debut, fin) exactly, by the command line's one rule for numbers
// (litReelOption: decimal, no hexadecimal, inf or nan).
bool litNombre(const char* debut, const char* fin, double* valeur)
{
    char nombre[64];
    const std::size_t n = static_cast<std::size_t>(fin - debut);
    if (n == 0 || n >= sizeof nombre)
        return false;
    std::memcpy(nombre, debut, n);
    nombre[n] = '\0';
    return litReelOption(nombre, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), valeur);
}

std::string texte(const char* debut, const char* fin)
{
    constexpr std::size_t longueurMax = 40; // of a field quoted in a message
    const std::size_t n = static_cast<std::size_t>(fin - debut);
    return n <= longueurMax ? texteVisible(debut, n) : texteVisible(debut, longueurMax) + "...";
}

// A reason in the user's language: `format` comes translated, and is filled in here.
__attribute__((format(printf, 1, 2))) std::string raisonDe(const char* format, ...)
{
    char t[512];
    va_list valeurs;
    va_start(valeurs, format);
    std::vsnprintf(t, sizeof t, format, valeurs);
    va_end(valeurs);
    return t;
}

std::string illisible()
{
    return raisonDe(traduit("cannot be read (%s)"), std::strerror(errno));
}

// Why the file could not be read to its end, once litLigne stopped; "" at its plain end.
std::string raisonDefaut(const Fichier& f)
{
    switch (f.defaut)
    {
    case Defaut::Nul:
        return raisonDe(traduit("line %ld holds a NUL byte: it is not a text file"), f.numero + 1);
    case Defaut::TropLongue:
        return raisonDe(traduit("line %ld is longer than %d MiB"), f.numero + 1, static_cast<int>(ligneMax >> 20));
    case Defaut::Memoire:
        return raisonDe(traduit("line %ld: not enough memory"), f.numero + 1);
    case Defaut::Lecture:
        return raisonDe(traduit("cannot be read (%s)"), std::strerror(f.erreur));
    case Defaut::Aucun:
        break;
    }
    return "";
}

std::string enTexte(double v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%g", v);
    return t;
}

// The file at chemin open for reading, when it is a regular file: its descriptor, its identity in
// d; -1 with errno, or -2 for a FIFO, a device or a folder. O_NONBLOCK: a FIFO without a writer
// would otherwise hold open() for ever, before it could be looked at.
int ouvre(const char* chemin, DepartFichier* d)
{
    const int fd = ::open(chemin, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat etat;
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0)
    {
        const int erreur = errno;
        const bool reguliere = S_ISREG(etat.st_mode);
        ::close(fd);
        errno = erreur;
        return reguliere ? -1 : -2;
    }
    d->appareil = etat.st_dev;
    d->noeud = etat.st_ino;
    return fd;
}

// FILE@SECONDS, split at its last '@' when SECONDS is a number.
void separe(const char* argument, std::string* chemin, bool* aTemps, double* temps)
{
    const char* arobase = std::strrchr(argument, '@');
    *aTemps = arobase != nullptr && arobase != argument &&
              litNombre(arobase + 1, arobase + std::strlen(arobase), temps);
    *chemin = *aTemps ? std::string(argument, static_cast<std::size_t>(arobase - argument)) : std::string(argument);
}

// ---- A plain list ----

bool litListe(Fichier* f, int masses, DepartFichier* d, std::string* raison)
{
    std::vector<double> valeurs;
    std::vector<long> lignes; // the line of each number, for the messages
    do
    {
        const char* p = f->ligne;
        while (*(p += std::strspn(p, separateursListe)) != '\0')
        {
            const char* fin = p + std::strcspn(p, separateursListe);
            double v = 0.0;
            if (!litNombre(p, fin, &v))
            {
                *raison = raisonDe(traduit("line %ld: '%s' is not a number"), f->numero, texte(p, fin).c_str());
                return false;
            }
            if (valeurs.size() == 2 * static_cast<std::size_t>(massesMax))
            {
                *raison = raisonDe(traduit("more than 2 x %d numbers"), massesMax);
                return false;
            }
            valeurs.push_back(v);
            lignes.push_back(f->numero);
            p = fin;
        }
        if (f->octets > listeMax)
        {
            *raison = raisonDe(traduit("a plain list longer than %d MiB"), static_cast<int>(listeMax >> 20));
            return false;
        }
    } while (litLigne(f));
    if (f->defaut != Defaut::Aucun)
    {
        *raison = raisonDefaut(*f);
        return false;
    }
    const long nombre = static_cast<long>(valeurs.size());
    const long n = masses > 0 ? masses : (nombre <= massesMax ? nombre : 0);
    if (nombre == 0 || n == 0 || (nombre != n && nombre != 2 * n))
    {
        if (masses > 0)
            *raison = raisonDe(nombre == 1 ? traduit("%ld number, for %d masses (N or 2 N are accepted)")
                                           : traduit("%ld numbers, for %d masses (N or 2 N are accepted)"),
                               nombre, masses);
        else
            *raison = raisonDe(traduit("%ld numbers: at least one, at most %d"), nombre, massesMax);
        return false;
    }
    d->masses = static_cast<int>(n);
    d->angles.resize(static_cast<std::size_t>(n));
    d->vitesses.assign(static_cast<std::size_t>(n), 0.0);
    for (long k = 0; k < nombre; ++k)
    {
        const std::size_t i = static_cast<std::size_t>(k);
        const bool angle = k < n;
        const double limite = angle ? 360.0 : 36000.0;
        if (std::fabs(valeurs[i]) > limite)
        {
            *raison = raisonDe(angle ? traduit("line %ld: %s is outside -%s to %s degrees")
                                     : traduit("line %ld: %s is outside -%s to %s degrees per second"),
                               lignes[i], enTexte(valeurs[i]).c_str(), enTexte(limite).c_str(),
                               enTexte(limite).c_str());
            return false;
        }
        // As --angles and --velocities read them: (value + offset) * scale.
        if (angle)
            d->angles[i] = (valeurs[i] + -90.0) * degre;
        else
            d->vitesses[i - static_cast<std::size_t>(n)] = (valeurs[i] + 0.0) * degre;
    }
    return true;
}

// ---- A run of fil --csv ----

// The first line, "# masses=N integrator=NAME ...": the values this start uses.
bool litParametres(const char* ligne, DepartFichier* d, std::string* raison)
{
    d->masses = 0;
    for (const char* p = ligne + 1; *(p += std::strspn(p, " ")) != '\0';)
    {
        const char* fin = p + std::strcspn(p, " ");
        const char* egal = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(fin - p)));
        if (egal != nullptr)
        {
            const std::string cle(p, static_cast<std::size_t>(egal - p));
            const std::string valeur(egal + 1, static_cast<std::size_t>(fin - egal - 1));
            double v = 0.0;
            const bool nombre = litNombre(egal + 1, fin, &v);
            if (cle == "chains")
            {
                *raison = raisonDe(traduit("a run of %s chains, where one chain's run is needed"),
                                   texteVisible(valeur.c_str()).c_str());
                return false;
            }
            if (cle == "masses" && nombre && v >= 1 && v <= massesMax && v == std::floor(v))
                d->masses = static_cast<int>(v);
            if (cle == "integrator")
                d->integrateur = valeur;
            if (cle == "step_s" && nombre)
                d->pas = v;
            // Checked, and applied, by the command line's own readers (OptionsFil.cpp).
            for (const char* reglage :
                 {"integrator", "accelerations", "step_s", "threshold_rad_s", "gravity_s-2", "lengths_m",
                  "mass_values_kg", "joint_friction_N_m_s", "air_drag_kg_s", "drive_x_m", "drive_y_m",
                  "drive_omega_rad_s", "drive_phase_deg"})
                if (cle == reglage)
                    d->reglages.emplace_back(cle, valeur);
        }
        p = fin;
    }
    if (d->masses > 0)
        return true;
    *raison = raisonDe(traduit("its first line gives no number of masses from 1 to %d"), massesMax);
    return false;
}

// Whether [*p, ...) starts with the names prefix1 .. prefixN, each followed by ',' or the end;
// moves *p past them.
bool suitNoms(const char** p, const char* prefixe, int n)
{
    const std::size_t l = std::strlen(prefixe);
    for (int i = 1; i <= n; ++i)
    {
        const std::string nombre = std::to_string(i);
        if (**p != ',' || std::strncmp(*p + 1, prefixe, l) != 0 ||
            std::strncmp(*p + 1 + l, nombre.c_str(), nombre.size()) != 0)
            return false;
        *p += 1 + l + nombre.size();
        if (**p != ',' && **p != '\0')
            return false;
    }
    return true;
}

// The second line, the column names as fil --csv writes them for N masses, and the memory's
// columns after them (after the energy balance's two, dissipated and drive_work, when the run has
// them: d->bilan), those of one of the integrators (integrateurs.def): *memoire is their count,
// 0 without them (N omega_prev_i for four-stage; 5 N x_i, y_i, vx_i, vy_i, tension_i for RATTLE).
bool litColonnes(const char* ligne, int n, long* memoire, DepartFichier* depart)
{
    const char* p = ligne;
    if (*p++ != 't' || !suitNoms(&p, "theta_", n) || !suitNoms(&p, "omega_", n))
        return false;
    const char* energies = ",kinetic,potential,total,relative_change";
    if (std::strncmp(p, energies, std::strlen(energies)) != 0)
        return false;
    p += std::strlen(energies);
    const char* bilan = ",dissipated,drive_work";
    depart->bilan = std::strncmp(p, bilan, std::strlen(bilan)) == 0 &&
                    (p[std::strlen(bilan)] == ',' || p[std::strlen(bilan)] == '\0');
    if (depart->bilan)
        p += std::strlen(bilan);
    *memoire = 0;
    if (*p == '\0')
        return true;
    for (const DescriptionIntegrateur& d : integrateursDecrits)
    {
        const char* q = p;
        const int groupes = groupesMemoire(d.integrateur);
        int g = 0;
        while (g < groupes && suitNoms(&q, d.colonnesMemoire[g], n))
            ++g;
        if (groupes > 0 && g == groupes && *q == '\0')
        {
            *memoire = static_cast<long>(groupes) * n;
            return true;
        }
    }
    return false;
}

// The row kept aside: its fields into the start.
bool litRangee(const char* ligne, long memoire, DepartFichier* d, std::string* raison)
{
    const int n = d->masses;
    const long energies = 4 + (d->bilan ? 2 : 0); // the energies' columns, and the balance's
    const long champs = 1 + 2L * n + energies + memoire;
    d->angles.resize(static_cast<std::size_t>(n));
    d->vitesses.resize(static_cast<std::size_t>(n));
    d->memoire.resize(static_cast<std::size_t>(memoire));
    const char* p = ligne;
    for (long k = 0; k < champs; ++k)
    {
        const char* fin = p + std::strcspn(p, ",");
        if (*fin == '\0' && k + 1 < champs)
        {
            *raison = raisonDe(traduit("its row at t = %s s has %ld fields for %ld columns"),
                               enTexte(d->temps).c_str(), k + 1, champs);
            return false;
        }
        const bool utile = k == 0 || k <= 2L * n || k >= 1 + 2L * n + 4;
        double v = 0.0;
        if (utile && !litNombre(p, fin, &v))
        {
            *raison = raisonDe(traduit("'%s' in its row is not a number"), texte(p, fin).c_str());
            return false;
        }
        if (k == 0)
            d->temps = v;
        else if (k <= n)
            d->angles[static_cast<std::size_t>(k - 1)] = v;
        else if (k <= 2L * n)
            d->vitesses[static_cast<std::size_t>(k - 1 - n)] = v;
        else if (k >= 1 + 2L * n + energies)
            d->memoire[static_cast<std::size_t>(k - (1 + 2L * n + energies))] = v;
        else if (k >= 1 + 2L * n + 4)
            (k == 1 + 2L * n + 4 ? d->dissipee : d->travail) = v;
        p = *fin == ',' ? fin + 1 : fin;
        if (k + 1 == champs && *fin != '\0')
        {
            *raison = raisonDe(traduit("its row at t = %s s has more than %ld fields"), enTexte(d->temps).c_str(),
                               champs);
            return false;
        }
    }
    return true;
}

// The time of a row: its first field.
bool tempsRangee(const char* ligne, double* t)
{
    return litNombre(ligne, ligne + std::strcspn(ligne, ","), t);
}

bool litCsv(Fichier* f, bool aTemps, double temps, DepartFichier* d, std::string* raison)
{
    d->csv = true;
    if (!litParametres(f->ligne, d, raison))
        return false;
    long memoire = 0;
    if (!litLigne(f) || !litColonnes(f->ligne, d->masses, &memoire, d))
    {
        if (f->defaut != Defaut::Aucun)
        {
            *raison = raisonDefaut(*f);
            return false;
        }
        *raison = raisonDe(traduit("its second line is not the column names that fil --csv writes for %d masses"),
                           d->masses);
        return false;
    }
    bool trouvee = false;
    while (litLigne(f))
    {
        if (estVide(f->ligne))
            continue;
        double t = 0.0;
        if (!aTemps)
        {
            garde(f);
            trouvee = true;
        }
        else if (tempsRangee(f->ligne, &t) && std::fabs(t - temps) <= d->pas / 2)
        {
            garde(f);
            trouvee = true;
            break;
        }
    }
    if (f->defaut != Defaut::Aucun)
    {
        *raison = raisonDefaut(*f);
        return false;
    }
    if (!trouvee)
    {
        *raison = aTemps ? raisonDe(traduit("no row at t = %s s"), enTexte(temps).c_str()) : traduit("no rows");
        return false;
    }
    // fil --csv ends every row with its line end: a row without one was cut short (a run still
    // writing, a copy stopped half-way), and its last number may be cut too.
    if (!f->gardeeFinie)
    {
        *raison = raisonDe(traduit("its row on line %ld has no line end: it was cut short"), f->numeroGardee);
        return false;
    }
    return litRangee(f->gardee, memoire, d, raison);
}
} // namespace

bool litDepartFichier(const char* argument, int masses, DepartFichier* d, std::string* raison)
{
    *d = DepartFichier{};
    Fichier f;
    // A file whose name holds an '@' is taken whole; otherwise FILE@SECONDS.
    std::string chemin = argument;
    bool aTemps = false;
    double temps = 0.0;
    int fd = ouvre(argument, d);
    if (fd == -1 && errno == ENOENT)
    {
        separe(argument, &chemin, &aTemps, &temps);
        fd = aTemps ? ouvre(chemin.c_str(), d) : -1;
    }
    if (fd == -2)
    {
        *raison = traduit(
            "it is not a regular file (a FIFO, a device or a folder); --start reads regular files only");
        return false;
    }
    f.flux = fd >= 0 ? ::fdopen(fd, "r") : nullptr;
    if (f.flux == nullptr)
    {
        *raison = illisible();
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    if (!litLigne(&f))
    {
        *raison = f.defaut != Defaut::Aucun ? raisonDefaut(f) : traduit("it is empty");
        return false;
    }
    if (f.ligne[0] != '#' && aTemps)
    {
        *raison = traduit("a plain list has no rows to choose by their time");
        return false;
    }
    const bool lu = f.ligne[0] == '#' ? litCsv(&f, aTemps, temps, d, raison) : litListe(&f, masses, d, raison);
    if (lu && d->csv && masses > 0 && masses != d->masses)
    {
        *raison = raisonDe(traduit("a run of %d masses, not the %d of --masses"), d->masses, masses);
        return false;
    }
    return lu;
}
