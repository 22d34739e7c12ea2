#!/usr/bin/python3
"""Chooses the tests of the sanitizer pass (tools/test.sh names the rule and passes its folders
and words) and writes them as a CTest -I file of test numbers.

  sanitizer_tests.py <build folder> <folders> <words> <out file>

folders: the user-interface folders, "|"-separated paths from the source root; words: a regular
expression. A test is left to the Debug pass when it is written in a file below one of the
folders and its full name (Suite.Test) does not match the words (case is ignored); every other
test is chosen, and so is every test this script cannot place. Each test program in the build's
bin folder is asked for its tests and their files (--gtest_list_tests with JSON output); CTest
names a test <label>.<Suite>.<Test>, the label being the program's name without "_tests".
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    build, folders, words, out = argv[1], [f.strip("/") for f in argv[2].split("|") if f], argv[3], argv[4]
    wanted = re.compile(words, re.IGNORECASE)
    under = re.compile(r"(^|/)(%s)/tests/" % "|".join(re.escape(f) for f in folders))
    bin_dir = os.path.join(build, "bin")
    debug_only = set()
    with tempfile.TemporaryDirectory() as work:
        for exe in sorted(os.listdir(bin_dir)):
            path = os.path.join(bin_dir, exe)
            if not exe.endswith("_tests") or not os.access(path, os.X_OK):
                continue
            listing = os.path.join(work, exe + ".json")
            run = subprocess.run([path, "--gtest_list_tests", "--gtest_output=json:" + listing],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
            if run.returncode != 0 or not os.path.exists(listing):
                continue
            with open(listing, encoding="utf-8") as f:
                suites = json.load(f).get("testsuites", [])
            label = exe[: -len("_tests")]
            for suite in suites:
                for test in suite.get("testsuite", []):
                    name = suite["name"] + "." + test["name"]
                    if under.search(test.get("file", "")) and not wanted.search(name):
                        debug_only.add(label + "." + name)
    listing = subprocess.run(["ctest", "--test-dir", build, "-N"], capture_output=True, text=True, check=True)
    chosen, total = [], 0
    for line in listing.stdout.splitlines():
        m = re.match(r"\s*Test\s+#(\d+): (\S+)", line)
        if m:
            total += 1
            if m.group(2) not in debug_only:
                chosen.append(m.group(1))
    with open(out, "w", encoding="utf-8") as f:
        f.write("0,0,0," + ",".join(chosen) + "\n")
    print("sanitizer pass: %d of %d tests (%d of the user interface run in Debug only)"
          % (len(chosen), total, total - len(chosen)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
