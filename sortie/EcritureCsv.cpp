#include "EcritureCsv.h"

#include <cerrno>       // errno, EINTR
#include <charconv>     // std::to_chars
#include <cstdio>       // std::fprintf
#include <cstring>      // std::strerror, std::strlen, std::memcpy
#include <fcntl.h>      // open
#include <system_error> // std::errc
#include <unistd.h>     // write, close

namespace
{
constexpr int tailleTampon = 1 << 16; // bytes gathered before one write to the output
constexpr int placeNombre = 32;       // bytes that any double and its separator fit in (at most 25)

char tampon[tailleTampon]; // what is not written yet
int remplissage = 0;       // bytes of tampon in use
int descripteur = -1;      // the output, -1 when none is open
const char* nomSortie = "";  // for the messages: the path, or "-"
int nbColonnesMasses = 0;    // N, fixed by the header
bool enEchec = false;        // a write failed: nothing more is written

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

// ",prefixe1,prefixe2,...,prefixeN": the names of one column per rod, counted from 1.
int ajouteNomsColonnes(const char* prefixe, int n)
{
    for (long i = 1; i <= n; ++i)
        if (ajouteTexte(",") != 0 || ajouteTexte(prefixe) != 0 || ajouteEntier(i) != 0)
            return -1;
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
    nomSortie = chemin;
    remplissage = 0;
    nbColonnesMasses = 0;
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
    if (verifieOuverte() != 0)
        return -1;
    if (d->nbMasses < 1)
    {
        std::fprintf(stderr, "Ecriture CSV: %d masses, il en faut au moins une\n", d->nbMasses);
        return -1;
    }
    nbColonnesMasses = d->nbMasses;
    const int n = d->nbMasses;
    if (ajouteTexte("# masses=") != 0 || ajouteEntier(n) != 0 || ajouteTexte(" integrator=") != 0 ||
        ajouteTexte(d->integrateur) != 0 || ajouteTexte(" accelerations=") != 0 ||
        ajouteTexte(d->accelerations) != 0 || ajouteParametre("step_s", &d->pas, 1) != 0 ||
        ajouteParametre("slowdown", &d->ralenti, 1) != 0 || ajouteParametre("threshold_rad_s", &d->seuil, 1) != 0 ||
        ajouteParametre("gravity_s-2", &d->gravite, 1) != 0 ||
        ajouteParametre("theta0_rad", d->anglesInitiaux, n) != 0 ||
        ajouteParametre("omega0_rad_s", d->vitessesInitiales, n) != 0 || ajouteTexte(" rows_every=") != 0 ||
        ajouteEntier(d->intervalleLignes) != 0 || ajouteTexte("\nt") != 0 || ajouteNomsColonnes("theta_", n) != 0 ||
        ajouteNomsColonnes("omega_", n) != 0 || ajouteTexte(",kinetic,potential,total,relative_change\n") != 0)
        return -1;
    return 0;
}

int ecritLigneCsv(double temps, const double* angles, const double* vitesses, double cinetique,
                  double potentielle, double totale, double ecartRelatif)
{
    if (verifieOuverte() != 0)
        return -1;
    if (nbColonnesMasses < 1)
    {
        std::fprintf(stderr, "Ecriture CSV: une ligne avant l'entete\n");
        return -1;
    }
    if (ajouteNombre('\0', temps) != 0)
        return -1;
    for (int i = 0; i < nbColonnesMasses; ++i)
        if (ajouteNombre(',', angles[i]) != 0)
            return -1;
    for (int i = 0; i < nbColonnesMasses; ++i)
        if (ajouteNombre(',', vitesses[i]) != 0)
            return -1;
    if (ajouteNombre(',', cinetique) != 0 || ajouteNombre(',', potentielle) != 0 ||
        ajouteNombre(',', totale) != 0 || ajouteNombre(',', ecartRelatif) != 0 || ajouteTexte("\n") != 0)
        return -1;
    return 0;
}

int fermeCsv()
{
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
