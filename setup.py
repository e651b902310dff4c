"""Builds the _oculomata extension with the project's own CMake build (no download: pybind11
and NumPy come from the system), for pip install --no-build-isolation ."""
import os
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        tree = os.path.join(os.path.abspath(self.build_temp), "cmake")
        subprocess.check_call([
            "cmake", "-S", ROOT, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DOCULOMATA_BUILD_PYTHON=ON",
            "-DOCULOMATA_BUILD_TESTS=OFF", "-DOCULOMATA_BUILD_PROGRAMS=OFF", "-DOCULOMATA_BUILD_EXAMPLES=OFF",
            "-DPython_EXECUTABLE=" + sys.executable])
        subprocess.check_call(["cmake", "--build", tree, "--target", "_oculomata", "-j", str(min(8, os.cpu_count() or 1))])
        built = os.path.join(tree, "python", "oculomata")
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(ext.name)))
        os.makedirs(target, exist_ok=True)
        for name in os.listdir(built):
            if name.startswith("_oculomata") and name.endswith(".so"):
                self.copy_file(os.path.join(built, name), os.path.join(target, os.path.basename(self.get_ext_fullpath(ext.name))))


setup(ext_modules=[Extension("oculomata._oculomata", sources=[])], cmdclass={"build_ext": CMakeBuild})
