#!/usr/bin/env bash
# Times each whole experiment program, one after the other, single-threaded as
# they are, in a scratch folder that is removed afterwards. Prints the wall
# time and peak resident memory of each run (from /usr/bin/time -v).
#
#   bash bench/time_programs.sh [BIN_DIR] [THRESHOLD]
#
# BIN_DIR defaults to build/release/bin; THRESHOLD is the argument of the
# length sweep (default 0.03).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:-$root/build/release/bin}" && pwd)
threshold=${2:-0.03}

if [ ! -x /usr/bin/time ]; then
  echo "time_programs: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 1
fi
for p in .rpsnap .colscan .lenscan .epsscan; do
  if [ ! -x "$bin/$p" ]; then
    echo "time_programs: $bin/$p not built" >&2
    exit 1
  fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/work"

printf '%-22s %10s %14s %6s\n' program "seconds" "peak MB" status
run() {
  local label=$1
  shift
  local report="$scratch/time.txt"
  local status=0
  (cd "$scratch/work" && /usr/bin/time -v -o "$report" "$@" > /dev/null) || status=$?
  local wall peak
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$report")
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$report")
  echo "$wall $peak" | awk -v label="$label" -v status="$status" '{
    n = split($1, part, ":"); s = 0
    for (i = 1; i <= n; i++) s = s * 60 + part[i]
    printf "%-22s %10.2f %14.1f %6s\n", label, s, $2 / 1024, status
  }'
}

run ".rpsnap" "$bin/.rpsnap"
run ".colscan" "$bin/.colscan"
run ".lenscan $threshold" "$bin/.lenscan" "$threshold"
run ".epsscan" "$bin/.epsscan"
