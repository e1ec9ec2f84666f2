// Lyapunov exponents by tangent copies of the chain and repeated QR (Lyapunov.h): Benettin et al.
// 1980, Shimada & Nagashima 1979, the tangent map taken as a finite difference of the step map.

#include "Lyapunov.h"

#include "CopieChaine.h" // parametresCopie

#include <cmath>  // std::log, std::sqrt, std::sin
#include <new>    // std::nothrow

namespace
{
void lisEtat(const Chaine* chaine, double* etat)
{
    const int n = chaine->nMasses;
    const double* angles = lisPositions(chaine);
    const double* vitesses = lisVitesses(chaine);
    for (int i = 0; i < n; ++i)
    {
        etat[i] = angles[i];
        etat[n + i] = vitesses[i];
    }
}

// Copy j put back at the chain's state plus delta times its vector. `brouillon` holds 2N.
void replaceCopie(SuiviLyapunov* s, int j, double* brouillon)
{
    const int d = s->dimension;
    const double* v = s->vecteurs + static_cast<long>(j) * d;
    for (int i = 0; i < d; ++i)
        brouillon[i] = s->etat[i] + s->ecart * v[i];
    imposeEtat(&s->copies[j], brouillon, brouillon + d / 2);
}

double produitScalaire(const double* a, const double* b, int d)
{
    double somme = 0.0;
    for (int i = 0; i < d; ++i)
        somme += a[i] * b[i];
    return somme;
}

// Modified Gram-Schmidt on the k vectors in place (Golub & Van Loan, Matrix Computations,
// Algorithm 5.2.6): vector j loses its components along the orthonormal 0..j-1 one at a time,
// then is scaled to 1; its norm before scaling is R_jj, whose log is added to sommes[j].
void orthonormalise(SuiviLyapunov* s, bool compte)
{
    const int d = s->dimension;
    for (int j = 0; j < s->nombre; ++j)
    {
        double* v = s->vecteurs + static_cast<long>(j) * d;
        for (int i = 0; i < j; ++i)
        {
            const double* q = s->vecteurs + static_cast<long>(i) * d;
            const double r = produitScalaire(q, v, d);
            for (int l = 0; l < d; ++l)
                v[l] -= r * q[l];
        }
        const double norme = std::sqrt(produitScalaire(v, v, d));
        for (int l = 0; l < d; ++l)
            v[l] /= norme;
        if (compte)
            s->sommes[j] += std::log(norme);
    }
}

// A fixed generic start: vector j's entry i is sin(1 + 0.7 (i + 1) (j + 1) + 0.3 i), which
// leans on every coordinate (a unit vector could lie in an invariant subspace of a symmetric
// state), then orthonormalised.
void vecteursDepart(SuiviLyapunov* s)
{
    const int d = s->dimension;
    for (int j = 0; j < s->nombre; ++j)
        for (int i = 0; i < d; ++i)
            s->vecteurs[static_cast<long>(j) * d + i] = std::sin(1.0 + 0.7 * (i + 1) * (j + 1) + 0.3 * i);
    orthonormalise(s, false);
}

// The QR at the chain's new state: the vectors as finite differences, orthonormalised, the
// copies put back along them.
void renormalise(SuiviLyapunov* s, const Chaine* chaine)
{
    const int d = s->dimension;
    lisEtat(chaine, s->etat);
    for (int j = 0; j < s->nombre; ++j)
    {
        double* v = s->vecteurs + static_cast<long>(j) * d;
        lisEtat(&s->copies[j], v);
        for (int i = 0; i < d; ++i)
            v[i] = (v[i] - s->etat[i]) / s->ecart;
    }
    orthonormalise(s, true);
    s->duree = static_cast<double>(s->pas) * s->dureePas;
    double* brouillon = s->exposants + s->nombre;
    for (int j = 0; j < s->nombre; ++j)
    {
        s->exposants[j] = s->sommes[j] / s->duree;
        replaceCopie(s, j, brouillon);
    }
}

bool parametresValides(const Chaine* chaine, const ParametresLyapunov* p)
{
    const int n = chaine->nMasses;
    return n >= 1 && p->exposants >= 1 && p->exposants <= 2 * n && (p->exposants == 1 || n <= massesMaxSpectre) &&
           p->intervalle >= 1 && p->ecart > 0.0 && std::isfinite(p->ecart);
}
} // namespace

ParametresChaine parametresCopie(const Chaine* chaine, const double* angles, const double* vitesses,
                                 const double* memoire)
{
    ParametresChaine p = chaine->reglages;
    p.anglesDepart = angles;
    p.vitessesDepart = vitesses;
    p.memoireDepart = memoire;
    p.pasDepart = chaine->pasDepart + chaine->pasDepuisDepart;
    if (!chaine->ideale)
    {
        p.valeursMasses = chaine->valeursMasses;
        p.longueurs = chaine->longueurs;
        p.frottementsArticulations = chaine->frottements;
        p.trainees = chaine->trainees;
    }
    return p;
}

int prepareLyapunov(SuiviLyapunov* s, const Chaine* chaine, const ParametresLyapunov* p)
{
    if (!parametresValides(chaine, p))
        return -1;
    const int n = chaine->nMasses;
    const int d = 2 * n;
    const int k = p->exposants;
    const int memoire = memoireIntegrateur(chaine->reglages.integrateur, n);
    // etat, vecteurs, sommes, exposants, then the scratch: 2N for a copy's state, and the memory.
    const long taille = d + static_cast<long>(k) * d + 2L * k + d + memoire;
    *s = SuiviLyapunov{};
    s->bloc = new (std::nothrow) double[static_cast<std::size_t>(taille)]();
    s->copies = new (std::nothrow) Chaine[static_cast<std::size_t>(k)]();
    if (s->bloc == nullptr || s->copies == nullptr)
    {
        libereLyapunov(s);
        return -1;
    }
    s->dimension = d;
    s->nombre = k;
    s->intervalle = p->intervalle;
    s->ecart = p->ecart;
    s->dureePas = dureePas(chaine);
    s->etat = s->bloc;
    s->vecteurs = s->etat + d;
    s->sommes = s->vecteurs + static_cast<long>(k) * d;
    s->exposants = s->sommes + k;
    double* brouillon = s->exposants + k;
    lisEtat(chaine, s->etat);
    lisMemoire(chaine, brouillon + d);
    const ParametresChaine pc = parametresCopie(chaine, s->etat, s->etat + n, memoire > 0 ? brouillon + d : nullptr);
    for (int j = 0; j < k; ++j)
        if (prepareChaine(&s->copies[j], &pc) != 0)
        {
            libereLyapunov(s);
            return -1;
        }
    vecteursDepart(s);
    for (int j = 0; j < k; ++j)
        replaceCopie(s, j, brouillon);
    return 0;
}

IssuePas avanceLyapunov(SuiviLyapunov* s, const Chaine* chaine)
{
    ++s->pas;
    IssuePas pire = IssuePas::Fait;
    for (int j = 0; j < s->nombre; ++j)
    {
        const IssuePas issue = avancePas(&s->copies[j], s->pas);
        if (issue != IssuePas::Fait && pire != IssuePas::Echec)
            pire = issue;
    }
    if (pire == IssuePas::Fait && s->pas % s->intervalle == 0)
        renormalise(s, chaine);
    return pire;
}

const double* lisExposants(const SuiviLyapunov* s)
{
    return s->exposants;
}

int nombreExposants(const SuiviLyapunov* s)
{
    return s->nombre;
}

double dureeLyapunov(const SuiviLyapunov* s)
{
    return s->duree;
}

void libereLyapunov(SuiviLyapunov* s)
{
    if (s->copies != nullptr)
        for (int j = 0; j < s->nombre; ++j)
            libereChaine(&s->copies[j]);
    delete[] s->copies;
    delete[] s->bloc;
    *s = SuiviLyapunov{};
}
