#!/usr/bin/env bash
# The main job: set-up if needed, a Release build, then the four experiment
# programs run in results/data (the snapshot program writes its picture one
# level up, into results/), then the figures drawn from the sweeps' files.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/setup.sh
cmake --preset release > /dev/null
cmake --build --preset release -j "$(nproc)"

bin="$root/build/release/bin"
data="$root/results/data"
mkdir -p "$data"
cd "$data"

echo "== .rpsnap: recurrence rate of one AR(1) plot"
"$bin/.rpsnap"
echo "== .colscan: error against the number of input columns (4 signals, N = 500)"
"$bin/.colscan"
echo "== .lenscan 0.03: error against the series length (logistic map and AR(1))"
"$bin/.lenscan" 0.03
echo "== .epsscan: error against the recurrence threshold (AR(1), N = 10000)"
"$bin/.epsscan"
echo "   result files in $data:"
ls -1A "$data" | sed 's/^/     /'
echo "== figures"
bash "$root/scripts/plot.sh" "$data" "$root/results/figures"
echo "   picture of the recurrence plot: $root/results/rec_ar.png"
echo "   figures: $root/results/figures (colscan.png, lenscan-0.03.png, epsscan.png)"
