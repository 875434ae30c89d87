#!/bin/bash
# bash bench/json_identity.sh BASE_BINARY NEW_BINARY
# Runs a table of rqa and cover runs (Rossler, Lorenz, white noise, integer data, two columns;
# every threshold mode, windows, --le, all norms) with both binaries and byte-compares their
# JSON. Prints one line per run; exits 1 when any differs.
set -u
base=$1 new=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$base" generate roessler 4000 -o roessler.txt
"$base" generate lorenz 4000 --param dt=0.005 -o lorenz.txt
"$base" generate random 2500 --seed 3 -o noise.txt
"$base" generate logistic 20000 -o logistic.txt
"$base" generate ar 3000 --seed 5 | awk '{printf "%d\n", $1 * 8}' > ints.txt
paste roessler.txt lorenz.txt > two.txt
runs=(
  "rqa roessler.txt -m 3 -t 6 -e 1.2"
  "rqa roessler.txt -m 3 -t 6 -e 3 --le"
  "rqa roessler.txt -m 3 -t 6 -e 1.2 -n maximum"
  "rqa roessler.txt -m 3 -t 6 -e 1.2 -n manhattan --le"
  "rqa roessler.txt -m 2 -t 4 --rate 0.05"
  "rqa roessler.txt -m 3 -t 6 --eps-std 0.1 -w 5"
  "rqa roessler.txt -m 3 -t 6 -e 1.2 --window 1000 --step 250"
  "rqa roessler.txt -m 3 -t 6 --rate 0.02 --window 800 -n maximum"
  "rqa lorenz.txt -m 3 -t 10 -e 2"
  "rqa lorenz.txt -m 4 -t 8 -e 1.5 -n maximum -w 0"
  "rqa lorenz.txt -m 3 -t 10 --rate 0.1 --le"
  "rqa lorenz.txt -m 5 -t 3 --eps-std 0.2 -n manhattan"
  "rqa lorenz.txt -m 1 -e 0.5 --window 700 --step 300 --le"
  "rqa noise.txt -m 2 -e 0.1"
  "rqa noise.txt -m 3 -e 0.2 -n maximum --le"
  "rqa noise.txt -m 1 --rate 0.05"
  "rqa noise.txt -m 4 --eps-std 0.5 -n manhattan -w 3"
  "rqa ints.txt -m 2 -t 1 -e 2"
  "rqa ints.txt -m 2 -t 1 -e 2 --le"
  "rqa ints.txt -m 3 -t 2 -e 3 -n maximum --le"
  "rqa ints.txt -m 3 -t 2 -e 4 -n manhattan"
  "rqa ints.txt -m 2 --rate 0.05"
  "rqa two.txt -c 1 -c 2 -m 2 -t 6 -e 3"
  "rqa two.txt -c 1 -c 2 -m 2 -t 6 -e 3 -n maximum --le --window 1500"
  "cover logistic.txt -m 3 -e 0.03 -n maximum"
  "cover logistic.txt -m 2 -e 0.05 --le"
  "cover logistic.txt -m 4 -e 0.1 -n manhattan -k 10 -T 50"
  "cover roessler.txt -m 3 -t 6 -e 1.2"
  "cover lorenz.txt -m 3 -t 10 --rate 0.05"
  "cover ints.txt -m 2 -e 2 --le -n maximum"
  "cover noise.txt -m 3 --eps-std 0.3"
)
status=0
for run in "${runs[@]}"; do
  # shellcheck disable=SC2086
  "$base" $run -f json -q --threads 3 > base.json 2>&1
  # shellcheck disable=SC2086
  "$new" $run -f json -q --threads 3 > new.json 2>&1
  if cmp -s base.json new.json; then echo "same  $run"; else echo "DIFF  $run"; status=1; fi
done
exit $status
