#!/usr/bin/python3
"""Reads every stream of a compound file with python3-olefile and prints the rate, for
comparison with bench_compound_file (which runs this script on its own file)."""
import sys
import time

import olefile


def main():
    path = sys.argv[1]
    start = time.perf_counter()
    ole = olefile.OleFileIO(path)
    total = 0
    streams = 0
    for entry in ole.listdir(streams=True, storages=False):
        total += len(ole.openstream(entry).read())
        streams += 1
    ole.close()
    elapsed = time.perf_counter() - start
    print("olefile: read %d streams, %.1f MB in %.2f s: %.1f MB/s"
          % (streams, total / 1048576.0, elapsed, total / 1048576.0 / elapsed))


main()
