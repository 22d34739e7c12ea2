#!/usr/bin/python3
# The peers of bench_qvcalc_text on the same work, run by it after its own figures:
#   compare.py ROWS FILE
# Python's csv module writes a sheet of ROWS rows by 16 columns (the benchmark's cells) and reads
# FILE, the CSV our export wrote of that sheet, turning numbers into floats as an import does;
# /usr/bin/ssconvert (when installed, and for 100,000 cells or fewer unless QV_BENCH_FULL is set)
# converts FILE to .xlsx, start-up included. Exits 1 when a peer fails.
import csv, os, subprocess, sys, tempfile, time

rows, path = int(sys.argv[1]), sys.argv[2]
cols = 16
tmp = tempfile.mkdtemp()
out = os.path.join(tmp, 'peer.csv')


def cell(r, c):
    if c % 8 == 3:
        return 'text ' + chr(97 + (r + c) % 26)
    if c % 8 == 7:
        return 'a, "quoted" text'
    return r * 16.0 + c + 0.25


def best(f, rounds=3):
    times = []
    for _ in range(rounds):
        t = time.perf_counter()
        result = f()
        times.append((time.perf_counter() - t) * 1000)
    return min(times), result


def write():
    with open(out, 'w', newline='', encoding='cp1252') as f:
        w = csv.writer(f)
        for r in range(rows):
            w.writerow([cell(r, c) for c in range(cols)])


def read():
    n = 0
    with open(path, newline='', encoding='cp1252') as f:
        for row in csv.reader(f):
            for field in row:
                try:
                    float(field)
                except ValueError:
                    pass
                n += 1
    return n


cells = rows * cols
ms, _ = best(write)
print('python csv, export of %d cells: %.0f ms (%.0f k cells/s)' % (cells, ms, cells / ms))
ms, n = best(read)
print('python csv, import of the same file (numbers as floats): %.0f ms (%.0f k cells/s)' % (ms, n / ms))
failed = n != cells
if failed:
    print('python csv read %d cells, not %d' % (n, cells))
if os.access('/usr/bin/ssconvert', os.X_OK):
    if cells <= 100000 or os.environ.get('QV_BENCH_FULL'):
        t = time.perf_counter()
        rc = subprocess.run(['/usr/bin/ssconvert', path, os.path.join(tmp, 'peer.xlsx')], capture_output=True).returncode
        print('/usr/bin/ssconvert, the same file to .xlsx: %.0f ms (start-up included)%s'
              % ((time.perf_counter() - t) * 1000, '' if rc == 0 else ' (failed)'))
        failed = failed or rc != 0
else:
    print('/usr/bin/ssconvert is not installed (gnumeric): no figure beside it')
for name in os.listdir(tmp):
    os.remove(os.path.join(tmp, name))
os.rmdir(tmp)
sys.exit(1 if failed else 0)
