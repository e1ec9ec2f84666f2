// The real pendulum (ChaineReelle.h): its values, its energy balance and its general equations.

#include "ChaineReelle.h"

#include "ArithmetiqueFil.h"       // sinusCosinusFil
#include "OperationsIntegrateur.h" // operationsDe

#include <cmath> // std::isfinite

namespace
{
// The general kernels' scratch, in arrays of N + 2 (RattleReel.cpp takes it whole).
constexpr long tableauxReels = 30;

bool tousEgaux(const double* valeurs, int n, double valeur)
{
    if (valeurs == nullptr)
        return true;
    for (int i = 0; i < n; ++i)
        if (!(valeurs[i] == valeur))
            return false;
    return true;
}

// Every value finite and above the bound (or at it, when it may be reached).
bool tousValides(const double* valeurs, int n, double borne, bool strict)
{
    if (valeurs == nullptr)
        return true;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(valeurs[i]) || (strict ? !(valeurs[i] > borne) : !(valeurs[i] >= borne)))
            return false;
    return true;
}

bool pivotFixe(const MouvementPivot& m)
{
    return m.amplitudeX == 0.0 && m.amplitudeY == 0.0;
}

void copie(double* vers, const double* depuis, int n, double parDefaut)
{
    for (int i = 0; i < n; ++i)
        vers[i] = depuis != nullptr ? depuis[i] : parDefaut;
}
} // namespace

bool parametresIdeaux(const ParametresChaine* p)
{
    const int n = p->masses;
    return tousEgaux(p->valeursMasses, n, 1.0) && tousEgaux(p->longueurs, n, 1.0) &&
           tousEgaux(p->frottementsArticulations, n, 0.0) && tousEgaux(p->trainees, n, 0.0) && pivotFixe(p->pivot);
}

bool parametresReelsValides(const ParametresChaine* p)
{
    const int n = p->masses;
    const MouvementPivot& m = p->pivot;
    const bool pivotValide = std::isfinite(m.amplitudeX) && std::isfinite(m.amplitudeY) && std::isfinite(m.phaseX) &&
                             std::isfinite(m.phaseY) && std::isfinite(m.pulsation) &&
                             (pivotFixe(m) || m.pulsation > 0.0);
    return tousValides(p->valeursMasses, n, 0.0, true) && tousValides(p->longueurs, n, 0.0, true) &&
           tousValides(p->frottementsArticulations, n, 0.0, false) && tousValides(p->trainees, n, 0.0, false) &&
           pivotValide;
}

long tailleReelle(const ParametresChaine* p)
{
    const long n = p->masses;
    return 4 * n + (parametresIdeaux(p) ? 0 : tableauxReels * (n + 2));
}

void repartitReelle(Chaine* c, const ParametresChaine* p, double* debut)
{
    const int n = p->masses;
    c->valeursMasses = debut;
    c->longueurs = debut + n;
    c->frottements = debut + 2 * n;
    c->trainees = debut + 3 * n;
    c->ideale = parametresIdeaux(p);
    c->brouillonReel = c->ideale ? nullptr : debut + 4 * n;
    copie(c->valeursMasses, p->valeursMasses, n, 1.0);
    copie(c->longueurs, p->longueurs, n, 1.0);
    copie(c->frottements, p->frottementsArticulations, n, 0.0);
    copie(c->trainees, p->trainees, n, 0.0);
    c->dissipation = 0.0;
    c->integralePivot = 0.0;
    c->impulsionPivotDepart = 0.0;
}

Pivot pivotA(const Chaine* c, double t)
{
    const MouvementPivot& m = c->reglages.pivot;
    if (c->ideale || pivotFixe(m))
        return Pivot{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    const double w = m.pulsation;
    const SinusCosinus ex = sinusCosinusFil(w * t + m.phaseX);
    const SinusCosinus ey = sinusCosinusFil(w * t + m.phaseY);
    const double ax = m.amplitudeX, ay = m.amplitudeY;
    return Pivot{ax * ex.cosinus,           ay * ey.cosinus,           -ax * w * ex.sinus,
                 -ay * w * ey.sinus,        -ax * w * w * ex.cosinus, -ay * w * w * ey.cosinus};
}

namespace
{
// The lab-frame sums of a state: E's kinetic and potential parts and the momentum P.
struct Sommes
{
    double cinetique;
    double potentielle;
    double px, py;
};

Sommes sommesDe(const Chaine* c, const Pivot& p, const double* angles, const double* vitessesAngulaires)
{
    const double g = c->reglages.gravite;
    double x = 0.0, y = p.y, vx = p.vx, vy = p.vy;
    Sommes s{0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k < c->nMasses; ++k)
    {
        const SinusCosinus a = sinusCosinusFil(angles[k]);
        const double l = c->longueurs[k], m = c->valeursMasses[k];
        x += l * a.cosinus;
        y += l * a.sinus;
        vx -= l * vitessesAngulaires[k] * a.sinus;
        vy += l * vitessesAngulaires[k] * a.cosinus;
        s.cinetique += m * (vx * vx + vy * vy) / 2;
        s.potentielle += m * g * y;
        s.px += m * vx;
        s.py += m * vy;
    }
    return s;
}
} // namespace

void remetBilan(Chaine* c)
{
    c->dissipation = 0.0;
    c->integralePivot = 0.0;
    c->impulsionPivotDepart = 0.0;
    if (c->ideale)
        return;
    const Pivot p = pivotA(c, tempsSimule(c));
    const Sommes s = sommesDe(c, p, c->positions, c->vitesses);
    c->impulsionPivotDepart = p.vx * s.px + p.vy * s.py;
}

void cumuleBilan(Chaine* c, double h, const Puissances& p)
{
    c->dissipation = c->dissipation + h * p.dissipation;
    c->integralePivot = c->integralePivot + h * p.pivot;
    c->ressortMain.travail = c->ressortMain.travail + h * p.main;
}

bool chaineIdeale(const Chaine* c)
{
    return c->ideale;
}

const double* lisLongueurs(const Chaine* c)
{
    return c->longueurs;
}

const double* lisValeursMasses(const Chaine* c)
{
    return c->valeursMasses;
}

void positionPivot(const Chaine* c, double* x, double* y)
{
    const Pivot p = pivotA(c, tempsSimule(c));
    *x = p.x;
    *y = p.y;
}

Energies energiesChaine(const Chaine* c)
{
    const double* angles = lisPositions(c);
    if (c->ideale)
        return calculeEnergies(c->nMasses, c->reglages.gravite, angles, c->vitesses);
    const Sommes s = sommesDe(c, pivotA(c, tempsSimule(c)), angles, c->vitesses);
    return Energies{s.cinetique, s.potentielle, s.cinetique + s.potentielle};
}

double energieDissipee(const Chaine* c)
{
    return c->dissipation;
}

double travailPivot(const Chaine* c)
{
    if (c->ideale)
        return 0.0;
    const Pivot p = pivotA(c, tempsSimule(c));
    const Sommes s = sommesDe(c, p, lisPositions(c), c->vitesses);
    return c->integralePivot + (p.vx * s.px + p.vy * s.py) - c->impulsionPivotDepart;
}

FonctionPas choisitPasReel(const Chaine* c)
{
    const OperationsIntegrateur& o = operationsDe(c->reglages.integrateur);
    return c->ressortMain.posee ? o.choisitPasTenu(c) : o.choisitPas(c);
}
