#!/usr/bin/python3
"""Lists a compound file as python3-olefile reads it: one line per storage or stream.

D <path> <clsid>   for the root and every storage
S <path> <size> <fnv1a-32 of the bytes>   for every stream
T <path>   for a stream olefile reads only in part (damaged chain)
"""
import sys

import olefile


def esc(name):
    return "".join(c if 32 <= ord(c) < 127 and c not in "\\/ " else "\\x%04x" % ord(c) for c in name)


def fnv(data):
    h = 0x811C9DC5
    for b in data:
        h = ((h ^ b) * 0x01000193) & 0xFFFFFFFF
    return h


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    lines = ["D / %s" % (ole.root.clsid or "-")]
    for path in ole.listdir(streams=True, storages=True):
        p = "/" + "/".join(esc(n) for n in path)
        if ole.get_type(path) == olefile.STGTY_STORAGE:
            lines.append("D %s %s" % (p, ole.getclsid(path) or "-"))
        else:
            data = ole.openstream(path).read()
            if len(data) != ole.get_size(path):
                lines.append("T %s" % p)  # the chain breaks off: olefile gives a part
            else:
                lines.append("S %s %d %08x" % (p, len(data), fnv(data)))
    for line in sorted(lines):
        print(line)


main()
