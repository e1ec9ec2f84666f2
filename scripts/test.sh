#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build (unit, end-to-end
# and reliability tests, the last three suites a second time on the SDL 1.2 interface over
# SDL2), the Debian package made from it, the build under AddressSanitizer and
# UndefinedBehaviorSanitizer, a clang build with the bounded fuzzing runs, and the browser build
# with its pages tested in chromium. Stops at the first
# failing suite.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/setup.sh" test

# configure <preset>: configures build/<preset> once (see CMakePresets.json), then reuses it.
configure() {
  if [ ! -f "$racine/build/$1/build.ninja" ]; then
    (cd "$racine" && cmake --preset "$1" >/dev/null)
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

configure test
suite "plain build" "$racine/build/test" -LE paquet
# Apart from the timed end-to-end tests, which lintian's load would make late.
suite "Debian package" "$racine/build/test" -L paquet

# The same programs on the SDL 1.2 interface over SDL2 that newer distributions ship as SDL 1.2:
# the end-to-end, reliability and display suites again, each test checking that the library
# mapped is that one.
compat=$(dpkg -L libsdl1.2-compat | grep -m1 '/sdl12-compat/libSDL-1.2.so' || true)
if [ -z "$compat" ]; then
  echo "libsdl1.2-compat is not installed" >&2
  exit 1
fi
echo "=== plain build on $(dirname "$compat")"
LD_LIBRARY_PATH="$(dirname "$compat")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" FIL_SDL=compat \
  ctest --test-dir "$racine/build/test" --output-on-failure --no-tests=error -j "$(nproc)" -L "e2e|fiabilite|affichage"

configure asan
suite "sanitized build" "$racine/build/asan" -LE "soak|e2e|precision"

# Building every target with clang too keeps the code free of either compiler's warnings.
configure fuzz
suite "clang build and bounded fuzzing" "$racine/build/fuzz" -L fuzz
# fil's results are the same bits whichever compiler built it: its determinism tables again.
ctest --test-dir "$racine/build/fuzz" --output-on-failure --no-tests=error -j "$(nproc)" \
  -R "DeterminismeFil|SuitLaTableDeDeterminismeDeFil|sans_fma|arithmetique\.ArithmetiqueFil"

# The same programs built for the browser, their pages driven in Debian's headless chromium.
configure web
echo "=== web build and its pages in chromium"
cmake --build "$racine/build/web"
# fil's live plots are checked against the desktop fil's CSV of the same run: the plain build's.
FIL_BUREAU="$racine/build/test/programmes/fil" /usr/bin/python3 "$racine/tests/web/pages.py" "$racine/build/web/site"
# The site as a whole: no other host asked, axe-core's check, the README's pictures of fil's page.
/usr/bin/python3 "$racine/tests/web/qualite.py" "$racine/build/web/site"

echo "=== all suites passed"
