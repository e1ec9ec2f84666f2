#pragma once

// A progress bar for long runs, on the standard error stream, drawn only when that stream is a
// terminal (a file or a pipe gets nothing). One bar at a time.

// Starts a bar for a run of `total` units (simulated seconds, frames...).
void demarreProgression(double total);

// The run has done `fait` units; the bar is redrawn when its percentage changes.
void avanceProgression(double fait);

// Clears the bar's line.
void termineProgression();
