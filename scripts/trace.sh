#!/usr/bin/env bash
# Plots runs of the chain: the drift of the total energy for several integrators on one figure,
# and the phase portrait of one rod, as PNG and SVG (PREFIX-energy.png/.svg, PREFIX-phase.png/.svg).
#
# Usage: scripts/trace.sh [--masses N] [--duration S] [--integrators LIST] [--every STEPS]
#                         [--rod K] [--out PREFIX] [--data FILE.json] [-- FIL_OPTION...]
#        scripts/trace.sh [--rod K] [--out PREFIX] [--data FILE.json] RUN.csv [RUN.csv ...]
# The first form runs fil without a window once per integrator (defaults: 2 masses, 60 s,
# euler,four-stage,rk4, a row every 10 steps), with the fil options given after "--"; the second
# plots runs already written by fil --csv. --rod: the rod of the phase portrait (default 1);
# --out: the files' prefix (default fil); --data: also write the series drawn, as JSON.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)

masses=2 duree=60 integrateurs=euler,four-stage,rk4 intervalle=10
trace=()
fichiers=()
options_fil=()
while [ $# -gt 0 ]; do
  case "$1" in
    --masses|--duration|--integrators|--every|--rod|--out|--data)
      [ $# -ge 2 ] || { echo "trace.sh: $1 needs a value" >&2; exit 64; }
      case "$1" in
        --masses) masses=$2 ;;
        --duration) duree=$2 ;;
        --integrators) integrateurs=$2 ;;
        --every) intervalle=$2 ;;
        *) trace+=("$1" "$2") ;;
      esac
      shift 2 ;;
    --) shift; options_fil=("$@"); break ;;
    -*) echo "trace.sh: unknown option '$1'" >&2; sed -n 5,11p "$0" >&2; exit 64 ;;
    *) fichiers+=("$1"); shift ;;
  esac
done

# A folder that is not there for the figures or the data is said before anything runs.
for ((i = 0; i < ${#trace[@]}; i += 2)); do
  case "${trace[i]}" in
    --out|--data)
      dossier=$(dirname -- "${trace[i + 1]}")
      [ -d "$dossier" ] || { echo "trace.sh: ${trace[i]} ${trace[i + 1]}: no folder $dossier" >&2; exit 64; } ;;
  esac
done

"$racine/scripts/setup.sh" trace
if [ ${#fichiers[@]} -eq 0 ]; then
  construction="$racine/build/run"
  if [ ! -f "$construction/build.ninja" ]; then
    (cd "$racine" && cmake --preset run >/dev/null)
  fi
  cmake --build "$construction" --target fil >/dev/null
  dossier=$(mktemp -d)
  trap 'rm -rf "$dossier"' EXIT
  IFS=, read -ra liste <<< "$integrateurs"
  for integrateur in "${liste[@]}"; do
    statut=0
    "$construction/programmes/fil" --masses "$masses" --integrator "$integrateur" --duration "$duree" \
      --every "$intervalle" --csv "$dossier/$integrateur.csv" "${options_fil[@]}" || statut=$?
    # 1 and 3: the run stopped early (unsolved system, runaway); its rows are still worth a plot.
    case $statut in 0|1|3) ;; *) exit "$statut" ;; esac
    fichiers+=("$dossier/$integrateur.csv")
  done
fi
# Debian's Python: the one with the distribution's NumPy and Matplotlib.
/usr/bin/python3 "$racine/outils/trace.py" "${trace[@]}" "${fichiers[@]}"
