#!/usr/bin/env bash
# Installs the Python package rpcover into a virtual environment (default .venv) that sees the
# system's numpy: set-up if needed (only the packages the Python build needs), the environment made once, then the package built by the
# project's CMake build and installed with pip, offline. Usage:
#   bash scripts/install_python.sh [VENV_DIR]
# PYTHON picks the interpreter of the environment (default: /usr/bin/python3, Debian's, which
# has numpy; a python3 of pyenv or the like usually has not).
set -euo pipefail
cd "$(dirname "$0")/.."

venv=${1:-.venv}
python=${PYTHON:-/usr/bin/python3}

bash scripts/setup.sh python
if ! "$python" -c "import numpy" 2> /dev/null; then
  echo "install_python: $python cannot import numpy; set PYTHON to an interpreter that can" >&2
  exit 1
fi
if [ ! -x "$venv/bin/python" ]; then
  "$python" -m venv --system-site-packages "$venv"
fi
"$venv/bin/python" -m pip install --no-index --no-deps --force-reinstall --quiet ./python
"$venv/bin/python" -c "import rpcover; print('rpcover', rpcover.__version__, 'installed in $venv')"
