// Benchmarks of the exact map's lanes (ChaineVoies.h): one step of sixteen starts of the double
// or the triple pendulum by avanceVoies against sixteen steps of the library's one chain by
// avancePas, each integrator the lanes take, from chaotic starts (the starts drawn once). The
// counter s/pas is the time per start and step (printed as 20.7n for 20.7 ns); bench/carte.py
// measures the same inside the map's program, with its handing out of starts and its flip test.
//
//   fil_banc_voies [options of the benchmark library]

#include "Chaine.h"
#include "ChaineVoies.h"      // avanceVoies, VoiesChaine
#include "Integrateurs.h"     // integrateursDecrits: those that the lanes step
#include "UtilitesMatrices.h" // initResolveur

#include <benchmark/benchmark.h>
#include <cmath> // std::pow

namespace
{
constexpr double gravite = 98.1;          // s^-2, as fil's default
constexpr double intervalleTemps = 0.001; // s, fil's default step
constexpr double seuilVitesse = 1e6;      // rad/s: no start runs away here

// Start l, rod i: far from rest, each lane its own.
double angleDepart(int l, int i)
{
    return -1.5 + 0.37 * l + 0.91 * i;
}

// The integrators that the lanes step (integrateurs.def), in the table's order.
constexpr int nombreVoies()
{
    int nombre = 0;
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        nombre += d.voies ? 1 : 0;
    return nombre;
}

Integrateur integrateurDe(int code)
{
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        if (d.voies && code-- == 0)
            return d.integrateur;
    return Integrateur::RK4Classique;
}

// args: masses, integrator (the k-th that the lanes step: 0 Euler, 1 four-stage, 2 RK4).
void voies(benchmark::State& etat)
{
    const int n = static_cast<int>(etat.range(0));
    const ReglagesVoies r{n, integrateurDe(static_cast<int>(etat.range(1))), intervalleTemps, seuilVitesse, gravite,
                          std::pow(10.0, -4.0)};
    VoiesChaine v{};
    for (int l = 0; l < voiesChaine; ++l)
        for (int i = 0; i < n; ++i)
            v.positions[i][l] = angleDepart(l, i);
    for (auto _ : etat)
    {
        avanceVoies(&r, &v);
        benchmark::DoNotOptimize(v.positions[0][0]);
    }
    etat.counters["s/pas"] = benchmark::Counter(static_cast<double>(etat.iterations()) * voiesChaine,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void chaine(benchmark::State& etat)
{
    initResolveur(4.0, 0.0);
    const int n = static_cast<int>(etat.range(0));
    double angles[massesVoiesMax];
    for (int i = 0; i < n; ++i)
        angles[i] = angleDepart(3, i);
    ParametresChaine p{n, integrateurDe(static_cast<int>(etat.range(1))), intervalleTemps, seuilVitesse, gravite,
                       angles, nullptr};
    Chaine c{};
    prepareChaine(&c, &p);
    long image = 0;
    for (auto _ : etat)
    {
        benchmark::DoNotOptimize(avancePas(&c, ++image));
        benchmark::DoNotOptimize(lisPositions(&c)[0]);
    }
    etat.counters["s/pas"] = benchmark::Counter(static_cast<double>(etat.iterations()),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    libereChaine(&c);
}
} // namespace

BENCHMARK(voies)
    ->ArgsProduct({{2, 3}, benchmark::CreateDenseRange(0, nombreVoies() - 1, 1)})
    ->ArgNames({"masses", "integrateur"});
BENCHMARK(chaine)
    ->ArgsProduct({{2, 3}, benchmark::CreateDenseRange(0, nombreVoies() - 1, 1)})
    ->ArgNames({"masses", "integrateur"});
BENCHMARK_MAIN();
