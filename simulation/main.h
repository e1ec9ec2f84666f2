#pragma once

// Entry of every program: runs the chain until the user quits.
// Returns 1 when the program ends after a linear system that could not be solved,
// 2 when the display could not be opened, 0 otherwise. The arguments are ignored.
int SDL_main(int argc, char* argv[]);
