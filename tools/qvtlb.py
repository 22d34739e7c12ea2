#!/usr/bin/env python3
"""Compiles a type-library description into the suite's compiled type-library form.

Usage: qvtlb.py DESCRIPTION.tld -o OUT.tlb [--script OUT.qvrc]

--script also writes a resource script that holds the library as "TYPELIB" 1, for a module
that carries its type library (qv_add_resources).

The description, one statement a line ('#' starts a comment; strings in double quotes; GUIDs
in braces; numbers decimal or 0x hex, optionally negative):

    library <name> <guid> <major>.<minor> ["doc"] [lcid <n>] [helpfile "<file>"] [memberhelp]
    enum <name> [<guid>] ["doc"]
        <NAME> = <number>
    end
    dispinterface <name> <guid> [attributes] ["doc"]     (dispatch members, no vtable)
    dual <name> <guid> [attributes] ["doc"]              (IDispatch and a vtable)
    interface <name> <guid> [: <base>] [attributes] ["doc"]   (vtable only; base IUnknown)
        method [<dispid>] <Name>(<params>) [-> <type>] [hidden] [restricted]
        propget [<dispid>] <Name>(<params>) -> <type>
        propput [<dispid>] <Name>(<params>)         (the last parameter is the value)
        propputref [<dispid>] <Name>(<params>)
    end
    coclass <name> <guid> [noncreatable] [hidden] ["doc"]
        [default] [source] <interface>
    end
    alias <name> <type>

Parameters: [in] [out] [opt] <type> <name> [= <number or "text">], separated by commas.
Types: void short long hyper int uint ulong byte bool double float BSTR VARIANT DATE CY SCODE
HRESULT IDispatch* IUnknown*, an enum, alias or interface of the library (interfaces as
<Name>*), T* (a reference).
Attributes: hidden restricted nonextensible oleautomation appobject control.
memberhelp gives every member of a dual interface the help string "property <Name>" or
"method <Name>".

The layout written is described in platform/com/internal/TypeLibData.h. Errors name the line
and exit with status 1, leaving no output behind.
"""

import argparse
import os
import re
import struct
import sys
import tempfile

VT = {"void": 24, "short": 2, "long": 3, "int": 22, "uint": 23, "ulong": 19, "byte": 17, "bool": 11,
      "double": 5, "float": 4, "BSTR": 8, "VARIANT": 12, "DATE": 7, "CY": 6, "SCODE": 10, "HRESULT": 25,
      "IDispatch*": 9, "IUnknown*": 13, "hyper": 20}
VT_PTR, VT_USERDEFINED, VT_I4, VT_BSTR, VT_EMPTY = 26, 29, 3, 8, 0
TKIND = {"enum": 0, "interface": 3, "dispinterface": 4, "dual": 4, "coclass": 5, "alias": 6}
TYPEFLAG = {"appobject": 0x1, "hidden": 0x10, "control": 0x20, "nonextensible": 0x80, "oleautomation": 0x100,
            "restricted": 0x200}
FUNCFLAG = {"restricted": 0x1, "hidden": 0x40}
INVOKE = {"method": 1, "propget": 2, "propput": 4, "propputref": 8}
PARAMFLAG = {"in": 0x1, "out": 0x2, "lcid": 0x4, "opt": 0x10}
RETVAL, HASDEFAULT = 0x8, 0x20
REF_IUNKNOWN, REF_IDISPATCH, DUAL_REF = 0xFFFFFFF0, 0xFFFFFFF1, 0x40000000
TOKEN = re.compile(r'\s*(?:(#.*)|("(?:[^"\\]|\\.)*")|(\{[0-9A-Fa-f-]{36}\})|(->)|(-?0[xX][0-9A-Fa-f]+|-?\d+(?:\.\d+)?)'
                   r'|([A-Za-z_][A-Za-z0-9_]*\*?)|([(),=:*]))')


class Error(Exception):
    pass


def tokenize(line, lineno):
    out, pos = [], 0
    while pos < len(line):
        m = TOKEN.match(line, pos)
        if not m or m.end() == pos:
            if line[pos:].strip() == "":
                break
            raise Error(f"line {lineno}: cannot read '{line[pos:].strip()}'")
        pos = m.end()
        if m.group(1):
            break
        for kind, g in (("str", 2), ("guid", 3), ("op", 4), ("num", 5), ("word", 6), ("op", 7)):
            if m.group(g) is not None:
                text = m.group(g)
                if kind == "str":
                    text = bytes(text[1:-1], "utf-8").decode("unicode_escape")
                out.append((kind, text))
                break
    return out


def number(text, lineno):
    try:
        return int(text, 0)
    except ValueError:
        raise Error(f"line {lineno}: '{text}' is not a whole number")


class Lib:
    def __init__(self):
        self.header = None
        self.types = []  # dicts
        self.names = {}


def parse(text):
    lib = Lib()
    cur = None
    for lineno, raw in enumerate(text.splitlines(), 1):
        toks = tokenize(raw, lineno)
        if not toks:
            continue
        head = toks[0][1]
        if cur is not None:
            if head == "end":
                cur = None
                continue
            if cur["kw"] == "enum":
                if len(toks) != 3 or toks[1] != ("op", "="):
                    raise Error(f"line {lineno}: expected NAME = number")
                cur["consts"].append((toks[0][1], number(toks[2][1], lineno)))
            elif cur["kw"] == "coclass":
                flags, name = 0, None
                for k, t in toks:
                    if t == "default":
                        flags |= 1
                    elif t == "source":
                        flags |= 2
                    else:
                        name = t
                if not name:
                    raise Error(f"line {lineno}: coclass member without interface")
                cur["impls"].append((name, flags, lineno))
            else:
                cur["members"].append(parse_member(toks, lineno))
            continue
        if head == "library":
            if len(toks) < 4 or toks[2][0] != "guid" or toks[3][0] != "num":
                raise Error(f"line {lineno}: library <name> <guid> <major>.<minor>")
            major, _, minor = toks[3][1].partition(".")
            h = {"name": toks[1][1], "guid": toks[2][1], "major": int(major), "minor": int(minor or 0), "doc": "",
                 "lcid": 0, "helpfile": "", "memberhelp": False}
            rest = toks[4:]
            i = 0
            while i < len(rest):
                k, t = rest[i]
                if k == "str":
                    h["doc"] = t
                elif t == "lcid" and i + 1 < len(rest):
                    h["lcid"] = number(rest[i + 1][1], lineno)
                    i += 1
                elif t == "memberhelp":
                    h["memberhelp"] = True
                elif t == "helpfile" and i + 1 < len(rest):
                    h["helpfile"] = rest[i + 1][1]
                    i += 1
                else:
                    raise Error(f"line {lineno}: unexpected '{t}'")
                i += 1
            lib.header = h
            continue
        if head not in TKIND:
            raise Error(f"line {lineno}: unknown statement '{head}'")
        if len(toks) < 2 or toks[1][0] != "word":
            raise Error(f"line {lineno}: {head} needs a name")
        t = {"kw": head, "name": toks[1][1], "guid": None, "doc": "", "flags": 0, "base": None, "members": [],
             "consts": [], "impls": [], "line": lineno, "alias": None}
        rest = toks[2:]
        if head == "alias":
            t["alias"] = " ".join(x[1] for x in rest)
        else:
            i = 0
            while i < len(rest):
                k, v = rest[i]
                if k == "guid":
                    t["guid"] = v
                elif k == "str":
                    t["doc"] = v
                elif v == ":" and i + 1 < len(rest):
                    t["base"] = rest[i + 1][1]
                    i += 1
                elif v in TYPEFLAG:
                    t["flags"] |= TYPEFLAG[v]
                elif v == "noncreatable":
                    t["noncreatable"] = True
                else:
                    raise Error(f"line {lineno}: unexpected '{v}'")
                i += 1
            if head != "enum" and not t["guid"]:
                raise Error(f"line {lineno}: {head} {t['name']} needs a GUID")
        if t["name"] in lib.names:
            raise Error(f"line {lineno}: {t['name']} is defined twice")
        lib.names[t["name"]] = len(lib.types)
        lib.types.append(t)
        if head != "alias":
            cur = t
    if cur is not None:
        raise Error(f"line {cur['line']}: {cur['kw']} {cur['name']} has no end")
    if lib.header is None:
        raise Error("no library statement")
    return lib


def parse_member(toks, lineno):
    kind = toks[0][1]
    if kind not in INVOKE:
        raise Error(f"line {lineno}: unknown member kind '{kind}'")
    i = 1
    dispid = None
    if i < len(toks) and toks[i][0] == "num":
        dispid = number(toks[i][1], lineno)
        i += 1
    if i >= len(toks) or toks[i][0] != "word":
        raise Error(f"line {lineno}: member without a name")
    name = toks[i][1]
    i += 1
    if i >= len(toks) or toks[i] != ("op", "("):
        raise Error(f"line {lineno}: expected '(' after {name}")
    i += 1
    params, cur = [], []
    while i < len(toks) and toks[i] != ("op", ")"):
        if toks[i] == ("op", ","):
            params.append(cur)
            cur = []
        else:
            cur.append(toks[i])
        i += 1
    if i >= len(toks):
        raise Error(f"line {lineno}: expected ')'")
    if cur:
        params.append(cur)
    i += 1
    result, flags = None, 0
    while i < len(toks):
        if toks[i] == ("op", "->") and i + 1 < len(toks):
            result = toks[i + 1][1]
            if i + 2 < len(toks) and toks[i + 2] == ("op", "*"):
                result += "*"
                i += 1
            i += 2
            continue
        if toks[i][1] in FUNCFLAG:
            flags |= FUNCFLAG[toks[i][1]]
            i += 1
            continue
        raise Error(f"line {lineno}: unexpected '{toks[i][1]}'")
    if kind == "propget" and not result:
        raise Error(f"line {lineno}: propget {name} needs a result type")
    if kind in ("propput", "propputref") and (result or not params):
        raise Error(f"line {lineno}: {kind} {name} takes its value as the last parameter")
    return {"kind": kind, "dispid": dispid, "name": name, "params": [parse_param(p, lineno) for p in params],
            "result": result, "flags": flags, "line": lineno}


def parse_param(toks, lineno):
    flags, i = 0, 0
    while i < len(toks) and toks[i][1] in PARAMFLAG:
        flags |= PARAMFLAG[toks[i][1]]
        i += 1
    words = []
    while i < len(toks) and toks[i] != ("op", "="):
        words.append(toks[i][1])
        i += 1
    if len(words) < 2:
        raise Error(f"line {lineno}: parameter needs a type and a name")
    name = words[-1]
    type_text = "".join(w if w in ("*", "(", ")") else w for w in words[:-1])
    default = None
    if i < len(toks):
        if i + 1 >= len(toks):
            raise Error(f"line {lineno}: default value missing")
        k, v = toks[i + 1]
        default = ("str", v) if k == "str" else ("num", number(v, lineno))
        flags |= HASDEFAULT
    if not flags & (PARAMFLAG["in"] | PARAMFLAG["out"]):
        flags |= PARAMFLAG["in"]
    return {"name": name, "type": type_text, "flags": flags, "default": default}


class Writer:
    def __init__(self):
        self.b = bytearray()

    def u8(self, v):
        self.b += struct.pack("<B", v & 0xFF)

    def u16(self, v):
        self.b += struct.pack("<H", v & 0xFFFF)

    def u32(self, v):
        self.b += struct.pack("<I", v & 0xFFFFFFFF)

    def guid(self, text):
        h = text.strip("{}").replace("-", "")
        d1, d2, d3 = int(h[0:8], 16), int(h[8:12], 16), int(h[12:16], 16)
        self.b += struct.pack("<IHH", d1, d2, d3) + bytes.fromhex(h[16:32])

    def str(self, s):
        data = s.encode("utf-16-le")
        self.u32(len(data) // 2)
        self.b += data


def type_chain(lib, text, lineno):
    """(chain of VT codes, href) for a type's text."""
    text = text.replace(" ", "")
    if text in VT:
        return [VT[text]], 0
    if text in lib.names:
        t = lib.types[lib.names[text]]
        if t["kw"] in ("interface", "dispinterface", "dual", "coclass"):
            raise Error(f"line {lineno}: interface {text} is used by pointer ({text}*)")
        return [VT_USERDEFINED], lib.names[text]
    if text.endswith("*"):
        chain, href = type_chain_pointee(lib, text[:-1], lineno)
        return [VT_PTR] + chain, href
    raise Error(f"line {lineno}: unknown type '{text}'")


def type_chain_pointee(lib, text, lineno):
    if text in lib.names:
        return [VT_USERDEFINED], lib.names[text]
    return type_chain(lib, text, lineno)


def write_value(w, value, chain):
    kind, v = value
    if kind == "str":
        w.u16(VT_BSTR)
        w.str(v)
    else:
        w.u16(VT_I4)
        w.u32(v)


def write_desc(w, chain, href):
    for vt in chain:
        w.u16(vt)
    if chain and chain[-1] == VT_USERDEFINED:
        w.u32(href)


def compile_lib(lib):
    h = lib.header
    w = Writer()
    w.b += b"QVTYPLIB"
    w.u16(1)
    w.u16(0)
    w.guid(h["guid"])
    w.u16(h["major"])
    w.u16(h["minor"])
    w.u32(h["lcid"])
    w.u16(0)
    w.u16(1)  # SYS_WIN32
    w.str(h["name"])
    w.str(h["doc"])
    w.str(h["helpfile"])
    w.u32(0)
    w.u32(len(lib.types))
    slots = {}

    def base_slots(t):
        base = t["base"] or ("IDispatch" if t["kw"] in ("dual", "dispinterface") else "IUnknown")
        if base == "IUnknown":
            return 3, REF_IUNKNOWN
        if base == "IDispatch":
            return 7, REF_IDISPATCH
        if base not in lib.names:
            raise Error(f"line {t['line']}: unknown base interface {base}")
        b = lib.types[lib.names[base]]
        if b["kw"] not in ("interface", "dual"):
            raise Error(f"line {t['line']}: {base} cannot be a base interface")
        if base not in slots:
            raise Error(f"line {t['line']}: base interface {base} must come first")
        return slots[base], lib.names[base] | (DUAL_REF if b["kw"] == "dual" else 0)

    for t in lib.types:
        kw = t["kw"]
        flags = t["flags"]
        impls, funcs, consts = [], [], []
        vtable = 0
        if kw == "dual":
            flags |= 0x40 | 0x1000 | 0x100
        elif kw == "dispinterface":
            flags |= 0x1000
        elif kw == "coclass" and not t.get("noncreatable"):
            flags |= 0x2
        if kw in ("interface", "dual", "dispinterface"):
            first, base_ref = base_slots(t)
            impls = [(base_ref if kw == "interface" else REF_IDISPATCH, 0)]
            vtable = first
            auto = 0
            seen = {}
            for m in t["members"]:
                dispid = m["dispid"]
                if dispid is None:
                    if kw == "dispinterface":
                        raise Error(f"line {m['line']}: dispatch member {m['name']} needs a dispid")
                    dispid = seen.get(m["name"], 0x60020000 + auto)
                    auto += 1
                seen[m["name"]] = dispid
                params = []
                for p in m["params"]:
                    chain, href = type_chain(lib, p["type"], m["line"])
                    if p["flags"] & PARAMFLAG["out"] and chain[0] != VT_PTR:
                        raise Error(f"line {m['line']}: out parameter {p['name']} must be a pointer")
                    params.append((p["name"], chain, href, p["flags"], p["default"]))
                result = ([VT["void"]], 0)
                if m["result"]:
                    result = type_chain(lib, m["result"], m["line"])
                if kw == "dispinterface":
                    funckind, slot, res = 4, 0, result
                else:
                    funckind, slot = 1, vtable
                    vtable += 1
                    res = ([VT["HRESULT"]], 0)
                    if m["result"] and m["result"] != "void":
                        params.append(("retval", [VT_PTR] + result[0], result[1], PARAMFLAG["out"] | RETVAL, None))
                doc = ""
                if kw == "dual" and lib.header.get("memberhelp"):
                    doc = ("method " if m["kind"] == "method" else "property ") + m["name"]
                funcs.append((dispid, INVOKE[m["kind"]], funckind, slot, m["flags"], m["name"], doc, res, params))
            slots[t["name"]] = vtable
        elif kw == "coclass":
            for name, iflags, lineno in t["impls"]:
                if name not in lib.names and name not in ("IDispatch", "IUnknown"):
                    raise Error(f"line {lineno}: unknown interface {name}")
                ref = REF_IDISPATCH if name == "IDispatch" else REF_IUNKNOWN if name == "IUnknown" else lib.names[name]
                impls.append((ref, iflags))
        elif kw == "enum":
            consts = t["consts"]
        w.u8(TKIND[kw])
        w.u16(flags)
        w.guid(t["guid"] or "{00000000-0000-0000-0000-000000000000}")
        w.str(t["name"])
        w.str(t["doc"])
        w.u32(0)
        w.u16(0)
        w.u16(0)
        w.u16(vtable)
        if kw == "alias":
            write_desc(w, *type_chain(lib, t["alias"], t["line"]))
        else:
            w.u16(VT_EMPTY)
        w.u16(len(impls))
        for ref, iflags in impls:
            w.u32(ref)
            w.u32(iflags)
        w.u16(len(funcs))
        for dispid, inv, funckind, slot, fflags, name, doc, res, params in funcs:
            w.u32(dispid)
            w.u8(inv)
            w.u8(funckind)
            w.u16(slot)
            w.u16(fflags)
            w.str(name)
            w.str(doc)
            w.u32(0)
            write_desc(w, *res)
            w.u16(len(params))
            for pname, chain, href, pflags, default in params:
                w.str(pname)
                write_desc(w, chain, href)
                w.u16(pflags)
                if default is not None:
                    write_value(w, default, chain)
        w.u16(len(consts))
        for index, (name, value) in enumerate(consts):
            w.u32(0x40000000 + index)
            w.str(name)
            w.str("")
            w.u8(2)  # VAR_CONST
            w.u16(0)
            w.u16(VT_I4)
            w.u16(VT_I4)
            w.u32(value)
    return bytes(w.b)


def write_atomically(path, data):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".qvtlb-")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("description")
    ap.add_argument("-o", dest="out", required=True)
    ap.add_argument("--script")
    a = ap.parse_args(argv)
    try:
        with open(a.description, encoding="utf-8") as f:
            data = compile_lib(parse(f.read()))
    except Error as e:
        print(f"{a.description}: {e}", file=sys.stderr)
        return 1
    write_atomically(a.out, data)
    if a.script:
        rel = os.path.relpath(os.path.abspath(a.out), os.path.dirname(os.path.abspath(a.script)))
        write_atomically(a.script, f'DATA TYPELIB 1 "{rel}"\n'.encode())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
