#!/usr/bin/env python3
"""Writes a cdd file as Normaliz input, the cone polycone-cli reads from it.

    bench/gen/to_normaliz.py FILE.ine|FILE.ext OUT.in

First column 0 in every row: the cone of the other columns. Otherwise the
homogenisation: the rows as they stand, plus x0 >= 0 for an H-representation.
Linearity rows become equations (H) or a subspace (V); rationals are cleared.
"""

import sys
from fractions import Fraction
from math import lcm


def read(path):
    kind, lin, rows = None, set(), []
    with open(path) as f:
        lines = iter(f)
        for line in lines:
            if line.startswith("*") or not line.strip():
                continue
            if "H-representation" in line:
                kind = "H"
            elif "V-representation" in line:
                kind = "V"
            elif line.startswith("linearity"):
                lin = {int(x) - 1 for x in line.split()[2:]}
            elif line.startswith("begin"):
                break
        m, n, _ = next(lines).split()
        toks = []
        while len(toks) < int(m) * int(n):
            toks += next(lines).split()
    for i in range(int(m)):
        q = [Fraction(t) for t in toks[i * int(n):(i + 1) * int(n)]]
        d = lcm(*(x.denominator for x in q))
        rows.append([int(x * d) for x in q])
    if kind is None:
        kind = "V" if path.endswith(".ext") else "H"
    return kind, lin, rows


def main():
    kind, lin, rows = read(sys.argv[1])
    cone = all(r[0] == 0 for r in rows)
    if cone:
        rows = [r[1:] for r in rows]
    n = len(rows[0])
    plain = [r for i, r in enumerate(rows) if i not in lin]
    linear = [r for i, r in enumerate(rows) if i in lin]
    if kind == "V":
        plain = [r for r in plain if any(r)]
    if kind == "H" and not cone:
        plain.append([1] + [0] * (n - 1))
    with open(sys.argv[2], "w") as f:
        f.write("amb_space %d\n" % n)
        if plain:
            f.write("%s %d\n" % ("inequalities" if kind == "H" else "cone", len(plain)))
            f.writelines(" ".join(map(str, r)) + "\n" for r in plain)
        if linear:
            f.write("%s %d\n" % ("equations" if kind == "H" else "subspace", len(linear)))
            f.writelines(" ".join(map(str, r)) + "\n" for r in linear)
        f.write("SupportHyperplanes\n")


if __name__ == "__main__":
    main()
