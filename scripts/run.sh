#!/usr/bin/env bash
# The main job: set-up if needed, a Release build, then the four experiment
# programs run in results/data (the snapshot program writes its picture one
# level up, into results/), then the figures drawn from the sweeps' files, and
# a short walk of the rpcover command through a series of its own and a figure
# drawn from the Python package.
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

# The rpcover command on "your own data": a generated Lorenz series stands in for a recording.
# Its result files go beside the programs' in results/data, its pictures beside the other
# figures.
rp="$bin/rpcover"
figures="$root/results/figures"
mkdir -p "$figures"
series="$data/own-lorenz.txt"
plot=(-m 3 -t 8 --rate 0.05 -q)
echo "== rpcover: your own data (a Lorenz series of 3000 samples, m = 3, tau = 8, rate 5 %)"
"$rp" generate lorenz 3000 --param skip=1000 -o "$series"
"$rp" rqa "$series" "${plot[@]}" | sed 's/^/   /'
"$rp" rqa "$series" "${plot[@]}" --window 1000 --step 250 -f csv -o "$data/own-lorenz-windows.csv"
echo "   windowed measures: $data/own-lorenz-windows.csv"
"$rp" cover "$series" "${plot[@]}" | sed 's/^/   /'
"$rp" plot "$series" "${plot[@]}" -o "$figures/own-lorenz-plot.png"
"$rp" sweep "$series" -m 3 -t 8 --eps 0.5:10:16 --log -f csv -q \
  -o "$data/own-lorenz-eps-sweep.csv" --plot "$figures/own-lorenz-eps-sweep.png"
echo "   pictures: $figures/own-lorenz-plot.png, $figures/own-lorenz-eps-sweep.png"

# The walk of the README's "Choosing m, tau and eps": the yearly sunspot numbers that statsmodels
# ships, through embed and then rqa with the suggested delay.
echo "== rpcover embed: choosing m and tau for the yearly sunspot numbers"
if /usr/bin/python3 -c "import statsmodels" 2> /dev/null; then
  /usr/bin/python3 -c "import statsmodels.api as sm; \
sm.datasets.sunspots.load_pandas().data.to_csv('$data/sunspots.csv', index=False)"
  "$rp" embed "$data/sunspots.csv" -c SUNACTIVITY --max-delay 40 --table suggestions \
    --plot "$figures/sunspots-embed.png" | sed 's/^/   /'
  "$rp" rqa "$data/sunspots.csv" -c SUNACTIVITY -m 3 -t 4 -w 4 --rate 0.05 | sed 's/^/   /'
  echo "   picture: $figures/sunspots-embed.png"
else
  echo "   skipped: /usr/bin/python3 has no statsmodels"
fi

# The Python package is built by the release preset wherever pybind11 and a numpy are found.
echo "== windowed measures from Python"
if compgen -G "$root/build/release/python/rpcover/_core*.so" > /dev/null; then
  PYTHONPATH="$root/build/release/python" /usr/bin/python3 "$root/python/examples/windowed_figure.py" "$root/results/figures/windowed_rqa.png"
else
  echo "   skipped: the Python package was not built (see the CMake output of build/release)"
fi
