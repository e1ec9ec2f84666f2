#!/usr/bin/env bash
# Compares the cost of each program's step (the benchmark's <program>/pas) between an earlier
# commit and the working tree, side by side in one run: both benchmarks are built, then run in
# turn, several rounds, and each program's median times are compared.
# Usage: scripts/bench-compare.sh <commit> [rounds, default 5]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
commit=${1:?usage: scripts/bench-compare.sh <commit> [rounds]}
tours=${2:-5}
temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT

mkdir "$temp/ancien"
git -C "$racine" archive "$commit" | tar -x -C "$temp/ancien"
cmake -S "$temp/ancien" -B "$temp/ancien/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIL_TESTS=OFF >/dev/null
cmake --build "$temp/ancien/build" --target fil_banc >/dev/null
cmake -S "$racine" -B "$temp/nouveau" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIL_TESTS=OFF >/dev/null
cmake --build "$temp/nouveau" --target fil_banc >/dev/null

for tour in $(seq "$tours"); do
  for cote in ancien nouveau; do
    if [ $cote = ancien ]; then banc="$temp/ancien/build/bench/fil_banc"; else banc="$temp/nouveau/bench/fil_banc"; fi
    "$banc" --benchmark_filter='/pas$' --benchmark_repetitions=1 --benchmark_format=json \
      --benchmark_out="$temp/$cote-$tour.json" --benchmark_out_format=json >/dev/null
  done
done

/usr/bin/python3 - "$temp" "$tours" <<'PY'
import json, statistics, sys
dossier, tours = sys.argv[1], int(sys.argv[2])
def temps(cote):
    mesures = {}
    for tour in range(1, tours + 1):
        for b in json.load(open(f"{dossier}/{cote}-{tour}.json"))["benchmarks"]:
            if b.get("run_type") == "iteration":
                mesures.setdefault(b["run_name"], []).append(b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[b["time_unit"]])
    return {nom: statistics.median(v) for nom, v in mesures.items()}
ancien, nouveau = temps("ancien"), temps("nouveau")
print(f"{'step':<20}{'before (ns)':>14}{'after (ns)':>14}{'after/before':>14}")
for nom in sorted(ancien):
    if nom in nouveau:
        print(f"{nom:<20}{ancien[nom]:>14.1f}{nouveau[nom]:>14.1f}{nouveau[nom] / ancien[nom]:>14.3f}")
PY
