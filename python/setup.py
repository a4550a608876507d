"""Builds the extension vorn._vorn with the repository's CMake build (the
library is C++ of the folder above this one) and installs it beside the
package's Python files.

    /usr/bin/python3 -m pip install --no-build-isolation ./python

Environment: VORN_BUILD_DIR (the CMake build folder, default
python/build-pip), VORN_JOBS (parallel build jobs, default 2).
"""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = pathlib.Path(__file__).resolve().parent
repository = here.parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(os.environ.get("VORN_BUILD_DIR", here / "build-pip"))
        subprocess.run(
            [
                "cmake", "-S", str(repository), "-B", str(build),
                "-DCMAKE_BUILD_TYPE=Release", "-DVORN_PYTHON=ON",
                "-DVORN_TESTS=OFF", f"-DPython_EXECUTABLE={sys.executable}",
            ],
            check=True,
        )
        subprocess.run(
            ["cmake", "--build", str(build), "--target", "_vorn",
             "-j", os.environ.get("VORN_JOBS", "2")],
            check=True,
        )
        built = next((build / "python" / "vorn").glob("_vorn*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    packages=["vorn"],
    package_data={"vorn": ["__init__.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("vorn._vorn")],
    cmdclass={"build_ext": CMakeBuild},
)
