#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build/fuzz and runs each from its seed corpus.
#   scripts/fuzz.sh [SECONDS | -runs=N] [TARGET...]
# SECONDS (default 60) is the time per target; -runs=N runs N executions each instead.
# Targets: reader, plot_file, measures, command (default all). New inputs go to build/fuzz/corpus/;
# a finding is written to build/fuzz/findings/ and ends the script with status 1.
# FUZZ_JOBS=K (1 to 4, default 1) runs K processes per target on a shared corpus, each with
# the whole budget; the executions printed are their sum. Allocation stacks are not recorded
# (they cost more than the run itself): replay a finding with ASAN_OPTIONS= to get them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
limit=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(reader plot_file measures command)

if ! command -v clang++ >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y clang
fi

build=$root/build/fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DRPCOVER_FUZZ=ON -DRPCOVER_BENCH=OFF -DRPCOVER_WERROR=OFF >/dev/null
cmake --build "$build" -j 4 --target "${targets[@]/#/fuzz_}"

case $limit in
  -runs=*) budget=$limit ;;
  *) budget=-max_total_time=$limit ;;
esac
jobs=${FUZZ_JOBS:-1}
case $jobs in
  [1-4]) ;;
  *) echo "fuzz.sh: FUZZ_JOBS must be 1 to 4, not $jobs" >&2; exit 2 ;;
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=0}
status=0
for t in "${targets[@]}"; do
  logs=$build/logs/$t
  rm -rf "$logs"
  mkdir -p "$build/corpus/$t" "$build/findings/$t" "$logs"
  echo "== $t ($budget, $jobs process(es))"
  # The command handles SIGALRM itself (the grace period after Ctrl-C), so libFuzzer's
  # per-input alarm is off for it.
  timeout=10; [ "$t" = command ] && timeout=0
  start=$SECONDS
  # With -jobs libFuzzer writes each process's output to fuzz-K.log in the working folder.
  if ! (cd "$logs" && "$build/tests/fuzz/fuzz_$t" "$budget" -jobs="$jobs" -workers="$jobs" \
      -max_len=4096 -timeout=$timeout -rss_limit_mb=4096 \
      -artifact_prefix="$build/findings/$t/" -print_final_stats=1 \
      "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" 2>"$logs/main.log"); then
    status=1
    tail -40 "$logs"/*.log
  fi
  # main.log repeats the processes' final lines: count each process's own log once.
  cat "$logs"/fuzz-*.log | awk -v t="$t" -v s=$((SECONDS - start)) '
    /^stat::number_of_executed_units/ { runs += $2 }
    /^stat::new_units_added/ { added += $2 }
    END { printf "%s: %d executions in %d s, %d new inputs\n", t, runs, s, added }'
done
exit $status
