#pragma once

// What every program provides to the platform's process entry (plateformes/*/entree*.cpp): the
// entry the platform calls with the command-line arguments once it has set the process up. SDL
// 1.2 names it SDL_main. Its result is the exit status.
int SDL_main(int argc, char* argv[]);
