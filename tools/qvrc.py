#!/usr/bin/env python3
"""Compiles resource scripts into a bundle of a module's resources.

Usage: qvrc.py SCRIPT [SCRIPT...] [-o OUT.cpp] [--bundle OUT.dll [--name NAME]] [--depfile OUT.d]

The scripts of one module are compiled together: their strings share the string blocks and a
resource defined in two of them is an error, as it would be in one.

Two outputs, the same bundle bytes in both:
  -o        a C++ source for a code module: the bundle in the section "qvres" of the module
            (where a load as a data file finds it) and a registration that gives the module its
            resources when it loads;
  --bundle  a file of its own, a resource library that is loaded by name as data; --name is the
            file name the bundle carries (default: the output's file name).

Bundle layout (little-endian; platform/win/internal/Bundle.h reads it):
  header     "QVBUNDLE", u16 version 1, u16 header size 32, u32 total size (a multiple of 16),
             u32 entry count, u32 directory offset, u32 module name (a name reference or 0),
             u32 reserved 0
  directory  per resource: u32 type, u32 name, u32 data offset, u32 data size; a type or name
             is an id 1..65535, or 0x80000000 | the offset of a name record
  names      per name: u16 length, then that many UTF-16 units (resource names upper-case)
  data       each resource at an offset that is a multiple of 8, followed by two zero bytes
             that its size does not count
Offsets count from the start of the bundle.

The script format (one statement a line or spread over lines; '#' starts a comment; strings
are in double quotes with \\n \\t \\\\ \\" \\uXXXX escapes; numbers are decimal or 0x hex;
style values may be joined with '|' (NOT <v> among them clears v); a name is a number 1..65535,
a bare word or a string):

    STRING <id> "<text>"
    MENU <name>
        POPUP "<text>" [flags]
            ITEM <id> "<text>" [flags]      flags: GRAYED INACTIVE CHECKED MENUBREAK
            SEPARATOR                              MENUBARBREAK HELP
        END
    END
    ACCELERATORS <name>
        <key> <id> [VIRTKEY] [SHIFT] [CONTROL] [ALT] [NOINVERT]   key: "c", number or VK_ name
    END
    DIALOG <name> <x> <y> <cx> <cy> [STYLE <v>] [EXSTYLE <v>] [CAPTION "<t>"] [FONT <pt> "<face>"]
        CONTROL <id> <class> "<text>" <x> <y> <cx> <cy> [STYLE <v>] [EXSTYLE <v>]
    END                 (a control's STYLE adds to WS_CHILD | WS_VISIBLE: NOT WS_VISIBLE hides it)
    TOOLBAR <name> <button width> <button height>     (its images: the BITMAP of the same name)
        BUTTON <id>
        SEPARATOR
    END
    BITMAP <name> "<file.bmp>"      ICON <name> "<file>"      CURSOR <name> "<file>"
    RCDATA <name> "<file>"          DATA <type> <name> "<file>" [UTF16]   (type: number or word)
    VERSIONINFO <name>              (one string table, US English in Unicode: 040904b0)
        FILEVERSION <a> <b> <c> <d>
        PRODUCTVERSION <a> <b> <c> <d>
        [FILETYPE APP|DLL]           (DLL unless given)
        VALUE "<key>" "<text>"
    END

DATA of type TEXT or XML, or marked UTF16, reads a UTF-8 file (a UTF-8 byte-order mark is
dropped) and stores it as UTF-16LE after the byte-order mark U+FEFF.

Files are relative to the script. Errors name the script, line and cause, exit with status 1
and leave no output behind.
"""

import argparse
import os
import re
import struct
import sys
import tempfile

RT = {"BITMAP": 2, "MENU": 4, "DIALOG": 5, "STRING": 6, "ACCELERATOR": 9, "RCDATA": 10,
      "GROUP_CURSOR": 12, "GROUP_ICON": 14, "VERSION": 16, "TOOLBAR": 241}

CONSTANTS = {
    "WS_OVERLAPPED": 0, "WS_POPUP": 0x80000000, "WS_CHILD": 0x40000000, "WS_VISIBLE": 0x10000000,
    "WS_DISABLED": 0x08000000, "WS_CLIPSIBLINGS": 0x04000000, "WS_CLIPCHILDREN": 0x02000000,
    "WS_CAPTION": 0x00C00000, "WS_BORDER": 0x00800000, "WS_DLGFRAME": 0x00400000,
    "WS_VSCROLL": 0x00200000, "WS_HSCROLL": 0x00100000, "WS_SYSMENU": 0x00080000,
    "WS_THICKFRAME": 0x00040000, "WS_GROUP": 0x00020000, "WS_TABSTOP": 0x00010000,
    "WS_EX_CLIENTEDGE": 0x200, "WS_EX_STATICEDGE": 0x20000, "WS_EX_DLGMODALFRAME": 1,
    "WS_EX_TRANSPARENT": 0x20, "WS_EX_CONTROLPARENT": 0x10000,
    "DS_ABSALIGN": 0x01, "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80, "DS_3DLOOK": 0x04,
    "DS_FIXEDSYS": 0x08, "DS_CONTROL": 0x400, "DS_CENTER": 0x800, "DS_SHELLFONT": 0x48,
    "BS_PUSHBUTTON": 0, "BS_DEFPUSHBUTTON": 1, "BS_CHECKBOX": 2, "BS_AUTOCHECKBOX": 3,
    "BS_RADIOBUTTON": 4, "BS_3STATE": 5, "BS_AUTO3STATE": 6, "BS_GROUPBOX": 7,
    "BS_AUTORADIOBUTTON": 9, "BS_OWNERDRAW": 0xB, "BS_LEFT": 0x100, "BS_MULTILINE": 0x2000,
    "ES_LEFT": 0, "ES_CENTER": 1, "ES_RIGHT": 2, "ES_MULTILINE": 4, "ES_PASSWORD": 0x20,
    "ES_AUTOVSCROLL": 0x40, "ES_AUTOHSCROLL": 0x80, "ES_READONLY": 0x800, "ES_NUMBER": 0x2000,
    "ES_WANTRETURN": 0x1000,
    "SS_LEFT": 0, "SS_CENTER": 1, "SS_RIGHT": 2, "SS_ICON": 3, "SS_BLACKRECT": 4,
    "SS_ETCHEDHORZ": 0x10, "SS_BITMAP": 0xE, "SS_NOPREFIX": 0x80, "SS_NOTIFY": 0x100,
    "SS_LEFTNOWORDWRAP": 0xC, "SS_SUNKEN": 0x1000,
    "CBS_SIMPLE": 1, "CBS_DROPDOWN": 2, "CBS_DROPDOWNLIST": 3, "CBS_AUTOHSCROLL": 0x40,
    "CBS_SORT": 0x100, "CBS_HASSTRINGS": 0x200, "CBS_OWNERDRAWFIXED": 0x10,
    "LBS_NOTIFY": 1, "LBS_SORT": 2, "LBS_MULTIPLESEL": 8, "LBS_OWNERDRAWFIXED": 0x10,
    "LBS_HASSTRINGS": 0x40, "LBS_NOINTEGRALHEIGHT": 0x100, "LBS_EXTENDEDSEL": 0x800,
    "SBS_HORZ": 0, "SBS_VERT": 1,
}

VIRTUAL_KEYS = {
    "VK_BACK": 8, "VK_TAB": 9, "VK_RETURN": 0xD, "VK_SHIFT": 0x10, "VK_CONTROL": 0x11,
    "VK_MENU": 0x12, "VK_ESCAPE": 0x1B, "VK_SPACE": 0x20, "VK_PRIOR": 0x21, "VK_NEXT": 0x22,
    "VK_END": 0x23, "VK_HOME": 0x24, "VK_LEFT": 0x25, "VK_UP": 0x26, "VK_RIGHT": 0x27,
    "VK_DOWN": 0x28, "VK_INSERT": 0x2D, "VK_DELETE": 0x2E, "VK_ADD": 0x6B, "VK_SUBTRACT": 0x6D,
    "VK_MULTIPLY": 0x6A, "VK_DIVIDE": 0x6F, "VK_OEM_PLUS": 0xBB, "VK_OEM_MINUS": 0xBD,
}
VIRTUAL_KEYS.update({"VK_F%d" % i: 0x6F + i for i in range(1, 25)})

PREDEFINED_CLASSES = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83,
                      "SCROLLBAR": 0x84, "COMBOBOX": 0x85}

MENU_FLAGS = {"GRAYED": 0x1, "INACTIVE": 0x2, "CHECKED": 0x8, "MENUBARBREAK": 0x20,
              "MENUBREAK": 0x40, "HELP": 0x4000}
MF_POPUP, MF_END = 0x10, 0x80


class ScriptError(Exception):
    pass


TOKEN = re.compile(r'\s+|#[^\n]*|"(?:[^"\\\n]|\\.)*"|\||[^\s"|#]+')


class Tokens:
    def __init__(self, text, path):
        self.path = path
        self.items = []
        line = 1
        pos = 0
        while pos < len(text):
            m = TOKEN.match(text, pos)
            if not m:
                raise ScriptError("%s:%d: unterminated string" % (path, line))
            tok = m.group(0)
            if not tok.isspace() and not tok.startswith("#"):
                self.items.append((tok, line))
            line += tok.count("\n")
            pos = m.end()
        self.i = 0

    def error(self, message, line=None):
        if line is None:
            line = self.items[self.i][1] if self.i < len(self.items) else (
                self.items[-1][1] if self.items else 1)
        return ScriptError("%s:%d: %s" % (self.path, line, message))

    def peek(self):
        return self.items[self.i][0] if self.i < len(self.items) else None

    def next(self, what):
        if self.i >= len(self.items):
            raise self.error("expected %s, found the end of the script" % what)
        tok = self.items[self.i]
        self.i += 1
        return tok

    def keyword(self, *words):
        tok = self.peek()
        if tok is not None and tok.upper() in words:
            self.i += 1
            return tok.upper()
        return None

    def string(self, what):
        tok, line = self.next(what)
        if not tok.startswith('"'):
            raise self.error("expected %s in quotes, found %s" % (what, tok), line)
        return unescape(tok[1:-1], self, line)

    def number(self, what, lo=-0x80000000, hi=0xFFFFFFFF):
        tok, line = self.next(what)
        value = parse_number(tok)
        if value is None:
            if tok.upper() in CONSTANTS:
                value = CONSTANTS[tok.upper()]
            else:
                raise self.error("expected %s, found %s" % (what, tok), line)
        if not lo <= value <= hi:
            raise self.error("%s %d is out of range %d..%d" % (what, value, lo, hi), line)
        return value

    def flags(self, what, default=0):
        """Terms joined by '|' onto the default, left to right; NOT <term> clears its bits."""
        value = default
        while True:
            if self.keyword("NOT"):
                value &= ~self.number(what)
            else:
                value |= self.number(what)
            if self.peek() != "|":
                return value & 0xFFFFFFFF
            self.i += 1

    def name(self, what):
        tok, line = self.next(what)
        if tok.startswith('"'):
            text = unescape(tok[1:-1], self, line)
        else:
            value = parse_number(tok)
            if value is not None:
                if not 1 <= value <= 0xFFFF:
                    raise self.error("%s %d is out of range 1..65535" % (what, value), line)
                return value
            text = tok
        if not text or not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.\-]*", text):
            raise self.error("bad %s %r" % (what, text), line)
        return text.upper()


def parse_number(tok):
    try:
        if re.fullmatch(r"-?0[xX][0-9a-fA-F]+", tok):
            return int(tok, 16)
        if re.fullmatch(r"-?[0-9]+", tok):
            return int(tok)
    except ValueError:
        pass
    return None


def unescape(body, tokens, line):
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = body[i + 1] if i + 1 < len(body) else ""
        if e in ('"', "\\"):
            out.append(e)
        elif e == "n":
            out.append("\n")
        elif e == "t":
            out.append("\t")
        elif e == "0":
            out.append("\0")
        elif e == "u" and re.fullmatch(r"[0-9a-fA-F]{4}", body[i + 2:i + 6]):
            out.append(chr(int(body[i + 2:i + 6], 16)))
            i += 4
        else:
            raise tokens.error("unknown escape \\%s" % e, line)
        i += 2
    return "".join(out)


def utf16(text):
    return text.encode("utf-16-le")


def sz(text):
    return utf16(text) + b"\0\0"


def align(data, n):
    return data + b"\0" * (-len(data) % n)


# ---- statements ----

def parse_menu(t):
    def items(depth):
        out = []
        while True:
            if t.keyword("END"):
                return out
            word = t.keyword("POPUP", "ITEM", "SEPARATOR")
            if word is None:
                tok, line = t.next("POPUP, ITEM, SEPARATOR or END")
                raise t.error("expected POPUP, ITEM, SEPARATOR or END, found %s" % tok, line)
            if word == "SEPARATOR":
                out.append(("item", 0, 0, ""))
                continue
            item_id = 0 if word == "POPUP" else t.number("menu item id", 0, 0xFFFF)
            text = t.string("menu text")
            flags = 0
            while t.peek() and t.peek().upper() in MENU_FLAGS:
                flags |= MENU_FLAGS[t.next("flag")[0].upper()]
            if word == "POPUP":
                if depth > 16:
                    raise t.error("menus nest too deep")
                line = t.items[t.i - 1][1]
                children = items(depth + 1)
                if not children:
                    raise t.error("a popup needs at least one item", line)
                out.append(("popup", flags, 0, text, children))
            else:
                out.append(("item", flags, item_id, text))

    def encode(entries):
        data = b""
        for n, e in enumerate(entries):
            flags = e[1] | (MF_END if n == len(entries) - 1 else 0)
            if e[0] == "popup":
                data += struct.pack("<H", flags | MF_POPUP) + sz(e[3]) + encode(e[4])
            else:
                data += struct.pack("<HH", flags, e[2]) + sz(e[3])
        return data

    return struct.pack("<HH", 0, 0) + encode(items(0))


def parse_accelerators(t):
    entries = []
    while not t.keyword("END"):
        tok, line = t.next("key or END")
        if tok.startswith('"'):
            text = unescape(tok[1:-1], t, line)
            if len(text) == 2 and text[0] == "^":
                key = ord(text[1].upper()) - 0x40  # a control character
            elif len(text) == 1:
                key = ord(text)
            else:
                raise t.error("an accelerator key is one character", line)
        elif tok.upper() in VIRTUAL_KEYS:
            key = VIRTUAL_KEYS[tok.upper()]
        else:
            key = parse_number(tok)
            if key is None or not 0 <= key <= 0xFFFF:
                raise t.error("bad accelerator key %s" % tok, line)
        cmd = t.number("command id", 0, 0xFFFF)
        flags = 0
        while True:
            word = t.keyword("VIRTKEY", "NOINVERT", "SHIFT", "CONTROL", "ALT", "ASCII")
            if word is None:
                break
            flags |= {"VIRTKEY": 1, "NOINVERT": 2, "SHIFT": 4, "CONTROL": 8, "ALT": 0x10,
                      "ASCII": 0}[word]
        if (flags & 1) and tok.startswith('"') and "a" <= chr(key) <= "z":
            key = ord(chr(key).upper())
        entries.append([flags, key, cmd])
    if not entries:
        raise t.error("an accelerator table needs at least one key")
    entries[-1][0] |= 0x80
    return b"".join(struct.pack("<HHHH", f, k, c, 0) for f, k, c in entries)


def parse_dialog(t):
    x, y, cx, cy = (t.number(w, -32768, 32767) for w in ("x", "y", "width", "height"))
    style, ex_style, caption, font = 0x80C80000, 0, "", None
    while True:
        word = t.keyword("STYLE", "EXSTYLE", "CAPTION", "FONT")
        if word == "STYLE":
            style = t.flags("style")
        elif word == "EXSTYLE":
            ex_style = t.flags("extended style")
        elif word == "CAPTION":
            caption = t.string("caption")
        elif word == "FONT":
            font = (t.number("point size", 1, 0xFFFF), t.string("font face"))
        else:
            break
    if font:
        style |= 0x40  # DS_SETFONT
    controls = []
    while not t.keyword("END"):
        if not t.keyword("CONTROL"):
            tok, line = t.next("CONTROL or END")
            raise t.error("expected CONTROL or END, found %s" % tok, line)
        cid = t.number("control id", -1, 0xFFFFFFFF) & 0xFFFFFFFF
        cls_tok, line = t.next("control class")
        cls = unescape(cls_tok[1:-1], t, line) if cls_tok.startswith('"') else cls_tok
        text = t.string("control text")
        rect = [t.number(w, -32768, 32767) for w in ("x", "y", "width", "height")]
        # A control is a visible child unless its style says NOT WS_VISIBLE.
        cstyle, cex = 0x50000000, 0  # WS_CHILD | WS_VISIBLE
        while True:
            word = t.keyword("STYLE", "EXSTYLE")
            if word == "STYLE":
                cstyle = t.flags("style", 0x50000000) | 0x40000000
            elif word == "EXSTYLE":
                cex = t.flags("extended style")
            else:
                break
        controls.append((cid, cls, text, rect, cstyle, cex))
    if len(controls) > 0xFFFF:
        raise t.error("too many controls")
    data = struct.pack("<HHIIIHhhhh", 1, 0xFFFF, 0, ex_style, style, len(controls), x, y, cx, cy)
    data += b"\0\0" + b"\0\0" + sz(caption)  # no menu, default class
    if font:
        data += struct.pack("<HHBB", font[0], 400, 0, 1) + sz(font[1])
    for cid, cls, text, rect, cstyle, cex in controls:
        data = align(data, 4)
        data += struct.pack("<IIIhhhhI", 0, cex, cstyle, *rect, cid)
        ordinal = PREDEFINED_CLASSES.get(cls.upper())
        data += struct.pack("<HH", 0xFFFF, ordinal) if ordinal else sz(cls)
        data += sz(text) + struct.pack("<H", 0)
    return data


def parse_toolbar(t):
    width = t.number("button width", 1, 0xFFFF)
    height = t.number("button height", 1, 0xFFFF)
    ids = []
    while not t.keyword("END"):
        word = t.keyword("BUTTON", "SEPARATOR")
        if word is None:
            tok, line = t.next("BUTTON, SEPARATOR or END")
            raise t.error("expected BUTTON, SEPARATOR or END, found %s" % tok, line)
        ids.append(t.number("command id", 1, 0xFFFF) if word == "BUTTON" else 0)
    if len(ids) > 0xFFFF:
        raise t.error("too many toolbar buttons")
    # Version 1, image size, count, then the command ids (0 for a separator).
    return struct.pack("<HHHH", 1, width, height, len(ids)) + b"".join(struct.pack("<H", i) for i in ids)


def version_node(key, value=b"", text=False, children=b""):
    """One node of a version resource: length, value length (characters for text, else bytes),
    type (1 text, 0 binary), the key, then value and children each on a 4-byte boundary."""
    node = align(struct.pack("<HHH", 0, 0, 0) + sz(key), 4) + value
    if children:
        node = align(node, 4) + children
    value_len = len(value) // 2 if text else len(value)
    return struct.pack("<HHH", len(node), value_len, 1 if text else 0) + node[6:]


def parse_versioninfo(t):
    versions, file_type, values = {}, 2, []
    while not t.keyword("END"):
        word = t.keyword("FILEVERSION", "PRODUCTVERSION", "FILETYPE", "VALUE")
        if word is None:
            tok, line = t.next("FILEVERSION, PRODUCTVERSION, FILETYPE, VALUE or END")
            raise t.error("expected FILEVERSION, PRODUCTVERSION, FILETYPE, VALUE or END, found %s" % tok, line)
        if word in ("FILEVERSION", "PRODUCTVERSION"):
            parts = [t.number("version part", 0, 0xFFFF) for _ in range(4)]
            versions[word] = (parts[0] << 16 | parts[1], parts[2] << 16 | parts[3])
        elif word == "FILETYPE":
            kind = t.keyword("APP", "DLL")
            if kind is None:
                tok, line = t.next("APP or DLL")
                raise t.error("expected APP or DLL, found %s" % tok, line)
            file_type = 1 if kind == "APP" else 2
        else:
            values.append((t.string("value name"), t.string("value text")))
    for word in ("FILEVERSION", "PRODUCTVERSION"):
        if word not in versions:
            raise t.error("VERSIONINFO without %s" % word)
    fv, pv = versions["FILEVERSION"], versions["PRODUCTVERSION"]
    # VS_FIXEDFILEINFO: signature, structure version, versions, flags mask 0x3F, no flags,
    # VOS_NT_WINDOWS32, the file type, no subtype and no date.
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, fv[0], fv[1], pv[0], pv[1], 0x3F, 0,
                        0x00040004, file_type, 0, 0, 0)
    strings = b"".join(align(version_node(k, sz(v), text=True), 4) for k, v in values)
    table = version_node("040904b0", children=strings, text=True)
    string_info = version_node("StringFileInfo", children=align(table, 4), text=True)
    var = version_node("Translation", struct.pack("<HH", 0x0409, 0x04B0))
    var_info = version_node("VarFileInfo", children=var, text=True)
    return version_node("VS_VERSION_INFO", fixed, children=align(string_info, 4) + var_info)


def read_file(t, base, deps):
    tok_line = t.items[t.i][1] if t.i < len(t.items) else None
    name = t.string("file name")
    path = os.path.join(base, name)
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        raise t.error("cannot read %s: %s" % (name, e.strerror), tok_line)
    deps.append(path)
    return data, tok_line


def compile_script(path, resources, strings, deps):
    """Adds the script's resources and strings to those of the scripts before it (one module)."""
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise ScriptError("%s: not UTF-8 text (byte %d)" % (path, e.start))
    t = Tokens(text, path)
    base = os.path.dirname(os.path.abspath(path))

    def add(rtype, name, data, line):
        key = (rtype, name)
        if key in resources:
            raise t.error("resource %s is defined twice" % (name,), line)
        resources[key] = data

    while t.peek() is not None:
        tok, line = t.next("statement")
        word = tok.upper()
        if word == "STRING":
            sid = t.number("string id", 0, 0xFFFF)
            if sid in strings:
                raise t.error("string %d is defined twice" % sid, line)
            strings[sid] = t.string("string text")
            if len(strings[sid]) > 0xFFFF:
                raise t.error("string %d is too long" % sid, line)
        elif word == "MENU":
            add(RT["MENU"], t.name("menu name"), parse_menu(t), line)
        elif word == "ACCELERATORS":
            add(RT["ACCELERATOR"], t.name("accelerator table name"), parse_accelerators(t), line)
        elif word == "DIALOG":
            name = t.name("dialog name")
            add(RT["DIALOG"], name, parse_dialog(t), line)
        elif word == "VERSIONINFO":
            add(RT["VERSION"], t.name("version name"), parse_versioninfo(t), line)
        elif word == "TOOLBAR":
            add(RT["TOOLBAR"], t.name("toolbar name"), parse_toolbar(t), line)
        elif word == "BITMAP":
            name = t.name("bitmap name")
            data, fline = read_file(t, base, deps)
            if len(data) < 14 + 12 or data[:2] != b"BM":
                raise t.error("not a BMP file", fline)
            add(RT["BITMAP"], name, data[14:], line)
        elif word in ("ICON", "CURSOR"):
            name = t.name(word.lower() + " name")
            data, fline = read_file(t, base, deps)
            add(RT["GROUP_ICON" if word == "ICON" else "GROUP_CURSOR"], name, data, line)
        elif word == "RCDATA":
            name = t.name("data name")
            data, _ = read_file(t, base, deps)
            add(RT["RCDATA"], name, data, line)
        elif word == "DATA":
            rtype = t.name("resource type")
            name = t.name("data name")
            data, fline = read_file(t, base, deps)
            if t.keyword("UTF16") or rtype in ("TEXT", "XML"):
                try:
                    text = data.decode("utf-8")
                except UnicodeDecodeError as e:
                    raise t.error("not UTF-8 text (byte %d)" % e.start, fline)
                if text.startswith("\ufeff"):
                    text = text[1:]
                data = utf16("\ufeff" + text)
            add(rtype, name, data, line)
        else:
            raise t.error("unknown statement %s" % tok, line)



def compile_scripts(paths):
    """The resources of one module from all its scripts: strings of every script share the
    string blocks; a resource or string defined twice, in one script or two, is an error."""
    resources = {}  # (type, name) -> bytes
    strings = {}
    deps = []
    for path in paths:
        compile_script(path, resources, strings, deps)
    for block in sorted({sid >> 4 for sid in strings}):
        data = b""
        for i in range(16):
            s = utf16(strings.get((block << 4) | i, ""))
            data += struct.pack("<H", len(s) // 2) + s
        resources[(RT["STRING"], block + 1)] = data
    return resources, deps


BUNDLE_MAGIC = b"QVBUNDLE"
NAME_REF = 0x80000000


def sort_key(key):
    """Ids before names, each in order."""
    return tuple((0, k, "") if isinstance(k, int) else (1, 0, k) for k in key)


def build_bundle(resources, module_name=""):
    """The bundle bytes of a module's resources (layout in the module's docstring)."""
    items = sorted(resources.items(), key=lambda kv: sort_key(kv[0]))
    directory_at = 32
    names_at = directory_at + 16 * len(items)
    names = b""
    name_refs = {}

    def ref(value):
        nonlocal names
        if isinstance(value, int):
            return value
        if value not in name_refs:
            name_refs[value] = NAME_REF | (names_at + len(names))
            units = utf16(value)
            names += struct.pack("<H", len(units) // 2) + units
        return name_refs[value]

    refs = [(ref(rtype), ref(name)) for (rtype, name), _ in items]
    module_ref = ref(module_name) if module_name else 0
    data = b""
    data_at = names_at + len(names)
    data_at += -data_at % 8
    offsets = []
    for _, body in items:
        offsets.append(data_at + len(data))
        data += body + b"\0\0"
        data += b"\0" * (-len(data) % 8)
    total = data_at + len(data)
    total += -total % 16
    if total > 0xFFFFFFFF:
        raise ScriptError("the resources do not fit in one bundle")
    out = BUNDLE_MAGIC + struct.pack("<HHIIIII", 1, 32, total, len(items), directory_at, module_ref, 0)
    for (type_ref, name_ref), (_, body), at in zip(refs, items, offsets):
        out += struct.pack("<IIII", type_ref, name_ref, at, len(body))
    out += names
    out += b"\0" * (data_at - len(out))
    out += data
    out += b"\0" * (total - len(out))
    return out


def generate(bundle, scripts):
    """A C++ source holding the bundle in the module's "qvres" section and registering it."""
    rows = []
    for at in range(0, len(bundle), 32):
        rows.append("    " + ",".join(str(b) for b in bundle[at:at + 32]) + ",")
    return "\n".join(
        ["// Generated by tools/qvrc.py from %s; do not edit." % ", ".join(os.path.basename(p) for p in scripts),
         '#include "platform/win/Resource.h"', "", "namespace {", "",
         "// The section lets a load of this module as a data file find the resources without running it.",
         '__attribute__((section("qvres"), used, aligned(16))) const BYTE kBundle[] = {']
        + rows +
        ["};", "", "const QvResourceRegistration kRegistration(kBundle, sizeof kBundle);", "",
         "} // namespace", ""])


def write_atomically(path, data):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".qvrc-")
    try:
        umask = os.umask(0)
        os.umask(umask)
        os.fchmod(fd, 0o666 & ~umask)  # as an ordinary file, not mkstemp's private one
        with os.fdopen(fd, "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        os.replace(tmp, path)
    except BaseException:
        os.unlink(tmp)
        raise


def main(argv):
    parser = argparse.ArgumentParser(description="Compile resource scripts into a bundle.")
    parser.add_argument("scripts", nargs="+", metavar="script")
    parser.add_argument("-o", "--output", help="C++ source for a code module")
    parser.add_argument("--bundle", help="bundle file, a resource library loaded as data")
    parser.add_argument("--name", help="the file name the bundle carries")
    parser.add_argument("--depfile")
    args = parser.parse_args(argv)
    if not args.output and not args.bundle:
        parser.error("give -o, --bundle or both")
    try:
        resources, deps = compile_scripts(args.scripts)
        name = ""
        if args.bundle:
            name = args.name if args.name is not None else os.path.basename(args.bundle)
        bundle = build_bundle(resources, name)
    except ScriptError as e:
        print("error: %s" % e, file=sys.stderr)
        return 1
    except (OSError, UnicodeDecodeError) as e:
        print("error: %s" % e, file=sys.stderr)
        return 1
    if args.output:
        write_atomically(args.output, generate(build_bundle(resources), args.scripts))
    if args.bundle:
        write_atomically(args.bundle, bundle)
    if args.depfile:
        target = args.output or args.bundle
        write_atomically(args.depfile, "%s: %s\n" % (
            target.replace(" ", "\\ "),
            " ".join(p.replace(" ", "\\ ") for p in args.scripts + deps)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
