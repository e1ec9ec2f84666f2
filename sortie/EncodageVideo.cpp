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

// One output format: the file extension, and the ffmpeg arguments placed before the file name.
struct FormatVideo
{
    const char* extension;
    const char* arguments[12];
    bool deuxPasses; // GIF: the frames to a lossless file with the palette gathered, then the GIF
};

namespace
{
// The frames arrive as they are drawn; the codec settings favour a faithful picture of a thin wire.
const FormatVideo formats[] = {
    {".mp4",
     {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-f", "mp4"},
     false},
    {".gif", {}, true},
    {".mkv", {"-c:v", "ffv1", "-f", "matroska"}, false},
};

constexpr int tailleChemin = EncodeurVideo::tailleChemin;
constexpr int tailleRaison = 512; // bytes of ffmpeg's last line kept for the message

const FormatVideo* formatDuFichier(const char* chemin)
{
    const char* point = std::strrchr(chemin, '.');
    if (point != nullptr)
        for (const FormatVideo& f : formats)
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
void nettoie(EncodeurVideo* v)
{
    if (v->descripteurTemporaire >= 0)
        ::close(v->descripteurTemporaire);
    v->descripteurTemporaire = -1;
    retire(v->temporaire);
    retire(v->images);
    retire(v->palette);
    if (v->journal >= 0)
        ::close(v->journal);
    v->journal = -1;
    v->format = nullptr;
}

// The file to make: the path itself, or the file its link leads to, so that the rename replaces
// that file and not the link. Refuses what is not a regular file: a FIFO, a device, a folder (a
// video is never streamed, and a FIFO opened to be looked at would hand its reader nothing).
bool trouveCible(EncodeurVideo* v, const char* chemin)
{
    struct stat etat;
    const bool existe = ::stat(chemin, &etat) == 0;
    struct stat lien;
    const bool lienSeul = !existe && ::lstat(chemin, &lien) == 0;
    if ((existe && !S_ISREG(etat.st_mode)) || lienSeul)
    {
        std::fprintf(stderr,
                     traduit("fil: %s is not a regular file; a video is written to a regular file only.\n"),
                     v->nomFichier.c_str());
        return false;
    }
    char reel[PATH_MAX];
    const char* choisi = existe && ::realpath(chemin, reel) != nullptr ? reel : chemin;
    if (std::snprintf(v->cible, sizeof v->cible, "%s", choisi) >= static_cast<int>(sizeof v->cible))
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), v->nomFichier.c_str(),
                     std::strerror(ENAMETOOLONG));
        return false;
    }
    return true;
}

// The name <cible>.XXXXXX<suffixe> in `nom`, the target's own name cut short when the whole would
// pass the longest name a folder takes (NAME_MAX, 255 bytes on Linux's file systems): a target
// of any accepted name has its temporary files beside it.
void nommeTemporaire(const EncodeurVideo* v, const char* suffixe, char* nom)
{
    const char* barre = std::strrchr(v->cible, '/');
    const std::size_t dossier = barre != nullptr ? static_cast<std::size_t>(barre + 1 - v->cible) : 0;
    const std::size_t base = std::strlen(v->cible) - dossier;
    const std::size_t ajout = std::strlen(".XXXXXX") + std::strlen(suffixe);
    const std::size_t garde = base + ajout > NAME_MAX ? NAME_MAX - ajout : base;
    std::snprintf(nom, tailleChemin, "%.*s.XXXXXX%s", static_cast<int>(dossier + garde), v->cible, suffixe);
}

// A new file <cible>.XXXXXX<suffixe> (nommeTemporaire) with the mode a plain creation would give
// it; its name in `nom`. The descriptor, or -1 after the message.
int creeTemporaire(const EncodeurVideo* v, const char* suffixe, char* nom)
{
    nommeTemporaire(v, suffixe, nom);
    const int fd = ::mkostemps(nom, static_cast<int>(std::strlen(suffixe)), O_CLOEXEC);
    if (fd < 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), v->nomFichier.c_str(),
                     std::strerror(errno));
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
pid_t lanceProgramme(const EncodeurVideo* v, const char* const* arguments, int entree, int sortie)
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
    posix_spawn_file_actions_adddup2(&actions, v->journal, STDERR_FILENO);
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
void videJournal(const EncodeurVideo* v)
{
    if (::ftruncate(v->journal, 0) == 0)
        ::lseek(v->journal, 0, SEEK_SET);
}

// The last non-empty line ffmpeg wrote on its error stream, or "" when it wrote nothing.
void litRaison(const EncodeurVideo* v, char* raison)
{
    raison[0] = '\0';
    struct stat etat;
    if (::fstat(v->journal, &etat) != 0 || etat.st_size == 0)
        return;
    const off_t debut = etat.st_size > tailleRaison - 1 ? etat.st_size - (tailleRaison - 1) : 0;
    const ssize_t lus = ::pread(v->journal, raison, static_cast<std::size_t>(tailleRaison - 1), debut);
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
int verifieFin(const EncodeurVideo* v, const char* programme, int statut)
{
    char raison[tailleRaison];
    litRaison(v, raison);
    if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0 && raison[0] == '\0')
        return 0;
    if (raison[0] == '\0' && WIFEXITED(statut))
        std::snprintf(raison, sizeof raison, traduit("its exit status was %d"), WEXITSTATUS(statut));
    else if (raison[0] == '\0')
        std::snprintf(raison, sizeof raison, traduit("it was ended by signal %d"), WTERMSIG(statut));
    std::fprintf(stderr, traduit("fil: %s could not make %s: %s.\n"), programme, v->nomFichier.c_str(),
                 texteVisible(raison).c_str());
    return -1;
}

// Runs a program of ffmpeg's to its end. 0 when it did its work (verifieFin); -1 after the message,
// or without one on a signal.
int executeJusquAuBout(const EncodeurVideo* v, const char* const* arguments)
{
    videJournal(v);
    const pid_t pid = lanceProgramme(v, arguments, -1, -1);
    if (pid < 0)
    {
        std::fprintf(stderr, traduit("fil: cannot start %s (%s); install it (Debian package ffmpeg).\n"),
                     arguments[0], std::strerror(errno));
        return -1;
    }
    int statut = 0;
    if (attendsProgramme(pid, &statut) != 0)
        return -1;
    return verifieFin(v, arguments[0], statut);
}

// ffprobe's count of the video packets in the temporary file: one per frame in every format here.
// -1 when ffprobe is not installed, or could not read the file at all (-2 then, after nothing).
long comptePaquets(const EncodeurVideo* v)
{
    int extremites[2];
    if (::pipe2(extremites, O_CLOEXEC) != 0)
        return -1;
    char fichier[tailleChemin + 8];
    std::snprintf(fichier, sizeof fichier, "file:%s", v->temporaire);
    const char* arguments[] = {"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets",
                               "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", fichier, nullptr};
    videJournal(v);
    const pid_t pid = lanceProgramme(v, arguments, -1, extremites[1]);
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
int remplaceCible(EncodeurVideo* v)
{
    const long paquets = comptePaquets(v);
    if (signalRecu() != 0)
        return -1;
    if (paquets == -2 || (paquets >= 0 && paquets != v->imagesEnvoyees))
    {
        char raison[tailleRaison];
        litRaison(v, raison);
        if (paquets >= 0)
            std::fprintf(
                stderr,
                traduit("fil: ffmpeg could not make %s: the file it wrote holds %ld frames of %ld.\n"),
                v->nomFichier.c_str(), paquets, v->imagesEnvoyees);
        else
            std::fprintf(
                stderr,
                traduit("fil: ffmpeg could not make %s: ffprobe cannot read the file it wrote (%s).\n"),
                v->nomFichier.c_str(), texteVisible(raison).c_str());
        return -1;
    }
    if (::fsync(v->descripteurTemporaire) != 0 || ::rename(v->temporaire, v->cible) != 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), v->nomFichier.c_str(),
                     std::strerror(errno));
        return -1;
    }
    v->temporaire[0] = '\0';
    return 0;
}

// The GIF's second pass: the frames of the first, in the palette of the first.
int faitGif(const EncodeurVideo* v)
{
    char entreeImages[tailleChemin + 8], entreePalette[tailleChemin + 8], sortie[tailleChemin + 8];
    std::snprintf(entreeImages, sizeof entreeImages, "file:%s", v->images);
    std::snprintf(entreePalette, sizeof entreePalette, "file:%s", v->palette);
    std::snprintf(sortie, sizeof sortie, "file:%s", v->temporaire);
    // A palette of the frames' own colours, without dithering: the few colours of the picture stay exact.
    const char* arguments[] = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
                               entreeImages, "-i", entreePalette, "-filter_complex",
                               "[0:v][1:v]paletteuse=dither=none", "-f", "gif", sortie, nullptr};
    return executeJusquAuBout(v, arguments);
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

void prepareArguments(const EncodeurVideo* v, const char** arguments, Textes* t)
{
    std::snprintf(t->taille, sizeof t->taille, "%dx%d", v->largeurImage, v->hauteurImage);
    std::snprintf(t->cadence, sizeof t->cadence, "%d", v->cadence);
    const char* debut[] = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo",
                           "-pix_fmt", "bgr0", "-s", t->taille, "-r", t->cadence, "-i", "pipe:0"};
    int n = 0;
    for (const char* a : debut)
        arguments[n++] = a;
    // "file:": the path is only ever a file name, never an option or another protocol.
    if (v->format->deuxPasses)
    {
        std::snprintf(t->images, sizeof t->images, "file:%s", v->images);
        std::snprintf(t->palette, sizeof t->palette, "file:%s", v->palette);
        const char* gif[] = {"-map", "0:v", "-c:v", "ffv1", "-f", "matroska", t->images, "-map", "0:v", "-filter:v",
                             "palettegen=reserve_transparent=0", "-c:v", "png", "-update", "1", "-f", "image2",
                             t->palette};
        for (const char* a : gif)
            arguments[n++] = a;
    }
    else
    {
        for (const char* a : v->format->arguments)
            if (a != nullptr)
                arguments[n++] = a;
        std::snprintf(t->sortie, sizeof t->sortie, "file:%s", v->temporaire);
        arguments[n++] = t->sortie;
    }
    arguments[n] = nullptr;
}

// The temporary files beside the target: the video's, and for a GIF the first pass's two.
int creeTemporaires(EncodeurVideo* v)
{
    v->descripteurTemporaire = creeTemporaire(v, ".part", v->temporaire);
    if (v->descripteurTemporaire < 0)
        return -1;
    if (!v->format->deuxPasses)
        return 0;
    for (char* nom : {v->images, v->palette})
    {
        const int fd = creeTemporaire(v, nom == v->images ? ".images.part" : ".palette.part", nom);
        if (fd < 0)
            return -1;
        ::close(fd);
    }
    return 0;
}

int lanceEncodeur(EncodeurVideo* v)
{
    int extremites[2];
    if (::pipe2(extremites, O_CLOEXEC) != 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), v->nomFichier.c_str(),
                     std::strerror(errno));
        return -1;
    }
    const char* arguments[48];
    Textes textes;
    prepareArguments(v, arguments, &textes);
    videJournal(v);
    v->encodeur = lanceProgramme(v, arguments, extremites[0], -1);
    const int erreur = errno;
    ::close(extremites[0]);
    if (v->encodeur < 0)
    {
        ::close(extremites[1]);
        std::fprintf(stderr, traduit("fil: cannot start %s (%s); install it (Debian package ffmpeg).\n"), "ffmpeg",
                     std::strerror(erreur));
        return -1;
    }
    v->tuyau = extremites[1];
    return 0;
}

// Sends the bytes; -1 when the encoder takes no more (it ended: fermeVideo tells why), or when a
// signal came while it took nothing.
int envoie(EncodeurVideo* v, const void* donnees, size_t taille)
{
    const char* p = static_cast<const char*>(donnees);
    while (taille > 0)
    {
        const ssize_t ecrit = ::write(v->tuyau, p, taille);
        if (ecrit < 0 && errno == EINTR && signalRecu() == 0)
            continue;
        if (ecrit <= 0)
        {
            v->enEchec = true;
            v->encodeurParti = ecrit == 0 || errno == EPIPE;
            return -1;
        }
        p += ecrit;
        taille -= static_cast<size_t>(ecrit);
    }
    return 0;
}

// Closes the encoder's input and waits for its end: 0 when it did its work.
int termineEncodeur(EncodeurVideo* v)
{
    ::close(v->tuyau);
    v->tuyau = -1;
    int statut = 0;
    const int attente = attendsProgramme(v->encodeur, &statut);
    v->encodeur = -1;
    if (attente != 0)
        return -1;
    return verifieFin(v, "ffmpeg", statut);
}
} // namespace

bool estFormatVideo(const char* chemin)
{
    return formatDuFichier(chemin) != nullptr;
}

int ouvreVideo(EncodeurVideo* v, const char* chemin, int largeur, int hauteur, int imagesParSeconde)
{
    v->nomFichier = texteVisible(chemin);
    v->enEchec = false;
    v->encodeurParti = false;
    v->imagesEnvoyees = 0;
    v->largeurImage = largeur;
    v->hauteurImage = hauteur;
    v->cadence = imagesParSeconde;
    v->temporaire[0] = v->images[0] = v->palette[0] = '\0';
    v->format = formatDuFichier(chemin);
    if (v->format == nullptr)
    {
        std::fprintf(stderr, traduit("fil: %s: unknown video format; the name ends in .mp4, .gif or .mkv.\n"),
                     v->nomFichier.c_str());
        return -1;
    }
    v->journal = ::memfd_create("ffmpeg", MFD_CLOEXEC);
    if (v->journal < 0)
    {
        std::fprintf(stderr, traduit("fil: cannot write %s: %s.\n"), chemin, std::strerror(errno));
        nettoie(v);
        return -1;
    }
    // A dead encoder must show as a failed write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    if (!trouveCible(v, chemin) || creeTemporaires(v) != 0 || lanceEncodeur(v) != 0)
    {
        nettoie(v);
        return -1;
    }
    return 0;
}

int ajouteImageVideo(EncodeurVideo* v, SDL_Surface* surface)
{
    if (v->enEchec || v->tuyau < 0)
        return -1;
    const char* pixels = formatPixels(surface->format);
    if (surface->w != v->largeurImage || surface->h != v->hauteurImage || pixels == nullptr ||
        std::strcmp(pixels, "bgr0") != 0)
    {
        std::fprintf(stderr, traduit("fil: a frame of %dx%d at %d bits for a video of %dx%d at 32 bits.\n"),
                     surface->w, surface->h, surface->format->BitsPerPixel, v->largeurImage, v->hauteurImage);
        v->enEchec = true;
        return -1;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return -1;
    int resultat = 0;
    const size_t ligne = static_cast<size_t>(v->largeurImage) * 4;
    const char* debut = static_cast<const char*>(surface->pixels);
    if (surface->pitch == static_cast<Uint16>(ligne))
        resultat = envoie(v, debut, ligne * static_cast<size_t>(v->hauteurImage));
    else
        for (int y = 0; y < v->hauteurImage && resultat == 0; ++y)
            resultat = envoie(v, debut + static_cast<size_t>(y) * surface->pitch, ligne);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (resultat == 0)
        ++v->imagesEnvoyees;
    return resultat;
}

int fermeVideo(EncodeurVideo* v)
{
    if (v->encodeur < 0)
    {
        nettoie(v);
        return -1;
    }
    const bool enEchecAvant = v->enEchec;
    int resultat = termineEncodeur(v);
    // A frame refused before the encoder took it: the encoder ended well, the video lacks frames.
    // An encoder that stopped reading its input yet ended with status 0 and not a word (a
    // program of that name that is not ffmpeg, a broken build of it) gets its line here.
    if (resultat == 0 && enEchecAvant)
    {
        if (v->encodeurParti)
            std::fprintf(
                stderr,
                traduit("fil: ffmpeg could not make %s: it ended with status 0 but stopped reading after "
                        "%ld frames.\n"),
                v->nomFichier.c_str(), v->imagesEnvoyees);
        resultat = -1;
    }
    if (resultat == 0 && v->format->deuxPasses)
        resultat = faitGif(v);
    if (resultat == 0)
        resultat = remplaceCible(v);
    nettoie(v);
    return resultat;
}

void abandonneVideo(EncodeurVideo* v)
{
    if (v->tuyau >= 0)
        ::close(v->tuyau);
    v->tuyau = -1;
    if (v->encodeur >= 0)
    {
        ::kill(v->encodeur, SIGKILL);
        int statut = 0;
        while (::waitpid(v->encodeur, &statut, 0) < 0 && errno == EINTR)
        {
        }
    }
    v->encodeur = -1;
    nettoie(v);
}
