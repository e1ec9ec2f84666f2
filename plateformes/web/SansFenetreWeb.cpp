// fil in the browser runs in its canvas only: a page has no files to write a run into and no
// ffmpeg to make a video with, so the runs without a window are not built. Their options are
// refused with this reason, and the runs themselves are never reached.

#include "OffreSansFenetre.h"
#include "SansFenetre.h"

#include <cstdio> // std::fprintf

namespace
{
constexpr char raison[] = "not available in the browser; runs without a window (--csv, --video) need the "
                          "desktop fil";

int refuse()
{
    std::fprintf(stderr, "fil: %s.\n", raison);
    return statutSortie;
}
} // namespace

const char* refusSansFenetre()
{
    return raison;
}

bool estFichierVideo(const char*)
{
    return false;
}

int enregistreCsv(const ParametresSansFenetre&)
{
    return refuse();
}

int enregistreVideo(const ParametresSansFenetre&)
{
    return refuse();
}
