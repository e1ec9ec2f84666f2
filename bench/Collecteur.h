#pragma once

// What the benchmarks share: the reporter that keeps each benchmark's fastest time, the
// statistic that makes the library compute it, and the default options of a run.

#include <benchmark/benchmark.h>
#include <map>    // std::map
#include <string> // std::string
#include <vector> // std::vector

// The fastest of the repetitions (or the single run) of each benchmark, by name, in ns:
// processor time of the thread for the parts, wall-clock time for the benchmarks whose name
// ends in "/simulation" (throughput). The fastest, not the median: on a shared machine the
// noise only ever adds time, so the minimum is the steadiest estimate of what the work costs.
class Collecteur : public benchmark::ConsoleReporter
{
  public:
    std::map<std::string, double> tempsNs;

    void ReportRuns(const std::vector<Run>& runs) override;

    // The time kept for a benchmark, in ns; 0 when it did not run or failed.
    double lit(const std::string& nom) const;
};

// Asks the library for the "min" statistic of the benchmark's repetitions; returns it.
benchmark::internal::Benchmark* ajouteMinimum(benchmark::internal::Benchmark* mesure);

// Initialises the library with five repetitions of at least 0.2 s each, of which the tables take
// the fastest, before the command line's own options (any option of the library may override
// them). Returns false when the command line holds an option that the library does not know.
bool initialiseBanc(int argc, char** argv);
