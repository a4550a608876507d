#!/usr/bin/python3
"""The cost of deciding from Python against the same decisions from C++: the
42 built-in formulas decided ROUNDS times by vorn.decide, against the
benchmark BM_embed_builtins of vorn_bench (embed::decide on the same 42).
Both are wall-clock times per round of 42, the median of REPETITIONS.

    PYTHONPATH=build/release/python bench/scripts/python_overhead.py \\
        build/release/bench/vorn_bench [ROUNDS] [REPETITIONS]
"""

import json
import statistics
import subprocess
import sys
import time

import vorn


def cpp_round_ms(bench, repetitions):
    done = subprocess.run(
        [bench, "--benchmark_filter=BM_embed_builtins$",
         f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
        capture_output=True, text=True, check=True,
    )
    runs = [b for b in json.loads(done.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    return statistics.median(b["real_time"] for b in runs)  # milliseconds


def python_round_ms(rounds, repetitions):
    texts = vorn.examples()
    medians = []
    for _ in range(repetitions):
        start = time.perf_counter()
        for _ in range(rounds):
            for t in texts:
                vorn.decide(t)
        medians.append((time.perf_counter() - start) / rounds * 1000)
    return statistics.median(medians)


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    cpp = cpp_round_ms(bench, repetitions)
    py = python_round_ms(rounds, repetitions)
    print(f"C++ embed::decide, 42 built-ins: {cpp:.3f} ms per round (median of {repetitions})")
    print(f"Python vorn.decide, 42 built-ins: {py:.3f} ms per round "
          f"(median of {repetitions} x {rounds} rounds)")
    print(f"overhead: {(py / cpp - 1) * 100:+.1f} %")


if __name__ == "__main__":
    main()
