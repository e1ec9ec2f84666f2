#include "Attente.h"

#include <SDL_syswm.h>  // SDL_GetWMInfo: the X connection behind SDL's X11 driver
#include <cerrno>       // errno, EINTR
#include <csignal>      // sigset_t, sigaddset, pthread_sigmask
#include <cstring>      // std::strerror
#include <sys/select.h> // pselect, fd_set

// SDL 1.2's own SDL_WaitEvent looks at the queue and sleeps 10 ms in turn, so a paused program
// wakes up a hundred times a second. On SDL's X11 driver every event SDL generates itself comes
// from the X connection, or from SDL's SIGINT and SIGTERM handler, which queues SDL_QUIT from
// within the handler: sleeping on the connection until it is readable or a signal comes misses
// nothing.

namespace
{
// Versions from 1.2.50 on are the SDL 1.2 interface over SDL2, which reports a signal only at its
// next look at its queue and may run the signal handler on one of its rendering threads: a
// process asleep on the X connection would not wake up for it. There the library's own wait stays.
constexpr Uint8 premiereVersionSurSDL2 = 50;

// The descriptor of SDL's X connection, or -1 when the events do not all come from one (another
// video driver, or the SDL 1.2 interface over SDL2).
int trouveConnexionX()
{
    if (SDL_Linked_Version()->patch >= premiereVersionSurSDL2)
        return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return -1;
    const int descripteur = ConnectionNumber(info.info.x11.display);
    return descripteur < FD_SETSIZE ? descripteur : -1;
}

// Takes the next queued event once SDL has read what the X server sent; 1 when there was one,
// 0 when the queue is empty, -1 on failure.
int prendsEvenement(SDL_Event* evenement)
{
    // Reads the connection dry and flushes SDL's requests, so that nothing waits in Xlib's buffer.
    SDL_PumpEvents();
    const int pris = SDL_PeepEvents(evenement, 1, SDL_GETEVENT, SDL_ALLEVENTS);
    return pris < 0 ? -1 : pris;
}

// Sleeps until the X connection is readable or a signal was handled; false on failure.
bool dorsSurConnexion(int descripteur, const sigset_t* masquePendantSommeil)
{
    fd_set lecture;
    FD_ZERO(&lecture);
    FD_SET(descripteur, &lecture);
    if (pselect(descripteur + 1, &lecture, nullptr, nullptr, nullptr, masquePendantSommeil) >= 0 ||
        errno == EINTR)
        return true;
    SDL_SetError("pselect: %s", std::strerror(errno));
    return false;
}
} // namespace

int attendsEvenement(SDL_Event* evenement)
{
    const int descripteur = trouveConnexionX();
    if (descripteur < 0)
        return SDL_WaitEvent(evenement);
    // SIGINT and SIGTERM are held back except during the sleep itself: one that came between the
    // look at the queue and the sleep would otherwise wait for the next X event.
    sigset_t signauxDeFin;
    sigset_t masquePrecedent;
    sigemptyset(&signauxDeFin);
    sigaddset(&signauxDeFin, SIGINT);
    sigaddset(&signauxDeFin, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signauxDeFin, &masquePrecedent);
    int pris = prendsEvenement(evenement);
    while (pris == 0 && dorsSurConnexion(descripteur, &masquePrecedent))
        pris = prendsEvenement(evenement);
    pthread_sigmask(SIG_SETMASK, &masquePrecedent, nullptr);
    if (pris < 0)
        SDL_SetError("SDL_PeepEvents a echoue");
    return pris == 1 ? 1 : 0;
}

bool evenementsEntreImages()
{
    return true;
}
