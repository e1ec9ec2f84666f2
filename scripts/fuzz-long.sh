#!/usr/bin/env bash
# Long fuzzing campaign: builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz and fuzzes each target for the given time, one after
# the other, from a corpus kept in build/fuzz/corpus-long/<target> (seeded from fuzz/corpus, and
# growing from one campaign to the next). Inputs that fail land in build/fuzz/trouvailles/: copy
# such an input into fuzz/regressions/<target>/ under a name that says what it taught.
# Usage: scripts/fuzz-long.sh [seconds per target, default 3600] [target...]
# FIL_CONSTRUCTION_FUZZ names another build folder than build/fuzz (configured by the preset "fuzz").
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
secondes=${1:-3600}
shift || true
cibles=("$@")
[ ${#cibles[@]} -gt 0 ] || cibles=(cible_resoudSys cible_echangeLignes cible_resoudSysTriDiag cible_ligne32
                                   cible_afficheFilAngles cible_integrateurs)

"$racine/scripts/setup.sh" test
construction=${FIL_CONSTRUCTION_FUZZ:-$racine/build/fuzz}
if [ ! -f "$construction/build.ninja" ]; then
  (cd "$racine" && cmake --preset fuzz -B "$construction" >/dev/null)
fi
cmake --build "$construction" --target "${cibles[@]}"

statut=0
for cible in "${cibles[@]}"; do
  corpus="$construction/corpus-long/$cible"
  mkdir -p "$corpus" "$construction/trouvailles"
  cp -n "$racine/fuzz/corpus/$cible"/* "$corpus/"
  echo "=== $cible: $secondes s"
  # -close_fd_mask=3: the solvers' messages would bury the report; libFuzzer keeps its own.
  if ! "$construction/fuzz/$cible" -max_total_time="$secondes" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
      -print_final_stats=1 -artifact_prefix="$construction/trouvailles/$cible-" "$corpus" 2>"$construction/$cible.log"; then
    statut=1
    tail -n 40 "$construction/$cible.log"
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$construction/$cible.log" || true
done
exit $statut
