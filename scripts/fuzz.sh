#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build/fuzz and runs each from its seed corpus.
#   scripts/fuzz.sh [SECONDS | -runs=N] [TARGET...]
# SECONDS (default 60) is the time per target; -runs=N runs N executions each instead.
# Targets: reader, plot_file, measures, command (default all). New inputs go to build/fuzz/corpus/;
# a finding is written to build/fuzz/findings/ and ends the script with status 1.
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
cmake --build "$build" -j 6 --target "${targets[@]/#/fuzz_}"

case $limit in
  -runs=*) budget=$limit ;;
  *) budget=-max_total_time=$limit ;;
esac
status=0
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  echo "== $t ($budget)"
  # The command handles SIGALRM itself (the grace period after Ctrl-C), so libFuzzer's
  # per-input alarm is off for it.
  timeout=10; [ "$t" = command ] && timeout=0
  if ! "$build/tests/fuzz/fuzz_$t" "$budget" -max_len=4096 -timeout=$timeout -rss_limit_mb=4096 \
      -artifact_prefix="$build/findings/$t/" -print_final_stats=1 \
      "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" 2>"$build/$t.log"; then
    status=1
    tail -40 "$build/$t.log"
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/$t.log" || true
done
exit $status
