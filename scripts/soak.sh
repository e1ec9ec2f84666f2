#!/usr/bin/env bash
# Long soak: each of the eight programs driven for 60 s (or the given time) under Xvfb by a seeded
# random sequence of the user's inputs, then Escape, and one program under valgrind's memcheck.
# The test command runs the same tests for 10 s each (20 s under valgrind).
# Usage: scripts/soak.sh [seconds per program, default 60] [seed, default 1]
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
secondes=${1:-60}
graine=${2:-1}

"$racine/scripts/setup.sh" test
construction="$racine/build/test"
if [ ! -f "$construction/build.ninja" ]; then
  cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$construction" --target tests_endurance
FIL_ENDURANCE_SECONDES=$secondes FIL_ENDURANCE_GRAINE=$graine FIL_VALGRIND_SECONDES=$secondes \
  "$construction/tests/fiabilite/tests_endurance"
