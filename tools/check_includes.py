#!/usr/bin/env python3
"""Checks the include discipline of the tree.

1. A library includes headers only of libraries it links (directly or through them); a
   library's `public/` folder holds header-only COM interfaces that any caller may include.
2. Headers of Linux libraries and POSIX interfaces appear only inside platform/ and support/
   (and in the few libraries that are built on one, listed below); public headers never
   include them.

Usage: check_includes.py <source root> <build>/qv_links.txt
"""
import os
import re
import sys

# Outside libraries that a library outside platform/ and support/ is built on directly.
ALLOWED_OUTSIDE = {
    "libs/image": {"png.h", "jpeglib.h", "jerror.h", "zlib.h"},
    "libs/qvcloud": {"sqlite3.h"},
    "servers/pptconv": {"zlib.h"},
}
LINUX_HEADER = re.compile(
    r"^(cairo|libxml/|zip\.h|zipconf\.h|iconv\.h|png\.h|jpeglib\.h|jerror\.h|zlib\.h|sqlite3\.h|"
    r"ft2build\.h|freetype/|fontconfig/|pango|glib|tiff|unistd\.h|dlfcn\.h|pthread\.h|fcntl\.h|"
    r"dirent\.h|sys/|spawn\.h|semaphore\.h|poll\.h|signal\.h|hb\.h|hb-|harfbuzz/|unicode/)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SKIP_DIRS = {"tests", "bench", "fuzz", "generated_tests"}


def main():
    root, links_file = sys.argv[1], sys.argv[2]
    targets = {}
    for line in open(links_file, encoding="utf-8"):
        line = line.strip()
        if not line:
            continue
        name, folder, links = (line.split("|") + ["", ""])[:3]
        targets[name] = (folder, [l for l in links.split(",") if l])
    folder_of = {name: folder for name, (folder, _) in targets.items()}
    owner = {}
    for name, folder in folder_of.items():
        owner.setdefault(folder, name)

    def closure(name, seen=None):
        seen = seen if seen is not None else set()
        for dep in targets.get(name, ("", []))[1]:
            if dep in targets and dep not in seen:
                seen.add(dep)
                closure(dep, seen)
        return seen

    errors = []
    for name, (folder, _) in targets.items():
        if owner.get(folder) != name:
            continue
        allowed_targets = closure(name) | {t for t, f in folder_of.items() if f == folder}
        allowed_folders = {folder_of[t] for t in allowed_targets}
        base = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(base):
            # A subfolder that is a library of its own is checked as that library.
            dirnames[:] = [d for d in dirnames if d not in SKIP_DIRS and
                           os.path.relpath(os.path.join(dirpath, d), root) not in owner]
            for fn in filenames:
                if not fn.endswith((".h", ".hpp", ".cpp", ".c", ".inl")):
                    continue
                path = os.path.join(dirpath, fn)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for lineno, text in enumerate(f, 1):
                        m = INCLUDE.match(text)
                        if not m:
                            continue
                        inc = m.group(2)
                        if m.group(1) == '"':
                            parts = inc.split("/")
                            if len(parts) >= 3 and parts[0] in (
                                    "platform", "support", "libs", "servers", "ooxml", "shared",
                                    "setup", "apps"):
                                inc_folder = "/".join(parts[:2])
                                header_only = len(parts) >= 4 and parts[2] == "public"
                                if inc_folder in owner and inc_folder not in allowed_folders and \
                                        not header_only:
                                    errors.append(f"{rel}:{lineno}: includes {inc}, but {name} "
                                                  f"does not link {owner[inc_folder]}")
                            continue
                        if not LINUX_HEADER.match(inc):
                            continue
                        top = folder.split("/")[0]
                        if fn.endswith((".h", ".hpp")):
                            errors.append(f"{rel}:{lineno}: header includes system header <{inc}>; "
                                          f"keep it inside the .cpp")
                        elif top not in ("platform", "support") and \
                                inc not in ALLOWED_OUTSIDE.get(folder, set()):
                            errors.append(f"{rel}:{lineno}: <{inc}> outside platform/ and support/")
    for e in errors:
        print(e)
    print(f"checked {len(targets)} targets, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
