// The step of every integrator of the chain, side by side in one run, at N = 2, 20, 1000, 10000
// and 100000 masses: euler, four-stage and rk4 with the accelerations through the rods' tensions
// (the linear method), rattle and rattle4 on the masses' Cartesian state. Every chain hangs
// 0.05 degrees off the vertical and steps on, as fil's near-rest chains do, with fil's default
// step for its length (1 ms up to about 9200 masses, then 1.9 / sqrt(4 N g)), at which rattle
// and rk4 hold it; rattle4, which holds only up to omega h = 1.57, with 1.5 / sqrt(4 N g) when
// that is shorter. An integrator whose chain runs away (Euler, the four-stage scheme of long
// chains) is put back to its start and goes on, the few copies that costs counted in its time.
// After the runs it prints the table (us per step), how many times faster than real time each
// runs at that step, each one's growth exponent from 1000 to 100000 masses, and the heap
// allocations of 100 steps.
//
//   fil_banc_integrateurs [--donnees=<file>] [options of the benchmark library]
// --donnees writes the times as columns, N then one per integrator in us, for
// outils/trace_integrateurs.py (docs/performance-integrateurs.png).

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "Integrateurs.h" // integrateursDecrits: every integrator
#include "Collecteur.h"
#include "OptionsFil.h" // nomIntegrateur
#include "PenteLogLog.h"
#include "Stabilite.h" // modeLePlusRapide
#include "PasBanc.h" // avanceOuRemet, allocationsParPas

#include <benchmark/benchmark.h>
#include <cmath>   // std::log, std::floor, std::pow
#include <cstdio>  // std::printf, std::fopen
#include <cstring> // std::strncmp
#include <string>
#include <vector>

namespace
{
constexpr int longueurs[] = {2, 20, 1000, 10000, 100000};
constexpr int nombreLongueurs = sizeof(longueurs) / sizeof(longueurs[0]);
// Every integrator of the table (integrateurs.def), in its order.
constexpr Integrateur integrateurDe(int i)
{
    return integrateursDecrits[i].integrateur;
}
constexpr double gravite = 98.1; // s^-2

// fil's default step for a chain of n masses (OptionsFil: omegaHParDefaut = 1.9, rounded down to
// two digits), or for rattle4 the same with 1.5.
double pasPour(Integrateur integrateur, int n)
{
    const double omegaH = integrateur == Integrateur::Rattle4 ? 1.5 : 1.9;
    const double pas = omegaH / modeLePlusRapide(n, gravite);
    if (pas >= 0.001)
        return 0.001;
    const double echelle = std::pow(10.0, 1 - std::floor(std::log10(pas)));
    return std::floor(pas * echelle) / echelle;
}

struct Preparation
{
    Chaine chaine{};
    std::vector<double> angles;
    long image = 0;
    long remises = 0;             // times the chain was put back to its start
    double allocationsParPas = 0; // heap allocations per step
};
Preparation preparations[nombreIntegrateurs][nombreLongueurs];

std::string nomme(int i, int n)
{
    return std::string(nomIntegrateur(integrateurDe(i))) + "/" + std::to_string(n);
}

void prepare(Preparation* p, Integrateur integrateur, int n)
{
    p->angles.assign(static_cast<std::size_t>(n), (0.05 - 90.0) * pi / 180.0);
    const ParametresChaine parametres{n, integrateur, pasPour(integrateur, n), 1e9, gravite, p->angles.data(),
                                      nullptr, MethodeAccelerations::Lineaire};
    if (prepareChaine(&p->chaine, &parametres) != 0)
        std::printf("%d masses: the chain could not be set up\n", n);
    p->allocationsParPas = allocationsParPas(&p->chaine, &p->image);
}

void mesurePas(benchmark::State& etat, Preparation* p)
{
    for (auto _ : etat)
    {
        if (avanceOuRemet(&p->chaine, &p->image))
            ++p->remises;
        benchmark::ClobberMemory();
    }
}

// Least-squares slope of log t against log N over the lengths from 1000 on.
double exposant(const double* temps)
{
    return penteLogLog(longueurs, nombreLongueurs, 1000, [&](int k) { return temps[k]; });
}

// The times as columns: N, then each integrator's step in us.
void ecritDonnees(const char* chemin, const double (*temps)[nombreLongueurs])
{
    std::FILE* f = std::fopen(chemin, "w");
    if (f == nullptr)
    {
        std::printf("cannot write %s\n", chemin);
        return;
    }
    std::fprintf(f, "# N");
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        std::fprintf(f, " %s", d.nom);
    std::fprintf(f, "\n");
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        std::fprintf(f, "%d", longueurs[k]);
        for (int i = 0; i < nombreIntegrateurs; ++i)
            std::fprintf(f, " %.6g", temps[i][k]);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

void ecritTables(const Collecteur& collecteur, const char* donnees)
{
    double temps[nombreIntegrateurs][nombreLongueurs];
    for (int i = 0; i < nombreIntegrateurs; ++i)
        for (int k = 0; k < nombreLongueurs; ++k)
            temps[i][k] = collecteur.lit(nomme(i, longueurs[k])) / 1e3;
    if (donnees != nullptr)
        ecritDonnees(donnees, temps);
    std::printf("\nOne step, us (the fastest of the repetitions), linear method for euler, four-stage, rk4:\n\n");
    std::printf("| N | step (s); rattle4's |");
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        std::printf(" %s |", d.nom);
    std::printf("\n|---:|---:|");
    for (int i = 0; i < nombreIntegrateurs; ++i)
        std::printf("---:|");
    std::printf("\n");
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        std::printf("| %d | %g; %g |", longueurs[k], pasPour(Integrateur::Rattle, longueurs[k]),
                    pasPour(Integrateur::Rattle4, longueurs[k]));
        for (int i = 0; i < nombreIntegrateurs; ++i)
            std::printf(" %.4g |", temps[i][k]);
        std::printf("\n");
    }
    std::printf("\nTimes faster than real time at that step (the step over its cost):\n\n| N |");
    for (const DescriptionIntegrateur& d : integrateursDecrits)
        std::printf(" %s |", d.nom);
    std::printf("\n|---:|");
    for (int i = 0; i < nombreIntegrateurs; ++i)
        std::printf("---:|");
    std::printf("\n");
    for (int k = 0; k < nombreLongueurs; ++k)
    {
        std::printf("| %d |", longueurs[k]);
        for (int i = 0; i < nombreIntegrateurs; ++i)
            std::printf(" %.3g |",
                        temps[i][k] > 0.0 ? pasPour(integrateurDe(i), longueurs[k]) * 1e6 / temps[i][k] : 0.0);
        std::printf("\n");
    }
    std::printf("\nGrowth exponent of the step's cost in N, from 1000 to 100000 masses:");
    for (int i = 0; i < nombreIntegrateurs; ++i)
        std::printf(" %s %.3f%s", nomIntegrateur(integrateurDe(i)), exposant(temps[i]), i + 1 < nombreIntegrateurs ? "," : ".\n");
    std::printf("Heap allocations per step (any integrator, any N): ");
    double plus = 0.0;
    long remises = 0;
    for (int i = 0; i < nombreIntegrateurs; ++i)
        for (int k = 0; k < nombreLongueurs; ++k)
        {
            plus = preparations[i][k].allocationsParPas > plus ? preparations[i][k].allocationsParPas : plus;
            remises += i == 0 ? 0 : preparations[i][k].remises;
        }
    std::printf("at most %g. Chains put back to their start during the runs, Euler's aside: %ld.\n", plus, remises);
}
} // namespace

int main(int argc, char** argv)
{
    const char* donnees = nullptr;
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--donnees=", 10) == 0)
            donnees = argv[i] + 10;
        else
            arguments.push_back(argv[i]);
    if (!initialiseBanc(static_cast<int>(arguments.size()), arguments.data()))
        return 1;
    for (int i = 0; i < nombreIntegrateurs; ++i)
        for (int k = 0; k < nombreLongueurs; ++k)
        {
            prepare(&preparations[i][k], integrateurDe(i), longueurs[k]);
            ajouteMinimum(benchmark::RegisterBenchmark(nomme(i, longueurs[k]).c_str(), mesurePas,
                                                       &preparations[i][k]));
        }
    Collecteur collecteur;
    benchmark::RunSpecifiedBenchmarks(&collecteur);
    ecritTables(collecteur, donnees);
    for (auto& ligne : preparations)
        for (Preparation& p : ligne)
            libereChaine(&p.chaine);
    benchmark::Shutdown();
    return 0;
}
