#!/usr/bin/env python3
"""Turns vector_simd_bench's JSON output into operation x back-end tables.

Usage: vector_simd_bench --benchmark_out=simd.json [--benchmark_repetitions=N ...]
       summarise_simd_bench.py simd.json [offset]

Per operation and block size (aligned unless offset is given): the scalar loop's
time per element, then for each back-end its time per element with its speed-up
over the scalar loop and over the loop the compiler auto-vectorised for the same
instruction sets (above 1 the hand-written kernel is faster), and the share of
the measured roofline each back-end reaches. Medians are used when the run has
repetitions.
"""
import json
import sys


def cases(report):
    """(operation, implementation, n, offset) -> (seconds per element, roof %)."""
    runs = report["benchmarks"]
    use_medians = any(r.get("aggregate_name") == "median" for r in runs)
    result = {}
    for r in runs:
        if use_medians != (r.get("aggregate_name") == "median"):
            continue
        parts = r["run_name"].split("/")
        if len(parts) != 5:
            continue
        name, kind, impl, n, offset = parts
        result[(name + " " + kind, impl, int(n.split(":")[1]), int(offset.split(":")[1]))] = (r["t/elem"], r["roof%"])
    return result


def main():
    report = json.load(open(sys.argv[1]))
    offset = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    data = cases(report)
    backends = [b for b in ["SSE41", "AVX", "AVXFMA", "AVX2FMA", "AVX512F"] if any(k[1] == b for k in data)]
    rows = sorted({(k[0], k[2]) for k in data}, key=lambda r: (r[0].split()[1], r[0], r[1]))

    print("Time per element in ns; x scalar loop / x auto-vectorised loop (offset %d)\n" % offset)
    print("| operation | n | scalar | " + " | ".join(backends) + " |")
    print("|---|---|---|" + "---|" * len(backends))
    for op, n in rows:
        scalar = data.get((op, "scalar", n, 0))
        if not scalar:
            continue
        cells = []
        for b in backends:
            hand, auto = data.get((op, b, n, offset)), data.get((op, "autovec-" + b, n, 0))
            if not hand:
                cells.append("")
                continue
            cells.append("%.3f (%.1fx / %.2fx)" % (hand[0] * 1e9, scalar[0] / hand[0], auto[0] / hand[0] if auto else float("nan")))
        print("| %s | %d | %.3f | %s |" % (op, n, scalar[0] * 1e9, " | ".join(cells)))

    print("\nShare of the roofline reached, % (hand-written kernel / auto-vectorised loop; scalar loop)\n")
    print("| operation | n | scalar | " + " | ".join(backends) + " |")
    print("|---|---|---|" + "---|" * len(backends))
    for op, n in rows:
        scalar = data.get((op, "scalar", n, 0))
        if not scalar:
            continue
        cells = []
        for b in backends:
            hand, auto = data.get((op, b, n, offset)), data.get((op, "autovec-" + b, n, 0))
            cells.append("%.0f / %.0f" % (hand[1], auto[1]) if hand and auto else "")
        print("| %s | %d | %.0f | %s |" % (op, n, scalar[1], " | ".join(cells)))


if __name__ == "__main__":
    main()
