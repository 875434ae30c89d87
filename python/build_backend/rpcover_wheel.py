"""A PEP 517 build backend that builds the wheel of rpcover with the project's CMake build.

The module rpcover._core is built from the same targets as the rest of the project (the
top-level CMakeLists.txt, one folder up) for the interpreter that runs this backend, in
build/python-<tag>/ of the project (kept, so a second install builds only what changed). The
wheel holds the package folder as the build laid it out. Only the standard library is used.

config_settings: "build-dir" (another build folder), "jobs" (parallel build jobs, default 4).
"""

import base64
import hashlib
import os
import pathlib
import re
import subprocess
import sys
import sysconfig
import zipfile

_PYTHON_DIR = pathlib.Path(__file__).resolve().parent.parent
_ROOT = _PYTHON_DIR.parent
_NAME = "rpcover"


def _version():
    text = (_ROOT / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*rpcover\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("rpcover: no project version in CMakeLists.txt")
    return found.group(1)


def _tag():
    interpreter = f"cp{sys.version_info.major}{sys.version_info.minor}"
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{interpreter}-{interpreter}-{platform}"


def _build_package(config_settings):
    """Configures and builds the module; returns the folder that holds the package."""
    if not (_ROOT / "CMakeLists.txt").is_file() or not (_ROOT / "rqa").is_dir():
        raise RuntimeError(
            "rpcover: the Python package is built inside the project's source tree; install it "
            "from there (pip install ./python, or bash scripts/install_python.sh)")
    settings = config_settings or {}
    build = pathlib.Path(settings.get("build-dir") or _ROOT / "build" / f"python-{_tag()}")
    jobs = str(settings.get("jobs") or 4)
    configure = ["cmake", "-S", str(_ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                 "-DRPCOVER_TESTS=OFF", "-DRPCOVER_BENCH=OFF", "-DRPCOVER_CLI=OFF",
                 "-DRPCOVER_PYTHON=ON",
                 f"-DPython_EXECUTABLE={sys.executable}"]
    for command in (configure,
                    ["cmake", "--build", str(build), "--target", "rpcover_python_core",
                     "-j", jobs]):
        print("rpcover:", " ".join(command), file=sys.stderr, flush=True)
        subprocess.run(command, check=True, stdout=sys.stderr)
    package = build / "python" / _NAME
    if not any(package.glob("_core*")):
        raise RuntimeError(f"rpcover: the build left no module in {package}")
    return package


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _metadata(version):
    return (f"Metadata-Version: 2.1\nName: {_NAME}\nVersion: {version}\n"
            "Summary: Recurrence quantification and the logic-cover error of time series\n"
            "Requires-Python: >=3.8\nRequires-Dist: numpy\n")


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    package = _build_package(config_settings)
    dist_info = f"{_NAME}-{version}.dist-info"
    files = []
    for path in sorted(package.iterdir()):
        if path.is_file() and (path.suffix == ".py" or path.name.startswith("_core")):
            files.append((f"{_NAME}/{path.name}", path.read_bytes()))
    files.append((f"{dist_info}/METADATA", _metadata(version).encode()))
    files.append((f"{dist_info}/WHEEL",
                  ("Wheel-Version: 1.0\nGenerator: rpcover_wheel\nRoot-Is-Purelib: false\n"
                   f"Tag: {_tag()}\n").encode()))
    files.append((f"{dist_info}/top_level.txt", f"{_NAME}\n".encode()))
    record = [_record_line(name, data) for name, data in files] + [f"{dist_info}/RECORD,,"]
    files.append((f"{dist_info}/RECORD", ("\n".join(record) + "\n").encode()))
    wheel_name = f"{_NAME}-{version}-{_tag()}.whl"
    target = pathlib.Path(wheel_directory) / wheel_name
    with zipfile.ZipFile(target, "w", compression=zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
    return wheel_name
