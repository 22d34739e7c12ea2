// The shapetype writers and their dispatcher, checked on the printed elements: which numbers
// have a definition, the counts of each child over all of them, the order rules, and the rules
// the families follow, computed here rather than restated.
#include "shared/dgxio/shapetypes/Shapetypes.h"
#include "shared/dgxio/tables/Converters.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/tables/tests/TableData.h"
#include "shared/dgxio/shapetypes/tests/Printed.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/vml/CT_Shapetype.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <regex>
#include <set>
#include <string>
#include <vector>


using namespace dgxtest;

namespace {

TEST(Shapetypes, DispatchCoversExactlyTheReferencedTypes)
{
    Session s;
    std::set<std::int32_t> made;
    for (std::int32_t spt = -2; spt <= 260; ++spt) {
        // Starts non-null so that an empty slot after the call proves make_shapetype cleared it.
        // From a null start, a call that never touched the slot would look like a correct "no
        // definition". The pointer is only compared, never followed.
        C_CT_Shapetype* element = reinterpret_cast<C_CT_Shapetype*>(&s); // overwritten either way
        dgxio::make_shapetype(spt, s.io, element);
        if (element)
            made.insert(spt);
        // The predicate and the dispatcher must agree on each number in the range, including the
        // negative ones and those past the last definition.
        EXPECT_EQ(dgxio::has_shapetype(spt), element != nullptr) << spt;
    }
    // Comparing as sets drops repeated references, so the size check that follows counts distinct
    // numbers.
    auto refs = handled();
    EXPECT_EQ(made, std::set<std::int32_t>(refs.begin(), refs.end()));
    EXPECT_EQ(made.size(), 128u);
    // Here the returned pointer is checked instead of the out slot, and the list reaches far
    // outside the loop's range, to both ends of the 32-bit integers.
    for (std::int32_t none : {0, -1, 1, 2, 3, 8, 19, 20, 74, 136, 175, 201, 203, 65535, INT32_MIN, INT32_MAX}) {
        C_CT_Shapetype* element = nullptr;
        EXPECT_EQ(dgxio::make_shapetype(none, s.io, element), nullptr) << none;
    }
}

TEST(Shapetypes, CountsOrderAndReferencesOverAllDefinitions)
{
    Session s;
    std::map<std::string, int> count;
    int adj = 0;
    // The one order in which children may be printed. A definition may leave out any of them, but
    // those present must follow this sequence.
    const std::vector<std::string> order = {"stroke", "formulas", "path", "handles", "callout", "lock", "complex"};
    for (std::int32_t spt : handled()) {
        SCOPED_TRACE(spt);
        std::string xml = s.make(spt);
        Definition d = parse(xml);
        EXPECT_EQ(d.attrs["id"], "_x0000_t" + std::to_string(spt));
        EXPECT_EQ(d.attrs["coordsize"], "21600,21600");
        EXPECT_FALSE(d.attrs["path"].empty());
        std::set<std::string> seen;
        std::size_t last = 0;
        for (const auto& c : d.children) {
            EXPECT_TRUE(seen.insert(c).second) << "two " << c;
            // A name missing from the list gives a position equal to order.size(), here 7, which
            // the assertion rejects and so ends the test.
            auto pos = static_cast<std::size_t>(std::find(order.begin(), order.end(), c) - order.begin());
            ASSERT_LT(pos, order.size()) << c;
            // Positions may not fall: path (2) followed by formulas (1) fails. An equal position
            // means a repeated child, which the insert above has already reported.
            EXPECT_GE(pos, last) << c << " out of order";
            last = pos;
            ++count[c];
        }
        EXPECT_FALSE(seen.count("callout") && seen.count("lock"));
        // Every #n lies below the adj count, every @n below the formula count.
        std::size_t adj_count = 0;
        if (d.attrs.count("adj")) {
            ++adj;
            // Values are counted by commas, so empty entries count too: "2538" gives 1 and
            // "1400,,10800" gives 3. Without an adj the count stays 0, and then any #n in the
            // definition fails below.
            adj_count = static_cast<std::size_t>(std::count(d.attrs["adj"].begin(), d.attrs["adj"].end(), ',')) + 1;
        }
        // Gathers all the text that may hold a reference: the path, the formulas, the handles and
        // the attributes of the other children. The spaces keep neighbours apart, as "#1" joined
        // directly to "0" would read as #10.
        std::string refs = d.attrs["path"];
        for (const auto& e : d.eqns)
            refs += " " + e;
        for (const auto& h : d.handles)
            for (const auto& [k, v] : h)
                refs += " " + v;
        for (const auto& [c, attrs] : d.child_attrs)
            for (const auto& [k, v] : attrs)
                refs += " " + v;
        static const std::regex ref(R"(([#@])(\d+))");
        for (auto it = std::sregex_iterator(refs.begin(), refs.end(), ref); it != std::sregex_iterator(); ++it) {
            std::size_t n = std::stoul((*it)[2]);
            if ((*it)[1] == "#") {
                EXPECT_LT(n, adj_count) << (*it)[0];
            } else {
                EXPECT_LT(n, d.eqns.size()) << (*it)[0];
            }
        }
        // Handle values are coordinate pairs.
        static const std::regex pair(R"([-\w#@]+,[-\w#@]+)");
        for (const auto& h : d.handles) {
            // at() throws when a handle has no position, which fails the test, whereas the two
            // ranges are optional and checked only if printed.
            EXPECT_TRUE(std::regex_match(h.at("position"), pair)) << h.at("position");
            for (const char* range : {"xrange", "yrange"})
                if (h.count(range)) {
                    EXPECT_TRUE(std::regex_match(h.at(range), pair)) << h.at(range);
                }
        }
        // An @n in a formula refers to an earlier formula.
        for (std::size_t i = 0; i < d.eqns.size(); ++i)
            for (auto it = std::sregex_iterator(d.eqns[i].begin(), d.eqns[i].end(), ref); it != std::sregex_iterator(); ++it) {
                if ((*it)[1] == "@") {
                    EXPECT_LT(std::stoul((*it)[2]), i) << d.eqns[i];
                }
            }
    }
    // Totals over all the definitions. As no child may appear twice in one definition, each total
    // is also the number of definitions with that child: all 128 have a path, 105 a stroke. With
    // 83 adj lists against 82 handles elements, at least one definition has adjust values but no
    // handles. Adding or changing a definition means updating these numbers.
    EXPECT_EQ(count["path"], 128);
    EXPECT_EQ(count["stroke"], 105);
    EXPECT_EQ(count["formulas"], 84);
    EXPECT_EQ(count["handles"], 82);
    EXPECT_EQ(count["complex"], 28);
    EXPECT_EQ(count["callout"], 12);
    EXPECT_EQ(count["lock"], 1);
    EXPECT_EQ(adj, 83);
}

TEST(Shapetypes, StatedDefinitions)
{
    Session s;
    Definition d200 = parse(s.make(200));
    // An ASSERT, because back() on an empty vector is undefined.
    ASSERT_EQ(d200.eqns.size(), 71u);
    EXPECT_EQ(d200.eqns.back(), "sum @47 @5 0");
    Definition d75 = parse(s.make(75));
    EXPECT_EQ(d75.eqns.size(), 12u);
    EXPECT_EQ(d75.eqns.front(), "if lineDrawn pixelLineWidth 0");
    // Indexing a missing child or attribute yields an empty string, so its absence shows up as a
    // failed comparison and not as an exception.
    EXPECT_EQ(d75.child_attrs["lock"]["aspectratio"], "t");
    EXPECT_EQ(d75.attrs["filled"], "f"); // false is printed, not left out
    EXPECT_EQ(d75.attrs["stroked"], "f");
    EXPECT_EQ(d75.attrs["preferrelative"], "t");
    Definition d189 = parse(s.make(189));
    EXPECT_EQ(d189.eqns.size(), 9u);
    ASSERT_EQ(d189.handles.size(), 1u);
    EXPECT_EQ(d189.handles[0]["position"], "#0,topLeft");
    EXPECT_EQ(d189.handles[0]["xrange"], "0,5400");
    EXPECT_EQ(d189.child_attrs["complex"]["ext"], "view");
    // Every action button starts its path with the frame that 189 is alone.
    for (std::int32_t spt = 190; spt <= 200; ++spt)
        EXPECT_EQ(parse(s.make(spt)).attrs["path"].rfind(d189.attrs["path"], 0), 0u) << spt;
    EXPECT_EQ(parse(s.make(62)).handles.size(), 1u);
    EXPECT_FALSE(parse(s.make(51)).child_attrs["callout"].count("type"));
    EXPECT_EQ(parse(s.make(52)).child_attrs["callout"]["type"], "edit");
    // Literals kept exactly as they stand.
    EXPECT_NE(s.make(118).find("4291"), std::string::npos);
    EXPECT_NE(s.make(121).find(",,4338xe"), std::string::npos);
    EXPECT_NE(s.make(92).find("18437,3163"), std::string::npos);
    EXPECT_EQ(parse(s.make(58)).attrs["adj"], "2538");
    Definition d58 = parse(s.make(58));
    ASSERT_EQ(d58.handles.size(), 1u);
    EXPECT_EQ(d58.handles[0]["position"], "#0,center");
    EXPECT_EQ(d58.handles[0]["xrange"], "0,10800");
    // Connectors differ only in their number.
    std::string c32 = s.make(32);
    for (std::int32_t spt = 33; spt <= 40; ++spt) {
        std::string c = s.make(spt);
        // The number appears in the id and in the spt attribute. Both are rewritten to 32, for
        // example _x0000_t33 to _x0000_t32, so whatever difference remains between the two strings
        // is a real one.
        c = std::regex_replace(c, std::regex("_x0000_t" + std::to_string(spt)), "_x0000_t32");
        c = std::regex_replace(c, std::regex("spt=\"" + std::to_string(spt)), "spt=\"32");
        EXPECT_EQ(c, c32) << spt;
    }
}

TEST(Shapetypes, TwoCallsGiveTwoEqualElements)
{
    Session s;
    for (std::int32_t spt : {4, 75, 106, 200, 202}) {
        C_CT_Shapetype* a = nullptr;
        C_CT_Shapetype* b = nullptr;
        dgxio::make_shapetype(spt, s.io, a);
        dgxio::make_shapetype(spt, s.io, b);
        // print must not be given a null element, so the test stops here if either creation
        // failed.
        ASSERT_TRUE(a && b);
        // Different addresses show that the second call built a new element instead of handing out
        // the first again; the equal prints show that the first call left nothing behind that
        // alters the second.
        EXPECT_NE(a, b);
        EXPECT_EQ(s.print(a), s.print(b)) << spt;
    }
}

} // namespace

namespace {

// Joins the definitions into one document. An XML declaration may stand only at the start of a
// document, so each print loses its own, which it must therefore have. The repeated namespace
// declarations go too, since the root element binds v and o for all the children.
std::string part_of_all_shapetypes(Session& s)
{
    std::string part = "<t:part xmlns:t=\"urn:dgxio-test\" xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                       "xmlns:o=\"urn:schemas-microsoft-com:office:office\">\n";
    for (std::int32_t spt : handled()) {
        std::string xml = s.make(spt);
        xml = xml.substr(xml.find("?>") + 2);
        xml = std::regex_replace(xml, std::regex(R"re( xmlns:\w+="[^"]*")re"), "");
        part += xml + "\n";
    }
    return part + "</t:part>\n";
}

// The 128 definitions in one part validate against the published VML schemas.
TEST(Shapetypes, ValidateAgainstTheVmlSchemas)
{
    if (access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/xmllint is not installed";
    Session s;
    std::string data = std::filesystem::weakly_canonical(std::string(QV_SOURCE_ROOT) + "/data/ooxml").string();
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("dgxio-xsd-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream xsd(dir / "wrap.xsd");
        // The VML schema has no element that holds a list of shapetypes, so a small schema
        // declares one: a part in the test's own namespace, with one or more v:shapetype children.
        xsd << "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "targetNamespace=\"urn:dgxio-test\" xmlns:v=\"urn:schemas-microsoft-com:vml\" elementFormDefault=\"qualified\">\n"
               "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\"file://" << data << "/xml.xsd\"/>\n"
               "<xsd:import namespace=\"urn:schemas-microsoft-com:vml\" schemaLocation=\"file://" << data << "/vml-main.xsd\"/>\n"
               "<xsd:import namespace=\"urn:schemas-microsoft-com:office:office\" schemaLocation=\"file://" << data
            << "/vml-officeDrawing.xsd\"/>\n"
               "<xsd:element name=\"part\"><xsd:complexType><xsd:sequence><xsd:element ref=\"v:shapetype\" "
               "maxOccurs=\"unbounded\"/></xsd:sequence></xsd:complexType></xsd:element>\n</xsd:schema>\n";
        std::ofstream(dir / "part.xml") << part_of_all_shapetypes(s);
    }
    std::string cmd = "/usr/bin/xmllint --noout --nonet --schema " + (dir / "wrap.xsd").string() + " " +
                      (dir / "part.xml").string() + " > " + (dir / "log").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The text is xmllint's own output, so a failure shows which rule was broken. Being an EXPECT,
    // it lets the directory be removed even then.
    EXPECT_EQ(rc, 0) << text;
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// The exemption goes by guide, not by shape: for 13 only adj2 may differ, and any other guide of
// that shape is still compared. A reason such as "as 13" points to the entry with that number.
struct KnownDifference {
    std::set<std::string> guides;
    const char* reason;
};

// Defaults that differ from the public file by design, each with its reason.
const std::map<std::int32_t, KnownDifference>& known_differences()
{
    static const std::map<std::int32_t, KnownDifference> known = {
        {13, {{"adj2"}, "the VML block arrow's head is a quarter of its length, the preset's a half"}},
        {66, {{"adj2"}, "as 13"}},
        {67, {{"adj2"}, "as 13"}},
        {94, {{"adj2"}, "as 13"}},
        {69, {{"adj2"}, "the VML double arrow's heads are a fifth of its length"}},
        {70, {{"adj2"}, "as 69"}},
        {15, {{"adj"}, "the VML pentagon's point is a quarter of its width, the preset's a half"}},
        {55, {{"adj"}, "as 15, for the chevron"}},
        {65, {{"adj"}, "the VML folded corner is an eighth of the size, the preset's a sixth"}},
        {53, {{"adj1"}, "the VML ribbon's ends are an eighth of its height deep, the preset's a sixth"}},
        {54, {{"adj1"}, "as 53"}},
        {43, {{"adj1", "adj2", "adj3", "adj4", "adj5", "adj6", "adj7", "adj8"},
              "the VML three-segment leader lies to the right of the box, the preset's to its left"}},
        {46, {{"adj2", "adj4", "adj6", "adj8"}, "as 43"}},
        {49, {{"adj1", "adj2", "adj3", "adj4", "adj5", "adj6", "adj7", "adj8"}, "as 43"}},
        {52, {{"adj2", "adj4", "adj6", "adj8"}, "as 43"}},
        {61, {{"adj1", "adj2"}, "the VML speech bubble's tip lies below its left edge, the preset's nearer the middle"}},
        {62, {{"adj1", "adj2"}, "as 61"}},
        {63, {{"adj1", "adj2"}, "as 61"}},
        {106, {{"adj1", "adj2"}, "as 61"}},
        {77, {{"adj3", "adj4"}, "the VML arrow callout's box and neck differ from the preset's"}},
        {78, {{"adj3", "adj4"}, "as 77"}},
        {79, {{"adj3", "adj4"}, "as 77"}},
        {80, {{"adj3", "adj4"}, "as 77"}},
        {81, {{"adj3", "adj4"}, "as 77"}},
        {82, {{"adj3", "adj4"}, "as 77"}},
    };
    return known;
}

// Each shapetype's default adj, exported through its converter row, lands within 1 % of the
// preset's own default guides in the public preset geometry file, save the known differences.
TEST(Shapetypes, DefaultAdjustValuesMeetThePresetDefaults)
{
    Session s;
    const auto& av = dgxtest::preset_av_lists();
    for (const auto& [spt, row] : dgxio::cnv::p2x::shapes().rows()) {
        auto name16 = dgxio::HELPER::preset_name(row->target());
        // Narrows each UTF-16 unit to one char, which keeps the text intact only for ASCII names.
        std::string name(name16.begin(), name16.end());
        SCOPED_TRACE(std::to_string(spt) + " " + name);
        Definition d = parse(s.make(spt));
        dgxio::PresetGeometry g;
        std::string adj = d.attrs["adj"];
        std::int32_t i = 0;
        // Splits the adj list, giving an empty entry the value 0 at its own index: "1400,,10800"
        // becomes 0:1400, 1:0, 2:10800. The condition p <= size lets a trailing comma produce a
        // last empty entry; an empty adj produces none.
        for (std::size_t p = 0; !adj.empty() && p <= adj.size();) {
            std::size_t q = adj.find(',', p);
            if (q == std::string::npos)
                q = adj.size();
            g.adjust.push_back({i++, p == q ? 0 : std::stoi(adj.substr(p, q - p))});
            p = q + 1;
        }
        // Runs before the check for a missing shapetype, so the rows of 178 to 181 are converted
        // as well, from an empty adjust list, though their guides aren't compared.
        row->convert_all(g, 0);
        if (d.attrs.empty())
            continue; // 178 to 181 have no shapetype of their own
        auto it = av.find(name);
        if (it == av.end()) {
            // An unknown name is accepted for this one preset, so a misspelt target in another row
            // fails here and doesn't slip past the comparison.
            EXPECT_EQ(name, "upArrow") << "only upArrow is absent from the public file";
            continue;
        }
        // The plain and border callouts with one or two segments write the leader's points in the
        // opposite order to the file: the same polyline, so compare them reversed.
        bool reversed = spt == 41 || spt == 42 || spt == 47 || spt == 48;
        auto differs = known_differences().find(spt);
        for (std::size_t k = 0; k < g.guides.size(); ++k) {
            std::string gn(g.guides[k].name.begin(), g.guides[k].name.end());
            if (differs != known_differences().end() && differs->second.guides.count(gn))
                continue;
            std::string want_name = gn;
            if (reversed) {
                // The order of the points is turned round, while the two guides within a point
                // keep theirs. With four guides there are two pairs: adj1 is compared with the
                // file's adj3, adj2 with adj4, adj3 with adj1 and adj4 with adj2.
                std::size_t pairs = g.guides.size() / 2, pair = k / 2;
                want_name = "adj" + std::to_string(2 * (pairs - 1 - pair) + k % 2 + 1);
            }
            auto want = it->second.find(want_name);
            // Must stop the test, as the next line reads through this iterator.
            ASSERT_NE(want, it->second.end()) << want_name;
            EXPECT_NEAR(g.guides[k].value, want->second, 1000) << gn; // 1 % of the preset's scale
        }
    }
}

} // namespace

namespace {

// A .docx with one VML shape of each type, declared by our shapetypes, opens in LibreOffice and
// every shape draws inside its box, save two: the picture frame declares neither fill nor stroke
// (it shows its picture), and LibreOffice draws nothing for 129's path (128's triangle followed by
// an unfilled line), though it draws 128.
TEST(Shapetypes, EachShapeRendersInLibreOffice)
{
    if (access("/usr/bin/soffice", X_OK) != 0 || access("/usr/bin/pdftoppm", X_OK) != 0)
        GTEST_SKIP() << "LibreOffice or poppler-utils is not installed";
    Session s;
    auto dir = std::filesystem::temp_directory_path() / ("dgxio-lo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "shapetypes.txt");
        for (std::int32_t spt : handled()) {
            std::string xml = s.make(spt);
            xml = xml.substr(xml.find("?>") + 2);
            out << std::regex_replace(xml, std::regex(R"re( xmlns:\w+="[^"]*")re"), "") << "\n";
        }
    }
    std::string cmd = "/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/shared/dgxio/shapetypes/tests/peers/render_docx.py " +
                      (dir / "shapetypes.txt").string() + " " + dir.string() + " > " + (dir / "log").string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // std::system returns a wait status, from which the exit code has to be extracted. The
    // script's exit code 2 is taken as a skip, with its output as the reason.
    if (WEXITSTATUS(rc) == 2)
        GTEST_SKIP() << text;
    // Collects the numbers that the log reports as blank: "spt 75 draws nothing" adds 75.
    std::set<std::int32_t> empty;
    static const std::regex line(R"(spt (\d+) draws nothing)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        empty.insert(std::stoi((*it)[1]));
    // Compared as an exact set, so the test also fails when 75 or 129 starts to draw, and the
    // expectation must then be changed with it.
    EXPECT_EQ(empty, (std::set<std::int32_t>{75, 129})) << text;
    // Also pins the total, which the set of blank shapes can't show: a definition lost on the way
    // to the document would leave that set as it is.
    EXPECT_NE(text.find("126 of 128 shapes drew"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

// A scope that creates nothing.
struct EmptyCtScope : xmlbind::impl::CTSCOPE {
    void destroy() override {}
    void adopt(xmlbind::impl::A_auto*) override {}
    xmlbind::impl::A_CT_base* create_object(std::uint32_t) override { return nullptr; }
    void* allocate(std::size_t) override { return nullptr; }
    // Signals failure by throwing, unlike the null returns of its neighbours. The test below
    // catches nothing, so an exception that escaped make_shapetype would fail it.
    void* allocate_aligned(std::size_t, std::size_t) override { throw std::bad_alloc(); }
    const xmlbind::impl::qname* intern(std::u16string_view, std::u16string_view, std::u16string_view) override
    {
        return nullptr;
    }
};
// Hands out a real CTSCOPE whose create_object returns null, so code that asks for the scope gets
// one and meets the failure at the creation itself. Both scopes live on the test's stack, which is
// why destroy does nothing.
struct EmptyIoScope : xmlbind::impl::IOSCOPE {
    EmptyCtScope ct;
    void destroy() override {}
    void adopt(xmlbind::impl::A_auto*) override {}
    xmlbind::impl::CTSCOPE* ct_scope() override { return &ct; }
    xmlbind::impl::STSCOPE* st_scope() override { return nullptr; }
    xmlbind::impl::A_node* create_node(xmlbind::impl::A_node*, std::u16string_view, std::u16string_view,
                                       std::u16string_view) override
    {
        return nullptr;
    }
    xmlbind::impl::A_IO_handler* create_handler(std::uint32_t, xmlbind::impl::A_IO_handler*) override { return nullptr; }
    xmlbind::impl::A_CT_base* catch_element(xmlbind::impl::IOCONTEXT*, xmlbind::impl::A_node*,
                                            xmlbind::impl::A_IO_handler*) override
    {
        return nullptr;
    }
    bool is_known_namespace(const char16_t*) override { return false; }
    const char16_t* customary_prefix(std::u16string_view) override { return nullptr; }
    xmlbind::impl::A_catcher* catcher() override { return nullptr; }
};

// A failed creation leaves the out slot empty: the caller's "no definition".
TEST(Shapetypes, NothingCreatedLeavesTheSlotEmpty)
{
    EmptyIoScope io;
    for (std::int32_t spt : handled()) {
        // A non-null start again, so that the second check fails if make_shapetype returns null
        // but leaves the caller's slot as it was. Each handled number is tried, because each must
        // cope with a failed creation.
        C_CT_Shapetype* element = reinterpret_cast<C_CT_Shapetype*>(&io);
        EXPECT_EQ(dgxio::make_shapetype(spt, &io, element), nullptr) << spt;
        EXPECT_EQ(element, nullptr) << spt;
    }
}

} // namespace
