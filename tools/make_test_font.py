#!/usr/bin/python3
"""Builds "QV Layout Test", a tiny TrueType font with fixed advances, for layout tests that
expect exact numbers: Latin 500, space 250, CJK 1000, Hangul 900 (per 1000 units of em), with
ascent 800 and descent 200 and no line gap. Usage: make_test_font.py OUTPUT.ttf"""
import os
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPEM = 1000
ASCENT, DESCENT = 800, 200


def code_points():
    widths = {}
    for cp in list(range(0x21, 0x7F)) + list(range(0xA1, 0x100)) + [0x2010, 0x2013, 0x2014, 0x2018, 0x2019,
                                                                     0x201C, 0x201D, 0x2022, 0x2026]:
        widths[cp] = 500
    widths[0x20] = 250
    widths[0xA0] = 250
    for cp in list(range(0x3001, 0x3004)) + list(range(0x3041, 0x3097)) + list(range(0x30A1, 0x30FB)) + \
            list(range(0x4E00, 0x4E40)) + [0x65E5, 0x672C, 0x8A9E, 0xFF01, 0xFF0C, 0xFF0E]:
        widths[cp] = 1000
    for cp in list(range(0xAC00, 0xAC40)) + [0xD55C, 0xAE00, 0xAD6D, 0xC5B4]:
        widths[cp] = 900
    return widths


def box(width):
    pen = TTGlyphPen(None)
    if width > 300:
        # A plain box so that drawn text leaves ink.
        pen.moveTo((50, 0))
        pen.lineTo((50, 600))
        pen.lineTo((width - 50, 600))
        pen.lineTo((width - 50, 0))
        pen.closePath()
    return pen.glyph()


def main(out):
    widths = code_points()
    names = [".notdef"] + ["u%04X" % cp for cp in sorted(widths)]
    fb = FontBuilder(UPEM, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({cp: "u%04X" % cp for cp in widths})
    glyphs = {".notdef": box(500)}
    metrics = {".notdef": (500, 0)}
    for cp, w in widths.items():
        n = "u%04X" % cp
        glyphs[n] = box(w)
        metrics[n] = (w, 0)
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({"familyName": "QV Layout Test", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
                usWinDescent=DESCENT, xAvgCharWidth=500, ulCodePageRange1=1)
    fb.setupPost()
    # Tests running side by side map the font while another writes it: the new file replaces
    # the old in one step, so no reader sees it cut short.
    fd, temp = tempfile.mkstemp(dir=os.path.dirname(os.path.abspath(out)), suffix=".ttf")
    os.close(fd)
    try:
        fb.save(temp)
        os.chmod(temp, 0o644)
        os.replace(temp, out)
    except BaseException:
        os.unlink(temp)
        raise


if __name__ == "__main__":
    main(sys.argv[1])
