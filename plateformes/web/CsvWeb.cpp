// fil_csv, the worker behind fil's page that writes a run as CSV: the desktop's runs without a
// window (programmes/fil/SansFenetre.cpp) and its CSV writer (sortie/EcritureCsv.cpp, asked here
// to format the rows in the run's thread: a page's program has no threads), writing into the
// worker's file system, from which the page offers the file. The bytes are those of the desktop
// fil --csv with the same options. A page has no ffmpeg: --video is refused, as no name is a
// video file's here.

#include "EcritureCsv.h"   // RedactionCsv
#include "EncodageVideo.h" // the encoder's functions, which no run here reaches
#include "OffreSansFenetre.h"

#include <cstdio> // std::fprintf

const char* refusSansFenetre()
{
    return nullptr;
}

bool estFichierVideo(const char*)
{
    return false;
}

RedactionCsv redactionCsv()
{
    return RedactionCsv::EnLigne;
}

bool estFormatVideo(const char*)
{
    return false;
}

int ouvreVideo(EncodeurVideo*, const char*, int, int, int)
{
    std::fprintf(stderr, "fil: no video encoder in the browser.\n");
    return -1;
}

int ajouteImageVideo(EncodeurVideo*, SDL_Surface*)
{
    return -1;
}

int fermeVideo(EncodeurVideo*)
{
    return -1;
}

void abandonneVideo(EncodeurVideo*)
{
}
