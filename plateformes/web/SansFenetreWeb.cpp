// fil in the browser runs in its canvas only: its runs without a window are not built into the
// page's program. Their options are refused with this reason, and the runs themselves are never
// reached. The page writes its run as CSV with fil_csv, in a worker (CsvWeb.cpp); a page has no
// ffmpeg to make a video with.

#include "OffreSansFenetre.h"

namespace
{
constexpr char raison[] = "not available in the page's program; the page's Downloads give the run as CSV, and "
                          "a video needs the desktop fil";
} // namespace

const char* refusSansFenetre()
{
    return raison;
}

bool estFichierVideo(const char*)
{
    return false;
}
