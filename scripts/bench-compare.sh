#!/usr/bin/env bash
# Compares the cost of each program's step (the benchmark's <program>/pas: the state put back,
# then one step as the driver takes it) between an earlier commit and the working tree, side by
# side: both benchmarks are built, then run in turn for several rounds, the order swapped at each
# round. For each step it prints the fastest and the median over the rounds of each run's fastest
# processor time: on a virtual machine whose neighbours come and go, the fastest is the figure that
# other load disturbs least. With valgrind present it then counts the instructions of one step and
# of putting the state back, which no load changes.
# Each side is measured by its own benchmark, built from its own sources, so that the comparison
# holds across a change of the library's interface (3c8e38d: the last commit with the library's
# one chain in module state). What the two benchmarks must share: the loop mesurePas in
# bench/banc.cpp, and the program's step and putting its state back in functions of
# bench/configuration.cpp named avance... and placeEtat..., which the instruction count reads.
# Usage: scripts/bench-compare.sh <commit> [rounds, default 10] [source tree, default this one]
# (another source tree: a copy of the project with a change to try, compared in the same way).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:?usage: scripts/bench-compare.sh <commit> [rounds] [source tree]}
tours=${2:-10}
sources=$(cd "${3:-$racine}" && pwd)
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT

# Two builds at a time unless told otherwise: the machine's cores are shared.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
mkdir "$temp/ancien"
git -C "$racine" archive "$commit" | tar -x -C "$temp/ancien"
cmake -S "$temp/ancien" -B "$temp/ancien/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIL_TESTS=OFF \
  -DFIL_BENCH=ON >/dev/null
cmake --build "$temp/ancien/build" --target fil_banc >/dev/null
cmake -S "$sources" -B "$temp/nouveau" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIL_TESTS=OFF -DFIL_BENCH=ON >/dev/null
cmake --build "$temp/nouveau" --target fil_banc >/dev/null
declare -A banc=([ancien]="$temp/ancien/build/bench/fil_banc" [nouveau]="$temp/nouveau/bench/fil_banc")

for tour in $(seq "$tours"); do
  if [ $((tour % 2)) = 1 ]; then ordre="ancien nouveau"; else ordre="nouveau ancien"; fi
  for cote in $ordre; do
    "${banc[$cote]}" --benchmark_filter='/pas$' --benchmark_out="$temp/$cote-$tour.json" \
      --benchmark_out_format=json >/dev/null 2>&1
  done
done

/usr/bin/python3 - "$temp" "$tours" <<'PY'
import json, statistics, sys
dossier, tours = sys.argv[1], int(sys.argv[2])
def temps(cote):
    mesures = {}
    for tour in range(1, tours + 1):
        for b in json.load(open(f"{dossier}/{cote}-{tour}.json"))["benchmarks"]:
            # The benchmark's own repetitions give a minimum per run.
            if b.get("aggregate_name") == "min":
                mesures.setdefault(b["run_name"], []).append(b["cpu_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]])
    return mesures
ancien, nouveau = temps("ancien"), temps("nouveau")
print(f"Processor time of a step over {tours} rounds (ns)")
print(f"{'step':<20}{'before, min':>13}{'after, min':>12}{'ratio':>8}{'before, median':>16}{'after, median':>15}{'ratio':>8}")
for nom in sorted(ancien):
    if nom in nouveau:
        a, n = ancien[nom], nouveau[nom]
        print(f"{nom:<20}{min(a):>13.1f}{min(n):>12.1f}{min(n) / min(a):>8.3f}"
              f"{statistics.median(a):>16.1f}{statistics.median(n):>15.1f}{statistics.median(n) / statistics.median(a):>8.3f}")
PY

command -v valgrind >/dev/null || exit 0
# Instructions: callgrind counts only inside the step benchmark's loop; the benchmark's
# configuration module names the step's and the restore's functions (avance..., placeEtat...).
for cote in ancien nouveau; do
  # The listing ends with the benchmark's own summary table: only the programs' lines are names.
  for programme in $("${banc[$cote]}" --benchmark_list_tests --benchmark_filter='/pas$' | sed -n 's|^\(fil_[a-z0-9_]*\)/pas$|\1|p'); do
    valgrind --tool=callgrind --toggle-collect='*mesurePas*' --callgrind-out-file="$temp/cg-$cote-$programme" \
      "${banc[$cote]}" --benchmark_filter="^$programme/pas\$" --benchmark_min_time=0.01 >/dev/null 2>&1
    callgrind_annotate --inclusive=yes --tree=caller --threshold=100 "$temp/cg-$cote-$programme" >"$temp/ir-$cote-$programme"
  done
done
/usr/bin/python3 - "$temp" <<'PY'
import glob, os, re, sys
dossier = sys.argv[1]
def instructions(fichier):
    """Instructions per call of the step and of the restore, from their callers' lines."""
    parts, appel = {}, None
    for ligne in open(fichier, encoding="utf-8", errors="replace"):
        m = re.match(r"\s*([\d,]+) \(.*\)\s+< .*mesurePas.*\(([\d,]+)x\)", ligne)
        if m:
            appel = int(m[1].replace(",", "")) / int(m[2].replace(",", ""))
            continue
        m = re.search(r"\*\s+\S*configuration\.cpp:.*::(avance|placeEtat)", ligne)
        if m and appel is not None:
            parts[m[1]] = appel
        appel = None
    return parts.get("avance", 0.0), parts.get("placeEtat", 0.0)
print("\nInstructions per step (callgrind), the step and putting the state back")
print(f"{'step':<20}{'before, step':>14}{'after, step':>13}{'ratio':>8}{'before, restore':>17}{'after, restore':>16}")
for chemin in sorted(glob.glob(f"{dossier}/ir-ancien-*")):
    programme = os.path.basename(chemin)[len("ir-ancien-"):]
    a, n = instructions(chemin), instructions(f"{dossier}/ir-nouveau-{programme}")
    if not (a[0] > 0 and n[0] > 0):
        sys.exit(f"{programme}: the step's function (configuration.cpp's avance...) was not found in callgrind's output")
    print(f"{programme + '/pas':<20}{a[0]:>14.0f}{n[0]:>13.0f}{n[0] / a[0]:>8.3f}{a[1]:>17.0f}{n[1]:>16.0f}")
PY
