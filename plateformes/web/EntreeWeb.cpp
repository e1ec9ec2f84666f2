// Process entry of the programs in the browser. The page loads the program and runs this
// entry. Once the driver has waited (every program starts in a pause), the entry's return no
// longer reaches the page's runtime, so its result goes to exit, which hands the status to the
// page (the build keeps the runtime alive until then).

#include "Entree.h" // SDL_main

#include <cstdlib> // std::exit

int main(int argc, char* argv[])
{
    std::exit(SDL_main(argc, argv));
}
