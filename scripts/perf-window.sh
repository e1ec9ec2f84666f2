#!/bin/sh
# Measures the eight programs in their real window under a virtual X server, driven from
# outside as a user would: Enter, some seconds of animation, Enter, some seconds of pause,
# Escape. Prints one table: frames per second while animating (the program's drawings of the
# window, and how many changed its pixels), how long the chain moved, red frames (late frames
# turn the wire red), the process's processor time per wall-clock second animating and paused,
# its peak resident memory and exit status.
#
# Usage: scripts/perf-window.sh [build directory] [animation s] [pause s]
#        (defaults: build/test, 20, 5; the build must hold the programs and bench/mesure_fenetre)
# Needs Xvfb. Run it on an otherwise idle machine: other load makes frames late.
set -eu

build=${1:-build/test}
animation=${2:-20}
pause=${3:-5}
mesure="$build/bench/mesure_fenetre"
programmes=$(sed -n 's/^FIL_PROGRAMME(\([a-z0-9_]*\),.*/\1/p' "$(dirname "$0")/../simulation/include/programmes.def" | tr '\n' ' ')

for p in $programmes; do
    if [ ! -x "$build/simulation/$p" ]; then
        echo "perf-window.sh: $build/simulation/$p is missing; build the project first" >&2
        exit 1
    fi
done
if [ ! -x "$mesure" ]; then
    echo "perf-window.sh: $mesure is missing (it needs the X11 Damage, XShm and XTest headers)" >&2
    exit 1
fi

# A display number that no server holds.
ecran=90
while [ -e "/tmp/.X$ecran-lock" ] || [ -e "/tmp/.X11-unix/X$ecran" ]; do
    ecran=$((ecran + 1))
done
Xvfb ":$ecran" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
serveur=$!
dossier=$(mktemp -d)
trap 'kill "$serveur" 2>/dev/null; wait "$serveur" 2>/dev/null; rm -rf "$dossier"' EXIT
trap 'exit 1' HUP INT PIPE TERM
attente=0
while [ ! -e "/tmp/.X11-unix/X$ecran" ]; do
    attente=$((attente + 1))
    if [ "$attente" -gt 100 ] || ! kill -0 "$serveur" 2>/dev/null; then
        echo "perf-window.sh: Xvfb did not start on :$ecran" >&2
        exit 1
    fi
    sleep 0.1
done

mesure=$(cd "$(dirname "$mesure")" && pwd)/$(basename "$mesure")
racine=$(cd "$build" && pwd)
echo "Each program: ${animation} s of animation after Enter, then ${pause} s in a pause (the first 0.5 s"
echo "not counted), then Escape. cpu: processor time of the process per wall-clock second."
"$mesure" --entete
# The programs run in an empty directory: nothing they might write stays behind.
cd "$dossier"
for p in $programmes; do
    DISPLAY=":$ecran" "$mesure" "$racine/simulation/$p" "$animation" "$pause" 2>"$dossier/$p.err" ||
        { echo "$p: measure failed"; cat "$dossier/$p.err" >&2; }
done
echo "Reference for the pause: SDL 1.2's SDL_WaitEvent looks at the queue every 10 ms;"
"$mesure" --plancher "$pause"
