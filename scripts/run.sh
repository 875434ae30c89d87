#!/usr/bin/env bash
# The main job: set-up if needed, a Release build, then the experiment programs
# run in results/data (the snapshot program writes its picture one level up,
# into results/).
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
echo "   picture: $root/results/rec_ar.png"
