#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build (unit, end-to-end
# and reliability tests), the build under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the bounded fuzzing runs. Stops at the first failing suite.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/setup.sh" test

# configure <dir> <cmake options...>: configures once, then reuses the build.
configure() {
  local dossier=$1
  shift
  if [ ! -f "$dossier/build.ninja" ]; then
    cmake -S "$racine" -B "$dossier" -G Ninja "$@" >/dev/null
  fi
}

# suite <title> <dir> [ctest options...]
suite() {
  local titre=$1 dossier=$2
  shift 2
  echo "=== $titre"
  cmake --build "$dossier"
  ctest --test-dir "$dossier" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
}

configure "$racine/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
suite "plain build" "$racine/build/test"

configure "$racine/build/asan" -DCMAKE_BUILD_TYPE=Debug -DFIL_SANITIZE=ON -DFIL_BENCH=OFF
suite "sanitized build" "$racine/build/asan" -LE "soak|e2e"

configure "$racine/build/fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIL_FUZZ=ON \
  -DFIL_TESTS=OFF -DFIL_BENCH=OFF
suite "bounded fuzzing" "$racine/build/fuzz" -L fuzz

echo "=== all suites passed"
