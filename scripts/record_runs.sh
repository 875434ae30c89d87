#!/usr/bin/env bash
# Records a table of command runs for comparing two builds byte for byte.
# Usage: scripts/record_runs.sh RPCOVER_BINARY OUTPUT_DIR
# Each run NAME leaves OUTPUT_DIR/NAME.out (standard output), NAME.err (standard error),
# NAME.rc (exit status) and any file it wrote as NAME.<file>. Compare two recordings with
# `diff -r BEFORE AFTER`. Set RECORD_MPIRUN to "" to skip the runs under mpirun.
set -u
bin=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

"$bin" generate logistic 400 > logistic.txt
"$bin" generate henon 300 > henon.txt
"$bin" generate sine 256 > sine.txt
paste logistic.txt logistic.txt | head -300 > two.tsv
{ echo "a,b,c"; paste -d, henon.txt henon.txt henon.txt; } > named.csv
printf '1\n2\nx\n4\n' > bad.txt
printf '1\n2\n' > short.txt

# run NAME ARGS...: runs the binary in a fresh folder so that any file it writes is kept.
run() {
  local name=$1
  shift
  mkdir -p "run.$name"
  (cd "run.$name" && "$bin" "$@" > "$out/$name.out" 2> "$out/$name.err" < /dev/null)
  echo $? > "$out/$name.rc"
  for f in "run.$name"/*; do [ -e "$f" ] && cp "$f" "$out/$name.$(basename "$f")"; done
}

# run_stdin NAME FILE ARGS...: as run, with FILE on standard input.
run_stdin() {
  local name=$1 input=$2
  shift 2
  mkdir -p "run.$name"
  (cd "run.$name" && "$bin" "$@" > "$out/$name.out" 2> "$out/$name.err" < "$work/$input")
  echo $? > "$out/$name.rc"
  for f in "run.$name"/*; do [ -e "$f" ] && cp "$f" "$out/$name.$(basename "$f")"; done
}

# Paths relative to the run folders, so that the echoes of the input do not name the temporary folder.
L=../logistic.txt
H=../henon.txt
S=../sine.txt
run generate_ar generate ar 50 --seed 7
run generate_lorenz generate lorenz 40 --param dt=0.005 --param skip=10
run generate_file generate roessler 30 -o r.txt
run rqa_eps rqa "$L" -e 0.1 -q
run rqa_eps_std_json rqa "$L" -m 2 -t 3 --eps-std 0.5 -f json -q
run rqa_rate_csv rqa "$L" -m 3 --rate 0.05 -f csv -q
run rqa_max_le rqa "$H" -m 2 -n maximum --le -e 0.2 -f tsv -q
run rqa_manhattan_theiler rqa "$H" -m 2 -n manhattan -w 5 -e 0.3 --lmin 3 --vmin 3 -q
run rqa_window rqa "$L" -m 2 -e 0.1 --window 100 --step 50 -f csv -q
run rqa_window_rate_json rqa "$L" --rate 0.1 --window 150 -f json -q
run rqa_histograms rqa "$S" -m 2 -t 4 -e 0.2 --histograms hist.json -f json -o out.json -q
run rqa_columns rqa ../named.csv -c a -c c -e 0.2 -f json -q
run_stdin rqa_stdin sine.txt rqa -e 0.1 -w 0 -q
run cover_eps cover "$L" -e 0.05 -k 5 -T 20 -q
run cover_rate_details cover "$L" -m 2 --rate 0.05 -k 4 -T 10 --details -f csv -q
run cover_json cover "$H" -m 2 -n maximum --le --eps-std 0.3 -k 3 -T 8 --exclude-target -f json -q
run cover_seed_tsv cover "$S" -e 0.2 -k 6 -T 12 --seed 5 -w 3 -f tsv -q
run plot_small plot "$S" -m 2 -t 4 -e 0.3 -o p.png -q
run plot_blocks plot "$L" --rate 0.1 --size 37 -o p.png -q
run plot_le plot "$H" -m 2 -n manhattan --le --eps-std 0.4 --size 64 -o p.png -q
run sweep_eps sweep "$L" --eps 0.01:0.5:6 --log -f csv -q
run sweep_rate_json sweep "$L" --rate 0.02:0.2:4 -m 2 -f json -q
run sweep_dimension sweep "$H" --dimension 1:4 --delay 2 --rate 0.05 -f tsv -q
run sweep_delay sweep "$H" --delay 1:5:2 -m 2 --eps-std 0.3 -q
run sweep_cover_inputs sweep "$L" --measure cover --eps 0.05 --inputs 2:6:2 -T 10 -f csv -q
run sweep_cover_eps sweep "$S" --measure cover --eps 0.05:0.3:3 -k 3 -T 5 --exclude-target -f json -q
run sweep_lines sweep "$S" --eps 0.1:0.3:3 --lmin 3 --vmin 4 -w 2 -n maximum --le -f json -q
run err_no_threshold rqa "$L" -q
run err_two_thresholds rqa "$L" -e 0.1 --rate 0.1 -q
run err_bad_eps rqa "$L" -e -1 -q
run err_bad_rate cover "$L" --rate 1.5 -q
run err_bad_norm rqa "$L" -e 0.1 -n cosine -q
run err_bad_input rqa ../bad.txt -e 0.1 -q
run err_missing_file rqa ../nothere.txt -e 0.1 -q
run err_short rqa ../short.txt -m 3 -e 0.1 -q
run err_column cover ../named.csv -c z -e 0.1 -q
run err_window rqa "$L" -e 0.1 --window 1000 -q
run err_inputs cover ../two.tsv -e 0.1 -k 40 -q
run err_sweep_two_ranges sweep "$L" --eps 0.1:0.2:2 --dimension 1:3 -q
run err_sweep_no_range sweep "$L" --eps 0.1 -q
run err_plot_no_output plot "$L" -e 0.1 -q
run err_generate_name generate nothing 10
run err_generate_param generate logistic 10 -p r=abc
run err_output_dir rqa "$L" -e 0.1 -o /nonexistent/x.txt -q

mpirun_cmd=${RECORD_MPIRUN-mpirun --allow-run-as-root --oversubscribe -np 2}
if [ -n "$mpirun_cmd" ] && command -v "${mpirun_cmd%% *}" > /dev/null; then
  mpi() {
    local name=$1
    shift
    mkdir -p "run.$name"
    (cd "run.$name" && $mpirun_cmd "$bin" "$@" > "$out/$name.out" 2> "$out/$name.err" < /dev/null)
    echo $? > "$out/$name.rc"
    # mpirun names the job by a number of its own in its failure notice.
    sed -i '/Process name:/d' "$out/$name.err"
    for f in "run.$name"/*; do [ -e "$f" ] && cp "$f" "$out/$name.$(basename "$f")"; done
  }
  mpi mpi_rqa rqa "$L" -m 2 --rate 0.05 -f json -q
  mpi mpi_cover cover "$L" -e 0.05 -k 4 -T 16 --details -f csv -q
  mpi mpi_sweep sweep "$L" --eps 0.02:0.3:4 -f csv -q
  mpi mpi_sweep_cover sweep "$H" --measure cover --dimension 1:3 --eps 0.1 -k 3 -T 6 -q
  mpi mpi_error rqa ../bad.txt -e 0.1 -q
fi
exit 0
