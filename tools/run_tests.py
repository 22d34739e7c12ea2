#!/usr/bin/python3
"""Runs a build's GoogleTest tests in shards: each test program once per group of its tests
(a --gtest_filter naming them), rather than once per test as CTest does. Under the sanitizers a
process's start-up and static set-up cost more than most tests, so one process for many tests
is most of the saving. Every test still runs in the environment and folder CTest gives it.

  run_tests.py <build folder> [--jobs N] [--programs RE] [--slowest N] [--times FILE]
               [--ui-folders F --ui-words W] [--rest FILE]

--programs RE: only the test programs whose file name matches (e.g. "qvcore_tests$").
--slowest N: lists the N slowest tests at the end (30), then each program's test-seconds and
  CPU-seconds. --times FILE writes them as JSON, to compare two runs.

--ui-folders, --ui-words: a test written in a file below one of the folders ("|"-separated
  paths from the source root) whose full name (Suite.Test) does not match the words (a regular
  expression, case ignored) is left to the Debug pass; every other test runs.
--rest FILE: writes the CTest tests that are not GoogleTest tests (fuzz replays, program runs,
  scripts) as a CTest -I file, for CTest to run after this.

A shard that fails names its failed tests; each failed test and each test a crashed shard did
not finish is run again alone. A test that then passes is named as passing alone only (it
depends on what another test in its process left behind) and, as with CTest's
--repeat until-pass:2, does not fail the run; one that fails alone too fails it, with its output.
"""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor, as_completed

# A shard's tests take about this many seconds (by the last run's costs): long enough that a
# process's start-up is small beside it, short enough that the jobs stay balanced at the end.
SHARD_SECONDS = 20.0
# A shard that runs longer hangs: the longest took 128 s in Debug (20 peer tests of qvwrite_docx
# on a loaded machine), a few times that under the sanitizers; CTest's limit per test is the same.
SHARD_TIMEOUT = 900
ALONE_TIMEOUT = 600

# Seconds each test took, by (program, test), for the list of the slowest; CPU-seconds (user and
# system) of each program's processes, by program.
TIMES, CPU, TIMES_LOCK = {}, {}, threading.Lock()
RUN = re.compile(r"^\[ RUN      \] (\S+)")
END = re.compile(r"^\[ +(OK|FAILED|SKIPPED) +\] ([^ ,]+)(, where .*)? \((\d+) ms\)$")


def ctest_tests(build):
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out).get("tests", [])


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def gtest_name(command):
    """The test's full name when the CTest test runs one GoogleTest test, else None."""
    for arg in command[1:]:
        if arg.startswith("--gtest_filter="):
            return arg[len("--gtest_filter="):]
    return None


def listed_files(exe, work):
    """Suite.Test -> the source file it is written in, as the program reports."""
    listing = os.path.join(work, os.path.basename(exe) + ".json")
    try:
        subprocess.run([exe, "--gtest_list_tests", "--gtest_output=json:" + listing],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        with open(listing, encoding="utf-8") as f:
            suites = json.load(f).get("testsuites", [])
    except (OSError, ValueError, subprocess.TimeoutExpired):
        return {}
    return {s["name"] + "." + t["name"]: t.get("file", "") for s in suites for t in s.get("testsuite", [])}


def costs(build):
    """CTest's average seconds per test from the last runs of this build (or of the Debug one)."""
    found = {}
    for folder in (build, "build"):
        path = os.path.join(folder, "Testing", "Temporary", "CTestCostData.txt")
        try:
            with open(path, encoding="utf-8") as f:
                for line in f:
                    if line.startswith("---"):
                        break
                    parts = line.split()
                    if len(parts) == 3:
                        found.setdefault(parts[0], float(parts[2]))
        except OSError:
            pass
    return found


class Program:
    def __init__(self, exe, env, cwd):
        self.exe, self.env, self.cwd = exe, env, cwd
        self.tests = []  # (ctest name, gtest name, cost), in the program's order


def shards(program):
    """Groups of consecutive tests of about SHARD_SECONDS each, whole suites where they fit (a
    suite's shared set-up then runs once)."""
    groups, current, seconds = [], [], 0.0
    for test in program.tests:
        if current and seconds + test[2] > SHARD_SECONDS:
            groups.append(current)
            current, seconds = [], 0.0
        current.append(test)
        seconds += test[2]
    if current:
        groups.append(current)
    return groups


def environment(program):
    env = dict(os.environ)
    for item in program.env:
        key, _, value = item.partition("=")
        env[key] = value
    env["GTEST_COLOR"] = "no"
    return env


def run(program, tests, timeout):
    """Runs the tests in one process: (results {gtest name: OK|FAILED|SKIPPED}, the one that was
    running when the process ended early or None, exit status, output, seconds, each test's
    lines of output)."""
    names = [t[1] for t in tests]
    with tempfile.NamedTemporaryFile("w", prefix="qv-filter-", suffix=".flags", delete=False) as f:
        f.write("--gtest_filter=" + ":".join(names) + "\n")
        flags = f.name
    start = time.monotonic()
    timed_out = threading.Event()
    try:
        proc = subprocess.Popen([program.exe, "--gtest_flagfile=" + flags, "--gtest_also_run_disabled_tests"],
                                cwd=program.cwd or None, env=environment(program),
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)

        def expire():
            timed_out.set()
            os.killpg(proc.pid, signal.SIGKILL)
        timer = threading.Timer(timeout, expire)
        timer.start()
        try:
            output = proc.stdout.read()
            proc.stdout.close()
            # wait4 rather than wait: the process's CPU time (user + system, with the children
            # it waited for, such as a peer program) is what a loaded or small machine pays.
            _, raw, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(raw)
        finally:
            timer.cancel()
        status = "timeout after %d s" % timeout if timed_out.is_set() else proc.returncode
        with TIMES_LOCK:
            label = os.path.basename(program.exe)
            CPU[label] = CPU.get(label, 0.0) + usage.ru_utime + usage.ru_stime
    finally:
        os.unlink(flags)
    text = output.decode("utf-8", "replace")
    results, running, lines = {}, None, []
    outputs = {}
    for line in text.splitlines():
        m = RUN.match(line)
        if m:
            running, lines = m.group(1), [line]
            continue
        lines.append(line)
        m = END.match(line)
        if m and m.group(2) not in results:
            results[m.group(2)] = m.group(1)
            with TIMES_LOCK:
                TIMES[(os.path.basename(program.exe), m.group(2))] = int(m.group(4)) / 1000.0
            outputs[m.group(2)] = lines
            if m.group(2) == running:
                running, lines = None, []
    if running:
        outputs[running] = lines
    return results, running, status, text, time.monotonic() - start, outputs


class Report:
    def __init__(self):
        self.lock = threading.Lock()
        self.passed = self.failed_alone = 0
        self.failures = []      # ctest names that failed alone too
        self.alone_only = []    # ctest names that failed with others and passed alone
        self.done = 0

    def say(self, text):
        with self.lock:
            print(text, flush=True)


def run_shard(program, tests, report, total):
    """Runs one shard to its end: what a crash left unrun goes on in a new process; what failed
    runs again alone."""
    label = os.path.basename(program.exe)
    pending, again = list(tests), []
    while pending:
        results, running, status, text, seconds, outputs = run(program, pending, SHARD_TIMEOUT)
        by_name = {t[1]: t for t in pending}
        finished = [t for t in pending if t[1] in results]
        failed = [t for t in finished if results[t[1]] == "FAILED"]
        if status == 0 and not failed and len(finished) == len(pending):
            with report.lock:
                report.passed += len(pending)
                report.done += 1
                n = report.done
            report.say("[%d/%d] %s: %d tests passed in %.1f s" % (n, total, label, len(pending), seconds))
            return
        for test in failed:
            report.say("%s: %s failed beside other tests of its process:\n%s"
                       % (label, test[0], tail("\n".join(outputs.get(test[1], [])))))
        again += failed
        if running and running in by_name:
            # The process ended inside this test (a crash, a sanitizer's report, the timeout).
            again.append(by_name[running])
            report.say("%s: the process ended (%s) in %s:\n%s"
                       % (label, status, by_name[running][0], tail("\n".join(outputs.get(running, [])))))
        elif len(finished) == len(pending) and not failed:
            # Every test passed, yet the process failed at its exit (a leak report): each runs
            # again alone to find whose it is.
            report.say("%s: %d tests passed, the process then failed (%s):\n%s"
                       % (label, len(pending), status, tail(text)))
            again += finished
        with report.lock:
            report.passed += len([t for t in finished if results[t[1]] != "FAILED" and t not in again])
        unrun = [t for t in pending if t[1] not in results and t not in again]
        if unrun and len(unrun) == len(pending) and not running:
            # Nothing ran at all: the program does not start.
            again += unrun
            unrun = []
        pending = unrun
    for test in again:
        results, running, status, text, seconds, _ = run(program, [test], ALONE_TIMEOUT)
        ok = status == 0 and results.get(test[1]) in ("OK", "SKIPPED")
        with report.lock:
            if ok:
                report.passed += 1
                report.alone_only.append(test[0])
            else:
                report.failures.append(test[0])
        if ok:
            report.say("%s: %s failed beside other tests and passed alone" % (label, test[0]))
        else:
            report.say("%s: %s FAILED (%s):\n%s" % (label, test[0], status, text))
    with report.lock:
        report.done += 1
        n = report.done
    report.say("[%d/%d] %s: %d tests run, some again alone" % (n, total, label, len(tests)))


def tail(text, lines=40):
    return "\n".join(text.splitlines()[-lines:])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--ui-folders", default="")
    parser.add_argument("--ui-words", default="")
    parser.add_argument("--programs")
    parser.add_argument("--slowest", type=int, default=30, help="how many of the slowest tests to list")
    parser.add_argument("--rest")
    parser.add_argument("--times", help="writes each test's seconds and each program's CPU-seconds (JSON)")
    args = parser.parse_args()

    folders = [f.strip("/") for f in args.ui_folders.split("|") if f]
    under = re.compile(r"(^|/)(%s)/tests/" % "|".join(re.escape(f) for f in folders)) if folders else None
    wanted = re.compile(args.ui_words, re.IGNORECASE) if args.ui_words else None
    cost = costs(args.build)

    programs, rest, total, ui_only = {}, [], 0, 0
    with tempfile.TemporaryDirectory() as work:
        files = {}
        for number, test in enumerate(ctest_tests(args.build), 1):
            total += 1
            command = test.get("command") or []
            props = properties(test)
            name = gtest_name(command)
            if name is None:
                rest.append(number)
                continue
            if props.get("DISABLED"):
                continue
            exe = command[0]
            if args.programs and not re.search(args.programs, os.path.basename(exe)):
                continue
            if under is not None:
                if exe not in files:
                    files[exe] = listed_files(exe, work)
                source = files[exe].get(name, "")
                if under.search(source) and not (wanted and wanted.search(name)):
                    ui_only += 1
                    continue
            key = (exe, tuple(props.get("ENVIRONMENT", [])), props.get("WORKING_DIRECTORY", ""))
            if key not in programs:
                programs[key] = Program(exe, list(key[1]), key[2])
            programs[key].tests.append((test["name"], name, cost.get(test["name"], 1.0)))

    if args.rest:
        with open(args.rest, "w", encoding="utf-8") as f:
            f.write("0,0,0," + ",".join(str(n) for n in rest) + "\n")

    work = [(p, group) for p in programs.values() for group in shards(p)]
    # The longest first, so that the last shards to end are short ones.
    work.sort(key=lambda item: -sum(t[2] for t in item[1]))
    count = sum(len(p.tests) for p in programs.values())
    print("%d tests of %d programs in %d shards, %d at a time (%d of the %d CTest tests left to the "
          "Debug pass, %d to CTest after this)" % (count, len(programs), len(work), args.jobs, ui_only,
                                                   total, len(rest)), flush=True)
    report = Report()
    start = time.monotonic()
    with ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for future in as_completed([pool.submit(run_shard, p, g, report, len(work)) for p, g in work]):
            future.result()
    print("%d tests passed, %d failed, in %.0f s; the tests' own times add up to %.0f s"
          % (report.passed, len(report.failures), time.monotonic() - start, sum(TIMES.values())))
    print("The slowest tests:")
    for (exe, name), seconds in sorted(TIMES.items(), key=lambda item: -item[1])[:args.slowest]:
        print("  %7.1f s  %s %s" % (seconds, exe, name))
    per = {}
    for (exe, name), seconds in TIMES.items():
        count, total = per.get(exe, (0, 0.0))
        per[exe] = (count + 1, total + seconds)
    print("Each program: its tests' own seconds and its processes' CPU-seconds (user and system, "
          "%.0f in all):" % sum(CPU.values()))
    for exe in sorted(set(per) | set(CPU), key=lambda e: -CPU.get(e, 0.0)):
        count, total = per.get(exe, (0, 0.0))
        print("  %7.1f test-s %7.1f CPU-s %5d tests  %s" % (total, CPU.get(exe, 0.0), count, exe))
    if args.times:
        with open(args.times, "w", encoding="utf-8") as f:
            json.dump({"tests": {exe + " " + name: s for (exe, name), s in TIMES.items()},
                       "cpu": CPU}, f, indent=0, sort_keys=True)
    if report.alone_only:
        print("Passed only when run alone (they depend on what an earlier test of their process left):")
        for name in sorted(report.alone_only):
            print("  " + name)
    if report.failures:
        print("The following tests FAILED:")
        for name in sorted(report.failures):
            print("  " + name)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
