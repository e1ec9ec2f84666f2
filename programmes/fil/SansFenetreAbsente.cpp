// fil where the platform has no runs without a window (the browser's page): its options refuse
// them with the platform's reason (OffreSansFenetre.h), so the runs are never reached; should one
// be, it ends the same way.

#include "OffreSansFenetre.h" // refusSansFenetre
#include "SansFenetre.h"

#include <cstdio> // std::fprintf

namespace
{
int refuse()
{
    std::fprintf(stderr, "fil: %s.\n", refusSansFenetre());
    return statutSortie;
}
} // namespace

int enregistreCsv(const ParametresSansFenetre&)
{
    return refuse();
}

int enregistreVideo(const ParametresSansFenetre&)
{
    return refuse();
}
