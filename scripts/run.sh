#!/usr/bin/env bash
# Builds and starts one program (fil_rk4_10 unless another is named).
# Usage: scripts/run.sh [fil_rk4_10|fil_rk4_20|fil_rk4_2|fil_rk4_1|fil_euler_10|fil_euler_20|fil_euler_1|fil_euler_2]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
programme=${1:-fil_rk4_10}
case "$programme" in
  fil_rk4_10|fil_rk4_20|fil_rk4_2|fil_rk4_1|fil_euler_10|fil_euler_20|fil_euler_1|fil_euler_2) ;;
  *) echo "Unknown program '$programme'." >&2; sed -n 3p "$0" >&2; exit 64 ;;
esac

"$racine/scripts/setup.sh" run
construction="$racine/build/run"
if [ ! -f "$construction/build.ninja" ]; then
  (cd "$racine" && cmake --preset run >/dev/null)
fi
cmake --build "$construction" --target "$programme"
exec "$construction/simulation/$programme"
