#include "Entree.h" // SDL_main

#include <csignal> // std::signal, SIGPIPE
#include <cstdlib> // setenv
#include <fcntl.h> // fcntl, open
#include <unistd.h> // STDOUT_FILENO

// SDL 1.2 on Linux has no start-up code of its own that calls SDL_main: the process entry does.
int main(int argc, char* argv[])
{
    // A standard descriptor closed by whoever started the program would be handed to the next
    // file opened, the X connection first: messages for the error stream would land in it. A
    // closed standard output is held by a descriptor that cannot be written to, so that what is
    // written there (fil --csv -, --help) still fails as it would have.
    for (int descripteur = 0; descripteur <= 2; ++descripteur)
        if (fcntl(descripteur, F_GETFD) == -1)
            open("/dev/null", descripteur == STDOUT_FILENO ? O_RDONLY : O_RDWR);
    // An error stream that is a pipe nobody reads must make a write fail, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    // Without an X server, SDL would fall back to drawing the window as text art in the
    // terminal, where the chain cannot be seen and the keys do not work as announced. The
    // programs want a real window or a clear failure; a driver the user names still wins.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    return SDL_main(argc, argv);
}
