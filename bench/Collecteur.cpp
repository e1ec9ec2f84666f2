/*
 * Keeps one time in nanoseconds per benchmark name as the library reports runs, then passes the
 * runs on to the console reporter so its tables still print. The "min" statistic that
 * ajouteMinimum registers arrives as an aggregate run and replaces any iteration time already
 * kept.
 */
#include "Collecteur.h"

#include <cstdio> // std::printf

namespace
{
// True only when the name ends exactly in "/simulation"; a shorter name fails the size test before
// compare runs.
bool estSimulation(const std::string& nom)
{
    const std::string suffixe = "/simulation";
    return nom.size() >= suffixe.size() && nom.compare(nom.size() - suffixe.size(), suffixe.size(), suffixe) == 0;
}

// Turns a run's time unit into ns: a run reported as 3.5 in milliseconds becomes 3.5e6.
double enNanosecondes(benchmark::TimeUnit unite)
{
    switch (unite)
    {
    case benchmark::kSecond:
        return 1e9;
    case benchmark::kMillisecond:
        return 1e6;
    case benchmark::kMicrosecond:
        return 1e3;
    case benchmark::kNanosecond:
        break;
    }
    return 1.0;
}
} // namespace

void Collecteur::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs)
    {
        if (run.error_occurred)
            continue;
        const std::string nom = run.run_name.function_name;
        const bool minimum = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
        // An iteration time is kept when the name has none yet, or when there is only one
        // repetition; with several repetitions, the "min" aggregate overwrites it.
        if (minimum || (run.run_type == Run::RT_Iteration && tempsNs.count(nom) == 0) ||
            (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
            tempsNs[nom] = (estSimulation(nom) ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) *
                           enNanosecondes(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

double Collecteur::lit(const std::string& nom) const
{
    const auto trouve = tempsNs.find(nom);
    return trouve == tempsNs.end() ? 0.0 : trouve->second;
}

benchmark::internal::Benchmark* ajouteMinimum(benchmark::internal::Benchmark* mesure)
{
    return mesure->ComputeStatistics("min", [](const std::vector<double>& valeurs) {
        double plusPetite = valeurs.empty() ? 0.0 : valeurs.front();
        for (double v : valeurs)
            plusPetite = v < plusPetite ? v : plusPetite;
        return plusPetite;
    });
}

bool initialiseBanc(int argc, char** argv)
{
#ifndef __OPTIMIZE__
    std::printf("Warning: this benchmark was built without optimisation; its figures mean little.\n");
#endif
    std::vector<char*> arguments;
    // Static writable arrays, since Initialize takes char**; they go before the user's arguments
    // so that those can override them.
    static char repetitions[] = "--benchmark_repetitions=5";
    static char agregats[] = "--benchmark_display_aggregates_only=true";
    static char duree[] = "--benchmark_min_time=0.2";
    arguments.push_back(argv[0]);
    arguments.push_back(repetitions);
    arguments.push_back(agregats);
    arguments.push_back(duree);
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    int nombre = static_cast<int>(arguments.size());
    benchmark::Initialize(&nombre, arguments.data());
    return !benchmark::ReportUnrecognizedArguments(nombre, arguments.data());
}
