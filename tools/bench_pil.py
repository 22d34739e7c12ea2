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


def timed(label, fn, runs=5):
    fn()
    start = time.perf_counter()
    for _ in range(runs):
        fn()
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
