#!/usr/bin/env python3
"""Prints bench/run.sh's results as a Markdown table.

    bench/gen/table.py RESULTS.tsv [--last] [--cpu]

One row per input: the median wall time and peak memory of each tool, and
polycone's time divided by the fastest peer's (below 1: polycone is faster);
with a "before" tool (run.sh's BENCH_BEFORE) also polycone's time divided by
that of the earlier polycone, and with CGAL's hull polycone's time over
CGAL's (the faster of its two kernels that took the input). --cpu shows processor time (user + system)
instead of wall time. --last prints only the row of the last input, without
the header.
"""

import csv
import sys

TOOLS = ["polycone", "before", "cdd", "lrs", "normaliz", "ppl", "cgal", "cgal_exact"]
NAMES = {"polycone": "polycone-cli", "before": "polycone-cli before", "cdd": "scdd_gmp", "lrs": "lrs",
         "normaliz": "normaliz", "ppl": "PPL", "cgal": "CGAL hull", "cgal_exact": "CGAL hull, exact kernel"}
PEERS = ("cdd", "lrs", "normaliz", "ppl", "cgal", "cgal_exact")
TIME = "median_s"


def cell(r):
    if r is None:
        return "—"
    if r["status"] == "ok":
        return "%s s, %d MB" % (fmt(float(r[TIME])), round(int(r["peak_kb"] or 0) / 1024))
    if r["status"] == "timeout":
        return "> %d s" % round(float(r["median_s"]))
    if r["status"] == "skipped":
        return "(timed out on fewer rows)"
    return r["status"]


def fmt(s):
    return "%.3f" % s if s < 10 else "%.1f" % s


def ratio(rows, against=PEERS):
    ours = rows.get("polycone")
    peers = [float(r[TIME]) for t, r in rows.items() if t in against and r["status"] == "ok"]
    if not ours:
        return "—"
    if ours["status"] == "ok":
        if not peers:
            return "only polycone finished" if against == PEERS else "—"
        if min(peers) == 0:
            return "— (peer under 10 ms)"  # below the timer's step: no ratio
        return "%.2f" % (float(ours[TIME]) / min(peers))
    if ours["status"] == "timeout" and peers and min(peers) > 0:
        return "> %.1f" % (float(ours[TIME]) / min(peers))
    return "—"


def main():
    global TIME
    path = sys.argv[1]
    last = "--last" in sys.argv
    if "--cpu" in sys.argv:
        TIME = "cpu_s"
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
    before = "before" in tools
    cgal = "cgal" in tools or "cgal_exact" in tools
    keys = order[-1:] if last else order
    if not last:
        print("| input | rows | " + " | ".join(NAMES[t] for t in tools) + " | polycone / fastest peer |" +
              (" polycone / CGAL |" if cgal else "") + (" polycone / before |" if before else ""))
        print("|---|---:|" + "---|" * len(tools) + "---:|" + ("---:|" if cgal else "") + ("---:|" if before else ""))
    for key in keys:
        rows = inputs[key]
        note = " (results differ from PPL!)" if "check" in rows else ""
        print("| %s | %d | %s | %s%s |" % (key[0], key[1], " | ".join(cell(rows.get(t)) for t in tools),
                                          ratio(rows), note) + (" %s |" % ratio(rows, ("cgal", "cgal_exact")) if cgal else "") +
              (" %s |" % ratio(rows, ("before",)) if before else ""))


if __name__ == "__main__":
    main()
