#!/usr/bin/python3
"""The cost of deciding from Python against the same decisions from C++: the
42 built-in formulas decided by vorn.decide, against the benchmark
BM_embed_builtins of vorn_bench (embed::decide on the same 42). Both are
measured per round of 42 decisions, as wall-clock time and as the
process's processor time (which other programs on a busy machine disturb
less); the two are measured in turns, REPETITIONS times, and the medians and
the best turns compared (on a busy machine the best turn is the one least
disturbed).

    PYTHONPATH=build/release/python bench/scripts/python_overhead.py \\
        build/release/bench/vorn_bench [ROUNDS] [REPETITIONS]
"""

import json
import statistics
import subprocess
import sys
import time

import vorn


def cpp_round_ms(bench, seconds):
    """(wall, processor) milliseconds per round, from one benchmark run of
    at least `seconds`."""
    done = subprocess.run(
        [bench, "--benchmark_filter=BM_embed_builtins",
         f"--benchmark_min_time={seconds}", "--benchmark_format=json"],
        capture_output=True, text=True, check=True,
    )
    (b,) = json.loads(done.stdout)["benchmarks"]
    return b["real_time"], b["cpu_time"]


def python_round_ms(rounds):
    texts = vorn.examples()
    wall, processor = time.perf_counter(), time.process_time()
    for _ in range(rounds):
        for t in texts:
            vorn.decide(t)
    return ((time.perf_counter() - wall) / rounds * 1000,
            (time.process_time() - processor) / rounds * 1000)


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    cpp, py = [], []
    for _ in range(repetitions):
        py.append(python_round_ms(rounds))
        # About as long as the Python turn.
        cpp.append(cpp_round_ms(bench, py[-1][0] * rounds / 1000))
    for name, pick in [("median", statistics.median), ("best", min)]:
        for i, what in enumerate(["wall-clock", "processor"]):
            c = pick(r[i] for r in cpp)
            p = pick(r[i] for r in py)
            print(f"{name:6} {what:10} C++ {c:8.3f} ms  Python {p:8.3f} ms per round "
                  f"of 42  overhead {(p / c - 1) * 100:+.1f} %")
    print(f"({repetitions} turns; Python {rounds} rounds a turn)")


if __name__ == "__main__":
    main()
