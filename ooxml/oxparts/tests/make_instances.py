#!/usr/bin/env python3
"""Makes, from the schemas alone, one valid instance of every complex type with every member set,
for the property test of the handlers: the instance is read by the binding, written back, validated
against the schema and compared with what was read.

Each instance is the document <probe:CT_Name xmlns:probe="urn:qv-probe">, its content that of the type;
a driver schema per namespace declares probe:CT_Name of the type. Values are chosen in the form the
binding prints them (digits only in hexadecimal, "1" for booleans, and so on).

Usage: make_instances.py <schema folder> <output folder>
Writes <output>/<ns key>/<CT_Name>.xml, <output>/<ns key>.xsd and <output>/manifest.txt
(lines: <ns key> <type name> <instance path> <driver schema path>).
"""
import os
import sys
import xml.etree.ElementTree as ET

XS = "http://www.w3.org/2001/XMLSchema"
XML_NS = "http://www.w3.org/XML/1998/namespace"
PROBE = "urn:qv-probe"
ANY_NS = "urn:qv-any"
Q = lambda n: "{%s}%s" % (XS, n)

FILES = {
    "sml": "sml.xsd", "math": "shared-math.xsd", "odchr": "shared-additionalCharacteristics.xsd",
    "odbib": "shared-bibliography.xsd", "odcx": "shared-customXmlDataProperties.xsd",
    "odcp": "shared-documentPropertiesCustom.xsd", "odvt": "shared-documentPropertiesVariantTypes.xsd",
    "odep": "shared-documentPropertiesExtended.xsd", "sd": "dml-spreadsheetDrawing.xsd", "dml": "dml-main.xsd",
    "dia": "dml-diagram.xsd", "ch": "dml-chart.xsd", "chd": "dml-chartDrawing.xsd", "pic": "dml-picture.xsd",
    "comp": "dml-compatibility.xsd", "wd": "dml-wordprocessingDrawing.xsd", "pml": "pml.xsd", "wml": "wml.xsd",
    "slb": "shared-customXmlSchemaProperties.xsd", "vml": "vml-main.xsd", "vmlo": "vml-officeDrawing.xsd",
    "vmlw": "vml-wordprocessingDrawing.xsd", "vmlx": "vml-spreadsheetDrawing.xsd", "pvml": "vml-presentationDrawing.xsd",
}

# Values of the pattern-restricted types, in the form the binding prints them.
PATTERNS = {
    r"\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}": "{01234567-0123-0123-0123-012345678901}",
    r"-?[0-9]+(\.[0-9]+)?(mm|cm|in|pt|pc|pi)": "210mm",
    r"[0-9]+(\.[0-9]+)?(mm|cm|in|pt|pc|pi)": "210mm",
    r"-?[0-9]+(\.[0-9]+)?%": "50%",
    r"-?((100)|([0-9][0-9]?))(\.[0-9][0-9]?)?%": "50%",
    r"[0-9]+(\.[0-9]+)?%": "50%",
    r"((100)|([0-9][0-9]?))(\.[0-9][0-9]?)?%": "50%",
    r"\s*[0-9]*\.[0-9]{4}\s*": "1.0000",
    r"\s*0x[0-9A-Za-z]{8}\s*": "0x01020304",
    r"[01]*": "010101010101",
}

OPTIONAL_DEPTH = 2   # optional members are set down to this depth, below it only required ones
MAX_DEPTH = 14


class Schemas:
    def __init__(self, folder):
        self.simple, self.complex, self.groups, self.agroups, self.attrs, self.elements = {}, {}, {}, {}, {}, {}
        self.tns_of_file = {}
        self.imports = {}
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".xsd") or name.startswith("opc-"):
                continue
            path = os.path.join(folder, name)
            root = ET.parse(path).getroot()
            tns = root.get("targetNamespace")
            self.tns_of_file[name] = tns
            self.imports.setdefault(tns, []).extend(
                i.get("namespace") for i in root.findall(Q("import")) if i.get("namespace") != XML_NS)
            prefixes = {}
            for _, (p, uri) in ET.iterparse(path, events=["start-ns"]):
                prefixes.setdefault(p, uri)
            ctx = (tns, prefixes, root.get("elementFormDefault") == "qualified",
                   root.get("attributeFormDefault") == "qualified")
            for node in root:
                key = (tns, node.get("name"))
                table = {Q("simpleType"): self.simple, Q("complexType"): self.complex, Q("group"): self.groups,
                         Q("attributeGroup"): self.agroups, Q("attribute"): self.attrs,
                         Q("element"): self.elements}.get(node.tag)
                if table is not None:
                    table[key] = (ctx, node)

    @staticmethod
    def resolve(ctx, qname):
        tns, prefixes = ctx[0], ctx[1]
        if ":" in qname:
            p, local = qname.split(":", 1)
            if p == "xml":
                return XML_NS, local
            return prefixes[p], local
        return prefixes.get("", tns), qname


class Builder:
    def __init__(self, schemas):
        self.s = schemas
        self.current_tns = None
        self.imports = schemas.imports

    # ---- simple values ---------------------------------------------------------------------------

    def value(self, ctx, typename):
        tns, name = Schemas.resolve(ctx, typename)
        if tns == XS:
            return self.builtin(name, {})
        sctx, node = self.s.simple[(tns, name)]
        return self.simple_value(sctx, node)

    def builtin(self, name, facets):
        lo = facets.get("minInclusive")
        hi = facets.get("maxInclusive")
        if facets.get("minExclusive") is not None:
            lo = str(int(facets["minExclusive"]) + 1)
        if name in ("string", "token", "NCName", "ID", "language"):
            n = int(facets.get("length", facets.get("minLength", 1)))
            return "x" * max(n, 1) if name != "language" else "en-US"
        if name in ("boolean",):
            return "1"
        if name in ("int", "integer", "long", "short", "byte", "unsignedInt", "unsignedLong", "unsignedShort",
                    "unsignedByte", "nonNegativeInteger", "positiveInteger"):
            v = 1
            if lo is not None and v < int(float(lo)):
                v = int(float(lo))
            if hi is not None and v > int(float(hi)):
                v = int(float(hi))
            return str(v)
        if name in ("double", "float", "decimal"):
            v = 1.5
            if lo is not None and v < float(lo):
                v = float(lo)
            if hi is not None and v > float(hi):
                v = float(hi)
            return repr(v)[:-2] if v == int(v) else repr(v)  # as the binding prints it: 1, 1.5
        if name == "dateTime":
            return "2001-02-03T04:05:06Z"
        if name == "base64Binary":
            return "AAAA"
        if name == "anyURI":
            return "urn:x"
        if name == "hexBinary":
            n = int(facets.get("length", 1))
            return "".join("%02d" % (i + 1) for i in range(n))
        raise ValueError("xsd:" + name)

    def simple_value(self, ctx, node, outer=None):
        r = node.find(Q("restriction"))
        if r is not None:
            enums = [e.get("value") for e in r.findall(Q("enumeration"))]
            if enums:
                return enums[0]
            pat = r.find(Q("pattern"))
            if pat is not None:
                return PATTERNS[pat.get("value")]
            facets = {c.tag.split("}")[1]: c.get("value") for c in r}
            facets.update(outer or {})  # the narrower facets of a restriction of a restriction win
            tns, base = Schemas.resolve(ctx, r.get("base"))
            if tns == XS:
                return self.builtin(base, facets)
            bctx, bnode = self.s.simple[(tns, base)]
            return self.simple_value(bctx, bnode, facets)
        u = node.find(Q("union"))
        if u is not None:
            first = u.get("memberTypes").split()[0]
            return self.value(ctx, first)
        lst = node.find(Q("list"))
        if lst is not None:
            return self.value(ctx, lst.get("itemType"))
        raise ValueError("simple type")

    # ---- complex content ------------------------------------------------------------------------

    def occurs(self, node):
        mn = int(node.get("minOccurs", "1"))
        mx = node.get("maxOccurs", "1")
        return mn, (1 << 30) if mx == "unbounded" else int(mx)

    def attributes(self, ctx, parent, out):
        for a in parent:
            if a.tag == Q("attribute"):
                ref = a.get("ref")
                if ref:
                    ns, name = Schemas.resolve(ctx, ref)
                    if ns == XML_NS:
                        out.append(((XML_NS, name), "preserve"))
                        continue
                    actx, anode = self.s.attrs[(ns, name)]
                    out.append(((ns, name), self.value(actx, anode.get("type")) if anode.get("type") else "x"))
                    continue
                qualified = a.get("form") == "qualified" or (a.get("form") is None and ctx[3])
                ns = ctx[0] if qualified else ""
                out.append(((ns, a.get("name")), self.value(ctx, a.get("type")) if a.get("type") else "x"))
            elif a.tag == Q("attributeGroup"):
                gctx, gnode = self.s.agroups[Schemas.resolve(ctx, a.get("ref"))]
                self.attributes(gctx, gnode, out)

    def element(self, ctx, node, depth):
        ref = node.get("ref")
        if ref:
            ns, name = Schemas.resolve(ctx, ref)
            ectx, enode = self.s.elements[(ns, name)]
            return self.typed(ectx, enode, ns, name, depth)
        ns = ctx[0] if ctx[2] else ""
        return self.typed(ctx, node, ns, node.get("name"), depth)

    def typed(self, ctx, node, ns, name, depth):
        e = ET.Element("{%s}%s" % (ns, name) if ns else name)
        t = node.get("type")
        if t is None:
            return e
        tns, tname = Schemas.resolve(ctx, t)
        if tns == XS or (tns, tname) in self.s.simple:
            e.text = self.value(ctx, t)
            return e
        self.fill(e, tns, tname, depth + 1)
        return e

    def model(self, ctx, node, parent, depth, optional_ok):
        mn, mx = self.occurs(node)
        if node.tag == Q("group"):
            gctx, gnode = self.s.groups[Schemas.resolve(ctx, node.get("ref"))]
            inner = [c for c in gnode if c.tag in (Q("sequence"), Q("choice"), Q("all"))][0]
            self.repeat(gctx, inner, parent, depth, optional_ok, mn, mx)
        elif node.tag == Q("element"):
            n = mn if not optional_ok else (max(mn, 1) if mx <= 1 else max(mn, min(2, mx)))
            for _ in range(n):
                parent.append(self.element(ctx, node, depth))
        elif node.tag == Q("any"):
            if mn or optional_ok:
                self.any(node, parent, depth)
        else:
            self.repeat(ctx, node, parent, depth, optional_ok, mn, mx)

    def repeat(self, ctx, node, parent, depth, optional_ok, mn, mx):
        """A model group occurring mn..mx times: a choice takes one alternative each time, in turn, so
        that a repeated choice shows every alternative once."""
        kids = [c for c in node if c.tag in (Q("element"), Q("sequence"), Q("choice"), Q("group"), Q("all"), Q("any"))]
        if node.tag == Q("choice"):
            reps = mn if not optional_ok else (max(mn, 1) if mx <= 1 else max(mn, min(mx, len(kids))))
            if not optional_ok:
                # Deep down, an alternative of simple content ends the recursion soonest.
                kids = sorted(kids, key=lambda k: 0 if self.simple_alt(ctx, k) else 1)
            for i in range(reps):
                self.model(ctx, kids[i % len(kids)], parent, depth, optional_ok)
            return
        reps = mn if not optional_ok else (max(mn, 1) if mx <= 1 else max(mn, min(2, mx)))
        for _ in range(reps):
            for c in kids:
                self.model(ctx, c, parent, depth, optional_ok)

    def simple_alt(self, ctx, node):
        if node.tag != Q("element"):
            return False
        if node.get("ref"):
            ns, name = Schemas.resolve(ctx, node.get("ref"))
            ctx, node = self.s.elements[(ns, name)]
        t = node.get("type")
        if t is None:
            return True
        tns, tname = Schemas.resolve(ctx, t)
        return tns == XS or (tns, tname) in self.s.simple

    def any(self, node, parent, depth):
        ns = node.get("namespace", "##any")
        strict = node.get("processContents", "strict") == "strict"
        if ns in ("##any", "##other") and strict:
            # A declared element of a namespace the schema imports.
            for uri in self.imports.get(self.current_tns, []):
                for (tns, name), (ectx, enode) in sorted(self.s.elements.items()):
                    if tns == uri and enode.get("type") and (tns, Schemas.resolve(ectx, enode.get("type"))[1]) != ("", ""):
                        etns, etype = Schemas.resolve(ectx, enode.get("type"))
                        if (etns, etype) in self.s.complex:
                            parent.append(self.typed(ectx, enode, tns, name, depth))
                            return
            raise RecursionError("no element for a strict wildcard")
        if ns in ("##any", "##other"):
            e = ET.SubElement(parent, "{%s}anything" % ANY_NS)
            e.set("{%s}attr" % ANY_NS, "1")
            ET.SubElement(e, "{%s}inner" % ANY_NS).text = "text"
            return
        uri = ns.split()[0]
        for (tns, name), (ectx, enode) in sorted(self.s.elements.items()):
            if tns == uri and enode.get("type"):
                parent.append(self.typed(ectx, enode, tns, name, depth))
                return

    def fill(self, e, tns, tname, depth):
        if depth > MAX_DEPTH:
            raise RecursionError(tname)
        ctx, node = self.s.complex[(tns, tname)]
        optional_ok = depth <= OPTIONAL_DEPTH
        attrs = []
        body = node
        cc = node.find(Q("complexContent"))
        sc = node.find(Q("simpleContent"))
        if cc is not None:
            ext = cc.find(Q("extension"))
            bns, bname = Schemas.resolve(ctx, ext.get("base"))
            self.fill(e, bns, bname, depth)
            body = ext
        if sc is not None:
            ext = sc.find(Q("extension"))
            e.text = self.value(ctx, ext.get("base"))
            self.attributes(ctx, ext, attrs)
        else:
            self.attributes(ctx, body, attrs)
            for c in body:
                if c.tag in (Q("sequence"), Q("choice"), Q("group"), Q("all")):
                    self.model(ctx, c, e, depth, optional_ok)
        for (ans, aname), v in attrs:
            e.set("{%s}%s" % (ans, aname) if ans else aname, v)


def main():
    folder, out = sys.argv[1], sys.argv[2]
    schemas = Schemas(folder)
    builder = Builder(schemas)
    os.makedirs(out, exist_ok=True)
    manifest = []
    for key, fname in FILES.items():
        tns = schemas.tns_of_file[fname]
        names = [n for (t, n) in schemas.complex if t == tns]
        os.makedirs(os.path.join(out, key), exist_ok=True)
        driver = os.path.join(out, key + ".xsd")
        with open(driver, "w") as f:
            f.write('<xs:schema xmlns:xs="%s" xmlns:t="%s" targetNamespace="%s" elementFormDefault="qualified">\n' % (XS, tns, PROBE))
            f.write('<xs:import namespace="%s" schemaLocation="%s"/>\n' % (XML_NS, os.path.join(folder, "xml.xsd")))
            f.write('<xs:import namespace="%s" schemaLocation="%s"/>\n' % (tns, os.path.join(folder, fname)))
            for n in names:
                f.write('<xs:element name="%s" type="t:%s"/>\n' % (n, n))
            f.write("</xs:schema>\n")
        ET.register_namespace("probe", PROBE)
        builder.current_tns = tns
        for n in names:
            root = ET.Element("{%s}%s" % (PROBE, n))
            try:
                builder.fill(root, tns, n, 0)
            except RecursionError:
                continue
            path = os.path.join(out, key, n + ".xml")
            ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)
            manifest.append("%s %s %s %s" % (key, n, path, driver))
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
