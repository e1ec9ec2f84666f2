#include "Progression.h"

#include <cstdio>   // std::fprintf
#include <unistd.h> // isatty

namespace
{
constexpr int largeurBarre = 40; // characters between the brackets

bool affichee = false;   // the error stream is a terminal and a bar is running
double totalUnites = 1;  // the run's length
int dernierPourcent = -1; // the percentage last drawn
} // namespace

void demarreProgression(double total)
{
    affichee = ::isatty(STDERR_FILENO) == 1 && total > 0;
    totalUnites = total;
    dernierPourcent = -1;
    avanceProgression(0);
}

void avanceProgression(double fait)
{
    if (!affichee)
        return;
    const double part = fait >= totalUnites ? 1.0 : (fait <= 0 ? 0.0 : fait / totalUnites);
    const int pourcent = static_cast<int>(part * 100);
    if (pourcent == dernierPourcent)
        return;
    dernierPourcent = pourcent;
    char barre[largeurBarre + 1];
    const int pleins = static_cast<int>(part * largeurBarre);
    for (int i = 0; i < largeurBarre; ++i)
        barre[i] = i < pleins ? '#' : '.';
    barre[largeurBarre] = '\0';
    std::fprintf(stderr, "\r[%s] %3d %%", barre, pourcent);
    std::fflush(stderr);
}

void termineProgression()
{
    if (affichee)
        std::fprintf(stderr, "\r%*s\r", largeurBarre + 8, "");
    affichee = false;
}
