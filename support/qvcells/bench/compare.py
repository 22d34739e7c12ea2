#!/usr/bin/python3
"""Runs the engine's benchmark and, beside it, Gnumeric and LibreOffice on the same sheet.

The sheet is the one bench/RecalcBench.cpp builds (see there), written as an xlsx with
python3-openpyxl. Each peer loads it, recalculates every formula and writes CSV, once with
recalculation and once without, so that the time of the recalculation shows apart from loading
and writing. The last row of each peer's CSV is checked against the engine's.

  support/qvcells/bench/compare.py [--rows N] [--bench build-rel/bin/bench_qvcells]

The benchmark should be an optimised build (RelWithDebInfo). Rows default to 62,500 (1,000,000
formulas); the peers need a few minutes and a few GB there.
"""
import argparse
import csv
import os
import shutil
import subprocess
import sys
import tempfile
import time


def col(c):
    s = ''
    if c >= 26:
        s += chr(ord('A') + c // 26 - 1)
    return s + chr(ord('A') + c % 26)


def cell_text(c, i, rows):
    """The Excel form of the benchmark's cell (column c, 1-based row i)."""
    if c == 0:
        return i % 97
    if c == 24:
        return i
    if c == 25:
        return i % 89 + 0.5
    g, k = (c - 1) // 4, (c - 1) % 4
    chain = 1 + 4 * g
    if k == 0:
        return '=A1*%d' % (g + 1) if i == 1 else '=%s%d+A%d' % (col(chain), i - 1, i)
    if k == 1:
        return '=SUM(%s%d:%s%d)' % (col(chain), max(1, i - 9), col(chain), i)
    if k == 2:
        return '=VLOOKUP(MOD(%d*7919+%d,%d)+1,$Y$1:$Z$%d,2)' % (i, g, rows, rows)
    s, l = '%s%d' % (col(chain + 1), i), '%s%d' % (col(chain + 2), i)
    return '=IF(%s>%s,%s-%s,%s*2)' % (s, l, s, l, l)


def write_xlsx(path, rows):
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('Sheet1')
    used = list(range(17)) + [24, 25]
    for i in range(1, rows + 1):
        line = [None] * 26
        for c in used:
            line[c] = cell_text(c, i, rows)
        ws.append(line)
    wb.save(path)


def timed(cmd, env=None):
    start = time.monotonic()
    r = subprocess.run(cmd, shell=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.monotonic() - start, r.returncode


def last_row(path, rows):
    if not os.path.exists(path):
        return None
    with open(path, newline='', encoding='utf-8', errors='replace') as f:
        data = list(csv.reader(f))
    if len(data) < rows:
        return None
    try:
        return [float(x.replace('\u2212', '-')) for x in data[rows - 1][1:17]]
    except ValueError:
        return None


def agree(a, b):
    return a is not None and b is not None and all(abs(x - y) <= 1e-9 * max(1, abs(x)) for x, y in zip(a, b))


def libreoffice_profile(work, recalc):
    prof = os.path.join(work, 'lo-%s' % ('always' if recalc else 'never'))
    user = os.path.join(prof, 'user')
    os.makedirs(user, exist_ok=True)
    with open(os.path.join(user, 'registrymodifications.xcu'), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" '
                'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                '<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" '
                'oor:op="fuse"><value>%d</value></prop></item>\n</oor:items>\n' % (0 if recalc else 1))
    return prof


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    ap.add_argument('--rows', type=int, default=62500)
    ap.add_argument('--bench', default=os.path.join(root, 'build-rel', 'bin', 'bench_qvcells'))
    ap.add_argument('--keep', action='store_true', help='keep the work folder')
    args = ap.parse_args()
    rows = max(20, min(65536, args.rows))
    work = tempfile.mkdtemp(prefix='qvcells-bench-')
    try:
        print('rows %d, formulas %d, work folder %s' % (rows, rows * 16, work))
        engine = None
        if os.path.exists(args.bench):
            env = dict(os.environ, QV_BENCH_ROWS=str(rows))
            r = subprocess.run([args.bench], env=env, capture_output=True, text=True)
            sys.stdout.write(r.stdout)
            for line in r.stderr.splitlines():
                if line.startswith('QVCELLS_LAST_ROW'):
                    engine = [float(x) for x in line.split()[1:]]
        else:
            print('no benchmark at %s (build it optimised first)' % args.bench)

        try:
            import openpyxl  # noqa: F401
        except ImportError:
            print('python3-openpyxl is not installed: no peers')
            return 0
        xlsx = os.path.join(work, 'bench.xlsx')
        t0 = time.monotonic()
        write_xlsx(xlsx, rows)
        print('\nxlsx written in %.1f s (%.1f MB)' % (time.monotonic() - t0, os.path.getsize(xlsx) / 1e6))
        print('%-40s %10s %10s  %s' % ('peer', 'seconds', 'recalc', 'last row'))

        if os.path.exists('/usr/bin/ssconvert'):
            times = {}
            for recalc in (False, True):
                out = os.path.join(work, 'gn-%d.csv' % recalc)
                times[recalc], rc = timed("/usr/bin/ssconvert %s '%s' '%s'" % ('--recalc' if recalc else '', xlsx, out))
            values = last_row(os.path.join(work, 'gn-1.csv'), rows)
            print('%-40s %10.2f %10.2f  %s' % ('ssconvert --recalc (load, calc, write)', times[True],
                                               times[True] - times[False],
                                               'agrees' if agree(values, engine) else 'DIFFERS'))
        else:
            print('/usr/bin/ssconvert is not installed')

        if os.path.exists('/usr/bin/soffice'):
            times = {}
            for recalc in (False, True):
                prof = libreoffice_profile(work, recalc)
                outdir = os.path.join(work, 'lo-%d' % recalc)
                env = dict(os.environ, HOME=work)
                times[recalc], rc = timed(
                    "/usr/bin/soffice -env:UserInstallation=file://%s --headless --convert-to "
                    "'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,false,false,false' "
                    "--outdir '%s' '%s'" % (prof, outdir, xlsx), env)
            values = last_row(os.path.join(work, 'lo-1', 'bench.csv'), rows)
            print('%-40s %10.2f %10.2f  %s' % ('soffice headless (load, calc, write)', times[True],
                                               times[True] - times[False],
                                               'agrees' if agree(values, engine) else 'DIFFERS'))
        else:
            print('/usr/bin/soffice is not installed')
        print('("recalc" is the time with recalculation less the time without, the peers\' counterpart of '
              'BM_FullRecalculation; openpyxl writes no cached values, so LibreOffice calculates on load '
              'either way and its difference is noise.)')
    finally:
        if args.keep:
            print('kept', work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
