#!/usr/bin/env bash
# Installs a build tree into a scratch prefix, then configures, builds and runs
# a separate consumer project against it through find_package(rpcover).
set -euo pipefail
build_dir=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log"
for p in .rpsnap .colscan .lenscan .epsscan; do
  if [ -e "$build_dir/bin/$p" ] && [ ! -x "$work/prefix/bin/$p" ]; then
    echo "program $p was not installed"; exit 1
  fi
done
test -f "$work/prefix/include/rpcover/recurrence/recurrence.hpp"
cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_BUILD_TYPE=Release > "$work/configure.log"
cmake --build "$work/consumer" > "$work/build.log"
"$work/consumer/consumer"
