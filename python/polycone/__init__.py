"""Exact double description of polyhedral cones in R^4 and R^3.

>>> import polycone
>>> square = polycone.Cone(points=[(0, 0), (1, 0), (0, 1), (1, 1)])
>>> square.homogenised, square.dimension, len(square.facets)
(True, 3, 4)
>>> square.maximize((0, 1, 1))
Optimum(status='optimal', value=Fraction(2, 1), vertex=(Fraction(1, 1), Fraction(1, 1)), ray=None)

The names of the results are those of ``polycone-cli --format json``; the
older names ``linearity``, ``incidences`` and ``edges`` are kept as aliases
(README.md, "Python").
"""

import os
import tempfile
from fractions import Fraction
from typing import NamedTuple, Optional, Tuple

from ._polycone import Cone, __version__, dirichlet, read

__all__ = ["Cone", "Optimum", "dirichlet", "read", "__version__"]

# Pickles and reprs name the package, not its compiled part.
Cone.__module__ = __name__


class Optimum(NamedTuple):
    """The solution of a linear program over a cone or a polyhedron.

    status is "optimal", "unbounded" or "infeasible"; value and vertex are
    exact (Fractions) when optimal; ray is a direction in which the objective
    grows without bound (an extreme ray or a line) when unbounded.
    """

    status: str
    value: Optional[Fraction]
    vertex: Optional[Tuple[Fraction, ...]]
    ray: Optional[Tuple[int, ...]]


def _maximize(self, objective):
    """The maximum of b + a·x, objective = (b, a1, ...) or (a1, ...), as cdd's LP.

    Over the polyhedron of a homogenised cone (points=) x is a point of the
    polyhedron; over any other cone x is a vector of the cone, whose apex is
    the vertex of an optimum. Entries as those of a row of Cone().

    >>> cube = Cone(points=[(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)])
    >>> cube.maximize((0, 1, '1/2', 1))
    Optimum(status='optimal', value=Fraction(5, 2), vertex=(Fraction(1, 1), Fraction(1, 1), Fraction(1, 1)), ray=None)
    >>> Cone(rays=[(1, 0, 0, 0), (0, 1, 0, 0)]).maximize((1, 0, 0, 0)).status
    'unbounded'
    """
    return Optimum(*self._optimize(objective, True))


def _minimize(self, objective):
    """The minimum of b + a·x, as maximize.

    >>> Cone(points=[(1, 1), (2, 3)], rays=[(1, 0)]).minimize((1, 1))
    Optimum(status='optimal', value=Fraction(2, 1), vertex=(Fraction(1, 1), Fraction(1, 1)), ray=None)
    """
    return Optimum(*self._optimize(objective, False))


# polycone-cli's formats by a file's extension; report for any other name.
_FORMATS_BY_EXTENSION = {".cdd": "cdd", ".ine": "ine", ".ext": "ext", ".json": "json",
                         ".off": "off", ".obj": "obj", ".stl": "stl"}


def _write(self, path, format=None):
    """Writes the cone to path in one of polycone-cli's formats.

    format: report, cdd, ine, ext, json, off, obj or stl; by default the one
    of the file's extension (.cdd, .ine, ...), report for any other. The file
    is written whole or not at all, through a temporary file beside it.
    """
    if format is None:
        format = _FORMATS_BY_EXTENSION.get(os.path.splitext(os.fspath(path))[1].lower(), "report")
    target = os.path.realpath(os.fspath(path))
    fd, temporary = tempfile.mkstemp(dir=os.path.dirname(target),
                                     prefix=os.path.basename(target) + ".")
    os.close(fd)
    try:
        self._write_into(temporary, format)
        if os.path.exists(target):
            os.chmod(temporary, os.stat(target).st_mode & 0o7777)
        else:
            umask = os.umask(0)
            os.umask(umask)
            os.chmod(temporary, 0o666 & ~umask)
        os.replace(temporary, target)
    except BaseException:
        os.unlink(temporary)
        raise


def _to_mesh(self):
    """The polytope of a pointed cone spanning R^4 as (vertices, faces).

    vertices are (x, y, z) floats, approximations of the exact coordinates
    --format off writes; faces are tuples of vertex indices, one a facet,
    counter-clockwise seen from outside.

    >>> vertices, faces = Cone(points=[(0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1)]).to_mesh()
    >>> len(vertices), sorted(len(f) for f in faces)
    (4, [3, 3, 3, 3])
    """
    words = self.text("off").split()
    nv, nf = int(words[1]), int(words[2])
    at = 4
    vertices = []
    for _ in range(nv):
        vertices.append(tuple(float(x) for x in words[at:at + 3]))
        at += 3
    faces = []
    for _ in range(nf):
        k = int(words[at])
        faces.append(tuple(int(x) for x in words[at + 1:at + 1 + k]))
        at += 1 + k
    return vertices, faces


def _alias(name, new):
    def get(self):
        return getattr(self, new)
    return property(get, doc="The older name of %s; kept for the callers of earlier versions." % new)


Cone.maximize = _maximize
Cone.minimize = _minimize
Cone.write = _write
Cone.to_mesh = _to_mesh
Cone.linearity = _alias("linearity", "linearity_basis")
Cone.incidences = _alias("incidences", "rays_of_facets")
# Facet pairs, as before; --format json's "edges" are ray pairs (edge_rays).
Cone.edges = _alias("edges", "edge_facets")


def _repr_png_(self):
    """The picture a notebook shows: that of a pointed cone spanning R^4."""
    if self.ambient_dimension == 4 and self.is_pointed and self.dimension == 4:
        return self.picture()
    return None


Cone._repr_png_ = _repr_png_
