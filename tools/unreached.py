#!/usr/bin/python3
"""Lists the classes and functions of product code that only tests call.

Method: the symbol references of the object files of a build (its compile_commands.json names
the translation units and their objects). Each relocation of an object is charged to the
defined symbol whose bytes hold it (a function, a vtable, a data table), which gives a
reference graph of the global symbols of product objects. A product symbol is live when it is
a root (an unmangled extern "C" entry point such as main or Dll*, or any file-local symbol:
static functions, message maps, static initialisers) or a live product symbol refers to it;
liveness spreads from the roots until nothing changes. A symbol that is not live but that a
test object refers to is reached only by tests, and is listed (test hooks, named ...ForTesting,
are left out).

What it can miss or wrongly list:
- File-local symbols count as live, so whatever they refer to is live: a handler in a message
  map of a class that only tests create is not listed (its constructor is).
- Calls inlined into product code leave no reference: an inline function that product code
  uses only inlined, and tests call out of line, is listed although a user reaches it. Only
  symbols that a product object defines are considered, which keeps most of these out.
- References made by name at run time (dlsym, GetProcAddress of a mangled name, COM class
  creation goes through exported extern "C" factories, which are roots) are not seen.
- Virtual functions are live whenever their class's vtable is, whoever calls them.
- Instantiations of the standard library's templates are left out: which of their helpers a
  build emits out of line, and where, is the compiler's choice, and none is a piece of this system.

Reasons: tools/unreached-reasons.tsv holds the pieces that stay unreached on purpose, one a line,
<name><TAB><why nothing may call it>. A name is a class (it covers the class's members and
nested classes), a member or free function (all its overloads), or a pattern with * and ?,
matched against the demangled name without its parameters; a name holding "<" is matched against
the name with its template arguments, so one instantiation of a template can have its own reason. The counts printed are of what is
unreached without a reason; --reasons lists the others with theirs, and a reason that matches
nothing unreached any more is counted on standard error (--stale lists them there, with their lines) so
the list stays true.

Usage: tools/unreached.py [--build build] [--program qvshow] [--symbols] [--counts] [--reasons]
                          [--stale] [--reasons-file FILE] [--cache FILE]
"""

import argparse
import bisect
import collections
import concurrent.futures
import fnmatch
import json
import os
import pickle
import re
import subprocess
import sys

PROGRAMS = ("qvwrite", "qvcalc", "qvshow")
TEST_PARTS = ("/tests/", "/bench/", "/fuzz/", "/header_check/", "/testmain/")


def classify(src, root):
    rel = os.path.relpath(src, root)
    if rel.startswith(".."):
        return None, None
    path = "/" + rel
    if any(p in path for p in TEST_PARTS):
        return "test", rel
    if rel.startswith("tools/"):
        return None, None
    return "product", rel


def area(rel):
    parts = rel.split("/")
    if parts[0] == "build":
        parts = parts[1:]
    if parts[0] == "apps" and len(parts) > 1:
        return parts[1]
    return "libraries"


def read_object(obj):
    """(defined globals, refs): defined = {name: bind}, refs = {from_symbol: set(names)}."""
    try:
        out = subprocess.run(["/usr/bin/readelf", "-W", "-S", "-s", "-r", obj],
                             capture_output=True, text=True, check=True).stdout
    except (subprocess.CalledProcessError, FileNotFoundError):
        return None
    sections = {}      # index -> name
    by_name = {}       # name -> index
    symbols = []       # (ndx, value, size, name, bind, type)
    relocs = collections.defaultdict(list)  # target section index -> [(offset, symname)]
    mode = None
    target = None
    for line in out.splitlines():
        if line.startswith("Section Headers:"):
            mode = "sec"
            continue
        if line.startswith("Symbol table"):
            mode = "sym"
            continue
        m = re.match(r"Relocation section '\.rela?(.*)' at offset", line)
        if m:
            mode = "rel"
            target = by_name.get(m.group(1))
            continue
        if mode == "sec":
            m = re.match(r"\s*\[\s*(\d+)\]\s+(\S+)", line)
            if m:
                sections[int(m.group(1))] = m.group(2)
                by_name[m.group(2)] = int(m.group(1))
        elif mode == "sym":
            f = line.split()
            if len(f) >= 8 and f[0].endswith(":") and f[6].isdigit():
                symbols.append((int(f[6]), int(f[1], 16), int(f[2], 0), f[7], f[4], f[3]))
        elif mode == "rel" and target is not None:
            f = line.split()
            if len(f) >= 5 and re.fullmatch(r"[0-9a-f]+", f[0]):
                name = f[4]
                relocs[target].append((int(f[0], 16), name))
    defined = {}
    per_section = collections.defaultdict(list)
    at = {}  # (section, address) -> the first global symbol there; later ones are its aliases
    aliases = []
    for ndx, value, size, name, bind, typ in symbols:
        if typ in ("SECTION", "FILE") or not name:
            continue
        key = name if bind in ("GLOBAL", "WEAK", "UNIQUE") else "local:" + name
        if bind in ("GLOBAL", "WEAK", "UNIQUE"):
            defined[name] = bind
            # The complete and base constructors (C1/C2) and destructors share their bytes.
            if (ndx, value) in at and typ == "FUNC":
                aliases.append((at[(ndx, value)], name))
                continue
            if typ == "FUNC":
                at[(ndx, value)] = name
        per_section[ndx].append((value, size, key))
    refs = collections.defaultdict(set)
    for ndx, items in relocs.items():
        syms = sorted(per_section.get(ndx, []))
        starts = [value for value, _, _ in syms]
        for offset, name in items:
            holder = None
            # The symbol that starts last at or before the offset, when its bytes cover it.
            i = bisect.bisect_right(starts, offset) - 1
            while i >= 0 and holder is None:
                value, size, key = syms[i]
                if value <= offset < value + max(size, 1):
                    holder = key
                elif value + max(size, 1) <= offset and size > 0:
                    break
                i -= 1
            if holder is None:
                holder = "local:" + sections.get(ndx, "?")
            if not name.startswith("."):
                refs[holder].add(name)
    return defined, refs, aliases


def demangle(names):
    if not names:
        return {}
    out = subprocess.run(["/usr/bin/c++filt"], input="\n".join(names), capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return dict(zip(names, out))


# The demangler's ABI tags, which a function returning a std::string carries.
ABI_TAG = re.compile(r"\[abi:[^\]]*\]")


def base_name(pretty):
    """The qualified name without parameters, return type, the compiler's prefixes or ABI tags
    ("f[abi:cxx11]" is named f, as in its source)."""
    pretty = ABI_TAG.sub("", pretty)
    for prefix in ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                   "construction vtable for ", "non-virtual thunk to ", "virtual thunk to ",
                   "covariant return thunk to ", "guard variable for ", "reference temporary #"):
        if pretty.startswith(prefix):
            pretty = pretty[len(prefix):]
    # Operators whose names hold angle brackets or parentheses stand for themselves.
    m = re.search(r"operator(<<=|>>=|<<|>>|<=>|<=|>=|->\*|->|<|>|\(\))", pretty)
    tail = ""
    if m:
        pretty, tail = pretty[:m.start()], m.group(0)
    depth = 0
    out = []
    for ch in pretty:
        if ch == "(" and depth == 0:
            break
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif depth == 0:
            out.append(ch)
    name = ("".join(out) + tail).strip()
    # A return type in front of a template function's name.
    return name.rsplit(" ", 1)[-1] if " " in name and "operator" not in name else name


def templated_name(pretty):
    """As base_name, but with the template arguments kept: "qvo::TPtr<qvo::I_shape, ...>::get"."""
    pretty = ABI_TAG.sub("", pretty)
    for prefix in ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ",
                   "construction vtable for ", "non-virtual thunk to ", "virtual thunk to ",
                   "covariant return thunk to ", "guard variable for ", "reference temporary #"):
        if pretty.startswith(prefix):
            pretty = pretty[len(prefix):]
    m = re.search(r"operator(<<=|>>=|<<|>>|<=>|<=|>=|->\*|->|<|>|\(\))", pretty)
    tail = ""
    if m:
        pretty, tail = pretty[:m.start()], m.group(0)
    depth = 0
    start, end = 0, len(pretty)
    for i, ch in enumerate(pretty):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif depth == 0 and ch == "(":
            end = i
            break
        elif depth == 0 and ch == " " and not pretty[:i].endswith("operator"):
            start = i + 1  # a return type in front of a template function's name
    return pretty[start:end].strip() + tail


def owner_class(pretty):
    if pretty.startswith(("vtable for ", "typeinfo for ", "typeinfo name for ")):
        return base_name(pretty)
    base = base_name(pretty)
    return base.rsplit("::", 1)[0] if "::" in base else None


# Instantiations of the standard library's templates that product code uses inlined: they are
# no piece of this system, and which of their helpers a build emits out of line is the compiler's.
RUNTIME = ("std::", "__gnu_cxx::", "__cxxabiv1::")


def read_reasons(path):
    """[(name, reason, line)] of the reasons file; a missing file gives none."""
    reasons = []
    try:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if not line.strip() or line.startswith("#"):
                    continue
                name, _, why = line.partition("\t")
                if not why.strip():
                    raise SystemExit(f"{path}:{number}: a name without a reason")
                reasons.append((name.strip(), why.strip(), number))
    except FileNotFoundError:
        pass
    return reasons


def reason_for(base, reasons, templated=None):
    """The first reason whose name covers the symbol, as (index, reason), else None. A name
    holding "<" is matched against the name with its template arguments (templated)."""
    for i, (name, why, _) in enumerate(reasons):
        if "<" in name:
            if templated and (fnmatch.fnmatchcase(templated, name) or templated.startswith(name + "::")):
                return i, why
            continue
        if any(c in name for c in "*?["):
            if fnmatch.fnmatchcase(base, name):
                return i, why
        elif base == name or base.startswith(name + "::"):
            return i, why
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--program", action="append", help="only this program (repeatable)")
    ap.add_argument("--symbols", action="store_true", help="list every symbol, not only classes")
    ap.add_argument("--counts", action="store_true", help="print the counts per program only")
    ap.add_argument("--reasons", action="store_true",
                    help="also list what is unreached with a reason, with the reason")
    ap.add_argument("--stale", action="store_true",
                    help="list the reasons that match nothing unreached")
    ap.add_argument("--reasons-file", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                           "unreached-reasons.tsv"))
    ap.add_argument("-j", type=int, default=6)
    ap.add_argument("--cache", help="keep what each object file holds in this file between runs")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    # The sources the build folder was configured from (another checkout's build works too).
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    root = line.split("=", 1)[1].strip()
    except OSError:
        pass
    with open(os.path.join(build, "compile_commands.json")) as f:
        units = json.load(f)
    objects = []
    for u in units:
        kind, rel = classify(u["file"], root)
        if kind is None:
            continue
        out = u.get("output")
        if out is None:
            m = re.search(r"-o (\S+)", u["command"])
            out = m.group(1) if m else None
        if out is None:
            continue
        obj = os.path.join(u.get("directory", build), out)
        if os.path.exists(obj):
            objects.append((kind, rel, obj))
    missing = len(units) - len(objects)
    cache = {}
    if args.cache and os.path.exists(args.cache):
        with open(args.cache, "rb") as f:
            cache = pickle.load(f)

    def read(o):
        stamp = os.stat(o[2]).st_mtime_ns
        hit = cache.get(o[2])
        if hit and hit[0] == stamp:
            return hit[1]
        res = read_object(o[2])
        cache[o[2]] = (stamp, res)
        return res

    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        results = list(pool.map(read, objects))
    if args.cache:
        with open(args.cache, "wb") as f:
            pickle.dump(cache, f)

    defined_in = collections.defaultdict(set)     # product symbol -> areas
    product_refs = collections.defaultdict(set)   # symbol -> symbols it refers to (product)
    test_referenced = set()
    local_roots = set()
    for (kind, rel, obj), res in zip(objects, results):
        if res is None:
            continue
        defined, refs, aliases = res
        if kind == "product":
            for name in defined:
                defined_in[name].add(area(rel))
            for a, b in aliases:
                product_refs[a].add(b)
                product_refs[b].add(a)
            for holder, names in refs.items():
                if holder.startswith("local:"):
                    local_roots.update(names)
                else:
                    product_refs[holder].update(names)
        else:
            for names in refs.values():
                test_referenced.update(names)

    live = set(n for n in defined_in if not n.startswith("_Z"))  # extern "C" entry points
    live.update(n for n in local_roots)
    work = list(live)
    while work:
        n = work.pop()
        for m in product_refs.get(n, ()):
            if m not in live:
                live.add(m)
                work.append(m)

    pretty = demangle(sorted(defined_in))
    # Test hooks are named ...ForTesting by convention: only tests are meant to call them.
    unreached = set(n for n in defined_in
                    if n not in live and n in test_referenced and "ForTesting" not in pretty[n]
                    and not base_name(pretty[n]).startswith(RUNTIME))
    reasons = read_reasons(args.reasons_file)
    reason_of = {}  # pretty name -> (index, reason) or None
    used = set()
    for n in unreached:
        reason_of[pretty[n]] = r = reason_for(base_name(pretty[n]), reasons, templated_name(pretty[n]))
        if r:
            used.add(r[0])
    stale = [(name, line) for i, (name, _, line) in enumerate(reasons) if i not in used]
    # The count and, with --stale, the list go to standard error together, so that neither is
    # lost where the counts on standard output are piped or cut.
    if stale or args.stale:
        print(f"# {len(stale)} of {len(reasons)} reasons in {os.path.relpath(args.reasons_file)} match "
              f"nothing unreached{'' if args.stale or not stale else ' (--stale lists them)'}",
              file=sys.stderr)
    if args.stale:
        for name, line in stale:
            print(f"# stale reason, {os.path.relpath(args.reasons_file)}:{line}: {name}", file=sys.stderr)
    wanted = args.program or list(PROGRAMS) + ["libraries"]
    if missing:
        print(f"# {missing} translation units without an object (build them first)",
              file=sys.stderr)
    for a in wanted:
        mine = [n for n in defined_in if a in defined_in[n]]
        every = sorted(set(pretty[n] for n in mine if n in unreached))
        names = [p for p in every if not reason_of[p]]
        explained = [p for p in every if reason_of[p]]
        # A class counts as reached only by tests when every constructor it defines is.
        # class -> [constructors, not live, reached by tests]
        ctors = collections.defaultdict(lambda: [0, 0, 0])
        for n in mine:
            p = pretty[n]
            c = owner_class(p)
            if c and base_name(p) == f"{c}::{c.split('::')[-1]}":
                ctors[c][0] += 1
                ctors[c][1] += n not in live
                ctors[c][2] += n in unreached
        ctor_classes = sorted(c for c, (total, dead, tested) in ctors.items()
                              if total == dead and tested and not reason_for(c, reasons))
        free = [p for p in names if owner_class(p) is None]
        others = [p for p in names if owner_class(p) not in ctor_classes]
        member_classes = sorted(set(owner_class(p) for p in others if owner_class(p)))
        print(f"{a}: {len(names)} symbols unreached without a reason ({len(explained)} more with "
              f"one); {len(ctor_classes)} classes constructed only by tests, {len(member_classes)} "
              f"more classes with members only tests call, {len(free)} free functions")
        if args.counts:
            continue
        for c in ctor_classes:
            print(f"  class {c}")
        if args.symbols:
            for p in others:
                print(f"  {p}")
        else:
            for c in member_classes:
                members = sorted(set(base_name(p).rsplit("::", 1)[-1] for p in others if owner_class(p) == c))
                print(f"  {c}: {', '.join(members)}")
            for p in free:
                print(f"  function {p}")
        if args.reasons:
            by_reason = collections.defaultdict(list)
            for p in explained:
                by_reason[reason_of[p][0]].append(p)
            for i in sorted(by_reason):
                name, why, _ = reasons[i]
                print(f"  reason {name} ({len(by_reason[i])} symbols): {why}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
