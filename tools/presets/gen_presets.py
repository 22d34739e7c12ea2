#!/usr/bin/python3
"""Writes the drawing server's preset resources from the ECMA-376 preset geometry tables.

Usage: gen_presets.py --data DIR --out DIR
       gen_presets.py --encipher KEY IN OUT   (an entry for the version-11 definition source)

Reads presetShapeDefinitions.xml, presetTextWarpDefinitions.xml and dml-main.xsd from DIR
(the shared reference data, read in place) and writes into OUT:
  SHAPES.xml     the shape definitions: the duplicate upDownArrow once, upArrow derived from
                 downArrow by a vertical mirror, and the guides the data uses without defining
                 (cd3, hd10, wd12) at the head of their shapes' guide lists;
  TEXTWARPS.xml  the text warps, unchanged;
  S000.bin       the key entry of the version-11 definition source;
  qvdraw.qvrc    the resource script that puts the three into the "SCRIPTS" resources.
Stops with a message (status 1, nothing written) when the data is not as expected.
"""

import argparse
import hashlib
import os
import re
import sys
import xml.dom.minidom

SHAPES_ROOT = "presetShapeDefinitons"
DML = "http://schemas.openxmlformats.org/drawingml/2006/main"
WARPS_ROOT = "presetTextWarpDefinitions"
# Names the data uses without defining, with the definitions the standard's table gives them.
MISSING_GUIDES = {
    "cd3": "val 7200000",
    "hd10": "*/ h 1 10",
    "wd12": "*/ w 1 12",
}


def fail(message):
    print("gen_presets: " + message, file=sys.stderr)
    sys.exit(1)


def element_blocks(text, root):
    """(name, start, end) of each top-level definition element of the root, in order."""
    body_start = text.index("<" + root + ">") + len(root) + 2
    body_end = text.rindex("</" + root + ">")
    blocks = []
    pos = body_start
    opener = re.compile(r"<([A-Za-z][A-Za-z0-9]*)>")
    while True:
        m = opener.search(text, pos, body_end)
        if not m:
            break
        name = m.group(1)
        close = "</" + name + ">"
        end = text.index(close, m.end()) + len(close)
        blocks.append((name, m.start(), end))
        pos = end
    return blocks


def check_dom(text, root, count):
    doc = xml.dom.minidom.parseString(text.encode("utf-8"))
    top = doc.documentElement
    if top.tagName != root:
        fail("root element is %r, expected %r" % (top.tagName, root))
    names = [n.tagName for n in top.childNodes if n.nodeType == n.ELEMENT_NODE]
    if len(names) != count:
        fail("%s has %d definitions, expected %d" % (root, len(names), count))
    return names


def mirror_vertically(block):
    """upArrow from downArrow: every y through b - y, text rectangle top and bottom exchanged,
    site and arc angles negated; the added guides close the guide list."""
    block = block.replace("<downArrow>", "<upArrow>").replace("</downArrow>", "</upArrow>")
    guides = []
    made = {}

    def guide(prefix, fmla_of, token):
        key = (prefix, token)
        if key not in made:
            name = "qvMirror%s%d" % (prefix, len(made))
            made[key] = name
            guides.append('      <gd name="%s" fmla="%s" />\n' % (name, fmla_of(token)))
        return made[key]

    def flip_y(token):
        return guide("Y", lambda t: "+- b 0 " + t, token)

    def negate(token):
        return guide("A", lambda t: "+- 0 0 " + t, token)

    # Points: <pos .../> and <pt .../> carry y.
    block = re.sub(r'(<(?:pos|pt)\b[^>]*\by=")([^"]*)(")',
                   lambda m: m.group(1) + flip_y(m.group(2)) + m.group(3), block)
    # The text rectangle: t and b exchange after the mirror.
    def rect(m):
        tag = m.group(0)
        t = re.search(r'\bt="([^"]*)"', tag)
        b = re.search(r'\bb="([^"]*)"', tag)
        if not t or not b:
            fail("upArrow: the text rectangle of downArrow lacks t or b")
        new_t, new_b = flip_y(b.group(1)), flip_y(t.group(1))
        tag = re.sub(r'\bt="[^"]*"', 't="%s"' % new_t, tag)
        tag = re.sub(r'\bb="[^"]*"', 'b="%s"' % new_b, tag)
        return tag
    block = re.sub(r"<rect\b[^>]*/>", rect, block)
    block = re.sub(r'(<cxn\b[^>]*\bang=")([^"]*)(")',
                   lambda m: m.group(1) + negate(m.group(2)) + m.group(3), block)
    for attr in ("stAng", "swAng"):
        block = re.sub(r'(<arcTo\b[^>]*\b%s=")([^"]*)(")' % attr,
                       lambda m: m.group(1) + negate(m.group(2)) + m.group(3), block)
    if "</gdLst>" not in block:
        fail("upArrow: downArrow has no guide list")
    return block.replace("    </gdLst>", "".join(guides) + "    </gdLst>", 1)


def add_missing_guides(block, name):
    used = [g for g in MISSING_GUIDES if re.search(r'"(?:[^"]*\s)?%s(?:\s[^"]*)?"' % g, block)]
    if not used:
        return block
    head = "".join('      <gd name="%s" fmla="%s" />\n' % (g, MISSING_GUIDES[g]) for g in used)
    m = re.search(r"<gdLst\b[^>]*>\n", block)
    if m:
        return block[:m.end()] + head + block[m.end():]
    # No guide list: one goes after the adjust list, or first.
    after = re.search(r"</avLst>\n", block) or re.search(r"<%s>\n" % name, block)
    if not after:
        fail("%s uses %s and its guide list has no place" % (name, ", ".join(used)))
    new = '    <gdLst xmlns="%s">\n%s    </gdLst>\n' % (DML, head)
    return block[:after.end()] + new + block[after.end():]


def shape_types(xsd_text):
    m = re.search(r'<xsd:simpleType name="ST_ShapeType">(.*?)</xsd:simpleType>', xsd_text, re.S)
    if not m:
        fail("dml-main.xsd has no ST_ShapeType")
    return re.findall(r'<xsd:enumeration value="([^"]+)"', m.group(1))


def apply_key(data, key):
    """The source's cipher (its own inverse): each byte with the repeating key and its position."""
    return bytes(b ^ key[i % len(key)] ^ ((i * 157 + 11) & 0xFF) for i, b in enumerate(data))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data")
    ap.add_argument("--out")
    ap.add_argument("--encipher", nargs=3, metavar=("KEY", "IN", "OUT"))
    args = ap.parse_args()
    if args.encipher:
        key_path, in_path, out_path = args.encipher
        with open(key_path, "rb") as f:
            key = f.read()
        with open(in_path, "rb") as f:
            data = f.read()
        if not key:
            fail("the key entry is empty")
        with open(out_path + ".tmp", "wb") as f:
            f.write(apply_key(data, key))
        os.replace(out_path + ".tmp", out_path)
        return
    if not args.data or not args.out:
        fail("--data and --out are required")

    def read(name):
        path = os.path.join(args.data, name)
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError as e:
            fail("cannot read %s: %s" % (path, e))

    shapes_bytes = read("presetShapeDefinitions.xml")
    warps_bytes = read("presetTextWarpDefinitions.xml")
    xsd = read("dml-main.xsd").decode("utf-8-sig")
    bom = shapes_bytes.startswith(b"\xef\xbb\xbf")
    text = shapes_bytes.decode("utf-8-sig")

    names = check_dom(text, SHAPES_ROOT, 187)
    check_dom(warps_bytes.decode("utf-8-sig"), WARPS_ROOT, 40)
    if names.count("upDownArrow") != 2:
        fail("expected upDownArrow twice, found it %d times" % names.count("upDownArrow"))
    if "upArrow" in names:
        fail("upArrow is already defined")

    blocks = element_blocks(text, SHAPES_ROOT)
    if [b[0] for b in blocks] != names:
        fail("the definition elements could not be delimited in the text")
    twins = [text[s:e] for n, s, e in blocks if n == "upDownArrow"]
    if twins[0] != twins[1]:
        fail("the two upDownArrow definitions differ")

    out = [text[:blocks[0][1]]]
    seen_twin = False
    prev_end = blocks[0][1]
    for name, start, end in blocks:
        gap = text[prev_end:start]
        prev_end = end
        if name == "upDownArrow":
            if seen_twin:
                continue
            seen_twin = True
        if out and start != blocks[0][1]:
            out.append(gap)
        block = add_missing_guides(text[start:end], name)
        out.append(block)
        if name == "downArrow":
            out.append("\n  " + mirror_vertically(block))
    out.append(text[prev_end:])
    result = "".join(out)

    final = check_dom(result, SHAPES_ROOT, 187)
    defined = set(final)
    if len(defined) != 187:
        fail("the written shapes are not 187 distinct definitions")
    missing = [t for t in shape_types(xsd) if t not in defined]
    extra = [n for n in final if n not in shape_types(xsd)]
    if missing or extra:
        fail("ST_ShapeType mismatch: missing %s, extra %s" % (missing, extra))

    os.makedirs(args.out, exist_ok=True)
    key = b"".join(hashlib.sha256(b"qvdraw shape definitions %d" % i).digest() for i in range(4))
    files = {
        "SHAPES.xml": (b"\xef\xbb\xbf" if bom else b"") + result.encode("utf-8"),
        "TEXTWARPS.xml": warps_bytes,
        "S000.bin": key,
        "qvdraw.qvrc": ("# Generated by tools/presets/gen_presets.py\n"
                        'DATA SCRIPTS SHAPES "SHAPES.xml"\n'
                        'DATA SCRIPTS TEXTWARPS "TEXTWARPS.xml"\n'
                        'DATA SCRIPTS S000 "S000.bin"\n').encode("utf-8"),
    }
    for name, data in files.items():
        path = os.path.join(args.out, name)
        tmp = path + ".tmp"
        with open(tmp, "wb") as f:
            f.write(data)
        os.replace(tmp, path)


if __name__ == "__main__":
    main()
