#!/bin/sh
# Measures the eight programs in their real window under a virtual X server, driven from
# outside as a user would: Enter, some seconds of animation, Enter, some seconds of pause,
# Escape. Prints one table: frames per second while animating (the program's drawings of the
# window, and how many changed its pixels), how long the chain moved, red frames (late frames
# turn the wire red), the process's processor time per wall-clock second animating and paused,
# its peak resident memory and exit status.
#
# Usage: scripts/perf-window.sh [build directory] [animation s] [pause s] [classique|compat]
#        (defaults: build/test, 20, 5, classique; the build must hold the programs and
#        bench/mesure_fenetre). "compat" runs the programs on the SDL 1.2 interface over SDL2
#        (package libsdl1.2-compat) instead of SDL 1.2 itself.
# Needs Xvfb. Run it on an otherwise idle machine: other load makes frames late.
set -eu

build=${1:-build/test}
animation=${2:-20}
pause=${3:-5}
bibliotheque=${4:-classique}
mesure="$build/bench/mesure_fenetre"
programmes=$(sed -n 's/^FIL_PROGRAMME(\([a-z0-9_]*\),.*/\1/p' "$(dirname "$0")/../programmes/huit/programmes.def" | tr '\n' ' ')

for p in $programmes; do
    if [ ! -x "$build/programmes/$p" ]; then
        echo "perf-window.sh: $build/programmes/$p is missing; build the project first" >&2
        exit 1
    fi
done
if [ ! -x "$mesure" ]; then
    echo "perf-window.sh: $mesure is missing (it needs the X11 Damage, XShm and XTest headers)" >&2
    exit 1
fi

# Xvfb picks a free display number itself and writes it on descriptor 3: a number chosen here
# could be taken meanwhile by another server started on the machine.
dossier=$(mktemp -d)
numero=$(mktemp)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$numero" >/dev/null 2>&1 &
serveur=$!
trap 'kill "$serveur" 2>/dev/null; wait "$serveur" 2>/dev/null; rm -rf "$dossier" "$numero"' EXIT
trap 'exit 1' HUP INT PIPE TERM
attente=0
until grep -q . "$numero"; do
    attente=$((attente + 1))
    if [ "$attente" -gt 100 ] || ! kill -0 "$serveur" 2>/dev/null; then
        echo "perf-window.sh: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
done
ecran=$(head -n 1 "$numero")

case "$bibliotheque" in
classique) ;;
compat)
    compat=$(dpkg -L libsdl1.2-compat 2>/dev/null | grep -m1 '/sdl12-compat/libSDL-1.2.so' || true)
    if [ -z "$compat" ]; then
        echo "perf-window.sh: libsdl1.2-compat is not installed" >&2
        exit 1
    fi
    LD_LIBRARY_PATH="$(dirname "$compat")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    export LD_LIBRARY_PATH
    ;;
*)
    echo "perf-window.sh: the library is classique or compat, not $bibliotheque" >&2
    exit 1
    ;;
esac

mesure=$(cd "$(dirname "$mesure")" && pwd)/$(basename "$mesure")
racine=$(cd "$build" && pwd)
echo "Each program: ${animation} s of animation after Enter, then ${pause} s in a pause (the first 0.5 s"
echo "not counted), then Escape. cpu: processor time of the process per wall-clock second."
echo "SDL 1.2 library: $bibliotheque${LD_LIBRARY_PATH:+ (LD_LIBRARY_PATH=$LD_LIBRARY_PATH)}"
"$mesure" --entete
# The programs run in an empty directory: nothing they might write stays behind.
cd "$dossier"
for p in $programmes; do
    DISPLAY=":$ecran" "$mesure" "$racine/programmes/$p" "$animation" "$pause" 2>"$dossier/$p.err" ||
        { echo "$p: measure failed"; cat "$dossier/$p.err" >&2; }
done
echo "Reference for the pause: SDL 1.2's SDL_WaitEvent looks at the queue every 10 ms;"
"$mesure" --plancher "$pause"
