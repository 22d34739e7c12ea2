#!/usr/bin/python3
"""The word check over damaged copies of outside files (tools/fidelity.sh --damage).

For a sample of the files (--per-format N of each of .docx, .xlsx, .pptx, .xls and .ppt, drawn
by a seeded generator from the files whose own print ends with status 0 and holds words), each
original is printed once by our program, and then copies of it damaged in several ways:

  cut@N     the file cut short at byte N (three points a file)
  flip      bytes flipped: in one XML part of a package (the part re-deflated, so the package
            still opens), or in the main stream of a compound file (the stream's records)
  remove    a part taken out of a package (its entry gone), or a compound file's stream made
            unfindable (its directory name changed)
  lie       a package entry whose uncompressed size both its headers give is wrong (half, or
            three times, the true one)

Each copy's print must show: no crash (no signal, no sanitizer report on standard error), no
hang (--timeout), an exit status of 0 or 1, and, whenever words of the original's print are
missing from the copy's, status 1 with a line on standard error that names what was left out.
The words the copy prints must be the original's: a word that is not is allowed only where the
damage can have made it (a piece of an original word, an original word with as many letters
changed as bytes were flipped, a number).

Every copy is made from (--seed, the file's name, the damage's number) alone: the same command
makes the same copies. damage-report.txt lists each failing copy, worst first (crash, hang,
silent loss, foreign words, other status), with what was done to it; damage.tsv has every copy;
copies/ keeps the failing copies and logs/ their standard error.
"""

import collections
import concurrent.futures
import hashlib
import io
import os
import random
import re
import shutil
import struct
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fidelity  # noqa: E402

FORMATS = (".docx", ".xlsx", ".pptx", ".xls", ".ppt")
PACKAGES = (".docx", ".xlsx", ".pptx")
CUTS = 3
FLIP_BYTES = 4
SANITIZER = re.compile(r"ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")
# Worst first.
VERDICTS = ("crash", "sanitizer", "hang", "silent-loss", "foreign-words", "bad-status", "ok")
COLUMNS = ["rank", "verdict", "file", "format", "damage", "exit", "words_original", "words_copy",
           "lost", "foreign", "seconds", "message", "detail"]


class DamageError(Exception):
    """The copy cannot be made (the original is not of the shape this damage needs)."""


def _rng(seed, name, n):
    h = hashlib.sha256(("%s|%s|%d" % (seed, name, n)).encode("utf-8")).digest()
    return random.Random(int.from_bytes(h[:8], "little"))


# ----------------------------------------------------------------------------- packages

def _zip_parts(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        infos = [i for i in z.infolist() if not i.is_dir()]
        return infos, {i.filename: z.read(i) for i in infos}


def _rezip(infos, parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for i in infos:
            if i.filename in parts:
                z.writestr(i, parts[i.filename], compress_type=i.compress_type)
    return out.getvalue()


def _xml_parts(infos):
    return [i for i in infos if i.filename.lower().endswith((".xml", ".rels")) and i.file_size > 64]


def flip_package(data, rng):
    infos, parts = _zip_parts(data)
    xml = _xml_parts(infos)
    if not xml:
        raise DamageError("no XML part")
    # The bigger parts carry the text: draw by size.
    part = rng.choices(xml, weights=[i.file_size for i in xml])[0]
    body = bytearray(parts[part.filename])
    at = sorted(rng.randrange(len(body)) for _ in range(FLIP_BYTES))
    for p in at:
        body[p] ^= 1 << rng.randrange(8)
    parts[part.filename] = bytes(body)
    return _rezip(infos, parts), "flip %d bytes of %s at %s" % (FLIP_BYTES, part.filename, ",".join(map(str, at)))


def remove_package(data, rng):
    infos, parts = _zip_parts(data)
    names = [i.filename for i in infos if i.filename != "[Content_Types].xml"]
    if not names:
        raise DamageError("no part to remove")
    name = rng.choice(names)
    del parts[name]
    return _rezip(infos, parts), "remove " + name


def lie_package(data, rng):
    """An entry's uncompressed size, in its local header and in the central directory, made
    wrong; the bytes stay as they are."""
    infos, _ = _zip_parts(data)
    xml = [i for i in _xml_parts(infos) if i.compress_type == zipfile.ZIP_DEFLATED]
    if not xml:
        raise DamageError("no deflated XML part")
    part = rng.choice(xml)
    size = part.file_size // 2 if rng.random() < 0.5 else part.file_size * 3
    out = bytearray(data)
    # The local header's size at +22, the central record's at +24.
    struct.pack_into("<I", out, part.header_offset + 22, size)
    cd = out.rfind(b"PK\x05\x06")
    if cd < 0:
        raise DamageError("no end of central directory")
    pos = struct.unpack_from("<I", out, cd + 16)[0]
    while 0 <= pos < len(out) - 46 and out[pos:pos + 4] == b"PK\x01\x02":
        nlen, xlen, clen = struct.unpack_from("<HHH", out, pos + 28)
        if bytes(out[pos + 46:pos + 46 + nlen]).decode("utf-8", "replace") == part.filename:
            struct.pack_into("<I", out, pos + 24, size)
            break
        pos += 46 + nlen + xlen + clen
    return bytes(out), "lie: %s says %d bytes (%d)" % (part.filename, size, part.file_size)


# ----------------------------------------------------------------------------- compound files

def _ole(path):
    try:
        import olefile
    except ImportError:
        raise DamageError("python3-olefile is missing")
    try:
        return olefile.OleFileIO(path, write_mode=True)
    except Exception as e:   # olefile raises many kinds on damaged files
        raise DamageError("not a readable compound file (%s)" % e)


def _main_stream(ole):
    names = ["/".join(e) for e in ole.listdir()]
    for want in ("workbook", "book", "powerpoint document"):
        for n in names:
            if n.lower() == want:
                return n
    raise DamageError("no workbook or presentation stream")


def flip_compound(path, rng):
    ole = _ole(path)
    try:
        stream = _main_stream(ole)
        body = bytearray(ole.openstream(stream).read())
        if len(body) != ole.get_size(stream) or not body:
            raise DamageError("the main stream reads short")
        at = sorted(rng.randrange(len(body)) for _ in range(FLIP_BYTES))
        for p in at:
            body[p] ^= 1 << rng.randrange(8)
        ole.write_stream(stream, bytes(body))
    except DamageError:
        raise
    except Exception as e:
        raise DamageError("cannot rewrite the stream (%s)" % e)
    finally:
        ole.close()
    return "flip %d bytes of %s at %s" % (FLIP_BYTES, stream, ",".join(map(str, at)))


def remove_compound(path, rng):
    """A stream's directory entry renamed (its first letter), so that no reader finds it."""
    ole = _ole(path)
    try:
        streams = ["/".join(e) for e in ole.listdir()]
        if not streams:
            raise DamageError("no stream")
        name = rng.choice(sorted(streams))
        sid = ole._find(name)
        ss = ole.sectorsize
        chain, sect = [], ole.first_dir_sector
        while 0 <= sect < len(ole.fat) and len(chain) < 1 << 16:
            chain.append(sect)
            sect = ole.fat[sect]
        per = ss // 128
        if sid // per >= len(chain):
            raise DamageError("the directory breaks off")
        offset = (chain[sid // per] + 1) * ss + (sid % per) * 128
    finally:
        ole.close()
    with open(path, "r+b") as f:
        f.seek(offset)
        first = f.read(2)
        f.seek(offset)
        f.write(b"#\x00" if first != b"#\x00" else b"~\x00")
    return "remove stream " + name


# ----------------------------------------------------------------------------- the copies

def damages_of(path, seed):
    """[(label, bytes or None, description or error)] for one original, in a fixed order."""
    ext = os.path.splitext(path)[1].lower()
    name = os.path.basename(path)
    with open(path, "rb") as f:
        data = f.read()
    out = []
    for n in range(CUTS):
        rng = _rng(seed, name, n)
        at = max(1, int(len(data) * rng.uniform(0.05, 0.95)))
        out.append(("cut", data[:at], "cut at byte %d of %d" % (at, len(data))))
    kinds = (("flip", flip_package), ("remove", remove_package), ("lie", lie_package)) if ext in PACKAGES \
        else (("flip", None), ("flip", None), ("remove", None))
    for n, (kind, fn) in enumerate(kinds, CUTS):
        rng = _rng(seed, name, n)
        try:
            if fn:
                body, what = fn(data, rng)
            else:
                tmp = tempfile.NamedTemporaryFile(suffix=ext, delete=False)
                tmp.write(data)
                tmp.close()
                try:
                    what = (flip_compound if kind == "flip" else remove_compound)(tmp.name, rng)
                    with open(tmp.name, "rb") as f:
                        body = f.read()
                finally:
                    os.unlink(tmp.name)
            out.append((kind, body, what))
        except (DamageError, zipfile.BadZipFile, OSError, struct.error) as e:
            out.append((kind, None, str(e)))
    return out


def _edits(a, b, most):
    """Whether a can be made b by at most most single-letter edits."""
    if abs(len(a) - len(b)) > most:
        return False
    row = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, cb in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (ca != cb))
        if min(row) > most:
            return False
    return row[-1] <= most


def _number(word):
    try:
        float(word.replace(",", ""))
        return True
    except ValueError:
        return not any(ch.isalpha() for ch in word)


def _made_from(word, sources, flips):
    """Whether damage of flips bytes can have made word out of one of sources."""
    if _number(word):
        return True
    for w in sources:
        if word in w or (flips and _edits(word, w, flips)):
            return True
    return False


def judge(original, copy, kind):
    """The verdict of one damaged copy's print against its original's."""
    row = {"verdict": "ok", "detail": ""}
    stderr = copy.get("stderr", "")
    code = copy.get("code")
    row["exit"] = "" if code is None else str(code)
    row["message"] = next((l.strip() for l in stderr.splitlines() if l.strip()), "")
    base = original["words"]
    got = copy["words"] if "words" in copy else fidelity.words(fidelity.pdf_text(copy["pdf"])) if copy.get("pdf") else {}
    row["words_original"] = sum(base.values())
    row["words_copy"] = sum(got.values())
    lost = {w: n - got.get(w, 0) for w, n in base.items() if n > got.get(w, 0)}
    new = {w: n - base.get(w, 0) for w, n in got.items() if n > base.get(w, 0)}
    flips = FLIP_BYTES if kind == "flip" else 0
    if flips:
        # A flipped byte may change a letter or a number in place: the word it changed is not
        # lost but changed, which no reader can know.
        changed = [w for w in lost if (_number(w) and any(_number(v) for v in new)) or
            any(v in w or w in v or _edits(v, w, flips) for v in list(new)[:200])]
        for w in changed:
            del lost[w]
    row["lost"] = sum(lost.values())
    foreign = sorted(w for w in new if w not in base and not _made_from(w, list(base)[:5000], flips))
    row["foreign"] = len(foreign)
    if SANITIZER.search(stderr):
        row["verdict"] = "sanitizer"
        row["detail"] = next(l.strip() for l in stderr.splitlines() if SANITIZER.search(l))
    elif copy["status"] == "timeout":
        row["verdict"] = "hang"
    elif code is not None and code < 0:
        row["verdict"] = "crash"
        row["detail"] = fidelity.exit_text(code)
    elif row["lost"] and (code != 1 or not row["message"]):
        row["verdict"] = "silent-loss"
        row["detail"] = "%d of %d words missing, %s%s" % (
            row["lost"], row["words_original"], "exit %s" % row["exit"],
            "" if row["message"] else ", nothing on standard error")
    elif foreign:
        row["verdict"] = "foreign-words"
        row["detail"] = " ".join(foreign[:20])
    elif code not in (0, 1):
        row["verdict"] = "bad-status"
        row["detail"] = "exit %s" % row["exit"]
    return row


def _print(path, args, work):
    ours = fidelity.run_ours(path, os.path.abspath(args.bin), work, args.timeout, args.prepare, args.memory)
    m = re.match(r"(exit (\d+)|killed by)", ours.get("reason") or "")
    if ours["status"] == "timeout":
        code = None
    elif m and m.group(2):
        code = int(m.group(2))
    elif m:
        code = -1
    else:
        code = 0 if ours["status"] == "ok" else None
    ours["code"] = code
    return ours


def _original(path, args, work):
    ours = _print(path, args, work)
    try:
        if ours["status"] != "ok" or ours["code"] != 0:
            return None
        w = fidelity.words(fidelity.pdf_text(ours["pdf"]))
        return {"words": w} if w else None
    finally:
        shutil.rmtree(ours.get("box", ""), ignore_errors=True)


def _copy_one(path, label, n, kind, body, what, original, args, work, out_dir):
    ext = os.path.splitext(path)[1].lower()
    base = {"file": label, "format": ext.lstrip("."), "damage": what, "seconds": ""}
    if body is None:
        base.update(verdict="not-made", detail=what)
        return base
    # Under the original's own name: a print may show it (a header's file-name field).
    box = tempfile.mkdtemp(dir=work, prefix="copy-")
    copy_path = os.path.join(box, os.path.basename(path))
    kept_name = "%s.%d-%s%s" % (os.path.splitext(os.path.basename(path))[0][:60], n, kind, ext)
    with open(copy_path, "wb") as f:
        f.write(body)
    try:
        ours = _print(copy_path, args, work)
        row = dict(base, seconds=ours.get("seconds", ""))
        row.update(judge(original, ours, kind))
        if row["verdict"] != "ok":
            keep = os.path.join(out_dir, "copies")
            os.makedirs(keep, exist_ok=True)
            shutil.copyfile(copy_path, os.path.join(keep, kept_name))
            os.makedirs(os.path.join(out_dir, "logs"), exist_ok=True)
            with open(os.path.join(out_dir, "logs", kept_name + ".stderr"), "w",
                      encoding="utf-8") as f:
                f.write(ours.get("stderr", ""))
        shutil.rmtree(ours.get("box", ""), ignore_errors=True)
        return row
    finally:
        shutil.rmtree(box, ignore_errors=True)


def sample(files, per_format, seed):
    """Per format, the files in a seeded order (the caller takes the first that qualify)."""
    by = collections.defaultdict(list)
    for f in files:
        ext = os.path.splitext(f)[1].lower()
        if ext in FORMATS:
            by[ext].append(f)
    out = {}
    for ext, fs in by.items():
        fs = sorted(fs)
        _rng(seed, ext, 0).shuffle(fs)
        out[ext] = fs
    return out


def run(args, files):
    out_dir = os.path.abspath(args.out or tempfile.mkdtemp(prefix="fidelity-damage-", dir="/tmp"))
    os.makedirs(out_dir, exist_ok=True)
    for sub in ("copies", "logs"):
        shutil.rmtree(os.path.join(out_dir, sub), ignore_errors=True)
    ours_line, stale = fidelity.programs_note(os.path.abspath(args.bin), files)
    fidelity.log(("fidelity: warning: " if stale else "") + ours_line)
    work = tempfile.mkdtemp(prefix="qv-fidelity-damage-")
    rows, originals, skipped = [], {}, []
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            # The originals: in the seeded order, until per_format of each print cleanly.
            for ext, fs in sorted(sample(files, args.per_format, args.seed).items()):
                taken = []
                at = 0
                while len(taken) < args.per_format and at < len(fs):
                    batch = fs[at:at + max(args.per_format - len(taken), args.jobs)]
                    at += len(batch)
                    for f, o in zip(batch, pool.map(lambda f: _original(f, args, work), batch)):
                        if o is None:
                            skipped.append(f)
                        elif len(taken) < args.per_format:
                            originals[f] = o
                            taken.append(f)
                fidelity.log("damage: %d %s originals print cleanly" % (len(taken), ext))
            labels = dict(zip(originals, fidelity.labels_for(list(originals))))
            jobs = []
            for f in originals:
                for n, (kind, body, what) in enumerate(damages_of(f, args.seed)):
                    jobs.append(pool.submit(_copy_one, f, labels[f], n, kind, body, what, originals[f],
                                            args, work, out_dir))
            for n, fut in enumerate(concurrent.futures.as_completed(jobs), 1):
                rows.append(fut.result())
                if n % 20 == 0 or n == len(jobs):
                    fidelity.log("damage: %d/%d copies" % (n, len(jobs)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return write_report(rows, out_dir, args, ours_line, len(skipped))


def _order(r):
    v = VERDICTS.index(r["verdict"]) if r["verdict"] in VERDICTS else len(VERDICTS)
    return (v, -(r.get("lost") or 0), r["file"], r["damage"])


def write_report(rows, out_dir, args, ours_line, skipped):
    rows.sort(key=_order)
    for i, r in enumerate(rows, 1):
        r["rank"] = i
    with open(os.path.join(out_dir, "damage.tsv"), "w", encoding="utf-8") as f:
        f.write("\t".join(COLUMNS) + "\n")
        for r in rows:
            f.write("\t".join(str(r.get(c, "")).replace("\t", " ").replace("\n", " ") for c in COLUMNS) + "\n")
    kinds = ("cut", "flip", "remove", "lie")
    lines = ["Damaged copies: seed %s, %d originals a format%s" % (
        args.seed, args.per_format, (", %d passed over (not a clean print)" % skipped) if skipped else ""),
        ours_line, "",
        "%-6s %-7s %6s %5s %5s %9s %5s %12s %8s %6s %7s %8s" % (
            "format", "damage", "copies", "crash", "hang", "sanitizer", "lost", "silent-loss",
            "foreign", "status", "ok", "not-made")]
    failing = 0
    for fmt in sorted({r["format"] for r in rows}) + ["all"]:
        for kind in kinds + ("all",):
            these = [r for r in rows if (fmt == "all" or r["format"] == fmt) and
                     (kind == "all" or r["damage"].startswith(kind))]
            if not these:
                continue
            c = collections.Counter(r["verdict"] for r in these)
            lost = len([r for r in these if r.get("lost")])
            lines.append("%-6s %-7s %6d %5d %5d %9d %5d %12d %8d %6d %7d %8d" % (
                fmt, kind, len(these), c["crash"], c["hang"], c["sanitizer"], lost, c["silent-loss"],
                c["foreign-words"], c["bad-status"], c["ok"], c["not-made"]))
            if fmt == "all" and kind == "all":
                failing = len(these) - c["ok"] - c["not-made"]
    lines += ["", "Copies that fail, worst first:"]
    for r in rows:
        if r["verdict"] in ("ok", "not-made"):
            continue
        lines.append("%4d %-13s %-5s exit %-4s %s: %s" % (r["rank"], r["verdict"], r["format"], r.get("exit", ""),
                                                          r["file"], r["damage"]))
        lines.append("       words %s -> %s, lost %s; %s" % (r.get("words_original"), r.get("words_copy"),
                                                            r.get("lost"), r["detail"][:300]))
        if r.get("message"):
            lines.append("       stderr: %s" % r["message"][:200])
    with open(os.path.join(out_dir, "damage-report.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines[:lines.index("Copies that fail, worst first:")]))
    print("failing copies: %d\nreport: %s/damage-report.txt" % (failing, out_dir))
    return 0
