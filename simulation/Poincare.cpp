// Poincare sections (Poincare.h): the crossing found on the cubic Hermite interpolant of the
// watched angle between two steps, by bisection, every coordinate read off its own interpolant.

#include "Poincare.h"

#include "ArithmetiqueFil.h" // pi
#include "CopieChaine.h"     // parametresCopie

#include <cmath> // std::floor
#include <new>   // std::nothrow

namespace
{
// The cubic Hermite interpolant on [0, 1] through y0, y1 with the slopes d0, d1 (per unit s):
//   p(s) = (2s^3 - 3s^2 + 1) y0 + (s^3 - 2s^2 + s) d0 + (-2s^3 + 3s^2) y1 + (s^3 - s^2) d1.
double hermite(double s, double y0, double d0, double y1, double d1)
{
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * y0 + (s3 - 2 * s2 + s) * d0 + (-2 * s3 + 3 * s2) * y1 + (s3 - s2) * d1;
}

// The angle the section's value takes in the crossing between a and b (+ 2 pi n), and the
// crossing's direction: +1, -1, or 0 when the step crossed none (a rod's angle is continuous,
// so the turn count n of angle - section changes by a crossing).
int traversee(double section, double a, double b, double* cible)
{
    const double tour = 2 * pi;
    const double na = std::floor((a - section) / tour), nb = std::floor((b - section) / tour);
    if (nb > na)
    {
        *cible = section + nb * tour;
        return 1;
    }
    if (nb < na)
    {
        *cible = section + na * tour;
        return -1;
    }
    return 0;
}

// s in [0, 1] where the interpolant crosses `cible`, by bisection to the double's resolution:
// the ends straddle it, and the interpolant of a step small enough to hold the chain is monotone
// near the crossing; bisection needs no derivative and cannot leave the interval.
double instantTraversee(double cible, double y0, double d0, double y1, double d1)
{
    double bas = 0.0, haut = 1.0;
    const bool montant = y1 > y0;
    for (int i = 0; i < 60; ++i)
    {
        const double milieu = 0.5 * (bas + haut);
        const bool dessous = hermite(milieu, y0, d0, y1, d1) < cible;
        if (dessous == montant)
            bas = milieu;
        else
            haut = milieu;
    }
    return 0.5 * (bas + haut);
}

double* rangee(double* bloc, int masses, int k)
{
    return bloc + static_cast<long>(k) * masses;
}


// The chain's state and accelerations at its current step into `bord` (3N), by the section's own
// chain set to the same step, so that a driven pivot's are those at the step's time.
void lisBord(SuiviSection* s, const Chaine* chaine, double* bord)
{
    const int n = s->masses;
    s->calcul.pasDepart = chaine->pasDepart;
    s->calcul.pasDepuisDepart = chaine->pasDepuisDepart;
    const double* angles = lisPositions(chaine);
    const double* vitesses = lisVitesses(chaine);
    for (int i = 0; i < n; ++i)
    {
        bord[i] = angles[i];
        bord[n + i] = vitesses[i];
    }
    calculeAccelerations(&s->calcul, bord, bord + n, bord + 2 * n);
}

BordPas bordDe(const double* bord, int n, double temps)
{
    return BordPas{bord, bord + n, bord + 2 * n, temps};
}
} // namespace

bool croiseSection(const SectionPoincare* section, int masses, const BordPas* avant, const BordPas* apres,
                   double* angles, double* vitesses, double* temps)
{
    const int k = section->tige;
    double cible = 0.0;
    const int sens = traversee(section->angle, avant->angles[k], apres->angles[k], &cible);
    if (sens == 0 || (section->sens != 0 && sens != section->sens))
        return false;
    const double h = apres->temps - avant->temps;
    const double s = instantTraversee(cible, avant->angles[k], h * avant->vitesses[k], apres->angles[k],
                                      h * apres->vitesses[k]);
    for (int i = 0; i < masses; ++i)
    {
        angles[i] = hermite(s, avant->angles[i], h * avant->vitesses[i], apres->angles[i], h * apres->vitesses[i]);
        vitesses[i] = hermite(s, avant->vitesses[i], h * avant->accelerations[i], apres->vitesses[i],
                              h * apres->accelerations[i]);
    }
    *temps = avant->temps + s * h;
    return true;
}

int prepareSection(SuiviSection* s, const Chaine* chaine, const SectionPoincare* section)
{
    const int n = chaine->nMasses;
    if (section->tige < 0 || section->tige >= n || section->sens < -1 || section->sens > 1)
        return -1;
    *s = SuiviSection{};
    ParametresChaine p = parametresCopie(chaine, lisPositions(chaine), lisVitesses(chaine), nullptr);
    // The accelerations only: the tensions' method holds any N, and needs no integrator's memory.
    p.integrateur = Integrateur::RK4Classique;
    p.methode = MethodeAccelerations::Lineaire;
    s->bloc = new (std::nothrow) double[static_cast<std::size_t>(8L * n)]();
    if (s->bloc == nullptr || prepareChaine(&s->calcul, &p) != 0)
    {
        libereSection(s);
        return -1;
    }
    s->section = *section;
    s->masses = n;
    s->avant = s->bloc;
    s->apres = rangee(s->bloc, n, 3);
    s->point = rangee(s->bloc, n, 6);
    lisBord(s, chaine, s->avant);
    s->tempsAvant = tempsSimule(chaine);
    return 0;
}

bool avanceSection(SuiviSection* s, const Chaine* chaine)
{
    const int n = s->masses;
    lisBord(s, chaine, s->apres);
    const double tempsApres = tempsSimule(chaine);
    const BordPas avant = bordDe(s->avant, n, s->tempsAvant);
    const BordPas apres = bordDe(s->apres, n, tempsApres);
    const bool croise = croiseSection(&s->section, n, &avant, &apres, s->point, s->point + n, &s->temps);
    double* echange = s->avant;
    s->avant = s->apres;
    s->apres = echange;
    s->tempsAvant = tempsApres;
    return croise;
}

const double* lisPointSection(const SuiviSection* s)
{
    return s->point;
}

double tempsPointSection(const SuiviSection* s)
{
    return s->temps;
}

void libereSection(SuiviSection* s)
{
    libereChaine(&s->calcul);
    delete[] s->bloc;
    *s = SuiviSection{};
}
