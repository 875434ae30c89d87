#!/usr/bin/env bash
# The cost of spreading one run over MPI ranks on this machine: times the single process with
# every core's thread (the floor), then mpirun -np P with cores / P threads a rank, for several
# P, on the same long series. Prints the wall time of each, its ratio to the floor, the rate in
# cells a second a core, and checks that every job's JSON equals the floor's byte for byte.
#
#   bash bench/mpi_scaling.sh [BIN_DIR] [N] [MEASURE] [RANKS...]
#
# BIN_DIR defaults to build/release/bin (a build with RPCOVER_MPI), N to 1000000 samples,
# MEASURE is rqa (default) or cover, RANKS to "1 3 5 <cores>". The series is the x component
# of the Roessler system (a = b = 0.25, c = 4, dt = 0.05, the first 1000 samples dropped),
# embedded with m = 3, tau = 6, eps = 1.2 for rqa; the cover runs k = 30, T = 400 at eps 0.2.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/release/bin}" && pwd)
n=${2:-1000000}
measure=${3:-rqa}
cores=$(nproc)
shift $(($# < 3 ? $# : 3))
ranks=("$@")
[ ${#ranks[@]} -eq 0 ] && ranks=(1 3 5 "$cores")

rpcover=$bin/rpcover
if [ ! -x "$rpcover" ]; then
  echo "mpi_scaling: $rpcover not built" >&2
  exit 1
fi
if ! command -v mpirun > /dev/null; then
  echo "mpi_scaling: mpirun not found (Debian package openmpi-bin)" >&2
  exit 1
fi
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$rpcover" generate roessler "$n" --param a=0.25 --param b=0.25 --param c=4 --param dt=0.05 \
  --param skip=1000 -o "$scratch/series.txt"

case $measure in
  rqa) options=(rqa "$scratch/series.txt" -m 3 -t 6 -e 1.2 -w 1 -f json -q) ;;
  cover) options=(cover "$scratch/series.txt" -e 0.2 -k 30 -T 400 -f json -q) ;;
  *) echo "mpi_scaling: MEASURE is rqa or cover" >&2; exit 2 ;;
esac
# The cells of the work: for rqa the triangle's n (n - 1) / 2 vector pairs (n = N - (m - 1) tau),
# for the cover the k + 1 columns of n cells of each of the T trials.
case $measure in
  rqa) cells=$(awk -v v=$((n - 12)) 'BEGIN { printf "%.0f", v * (v - 1) / 2 }') ;;
  cover) cells=$(awk -v v="$n" 'BEGIN { printf "%.0f", 400 * 31 * v }') ;;
esac

seconds() {  # runs the command, output to $scratch/out.json, prints its wall seconds
  local start end
  start=$(date +%s.%N)
  "$@" > "$scratch/out.json"
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

printf '%-34s %9s %9s %16s %s\n' run seconds ratio "cells/s/core" json
floor=$(seconds "$rpcover" "${options[@]}" --threads "$cores")
mv "$scratch/out.json" "$scratch/floor.json"
report() {
  local label=$1 time=$2 same=$3
  awk -v l="$label" -v t="$time" -v f="$floor" -v c="$cells" -v k="$cores" -v s="$same" \
    'BEGIN { printf "%-34s %9.2f %9.3f %16.3g %s\n", l, t, t / f, c / (t * k), s }'
}
report "1 process x $cores threads (floor)" "$floor" "-"
for p in "${ranks[@]}"; do
  threads=$((cores / p > 0 ? cores / p : 1))
  time=$(seconds mpirun -np "$p" --oversubscribe --bind-to none \
    "$rpcover" "${options[@]}" --threads "$threads")
  same=$(cmp -s "$scratch/out.json" "$scratch/floor.json" && echo same || echo DIFFERS)
  report "mpirun -np $p x $threads threads" "$time" "$same"
done
