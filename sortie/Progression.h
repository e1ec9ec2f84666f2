#pragma once

// A progress bar for long runs, on the standard error stream, drawn only when that stream is a
// terminal (a file or a pipe gets nothing). The bar is a value its caller owns and passes to
// each function; a new one (as declared) draws nothing until it is started.

struct Progression
{
    bool affichee = false;    // the error stream is a terminal and the bar is running
    double totalUnites = 1;   // the run's length
    int dernierPourcent = -1; // the percentage last drawn
};

// Starts the bar for a run of `total` units (simulated seconds, frames...).
void demarreProgression(Progression* barre, double total);

// The run has done `fait` units; the bar is redrawn when its percentage changes.
void avanceProgression(Progression* barre, double fait);

// Clears the bar's line.
void termineProgression(Progression* barre);
