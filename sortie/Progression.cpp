/*
 * Draws a text progress bar on the standard error stream. demarreProgression decides once whether
 * to draw, and avanceProgression redraws the line in place after a carriage return, only when the
 * whole percentage changes.
 */
#include "Progression.h"

#include <cstdio>   // std::fprintf
#include <unistd.h> // isatty

namespace
{
constexpr int largeurBarre = 40; // characters between the brackets
} // namespace

void demarreProgression(Progression* barre, double total)
{
    // Requiring total > 0 also keeps avanceProgression from dividing by zero.
    barre->affichee = ::isatty(STDERR_FILENO) == 1 && total > 0;
    barre->totalUnites = total;
    barre->dernierPourcent = -1;
    avanceProgression(barre, 0);
}

void avanceProgression(Progression* barre, double fait)
{
    if (!barre->affichee)
        return;
    const double total = barre->totalUnites;
    // For example, fait 30 of total 120 gives 0.25: 25 % and 10 '#'.
    const double part = fait >= total ? 1.0 : (fait <= 0 ? 0.0 : fait / total);
    const int pourcent = static_cast<int>(part * 100);
    if (pourcent == barre->dernierPourcent)
        return;
    barre->dernierPourcent = pourcent;
    char dessin[largeurBarre + 1];
    const int pleins = static_cast<int>(part * largeurBarre);
    for (int i = 0; i < largeurBarre; ++i)
        dessin[i] = i < pleins ? '#' : '.';
    dessin[largeurBarre] = '\0';
    std::fprintf(stderr, "\r[%s] %3d %%", dessin, pourcent);
    std::fflush(stderr);
}

void termineProgression(Progression* barre)
{
    if (barre->affichee)
        std::fprintf(stderr, "\r%*s\r", largeurBarre + 8, "");
    barre->affichee = false;
}
