#!/usr/bin/env bash
# Fuzzes one target for a bounded time from a copy of its seed corpus, so that the committed
# corpus is never changed. A crash, a sanitizer report or a failed check ends the run with a
# non-zero status and leaves the input that caused it in the findings folder.
# Usage: lance.sh <fuzz executable> <seed corpus folder> <seconds> <findings folder> [libFuzzer options...]
set -euo pipefail
executable=$1 graines=$2 secondes=$3 trouvailles=$4
shift 4
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
mkdir -p "$travail/corpus" "$trouvailles"
cp -R "$graines"/. "$travail/corpus/"
nom=$(basename "$executable")
# close_fd_mask=3: the solvers' messages and traces would bury the fuzzer's own report, which
# libFuzzer and the sanitizers keep writing to a copy of the error stream.
"$executable" -max_total_time="$secondes" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
  -print_final_stats=1 -artifact_prefix="$trouvailles/$nom-" "$@" "$travail/corpus" 2>"$travail/journal" ||
  statut=$?
# The last lines tell the number of executions; on a finding, the report and the input's name.
if [ "${statut:-0}" -ne 0 ]; then
  cat "$travail/journal"
  exit "$statut"
fi
grep -E '^(#[0-9]+.*DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::new_units_added)' "$travail/journal" || true
