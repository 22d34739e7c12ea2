#!/usr/bin/python3
"""The round trip: other programs' files opened by ours and saved back in their own format.

Called through tools/fidelity.sh --round-trip (see its header). For each file of a format a
program both opens and saves (.docx, .rtf, .html, .htm, .txt: qvwrite; .xlsx, .xls, .csv: qvcalc;
.pptx, .ppt: qvshow):

  save    the program's save tool (<program>_save_back from --bin, on a fresh profile, headless)
          opens a copy of the file as the program opens it and saves it in place through the
          document's own save (what ctrl+s does); with --native, another copy is saved as the
          program's own format (.qzw, .qzs; .ppt for a .pptx)
  peers   LibreOffice's converter (a PDF of the saved file), and python-docx (.docx), openpyxl
          (.xlsx), xlrd (.xls) must each open the saved file without an error; a peer that
          refuses the original as well is named but not counted against the save
  ours    our program prints the original and the saved file (/p): the saved file must open
          again; the words of both prints and of both files (tools/fidelity_words.py reads the
          files), and the page likeness of the saved file's print to the original's (the
          first --pages pages, as tools/fidelity.py scores it), and LibreOffice's the same way
  parts   the parts the original holds (tools/fidelity_parts.py counts them from the package or
          the records: pictures, charts with their plot types and axes, tables, notes, comments,
          styles, defined names, sheets, slides, masters, links byte for byte...) are there again

A file our program does not open (damaged on purpose, encrypted, another format) is listed
apart: the round trip is about what the suite opens. Report (in --out): roundtrip-report.txt
(the figures per format, then every file that fails, worst first, with its kind of loss),
roundtrip.tsv, roundtrip-summary.tsv, saved/ (each saved file), logs/.

A note in tools/fidelity-notes.tsv that starts "round trip:" says what of a file the suite's
model has no place for (the file's rows show it; it still counts).
"""

import collections
import concurrent.futures
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fidelity  # noqa: E402

TOOLS = os.path.dirname(os.path.abspath(__file__))
FORMATS = {".docx": "qvwrite", ".rtf": "qvwrite", ".html": "qvwrite", ".htm": "qvwrite", ".txt": "qvwrite",
           ".xlsx": "qvcalc", ".xls": "qvcalc", ".csv": "qvcalc", ".pptx": "qvshow", ".ppt": "qvshow"}
NATIVE = {"qvwrite": ".qzw", "qvcalc": ".qzs", "qvshow": ".ppt"}
PYTHON_PEERS = {".docx": "python-docx", ".xlsx": "openpyxl", ".xls": "xlrd"}
LO_VARIANT = "roundtrip1"       # LibreOffice's PDF of a file as it is
SEVERITY = ["harness error", "save crashed", "save timed out", "not saved", "not reopened", "peer refuses", "parts lost",
            "words lost", "pages unlike", "ok"]
LIKENESS_FLOOR = 0.9            # a saved file's print less like the original's than this fails


def log(*a):
    print(*a, file=sys.stderr, flush=True)


def save_tool(bin_dir, program):
    return os.path.join(bin_dir, program + "_save_back")


def run_save(bin_dir, program, target, as_name, timeout, memory_mb, box):
    """Runs the save tool; (status, reason, seconds)."""
    env = fidelity.fresh_profile(box)
    env.pop("DISPLAY", None)
    cmd = [save_tool(bin_dir, program), target] + ([as_name] if as_name else [])
    code, _, err, seconds = fidelity.run_limited(cmd, timeout, cwd=os.path.dirname(target), env=env,
                                                 memory_mb=memory_mb)
    text = err.decode("utf-8", "replace")
    lines = [l.strip() for l in text.splitlines() if l.strip()]
    if code is None:
        return "save timed out", "did not finish in %d s" % timeout, seconds, text
    if code < 0:
        return "save crashed", fidelity.exit_text(code) + (": " + lines[-1] if lines else ""), seconds, text
    if code == 1:
        return "not opened", "; ".join(lines[:3])[:300], seconds, text
    if code != 0:
        return "not saved", "; ".join(lines[:3])[:300], seconds, text
    if as_name and not os.path.isfile(as_name):
        return "not saved", "the tool said saved, but %s is not there" % os.path.basename(as_name), seconds, text
    return "saved", "; ".join(lines[:2])[:300], seconds, text


def helper(args, script, flag, path):
    """A reader of tools/ in a process of its own (a damaged file may make it ask for much)."""
    return helper_args(args, script, [flag, path])


def helper_args(args, script, arguments):
    code, out, err, _ = fidelity.run_limited([sys.executable, os.path.join(TOOLS, script)] + arguments,
                                             args.timeout, memory_mb=4096)
    try:
        return json.loads(out.decode("utf-8")) if code == 0 else {
            "error": "the reader %s" % ("timed out" if code is None else "ended with " + fidelity.exit_text(code))}
    except ValueError:
        return {"error": "the reader wrote no result"}


def file_words(args, path):
    """The word multiset a file holds (the word check's reader), or None with the reason."""
    import fidelity_words
    got = helper(args, "fidelity_words.py", "--extract", path)
    if "error" in got:
        return None, got["error"]
    # One text, as the word check joins the items: a word in runs of its own is one word. A word
    # ends where its story does (a text box's text read after the paragraph that anchors it, a
    # cell's, a note's): a save that anchors a box at the paragraph's end rather than its start
    # keeps every word of both. A workbook's number or date cell (an item with its value) ends
    # its words as a text cell's line end does: the next cell's words are not read joined to it.
    sheet = path.lower().endswith((".xlsx", ".xls"))
    parts, where = [], None
    for item in got["items"]:
        if where is not None and item[0] != where:
            parts.append("\n")
        parts.append(item[1])
        if sheet and len(item) > 2:
            parts.append("\n")
        where = item[0]
    words = fidelity_words.tokens("".join(parts))
    if path.lower().endswith(".csv"):
        # A text file's numbers are read as numbers and written in the workbook's form: "04001"
        # is 4001 and a date's fields lose their zeros; the digits are what must come back.
        words = [w.lstrip("0") or "0" if w.isdigit() else w for w in words]
    return collections.Counter(words), ""


def print_words(pdf):
    import fidelity_words
    return collections.Counter(fidelity_words.tokens(fidelity.pdf_text(pdf))) if pdf else None


def lost_words(original, saved):
    missing = original - saved
    return sum(missing.values()), " ".join(sorted(missing)[:40])


def likeness(a_pdf, b_pdf, pages, box):
    """Mean page likeness of b's print to a's over their first pages, and both page counts."""
    pa, pb = fidelity.pdf_pages(a_pdf) or 0, fidelity.pdf_pages(b_pdf) or 0
    n = min(pages, max(pa, pb))
    if not n:
        return 1.0, pa, pb
    tmp = tempfile.mkdtemp(dir=box, prefix="pages-")
    ra = fidelity.render(a_pdf, 1, n, os.path.join(tmp, "a"), fidelity.RENDER_DPI)
    rb = fidelity.render(b_pdf, 1, n, os.path.join(tmp, "b"), fidelity.RENDER_DPI)
    scores = [fidelity.page_likeness(rb.get(i), ra.get(i))[0] for i in range(1, n + 1)]
    shutil.rmtree(tmp, ignore_errors=True)
    return round(statistics.mean(scores), 4), pa, pb


def one(path, label, args, work, out_dir):
    """One file's round trip, but for LibreOffice (done for all files at the end)."""
    ext = os.path.splitext(path)[1].lower()
    program = FORMATS[ext]
    safe = re.sub(r"[^\w.+-]+", "_", label)
    row = {"file": label, "format": ext.lstrip("."), "program": program, "status": "", "reason": "",
           "save_seconds": "", "peers": "", "words_file": "", "words_file_lost": "", "words_print": "",
           "words_print_lost": "", "missing_words": "", "parts": "", "parts_lost": "", "pages_orig": "",
           "pages_saved": "", "likeness": "", "lo_likeness": "", "native": "", "native_likeness": "",
           "native_words_lost": "", "loss": "", "note": "", "parts_noted": "", "saved_path": "", "orig_path": path}
    box = tempfile.mkdtemp(dir=work, prefix="rt-")
    try:
        saved_dir = os.path.join(box, "saved")
        os.makedirs(saved_dir)
        saved = os.path.join(saved_dir, os.path.basename(path))
        shutil.copyfile(path, saved)
        os.chmod(saved, 0o644)
        copy_beside(path, saved_dir)
        status, reason, seconds, err = run_save(args.bin, program, saved, None, args.timeout, args.memory, box)
        row["save_seconds"] = round(seconds, 2)
        row["reason"] = reason
        if err.strip():
            os.makedirs(os.path.join(out_dir, "logs"), exist_ok=True)
            with open(os.path.join(out_dir, "logs", safe + ".save.stderr"), "w", encoding="utf-8") as f:
                f.write(err[-8000:])
        if status != "saved":
            row["status"] = status
            return row
        # The file is the user's: its permissions stay what they were.
        mode = os.stat(saved).st_mode & 0o7777
        mode_lost = "" if mode == 0o644 else "file mode: 0644 became %04o" % mode
        keep = os.path.join(out_dir, "saved", safe)
        os.makedirs(os.path.dirname(keep), exist_ok=True)
        shutil.copyfile(saved, keep + ext)
        row["saved_path"] = keep + ext
        row["status"] = "saved"
        # Peers of Python, on the saved file and on the original (a refusal of both is theirs).
        peers = {}
        if ext in PYTHON_PEERS:
            on_saved = helper(args, "fidelity_parts.py", "--peer", saved).get("peers", {})
            on_orig = helper(args, "fidelity_parts.py", "--peer", path).get("peers", {})
            for name, verdict in on_saved.items():
                peers[name] = verdict if verdict == "ok" or on_orig.get(name) == "ok" else \
                    "refuses the original too (%s)" % verdict
        row["peers"] = json.dumps(peers)
        # Parts.
        po = helper(args, "fidelity_parts.py", "--count", path)
        ps = helper(args, "fidelity_parts.py", "--count", saved)
        import fidelity_parts
        if "error" in po:
            row["parts"] = "original unread: " + po["error"]
        elif "error" in ps:
            row["parts_lost"] = "the saved file's parts unread: " + ps["error"]
        else:
            row["parts"] = ", ".join("%s %d" % (k, len(v)) for k, v in sorted(po["parts"].items()))
            row["_lost"] = fidelity_parts.losses(po["parts"], ps["parts"])
        if mode_lost:
            row.setdefault("_lost", {})["file mode"] = [mode_lost.split(": ", 1)[1]]
        row["parts_lost"] = lost_text(row.get("_lost", {}))
        # Words of the files.
        wo, why = file_words(args, path)
        if wo is not None:
            ws, why_s = file_words(args, saved)
            row["words_file"] = sum(wo.values())
            if ws is None:
                row["words_file_lost"] = row["words_file"]
                row["missing_words"] = "the saved file's words unread: " + why_s
            else:
                n, shown = lost_words(wo, ws)
                row["words_file_lost"] = n
                row["missing_words"] = shown
        # Our prints of both. A print of the original that says it is incomplete had content the
        # open could not read left out (and named): that is not the save's to keep.
        orig_print = fidelity.run_ours(path, args.bin, box, args.timeout, None, args.memory)
        saved_print = fidelity.run_ours(saved, args.bin, box, args.timeout, None, args.memory)
        row["open_left_out"] = left_out_kinds(orig_print.get("stderr", ""), err)
        if saved_print["status"] != "ok" and orig_print["status"] == "ok":
            row["status"] = "not reopened"
            row["reason"] = "our print of the saved file: " + saved_print.get("reason", "")
        if orig_print["status"] == "ok" and saved_print["status"] == "ok":
            a, b = print_words(orig_print["pdf"]), print_words(saved_print["pdf"])
            row["words_print"] = sum(a.values())
            missing = a - b
            if missing and ext == ".xlsx":
                # A cell whose value changes at each calculation (RAND, TODAY, what reads them)
                # prints another number in each print: up to three number words a cell (its
                # sign, digits and decimals) are not the save's loss.
                got = helper_args(args, "fidelity_words.py", ["--extract", path, "--volatile"])
                budget = 3 * int(got.get("volatile", 0) or 0)
                for w in sorted(missing):
                    if budget <= 0:
                        break
                    if w.isdigit():
                        take = min(missing[w], budget)
                        b[w] += take
                        budget -= take
            n, shown = lost_words(a, b)
            row["words_print_lost"] = n
            if n and not row["missing_words"]:
                row["missing_words"] = shown
            row["likeness"], row["pages_orig"], row["pages_saved"] = likeness(orig_print["pdf"], saved_print["pdf"],
                                                                             args.pages, box)
            keep_pdf = os.path.join(out_dir, "ours", safe)
            os.makedirs(os.path.dirname(keep_pdf), exist_ok=True)
            shutil.copyfile(orig_print["pdf"], keep_pdf + ".orig.pdf")
            shutil.copyfile(saved_print["pdf"], keep_pdf + ".saved.pdf")
            row["orig_pdf"], row["saved_pdf"] = keep_pdf + ".orig.pdf", keep_pdf + ".saved.pdf"
        # The program's own format.
        if args.native and not (program == "qvshow" and ext == ".ppt"):
            native_dir = os.path.join(box, "native")
            os.makedirs(native_dir)
            source = os.path.join(native_dir, os.path.basename(path))
            shutil.copyfile(path, source)
            os.chmod(source, 0o644)
            target = os.path.join(native_dir, os.path.splitext(os.path.basename(path))[0] + NATIVE[program])
            nstatus, nreason, _, _ = run_save(args.bin, program, source, target, args.timeout, args.memory, box)
            if nstatus != "saved":
                row["native"] = "%s: %s" % (nstatus, nreason)
            else:
                native_print = fidelity.run_ours(target, args.bin, box, args.timeout, None, args.memory, program)
                if native_print["status"] != "ok":
                    row["native"] = "not reopened: " + native_print.get("reason", "")
                else:
                    row["native"] = "ok"
                    if orig_print["status"] == "ok":
                        a, b = print_words(orig_print["pdf"]), print_words(native_print["pdf"])
                        row["native_words_lost"] = lost_words(a, b)[0]
                        row["native_likeness"] = likeness(orig_print["pdf"], native_print["pdf"], args.pages, box)[0]
        return row
    finally:
        shutil.rmtree(box, ignore_errors=True)


def copy_beside(path, folder):
    """An HTML file's pictures beside it (the files and folders named after it) go with it."""
    if os.path.splitext(path)[1].lower() not in (".html", ".htm"):
        return
    src = os.path.dirname(path)
    stem = os.path.splitext(os.path.basename(path))[0]
    for name in os.listdir(src):
        full = os.path.join(src, name)
        if name == os.path.basename(path) or not name.startswith(stem) or \
                os.path.splitext(name)[1].lower() in FORMATS:
            continue
        if os.path.isdir(full):
            shutil.copytree(full, os.path.join(folder, name), dirs_exist_ok=True)
        else:
            shutil.copyfile(full, os.path.join(folder, name))


def guarded(path, label, args, work, out_dir):
    """one(), with a fault of the harness itself kept to its file's row."""
    try:
        return one(path, label, args, work, out_dir)
    except Exception as e:
        import traceback
        log("fidelity: %s: %s" % (label, traceback.format_exc()))
        ext = os.path.splitext(path)[1].lower()
        row = {c: "" for c in COLUMNS}
        row.update(file=label, format=ext.lstrip("."), program=FORMATS[ext], status="harness error",
                   reason="%s: %s" % (type(e).__name__, e), peers="", orig_path=path, saved_path="")
        return row


def lost_text(lost):
    return "; ".join("%s: %s" % (k, ", ".join(_shorten(v))) for k, v in sorted(lost.items()))


def _shorten(items, most=6):
    counts = collections.Counter(items)
    shown = ["%s x%d" % (k, n) if n > 1 else k for k, n in sorted(counts.items())]
    return shown[:most] + (["..."] if len(shown) > most else [])


def killed_from_outside(result):
    """A LibreOffice result of a run killed from outside (status 137: the system's memory killer on
    a busy machine), which says nothing of the file."""
    return result.get("status") == "failed" and "status 137" in result.get("message", "")


def libreoffice(rows, args, work):
    """LibreOffice's PDFs of each saved file and of its original (cached by content): the saved
    file must open; the two prints' likeness."""
    cache = fidelity.RefCache(fidelity.cache_root(), enabled=not args.no_cache)
    todo = {}
    for r in rows:
        if r["status"] not in ("saved", "not reopened"):
            continue
        for path in (r["saved_path"], r["orig_path"]):
            key = fidelity.sha256_of(path) + "-" + LO_VARIANT
            known = cache.get(key, args.timeout)
            if (known is None or killed_from_outside(known)) and key not in todo:
                todo[key] = path
    if todo:
        office = fidelity.Office(tempfile.mkdtemp(dir=work, prefix="office-"), args.jobs)
        pending = list(todo)
        lock = threading.Lock()
        done = [0]
        retried = {}

        def worker():
            while True:
                with lock:
                    if not pending:
                        return
                    chunk, stems = [], set()
                    for k in list(pending):
                        stem = os.path.splitext(os.path.basename(todo[k]))[0].lower()
                        if stem not in stems:
                            stems.add(stem)
                            chunk.append(k)
                            pending.remove(k)
                            if len(chunk) == args.batch:
                                break
                results, batch = office.convert([(k, todo[k], os.path.basename(todo[k])) for k in chunk],
                                                args.timeout)
                for k in chunk:
                    res = results.get(k)
                    # A LibreOffice killed from outside (status 137: the system's memory killer
                    # on a busy machine) said nothing of the file: it is tried again, once, and
                    # such a verdict is never cached.
                    killed = res is not None and killed_from_outside(res)
                    if res is None or (killed and retried.get(k, 0) < 1):
                        with lock:
                            if res is not None:
                                retried[k] = retried.get(k, 0) + 1
                            pending.append(k)
                        continue
                    pdf = res.pop("pdf", None)
                    if killed:
                        local[k] = dict(res, pdf=None)
                        with lock:
                            done[0] += 1
                        continue
                    if cache.enabled:
                        cache.put(k, res, pdf)
                    else:
                        keep = os.path.join(work, "lo-pdf", k + ".pdf")
                        os.makedirs(os.path.dirname(keep), exist_ok=True)
                        if pdf:
                            shutil.copyfile(pdf, keep)
                        local[k] = dict(res, pdf=keep if pdf else None)
                    with lock:
                        done[0] += 1
                        if done[0] % 25 == 0 or done[0] == len(todo):
                            log("LibreOffice %d/%d" % (done[0], len(todo)))
                shutil.rmtree(batch, ignore_errors=True)
        local = {}
        threads = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    else:
        local = {}

    def get(path):
        key = fidelity.sha256_of(path) + "-" + LO_VARIANT
        return local.get(key) or cache.get(key, args.timeout) or {"status": "failed", "message": "no result"}
    def settle(r):
        s, o = get(r["saved_path"]), get(r["orig_path"])
        peers = json.loads(r["peers"] or "{}")
        if s.get("status") == "ok":
            peers["LibreOffice"] = "ok"
        elif o.get("status") == "ok":
            peers["LibreOffice"] = "error: " + s.get("message", s.get("status", "?"))
        else:
            peers["LibreOffice"] = "refuses the original too (%s)" % s.get("message", s.get("status", "?"))
        r["peers"] = json.dumps(peers)
        if s.get("status") == "ok" and o.get("status") == "ok":
            box = tempfile.mkdtemp(dir=work, prefix="lo-like-")
            r["lo_likeness"] = likeness(o["pdf"], s["pdf"], args.pages, box)[0]
            shutil.rmtree(box, ignore_errors=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        list(pool.map(settle, [r for r in rows if r["status"] in ("saved", "not reopened")]))


def peers_ok(r):
    return all(v == "ok" or v.startswith("refuses the original too") for v in json.loads(r["peers"] or "{}").values())


def words_ok(r):
    return not r["words_file_lost"] and not r["words_print_lost"]


def classify(r):
    """The row's kinds of loss, worst first, and its rank key."""
    kinds = []
    if r["status"] in ("harness error", "save crashed", "save timed out", "not saved", "not reopened"):
        kinds.append(r["status"])
    if r["status"] in ("saved", "not reopened"):
        bad = [k for k, v in json.loads(r["peers"] or "{}").items()
               if v != "ok" and not v.startswith("refuses the original too")]
        if bad:
            kinds.append("peer refuses")
        if r["parts_lost"]:
            kinds.append("parts lost")
        if not words_ok(r):
            kinds.append("words lost")
        if r["likeness"] != "" and float(r["likeness"]) < LIKENESS_FLOOR:
            kinds.append("pages unlike")
    r["loss"] = ", ".join(kinds)
    worst = min((SEVERITY.index(k) for k in kinds), default=SEVERITY.index("ok"))
    amount = (int(r["words_file_lost"] or 0) + int(r["words_print_lost"] or 0) +
              (10 * len(r["parts_lost"].split(";")) if r["parts_lost"] else 0))
    like = float(r["likeness"]) if r["likeness"] != "" else 1.0
    return (worst, -amount, like, r["file"])


COLUMNS = ["rank", "file", "format", "program", "status", "loss", "reason", "peers", "parts", "parts_lost", "parts_noted",
           "words_file", "words_file_lost", "words_print", "words_print_lost", "missing_words", "pages_orig",
           "pages_saved", "likeness", "lo_likeness", "native", "native_likeness", "native_words_lost",
           "save_seconds", "note"]


def summarise(rows):
    """Per format and over all: files, opened, saved, every peer opens, all words, all parts,
    mean likeness; the own-format saves."""
    out = []
    fmts = sorted({r["format"] for r in rows})
    for fmt in fmts + ["all"]:
        these = [r for r in rows if fmt == "all" or r["format"] == fmt]
        opened = [r for r in these if r["status"] != "not opened"]
        back = [r for r in opened if r["status"] == "saved"]
        peers = [r for r in back if peers_ok(r)]
        wok = [r for r in back if words_ok(r)]
        pok = [r for r in back if not r["parts_lost"]]
        raw = [r for r in back if r.get("raw_parts_ok", not r["parts_lost"]) and r.get("raw_words_ok", words_ok(r))]
        likes = [float(r["likeness"]) for r in back if r["likeness"] != ""]
        lo = [float(r["lo_likeness"]) for r in back if r["lo_likeness"] != ""]
        native = [r for r in opened if r["native"]]
        native_ok = [r for r in native if r["native"] == "ok"]
        nlikes = [float(r["native_likeness"]) for r in native_ok if r["native_likeness"] != ""]

        def share(a, b):
            return "%d (%.1f%%)" % (len(a), 100.0 * len(a) / len(b)) if b else "0"
        out.append({"format": fmt, "files": len(these), "opened": len(opened), "saved": share(back, opened),
                    "peers open": share(peers, back), "all words": share(wok, back), "all parts": share(pok, back),
                    "nothing set aside": share(raw, back),
                    "likeness": "%.4f" % statistics.mean(likes) if likes else "-",
                    "LO likeness": "%.4f" % statistics.mean(lo) if lo else "-",
                    "own format": share(native_ok, native) if native else "-",
                    "own likeness": "%.4f" % statistics.mean(nlikes) if nlikes else "-"})
    return out


SUMMARY_COLUMNS = ["format", "files", "opened", "saved", "peers open", "all words", "all parts", "nothing set aside",
                   "likeness",
                   "LO likeness", "own format", "own likeness"]


def write_reports(rows, out_dir, title, ours_line):
    rows.sort(key=classify)
    for i, r in enumerate(rows, 1):
        r["rank"] = i
    with open(os.path.join(out_dir, "roundtrip.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(str(r.get(c, "")).replace("\t", " ").replace("\n", " ") for c in COLUMNS) + "\n")
    summary = summarise(rows)
    with open(os.path.join(out_dir, "roundtrip-summary.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(SUMMARY_COLUMNS) + "\n")
        for s in summary:
            f.write("\t".join(str(s[c]) for c in SUMMARY_COLUMNS) + "\n")
    widths = [max(len(c), *(len(str(s[c])) for s in summary)) for c in SUMMARY_COLUMNS]
    with open(os.path.join(out_dir, "roundtrip-report.txt"), "w", encoding="utf-8") as f:
        f.write("Round trip: %s\n%s\nLibreOffice %s\n\n" % (title, ours_line, fidelity.soffice_version()))
        f.write("  ".join(c.ljust(w) for c, w in zip(SUMMARY_COLUMNS, widths)) + "\n")
        for s in summary:
            f.write("  ".join(str(s[c]).ljust(w) for c, w in zip(SUMMARY_COLUMNS, widths)) + "\n")
        f.write("\n(saved: of the files our program opens; peers open, all words, all parts: of those saved, the"
                "\n kinds of loss a note of tools/fidelity-notes.tsv sets aside (what the suite's model has no"
                "\n place for) not counted; nothing set aside: all words and all parts with those counted too;"
                "\n likeness: our print of the saved file against our print of the original, first pages;"
                "\n LO likeness: the same of LibreOffice's prints; own format: saved as the program's own"
                "\n format and printed again)\n")
        f.write("\nFiles that fail, worst first:\n")
        for r in rows:
            if not r["loss"]:
                continue
            f.write("\n%4d %-5s %s\n       %s\n" % (r["rank"], r["format"], r["file"], r["loss"]))
            if r["reason"] and r["status"] != "saved":
                f.write("       why: %s\n" % r["reason"][:300])
            bad = {k: v for k, v in json.loads(r["peers"] or "{}").items() if v != "ok"}
            if bad:
                f.write("       peers: %s\n" % "; ".join("%s %s" % kv for kv in bad.items())[:400])
            if r["parts_lost"]:
                f.write("       parts lost: %s\n" % r["parts_lost"][:600])
            if not words_ok(r):
                f.write("       words lost: %s of %s in the file, %s of %s in the print: %s\n" % (
                    r["words_file_lost"] or 0, r["words_file"] or "-", r["words_print_lost"] or 0,
                    r["words_print"] or "-", r["missing_words"][:300]))
            if r["likeness"] != "" and float(r["likeness"]) < LIKENESS_FLOOR:
                f.write("       likeness %s (pages %s -> %s)\n" % (r["likeness"], r["pages_orig"], r["pages_saved"]))
            if r["note"]:
                f.write("       set aside: %s (%s)\n" % (r.get("parts_noted", "")[:300], r["note"][:300]))
        noted = collections.Counter()
        for r in rows:
            for entry in (r.get("parts_noted") or "").split("; "):
                if entry:
                    noted[(r["format"], entry.split(":")[0], r["note"])] += 1
        if noted:
            f.write("\nSet aside by the notes (the suite's model has no place for them), files by format and kind:\n")
            for (fmt, kind, why), n in sorted(noted.items()):
                f.write("  %-5s %-16s %4d  %s\n" % (fmt, kind, n, why[:150]))
        native_bad = [r for r in rows if r["native"] and r["native"] != "ok"]
        if native_bad:
            f.write("\nSaved as the program's own format, not opened again or not saved:\n")
            for r in native_bad:
                f.write("  %s  %s\n" % (r["file"], r["native"][:200]))
        f.write("\nNot opened by our program (not counted):\n")
        for r in rows:
            if r["status"] == "not opened":
                f.write("  %s  %s\n" % (r["file"], r["reason"][:160]))
    return summary


# Copies of the corpus in the other formats the programs save, written by LibreOffice.
DERIVED = {".docx": [("rtf", "rtf"), ("html", "html:HTML (StarWriter)"), ("txt", "txt:Text (encoded):UTF8")],
           ".xlsx": [("csv", "csv:Text - txt - csv (StarCalc):44,34,76,1")]}
DERIVED_VERSION = 1


def derive(files, args, work):
    """The files LibreOffice writes of the .docx (as .rtf, .html, .txt) and .xlsx (as .csv) files:
    made once, kept in the cache by the source's content (with the pictures an HTML file refers
    to); the paths of those that were made."""
    cache_dir = os.path.join(fidelity.cache_root(), "derived")
    out = os.path.join(work, "derived")
    todo = collections.defaultdict(list)
    made = []

    def take(folder, fmt):
        try:
            with open(os.path.join(folder, "meta.json"), encoding="utf-8") as f:
                meta = json.load(f)
        except (OSError, ValueError):
            return False
        if meta.get("main") and meta.get("lo_version") == fidelity.soffice_version():
            dest = os.path.join(out, fmt)
            os.makedirs(dest, exist_ok=True)
            for name in os.listdir(folder):
                if name != "meta.json":
                    shutil.copyfile(os.path.join(folder, name), os.path.join(dest, name))
            made.append(os.path.join(dest, meta["main"]))
        return meta.get("lo_version") == fidelity.soffice_version()
    for f in files:
        for fmt, target in DERIVED.get(os.path.splitext(f)[1].lower(), []):
            key = "%s-%s%d" % (fidelity.sha256_of(f), fmt, DERIVED_VERSION)
            if args.no_cache or not take(os.path.join(cache_dir, key), fmt):
                todo[target].append((key, f, fmt))
    office = fidelity.Office(tempfile.mkdtemp(dir=work, prefix="office-"), args.jobs) if todo else None
    lock = threading.Lock()
    for target, items in todo.items():
        pending = list(items)

        def worker():
            while True:
                with lock:
                    if not pending:
                        return
                    chunk, stems = [], set()
                    for item in list(pending):
                        stem = os.path.splitext(os.path.basename(item[1]))[0].lower()
                        if stem not in stems:
                            stems.add(stem)
                            chunk.append(item)
                            pending.remove(item)
                            if len(chunk) == args.batch:
                                break
                results, batch = office.convert([(k, f, os.path.basename(f)) for k, f, _ in chunk], args.timeout,
                                                target)
                for key, f, fmt in chunk:
                    res = results.get(key)
                    if res is None:
                        with lock:
                            pending.append((key, f, fmt))
                        continue
                    stem = os.path.splitext(os.path.basename(f))[0]
                    folder = os.path.join(cache_dir, key)
                    tmp = tempfile.mkdtemp(dir=work, prefix="derived-")
                    main = None
                    if res.get("status") == "ok":
                        outdir = os.path.dirname(res["pdf"])
                        main = os.path.basename(res["pdf"])
                        for name in os.listdir(outdir):
                            if name.startswith(stem) and not name.lower().endswith(".pdf"):
                                shutil.copyfile(os.path.join(outdir, name), os.path.join(tmp, name))
                    with open(os.path.join(tmp, "meta.json"), "w", encoding="utf-8") as mf:
                        json.dump({"main": main, "status": res.get("status"), "lo_version": fidelity.soffice_version()},
                                  mf)
                    os.makedirs(cache_dir, exist_ok=True)
                    shutil.rmtree(folder, ignore_errors=True)
                    try:
                        shutil.move(tmp, folder)
                    except OSError:
                        folder = tmp
                    with lock:
                        take(folder, fmt)
                shutil.rmtree(batch, ignore_errors=True)
        threads = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    log("derived %d files (.rtf, .html, .txt from .docx; .csv from .xlsx)" % len(made))
    return made


def read_notes(path):
    """The round trip's notes: (file name or pattern, kinds, reason) of the lines
    "NAME<TAB>round trip: KIND[, KIND...]: reason". A kind is one the parts check names
    ("styles", "table rows") or "words", or KIND=ITEM for those of its items alone ("notes=endnote",
    "links=mailMergeSource *"); the patterns are fnmatch's ("*.rtf")."""
    notes = []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#") and "\t" in line:
                    name, note = line.rstrip("\n").split("\t", 1)
                    note = note.strip()
                    if not note.startswith("round trip:"):
                        continue
                    kinds, _, reason = note[len("round trip:"):].partition(":")
                    notes.append((name.strip(), {k.strip() for k in kinds.split(",") if k.strip()}, reason.strip()))
    except OSError:
        pass
    return notes


# The open's report of defined names it could not define: those names alone were left out.
NAMES_LEFT_OUT = " the workbook has no place for, of no cell area it can keep "


def left_out_kinds(stderr, save_stderr=""):
    """What the open said it left out, by our print's standard error (and the save tool's, for
    the names, where there was nothing to print): None when nothing; the kinds of loss it covers,
    "all" when the print's report names other content than the workbook's defined names."""
    if "is incomplete: what could not be read" not in stderr:
        return {"defined names"} if NAMES_LEFT_OUT in save_stderr else None
    other = [line for line in stderr.splitlines()
             if line.strip() and "is incomplete: what could not be read" not in line and NAMES_LEFT_OUT not in line]
    return "all" if other or NAMES_LEFT_OUT not in stderr else {"defined names"}


def apply_notes(rows, notes):
    """Losses of the kinds a note names for a file are set aside (the suite's model has no place
    for them: see tools/fidelity-notes.tsv); the row keeps them in parts_noted and note."""
    import fnmatch
    for r in rows:
        name = os.path.basename(r["file"])
        matching = [(kinds, reason) for pattern, kinds, reason in notes if fnmatch.fnmatchcase(name, pattern)]
        if not matching:
            continue
        lost = dict(r.get("_lost", {}))
        noted, reasons = {}, []
        for kinds, reason in matching:
            hit = False
            for kind in kinds:
                base, _, item = kind.partition("=")
                if item and base in lost:
                    # Only the items the pattern names; the kind's others still count.
                    taken = [i for i in lost[base] if fnmatch.fnmatchcase(i, item)]
                    if taken:
                        noted[base] = noted.get(base, []) + taken
                        kept = [i for i in lost[base] if not fnmatch.fnmatchcase(i, item)]
                        if kept:
                            lost[base] = kept
                        else:
                            del lost[base]
                        hit = True
                elif kind in lost:
                    noted[kind] = lost.pop(kind)
                    hit = True
                elif kind == "words" and not words_ok(r):
                    noted["words"] = ["%s in the file, %s in the print" % (r["words_file_lost"] or 0,
                                                                          r["words_print_lost"] or 0)]
                    r["words_file_lost"], r["words_print_lost"] = 0, 0
                    hit = True
            if hit:
                reasons.append(reason)
        r["_lost"] = lost
        r["parts_lost"] = lost_text(lost)
        r["parts_noted"] = lost_text(noted)
        r["note"] = "; ".join(dict.fromkeys(reasons))


def collect(paths, match):
    files = []
    for p in paths:
        if os.path.isdir(p):
            for root, dirs, names in os.walk(p):
                dirs.sort()
                files += [os.path.join(root, n) for n in sorted(names) if os.path.splitext(n)[1].lower() in FORMATS]
        elif os.path.isfile(p) and os.path.splitext(p)[1].lower() in FORMATS:
            files.append(p)
        else:
            log("skipped (not a file of a format the programs save): " + p)
    if match:
        rx = re.compile(match)
        files = [f for f in files if rx.search(os.path.basename(f))]
    return [os.path.abspath(f) for f in files]


def run(args):
    """--round-trip: every file's row, the summary and the report."""
    args.bin = os.path.abspath(args.bin)
    missing = [p for p in sorted(set(FORMATS.values())) if not os.access(save_tool(args.bin, p), os.X_OK)]
    if missing:
        log("fidelity: the save tools %s are not built in %s" % (", ".join(p + "_save_back" for p in missing),
                                                                 args.bin))
        return 3
    work = tempfile.mkdtemp(prefix="qv-roundtrip-")
    try:
        paths = list(args.paths)
        if args.stress:
            stress = os.path.join(work, "stress")
            code, out, err, _ = fidelity.run_limited([sys.executable, os.path.join(TOOLS, "stress_docs.py"), stress],
                                                     600)
            if code != 0:
                log("fidelity: the stress documents were not made: " + err.decode("utf-8", "replace")[-400:])
                return 3
            paths.append(stress)
        files = collect(paths, args.match)
        if args.derive:
            files += collect(derive(files, args, work), None)
        if not files:
            log("fidelity: no files of a format the programs both open and save")
            return 2
        labels = dict(zip(files, fidelity.labels_for(files)))
        out_dir = os.path.abspath(args.out or tempfile.mkdtemp(prefix="fidelity-roundtrip-", dir="/tmp"))
        os.makedirs(out_dir, exist_ok=True)
        for sub in ("saved", "ours", "logs"):
            shutil.rmtree(os.path.join(out_dir, sub), ignore_errors=True)
        ours_line, stale = fidelity.programs_note(args.bin, files)
        log(("fidelity: warning: " if stale else "") + ours_line)
        rows = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(guarded, f, labels[f], args, work, out_dir): f for f in files}
            for n, fut in enumerate(concurrent.futures.as_completed(futures), 1):
                rows.append(fut.result())
                if n % 25 == 0 or n == len(files):
                    log("round trip %d/%d" % (n, len(files)))
        libreoffice(rows, args, work)
        for r in rows:
            r["raw_parts_ok"] = not r["parts_lost"]
            r["raw_words_ok"] = words_ok(r)
        # Content the open left out, and said so, is not the save's to keep.
        import glob
        notes = read_notes(args.notes) + [(glob.escape(os.path.basename(r["file"])),
                                           ({"words"} | set(r.get("_lost", {})) - {"file mode"})
                                           if r["open_left_out"] == "all" else r["open_left_out"],
                                           "the open (or the print) left out content it named") for r in rows if r.get("open_left_out")]
        apply_notes(rows, notes)
        summary = write_reports(rows, out_dir, args.title or " ".join(args.paths + (["stress"] if args.stress else [])),
                                ours_line)
        for s in summary:
            print("  ".join("%s %s" % (c, s[c]) for c in SUMMARY_COLUMNS))
        print("report: %s/roundtrip-report.txt" % out_dir)
        return 0
    finally:
        if not args.keep_work:
            shutil.rmtree(work, ignore_errors=True)
