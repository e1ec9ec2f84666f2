#!/bin/sh
# Runs the benchmark of long chains and draws its log-log plot: the time of one evaluation of
# the accelerations and of one four-stage step against the number of masses, linear and dense,
# with the linear step's arithmetic limit and the real-time budget of a 1 ms step.
#
# Usage: scripts/trace-chaines.sh [build directory] [image]
#        (defaults: build/test, docs/performance-chaines.png; needs gnuplot)
# Extra options for the benchmark go through BANC_OPTIONS, e.g.
#   BANC_OPTIONS=--benchmark_repetitions=3 scripts/trace-chaines.sh
# Run it on an otherwise idle machine: other load only ever adds time.
set -eu

build=${1:-build/test}
image=${2:-docs/performance-chaines.png}
banc="$build/bench/fil_banc_chaines"
if [ ! -x "$banc" ]; then
    echo "trace-chaines.sh: $banc is missing; build the project first" >&2
    exit 1
fi
command -v gnuplot >/dev/null || { echo "trace-chaines.sh: gnuplot is missing" >&2; exit 1; }

donnees=$(mktemp)
trap 'rm -f "$donnees"' EXIT
# shellcheck disable=SC2086 # BANC_OPTIONS holds several words on purpose
"$banc" --donnees="$donnees" ${BANC_OPTIONS:-}

gnuplot <<PLOT
set terminal pngcairo size 900,620 font "DejaVu Sans,11"
set output "$image"
set datafile missing "?"
set logscale xy
set format y "10^{%L}"
set xrange [0.8:2500]
set xlabel "number of masses N"
set ylabel "processor time (µs)"
set title "Accelerations of the chain: linear in N through the tensions, cubic by the dense system"
set key top left
set grid
plot "$donnees" using 1:4 with linespoints lw 2 pt 7 lc rgb "#1f5fbf" title "four-stage step, linear", \
     "$donnees" using 1:2 with linespoints lw 1 pt 6 lc rgb "#1f5fbf" dt 2 title "evaluation, linear", \
     "$donnees" using 1:5 with linespoints lw 2 pt 5 lc rgb "#c03020" title "four-stage step, dense", \
     "$donnees" using 1:3 with linespoints lw 1 pt 4 lc rgb "#c03020" dt 2 title "evaluation, dense", \
     "$donnees" using 1:6 with lines lw 1 lc rgb "#808080" dt 3 title "linear step's arithmetic limit", \
     1000 with lines lw 1 lc rgb "#208020" title "1 ms: one step per simulated millisecond (real time)", \
     100 with lines lw 1 lc rgb "#208020" dt 4 title "0.1 ms: ten times real time"
PLOT
echo "Plot written to $image"
