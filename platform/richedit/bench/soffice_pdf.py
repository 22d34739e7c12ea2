#!/usr/bin/python3
"""Times LibreOffice's headless conversion of an RTF file to PDF, for comparison with
bench_richedit (which runs this script on the RTF it measures). Skips when LibreOffice is
missing."""
import os
import shutil
import subprocess
import sys
import tempfile
import time


def main():
    path = sys.argv[1]
    soffice = "/usr/bin/soffice"
    if not os.access(soffice, os.X_OK):
        print("soffice: not installed, no comparison")
        return
    work = tempfile.mkdtemp(prefix="qv_soffice_bench_")
    # The benchmark command's shared profile, made before: the figure holds no profile's making.
    profile = os.environ.get("QV_BENCH_SOFFICE_PROFILE") or os.path.join(work, "profile")
    try:
        start = time.perf_counter()
        subprocess.run([soffice, "-env:UserInstallation=file://" + profile, "--headless",
                        "--norestore", "--convert-to", "pdf", "--outdir", work, path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        elapsed = time.perf_counter() - start
        size = os.path.getsize(path)
        print("soffice: RTF to PDF, %.1f MB in %.2f s (start-up included): %.2f MB/s"
              % (size / 1048576.0, elapsed, size / 1048576.0 / elapsed))
    finally:
        shutil.rmtree(work, ignore_errors=True)


main()
