// Lanes of chains (ChaineVoies.h): the library's dense equations, solver and steps for 2 and 3
// masses, written for one lane at a time without a branch, inside loops over the lanes that the
// compiler turns into vector instructions. Each expression below is written as its counterpart in
// Chaine.cpp and UtilitesMatrices.cpp is, operand for operand, so that each lane rounds as the
// chain does.

#include "ChaineVoies.h"

#include "ArithmetiqueFil.h"  // sinusCosinusProche, arithmetiqueFil::bornePrecise
#include "ChaineReelle.h"     // parametresIdeaux
#include "Integrateurs.h"     // descriptionDe, groupesMemoire: which integrators the lanes step
#include "UtilitesMatrices.h" // resoudSysSeuil, whose elimination the lanes repeat

#include <cmath>       // std::fabs, std::copysign
#include <cstdint>     // std::uint64_t
#include <cstring>     // std::memcpy
#include <type_traits> // std::integral_constant

namespace
{
// A lane keeps one array of memory per rod (anciennesVitesses): at most one group.
constexpr bool memoiresDesVoies()
{
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        if (d.voies && groupesMemoire(d.integrateur) > 1)
            return false;
    return true;
}
static_assert(memoiresDesVoies(), "the lanes carry one array of memory");

// Calls f(Debut), ..., f(Fin - 1), each index a compile-time constant: the loops over the rods
// leave no loop inside the loop over the lanes (the vectorizer takes only a loop without inner
// loops, and GCC unrolls an inner loop whose bound depends on an outer index too late for it).
// Its lambdas are marked to be inlined too (FIL_EN_LIGNE), so that nothing stays a call.
#define FIL_EN_LIGNE __attribute__((always_inline))
template <int Debut, int Fin, typename F> [[gnu::always_inline]] inline void pourIndices(F f)
{
    if constexpr (Debut < Fin)
    {
        f(std::integral_constant<int, Debut>{});
        pourIndices<Debut + 1, Fin>(f);
    }
}

// a where garde holds, b elsewhere, bit for bit, by masks on the doubles' bits. A selection
// `garde ? a : b` would do, but GCC turns some back into branches (computing an operand only where
// it is taken, or threading a test into the next), and the loop over the lanes then no longer
// fits in vector registers.
[[gnu::always_inline]] inline double choisit(bool garde, double a, double b)
{
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    const std::uint64_t masque = 0 - static_cast<std::uint64_t>(garde);
    const std::uint64_t r = (x & masque) | (y & ~masque);
    double d = 0.0;
    std::memcpy(&d, &r, sizeof d);
    return d;
}

// sinusCosinusFil(x) for an x that it does not reduce by fmod first; *loin is set when it might
// have (|x| >= bornePrecise: infinities too, which it does not reduce, so that one comparison
// does), and the lane's step is then left to the chain. The sine of |x| with the sign of x put
// back (sin(-x) = -sin x, the negation exact): sinusCosinusProche does just that, but through
// std::signbit, which GCC does not put in vector registers.
[[gnu::always_inline]] inline SinusCosinus sinusCosinusVoie(double x, int* loin)
{
    const double t = std::fabs(x);
    *loin |= t >= arithmetiqueFil::bornePrecise;
    const SinusCosinus r = sinusCosinusProche(t);
    const bool negatif = std::copysign(1.0, x) < 0.0;
    return SinusCosinus{negatif ? -r.sinus : r.sinus, r.cosinus};
}

// Step I of the elimination when its pivot counts as zero (seuil > |pivot|): the row below with
// the strictly largest magnitude in column I (ties to the upper row) takes its place, as
// chercheLignePivot and echangeLignes do, the exchange made as a selection of every entry.
// Returns 1 when that row's magnitude counts as zero too: the chain's solver fails there.
template <int N, int I> [[gnu::always_inline]] inline int echangeSiNul(double (&a)[N][N + 1], double seuil)
{
    const bool nulle = seuil > std::fabs(a[I][I]);
    double meilleur = std::fabs(a[I][I]);
    bool choisie[N] = {};
    pourIndices<I + 1, N>([&](auto k) FIL_EN_LIGNE {
        const double candidat = std::fabs(a[k][I]);
        const bool plusGrand = candidat > meilleur;
        meilleur = choisit(plusGrand, candidat, meilleur);
        pourIndices<I + 1, k>([&](auto m) FIL_EN_LIGNE { choisie[m] = choisie[m] & !plusGrand; });
        choisie[k] = plusGrand;
    });
    pourIndices<I + 1, N>([&](auto k) FIL_EN_LIGNE {
        const bool echange = nulle & choisie[k];
        pourIndices<I, N + 1>([&](auto c) FIL_EN_LIGNE {
            const double haut = a[I][c];
            a[I][c] = choisit(echange, a[k][c], haut);
            a[k][c] = choisit(echange, haut, a[k][c]);
        });
    });
    return nulle & (seuil > meilleur);
}

// resoudSysSeuil on one lane's augmented N x (N + 1) system: Gaussian elimination where a
// row is exchanged only when the pivot counts as zero, then back substitution; see Golub & Van
// Loan, Matrix Computations, 4th ed., algorithms 3.1.2 and 3.4.1. A failure (no pivot that is not
// zero) does not stop the lane but is returned (1), its answer then meaningless.
template <int N> [[gnu::always_inline]] inline int resousVoie(double (&a)[N][N + 1], double (&x)[N], double seuil)
{
    int echec = 0;
    pourIndices<0, N - 1>([&](auto i) FIL_EN_LIGNE {
        echec |= echangeSiNul<N, decltype(i)::value>(a, seuil);
        pourIndices<i + 1, N>([&](auto k) FIL_EN_LIGNE {
            const double facteur = a[k][i] / a[i][i];
            pourIndices<i + 1, N + 1>([&](auto c) FIL_EN_LIGNE { a[k][c] = a[k][c] - a[i][c] * facteur; });
        });
    });
    echec |= seuil > std::fabs(a[N - 1][N - 1]);
    pourIndices<0, N>([&](auto r) FIL_EN_LIGNE {
        constexpr int i = N - 1 - decltype(r)::value;
        double somme = 0.0;
        pourIndices<i + 1, N>([&](auto j) FIL_EN_LIGNE { somme = somme + a[i][j] * x[j]; });
        x[i] = (a[i][N] - somme) / a[i][i];
    });
    return echec;
}

// What a lane's accelerations need beside its state.
struct Constantes
{
    double h;
    double seuilVitesse;
    double gravite;
    double seuilNul;
};

// accelerationsDe<NF, Fil> of Chaine.cpp on one lane: remplitTables, ecritLignes (Lagrange's
// equations, one row per rod, the velocity terms on the right), then the solve. Returns 1 when
// the solve failed.
template <int N>
[[gnu::always_inline]] inline int accelerationsVoie(const double (&th)[N], const double (&om)[N], const Constantes k,
                                                    double (&alpha)[N], int* loin)
{
    double t[N][N]; // below the diagonal cos(th_r - th_c), above sin(th_c - th_r)
    double w[N];    // om_i^2
    pourIndices<0, N>([&](auto i) FIL_EN_LIGNE {
        pourIndices<0, i>([&](auto j) FIL_EN_LIGNE {
            const SinusCosinus d = sinusCosinusVoie(th[i] - th[j], loin);
            t[i][j] = d.cosinus;
            t[j][i] = d.sinus;
        });
        w[i] = om[i] * om[i];
    });
    double a[N][N + 1];
    pourIndices<0, N>([&](auto i) FIL_EN_LIGNE {
        const double m = N - i; // masses from mass i to the free end
        const double g = m * (-k.gravite);
        a[i][N] = sinusCosinusVoie(th[i], loin).cosinus * g;
        pourIndices<0, i>([&](auto j) FIL_EN_LIGNE {
            a[i][j] = m * t[i][j];
            a[i][N] = a[i][N] - m * t[j][i] * w[j];
        });
        a[i][i] = m;
        pourIndices<i + 1, N>([&](auto j) FIL_EN_LIGNE {
            const double mj = N - j;
            a[i][j] = mj * t[j][i];
            a[i][N] = mj * t[i][j] * w[j] + a[i][N];
        });
    });
    return resousVoie<N>(a, alpha, k.seuilNul);
}

bool estEmballee(double vitesse, double seuil)
{
    return !(std::fabs(vitesse) <= seuil);
}

// One lane's state, read out of its column and written back.
template <int N> struct Etat
{
    double th[N];
    double om[N];
    double ancien[N]; // the four-stage scheme's om(n-1)
};

// pasEulerApplique after accelerationsDe: the angle moves with the velocity from before the step;
// at the first mass that runs away the later ones stay as they were. Returns 1 on a runaway.
template <int N>
[[gnu::always_inline]] inline int pasEulerVoie(const Etat<N>& e, const Constantes k, Etat<N>* n, int* echec, int* loin)
{
    double alpha[N];
    *echec = accelerationsVoie<N>(e.th, e.om, k, alpha, loin);
    bool arret = false;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        const double position = e.om[i] * k.h + e.th[i];
        const double vitesse = alpha[i] * k.h + e.om[i];
        n->th[i] = choisit(arret, e.th[i], position);
        n->om[i] = choisit(arret, e.om[i], vitesse);
        arret = arret | estEmballee(vitesse, k.seuilVitesse);
    }
    return arret ? 1 : 0;
}

// pasQuatreEtapes: Simpson's rule on the velocities, the quadratic through om(n-1), om(n) and
// om(n+1) for the angles (Chaine.cpp gives the formulas).
template <int N>
[[gnu::always_inline]] inline int pasQuatreEtapesVoie(const Etat<N>& e, const Constantes k, Etat<N>* n, int* echec,
                                                      int* loin)
{
    const double h = k.h;
    const double* om = e.om;
    const double* th = e.th;
    const double* omAncien = e.ancien;
    double k1[N], k2[N], k3[N], k4[N], angleEssai[N], vitesseEssai[N];
    *echec = accelerationsVoie<N>(e.th, e.om, k, k1, loin);
    double c = h / 72;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        k1[i] = k1[i] * h;
        vitesseEssai[i] = k1[i] / 2 + om[i];
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    *echec |= accelerationsVoie<N>(angleEssai, vitesseEssai, k, k2, loin);
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        k2[i] = k2[i] * h;
        vitesseEssai[i] = k1[i] / 4 + om[i] + k2[i] / 4;
        angleEssai[i] = (16 * vitesseEssai[i] + 21 * om[i] - omAncien[i]) * c + th[i];
    }
    *echec |= accelerationsVoie<N>(angleEssai, vitesseEssai, k, k3, loin);
    c = h / 12;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        k3[i] = k3[i] * h;
        vitesseEssai[i] = om[i] - k2[i] + 2 * k3[i];
        angleEssai[i] = (5 * vitesseEssai[i] + 8 * om[i] - omAncien[i]) * c + th[i];
    }
    *echec |= accelerationsVoie<N>(angleEssai, vitesseEssai, k, k4, loin);
    int emballement = 0;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        k4[i] = k4[i] * h;
        const double angle = (8 * om[i] - omAncien[i]) * c + th[i];
        n->ancien[i] = om[i];
        n->om[i] = (4 * k3[i] + k1[i] + k4[i]) / 6 + om[i];
        n->th[i] = 5 * n->om[i] * c + angle;
        emballement |= estEmballee(n->om[i], k.seuilVitesse);
    }
    return emballement;
}

// pasRK4Classique: Hairer, Norsett & Wanner, Solving Ordinary Differential Equations I,
// section II.1, table 1.2, on (th, om).
template <int N>
[[gnu::always_inline]] inline int pasRK4Voie(const Etat<N>& e, const Constantes k, Etat<N>* n, int* echec, int* loin)
{
    const double h = k.h;
    const double* th = e.th;
    const double* om = e.om;
    double a1[N], a2[N], a3[N], a4[N], angleEssai[N], vitesseEssai[N];
    *echec = accelerationsVoie<N>(e.th, e.om, k, a1, loin);
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * om[i];
        vitesseEssai[i] = om[i] + h / 2 * a1[i];
    }
    *echec |= accelerationsVoie<N>(angleEssai, vitesseEssai, k, a2, loin);
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h / 2 * (om[i] + h / 2 * a1[i]);
        vitesseEssai[i] = om[i] + h / 2 * a2[i];
    }
    *echec |= accelerationsVoie<N>(angleEssai, vitesseEssai, k, a3, loin);
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        angleEssai[i] = th[i] + h * (om[i] + h / 2 * a2[i]);
        vitesseEssai[i] = om[i] + h * a3[i];
    }
    *echec |= accelerationsVoie<N>(angleEssai, vitesseEssai, k, a4, loin);
    int emballement = 0;
#pragma GCC unroll 4
    for (int i = 0; i < N; ++i)
    {
        n->th[i] = th[i] + h * om[i] + h * h / 6 * (a1[i] + a2[i] + a3[i]);
        n->om[i] = om[i] + h / 6 * (a1[i] + 2 * a2[i] + 2 * a3[i] + a4[i]);
        n->ancien[i] = e.ancien[i];
        emballement |= estEmballee(n->om[i], k.seuilVitesse);
    }
    return emballement;
}

// Every lane's step of integrator I: the new state where the chain's step completed, the old one
// where it failed or was left to the chain, and the issue.
template <int N, Integrateur I> [[gnu::always_inline]] inline void parcourtVoies(const ReglagesVoies* r, VoiesChaine* v)
{
    const Constantes k{r->intervalleTemps, r->seuilVitesse, r->gravite, r->seuilNul};
    for (int l = 0; l < voiesChaine; ++l)
    {
        Etat<N> e, n;
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
        {
            e.th[i] = v->positions[i][l];
            e.om[i] = v->vitesses[i][l];
            e.ancien[i] = v->anciennesVitesses[i][l];
        }
        int echec = 0, loin = 0, emballement = 0;
        if constexpr (I == Integrateur::Euler)
            emballement = pasEulerVoie<N>(e, k, &n, &echec, &loin);
        else if constexpr (I == Integrateur::QuatreEtapes)
            emballement = pasQuatreEtapesVoie<N>(e, k, &n, &echec, &loin);
        else
            emballement = pasRK4Voie<N>(e, k, &n, &echec, &loin);
        const bool garde = (echec | loin) != 0;
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i)
        {
            v->positions[i][l] = choisit(garde, e.th[i], n.th[i]);
            v->vitesses[i][l] = choisit(garde, e.om[i], n.om[i]);
            if constexpr (I == Integrateur::QuatreEtapes)
                v->anciennesVitesses[i][l] = choisit(garde, e.ancien[i], n.ancien[i]);
        }
        // loin ? voieParChaine : echec ? voieEchec : emballement ? voieEmballee : voieFaite, in
        // integer arithmetic (each flag 0 or 1): nested selections would branch.
        v->issue[l] = loin * voieParChaine + (1 - loin) * (echec * voieEchec + (1 - echec) * emballement * voieEmballee);
    }
}

// The lanes' step for the chain's N and integrator, compiled on x86-64 for three instruction sets,
// chosen when the program starts by what the processor has (function multiversioning, which GCC
// and clang offer there): the same operations in the same order, hence the same bits, eight, four
// or two lanes per instruction. Elsewhere (WebAssembly in the browser) one version.
#if defined(__x86_64__)
#define FIL_VERSIONS_VOIES [[gnu::target_clones("avx512f", "avx2", "default")]]
#else
#define FIL_VERSIONS_VOIES
#endif
FIL_VERSIONS_VOIES void parcourtSelon(const ReglagesVoies* r, VoiesChaine* v)
{
    const bool triple = r->masses == 3;
    switch (r->integrateur)
    {
    case Integrateur::Euler:
        return triple ? parcourtVoies<3, Integrateur::Euler>(r, v) : parcourtVoies<2, Integrateur::Euler>(r, v);
    case Integrateur::QuatreEtapes:
        return triple ? parcourtVoies<3, Integrateur::QuatreEtapes>(r, v)
                      : parcourtVoies<2, Integrateur::QuatreEtapes>(r, v);
    default:
        return triple ? parcourtVoies<3, Integrateur::RK4Classique>(r, v)
                      : parcourtVoies<2, Integrateur::RK4Classique>(r, v);
    }
}

template <int N>
void resousVoies(double (*systemes)[voiesChaine], double (*inconnues)[voiesChaine], double seuil, int* echecs)
{
    for (int l = 0; l < voiesChaine; ++l)
    {
        double a[N][N + 1], x[N];
        pourIndices<0, N>([&](auto i) FIL_EN_LIGNE {
            pourIndices<0, N + 1>([&](auto c) FIL_EN_LIGNE { a[i][c] = systemes[i * (N + 1) + c][l]; });
        });
        echecs[l] = resousVoie<N>(a, x, seuil);
        pourIndices<0, N>([&](auto i) FIL_EN_LIGNE { inconnues[i][l] = x[i]; });
    }
}
#undef FIL_EN_LIGNE
#undef FIL_VERSIONS_VOIES
} // namespace

bool voiesPossibles(const ParametresChaine* p)
{
    return (p->masses == 2 || p->masses == 3) && descriptionDe(p->integrateur).voies &&
           p->methode == MethodeAccelerations::Dense && p->arithmetique == Arithmetique::Fil &&
           p->resolveur == nullptr && p->memoireDepart == nullptr && p->pasDepart == 0 && parametresIdeaux(p);
}

void avanceVoies(const ReglagesVoies* r, VoiesChaine* v)
{
    parcourtSelon(r, v);
}

void resousSystemesVoies(int taille, double (*systemes)[voiesChaine], double (*inconnues)[voiesChaine], double seuilNul,
                         int* echecs)
{
    if (taille == 2)
        resousVoies<2>(systemes, inconnues, seuilNul, echecs);
    else
        resousVoies<3>(systemes, inconnues, seuilNul, echecs);
}

void avanceVoieParLaChaine(const ParametresChaine* parametres, Chaine* chaine, VoiesChaine* v, int l, long image)
{
    const int n = parametres->masses;
    double angles[massesVoiesMax], vitesses[massesVoiesMax], memoire[massesVoiesMax];
    for (int i = 0; i < n; ++i)
    {
        angles[i] = v->positions[i][l];
        vitesses[i] = v->vitesses[i][l];
        memoire[i] = v->anciennesVitesses[i][l];
    }
    ParametresChaine p = *parametres;
    p.anglesDepart = angles;
    p.vitessesDepart = vitesses;
    const bool memoireVoie = groupesMemoire(parametres->integrateur) > 0;
    p.memoireDepart = memoireVoie ? memoire : nullptr;
    if (prepareChaine(chaine, &p) != 0)
    {
        v->issue[l] = voieEchec;
        return;
    }
    const IssuePas pas = avancePas(chaine, image);
    v->issue[l] = pas == IssuePas::Echec ? voieEchec : (pas == IssuePas::Emballement ? voieEmballee : voieFaite);
    if (pas == IssuePas::Echec)
        return;
    lisMemoire(chaine, memoire);
    for (int i = 0; i < n; ++i)
    {
        v->positions[i][l] = lisPositions(chaine)[i];
        v->vitesses[i][l] = lisVitesses(chaine)[i];
        if (memoireVoie)
            v->anciennesVitesses[i][l] = memoire[i];
    }
}
