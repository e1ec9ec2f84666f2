#include "EncodageVideo.h"

#include <cerrno>     // errno, EINTR, EPIPE
#include <csignal>    // std::signal, SIGPIPE
#include <cstdio>     // std::fprintf, std::snprintf
#include <cstring>    // std::strerror, std::strrchr, std::strcmp
#include <fcntl.h>    // open, O_CLOEXEC
#include <spawn.h>    // posix_spawnp: the encoder runs without a shell
#include <strings.h>  // strcasecmp
#include <sys/wait.h> // waitpid
#include <unistd.h>   // pipe2, write, close

extern char** environ; // passed on to the encoder

namespace
{
// One output format: the file extension, and the ffmpeg arguments placed before the file name.
struct Format
{
    const char* extension;
    const char* arguments[12];
};

// The frames arrive as they are drawn; the codec settings favour a faithful picture of a thin wire.
const Format formats[] = {
    {".mp4", {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-pix_fmt", "yuv420p", "-f", "mp4"}},
    // A palette of the frames' own colours, without dithering: the few colours of the picture stay exact.
    {".gif", {"-filter_complex", "split[a][b];[a]palettegen=reserve_transparent=0[p];[b][p]paletteuse=dither=none",
              "-f", "gif"}},
    {".mkv", {"-c:v", "ffv1", "-f", "matroska"}},
};

pid_t encodeur = -1;    // the ffmpeg process, -1 when none runs
int tuyau = -1;         // our end of its standard input
int largeurImage = 0;   // pixels
int hauteurImage = 0;   // pixels
bool enEchec = false;   // a frame could not be sent: nothing more is sent
const char* nomFichier = ""; // for the messages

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

// The file is created here, before the encoder starts, so that an unwritable path gets our own
// clear message rather than a broken pipe.
int verifieFichier(const char* chemin)
{
    const int fd = ::open(chemin, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        std::fprintf(stderr, "Video: impossible d'ouvrir %s: %s\n", chemin, std::strerror(errno));
        return -1;
    }
    ::close(fd);
    return 0;
}

int lanceEncodeur(const char* const* arguments)
{
    int extremites[2];
    if (::pipe2(extremites, O_CLOEXEC) != 0)
    {
        std::fprintf(stderr, "Video: impossible de creer un tube: %s\n", std::strerror(errno));
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, extremites[0], STDIN_FILENO);
    const int erreur = posix_spawnp(&encodeur, arguments[0], &actions, nullptr, const_cast<char* const*>(arguments),
                                    environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(extremites[0]);
    if (erreur != 0)
    {
        ::close(extremites[1]);
        encodeur = -1;
        std::fprintf(stderr, "Video: impossible de lancer %s (%s); installez-le (paquet Debian ffmpeg)\n",
                     arguments[0], std::strerror(erreur));
        return -1;
    }
    tuyau = extremites[1];
    return 0;
}

int envoie(const void* donnees, size_t taille)
{
    const char* p = static_cast<const char*>(donnees);
    while (taille > 0)
    {
        const ssize_t ecrit = ::write(tuyau, p, taille);
        if (ecrit < 0 && errno == EINTR)
            continue;
        if (ecrit <= 0)
        {
            std::fprintf(stderr, "Video: l'encodeur n'accepte plus d'images pour %s: %s\n", nomFichier,
                         std::strerror(ecrit < 0 ? errno : EIO));
            enEchec = true;
            return -1;
        }
        p += ecrit;
        taille -= static_cast<size_t>(ecrit);
    }
    return 0;
}
} // namespace

bool estFormatVideo(const char* chemin)
{
    return formatDuFichier(chemin) != nullptr;
}

int ouvreVideo(const char* chemin, int largeur, int hauteur, int imagesParSeconde)
{
    nomFichier = chemin;
    enEchec = false;
    const Format* format = formatDuFichier(chemin);
    if (format == nullptr)
    {
        std::fprintf(stderr, "Video: extension de %s inconnue; possibles: .mp4, .gif, .mkv\n", chemin);
        return -1;
    }
    if (verifieFichier(chemin) != 0)
        return -1;
    // A dead encoder must show as a failed write, not end the program.
    std::signal(SIGPIPE, SIG_IGN);

    char taille[32], cadence[16], sortie[4096];
    std::snprintf(taille, sizeof taille, "%dx%d", largeur, hauteur);
    std::snprintf(cadence, sizeof cadence, "%d", imagesParSeconde);
    // "file:": the path is only ever a file name, never an option or another protocol.
    if (std::snprintf(sortie, sizeof sortie, "file:%s", chemin) >= static_cast<int>(sizeof sortie))
    {
        std::fprintf(stderr, "Video: chemin trop long: %s\n", chemin);
        return -1;
    }
    const char* arguments[40] = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                 "-f", "rawvideo", "-pix_fmt", "bgr0", "-s", taille, "-r", cadence,
                                 "-i", "pipe:0"};
    int n = 16;
    for (const char* a : format->arguments)
        if (a != nullptr)
            arguments[n++] = a;
    arguments[n++] = sortie;
    arguments[n] = nullptr;
    largeurImage = largeur;
    hauteurImage = hauteur;
    if (lanceEncodeur(arguments) == 0)
        return 0;
    ::unlink(chemin);
    return -1;
}

int ajouteImageVideo(SDL_Surface* surface)
{
    if (enEchec || tuyau < 0)
        return -1;
    const char* pixels = formatPixels(surface->format);
    if (surface->w != largeurImage || surface->h != hauteurImage || pixels == nullptr ||
        std::strcmp(pixels, "bgr0") != 0)
    {
        std::fprintf(stderr, "Video: image de %dx%d en %d bits, attendue %dx%d en 32 bits\n", surface->w, surface->h,
                     surface->format->BitsPerPixel, largeurImage, hauteurImage);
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
    return resultat;
}

int fermeVideo()
{
    if (encodeur < 0)
        return -1;
    ::close(tuyau);
    tuyau = -1;
    int statut = 0;
    while (::waitpid(encodeur, &statut, 0) < 0 && errno == EINTR)
    {
    }
    encodeur = -1;
    if (WIFEXITED(statut) && WEXITSTATUS(statut) == 0)
        return enEchec ? -1 : 0;
    if (WIFEXITED(statut))
        std::fprintf(stderr, "Video: ffmpeg n'a pas pu ecrire %s (statut %d)\n", nomFichier, WEXITSTATUS(statut));
    else
        std::fprintf(stderr, "Video: ffmpeg s'est arrete sur le signal %d avant d'avoir ecrit %s\n",
                     WTERMSIG(statut), nomFichier);
    return -1;
}
