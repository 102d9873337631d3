#!/usr/bin/env python3
"""Benchmark inputs as cdd files, the same bytes on every run (fixed seeds).

    bench/gen/families.py OUTDIR [N ...]      (default N: 1000 10000 100000)

Writes OUTDIR/<family>-<N>.ine or .ext for every family below, or only for
those named in BENCH_FAMILIES (space-separated, as bench/run.sh takes it):

  typical    1-forms Q(q0 - w q0) of a Dirichlet domain: Q = diag(-1,1,1,1), a
             base point q0 with 11-12-digit coordinates, w the words of length
             up to 12 in four integer reflections of O(3,1;Z), in order of
             length; most are redundant, many repeat (cone of R^4, .ine)
  sphere6    points near the sphere of radius 10^6 in R^3, general position (.ext)
  sphere30   the same at radius 10^30 (.ext)
  cube       all lattice points of a cube [-k,k]^3, shuffled, topped up to N
             rows with duplicates (.ext)
  ball       all lattice points of a ball, likewise (.ext)
  halfspace  half-spaces b + a.x >= 0 tangent to spheres of radius 1..4 around
             the origin: most are redundant (.ine)
  cubejunk   the cube [-1,1]^3 hidden among supporting planes through its
             vertices, positive multiples of its facets, zero rows and rows
             scaled by 40-digit integers (.ine)

Only the standard library is used.
"""

import math
import os
import random
import sys

Q = (-1, 1, 1, 1)

# Integer reflections generating a discrete subgroup of O(3,1;Z): the swaps of
# x1,x2 and x2,x3, the sign of x3, and the reflection in the root (1,1,1,1).
REFLECTIONS = [
    ((1, 0, 0, 0), (0, 0, 1, 0), (0, 1, 0, 0), (0, 0, 0, 1)),
    ((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 0, 1), (0, 0, 1, 0)),
    ((1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 1, 0), (0, 0, 0, -1)),
    ((2, -1, -1, -1), (1, 0, -1, -1), (1, -1, 0, -1), (1, -1, -1, 0)),
]


def apply(m, v):
    return tuple(sum(m[i][k] * v[k] for k in range(4)) for i in range(4))


def write_cdd(path, kind, rows, comment):
    cols = len(rows[0])
    with open(path, "w") as f:
        f.write("* %s\n" % comment)
        f.write("%s-representation\nbegin\n %d %d integer\n" % (kind, len(rows), cols))
        for r in rows:
            f.write(" " + " ".join(str(x) for x in r) + "\n")
        f.write("end\n")


def typical(n, rng):
    # A base point inside the light cone, coordinates of 11-12 digits.
    while True:
        x = [rng.randrange(10**10, 4 * 10**11) * rng.choice((-1, 1)) for _ in range(3)]
        t = math.isqrt(sum(c * c for c in x)) + rng.randrange(10**10, 10**11)
        if t < 10**12:
            break
    q0 = (t, x[0], x[1], x[2])
    rows = []
    # Words in order of length, no letter twice in a row (each is an involution).
    level = [((), q0)]
    for _ in range(12):
        nxt = []
        for word, p in level:
            for g, m in enumerate(REFLECTIONS):
                if word and word[-1] == g:
                    continue
                wp = apply(m, p)
                rows.append(tuple(Q[i] * (q0[i] - wp[i]) for i in range(4)))
                if len(rows) == n:
                    return [(0,) + r for r in rows]
                nxt.append((word + (g,), wp))
        level = nxt
    return [(0,) + r for r in rows]


def sphere(n, rng, radius):
    rows = []
    for _ in range(n):
        while True:
            v = [rng.gauss(0.0, 1.0) for _ in range(3)]
            s = math.sqrt(sum(c * c for c in v))
            if s > 1e-9:
                break
        # Exact integers near the sphere: a 15-digit approximation scaled up,
        # the digits below it random.
        unit = [round(c / s * 10**15) for c in v]
        low = max(radius // 10**15, 3)
        rows.append((1,) + tuple(u * radius // 10**15 + rng.randrange(-low, low + 1) for u in unit))
    return rows


def top_up(points, n, rng):
    rng.shuffle(points)
    rows = list(points[:n])
    while len(rows) < n:
        rows.insert(rng.randrange(len(rows) + 1), rng.choice(points))
    return [(1,) + p for p in rows]


def cube(n, rng):
    k = 1
    while (2 * (k + 1) + 1) ** 3 <= n:
        k += 1
    pts = [(a, b, c) for a in range(-k, k + 1) for b in range(-k, k + 1) for c in range(-k, k + 1)]
    return top_up(pts, n, rng)


def ball(n, rng):
    def count(r):
        return sum(1 for a in range(-r, r + 1) for b in range(-r, r + 1) for c in range(-r, r + 1)
                   if a * a + b * b + c * c <= r * r)
    r = 1
    while count(r + 1) <= n:
        r += 1
    pts = [(a, b, c) for a in range(-r, r + 1) for b in range(-r, r + 1) for c in range(-r, r + 1)
           if a * a + b * b + c * c <= r * r]
    return top_up(pts, n, rng)


def halfspace(n, rng):
    rows = []
    for _ in range(n):
        a = (0, 0, 0)
        while a == (0, 0, 0):
            a = tuple(rng.randrange(-1000, 1001) for _ in range(3))
        norm = math.isqrt(sum(c * c for c in a)) + 1
        # Distance from the origin between 1 and 4, most far out.
        dist = 1 + 3 * rng.random() ** 0.25
        rows.append((math.ceil(norm * dist * 1000),) + tuple(-1000 * c for c in a))
    return rows


def cubejunk(n, rng):
    facets = [(1,) + tuple(s if i == j else 0 for j in range(3)) for i in range(3) for s in (1, -1)]
    big = lambda: rng.randrange(10**39, 10**40)
    rows = list(facets)
    while len(rows) < n:
        kind = rng.random()
        if kind < 0.6:
            # A plane through a vertex v with its normal inside the vertex's
            # normal cone: a.(v - x) >= 0.
            v = tuple(rng.choice((-1, 1)) for _ in range(3))
            a = tuple(rng.randrange(1, 50) * v[i] for i in range(3))
            row = (sum(a[i] * v[i] for i in range(3)),) + tuple(-c for c in a)
        elif kind < 0.8:
            k = rng.randrange(2, 1000)
            row = tuple(k * c for c in rng.choice(facets))
        elif kind < 0.85:
            row = (0, 0, 0, 0)
        else:
            f = big()
            row = tuple(f * c for c in rng.choice(facets + rows[6:] if len(rows) > 6 else facets))
        rows.insert(rng.randrange(len(rows) + 1), row)
    return rows


FAMILIES = [
    ("typical", "ine", "H", typical),
    ("sphere6", "ext", "V", lambda n, rng: sphere(n, rng, 10**6)),
    ("sphere30", "ext", "V", lambda n, rng: sphere(n, rng, 10**30)),
    ("cube", "ext", "V", cube),
    ("ball", "ext", "V", ball),
    ("halfspace", "ine", "H", halfspace),
    ("cubejunk", "ine", "H", cubejunk),
]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    sizes = [int(a) for a in sys.argv[2:]] or [1000, 10000, 100000]
    os.makedirs(out, exist_ok=True)
    wanted = os.environ.get("BENCH_FAMILIES", "").split()
    for name, ext, kind, make in FAMILIES:
        if wanted and name not in wanted:
            continue
        for n in sizes:
            path = os.path.join(out, "%s-%d.%s" % (name, n, ext))
            if os.path.exists(path):
                continue
            rng = random.Random("%s-%d" % (name, n))
            rows = make(n, rng)
            write_cdd(path, kind, rows, "%s, %d rows (bench/gen/families.py)" % (name, n))
            print(path)


if __name__ == "__main__":
    main()
