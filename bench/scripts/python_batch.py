#!/usr/bin/python3
"""Throughput of vorn.decide_many on local processes: a batch of vorn-gen's
random formulas (seeds 0..COUNT-1, SIZE operators) decided with 1 process
(in the calling one) and with 2 worker processes; formulas per second, the
median of REPETITIONS wall-clock runs.

    PYTHONPATH=build/release/python bench/scripts/python_batch.py \\
        [COUNT] [SIZE] [REPETITIONS]
"""

import statistics
import sys
import time

import vorn


def seconds(texts, processes, repetitions):
    runs = []
    for _ in range(repetitions):
        start = time.perf_counter()
        vorn.decide_many(texts, processes=processes)
        runs.append(time.perf_counter() - start)
    return statistics.median(runs)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 2000
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 12
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    texts = [vorn.generate("random", seed, size) for seed in range(count)]
    one = seconds(texts, 1, repetitions)
    two = seconds(texts, 2, repetitions)
    print(f"{count} random formulas of size {size}, median of {repetitions} runs")
    print(f"1 process:  {one:.2f} s, {count / one:.0f} formulas/s")
    print(f"2 processes: {two:.2f} s, {count / two:.0f} formulas/s ({one / two:.2f}x)")


if __name__ == "__main__":
    main()
