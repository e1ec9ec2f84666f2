// fil's process entry (reached from the platform's): fil's run with the library's own solves.

#include "LanceFil.h"
#include "Entree.h" // SDL_main

int SDL_main(int argc, char* argv[])
{
    return lanceFil(argc, argv, nullptr);
}
