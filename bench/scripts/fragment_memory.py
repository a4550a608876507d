#!/usr/bin/python3
"""Fragments the machine's free memory, as long-running work does: takes
MIB mebibytes in 4 KiB pages, gives every other page back, and holds the
rest for SECONDS (or until killed). The pages given back are free but
scattered, so a 2 MiB page for another process must first be made by
compaction. Run it beside a program whose system time is to be watched:

    bench/scripts/fragment_memory.py [MIB] [SECONDS] &
"""

import mmap
import sys
import time

PAGE = mmap.PAGESIZE


def main():
    mib = int(sys.argv[1]) if len(sys.argv) > 1 else 4096
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 600
    size = mib << 20
    memory = mmap.mmap(-1, size, flags=mmap.MAP_PRIVATE)
    memory.madvise(mmap.MADV_NOHUGEPAGE)
    for offset in range(0, size, PAGE):
        memory[offset] = 1
    for offset in range(PAGE, size, 2 * PAGE):
        memory.madvise(mmap.MADV_DONTNEED, offset, PAGE)
    print(f"holding {mib // 2} MiB in every other page", flush=True)
    time.sleep(seconds)


if __name__ == "__main__":
    main()
