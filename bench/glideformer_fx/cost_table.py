#!/usr/bin/env python3
"""Prints the effect section's cost per type in ns per frame: 32-frame blocks
of noise through the processor with the type in FX1 or FX2 (No Effect in the
other slot), in each arithmetic form, as GfFxBench's GfFxBlock/noise runs
measure it. The No Effect row is the processor's own cost.

    bench/glideformer_fx/cost_table.py [build/bin/GfFxBench] [--runs N] [--min-time 0.2]

The benchmark runs N times (the machine may be busy); each cell is the lowest
of the N figures. Prints a Markdown table, then the types ordered by their
cost in the form the processor picks where denormals-are-zero is supported
(sse2). Needs only the standard library.
"""
import argparse
import json
import re
import subprocess
import sys

FORMS = ("x87", "sse", "sse2")
BLOCK = 32  # frames per measured block
PATTERN = re.compile(r"^GfFxBlock/noise/type(\d+)/slot(\d)/(\w+)")
SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def measure(bench, min_time):
    """One run of the benchmark: {(type, slot, form): ns per frame}, {type: name}."""
    command = [
        bench,
        "--benchmark_filter=^GfFxBlock/noise/",
        "--benchmark_format=json",
        "--benchmark_min_time=" + min_time,
    ]
    report = json.loads(subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout)
    cost, names = {}, {}
    for run in report["benchmarks"]:
        if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
            continue
        m = PATTERN.match(run.get("run_name", run["name"]))
        if not m:
            continue
        key = (int(m.group(1)), int(m.group(2)), m.group(3))
        cost[key] = run["real_time"] * SCALE[run.get("time_unit", "ns")] / BLOCK
        names[key[0]] = run.get("label", "")
    return cost, names


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("bench", nargs="?", default="build/bin/GfFxBench")
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--min-time", default="0.2")
    args = parser.parse_args()

    cost, names = {}, {}
    for _ in range(max(1, args.runs)):
        run_cost, run_names = measure(args.bench, args.min_time)
        names.update(run_names)
        for key, ns in run_cost.items():
            cost[key] = min(ns, cost.get(key, ns))
    if not cost:
        sys.exit("no GfFxBlock/noise runs in the report")

    def cell(key):
        return "%.1f" % cost[key] if key in cost else "-"

    print("ns per frame (32-frame blocks of noise), lowest of %d runs" % max(1, args.runs))
    print()
    print("| type | name | " + " | ".join("FX1 " + f for f in FORMS) + " | " + " | ".join("FX2 " + f for f in FORMS) + " |")
    print("|---:|---|" + "---:|" * 6)
    for t in sorted(names):
        cells = [cell((t, slot, f)) for slot in (0, 1) for f in FORMS]
        print("| %d | %s | %s |" % (t, names[t], " | ".join(cells)))

    print()
    print("heaviest first, sse2 (FX1, FX2):")
    order = sorted(names, key=lambda t: -max(cost.get((t, s, "sse2"), 0.0) for s in (0, 1)))
    for t in order[:10]:
        print("  %2d %-28s %8s %8s" % (t, names[t], cell((t, 0, "sse2")), cell((t, 1, "sse2"))))


if __name__ == "__main__":
    main()
