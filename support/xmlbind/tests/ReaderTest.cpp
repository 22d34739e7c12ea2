// The reader: what it refuses, the limits it enforces, markup compatibility, and the trees it builds.
#include "support/xmlbind/Limits.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/StrictNames.h"
#include "support/xmlbind/tests/TestScopes.h"

#include "platform/win/Utf.h"

#include <atomic>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace xmlbind::impl;

struct Parsed {
    xmlbind_test::TestIoScope* io = new xmlbind_test::TestIoScope();
    A_node* root = nullptr;
    std::string error;
    ~Parsed() { io->destroy(); }
};

std::unique_ptr<Parsed> parse(const std::string& xml, bool vml = false)
{
    auto p = std::make_unique<Parsed>();
    xmlbind::Stream s(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    p->root = vml ? xmlbind::sax::vml_load_node_tree(p->io, nullptr, s) : xmlbind::sax::load_node_tree(p->io, nullptr, s);
    p->error = xmlbind::sax::last_error();
    return p;
}

// An indented dump of names, attributes and text, for comparing trees.
std::string dump(const A_node* n, int depth = 0)
{
    std::string out(depth * 2, ' ');
    out += qvwin::ToUtf8(n->local_name());
    for (std::uint32_t i = 0; i < n->attributes().count(); ++i) {
        const A_attribute* a = n->attributes().item(i);
        out += " " + qvwin::ToUtf8(a->name().local) + "=" + qvwin::ToUtf8(a->value());
    }
    std::u16string text = n->text();
    if (!text.empty())
        out += " '" + qvwin::ToUtf8(text) + "'";
    out += "\n";
    for (std::uint32_t i = 0; i < n->child_count(); ++i)
        out += dump(n->child(i), depth + 1);
    return out;
}

struct Refused {
    const char* name;
    std::string xml;
    const char* reason; // part of the error text
};

TEST(Reader, RefusesHostileAndMalformedInput)
{
    const Refused cases[] = {
        {"doctype", "<!DOCTYPE a><a/>", "document type"},
        // The reason says what the declaration held: the way to an expansion or to another file.
        {"internal entity", "<!DOCTYPE a [<!ENTITY x \"yyyy\">]><a>&x;</a>", "document type declaration is not allowed: it declares entities"},
        {"external entity", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", "document type declaration is not allowed: it declares an external entity"},
        {"undefined entity", "<a>&x;</a>", "entity"},
        {"not well-formed", "<a><b></a>", "malformed"},
        {"two roots", "<a/><b/>", "malformed"},
        {"empty", "", "malformed"},
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "encoding"},
        {"must understand", "<a xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                            "xmlns:x=\"urn:unknown\" mc:MustUnderstand=\"x\"/>", "must be understood"},
    };
    for (const Refused& c : cases) {
        auto p = parse(c.xml);
        EXPECT_EQ(p->root, nullptr) << c.name;
        EXPECT_NE(p->error.find(c.reason), std::string::npos) << c.name << ": " << p->error;
    }
}

TEST(Reader, EnforcesLimits)
{
    xmlbind::parse_limits saved = xmlbind::default_parse_limits();
    auto& limits = xmlbind::default_parse_limits();
    limits.max_depth = 8;
    limits.max_nodes = 20;
    limits.max_attributes = 3;
    limits.max_attribute_length = 10;
    limits.max_text_length = 10;
    std::string deep;
    for (int i = 0; i < 9; ++i)
        deep += "<a>";
    for (int i = 0; i < 9; ++i)
        deep += "</a>";
    std::string many = "<r>" + std::string(21 * 4, ' ') + "</r>";
    many = "<r>";
    for (int i = 0; i < 21; ++i)
        many += "<c/>";
    many += "</r>";
    const Refused cases[] = {
        {"depth", deep, "nest deeper"},
        {"nodes", many, "elements"},
        {"attributes", "<a b='1' c='2' d='3' e='4'/>", "attributes"},
        {"attribute length", "<a b='12345678901'/>", "attribute value longer"},
        {"attribute length, refused unread", "<a b='" + std::string(31, 'x') + "'/>", "attribute value longer"},
        {"attribute length in units", "<a b='\xe4\xb8\xad" + std::string(10, 'x') + "'/>", "attribute value longer"},
        {"text", "<a>12345678901</a>", "text longer"},
        {"text in pieces", "<a>123456<![CDATA[78901]]></a>", "text longer"},
    };
    for (const Refused& c : cases) {
        auto p = parse(c.xml);
        EXPECT_EQ(p->root, nullptr) << c.name;
        EXPECT_NE(p->error.find(c.reason), std::string::npos) << c.name << ": " << p->error;
    }
    EXPECT_NE(parse("<a b='1234567890'>1234567890</a>")->root, nullptr);
    // Ten units in thirty bytes, and in twenty (two pairs of surrogates among them), are within.
    std::string wide;
    for (int i = 0; i < 10; ++i)
        wide += "\xe4\xb8\xad";
    auto within = parse("<a b='" + wide + "' c='\xf0\x9f\x98\x80\xf0\x9f\x98\x80xxxxxx'/>");
    ASSERT_NE(within->root, nullptr) << within->error;
    EXPECT_EQ(within->root->attributes().item(0)->value(), std::u16string(10, u'\u4e2d'));
    EXPECT_EQ(within->root->attributes().item(1)->value(), u"\U0001F600\U0001F600xxxxxx");
    limits = saved;
}

TEST(Reader, BuildsTreeWithNamesTextAndSpace)
{
    auto p = parse("<?xml version='1.0'?>\n<w:doc xmlns:w='urn:w' xmlns:r='urn:r'>\n  <w:p r:id='rId1' a='x&amp;y'>"
                   "<w:t xml:space='preserve'> two  words </w:t><w:t>x</w:t></w:p>\n</w:doc>");
    ASSERT_NE(p->root, nullptr) << p->error;
    EXPECT_TRUE(p->root->is_named(u"urn:w", u"doc"));
    EXPECT_EQ(dump(p->root), "doc\n  p id=rId1 a=x&y\n    t space=preserve ' two  words '\n    t 'x'\n");
    A_node* para = p->root->child(0);
    EXPECT_TRUE(para->attributes().item(0)->is_named(u"urn:r", u"id"));
    EXPECT_FALSE(para->attributes().item(0)->is_named(u"", u"id"));
    EXPECT_EQ(para->child(0)->space(), u"preserve");
    EXPECT_EQ(para->child(1)->space(), u"");
    EXPECT_EQ(p->root->child(1), nullptr);
}

TEST(Reader, ReadsUtf16)
{
    std::u16string text = u"\uFEFF<a b='\u00e9'>\u4e2d</a>";
    std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    auto p = parse(bytes);
    ASSERT_NE(p->root, nullptr) << p->error;
    EXPECT_EQ(p->root->text(), u"\u4e2d");
    EXPECT_EQ(p->root->attributes().item(0)->value(), u"\u00e9");
}

// Names and texts as written however often they repeat: a hundred and fifty local names, each
// under two namespaces (by prefix, or the default one declared again), one right after the other
// and again far apart (a name must never be taken for one read before it), and values and texts
// whose ASCII start runs into other characters.
TEST(Reader, KeepsEachNameAndTextAsWritten)
{
    std::string xml = "<r xmlns='urn:one' xmlns:t='urn:two'>";
    std::string expect = "r\n";
    for (int i = 0; i < 600; ++i) {
        const std::string local = "e" + std::to_string((i / 2) % 150);
        const bool two = (i % 2 == 1) != (i % 7 == 0);
        const std::string value = i % 3 == 0 ? "ab\xc3\xa9" "cd" + std::to_string(i) : "v" + std::to_string(i);
        const std::string text = i % 5 == 0 ? "x\xe4\xb8\xadyz\xf0\x9f\x98\x80" : "t" + std::to_string(i);
        // The second namespace by prefix or as the default one (the same prefix, another URI).
        const std::string prefix = two && i % 3 == 1 ? "t:" : "";
        const std::string declared = two && prefix.empty() ? " xmlns='urn:two'" : "";
        xml += "<" + prefix + local + declared + " a" + std::to_string(i % 4) + "='" + value + "'>" + text + "</" +
               prefix + local + ">";
        expect += "  " + local + " a" + std::to_string(i % 4) + "=" + value + " '" + text + "'\n";
    }
    xml += "</r>";
    auto p = parse(xml);
    ASSERT_NE(p->root, nullptr) << p->error;
    EXPECT_EQ(dump(p->root), expect);
    for (int i = 0; i < 600; ++i) {
        const bool two = (i % 2 == 1) != (i % 7 == 0);
        const std::u16string local = u"e" + qvwin::FromUtf8(std::to_string((i / 2) % 150));
        EXPECT_TRUE(p->root->child(std::uint32_t(i))->is_named(two ? u"urn:two" : u"urn:one", local)) << i;
    }
}

// Choice/Fallback selection, ignorable markup and unwrapping: the understood set is the scope's.
TEST(Reader, AppliesMarkupCompatibility)
{
    const char* mc = "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' "
                     "xmlns:k='urn:known' xmlns:u='urn:unknown' xmlns:v='urn:other'";
    struct Case {
        const char* name;
        std::string body;
        const char* tree;
    };
    const Case cases[] = {
        {"fallback taken when the choice needs an unknown namespace",
         "<mc:AlternateContent><mc:Choice Requires='u'><u:new/></mc:Choice>"
         "<mc:Fallback><k:old/></mc:Fallback></mc:AlternateContent>",
         "r\n  old\n"},
        {"first understood choice wins",
         "<mc:AlternateContent><mc:Choice Requires='u'><u:a/></mc:Choice><mc:Choice Requires='k'><k:b/></mc:Choice>"
         "<mc:Choice Requires='k'><k:c/></mc:Choice><mc:Fallback><k:d/></mc:Fallback></mc:AlternateContent>",
         "r\n  b\n"},
        {"no branch taken",
         "<k:x/><mc:AlternateContent><mc:Choice Requires='u'><u:a/></mc:Choice></mc:AlternateContent><k:y/>",
         "r\n  x\n  y\n"},
        {"ignorable elements and attributes dropped",
         "<k:x u:at='1' k:keep='2' mc:Ignorable='u'><u:gone><k:inside/></u:gone><k:y/></k:x>",
         "r\n  x keep=2\n    y\n"},
        {"process content unwraps",
         "<k:x mc:Ignorable='u' mc:ProcessContent='u:wrap'><u:wrap><k:inside/></u:wrap></k:x>",
         "r\n  x\n    inside\n"},
        {"unknown but not ignorable kept", "<v:other/>", "r\n  other\n"},
    };
    for (const Case& c : cases) {
        auto p = parse(std::string("<k:r ") + mc + ">" + c.body + "</k:r>");
        ASSERT_NE(p->root, nullptr) << c.name << ": " << p->error;
        EXPECT_EQ(dump(p->root), c.tree) << c.name;
    }
}

// An element's attribute values share one piece of memory with the element: each keeps its own
// units whatever the widths of the others, values left out by markup compatibility take none, and
// a value too long for the limit is refused whatever comes before it. The text of a node reads
// the same as a view and as a copy.
TEST(Reader, KeepsEachAttributeValueAndTextApart)
{
    xmlbind::parse_limits saved = xmlbind::default_parse_limits();
    xmlbind::default_parse_limits().max_attribute_length = 12;
    const std::string ns = "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' xmlns:u='urn:unknown'";
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::u16string> values; // of the document element; the text after them
        std::u16string text;
        const char* refused; // part of the error text, or null
    };
    const Case cases[] = {
        {"widths side by side",
         "<r " + ns + " a='' b='x' c='\xc3\xa9\xc3\xa9' d='\xe4\xb8\xadz' e='\xf0\x9f\x98\x80' f='abcdefghijkl'>t</r>",
         {u"", u"x", u"\u00e9\u00e9", u"\u4e2dz", u"\U0001F600", u"abcdefghijkl"}, u"t", nullptr},
        {"left-out values between kept ones",
         "<r " + ns + " a='1' mc:Ignorable='u' u:gone='" + std::string(39, 'g') + "' b='2\xc3\xa9'/>", {u"1", u"2\u00e9"},
         u"", nullptr},
        {"text in pieces", "<r a='v'>one<![CDATA[ two]]> three</r>", {u"v"}, u"one two three", nullptr},
        {"too long after a short one", "<r a='1' b='" + std::string(13, 'x') + "'/>", {}, u"", "attribute value longer"},
        {"too long, refused unread, after a wide one", "<r a='\xf0\x9f\x98\x80' b='" + std::string(40, 'x') + "'/>",
         {}, u"", "attribute value longer"},
    };
    for (const Case& c : cases) {
        auto p = parse(c.xml);
        if (c.refused) {
            EXPECT_EQ(p->root, nullptr) << c.name;
            EXPECT_NE(p->error.find(c.refused), std::string::npos) << c.name << ": " << p->error;
            continue;
        }
        ASSERT_NE(p->root, nullptr) << c.name << ": " << p->error;
        const A_attributes& attrs = p->root->attributes();
        ASSERT_EQ(attrs.count(), c.values.size()) << c.name;
        for (std::uint32_t i = 0; i < attrs.count(); ++i)
            EXPECT_EQ(attrs.item(i)->value(), c.values[i]) << c.name << " " << i;
        EXPECT_EQ(p->root->text(), c.text) << c.name;
        EXPECT_EQ(p->root->text_view(), c.text) << c.name;
    }
    xmlbind::default_parse_limits() = saved;
}

// An element without child elements holds its text as written, whatever pieces the parser
// hands it in; an element with children keeps only text that is more than layout.
TEST(Reader, ALeafKeepsItsTextAsWritten)
{
    const std::string mc = "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006'";
    const std::string longText(200000, 'n'); // past a slice of the parser's input
    struct Case {
        const char* name;
        std::string xml;
        std::string dump;
    };
    const Case cases[] = {
        {"text", "<r><v>21.25</v></r>", "r\n  v '21.25'\n"},
        {"empty", "<r><v></v><v/></r>", "r\n  v\n  v\n"},
        {"only blanks", "<r><v> \n </v></r>", "r\n  v ' \n '\n"},
        {"pieces", "<r><v>a&amp;b<![CDATA[<c>]]>&#x4e2d;</v></r>", "r\n  v 'a&b<c>\xe4\xb8\xad'\n"},
        {"through a choice", "<r " + mc + "><v><mc:AlternateContent><mc:Choice Requires=''>x</mc:Choice>"
                             "<mc:Fallback>y</mc:Fallback></mc:AlternateContent></v></r>", "r\n  v 'x'\n"},
        {"through a fallback", "<r " + mc + "><v><mc:AlternateContent><mc:Fallback>y</mc:Fallback></mc:AlternateContent>"
                               "</v></r>", "r\n  v 'y'\n"},
        {"blanks between children", "<r>\n  <v>1</v>\n  <v>2</v>\n</r>", "r\n  v '1'\n  v '2'\n"},
        {"long", "<r><v>" + longText + "</v></r>", "r\n  v '" + longText + "'\n"},
    };
    for (const Case& c : cases) {
        auto p = parse(c.xml);
        ASSERT_NE(p->root, nullptr) << c.name << ": " << p->error;
        EXPECT_EQ(dump(p->root), c.dump) << c.name;
    }
}

TEST(Reader, RefusesVmlThatIsNotWellFormed)
{
    const std::string vml = "<xml xmlns:v='urn:schemas-microsoft-com:vml'><v:shape id='a'><br></v:shape></xml>";
    EXPECT_EQ(parse(vml, true)->root, nullptr);
    EXPECT_NE(parse("<xml xmlns:v='urn:schemas-microsoft-com:vml'><v:shape id='a'/></xml>", true)->root, nullptr);
}

// One element's children read a batch at a time: each batch in a scope of its own, freed before
// the next is made, the element itself left without them, what precedes it handed over first.
struct Batched {
    xmlbind_test::TestIoScope* io = new xmlbind_test::TestIoScope();
    int live = 0;       // batch scopes alive
    int most_live = 0;  // the most alive at once
    std::string head;
    std::vector<std::string> batches;
    std::string root;
    bool loaded = false;
    std::string error;               // last_error() after the load
    std::vector<std::string> calls;  // begin and take, in order
    bool elsewhere = false;          // begin or take ran on another thread than the load's
    bool scopes_elsewhere = false;   // a batch scope was made on another thread
    std::atomic<bool> plain_elsewhere{false}; // a batch was judged plain on another thread
    int plain = 0;                   // batches taken as their nodes
    std::atomic<int> judged{0};      // batches judged plain or not
    std::mutex flat_mutex;
    std::deque<std::string> flat_dumps; // flat batches judged plain, waiting to be taken
    int flat_taken = 0;                 // batches taken as their flat records
    ~Batched() { io->destroy(); }
};

// A part handed over `slice` bytes at a time, as a package inflates it; with `fail_at`, the
// source fails once that many bytes are handed over.
class SlicedSource final : public xmlbind::Source {
public:
    SlicedSource(std::string text, std::size_t slice, std::size_t fail_at = std::string::npos)
        : text_(std::move(text)), slice_(slice), fail_at_(fail_at)
    {
    }
    std::span<const std::uint8_t> next() override
    {
        ++calls;
        if (at_ >= fail_at_) {
            why_ = "the source broke";
            return {};
        }
        const std::size_t n = std::min({slice_, text_.size() - at_, fail_at_ - at_});
        largest = std::max(largest, n);
        const auto* p = reinterpret_cast<const std::uint8_t*>(text_.data()) + at_;
        at_ += n;
        return {p, n};
    }
    int calls = 0;
    std::size_t largest = 0; // the largest slice handed over
    std::size_t read() const { return at_; }

private:
    std::string text_;
    std::size_t slice_, fail_at_, at_ = 0;
};

struct BatchRun {
    std::uint32_t size = 1;
    std::uint32_t first = 0;   // children the first batch, doubling up to size
    std::uint32_t ahead = 0;   // batches read ahead on a thread of their own
    int throw_at = -1;         // the batch whose take throws
    int refuse_at = -1;        // the batch whose take answers false
    bool refuse_begin = false;
    bool no_type = false;      // the batches' type is one no scope makes: their reading fails
    bool plain = false;        // every other batch is taken as its nodes
    // Children kept as flat records: 1, each such batch made into its nodes and read into
    // objects; 2, each taken as its records (dumped as its nodes would be).
    int flat = 0;
    xmlbind::Source* source = nullptr;
    std::u16string children; // the children's name, for batches parsed side by side
};

// A flat batch dumped as dump() shows the batch's nodes.
std::string dump(const xmlbind::sax::flat_batch& batch)
{
    auto attributes = [&](std::uint32_t first, std::uint32_t n) {
        std::string out;
        for (std::uint32_t i = first; i < first + n; ++i)
            out += " " + qvwin::ToUtf8(batch.attributes[i].name->local) + "=" + qvwin::ToUtf8(batch.attributes[i].value);
        return out;
    };
    const auto& list = batch.element->attributes();
    std::string out = qvwin::ToUtf8(batch.element->local_name());
    for (std::uint32_t i = 0; i < list.count(); ++i)
        out += " " + qvwin::ToUtf8(list.item(i)->name().local) + "=" + qvwin::ToUtf8(list.item(i)->value());
    out += "\n";
    for (const xmlbind::sax::flat_element& e : batch.elements) {
        out += std::string((e.depth + 1) * 2, ' ') + qvwin::ToUtf8(e.name->local) + attributes(e.first_attribute, e.attributes);
        if (!e.text.empty())
            out += " '" + qvwin::ToUtf8(e.text) + "'";
        out += "\n";
    }
    return out;
}

void load_in_batches(Batched& batched, const std::string& xml, const BatchRun& run)
{
    Batched* b = &batched;
    const std::thread::id caller = std::this_thread::get_id();
    xmlbind::sax::batches in;
    in.local = u"list";
    in.type_id = run.no_type ? 0xFFFFFFF0u : generic_element_id;
    in.size = run.size;
    in.first = run.first;
    in.ahead = run.ahead;
    in.children = run.children;
    in.begin = [&](A_CT_base* head) {
        b->elsewhere = b->elsewhere || std::this_thread::get_id() != caller;
        b->calls.push_back("begin");
        b->head += dump(static_cast<C_generic_element*>(head)->source());
        return !run.refuse_begin;
    };
    in.scope = [&]() -> IOSCOPE* {
        b->scopes_elsewhere = b->scopes_elsewhere || std::this_thread::get_id() != caller;
        auto* scope = new xmlbind_test::TestIoScope();
        scope->live = &b->live;
        b->most_live = std::max(b->most_live, ++b->live);
        return scope;
    };
    in.take = [&](A_CT_base* batch) {
        b->elsewhere = b->elsewhere || std::this_thread::get_id() != caller;
        b->calls.push_back("take");
        if (int(b->batches.size()) == run.throw_at)
            throw std::runtime_error("refused");
        b->batches.push_back(dump(static_cast<C_generic_element*>(batch)->source()));
        return int(b->batches.size()) - 1 != run.refuse_at;
    };
    if (run.flat) {
        in.plain = [](const A_node*) { return false; };
        in.plain_flat = [b, &run](const xmlbind::sax::flat_batch& batch) {
            if (run.flat != 2)
                return false;
            const std::lock_guard lock(b->flat_mutex);
            b->flat_dumps.push_back(dump(batch));
            return true;
        };
        in.take_plain = [&](const A_node* batch) {
            b->calls.push_back("take");
            if (batch)
                return false; // no batch of nodes is judged plain
            {
                const std::lock_guard lock(b->flat_mutex);
                if (b->flat_dumps.empty())
                    return false;
                b->batches.push_back(b->flat_dumps.front());
                b->flat_dumps.pop_front();
            }
            ++b->flat_taken;
            return int(b->batches.size()) - 1 != run.refuse_at;
        };
    } else if (run.plain) {
        in.plain = [b, caller](const A_node*) {
            if (std::this_thread::get_id() != caller)
                b->plain_elsewhere = true;
            return b->judged++ % 2 == 0;
        };
        in.take_plain = [&](const A_node* batch) {
            b->elsewhere = b->elsewhere || std::this_thread::get_id() != caller;
            b->calls.push_back("take");
            if (int(b->batches.size()) == run.throw_at)
                throw std::runtime_error("refused");
            b->batches.push_back(dump(batch));
            ++b->plain;
            return int(b->batches.size()) - 1 != run.refuse_at;
        };
    }
    A_CT_base* root = b->io->ct_scope()->create_object(generic_element_id);
    xmlbind::Stream s(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    b->loaded = run.source ? xmlbind::sax::load_element_here(b->io, nullptr, *run.source, root, in)
                           : xmlbind::sax::load_element_here(b->io, nullptr, s, root, in);
    b->error = xmlbind::sax::last_error();
    if (b->loaded)
        b->root = dump(static_cast<C_generic_element*>(root)->source());
}

std::unique_ptr<Batched> load_in_batches(const std::string& xml, const BatchRun& run)
{
    auto b = std::make_unique<Batched>();
    load_in_batches(*b, xml, run);
    return b;
}

std::unique_ptr<Batched> load_in_batches(const std::string& xml, std::uint32_t size, int throw_at = -1,
                                         xmlbind::Source* source = nullptr)
{
    BatchRun run;
    run.size = size;
    run.throw_at = throw_at;
    run.source = source;
    return load_in_batches(xml, run);
}

std::string items(int from, int to)
{
    std::string xml;
    for (int i = from; i < to; ++i)
        xml += "<item n='" + std::to_string(i) + "'><sub>t" + std::to_string(i) + "</sub></item>";
    return xml;
}

TEST(Reader, BatchesGrowFromTheFirstSizeToTheirOwn)
{
    const std::string xml = "<root xmlns='urn:known'><list>" + items(0, 30) + "</list></root>";
    auto children = [](const std::string& batch) { return std::count(batch.begin(), batch.end(), '\n') / 2; };
    for (std::uint32_t ahead : {0u, 2u}) {
        BatchRun run;
        run.size = 8;
        run.first = 2;
        run.ahead = ahead;
        auto b = load_in_batches(xml, run);
        ASSERT_TRUE(b->loaded) << xmlbind::sax::last_error();
        std::vector<long> sizes;
        for (const std::string& batch : b->batches)
            sizes.push_back(children(batch));
        EXPECT_EQ(sizes, (std::vector<long>{2, 4, 8, 8, 8})) << "read ahead: " << ahead;
        // A first size past the batch's own is the batch's own.
        run.first = 50;
        EXPECT_EQ(load_in_batches(xml, run)->batches.size(), 4u) << "read ahead: " << ahead;
    }
}

TEST(Reader, ChildrenOfOneElementComeInBatches)
{
    const std::string xml = "<root xmlns='urn:known'><head a='1'/><list kind='k'>" + items(0, 7) + "</list><tail/></root>";
    auto b = load_in_batches(xml, 3);
    ASSERT_TRUE(b->loaded) << xmlbind::sax::last_error();
    EXPECT_EQ(b->head, "root\n  head a=1\n");
    // Three, three and one, each whole (its subtree and the element's attributes with it).
    ASSERT_EQ(b->batches.size(), 3u);
    EXPECT_EQ(b->batches[0], "list kind=k\n  item n=0\n    sub 't0'\n  item n=1\n    sub 't1'\n  item n=2\n    sub 't2'\n");
    EXPECT_EQ(b->batches[2], "list kind=k\n  item n=6\n    sub 't6'\n");
    std::string all;
    for (const std::string& batch : b->batches)
        all += batch.substr(batch.find('\n') + 1);
    auto whole = parse(xml);
    const std::string list = dump(whole->root->child(1));
    EXPECT_EQ(all, list.substr(list.find('\n') + 1));
    // The element stays in the tree without its children; what follows it is read as ever.
    EXPECT_EQ(b->root, "root\n  head a=1\n  list kind=k\n  tail\n");
    EXPECT_EQ(b->most_live, 1);
    EXPECT_EQ(b->live, 0);
    // A batch as large as the whole list, and one of a child each.
    EXPECT_EQ(load_in_batches(xml, 100)->batches.size(), 1u);
    EXPECT_EQ(load_in_batches(xml, 1)->batches.size(), 7u);
}

TEST(Reader, BatchesTakenBeforeAFailureStayTaken)
{
    // XML that breaks after two batches and one more item: those two were taken, then the item
    // that ended before the damage (not the one it cut), the load fails and no batch's scope is
    // left behind.
    for (std::uint32_t ahead : {0u, 2u}) {
        BatchRun run;
        run.size = 2;
        run.ahead = ahead;
        auto broken = load_in_batches("<root xmlns='urn:known'><list>" + items(0, 5) + "<item n='5'><sub></list></root>", run);
        EXPECT_FALSE(broken->loaded);
        ASSERT_EQ(broken->batches.size(), 3u);
        EXPECT_EQ(broken->batches[2], "list\n  item n=4\n    sub 't4'\n");
        EXPECT_EQ(broken->live, 0);
        EXPECT_EQ(xmlbind::sax::last_error().rfind("malformed XML", 0), 0u) << xmlbind::sax::last_error();
    }
    // Broken right after a batch was handed over: nothing more to take.
    auto after = load_in_batches("<root xmlns='urn:known'><list>" + items(0, 4) + "<item></list></root>", 2);
    EXPECT_FALSE(after->loaded);
    EXPECT_EQ(after->batches.size(), 2u);
    EXPECT_EQ(after->live, 0);
    // A document element of an unknown namespace is refused before any batch.
    auto unknown = load_in_batches("<root xmlns='urn:other'><list>" + items(0, 5) + "</list></root>", 2);
    EXPECT_FALSE(unknown->loaded);
    EXPECT_TRUE(unknown->batches.empty());
    EXPECT_EQ(unknown->live, 0);
    // An exception from the taker ends the read and reaches the caller, the scope freed.
    int live = -1;
    EXPECT_THROW(
        {
            auto thrown = load_in_batches("<root xmlns='urn:known'><list>" + items(0, 5) + "</list></root>", 2, 1);
            live = thrown->live;
        },
        std::runtime_error);
    EXPECT_EQ(live, -1);
}

TEST(Reader, BatchesReadFromASourceASliceAtATime)
{
    const std::string xml = "<?xml version='1.0' encoding='UTF-8'?><root xmlns='urn:known'><head a='1'/><list kind='k'>" +
                            items(0, 400) + "</list><tail/></root>";
    auto whole = load_in_batches(xml, 64);
    ASSERT_TRUE(whole->loaded) << xmlbind::sax::last_error();
    // However the bytes are cut (one at a time, a few, more than the part), the same batches.
    for (std::size_t slice : {std::size_t(1), std::size_t(3), std::size_t(1000), std::size_t(1) << 20}) {
        SlicedSource source(xml, slice);
        auto b = load_in_batches(xml, 64, -1, &source);
        ASSERT_TRUE(b->loaded) << slice << ": " << xmlbind::sax::last_error();
        EXPECT_EQ(b->head, whole->head);
        EXPECT_EQ(b->batches, whole->batches) << slice;
        EXPECT_EQ(b->root, whole->root);
        EXPECT_LE(source.largest, slice);
    }
    // A source that breaks halfway (a damaged part) fails the read with its reason; the batches
    // before stay taken and no batch's scope is left.
    SlicedSource broken(xml, 1000, xml.size() / 2);
    auto b = load_in_batches(xml, 64, -1, &broken);
    EXPECT_FALSE(b->loaded);
    EXPECT_EQ(xmlbind::sax::last_error(), "the source broke");
    EXPECT_GE(b->batches.size(), 2u);
    EXPECT_LT(b->batches.size(), whole->batches.size());
    EXPECT_EQ(b->live, 0);
}

TEST(Reader, ASourceIsHeldToTheLimitsAsItIsRead)
{
    const std::string xml = "<root xmlns='urn:known'><list>" + items(0, 200) + "</list></root>";
    xmlbind::parse_limits saved = xmlbind::default_parse_limits();
    // The size is counted as the slices come: the read stops at the first slice past the limit.
    xmlbind::default_parse_limits().max_input_bytes = 2000;
    SlicedSource big(xml, 500);
    auto b = load_in_batches(xml, 10, -1, &big);
    xmlbind::default_parse_limits() = saved;
    EXPECT_FALSE(b->loaded);
    EXPECT_EQ(xmlbind::sax::last_error(), "the part is larger than 2000 bytes");
    EXPECT_EQ(big.calls, 5);
    // The encoding is told from the first bytes however few the first slice holds; an entity
    // declaration is refused with its reason.
    SlicedSource latin("<?xml version='1.0' encoding='ISO-8859-1'?><root xmlns='urn:known'><list/></root>", 2);
    EXPECT_FALSE(load_in_batches("", 10, -1, &latin)->loaded);
    EXPECT_EQ(xmlbind::sax::last_error(), "the encoding iso-8859-1 is not supported (only UTF-8 and UTF-16)");
    SlicedSource bomb("<?xml version='1.0'?><!DOCTYPE root [<!ENTITY a 'aaaa'>]><root xmlns='urn:known'><list>&a;</list></root>", 7);
    EXPECT_FALSE(load_in_batches("", 10, -1, &bomb)->loaded);
    EXPECT_NE(xmlbind::sax::last_error().find("it declares entities, and none is ever expanded"), std::string::npos)
        << xmlbind::sax::last_error();
}

// Items one a line, so that a reason's line number tells where a read stopped.
std::string item_lines(int from, int to)
{
    std::string xml;
    for (int i = from; i < to; ++i)
        xml += "<item n='" + std::to_string(i) + "'><sub>t" + std::to_string(i) + "</sub></item>\n";
    return xml;
}

struct AheadCase {
    const char* name;
    std::string xml;
    std::uint32_t size;
    int refuse_at = -1;        // the batch whose take answers false
    int throw_at = -1;         // the batch whose take throws
    bool refuse_begin = false;
    std::size_t slice = 0;     // read from a source this many bytes at a time (0: from a stream)
    std::size_t fail_at = std::string::npos; // the source breaks there
    std::uint64_t max_bytes = 0; // the part's size limit (0: as it is)
    bool no_type = false;      // the batches cannot be read into objects
};

// The case read with `ahead` batches read ahead; a throw from take is kept as the error.
void run_case(Batched& b, const AheadCase& c, std::uint32_t ahead)
{
    std::optional<SlicedSource> source;
    if (c.slice)
        source.emplace(c.xml, c.slice, c.fail_at);
    BatchRun run;
    run.size = c.size;
    run.ahead = ahead;
    run.refuse_at = c.refuse_at;
    run.throw_at = c.throw_at;
    run.refuse_begin = c.refuse_begin;
    run.no_type = c.no_type;
    run.source = source ? &*source : nullptr;
    const xmlbind::parse_limits saved = xmlbind::default_parse_limits();
    if (c.max_bytes)
        xmlbind::default_parse_limits().max_input_bytes = c.max_bytes;
    try {
        load_in_batches(b, c.xml, run);
    } catch (const std::runtime_error& e) {
        b.error = std::string("threw ") + e.what();
    }
    xmlbind::default_parse_limits() = saved;
}

std::vector<AheadCase> ahead_cases()
{
    const std::string list = "<list kind='k'>\n" + item_lines(0, 300) + "</list>\n";
    const std::string xml = "<?xml version='1.0'?>\n<root xmlns='urn:known'>\n<head a='1'/>\n" + list + "<tail/>\n</root>\n";
    const std::string broken = "<root xmlns='urn:known'>\n<list>\n" + item_lines(0, 100) + "<item>\n" + item_lines(100, 150) +
                               "</list>\n</root>";
    const std::string two = "<root xmlns='urn:known'>\n<list>\n" + item_lines(0, 20) + "</list>\n<mid/>\n<list>\n" +
                            item_lines(20, 40) + "</list>\n</root>";
    return {
        {"batches of 7", xml, 7},
        {"a child a batch", xml, 1},
        {"one batch", xml, 1000},
        {"read 13 bytes at a time", xml, 7, -1, -1, false, 13},
        {"the first refused", xml, 7, 0},
        {"one refused later", xml, 7, 5},
        {"the last refused", xml, 7, 42},
        {"a child a batch, one refused", xml, 1, 17},
        {"take throws at once", xml, 1, -1, 0},
        {"take throws later", xml, 7, -1, 9},
        {"begin refuses", xml, 7, -1, -1, true},
        {"the source breaks halfway", xml, 7, -1, -1, false, 100, xml.size() / 2},
        {"the part passes its limit", xml, 7, -1, -1, false, 100, std::string::npos, xml.size() / 3},
        {"malformed halfway", broken, 7},
        {"two elements of batches", two, 6},
        {"no element of batches", "<root xmlns='urn:known'><head/></root>", 3},
        {"an empty element of batches", "<root xmlns='urn:known'><list/><tail/></root>", 3},
        {"a document element of another kind", "<root xmlns='urn:other'><list>" + items(0, 50) + "</list></root>", 3},
        {"batches that cannot be read into objects", xml, 7, -1, -1, false, 0, std::string::npos, 0, true},
        {"the same, with a second element of batches", two, 6, -1, -1, false, 0, std::string::npos, 0, true},
    };
}

void expect_same(const Batched& got, const Batched& one, const std::string& name)
{
    EXPECT_EQ(got.loaded, one.loaded) << name;
    EXPECT_EQ(got.error, one.error) << name;
    EXPECT_EQ(got.calls, one.calls) << name;
    EXPECT_EQ(got.head, one.head) << name;
    EXPECT_EQ(got.batches, one.batches) << name;
    EXPECT_EQ(got.root, one.root) << name;
    EXPECT_FALSE(got.elsewhere) << name;
    EXPECT_EQ(got.live, 0) << name;
}

// Read ahead on a thread of their own, batches come to begin and take on the calling thread in
// the order, with the contents and the outcome (refusals, throws, broken sources, malformed
// XML, limits) of a read on one thread, and no batch's scope is left.
TEST(Reader, BatchesReadAheadComeAsOnOneThread)
{
    for (const AheadCase& c : ahead_cases()) {
        Batched one;
        run_case(one, c, 0);
        ASSERT_EQ(one.live, 0) << c.name;
        ASSERT_FALSE(one.scopes_elsewhere) << c.name;
        for (std::uint32_t ahead : {1u, 2u, 3u}) {
            const std::string name = std::string(c.name) + ", " + std::to_string(ahead) + " ahead";
            Batched b;
            run_case(b, c, ahead);
            expect_same(b, one, name);
            // The batches were read elsewhere, and no more of them exist at once than are being
            // parsed, waiting to be read into objects, being read, waiting, being taken and being
            // freed.
            EXPECT_TRUE(b.scopes_elsewhere || one.batches.empty()) << name;
            EXPECT_LE(b.most_live, int(2 * ahead + 4)) << name;
        }
    }
    // What the cases check: each outcome occurs.
    const auto cases = ahead_cases();
    auto outcome = [&](const char* name) {
        for (const AheadCase& c : cases)
            if (std::string(c.name) == name) {
                Batched one;
                run_case(one, c, 0);
                return one.error;
            }
        return std::string("no case");
    };
    EXPECT_EQ(outcome("one refused later"), "a batch of elements could not be read (line 46)");
    EXPECT_EQ(outcome("take throws later"), "threw refused");
    EXPECT_EQ(outcome("the source breaks halfway"), "the source broke");
    EXPECT_EQ(outcome("malformed halfway").rfind("malformed XML", 0), 0u) << outcome("malformed halfway");
    EXPECT_EQ(outcome("the part passes its limit").rfind("the part is larger than", 0), 0u);
    EXPECT_EQ(outcome("batches that cannot be read into objects"), "no type for the batches' element");
}

// Batches the caller takes as their nodes come in their place among those read into objects,
// the same nodes, with the same outcome, read ahead or not; they are judged where batches are
// read into objects.
TEST(Reader, BatchesTakenAsTheirNodesComeInTheirPlace)
{
    for (const AheadCase& c : ahead_cases()) {
        if (c.no_type)
            continue;
        Batched one;
        run_case(one, c, 0);
        for (std::uint32_t ahead : {0u, 2u}) {
            const std::string name = std::string(c.name) + ", " + std::to_string(ahead) + " ahead";
            Batched b;
            std::optional<SlicedSource> source;
            if (c.slice)
                source.emplace(c.xml, c.slice, c.fail_at);
            BatchRun run;
            run.size = c.size;
            run.ahead = ahead;
            run.refuse_at = c.refuse_at;
            run.throw_at = c.throw_at;
            run.refuse_begin = c.refuse_begin;
            run.plain = true;
            run.source = source ? &*source : nullptr;
            const xmlbind::parse_limits saved = xmlbind::default_parse_limits();
            if (c.max_bytes)
                xmlbind::default_parse_limits().max_input_bytes = c.max_bytes;
            try {
                load_in_batches(b, c.xml, run);
            } catch (const std::runtime_error& e) {
                b.error = std::string("threw ") + e.what();
            }
            xmlbind::default_parse_limits() = saved;
            expect_same(b, one, name);
            if (one.batches.size() > 2) {
                EXPECT_GT(b.plain, 0) << name;
                EXPECT_LT(b.plain, int(b.batches.size())) << name;
            }
            if (ahead && !one.batches.empty()) {
                EXPECT_TRUE(b.plain_elsewhere) << name;
            }
        }
    }
}

// A thread that cannot be made leaves the read on the calling thread, with the same outcome.
TEST(Reader, BatchesReadAheadWithoutAThreadComeAsOnOneThread)
{
    for (const AheadCase& c : ahead_cases()) {
        Batched one, b;
        run_case(one, c, 0);
        xmlbind::sax::set_thread_failure_for_testing(true);
        run_case(b, c, 2);
        xmlbind::sax::set_thread_failure_for_testing(false);
        expect_same(b, one, c.name);
        EXPECT_FALSE(b.scopes_elsewhere) << c.name;
        EXPECT_EQ(b.most_live, one.most_live) << c.name;
    }
}

// Once take refuses a batch or throws, the reading thread stops within the batches it may hold:
// the rest of a long part is not read.
TEST(Reader, BatchesReadAheadStopSoonAfterARefusal)
{
    const std::string xml = "<root xmlns='urn:known'><list>" + items(0, 5000) + "</list></root>";
    const std::size_t per_batch = items(0, 10).size();
    for (const int refuse_at : {0, 1, 7}) {
        for (const bool throws : {false, true}) {
            for (std::uint32_t ahead : {1u, 2u}) {
                SlicedSource source(xml, 64);
                Batched b;
                BatchRun run;
                run.size = 10;
                run.ahead = ahead;
                (throws ? run.throw_at : run.refuse_at) = refuse_at;
                run.source = &source;
                if (throws) {
                    EXPECT_THROW(load_in_batches(b, xml, run), std::runtime_error);
                } else {
                    load_in_batches(b, xml, run);
                }
                EXPECT_FALSE(b.loaded);
                EXPECT_EQ(b.calls.size(), std::size_t(refuse_at) + 2) << refuse_at;
                EXPECT_EQ(b.live, 0);
                // Taken, waiting, being read into objects, waiting for that, parsed while one
                // waits for room and one more begun.
                EXPECT_LE(source.read(), (std::size_t(refuse_at) + ahead + 6) * per_batch + 64) << refuse_at;
            }
        }
    }
}

} // namespace

// The Strict form's vocabularies are read under their transitional names, attributes too; other
// names stay as written.
// Children kept as flat records come as their nodes would have: in records, in nodes made from
// them, or (a child that cannot be kept so turning up halfway) in nodes made of the batch's
// records so far; and a read that stops inside one stops with the same reason at the same place.
TEST(Reader, FlatBatchesComeAsTheirNodesWould)
{
    struct FlatCase {
        const char* name;
        std::string children;      // between plain items, in the list
        std::string tail = "";     // after the list's last item, before its end (damage)
        std::size_t fail_at = std::string::npos; // the source breaks there
        std::uint32_t max_attribute = 0, max_text = 0; // limits (0: as they are)
        bool flat_only = false;    // every batch is taken as records
    };
    const std::string wide = "<item n='9' m='\xc3\xa9x' e=''><sub a='1'>t</sub><sub/><sub>\xe4\xb8\xad</sub></item>";
    const FlatCase cases[] = {
        {"plain", "", "", std::string::npos, 0, 0, true},
        {"many attributes and wide text", wide, "", std::string::npos, 0, 0, true},
        {"deep", "<item><a><b><c n='1'>t</c><c/></b></a><a/></item>", "", std::string::npos, 0, 0, true},
        {"references and CDATA", "<item n='&lt;&amp;'><sub>&#x4e2d;&gt;<![CDATA[x<y]]></sub></item>", "", std::string::npos, 0, 0, true},
        {"text between the list's children", "\n  " + item_lines(20, 24) + "  ", "", std::string::npos, 0, 0, true},
        {"text between an item's children", "<item n='1'>\n  <sub>t</sub>\n  <sub>u</sub>\n</item>"},
        {"mixed", "<item>a<sub>b</sub>c<sub>d</sub></item>"},
        {"text then a child", "<item><sub>x<deep>y</deep></sub></item>"},
        {"a child then text", "<item><sub><deep>y</deep>x</sub></item>"},
        {"a leaf's text then a child", "<item>x<sub>y</sub></item>"},
        {"namespace declaration", "<item><sub xmlns:p='urn:known'><p:deep>t</p:deep></sub></item>"},
        {"qualified attribute", "<item o:z='1'><sub>t</sub></item>"},
        {"xml:space", "<item><sub xml:space='preserve'> <deep/> </sub><sub> <deep/> </sub></item>"},
        {"another namespace's element", "<item><sub><o:x>t</o:x></sub></item>"},
        {"ignorable", "<item mc:Ignorable='o'><o:x/><sub o:y='2'>t</sub></item>"},
        {"alternate content in an item",
         "<item><mc:AlternateContent><mc:Choice Requires='o'><sub>c</sub></mc:Choice><mc:Fallback><sub>f</sub></mc:Fallback>"
         "</mc:AlternateContent></item>"},
        {"alternate content in the list",
         "<mc:AlternateContent><mc:Choice Requires='o'><item>c</item></mc:Choice><mc:Fallback><item>f</item></mc:Fallback>"
         "</mc:AlternateContent>"},
        {"damage inside an item", "", "<item n='50'><sub>t50</sub><sub a='1'>t"},
        {"damage inside an item's start", "", "<item n='50'><sub a='1"},
        {"damage after an item", "", "<item n='50'><sub>t50</sub></item></sub>"},
        {"a source that breaks inside an item", "", "", 0},
        {"attribute too long", "<item><sub a='12345678901'/></item>", "", std::string::npos, 10, 0},
        {"text too long", "<item><sub>123456<![CDATA[78901]]></sub></item>", "", std::string::npos, 0, 10},
    };
    for (const FlatCase& c : cases) {
        const std::string xml = "<root xmlns='urn:known' xmlns:o='urn:other' "
                                "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006'>"
                                "<head a='1'/><list kind='k'>" +
                                items(0, 4) + c.children + items(4, 11) + c.children + items(11, 14) + c.tail +
                                (c.tail.empty() ? "</list><tail/></root>" : "");
        const std::size_t fail_at = c.fail_at == 0 ? xml.find("<item n='12'>") + 20 : c.fail_at;
        for (std::uint32_t ahead : {0u, 2u}) {
            auto read = [&](int flat) {
                const xmlbind::parse_limits saved = xmlbind::default_parse_limits();
                if (c.max_attribute)
                    xmlbind::default_parse_limits().max_attribute_length = c.max_attribute;
                if (c.max_text)
                    xmlbind::default_parse_limits().max_text_length = c.max_text;
                SlicedSource source(xml, 7, fail_at);
                BatchRun run;
                run.size = 3;
                run.ahead = ahead;
                run.flat = flat;
                run.source = &source;
                auto b = load_in_batches(xml, run);
                xmlbind::default_parse_limits() = saved;
                return b;
            };
            auto nodes = read(0);
            for (int flat : {1, 2}) {
                auto b = read(flat);
                const std::string at = std::string(c.name) + ", ahead " + std::to_string(ahead) + ", flat " + std::to_string(flat);
                EXPECT_EQ(b->loaded, nodes->loaded) << at;
                EXPECT_EQ(b->error, nodes->error) << at;
                EXPECT_EQ(b->head, nodes->head) << at;
                EXPECT_EQ(b->batches, nodes->batches) << at;
                EXPECT_EQ(b->root, nodes->root) << at;
                EXPECT_EQ(b->calls, nodes->calls) << at;
                EXPECT_EQ(b->live, 0) << at;
                if (flat == 2 && c.flat_only) {
                    EXPECT_EQ(b->flat_taken, int(b->batches.size())) << at;
                }
                if (flat == 2 && !c.flat_only && c.tail.empty() && c.fail_at == std::string::npos && !c.max_attribute &&
                    !c.max_text) {
                    // The batches without the odd child are taken as records all the same.
                    EXPECT_GT(b->flat_taken, 0) << at;
                    EXPECT_LT(b->flat_taken, int(b->batches.size())) << at;
                }
            }
            if (c.flat_only || !c.tail.empty()) {
                EXPECT_GE(nodes->batches.size(), 4u) << c.name;
            }
        }
    }
}

// Batches parsed side by side, each from its own bytes cut where an item starts, come as those
// of one parser: the same records, calls and outcome, whatever turns up among the items (what
// a batch apart could read otherwise makes the rest of the part go to the one parser, from
// the line and count it had reached), with the same errors on the same lines after them.
TEST(Reader, BatchesParsedSideBySideComeAsFromOneParser)
{
    struct SplitCase {
        const char* name;
        std::string middle;        // among the items, a third of the way in
        std::string tail = "</list><tail/></root>";
        std::size_t fail_at = std::string::npos; // the source breaks there
        std::uint64_t max_nodes = 0;
        bool apart = false;        // batches are parsed apart all through
    };
    const SplitCase cases[] = {
        {"plain", "", "</list><tail/></root>", std::string::npos, 0, true},
        {"lines between items", "\n\n  \n", "</list><tail/></root>", std::string::npos, 0, true},
        {"lines after the list, then damage", "", "</list>\n<tail>\n<x></tail></root>", std::string::npos, 0, true},
        {"windows lines", "\r\n\r\n", "</list>\r\n<tail></x></root>", std::string::npos, 0, true},
        {"an item's start in character data", "<item n='c'><sub><![CDATA[<item n='x'> </list>]]></sub></item>"},
        {"an item's start in a comment", "<!-- <item n='y'> --><item n='z'/>"},
        {"an instruction", "<?pi <item?>"},
        {"damage in an item", "<item n='d'><sub>t</item>"},
        {"damage in an item's start", "<item n='d><sub>t</sub></item>"},
        {"an item in an item", "<item n='o'><item n='i'/></item>"},
        {"another child", "<items n='a'/>"},
        {"a qualified attribute", "<item o:z='1'><sub>t</sub></item>"},
        {"text among the items", "text<item n='t'/>"},
        {"an undeclared reference", "<item n='&nope;'/>"},
        {"references", "<item n='&lt;&amp;&#x4e2d;'><sub>&gt;&#38;</sub></item>", "</list><tail/></root>",
         std::string::npos, 0, true},
        {"the list cut short", "", "<item n='end'><sub>"},
        {"the part cut short", "", ""},
        {"a source that breaks", "", "</list><tail/></root>", 0},
        // The batches before the limit is met are parsed apart, the one it is met in is not.
        {"too many elements", "", "</list><tail/></root>", std::string::npos, 700, true},
    };
    for (const SplitCase& c : cases) {
        const std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<root xmlns='urn:known' xmlns:o='urn:other'>"
                                "<head a='1'/>\n<list>" +
                                item_lines(0, 150) + c.middle + items(150, 450) + c.tail;
        const std::size_t fail_at = c.fail_at == 0 ? xml.find("<item n='300'>") + 9 : c.fail_at;
        auto read = [&](int workers, std::size_t slice) {
            const xmlbind::parse_limits saved = xmlbind::default_parse_limits();
            if (c.max_nodes)
                xmlbind::default_parse_limits().max_nodes = c.max_nodes;
            xmlbind::sax::set_split_workers_for_testing(workers);
            SlicedSource source(xml, slice, fail_at);
            BatchRun run;
            run.size = 16;
            run.first = 2;
            run.ahead = 2;
            run.flat = 2;
            run.source = &source;
            run.children = u"item";
            auto b = load_in_batches(xml, run);
            xmlbind::sax::set_split_workers_for_testing(-1);
            xmlbind::default_parse_limits() = saved;
            return b;
        };
        const auto one = read(0, 4096);
        for (const int workers : {1, 2, 3})
            for (const std::size_t slice : {std::size_t(7), std::size_t(4096), std::size_t(1) << 20}) {
                const std::string at = std::string(c.name) + ", " + std::to_string(workers) + " workers, slices of " +
                                       std::to_string(slice);
                const std::uint64_t before = xmlbind::sax::batches_parsed_apart_for_testing();
                const auto b = read(workers, slice);
                const std::uint64_t apart = xmlbind::sax::batches_parsed_apart_for_testing() - before;
                expect_same(*b, *one, at);
                EXPECT_EQ(b->flat_taken, one->flat_taken) << at;
                // The first batches come before anything odd, the last (but the part's end) after it.
                if (c.apart) {
                    EXPECT_EQ(apart, one->batches.size()) << at;
                } else {
                    EXPECT_GT(apart, 3u) << at;
                    EXPECT_LT(apart, one->batches.size()) << at;
                }
            }
    }
}

TEST(Reader, ReadsStrictNamesAsTransitional)
{
    auto p = parse(R"(<worksheet xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main")"
                   R"( xmlns:r="http://purl.oclc.org/ooxml/officeDocument/relationships")"
                   R"( xmlns:o="urn:other"><drawing r:id="rId1"/><o:x/></worksheet>)");
    ASSERT_NE(p->root, nullptr) << p->error;
    EXPECT_EQ(qvwin::ToUtf8(p->root->namespace_uri()), "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    ASSERT_EQ(p->root->child_count(), 2u);
    const A_node* drawing = p->root->child(0);
    EXPECT_EQ(qvwin::ToUtf8(drawing->namespace_uri()), "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    ASSERT_EQ(drawing->attributes().count(), 1u);
    EXPECT_EQ(qvwin::ToUtf8(drawing->attributes().item(0)->name().uri),
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    EXPECT_EQ(qvwin::ToUtf8(p->root->child(1)->namespace_uri()), "urn:other");
}

TEST(StrictNames, MapsEachVocabularyOntoItsTransitionalName)
{
    const struct {
        const char16_t* strict;
        const char16_t* transitional;
    } cases[] = {
        {u"http://purl.oclc.org/ooxml/spreadsheetml/main", u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
        {u"http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing",
         u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"},
        {u"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet",
         u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"},
        {u"http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
         u"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"},
        {u"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
         u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"},
        {u"http://purl.oclc.org/ooxml/", u"http://purl.oclc.org/ooxml/"},
        {u"urn:other", u"urn:other"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvwin::ToUtf8(xmlbind::transitional_uri(c.strict)), qvwin::ToUtf8(c.transitional))
            << qvwin::ToUtf8(c.strict);
}
