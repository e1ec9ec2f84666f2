// The map's files: the .npy of the finished map, and the resume file of tiles.

#include "CarteFichiers.h"

#include <cerrno>   // errno
#include <cstdint>  // std::uint32_t, std::uint64_t
#include <cstdio>   // std::snprintf, std::rename
#include <cstring>  // std::memcpy, std::memcmp
#include <fcntl.h>  // open
#include <unistd.h> // read, write, fdatasync, ftruncate, lseek, close, unlink
#include <vector>   // the header lines and the npy's buffer, at set-up and at the end

namespace
{
constexpr const char* enteteReprise = "fil_carte resume file 1";
constexpr char marqueEnregistrement[4] = {'T', 'U', 'I', 'L'};
constexpr std::size_t longueurLigneMax = 1 << 20; // bytes: a description of 5000 rods fits
constexpr int pixelsTuileMax = coteTuile * coteTuile;
// bytes of a record: mark, tile, count, the pixels, the checksum
constexpr std::size_t tailleEnregistrementMax = 4 + 4 + 4 + 8 * pixelsTuileMax + 8;

// Writes all of n bytes, resuming after a partial write or a signal. 0, or -1 with errno set.
int ecritTout(int fd, const void* donnees, std::size_t n)
{
    const char* p = static_cast<const char*>(donnees);
    while (n > 0)
    {
        const ssize_t ecrits = ::write(fd, p, n);
        if (ecrits < 0 && errno == EINTR)
            continue;
        if (ecrits <= 0)
            return -1;
        p += ecrits;
        n -= static_cast<std::size_t>(ecrits);
    }
    return 0;
}

// Reads up to n bytes; the count read (short at the end of the file), or -1 with errno set.
long litTout(int fd, void* donnees, std::size_t n)
{
    char* p = static_cast<char*>(donnees);
    std::size_t lus = 0;
    while (lus < n)
    {
        const ssize_t r = ::read(fd, p + lus, n - lus);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        lus += static_cast<std::size_t>(r);
    }
    return static_cast<long>(lus);
}

// Little-endian fields, whatever the machine's order.
void poseEntier32(unsigned char* p, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<unsigned char>(v >> (8 * k));
}

void poseEntier64(unsigned char* p, std::uint64_t v)
{
    for (int k = 0; k < 8; ++k)
        p[k] = static_cast<unsigned char>(v >> (8 * k));
}

std::uint32_t litEntier32(const unsigned char* p)
{
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | p[k];
    return v;
}

std::uint64_t litEntier64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int k = 7; k >= 0; --k)
        v = (v << 8) | p[k];
    return v;
}

void poseReel(unsigned char* p, double x)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    poseEntier64(p, bits);
}

double litReel(const unsigned char* p)
{
    const std::uint64_t bits = litEntier64(p);
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// FNV-1a, 64 bits (Fowler, Noll and Vo): enough to tell a record cut short or damaged.
std::uint64_t empreinte(const unsigned char* p, std::size_t n)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t k = 0; k < n; ++k)
        h = (h ^ p[k]) * 1099511628211ull;
    return h;
}

// One line, without its '\n'. False at the end of the file or past longueurLigneMax.
bool litLigne(int fd, std::string* ligne)
{
    ligne->clear();
    char c = 0;
    while (ligne->size() < longueurLigneMax)
    {
        const long r = litTout(fd, &c, 1);
        if (r != 1)
            return false;
        if (c == '\n')
            return true;
        ligne->push_back(c);
    }
    return false;
}

// The next record, placed in the map. False at the end of the file or at a record that is cut
// short, damaged, or not of this map's tiles.
bool litEnregistrement(int fd, const ParametresCarte* p, double* carte, unsigned char* faites)
{
    unsigned char octets[tailleEnregistrementMax];
    if (litTout(fd, octets, 12) != 12 || std::memcmp(octets, marqueEnregistrement, 4) != 0)
        return false;
    const std::uint32_t indice = litEntier32(octets + 4);
    const std::uint32_t pixels = litEntier32(octets + 8);
    if (indice >= static_cast<std::uint32_t>(nombreTuiles(p)))
        return false;
    const Tuile t = decoupeTuile(p, static_cast<int>(indice));
    if (pixels != static_cast<std::uint32_t>(t.largeur * t.hauteur))
        return false;
    const std::size_t reste = 8 * static_cast<std::size_t>(pixels) + 8;
    if (litTout(fd, octets + 12, reste) != static_cast<long>(reste))
        return false;
    const std::size_t avantEmpreinte = 12 + 8 * static_cast<std::size_t>(pixels);
    if (litEntier64(octets + avantEmpreinte) != empreinte(octets, avantEmpreinte))
        return false;
    double valeurs[pixelsTuileMax];
    for (std::uint32_t k = 0; k < pixels; ++k)
        valeurs[k] = litReel(octets + 12 + 8 * k);
    placeTuile(p, static_cast<int>(indice), valeurs, carte);
    faites[indice] = 1;
    return true;
}

// Key and value pairs of a description, in order.
std::vector<std::pair<std::string, std::string>> decoupeDescription(const std::string& texte)
{
    std::vector<std::pair<std::string, std::string>> paires;
    std::size_t debut = 0;
    while (debut < texte.size())
    {
        std::size_t fin = texte.find(' ', debut);
        if (fin == std::string::npos)
            fin = texte.size();
        const std::string element = texte.substr(debut, fin - debut);
        const std::size_t egal = element.find('=');
        if (!element.empty())
            paires.emplace_back(element.substr(0, egal),
                                egal == std::string::npos ? std::string() : element.substr(egal + 1));
        debut = fin + 1;
    }
    return paires;
}

// Gives up writing the map: the partial file goes, errno stays that of the failure. -1.
int abandonne(const std::string& provisoire, int fd)
{
    const int cause = errno;
    if (fd >= 0)
        ::close(fd);
    ::unlink(provisoire.c_str());
    errno = cause;
    return -1;
}

IssueReprise creeReprise(Reprise* r, const std::string& description)
{
    const std::string entete = std::string(enteteReprise) + "\n" + description + "\n";
    if (ecritTout(r->fd, entete.data(), entete.size()) != 0 || ::fdatasync(r->fd) != 0)
        return IssueReprise::Erreur;
    return IssueReprise::Nouvelle;
}
} // namespace

int ecritNpy(const char* chemin, const double* carte, int largeur, int hauteur)
{
    // The header: magic, version 1.0, the length of the dictionary, the dictionary padded with
    // blanks and ended by '\n' so that the data starts at a multiple of 64 bytes (NumPy's
    // numpy.lib.format, "Format Version 1.0").
    char dictionnaire[128];
    const int n =
        std::snprintf(dictionnaire, sizeof dictionnaire,
                      "{'descr': '<f8', 'fortran_order': False, 'shape': (%d, %d), }", hauteur, largeur);
    std::string entete("\x93NUMPY\x01\x00", 8);
    std::size_t longueur = static_cast<std::size_t>(n) + 1;
    while ((10 + longueur) % 64 != 0)
        ++longueur;
    entete.push_back(static_cast<char>(longueur & 0xff));
    entete.push_back(static_cast<char>(longueur >> 8));
    entete.append(dictionnaire, static_cast<std::size_t>(n));
    entete.append(longueur - static_cast<std::size_t>(n) - 1, ' ');
    entete.push_back('\n');

    // A new file of our own: whatever was left at the name (a file of a killed run, a link, a
    // FIFO) goes first, and O_EXCL makes sure that nothing is written through what came back.
    const std::string provisoire = std::string(chemin) + ".tmp";
    ::unlink(provisoire.c_str());
    const int fd = ::open(provisoire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (ecritTout(fd, entete.data(), entete.size()) != 0)
        return abandonne(provisoire, fd);
    const std::size_t total = static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur);
    std::vector<unsigned char> tampon(8 * 8192);
    for (std::size_t debut = 0; debut < total; debut += 8192)
    {
        const std::size_t nombre = total - debut < 8192 ? total - debut : 8192;
        for (std::size_t k = 0; k < nombre; ++k)
            poseReel(&tampon[8 * k], carte[debut + k]);
        if (ecritTout(fd, tampon.data(), 8 * nombre) != 0)
            return abandonne(provisoire, fd);
    }
    if (::fsync(fd) != 0)
        return abandonne(provisoire, fd);
    if (::close(fd) != 0 || std::rename(provisoire.c_str(), chemin) != 0)
        return abandonne(provisoire, -1);
    return 0;
}

IssueReprise ouvreReprise(Reprise* r, const char* sortie, const std::string& description,
                          const ParametresCarte* p, double* carte, unsigned char* faites, std::string* raison)
{
    r->chemin = std::string(sortie) + suffixeReprise;
    r->fd = ::open(r->chemin.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (r->fd < 0)
        return IssueReprise::Erreur;
    const off_t taille = ::lseek(r->fd, 0, SEEK_END);
    if (taille < 0 || ::lseek(r->fd, 0, SEEK_SET) != 0)
        return IssueReprise::Erreur;
    if (taille == 0)
        return creeReprise(r, description);
    std::string format, sienne;
    if (!litLigne(r->fd, &format) || format != enteteReprise || !litLigne(r->fd, &sienne))
    {
        *raison = "it is not a resume file of fil_carte";
        return IssueReprise::Autre;
    }
    if (sienne != description)
    {
        *raison = differenceDescriptions(description, sienne);
        return IssueReprise::Autre;
    }
    off_t fin = ::lseek(r->fd, 0, SEEK_CUR);
    while (litEnregistrement(r->fd, p, carte, faites))
        fin = ::lseek(r->fd, 0, SEEK_CUR);
    // What follows the last whole record is a record cut short by the kill: the next ones go in
    // its place.
    if (fin < 0 || ::ftruncate(r->fd, fin) != 0 || ::lseek(r->fd, fin, SEEK_SET) != fin)
        return IssueReprise::Erreur;
    return IssueReprise::Reprise;
}

int ajouteTuile(Reprise* r, int indice, const double* valeurs, int pixels)
{
    unsigned char octets[tailleEnregistrementMax];
    std::memcpy(octets, marqueEnregistrement, 4);
    poseEntier32(octets + 4, static_cast<std::uint32_t>(indice));
    poseEntier32(octets + 8, static_cast<std::uint32_t>(pixels));
    for (int k = 0; k < pixels; ++k)
        poseReel(octets + 12 + 8 * k, valeurs[k]);
    const std::size_t avantEmpreinte = 12 + 8 * static_cast<std::size_t>(pixels);
    poseEntier64(octets + avantEmpreinte, empreinte(octets, avantEmpreinte));
    // One write, then to the disk: a kill leaves either the whole record or a tail that fails its
    // checksum; a power cut, the records that reached the disk.
    if (ecritTout(r->fd, octets, avantEmpreinte + 8) != 0)
        return -1;
    return ::fdatasync(r->fd);
}

int fermeReprise(Reprise* r, bool supprime)
{
    if (r->fd >= 0)
        ::close(r->fd);
    r->fd = -1;
    if (supprime && ::unlink(r->chemin.c_str()) != 0)
        return -1;
    return 0;
}

std::string differenceDescriptions(const std::string& ici, const std::string& la)
{
    const auto a = decoupeDescription(ici);
    const auto b = decoupeDescription(la);
    for (const auto& [cle, valeur] : a)
    {
        std::string autre = "(none)";
        for (const auto& [cleB, valeurB] : b)
            if (cleB == cle)
                autre = valeurB;
        if (autre != valeur)
            return cle + "=" + autre + " there, " + cle + "=" + valeur + " here";
    }
    for (const auto& [cleB, valeurB] : b)
    {
        bool trouvee = false;
        for (const auto& [cle, valeur] : a)
            trouvee = trouvee || cle == cleB;
        if (!trouvee)
            return cleB + "=" + valeurB + " there, none here";
    }
    return std::string();
}
