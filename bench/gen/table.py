#!/usr/bin/env python3
"""Prints bench/run.sh's results as a Markdown table.

    bench/gen/table.py RESULTS.tsv [--last]

One row per input: the median wall time and peak memory of each tool, and
polycone's time divided by the fastest peer's (below 1: polycone is faster).
--last prints only the row of the last input, without the header.
"""

import csv
import sys

TOOLS = ["polycone", "cdd", "lrs", "normaliz", "ppl"]
NAMES = {"polycone": "polycone-cli", "cdd": "scdd_gmp", "lrs": "lrs", "normaliz": "normaliz", "ppl": "PPL"}


def cell(r):
    if r is None:
        return "—"
    if r["status"] == "ok":
        return "%s s, %d MB" % (fmt(float(r["median_s"])), round(int(r["peak_kb"] or 0) / 1024))
    if r["status"] == "timeout":
        return "> %d s" % round(float(r["median_s"]))
    if r["status"] == "skipped":
        return "(timed out on fewer rows)"
    return r["status"]


def fmt(s):
    return "%.3f" % s if s < 10 else "%.1f" % s


def ratio(rows):
    ours = rows.get("polycone")
    peers = [float(r["median_s"]) for t, r in rows.items() if t not in ("polycone", "check") and r["status"] == "ok"]
    if not ours:
        return "—"
    if ours["status"] == "ok":
        if not peers:
            return "only polycone finished"
        return "%.2f" % (float(ours["median_s"]) / min(peers))
    if ours["status"] == "timeout" and peers:
        return "> %.1f" % (float(ours["median_s"]) / min(peers))
    return "—"


def main():
    path = sys.argv[1]
    last = "--last" in sys.argv
    inputs = {}
    order = []
    with open(path) as f:
        for r in csv.DictReader(f, delimiter="\t"):
            key = (r["family"], int(r["N"]))
            if key not in inputs:
                inputs[key] = {}
                order.append(key)
            inputs[key][r["tool"]] = r
    tools = [t for t in TOOLS if any(t in v for v in inputs.values())]
    keys = order[-1:] if last else order
    if not last:
        print("| input | rows | " + " | ".join(NAMES[t] for t in tools) + " | polycone / fastest peer |")
        print("|---|---:|" + "---|" * len(tools) + "---:|")
    for key in keys:
        rows = inputs[key]
        note = " (results differ from PPL!)" if "check" in rows else ""
        print("| %s | %d | %s | %s%s |" % (key[0], key[1], " | ".join(cell(rows.get(t)) for t in tools),
                                          ratio(rows), note))


if __name__ == "__main__":
    main()
