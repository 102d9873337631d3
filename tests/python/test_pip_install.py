"""pip install . from the source tree into a virtual environment (with the
system's site packages, for setuptools), then the module imported from
outside the tree with nothing on PYTHONPATH.

Environment: POLYCONE_SOURCE the source tree; POLYCONE_PIP_BUILD the folder
for setuptools' and CMake's files (kept between runs, so a second run only
links again).
"""

import os
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["POLYCONE_SOURCE"]

SCRIPT = """
import os, polycone
c = polycone.Cone(points=[(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, '1/2')])
print(len(c.facets), c.maximize((0, 1, 1, 1)).value, len(c.picture(32)) > 0)
folder = os.path.dirname(polycone.__file__)
print(folder)
print(sorted(f for f in os.listdir(folder) if not f.startswith("__pycache__")))
"""


class PipInstallTest(unittest.TestCase):
    def test_pip_install_into_a_virtual_environment(self):
        with tempfile.TemporaryDirectory() as folder:
            venv = os.path.join(folder, "venv")
            subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv],
                           check=True)
            python = os.path.join(venv, "bin", "python")
            env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
            done = subprocess.run(
                [python, "-m", "pip", "install", "--no-build-isolation", "--no-deps",
                 "--no-index", "--no-cache-dir", SOURCE],
                capture_output=True, text=True, env=env, cwd=folder)
            self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
            done = subprocess.run([python, "-c", SCRIPT], capture_output=True, text=True,
                                  env=env, cwd=folder, check=True)
            result, installed, files = done.stdout.splitlines()
            self.assertEqual(result, "4 1 True")
            self.assertTrue(installed.startswith(os.path.realpath(venv)) or
                            installed.startswith(venv), installed)
            self.assertIn("py.typed", files)
            self.assertIn("__init__.pyi", files)
            # The library is linked in: the module needs no libpolycone.
            module = [f for f in os.listdir(installed) if f.startswith("_polycone.")][0]
            needed = subprocess.run(["objdump", "-p", os.path.join(installed, module)],
                                    capture_output=True, text=True, check=True).stdout
            self.assertNotIn("libpolycone", needed)


if __name__ == "__main__":
    unittest.main()
