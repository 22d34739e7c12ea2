#!/usr/bin/python3
# Times the peers on the benchmark's sheet (62,500 rows by 16 columns, 1,000,000 cells): Python's
# csv module writing and reading it, and ssconvert converting it to .xlsx and back to CSV; run
# beside bench_qvcalc_text.
import csv, os, subprocess, tempfile, time

rows, cols = 62500, 16
tmp = tempfile.mkdtemp()
path = os.path.join(tmp, 'peer.csv')


def cell(r, c):
    if c % 8 == 3:
        return 'text ' + chr(97 + (r + c) % 26)
    if c % 8 == 7:
        return 'a, "quoted" text'
    return r * 16.0 + c + 0.25


t = time.time()
with open(path, 'w', newline='', encoding='cp1252') as f:
    w = csv.writer(f)
    for r in range(rows):
        w.writerow([cell(r, c) for c in range(cols)])
print('csv write   %8.0f ms' % ((time.time() - t) * 1000))
t = time.time()
with open(path, newline='', encoding='cp1252') as f:
    n = sum(len(row) for row in csv.reader(f))
print('csv read    %8.0f ms (%d cells)' % ((time.time() - t) * 1000, n))
if os.access('/usr/bin/ssconvert', os.X_OK):
    xlsx = os.path.join(tmp, 'peer.xlsx')
    t = time.time()
    subprocess.run(['/usr/bin/ssconvert', path, xlsx], capture_output=True)
    print('ssconvert in  %6.0f ms (start-up included)' % ((time.time() - t) * 1000))
    t = time.time()
    subprocess.run(['/usr/bin/ssconvert', xlsx, os.path.join(tmp, 'back.csv')], capture_output=True)
    print('ssconvert out %6.0f ms (start-up included)' % ((time.time() - t) * 1000))
