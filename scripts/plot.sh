#!/usr/bin/env bash
# Turns the result files of the sweep programs into PNG figures with gnuplot.
#
#   bash scripts/plot.sh [DATA_DIR [FIGURE_DIR]]
#
# DATA_DIR holds the .colscan-*, .lenscan-* and .epsscan-* files (default
# results/data); the figures go to FIGURE_DIR (default: the folder "figures"
# beside DATA_DIR, so results/figures). PLOT_SIZE=WIDTH,HEIGHT sets the size
# of every figure in pixels (default 1200,800).
#
# Figures: colscan.png, lenscan-<threshold>.png (one per threshold that has
# files), epsscan.png. A missing or empty result file is skipped with a one-line
# notice and the other figures are still drawn. A malformed file (a line
# without exactly two numbers) is reported on standard error with its name and
# line number and left out; the script then ends with status 1, after drawing
# whatever it could.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data=${1:-$here/../results/data}
if [ ! -d "$data" ]; then
  echo "plot: no results folder $data" >&2
  exit 1
fi
data=$(cd "$data" && pwd)
figures=${2:-$(dirname "$data")/figures}
size=${PLOT_SIZE:-1200,800}
if ! [[ $size =~ ^([0-9]+),([0-9]+)$ ]]; then
  echo "plot: PLOT_SIZE must be WIDTH,HEIGHT in pixels, not '$size'" >&2
  exit 1
fi
width=${BASH_REMATCH[1]}
height=${BASH_REMATCH[2]}
if ! command -v gnuplot > /dev/null; then
  echo "plot: gnuplot is missing (run scripts/setup.sh)" >&2
  exit 1
fi
mkdir -p "$figures" || exit 1
figures=$(cd "$figures" && pwd)
status=0

# Succeeds when the result file $1 exists, has lines, and every line holds two
# numbers; otherwise prints why and fails.
usable() {
  local file=$1 name
  name=$(basename "$file")
  if [ ! -e "$file" ]; then
    echo "plot: skipped $name: not found in $data"
    return 1
  fi
  if [ ! -s "$file" ]; then
    echo "plot: skipped $name: empty"
    return 1
  fi
  if ! awk -v name="$file" '
      function number(s) {
        return s ~ /^[-+]?(([0-9]+[.]?[0-9]*|[.][0-9]+)([eE][-+]?[0-9]+)?|inf|nan)$/
      }
      NF != 2 || !number($1) || !number($2) {
        printf "plot: %s:%d: expected two numbers, got \"%s\"\n", name, NR, $0 > "/dev/stderr"
        exit 1
      }' "$file"; then
    status=1
    return 1
  fi
}

# Draws $2 (a figure name) with the gnuplot script $1 and the extra settings $3.
# gnuplot runs in the C.UTF-8 locale whatever the caller's: the scripts are
# UTF-8 text, and under the POSIX locale gnuplot cannot convert its degree sign
# into the locale's character set and warns on every figure.
draw() {
  local script=$1 out="$figures/$2" settings=$3
  if LC_ALL=C.UTF-8 gnuplot -e "dir='$here/'; data='$data'; out='$out'; width=$width; height=$height; $settings" \
      "$here/$script"; then
    echo "plot: wrote $out"
  else
    echo "plot: gnuplot failed on $2" >&2
    status=1
  fi
}

# The column sweep: one figure of the four signals.
present=()
for signal in logistic ar sine random; do
  if usable "$data/.colscan-$signal.csv"; then
    present+=("$signal")
  fi
done
if [ ${#present[@]} -gt 0 ]; then
  draw plot_colscan.gp colscan.png "signals='${present[*]}'"
fi

# The length sweep: one figure per threshold that has files.
mapfile -t thresholds < <(
  find "$data" -maxdepth 1 -type f \( -name '.lenscan-*-logistic.csv' -o -name '.lenscan-*-ar.csv' \) \
      -printf '%f\n' | sed -E 's/^\.lenscan-(.*)-(logistic|ar)\.csv$/\1/' | sort -u -g)
if [ ${#thresholds[@]} -eq 0 ]; then
  echo "plot: skipped the length sweep: no .lenscan-<threshold>-*.csv in $data"
fi
for threshold in "${thresholds[@]}"; do
  present=()
  for signal in logistic ar; do
    if usable "$data/.lenscan-$threshold-$signal.csv"; then
      present+=("$signal")
    fi
  done
  if [ ${#present[@]} -gt 0 ]; then
    draw plot_lenscan.gp "lenscan-$threshold.png" "threshold='$threshold'; signals='${present[*]}'"
  fi
done

# The threshold sweep.
if usable "$data/.epsscan-ar.csv"; then
  draw plot_epsscan.gp epsscan.png ""
fi

exit $status
