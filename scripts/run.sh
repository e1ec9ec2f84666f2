#!/usr/bin/env bash
# Builds and starts one program (fil_rk4_10 unless another is named); fil takes its options
# after its name, e.g. scripts/run.sh fil --masses 2 --angles 90.
# Usage: scripts/run.sh [fil [OPTION]... | one of the eight programs of programmes/huit/programmes.def]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
programme=${1:-fil_rk4_10}
[ $# -gt 0 ] && shift
programmes=$(sed -n 's/^FIL_PROGRAMME(\([a-z0-9_]*\),.*/\1/p' "$racine/programmes/huit/programmes.def")
if [ "$programme" != fil ] && ! grep -qx -- "$programme" <<<"$programmes"; then
  echo "Unknown program '$programme'; known: fil" $programmes >&2
  exit 64
fi
if [ "$programme" != fil ] && [ $# -gt 0 ]; then
  echo "$programme takes no arguments; fil does." >&2
  exit 64
fi

"$racine/scripts/setup.sh" run
construction="$racine/build/run"
if [ ! -f "$construction/build.ninja" ]; then
  (cd "$racine" && cmake --preset run >/dev/null)
fi
cmake --build "$construction" --target "$programme"
exec "$construction/programmes/$programme" "$@"
