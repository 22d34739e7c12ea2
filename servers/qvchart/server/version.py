#!/usr/bin/env python3
"""Writes Version.bin, the server's version resource (VS_VERSIONINFO of file version 5.0).

Run it again after changing the version or the texts: python3 version.py
"""
import os
import struct

VERSION = (5, 0, 0, 0)
STRINGS = [
    ("CompanyName", "Orvanta"),
    ("FileDescription", "Orvanta Chart"),
    ("FileVersion", "5.0"),
    ("InternalName", "qvchart"),
    ("OriginalFilename", "qvchart.dll"),
    ("ProductName", "Orvanta Chart"),
    ("ProductVersion", "5.0"),
]


def pad(b):
    return b + b"\0" * (-len(b) % 4)


def block(key, value=b"", text=False, children=b""):
    """One version block: length, value length, type, key, value, children, each 32-bit aligned."""
    head_key = pad(b"\0" * 6 + (key + "\0").encode("utf-16-le"))[6:]
    value_length = len(value) // 2 if text else len(value)
    body = head_key + pad(value) + children
    total = 6 + len(body)
    out = struct.pack("<HHH", total, value_length, 1 if text else 0) + body
    return pad(out)


def main():
    ms = (VERSION[0] << 16) | VERSION[1]
    ls = (VERSION[2] << 16) | VERSION[3]
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 0x40004, 2, 0, 0, 0)
    strings = b"".join(block(k, (v + "\0").encode("utf-16-le"), text=True) for k, v in STRINGS)
    table = block("040904B0", text=True, children=strings)
    info = block("StringFileInfo", text=True, children=table)
    var = block("VarFileInfo", text=True, children=block("Translation", struct.pack("<HH", 0x0409, 0x04B0)))
    root = block("VS_VERSION_INFO", fixed, children=info + var)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "Version.bin"), "wb") as f:
        f.write(root)


if __name__ == "__main__":
    main()
