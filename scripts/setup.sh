#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs, if any is missing.
# Usage: scripts/setup.sh [run|trace|paquet|web|test]
set -euo pipefail

besoin=${1:-run}
# fil's energy readout: SDL_ttf and its font (the browser build renders the readout's characters
# with them too, while it builds); fil's messages in French: gettext's msgfmt builds the catalogs.
paquets=(g++ cmake ninja-build pkg-config libsdl1.2-dev libsdl-ttf2.0-dev fonts-dejavu-core gettext)
# The browser build (web, and test, which tests it): emscripten with its own SDL 1.2, and
# Debian's chromium driven from python3 through its DevTools protocol. Installed without their
# recommended packages, which would pull in much that neither needs (systemd among them).
paquetsWeb=()
if [ "$besoin" = web ] || [ "$besoin" = test ]; then
  paquetsWeb=(emscripten chromium python3-websocket)
  # npm installs the pages' libraries that web/package-lock.json pins (uPlot, axe-core) at build
  # time; a Node.js that brings its own npm needs no other.
  command -v npm >/dev/null 2>&1 || paquetsWeb+=(npm)
fi
if [ "$besoin" = trace ] || [ "$besoin" = test ]; then
  # plots (scripts/trace.sh) and the NumPy reference of the benchmarks: Debian's Python with its
  # NumPy and Matplotlib; videos: the ffmpeg program.
  paquets+=(python3 python3-numpy python3-matplotlib ffmpeg)
fi
if [ "$besoin" = test ]; then
  # fil's sine and cosine are checked against high precision; the Python package fil_pendulaire is
  # built with pybind11 over Python's headers (which pybind11-dev does not bring) and tested with
  # pytest; the library's example is built with pkg-config too.
  paquets+=(python3-mpmath pybind11-dev python3-dev python3-pytest pkg-config)
fi
if [ "$besoin" = paquet ]; then
  # The Python package's module, packaged as python3-fil-pendulaire, and Matplotlib, which its
  # examples draw with.
  paquets+=(pybind11-dev python3-dev python3-numpy python3-matplotlib)
fi
if [ "$besoin" = paquet ] || [ "$besoin" = test ]; then
  # The Debian package: dpkg-shlibdeps computes its Depends, rsvg-convert renders the icon;
  # OpenMPI's development files make fil_carte_mpi, packaged as fil-pendulaire-mpi.
  paquets+=(dpkg-dev librsvg2-bin libopenmpi-dev)
fi
if [ "$besoin" = test ]; then
  # Checks of the package: lintian, the menu entries' validator, man to render the pages.
  paquets+=(lintian desktop-file-utils man-db)
  # tests: GoogleTest; end-to-end: a real X server, Xlib and XTest, and the SDL 1.2 interface
  # over SDL2 (installed in a folder of its own, for a second pass); fuzzing: clang's libFuzzer;
  # benchmarks: Google Benchmark, LAPACK as the reference solver, the window sampler's Damage and
  # shared-memory extensions, and gnuplot for the plot of long chains; soak: valgrind.
  paquets+=(googletest libgtest-dev xvfb libx11-dev libxtst-dev libsdl1.2-compat clang libclang-rt-14-dev
            libbenchmark-dev liblapack-dev libxdamage-dev libxext-dev valgrind gnuplot-nox)
  # fil_carte_mpi and its test under mpirun: Debian's OpenMPI.
  paquets+=(libopenmpi-dev openmpi-bin)
fi

# manque <package>: true when the package is not installed.
manque() {
  ! dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
manquants=()
for p in "${paquets[@]}"; do
  if manque "$p"; then manquants+=("$p"); fi
done
manquantsWeb=()
for p in "${paquetsWeb[@]}"; do
  if manque "$p"; then manquantsWeb+=("$p"); fi
done
[ ${#manquants[@]} -eq 0 ] && [ ${#manquantsWeb[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${manquants[*]} ${manquantsWeb[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && { [ -t 0 ] || sudo -n true 2>/dev/null; }; then
  sudo=(sudo) # asks for the password when there is a terminal to ask on
else
  echo "Cannot install them: run this script as root, or install them yourself with" >&2
  [ ${#manquants[@]} -eq 0 ] || echo "  sudo apt-get install ${manquants[*]}" >&2
  [ ${#manquantsWeb[@]} -eq 0 ] || echo "  sudo apt-get install --no-install-recommends ${manquantsWeb[*]}" >&2
  exit 1
fi
# env: sudo would drop an exported variable.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
if [ ${#manquants[@]} -gt 0 ]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${manquants[@]}" </dev/null
fi
if [ ${#manquantsWeb[@]} -gt 0 ]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${manquantsWeb[@]}" </dev/null
fi
