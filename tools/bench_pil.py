#!/usr/bin/python3
"""Times python3-pil decoding and encoding the image library benchmark's files.

Usage: bench_pil.py <folder holding bench.png and bench.jpg>
Prints the mean time of each operation in milliseconds, in the benchmark's terms.
"""
import io
import os
import sys
import time

from PIL import Image


# Runs after a first one: as many as fill a tenth of a second (at least one), as the benchmarks'
# own in the default run; five at least with QV_BENCH_FULL.
FULL = os.environ.get("QV_BENCH_FULL") == "1"


def timed(label, fn):
    fn()
    runs = 0
    start = time.perf_counter()
    while runs < (5 if FULL else 1) or time.perf_counter() - start < 0.1:
        fn()
        runs += 1
    print(f"Pil{label:<24}{(time.perf_counter() - start) / runs * 1000:10.1f} ms")


def main(folder):
    png = os.path.join(folder, "bench.png")
    jpg = os.path.join(folder, "bench.jpg")
    picture = Image.open(png)
    picture.load()
    timed("DecodePng", lambda: Image.open(png).load())
    timed("DecodeJpeg", lambda: Image.open(jpg).load())
    timed("EncodePng", lambda: picture.save(os.path.join(folder, "pil_out.png")))
    timed("EncodeJpeg", lambda: picture.save(os.path.join(folder, "pil_out.jpg"), quality=80))


if __name__ == "__main__":
    main(sys.argv[1])
