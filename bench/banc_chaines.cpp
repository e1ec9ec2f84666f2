// Benchmarks of long chains: the accelerations through the rods' tensions (linear in N) against
// the dense equations of motion solved by Gaussian elimination (the programs' way, cubic in N),
// for N from 1 to 2000, one evaluation and one four-stage step of 1 ms each, both by the chain
// library (a chain of each method per N). After the runs it prints a table, the growth
// exponents, the crossover, the largest chains that each way animates in real time, and the
// linear step against its arithmetic limit.
//
// Per N:
//   lineaire/evaluation, dense/evaluation   the accelerations of one state (calculeAccelerations);
//   lineaire/pas, dense/pas                 one four-stage step (avancePas, the state restored
//                                           each time);
//   trig, elim                              the linear evaluation's arithmetic limit: N cos and
//                                           N sin of the same arguments, and one plain elimination
//                                           (Thomas) of the same tridiagonal system, as tight loops;
//   dgtsv, dptsv                            LAPACK's tridiagonal solvers on that system (general
//                                           with pivoting; symmetric positive definite), alone
//                                           and in the whole evaluation in place of the kernel's;
//   dessin                                  drawing the chain in the 500 x 500 window, with SDL's
//                                           dummy video driver unless SDL_VIDEODRIVER names one
//                                           (the frame without the copy to the screen).
// The dense way stops at the library's longest dense chain (massesMaxDense): past it an
// evaluation would take seconds and tens of MB.
//
//   fil_banc_chaines [--donnees=<file>] [options of the benchmark library]
// --donnees writes the times as columns for the plot (scripts/trace-chaines.sh).

#include "AffichageMasses.h" // initAffichage, afficheFilAngles, arretAffichage
#include "Chaine.h"
#include "Collecteur.h"
#include "PenteLogLog.h"
#include "UtilitesMatrices.h" // initResolveur
#include "allocations.h"

#include <algorithm> // std::copy
#include <benchmark/benchmark.h>
#include <cmath>   // std::cos, std::sin, std::log, std::exp
#include <cstddef> // std::size_t
#include <cstdint> // std::uint64_t
#include <cstdio>  // std::printf, std::fopen
#include <cstdlib> // setenv
#include <cstring> // std::strncmp, std::strlen
#include <string>  // std::string
#include <vector>  // std::vector, sized once per length before the runs

extern "C"
{
    // LAPACK: tridiagonal A X = B by Gaussian elimination with partial pivoting; dl, d, du, b overwritten.
    void dgtsv_(const int* n, const int* nrhs, double* dl, double* d, double* du, double* b, const int* ldb,
                int* info);
    // LAPACK: symmetric positive definite tridiagonal A X = B by L D L^T; d, e, b overwritten.
    void dptsv_(const int* n, const int* nrhs, double* d, double* e, double* b, const int* ldb, int* info);
}

namespace
{
constexpr int longueurs[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000};
constexpr int nombreLongueurs = sizeof(longueurs) / sizeof(longueurs[0]);
constexpr double gravite = 98.1;                   // s^-2, as in the programs
constexpr double intervalleTemps = 0.001;          // s
constexpr double seuilVitesse = 628.3185307179587; // rad/s, 200 pi: the longer programs' runaway threshold
constexpr double secondesEchauffement = 1.0;       // s simulated before the state that is timed
constexpr int pasComptesAllocations = 100;         // steps over which the allocations are counted

// What each length is timed on, prepared once before the runs.
struct Preparation
{
    int n = 0;
    Chaine lineaire{};                 // four-stage, accelerations through the tensions
    Chaine dense{};                    // four-stage, dense equations of motion: set up where aDense(n)
    std::vector<double> angles;        // rad: the state reached after the warm-up
    std::vector<double> vitesses;      // rad/s
    std::vector<double> accelerations; // rad/s^2: what an evaluation writes
    std::vector<double> argumentsTrig; // what the linear evaluation takes cos and sin of
    // The tensions' system of that state, as a general tridiagonal system: sub-diagonal,
    // diagonal, super-diagonal, right-hand side.
    std::vector<double> sousDiagonale, diagonale, surDiagonale, secondMembre;
    std::vector<double> brouillon;  // 6 n: the limit's and LAPACK's working copies
    double secondesAtteintes = 0.0; // s simulated before the state (less if the chain ran away)
    double allocationsParPas = 0.0; // heap allocations per linear step
};
Preparation preparations[nombreLongueurs]; // in the order of `longueurs`

bool aDense(int n)
{
    return n <= massesMaxDense;
}

using Evaluation = bool (*)(Preparation& p, const double* angles, const double* vitessesAngulaires,
                            double* alpha);

bool evalueLineaire(Preparation& p, const double* angles, const double* vitessesAngulaires, double* alpha)
{
    return calculeAccelerations(&p.lineaire, angles, vitessesAngulaires, alpha) == 0;
}

bool evalueDense(Preparation& p, const double* angles, const double* vitessesAngulaires, double* alpha)
{
    return calculeAccelerations(&p.dense, angles, vitessesAngulaires, alpha) == 0;
}

// The linear evaluation with the tensions' system handed to LAPACK instead of the kernel's own
// elimination: dgtsv (general, partial pivoting) or dptsv (symmetric positive definite, L D L^T).
// The library gives no way to change the kernel's solver, so the tensions' system is set up and
// the accelerations deduced here, with the equations of AccelerationsLineaires.cpp: this is the
// alternative that the kernel was measured against, not the kernel.
bool evalueAvecLapack(Preparation& p, const double* angles, const double* vitessesAngulaires, double* alpha,
                      bool general)
{
    const int n = p.n;
    double* cosinus = p.brouillon.data();
    double* sinus = cosinus + n;
    double* d = sinus + n;
    double* e = d + n;
    double* f = e + n;
    double* t = f + n;
    for (int i = 0; i + 1 < n; ++i)
    {
        const double ecart = angles[i + 1] - angles[i];
        cosinus[i] = std::cos(ecart);
        sinus[i] = std::sin(ecart);
        e[i] = -cosinus[i];
        f[i] = e[i];
        d[i + 1] = 2.0;
        t[i + 1] = vitessesAngulaires[i + 1] * vitessesAngulaires[i + 1];
    }
    d[0] = 1.0;
    t[0] = vitessesAngulaires[0] * vitessesAngulaires[0] - gravite * std::sin(angles[0]);
    const int un = 1;
    int info = 0;
    if (general)
        dgtsv_(&n, &un, e, d, f, t, &n, &info);
    else
        dptsv_(&n, &un, d, e, t, &n, &info);
    alpha[0] = -gravite * std::cos(angles[0]);
    if (n == 1)
        return info == 0;
    alpha[0] = alpha[0] + t[1] * sinus[0];
    for (int i = 1; i + 1 < n; ++i)
        alpha[i] = t[i + 1] * sinus[i] - t[i - 1] * sinus[i - 1];
    alpha[n - 1] = -t[n - 2] * sinus[n - 2];
    return info == 0;
}

bool evalueAvecDgtsv(Preparation& p, const double* angles, const double* vitessesAngulaires, double* alpha)
{
    return evalueAvecLapack(p, angles, vitessesAngulaires, alpha, true);
}

bool evalueAvecDptsv(Preparation& p, const double* angles, const double* vitessesAngulaires, double* alpha)
{
    return evalueAvecLapack(p, angles, vitessesAngulaires, alpha, false);
}

// A four-stage chain of n masses with the programs' settings, at rest with every rod horizontal.
void prepareChaineBanc(Chaine* chaine, int n, MethodeAccelerations methode)
{
    ParametresChaine parametres{
        n, Integrateur::QuatreEtapes, intervalleTemps, seuilVitesse, gravite, nullptr, nullptr, methode};
    if (prepareChaine(chaine, &parametres) != 0)
    {
        std::fprintf(stderr, "The chain of %d masses was not set up\n", n);
        std::exit(1);
    }
}

// Puts the timed state back into a chain: angles and velocities, as the programs' step benchmark
// does. The four-stage step's remembered velocities are then those of this state from the
// second step on; the step's arithmetic is the same whatever they are.
void placeEtat(Chaine* chaine, const Preparation& p)
{
    imposeEtat(chaine, p.angles.data(), p.vitesses.data());
}

void construitTridiagonal(Preparation& p, int n)
{
    const auto taille = static_cast<std::size_t>(n);
    p.sousDiagonale.assign(taille, 0.0);
    p.diagonale.assign(taille, 2.0);
    p.surDiagonale.assign(taille, 0.0);
    p.secondMembre.assign(taille, 0.0);
    p.argumentsTrig.assign(taille, p.angles[0]);
    const double* th = p.angles.data();
    const double* om = p.vitesses.data();
    double* arguments = p.argumentsTrig.data();
    double* b = p.secondMembre.data();
    p.diagonale[0] = 1.0;
    for (int i = 0; i < n; ++i)
        b[i] = om[i] * om[i];
    b[0] -= gravite * std::sin(th[0]);
    for (int i = 0; i + 1 < n; ++i)
    {
        arguments[i] = th[i + 1] - th[i];
        p.sousDiagonale.data()[i] = -std::cos(arguments[i]);
        p.surDiagonale.data()[i] = p.sousDiagonale.data()[i];
    }
}

void gardeEtat(Preparation& p)
{
    const double* angles = lisPositions(&p.lineaire);
    const double* vitesses = lisVitesses(&p.lineaire);
    p.angles.assign(angles, angles + p.n);
    p.vitesses.assign(vitesses, vitesses + p.n);
}

// Runs the linear chain from the horizontal start for the warm-up time (or up to the last step
// before a runaway), and keeps that state and what is derived from it.
void prepare(Preparation& p, int n)
{
    p.n = n;
    prepareChaineBanc(&p.lineaire, n, MethodeAccelerations::Lineaire);
    if (aDense(n))
        prepareChaineBanc(&p.dense, n, MethodeAccelerations::Dense);
    const auto taille = static_cast<std::size_t>(n);
    p.angles.assign(taille, 0.0);
    p.vitesses.assign(taille, 0.0);
    p.accelerations.assign(taille, 0.0);
    p.brouillon.assign(6 * taille, 0.0);
    const int pas = static_cast<int>(secondesEchauffement / intervalleTemps);
    int fait = 0;
    for (; fait < pas; ++fait)
    {
        gardeEtat(p);
        if (avancePas(&p.lineaire, fait + 1) != IssuePas::Fait)
            break;
    }
    if (fait == pas)
        gardeEtat(p);
    p.secondesAtteintes = fait * intervalleTemps;
    construitTridiagonal(p, n);

    const std::uint64_t avant = compteAllocations();
    for (int k = 0; k < pasComptesAllocations; ++k)
    {
        placeEtat(&p.lineaire, p);
        avancePas(&p.lineaire, k + 1);
    }
    p.allocationsParPas = static_cast<double>(compteAllocations() - avant) / pasComptesAllocations;
}

void mesureEvaluation(benchmark::State& etat, Preparation* p, Evaluation evalue)
{
    bool resolu = true;
    for (auto _ : etat)
    {
        resolu = evalue(*p, p->angles.data(), p->vitesses.data(), p->accelerations.data());
        benchmark::DoNotOptimize(p->accelerations.data());
        benchmark::ClobberMemory();
    }
    if (!resolu)
        etat.SkipWithError("the accelerations were not computed");
}

void mesurePas(benchmark::State& etat, Preparation* p, Chaine* chaine)
{
    IssuePas resultat = IssuePas::Fait;
    long image = 0;
    for (auto _ : etat)
    {
        placeEtat(chaine, *p);
        resultat = avancePas(chaine, ++image);
        benchmark::DoNotOptimize(resultat);
        benchmark::ClobberMemory();
    }
    if (resultat != IssuePas::Fait)
        etat.SkipWithError("the step did not complete");
}

void mesureTrigonometrie(benchmark::State& etat, Preparation* p)
{
    const int n = p->n;
    const double* arguments = p->argumentsTrig.data();
    double* cosinus = p->brouillon.data();
    double* sinus = cosinus + n;
    for (auto _ : etat)
    {
        for (int k = 0; k < n; ++k)
            cosinus[k] = std::cos(arguments[k]);
        for (int k = 0; k < n; ++k)
            sinus[k] = std::sin(arguments[k]);
        benchmark::DoNotOptimize(cosinus);
        benchmark::ClobberMemory();
    }
}

// Elimination of a general tridiagonal system without any test (Thomas), then back
// substitution: the diagonal and right-hand side are overwritten, x receives the solution.
[[gnu::noinline]] void elimine(int n, const double* sous, double* diag, const double* sur, double* b, double* x)
{
    for (int i = 1; i < n; ++i)
    {
        const double facteur = sous[i - 1] / diag[i - 1];
        diag[i] = diag[i] - facteur * sur[i - 1];
        b[i] = b[i] - facteur * b[i - 1];
    }
    x[n - 1] = b[n - 1] / diag[n - 1];
    for (int i = n - 2; i >= 0; --i)
        x[i] = (b[i] - sur[i] * x[i + 1]) / diag[i];
}

// Each solver restores what it overwrites before each solve, as it would have to in a step.
void mesureElimination(benchmark::State& etat, Preparation* p)
{
    const int n = p->n;
    double* diag = p->brouillon.data();
    double* b = diag + n;
    double* x = b + n;
    for (auto _ : etat)
    {
        std::copy(p->diagonale.begin(), p->diagonale.end(), diag);
        std::copy(p->secondMembre.begin(), p->secondMembre.end(), b);
        elimine(n, p->sousDiagonale.data(), diag, p->surDiagonale.data(), b, x);
        benchmark::DoNotOptimize(x);
        benchmark::ClobberMemory();
    }
}

void mesureDgtsv(benchmark::State& etat, Preparation* p)
{
    const int n = p->n;
    double* dl = p->brouillon.data();
    double* d = dl + n;
    double* du = d + n;
    double* b = du + n;
    const int un = 1;
    int info = 0;
    for (auto _ : etat)
    {
        std::copy(p->sousDiagonale.begin(), p->sousDiagonale.end(), dl);
        std::copy(p->diagonale.begin(), p->diagonale.end(), d);
        std::copy(p->surDiagonale.begin(), p->surDiagonale.end(), du);
        std::copy(p->secondMembre.begin(), p->secondMembre.end(), b);
        dgtsv_(&n, &un, dl, d, du, b, &n, &info);
        benchmark::DoNotOptimize(b);
        benchmark::ClobberMemory();
    }
    if (info != 0)
        etat.SkipWithError("dgtsv did not solve the system");
}

void mesureDptsv(benchmark::State& etat, Preparation* p)
{
    const int n = p->n;
    double* d = p->brouillon.data();
    double* e = d + n;
    double* b = e + n;
    const int un = 1;
    int info = 0;
    for (auto _ : etat)
    {
        std::copy(p->diagonale.begin(), p->diagonale.end(), d);
        std::copy(p->sousDiagonale.begin(), p->sousDiagonale.end(), e);
        std::copy(p->secondMembre.begin(), p->secondMembre.end(), b);
        dptsv_(&n, &un, d, e, b, &n, &info);
        benchmark::DoNotOptimize(b);
        benchmark::ClobberMemory();
    }
    if (info != 0)
        etat.SkipWithError("dptsv did not solve the system");
}

// One frame as the programs draw it: white background, then the chain, then the flip.
void mesureDessin(benchmark::State& etat, Preparation* p)
{
    if (initAffichage(500, 500, p->n, 200) != 0)
    {
        etat.SkipWithError("the display did not open");
        return;
    }
    int resultat = 0;
    for (auto _ : etat)
        resultat = afficheFilAngles(p->angles.data());
    arretAffichage();
    if (resultat != 0)
        etat.SkipWithError("the chain was not drawn");
}

std::string nomme(const char* mesure, int n)
{
    return std::string(mesure) + "/" + std::to_string(n);
}

void enregistre()
{
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        const int n = longueurs[k];
        Preparation* p = &preparations[k];
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("lineaire/evaluation", n).c_str(), mesureEvaluation, p,
                                                   evalueLineaire));
        ajouteMinimum(
            benchmark::RegisterBenchmark(nomme("lineaire/pas", n).c_str(), mesurePas, p, &p->lineaire));
        if (aDense(n))
        {
            ajouteMinimum(benchmark::RegisterBenchmark(nomme("dense/evaluation", n).c_str(), mesureEvaluation, p,
                                                       evalueDense));
            ajouteMinimum(benchmark::RegisterBenchmark(nomme("dense/pas", n).c_str(), mesurePas, p, &p->dense));
        }
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("trig", n).c_str(), mesureTrigonometrie, p));
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("elim", n).c_str(), mesureElimination, p));
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("dessin", n).c_str(), mesureDessin, p));
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("dgtsv", n).c_str(), mesureDgtsv, p));
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("dgtsv/evaluation", n).c_str(), mesureEvaluation, p,
                                                   evalueAvecDgtsv));
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("dptsv/evaluation", n).c_str(), mesureEvaluation, p,
                                                   evalueAvecDptsv));
        ajouteMinimum(benchmark::RegisterBenchmark(nomme("dptsv", n).c_str(), mesureDptsv, p));
    }
}

// Times in microseconds, per length, as the tables and the plot use them (0: not measured).
struct Ligne
{
    double evaluationLineaire, evaluationDense, pasLineaire, pasDense, trig, elim, dgtsv, dptsv;
    double evaluationDgtsv, evaluationDptsv; // the linear evaluation with LAPACK's solver
    double dessin;                           // one frame drawn
    double limitePas() const { return 4.0 * (trig + elim); }
};

Ligne lisLigne(const Collecteur& collecteur, int n)
{
    auto lit = [&](const char* mesure) { return collecteur.lit(nomme(mesure, n)) / 1e3; };
    return {lit("lineaire/evaluation"), lit("dense/evaluation"), lit("lineaire/pas"), lit("dense/pas"),
            lit("trig"),                lit("elim"),             lit("dgtsv"),        lit("dptsv"),
            lit("dgtsv/evaluation"),    lit("dptsv/evaluation"), lit("dessin")};
}

double divise(double a, double b)
{
    return b > 0.0 ? a / b : 0.0;
}

// Least-squares slope of log t against log N over the lengths from nMin on where t was measured.
double exposant(const Ligne* lignes, double Ligne::*temps, int nMin)
{
    return penteLogLog(longueurs, nombreLongueurs, nMin, [&](int k) { return lignes[k].*temps; });
}

// The N at which the time reaches the budget (us), between the two measured lengths around it
// on a straight line in log-log; past the last measured length, along the fitted exponent.
// Sets *extrapole in that last case. 0 when even N = 1 is over the budget.
double longueurPourBudget(const Ligne* lignes, double Ligne::*temps, double budget, double pente, bool* extrapole)
{
    *extrapole = false;
    int dernier = -1;
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        const double t = lignes[k].*temps;
        if (!(t > 0.0))
            break;
        if (t > budget)
        {
            if (dernier < 0)
                return 0.0;
            const double x0 = std::log(longueurs[dernier]), y0 = std::log(lignes[dernier].*temps);
            const double x1 = std::log(longueurs[k]), y1 = std::log(t);
            return std::exp(x0 + (std::log(budget) - y0) * (x1 - x0) / (y1 - y0));
        }
        dernier = k;
    }
    if (dernier < 0 || !(pente > 0.0))
        return 0.0;
    *extrapole = true;
    const double t = lignes[dernier].*temps;
    return longueurs[dernier] * std::exp(std::log(budget / t) / pente);
}

// The first N where the linear evaluation is the faster, interpolated in log-log.
double croisement(const Ligne* lignes)
{
    for (int k = 1; k < nombreLongueurs; ++k)
    {
        const Ligne& a = lignes[k - 1];
        const Ligne& b = lignes[k];
        if (!(a.evaluationDense > 0.0 && b.evaluationDense > 0.0))
            break;
        const double da = std::log(a.evaluationLineaire / a.evaluationDense);
        const double db = std::log(b.evaluationLineaire / b.evaluationDense);
        if (da <= 0.0)
            return longueurs[k - 1];
        if (db <= 0.0)
        {
            const double x0 = std::log(longueurs[k - 1]), x1 = std::log(longueurs[k]);
            return std::exp(x0 + da * (x1 - x0) / (da - db));
        }
    }
    return 0.0;
}

void ecritDonnees(const char* chemin, const Ligne* lignes)
{
    std::FILE* f = std::fopen(chemin, "w");
    if (f == nullptr)
    {
        std::fprintf(stderr, "Cannot write %s\n", chemin);
        return;
    }
    std::fprintf(f, "# N  times in us (? not measured): evaluation linear, dense; four-stage step linear, "
                    "dense; limit of the linear step\n");
    auto champ = [f](double t) {
        if (t > 0.0)
            std::fprintf(f, " %.6g", t);
        else
            std::fprintf(f, " ?");
    };
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        std::fprintf(f, "%d", longueurs[k]);
        champ(lignes[k].evaluationLineaire);
        champ(lignes[k].evaluationDense);
        champ(lignes[k].pasLineaire);
        champ(lignes[k].pasDense);
        champ(lignes[k].limitePas());
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

void imprimeTableau(const Ligne* lignes)
{
    std::printf("\nTimes in microseconds of processor time, the fastest of the repetitions.\n\n");
    std::printf("%5s %10s %11s %10s %11s %9s %9s %6s %8s %6s %9s\n", "N", "eval lin", "eval dense", "step lin",
                "step dense", "trig", "elim", "s/lim", "sim s/s", "alloc", "drawing");
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        const Ligne& l = lignes[k];
        std::printf("%5d %10.3f %11.3f %10.3f %11.3f %9.3f %9.3f %6.2f %8.1f %6.1f %9.3f\n", longueurs[k],
                    l.evaluationLineaire, l.evaluationDense, l.pasLineaire, l.pasDense, l.trig, l.elim,
                    divise(l.pasLineaire, l.limitePas()), divise(1e3, l.pasLineaire),
                    preparations[k].allocationsParPas, l.dessin);
    }
    std::printf("\ns/lim: linear step / (4 x (trig + elim)). sim s/s: simulated seconds per second of\n"
                "processor time by the linear way (1 ms steps). alloc: heap allocations per linear step.\n"
                "drawing: one frame of the chain, against a budget of 40 ms a frame.\n"
                "The dense way stops at N = %d, the library's longest dense chain (0 above).\n",
                massesMaxDense);

    std::printf("\nThe tensions' solver: one solve alone (restoring what it overwrites), and the whole linear\n"
                "evaluation with the kernel's own elimination or with LAPACK's solver in its place.\n\n");
    std::printf("%5s %9s %9s %9s %12s %12s %12s\n", "N", "elim", "dgtsv", "dptsv", "eval kernel", "eval dgtsv",
                "eval dptsv");
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        const Ligne& l = lignes[k];
        std::printf("%5d %9.3f %9.3f %9.3f %12.3f %12.3f %12.3f\n", longueurs[k], l.elim, l.dgtsv, l.dptsv,
                    l.evaluationLineaire, l.evaluationDgtsv, l.evaluationDptsv);
    }
}

void imprimeSynthese(const Ligne* lignes)
{
    const double penteLineaire = exposant(lignes, &Ligne::pasLineaire, 100);
    const double penteDense = exposant(lignes, &Ligne::pasDense, 50);
    std::printf("\nGrowth exponents (least squares in log-log):\n");
    std::printf("  linear: evaluation %.2f, step %.2f (N >= 100)\n", exposant(lignes, &Ligne::evaluationLineaire, 100),
                penteLineaire);
    std::printf("  dense:  evaluation %.2f, step %.2f (N >= 50)\n", exposant(lignes, &Ligne::evaluationDense, 50),
                penteDense);
    std::printf("Crossover: the linear evaluation is the faster from N = %.1f on\n", croisement(lignes));
    bool extrapole = false;
    const double budget = intervalleTemps * 1e6; // us: one step per millisecond keeps up with time
    const double nLineaire = longueurPourBudget(lignes, &Ligne::pasLineaire, budget, penteLineaire, &extrapole);
    std::printf("Largest N computed in real time (four-stage step <= 1 ms): linear %.0f%s, ", nLineaire,
                extrapole ? " (extrapolated)" : "");
    const double nDense = longueurPourBudget(lignes, &Ligne::pasDense, budget, penteDense, &extrapole);
    std::printf("dense %.0f%s\n", nDense, extrapole ? " (extrapolated)" : "");

    std::printf("\nTargets:\n");
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        if (longueurs[k] != 1000)
            continue;
        const Ligne& l = lignes[k];
        const double vitesse = divise(budget, l.pasLineaire);
        const double rapport = divise(l.pasLineaire, l.limitePas());
        std::printf("  N = 1000, four-stage, h = 1 ms, 10 x faster than real time:   %.1f x   %s\n", vitesse,
                    vitesse >= 10.0 ? "met" : "MISSED");
        std::printf("  N = 1000, step within 2 x its arithmetic limit:             %.2f    %s\n", rapport,
                    rapport > 0.0 && rapport <= 2.0 ? "met" : "MISSED");
    }
    double allocations = 0.0;
    for (const Preparation& p : preparations)
        allocations = p.allocationsParPas > allocations ? p.allocationsParPas : allocations;
    std::printf("  0 heap allocations per linear step (most seen):               %.0f      %s\n", allocations,
                allocations == 0.0 ? "met" : "MISSED");
    std::printf("\nState timed: the chain after up to %.1f simulated s from the horizontal start:",
                secondesEchauffement);
    for (int k = 0; k < nombreLongueurs; ++k)
        std::printf(" %d: %.3f s%s", longueurs[k], preparations[k].secondesAtteintes,
                    k + 1 < nombreLongueurs ? "," : ".\n");
}

// Takes --donnees=<file> out of the command line; returns the file, or nullptr.
const char* retireDonnees(int* argc, char** argv)
{
    const char* prefixe = "--donnees=";
    const std::size_t longueur = std::strlen(prefixe);
    const char* chemin = nullptr;
    int garde = 1;
    for (int i = 1; i < *argc; ++i)
    {
        if (std::strncmp(argv[i], prefixe, longueur) == 0)
            chemin = argv[i] + longueur;
        else
            argv[garde++] = argv[i];
    }
    *argc = garde;
    return chemin;
}
} // namespace

int main(int argc, char** argv)
{
    const char* donnees = retireDonnees(&argc, argv);
    if (!initialiseBanc(argc, argv))
        return 1;
    initResolveur(4.0, 0.0);               // as the programs set it
    setenv("SDL_VIDEODRIVER", "dummy", 0);    // no window, unless asked for
    for (int k = 0; k < nombreLongueurs; ++k)
        prepare(preparations[k], longueurs[k]);
    enregistre();
    Collecteur collecteur;
    benchmark::RunSpecifiedBenchmarks(&collecteur);
    benchmark::Shutdown();
    Ligne lignes[nombreLongueurs];
    for (int k = 0; k < nombreLongueurs; ++k)
        lignes[k] = lisLigne(collecteur, longueurs[k]);
    imprimeTableau(lignes);
    imprimeSynthese(lignes);
    if (donnees != nullptr)
        ecritDonnees(donnees, lignes);
    for (Preparation& p : preparations)
    {
        libereChaine(&p.lineaire);
        libereChaine(&p.dense);
    }
    return 0;
}
