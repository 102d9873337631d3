"""polycone-cli's JSON, meshes, progress line, help, bash completion and man
page, read back by readers that share no code with the writers: json, struct for binary
STL, small OFF and OBJ parsers, exact fractions for the geometry, and meshio
when it is installed."""

import fractions
import json
import os
import pty
import re
import struct
import subprocess
import tempfile
import unittest

CLI = os.environ["POLYCONE_CLI"]
EXAMPLES = os.environ["POLYCONE_EXAMPLES"]
DATA = os.environ["POLYCONE_TEST_DATA"]
COMPLETION = os.environ["POLYCONE_COMPLETION"]
MAN_PAGE = os.environ["POLYCONE_MAN_PAGE"]

try:
    import meshio
except ImportError:
    meshio = None


def run(*args, stderr=subprocess.PIPE):
    return subprocess.run([CLI, *args], stdout=subprocess.PIPE, stderr=stderr, cwd=EXAMPLES)


def output(*args):
    r = run(*args)
    assert r.returncode == 0, (args, r.stderr)
    return r.stdout


# ---- readers -------------------------------------------------------------------------

def read_off(data):
    words = data.decode().split()
    assert words[0] == "OFF"
    nv, nf = int(words[1]), int(words[2])
    at = 4
    verts = []
    for _ in range(nv):
        verts.append(tuple(float(x) for x in words[at:at + 3]))
        at += 3
    faces = []
    for _ in range(nf):
        k = int(words[at])
        faces.append([int(x) for x in words[at + 1:at + 1 + k]])
        at += 1 + k
    assert at == len(words)
    return verts, faces


def read_obj(data):
    verts, faces = [], []
    for line in data.decode().splitlines():
        parts = line.split()
        if not parts or parts[0] == "#":
            continue
        if parts[0] == "v":
            verts.append(tuple(float(x) for x in parts[1:4]))
        elif parts[0] == "f":
            faces.append([int(x.split("/")[0]) - 1 for x in parts[1:]])
        else:
            raise AssertionError("unexpected OBJ line " + line)
    return verts, faces


def read_stl(data):
    (count,) = struct.unpack_from("<I", data, 80)
    assert len(data) == 84 + 50 * count, "binary STL size"
    triangles = []
    for t in range(count):
        values = struct.unpack_from("<12fH", data, 84 + 50 * t)
        triangles.append((values[0:3], values[3:6], values[6:9], values[9:12]))
    return triangles


# ---- geometry ------------------------------------------------------------------------

def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def check_closed_and_outward(case, verts, faces):
    """Every edge is walked once each way (a closed surface, consistently
    turned), every vertex lies on the inner side of every face turned
    counter-clockwise seen from outside; returns the volume."""
    exact = [tuple(fractions.Fraction(x) for x in v) for v in verts]
    directed = {}
    for face in faces:
        case.assertGreaterEqual(len(face), 3)
        for i, a in enumerate(face):
            b = face[(i + 1) % len(face)]
            directed[(a, b)] = directed.get((a, b), 0) + 1
    for (a, b), n in directed.items():
        case.assertEqual(n, 1, "edge %d-%d walked twice the same way" % (a, b))
        case.assertIn((b, a), directed, "edge %d-%d on one face only" % (a, b))
    volume = 0
    scale = max(max(abs(x) for x in v) for v in verts) or 1
    for face in faces:
        p = [exact[i] for i in face]
        normal = (0, 0, 0)
        for i in range(1, len(p) - 1):
            normal = tuple(n + c for n, c in zip(normal, cross(sub(p[i], p[0]), sub(p[i + 1], p[0]))))
            volume += dot(p[0], cross(p[i], p[i + 1])) / 6
        length = float(dot(normal, normal)) ** 0.5
        case.assertGreater(length, 0)
        for v in exact:
            # doubles of exact rationals: allow rounding, nothing more
            case.assertLessEqual(float(dot(normal, sub(v, p[0]))) / length, 1e-9 * scale)
    case.assertGreater(volume, 0)
    return float(volume)


# (file, extra arguments, expected volume or None, expected vertices or None)
CUBE = {(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)}
MESH_CASES = [
    ("cube.ine", [], 8.0, CUBE),
    ("big-coefficients.ine", [], 8.0, CUBE),
    ("octahedron.ext", [], 4 / 3, None),
    ("cube.t!k", [], None, None),
    ("octahedron-rays.t!k", [], None, None),
    ("dirichlet-o31-reflections.t!k", ["--threads", "1"], None, None),
]


class Meshes(unittest.TestCase):
    def test_off_obj_stl_describe_one_closed_outward_polytope(self):
        for name, extra, volume, vertices in MESH_CASES:
            with self.subTest(name):
                info = json.loads(output("--format", "json", *extra, name))
                off_v, off_f = read_off(output("--format", "off", *extra, name))
                obj_v, obj_f = read_obj(output("--format", "obj", *extra, name))
                self.assertEqual((off_v, off_f), (obj_v, obj_f))
                self.assertEqual(len(off_v), len(info["rays"]))
                self.assertEqual(len(off_f), len(info["facets"]))
                # every face is a facet: its vertices are the facet's rays
                for face, rays in zip(off_f, info["rays_of_facets"]):
                    self.assertEqual(sorted(face), sorted(rays))
                got = check_closed_and_outward(self, off_v, off_f)
                if volume is not None:
                    self.assertAlmostEqual(got, volume, places=9)
                if vertices is not None:
                    self.assertEqual(set(off_v), vertices)

                triangles = read_stl(output("--format", "stl", *extra, name))
                self.assertEqual(len(triangles), sum(len(f) - 2 for f in off_f))
                f32 = [struct.unpack("<3f", struct.pack("<3f", *v)) for v in off_v]
                at = 0
                for face in off_f:
                    for k in range(1, len(face) - 1):
                        normal, a, b, c = triangles[at]
                        at += 1
                        self.assertEqual((a, b, c), (f32[face[0]], f32[face[k]], f32[face[k + 1]]))
                        turn = cross(sub(b, a), sub(c, a))
                        self.assertGreater(dot(normal, turn), 0)
                        self.assertAlmostEqual(dot(normal, normal), 1, places=5)

    @unittest.skipIf(meshio is None, "meshio (Debian python3-meshio) is not installed")
    def test_meshio_reads_them(self):
        # meshio reads only triangles from OFF: the octahedron's file
        with tempfile.TemporaryDirectory() as folder:
            for fmt, name, points, cells in (("obj", "cube.ine", 8, 6), ("stl", "cube.ine", 8, 12),
                                             ("off", "octahedron.ext", 6, 8)):
                path = os.path.join(folder, "out." + fmt)
                r = run("--format", fmt, "-o", path, name)
                self.assertEqual(r.returncode, 0, r.stderr)
                mesh = meshio.read(path)
                self.assertEqual(len(mesh.points), points, fmt)
                self.assertEqual(sum(len(block.data) for block in mesh.cells), cells, fmt)

    def test_a_cone_that_is_no_polytope_is_refused(self):
        for fmt in ("off", "obj", "stl"):
            for name, what in (("wedge-with-lines.t!k", "a cone with a linearity space of dimension 1"),
                               ("square-cone-r3.t!k", "a cone of R^3")):
                with self.subTest(fmt + " " + name):
                    r = run("--format", fmt, name)
                    self.assertEqual(r.returncode, 1)
                    self.assertEqual(r.stdout, b"")
                    self.assertIn(("--format %s writes only a pointed cone spanning R^4, not %s"
                                   % (fmt, what)).encode(), r.stderr)


def as_int(case, x):
    """A JSON integer: a number up to 2^53, a string of digits beyond."""
    if isinstance(x, str):
        case.assertRegex(x, r"^-?[0-9]+$")
        case.assertGreater(abs(int(x)), 2 ** 53)
        return int(x)
    case.assertIsInstance(x, int)
    case.assertLessEqual(abs(x), 2 ** 53)
    return x


class Json(unittest.TestCase):
    def load(self, *args):
        doc = json.loads(output("--format", "json", *args))
        for key in ("equations", "linearity_basis", "facets", "rays"):
            doc[key] = [[as_int(self, x) for x in row] for row in doc[key]]
        return doc

    def check_description(self, doc):
        n = doc["ambient_dimension"]
        self.assertEqual(doc["linearity_dimension"], len(doc["linearity_basis"]))
        self.assertEqual(doc["dimension"], n - len(doc["equations"]))
        for rows in (doc["facets"], doc["rays"], doc["equations"], doc["linearity_basis"]):
            for row in rows:
                self.assertEqual(len(row), n)
        # incidences: exactly the rays on each facet, both ways round
        for i, f in enumerate(doc["facets"]):
            on = [j for j, r in enumerate(doc["rays"]) if dot(f, r) == 0]
            self.assertEqual(sorted(doc["rays_of_facets"][i]), on)
            self.assertTrue(all(dot(f, r) > 0 for j, r in enumerate(doc["rays"]) if j not in on))
            for line in doc["linearity_basis"]:
                self.assertEqual(dot(f, line), 0)
        for j in range(len(doc["rays"])):
            self.assertEqual(sorted(doc["facets_of_rays"][j]),
                             [i for i, rays in enumerate(doc["rays_of_facets"]) if j in rays])

    def test_a_polytope_with_edges(self):
        doc = self.load("cube.ine")
        self.check_description(doc)
        self.assertEqual((doc["input"], doc["pointed_spanning"]), ("hyperplanes", True))
        self.assertEqual((len(doc["facets"]), len(doc["rays"]), len(doc["edges"])), (6, 8, 12))
        self.assertIsNone(doc["dirichlet"])
        for (a, b), (f, g) in zip(doc["edges"], doc["edge_facets"]):
            for facet in (f, g):
                self.assertIn(a, doc["rays_of_facets"][facet])
                self.assertIn(b, doc["rays_of_facets"][facet])

    def test_linearity_space_and_equation(self):
        for name, mode in (("wedge-with-lines.t!k", "hyperplanes"),
                           ("half-plane-rays-r3.t!k", "rays")):
            with self.subTest(name):
                doc = self.load(name)
                self.check_description(doc)
                self.assertEqual(doc["input"], mode)
                self.assertGreater(doc["linearity_dimension"], 0)
                self.assertIsNone(doc["edges"])

    def test_dirichlet_energies_and_words(self):
        doc = self.load("--threads", "1", "dirichlet-o21-conjugated-r3.t!k")
        self.check_description(doc)
        self.assertEqual(doc["input"], "dirichlet")
        self.assertEqual(doc["dirichlet"]["words"], 120)
        energies = [as_int(self, e) for e in doc["dirichlet"]["energies"]]
        self.assertEqual(len(energies), len(doc["rays"]))
        self.assertEqual(sum(e > 0 for e in energies), 1)  # "1 rays have positive energy"

    def test_integers_past_2_to_the_53_are_strings(self):
        doc = self.load(os.path.join(DATA, "big-entries.ext"))
        self.check_description(doc)
        raw = json.loads(output("--format", "json", os.path.join(DATA, "big-entries.ext")))
        flat = [x for row in raw["rays"] + raw["facets"] for x in row]
        self.assertIn(2 ** 53, flat)
        self.assertIn(str(2 ** 53 + 1), flat)


class Progress(unittest.TestCase):
    COUNTS = r"[0-9]+ of [0-9]+ %s \([0-9]+%%\), [0-9.]+ s"

    def check_line(self, err, pattern):
        text = err.decode()
        self.assertNotIn("\n", text)
        self.assertTrue(text.startswith("\rpolycone-cli: ") and text.endswith("\r"), repr(text))
        self.assertRegex(text, pattern)
        # the last draw is blanked out, as wide as the widest line
        drawn = text.split("\r")[1:-1]
        self.assertEqual(drawn[-1].strip(), "")
        self.assertGreaterEqual(len(drawn[-1]), max(len(d.rstrip()) for d in drawn[:-1]))

    def test_forced_display_is_erased_and_leaves_the_output_alone(self):
        dirichlet = "dirichlet-o21-conjugated-r3.t!k"
        for name, extra, pattern in (
                ("cube.ine", [], self.COUNTS % "constraints"),
                (dirichlet, [], "about " + self.COUNTS % "words"),
                (dirichlet, ["--orbit"], r"[0-9]+% of the ball, [0-9.]+ s")):
            with self.subTest(name + " " + " ".join(extra)):
                args = ["--format", "cdd", "--threads", "1", *extra, name]
                quiet = run("--quiet", *args)
                shown = run("--progress", *args)
                self.assertEqual(quiet.stderr, b"")
                self.assertEqual(shown.stdout, quiet.stdout)
                err = shown.stderr
                if name == dirichlet:  # the status lines follow the erased display
                    err = err[:err.rindex(b"\r") + 1]
                self.check_line(err, pattern)

    def test_a_terminal_gets_the_display_unasked(self):
        master, slave = pty.openpty()
        r = subprocess.run([CLI, "--format", "cdd", "cube.ine"], stdout=subprocess.PIPE,
                           stderr=slave, cwd=EXAMPLES)
        os.close(slave)
        err = b""
        try:
            while True:
                chunk = os.read(master, 4096)
                if not chunk:
                    break
                err += chunk
        except OSError:  # the terminal is gone once read to the end
            pass
        os.close(master)
        self.assertEqual(r.returncode, 0)
        self.check_line(err, self.COUNTS % "constraints")

    def test_phases_share_the_line(self):
        shown = run("--progress", "--format", "cdd", "cube.ine")
        self.assertEqual(shown.returncode, 0)
        text = shown.stderr.decode()
        for phase in ("reading", "finishing", "writing"):
            self.assertRegex(text, r"\rpolycone-cli: %s, [0-9.]+ s" % phase)
        self.check_line(shown.stderr, self.COUNTS % "constraints")

    def test_progress_and_quiet_contradict(self):
        r = run("--progress", "--quiet", "cube.ine")
        self.assertEqual(r.returncode, 2)
        self.assertIn(b"--progress and --quiet contradict each other", r.stderr)


def man_page_options():
    """The options of the man page's SYNOPSIS, and of the tags of its OPTIONS
    (the line after each .TP), as two sets."""
    with open(MAN_PAGE, encoding="utf-8") as f:
        lines = f.read().replace("\\-", "-").split("\n")
    synopsis, tags = set(), set()
    section = None
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            section = line[3:].strip()
            continue
        options = set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", line))
        if section == "SYNOPSIS":
            synopsis |= options
        elif section == "OPTIONS" and i > 0 and lines[i - 1] == ".TP":
            tags |= options
    return synopsis, tags


class HelpAndCompletion(unittest.TestCase):
    def complete(self, *words):
        script = ('shopt -s extglob; source "$1"; shift; COMP_WORDS=("$@"); '
                  'COMP_CWORD=$(($# - 1)); _polycone_cli; printf "%s\\n" "${COMPREPLY[@]}"')
        r = subprocess.run(["bash", "-c", script, "bash", COMPLETION, "polycone-cli", *words],
                           stdout=subprocess.PIPE, check=True, cwd=EXAMPLES)
        return set(r.stdout.decode().split())

    def test_completion_help_and_program_agree(self):
        help_text = output("--help").decode()
        in_help = set(re.findall(r"(?<![\w-])(--?[a-z][a-z-]*)", help_text))
        completed = self.complete("-")
        self.assertEqual(completed, in_help)
        for option in completed - {"-h", "--help", "--version"}:
            r = run(option, "no-such-file.t!k")
            self.assertNotIn(b"unknown option", r.stderr, option)
        for option in ("-h", "--help", "--version"):
            self.assertEqual(run(option).returncode, 0, option)
        usage = run("--format", "none", "cube.ine").stderr.decode()
        formats = set(re.search(r"--format is one of ([a-z, ]+), not", usage).group(1).split(", "))
        self.assertEqual(self.complete("--format", ""), formats)
        self.assertEqual(self.complete("--format=j"), {"json"})
        self.assertIn("cube.ine", self.complete("cu"))
        # Escaped: a bare ! is history expansion in an interactive bash.
        self.assertEqual(self.complete("--input-format", "t"), {"t\\!k"})

    def test_man_page_lists_the_same_options(self):
        completed = self.complete("-")
        synopsis, tags = man_page_options()
        self.assertEqual(tags, completed)
        self.assertLessEqual(synopsis, completed)


if __name__ == "__main__":
    unittest.main()
