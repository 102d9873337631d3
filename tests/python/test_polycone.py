"""The polycone Python module: results, exact integers, errors, interrupts, and
the same cones as polycone-cli on the example documents.

Environment: PYTHONPATH holds the module; POLYCONE_CLI is polycone-cli (the
comparisons are skipped without it); POLYCONE_EXAMPLES the examples folder.
"""

import doctest
import json
import math
import os
import pathlib
import pickle
import random
import re
import signal
import shutil
import subprocess
import struct
import sys
import tempfile
import threading
import unittest
import zlib
from fractions import Fraction

import polycone

try:
    import numpy as NUMPY
except ImportError:  # numpy arrays are then not tried
    NUMPY = None

CLI = os.environ.get("POLYCONE_CLI")
EXAMPLES = os.environ["POLYCONE_EXAMPLES"]

CUBE = [(1, 1, 0, 0), (1, -1, 0, 0), (1, 0, 1, 0), (1, 0, -1, 0), (1, 0, 0, 1), (1, 0, 0, -1)]
CUBE_RAYS = {(1, a, b, c) for a in (-1, 1) for b in (-1, 1) for c in (-1, 1)}
# Integer reflections of O(3,1;Z) (examples/dirichlet-o31-reflections.t!k).
REFLECTIONS = [
    [[1, 0, 0, 0], [0, 0, 1, 0], [0, 1, 0, 0], [0, 0, 0, 1]],
    [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 0, 1], [0, 0, 1, 0]],
    [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, -1]],
    [[2, -1, -1, -1], [1, 0, -1, -1], [1, -1, 0, -1], [1, -1, -1, 0]],
]
LORENTZ = [[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]


def integers(text):
    return [int(x) for x in re.findall(r"-?\d+", text)]


def rows_of(numbers, n):
    return [tuple(numbers[i:i + n]) for i in range(0, len(numbers) - len(numbers) % n, n)]


def primitive(row):
    g = math.gcd(*row)
    return tuple(x // g for x in row) if g else tuple(row)


def compute_document(path):
    """The cone of a Polycone document, computed through the module."""
    with open(path, encoding="latin-1") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    code = int(lines[2])
    n = 3 if code >= 4 else 4
    mode = code % 4  # 0 Hyperplanes, 1 Dirichlet, 2 Rays
    if mode != 1:
        rows = rows_of(integers("\n".join(lines[3:])), n)
        return polycone.Cone(**{"inequalities" if mode == 0 else "rays": rows})
    sections, current = {}, None
    for line in lines[3:]:
        if re.fullmatch(r"#\d", line):
            current = int(line[1])
            sections[current] = ""
        elif current is not None:
            sections[current] += line + "\n"
    conj = integers(sections.get(4, ""))
    return polycone.dirichlet(
        form=rows_of(integers(sections[0]), n),
        point=integers(sections[1]),
        generators=[rows_of(m, n) for m in rows_of(integers(sections[3]), n * n)],
        word_length=int(sections[2]),
        conjugating=rows_of(conj, n) if conj else None,
        threads=2)


def cli(*args):
    return subprocess.run([CLI, *args], check=True, capture_output=True, text=True).stdout


def numbered_list(report, title):
    """The vectors of one numbered list of a report ("  1. {a, b, c}...")."""
    block = report.split(title, 1)[1].split("\n\n", 1)[0]
    return [tuple(integers(v)) for v in re.findall(r"^\s+\d+\. \{([^}]*)\}", block, re.M)]


class ConeTest(unittest.TestCase):
    def test_cube(self):
        c = polycone.Cone(inequalities=CUBE)
        self.assertEqual(c.facets, CUBE)
        self.assertEqual(set(c.rays), CUBE_RAYS)
        self.assertEqual((c.dimension, c.linearity_dimension, c.linearity), (4, 0, []))
        self.assertIsNone(c.words)
        # Every facet of the cube holds the 4 rays where its 1-form vanishes,
        # listed around the square; every edge joins two facets that are not
        # opposite.
        for form, rays in zip(c.facets, c.incidences):
            self.assertEqual(len(rays), 4)
            self.assertTrue(all(sum(a * b for a, b in zip(form, c.rays[r])) == 0 for r in rays))
            for r, s in zip(rays, rays[1:] + rays[:1]):
                self.assertEqual(sum(a != b for a, b in zip(c.rays[r], c.rays[s])), 1)
        self.assertEqual(len(c.edges), 12)
        for f, g in c.edges:
            self.assertLess(f, g)
            self.assertNotEqual(c.facets[f][1:], tuple(-x for x in c.facets[g][1:]))
        self.assertIn("number of edges: 12", c.report())
        self.assertNotIn("\r", c.report())

    def test_rays_mode_is_the_dual_description(self):
        c = polycone.Cone(rays=sorted(CUBE_RAYS))
        self.assertEqual(set(c.facets), set(CUBE))
        self.assertEqual(set(c.rays), CUBE_RAYS)
        self.assertEqual(len(c.edges), 12)
        self.assertEqual((c.dimension, c.linearity_dimension), (4, 0))
        # The engine computes the dual cone, a quadrant times a plane: the
        # dimensions are those of the quadrant of the rays.
        quadrant = polycone.Cone(rays=[(1, 0, 0, 0), (0, 1, 0, 0)])
        self.assertEqual((quadrant.dimension, quadrant.linearity_dimension), (2, 0))
        self.assertEqual(quadrant.linearity, [])
        line = polycone.Cone(rays=[(0, 0, 1, 2), (0, 0, -1, -2)])
        self.assertEqual((line.dimension, line.linearity_dimension, line.rays), (1, 1, []))
        self.assertEqual([abs(x) for x in line.linearity[0]], [0, 0, 1, 2])

    def test_linearity_space(self):
        # x0 >= 0, x1 >= 0: a quadrant times the plane of x2, x3.
        c = polycone.Cone(inequalities=[(1, 0, 0, 0), (0, 1, 0, 0)])
        self.assertEqual((c.dimension, c.linearity_dimension), (4, 2))
        self.assertEqual(len(c.linearity), 2)
        for row in c.linearity:
            self.assertEqual(row[:2], (0, 0))
        self.assertEqual(set(c.rays), {(1, 0, 0, 0), (0, 1, 0, 0)})
        self.assertEqual(c.edges, [])
        # A cone inside a hyperplane: x3 = 0 written as two opposite 1-forms.
        flat = polycone.Cone(inequalities=CUBE[:4] + [(0, 0, 0, 1), (0, 0, 0, -1)])
        self.assertEqual((flat.dimension, flat.linearity_dimension), (3, 0))

    def test_r3(self):
        square = [(1, 1, 0), (1, -1, 0), (1, 0, 1), (1, 0, -1)]
        c = polycone.Cone(inequalities=square)
        self.assertEqual(c.facets, square)
        self.assertEqual(set(c.rays), {(1, a, b) for a in (-1, 1) for b in (-1, 1)})
        self.assertEqual([len(r) for r in c.incidences], [2, 2, 2, 2])
        self.assertEqual((c.dimension, c.linearity_dimension, c.edges), (3, 0, []))
        half_plane = polycone.Cone(rays=[(1, 0, 0), (0, 1, 0), (0, -1, 0)])
        self.assertEqual((half_plane.dimension, half_plane.linearity_dimension), (2, 1))
        self.assertEqual([abs(x) for x in half_plane.linearity[0]], [0, 1, 0])

    def test_forty_digit_coefficients(self):
        p = 10**39 + 7   # both prime, so the rays below are primitive
        q = 10**40 + 207
        forms = [(q, s * p if k == 1 else 0, s * p if k == 2 else 0, s * p if k == 3 else 0)
                 for k in (1, 2, 3) for s in (1, -1)]
        c = polycone.Cone(inequalities=forms)
        self.assertEqual(c.facets, forms)
        self.assertEqual(set(c.rays), {(p, a * q, b * q, e * q)
                                       for a in (-1, 1) for b in (-1, 1) for e in (-1, 1)})
        self.assertTrue(all(type(x) is int for row in c.rays for x in row))
        # And back: those rays give the same facets, made primitive.
        dual = polycone.Cone(rays=c.rays)
        self.assertEqual(set(dual.facets), set(forms))

    def test_entries_past_two_to_the_53(self):
        # The polytope is placed for the picture in doubles, which cannot tell
        # 2^53 from 2^53 + 1; the exact lists must not depend on that.
        rays = [(1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (2**53, 2**53 + 1, 1, 1)]
        c = polycone.Cone(rays=rays)
        self.assertEqual(sorted(c.rays), sorted(rays))
        self.assertEqual((c.dimension, len(c.facets), len(c.edges)), (4, 4, 6))

    def test_cdd_file_with_forty_digits_as_polycone_cli(self):
        if not CLI:
            self.skipTest("no polycone-cli")
        path = os.path.join(EXAMPLES, "big-coefficients.ine")
        with open(path) as f:
            text = f.read()
        body = text.split("begin", 1)[1].split("end", 1)[0].split("\n", 2)[2]
        # cdd's homogenisation: the rows as they stand, and x0 >= 0.
        c = polycone.Cone(inequalities=rows_of(integers(body), 4) + [(1, 0, 0, 0)])
        out = cli("--format", "cdd", path)
        h, v = out.split("V-representation")
        expected_facets = rows_of(integers(h.split("integer", 1)[1]), 4)
        expected_rays = rows_of(integers(v.split("integer", 1)[1]), 4)
        self.assertEqual(sorted(map(primitive, c.facets)), sorted(expected_facets))
        self.assertEqual(sorted(c.rays), sorted(expected_rays))


class DocumentsAsPolyconeCliTest(unittest.TestCase):
    """The module and polycone-cli on the same documents: the same report, and
    facets, rays and linearity spaces equal to the lists they print."""

    DOCUMENTS = ["cube.t!k", "octahedron-rays.t!k", "wedge-with-lines.t!k", "square-cone-r3.t!k",
                 "half-plane-rays-r3.t!k", "dirichlet-o21-conjugated-r3.t!k",
                 "dirichlet-o31-reflections.t!k"]

    def setUp(self):
        if not CLI:
            self.skipTest("no polycone-cli")

    def test_documents(self):
        for name in self.DOCUMENTS:
            with self.subTest(document=name):
                path = os.path.join(EXAMPLES, name)
                c = compute_document(path)
                report = cli("--threads", "2", path)
                self.assertEqual(c.report() + "\n", report)
                self.assertEqual(c.facets, numbered_list(report, "2. NUMBERED LIST OF FACETS"))
                self.assertEqual(c.rays, numbered_list(report, "4. NUMBERED LIST OF RAYS"))
                self.assertIn("Dimension of the linearity space: %d\n" % c.linearity_dimension,
                              report)
                self.assertIn("linear span of the polyhedral cone: %d\n" % c.dimension, report)
                # The V-representation's linearity rows, as a cone (first column 0).
                v = cli("--format", "cdd", "--threads", "2", path).split("V-representation")[1]
                m = re.search(r"linearity (\d+)", v)
                rows = rows_of(integers(v.split("integer", 1)[1]), len(c.rays[0]) + 1
                               if c.rays else len(c.facets[0]) + 1)
                lines = [r[1:] for r in rows[:int(m.group(1))]] if m else []
                self.assertEqual(c.linearity, lines)

    def test_dirichlet_words(self):
        c = compute_document(os.path.join(EXAMPLES, "dirichlet-o21-conjugated-r3.t!k"))
        self.assertEqual(c.words, 120)
        self.assertIn("E  = 3", c.report())

    def test_orbit_gives_the_cone_of_the_words(self):
        for word_length, conjugating in ((3, None), (4, LORENTZ)):
            with self.subTest(word_length=word_length, conjugating=conjugating):
                args = dict(form=LORENTZ, point=[3, 1, 1, 1], generators=REFLECTIONS,
                            word_length=word_length, conjugating=conjugating, threads=2)
                words = polycone.dirichlet(**args)
                orbit = polycone.dirichlet(**args, orbit=True)
                self.assertEqual(orbit.words, words.words)
                self.assertEqual(set(orbit.facets), set(words.facets))
                self.assertEqual(set(orbit.rays), set(words.rays))
                self.assertIsNone(words.distinct_points)
                self.assertIsNone(words.distinct_elements)
                ball = orbit.distinct_elements if conjugating else orbit.distinct_points
                self.assertGreater(ball, 1)
                self.assertIsNone(orbit.distinct_points if conjugating else orbit.distinct_elements)

    def test_orbit_ball_as_polycone_cli(self):
        for name in ("dirichlet-o31-reflections.t!k", "dirichlet-o21-conjugated-r3.t!k"):
            with self.subTest(document=name):
                path = os.path.join(EXAMPLES, name)
                done = subprocess.run([CLI, "--orbit", "--threads", "2", "--format", "cdd", path],
                                      capture_output=True, text=True, check=True)
                kind, count = re.search(r"distinct (points|elements): (\d+)", done.stderr).groups()
                c = polycone.read(path, orbit=True, threads=2)
                self.assertEqual(getattr(c, "distinct_" + kind), int(count))
                self.assertEqual(c.text("cdd"), done.stdout)


def cdd(representation, rows, linearity=(), number="integer", tail=""):
    """The text of a cdd file."""
    head = "%s-representation\n" % representation
    if linearity:
        head += "linearity %d %s\n" % (len(linearity), " ".join(str(i) for i in linearity))
    columns = len(rows[0]) if rows else 5
    body = "".join(" ".join(str(x) for x in row) + "\n" for row in rows)
    return "%sbegin\n%d %d %s\n%send\n%s" % (head, len(rows), columns, number, body, tail)


def cli_on_text(text, suffix, *args):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "cone" + suffix)
        with open(path, "w") as f:
            f.write(text)
        return cli(*args, path)


SQUARE_POINTS = [(0, 0, 0), (2, 0, 0), (0, 2, 0), (2, 2, 0)]
# Every input form beside the cdd file polycone-cli reads for the same cone:
# (what, keyword arguments, representation, rows, linearity, number type).
INPUT_FORMS = [
    ("1-forms of R^4", dict(inequalities=CUBE), "H", [(0,) + f for f in CUBE], (), "integer"),
    ("1-forms and equations", dict(inequalities=CUBE[:4], equations=[(0, 0, 1, -1)]), "H",
     [(0,) + f for f in CUBE[:4]] + [(0, 0, 0, 1, -1)], (5,), "integer"),
    ("fractions, strings and numpy rows",
     dict(inequalities=[(Fraction(1, 2), "1/3", 0, 0), ("-3/4", 1, 0, 0), (1, 0, 0, 0),
                        NUMPY.array([0, 0, 1, 0]) if NUMPY else (0, 0, 1, 0)],
          equations=[(0, 0, 0, Fraction(-7, 3))]), "H",
     [(0, "1/2", "1/3", 0, 0), (0, "-3/4", 1, 0, 0), (0, 1, 0, 0, 0), (0, 0, 0, 1, 0),
      (0, 0, 0, 0, "-7/3")], (5,), "rational"),
    ("no 1-form: the whole space", dict(inequalities=[]), "H", [], (), "integer"),
    ("the whole R^3", dict(inequalities=[], ambient_dimension=3), "H", [(0, 0, 0, 0)], (),
     "integer"),
    ("rays and lines", dict(rays=[(1, 0, 0, 0), (1, 1, 0, 0)], lines=[(0, 0, 1, 1)]), "V",
     [(0, 1, 0, 0, 0), (0, 1, 1, 0, 0), (0, 0, 0, 1, 1)], (3,), "integer"),
    ("no ray: the cone {0}", dict(rays=[]), "V", [], (), "integer"),
    ("points of R^3", dict(points=SQUARE_POINTS + [(1, 1, "3/2")]), "V",
     [(1,) + p for p in SQUARE_POINTS] + [(1, 1, 1, "3/2")], (), "rational"),
    ("points, rays and lines of R^2",
     dict(points=[(0, 0), (Fraction(1, 2), 1)], rays=[(1, 0)], lines=[(0, 1)]), "V",
     [(1, 0, 0), (1, "1/2", 1), (0, 1, 0), (0, 0, 1)], (4,), "rational"),
    ("the origin as point: a cone", dict(points=[(0, 0, 0)], rays=[(1, 0, 0), (1, 1, 0)]), "V",
     [(1, 0, 0, 0), (0, 1, 0, 0), (0, 1, 1, 0)], (), "integer"),
]


class InputFormsAsPolyconeCliTest(unittest.TestCase):
    """Every input form gives what polycone-cli writes for the cdd file of the
    same cone, in every format."""

    def setUp(self):
        if not CLI:
            self.skipTest("no polycone-cli")

    def test_input_forms(self):
        for what, kwargs, representation, rows, linearity, number in INPUT_FORMS:
            text = cdd(representation, rows, linearity, number)
            if not rows:
                text = text.replace(" 5 ", " %d " % (kwargs.get("ambient_dimension", 4) + 1))
            c = polycone.Cone(**kwargs)
            suffix = ".ine" if representation == "H" else ".ext"
            for format in ("cdd", "json", "report"):
                with self.subTest(what=what, format=format):
                    self.assertEqual(c.text(format), cli_on_text(text, suffix, "--format", format))

    def test_written_files(self):
        # A polytope: every format, named or by the file's extension.
        c = polycone.Cone(points=SQUARE_POINTS + [(1, 1, 2)])
        text = cdd("V", [(1,) + p for p in SQUARE_POINTS] + [(1, 1, 1, 2)])
        with tempfile.TemporaryDirectory() as folder:
            for format in ("report", "cdd", "ine", "ext", "json", "off", "obj", "stl"):
                with self.subTest(format=format):
                    path = os.path.join(folder, "out." + format)
                    c.write(path)
                    with open(path, "rb") as f:
                        written = f.read()
                    expected = subprocess.run(
                        [CLI, "--format", format, "-"], input=text.encode(), check=True,
                        capture_output=True).stdout
                    self.assertEqual(written, expected)
                    self.assertEqual(os.listdir(folder).count("out." + format), 1)
            c.write(os.path.join(folder, "named.txt"), format="ine")
            with open(os.path.join(folder, "named.txt")) as f:
                self.assertEqual(f.read(), c.text("ine"))
        vertices, faces = c.to_mesh()
        self.assertEqual((len(vertices), len(faces)), (5, 5))
        self.assertIn((2.0, 2.0, 0.0), vertices)
        with self.assertRaisesRegex(ValueError, r"only the polytope of a pointed cone spanning R\^4"):
            polycone.Cone(rays=[(1, 0, 0), (0, 1, 0)]).text("stl")
        with self.assertRaisesRegex(ValueError, "no format 'png3'"):
            c.text("png3")


class ReadTest(unittest.TestCase):
    """polycone.read gives the cone polycone-cli computes for every example,
    document or cdd file, and its messages."""

    def setUp(self):
        if not CLI:
            self.skipTest("no polycone-cli")

    def test_examples(self):
        for name in sorted(os.listdir(EXAMPLES)):
            path = os.path.join(EXAMPLES, name)
            if not os.path.isfile(path):
                continue
            with self.subTest(file=name):
                c = polycone.read(path, threads=2)
                for format in ("cdd", "json"):
                    self.assertEqual(c.text(format), cli("--format", format, "--threads", "2", path))
                if name in ("cube.ine", "orthant-cone.ine", "cube.t!k"):
                    self.assertEqual(c.homogenised, name == "cube.ine")

    def test_format_by_content_and_failures(self):
        with tempfile.TemporaryDirectory() as folder:
            # An H-representation named .txt, a V-representation named .ine.
            for name, text in [("cube.txt", cdd("H", [(1,) + f[1:] for f in CUBE])),
                               ("square.ine", cdd("V", [(1, 0, 0), (1, 1, 0), (1, 0, 1), (1, 1, 1)]))]:
                path = os.path.join(folder, name)
                with open(path, "w") as f:
                    f.write(text)
                with self.subTest(file=name):
                    c = polycone.read(pathlib.Path(path))
                    self.assertTrue(c.homogenised)
                    self.assertEqual(c.text("ext"), cli("--format", "ext", path))
            cases = [("missing.ine", None, "missing.ine: No such file or directory"),
                     ("bad.ine", "begin\n1 4 integer\n1 x 0 0\nend\n", "bad.ine: line 3"),
                     ("notes.txt", "some text\n", "notes.txt: not a Polycone document"),
                     ("wide.ine", "begin\n1 6 integer\n1 0 0 0 0 1\nend\n", "6 columns")]
            for name, text, message in cases:
                path = os.path.join(folder, name)
                if text is not None:
                    with open(path, "w") as f:
                        f.write(text)
                with self.subTest(file=name):
                    with self.assertRaisesRegex(ValueError, re.escape(path) if text is None else message):
                        polycone.read(path)
                    if text is not None:
                        done = subprocess.run([CLI, path], capture_output=True, text=True)
                        self.assertIn(message, done.stderr)


def decode_png(data):
    """(width, height, rows of RGB or RGBA pixels) of an 8-bit, non-interlaced PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 6)
            step = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, rows, previous = zlib.decompress(idat), [], bytearray(width * step)
    for y in range(height):
        line = raw[y * (width * step + 1):(y + 1) * (width * step + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(len(row)):
            a = row[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(row[x * step:(x + 1) * step]) for x in range(width)])
        previous = row
    return width, height, rows


class PictureTest(unittest.TestCase):
    """picture() is the image of polycone-cli --png: the same size and the same
    pixels covered (the facets' colours are random in both)."""

    def setUp(self):
        if not CLI:
            self.skipTest("no polycone-cli")

    def test_as_polycone_cli(self):
        for name, size, cube in [("cube.t!k", 96, False), ("octahedron.ext", 80, True)]:
            with self.subTest(file=name, cube=cube):
                path = os.path.join(EXAMPLES, name)
                c = polycone.read(path)
                c.edge_rays  # the edges first, then the drawing
                with tempfile.TemporaryDirectory() as folder:
                    png = os.path.join(folder, "cone.png")
                    cli("--png", png, "--size", str(size), *(["--cube"] if cube else []), path)
                    with open(png, "rb") as f:
                        expected = decode_png(f.read())
                got = decode_png(c.picture(size, cube))
                self.assertEqual(got[:2], expected[:2])
                self.assertEqual([[p == (0, 0, 0) for p in row] for row in got[2]],
                                 [[p == (0, 0, 0) for p in row] for row in expected[2]])
                self.assertGreater(sum(p != (0, 0, 0) for row in got[2] for p in row), size)
        c = polycone.read(os.path.join(EXAMPLES, "cube.t!k"))
        self.assertEqual(c.picture(40, seed=3), c.picture(40, seed=3))
        self.assertEqual(c._repr_png_()[:4], b"\x89PNG")
        flat = polycone.Cone(rays=[(1, 0, 0, 0), (1, 1, 0, 0), (1, 0, 1, 0)])
        self.assertIsNone(flat._repr_png_())
        for cone, size, message in [(flat, 40, "only a pointed cone spanning R"),
                                    (c, 0, "size takes a whole number of pixels")]:
            with self.assertRaisesRegex(ValueError, message):
                cone.picture(size)


class VocabularyTest(unittest.TestCase):
    """The module's names are those of --format json, the older names its
    aliases."""

    NAMES = ["ambient_dimension", "dimension", "linearity_dimension", "equations",
             "linearity_basis", "facets", "rays", "rays_of_facets", "facets_of_rays",
             "edge_facets"]

    def setUp(self):
        if not CLI:
            self.skipTest("no polycone-cli")

    def test_names_of_json(self):
        def exact(x):
            if isinstance(x, list):
                return [tuple(map(exact, x)) if x and not isinstance(x[0], list) else
                        list(map(exact, x)) for x in [x]][0]
            return int(x) if isinstance(x, str) else x

        for name in ["cube.t!k", "wedge-with-lines.t!k", "half-plane-rays-r3.t!k",
                     "octahedron-rays.t!k", "dirichlet-o21-conjugated-r3.t!k"]:
            with self.subTest(document=name):
                path = os.path.join(EXAMPLES, name)
                c = compute_document(path)
                doc = json.loads(cli("--format", "json", "--threads", "2", path))
                for member in self.NAMES:
                    value = getattr(c, member)
                    expected = doc[member]
                    if member == "edge_facets" and expected is None:
                        expected = []
                    if isinstance(expected, list):
                        expected = [tuple(int(x) for x in row) if member in (
                            "equations", "linearity_basis", "facets", "rays", "edge_facets")
                            else [int(x) for x in row] for row in expected]
                    self.assertEqual(value, expected, member)
                self.assertEqual(c.edge_rays, [tuple(e) for e in doc["edges"] or []])
                self.assertEqual(c.is_pointed, doc["linearity_dimension"] == 0)
                # The older names.
                self.assertEqual(c.linearity, c.linearity_basis)
                self.assertEqual(c.incidences, c.rays_of_facets)
                self.assertEqual(c.edges, c.edge_facets)
                if doc["dirichlet"]:
                    self.assertEqual(c.words, doc["dirichlet"]["words"])


class EqualityAndPicklingTest(unittest.TestCase):
    SAME = [
        ("reordered and scaled 1-forms", dict(inequalities=CUBE),
         dict(inequalities=[tuple(3 * x for x in f) for f in reversed(CUBE)])),
        ("the other description", dict(inequalities=CUBE), dict(rays=sorted(CUBE_RAYS))),
        ("facets modulo other equations",
         dict(inequalities=[(1, 1, 0, 0), (1, -1, 0, 0), (0, 0, 1, 0)], equations=[(0, 0, 1, 1)]),
         dict(inequalities=[(1, 1, 5, 5), (2, -2, 7, 7), (0, 0, 0, -1)],
              equations=[(0, 0, -2, -2)])),
        ("a polygon from fractions", dict(points=[(0, 0), (1, 0), (0, 1)]),
         dict(points=[("1/2", "1/2"), (0, 1), (0, 0), (1, 0), (Fraction(1, 3), 0)])),
    ]
    DIFFERENT = [
        ("another cube", dict(inequalities=CUBE), dict(inequalities=CUBE[:5] + [(2, 0, 0, -1)])),
        ("R^3 and R^4", dict(inequalities=[]), dict(inequalities=[], ambient_dimension=3)),
        ("a polygon and the cone over it", dict(points=[(0, 0), (1, 0), (0, 1)]),
         dict(rays=[(1, 0, 0), (1, 1, 0), (1, 0, 1)])),
    ]

    def test_equal_cones(self):
        for what, a, b in self.SAME:
            with self.subTest(what=what):
                x, y = polycone.Cone(**a), polycone.Cone(**b)
                self.assertEqual(x, y)
                self.assertEqual(hash(x), hash(y))
                self.assertEqual(len({x, y}), 1)
        for what, a, b in self.DIFFERENT:
            with self.subTest(what=what):
                self.assertNotEqual(polycone.Cone(**a), polycone.Cone(**b))
        self.assertNotEqual(polycone.Cone(inequalities=CUBE), CUBE)

    def test_pickling(self):
        dirichlet = compute_document(os.path.join(EXAMPLES, "dirichlet-o21-conjugated-r3.t!k"))
        cones = [polycone.Cone(**a) for _, a, _ in self.SAME + self.DIFFERENT] + [dirichlet]
        for c in cones:
            with self.subTest(cone=repr(c)):
                for protocol in (2, pickle.HIGHEST_PROTOCOL):
                    back = pickle.loads(pickle.dumps(c, protocol))
                    self.assertIs(type(back), polycone.Cone)
                    self.assertEqual(back, c)
                    self.assertEqual(back.homogenised, c.homogenised)
                    self.assertEqual(set(back.rays), set(c.rays))
        back = pickle.loads(pickle.dumps(dirichlet))
        self.assertEqual(back.words, dirichlet.words)
        self.assertIn("E  = 3", back.report())


class EntriesTest(unittest.TestCase):
    """Every kind of number gives the same cone; a row's denominators are cleared."""

    def test_entry_kinds(self):
        expected = polycone.Cone(rays=[(2, 1, 0, 0), (0, 0, 3, 1), (1, 0, 0, 0)])
        forms = [
            ("ints", [(2, 1, 0, 0), (0, 0, 3, 1), (1, 0, 0, 0)]),
            ("Fractions", [(1, Fraction(1, 2), 0, 0), (0, 0, 1, Fraction(1, 3)), (Fraction(5, 7), 0, 0, 0)]),
            ("strings", [("1", "1/2", "0", "0"), (" 0", "+0", "-3", "-1 "), ("5/7", 0, 0, 0)]),
            ("bools", [(2, True, False, 0), (0, 0, 3, 1), (True, 0, 0, 0)]),
        ]
        if NUMPY:
            forms.append(("numpy", NUMPY.array([[2, 1, 0, 0], [0, 0, 3, 1], [1, 0, 0, 0]],
                                               dtype=NUMPY.int64)))
            forms.append(("numpy unsigned", NUMPY.array([[2, 1, 0, 0], [0, 0, 3, 1], [1, 0, 0, 0]],
                                                        dtype=NUMPY.uint8)))
        for what, rays in forms:
            with self.subTest(what=what):
                c = polycone.Cone(rays=rays)
                if what == "strings":
                    # (0, 0, -3, -1): the opposite ray, so another cone.
                    self.assertEqual(set(c.rays), {(2, 1, 0, 0), (0, 0, -3, -1), (5, 0, 0, 0)})
                else:
                    self.assertEqual(c, expected)
        if NUMPY:
            for array in (NUMPY.array([[1.0, 0, 0]]), NUMPY.array([[1, 0, 0]], dtype=NUMPY.float32)):
                with self.assertRaisesRegex(TypeError, "is a float"):
                    polycone.Cone(rays=array)
            self.assertEqual(polycone.Cone(rays=NUMPY.zeros((0, 3), dtype=int)).ambient_dimension, 3)


# (what, points, rays, lines, objective, maximize)
PROGRAMS = [
    ("a vertex of the cube", CUBE_POINTS := [(x, y, z) for x in (-1, 1) for y in (-1, 1)
                                             for z in (-1, 1)], [], [], (0, 1, "1/2", 1), True),
    ("the opposite vertex", CUBE_POINTS, [], [], (3, 1, "1/2", 1), False),
    ("a rational vertex", [(0, 0, 0), ("3/2", 0, 0), (0, "3/2", 0), (0, 0, 1)], [], [],
     ("1/3", 1, 0, 1), True),
    ("along a ray", [(0, 0), (1, 0)], [(1, 1)], [], (0, 0, 1), True),
    ("bounded along a ray", [(0, 0), (1, 0)], [(1, 1)], [], (0, -1, 1), True),
    ("along a line", [(0, 0, 0)], [(1, 0, 0)], [(0, 1, 1)], (0, 0, 1, 0), False),
    ("constant on the line", [(1, 2)], [], [(1, -1)], (5, 1, 1), False),
    ("without the constant", [(1, 2), (3, 1)], [], [], (1, 1), True),
]


class LinearProgramTest(unittest.TestCase):
    """maximize and minimize against scdd_gmp's LP, on the H-representation
    polycone-cli writes for the same polyhedron."""

    def setUp(self):
        if not CLI or not shutil.which("scdd_gmp"):
            self.skipTest("no polycone-cli or scdd_gmp")

    def scdd(self, ine, objective, maximize):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "lp.ine")
            with open(path, "w") as f:
                f.write(ine.replace("integer", "rational") + ("maximize\n" if maximize else "minimize\n") +
                        " ".join(str(x) for x in objective) + "\n")
            subprocess.run(["scdd_gmp", path], check=True, capture_output=True, cwd=folder)
            with open(os.path.join(folder, "lp.lps")) as f:
                out = f.read()
        if "optimal solutions found" in out:
            return "optimal", Fraction(re.search(r"optimal_value :\s*(\S+)", out).group(1))
        if "dual inconsistent" in out:
            return "unbounded", None
        if "inconsistent" in out:
            return "infeasible", None
        self.fail(out)

    def test_programs(self):
        for what, points, rays, lines, objective, maximize in PROGRAMS:
            with self.subTest(what=what):
                c = polycone.Cone(points=points, rays=rays, lines=lines)
                solution = (c.maximize if maximize else c.minimize)(objective)
                full = objective if len(objective) == len(points[0]) + 1 else (0,) + tuple(objective)
                status, value = self.scdd(c.text("ine"), full, maximize)
                self.assertEqual((solution.status, solution.value), (status, value))
                b, a = Fraction(full[0]), [Fraction(x) for x in full[1:]]
                if status == "optimal":
                    # The vertex lies in the polyhedron and attains the value.
                    self.assertEqual(b + sum(x * y for x, y in zip(a, solution.vertex)), value)
                    for f in c.facets:
                        self.assertGreaterEqual(f[0] + sum(x * y for x, y in zip(f[1:], solution.vertex)), 0)
                    self.assertIsNone(solution.ray)
                if status == "unbounded":
                    # The objective grows along the ray, which lies in the cone.
                    growth = sum(x * y for x, y in zip(a, solution.ray))
                    self.assertGreater(growth if maximize else -growth, 0)
                    self.assertTrue(all(sum(x * y for x, y in zip(f[1:], solution.ray)) >= 0
                                        for f in c.facets))

    def test_an_empty_polyhedron(self):
        ine = cdd("H", [(-1, 1, 0), (0, -1, 0), (1, 0, 1), (1, 0, -1)])
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "empty.ine")
            with open(path, "w") as f:
                f.write(ine)
            c = polycone.read(path)
        self.assertEqual(self.scdd(ine, (0, 1, 1), True), ("infeasible", None))
        self.assertEqual(c.maximize((0, 1, 1)), polycone.Optimum("infeasible", None, None, None))

    def test_cones_and_empty_sets(self):
        quadrant = polycone.Cone(rays=[(1, 0, 0, 0), (0, 1, 0, 0)])
        self.assertEqual(quadrant.maximize((5, -1, -1, 0, 0)),
                         polycone.Optimum("optimal", 5, (0, 0, 0, 0), None))
        self.assertEqual(quadrant.maximize((1, 0, 0, 0)).ray, (1, 0, 0, 0))
        with self.assertRaisesRegex(ValueError, "objective has 2 entries"):
            quadrant.maximize((1, 2))
        with self.assertRaisesRegex(TypeError, "float"):
            quadrant.maximize((1, 2, 3, 0.5))


class DoctestTest(unittest.TestCase):
    """The examples of the docstrings run as written."""

    def test_docstrings(self):
        objects = [("polycone", polycone), ("dirichlet", polycone.dirichlet),
                   ("Optimum", polycone.Optimum)]
        for name in dir(polycone.Cone):
            if not name.startswith("__") or name == "__init__":
                objects.append(("Cone." + name, getattr(polycone.Cone, name)))
        objects.append(("Cone", polycone.Cone))
        parser, examples = doctest.DocTestParser(), 0
        for name, obj in objects:
            text = getattr(obj, "__doc__", None) or ""
            test = parser.get_doctest(text, dict(vars(polycone)), name, None, 0)
            runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
            output = []
            runner.run(test, out=output.append)
            with self.subTest(docstring=name):
                self.assertEqual(runner.failures, 0, "".join(output))
            examples += runner.tries
        self.assertGreater(examples, 10)


class ErrorTest(unittest.TestCase):
    def test_bad_cones(self):
        cases = [
            ({}, TypeError, "either inequalities= .* or rays="),
            ({"inequalities": CUBE, "rays": CUBE}, TypeError, "either"),
            ({"equations": CUBE, "points": [(0, 0, 0)]}, TypeError, "either"),
            ({"inequalities": [], "ambient_dimension": 5}, ValueError, "4 .* or 3 .*, not 5"),
            ({"rays": [(1, 0, 0)], "ambient_dimension": 4}, ValueError, "row 1 has 3 entries, not 4"),
            ({"points": [(1, 2, 3, 4)]}, ValueError, r"5 columns: a polyhedron of R\^4"),
            ({"points": [(1, 2)], "ambient_dimension": 4}, ValueError, r"the points make a cone of R\^3"),
            ({"points": []}, ValueError, "no point to tell the dimension"),
            ({"inequalities": [(1, 2, 3, 4, 5)]}, ValueError, "row 1 has 5 entries"),
            ({"rays": [(1, 0, 0, 0), (1, 0, 0)]}, ValueError, "row 2 has 3 entries, not 4"),
            ({"inequalities": [(1, 0, 0, 0.5)]}, TypeError, "entry 4: 0.5 is a float, .* exactly"),
            ({"rays": [(1, 0, 0, 0)], "lines": [(0, 1, 0, 1e30)]}, TypeError, "lines: row 1, .*float"),
            ({"points": [(0, 0, Fraction(1, 3)), (0, 1, 0.25)]}, TypeError, "points: row 2, entry 3"),
            ({"inequalities": [(1, 0, 0, "1/0")]}, ValueError, "denominator 0"),
            ({"inequalities": [(1, 0, 0, "1.5")]}, ValueError, "'1.5' is no integer or fraction"),
            ({"inequalities": [(1, 0, 0, None)]}, TypeError, "None is not a number"),
            ({"inequalities": ["1234"]}, TypeError, "not a string"),
            ({"inequalities": 5}, TypeError, "not iterable"),
        ]
        for kwargs, error, text in cases:
            with self.subTest(kwargs=kwargs):
                with self.assertRaisesRegex(error, text):
                    polycone.Cone(**kwargs)

    def test_bad_dirichlet_data(self):
        good = dict(form=LORENTZ, point=[3, 1, 1, 1], generators=REFLECTIONS, word_length=2)
        cases = [
            (dict(generators=[]), "At least one generating matrix must be passed"),
            (dict(generators=[LORENTZ[:3]]), "generating matrix 1 has 3 rows, not 4"),
            (dict(word_length=0), "The word length must be at least 1"),
            (dict(word_length=11), "Word length too big"),
            (dict(word_length=2**40), "Word length too big"),
            (dict(word_length=-2**70), "The word length must be at least 1"),
            (dict(form=[[1, 0], [0, 1]]), "Could not read quadratic form"),
            (dict(point=[1, 2]), "Wrong data for base point"),
            (dict(conjugating=[[1, 1, 0, 0], [1, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]),
             "Given matrix is singular"),
            (dict(conjugating=[[1, 0, 0]]), "Could not read external conjugating matrix"),
            (dict(threads=0), "threads takes a whole number from 1 to 64"),
            (dict(threads=2**40), "threads takes a whole number from 1 to 64, not 1099511627776"),
        ]
        for change, text in cases:
            with self.subTest(change=change):
                with self.assertRaisesRegex(ValueError, text):
                    polycone.dirichlet(**{**good, **change})
        self.assertGreater(len(polycone.dirichlet(**good).facets), 0)


class MemoryTest(unittest.TestCase):
    """Running out of address space inside GMP raises MemoryError, in an
    interpreter of its own that a failure would end."""

    SCRIPT = """
import resource, polycone
def size():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[0]) * resource.getpagesize()
big = 10**2000000 + 1  # two million digits
rows = [(big, 1, 0, 0), (big, -1, 0, 0), (big, 0, 1, 0), (big, 0, -1, 0),
        (big, 0, 0, 1), (big, 0, 0, -1), (1, 0, 0, 0)]
limit = size() + 48 * 2**20
resource.setrlimit(resource.RLIMIT_AS, (limit, resource.RLIM_INFINITY))
try:
    polycone.Cone(inequalities=rows)
    print("computed")
except MemoryError:
    print("MemoryError")
resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
print(len(polycone.Cone(inequalities=[(1, 1, 0, 0), (1, -1, 0, 0), (1, 0, 1, 0), (1, 0, -1, 0),
                                      (1, 0, 0, 1), (1, 0, 0, -1)]).rays))
"""

    def test_memory_error(self):
        for run in range(2):
            with self.subTest(run=run):
                done = subprocess.run([sys.executable, "-c", self.SCRIPT], capture_output=True,
                                      text=True, timeout=300)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout.split(), ["MemoryError", "8"])


class InterruptTest(unittest.TestCase):
    """Ctrl-C in the interpreter: SIGINT sent to the process while the
    module computes ends the computation with KeyboardInterrupt."""

    def interrupt(self, compute):
        # Python's own handler, raising once: a signal that arrives after the
        # computation has ended must not interrupt the test itself.
        armed = threading.Event()

        def on_sigint(signum, frame):
            if armed.is_set():
                armed.clear()
                raise KeyboardInterrupt

        done = threading.Event()

        def send():
            # Runs only while the computation has let go of the GIL.
            while not done.wait(0.1):
                os.kill(os.getpid(), signal.SIGINT)

        previous = signal.signal(signal.SIGINT, on_sigint)
        sender = threading.Thread(target=send)
        sender.start()
        try:
            with self.assertRaises(KeyboardInterrupt):
                armed.set()
                compute()
        finally:
            armed.clear()
            done.set()
            sender.join()
            signal.signal(signal.SIGINT, previous)
        # The interpreter goes on as before.
        self.assertEqual(set(polycone.Cone(inequalities=CUBE).rays), CUBE_RAYS)

    def test_dirichlet(self):
        # 6 + 6^2 + ... + 6^10 words: hours, unless the stop works.
        gens = REFLECTIONS + [[[1, 0, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1], [0, 1, 0, 0]],
                              [[1, 0, 0, 0], [0, -1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]]
        self.interrupt(lambda: polycone.dirichlet(
            LORENTZ, [10**12 + 3, 3 * 10**11 + 7, 2 * 10**11 + 3, 10**11 + 1], gens, 10,
            threads=2))

    def test_engine(self):
        # Rays on a sphere of radius 10^30: a polytope with about as many
        # vertices, computed for a long while.
        rng = random.Random(7)
        rays = []
        for _ in range(60000):
            v = [rng.gauss(0, 1) for _ in range(3)]
            norm = math.sqrt(sum(x * x for x in v))
            rays.append((1,) + tuple(int(x / norm * 10**15) * 10**15 for x in v))
        self.interrupt(lambda: polycone.Cone(rays=rays))


if __name__ == "__main__":
    unittest.main()
