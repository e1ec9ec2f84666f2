// fil's mouse over the driver's chains (Souris.h).

#include "Souris.h"

#include "Saisie.h" // tireMasse, masseLaPlusProche

#include <SDL.h>
#include <algorithm> // std::copy
#include <new>       // std::bad_alloc
#include <vector>

namespace
{
// How far from a mass a press still takes it, in pixels.
constexpr double rayonPrise = 8.0;

double centreX = 250.0;      // pixels: the pivot, as the display places it
double centreY = 250.0;
double pixelsParTige = 20.0; // the display's rod length (of a metre for a real pendulum)
int masses = 0;
std::vector<double> angles;    // a chain's angles while a drag moves them
std::vector<double> repos;     // N zeros: the velocities of a dragged chain
std::vector<double> brouillon; // tireMasse's scratch
std::vector<double> departs;   // each chain's start set by the last drag, one after the other
bool avecDepartSaisi = false;
int masseTiree = -1;   // the mass a drag in a pause moves, or -1
bool tireeAvance = false; // the drag has moved the chains since the press
int masseTenue = -1;   // the mass the hand holds while the chains move, or -1

// The pointer in rod lengths from the pivot, y up.
void versChaine(int px, int py, double* x, double* y)
{
    *x = (static_cast<double>(px) - centreX) / pixelsParTige;
    *y = (centreY - static_cast<double>(py)) / pixelsParTige;
}

// The chain's rods and where its pivot is now: unit rods from the origin for the ideal chain.
FormeChaine formeDe(const Chaine* c)
{
    FormeChaine f{lisLongueurs(c), 0.0, 0.0};
    positionPivot(c, &f.pivotX, &f.pivotY);
    return f;
}

// The mass of any chain nearest to the point, within the grip's reach: its index, or -1. Only
// chains that go on count while they move.
int masseVisee(const Faisceau* f, double x, double y, bool enPause)
{
    int meilleure = -1;
    double plusPres = 0.0;
    for (int k = 0; k < f->nombre; ++k)
    {
        if (!enPause && f->arrets[k] != IssuePas::Fait)
            continue;
        const FormeChaine forme = formeDe(&f->chaines[k]);
        double d = 0.0;
        const int m = masseLaPlusProche(lisPositions(&f->chaines[k]), masses, x, y, rayonPrise / pixelsParTige,
                                        &forme, &d);
        if (m < 0)
            continue;
        if (meilleure < 0 || d < plusPres)
        {
            meilleure = m;
            plusPres = d;
        }
    }
    return meilleure;
}

ReponseSouris tire(Faisceau* f, double x, double y)
{
    for (int k = 0; k < f->nombre; ++k)
    {
        Chaine* c = &f->chaines[k];
        const double* a = lisPositions(c);
        angles.assign(a, a + masses);
        const FormeChaine forme = formeDe(c);
        tireMasse(angles.data(), masses, masseTiree, x, y, brouillon.data(), &forme);
        imposeEtat(c, angles.data(), repos.data());
    }
    tireeAvance = true;
    return ReponseSouris::Deplacee;
}

ReponseSouris finitTirage(Faisceau* f)
{
    masseTiree = -1;
    if (!tireeAvance)
        return ReponseSouris::Rien;
    for (int k = 0; k < f->nombre; ++k)
    {
        const double* a = lisPositions(&f->chaines[k]);
        std::copy(a, a + masses, departs.begin() + static_cast<long>(k) * masses);
    }
    avecDepartSaisi = true;
    initFaisceau(f);
    imposeDepartSaisi(f);
    return ReponseSouris::NouveauDepart;
}

void prend(Faisceau* f, int masse, double x, double y)
{
    masseTenue = masse;
    for (int k = 0; k < f->nombre; ++k)
        if (f->arrets[k] == IssuePas::Fait)
            saisitMasse(&f->chaines[k], masse, x, y);
}

void bouge(Faisceau* f, double x, double y)
{
    for (int k = 0; k < f->nombre; ++k)
        if (mainPosee(&f->chaines[k]))
            deplaceMain(&f->chaines[k], x, y);
}

ReponseSouris appuie(Faisceau* f, double x, double y, bool enPause)
{
    const int masse = masseVisee(f, x, y, enPause);
    if (masse < 0)
        return ReponseSouris::Rien;
    if (enPause)
    {
        masseTiree = masse;
        tireeAvance = false;
    }
    else
        prend(f, masse, x, y);
    return ReponseSouris::Rien;
}
} // namespace

int prepareSouris(const Faisceau* faisceau, int largeurFenetre, int hauteurFenetre, int longueurFil)
{
    masses = nombreMasses(&faisceau->chaines[0]);
    centreX = static_cast<double>(largeurFenetre / 2);
    centreY = static_cast<double>(hauteurFenetre / 2);
    pixelsParTige = static_cast<double>(longueurFil) / static_cast<double>(masses);
    try
    {
        const std::size_t n = static_cast<std::size_t>(masses);
        angles.assign(n, 0.0);
        repos.assign(n, 0.0);
        brouillon.assign(2 * (n + 1), 0.0);
        departs.assign(n * static_cast<std::size_t>(faisceau->nombre), 0.0);
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
    avecDepartSaisi = false;
    masseTiree = -1;
    masseTenue = -1;
    return 0;
}

void regleEchelleSouris(double pixelsParMetre)
{
    pixelsParTige = pixelsParMetre;
}

ReponseSouris gereSouris(Faisceau* faisceau, const SDL_Event* evenement, bool enPause)
{
    double x = 0.0;
    double y = 0.0;
    switch (evenement->type)
    {
    case SDL_MOUSEBUTTONDOWN:
        if (evenement->button.button != SDL_BUTTON_LEFT || masseTiree >= 0 || masseTenue >= 0)
            return ReponseSouris::Rien;
        versChaine(evenement->button.x, evenement->button.y, &x, &y);
        return appuie(faisceau, x, y, enPause);
    case SDL_MOUSEMOTION:
        versChaine(evenement->motion.x, evenement->motion.y, &x, &y);
        if (masseTiree >= 0)
            return tire(faisceau, x, y);
        if (masseTenue >= 0)
            bouge(faisceau, x, y);
        return ReponseSouris::Rien;
    case SDL_MOUSEBUTTONUP:
        if (evenement->button.button != SDL_BUTTON_LEFT)
            return ReponseSouris::Rien;
        lacheTout(faisceau);
        return masseTiree >= 0 ? finitTirage(faisceau) : ReponseSouris::Rien;
    default:
        return ReponseSouris::Rien;
    }
}

bool departSaisi()
{
    return avecDepartSaisi;
}

void oublieDepartSaisi()
{
    avecDepartSaisi = false;
}

void imposeDepartSaisi(Faisceau* faisceau)
{
    if (!avecDepartSaisi)
        return;
    for (int k = 0; k < faisceau->nombre; ++k)
        imposeEtat(&faisceau->chaines[k], departs.data() + static_cast<long>(k) * masses, repos.data());
}

void lacheTout(Faisceau* faisceau)
{
    masseTenue = -1;
    for (int k = 0; k < faisceau->nombre; ++k)
        if (mainPosee(&faisceau->chaines[k]))
            lacheMasse(&faisceau->chaines[k]);
}
