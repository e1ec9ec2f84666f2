#pragma once

// Whether this build of fil runs without a window (the run as CSV, or as a video), as its options
// need to know: the desktop's does (OffreSansFenetre.cpp, over sortie/); the browser's has no
// files to write nor ffmpeg to run, and refuses those options (plateformes/web/SansFenetreWeb.cpp).

// nullptr where the runs without a window are built; otherwise the reason they are not, which
// ends the error line of each of their options.
const char* refusSansFenetre();

// True when the file's extension names a video format that fil writes.
bool estFichierVideo(const char* chemin);
