#!/usr/bin/python3
"""Opens and prints a book of formulas without cached values in the spreadsheet and, beside it,
in LibreOffice and Gnumeric: wall time and peak memory (/usr/bin/time -v) of each.

The book (written with python3-openpyxl), for F formulas in R = F / 4 rows:
  A      inputs: A(i) = i mod 97
  B      arithmetic: A(i) * 2 + 1
  C      growing sums: SUM($B$1:B(i))
  D      exact lookups over a table of 10,000 rows: VLOOKUP(MOD(i*7919,10000)+1,$K$1:$L$10000,2,FALSE)
  E      arithmetic on both: C(i) - D(i) / 2
  K, L   the table: K(k) = k, L(k) = k mod 89 + 0.5

  support/qvcells/bench/book.py [--formulas 10000,100000] [--qvcalc build-opt/bin/qvcalc]

Each program opens the book, calculates every formula and prints it to PDF: ours with
"qvcalc /p" on a profile of its own, LibreOffice with --convert-to pdf on a profile of its own
(the benchmark command's, made before, when QV_BENCH_SOFFICE_PROFILE names it: no run pays for a
profile's making), Gnumeric with ssconvert --recalc. The last row's sum is checked in each PDF's text.
--runs runs each program that many times on each book (interleaved) and prints the median.

With --families, books of one family of range formulas over n rows each (--rows, default 10000;
A(i) = i mod 97, B(i) = A(i) * 2 + 1, C(i) the family's formula, D1 a check of column C):
  sum          SUM($B$1:B(i))                      growing
  average      AVERAGE($B$1:B(i))                  growing
  sumif        SUMIF($A$1:A(i),">48",$B$1:B(i))    growing, one criterion
  countif      COUNTIF($A$1:A(i),A(i))             growing, the row's own value
  match        MATCH(B(i),$B$1:B(i),0)             growing, exact
  countif-all  COUNTIF($A$1:A(n),A(i))             shared
  sumif-all    SUMIF($A$1:A(n),">"&A(i),$B$1:B(n)) shared, a criterion each
  match-all    MATCH(B(i),$B$1:B(n),0)             shared, exact
Each program runs each book --runs times (interleaved); the median is printed, and D1's value
is checked in the PDF's text. --peer-timeout bounds a peer's run (Gnumeric takes minutes on
the growing families of 65,536 rows): a peer past it is shown as a time-out.
"""
import argparse
import fractions
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

TIME = '/usr/bin/time'
SOFFICE = '/usr/bin/soffice'
SSCONVERT = '/usr/bin/ssconvert'
PDFTOTEXT = '/usr/bin/pdftotext'
TABLE = 10000


def write_book(path, formulas):
    import openpyxl
    rows = max(1, formulas // 4)
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('Sheet1')
    for i in range(1, max(rows, TABLE) + 1):
        line = [None] * 12
        if i <= rows:
            line[0] = i % 97
            line[1] = '=A%d*2+1' % i
            line[2] = '=SUM($B$1:B%d)' % i
            line[3] = '=VLOOKUP(MOD(%d*7919,%d)+1,$K$1:$L$%d,2,FALSE)' % (i, TABLE, TABLE)
            line[4] = '=C%d-D%d/2' % (i, i)
        if i <= TABLE:
            line[10] = i
            line[11] = i % 89 + 0.5
        ws.append(line)
    wb.save(path)
    return rows


FAMILIES = {
    'sum': '=SUM($B$1:B{i})',
    'average': '=AVERAGE($B$1:B{i})',
    'sumif': '=SUMIF($A$1:A{i},">48",$B$1:B{i})',
    'countif': '=COUNTIF($A$1:A{i},A{i})',
    'match': '=MATCH(B{i},$B$1:B{i},0)',
    'countif-all': '=COUNTIF($A$1:A{n},A{i})',
    'sumif-all': '=SUMIF($A$1:A{n},">"&A{i},$B$1:B{n})',
    'match-all': '=MATCH(B{i},$B$1:B{n},0)',
}


def family_values(family, n):
    """Column C of a family's book, exactly (fractions for the averages)."""
    a = [i % 97 for i in range(1, n + 1)]
    b = [x * 2 + 1 for x in a]
    out = []
    if family in ('sum', 'average', 'sumif', 'countif', 'match'):
        total = count = 0
        seen = {}
        first = {}
        for i in range(n):
            if family == 'sum':
                total += b[i]
                out.append(total)
            elif family == 'average':
                total += b[i]
                count += 1
                out.append(fractions.Fraction(total, count))
            elif family == 'sumif':
                total += b[i] if a[i] > 48 else 0
                out.append(total)
            elif family == 'countif':
                seen[a[i]] = seen.get(a[i], 0) + 1
                out.append(seen[a[i]])
            else:
                first.setdefault(b[i], i + 1)
                out.append(first[b[i]])
        return out
    counts, firsts = {}, {}
    for i in range(n):
        counts[a[i]] = counts.get(a[i], 0) + 1
        firsts.setdefault(b[i], i + 1)
    if family == 'countif-all':
        return [counts[a[i]] for i in range(n)]
    if family == 'match-all':
        return [firsts[b[i]] for i in range(n)]
    per = {}
    for j in range(n):
        per[a[j]] = per.get(a[j], 0) + b[j]
    above = {v: sum(t for k, t in per.items() if k > v) for v in per}
    return [above[a[i]] for i in range(n)]


def write_family(path, family, n):
    """The book of one family over n rows; answers D1's value (the rounded sum of column C)."""
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet('Sheet1')
    ws.column_dimensions['D'].width = 24
    formula = FAMILIES[family]
    for i in range(1, n + 1):
        line = [i % 97, '=A%d*2+1' % i, formula.format(i=i, n=n)]
        if i == 1:
            line.append('=ROUND(SUM($C$1:C%d),0)' % n)
        ws.append(line)
    wb.save(path)
    total = sum(family_values(family, n))
    return int(total + fractions.Fraction(1, 2)) if isinstance(total, fractions.Fraction) else total


def last_sum(rows):
    return sum((i % 97) * 2 + 1 for i in range(1, rows + 1))


def run_timed(cmd, cwd, env, timeout):
    """(seconds, peak MB, exit status) of cmd under /usr/bin/time -v; None figures when unknown."""
    log = os.path.join(cwd, 'time.log')
    # A session of its own: a run past its time ends with every process it started (the
    # program under /usr/bin/time would go on working, and weigh on the runs after it).
    p = subprocess.Popen([TIME, '-v', '-o', log] + cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        status = p.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        p.wait()
        return None, None, 'time-out after %d s' % timeout
    seconds = peak = None
    try:
        with open(log) as f:
            text = f.read()
        m = re.search(r'Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (?:(\d+):)?(\d+):([\d.]+)', text)
        if m:
            seconds = int(m.group(1) or 0) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
        m = re.search(r'Maximum resident set size \(kbytes\): (\d+)', text)
        if m:
            peak = int(m.group(1)) / 1024.0
    except OSError:
        pass
    return seconds, peak, status


def pdf_holds(pdf, value):
    """Whether the PDF's text shows the number (with or without thousands separators)."""
    if not pdf or not os.path.exists(pdf) or not os.path.exists(PDFTOTEXT):
        return False
    text = subprocess.run([PDFTOTEXT, pdf, '-'], capture_output=True).stdout.decode('utf-8', 'replace')
    return str(value) in text.replace(',', '').replace('\u00a0', '')


def fresh_env(box):
    env = {k: v for k, v in os.environ.items() if not k.startswith('QV_TEST_')}
    for d in ('config', 'data', 'cache', 'run', 'home'):
        os.makedirs(os.path.join(box, d), exist_ok=True)
    os.chmod(os.path.join(box, 'run'), 0o700)
    env.update(QV_CONFIG_DIR=os.path.join(box, 'config'), XDG_CONFIG_HOME=os.path.join(box, 'config'),
               XDG_DATA_HOME=os.path.join(box, 'data'), XDG_STATE_HOME=os.path.join(box, 'state'),
               XDG_CACHE_HOME=os.path.join(box, 'cache'),
               XDG_RUNTIME_DIR=os.path.join(box, 'run'), HOME=os.path.join(box, 'home'), TMPDIR=box)
    return env


def ours(qvcalc, book, work, timeout):
    if not os.path.exists(qvcalc):
        return None, 'no %s (build it optimised first)' % qvcalc
    box = tempfile.mkdtemp(dir=work, prefix='ours-')
    doc = os.path.join(box, 'doc')
    os.makedirs(doc)
    shutil.copyfile(book, os.path.join(doc, 'book.xlsx'))
    seconds, peak, status = run_timed([os.path.abspath(qvcalc), '/p', 'book.xlsx'], doc, fresh_env(box), timeout)
    pdfs = [f for f in os.listdir(doc) if f.lower().endswith('.pdf')]
    return (seconds, peak, status, os.path.join(doc, pdfs[0]) if pdfs else None), None


def libreoffice(book, work, timeout):
    if not os.path.exists(SOFFICE):
        return None, '%s is not installed' % SOFFICE
    box = tempfile.mkdtemp(dir=work, prefix='lo-')
    env = fresh_env(box)
    out = os.path.join(box, 'out')
    profile = os.environ.get('QV_BENCH_SOFFICE_PROFILE') or os.path.join(box, 'profile')
    seconds, peak, status = run_timed(
        [SOFFICE, '-env:UserInstallation=file://%s' % profile, '--headless',
         '--convert-to', 'pdf', '--outdir', out, book], box, env, timeout)
    pdf = os.path.join(out, 'book.pdf')
    return (seconds, peak, status, pdf if os.path.exists(pdf) else None), None


def gnumeric(book, work, timeout):
    if not os.path.exists(SSCONVERT):
        return None, '%s is not installed' % SSCONVERT
    box = tempfile.mkdtemp(dir=work, prefix='gn-')
    pdf = os.path.join(box, 'book.pdf')
    seconds, peak, status = run_timed([SSCONVERT, '--recalc', book, pdf], box, fresh_env(box), timeout)
    return (seconds, peak, status, pdf if os.path.exists(pdf) else None), None


def median(xs):
    xs = sorted(x for x in xs if x is not None)
    return xs[len(xs) // 2] if xs else None


def run_book(book, expect, label, programs, args, work):
    """Each program on the book args.runs times, interleaved; prints the medians. Answers False
    when ours failed or did not show the expected value."""
    runners = (('ours', lambda t: ours(args.qvcalc, book, work, t), args.timeout),
               ('LibreOffice', lambda t: libreoffice(book, work, t), args.peer_timeout or args.timeout),
               ('Gnumeric', lambda t: gnumeric(book, work, t), args.peer_timeout or args.timeout))
    runners = [r for r in runners if r[0].lower() in programs]
    results = {name: [] for name, _, _ in runners}
    failed = {}
    for _ in range(max(1, args.runs)):
        for name, fn, timeout in runners:
            if name in failed:
                continue  # a time-out or a missing program is not tried again
            result, missing = fn(timeout)
            if missing:
                failed[name] = missing
                continue
            seconds, peak, code, pdf = result
            if code != 0:
                failed[name] = code if isinstance(code, str) else 'exit %s' % code
            elif not pdf:
                failed[name] = 'no PDF'
            elif not pdf_holds(pdf, expect):
                failed[name] = 'check %d NOT shown' % expect
            else:
                results[name].append((seconds, peak))
            if pdf:
                os.remove(pdf)
    ok = True
    for name, _, _ in runners:
        runs = results[name]
        note = failed.get(name, 'check %d shown' % expect)
        if name == 'ours' and name in failed:
            ok = False
        seconds = median([r[0] for r in runs])
        peak = median([r[1] for r in runs])
        print('%-22s %-12s %10s %10s  %s%s' % (label, name, '%.2f' % seconds if seconds is not None else '-',
                                             '%.0f' % peak if peak is not None else '-', note,
                                             ' (median of %d)' % len(runs) if len(runs) > 1 else ''))
        sys.stdout.flush()
    return ok


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    ap.add_argument('--formulas', default='10000,100000')
    ap.add_argument('--qvcalc', default=os.path.join(root, 'build-opt', 'bin', 'qvcalc'))
    ap.add_argument('--timeout', type=int, default=900)
    ap.add_argument('--families', default='', help='books of range formulas (%s), or all' % ', '.join(FAMILIES))
    ap.add_argument('--rows', default='10000', help="the families' sizes")
    ap.add_argument('--runs', type=int, default=1, help='runs of each program on each book (the median shows)')
    ap.add_argument('--peer-timeout', type=int, default=0, help="bound of a peer's run (default --timeout)")
    ap.add_argument('--programs', default='ours,LibreOffice,Gnumeric', help='which of them to run')
    ap.add_argument('--keep', action='store_true', help='keep the work folder')
    args = ap.parse_args()
    programs = [p.strip().lower() for p in args.programs.split(',')]
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        print('python3-openpyxl is not installed: no book to open')
        return 0
    work = tempfile.mkdtemp(prefix='qvcells-book-')
    status = 0
    try:
        if args.formulas:
            print('%-22s %-12s %10s %10s  %s' % ('formulas', 'program', 'seconds', 'peak MB', 'result'))
        for formulas in (int(x) for x in args.formulas.split(',') if x.strip()):
            book = os.path.join(work, 'f%d' % formulas, 'book.xlsx')
            os.makedirs(os.path.dirname(book))
            rows = write_book(book, formulas)
            if not run_book(book, last_sum(rows), '%d' % formulas, programs, args, work):
                status = 1
        families = list(FAMILIES) if args.families == 'all' else [f.strip() for f in args.families.split(',') if f.strip()]
        if families:
            print('%-22s %-12s %10s %10s  %s' % ('family, rows', 'program', 'seconds', 'peak MB', 'result'))
        for family in families:
            if family not in FAMILIES:
                print('no family %s (%s)' % (family, ', '.join(FAMILIES)))
                status = 1
                continue
            for n in (int(x) for x in args.rows.split(',') if x.strip()):
                book = os.path.join(work, '%s-%d' % (family, n), 'book.xlsx')
                os.makedirs(os.path.dirname(book))
                expect = write_family(book, family, n)
                if not run_book(book, expect, '%s %d' % (family, n), programs, args, work):
                    status = 1
    finally:
        if args.keep:
            print('kept', work)
        else:
            shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == '__main__':
    sys.exit(main())
