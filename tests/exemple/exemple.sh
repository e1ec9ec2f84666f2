#!/usr/bin/env bash
# The model as a user of the Debian packages has it: the example project (examples/), as
# libfil-pendulaire-dev installs it, built against that package and libfil-pendulaire1 unpacked
# into <racine> (the package tests' scratch root, as dpkg installs them), never against the build
# tree.
#
#   exemple.sh <racine> <scratch folder> <cmake> <c++ compiler>
#
# Each installed header compiles alone (what it includes is installed too); the example builds with
# CMake's find_package, its CMAKE_PREFIX_PATH the root's /usr alone, and with one compiler line from
# pkg-config; both programs, linked to the installed shared library, print the very times and
# energies, bit for bit, that the installed fil writes in its CSV for the same run.
set -euo pipefail

echoue() {
  echo "exemple.sh: $*" >&2
  exit 1
}

racine=$1 dossier=$2 cmake=$3 compilateur=$4
usr=$racine/usr
exemples=$usr/share/doc/libfil-pendulaire-dev/examples
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
entetes=$usr/include/fil-pendulaire
bibliotheques=$usr/lib/$multiarch
rm -rf "$dossier/cmake"
mkdir -p "$dossier"

for entete in "$entetes"/*.h; do
  echo "#include \"$(basename "$entete")\"" |
    "$compilateur" -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I"$entetes" -x c++ - ||
    echoue "$(basename "$entete") does not compile alone from the installed headers"
done

"$cmake" -S "$exemples" -B "$dossier/cmake" -G Ninja -DCMAKE_CXX_COMPILER="$compilateur" -DCMAKE_PREFIX_PATH="$usr" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
trouve=$(sed -n 's/^FilPendulaire_DIR:PATH=//p' "$dossier/cmake/CMakeCache.txt")
[ "$trouve" = "$bibliotheques/cmake/FilPendulaire" ] || echoue "find_package found FilPendulaire in $trouve"
"$cmake" --build "$dossier/cmake" >/dev/null

export PKG_CONFIG_LIBDIR=$bibliotheques/pkgconfig # the root's files alone
# shellcheck disable=SC2046 # pkg-config's flags, one word each
"$compilateur" -o "$dossier/pendule_double" "$exemples/pendule_double.cpp" $(pkg-config --cflags --libs fil-pendulaire)

"$racine/usr/bin/fil" --masses 2 --integrator four-stage --step 0.001 --gravity 98.1 --duration 10 --every 1000 \
  --csv - | tail -n +2 | cut -d, -f1,6-8 >"$dossier/attendu.csv"
[ "$(wc -l <"$dossier/attendu.csv")" -eq 12 ] || echoue "fil did not write the run's 11 rows"
for programme in "$dossier/cmake/pendule_double" "$dossier/pendule_double"; do
  readelf -d "$programme" | grep -q 'NEEDED.*\[libfil-pendulaire\.so\.[0-9]*\]' ||
    echoue "$programme is not linked to the shared library"
  LD_LIBRARY_PATH=$bibliotheques "$programme" >"$dossier/sortie.csv" || echoue "$programme failed"
  diff -u "$dossier/attendu.csv" "$dossier/sortie.csv" || echoue "$programme's energies are not fil's (- fil, + it)"
done
