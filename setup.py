"""The compiled part of the polycone package, built by the project's CMake.

pip install . (see pyproject.toml) runs this: CMake configures the tree for
the interpreter that runs pip and builds the module polycone._polycone with
the library linked in (POLYCONE_PYTHON_STATIC), so that the package needs no
libpolycone beside it.
"""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))
# setuptools' own folders, and CMake's below them: build-pip/ beside the
# project's build folders unless POLYCONE_PIP_BUILD names another.
BUILD = os.environ.get("POLYCONE_PIP_BUILD") or os.path.join(ROOT, "build-pip")


def version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(Polycone VERSION ([0-9.]+)", f.read()).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        folder = os.path.join(os.path.abspath(self.build_temp), "cmake")
        configure = ["cmake", "-S", ROOT, "-B", folder, "-DCMAKE_BUILD_TYPE=Release",
                     "-DPython_EXECUTABLE=" + sys.executable, "-DPOLYCONE_PYTHON_STATIC=ON"]
        if shutil.which("ccache"):
            configure.append("-DCMAKE_CXX_COMPILER_LAUNCHER=ccache")
        subprocess.run(configure, check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", folder, "--target", "polycone_python", "-j", jobs],
                       check=True)
        built = os.path.join(folder, "python", "polycone")
        module = next(f for f in os.listdir(built) if f.startswith("_polycone.") and f.endswith(".so"))
        target = self.get_ext_fullpath(ext.name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(built, module), target)


os.makedirs(BUILD, exist_ok=True)
setup(version=version(),
      ext_modules=[Extension("polycone._polycone", sources=[])],
      cmdclass={"build_ext": CMakeBuild},
      options={"build": {"build_base": BUILD}, "egg_info": {"egg_base": BUILD}})
