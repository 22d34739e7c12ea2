"""The canonical model of every namespace: the schemas overlaid with the project's tables, type ids
resolved, members laid out. Fails on anything the schemas and the tables do not both account for."""
import os

import xsdmodel

XML_NS = "http://www.w3.org/XML/1998/namespace"

XSD_IDS = {
    "string": 0x20009, "boolean": 0x2000A, "float": 0x2000B, "double": 0x2000C, "decimal": 0x2000D,
    "dateTime": 0x2000F, "base64Binary": 0x20018, "anyURI": 0x20019, "token": 0x2001D, "integer": 0x20028,
    "long": 0x2002B, "int": 0x2002C, "short": 0x2002D, "byte": 0x2002E, "nonNegativeInteger": 0x2002F,
    "unsignedLong": 0x20030, "unsignedInt": 0x20031, "unsignedShort": 0x20032, "unsignedByte": 0x20033,
    "positiveInteger": 0x20034, "hexBinary": 0x2003B,
}
XSD_FORMS = {
    0x20009: "string", 0x2000A: "bool", 0x2000B: "double", 0x2000C: "double", 0x2000D: "double",
    0x2000F: "string", 0x20018: "string", 0x20019: "string", 0x2001D: "string", 0x20024: "string",
    0x20028: "i64", 0x2002B: "i64", 0x2002C: "i32", 0x2002D: "i32", 0x2002E: "i32", 0x2002F: "i64",
    0x20030: "u64", 0x20031: "u32", 0x20032: "u32", 0x20033: "u32", 0x20034: "i64", 0x2003B: "u32",
    0x2003C: "bool",
}
XML_SPACE_ID = 0x20024

# Checksums: the counts the registries give.
EXPECTED = {"complex": 1422, "simple": 566, "dml": 229, "sml": 366}

ATTR_SIZE = 16


class GenError(Exception):
    pass


class FAttr:
    def __init__(self, uri, local, prefix, st_id, form, default):
        self.uri, self.local, self.prefix = uri, local, prefix
        self.st_id, self.form, self.default = st_id, form, default
        self.offset = 0
        self.accessor = None


class FAlt:
    def __init__(self, uri, local, prefix, type_id, form, type_key, type_name):
        self.uri, self.local, self.prefix = uri, local, prefix
        self.type_id = type_id
        self.form = form  # None for a complex child, else the value form of a simple element
        self.type_key, self.type_name = type_key, type_name
        self.accessor = None


class FParticle:
    def __init__(self, kind, alts):
        self.kind = kind
        self.alts = alts
        self.offset = 0
        self.accessor = None  # choice and choice-list suffix


class FType:
    def __init__(self, ns, row):
        self.ns = ns
        self.id = row.id
        self.name = row.name
        self.base_name = row.base_name
        self.base = None
        self.attrs = []
        self.particles = []
        self.text = None  # (st_id, form)
        self.text_offset = 0
        self.own_offset = 0
        self.size = 0
        self.index = 0
        self.source = "schema"


class Model:
    def __init__(self, tables, xsd_dir):
        self.t = tables
        self.errors = []
        files = sorted({n.xsd for n in tables.namespaces if n.xsd and n.xsd != "*"})
        self.xsd = xsdmodel.Model(xsd_dir, files)
        self.st_by_key = {}
        self.st_rows = {}
        for r in tables.simple:
            ns = tables.ns_by_id.get(r.id >> 16)
            if not ns:
                self.err("simple type %s: no namespace 0x%X" % (r.name, r.id >> 16))
                continue
            self.st_by_key[(ns.key, r.name)] = r
            self.st_rows[r.id] = r
        self.types = {}
        self.types_by_ns = {}
        for r in tables.complex:
            ns = tables.ns_by_key[r.ns_key]
            ft = FType(ns, r)
            self.types[(ns.key, r.name)] = ft
            self.types_by_ns.setdefault(ns.key, []).append(ft)
        self.by_id = {ft.id: ft for ft in self.types.values()}
        for key, lst in self.types_by_ns.items():
            lst.sort(key=lambda x: x.id)
            for i, ft in enumerate(lst):
                ft.index = i
        self.elements = {}

    def err(self, msg):
        self.errors.append(msg)

    # ---- references ---------------------------------------------------------------------------

    def ns_of_uri(self, uri):
        return self.t.ns_by_uri.get(uri)

    def st_ref(self, type_ns, type_name, where):
        if type_ns == "xsd":
            if type_name not in XSD_IDS:
                self.err("%s: xsd:%s has no type id" % (where, type_name))
                return 0x20009, "string"
            i = XSD_IDS[type_name]
            return i, XSD_FORMS[i]
        ns = self.ns_of_uri(type_ns) if "/" in type_ns or ":" in type_ns else self.t.ns_by_key.get(type_ns)
        if not ns:
            self.err("%s: simple type %s of an unknown namespace %s" % (where, type_name, type_ns))
            return 0x20009, "string"
        r = self.st_by_key.get((ns.key, type_name))
        if not r:
            self.err("%s: unknown simple type %s:%s" % (where, ns.key, type_name))
            return 0x20009, "string"
        return r.id, r.form

    def ct_ref(self, type_ns, type_name, where):
        ns = self.ns_of_uri(type_ns) if "/" in type_ns or ":" in type_ns else self.t.ns_by_key.get(type_ns)
        ft = self.types.get((ns.key, type_name)) if ns else None
        if not ft:
            self.err("%s: unknown complex type %s %s" % (where, type_ns, type_name))
        return ft

    def wprefix(self, uri):
        if uri == XML_NS:
            return "xml"
        ns = self.ns_of_uri(uri)
        return ns.wprefix if ns and ns.wprefix else ""

    # ---- building ------------------------------------------------------------------------------

    def check_simple_types(self):
        counts = 0
        for ns in self.t.namespaces:
            if not ns.xsd or ns.xsd == "*" or not ns.uri:
                continue
            names = self.xsd.order.get(ns.uri, ([], []))[0]
            rows = sorted((r for r in self.t.simple if r.id >> 16 == ns.id), key=lambda r: r.id)
            counts += len(rows)
            if [r.name for r in rows] != names:
                missing = set(names) ^ {r.name for r in rows}
                self.err("simple types of %s differ from the schema: %s" % (ns.key, sorted(missing)[:10] or "order"))
                continue
            for i, r in enumerate(rows):
                if r.id != ns.first + i:
                    self.err("%s: id 0x%X is not its schema position %d" % (r.name, r.id, i))
                if r.kind == "enum":
                    lits = self.xsd.simple[(ns.uri, r.name)].enumeration()
                    if lits != r.literals:
                        self.err("%s:%s literals differ from the schema: %s / %s" % (ns.key, r.name, r.literals, lits))
        if counts != EXPECTED["simple"]:
            self.err("%d simple types, expected %d" % (counts, EXPECTED["simple"]))

    def build(self):
        self.check_simple_types()
        total = 0
        for ns in self.t.namespaces:
            lst = self.types_by_ns.get(ns.key, [])
            total += len(lst)
            if ns.key in EXPECTED and len(lst) != EXPECTED[ns.key]:
                self.err("%s has %d complex types, expected %d" % (ns.key, len(lst), EXPECTED[ns.key]))
            schema_names = self.xsd.order.get(ns.uri, ([], []))[1] if ns.xsd and ns.xsd != "*" else None
            if schema_names is not None and sorted(schema_names) != sorted(ft.name for ft in lst):
                diff = set(schema_names) ^ {ft.name for ft in lst}
                self.err("complex types of %s differ from the schema: %s" % (ns.key, sorted(diff)))
            nst = len([r for r in self.t.simple if r.id >> 16 == ns.id])
            for i, ft in enumerate(lst):
                if ft.id != ns.first + nst + i:
                    self.err("%s: id 0x%X does not follow the namespace's numbering" % (ft.name, ft.id))
        if total != EXPECTED["complex"]:
            self.err("%d complex types, expected %d" % (total, EXPECTED["complex"]))
        for (key, name), ft in self.types.items():
            if (key, name) in self.t.members:
                self.from_table(ft, self.t.members[(key, name)])
            elif ft.ns.xsd and ft.ns.xsd != "*":
                self.from_schema(ft)
            else:
                self.err("%s:%s has neither a schema nor a member table" % (key, name))
        for (key, name) in self.t.members:
            if (key, name) not in self.types:
                self.err("member table for %s:%s, which is no registered type" % (key, name))
        for (key, name) in self.t.handlers:
            ft = self.types.get((key, name))
            if not ft:
                self.err("hand-written handler for %s:%s, which is no registered type" % (key, name))
            elif ft.ns.io != "oxparts":
                self.err("hand-written handler for %s:%s, whose namespace has no handlers here" % (key, name))
        self.apply_departures()
        for ft in self.types.values():
            if ft.base_name:
                ft.base = self.types.get((ft.ns.key, ft.base_name))
                if not ft.base:
                    self.err("%s: unknown base %s" % (ft.name, ft.base_name))
        self.build_elements()
        self.layout()
        self.name_accessors()
        if self.errors:
            raise GenError("\n".join(self.errors))

    def apply_departures(self):
        for key, name, number, change, where in self.t.departures:
            ft = self.types.get((key, name))
            if not ft:
                self.err("%s: departure for %s:%s, which is no registered type" % (where, key, name))
                continue
            if number >= len(ft.particles):
                self.err("%s: %s:%s has no particle %d" % (where, key, name, number))
                continue
            p = ft.particles[number]
            if change == "choice_list" and p.kind == "choice":
                # One choice of several kinds that real files repeat: every item is kept in order.
                p.kind = "choice_list"
                ft.source += "+departure"
            else:
                self.err("%s: %s:%s particle %d is a %s; cannot make it a %s" % (where, key, name, number, p.kind, change))

    def from_schema(self, ft):
        ct = self.xsd.complex[(ft.ns.uri, ft.name)]
        where = "%s:%s" % (ft.ns.key, ft.name)
        xbase = ct.base[1] if ct.base else None
        if xbase != ft.base_name:
            self.err("%s: the schema's base %s differs from the table's %s" % (where, xbase, ft.base_name))
        for a in ct.attrs:
            if a.ns == XML_NS and a.name == "space":
                st_id, form = XML_SPACE_ID, "string"
            else:
                st_id, form = self.st_ref(a.type_ns, a.type_name, where + "@" + a.name)
            ft.attrs.append(FAttr(a.ns, a.name, self.wprefix(a.ns) if a.ns else "", st_id, form, a.default))
        if ct.text:
            ft.text = self.st_ref(ct.text[0], ct.text[1], where + " text")
        for p in ct.particles:
            alts = [self.alt(a.ns, a.name, a.type_ns, a.type_name, a.simple, where) for a in p.alts]
            ft.particles.append(FParticle(p.kind, alts))

    def alt(self, uri, local, type_ns, type_name, simple, where):
        prefix = self.wprefix(uri)
        if simple:
            st_id, form = self.st_ref(type_ns, type_name, where + "/" + local)
            return FAlt(uri, local, prefix, st_id, form, None, None)
        child = self.ct_ref(type_ns, type_name, where + "/" + local)
        if not child:
            return FAlt(uri, local, prefix, 0, None, None, None)
        return FAlt(uri, local, prefix, child.id, None, child.ns.key, child.name)

    def split(self, ns_key, text):
        if ":" in text:
            k, n = text.split(":", 1)
            return k, n
        return ns_key, text

    def from_table(self, ft, tbl):
        ft.source = "table"
        where = tbl["where"]
        own = ft.ns
        for name, st in tbl["attrs"]:
            k, local = self.split("", name)
            uri = self.t.ns_by_key[k].uri if k else ""
            sk, sn = self.split(own.key, st)
            st_id, form = self.st_ref(sk, sn, where)
            ft.attrs.append(FAttr(uri, local, self.wprefix(uri) if uri else "", st_id, form, None))
        if tbl["text"]:
            sk, sn = self.split(own.key, tbl["text"])
            ft.text = self.st_ref(sk, sn, where)
        for kind, pairs in tbl["particles"]:
            alts = []
            for name, typ in pairs:
                ek, local = self.split(own.key, name)
                uri = self.t.ns_by_key[ek].uri
                tk, tn = self.split(own.key, typ)
                simple = tk == "xsd" or tn.startswith("ST_")
                alts.append(self.alt(uri, local, tk, tn, simple, where))
            ft.particles.append(FParticle(kind, alts))

    def build_elements(self):
        for ns in self.t.namespaces:
            entries = []
            if ns.uri and ns.xsd and ns.xsd != "*":
                for local, tns, tname in self.xsd.global_elements(ns.uri):
                    ft = self.ct_ref(tns, tname, "element %s" % local)
                    if ft:
                        entries.append((local, ft.id))
            for local, tk, tname in self.t.elements.get(ns.key, []):
                ft = self.types.get((tk, tname))
                if not ft:
                    self.err("element %s:%s: unknown type %s:%s" % (ns.key, local, tk, tname))
                    continue
                entries.append((local, ft.id))
            if entries:
                self.elements[ns.key] = sorted(set(entries))

    def layout(self):
        done = set()

        def place(ft):
            if ft.id in done:
                return
            if ft.base:
                place(ft.base)
            off = ft.base.size if ft.base else 0
            ft.own_offset = off
            for a in ft.attrs:
                a.offset = off
                off += ATTR_SIZE
            if ft.text:
                ft.text_offset = off
                off += ATTR_SIZE
            for p in ft.particles:
                p.offset = off
                off += 8 if p.kind == "single" else 16
            ft.size = off
            if off > 0xFFFF:
                self.err("%s: members take %d bytes" % (ft.name, off))
            done.add(ft.id)

        for ft in self.types.values():
            place(ft)

    # ---- accessor names (the model's naming, made unique) ---------------------------------------------

    KEYWORDS = {"and", "or", "not", "xor", "new", "delete", "operator", "double", "float", "int", "long",
                "short", "char", "bool", "protected", "private", "public", "class", "struct", "union",
                "default", "switch", "case", "for", "while", "do", "if", "else", "return", "template",
                "typename", "this", "const", "static", "void", "auto", "register", "signed", "unsigned",
                "namespace", "using", "friend", "virtual", "inline", "explicit", "export", "extern",
                "goto", "break", "continue", "try", "catch", "throw", "true", "false", "sizeof", "enum",
                "volatile", "mutable", "typedef", "asm", "bitand", "bitor", "compl", "not_eq", "or_eq",
                "and_eq", "xor_eq", "wchar_t", "char16_t", "char32_t", "nullptr", "decltype", "concept",
                "requires", "module", "import", "co_await", "co_yield", "co_return", "alignas", "alignof"}

    @classmethod
    def ident(cls, name):
        out = "".join(c if c.isalnum() or c == "_" else "_" for c in name)
        if out[0].isdigit():
            out = "_" + out
        if out in cls.KEYWORDS:
            out += "_"
        return out

    def name_accessors(self):
        def depth(ft):
            return 0 if not ft.base else 1 + depth(ft.base)

        for ft in sorted(self.types.values(), key=depth):
            used = set()
            # Names of the levels below (extension types) are taken already.
            b = ft.base
            while b:
                used |= b.accessor_names
                b = b.base

            def claim(base):
                name = base
                n = 2
                while name in used:
                    name = "%s%d" % (base, n)
                    n += 1
                used.add(name)
                return name

            child_locals = {a.local for p in ft.particles for a in p.alts}
            for a in ft.attrs:
                base = self.ident(a.local)
                if a.uri and a.uri != XML_NS and any(x.local == a.local and x is not a for x in ft.attrs):
                    base = self.ident(self.ns_of_uri(a.uri).key + "_" + a.local)
                if a.local in child_locals:
                    base += "_attr"
                a.accessor = claim(base)
            choice_n = clist_n = wild_n = 0
            for p in ft.particles:
                if p.kind == "choice":
                    choice_n += 1
                    p.accessor = "" if choice_n == 1 else str(choice_n)
                elif p.kind == "choice_list":
                    clist_n += 1
                    p.accessor = "" if clist_n == 1 else str(clist_n)
                elif p.kind == "wildcard":
                    wild_n += 1
                    p.accessor = claim("any")
                for a in p.alts:
                    a.accessor = claim(self.ident(a.local))
            ft.accessor_names = used
