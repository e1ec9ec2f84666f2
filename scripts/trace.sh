#!/usr/bin/env bash
# Plots runs of the chain: the drift of the total energy for several integrators on one figure,
# and the phase portrait of one rod, as PNG and SVG.
# Usage: scripts/trace.sh [--rod K] [--out PREFIX] [--data FILE.json] RUN.csv [RUN.csv ...]
#   RUN.csv: runs written by fil's headless mode.
# Writes PREFIX-energy.png/.svg and PREFIX-phase.png/.svg (PREFIX: fil unless given).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/scripts/setup.sh" trace
# Debian's Python: the one with the distribution's NumPy and Matplotlib.
exec /usr/bin/python3 "$racine/outils/trace.py" "$@"
