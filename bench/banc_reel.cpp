// The real pendulum's step (ChaineReelle.h) against the ideal chain's, for every integrator, at
// N = 2, 20 and 1000: the ideal chain of unit masses and rods, and the same chain with masses and
// lengths of its own, friction in every joint, drag on every mass and a pivot driven along both
// axes, both hanging 0.05 degrees off the vertical with a 1 ms step. The general step is chosen
// at set-up and shares nothing with the ideal one: the ideal chain's cost is the table of
// fil_banc_integrateurs, unchanged. After the runs it prints the table (us per step), the
// general step's cost over the ideal one's, and the heap allocations of 100 general steps.
//
//   fil_banc_reel [options of the benchmark library]

#include "ArithmetiqueFil.h" // pi
#include "Chaine.h"
#include "Collecteur.h"
#include "Integrateurs.h" // integrateursDecrits
#include "PasBanc.h" // avanceOuRemet, allocationsParPas

#include <benchmark/benchmark.h>
#include <cstdio>  // std::printf
#include <string>
#include <vector>

namespace
{
constexpr int longueurs[] = {2, 20, 1000};
constexpr int nombreLongueurs = sizeof(longueurs) / sizeof(longueurs[0]);
constexpr double gravite = 9.81; // m/s^2
constexpr double h = 0.001;      // s

// A benchmark row: an integrator with an acceleration method (RATTLE's rows take none).
struct Ligne
{
    const char* nom;
    Integrateur integrateur;
    MethodeAccelerations methode;
};
const Ligne lignes[] = {
    {"euler", Integrateur::Euler, MethodeAccelerations::Lineaire},
    {"four-stage", Integrateur::QuatreEtapes, MethodeAccelerations::Lineaire},
    {"rk4", Integrateur::RK4Classique, MethodeAccelerations::Lineaire},
    {"rk4 dense", Integrateur::RK4Classique, MethodeAccelerations::Dense},
    {"rattle", Integrateur::Rattle, MethodeAccelerations::Lineaire},
    {"rattle4", Integrateur::Rattle4, MethodeAccelerations::Lineaire},
};
constexpr int nombreLignes = sizeof(lignes) / sizeof(lignes[0]);

struct Preparation
{
    Chaine chaine{};
    long image = 0;
    double allocationsParPas = 0;
};
Preparation preparations[2][nombreLignes][nombreLongueurs]; // [ideal, general]

std::string nomme(int reel, int i, int n)
{
    return std::string(reel ? "reel/" : "ideal/") + lignes[i].nom + "/" + std::to_string(n);
}

void prepare(Preparation* p, bool reel, const Ligne& l, int n)
{
    std::vector<double> angles(static_cast<std::size_t>(n), (0.05 - 90.0) * pi / 180.0);
    std::vector<double> masses, tiges, frottements, trainees;
    for (int i = 0; i < n; ++i)
    {
        masses.push_back(1.0 + 0.5 * (i % 3));
        tiges.push_back(1.0 - 0.2 * (i % 2));
        frottements.push_back(0.01);
        trainees.push_back(0.02);
    }
    ParametresChaine parametres{n, l.integrateur, h, 1e9, gravite, angles.data(), nullptr, l.methode};
    if (reel)
    {
        parametres.valeursMasses = masses.data();
        parametres.longueurs = tiges.data();
        parametres.frottementsArticulations = frottements.data();
        parametres.trainees = trainees.data();
        parametres.pivot = MouvementPivot{0.01, 0.02, 5.0, 0.0, 0.5};
    }
    if (n > massesMaxDense && l.methode == MethodeAccelerations::Dense)
        return;
    if (prepareChaine(&p->chaine, &parametres) != 0)
        std::printf("%d masses: the chain could not be set up\n", n);
    p->allocationsParPas = allocationsParPas(&p->chaine, &p->image);
}

void mesurePas(benchmark::State& etat, Preparation* p)
{
    for (auto _ : etat)
    {
        avanceOuRemet(&p->chaine, &p->image);
        benchmark::ClobberMemory();
    }
}

void ecritTable(const Collecteur& collecteur)
{
    std::printf("\nOne step, us (the fastest of the repetitions): ideal chain, real pendulum, and their ratio\n\n");
    std::printf("| integrator |");
    for (int n : longueurs)
        std::printf(" N = %d |", n);
    std::printf("\n|---|");
    for (int k = 0; k < nombreLongueurs; ++k)
        std::printf("---:|");
    std::printf("\n");
    double plus = 0.0;
    for (int i = 0; i < nombreLignes; ++i)
    {
        std::printf("| %s |", lignes[i].nom);
        for (int k = 0; k < nombreLongueurs; ++k)
        {
            const double ideal = collecteur.lit(nomme(0, i, longueurs[k])) / 1e3;
            const double reel = collecteur.lit(nomme(1, i, longueurs[k])) / 1e3;
            if (ideal > 0.0)
                std::printf(" %.3g, %.3g: x%.2f |", ideal, reel, reel / ideal);
            else
                std::printf(" - |");
            plus = preparations[1][i][k].allocationsParPas > plus ? preparations[1][i][k].allocationsParPas : plus;
        }
        std::printf("\n");
    }
    std::printf("\nHeap allocations per general step: at most %g.\n", plus);
}
} // namespace

int main(int argc, char** argv)
{
    if (!initialiseBanc(argc, argv))
        return 1;
    for (int reel = 0; reel < 2; ++reel)
        for (int i = 0; i < nombreLignes; ++i)
            for (int k = 0; k < nombreLongueurs; ++k)
            {
                if (longueurs[k] > massesMaxDense && lignes[i].methode == MethodeAccelerations::Dense)
                    continue;
                prepare(&preparations[reel][i][k], reel == 1, lignes[i], longueurs[k]);
                ajouteMinimum(benchmark::RegisterBenchmark(nomme(reel, i, longueurs[k]).c_str(), mesurePas,
                                                           &preparations[reel][i][k]));
            }
    Collecteur collecteur;
    benchmark::RunSpecifiedBenchmarks(&collecteur);
    ecritTable(collecteur);
    for (auto& r : preparations)
        for (auto& ligne : r)
            for (Preparation& p : ligne)
                libereChaine(&p.chaine);
    benchmark::Shutdown();
    return 0;
}
