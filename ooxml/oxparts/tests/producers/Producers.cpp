/*
 * Runs the XML parts of producers' packages through the handlers and judges what comes back.
 * round_trip_group sends the parts of one group through read_and_write, compares canonical dumps
 * of the original and the written text, and then reads and writes the result once more. validate
 * takes the files it saved and holds them against the schemas with xmllint. rewrite_package does
 * the same reading and writing inside a copy of a package, for other programs to open. The
 * namespace of a part's root element picks its group and its schema, and each helper that needs an
 * IOSCOPE makes and destroys its own.
 */
#include "ooxml/oxparts/tests/producers/Producers.h"

#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/internal/Tree.h"
#include "support/xmlbind/internal/Writer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

namespace oxparts_producers {

namespace fs = std::filesystem;
using namespace xmlbind::impl;
using qvwin::ToUtf8;

namespace {

const std::string k_xml_ns = "http://www.w3.org/XML/1998/namespace";

// The namespaces the schemas define (the namespace table's URIs).
const std::set<std::string>& schema_namespaces()
{
    // Built at the first call and kept. The URI is the fourth tab-separated column; blank lines
    // and lines opening with # are passed over, and a lone - stands for no URI. The xml namespace
    // is put in by hand, so xml:space survives the filter whatever the table lists.
    static const std::set<std::string> uris = [] {
        std::set<std::string> s{"", k_xml_ns};
        std::istringstream table(oxparts_test::read_file(std::string(QV_SOURCE_ROOT) + "/ooxml/tables/namespaces.tsv"));
        for (std::string line; std::getline(table, line);) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream cols(line);
            std::string id, key, code, uri;
            std::getline(cols, id, '\t');
            std::getline(cols, key, '\t');
            std::getline(cols, code, '\t');
            std::getline(cols, uri, '\t');
            if (uri != "-")
                s.insert(uri);
        }
        return s;
    }();
    return uris;
}

// Elements whose content is open (a wildcard): what they hold comes back verbatim.
bool holds_open_content(const A_node* n)
{
    static const std::set<std::u16string_view> names{u"ext", u"pict", u"object", u"background", u"shapeDefaults"};
    return names.count(n->local_name()) && schema_namespaces().count(ToUtf8(n->namespace_uri()));
}

// A VML text box keeps WordprocessingML content alone: the namespace-less markup that spreadsheet
// notes carry there (<div style="text-align:left"/>) is not read.
bool text_box_markup(const A_node* parent, const A_node* child)
{
    return parent->local_name() == u"textbox" && parent->namespace_uri() == u"urn:schemas-microsoft-com:vml" &&
           child->namespace_uri().empty();
}

// Attributes of a schema namespace that the schema does not have, which the handlers drop as
// unknown: LibreOffice names its VML shapes with an "ID" beside "id".
bool foreign_attribute(const A_node* element, std::u16string_view local)
{
    return local == u"ID" && element->namespace_uri() == u"urn:schemas-microsoft-com:vml";
}

// Elements whose children the schema lets come in any order (xsd:all): compared sorted.
bool any_order(const A_node* n)
{
    // Custom properties have a root of the same name whose order still counts, so the namespace is
    // tested too.
    return n->local_name() == u"Properties" &&
           n->namespace_uri() == u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
}

// Attribute values our printers write in a form of their own: booleans as "1"/"0" (the xsd:boolean
// printer) and hexadecimal numbers in lower case (the hexBinary formats). Compared by value.
std::string value_form(const std::string& v)
{
    // The value's type is not known here, so its spelling picks the form, and both dumps pass
    // through the same rules. Plain words made of hexadecimal letters are lowered too: "Add"
    // becomes "add" on both sides, which hides no more than a difference of case.
    if (v == "true")
        return "1";
    if (v == "false")
        return "0";
    // Decimal numbers by value: the double printer writes the shortest form ("1e-04" for "0.0001").
    if (v.find('.') != std::string::npos || v.find("e-") != std::string::npos || v.find("e+") != std::string::npos ||
        v.find("E-") != std::string::npos || v.find("E+") != std::string::npos) {
        // "0.0001" and "1e-04" parse to one double and come out alike, and "1.50" becomes "1.5".
        // strtod has to use up the whole value, so "0.5pt" stays text. An e without a sign is left
        // to the hexadecimal rule, as in "12e4".
        char* end = nullptr;
        double d = std::strtod(v.c_str(), &end);
        if (end == v.c_str() + v.size() && std::isfinite(d)) {
            char buffer[64];
            auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
            return std::string(buffer, ptr);
        }
    }
    // The cast to unsigned char is needed because the ctype functions do not take negative
    // characters. A single character is left as it is; "FF00AA" becomes "ff00aa".
    bool hex = v.size() >= 2 && std::all_of(v.begin(), v.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!hex)
        return v;
    std::string low = v;
    for (char& c : low)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return low;
}

// One element a line, children indented; schema-foreign markup dropped unless open.
void dump(const A_node* n, int depth, bool open, bool filter, std::string& out)
{
    out.append(depth * 2, ' ');
    out += "{" + ToUtf8(n->namespace_uri()) + "}" + ToUtf8(n->local_name());
    // Sorting by namespace, local name and value leaves out of account the order of attributes and
    // the prefixes, neither of which carries meaning in XML.
    std::vector<std::tuple<std::string, std::string, std::string>> attrs;
    for (std::uint32_t i = 0; i < n->attributes().count(); ++i) {
        const auto* a = n->attributes().item(i);
        std::string uri = ToUtf8(a->name().uri);
        // Open content that the catcher types (VML in w:pict) is read by its handlers, which drop
        // the foreign attribute there too.
        if (filter && foreign_attribute(n, a->name().local))
            continue;
        // open comes from the parent: a pict outside open content loses foreign attributes of its
        // own, while the elements inside it keep theirs.
        if (!filter || open || schema_namespaces().count(uri))
            attrs.emplace_back(uri, ToUtf8(a->name().local), value_form(ToUtf8(a->value())));
    }
    std::sort(attrs.begin(), attrs.end());
    for (const auto& [u, l, v] : attrs)
        out += " {" + u + "}" + l + "=\"" + v + "\"";
    // Text is dumped for leaves alone, so white space between child elements makes no difference.
    // Booleans get the attribute form; other text is kept as it stands.
    if (n->child_count() == 0 && !n->text().empty()) {
        std::string text = ToUtf8(n->text());
        out += " text=\"" + (text == "true" ? "1" : text == "false" ? "0" : text) + "\"";
    }
    out += "\n";
    bool inner_open = open || holds_open_content(n);
    std::vector<std::string> children;
    for (std::uint32_t i = 0; i < n->child_count(); ++i) {
        const A_node* c = n->child(i);
        // The text box rule comes before the test for open content, so it also holds inside a
        // pict. The reference to children.back() stays good during the call, since the recursion
        // fills a vector of its own.
        if (!filter || (!text_box_markup(n, c) && (inner_open || schema_namespaces().count(ToUtf8(c->namespace_uri()))))) {
            children.emplace_back();
            dump(c, depth + 1, inner_open, filter, children.back());
        }
    }
    // Each child is a string with its whole subtree, so sorting moves subtrees and never tears
    // them apart.
    if (any_order(n))
        std::sort(children.begin(), children.end());
    for (const std::string& c : children)
        out += c;
}

std::string canonical_text(const std::string& xml, bool filter)
{
    // The tree is loaded through the scope, so the text is made before destroy(). An unreadable
    // document gives its error as the text, which then shows up in the comparison of the two
    // dumps.
    IOSCOPE* io = msox::create_ioscope();
    xmlbind::Stream s(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    const A_node* root = xmlbind::sax::load_node_tree(io, nullptr, s);
    std::string out;
    if (root)
        dump(root, 0, false, filter, out);
    else
        out = "unreadable: " + xmlbind::sax::last_error();
    io->destroy();
    return out;
}

// The first difference of two canonical dumps, with a little context.
std::string first_difference(const std::string& want, const std::string& got)
{
    auto lines = [](const std::string& s) {
        std::vector<std::string> v;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    };
    std::vector<std::string> a = lines(want), b = lines(got);
    std::size_t i = 0;
    // If one dump is the beginning of the other, i stops at the shorter one's end and the extra
    // lines appear on one side.
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    std::string out = "differs at line " + std::to_string(i + 1) + "\n--- expected\n";
    // Two lines of lead and two after: with i = 10 the indexes 8 to 12 are printed. Long lines are
    // cut at 300 bytes.
    for (std::size_t k = i > 2 ? i - 2 : 0; k < a.size() && k < i + 3; ++k)
        out += a[k].substr(0, 300) + "\n";
    out += "--- written\n";
    for (std::size_t k = i > 2 ? i - 2 : 0; k < b.size() && k < i + 3; ++k)
        out += b[k].substr(0, 300) + "\n";
    return out;
}

std::string root_namespace(const std::string& xml)
{
    IOSCOPE* io = msox::create_ioscope();
    xmlbind::Stream s(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    const A_node* root = xmlbind::sax::load_node_tree(io, nullptr, s);
    std::string uri = root ? ToUtf8(root->namespace_uri()) : "";
    io->destroy();
    return uri;
}

// The part written from a whole output tree (what the writer gives where it cannot write elements
// as they are made).
std::string whole_tree(IOSCOPE* io, A_CT_base* root)
{
    const qname* n = root->info().name;
    A_node* node = create_node(io, nullptr, n->uri, n->prefix, n->local);
    // The handler chosen by the root's type fills a complete node tree, which is then written in
    // one go. The context is its own, so failures here are not added to the caller's counts.
    A_IO_handler* h = io->create_handler(root->type_id(), nullptr);
    IOCONTEXT ctx;
    h->write(&ctx, root, node);
    h->release();
    xmlbind::Stream out;
    write_tree(io, static_cast<TreeNode*>(node), out);
    return std::string(out.content().begin(), out.content().end());
}

// Reads a part through the handlers and writes it back; the problem, or empty.
std::string read_and_write(const std::string& xml, std::string& written)
{
    IOSCOPE* io = msox::create_ioscope();
    // One context serves reading and writing, so its counts cover both directions.
    IOCONTEXT ctx;
    xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    A_CT_base* root = xmlbind::sax::load_element(io, &ctx, in);
    std::string problem;
    xmlbind::Stream out;
    // The first problem found is the one reported. The counts are looked at last, so a dropped
    // value is caught even when both ways of writing agree.
    if (!root)
        problem = "not read: " + xmlbind::sax::last_error();
    else if (!xmlbind::sax::save_element(io, &ctx, nullptr, root, out))
        problem = "not written: " + xmlbind::sax::last_error();
    else if (whole_tree(io, root) != std::string(out.content().begin(), out.content().end()))
        problem = "the bytes written as made differ from those of the whole tree";
    else if (ctx.failures || ctx.dropped_values) {
        problem = std::to_string(ctx.failures) + " failures, " + std::to_string(ctx.dropped_values) + " dropped values:";
        for (std::size_t i = 0; i < ctx.trace.size() && i < 5; ++i)
            problem += "\n  " + ToUtf8(ctx.trace[i]);
    }
    // Filled even when there is a problem, so that a part written with failures can still be saved
    // and looked at. The bytes are copied out before the scope goes.
    written.assign(out.content().begin(), out.content().end());
    io->destroy();
    return problem;
}

// A namespace listed here and claimed by no earlier test of group_of falls into the props group,
// so a new drawing namespace needs an entry in k_drawing_groups as well.
const std::map<std::string, std::string> k_schema_of = {
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", "sml.xsd"},
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
    {"http://schemas.openxmlformats.org/presentationml/2006/main", "pml.xsd"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", "shared-documentPropertiesExtended.xsd"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", "shared-documentPropertiesCustom.xsd"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/customXml", "shared-customXmlDataProperties.xsd"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/bibliography", "shared-bibliography.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "dml-main.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", "dml-spreadsheetDrawing.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", "dml-chart.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "dml-chartDrawing.xsd"},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", "dml-diagram.xsd"},
    {"urn:schemas-microsoft-com:vml", "vml-main.xsd"},
    {"urn:schemas-microsoft-com:office:office", "vml-officeDrawing.xsd"},
};

// The namespaces of the groups beyond the document, workbook and presentation vocabularies.
const std::map<std::string, std::string> k_drawing_groups = {
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "dml"},
    {"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing", "dml"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", "chart"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "chart"},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", "diagram"},
    {"http://schemas.microsoft.com/office/drawing/2008/diagram", "diagram"},
    {"urn:schemas-microsoft-com:vml", "vml"},
    {"urn:schemas-microsoft-com:office:office", "vml"},
};

// The parts of a package's part to read through the handlers: the part itself, or, for a VML
// drawing (whose document element "xml" belongs to no namespace), each of its top-level elements
// as a document of its own, with the namespaces it uses declared on it.
std::vector<std::string> units_of(const std::string& xml)
{
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                  XML_PARSE_NONET);
    std::vector<std::string> units;
    if (!doc)
        return units;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (root && !root->ns && xmlStrEqual(root->name, BAD_CAST "xml")) {
        for (xmlNodePtr c = root->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE)
                continue;
            xmlDocPtr one = xmlNewDoc(BAD_CAST "1.0");
            xmlNodePtr copy = xmlDocCopyNode(c, one, 1);
            xmlDocSetRootElement(one, copy);
            // The copy goes into a document of its own. Its prefixes were declared on the xml
            // element left behind, so the declarations it needs are put on the copy.
            xmlReconciliateNs(one, copy);
            xmlChar* text = nullptr;
            int size = 0;
            xmlDocDumpMemoryEnc(one, &text, &size, "UTF-8");
            units.emplace_back(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
            xmlFree(text);
            xmlFreeDoc(one);
        }
    } else {
        // An ordinary part is passed on as the very text it came in, and round_trip_group relies
        // on that to tell it from a split one.
        units.push_back(xml);
    }
    xmlFreeDoc(doc);
    return units;
}

} // namespace

Corpus Corpus::load()
{
    Corpus c;
    const char* env = std::getenv("QV_PRODUCER_DIR");
    c.dir = env ? env : QV_PRODUCER_DIR;
    std::istringstream manifest(oxparts_test::read_file((c.dir / "manifest.txt").string()));
    // Names in the manifest without a file are left out, so an absent producer shortens the list;
    // an empty list makes the tests skip.
    for (std::string name; std::getline(manifest, name);)
        if (!name.empty() && fs::exists(c.dir / name))
            c.packages.push_back(name);
    return c;
}

std::string group_of(const std::string& uri)
{
    if (uri == "http://schemas.openxmlformats.org/wordprocessingml/2006/main")
        return "wml";
    if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main")
        return "sml";
    if (uri == "http://schemas.openxmlformats.org/presentationml/2006/main")
        return "pml";
    if (k_drawing_groups.count(uri))
        return k_drawing_groups.at(uri);
    if (k_schema_of.count(uri))
        return "props";
    return {};
}

std::string expected_canonical(const std::string& xml)
{
    return canonical_text(xml, true);
}

std::string written_canonical(const std::string& xml)
{
    // No filter: foreign markup that got into the written text has to show as a difference.
    return canonical_text(xml, false);
}

namespace {

// The two dumps hold the same lines, in another order.
bool same_lines(const std::string& a, const std::string& b)
{
    auto sorted = [](const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        std::sort(v.begin(), v.end());
        return v;
    };
    // A line carries its depth in its indent but not its parent, so an element moved to another
    // parent at the same depth would pass. That is why round_trip_group also asks that the
    // original broke its schema.
    return sorted(a) == sorted(b);
}

} // namespace

bool invalid_as_written(const fs::path& part, const std::string& uri);

std::vector<PartResult> round_trip_group(const Corpus& corpus, const std::string& group)
{
    // Holds one result for each unit of the group, good or bad; an empty problem means it passed.
    // Each unit leaves two files in the group's folder, the input as original-... and the output
    // under the plain name, and validate reads both later.
    std::vector<PartResult> results;
    fs::path out_dir = corpus.dir / "out" / group;
    fs::create_directories(out_dir);
    for (const std::string& name : corpus.packages) {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(qvwin::FromUtf8((corpus.dir / name).string()));
        if (!pkg || !pkg->is_open()) {
            PartResult r;
            r.package = name;
            r.problem = "package not opened: " + (pkg ? pkg->error() : std::string());
            results.push_back(std::move(r));
            continue;
        }
        for (pkgzip::Part* part : pkg->parts()) {
            std::string type = ToUtf8(part->content_type().str());
            // The search also matches the type of VML drawings, which holds openxmlformats but
            // ends without +xml. Binary parts that match by the same letters drop out in units_of,
            // which gives no units for text it cannot parse.
            if (type.find("xml") == std::string::npos)
                continue;
            xmlbind::stream_ptr stream = part->stream();
            if (!stream)
                continue;
            std::string whole(stream->content().begin(), stream->content().end());
            std::vector<std::string> units = units_of(whole);
            for (std::size_t u = 0; u < units.size(); ++u) {
            const std::string& xml = units[u];
            PartResult r;
            r.package = name;
            r.part = ToUtf8(part->name().full_no_lead_slash());
            // A part split by units_of gets a number: the second shape of a drawing ends in #2. A
            // single shape taken out of its drawing gets #1, since its text differs from the
            // whole.
            if (units.size() > 1 || xml != whole)
                r.part += "#" + std::to_string(u + 1);
            r.root_uri = root_namespace(xml);
            if (group_of(r.root_uri) != group)
                continue;
            // Makes a flat file name: lo.docx with word/document.xml gives
            // lo.docx_word_document.xml.
            std::string flat = name + "_" + r.part;
            std::replace(flat.begin(), flat.end(), '/', '_');
            std::replace(flat.begin(), flat.end(), '#', '-');
            r.original = out_dir / ("original-" + flat);
            std::ofstream(r.original, std::ios::binary) << xml;
            r.problem = read_and_write(xml, r.written);
            if (r.problem.empty()) {
                // The xmllint run comes last in the test below, started when the dumps differ but
                // hold the same lines.
                std::string want = expected_canonical(xml), got = written_canonical(r.written);
                // Elements the producer wrote out of the schema's order (openpyxl's ofPieType after
                // the series) come back in schema order: the same lines, placed apart.
                if (want != got && !(same_lines(want, got) && invalid_as_written(r.original, r.root_uri)))
                    r.problem = first_difference(want, got);
            }
            if (r.problem.empty()) {
                std::string again;
                // The second pass reads our own output, where nothing is left to normalise, so the
                // bytes themselves have to match.
                r.problem = read_and_write(r.written, again);
                if (r.problem.empty() && again != r.written)
                    r.problem = "written differently the second time";
            }
            r.saved = out_dir / flat;
            std::ofstream(r.saved, std::ios::binary) << r.written;
            results.push_back(std::move(r));
            }
        }
    }
    return results;
}

namespace {

// xmllint's messages on each file against one schema, without the file name and line number.
std::map<std::string, std::set<std::string>> schema_messages(const fs::path& driver, const std::vector<fs::path>& files)
{
    std::map<std::string, std::set<std::string>> messages;
    // One run takes all files against one schema, and each line is given back to its file by the
    // path it starts with.
    std::string cmd = "/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "'";
    for (const fs::path& f : files)
        cmd += " '" + f.string() + "'";
    std::istringstream lines(run(cmd));
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" validates") != std::string::npos || line.find(" fails to validate") != std::string::npos)
            continue;
        for (const fs::path& f : files) {
            const std::string path = f.string();
            if (line.rfind(path + ":", 0) != 0)
                continue;
            std::string rest = line.substr(path.size() + 1);
            auto colon = rest.find(':'); // the line number
            // What follows the path, such as "12: element c: ...", becomes " element c: ...". The
            // line number goes because the same message can sit on different lines in the original
            // and the written file.
            messages[path].insert(colon == std::string::npos ? rest : rest.substr(colon + 1));
            break;
        }
    }
    return messages;
}

} // namespace

namespace {

fs::path schema_driver(const fs::path& dir, const std::string& uri)
{
    const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    // at() throws on a namespace without a schema, so the URI has to be a key of k_schema_of.
    const std::string& schema = k_schema_of.at(uri);
    // A driver schema brings in xml.xsd, which the namespace schemas use without importing.
    fs::path driver = dir / ("driver-" + schema);
    std::ofstream(driver) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
                          << "<xs:import namespace='" << k_xml_ns << "' schemaLocation='" << (data / "xml.xsd").string() << "'/>\n"
                          << "<xs:import namespace='" << uri << "' schemaLocation='" << (data / schema).string() << "'/>\n"
                          << "</xs:schema>\n";
    return driver;
}

} // namespace

// Whether the part, as its producer wrote it, breaks its namespace's schema.
bool invalid_as_written(const fs::path& part, const std::string& uri)
{
    // Without a means to check, the answer is no, and a difference of order is then reported as a
    // problem.
    if (!fs::exists("/usr/bin/xmllint") || !k_schema_of.count(uri))
        return false;
    return !schema_messages(schema_driver(part.parent_path(), uri), {part})[part.string()].empty();
}

std::map<std::string, std::string> validate(const std::vector<PartResult>& results)
{
    std::map<std::string, std::string> failures;
    if (!fs::exists("/usr/bin/xmllint"))
        return failures;
    // xmllint takes one driver schema a run, so parts are gathered by root namespace. Results
    // without written text have nothing to check.
    std::map<std::string, std::vector<const PartResult*>> by_namespace;
    for (const PartResult& r : results)
        if (!r.written.empty())
            by_namespace[r.root_uri].push_back(&r);
    for (const auto& [uri, parts] : by_namespace) {
        fs::path driver = schema_driver(parts.front()->saved.parent_path(), uri);
        std::vector<fs::path> written, originals;
        for (const PartResult* r : parts) {
            written.push_back(r->saved);
            originals.push_back(r->original);
        }
        // Both sides are compared as sets of text: a message the original already draws is
        // forgiven however often it comes back.
        auto ours = schema_messages(driver, written), theirs = schema_messages(driver, originals);
        // What the producer wrote invalid (Word's w:zoom without percent, xml:space on a string
        // element) comes back as it was; only what the handlers made invalid counts.
        for (const PartResult* r : parts)
            for (const std::string& m : ours[r->saved.string()])
                if (!theirs[r->original.string()].count(m))
                    failures[r->package + ":" + r->part] += m + "\n";
    }
    return failures;
}

// Returns the number of parts rewritten, or -1 with error filled. The work is done on a copy, so
// from stays as it was.
int rewrite_package(const fs::path& from, const fs::path& to, std::string& error)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = ec.message();
        return -1;
    }
    pkgzip::PackagePtr pkg = pkgzip::zip_package(qvwin::FromUtf8(to.string()));
    if (!pkg || !pkg->is_open()) {
        error = pkg ? pkg->error() : "no package";
        return -1;
    }
    int count = 0;
    for (pkgzip::Part* part : pkg->parts()) {
        if (ToUtf8(part->content_type().str()).find("xml") == std::string::npos)
            continue;
        xmlbind::stream_ptr stream = part->stream();
        if (!stream)
            continue;
        std::string xml(stream->content().begin(), stream->content().end());
        if (group_of(root_namespace(xml)).empty())
            continue;
        std::string written;
        std::string problem = read_and_write(xml, written);
        if (!problem.empty()) {
            error = ToUtf8(part->name().str()) + ": " + problem;
            return -1;
        }
        stream->take();
        stream->write(written);
        ++count;
    }
    if (!(pkg->commit() & 1)) {
        error = "commit failed: " + std::to_string(pkg->status());
        return -1;
    }
    return count;
}

// Standard error is merged because xmllint writes its messages there. status receives what pclose
// returns, which is a wait status and not the bare exit code: an exit with 1 arrives as 256 on
// Linux. It is left untouched when the command cannot be started, and the output is then empty.
std::string run(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p))
        out.append(buffer.data(), n);
    int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

} // namespace oxparts_producers
