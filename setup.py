"""Builds the Python package kelvorfuncs with CMake: the library, the compiled module _native and
the package assembled in <build>/python/kelvorfuncs are copied into the wheel as they are.

The version is the project's, read from project(kelvorfuncs VERSION ...) in CMakeLists.txt.
The CMake build folder is $KELVORFUNCS_BUILD_DIR, by default build-python/ in the source tree
(kept, so a second build only relinks what changed); $CMAKE_BUILD_PARALLEL_LEVEL sets the jobs.
"""
import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(os.environ.get("KELVORFUNCS_BUILD_DIR") or os.path.join(ROOT, "build-python"))
os.makedirs(BUILD, exist_ok=True)


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        m = re.search(r"project\(\s*kelvorfuncs\s+VERSION\s+([0-9][0-9.]*)", f.read())
    if not m:
        raise RuntimeError("CMakeLists.txt: no project(kelvorfuncs VERSION ...)")
    return m.group(1)


class CMakePackage(build_ext):
    """Runs CMake for the whole package; the one extension stands for all of it."""

    def build_extension(self, ext):
        cmake = shutil.which("cmake")
        if cmake is None:
            raise RuntimeError("kelvorfuncs: building the package needs cmake (Debian: apt-get install cmake)")
        subprocess.check_call([cmake, "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                               "-DKELVOR_BUILD_TESTS=OFF", f"-DKELVOR_PYTHON={sys.executable}"],
                              stdout=subprocess.DEVNULL)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(os.cpu_count() or 1, 8))
        subprocess.check_call([cmake, "--build", BUILD, "--target", "python_package", "-j", jobs])
        assembled = os.path.join(BUILD, "python", "kelvorfuncs")
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        for name in sorted(os.listdir(assembled)):
            if name == "__pycache__":
                continue
            # The sources are symbolic links in the assembled package: the files are copied.
            shutil.copyfile(os.path.join(assembled, name), os.path.join(target, name))
        if not os.path.exists(self.get_ext_fullpath(ext.name)):
            raise RuntimeError(f"kelvorfuncs: CMake made no {os.path.basename(self.get_ext_fullpath(ext.name))} "
                               f"(is {sys.executable}'s pybind11 and numpy there?)")


setup(
    version=project_version(),
    packages=["kelvorfuncs"],
    package_dir={"": "python"},
    package_data={"kelvorfuncs": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("kelvorfuncs._native", sources=[])],
    cmdclass={"build_ext": CMakePackage},
    options={"build": {"build_base": os.path.join(BUILD, "setuptools")},
             "egg_info": {"egg_base": BUILD}},
    zip_safe=False,
)
