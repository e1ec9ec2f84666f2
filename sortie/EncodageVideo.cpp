#include "EncodageVideo.h"

#include "Interruption.h" // signalRecu
#include "TexteVisible.h" // texteVisible: the file's name and ffmpeg's reason on one line
#include "Traduction.h"   // traduit

#include <cerrno>     // errno, EINTR, ENOENT
#include <climits>    // PATH_MAX, NAME_MAX
#include <csignal>    // std::signal, SIGPIPE, SIGKILL
#include <cstdio>     // std::fprintf, std::snprintf
#include <cstdlib>    // realpath, mkostemps, std::strtol
#include <cstring>    // std::strerror, std::strrchr, std::strcmp, std::strlen
#include <fcntl.h>    // open, O_CLOEXEC
#include <initializer_list> // the loops over a few signals and names
#include <string>     // the target's name in the messages
#include <spawn.h>    // posix_spawnp: the encoder runs without a shell
#include <strings.h>  // strcasecmp
#include <sys/mman.h> // memfd_create: ffmpeg's error stream, read back after it ends
#include <sys/stat.h> // stat, lstat, fchmod, umask
#include <sys/wait.h> // waitpid
#include <unistd.h>   // pipe2, write, close, unlink, rename, fsync, pread

extern char** environ; // passed on to the encoder

namespace
{
// One output format: the file extension, and the ffmpeg arguments placed before the file name.
struct Format
{
    const char* extension;
    const char* arguments[12];
    bool deuxPasses; // GIF: the frames to a lossless file with the palette gathered, then the GIF
};

// The frames arrive as they are drawn; the codec settings favour a faithful picture of a thin wire.
const Format formats[] = {
    {".mp4", {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-f", "mp4"}, false},
    {".gif", {}, true},
    {".mkv", {"-c:v", "ffv1", "-f", "matroska"}, false},
};

constexpr int tailleChemin = PATH_MAX + 32; // a target's path and a temporary name's additions
constexpr int tailleRaison = 512;           // bytes of ffmpeg's last line kept for the message

const Format* format = nullptr;  // the file's format, while a video is made
std::string nomFichier;          // the target as given, for the messages (texteVisible)
char cible[PATH_MAX];            // the file to make, a link followed to its file
char temporaire[tailleChemin];   // what ffmpeg writes, renamed to cible at the end ("" when none)
char images[tailleChemin];       // GIF: the first pass's frames ("" when none)
char palette[tailleChemin];      // GIF: the first pass's palette ("" when none)
int descripteurTemporaire = -1;  // ours on temporaire, to flush it to the disk before the rename
pid_t encodeur = -1;             // the ffmpeg process, -1 when none runs
int tuyau = -1;                  // our end of its standard input
int journal = -1;                // its standard error stream, in memory
int largeurImage = 0;            // pixels
int hauteurImage = 0;            // pixels
int cadence = 25;                // frames per second
long imagesEnvoyees = 0;         // frames sent to the encoder
bool enEchec = false;            // a frame could not be sent: nothing more is sent
bool encodeurParti = false;      // that was because the encoder no longer read its input

const Format* formatDuFichier(const char* chemin)
{
    const char* point = std::strrchr(chemin, '.');
    if (point != nullptr)
        for (const Format& f : formats)
            if (strcasecmp(point, f.extension) == 0)
                return &f;
    return nullptr;
}

// ffmpeg's name for the byte order of the surface's pixels.
const char* formatPixels(const SDL_PixelFormat* f)
{
    if (f->BytesPerPixel != 4)
        return nullptr;
    if (f->Rmask == 0x00ff0000 && f->Gmask == 0x0000ff00 && f->Bmask == 0x000000ff)
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? "bgr0" : "0rgb";
    if (f->Rmask == 0x000000ff && f->Gmask == 0x0000ff00 && f->Bmask == 0x00ff0000)
        return SDL_BYTEORDER == SDL_LIL_ENDIAN ? "rgb0" : "0bgr";
    return nullptr;
}

void retire(char* chemin)
{
    if (chemin[0] != '\0')
        ::unlink(chemin);
    chemin[0] = '\0';
}

// Every temporary file gone, the descriptors closed.
void nettoie()
{
    if (descripteurTemporaire >= 0)
        ::close(descripteurTemporaire);
    descripteurTemporaire = -1;
    retire(temporaire);
    retire(images);
    retire(palette);
    if (journal >= 0)
        ::close(journal);
    journal = -1;
    format = nullptr;
}

// The file to make: the path itself, or the file its link leads to, so that the rename replaces
// that file and not the link. Refuses what is not a regular file: a FIFO, a device, a folder (a
// video is never streamed, and a FIFO opened to be looked at would hand its reader nothing).
bool trouveCible(const char* chemin)
{
    struct stat etat;
    const bool existe = ::stat(chemin, &etat) == 0;
    struct stat lien;
    const bool lienSeul = !existe && ::lstat(chemin, &lien) == 0;
    if ((existe && !S_ISREG(etat.st_mode)) || lienSeul)
    {
        std::fprintf(stderr, traduit("fil: %s is not a regular file; a video is written to a regular file only.\n"),
                     nomFichier.c_str());
        return false;
    }
    char reel[PATH_MAX];
    const char* choisi = existe && ::realpath(chemin, reel) != nullptr ? reel : chemin;
    if (std::snprintf(cible, sizeof cible, "%s", choisi) >= static_cast<int>(sizeof cible))
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nomFichier.c_str(),
                     std::strerror(ENAMETOOLONG));
        return false;
    }
    return true;
}

// The name <cible>.XXXXXX<suffixe> in `nom`, the target's own name cut short when the whole would
// pass the longest name a folder takes (NAME_MAX, 255 bytes on Linux's file systems): a target
// of any accepted name has its temporary files beside it.
void nommeTemporaire(const char* suffixe, char* nom)
{
    const char* barre = std::strrchr(cible, '/');
    const std::size_t dossier = barre != nullptr ? static_cast<std::size_t>(barre + 1 - cible) : 0;
    const std::size_t base = std::strlen(cible) - dossier;
    const std::size_t ajout = std::strlen(".XXXXXX") + std::strlen(suffixe);
    const std::size_t garde = base + ajout > NAME_MAX ? NAME_MAX - ajout : base;
    std::snprintf(nom, tailleChemin, "%.*s.XXXXXX%s", static_cast<int>(dossier + garde), cible, suffixe);
}

// A new file <cible>.XXXXXX<suffixe> (nommeTemporaire) with the mode a plain creation would give
// it; its name in `nom`. The descriptor, or -1 after the message.
int creeTemporaire(const char* suffixe, char* nom)
{
    nommeTemporaire(suffixe, nom);
    const int fd = ::mkostemps(nom, static_cast<int>(std::strlen(suffixe)), O_CLOEXEC);
    if (fd < 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nomFichier.c_str(), std::strerror(errno));
        nom[0] = '\0';
        return -1;
    }
    const mode_t masque = ::umask(0);
    ::umask(masque);
    ::fchmod(fd, 0666 & ~masque);
    return fd;
}

// Starts a program of ffmpeg's package with the given arguments, its standard input `entree`
// (-1: nothing), its standard output `sortie` (-1: nothing), its error stream into `journal`. In a
// process group of its own: Ctrl+C on the terminal reaches fil, which decides, and not the
// encoder in the middle of a frame. The pid, or -1 with errno's cause (ENOENT: not installed).
pid_t lanceProgramme(const char* const* arguments, int entree, int sortie)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (entree >= 0)
        posix_spawn_file_actions_adddup2(&actions, entree, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (sortie >= 0)
        posix_spawn_file_actions_adddup2(&actions, sortie, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, journal, STDERR_FILENO);
    posix_spawnattr_t attributs;
    posix_spawnattr_init(&attributs);
    sigset_t defaut;
    sigset_t aucun;
    sigemptyset(&defaut);
    sigemptyset(&aucun);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaut, s);
    posix_spawnattr_setsigdefault(&attributs, &defaut);
    posix_spawnattr_setsigmask(&attributs, &aucun);
    posix_spawnattr_setpgroup(&attributs, 0);
    posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int erreur = posix_spawnp(&pid, arguments[0], &actions, &attributs, const_cast<char* const*>(arguments),
                                    environ);
    posix_spawnattr_destroy(&attributs);
    posix_spawn_file_actions_destroy(&actions);
    if (erreur != 0)
    {
        errno = erreur;
        return -1;
    }
    return pid;
}

// Waits for the program's end: 0 and its wait status, or -1 when a signal of Interruption.h came
// meanwhile (the program is then killed and reaped).
int attendsProgramme(pid_t pid, int* statut)
{
    for (;;)
    {
        if (::waitpid(pid, statut, 0) == pid)
            return 0;
        if (errno != EINTR)
        {
            *statut = 0;
            return 0;
        }
        if (signalRecu() != 0)
        {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, statut, 0) < 0 && errno == EINTR)
            {
            }
            return -1;
        }
    }
}

// The journal emptied, for the next program.
void videJournal()
{
    if (::ftruncate(journal, 0) == 0)
        ::lseek(journal, 0, SEEK_SET);
}

// The last non-empty line ffmpeg wrote on its error stream, or "" when it wrote nothing.
void litRaison(char* raison)
{
    raison[0] = '\0';
    struct stat etat;
    if (::fstat(journal, &etat) != 0 || etat.st_size == 0)
        return;
    const off_t debut = etat.st_size > tailleRaison - 1 ? etat.st_size - (tailleRaison - 1) : 0;
    const ssize_t lus = ::pread(journal, raison, static_cast<std::size_t>(tailleRaison - 1), debut);
    if (lus <= 0)
        return;
    std::size_t fin = static_cast<std::size_t>(lus);
    while (fin > 0 && (raison[fin - 1] == '\n' || raison[fin - 1] == '\r' || raison[fin - 1] == ' '))
        --fin;
    raison[fin] = '\0';
    std::size_t ligne = fin;
    while (ligne > 0 && raison[ligne - 1] != '\n' && raison[ligne - 1] != '\r')
        --ligne;
    std::memmove(raison, raison + ligne, fin - ligne + 1);
}

// What a program of ffmpeg's that ended tells of its work: 0 when it ended with status 0 and
// said nothing (at -loglevel error, whatever it says is an error: a trailer it could not write
// on a full disk still ends with status 0); else -1 after the message, with its reason.
int verifieFin(const char* programme, int statut)
{
    char raison[tailleRaison];
    litRaison(raison);
    if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0 && raison[0] == '\0')
        return 0;
    if (raison[0] == '\0' && WIFEXITED(statut))
        std::snprintf(raison, sizeof raison, traduit("its exit status was %d"), WEXITSTATUS(statut));
    else if (raison[0] == '\0')
        std::snprintf(raison, sizeof raison, traduit("it was ended by signal %d"), WTERMSIG(statut));
    std::fprintf(stderr, traduit("fil: %s could not make %s: %s.\n"), programme, nomFichier.c_str(),
                 texteVisible(raison).c_str());
    return -1;
}

// Runs a program of ffmpeg's to its end. 0 when it did its work (verifieFin); -1 after the message,
// or without one on a signal.
int executeJusquAuBout(const char* const* arguments)
{
    videJournal();
    const pid_t pid = lanceProgramme(arguments, -1, -1);
    if (pid < 0)
    {
        std::fprintf(stderr, traduit("fil: cannot start %s (%s); install it (Debian package ffmpeg).\n"),
                     arguments[0], std::strerror(errno));
        return -1;
    }
    int statut = 0;
    if (attendsProgramme(pid, &statut) != 0)
        return -1;
    return verifieFin(arguments[0], statut);
}

// ffprobe's count of the video packets in the temporary file: one per frame in every format here.
// -1 when ffprobe is not installed, or could not read the file at all (-2 then, after nothing).
long comptePaquets()
{
    int extremites[2];
    if (::pipe2(extremites, O_CLOEXEC) != 0)
        return -1;
    char fichier[tailleChemin + 8];
    std::snprintf(fichier, sizeof fichier, "file:%s", temporaire);
    const char* arguments[] = {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                               "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", fichier, nullptr};
    videJournal();
    const pid_t pid = lanceProgramme(arguments, -1, extremites[1]);
    ::close(extremites[1]);
    char texte[64];
    std::size_t lus = 0;
    for (ssize_t n = 1; pid >= 0 && n != 0 && lus < sizeof texte - 1;)
    {
        n = ::read(extremites[0], texte + lus, sizeof texte - 1 - lus);
        if (n < 0 && errno != EINTR)
            break;
        lus += n > 0 ? static_cast<std::size_t>(n) : 0;
        if (n < 0 && signalRecu() != 0)
            break;
    }
    ::close(extremites[0]);
    texte[lus] = '\0';
    int statut = 0;
    if (pid < 0 || attendsProgramme(pid, &statut) != 0)
        return -1;
    char* fin = nullptr;
    const long paquets = std::strtol(texte, &fin, 10);
    if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0 || fin == texte)
        return -2;
    return paquets;
}

// The temporary file holds the video, checked; it takes the target's place. 0, or -1 after the
// message.
int remplaceCible()
{
    const long paquets = comptePaquets();
    if (signalRecu() != 0)
        return -1;
    if (paquets == -2 || (paquets >= 0 && paquets != imagesEnvoyees))
    {
        char raison[tailleRaison];
        litRaison(raison);
        if (paquets >= 0)
            std::fprintf(stderr, traduit("fil: ffmpeg could not make %s: the file it wrote holds %ld frames of %ld.\n"),
                         nomFichier.c_str(), paquets, imagesEnvoyees);
        else
            std::fprintf(stderr,
                         traduit("fil: ffmpeg could not make %s: ffprobe cannot read the file it wrote (%s).\n"),
                         nomFichier.c_str(), texteVisible(raison).c_str());
        return -1;
    }
    if (::fsync(descripteurTemporaire) != 0 || ::rename(temporaire, cible) != 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nomFichier.c_str(), std::strerror(errno));
        return -1;
    }
    temporaire[0] = '\0';
    return 0;
}

// The GIF's second pass: the frames of the first, in the palette of the first.
int faitGif()
{
    char entreeImages[tailleChemin + 8], entreePalette[tailleChemin + 8], sortie[tailleChemin + 8];
    std::snprintf(entreeImages, sizeof entreeImages, "file:%s", images);
    std::snprintf(entreePalette, sizeof entreePalette, "file:%s", palette);
    std::snprintf(sortie, sizeof sortie, "file:%s", temporaire);
    // A palette of the frames' own colours, without dithering: the few colours of the picture stay exact.
    const char* arguments[] = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                               entreeImages, "-i", entreePalette, "-filter_complex",
                               "[0:v][1:v]paletteuse=dither=none", "-f", "gif", sortie, nullptr};
    return executeJusquAuBout(arguments);
}

// The arguments of the encoder that takes the frames: into the file itself, or for a GIF into the
// first pass's lossless file while the palette is gathered (palettegen keeps a histogram, not the
// frames). `textes` holds the texts the arguments point to.
struct Textes
{
    char taille[32];
    char cadence[16];
    char sortie[tailleChemin + 8];
    char images[tailleChemin + 8];
    char palette[tailleChemin + 8];
};

void prepareArguments(const char** arguments, Textes* t)
{
    std::snprintf(t->taille, sizeof t->taille, "%dx%d", largeurImage, hauteurImage);
    std::snprintf(t->cadence, sizeof t->cadence, "%d", cadence);
    const char* debut[] = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                           "-pix_fmt", "bgr0", "-s", t->taille, "-r", t->cadence, "-i", "pipe:0"};
    int n = 0;
    for (const char* a : debut)
        arguments[n++] = a;
    // "file:": the path is only ever a file name, never an option or another protocol.
    if (format->deuxPasses)
    {
        std::snprintf(t->images, sizeof t->images, "file:%s", images);
        std::snprintf(t->palette, sizeof t->palette, "file:%s", palette);
        const char* gif[] = {"-map", "0:v", "-c:v", "ffv1", "-f", "matroska", t->images, "-map", "0:v", "-filter:v",
                             "palettegen=reserve_transparent=0", "-c:v", "png", "-update", "1", "-f", "image2",
                             t->palette};
        for (const char* a : gif)
            arguments[n++] = a;
    }
    else
    {
        for (const char* a : format->arguments)
            if (a != nullptr)
                arguments[n++] = a;
        std::snprintf(t->sortie, sizeof t->sortie, "file:%s", temporaire);
        arguments[n++] = t->sortie;
    }
    arguments[n] = nullptr;
}

// The temporary files beside the target: the video's, and for a GIF the first pass's two.
int creeTemporaires()
{
    descripteurTemporaire = creeTemporaire(".part", temporaire);
    if (descripteurTemporaire < 0)
        return -1;
    if (!format->deuxPasses)
        return 0;
    for (char* nom : {images, palette})
    {
        const int fd = creeTemporaire(nom == images ? ".images.part" : ".palette.part", nom);
        if (fd < 0)
            return -1;
        ::close(fd);
    }
    return 0;
}

int lanceEncodeur()
{
    int extremites[2];
    if (::pipe2(extremites, O_CLOEXEC) != 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), nomFichier.c_str(), std::strerror(errno));
        return -1;
    }
    const char* arguments[48];
    Textes textes;
    prepareArguments(arguments, &textes);
    videJournal();
    encodeur = lanceProgramme(arguments, extremites[0], -1);
    const int erreur = errno;
    ::close(extremites[0]);
    if (encodeur < 0)
    {
        ::close(extremites[1]);
        std::fprintf(stderr, traduit("fil: cannot start %s (%s); install it (Debian package ffmpeg).\n"), "ffmpeg",
                     std::strerror(erreur));
        return -1;
    }
    tuyau = extremites[1];
    return 0;
}

// Sends the bytes; -1 when the encoder takes no more (it ended: fermeVideo tells why), or when a
// signal came while it took nothing.
int envoie(const void* donnees, size_t taille)
{
    const char* p = static_cast<const char*>(donnees);
    while (taille > 0)
    {
        const ssize_t ecrit = ::write(tuyau, p, taille);
        if (ecrit < 0 && errno == EINTR && signalRecu() == 0)
            continue;
        if (ecrit <= 0)
        {
            enEchec = true;
            encodeurParti = ecrit == 0 || errno == EPIPE;
            return -1;
        }
        p += ecrit;
        taille -= static_cast<size_t>(ecrit);
    }
    return 0;
}

// Closes the encoder's input and waits for its end: 0 when it did its work.
int termineEncodeur()
{
    ::close(tuyau);
    tuyau = -1;
    int statut = 0;
    const int attente = attendsProgramme(encodeur, &statut);
    encodeur = -1;
    if (attente != 0)
        return -1;
    return verifieFin("ffmpeg", statut);
}
} // namespace

bool estFormatVideo(const char* chemin)
{
    return formatDuFichier(chemin) != nullptr;
}

int ouvreVideo(const char* chemin, int largeur, int hauteur, int imagesParSeconde)
{
    nomFichier = texteVisible(chemin);
    enEchec = false;
    encodeurParti = false;
    imagesEnvoyees = 0;
    largeurImage = largeur;
    hauteurImage = hauteur;
    cadence = imagesParSeconde;
    temporaire[0] = images[0] = palette[0] = '\0';
    format = formatDuFichier(chemin);
    if (format == nullptr)
    {
        std::fprintf(stderr, traduit("fil: %s: unknown video format; the name ends in .mp4, .gif or .mkv.\n"),
                     nomFichier.c_str());
        return -1;
    }
    journal = ::memfd_create("ffmpeg", MFD_CLOEXEC);
    if (journal < 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), chemin, std::strerror(errno));
        nettoie();
        return -1;
    }
    // A dead encoder must show as a failed write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    if (!trouveCible(chemin) || creeTemporaires() != 0 || lanceEncodeur() != 0)
    {
        nettoie();
        return -1;
    }
    return 0;
}

int ajouteImageVideo(SDL_Surface* surface)
{
    if (enEchec || tuyau < 0)
        return -1;
    const char* pixels = formatPixels(surface->format);
    if (surface->w != largeurImage || surface->h != hauteurImage || pixels == nullptr ||
        std::strcmp(pixels, "bgr0") != 0)
    {
        std::fprintf(stderr, traduit("fil: a frame of %dx%d at %d bits for a video of %dx%d at 32 bits.\n"), surface->w,
                     surface->h, surface->format->BitsPerPixel, largeurImage, hauteurImage);
        enEchec = true;
        return -1;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return -1;
    int resultat = 0;
    const size_t ligne = static_cast<size_t>(largeurImage) * 4;
    const char* debut = static_cast<const char*>(surface->pixels);
    if (surface->pitch == static_cast<Uint16>(ligne))
        resultat = envoie(debut, ligne * static_cast<size_t>(hauteurImage));
    else
        for (int y = 0; y < hauteurImage && resultat == 0; ++y)
            resultat = envoie(debut + static_cast<size_t>(y) * surface->pitch, ligne);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (resultat == 0)
        ++imagesEnvoyees;
    return resultat;
}

int fermeVideo()
{
    if (encodeur < 0)
    {
        nettoie();
        return -1;
    }
    const bool enEchecAvant = enEchec;
    int resultat = termineEncodeur();
    // A frame refused before the encoder took it: the encoder ended well, the video lacks frames.
    // An encoder that stopped reading its input yet ended with status 0 and not a word (a
    // program of that name that is not ffmpeg, a broken build of it) gets its line here.
    if (resultat == 0 && enEchecAvant)
    {
        if (encodeurParti)
            std::fprintf(stderr,
                         traduit("fil: ffmpeg could not make %s: it ended with status 0 but stopped reading after "
                                 "%ld frames.\n"),
                         nomFichier.c_str(), imagesEnvoyees);
        resultat = -1;
    }
    if (resultat == 0 && format->deuxPasses)
        resultat = faitGif();
    if (resultat == 0)
        resultat = remplaceCible();
    nettoie();
    return resultat;
}

void abandonneVideo()
{
    if (tuyau >= 0)
        ::close(tuyau);
    tuyau = -1;
    if (encodeur >= 0)
    {
        ::kill(encodeur, SIGKILL);
        int statut = 0;
        while (::waitpid(encodeur, &statut, 0) < 0 && errno == EINTR)
        {
        }
    }
    encodeur = -1;
    nettoie();
}
