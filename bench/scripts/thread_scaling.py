#!/usr/bin/python3
"""Decisions per second of the 42 built-in formulas on 1, 2, 4 and 8
threads, through the Python module (vorn.decide from Python threads, which
release the GIL while deciding; vorn.decide_many(texts, threads=N) from
the main thread, on batches of the 42 and of the 42 ten times) and through
the embedding (the benchmarks BM_builtins_on_* of vorn_bench). Each figure
is the best of REPETITIONS turns of at least SECONDS each: on a shared
machine the best turn is the one least disturbed. The Python threads are
started afresh, none of them the main thread, also on 1 thread.

    PYTHONPATH=build/release/python bench/scripts/thread_scaling.py \\
        build/release/bench/vorn_bench [SECONDS] [REPETITIONS]
"""

import json
import subprocess
import sys
import threading
import time

import vorn

THREADS = (1, 2, 4, 8)
EMBEDDING = {
    "BM_builtins_on_a_thread_per_call": "embed, a 512 MiB thread per call",
    "BM_builtins_on_threads": "embed, decide() without kept stacks",
    "BM_builtins_on_kept_stacks": "embed, kept big stacks",
    "BM_builtins_on_calling_threads": "embed, callers' own small stacks",
}


def python_rate(threads, seconds):
    """Decisions per second of `threads` Python threads deciding for about
    `seconds`."""
    texts = vorn.examples()
    counts = [0] * threads
    start = threading.Barrier(threads + 1)
    until = []

    def decide_rounds(i):
        start.wait()
        while time.perf_counter() < until[0]:
            for t in texts:
                vorn.decide(t)
            counts[i] += len(texts)

    workers = [threading.Thread(target=decide_rounds, args=(i,))
               for i in range(threads)]
    for w in workers:
        w.start()
    began = time.perf_counter()
    until.append(began + seconds)
    start.wait()
    for w in workers:
        w.join()
    return sum(counts) / (time.perf_counter() - began)


def batch_rate(threads, seconds, copies):
    """Decisions per second of vorn.decide_many on `threads` threads,
    deciding batches of the built-ins `copies` times over for about
    `seconds`."""
    texts = vorn.examples() * copies
    decided = 0
    began = time.perf_counter()
    while time.perf_counter() < began + seconds:
        vorn.decide_many(texts, threads=threads)
        decided += len(texts)
    return decided / (time.perf_counter() - began)


BATCHES = {1: "python, decide_many of 42", 10: "python, decide_many of 420"}


def embedding_rates(bench, seconds, name):
    done = subprocess.run(
        [bench, f"--benchmark_filter=^{name}/",
         f"--benchmark_min_time={seconds}", "--benchmark_format=json"],
        capture_output=True, text=True, check=True)
    return {b["threads"]: b["items_per_second"]
            for b in json.loads(done.stdout)["benchmarks"]}


def table(label, rates):
    one = rates[1]
    cells = "  ".join(f"{n}: {rates[n]:9.0f}/s x{rates[n] / one:4.2f}"
                      for n in THREADS)
    print(f"{label:32} {cells}")


def main():
    bench = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    repetitions = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    best = {}
    for _ in range(repetitions):
        for name in EMBEDDING if bench != "-" else ():
            for n, r in embedding_rates(bench, seconds, name).items():
                best[name, n] = max(best.get((name, n), 0), r)
        for n in THREADS:
            best["python", n] = max(best.get(("python", n), 0),
                                    python_rate(n, seconds))
            for copies in BATCHES:
                best[copies, n] = max(best.get((copies, n), 0),
                                      batch_rate(n, seconds, copies))
    for name, label in EMBEDDING.items() if bench != "-" else ():
        table(label, {n: best[name, n] for n in THREADS})
    table("python, vorn.decide", {n: best["python", n] for n in THREADS})
    for copies, label in BATCHES.items():
        table(label, {n: best[copies, n] for n in THREADS})

if __name__ == "__main__":
    main()
