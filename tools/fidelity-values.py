#!/usr/bin/python3
"""Value-level comparison of workbooks, beside the fidelity harness's page comparison.

  /usr/bin/python3 tools/fidelity-values.py [--bin DIR | --ours DIR] [--out DIR] [-j N] FILE|FOLDER...

For every sheet of each .xlsx / .xls workbook:
  cached   the values the file stores (openpyxl with data_only for .xlsx, xlrd for .xls);
  recalc   Gnumeric's recalculation (/usr/bin/ssconvert --recalc, every sheet to CSV, once as
           raw values and once as shown), cached by the input's SHA-256 under
           ~/.cache/orvanta-fidelity/ssconvert/ like LibreOffice's PDFs;
  ours     qvcalc has no headless export (its command line prints: /p, /pt), so ours is what it
           prints: the active sheet's PDF (run here on a fresh profile, or taken from a fidelity
           report's ours/ folder with --ours).

Columns of values.tsv (one row a sheet):
  cells           non-empty cells in cached or recalc
  cached_equal    share of cells whose cached value equals the recalculated one (numbers within
                  a relative 1e-9, text exactly, TRUE/FALSE as booleans); no_cached counts
                  formula cells without a stored value
  shown_found     active sheet: share of cells whose shown text (Gnumeric's, as formatted) is in
                  our print, every word of it (word multiset as the harness's, each use consumed);
                  a number Gnumeric writes as ##### or in E form for want of width is left out
  numbers_found   active sheet: share of numeric cells whose value (stored or recalculated) is
                  among our printed numbers at the precision printed (1,234.5 / (12) / 45% /
                  1.2E+03 forms; each printed number used once)
  missing         a few cells not found in our print, as A1=shown text
  differ          a few cells whose cached and recalculated values differ
"""

import argparse
import bisect
import warnings
import concurrent.futures
import csv
import datetime
import hashlib
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fidelity  # noqa: E402

SSCONVERT = "/usr/bin/ssconvert"
WORKBOOKS = (".xlsx", ".xls")


def col_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def ref(r, c):
    return "%s%d" % (col_name(c), r + 1)


# ----------------------------------------------------------------------------- peers

def ssconvert_sheets(path, timeout):
    """Gnumeric's recalculated sheets: {"status", "raw": [rows...], "shown": [rows...]} per
    sheet index, cached by the input's hash."""
    sha = fidelity.sha256_of(path)
    cache = os.path.join(fidelity.cache_root(), "ssconvert", sha)
    meta_path = os.path.join(cache, "meta.json")
    try:
        with open(meta_path, encoding="utf-8") as f:
            meta = json.load(f)
    except (OSError, ValueError):
        meta = None
    if meta is None:
        box = tempfile.mkdtemp(prefix="qv-ssconvert-")
        try:
            src = os.path.join(box, "book" + os.path.splitext(path)[1].lower())
            shutil.copyfile(path, src)
            out = os.path.join(box, "out")
            os.makedirs(out)
            status, message = "ok", ""
            for kind, fmt in (("raw", "raw"), ("shown", "preserve")):
                code, _, err, _ = fidelity.run_limited(
                    [SSCONVERT, "--recalc", "-S", "-T", "Gnumeric_stf:stf_assistant",
                     "-O", "format=%s separator=, quoting-mode=auto eol=unix" % fmt,
                     src, os.path.join(out, kind + ".%n.csv")], timeout, cwd=box,
                    env=dict(os.environ, HOME=box))
                if code is None:
                    status, message = "timeout", "ssconvert did not finish in %d s" % timeout
                    break
                if not any(f.startswith(kind + ".") for f in os.listdir(out)):
                    status = "failed"
                    message = next((l for l in err.decode("utf-8", "replace").splitlines() if l.strip()),
                                   "exit %d" % code)
                    break
            os.makedirs(os.path.dirname(cache), exist_ok=True)
            tmp = tempfile.mkdtemp(dir=os.path.dirname(cache), prefix=".tmp-")
            for f in os.listdir(out):
                shutil.copyfile(os.path.join(out, f), os.path.join(tmp, f))
            meta = {"status": status, "message": message}
            with open(os.path.join(tmp, "meta.json"), "w", encoding="utf-8") as f:
                json.dump(meta, f)
            try:
                os.replace(tmp, cache)
            except OSError:   # another run cached it meanwhile
                shutil.rmtree(tmp, ignore_errors=True)
        finally:
            shutil.rmtree(box, ignore_errors=True)
    result = {"status": meta["status"], "message": meta.get("message", ""), "sheets": {}}
    if meta["status"] == "ok":
        for f in sorted(os.listdir(cache)):
            m = re.match(r"(raw|shown)\.(\d+)\.csv$", f)
            if m:
                with open(os.path.join(cache, f), encoding="utf-8", errors="replace", newline="") as fh:
                    rows = list(csv.reader(fh))
                result["sheets"].setdefault(int(m.group(2)), {})[m.group(1)] = rows
    return result


def excel_serial(value, epoch1904):
    if isinstance(value, datetime.datetime):
        base = datetime.datetime(1904, 1, 1) if epoch1904 else datetime.datetime(1899, 12, 30)
        return (value - base).total_seconds() / 86400
    if isinstance(value, datetime.date):
        return excel_serial(datetime.datetime(value.year, value.month, value.day), epoch1904)
    if isinstance(value, datetime.time):
        return (value.hour * 3600 + value.minute * 60 + value.second + value.microsecond / 1e6) / 86400
    if isinstance(value, datetime.timedelta):
        return value.total_seconds() / 86400
    return value


def cached_sheets(path):
    """[(name, {(row, col): value})] from the file's stored values, or raises."""
    if path.lower().endswith(".xlsx"):
        import openpyxl
        warnings.simplefilter("ignore")   # its notes on unsupported extensions are not ours
        book = openpyxl.load_workbook(path, data_only=True, read_only=True)
        epoch1904 = bool(getattr(book, "epoch", None) and book.epoch.year == 1904)
        sheets = []
        for ws in book.worksheets:
            cells = {}
            if hasattr(ws, "reset_dimensions"):
                ws.reset_dimensions()   # a stored A1:XFD1048576 would pad every row
            for row in ws.iter_rows():
                for cell in row:
                    v = getattr(cell, "value", None)
                    if v is None or v == "":
                        continue
                    cells[(cell.row - 1, cell.column - 1)] = excel_serial(v, epoch1904)
            sheets.append((ws.title, cells))
        # chart sheets hold no cells but count among the sheets ssconvert writes
        return sheets
    import xlrd
    book = xlrd.open_workbook(path, on_demand=True, formatting_info=False)
    sheets = []
    for i in range(book.nsheets):
        sh = book.sheet_by_index(i)
        cells = {}
        for r in range(sh.nrows):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                    continue
                v = cell.value
                if cell.ctype == xlrd.XL_CELL_BOOLEAN:
                    v = bool(v)
                elif cell.ctype == xlrd.XL_CELL_ERROR:
                    v = xlrd.error_text_from_code.get(v, "#ERR")
                elif cell.ctype == xlrd.XL_CELL_TEXT and v == "":
                    continue
                cells[(r, c)] = v
        sheets.append((sh.name, cells))
    return sheets


def grid(rows):
    return {(r, c): v for r, row in enumerate(rows) for c, v in enumerate(row) if v != ""}


def as_number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def same_value(cached, recalc_text):
    if isinstance(cached, bool):
        return recalc_text.upper() == ("TRUE" if cached else "FALSE")
    if isinstance(cached, (int, float)):
        n = as_number(recalc_text)
        if n is None:
            return False
        return abs(n - cached) <= 1e-9 * max(1.0, abs(n), abs(cached))
    return str(cached).strip() == recalc_text.strip()


def origin(raw, cached):
    """Where Gnumeric's CSV starts: the offset that matches the most stored values, of the
    used range's corner and A1."""
    if not cached or not raw:
        return 0, 0
    r0 = min(r for r, _ in cached)
    c0 = min(c for _, c in cached)
    best, best_hits = (0, 0), -1
    for dr, dc in ((r0, c0), (0, 0), (r0, 0), (0, c0)):
        hits = sum(1 for (r, c), v in raw.items() if (r + dr, c + dc) in cached
                   and same_value(cached[(r + dr, c + dc)], v))
        if hits > best_hits:
            best, best_hits = (dr, dc), hits
    return best


_E_FORM = re.compile(r"^[-\u2212]?\d(\.\d+)?E[-+\u2212]\d+$")


def narrow_artefact(shown_text, value):
    """Gnumeric writes a number that does not fit its idea of the column's width as ##### or in
    E form: no reference for what a printed sheet shows."""
    t = shown_text.strip()
    if t and set(t) == {"#"}:
        return True
    return bool(_E_FORM.match(t)) and isinstance(value, (int, float)) and 1e-4 <= abs(value) < 1e11


# ----------------------------------------------------------------------------- our print

_NUMBER = re.compile(r"^\(?[-+\u2212]?[$€£¥]?[-+\u2212]?(\d{1,3}(?:,\d{3})+|\d+)?(\.\d+)?([eE][-+]?\d+)?%?\)?$")


def printed_numbers(text):
    """Sorted (value, tolerance) of the numbers in our print's words."""
    out = []
    for token in text.split():
        token = token.strip(";:")
        m = _NUMBER.match(token)
        if not m or not (m.group(1) or m.group(2)):
            continue
        digits = (m.group(1) or "0").replace(",", "")
        frac = m.group(2) or ""
        try:
            value = float(digits + frac + (m.group(3) or ""))
        except ValueError:
            continue
        decimals = len(frac) - 1 if frac else 0
        exponent = int(m.group(3)[1:]) if m.group(3) else 0
        tol = 0.5 * 10.0 ** (exponent - decimals)
        if token.startswith("(") and token.endswith(")") or re.match(r"^\(?[-\u2212]", token) or \
                re.match(r"^\(?[$€£¥][-\u2212]", token):
            value = -value
        if token.rstrip(")").endswith("%"):
            value, tol = value / 100, tol / 100
        out.append((value, tol * 1.0001))
    out.sort()
    return out


def find_numbers(cells, printed):
    """How many cells (each a tuple of acceptable values: stored, recalculated) are among the
    printed numbers, each printed number used once."""
    keys = [p[0] for p in printed]
    used = [False] * len(printed)
    widest = max((p[1] for p in printed), default=0)
    found = 0
    for values in cells:
        hit = None
        for v in values:
            i = bisect.bisect_left(keys, v - widest)
            while i < len(keys) and keys[i] <= v + widest:
                if not used[i] and abs(keys[i] - v) <= printed[i][1]:
                    hit = i
                    break
                i += 1
            if hit is not None:
                break
        if hit is not None:
            used[hit] = True
            found += 1
    return found


# ----------------------------------------------------------------------------- one workbook

def active_sheet(path, work):
    copy = os.path.join(work, "active" + os.path.splitext(path)[1].lower())
    try:
        if path.lower().endswith(".xlsx"):
            return fidelity.xlsx_active_only(path, copy)
        return fidelity.xls_active_only(path, copy)
    except fidelity.TransformError:
        return 0


def compare_book(path, label, args, work):
    box = tempfile.mkdtemp(dir=work, prefix="values-")
    rows, notes = [], []
    try:
        recalc = ssconvert_sheets(path, args.timeout)
        if recalc["status"] != "ok":
            notes.append("ssconvert: " + (recalc["message"] or recalc["status"]))
        try:
            cached = cached_sheets(path)
        except Exception as e:   # the peers raise many kinds on damaged files
            cached = None
            notes.append("cached values unreadable (%s: %s)" % (type(e).__name__, str(e)[:120]))
        active = active_sheet(path, box)
        # our print of the active sheet
        ours_text = None
        if args.ours:
            pdf = os.path.join(args.ours, re.sub(r"[^\w.+-]+", "_", label) + ".pdf")
            if os.path.isfile(pdf):
                ours_text = fidelity.pdf_text(pdf)
            else:
                notes.append("no print of ours in " + args.ours)
        elif args.bin:
            result = fidelity.run_ours(path, args.bin, box, args.timeout)
            if result["status"] == "ok":
                ours_text = fidelity.pdf_text(result["pdf"])
            else:
                notes.append("ours: %s %s" % (result["status"], result.get("reason", "")))
        count = max(len(cached or []), len(recalc["sheets"]))
        for i in range(count):
            name, cvals = cached[i] if cached and i < len(cached) else ("#%d" % (i + 1), None)
            sheet = recalc["sheets"].get(i, {})
            raw, shown = grid(sheet.get("raw", [])), grid(sheet.get("shown", []))
            # Gnumeric writes the sheet from its used range's top-left cell, not from A1
            dr, dc = origin(raw, cvals)
            if dr or dc:
                raw = {(r + dr, c + dc): v for (r, c), v in raw.items()}
                shown = {(r + dr, c + dc): v for (r, c), v in shown.items()}
            row = {"file": label, "sheet": i + 1, "name": name, "active": "yes" if i == active else "",
                   "cells": "", "cached_equal": "", "no_cached": "", "shown_found": "",
                   "numbers_found": "", "missing": "", "differ": ""}
            keys = set(raw) | set(cvals or {})
            row["cells"] = len(keys)
            if cvals is not None and sheet:
                equal, no_cached, differ = 0, 0, []
                for k in sorted(keys):
                    if k not in cvals:
                        no_cached += 1
                        continue
                    if k in raw and same_value(cvals[k], raw[k]):
                        equal += 1
                    else:
                        differ.append("%s=%r/%r" % (ref(*k), cvals[k], raw.get(k, "")))
                compared = len(keys) - no_cached
                row["cached_equal"] = round(equal / compared, 4) if compared else ""
                row["no_cached"] = no_cached
                row["differ"] = " ".join(differ[:4])
            if i == active and ours_text is not None:
                texts = shown if shown else {k: str(v) for k, v in (cvals or {}).items()}
                have = fidelity.words(ours_text)
                found, missing, worded = 0, [], 0
                for k in sorted(texts):
                    ws = fidelity.words(texts[k])
                    if not ws:
                        continue
                    value = as_number(raw.get(k)) if k in raw else (cvals or {}).get(k)
                    if narrow_artefact(texts[k], value):
                        continue
                    worded += 1
                    if all(have.get(w, 0) >= n for w, n in ws.items()):
                        for w, n in ws.items():
                            have[w] -= n
                        found += 1
                    else:
                        missing.append("%s=%s" % (ref(*k), texts[k][:30]))
                row["shown_found"] = round(found / worded, 4) if worded else ""
                row["missing"] = " ".join(missing[:5])
                numbers = []
                for k in set(raw) | set(cvals or {}):
                    shown_text = texts.get(k, "")
                    # dates and times print as words, not numbers
                    if not printed_numbers(shown_text):
                        continue
                    values = []
                    for v in ((cvals or {}).get(k), raw.get(k)):
                        n = as_number(v) if isinstance(v, str) else (
                            v if isinstance(v, (int, float)) and not isinstance(v, bool) else None)
                        if n is not None and math.isfinite(n):
                            values.append(n)
                    if values:
                        numbers.append(tuple(values))
                if numbers:
                    row["numbers_found"] = round(find_numbers(numbers, printed_numbers(ours_text)) / len(numbers), 4)
            rows.append(row)
        if not rows:
            rows.append({"file": label, "sheet": "", "name": "", "active": "", "cells": 0})
        for r in rows:
            r["note"] = "; ".join(notes)
        return rows
    finally:
        shutil.rmtree(box, ignore_errors=True)


COLUMNS = ["file", "sheet", "name", "active", "cells", "cached_equal", "no_cached", "shown_found",
           "numbers_found", "missing", "differ", "note"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--bin", default=None, help="folder of qvcalc: print each workbook here")
    ap.add_argument("--ours", default=None, help="a fidelity report's ours/ folder: use its prints")
    ap.add_argument("--out", default=None, help="report folder (default: a new one under /tmp)")
    ap.add_argument("-j", "--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--match", default=None)
    args = ap.parse_args()
    if not os.access(SSCONVERT, os.X_OK):
        print("fidelity-values: %s is missing (gnumeric)" % SSCONVERT, file=sys.stderr)
        return 3
    if args.bin:
        args.bin = os.path.abspath(args.bin)
    if args.ours:
        args.ours = os.path.abspath(args.ours)
    files = [f for f in fidelity.collect(args.paths, args.match) if f.lower().endswith(WORKBOOKS)]
    if not files:
        print("fidelity-values: no workbooks", file=sys.stderr)
        return 2
    labels = dict(zip(files, fidelity.labels_for(files)))
    out_dir = os.path.abspath(args.out or tempfile.mkdtemp(prefix="fidelity-values-", dir="/tmp"))
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="qv-fidelity-values-")
    rows = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(compare_book, f, labels[f], args, work): f for f in files}
            for n, fut in enumerate(concurrent.futures.as_completed(futures), 1):
                f = futures[fut]
                try:
                    rows.extend(fut.result())
                except Exception as e:   # one workbook's fault must not end the run
                    rows.append({"file": labels[f], "note": "comparison failed: %s: %s" % (type(e).__name__, e)})
                print("values %d/%d %s" % (n, len(files), labels[f]), file=sys.stderr, flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    rows.sort(key=lambda r: (r["file"], r.get("sheet") or 0))
    with open(os.path.join(out_dir, "values.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(str(r.get(c, "")).replace("\t", " ").replace("\n", " ") for c in COLUMNS) + "\n")

    def mean(xs):
        xs = [float(x) for x in xs if x not in ("", None)]
        return "%.4f (%d sheets)" % (sum(xs) / len(xs), len(xs)) if xs else "-"
    active = [r for r in rows if r.get("active") == "yes"]
    summary = [
        ("workbooks", len(files)),
        ("sheets", len([r for r in rows if r.get("sheet")])),
        ("mean share of cached values equal to Gnumeric's recalculation", mean(r.get("cached_equal") for r in rows)),
        ("active sheets: mean share of shown cell texts found in our print", mean(r.get("shown_found") for r in active)),
        ("active sheets: mean share of numeric cells found in our print", mean(r.get("numbers_found") for r in active)),
    ]
    with open(os.path.join(out_dir, "values-report.txt"), "w", encoding="utf-8") as f:
        f.write("Value comparison: %s\n\n" % " ".join(args.paths))
        for k, v in summary:
            f.write("  %-70s %s\n" % (k, v))
        f.write("\nActive sheets, fewest cells found in our print first:\n")
        for r in sorted(active, key=lambda r: float(r["shown_found"]) if r.get("shown_found") not in ("", None) else 2):
            f.write("  %6s %6s  %s [%s]  %s\n" % (r.get("shown_found", ""), r.get("numbers_found", ""), r["file"],
                                                r["name"], r.get("missing", "")[:120]))
    for k, v in summary:
        print("%-70s %s" % (k, v))
    print("report: %s/values-report.txt" % out_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
