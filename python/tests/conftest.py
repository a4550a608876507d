"""Fixtures of the Python tests. Run them on the module of a CMake build:

    PYTHONPATH=build/release/python VORN_BUILD=build/release \\
        /usr/bin/python3 -m pytest python/tests

VORN_BUILD (default build/release) is where vorn-check and vorn-gen are.
"""

import json
import os
import pathlib
import subprocess

import pytest

repository = pathlib.Path(__file__).resolve().parents[2]

# Kernels and worker processes start in other folders: they find the module
# only by absolute paths.
os.environ["PYTHONPATH"] = os.pathsep.join(
    os.path.abspath(p) for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p
)


@pytest.fixture(scope="session")
def build_dir():
    return pathlib.Path(os.environ.get("VORN_BUILD", repository / "build" / "release"))


def _program(build_dir, name):
    path = build_dir / "tools" / name
    assert path.exists(), f"{path} is not built"
    return path


@pytest.fixture(scope="session")
def vorn_check_records(build_dir):
    """vorn-check's JSON records of texts, in order."""

    def records(texts, *options):
        args = [str(_program(build_dir, "vorn-check")), "--format=json", *options]
        for t in texts:
            args += ["-f", t]
        done = subprocess.run(args, capture_output=True, text=True)
        assert done.returncode in (0, 1), done.stderr
        return [json.loads(line) for line in done.stdout.splitlines()]

    return records


@pytest.fixture(scope="session")
def vorn_gen(build_dir):
    """vorn-gen's formulas of a family, one a line."""

    def generate(*words):
        done = subprocess.run(
            [str(_program(build_dir, "vorn-gen")), *map(str, words)],
            capture_output=True, text=True, check=True,
        )
        return done.stdout.splitlines()

    return generate


@pytest.fixture(scope="session")
def random_batch():
    """A few hundred random formulas of vorn-gen's family, small enough for
    the exact engine."""
    import vorn

    return [vorn.generate("random", seed, 6 + seed % 5) for seed in range(300)]
