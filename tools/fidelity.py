#!/usr/bin/python3
"""Fidelity harness: prints outside files with our programs and with LibreOffice, compares.

Called through tools/fidelity.sh (see its header for the command line). For each input file:

  ours  the program for its extension (qvwrite, qvcalc, qvshow from --bin) prints it with
        `/p FILE` on a fresh profile of its own (QV_CONFIG_DIR and XDG_* in a temporary folder),
        under a time limit.
  LO    /usr/bin/soffice --headless --convert-to pdf, several files a call, one private profile
        per worker made once per run. Its PDFs are cached by the input's SHA-256 (and the
        reference's variant) under ~/.cache/orvanta-fidelity/ (ORVANTA_FIDELITY_CACHE moves it),
        so every checkout and every run reuses them; failures and time-outs are cached too.

Spreadsheets: we print the active sheet; LibreOffice prints every visible sheet. The reference is
therefore made from a copy of the workbook in which every sheet but the active one is hidden
(xlsx: the <sheet> elements' state in the workbook part, and the hidden sheets' print areas
(LibreOffice prints a hidden sheet that has one); parts whose checksum is wrong are copied as they
inflate; xls: the BOUNDSHEET records' visibility
byte, written in place with olefile), so LibreOffice prints the same sheet we do. The active sheet
is the one the file names (workbookView activeTab, WINDOW1 itabCur), or the first visible one
when that one is hidden. Where the copy cannot be made (not a package or compound file,
encrypted, damaged) the whole workbook's print is the reference and the row says "all-sheets".

Columns of results.tsv (one row a file, ranked by distance, worst first):
  status        ok | fail (our program ended without a PDF) | timeout | lo-fail | lo-timeout
  reason        exit status and the first line of standard error, or the time-out
  words_lo, words_ours
                words (pdftotext, NFKC, split on white space, punctuation trimmed from both
                ends, tokens without a letter or digit dropped; case kept) in each PDF
  word_share    share of LibreOffice's word multiset found in ours: sum min(n_lo, n_ours) / n_lo
                (a print without words: 1 when ours has none either)
  extra_share   share of our words that LibreOffice's print does not have (same multiset rule)
  pages_lo, pages_ours
  likeness      mean page likeness in [0, 1] of the first --pages pages (default 3) at 48 dpi,
                page i against page i, see page_likeness(); a page only one side has scores 0
                (1 when it is blank)
  ink_recall, ink_precision
                its two halves: LibreOffice's ink found near ours, and ours found near its
  shift_mm      the mean shift of our pages' content that lays them best on LibreOffice's
  our_seconds, lo_seconds
  distance      1 - (0.4 word_share + 0.4 likeness + 0.2 min(pages)/max(pages)); 1 when we
                print nothing that LibreOffice prints; empty when LibreOffice prints nothing
  ref           doc | active-sheet | all-sheets: what LibreOffice's reference shows
  pages_png     side-by-side pictures of the first pages (ours left, LibreOffice's right)
  note          from tools/fidelity-notes.tsv (or --notes): e.g. where LibreOffice's print is
                wrong and the file says otherwise
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
import zipfile

SOFFICE = "/usr/bin/soffice"
PDFTOTEXT = "/usr/bin/pdftotext"
PDFTOPPM = "/usr/bin/pdftoppm"
PDFINFO = "/usr/bin/pdfinfo"

PROGRAMS = {
    ".docx": "qvwrite", ".rtf": "qvwrite", ".doc": "qvwrite", ".txt": "qvwrite",
    ".html": "qvwrite", ".htm": "qvwrite",
    ".xlsx": "qvcalc", ".xls": "qvcalc", ".csv": "qvcalc",
    ".pptx": "qvshow", ".ppt": "qvshow", ".ppsx": "qvshow",
}
REFERENCE_VERSION = 2        # bump when the references change: new cache keys
SHEET_TRANSFORM_VERSION = 3   # bump when the .xls active-sheet copy changes: new cache keys
XLSX_TRANSFORM_VERSION = 3    # the same for the .xlsx copy alone
RENDER_DPI = 48               # pictures for the score and for looking at
# Tolerances of the page likeness, in millimetres, and the faint ink dropped (per channel).
LIKENESS_RADII_MM = (1.0, 3.0, 6.0)
FAINT_INK = 16
ALIGN_MM = 16.0     # the farthest a whole page's content is moved to lay it on the other's
SHIFT_COST = 0.01   # what that move costs the score, a millimetre


def log(*args):
    print(*args, file=sys.stderr, flush=True)


# ----------------------------------------------------------------------------- processes

def run_limited(cmd, timeout, cwd=None, env=None, stdin=subprocess.DEVNULL, memory_mb=0):
    """Runs cmd in its own process group; kills the whole group at the time limit. memory_mb
    caps its address space (0: no cap).
    Returns (returncode or None on time-out, stdout bytes, stderr bytes, seconds)."""
    def limit():
        if memory_mb:
            import resource
            resource.setrlimit(resource.RLIMIT_AS, (memory_mb << 20, memory_mb << 20))
    start = time.monotonic()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True,
                            preexec_fn=limit if memory_mb else None)
    try:
        out, err = proc.communicate(timeout=timeout)
        code = proc.returncode
    except subprocess.TimeoutExpired:
        kill_group(proc)
        out, err = proc.communicate()
        code = None
    return code, out, err, time.monotonic() - start


def kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def pdf_pages(pdf):
    try:
        out = subprocess.run([PDFINFO, pdf], capture_output=True, timeout=60).stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return None
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else None


def pdf_text(pdf, raw=False):
    """The PDF's text; raw: in the order it is drawn, and words broken at a line's end hyphen left
    broken (the word check joins them itself)."""
    try:
        r = subprocess.run([PDFTOTEXT, "-enc", "UTF-8"] + (["-raw"] if raw else []) + [pdf, "-"],
                           capture_output=True, timeout=120)
    except subprocess.TimeoutExpired:
        return ""
    return r.stdout.decode("utf-8", "replace")


# ----------------------------------------------------------------------------- words

_EDGE = re.compile(r"^[\W_]+|[\W_]+$", re.U)


def words(text):
    """The word multiset of a PDF's text (see the module's header)."""
    counts = {}
    for token in unicodedata.normalize("NFKC", text).split():
        token = _EDGE.sub("", token)
        if token and any(ch.isalnum() for ch in token):
            counts[token] = counts.get(token, 0) + 1
    return counts


def multiset_overlap(a, b):
    return sum(min(n, b.get(w, 0)) for w, n in a.items())


# ----------------------------------------------------------------------------- cache

def sha256_of(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def cache_root():
    root = os.environ.get("ORVANTA_FIDELITY_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "orvanta-fidelity")
    return root


def atomic_write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def atomic_copy(src, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    os.close(fd)
    shutil.copyfile(src, tmp)
    os.replace(tmp, path)


_lo_version = None


def soffice_version():
    global _lo_version
    if _lo_version is None:
        try:
            out = subprocess.run([SOFFICE, "--version"], capture_output=True, timeout=120).stdout.decode()
            m = re.search(r"LibreOffice (\S+)", out)
            _lo_version = m.group(1) if m else "unknown"
        except (OSError, subprocess.TimeoutExpired):
            _lo_version = "unknown"
    return _lo_version


class RefCache:
    """LibreOffice's PDFs by input hash and variant: <root>/lo/<sha>-<variant>.pdf and .json."""

    def __init__(self, root, enabled=True):
        self.dir = os.path.join(root, "lo")
        self.enabled = enabled

    def paths(self, key):
        return os.path.join(self.dir, key + ".pdf"), os.path.join(self.dir, key + ".json")

    def get(self, key, timeout):
        """The cached result (dict with 'status' and, when ok, 'pdf') or None."""
        if not self.enabled:
            return None
        pdf, meta_path = self.paths(key)
        try:
            with open(meta_path, encoding="utf-8") as f:
                meta = json.load(f)
        except (OSError, ValueError):
            return None
        if meta.get("lo_version") != soffice_version():
            return None
        if meta["status"] == "ok":
            if not os.path.exists(pdf):
                return None
            meta["pdf"] = pdf
        elif meta["status"] == "timeout" and meta.get("limit", 0) < timeout:
            return None   # a longer limit may finish it
        return meta

    def put(self, key, meta, pdf=None):
        pdf_path, meta_path = self.paths(key)
        meta = dict(meta, lo_version=soffice_version())
        if pdf:
            atomic_copy(pdf, pdf_path)
        atomic_write(meta_path, json.dumps(meta, indent=1).encode())
        if pdf:
            meta["pdf"] = pdf_path
        return meta


# ----------------------------------------------------------------------------- active sheet

class TransformError(Exception):
    pass


def _xlsx_workbook_part(z):
    try:
        rels = z.read("_rels/.rels").decode("utf-8", "replace")
    except KeyError:
        return "xl/workbook.xml"
    for rel in re.finditer(r"<(?:\w+:)?Relationship\b[^>]*>", rels):
        if re.search(r'Type="[^"]*/officeDocument"', rel.group(0)):
            m = re.search(r'Target="([^"]+)"', rel.group(0))
            if m:
                return m.group(1).lstrip("/")
    return "xl/workbook.xml"


def _zip_entry(z, info):
    """An entry's bytes; one whose checksum is wrong is taken as it inflates (LibreOffice reads such
    parts too, so the copy keeps them for it to judge)."""
    try:
        return z.read(info)
    except zipfile.BadZipFile as e:
        if "CRC" not in str(e):
            raise
        with z.open(info) as f:
            f._expected_crc = None
            return f.read()


def xlsx_active_only(src, dst):
    """Writes a copy of the workbook with only its active sheet visible; returns its index.
    The print areas of the hidden sheets go too: LibreOffice prints a hidden sheet that has one."""
    try:
        with zipfile.ZipFile(src) as z:
            part = _xlsx_workbook_part(z)
            infos = z.infolist()
            entries = {i.filename: _zip_entry(z, i) for i in infos}
            xml = entries[part].decode("utf-8")
    except (zipfile.BadZipFile, KeyError, UnicodeDecodeError, OSError, RuntimeError, EOFError) as e:
        raise TransformError(f"not a readable package ({e})")
    block = re.search(r"<(?:\w+:)?sheets\b[^>]*>(.*?)</(?:\w+:)?sheets>", xml, re.S)
    if not block:
        raise TransformError("no sheets in the workbook part")
    sheets = list(re.finditer(r"<(?:\w+:)?sheet\b[^>]*?/?>", block.group(1)))
    if not sheets:
        raise TransformError("no sheets in the workbook part")
    m = re.search(r"<(?:\w+:)?workbookView\b[^>]*\bactiveTab=\"(\d+)\"", xml)
    active = int(m.group(1)) if m else 0
    hidden = [bool(re.search(r'\bstate="(hidden|veryHidden)"', s.group(0))) for s in sheets]
    if active >= len(sheets) or hidden[active]:
        visible = [i for i, h in enumerate(hidden) if not h]
        if not visible:
            raise TransformError("no visible sheet")
        active = visible[0]
    out, pos = [], 0
    base = block.start(1)
    for i, s in enumerate(sheets):
        tag = s.group(0)
        if i != active:
            tag = re.sub(r'\s\bstate="[^"]*"', "", tag)
            tag = re.sub(r"\s*(/?>)$", r' state="hidden"\1', tag)
        out.append(xml[pos:base + s.start()])
        out.append(tag)
        pos = base + s.end()
    out.append(xml[pos:])
    xml = "".join(out)

    def keep_name(m):
        local = re.search(r'\blocalSheetId="(\d+)"', m.group(0))
        return m.group(0) if not local or int(local.group(1)) == active else ""
    xml = re.sub(r"<(?:\w+:)?definedName\b[^>]*\bname=\"_xlnm\.Print_Area\"[^>]*>.*?</(?:\w+:)?definedName>",
                 keep_name, xml, flags=re.S)
    entries[part] = xml.encode("utf-8")
    with zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as z:
        for i in infos:
            z.writestr(i, entries[i.filename], compress_type=zipfile.ZIP_DEFLATED)
    return active


def _write_in_sectors(ole, path, stream, changes):
    """Writes {stream offset: byte} into the file's sectors of a big-sector stream."""
    sid = ole._find(stream)
    entry = ole.direntries[sid]
    if entry.size < ole.minisectorcutoff:
        raise TransformError("cannot rewrite a short stream read in part")
    ss = ole.sectorsize
    chain, sect = [], entry.isectStart
    while 0 <= sect < len(ole.fat) and len(chain) * ss < entry.size:
        chain.append(sect)
        sect = ole.fat[sect]
    with open(path, "r+b") as f:
        for p, b in changes.items():
            if p // ss >= len(chain):
                raise TransformError("a sheet record lies past the stream's break")
            f.seek((chain[p // ss] + 1) * ss + p % ss)
            f.write(bytes([b]))


def xls_active_only(src, dst):
    """The same for an .xls: the BOUNDSHEET visibility bytes of the globals, in place, and the
    print areas of the sheets it hides (LibreOffice prints a hidden sheet that has one): their
    built-in name Print_Area becomes Consolidate_Area, which prints nothing."""
    try:
        import olefile
    except ImportError:
        raise TransformError("python3-olefile is missing")
    shutil.copyfile(src, dst)
    os.chmod(dst, 0o644)
    try:
        ole = olefile.OleFileIO(dst, write_mode=True)
    except Exception as e:   # olefile raises many kinds on damaged files
        raise TransformError(f"not a readable compound file ({e})")
    try:
        names = ["/".join(e) for e in ole.listdir()]
        stream = next((n for n in names if n.lower() == "workbook"), None) or \
            next((n for n in names if n.lower() == "book"), None)
        if not stream:
            raise TransformError("no workbook stream")
        data = bytearray(ole.openstream(stream).read())
        pos, sheets, active, first = 0, [], 0, True
        biff8 = len(data) >= 6 and int.from_bytes(data[4:6], "little") == 0x0600
        print_areas = []    # (position of the built-in name's code, the sheet's 1-based index)
        while pos + 4 <= len(data):
            rtype = int.from_bytes(data[pos:pos + 2], "little")
            rlen = int.from_bytes(data[pos + 2:pos + 4], "little")
            body = pos + 4
            if body + rlen > len(data):
                break   # damaged or padded after the globals: what was read decides
            if rtype == 0x002F:
                raise TransformError("encrypted")
            if rtype == 0x0085 and rlen >= 6:
                sheets.append(body + 4)     # hsState, low 2 bits
            elif rtype == 0x003D and rlen >= 12:
                active = int.from_bytes(data[body + 10:body + 12], "little")
            elif rtype == 0x0018 and rlen >= 16 and data[body] & 0x20 and data[body + 3] == 1:
                # A built-in name of one character: BIFF8 puts a string option byte before it.
                code = body + 15 if biff8 else body + 14
                if data[code] == 0x06 and (not biff8 or data[body + 14] & 1 == 0):
                    print_areas.append((code, int.from_bytes(data[body + 8:body + 10], "little")))
            elif rtype == 0x000A and not first:
                break
            first = False
            pos = body + rlen
        if not sheets:
            raise TransformError("no sheet records")
        hidden = [data[p] & 3 != 0 for p in sheets]
        if active >= len(sheets) or hidden[active]:
            visible = [i for i, h in enumerate(hidden) if not h]
            if not visible:
                raise TransformError("no visible sheet")
            active = visible[0]
        for i, p in enumerate(sheets):
            if i != active:
                data[p] = (data[p] & ~3) | (data[p] & 3 or 1)
        dropped = [code for code, sheet in print_areas if sheet != 0 and sheet != active + 1]
        for code in dropped:
            data[code] = 0x00
        if len(data) == ole.get_size(stream):
            ole.write_stream(stream, bytes(data))
        else:
            # A stream whose sectors break off reads short and cannot be written whole: the
            # visibility bytes are written in place, in the sectors they lie in.
            _write_in_sectors(ole, dst, stream, {p: data[p] for p in sheets + dropped})
    except TransformError:
        raise
    except Exception as e:
        raise TransformError(f"cannot rewrite the workbook stream ({e})")
    finally:
        ole.close()
    return active


DOC_VARIANT = "doc%d" % REFERENCE_VERSION                                  # the file as it is
SHEET_VARIANT = "active%d.%d" % (SHEET_TRANSFORM_VERSION, REFERENCE_VERSION)  # its active sheet
XLSX_SHEET_VARIANT = "active%d.%d" % (XLSX_TRANSFORM_VERSION, REFERENCE_VERSION)


def reference_variant(path):
    ext = os.path.splitext(path)[1].lower()
    return XLSX_SHEET_VARIANT if ext == ".xlsx" else SHEET_VARIANT if ext == ".xls" else DOC_VARIANT


# ----------------------------------------------------------------------------- LibreOffice

class Office:
    """soffice workers: one private profile each, copied from one made once for the run."""

    def __init__(self, work, jobs):
        self.work = work
        self.template = os.path.join(work, "lo-profile")
        self.slots = []
        self.lock = threading.Lock()
        self.jobs = jobs
        self.made = False

    def _make_template(self):
        probe = os.path.join(self.work, "lo-probe")
        os.makedirs(probe, exist_ok=True)
        with open(os.path.join(probe, "probe.txt"), "w") as f:
            f.write("probe\n")
        cmd = [SOFFICE, "-env:UserInstallation=file://" + self.template, "--headless", "--norestore",
               "--nologo", "--nolockcheck", "--convert-to", "pdf", "--outdir", probe,
               os.path.join(probe, "probe.txt")]
        run_limited(cmd, 240)
        self.made = True

    def profile(self):
        with self.lock:
            if not self.made:
                self._make_template()
            if self.slots:
                return self.slots.pop()
            n = len(os.listdir(self.work))
            slot = os.path.join(self.work, "lo-slot-%d" % n)
            if os.path.isdir(self.template):
                shutil.copytree(self.template, slot, symlinks=True)
            return slot

    def release(self, slot):
        with self.lock:
            self.slots.append(slot)

    def convert(self, items, timeout, target="pdf"):
        """items: list of (key, input path, name to print it under; stems distinct). Converts them in one soffice call, with the time
        limit applying to each file (no progress for `timeout` seconds ends the call); target is
        soffice's --convert-to (a PDF by default; "rtf", "txt:Text (encoded):UTF8", ...), its
        result under the key "pdf" whatever its format.
        Returns {key: meta} for the files it settled; the others are left for another call."""
        slot = self.profile()
        try:
            return self._convert(slot, items, timeout, target)
        finally:
            self.release(slot)

    def _convert(self, slot, items, timeout, target="pdf"):
        batch = tempfile.mkdtemp(dir=self.work, prefix="lo-batch-")
        inputs = []
        for key, path, name in items:
            # under its own name: a FILENAME field or a "&F" header prints it
            staged = os.path.join(batch, name)
            shutil.copyfile(path, staged)
            inputs.append((key, staged))
        outdir = os.path.join(batch, "out")
        cmd = [SOFFICE, "-env:UserInstallation=file://" + slot, "--headless", "--norestore",
               "--nologo", "--nolockcheck", "--convert-to", target, "--outdir", outdir] + \
              [p for _, p in inputs]
        proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, start_new_session=True)
        # soffice prints "convert <in> -> <out> ..." once a file is loaded (before it is stored)
        # and "Error: ..." when one cannot be loaded; files go in the order given.
        events = {}   # index -> ("loaded" | "error", time, line)
        lock = threading.Lock()
        paths = [p for _, p in inputs]

        progress = threading.Event()   # an event line, or the end of the output
        ended = threading.Event()

        def reader():
            for raw in proc.stdout:
                line = raw.decode("utf-8", "replace").rstrip()
                now = time.monotonic()
                with lock:
                    if line.startswith("convert "):
                        k = next((i for i, p in enumerate(paths) if ("convert " + p + " ") in line), None)
                        if k is not None:
                            events[k] = ("loaded", now, line)
                            progress.set()
                    elif line.startswith("Error"):
                        last = max(events) if events else -1
                        if "could not be loaded" not in line and last >= 0:
                            events[last] = ("error", now, line)     # storing failed
                        elif last + 1 < len(paths):
                            events[last + 1] = ("error", now, line)
                        progress.set()
            ended.set()
            progress.set()
        t = threading.Thread(target=reader, daemon=True)
        t.start()
        start = time.monotonic()
        killed = False
        # the time limit applies to each file: no event for that long ends the call
        while not ended.is_set():
            if not progress.wait(timeout):
                kill_group(proc)
                killed = True
                break
            progress.clear()
        if not killed:
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                kill_group(proc)
                killed = True
        proc.wait()
        t.join(timeout=10)
        end = time.monotonic()
        rc = proc.returncode
        results = {}
        prev_done = start
        for i, (key, staged) in enumerate(inputs):
            ev = events.get(i)
            later = [events[j][1] for j in range(i + 1, len(inputs)) if j in events]
            done = later[0] if later else end
            pdf = os.path.join(outdir, os.path.splitext(os.path.basename(staged))[0] + "." + target.split(":")[0])
            if ev is None:
                if later:
                    results[key] = {"status": "failed", "message": "LibreOffice skipped the file"}
                    continue
                # the call ended (or was ended) while this file loaded: settle it, leave the rest
                if killed:
                    results[key] = {"status": "timeout", "limit": timeout,
                                    "message": "LibreOffice did not finish in %d s" % timeout}
                else:
                    results[key] = {"status": "failed",
                                    "message": "LibreOffice ended with status %s while loading" % rc}
                break
            if ev[0] == "error":
                results[key] = {"status": "failed", "message": ev[2][:300]}
                prev_done = ev[1]
                continue
            if killed and not later:
                results[key] = {"status": "timeout", "limit": timeout,
                                "message": "LibreOffice did not finish in %d s" % timeout}
                break
            if os.path.exists(pdf) and os.path.getsize(pdf) > 0 and (later or rc == 0):
                results[key] = {"status": "ok", "seconds": round(done - prev_done, 2), "pdf": pdf}
            else:
                results[key] = {"status": "failed",
                                "message": "LibreOffice wrote no PDF (status %s)" % rc}
            prev_done = done
        return results, batch


def make_references(files, cache, work, jobs, timeout, batch_size, quiet=False):
    """LibreOffice's reference for every file: {path: meta} (meta: status, pdf, ref, ...)."""
    refs = {}
    todo = []
    stage = os.path.join(work, "sheet-copies")
    os.makedirs(stage, exist_ok=True)
    for path in files:
        sha = sha256_of(path)
        variant = reference_variant(path)
        key = sha + "-" + variant
        meta = cache.get(key, timeout)
        if meta is None and variant != DOC_VARIANT:
            # a workbook whose active-sheet copy could not be made uses the whole print
            fallback = cache.get(sha + "-" + DOC_VARIANT, timeout)
            note = cache.get(key + "-note", 0) if cache.enabled else None
            if fallback is not None and note is not None:
                # the copy is tried again (it is quick): a mended transform may make it now
                try:
                    (xlsx_active_only if path.lower().endswith(".xlsx") else xls_active_only)(
                        path, os.path.join(stage, key + "-retry" + os.path.splitext(path)[1].lower()))
                except TransformError:
                    meta = dict(fallback, ref="all-sheets", note=note.get("message"))
        if meta is not None:
            meta.setdefault("ref", "doc" if variant == DOC_VARIANT else "active-sheet")
            refs[path] = meta
            continue
        source, ref = path, "doc"
        if variant != DOC_VARIANT:
            copy = os.path.join(stage, key + os.path.splitext(path)[1].lower())
            try:
                (xlsx_active_only if path.lower().endswith(".xlsx") else xls_active_only)(path, copy)
                source, ref = copy, "active-sheet"
            except TransformError as e:
                # remember why, and make (or reuse) the whole workbook's print
                cache.put(key + "-note", {"status": "note", "message": str(e)})
                key = sha + "-" + DOC_VARIANT
                ref = "all-sheets"
                meta = cache.get(key, timeout)
                if meta is not None:
                    refs[path] = dict(meta, ref=ref, note=str(e))
                    continue
                refs.setdefault("__notes__", {})[path] = str(e)
        todo.append((key, source, path, ref))
    notes = refs.pop("__notes__", {})
    if not todo:
        return refs
    # one conversion per distinct key
    by_key = {}
    for key, source, path, ref in todo:
        by_key.setdefault(key, (source, []))[1].append((path, ref))
    keys = list(by_key)
    office = Office(tempfile.mkdtemp(dir=work, prefix="office-"), jobs)
    pending = list(keys)
    done_count = [0]
    lock = threading.Lock()

    def worker():
        while True:
            with lock:
                if not pending:
                    return
                # one file a stem in each call: soffice names its PDFs after the stems
                chunk, stems = [], set()
                for k in list(pending):
                    stem = os.path.splitext(os.path.basename(by_key[k][1][0][0]))[0].lower()
                    if stem not in stems:
                        stems.add(stem)
                        chunk.append(k)
                        pending.remove(k)
                        if len(chunk) == batch_size:
                            break
            results, batch = office.convert([(k, by_key[k][0], os.path.basename(by_key[k][1][0][0]))
                                             for k in chunk], timeout)
            for k in chunk:
                r = results.get(k)
                if r is None:
                    with lock:
                        pending.append(k)
                    continue
                pdf = r.pop("pdf", None)
                meta = cache.put(k, r, pdf) if cache.enabled else dict(r, pdf=pdf)
                if not cache.enabled and pdf:
                    keep = os.path.join(work, "lo-pdf", k + ".pdf")
                    os.makedirs(os.path.dirname(keep), exist_ok=True)
                    shutil.copyfile(pdf, keep)
                    meta["pdf"] = keep
                for path, ref in by_key[k][1]:
                    m = dict(meta, ref=ref)
                    if path in notes:
                        m["note"] = notes[path]
                    refs[path] = m
                with lock:
                    done_count[0] += 1
                    if not quiet:
                        log("LibreOffice %d/%d %s: %s" % (done_count[0], len(keys),
                                                          os.path.basename(by_key[k][1][0][0]), r["status"]))
            shutil.rmtree(batch, ignore_errors=True)

    threads = [threading.Thread(target=worker) for _ in range(max(1, jobs))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    shutil.rmtree(office.work, ignore_errors=True)
    return refs


# ----------------------------------------------------------------------------- our programs

def exit_text(code):
    if code < 0:
        try:
            return "killed by %s" % signal.Signals(-code).name
        except ValueError:
            return "killed by signal %d" % -code
    return "exit %d" % code


def fresh_profile(box):
    """The environment of a program run on a profile of its own under box (made there): its
    registry store, the user's folders and its temporary folder; no test hooks."""
    profile = os.path.join(box, "profile")
    for d in ("config", "data", "cache", "state", "run", "home"):
        os.makedirs(os.path.join(profile, d), exist_ok=True)
    os.chmod(os.path.join(profile, "run"), 0o700)
    env = dict(os.environ)
    for k in list(env):
        if k.startswith("QV_TEST_"):
            del env[k]
    env.update(QV_CONFIG_DIR=os.path.join(profile, "config"),
               XDG_CONFIG_HOME=os.path.join(profile, "config"),
               XDG_DATA_HOME=os.path.join(profile, "data"),
               XDG_CACHE_HOME=os.path.join(profile, "cache"),
               XDG_STATE_HOME=os.path.join(profile, "state"),
               XDG_RUNTIME_DIR=os.path.join(profile, "run"),
               HOME=os.path.join(profile, "home"),
               TMPDIR=box)
    return env


def run_ours(path, bin_dir, work, timeout, prepare=None, memory_mb=0, program=None):
    ext = os.path.splitext(path)[1].lower()
    program = program or PROGRAMS[ext]
    exe = os.path.join(bin_dir, program)
    if not os.access(exe, os.X_OK):
        return {"status": "fail", "reason": "%s is not built in %s" % (program, bin_dir), "seconds": 0,
                "program": program}
    box = tempfile.mkdtemp(dir=work, prefix="ours-")
    doc_dir = os.path.join(box, "doc")
    os.makedirs(doc_dir)
    name = os.path.basename(path)
    shutil.copyfile(path, os.path.join(doc_dir, name))
    env = fresh_profile(box)
    if prepare:
        # e.g. the servers' registration an installation would have made, in this profile only
        prep = os.path.join(box, "prepare")
        os.makedirs(prep)
        env["QV_BIN"] = bin_dir
        code, _, err, _ = run_limited(["/bin/bash", "-c", prepare], timeout, cwd=prep, env=env)
        del env["QV_BIN"]
        if code != 0:
            first = next((l.strip() for l in err.decode("utf-8", "replace").splitlines() if l.strip()), "")
            return {"status": "fail", "seconds": 0, "box": box, "program": program,
                    "reason": "the profile's preparation failed (%s)%s" % (
                        "time-out" if code is None else "exit %d" % code, (": " + first) if first else "")}
    code, out, err, seconds = run_limited([exe, "/p", name], timeout, cwd=doc_dir, env=env,
                                          memory_mb=memory_mb)
    first_err = next((l.strip() for l in err.decode("utf-8", "replace").splitlines() if l.strip()), "")
    pdfs = [f for f in os.listdir(doc_dir) if f.lower().endswith(".pdf") and f != name]
    result = {"seconds": round(seconds, 2), "box": box, "program": program}
    if code is None:
        result.update(status="timeout", reason="did not finish in %d s" % timeout)
    elif not pdfs:
        result.update(status="fail", reason="%s, no PDF%s" % (exit_text(code), (": " + first_err) if first_err else ""))
    else:
        pdfs.sort(key=lambda f: os.path.getmtime(os.path.join(doc_dir, f)))
        result.update(status="ok", pdf=os.path.join(doc_dir, pdfs[-1]),
                      reason=(exit_text(code) if code else "") + ((": " + first_err) if first_err else ""))
    result["stderr"] = err.decode("utf-8", "replace")[-4000:]
    return result


# ----------------------------------------------------------------------------- pages

def render(pdf, first, last, out_prefix, dpi):
    """The pages as RGB images (list, possibly shorter than asked)."""
    from PIL import Image
    try:
        subprocess.run([PDFTOPPM, "-r", str(dpi), "-f", str(first), "-l", str(last), "-png", pdf, out_prefix],
                       capture_output=True, timeout=180)
    except subprocess.TimeoutExpired:
        pass
    d, base = os.path.split(out_prefix)
    found = []
    for f in os.listdir(d):
        m = re.match(re.escape(base) + r"-0*(\d+)\.png$", f)
        if m:
            found.append((int(m.group(1)), os.path.join(d, f)))
    images = {}
    for n, f in sorted(found):
        with Image.open(f) as im:
            images[n] = im.convert("RGB")
    return images


def _ink(img, size):
    """Inverted picture on a white canvas of the given size, faint ink dropped."""
    from PIL import Image, ImageChops
    canvas = Image.new("RGB", size, "white")
    canvas.paste(img, (0, 0))
    inv = ImageChops.invert(canvas)
    return ImageChops.subtract(inv, Image.new("RGB", size, (FAINT_INK,) * 3))


def _dilate(img, r):
    """Square max filter of radius r (pixels), separable, edges padded with no ink."""
    from PIL import Image, ImageChops
    if r <= 0:
        return img
    w, h = img.size
    pad = Image.new("RGB", (w + 2 * r, h + 2 * r), (0, 0, 0))
    pad.paste(img, (r, r))
    acc = pad
    for dx in range(1, r + 1):
        acc = ImageChops.lighter(acc, ImageChops.offset(pad, dx, 0))
        acc = ImageChops.lighter(acc, ImageChops.offset(pad, -dx, 0))
    row = acc
    for dy in range(1, r + 1):
        acc = ImageChops.lighter(acc, ImageChops.offset(row, 0, dy))
        acc = ImageChops.lighter(acc, ImageChops.offset(row, 0, -dy))
    return acc.crop((r, r, r + w, r + h))


def _mass(img):
    from PIL import ImageStat
    return sum(ImageStat.Stat(img).sum)


def _shifted(img, dx, dy):
    """The picture moved by (dx, dy) pixels on a canvas of its size, no ink entering."""
    from PIL import Image
    if not dx and not dy:
        return img
    out = Image.new(img.mode, img.size, (0,) * len(img.getbands()))
    out.paste(img, (dx, dy))
    return out


def best_offset(a, b, dpi):
    """The shift of a (at most ALIGN_MM each way) that lays the most of its ink on b's, searched
    on pictures reduced to about 2 mm a pixel; the smaller shift wins a tie."""
    from PIL import ImageChops, ImageFilter
    step = max(1, round(2.0 / 25.4 * dpi))
    reach = max(1, round(ALIGN_MM / 25.4 * dpi / step))
    sa = a.reduce(step).filter(ImageFilter.BoxBlur(1))
    sb = b.reduce(step).filter(ImageFilter.BoxBlur(1))
    best, best_mass = (0, 0), _mass(ImageChops.darker(sb, sa))
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            if not dx and not dy:
                continue
            m = _mass(ImageChops.darker(sb, _shifted(sa, dx, dy)))
            if m > best_mass * 1.001 or (m >= best_mass * 0.999 and
                                         dx * dx + dy * dy < best[0] ** 2 + best[1] ** 2 and m > best_mass):
                best, best_mass = (dx, dy), m
    return best[0] * step, best[1] * step


def page_likeness(ours, theirs, dpi=RENDER_DPI):
    """Likeness of two rendered pages, in [0, 1], with its recall, precision and the shift (mm)
    of our page's content that lays it best on theirs.

    Both pages are laid top-left on a white canvas of the larger size and inverted, so that
    every channel holds ink (0 = white); ink fainter than FAINT_INK is dropped. Our page is
    first moved as a whole by the offset (up to ALIGN_MM each way, found on 2 mm pixels) that
    lays the most of its ink on theirs: other margins or a header a few millimetres lower move
    everything, and should not cost as much as missing content. Then for each tolerance r of
    LIKENESS_RADII_MM:
      recall_r    = sum(min(theirs, dilate_r(ours))) / sum(theirs)
      precision_r = sum(min(ours, dilate_r(theirs))) / sum(ours)
      F_r         = 2 recall_r precision_r / (recall_r + precision_r)
    where dilate_r is a square maximum filter of radius r: ink counts as found where the other
    page has at least as much ink (per colour channel) within r. Missing text, pictures, fills
    and blocks moved further than r (against the rest of the page) lose their whole mass; a
    line moved by 2 mm loses only at the smallest tolerance; a fill in another colour loses the
    channels that differ. The score is the mean of F_r over the tolerances, less SHIFT_COST a
    millimetre of the page's shift. A page with no ink matches a page with no ink."""
    from PIL import ImageChops
    if ours is None and theirs is None:
        return 1.0, 1.0, 1.0, 0.0
    size = (max(i.size[0] for i in (ours, theirs) if i is not None),
            max(i.size[1] for i in (ours, theirs) if i is not None))
    from PIL import Image
    a = _ink(ours if ours is not None else Image.new("RGB", size, "white"), size)
    b = _ink(theirs if theirs is not None else Image.new("RGB", size, "white"), size)
    ma, mb = _mass(a), _mass(b)
    if ma == 0 and mb == 0:
        return 1.0, 1.0, 1.0, 0.0
    if ma == 0 or mb == 0:
        return 0.0, (1.0 if mb == 0 else 0.0), (1.0 if ma == 0 else 0.0), 0.0
    dx, dy = best_offset(a, b, dpi)
    shift_mm = (dx * dx + dy * dy) ** 0.5 * 25.4 / dpi
    if dx or dy:
        a = _shifted(a, dx, dy)
        ma = _mass(a)
        if ma == 0:
            return 0.0, 0.0, 0.0, shift_mm
    fs, rs, ps = [], [], []
    for mm in LIKENESS_RADII_MM:
        r = max(1, round(mm / 25.4 * dpi))
        recall = _mass(ImageChops.darker(b, _dilate(a, r))) / mb
        precision = _mass(ImageChops.darker(a, _dilate(b, r))) / ma
        f = 0.0 if recall + precision == 0 else 2 * recall * precision / (recall + precision)
        fs.append(f)
        rs.append(recall)
        ps.append(precision)
    score = max(0.0, statistics.mean(fs) - SHIFT_COST * shift_mm)
    return score, statistics.mean(rs), statistics.mean(ps), shift_mm


def side_by_side(pairs, path):
    """Rows of (ours | LibreOffice's) pages with a thin grey gutter, saved as PNG."""
    from PIL import Image, ImageDraw
    gap = 12
    rows = []
    for ours, theirs in pairs:
        w = max(i.size[0] for i in (ours, theirs) if i is not None)
        h = max(i.size[1] for i in (ours, theirs) if i is not None)
        rows.append((ours, theirs, w, h))
    width = max(2 * w + 3 * gap for _, _, w, _ in rows)
    height = sum(h + gap for _, _, _, h in rows) + gap + 14
    sheet = Image.new("RGB", (width, height), (150, 150, 150))
    draw = ImageDraw.Draw(sheet)
    draw.text((gap, 2), "ours", fill=(0, 0, 0))
    draw.text((width // 2 + gap // 2, 2), "LibreOffice", fill=(0, 0, 0))
    y = 14 + gap
    for ours, theirs, w, h in rows:
        for x, img in ((gap, ours), (2 * gap + w, theirs)):
            if img is None:
                draw.rectangle((x, y, x + w - 1, y + h - 1), fill=(120, 120, 120))
                draw.text((x + 10, y + 10), "no page", fill=(255, 255, 255))
            else:
                sheet.paste(img, (x, y))
        y += h + gap
    sheet.save(path, optimize=True)


# ----------------------------------------------------------------------------- one file

def compare(path, ours, ref, args, out_dir, label):
    row = {"file": label, "program": PROGRAMS.get(os.path.splitext(path)[1].lower(), ""),
           "status": "", "reason": "", "words_lo": "", "words_ours": "", "word_share": "",
           "extra_share": "", "pages_lo": "", "pages_ours": "", "likeness": "", "ink_recall": "",
           "ink_precision": "", "shift_mm": "", "our_seconds": ours.get("seconds", ""),
           "lo_seconds": ref.get("seconds", ""), "distance": "", "ref": ref.get("ref", ""),
           "pages_png": ""}
    lo_ok = ref.get("status") == "ok"
    if ours["status"] == "ok":
        row["status"] = "ok" if lo_ok else ("lo-timeout" if ref.get("status") == "timeout" else "lo-fail")
    else:
        row["status"] = ours["status"]
    reasons = [ours.get("reason", "")]
    if not lo_ok:
        reasons.append("LibreOffice: " + ref.get("message", ref.get("status", "?")))
    if ref.get("note"):
        reasons.append("reference of all sheets: " + ref["note"])
    row["reason"] = "; ".join(r for r in reasons if r)
    safe = re.sub(r"[^\w.+-]+", "_", label)
    if ours.get("keep", True):
        # the print and how it ended, as --words --ours reads them (the object check needs the exit)
        keep = os.path.join(out_dir, "ours", safe)
        os.makedirs(os.path.dirname(keep), exist_ok=True)
        if ours["status"] == "ok":
            shutil.copyfile(ours["pdf"], keep + ".pdf")
        with open(keep + ".json", "w", encoding="utf-8") as f:
            json.dump({k: ours.get(k) for k in ("status", "reason", "seconds")}, f)
    if not lo_ok:
        if ours["status"] == "ok":
            row["pages_ours"] = pdf_pages(ours["pdf"]) or 0
            row["words_ours"] = sum(words(pdf_text(ours["pdf"])).values())
        return row
    lo_words = words(pdf_text(ref["pdf"]))
    lo_pages = pdf_pages(ref["pdf"]) or 0
    row["words_lo"] = sum(lo_words.values())
    row["pages_lo"] = lo_pages
    if ours["status"] != "ok":
        row["word_share"] = 0.0 if row["words_lo"] else ""
        row["likeness"] = 0.0
        row["distance"] = 1.0
        return row
    our_words = words(pdf_text(ours["pdf"]))
    our_pages = pdf_pages(ours["pdf"]) or 0
    row["words_ours"] = sum(our_words.values())
    row["pages_ours"] = our_pages
    common = multiset_overlap(lo_words, our_words)
    share = common / row["words_lo"] if row["words_lo"] else (1.0 if not row["words_ours"] else 0.0)
    row["word_share"] = round(share, 4)
    row["extra_share"] = round(1 - common / row["words_ours"], 4) if row["words_ours"] else 0.0
    n = min(args.pages, max(our_pages, lo_pages))
    tmp = tempfile.mkdtemp(dir=ours["box"], prefix="pages-")
    mine = render(ours["pdf"], 1, n, os.path.join(tmp, "ours"), RENDER_DPI) if n else {}
    theirs = render(ref["pdf"], 1, n, os.path.join(tmp, "lo"), RENDER_DPI) if n else {}
    scores = [page_likeness(mine.get(i), theirs.get(i)) for i in range(1, n + 1)]
    like = statistics.mean(s[0] for s in scores) if scores else 1.0
    row["shift_mm"] = round(statistics.mean(s[3] for s in scores), 1) if scores else 0.0
    row["likeness"] = round(like, 4)
    row["ink_recall"] = round(statistics.mean(s[1] for s in scores), 4) if scores else 1.0
    row["ink_precision"] = round(statistics.mean(s[2] for s in scores), 4) if scores else 1.0
    page_agree = min(our_pages, lo_pages) / max(our_pages, lo_pages) if max(our_pages, lo_pages) else 1.0
    row["distance"] = round(1 - (0.4 * share + 0.4 * like + 0.2 * page_agree), 4)
    shown = [i for i in range(1, min(n, args.png_pages) + 1)]
    if shown:
        png = os.path.join(out_dir, "pages", safe + ".png")
        os.makedirs(os.path.dirname(png), exist_ok=True)
        side_by_side([(mine.get(i), theirs.get(i)) for i in shown], png)
        row["pages_png"] = os.path.relpath(png, out_dir)
    return row


COLUMNS = ["rank", "file", "program", "status", "reason", "words_lo", "words_ours", "word_share",
           "extra_share", "pages_lo", "pages_ours", "likeness", "ink_recall", "ink_precision",
           "shift_mm", "our_seconds", "lo_seconds", "distance", "ref", "pages_png", "note"]


def read_notes(path, words=False):
    """File name -> note (tab-separated lines; '#' starts a comment): where LibreOffice's print
    is wrong and the file says otherwise, the row says so. A note that starts "words:" says why
    words of the file are rightly not in our print: it is read by --words (words=True) alone."""
    notes = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#") and "\t" in line:
                    name, note = line.rstrip("\n").split("\t", 1)
                    name, note = name.strip(), note.strip()
                    if note.startswith("words:") != words or note.startswith("round trip:"):
                        continue
                    if words:
                        note = note[len("words:"):].strip()
                    # The file merges by union: a second row for a file adds to the first.
                    if notes.get(name) and note not in notes[name].split("; "):
                        note = notes[name] + "; " + note
                    notes[name] = note
    except OSError:
        pass
    return notes


def summarise(rows):
    lo = [r for r in rows if r["pages_lo"] != ""]
    ours = [r for r in rows if r["status"] in ("ok", "lo-fail", "lo-timeout")]
    both = [r for r in lo if r["status"] == "ok"]

    def mean(xs):
        xs = [float(x) for x in xs if x != ""]
        return statistics.mean(xs) if xs else float("nan")
    within = [r for r in both if r["pages_lo"] and abs(r["pages_ours"] - r["pages_lo"]) <= 0.1 * r["pages_lo"]
              or (r["pages_lo"] == 0 and r["pages_ours"] == 0)]
    slow = [r for r in rows if r["status"] == "timeout" or (r["our_seconds"] != "" and float(r["our_seconds"]) > 30)]
    # A note says LibreOffice's print is wrong where the file says otherwise: the same figures
    # again without those files, so the gap that is LibreOffice's does not count against ours.
    # Both are reported; the first, over every file, stays the measure.
    # A note that names a part of the gap as ours ("Ours: ...") does not set its file aside.
    def aside_row(r):
        return bool(r.get("note")) and "Ours:" not in r["note"]
    unnoted = [r for r in lo if not aside_row(r)]
    aside = "files with a note (LibreOffice wrong, the file wins) set aside: %d of %d" % (len(lo) - len(unnoted), len(lo))
    within_unnoted = [r for r in within if not aside_row(r)]
    return [
        ("files", len(rows)),
        ("LibreOffice prints", len(lo)),
        ("we print", len(ours)),
        ("we print, of those LibreOffice prints", len(both)),
        ("mean share of LibreOffice's words (files LibreOffice prints; ours unprinted = 0)",
         "%.4f" % mean(r["word_share"] for r in lo)),
        ("mean share of LibreOffice's words (files both print)", "%.4f" % mean(r["word_share"] for r in both)),
        ("share of files with page counts within 10% (of those LibreOffice prints)",
         "%.4f" % (len(within) / len(lo) if lo else float("nan"))),
        ("mean page likeness (files LibreOffice prints; ours unprinted = 0)",
         "%.4f" % mean(r["likeness"] for r in lo)),
        ("mean page likeness (files both print)", "%.4f" % mean(r["likeness"] for r in both)),
        ("mean share of LibreOffice's words (%s)" % aside, "%.4f" % mean(r["word_share"] for r in unnoted)),
        ("share of files with page counts within 10% (" + aside + ")",
         "%.4f" % (len(within_unnoted) / len(unnoted) if unnoted else float("nan"))),
        ("mean page likeness (%s)" % aside, "%.4f" % mean(r["likeness"] for r in unnoted)),
        ("files over 30 s (ours, time-outs included)", len(slow)),
        ("our time-outs", len([r for r in rows if r["status"] == "timeout"])),
    ]


def programs_note(bin_dir, files):
    """(line, stale): the folder whose programs print and when they were built; stale when a
    source file of the checkout the folder lies in is newer than everything built there. A build
    left behind its sources prints an older program's output, which reads as a fault of the
    current one."""
    progs = sorted({PROGRAMS[e] for e in (os.path.splitext(f)[1].lower() for f in files) if e in PROGRAMS})
    built = {}
    for prog in progs:
        try:
            built[prog] = os.path.getmtime(os.path.join(bin_dir, prog))
        except OSError:
            pass
    utc = lambda t: time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime(t))
    line = "ours: %s (%s)" % (bin_dir, ", ".join("%s built %s" % (p, utc(t)) for p, t in sorted(built.items())) or
                              "no programs")
    try:
        # programs and modules only: tests leave data files in the folder too
        newest_built = max(e.stat().st_mtime for e in os.scandir(bin_dir) if e.is_file() and e.stat().st_mode & 0o111)
        top = subprocess.run(["git", "-C", bin_dir, "rev-parse", "--show-toplevel"], capture_output=True,
                             timeout=60).stdout.decode().strip()
        if not top:
            return line, False
        r = subprocess.run(["git", "-C", top, "ls-files", "-z", "--", "*.cpp", "*.h", "*.c", "*.qvrc",
                            "*CMakeLists.txt"], capture_output=True, timeout=60)
    except (OSError, ValueError, subprocess.TimeoutExpired):
        return line, False
    if r.returncode != 0:
        return line, False
    newer = []
    for name in r.stdout.decode("utf-8", "replace").split("\0"):
        try:
            if name and os.path.getmtime(os.path.join(top, name)) > newest_built:
                newer.append(name)
        except OSError:
            pass
    if newer:
        line += "; older than %d source file%s of %s (%s): an older program's output" % (
            len(newer), "" if len(newer) == 1 else "s", top, newer[0])
    return line, bool(newer)


def write_reports(rows, out_dir, title, ours_line=""):
    def order(r):
        d = r["distance"]
        return (0 if d != "" else 1, -(float(d) if d != "" else 0), r["file"])
    rows.sort(key=order)
    for i, r in enumerate(rows, 1):
        r["rank"] = i
    with open(os.path.join(out_dir, "results.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(str(r.get(c, "")).replace("\t", " ").replace("\n", " ") for c in COLUMNS) + "\n")
    summary = summarise(rows)
    with open(os.path.join(out_dir, "summary.tsv"), "w", encoding="utf-8") as f:
        for k, v in summary:
            f.write("%s\t%s\n" % (k, v))
    with open(os.path.join(out_dir, "report.txt"), "w", encoding="utf-8") as f:
        f.write("Fidelity report: %s\n" % title)
        f.write("LibreOffice %s; pages compared: see results.tsv; ranked worst first\n" % soffice_version())
        f.write("%s\n\n" % ours_line if ours_line else "\n")
        for k, v in summary:
            f.write("  %-86s %s\n" % (k, v))
        f.write("\n%4s %-8s %6s %6s %9s %6s %6s  %s\n" % ("rank", "status", "dist", "words", "pages", "like", "secs", "file / reason"))
        for r in rows:
            pages = "%s/%s" % (r["pages_ours"], r["pages_lo"])
            f.write("%4d %-8s %6s %6s %9s %6s %6s  %s\n" % (
                r["rank"], r["status"], fmt(r["distance"]), fmt(r["word_share"]), pages,
                fmt(r["likeness"]), fmt(r["our_seconds"], 1), r["file"]))
            if r["reason"]:
                f.write("%50s %s\n" % ("", r["reason"][:200]))
            if r.get("note"):
                f.write("%50s note: %s\n" % ("", r["note"][:200]))
    return summary


def fmt(v, digits=2):
    if v == "":
        return "-"
    return ("%." + str(digits) + "f") % float(v)


def read_rows(report_dir):
    import csv
    with open(os.path.join(report_dir, "results.tsv"), encoding="utf-8") as f:
        return {r["file"]: r for r in csv.DictReader(f, delimiter="\t")}


def read_classes(path):
    """Fault classes: lines of <class><TAB><file names, separated by white space>; '#' comments."""
    classes = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#") and "\t" in line:
                name, files = line.rstrip("\n").split("\t", 1)
                classes.append((name.strip(), files.split()))
    return classes


def diff_reports(args):
    """--diff OLD NEW: per file and per fault class, the figures before and after."""
    old, new = (read_rows(d) for d in args.diff)

    def num(r, c):
        v = r.get(c, "") if r else ""
        return float(v) if v not in ("", None) else None

    def mean(rows, c):
        xs = [num(r, c) for r in rows]
        xs = [0.0 if x is None else x for x, r in zip(xs, rows) if r and r.get("pages_lo", "") != ""]
        return statistics.mean(xs) if xs else float("nan")
    files = sorted(set(old) | set(new))
    changed = []
    for f in files:
        a, b = old.get(f), new.get(f)
        da, db = num(a, "distance"), num(b, "distance")
        sa, sb = (a or {}).get("status", "-"), (b or {}).get("status", "-")
        if da != db or sa != sb:
            changed.append((f, a, b, da, db, sa, sb))
    changed.sort(key=lambda x: ((x[4] if x[4] is not None else 1) - (x[3] if x[3] is not None else 1)))
    print("%-8s %-8s %6s %6s  %6s %6s  %6s %6s  %s" % ("before", "after", "words", "", "like", "", "dist", "", "file"))
    for f, a, b, da, db, sa, sb in changed:
        def g(r, c):
            v = num(r, c)
            return "-" if v is None else "%.2f" % v
        print("%-8s %-8s %6s %6s  %6s %6s  %6s %6s  %s" % (sa, sb, g(a, "word_share"), g(b, "word_share"),
                                                         g(a, "likeness"), g(b, "likeness"), g(a, "distance"),
                                                         g(b, "distance"), f))
    groups = [("all files", files)]
    if args.classes:
        groups += read_classes(args.classes)
    def pages_close(rows):
        rows = [r for r in rows if r and r.get("pages_lo", "") != ""]
        ok = [r for r in rows if r.get("pages_ours", "") != "" and
              abs(float(r["pages_ours"]) - float(r["pages_lo"])) <= 0.1 * float(r["pages_lo"])]
        return len(ok) / len(rows) if rows else float("nan")
    print("\n%-44s %5s  %-13s  %-13s  %-13s  %-11s" % ("class", "files", "words", "likeness", "pages +-10%",
                                                       "printed"))
    for name, members in groups:
        ra = [old.get(m) for m in members if m in old or m in new]
        rb = [new.get(m) for m in members if m in old or m in new]
        pa = sum(1 for r in ra if r and r["status"] in ("ok", "lo-fail", "lo-timeout"))
        pb = sum(1 for r in rb if r and r["status"] in ("ok", "lo-fail", "lo-timeout"))
        print("%-44s %5d  %.3f -> %.3f  %.3f -> %.3f  %.3f -> %.3f  %4d -> %4d" % (
            name[:44], len(ra), mean(ra, "word_share"), mean(rb, "word_share"), mean(ra, "likeness"),
            mean(rb, "likeness"), pages_close(ra), pages_close(rb), pa, pb))
    return 0


def score_pair(args):
    """--score: the figures of one pair of PDFs (the first taken as ours)."""
    ours_pdf, theirs_pdf = (os.path.abspath(p) for p in args.score)
    for p in (ours_pdf, theirs_pdf):
        if not os.path.isfile(p):
            log("fidelity: %s is missing" % p)
            return 2
    box = tempfile.mkdtemp(prefix="qv-fidelity-score-")
    try:
        out_dir = os.path.abspath(args.out) if args.out else box
        row = compare(ours_pdf, {"status": "ok", "pdf": ours_pdf, "box": box, "keep": False},
                      {"status": "ok", "pdf": theirs_pdf, "ref": "doc"}, args, out_dir,
                      os.path.basename(ours_pdf))
        for c in ("words_lo", "words_ours", "word_share", "extra_share", "pages_lo", "pages_ours",
                  "likeness", "ink_recall", "ink_precision", "shift_mm", "distance", "pages_png"):
            if args.out or c != "pages_png":
                print("%s\t%s" % (c, row[c]))
        return 0
    finally:
        shutil.rmtree(box, ignore_errors=True)


# ----------------------------------------------------------------------------- words

WORD_FORMATS = (".docx", ".xlsx", ".xls", ".pptx", ".ppt")
WORD_COLUMNS = ["rank", "file", "format", "status", "exit", "words_file", "missing", "cut", "missing_share",
                "where", "missing_words", "note", "reason"]


def words_one(path, label, args, out_dir, work):
    """One file's word conservation row (see tools/fidelity_words.py)."""
    import fidelity_words
    safe = re.sub(r"[^\w.+-]+", "_", label)
    row = {"file": label, "format": os.path.splitext(path)[1].lower().lstrip("."), "status": "",
           "exit": "", "words_file": "", "missing": "", "cut": "", "missing_share": "", "where": "",
           "missing_words": "", "note": "", "reason": ""}
    pdf = None
    if args.ours:
        pdf = os.path.join(args.ours, safe + ".pdf")
        meta_path = os.path.join(args.ours, safe + ".json")
        meta = {}
        if os.path.isfile(meta_path):
            with open(meta_path, encoding="utf-8") as f:
                meta = json.load(f)
        if not os.path.isfile(pdf):
            pdf = None
            meta.setdefault("status", "fail")
            meta.setdefault("reason", "no print in " + args.ours)
    else:
        ours = run_ours(path, os.path.abspath(args.bin), work, args.timeout, args.prepare, args.memory)
        meta = {k: ours.get(k) for k in ("status", "reason", "seconds")}
        keep = os.path.join(out_dir, "ours", safe)
        os.makedirs(os.path.dirname(keep), exist_ok=True)
        if ours["status"] == "ok":
            shutil.copyfile(ours["pdf"], keep + ".pdf")
            pdf = keep + ".pdf"
        with open(keep + ".json", "w", encoding="utf-8") as f:
            json.dump(meta, f)
        if ours.get("stderr", "").strip():
            os.makedirs(os.path.join(out_dir, "logs"), exist_ok=True)
            with open(os.path.join(out_dir, "logs", safe + ".stderr"), "w", encoding="utf-8") as f:
                f.write(ours["stderr"])
        shutil.rmtree(ours.get("box", ""), ignore_errors=True)
    stderr_text = ours.get("stderr", "") if not args.ours else _read_text(
        os.path.join(os.path.dirname(args.ours.rstrip("/")), "logs", safe + ".stderr"))
    m = re.match(r"exit (\d+)", meta.get("reason") or "")
    row["exit"] = m.group(1) if m else ("0" if meta.get("status") == "ok" else "")
    row["reason"] = meta.get("reason") or ""
    pages = pdf_pages(pdf) if pdf else None
    # The reader runs in a process of its own under a memory cap: a damaged file may make it ask
    # for gigabytes or take a long time.
    code, out, err, _ = run_limited(
        [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "fidelity_words.py"),
         "--extract", path, str(pages or "")], args.timeout, memory_mb=4096)
    try:
        got = json.loads(out.decode("utf-8")) if code == 0 else {
            "error": "the reader %s" % ("timed out" if code is None else "ended with " + exit_text(code))}
    except ValueError:
        got = {"error": "the reader wrote no result"}
    text = pdf_text(pdf) if pdf else ""
    raw = pdf_text(pdf, raw=True) if pdf else ""
    # the objects are read by a reader of their own: a file whose words cannot be read has them too
    objects_one(path, pdf, pages, text, raw, row, args, stderr_text)
    if "error" in got:
        row["status"] = "unread"
        row["reason"] = "; ".join(x for x in (got["error"], row["reason"]) if x)
        return row
    items = [tuple(p) for p in got["items"]]
    loss = fidelity_words.conserve(items, text, raw)
    row["words_file"] = loss.total
    if not pdf:
        row["status"] = "not-printed"
        row["missing"] = loss.total
        row["missing_share"] = 1.0 if loss.total else 0.0
        return row
    row["status"] = "ok"
    row["missing"] = loss.lost
    row["cut"] = loss.cut
    row["missing_share"] = round(loss.lost / loss.total, 4) if loss.total else 0.0
    parts = loss.by_part()
    row["where"] = ", ".join("%s %d" % kv for kv in parts[:6]) + (", ..." if len(parts) > 6 else "")
    row["missing_words"] = loss.shown()
    return row


def _read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def objects_one(path, pdf, pages, text, raw, row, args, stderr_text):
    """The object check's columns of a word check row (see tools/fidelity_objects.py): the file's
    objects against our print's images and drawings. A reader that fails leaves them empty."""
    import fidelity_objects
    here = os.path.dirname(os.path.abspath(__file__))
    code, out, _, _ = run_limited([sys.executable, os.path.join(here, "fidelity_objects.py"), "--extract", path,
                                   str(pages or "")], args.timeout, memory_mb=4096)
    try:
        got = json.loads(out.decode("utf-8")) if code == 0 else {}
    except ValueError:
        got = {}
    if got.get("objects") is None:
        return
    objs = [fidelity_objects.Obj(*o) for o in got["objects"]]
    records = None
    if pdf:
        code, out, _, _ = run_limited([sys.executable, os.path.join(here, "fidelity_objects.py"), "--print", pdf],
                                      args.timeout, memory_mb=8192)
        try:
            printed = json.loads(out.decode("utf-8")) if code == 0 else {"error": "the print's reader failed"}
        except ValueError:
            printed = {"error": "the print's reader wrote no result"}
        if "error" in printed:
            return
        records = printed["pages"]
    outcome = fidelity_objects.compare(objs, records, text, got.get("frame"), raw)
    # a print that ended with status 1 said on standard error what it left out
    told = row.get("exit") == "1" and bool(stderr_text.strip())
    fidelity_objects.object_row(row, outcome, told)


def words_report(args, files):
    """--words: every file where words the file holds are missing from our print, worst first."""
    files = [f for f in files if os.path.splitext(f)[1].lower() in WORD_FORMATS]
    if not files:
        log("fidelity: no files of a format the word check reads (%s)" % " ".join(WORD_FORMATS))
        return 2
    labels = dict(zip(files, labels_for(files)))
    out_dir = os.path.abspath(args.out or tempfile.mkdtemp(prefix="fidelity-words-", dir="/tmp"))
    os.makedirs(out_dir, exist_ok=True)
    if args.ours:
        args.ours = os.path.abspath(args.ours)
        ours_line = "ours: the prints in %s" % args.ours
    else:
        for sub in ("ours", "logs"):
            shutil.rmtree(os.path.join(out_dir, sub), ignore_errors=True)
        ours_line, stale = programs_note(os.path.abspath(args.bin), files)
        log(("fidelity: warning: " if stale else "") + ours_line)
    notes = read_notes(args.notes, words=True)
    work = tempfile.mkdtemp(prefix="qv-fidelity-words-")
    rows = []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(words_one, f, labels[f], args, out_dir, work): f for f in files}
            for n, fut in enumerate(concurrent.futures.as_completed(futures), 1):
                f = futures[fut]
                rows.append(fut.result())
                log("words %d/%d %s: %s %s" % (n, len(files), labels[f], rows[-1]["status"], rows[-1]["missing"]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for r in rows:
        r["note"] = notes.get(os.path.basename(r["file"]), "")

    def lost(r):
        return r["status"] == "ok" and r["missing"] not in ("", 0)
    rows.sort(key=lambda r: (0 if lost(r) else 1 if r["status"] == "not-printed" else 2,
                             -(r["missing"] or 0) if r["missing"] != "" else 0, r["file"]))
    for i, r in enumerate(rows, 1):
        r["rank"] = i
    with open(os.path.join(out_dir, "words.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(WORD_COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(str(r.get(c, "")).replace("\t", " ").replace("\n", " ") for c in WORD_COLUMNS) + "\n")
    summary = []
    for fmt in sorted({r["format"] for r in rows}) + ["all"]:
        these = [r for r in rows if fmt == "all" or r["format"] == fmt]
        losing = [r for r in these if lost(r)]
        noted = [r for r in losing if r["note"]]
        summary.append((fmt, len(these), len([r for r in these if r["status"] == "ok"]),
                        len([r for r in these if r["status"] == "not-printed"]),
                        len([r for r in these if r["status"] == "unread"]), len(losing), len(noted),
                        len(losing) - len(noted), sum(r["missing"] for r in losing if not r["note"])))
    with open(os.path.join(out_dir, "words-report.txt"), "w", encoding="utf-8") as f:
        f.write("Word conservation: %s\n%s\n\n" % (args.title or " ".join(args.paths), ours_line))
        f.write("%-6s %6s %8s %12s %7s %12s %6s %12s %14s\n" % (
            "format", "files", "printed", "not printed", "unread", "with losses", "noted",
            "unexplained", "words missing"))
        for s_ in summary:
            f.write("%-6s %6d %8d %12d %7d %12d %6d %12d %14d\n" % s_)
        f.write("\nFiles whose words are missing from our print, worst first (noted ones last):\n")
        for r in sorted([r for r in rows if lost(r)], key=lambda r: (bool(r["note"]), r["rank"])):
            f.write("\n%4d %6d of %-7d %-5s exit %-3s %s\n" % (r["rank"], r["missing"], r["words_file"],
                                                               r["format"], r["exit"], r["file"]))
            f.write("       where: %s\n       missing: %s\n" % (r["where"], r["missing_words"][:600]))
            if r.get("cut"):
                f.write("       and %d in cells whose text may not fit (not counted)\n" % r["cut"])
            if r["note"]:
                f.write("       note: %s\n" % r["note"][:300])
        f.write("\nNot printed (no PDF of ours), with the words the file holds:\n")
        for r in rows:
            if r["status"] == "not-printed":
                f.write("  %6s  %s  %s%s\n" % (r["words_file"], r["file"], r["reason"][:150],
                                               ("  note: " + r["note"][:100]) if r["note"] else ""))
        f.write("\nUnread by the word readers (damaged or not of their format):\n")
        for r in rows:
            if r["status"] == "unread":
                f.write("  %s  %s\n" % (r["file"], r["reason"][:150]))
    for s_ in summary:
        print("%-6s files %d, printed %d, with losses %d (noted %d, unexplained %d)" % (
            s_[0], s_[1], s_[2], s_[5], s_[6], s_[7]))
    import fidelity_objects
    for line in fidelity_objects.write_report(rows, out_dir, args.title or " ".join(args.paths), ours_line):
        print(line)
    print("report: %s/words-report.txt, %s/objects-report.txt" % (out_dir, out_dir))
    return 0


# ----------------------------------------------------------------------------- main

def collect(paths, match):
    files = []
    for p in paths:
        if os.path.isdir(p):
            for root, dirs, names in os.walk(p):
                dirs.sort()
                for n in sorted(names):
                    if os.path.splitext(n)[1].lower() in PROGRAMS:
                        files.append(os.path.join(root, n))
        elif os.path.isfile(p):
            if os.path.splitext(p)[1].lower() in PROGRAMS:
                files.append(p)
            else:
                log("skipped (no program for its extension): " + p)
        else:
            log("not found: " + p)
    if match:
        rx = re.compile(match)
        files = [f for f in files if rx.search(os.path.basename(f))]
    return [os.path.abspath(f) for f in files]


def labels_for(files):
    """Short unique names: the base name, with its folder where two share one."""
    base = [os.path.basename(f) for f in files]
    out = []
    for f, b in zip(files, base):
        out.append(os.path.join(os.path.basename(os.path.dirname(f)), b) if base.count(b) > 1 else b)
    return out


def main():
    ap = argparse.ArgumentParser(prog="fidelity.sh", description=__doc__.split("\n")[0])
    ap.add_argument("paths", nargs="*", help="files or folders of outside files")
    ap.add_argument("--diff", nargs=2, metavar=("OLD_REPORT", "NEW_REPORT"),
                    help="only compare two report folders: files that changed, and each class's means")
    ap.add_argument("--classes", default=None, help="with --diff: fault classes (<class><TAB><files>)")
    ap.add_argument("--score", nargs=2, metavar=("OURS_PDF", "THEIRS_PDF"),
                    help="only compare two PDFs: prints the row's figures (picture with --out)")
    ap.add_argument("--bin", default=None, help="folder of qvwrite, qvcalc, qvshow (default build/bin)")
    ap.add_argument("--out", default=None, help="report folder (default: a new one under /tmp)")
    ap.add_argument("-j", "--jobs", type=int, default=4, help="files at a time (default 4)")
    ap.add_argument("--timeout", type=float, default=120, help="seconds a file, each side (default 120)")
    ap.add_argument("--pages", type=int, default=3, help="pages compared for the likeness (default 3)")
    ap.add_argument("--png-pages", type=int, default=2, help="pages in the side-by-side picture (default 2)")
    ap.add_argument("--batch", type=int, default=6, help="files per soffice call (default 6)")
    ap.add_argument("--refs-only", action="store_true", help="only make (cache) LibreOffice's PDFs")
    ap.add_argument("--words", action="store_true",
                    help="word conservation: the words each file holds against our print (no LibreOffice)")
    ap.add_argument("--damage", action="store_true",
                    help="the word check over damaged copies of a sample of the files (tools/fidelity_damage.py)")
    ap.add_argument("--per-format", type=int, default=20, metavar="N",
                    help="with --damage: originals of each format (default 20)")
    ap.add_argument("--seed", default="150", help="with --damage: the seed of the sample and the damage")
    ap.add_argument("--ours", default=None, metavar="DIR",
                    help="with --words: take our prints from DIR (a words or fidelity report's ours/) instead of printing")
    ap.add_argument("--round-trip", action="store_true",
                    help="open each file with our program, save it back in its format, and check what it kept "
                         "(tools/fidelity_roundtrip.py)")
    ap.add_argument("--stress", action="store_true",
                    help="with --round-trip: the stress documents of tools/stress_docs.py too")
    ap.add_argument("--derive", action="store_true",
                    help="with --round-trip: LibreOffice's .rtf, .html and .txt of each .docx and .csv of each .xlsx "
                         "too (cached)")
    ap.add_argument("--native", action="store_true",
                    help="with --round-trip: each file saved as the program's own format as well, and printed again")
    ap.add_argument("--no-cache", action="store_true", help="neither read nor write the cache")
    ap.add_argument("--match", default=None, help="only files whose name matches this expression")
    ap.add_argument("--title", default=None, help="report title")
    ap.add_argument("--keep-work", action="store_true", help="keep the temporary folder")
    ap.add_argument("--memory", type=int, default=8192, metavar="MB",
                    help="address-space cap of our programs (default 8192; 0 for none, e.g. sanitizer builds)")
    ap.add_argument("--notes", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "fidelity-notes.tsv"),
                    help="notes on files by name (default tools/fidelity-notes.tsv)")
    ap.add_argument("--prepare", default=None, metavar="COMMAND",
                    help="bash command run in each fresh profile before the print ($QV_BIN: the programs)")
    ap.add_argument("--register-servers", action="store_true",
                    help="register the in-process servers in each profile first, as an installation does "
                         "(through qvshow_make_sample)")
    args = ap.parse_args()

    for tool in (PDFTOTEXT, PDFINFO) if args.words or args.damage else (SOFFICE, PDFTOTEXT, PDFTOPPM, PDFINFO):
        if not os.access(tool, os.X_OK):
            log("fidelity: %s is missing" % tool)
            return 3
    if args.round_trip:
        if not args.paths and not args.stress:
            ap.error("no files or folders given")
        try:
            import PIL  # noqa: F401
        except ImportError:
            log("fidelity: python3-pil is missing")
            return 3
        import fidelity_roundtrip
        return fidelity_roundtrip.run(args)
    if args.damage:
        if not args.paths:
            ap.error("no files or folders given")
        files = [f for f in collect(args.paths, args.match) if os.path.splitext(f)[1].lower() in WORD_FORMATS]
        if not files:
            log("fidelity: no files of a format the damage check reads (%s)" % " ".join(WORD_FORMATS))
            return 2
        import fidelity_damage
        return fidelity_damage.run(args, files)
    if args.words:
        if not args.paths:
            ap.error("no files or folders given")
        files = collect(args.paths, args.match)
        if not files:
            log("fidelity: no files")
            return 2
        return words_report(args, files)
    try:
        import PIL  # noqa: F401
    except ImportError:
        log("fidelity: python3-pil is missing")
        return 3
    if args.score:
        return score_pair(args)
    if args.diff:
        return diff_reports(args)
    if not args.paths:
        ap.error("no files or folders given")
    if args.register_servers:
        register = '"$QV_BIN/qvshow_make_sample" registered.pptx registered.txt >/dev/null'
        args.prepare = register + ("; " + args.prepare if args.prepare else "")
    files = collect(args.paths, args.match)
    if not files:
        log("fidelity: no files")
        return 2
    cache = RefCache(cache_root(), enabled=not args.no_cache)
    work = tempfile.mkdtemp(prefix="qv-fidelity-")
    try:
        if args.refs_only:
            refs = make_references(files, cache, work, args.jobs, args.timeout, args.batch)
            counts = {}
            for m in refs.values():
                counts[m["status"]] = counts.get(m["status"], 0) + 1
            log("references: " + ", ".join("%s %d" % kv for kv in sorted(counts.items())))
            return 0
        out_dir = os.path.abspath(args.out or tempfile.mkdtemp(prefix="fidelity-", dir="/tmp"))
        os.makedirs(out_dir, exist_ok=True)
        for sub in ("pages", "ours", "logs"):
            shutil.rmtree(os.path.join(out_dir, sub), ignore_errors=True)
        bin_dir = os.path.abspath(args.bin)
        ours_line, stale = programs_note(bin_dir, files)
        log(("fidelity: warning: " if stale else "") + ours_line)
        labels = dict(zip(files, labels_for(files)))
        # LibreOffice in the background while our programs run
        refs_box = {}
        ref_thread = threading.Thread(target=lambda: refs_box.update(
            make_references(files, cache, work, max(1, args.jobs // 2), args.timeout, args.batch, quiet=True)))
        ref_thread.start()
        ours = {}
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(run_ours, f, bin_dir, work, args.timeout, args.prepare, args.memory): f for f in files}
            for n, fut in enumerate(concurrent.futures.as_completed(futures), 1):
                f = futures[fut]
                ours[f] = fut.result()
                log("ours %d/%d %s: %s %.1fs" % (n, len(files), labels[f], ours[f]["status"], ours[f]["seconds"]))
        ref_thread.join()
        rows = []
        os.makedirs(os.path.join(out_dir, "logs"), exist_ok=True)
        # the comparisons are mostly picture work: processes, not threads
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(compare, f, ours[f], refs_box.get(f, {"status": "failed", "message": "no reference"}),
                                   args, out_dir, labels[f]): f for f in files}
            for n, fut in enumerate(concurrent.futures.as_completed(futures), 1):
                f = futures[fut]
                rows.append(fut.result())
                if n % 25 == 0 or n == len(files):
                    log("compared %d/%d" % (n, len(files)))
                err = ours[f].get("stderr", "")
                if err.strip():
                    with open(os.path.join(out_dir, "logs", re.sub(r"[^\w.+-]+", "_", labels[f]) + ".stderr"),
                              "w", encoding="utf-8") as lf:
                        lf.write(err)
                shutil.rmtree(ours[f].get("box", ""), ignore_errors=True)
        notes = read_notes(args.notes)
        for r in rows:
            r["note"] = notes.get(os.path.basename(r["file"]), "")
        summary = write_reports(rows, out_dir, args.title or " ".join(args.paths), ours_line)
        for k, v in summary:
            print("%-86s %s" % (k, v))
        print("report: %s/report.txt" % out_dir)
        return 0
    finally:
        if not args.keep_work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
