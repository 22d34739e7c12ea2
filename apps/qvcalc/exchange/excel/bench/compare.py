#!/usr/bin/python3
# Times the peers on the benchmark's sheet: python3-xlwt writing it, python3-xlrd reading it,
# and soffice converting it to .xlsx; run beside bench_qvcalc_xls (same QV_BENCH_ROWS).
import os, subprocess, sys, tempfile, time

rows = int(os.environ.get('QV_BENCH_ROWS', '65536'))
tmp = tempfile.mkdtemp()
path = os.path.join(tmp, 'peer.xls')

import xlwt, xlrd
t = time.time()
wb = xlwt.Workbook()
ws = wb.add_sheet('Sheet1')
for r in range(rows):
    for c in range(16):
        ws.write(r, c, 'text ' + chr(97 + (r + c) % 26) if c % 4 == 3 else r * 16.0 + c + 0.25)
wb.save(path)
print('xlwt write  %8.0f ms' % ((time.time() - t) * 1000))
t = time.time()
xlrd.open_workbook(path)
print('xlrd read   %8.0f ms' % ((time.time() - t) * 1000))
if os.access('/usr/bin/soffice', os.X_OK):
    t = time.time()
    subprocess.run(['/usr/bin/soffice', '--headless', '--convert-to', 'xlsx', '--outdir', tmp, path],
                   capture_output=True)
    print('soffice     %8.0f ms (start-up included)' % ((time.time() - t) * 1000))
