#!/usr/bin/env bash
# Installs what is missing, then builds the Debian packages of the programs and of the model's
# library in build/paquet (configure, build and cpack: the CMake workflow preset "paquet"), and
# prints their paths. Install the programs with:
#   sudo apt install ./build/paquet/fil-pendulaire_<version>_<arch>.deb
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/setup.sh" paquet
cd "$racine"
cmake --workflow --preset paquet >/dev/null
ls "$racine"/build/paquet/*.deb
