#!/usr/bin/env python3
"""Writes the labels database (table "Labels", the built-in label types of labels.tsv in order).

Usage: make_labels_db.py labels.tsv OUT.SDB
"""
import os
import sqlite3
import sys

COLUMNS = ["LabelTitle", "LabelWidth", "LabelHeight", "LabelCols", "LabelRows", "GapH", "GapV",
           "PaperWidth", "PaperHeight", "OffsetV", "OffsetH"]
KINDS = {"LabelTitle": "TEXT", "LabelCols": "INTEGER", "LabelRows": "INTEGER"}


def main(source, target):
    rows = []
    with open(source, encoding="utf-8") as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if header is None:
                header = cells
                if header != COLUMNS:
                    sys.exit("%s: the header is not %s" % (source, " ".join(COLUMNS)))
                continue
            if len(cells) != len(COLUMNS):
                sys.exit("%s: a row without %d cells: %s" % (source, len(COLUMNS), line))
            rows.append([cells[0]] + [int(c) if KINDS.get(n) == "INTEGER" else float(c)
                                      for n, c in zip(COLUMNS[1:], cells[1:])])
    tmp = target + ".tmp"
    if os.path.exists(tmp):
        os.remove(tmp)
    db = sqlite3.connect(tmp)
    db.execute("CREATE TABLE Labels (%s)" % ", ".join("%s %s" % (n, KINDS.get(n, "REAL")) for n in COLUMNS))
    db.executemany("INSERT INTO Labels VALUES (%s)" % ", ".join("?" * len(COLUMNS)), rows)
    db.commit()
    db.close()
    os.replace(tmp, target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
