"""Reads the project's tables: namespaces, simple types, complex types and the member tables."""
import json
import os
import re


class Namespace:
    def __init__(self, row):
        (self.id, self.key, self.code, self.uri, self.xsd, self.st, self.ct, self.io, self.wprefix,
         self.cprefix, self.creator, self.unit) = row
        self.id = int(self.id)
        for f in ("uri", "xsd", "st", "ct", "io", "wprefix", "creator", "unit"):
            if getattr(self, f) == "-":
                setattr(self, f, None)

    @property
    def first(self):
        return self.id << 16


class SimpleRow:
    def __init__(self, row):
        sid, self.name, self.kind, base, self.form, args, lits = row
        self.id = int(sid, 16)
        self.base = None if base == "-" else int(base, 16)
        self.args = None if args == "-" else args
        self.literals = None if lits == "-" else json.loads(lits)


class ComplexRow:
    def __init__(self, row):
        cid, self.ns_key, self.name, base = row
        self.id = int(cid, 16)
        self.base_name = None if base == "-" else base


def _rows(path):
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            yield line.split("\t")


class Tables:
    def __init__(self, folder):
        self.namespaces = [Namespace(r) for r in _rows(os.path.join(folder, "namespaces.tsv"))]
        self.ns_by_id = {n.id: n for n in self.namespaces}
        self.ns_by_key = {n.key: n for n in self.namespaces}
        self.ns_by_uri = {n.uri: n for n in self.namespaces if n.uri}
        self.simple = [SimpleRow(r) for r in _rows(os.path.join(folder, "simple_types.tsv"))]
        self.complex = [ComplexRow(r) for r in _rows(os.path.join(folder, "complex_types.tsv"))]
        self.known = []
        with open(os.path.join(folder, "known_namespaces.txt"), encoding="utf-8") as f:
            self.known = [l.strip() for l in f if l.strip() and not l.startswith("#")]
        # Hand-written handlers: (ns key, CT name) -> (C++ class, header).
        self.handlers = {}
        handler_path = os.path.join(folder, "handlers.tsv")
        if os.path.exists(handler_path):
            for row in _rows(handler_path):
                ns, name = row[0].split(":")
                if (ns, name) in self.handlers:
                    raise SystemExit("%s: %s given twice" % (handler_path, row[0]))
                self.handlers[(ns, name)] = (row[1], row[2])
        # Departures from the schema's model: (ns key, CT name, particle number) -> new kind.
        self.departures = []
        departure_path = os.path.join(folder, "departures.tsv")
        if os.path.exists(departure_path):
            for row in _rows(departure_path):
                ns, name = row[0].split(":")
                self.departures.append((ns, name, int(row[1]), row[2], departure_path))
        self.members = {}
        self.elements = {}
        member_dir = os.path.join(folder, "members")
        if os.path.isdir(member_dir):
            for name in sorted(os.listdir(member_dir)):
                if name.endswith(".txt"):
                    self._read_members(os.path.join(member_dir, name))

    # Member tables: blocks that give a type's members whole, replacing what the schema says.
    #   type <ns>:<CT_Name>
    #     attr <name> <st>            unqualified attribute;  attr <ns>:<name> <st> a qualified one
    #     text <st>                   simple content
    #     single|list <name> <type>   <type> is <ns>:CT_x (a child object) or a simple type (a simple element)
    #     choice|choice_list <name> <type> [<name> <type> ...]   alternatives in kind order
    #     wildcard
    #   element <ns>:<local> <ns>:<CT_Name>   a global element
    # Element names take the type's namespace unless written <ns>:<local>.
    def _read_members(self, path):
        current = None
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.split("#", 1)[0].rstrip()
                if not line.strip():
                    continue
                words = line.split()
                where = "%s:%d" % (path, number)
                if words[0] == "type":
                    ns, name = words[1].split(":")
                    current = {"ns": ns, "name": name, "attrs": [], "particles": [], "text": None, "where": where}
                    if (ns, name) in self.members:
                        raise SystemExit("%s: %s given twice" % (where, words[1]))
                    self.members[(ns, name)] = current
                elif words[0] == "element":
                    ns, local = words[1].split(":")
                    tns, tname = words[2].split(":")
                    self.elements.setdefault(ns, []).append((local, tns, tname))
                elif current is None:
                    raise SystemExit("%s: member outside a type" % where)
                elif words[0] == "attr":
                    current["attrs"].append((words[1], words[2]))
                elif words[0] == "text":
                    current["text"] = words[1]
                elif words[0] in ("single", "list"):
                    current["particles"].append((words[0], [(words[1], words[2])]))
                elif words[0] in ("choice", "choice_list"):
                    pairs = list(zip(words[1::2], words[2::2]))
                    current["particles"].append((words[0], pairs))
                elif words[0] == "wildcard":
                    current["particles"].append(("wildcard", []))
                else:
                    raise SystemExit("%s: unknown member kind %s" % (where, words[0]))
