#pragma once

// Whether this build of fil runs without a window (the run as CSV, or as a video), as its options
// need to know: the desktop's does (OffreSansFenetre.cpp, over sortie/); the browser's has no
// files to write nor ffmpeg to run, and refuses those options (plateformes/web/SansFenetreWeb.cpp).
// The browser's worker that writes the page's run as CSV (plateformes/web/CsvWeb.cpp) offers
// the CSV alone.

enum class RedactionCsv; // where the CSV writer formats its rows (sortie/EcritureCsv.h)

// nullptr where the runs without a window are built; otherwise the reason they are not, which
// ends the error line of each of their options.
const char* refusSansFenetre();

// True when the file's extension names a video format that fil writes.
bool estFichierVideo(const char* chemin);

// Where a run's CSV has its rows formatted, in a build that writes one: on a thread of the
// writer's own where the build has threads, in the run's own thread where it has none.
RedactionCsv redactionCsv();
