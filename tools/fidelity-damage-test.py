#!/usr/bin/python3
"""Test of the damage mode (tools/fidelity.sh --damage, tools/fidelity_damage.py).

Without the corpus: the damages on a small package made here (each changes what it says and
nothing else, and the same seed makes the same copies), and the verdicts on prints described
here (crash, hang, sanitizer report, silent loss, foreign words, a named loss, a changed letter).
With the corpus (../shared/corpus, or QV_CORPUS_DIR) and the programs: one original of .docx and .xls damaged and
printed, and the report's rows and figures sane; skipped with a message when either is absent.

  /usr/bin/python3 tools/fidelity-damage-test.py [<bin folder> [memory cap in MB]]
"""

import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tools"))
import fidelity_damage as fd  # noqa: E402

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def package():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr("_rels/.rels", "<Relationships>" + " " * 100 + "</Relationships>")
        z.writestr("word/document.xml", "<w:document><w:body>" + "<w:p><w:t>words</w:t></w:p>" * 200 +
                   "</w:body></w:document>")
        z.writestr("word/media/image1.png", b"\x89PNG" + bytes(200))
    return out.getvalue()


def parts_of(data):
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        return {i.filename: z.read(i) for i in z.infolist()}


# ---- the damages
data = package()
before = parts_of(data)
for seed in range(5):
    rng = fd._rng(seed, "t.docx", 3)
    body, what = fd.flip_package(data, rng)
    after = parts_of(body)
    changed = [n for n in before if after.get(n) != before[n]]
    check(len(changed) == 1 and changed[0] in what, "flip changes one part and names it: %s %s" % (changed, what))
    if changed:
        diff = sum(a != b for a, b in zip(before[changed[0]], after[changed[0]]))
        check(0 < diff <= fd.FLIP_BYTES and len(after[changed[0]]) == len(before[changed[0]]),
              "flip changes at most %d bytes in place: %d" % (fd.FLIP_BYTES, diff))
    body, what = fd.remove_package(data, fd._rng(seed, "t.docx", 4))
    after = parts_of(body)
    gone = set(before) - set(after)
    check(len(gone) == 1 and "[Content_Types].xml" not in gone and what == "remove " + next(iter(gone), ""),
          "remove takes out one part and names it: %s %s" % (gone, what))
    body, what = fd.lie_package(data, fd._rng(seed, "t.docx", 5))
    with zipfile.ZipFile(io.BytesIO(body)) as z:
        infos = {i.filename: i for i in z.infolist()}
    lied = [n for n in before if infos[n].file_size != len(before[n])]
    check(len(lied) == 1 and lied[0] in what, "lie changes one size and names it: %s %s" % (lied, what))
    if lied:
        local = struct.unpack_from("<I", body, infos[lied[0]].header_offset + 22)[0]
        check(local == infos[lied[0]].file_size, "the local header lies as the central one does")
        check(body[:infos[lied[0]].header_offset] == data[:infos[lied[0]].header_offset], "the bytes before stay")

tmp = tempfile.mkdtemp(prefix="qv-damage-test-")
try:
    doc = os.path.join(tmp, "t.docx")
    with open(doc, "wb") as f:
        f.write(data)
    first = fd.damages_of(doc, "7")
    again = fd.damages_of(doc, "7")
    other = fd.damages_of(doc, "8")
    check(first == again, "the same seed makes the same copies")
    check([b for _, b, _ in first] != [b for _, b, _ in other], "another seed makes other copies")
    check([k for k, _, _ in first] == ["cut", "cut", "cut", "flip", "remove", "lie"], "the damages of a package")
    check(all(b is not None and b != data for _, b, _ in first), "every copy is made and differs")
    check(all(len(b) < len(data) for k, b, _ in first if k == "cut"), "cuts are shorter")
finally:
    shutil.rmtree(tmp, ignore_errors=True)

# ---- the verdicts
original = {"words": {"Alpha": 2, "beta": 1, "gamma": 1}}
cases = [
    # (what, kind, the copy's print, verdict)
    ("whole", "cut", {"status": "ok", "code": 0, "words": {"Alpha": 2, "beta": 1, "gamma": 1}}, "ok"),
    ("loss named", "cut", {"status": "ok", "code": 1, "stderr": "the part x is cut short\n", "words": {"Alpha": 1}}, "ok"),
    ("not printed, named", "remove", {"status": "fail", "code": 1, "stderr": "cannot be read\n"}, "ok"),
    ("loss in silence", "remove", {"status": "ok", "code": 0, "words": {"Alpha": 2}}, "silent-loss"),
    ("status 1 without a word", "cut", {"status": "ok", "code": 1, "stderr": "", "words": {"Alpha": 2}}, "silent-loss"),
    ("crash", "flip", {"status": "fail", "code": -11, "stderr": ""}, "crash"),
    ("hang", "flip", {"status": "timeout", "code": None, "stderr": ""}, "hang"),
    ("sanitizer", "flip", {"status": "ok", "code": 1, "stderr": "x.cpp:3:1: runtime error: shift\n",
                           "words": {"Alpha": 2, "beta": 1, "gamma": 1}}, "sanitizer"),
    ("foreign word", "remove", {"status": "ok", "code": 0, "words": {"Alpha": 2, "beta": 1, "gamma": 1, "delta": 1}},
     "foreign-words"),
    ("a piece of a word", "cut", {"status": "ok", "code": 1, "stderr": "cut\n", "words": {"Alpha": 2, "gam": 1}}, "ok"),
    ("a letter flipped", "flip", {"status": "ok", "code": 0, "words": {"Alpha": 2, "beta": 1, "gaMma": 1}}, "ok"),
    ("a number flipped", "flip", {"status": "ok", "code": 0, "words": {"Alpha": 2, "beta": 1, "gamma": 1, "1.5E-7": 1}},
     "ok"),
    ("another status", "cut", {"status": "ok", "code": 3, "stderr": "x\n", "words": {"Alpha": 2, "beta": 1, "gamma": 1}},
     "bad-status"),
]
for what, kind, copy, verdict in cases:
    row = fd.judge(original, copy, kind)
    check(row["verdict"] == verdict, "%s: %s, not %s (%s)" % (what, row["verdict"], verdict, row["detail"]))

# ---- on the corpus, with the programs
corpus = os.environ.get("QV_CORPUS_DIR") or os.path.join(os.path.dirname(root), "shared", "corpus")
bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "bin")
memory = sys.argv[2] if len(sys.argv) > 2 else "8192"
if failures:
    pass
elif not os.path.isdir(corpus):
    print("SKIP (part): no corpus at %s: the damage mode is not run on outside files" % corpus)
elif not all(os.access(os.path.join(bin_dir, p), os.X_OK) for p in ("qvwrite", "qvcalc")):
    print("SKIP (part): qvwrite or qvcalc is not built in %s" % bin_dir)
else:
    out = tempfile.mkdtemp(prefix="qv-damage-test-out-")
    try:
        r = subprocess.run(["bash", os.path.join(root, "tools", "fidelity.sh"), "--damage", "--per-format", "1",
                            "--bin", bin_dir, "--memory", memory, "-j", "3", "--timeout", "120", "--out", out,
                            os.path.join(corpus, "docx"), os.path.join(corpus, "xls")],
                           capture_output=True, text=True, timeout=1800)
        check(r.returncode == 0, "the damage run ends with 0: %s" % r.stderr[-500:])
        rows = []
        with open(os.path.join(out, "damage.tsv"), encoding="utf-8") as f:
            header = f.readline().rstrip("\n").split("\t")
            for line in f:
                rows.append(dict(zip(header, line.rstrip("\n").split("\t"))))
        check(header == fd.COLUMNS, "damage.tsv's columns")
        check(len(rows) == 12, "six copies of each original: %d" % len(rows))
        check({r_["format"] for r_ in rows} == {"docx", "xls"}, "both formats")
        check(all(r_["verdict"] in fd.VERDICTS + ("not-made",) for r_ in rows), "every row has a verdict")
        ranks = [fd.VERDICTS.index(r_["verdict"]) if r_["verdict"] in fd.VERDICTS else 99 for r_ in rows]
        check(ranks == sorted(ranks), "worst first")
        with open(os.path.join(out, "damage-report.txt"), encoding="utf-8") as f:
            report = f.read()
        check("all    all" in report and "Copies that fail, worst first:" in report, "the report's table")
        for r_ in rows:
            if r_["verdict"] not in ("ok", "not-made"):
                check(os.path.isdir(os.path.join(out, "copies")), "failing copies are kept")
    finally:
        shutil.rmtree(out, ignore_errors=True)

for f in failures:
    print("FAIL:", f)
print("fidelity-damage-test: %s" % ("FAILED" if failures else "ok"))
sys.exit(1 if failures else 0)
