// fil's --start: a run written by fil --csv, or a plain list of numbers (DepartFichier.h).

#include "DepartFichier.h"

#include "Chaine.h"     // massesMax
#include "Traduction.h" // traduit

#include <cerrno>           // errno
#include <cstdarg>          // va_list
#include <cmath>            // std::isfinite, std::fabs, std::floor
#include <cstdio>           // std::FILE, std::fopen, getline, std::snprintf
#include <cstdlib>          // std::strtod, std::free
#include <cstring>          // std::strerror, std::strspn, std::strcspn, std::strrchr, std::strncmp, std::memchr
#include <initializer_list> // the memory's column names

namespace
{
constexpr double degre = 3.14159265358979323846 / 180.0; // rad, as --angles converts degrees
constexpr const char* separateursListe = " \t\r\n,";

// A file read line by line, with two buffers so that the last row read stays at hand while the
// next is read.
struct Fichier
{
    std::FILE* flux = nullptr;
    char* ligne = nullptr;   // the line just read, without its end
    std::size_t capacite = 0;
    char* gardee = nullptr;  // a line kept aside (garde)
    std::size_t capaciteGardee = 0;
    long numero = 0;         // of the line just read, from 1

    ~Fichier()
    {
        std::free(ligne);
        std::free(gardee);
        if (flux != nullptr)
            std::fclose(flux);
    }
};

// The next line: false at the end of the file (or when it cannot be read further).
bool litLigne(Fichier* f)
{
    const ssize_t lu = ::getline(&f->ligne, &f->capacite, f->flux);
    if (lu < 0)
        return false;
    ++f->numero;
    ssize_t fin = lu;
    while (fin > 0 && (f->ligne[fin - 1] == '\n' || f->ligne[fin - 1] == '\r'))
        --fin;
    f->ligne[fin] = '\0';
    return true;
}

// Keeps the line just read aside (its buffer swapped, not copied: rows of long chains are long).
void garde(Fichier* f)
{
    char* t = f->gardee;
    f->gardee = f->ligne;
    f->ligne = t;
    const std::size_t c = f->capaciteGardee;
    f->capaciteGardee = f->capacite;
    f->capacite = c;
}

bool estVide(const char* ligne)
{
    return ligne[std::strspn(ligne, separateursListe)] == '\0';
}

// The number that fills [debut, fin) exactly, finite.
bool litNombre(const char* debut, const char* fin, double* valeur)
{
    if (debut == fin)
        return false;
    char* arret = nullptr;
    const double v = std::strtod(debut, &arret);
    if (arret != fin || !std::isfinite(v))
        return false;
    *valeur = v;
    return true;
}

std::string texte(const char* debut, const char* fin)
{
    constexpr std::size_t longueurMax = 40; // of a field quoted in a message
    const std::size_t n = static_cast<std::size_t>(fin - debut);
    return n <= longueurMax ? std::string(debut, n) : std::string(debut, longueurMax) + "...";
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

std::string enTexte(double v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%g", v);
    return t;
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
    } while (litLigne(f));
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
                *raison = raisonDe(traduit("a run of %s chains, where one chain's run is needed"), valeur.c_str());
                return false;
            }
            if (cle == "masses" && nombre && v >= 1 && v <= massesMax && v == std::floor(v))
                d->masses = static_cast<int>(v);
            else if (cle == "integrator")
                d->integrateur = valeur;
            else if (cle == "accelerations")
                d->accelerations = valeur;
            else if (cle == "step_s" && nombre)
                d->pas = v;
            else if (cle == "threshold_rad_s" && nombre)
                d->seuil = v;
            else if (cle == "gravity_s-2" && nombre)
                d->gravite = v;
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
// columns after them: 0, N (omega_prev_i) or 5 N (x_i, y_i, vx_i, vy_i, tension_i).
bool litColonnes(const char* ligne, int n, long* memoire)
{
    const char* p = ligne;
    if (*p++ != 't' || !suitNoms(&p, "theta_", n) || !suitNoms(&p, "omega_", n))
        return false;
    const char* energies = ",kinetic,potential,total,relative_change";
    if (std::strncmp(p, energies, std::strlen(energies)) != 0)
        return false;
    p += std::strlen(energies);
    *memoire = 0;
    if (*p == '\0')
        return true;
    const char* q = p;
    if (suitNoms(&q, "omega_prev_", n) && *q == '\0')
    {
        *memoire = n;
        return true;
    }
    for (const char* prefixe : {"x_", "y_", "vx_", "vy_", "tension_"})
        if (!suitNoms(&p, prefixe, n))
            return false;
    *memoire = 5L * n;
    return *p == '\0';
}

// The row kept aside: its fields into the start.
bool litRangee(const char* ligne, long memoire, DepartFichier* d, std::string* raison)
{
    const int n = d->masses;
    const long champs = 1 + 2L * n + 4 + memoire;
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
        else if (k >= 1 + 2L * n + 4)
            d->memoire[static_cast<std::size_t>(k - (1 + 2L * n + 4))] = v;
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
    if (!litLigne(f) || !litColonnes(f->ligne, d->masses, &memoire))
    {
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
    if (!trouvee)
    {
        *raison = aTemps ? raisonDe(traduit("no row at t = %s s"), enTexte(temps).c_str()) : traduit("no rows");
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
    f.flux = std::fopen(argument, "r");
    if (f.flux == nullptr)
    {
        separe(argument, &chemin, &aTemps, &temps);
        f.flux = aTemps ? std::fopen(chemin.c_str(), "r") : nullptr;
    }
    if (f.flux == nullptr)
    {
        *raison = illisible();
        return false;
    }
    errno = 0;
    if (!litLigne(&f))
    {
        *raison = std::ferror(f.flux) ? illisible() : traduit("it is empty");
        return false;
    }
    if (f.ligne[0] != '#' && aTemps)
    {
        *raison = traduit("a plain list has no rows to choose by their time");
        return false;
    }
    const bool lu = f.ligne[0] == '#' ? litCsv(&f, aTemps, temps, d, raison) : litListe(&f, masses, d, raison);
    if (lu && std::ferror(f.flux))
    {
        *raison = illisible();
        return false;
    }
    if (lu && d->csv && masses > 0 && masses != d->masses)
    {
        *raison = raisonDe(traduit("a run of %d masses, not the %d of --masses"), d->masses, masses);
        return false;
    }
    return lu;
}
