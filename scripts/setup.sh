#!/usr/bin/env bash
# Installs, from Debian's packages and only when missing, everything the build,
# the tests, the benchmarks and the figures need. Safe to run again and again.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  libeigen3-dev libpng-dev libpng++-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  gnuplot-nox sox netpbm time
  libcli11-dev libfmt-dev nlohmann-json3-dev libfast-float-dev
  pybind11-dev python3-pybind11 python3-dev python3-venv python3-numpy python3-pytest
  python3-matplotlib libopenmpi-dev openmpi-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"
