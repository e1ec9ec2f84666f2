#include "main.h"

#include <cstdlib> // setenv, getenv

// SDL 1.2 on Linux has no start-up code of its own that calls SDL_main: the process entry does.
int main(int argc, char* argv[])
{
    // Without an X server, SDL would fall back to drawing the window as text art in the
    // terminal, where the chain cannot be seen and the keys do not work as announced. The
    // programs want a real window or a clear failure; a driver the user names still wins.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    return SDL_main(argc, argv);
}
