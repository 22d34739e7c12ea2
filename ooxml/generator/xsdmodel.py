"""Reads the OOXML schemas into a canonical model: per namespace its simple types, complex types
(attributes, content particles, text content, base type) and global elements, in schema order.

Only what the binding needs is kept. Content models are flattened into particles the way the
handlers match them: a top-level sequence gives one particle a member; a single element is a
`single`, a repeated one a `list`; a choice of single elements that occurs once is a `choice`;
every other choice, and every repeated sequence, is a `choice_list` of all the elements it can
hold, in schema order; xsd:any is a `wildcard`. Elements of simple type are `simple` alternatives.
"""
import os
import xml.etree.ElementTree as ET

XS = "http://www.w3.org/2001/XMLSchema"
XML_NS = "http://www.w3.org/XML/1998/namespace"
Q = lambda n: "{%s}%s" % (XS, n)

UNBOUNDED = 1 << 30


class SchemaError(Exception):
    pass


class Alt:
    """One element a particle can hold."""

    def __init__(self, ns, name, type_ns, type_name, simple):
        self.ns, self.name = ns, name
        self.type_ns, self.type_name = type_ns, type_name
        self.simple = simple  # element of simple type: a string-element object, no handler

    def key(self):
        return (self.ns, self.name)


class Particle:
    def __init__(self, kind, alts):
        self.kind = kind  # single, list, choice, choice_list, wildcard
        self.alts = alts
        self.wild_ns = None  # for wildcards: the namespace constraint as written


class Attribute:
    def __init__(self, ns, name, type_ns, type_name, default, required):
        self.ns, self.name = ns, name
        self.type_ns, self.type_name = type_ns, type_name
        self.default = default
        self.required = required


class ComplexType:
    def __init__(self, ns, name):
        self.ns, self.name = ns, name
        self.attrs = []
        self.particles = []
        self.text = None  # (type_ns, type_name) for simple content
        self.base = None  # (ns, name) of the extended complex type
        self.mixed = False


class SimpleType:
    def __init__(self, ns, name, node):
        self.ns, self.name, self.node = ns, name, node

    def enumeration(self):
        r = self.node.find(Q("restriction"))
        if r is None:
            return None
        vals = [e.get("value") for e in r.findall(Q("enumeration"))]
        return vals or None


class Schema:
    def __init__(self, path):
        self.path = path
        self.tree = ET.parse(path)
        self.root = self.tree.getroot()
        self.tns = self.root.get("targetNamespace")
        self.elem_qualified = self.root.get("elementFormDefault") == "qualified"
        self.attr_qualified = self.root.get("attributeFormDefault") == "qualified"
        # prefix map of the schema document (ElementTree drops it; read it back from the text)
        self.prefixes = {}
        for _, (p, uri) in ET.iterparse(path, events=["start-ns"]):
            self.prefixes.setdefault(p, uri)

    def resolve(self, qname):
        if ":" in qname:
            p, local = qname.split(":", 1)
            if p == "xml":
                return XML_NS, local
            if p not in self.prefixes:
                raise SchemaError("%s: unknown prefix in %s" % (self.path, qname))
            return self.prefixes[p], local
        return self.prefixes.get("", self.tns), qname


class Model:
    """All schemas of a folder, indexed by (namespace, name)."""

    def __init__(self, folder, files):
        self.schemas = [Schema(os.path.join(folder, f)) for f in files]
        self.simple = {}
        self.complex_nodes = {}
        self.groups = {}
        self.attr_groups = {}
        self.attrs = {}
        self.elements = {}
        self.order = {}  # ns -> (simple names, complex names) in schema order
        for s in self.schemas:
            st_names, ct_names = self.order.setdefault(s.tns, ([], []))
            for node in s.root:
                tag, name = node.tag, node.get("name")
                key = (s.tns, name)
                if tag == Q("simpleType"):
                    self.simple[key] = SimpleType(s.tns, name, node)
                    st_names.append(name)
                elif tag == Q("complexType"):
                    self.complex_nodes[key] = (s, node)
                    ct_names.append(name)
                elif tag == Q("group"):
                    self.groups[key] = (s, node)
                elif tag == Q("attributeGroup"):
                    self.attr_groups[key] = (s, node)
                elif tag == Q("attribute"):
                    self.attrs[key] = (s, node)
                elif tag == Q("element"):
                    self.elements[key] = (s, node)
        self.complex = {}
        for key, (s, node) in self.complex_nodes.items():
            self.complex[key] = self._complex(s, node)

    # ---- attributes -------------------------------------------------------------------------

    def _attr(self, s, node, out):
        ref = node.get("ref")
        if ref:
            ns, name = s.resolve(ref)
            if ns == XML_NS:
                out.append(Attribute(ns, name, "xsd", "string", node.get("default"),
                                     node.get("use") == "required"))
                return
            rs, rnode = self.attrs[(ns, name)]
            t = rnode.get("type")
            tns, tname = rs.resolve(t) if t else ("xsd", "string")
            if tns == XS:
                tns = "xsd"
            default = node.get("default", rnode.get("default"))
            out.append(Attribute(ns, name, tns, tname, default, node.get("use") == "required"))
            return
        name = node.get("name")
        qualified = node.get("form") == "qualified" or (node.get("form") is None and s.attr_qualified)
        ns = s.tns if qualified else ""
        t = node.get("type")
        if t is None:
            # an anonymous simple type: read it as a string
            tns, tname = "xsd", "string"
        else:
            tns, tname = s.resolve(t)
            if tns == XS:
                tns = "xsd"
        out.append(Attribute(ns, name, tns, tname, node.get("default"), node.get("use") == "required"))

    def _attrs_of(self, s, parent, out):
        for node in parent:
            if node.tag == Q("attribute"):
                self._attr(s, node, out)
            elif node.tag == Q("attributeGroup"):
                gs, gnode = self.attr_groups[s.resolve(node.get("ref"))]
                self._attrs_of(gs, gnode, out)
            elif node.tag == Q("anyAttribute"):
                pass

    # ---- content --------------------------------------------------------------------------

    @staticmethod
    def _occurs(node):
        mn = int(node.get("minOccurs", "1"))
        mx = node.get("maxOccurs", "1")
        mx = UNBOUNDED if mx == "unbounded" else int(mx)
        return mn, mx

    def _alt(self, s, node):
        ref = node.get("ref")
        if ref:
            ns, name = s.resolve(ref)
            es, enode = self.elements[(ns, name)]
            return self._alt_typed(es, enode, ns, name)
        ns = s.tns if s.elem_qualified else ""
        return self._alt_typed(s, node, ns, node.get("name"))

    def _alt_typed(self, s, node, ns, name):
        t = node.get("type")
        if t is None:
            # an element without a type holds anything: kept as a string element
            return Alt(ns, name, "xsd", "string", True)
        tns, tname = s.resolve(t)
        if tns == XS:
            return Alt(ns, name, "xsd", tname, True)
        if (tns, tname) in self.simple:
            return Alt(ns, name, tns, tname, True)
        if (tns, tname) not in self.complex_nodes:
            raise SchemaError("element %s: unknown type %s" % (name, t))
        return Alt(ns, name, tns, tname, False)

    def _expand(self, s, node):
        """The node itself, with a group reference replaced by the group's model group."""
        if node.tag == Q("group"):
            gs, gnode = self.groups[s.resolve(node.get("ref"))]
            inner = [c for c in gnode if c.tag in (Q("sequence"), Q("choice"), Q("all"))]
            if len(inner) != 1:
                raise SchemaError("group %s" % node.get("ref"))
            return gs, inner[0], self._occurs(node)
        return s, node, self._occurs(node)

    def _leaves(self, s, node, out, seen):
        """Every element a model group can hold, in schema order, each once."""
        s, node, _ = self._expand(s, node)
        if node.tag == Q("element"):
            a = self._alt(s, node)
            if a.key() not in seen:
                seen.add(a.key())
                out.append(a)
        elif node.tag in (Q("sequence"), Q("choice"), Q("all")):
            for c in node:
                if c.tag in (Q("element"), Q("sequence"), Q("choice"), Q("group"), Q("all")):
                    self._leaves(s, c, out, seen)
                elif c.tag == Q("any"):
                    raise SchemaError("xsd:any inside a nested group")

    def _simple_choice(self, s, node):
        """True when a choice holds only single elements (through nested single choices)."""
        for c in node:
            cs, cn, (mn, mx) = self._expand(s, c) if c.tag in (Q("group"),) else (s, c, self._occurs(c))
            if cn.tag == Q("element"):
                if mx > 1:
                    return False
            elif cn.tag == Q("choice"):
                if mx > 1 or not self._simple_choice(cs, cn):
                    return False
            elif cn.tag in (Q("sequence"), Q("all")):
                elems = [x for x in cn if x.tag != Q("annotation")]
                if len(elems) != 1 or mx > 1:
                    return False
                inner = elems[0]
                cs2, cn2, (mn2, mx2) = self._expand(cs, inner)
                if cn2.tag == Q("element") and mx2 <= 1:
                    continue
                if cn2.tag == Q("choice") and mx2 <= 1 and self._simple_choice(cs2, cn2):
                    continue
                return False
            elif cn.tag == Q("any"):
                return False
        return True

    def _top(self, s, node, out, repeated=False):
        s, node, (mn, mx) = self._expand(s, node)
        rep = repeated or mx > 1
        kids = [c for c in node if c.tag != Q("annotation")]
        if node.tag in (Q("sequence"), Q("choice")) and kids and all(c.tag == Q("any") for c in kids):
            # a group of wildcards only: one wildcard particle
            p = Particle("wildcard", [])
            p.wild_ns = " ".join(c.get("namespace", "##any") for c in kids)
            out.append(p)
            return
        if node.tag == Q("element"):
            a = self._alt(s, node)
            out.append(Particle("list" if rep else "single", [a]))
        elif node.tag in (Q("sequence"), Q("all")):
            if rep:
                alts = []
                self._leaves(s, node, alts, set())
                if any(c.tag == Q("any") for c in node):
                    raise SchemaError("repeated sequence with xsd:any")
                out.append(Particle("choice_list", alts))
            else:
                for c in node:
                    if c.tag in (Q("element"), Q("sequence"), Q("choice"), Q("group"), Q("all")):
                        self._top(s, c, out)
                    elif c.tag == Q("any"):
                        p = Particle("wildcard", [])
                        p.wild_ns = c.get("namespace", "##any")
                        out.append(p)
        elif node.tag == Q("choice"):
            alts = []
            self._leaves(s, node, alts, set())
            if not rep and self._simple_choice(s, node):
                out.append(Particle("choice", alts))
            else:
                out.append(Particle("choice_list", alts))
        else:
            raise SchemaError("unexpected %s" % node.tag)

    def _complex(self, s, node):
        ct = ComplexType(s.tns, node.get("name"))
        ct.mixed = node.get("mixed") == "true"
        body = node
        cc = node.find(Q("complexContent"))
        sc = node.find(Q("simpleContent"))
        if cc is not None:
            ext = cc.find(Q("extension"))
            if ext is None:
                raise SchemaError("%s: complexContent without extension" % ct.name)
            ct.base = s.resolve(ext.get("base"))
            body = ext
        elif sc is not None:
            ext = sc.find(Q("extension"))
            tns, tname = s.resolve(ext.get("base"))
            ct.text = ("xsd" if tns == XS else tns, tname)
            self._attrs_of(s, ext, ct.attrs)
            return ct
        self._attrs_of(s, body, ct.attrs)
        for c in body:
            if c.tag in (Q("sequence"), Q("choice"), Q("group"), Q("all")):
                self._top(s, c, ct.particles)
        return ct

    def global_elements(self, ns):
        """(name, type ns, type name) of the namespace's top-level elements of complex type."""
        out = []
        for s in self.schemas:
            if s.tns != ns:
                continue
            for node in s.root:
                if node.tag == Q("element") and node.get("type"):
                    tns, tname = s.resolve(node.get("type"))
                    if (tns, tname) in self.complex_nodes:
                        out.append((node.get("name"), tns, tname))
        return out
