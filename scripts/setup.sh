#!/usr/bin/env bash
# Installs, from Debian's packages and only when missing, everything the build,
# the tests, the benchmarks and the figures need, and generates the
# decimal-comma locale (de_DE.UTF-8) that the locale tests run the library
# under. Safe to run again and again. Usage:
#   bash scripts/setup.sh          # everything
#   bash scripts/setup.sh python   # only what building the Python package needs
#                                  # (the library and pybind11; no locale)
set -euo pipefail

# What the library and the Python package are built from.
python_packages=(
  cmake make g++ pkg-config
  libeigen3-dev libpng-dev libpng++-dev libnanoflann-dev libfftw3-dev
  pybind11-dev python3-pybind11 python3-dev python3-venv python3-numpy
)
# The rest: the command, the tests, the benchmarks, MPI and the figures.
other_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  gnuplot-nox sox netpbm time locales
  libcli11-dev libfmt-dev nlohmann-json3-dev libfast-float-dev
  python3-pytest python3-matplotlib libopenmpi-dev openmpi-bin
  libigraph-dev python3-networkx clang-format
)
group=${1:-all}
case "$group" in
  all) packages=("${python_packages[@]}" "${other_packages[@]}") ;;
  python) packages=("${python_packages[@]}") ;;
  *)
    echo "setup: unknown package group \"$group\" (all or python)" >&2
    exit 2
    ;;
esac
test_locale="de_DE.UTF-8"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
else
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$group" = python ]; then
  echo "setup: done"
  exit 0
fi

# locale -a lists de_DE.UTF-8 as de_DE.utf8.
if locale -a 2>/dev/null | grep -qix "de_DE.utf-\?8"; then
  echo "setup: locale $test_locale present"
else
  echo "setup: generating locale $test_locale"
  if grep -q "^# *$test_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    "${sudo_cmd[@]}" sed -i "s/^# *\($test_locale UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^$test_locale UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$test_locale UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen > /dev/null
  fi
  "${sudo_cmd[@]}" locale-gen
fi
echo "setup: done"
