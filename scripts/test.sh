#!/usr/bin/env bash
# The test command: set-up if needed, the C++ files checked against the
# tree's format, a build with warnings as errors and its test suite, then the
# same suite built and run under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

# Every C++ file of the tree in the repository's .clang-format style.
find . \( -name build -o -name '.*' ! -name . \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.hpp' \) -print0 | xargs -0 clang-format --dry-run --Werror

cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
