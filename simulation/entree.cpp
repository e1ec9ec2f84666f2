#include "main.h"

// SDL 1.2 on Linux has no start-up code of its own that calls SDL_main: the process entry does.
int main(int argc, char* argv[])
{
    return SDL_main(argc, argv);
}
