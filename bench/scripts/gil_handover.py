#!/usr/bin/python3
"""How far calls that release the GIL scale over Python threads when each
call is short: Python threads call a C function (ctypes.memset, which runs
without the GIL) that takes about MICROSECONDS each, with next to nothing
done with the GIL held, on 1, 2, 4 and 8 threads; calls per second and the
ratio to 1 thread, the best of 3 turns of 1 s. What it shows is the
interpreter's own: every call gives the GIL up and takes it back, as a
vorn.decide call from a thread does.

    bench/scripts/gil_handover.py [MICROSECONDS ...]
"""

import ctypes
import sys
import threading
import time

THREADS = (1, 2, 4, 8)


def calibrated_bytes(microseconds):
    """The size of a memset that takes about `microseconds`."""
    size = 1 << 16
    buffer = ctypes.create_string_buffer(size)
    began = time.perf_counter()
    for _ in range(2000):
        ctypes.memset(buffer, 1, size)
    per_byte = (time.perf_counter() - began) / 2000 / size
    return max(1, int(microseconds * 1e-6 / per_byte))


def calls_per_second(threads, size, seconds=1.0):
    counts = [0] * threads
    until = []
    start = threading.Barrier(threads + 1)

    def call(i):
        buffer = ctypes.create_string_buffer(size)
        start.wait()
        while time.perf_counter() < until[0]:
            for _ in range(100):
                ctypes.memset(buffer, 1, size)
            counts[i] += 100

    workers = [threading.Thread(target=call, args=(i,)) for i in range(threads)]
    for w in workers:
        w.start()
    began = time.perf_counter()
    until.append(began + seconds)
    start.wait()
    for w in workers:
        w.join()
    return sum(counts) / (time.perf_counter() - began)


def main():
    for microseconds in [float(a) for a in sys.argv[1:]] or [20.0, 40.0, 80.0]:
        size = calibrated_bytes(microseconds)
        rates = {n: max(calls_per_second(n, size) for _ in range(3)) for n in THREADS}
        cells = "  ".join(f"{n}: {rates[n]:9.0f}/s x{rates[n] / rates[1]:4.2f}"
                          for n in THREADS)
        print(f"{microseconds:5.0f} us a call  {cells}")


if __name__ == "__main__":
    main()
