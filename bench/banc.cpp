// Benchmarks of the eight programs' simulation, headless, against the arithmetic limit of the
// same work on this machine and against the usual library solver. After the runs it prints
// one table of the figures and their ratios.
//
// Per program (N masses, four-stage or Euler):
//   calculCoeffs  building the system for a state taken along the program's own trajectory;
//   resoudSys     solving that system (a copy of it is restored before each solve);
//   dgesv         the library's LU solver on the same system (restored the same way);
//   pas           one step as the driver takes it (the state restored before each step);
//   simulation    ten simulated seconds from the horizontal start, as the driver runs them;
//   trig, elim    the limit: N(N+1)/2 cos and N(N-1)/2 sin of the same arguments, and one
//                 elimination with back substitution of the same system without any test,
//                 each as a tight loop. A four-stage step does this work four times, Euler once.

#include "UtilitesMatrices.h" // resoudSys
#include "Collecteur.h"
#include "allocations.h"
#include "configuration.h"

#include <benchmark/benchmark.h>
#include <cmath>   // std::cos, std::sin
#include <cstddef> // std::size_t
#include <cstdio>  // std::printf
#include <cstring> // std::memcpy
#include <string>  // std::string
#include <vector>  // std::vector

extern "C"
{
    // LAPACK: solves A X = B by LU factorisation with partial pivoting; A column-major.
    void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                const int* ldb, int* info);
}

namespace
{
constexpr int massesMax = 20;                // the largest of the eight programs (the library allows more)
constexpr double secondesEchauffement = 1.0; // s simulated before the state that the parts are timed on
constexpr int pasParSeconde = 1000;          // steps of 1 ms per simulated second
constexpr int secondesSimulation = 10;       // s simulated per iteration of the throughput benchmark
constexpr int pasComptesAllocations = 1000;  // steps over which the allocations are counted

constexpr int nombreConfigurations = 8;
const ConfigurationBanc* configurations[nombreConfigurations]; // in the order of programmes.def

// What each program is timed on, prepared once before the runs.
struct Preparation
{
    double angles[massesMax];                             // rad: the state reached after the warm-up
    double vitesses[massesMax];                           // rad/s
    double systeme[massesMax * (massesMax + 1)];          // the augmented system built for that state
    double argumentsCos[massesMax * (massesMax + 1) / 2]; // what calculCoeffs takes the cosine of
    double argumentsSin[massesMax * (massesMax - 1) / 2]; // and the sine of
    double secondesAtteintes; // s simulated before the state (less if the chain ran away)
    double allocationsParPas; // heap allocations per step
};
Preparation preparations[nombreConfigurations]; // in the order of `configurations`

// Runs the program's chain from the horizontal start up to the warm-up time, or up to the last
// step before a runaway or failure, and keeps that state and what is derived from it.
void prepare(const ConfigurationBanc& c, Preparation& p)
{
    c.demarre();
    const int pas = static_cast<int>(secondesEchauffement * pasParSeconde);
    int fait = 0;
    for (long image = 1; image <= pas; ++image)
    {
        double angles[massesMax];
        double vitesses[massesMax];
        c.lisEtat(angles, vitesses);
        if (c.avance(image) != IssuePas::Fait)
        {
            c.placeEtat(angles, vitesses);
            break;
        }
        ++fait;
    }
    p.secondesAtteintes = static_cast<double>(fait) / pasParSeconde;
    c.lisEtat(p.angles, p.vitesses);
    c.construitSysteme();
    const int n = c.masses;
    std::memcpy(p.systeme, c.systeme(), sizeof(double) * static_cast<std::size_t>(n * (n + 1)));
    int k = 0;
    int l = 0;
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < i; ++j)
        {
            p.argumentsCos[k++] = p.angles[i] - p.angles[j];
            p.argumentsSin[l++] = p.angles[i] - p.angles[j];
        }
        p.argumentsCos[k++] = p.angles[i];
    }

    const std::uint64_t avant = compteAllocations();
    for (long image = 1; image <= pasComptesAllocations; ++image)
    {
        c.placeEtat(p.angles, p.vitesses);
        c.avance(image);
    }
    p.allocationsParPas = static_cast<double>(compteAllocations() - avant) / pasComptesAllocations;
}

std::size_t compteOctets(int n)
{
    return sizeof(double) * static_cast<std::size_t>(n * (n + 1));
}

void mesureCalculCoeffs(benchmark::State& etat, const ConfigurationBanc* c, const Preparation* p)
{
    c->placeEtat(p->angles, p->vitesses);
    for (auto _ : etat)
    {
        c->construitSysteme();
        benchmark::DoNotOptimize(c->systeme());
        benchmark::ClobberMemory();
    }
}

void mesureResoudSys(benchmark::State& etat, const ConfigurationBanc* c, const Preparation* p)
{
    const int n = c->masses;
    double a[massesMax * (massesMax + 1)];
    double x[massesMax];
    int resultat = 0;
    for (auto _ : etat)
    {
        std::memcpy(a, p->systeme, compteOctets(n));
        resultat = resoudSys(n, a, x);
        benchmark::DoNotOptimize(x);
        benchmark::ClobberMemory();
    }
    if (resultat != 0)
        etat.SkipWithError("resoudSys did not solve the system");
}

void mesureDgesv(benchmark::State& etat, const ConfigurationBanc* c, const Preparation* p)
{
    const int n = c->masses;
    double aColonnes[massesMax * massesMax];
    double bColonne[massesMax];
    for (int i = 0; i < n; ++i)
    {
        for (int j = 0; j < n; ++j)
            aColonnes[j * n + i] = p->systeme[i * (n + 1) + j];
        bColonne[i] = p->systeme[i * (n + 1) + n];
    }
    double a[massesMax * massesMax];
    double b[massesMax];
    int pivots[massesMax];
    const int unSecondMembre = 1;
    int info = 0;
    for (auto _ : etat)
    {
        std::memcpy(a, aColonnes, sizeof(double) * static_cast<std::size_t>(n * n));
        std::memcpy(b, bColonne, sizeof(double) * static_cast<std::size_t>(n));
        dgesv_(&n, &unSecondMembre, a, &n, pivots, b, &n, &info);
        benchmark::DoNotOptimize(b);
        benchmark::ClobberMemory();
    }
    if (info != 0)
        etat.SkipWithError("dgesv did not solve the system");
}

void mesurePas(benchmark::State& etat, const ConfigurationBanc* c, const Preparation* p)
{
    IssuePas resultat = IssuePas::Fait;
    long image = 0;
    for (auto _ : etat)
    {
        c->placeEtat(p->angles, p->vitesses);
        resultat = c->avance(++image);
        benchmark::DoNotOptimize(resultat);
    }
    if (resultat != IssuePas::Fait)
        etat.SkipWithError("the step did not complete");
}

// Ten simulated seconds from the horizontal start; a runaway or a failure starts the chain
// again, as Delete would, and is counted.
void mesureSimulation(benchmark::State& etat, const ConfigurationBanc* c)
{
    long arrets = 0;
    for (auto _ : etat)
    {
        c->demarre();
        long image = 0;
        for (int pas = 0; pas < secondesSimulation * pasParSeconde; ++pas)
        {
            if (c->avance(++image) != IssuePas::Fait)
            {
                ++arrets;
                c->demarre();
                image = 0;
            }
        }
    }
    etat.counters["arrets"] = static_cast<double>(arrets);
}

void mesureTrigonometrie(benchmark::State& etat, const ConfigurationBanc* c, const Preparation* p)
{
    const int n = c->masses;
    const int nombreCos = n * (n + 1) / 2;
    const int nombreSin = n * (n - 1) / 2;
    double cosinus[massesMax * (massesMax + 1) / 2];
    double sinus[massesMax * (massesMax - 1) / 2];
    for (auto _ : etat)
    {
        for (int k = 0; k < nombreCos; ++k)
            cosinus[k] = std::cos(p->argumentsCos[k]);
        for (int k = 0; k < nombreSin; ++k)
            sinus[k] = std::sin(p->argumentsSin[k]);
        benchmark::DoNotOptimize(cosinus);
        benchmark::DoNotOptimize(sinus);
        benchmark::ClobberMemory();
    }
}

// Gaussian elimination of the augmented n x (n + 1) system, then back substitution, with
// no pivot test and no row exchange: the least arithmetic that solves it.
[[gnu::noinline]] void elimine(int n, double* a, double* x)
{
    const int colonnes = n + 1;
    for (int i = 0; i + 1 < n; ++i)
    {
        const double* pivot = a + i * colonnes;
        for (int k = i + 1; k < n; ++k)
        {
            double* ligne = a + k * colonnes;
            const double facteur = ligne[i] / pivot[i];
            for (int l = i + 1; l <= n; ++l)
                ligne[l] = ligne[l] - pivot[l] * facteur;
        }
    }
    for (int i = n - 1; i >= 0; --i)
    {
        const double* ligne = a + i * colonnes;
        double somme = 0.0;
        for (int j = i + 1; j < n; ++j)
            somme = somme + ligne[j] * x[j];
        x[i] = (ligne[n] - somme) / ligne[i];
    }
}

void mesureElimination(benchmark::State& etat, const ConfigurationBanc* c, const Preparation* p)
{
    const int n = c->masses;
    double a[massesMax * (massesMax + 1)];
    double x[massesMax];
    for (auto _ : etat)
    {
        std::memcpy(a, p->systeme, compteOctets(n));
        elimine(n, a, x);
        benchmark::DoNotOptimize(x);
        benchmark::ClobberMemory();
    }
}

std::string nommeMesure(const ConfigurationBanc& c, const char* mesure)
{
    return std::string(c.nom) + "/" + mesure;
}

void enregistre()
{
    for (int i = 0; i < nombreConfigurations; ++i)
    {
        const ConfigurationBanc* c = configurations[i];
        const Preparation* p = &preparations[i];
        ajouteMinimum(
            benchmark::RegisterBenchmark(nommeMesure(*c, "calculCoeffs").c_str(), mesureCalculCoeffs, c, p));
        ajouteMinimum(
            benchmark::RegisterBenchmark(nommeMesure(*c, "resoudSys").c_str(), mesureResoudSys, c, p));
        ajouteMinimum(benchmark::RegisterBenchmark(nommeMesure(*c, "dgesv").c_str(), mesureDgesv, c, p));
        ajouteMinimum(benchmark::RegisterBenchmark(nommeMesure(*c, "pas").c_str(), mesurePas, c, p));
        ajouteMinimum(
            benchmark::RegisterBenchmark(nommeMesure(*c, "trig").c_str(), mesureTrigonometrie, c, p));
        ajouteMinimum(benchmark::RegisterBenchmark(nommeMesure(*c, "elim").c_str(), mesureElimination, c, p));
        ajouteMinimum(
            benchmark::RegisterBenchmark(nommeMesure(*c, "simulation").c_str(), mesureSimulation, c))
            ->Unit(benchmark::kMillisecond);
    }
}

double lit(const Collecteur& collecteur, const ConfigurationBanc& c, const char* mesure)
{
    return collecteur.lit(nommeMesure(c, mesure));
}

double divise(double a, double b)
{
    return b > 0.0 ? a / b : 0.0;
}

void imprimeTableau(const Collecteur& collecteur)
{
    std::printf(
        "\nTimes in microseconds of processor time, the fastest of the repetitions; resoudSys, dgesv\n"
        "and the elimination each include restoring their copy of the system.\n\n");
    std::printf("%-13s %5s %9s %9s %9s %6s %9s %9s %6s %7s %9s\n", "program", "N", "calcCoef", "resoudSys",
                "dgesv", "r/dg", "step", "limit", "s/lim", "alloc", "sim s/s");
    bool tousTrouves = true;
    for (int i = 0; i < nombreConfigurations; ++i)
    {
        const ConfigurationBanc& c = *configurations[i];
        const double calcul = lit(collecteur, c, "calculCoeffs") / 1e3;
        const double resout = lit(collecteur, c, "resoudSys") / 1e3;
        const double dgesv = lit(collecteur, c, "dgesv") / 1e3;
        const double pas = lit(collecteur, c, "pas") / 1e3;
        const double evaluation = (lit(collecteur, c, "trig") + lit(collecteur, c, "elim")) / 1e3;
        const double limite = (c.rk4 ? 4.0 : 1.0) * evaluation;
        const double simulation = lit(collecteur, c, "simulation") / 1e9; // s per iteration
        tousTrouves =
            tousTrouves && calcul > 0 && resout > 0 && dgesv > 0 && pas > 0 && limite > 0 && simulation > 0;
        std::printf("%-13s %5d %9.3f %9.3f %9.3f %6.2f %9.3f %9.3f %6.2f %7.1f %9.0f\n", c.nom, c.masses,
                    calcul, resout, dgesv, divise(resout, dgesv), pas, limite, divise(pas, limite),
                    preparations[i].allocationsParPas, divise(secondesSimulation, simulation));
    }
    std::printf("\nr/dg: resoudSys / dgesv. limit: (trig + elim) x 4 for a four-stage step, x 1 for Euler.\n"
                "s/lim: step / limit. alloc: heap allocations per step. sim s/s: simulated seconds per wall\n"
                "second (wall clock), headless, from the horizontal start.\n");
    if (!tousTrouves)
        std::printf("Some benchmarks were filtered out or failed: their figures show as 0.\n");

    std::printf("\nTargets:\n");
    const ConfigurationBanc& rk4_20 = *trouveConfigurationBanc("fil_rk4_20");
    const double limite20 = 4.0 * (lit(collecteur, rk4_20, "trig") + lit(collecteur, rk4_20, "elim"));
    const double rapport20 = divise(lit(collecteur, rk4_20, "pas"), limite20);
    std::printf("  four-stage step, N = 20, within 1.25 x its limit:   %.2f   %s\n", rapport20,
                rapport20 > 0.0 && rapport20 <= 1.25 ? "met" : "MISSED");
    double pire = 0.0;
    for (const ConfigurationBanc* c : configurations)
    {
        const double r = divise(lit(collecteur, *c, "resoudSys"), lit(collecteur, *c, "dgesv"));
        pire = r > pire ? r : pire;
    }
    std::printf("  resoudSys no slower than dgesv, every N (worst):   %.2f   %s\n", pire,
                pire > 0.0 && pire <= 1.0 ? "met" : "MISSED");
    double allocations = 0.0;
    for (const Preparation& p : preparations)
        allocations = p.allocationsParPas > allocations ? p.allocationsParPas : allocations;
    std::printf("  0 heap allocations per step (most seen):           %.0f      %s\n", allocations,
                allocations == 0.0 ? "met" : "MISSED");
    std::printf("  (the counter itself works: %llu allocations by the whole process so far)\n",
                static_cast<unsigned long long>(compteAllocations()));
    std::printf("\nState timed: the chain after up to %.1f simulated s from the horizontal start:",
                secondesEchauffement);
    for (int i = 0; i < nombreConfigurations; ++i)
        std::printf(" %s %.3f s%s", configurations[i]->nom, preparations[i].secondesAtteintes,
                    i + 1 < nombreConfigurations ? "," : ".\n");
}
} // namespace

int main(int argc, char** argv)
{
    if (!initialiseBanc(argc, argv))
        return 1;

    static_assert(nombreConfigurations >= 1, "at least one program");
    if (nombreConfigurationsBanc != nombreConfigurations)
        return 1;
    for (int i = 0; i < nombreConfigurations; ++i)
    {
        configurations[i] = &configurationsBanc[i];
        prepare(*configurations[i], preparations[i]);
    }
    enregistre();
    Collecteur collecteur;
    benchmark::RunSpecifiedBenchmarks(&collecteur);
    benchmark::Shutdown();
    imprimeTableau(collecteur);
    return 0;
}
