#!/usr/bin/python3
"""Series of growing documents, one family of content each, printed by our programs and by
LibreOffice's converter in the same run: the time and peak memory of each size, and the cost of
a unit at each step (the time between two sizes over the units between them), so that work
growing faster than the document shows as a cost per unit that rises.

  tools/bench_series.py [--families tables,notes,...] [--sizes small|full] [--runs 3]
                        [--build LABEL=BIN_DIR ...] [--no-peer] [--data DIR]

Families (tools/bench_series_files.py writes them):
  .docx, 10, 100 and 1,000 pages: plain, tables (a table a page, a picture every fifth), notes
    (three footnotes a page), fields (page numbers in the text and the footer), sections (a section
    a page), pictures (a photograph a page), textboxes (a floating text box a page), styles (a
    paragraph and a character style of its own a page)
  .xlsx, 10 k, 100 k and 1 M cells: cells, condformats (two rules a thousand cells), merged (a
    merge a fifty cells), charts (a chart a 10,000 cells)
  .pptx, 10, 100 and 1,000 slides: slides (a title, points, a shape and a photograph)
"small" takes the first two sizes of each, "full" all three.

Each program prints each file on a warm profile of its own (one untimed run first); runs are
interleaved (every program on every file, then again) and the median of --runs is shown, with
peak memory from wait4. Every build given with --build (default: build-opt/bin) stands in its
own column, so a change is measured against its start in one run. A program that fails, or
whose PDF is missing, makes the command end with status 1.
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_series_files as files  # noqa: E402

SOFFICE = '/usr/bin/soffice'
PDFINFO = '/usr/bin/pdfinfo'
GENERATION = 2      # raise when the files' content changes: the data folder keeps old ones otherwise

SIZES = {'docx': (10, 100, 1000), 'xlsx': (10000, 100000, 1000000), 'pptx': (10, 100, 1000)}
UNITS = {'docx': 'page', 'xlsx': 'cell', 'pptx': 'slide'}
PROGRAMS = {'docx': 'qvwrite', 'xlsx': 'qvcalc', 'pptx': 'qvshow'}


def kind_of(family):
    if family in files.DOCX_FAMILIES:
        return 'docx'
    if family in files.XLSX_FAMILIES:
        return 'xlsx'
    return 'pptx'


def pages_of(pdf):
    try:
        out = subprocess.run([PDFINFO, pdf], capture_output=True, text=True, timeout=60).stdout
    except (OSError, subprocess.TimeoutExpired):
        return 0
    m = re.search(r'Pages:\s+(\d+)', out)
    return int(m.group(1)) if m else 0


def run(argv, cwd, env, timeout):
    """Seconds, CPU seconds and peak MB of one run; seconds None when it failed or ran past the
    timeout."""
    start = time.monotonic()
    p = subprocess.Popen(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True)
    deadline = start + timeout
    while True:
        pid, status, use = os.wait4(p.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            os.killpg(p.pid, signal.SIGKILL)
            os.wait4(p.pid, 0)
            return None, 0.0, 0.0
        time.sleep(0.002)
    seconds = time.monotonic() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    return (seconds if p.returncode == 0 else None), use.ru_utime + use.ru_stime, use.ru_maxrss / 1024.0


class Program:
    """One program on one file, in a folder of its own with a profile of its own."""

    def __init__(self, label, root, source, kind, bin_dir=None, timeout=600):
        self.label = label
        self.dir = os.path.join(root, label.replace('/', '_'), os.path.basename(source))
        os.makedirs(os.path.join(self.dir, 'run'), exist_ok=True)
        os.chmod(os.path.join(self.dir, 'run'), 0o700)
        self.name = os.path.basename(source)
        target = os.path.join(self.dir, self.name)
        if not os.path.exists(target):
            try:
                os.link(source, target)
            except OSError:
                shutil.copyfile(source, target)
        self.timeout = timeout
        self.env = {k: v for k, v in os.environ.items() if k not in ('DISPLAY', 'QV_CONFIG_DIR', 'QV_TEST_PROFILE')}
        for var, sub in (('HOME', ''), ('XDG_CONFIG_HOME', 'config'), ('XDG_DATA_HOME', 'data'),
                         ('XDG_CACHE_HOME', 'cache'), ('XDG_STATE_HOME', 'state'), ('XDG_RUNTIME_DIR', 'run')):
            self.env[var] = os.path.join(self.dir, sub)
        if bin_dir:
            self.argv = [os.path.join(bin_dir, PROGRAMS[kind]), '/p', self.name]
            self.pdf = os.path.join(self.dir, self.name + '.pdf')
        else:
            profile = os.environ.get('QV_BENCH_SOFFICE_PROFILE') or os.path.join(root, 'soffice-profile')
            self.argv = [SOFFICE, '-env:UserInstallation=file://' + profile, '--headless', '--norestore',
                         '--convert-to', 'pdf', '--outdir', 'out', self.name]
            self.pdf = os.path.join(self.dir, 'out', os.path.splitext(self.name)[0] + '.pdf')
        self.times = []
        self.cpu = []
        self.peak = 0.0
        self.failed = False

    def once(self, timed=True):
        if os.path.exists(self.pdf):
            os.remove(self.pdf)
        seconds, cpu, peak = run(self.argv, self.dir, self.env, self.timeout)
        if seconds is None or not os.path.exists(self.pdf):
            self.failed = True
            return
        if timed:
            self.times.append(seconds)
            self.cpu.append(cpu)
            self.peak = max(self.peak, peak)

    def median(self):
        return statistics.median(self.times) if self.times and not self.failed else None

    def median_cpu(self):
        return statistics.median(self.cpu) if self.cpu and not self.failed else None


def step_costs(sizes, medians):
    """Cost of a unit at each step in ms: the first size's time over its units, then each step's."""
    out = []
    prev_n, prev_t = 0, 0.0
    for n, t in zip(sizes, medians):
        if t is None:
            out.append(None)
            prev_n = None
            continue
        out.append(None if prev_n is None else (t - prev_t) / (n - prev_n) * 1000.0)
        prev_n, prev_t = n, t
    return out


def fmt_cost(ms):
    if ms is None:
        return '-'
    return '%.3f' % ms if abs(ms) >= 0.01 else '%.5f' % ms


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--families', default=','.join(files.DOCX_FAMILIES + files.XLSX_FAMILIES + files.PPTX_FAMILIES))
    ap.add_argument('--sizes', default='small', help='small (two sizes), full (three) or a list like 10,100')
    ap.add_argument('--runs', type=int, default=3)
    ap.add_argument('--build', action='append', default=[], help='LABEL=BIN_DIR (repeatable)')
    ap.add_argument('--no-peer', action='store_true')
    ap.add_argument('--peer-timeout', type=float, default=600)
    ap.add_argument('--data', default=os.path.join(tempfile.gettempdir(), 'qv-bench-series-data'))
    args = ap.parse_args()

    builds = []
    for b in args.build or ['ours=build-opt/bin']:
        label, _, path = b.partition('=')
        if not path:
            label, path = os.path.basename(os.path.dirname(os.path.abspath(label))), label
        builds.append((label, os.path.abspath(path)))
    families = [f for f in args.families.split(',') if f]
    for f in families:
        if f not in files.DOCX_FAMILIES + files.XLSX_FAMILIES + files.PPTX_FAMILIES:
            ap.error('no such family: %s' % f)
    peer = not args.no_peer and os.access(SOFFICE, os.X_OK)
    os.makedirs(args.data, exist_ok=True)
    root = tempfile.mkdtemp(prefix='qv-bench-series-')
    status = 0
    try:
        if peer and not os.environ.get('QV_BENCH_SOFFICE_PROFILE'):
            first = os.path.join(root, 'first.txt')
            with open(first, 'w') as f:
                f.write('profile\n')
            subprocess.run([SOFFICE, '-env:UserInstallation=file://' + os.path.join(root, 'soffice-profile'),
                            '--headless', '--norestore', '--convert-to', 'pdf', '--outdir', root, first],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        jobs = []       # (family, kind, sizes, {size: [Program...]})
        for family in families:
            kind = kind_of(family)
            if args.sizes == 'small':
                sizes = SIZES[kind][:2]
            elif args.sizes == 'full':
                sizes = SIZES[kind]
            else:
                sizes = tuple(int(s) for s in args.sizes.split(','))
            programs = {}
            for n in sizes:
                source = os.path.join(args.data, '%s-%d-g%d.%s' % (family, n, GENERATION, kind))
                if not os.path.exists(source):
                    start = time.monotonic()
                    files.write(source + '.part', family, n)
                    os.replace(source + '.part', source)
                    print('  wrote %s (%.1f s)' % (os.path.basename(source), time.monotonic() - start), flush=True)
                row = [Program(label, root, source, kind, bin_dir) for label, bin_dir in builds]
                if peer:
                    row.append(Program('LibreOffice', root, source, kind, timeout=args.peer_timeout))
                programs[n] = row
            jobs.append((family, kind, sizes, programs))
        # Warm-up: every profile made and every file read once, untimed.
        for _, _, sizes, programs in jobs:
            for n in sizes:
                for p in programs[n]:
                    p.once(timed=False)
        for r in range(args.runs):
            for _, _, sizes, programs in jobs:
                for n in sizes:
                    row = programs[n]
                    # The order turns from run to run, so no program always follows the same one.
                    for p in row[r % len(row):] + row[:r % len(row)]:
                        if not p.failed:
                            p.once()
        labels = [label for label, _ in builds] + (['LibreOffice'] if peer else [])
        for family, kind, sizes, programs in jobs:
            unit = UNITS[kind]
            print('== %s (%s)' % (family, kind))
            # CPU beside wall time: on a shared machine the wall clock also counts the neighbours.
            print('  %-12s %9s %9s %9s %8s %6s %12s %12s' % (
                'program', unit + 's', 'seconds', 'CPU s', 'MB', 'pages', 'ms a ' + unit, 'CPU ms a ' + unit))
            for i, label in enumerate(labels):
                medians = [programs[n][i].median() for n in sizes]
                cpus = [programs[n][i].median_cpu() for n in sizes]
                costs = step_costs(sizes, medians)
                cpu_costs = step_costs(sizes, cpus)
                for n, med, cpu, cost, cpu_cost in zip(sizes, medians, cpus, costs, cpu_costs):
                    p = programs[n][i]
                    if med is None:
                        print('  %-12s %9d %9s' % (label, n, 'FAILED'))
                        status = 1
                        continue
                    print('  %-12s %9d %9.3f %9.3f %8.1f %6d %12s %12s' % (
                        label, n, med, cpu, p.peak, pages_of(p.pdf), fmt_cost(cost), fmt_cost(cpu_cost)))
                steps = [c for c in costs[1:] if c is not None]
                cpu_steps = [c for c in cpu_costs[1:] if c is not None]
                if len(steps) >= 2 and steps[-2] > 0:
                    print('  %-12s growth of the cost a %s, middle to largest step: %.2f wall, %s CPU' % (
                        label, unit, steps[-1] / steps[-2],
                        '%.2f' % (cpu_steps[-1] / cpu_steps[-2]) if len(cpu_steps) >= 2 and cpu_steps[-2] > 0 else '-'))
            if peer:
                largest = sizes[-1]
                lo = programs[largest][-1].median()
                for i, (label, _) in enumerate(builds):
                    ours = programs[largest][i].median()
                    if ours is not None and lo:
                        print('  %-12s at %d %ss: %.2f of LibreOffice\'s time, %.2f of its memory' % (
                            label, largest, unit, ours / lo, programs[largest][i].peak / max(programs[largest][-1].peak, 1)))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return status


if __name__ == '__main__':
    sys.exit(main())
