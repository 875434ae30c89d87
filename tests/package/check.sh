#!/usr/bin/env bash
# Uses rpcover as another project would, in the scratch folder WORK:
#
#   check.sh find_package BUILD_DIR WORK
#     installs the build tree into a prefix, checks that the package needs no
#     png++, then configures, builds and runs a consumer through
#     find_package(rpcover);
#   check.sh add_subdirectory SOURCE_DIR WORK
#     configures a parent project that takes rpcover in with add_subdirectory,
#     GoogleTest and Google Benchmark hidden from it: the configure must
#     succeed, with the tests and benchmarks off.
set -euo pipefail
mode=$1
tree=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"

case $mode in
  find_package)
    cmake --install "$tree" --prefix "$work/prefix" > "$work/install.log"
    for p in .rpsnap .colscan .lenscan .epsscan; do
      if [ -e "$tree/bin/$p" ] && [ ! -x "$work/prefix/bin/$p" ]; then
        echo "program $p was not installed"; exit 1
      fi
    done
    test -f "$work/prefix/include/rpcover/recurrence/recurrence.hpp"
    # png++ serves the library's own sources only: no installed header
    # includes it, and the package does not ask for it.
    if grep -rl "png++" "$work/prefix/include/rpcover" "$work"/prefix/lib*/cmake/rpcover; then
      echo "the installed package above still depends on png++"
      exit 1
    fi
    cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" \
      -DCMAKE_BUILD_TYPE=Release > "$work/configure.log"
    cmake --build "$work/consumer" > "$work/build.log"
    "$work/consumer/consumer"
    ;;
  add_subdirectory)
    if ! cmake -S "$here/subproject" -B "$work/build" -DRPCOVER_SOURCE="$tree" \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        > "$work/configure.log" 2>&1; then
      cat "$work/configure.log"
      exit 1
    fi
    for option in RPCOVER_TESTS RPCOVER_BENCH; do
      if ! grep -q "^$option:BOOL=OFF$" "$work/build/CMakeCache.txt"; then
        echo "$option is not OFF in a project that is not the top level"
        exit 1
      fi
    done
    ;;
  *)
    echo "usage: check.sh find_package BUILD_DIR WORK | add_subdirectory SOURCE_DIR WORK" >&2
    exit 2
    ;;
esac
