// Drawings of .xls files: the shapes that carry an OBJ found in a sheet's drawing data, and the
// shapes, texts and comments of a workbook LibreOffice writes arriving on their sheets.
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingImport.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#ifndef QV_HAVE_ISPECIFYPROPERTYPAGES
#define QV_HAVE_ISPECIFYPROPERTYPAGES // the tests' headers declare the property-page list
#endif
#include "servers/qvdraw/public/Drawings.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace qvo;

// OfficeArt records built from a readable description.
struct Art {
    std::vector<BYTE> b;
    Art& u16(int v)
    {
        b.push_back(BYTE(v));
        b.push_back(BYTE(v >> 8));
        return *this;
    }
    Art& u32(DWORD v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Art& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Art& record(int version, int type, const std::vector<BYTE>& body)
    {
        u16(version).u16(type).u32(DWORD(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        return *this;
    }
    Art& container(int type, const Art& inner) { return record(0xF, type, inner.b); }
};

Art Fsp(DWORD spid, DWORD flags)
{
    return Art().record(0x2, 0xF00A, Art().u32(spid).u32(flags).b);
}

// A shape container: its FSP, a client anchor and, when client, the empty client data an OBJ
// follows.
Art Shape(DWORD spid, bool client, DWORD flags = 0xA00)
{
    Art inner = Fsp(spid, flags);
    inner.record(0, 0xF010, Art().zeros(18).b);
    if (client)
        inner.record(0, 0xF011, {});
    return Art().container(0xF004, inner);
}

Art Group(DWORD spid, const std::vector<Art>& members)
{
    Art self = Art().record(1, 0xF009, Art().zeros(16).b);
    const Art fsp = Fsp(spid, 0x201);
    self.b.insert(self.b.end(), fsp.b.begin(), fsp.b.end());
    self.record(0, 0xF010, Art().zeros(18).b).record(0, 0xF011, {});
    Art inner = Art().container(0xF004, self);
    for (const Art& m : members)
        inner.b.insert(inner.b.end(), m.b.begin(), m.b.end());
    return Art().container(0xF003, inner);
}

// A sheet's drawing: the patriarch (shape id 1024) and the shapes.
std::vector<BYTE> Drawing(const std::vector<Art>& shapes)
{
    Art patriarch = Art().record(1, 0xF009, Art().zeros(16).b);
    const Art fsp = Fsp(1024, 0x5);
    patriarch.b.insert(patriarch.b.end(), fsp.b.begin(), fsp.b.end());
    Art tree = Art().container(0xF004, patriarch);
    for (const Art& s : shapes)
        tree.b.insert(tree.b.end(), s.b.begin(), s.b.end());
    Art dg = Art().record(0x0, 0xF008, Art().u32(2).u32(1030).b);
    dg.container(0xF003, tree);
    return Art().container(0xF002, dg).b;
}

TEST(ExcelDrawingData, ShapesWithClientDataAreNumberedFromThePatriarchInStreamOrder)
{
    const std::vector<BYTE> drawing =
        Drawing({Shape(1025, true), Group(1026, {Shape(1027, true), Shape(1028, false)}), Shape(1029, false),
                 Shape(1031, true)});
    EXPECT_EQ(CSExcelDrawingImport::ClientShapeNumbers(drawing), (std::vector<LONG>{1, 2, 3, 7}));
    EXPECT_TRUE(CSExcelDrawingImport::ClientShapeNumbers({}).empty());
    // Cut anywhere, the list holds only shapes read whole before the cut, in order.
    for (size_t n = 0; n < drawing.size(); ++n) {
        const std::vector<LONG> got =
            CSExcelDrawingImport::ClientShapeNumbers(std::span<const BYTE>(drawing.data(), n));
        ASSERT_LE(got.size(), 4u) << n;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], (std::vector<LONG>{1, 2, 3, 7})[i]) << n;
    }
}

// A property table of (id, value) pairs.
Art Opt(const std::vector<std::pair<int, DWORD>>& properties)
{
    Art body;
    for (const auto& [id, value] : properties)
        body.u16(id).u32(value);
    return Art().record(0x3 | int(properties.size()) << 4, 0xF00B, body.b);
}

// A shape container with its FSP, the given property tables and client data.
Art ShapeWith(DWORD spid, const std::vector<Art>& tables)
{
    Art inner = Fsp(spid, 0xA00);
    for (const Art& t : tables)
        inner.b.insert(inner.b.end(), t.b.begin(), t.b.end());
    inner.record(0, 0xF010, Art().zeros(18).b).record(0, 0xF011, {});
    return Art().container(0xF004, inner);
}

TEST(ExcelDrawingData, ShapesWithoutALineWidthOfTheirOwnAreFound)
{
    Art tertiary = Opt({{0x1CB, 25400}});
    tertiary.b[2] = 0x22; // the tertiary table, 0xF122
    tertiary.b[3] = 0xF1;
    const std::vector<BYTE> drawing =
        Drawing({ShapeWith(1025, {Opt({{0x1C0, 0x08000040}})}), ShapeWith(1026, {Opt({{0x1C0, 0}, {0x1CB, 12700}})}),
                 Group(1027, {ShapeWith(1028, {}), ShapeWith(1029, {Opt({{0x41CB, 9525}})})}),
                 ShapeWith(1030, {Opt({{0x181, 0}}), tertiary})});
    // The patriarch and the group's own shape have none; a flagged id (0x41CB) counts as its id.
    EXPECT_EQ(CSExcelDrawingImport::WidthlessShapeNumbers(drawing), (std::set<LONG>{1, 3, 4}));
    // A count past the table's length reads as no property.
    Art lying = Opt({{0x1CB, 9525}});
    lying.b[0] = 0x33;
    EXPECT_EQ(CSExcelDrawingImport::WidthlessShapeNumbers(Drawing({ShapeWith(1025, {lying})})), (std::set<LONG>{1}));
    for (size_t n = 0; n < drawing.size(); ++n)
        EXPECT_LE(CSExcelDrawingImport::WidthlessShapeNumbers(std::span<const BYTE>(drawing.data(), n)).size(), 3u) << n;

    struct Case {
        const char* what;
        std::vector<BYTE> group;
        bool gives;
    } const cases[] = {
        {"no table", Art().container(0xF000, Art().record(0, 0xF006, Art().zeros(16).b)).b, false},
        {"a table with a width", Art().container(0xF000, Opt({{0x1CB, 9525}})).b, true},
        {"a table without a width", Art().container(0xF000, Opt({{0x181, 0x08000041}})).b, false},
        {"empty", {}, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(CSExcelDrawingImport::GroupGivesLineWidth(k.group), k.gives) << k.what;
}

TEST(ExcelDrawingData, DeepNestingAndLengthsPastTheEndStopTheWalk)
{
    Art deep = Shape(1025, true);
    for (int i = 0; i < 100; ++i)
        deep = Art().container(0xF003, deep);
    EXPECT_TRUE(CSExcelDrawingImport::ClientShapeNumbers(deep.b).empty());
    Art liar = Art().u16(0xF).u16(0xF002).u32(0xFFFFFFF0);
    EXPECT_TRUE(CSExcelDrawingImport::ClientShapeNumbers(liar.b).empty());
}

std::string TextOf(const ctx::c_ctx& c, const TPtr<I_base_object>& o)
{
    TPtr<I_the_object> shell = query<I_the_object>(o);
    TPtr<zoo::text::I_text_item> item =
        shell ? query<zoo::text::I_text_item>(shell->find_decorator(c, u"text")) : TPtr<zoo::text::I_text_item>();
    if (!item)
        return "";
    smart_pointer<arg::I_buff> text = item->get_plain_text(c);
    return booktest::U8(zoo::text::buffer_text(text.get()));
}

// One line per object of the sheet: group or shape type, box in pixels (rounded to 5), angle,
// text; comment notes are not listed.
std::string Describe(STUB_sheet& stub)
{
    const ctx::c_ctx c = stub.Context();
    std::string out;
    for (const auto& o : stub.Objects().items()) {
        TPtr<I_properties> p = query<I_properties>(o);
        if (p && p->has_property(c, calcdraw::prop_comment))
            continue;
        if (TPtr<I_group> g = query<I_group>(o)) {
            out += "group of " + std::to_string(g->count()) + "\n";
            continue;
        }
        TPtr<I_the_object> shell = query<I_the_object>(o);
        TPtr<I_anchor> a = query<I_anchor>(o);
        if (!shell || !a) {
            out += "other\n";
            continue;
        }
        const DRect r = a->get_rect(c);
        auto five = [](double v) { return std::to_string(long(std::lround(v / 5) * 5)); };
        const double degrees = std::remainder(a->get_angle(c) * 180.0 / 3.141592653589793, 360.0);
        out += "type " + std::to_string(shell->get_shape_type(c)) + " at " + five(r.x0) + "," + five(r.y0) + " " +
               five(r.x1 - r.x0) + "x" + five(r.y1 - r.y0) + " angle " + std::to_string(long(std::lround(degrees)));
        const std::string text = TextOf(c, o);
        if (!text.empty())
            out += " \"" + text + "\"";
        out += "\n";
    }
    return out;
}

constexpr const char* kHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="red" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000" svg:stroke-color="#0000ff"/></style:style>
<style:style style:name="green" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#00ff00" svg:stroke-color="#000000"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
)";
constexpr const char* kTail = "</office:spreadsheet></office:body></office:document>\n";

class ExcelDrawingPeer : public booktest::PeerBookTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        PeerBookTest::SetUp();
        CSExcelExchange::ResetForTesting();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        if (!booktest::HaveSoffice())
            GTEST_SKIP() << "no /usr/bin/soffice";
    }
    // LibreOffice's .xls of these tables (ODF table:table elements; the graphic styles "red" and
    // "green" are defined); empty, with the test skipped, when it did not convert.
    std::string TablesToXls(const std::string& name, const std::string& tables)
    {
        const std::string xls = FodsToXls(name, std::string(kHead) + tables + kTail);
        if (xls.empty())
            [] { GTEST_SKIP() << "/usr/bin/soffice did not convert"; }();
        return xls;
    }
    // That .xls opened; null when it was not converted (the test is skipped) or did not open
    // (the test fails).
    CSWorkbook* OpenTables(const std::string& name, const std::string& tables)
    {
        const std::string xls = TablesToXls(name, tables);
        if (xls.empty())
            return nullptr;
        CSWorkbook* wb = NewBook();
        if (!wb->OnOpenDocument(booktest::Path16(xls))) {
            ADD_FAILURE() << xls << " does not open";
            Close(wb);
            return nullptr;
        }
        return wb;
    }

    // Three text boxes, one above the other, whose TXOs get the values 1, 2 and 3 in the option
    // bits that `keep` leaves clear, from `shift` up; the path of that .xls, or empty when skipped.
    std::string ThreeBoxesWithTxoOptions(const std::string& name, const char* const (&texts)[3], BYTE keep, int shift)
    {
        std::string tables = R"xml(<table:table table:name="Boxes"><table:shapes>)xml";
        for (int i = 0; i < 3; ++i)
            tables += "<draw:rect draw:style-name=\"red\" svg:x=\"1cm\" svg:y=\"" + std::to_string(1 + 3 * i) +
                      "cm\" svg:width=\"6cm\" svg:height=\"2cm\"><text:p>" + texts[i] + "</text:p></draw:rect>";
        tables += R"xml(</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml";
        const std::string xls = TablesToXls(name, tables);
        if (xls.empty())
            return {};
        std::vector<BYTE> stream = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
        auto word = [&](size_t at) { return size_t(stream[at] | stream[at + 1] << 8); };
        int next = 1;
        for (size_t at = 0; at + 6 <= stream.size(); at += 4 + word(at + 2))
            if (word(at) == 0x01B6 && next <= 3) {
                stream[at + 4] = BYTE((stream[at + 4] & keep) | (next << shift));
                ++next;
            }
        EXPECT_EQ(next, 4);
        const std::string path = folder + "/" + name + ".xls";
        booktest::WriteStreams(path, {{u"Workbook", stream}});
        return path;
    }
    using BoxCheck = std::function<void(const ctx::c_ctx&, zoo::text::I_text_item&, int, const std::string&)>;
    // Runs `check` on the text of each box holding texts[i], in the workbook at `path` ("theirs")
    // and in our save of it ("ours").
    void CheckBoxesOpenedAndSaved(const std::string& path, const char* const (&texts)[3], const BoxCheck& check)
    {
        auto each = [&](CSWorkbook& wb, const char* what) {
            STUB_sheet* stub = calcdraw::GetSheetStub(*wb.GetSheet(0));
            ASSERT_TRUE(stub) << what;
            const ctx::c_ctx c = stub->Context();
            for (int i = 0; i < 3; ++i) {
                const std::string where = std::string(what) + " " + texts[i];
                bool found = false;
                for (const auto& o : stub->Objects().items()) {
                    if (TextOf(c, o).find(texts[i]) == std::string::npos)
                        continue;
                    TPtr<I_the_object> shell = query<I_the_object>(o);
                    TPtr<zoo::text::I_text_item> item = query<zoo::text::I_text_item>(shell->find_decorator(c, u"text"));
                    ASSERT_TRUE(item) << where;
                    check(c, *item, i, where);
                    found = true;
                }
                EXPECT_TRUE(found) << where << "\n" << Describe(*stub);
            }
        };
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        each(*wb, "theirs");
        const std::string ours = path.substr(0, path.size() - 4) + "-ours.xls";
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(ours)));
        Close(wb);
        CSWorkbook* back = NewBook();
        ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(ours)));
        each(*back, "ours");
        Close(back);
    }

    static inline bool s_ready = false;
};


TEST_F(ExcelDrawingPeer, ShapesTextsAndCommentsOfLibreOfficeArriveOnTheirSheets)
{
    CSWorkbook* wb = OpenTables("drawings", R"xml(<table:table table:name="First"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"><text:p>Boxed words</text:p></draw:rect>
<draw:ellipse draw:style-name="green" draw:transform="rotate (0.5235987755983) translate (7cm 3cm)" svg:width="3cm" svg:height="2cm"/>
<draw:g><draw:rect draw:style-name="red" svg:x="1cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"/><draw:rect draw:style-name="green" svg:x="4cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"/></draw:g>
</table:shapes>
<table:table-row><table:table-cell office:value-type="float" office:value="1"/><table:table-cell office:value-type="string"><office:annotation><dc:creator>Ann</dc:creator><text:p>Check this</text:p></office:annotation><text:p>x</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Empty"><table:table-row><table:table-cell/></table:table-row></table:table>
<table:table table:name="Third"><table:shapes>
<draw:rect draw:style-name="green" svg:x="2cm" svg:y="2cm" svg:width="3cm" svg:height="3cm"/>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="3"/></table:table-row></table:table>
)xml");
    if (!wb)
        return;
    ASSERT_EQ(wb->GetSheetCount(), 3);
    STUB_sheet* first = calcdraw::GetSheetStub(*wb->GetSheet(0));
    STUB_sheet* empty = calcdraw::GetSheetStub(*wb->GetSheet(1));
    STUB_sheet* third = calcdraw::GetSheetStub(*wb->GetSheet(2));
    ASSERT_TRUE(first && empty && third);
    const std::string drawn = Describe(*first);
    EXPECT_NE(drawn.find("\"Boxed words\""), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("type 3 "), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("angle -30"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("group of 2"), std::string::npos) << drawn;
    EXPECT_EQ(Describe(*empty), "");
    const std::string last = Describe(*third);
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << last;
    EXPECT_EQ(last.rfind("type 1 at ", 0), 0u) << last;

    // The comment is the cell's, with its note on the sheet where the file put it.
    CSCell* cell = wb->GetSheet(0)->FindCell(0, 1);
    ASSERT_TRUE(cell && cell->GetComment());
    EXPECT_EQ(booktest::U8(cell->GetComment()->GetText()), "Check this");
    const DWORD key = cell->GetComment()->GetNoteId();
    ASSERT_NE(key, 0u);
    TPtr<I_base_object> note = first->RememberedNote(key);
    ASSERT_TRUE(note);
    EXPECT_GE(first->index_of(first->Context(), note), 0);
    EXPECT_EQ(TextOf(first->Context(), note), "Check this");
    Close(wb);
}

// A group's members arrive where the group's space puts them on the sheet, the group drawing
// them unscaled: a member's text keeps its font size (labels in groups printed at half size).
TEST_F(ExcelDrawingPeer, GroupMembersArriveAtTheirPlaceOnTheSheetUnscaled)
{
    CSWorkbook* wb = OpenTables("grouped", R"xml(<table:table table:name="First"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"><text:p>Alone</text:p></draw:rect>
<draw:g><draw:rect draw:style-name="red" svg:x="1cm" svg:y="6cm" svg:width="2cm" svg:height="1cm"><text:p>Inside</text:p></draw:rect><draw:rect draw:style-name="green" svg:x="7cm" svg:y="9cm" svg:width="3cm" svg:height="2cm"/></draw:g>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml");
    if (!wb)
        return;
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
    ASSERT_TRUE(stub);
    const ctx::c_ctx c = stub->Context();
    TPtr<I_anchor> alone, inside;
    TPtr<I_group> group;
    for (const auto& o : stub->Objects().items()) {
        if (TPtr<I_group> g = query<I_group>(o)) {
            group = g;
            for (std::unique_ptr<object_iterator> it(g->iterate()); it && !it->is_done(); it->next())
                if (TextOf(c, it->current()) == "Inside")
                    inside = query<I_anchor>(it->current());
        } else if (TextOf(c, o) == "Alone") {
            alone = query<I_anchor>(o);
        }
    }
    ASSERT_TRUE(alone && inside && group) << Describe(*stub);
    const DRect want = alone->get_rect(c), got = inside->get_rect(c);
    const double slack = (want.x1 - want.x0) / 50;
    EXPECT_NEAR(got.x0, want.x0, slack);
    EXPECT_NEAR(got.y0, want.y0, slack);
    EXPECT_NEAR(got.x1, want.x1, slack);
    EXPECT_NEAR(got.y1, want.y1, slack);
    const DRect own = query<I_anchor>(group)->get_rect(c), reference = group->get_reference_rect();
    EXPECT_NEAR(reference.x0, own.x0, 1e-6);
    EXPECT_NEAR(reference.y0, own.y0, 1e-6);
    EXPECT_NEAR(reference.x1, own.x1, 1e-6);
    EXPECT_NEAR(reference.y1, own.y1, 1e-6);
    Close(wb);
}

// An autofilter's drop-downs (combo boxes the program makes for the filter) are no shapes of the
// sheet: over the filter's empty columns they widened the print to its last one.
TEST_F(ExcelDrawingPeer, AnAutofiltersDropDownsDoNotWidenThePrint)
{
    CSWorkbook* wb = OpenTables("autofilter", R"xml(<table:table table:name="Filtered">
<table:table-row><table:table-cell office:value-type="string"><text:p>Name</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Count</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>a</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="1"/></table:table-row>
</table:table>
<table:database-ranges><table:database-range table:name="__Anonymous_Sheet_DB__0" table:target-range-address="Filtered.A1:Filtered.J2" table:display-filter-buttons="true"/></table:database-ranges>
)xml");
    if (!wb)
        return;
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
    ASSERT_TRUE(stub);
    EXPECT_EQ(Describe(*stub), "");
    int col = -1, row = -1;
    wb->GetSheet(0)->GetUsedExtent(col, row);
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(1, 1));
    Close(wb);
}

TEST_F(ExcelDrawingPeer, ShapesLandInTheCellsLibreOfficeAnchorsThemTo)
{
    // LibreOffice's default cells are 2.258 cm wide and 0.452 cm high: the first rectangle's
    // corners lie inside B3 and D6, the second's inside A1 and C2, the third (anchored to A1
    // with its end cell named) ends inside E8.
    CSWorkbook* wb = OpenTables("anchors", R"xml(<table:table table:name="First"><table:shapes>
<draw:rect draw:style-name="red" svg:x="3cm" svg:y="1.13cm" svg:width="4.9cm" svg:height="1.35cm"/>
<draw:rect draw:style-name="green" svg:x="1cm" svg:y="0.2cm" svg:width="4.7cm" svg:height="0.5cm"/>
</table:shapes>
<table:table-row><table:table-cell><draw:rect draw:style-name="red" table:end-cell-address="First.E8" table:end-x="1.1cm" table:end-y="0.2cm" svg:x="0.5cm" svg:y="0.1cm" svg:width="9.532cm" svg:height="3.264cm"/></table:table-cell></table:table-row>
</table:table>
)xml");
    if (!wb)
        return;
    CSDoc& sheet = *wb->GetSheet(0);
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    ASSERT_TRUE(stub);
    struct Cells {
        int col1, row1, col2, row2;
    };
    std::vector<Cells> got;
    for (const auto& o : stub->Objects().items()) {
        const DRect r = query<I_anchor>(o)->get_rect(stub->Context());
        BYTE anchor[18] = {};
        calcdraw::RectToClientAnchor(r, sheet, anchor);
        auto word = [&](int at) { return int(anchor[at] | anchor[at + 1] << 8); };
        got.push_back({word(2), word(6), word(10), word(14)});
        // Back from the anchor, the same rectangle within a unit.
        LONG back[4] = {};
        calcdraw::ClientAnchorToRect(anchor, sheet, back);
        EXPECT_NEAR(back[0], r.x0, 1);
        EXPECT_NEAR(back[1], r.y0, 1);
        EXPECT_NEAR(back[2], r.x1, 1);
        EXPECT_NEAR(back[3], r.y1, 1);
    }
    std::sort(got.begin(), got.end(), [](const Cells& a, const Cells& b) { return a.row2 * 256 + a.col2 < b.row2 * 256 + b.col2; });
    ASSERT_EQ(got.size(), 3u);
    const Cells want[] = {{0, 0, 2, 1}, {1, 2, 3, 5}, {0, 0, 4, 7}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].col1, want[i].col1) << i;
        EXPECT_EQ(got[i].row1, want[i].row1) << i;
        EXPECT_EQ(got[i].col2, want[i].col2) << i;
        EXPECT_EQ(got[i].row2, want[i].row2) << i;
    }
    Close(wb);
}

// A drawing-selection record: the OfficeArt selection atom naming these shapes, the first one
// focused.
std::vector<BYTE> SelectionRecord(const std::vector<DWORD>& shapes)
{
    Art body = Art().u32(DWORD(shapes.size())).u32(shapes.empty() ? 0 : 1).u32(shapes.empty() ? 0 : shapes[0]);
    for (DWORD id : shapes)
        body.u32(id);
    const Art atom = Art().record(0, 0xF119, body.b);
    Art rec = Art().u16(0x00ED).u16(int(atom.b.size()));
    rec.b.insert(rec.b.end(), atom.b.begin(), atom.b.end());
    return rec.b;
}

// The workbook stream with `extra[k]` put before the EOF of the k-th sheet substream, the
// sheets' positions in the globals moved to match.
std::vector<BYTE> WithBeforeSheetEnds(const std::vector<BYTE>& stream, const std::vector<std::vector<BYTE>>& extra)
{
    auto word = [&](size_t at) { return size_t(stream[at] | stream[at + 1] << 8); };
    std::vector<size_t> boundSheets, eofs;
    int depth = 0;
    for (size_t at = 0; at + 4 <= stream.size(); at += 4 + word(at + 2)) {
        const size_t id = word(at);
        if (id == 0x0809)
            ++depth;
        else if (id == 0x000A && --depth == 0)
            eofs.push_back(at); // the globals' end first, then each sheet's
        else if (id == 0x0085)
            boundSheets.push_back(at + 4);
    }
    if (eofs.empty())
        return stream;
    std::vector<BYTE> out = stream;
    // From the last sheet back, so earlier positions stay valid.
    for (size_t k = std::min(extra.size(), eofs.size() - 1); k-- > 0;) {
        const size_t at = eofs[k + 1];
        out.insert(out.begin() + std::ptrdiff_t(at), extra[k].begin(), extra[k].end());
        for (size_t b : boundSheets) {
            DWORD pos = DWORD(out[b] | out[b + 1] << 8 | out[b + 2] << 16 | DWORD(out[b + 3]) << 24);
            if (pos > at) {
                pos += DWORD(extra[k].size());
                for (int i = 0; i < 4; ++i)
                    out[b + size_t(i)] = BYTE(pos >> (8 * i));
            }
        }
    }
    return out;
}

// Excel writes the shapes selected in its window as a drawing-selection record. It joins the
// drawing data, yet a sheet whose only drawing record is a selection holds no drawing, so the
// drawings of the sheets after it still reach their own sheets.
TEST_F(ExcelDrawingPeer, SelectionsJoinTheDrawingDataWithoutMakingASheetADrawingSheet)
{
    const std::string xls = TablesToXls("selected", R"xml(<table:table table:name="First"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"><text:p>Picked</text:p></draw:rect>
<draw:ellipse draw:style-name="green" svg:x="6cm" svg:y="1cm" svg:width="2cm" svg:height="2cm"/>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
<table:table table:name="Plain"><table:table-row><table:table-cell office:value-type="float" office:value="2"/></table:table-row></table:table>
<table:table table:name="Third"><table:shapes>
<draw:rect draw:style-name="green" svg:x="2cm" svg:y="2cm" svg:width="3cm" svg:height="3cm"/>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="3"/></table:table-row></table:table>
)xml");
    if (xls.empty())
        return;
    const std::vector<BYTE> theirs = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    const std::string selected = folder + "/with-selections.xls";
    booktest::WriteStreams(selected, {{u"Workbook", WithBeforeSheetEnds(theirs, {SelectionRecord({1025, 1026}),
                                                                               SelectionRecord({}),
                                                                               SelectionRecord({1025})})}});

    std::vector<std::string> plain, picked;
    for (const std::string& path : {xls, selected}) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << path;
        ASSERT_EQ(wb->GetSheetCount(), 3);
        std::vector<std::string>& out = path == xls ? plain : picked;
        for (int i = 0; i < 3; ++i) {
            STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(i));
            ASSERT_TRUE(stub);
            out.push_back(Describe(*stub));
        }
        Close(wb);
    }
    EXPECT_NE(plain[0].find("\"Picked\""), std::string::npos) << plain[0];
    EXPECT_EQ(std::count(plain[0].begin(), plain[0].end(), '\n'), 2) << plain[0];
    EXPECT_EQ(plain[1], "");
    EXPECT_EQ(std::count(plain[2].begin(), plain[2].end(), '\n'), 1) << plain[2];
    EXPECT_EQ(picked, plain);
}

// The workbook stream with every OBJ made a form control of this type and every shape that is not
// the patriarch made the host shape Excel stores controls as (shape type 201); the k-th OBJ takes
// option bits flags[k].
std::vector<BYTE> AsControls(std::vector<BYTE> stream, WORD type, const std::vector<WORD>& flags)
{
    auto word = [&](size_t at) { return size_t(stream[at] | stream[at + 1] << 8); };
    auto put = [&](size_t at, size_t v) {
        stream[at] = BYTE(v);
        stream[at + 1] = BYTE(v >> 8);
    };
    size_t objects = 0;
    for (size_t at = 0; at + 4 <= stream.size(); at += 4 + word(at + 2)) {
        const size_t id = word(at), body = at + 4, end = body + word(at + 2);
        if (id == 0x005D && end - body >= 10 && word(body) == 0x0015) {
            put(body + 4, type);
            put(body + 8, objects < flags.size() ? flags[objects] : 0x11);
            ++objects;
        } else if (id == 0x00EC) {
            // FSP atoms (version 2, 8 bytes): the shape type is the header's instance.
            for (size_t k = body; k + 16 <= end; ++k)
                if ((stream[k] & 0x0F) == 2 && word(k + 2) == 0xF00A && word(k + 4) == 8 && word(k + 6) == 0 &&
                    !(stream[k + 12] & 0x1))
                    put(k, (201 << 4) | 2);
        }
    }
    return stream;
}

// Excel keeps a button, check box or option button as a host shape with its OBJ and a TXO of its
// caption: a control whose OBJ says it prints shows its caption in its place, without line or
// fill, and a check box or an option button its mark; one that does not print shows none (its
// empty frame stays).
TEST_F(ExcelDrawingPeer, PrintedControlsShowTheirCaptions)
{
    const std::string xls = TablesToXls("controls", R"xml(<table:table table:name="Form"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="0.6cm"><text:p>First choice</text:p></draw:rect>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="2cm" svg:width="4cm" svg:height="0.6cm"><text:p>Quiet choice</text:p></draw:rect>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="3cm" svg:width="4cm" svg:height="0.6cm"/>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml");
    if (xls.empty())
        return;
    const std::vector<BYTE> theirs = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    // A check box's square and an option button's circle print at the control's left, its
    // caption after them; one without a caption (no TXO) prints its mark alone.
    const struct {
        WORD type;
        const char* drawn;
        const char* uncaptioned;
    } cases[] = {
        {0x07, "type 202 at 35,35 150x25 angle 0 \"First choice\"\n", "type 75 at 35,110 150x25 angle 0\n"},
        {0x0B, "type 202 at 50,35 140x25 angle 0 \"First choice\"\ntype 1 at 40,45 10x10 angle 0\n",
         "type 1 at 40,120 10x10 angle 0\n"},
        {0x0C, "type 202 at 50,35 140x25 angle 0 \"First choice\"\ntype 3 at 40,45 10x10 angle 0\n",
         "type 3 at 40,120 10x10 angle 0\n"},
    };
    for (const auto& [type, expected, uncaptioned] : cases) {
        const std::string path = folder + "/controls-" + std::to_string(type) + ".xls";
        booktest::WriteStreams(path, {{u"Workbook", AsControls(theirs, type, {0x0011, 0x0001, 0x0011})}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << path;
        STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
        ASSERT_TRUE(stub);
        const std::string drawn = Describe(*stub);
        EXPECT_NE(drawn.find("\"First choice\""), std::string::npos) << type << "\n" << drawn;
        EXPECT_EQ(drawn.find("Quiet choice"), std::string::npos) << type << "\n" << drawn;
        EXPECT_EQ(drawn, std::string(expected) + "type 75 at 35,75 150x20 angle 0\n" + uncaptioned) << type;
        Close(wb);
    }
}

// A control whose OBJ says it does not print leaves its frame without fill or line: the host
// shape's own fill (a button's face) printed as a box where the control prints nothing.
TEST_F(ExcelDrawingPeer, AControlThatDoesNotPrintLeavesNoBox)
{
    const std::string xls = TablesToXls("quiet", R"xml(<table:table table:name="Form"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="0.6cm"><text:p>Quiet choice</text:p></draw:rect>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="2cm" svg:width="4cm" svg:height="0.6cm"/>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml");
    if (xls.empty())
        return;
    const std::vector<BYTE> theirs = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    for (const WORD type : {WORD(0x07), WORD(0x0B), WORD(0x0C)}) {
        const std::string path = folder + "/quiet-" + std::to_string(type) + ".xls";
        booktest::WriteStreams(path, {{u"Workbook", AsControls(theirs, type, {0x0001, 0x0001})}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << path;
        STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
        ASSERT_TRUE(stub);
        const ctx::c_ctx c = stub->Context();
        int frames = 0;
        for (const auto& o : stub->Objects().items()) {
            IDrawing* drawing = calcdraw::GetShapeDrawing(o, c);
            ASSERT_TRUE(drawing) << type;
            IAttributeSet* set = nullptr;
            if (SUCCEEDED(drawing->GetAttributes(&set)) && set) {
                LONG_PTR filled = -1, lined = -1;
                EXPECT_EQ(set->GetAttribute1(0x1BB, &filled), S_OK) << type;
                EXPECT_EQ(set->GetAttribute1(0x1FC, &lined), S_OK) << type;
                EXPECT_EQ(filled, 0) << type << ": the frame prints its fill";
                EXPECT_EQ(lined, 0) << type << ": the frame prints its line";
                set->Release();
            }
            drawing->Release();
            ++frames;
        }
        EXPECT_EQ(frames, 2) << type << "\n" << Describe(*stub);
        Close(wb);
    }
}

// The stream with the k-th OBJ cut to its common-object subrecord and followed by list data
// lists[k] (a list box's, which runs to the record's end; or, with its head, another
// subrecord); the sheets' positions move with it.
std::vector<BYTE> WithListData(const std::vector<BYTE>& stream, const std::vector<std::vector<BYTE>>& lists,
                               std::array<BYTE, 4> head = {0x13, 0x00, 0xEE, 0x1F})
{
    auto word = [&](size_t at) { return size_t(stream[at] | stream[at + 1] << 8); };
    std::vector<BYTE> out;
    std::vector<std::pair<size_t, size_t>> moved; // (old position, growth so far) of each record
    std::vector<size_t> boundSheets;
    size_t objects = 0;
    long long growth = 0;
    for (size_t at = 0; at + 4 <= stream.size(); at += 4 + word(at + 2)) {
        const size_t id = word(at), body = at + 4, end = body + word(at + 2);
        moved.emplace_back(at, size_t(growth));
        if (id == 0x0085)
            boundSheets.push_back(out.size() + 4);
        if (id == 0x005D && end - body >= 22 && word(body) == 0x0015 && objects < lists.size()) {
            std::vector<BYTE> obj(stream.begin() + std::ptrdiff_t(body), stream.begin() + std::ptrdiff_t(body + 22));
            const std::vector<BYTE>& list = lists[objects++];
            obj.insert(obj.end(), head.begin(), head.end());
            obj.insert(obj.end(), list.begin(), list.end());
            out.insert(out.end(), {0x5D, 0x00, BYTE(obj.size()), BYTE(obj.size() >> 8)});
            out.insert(out.end(), obj.begin(), obj.end());
            growth += (long long)obj.size() - (long long)(end - body);
            continue;
        }
        out.insert(out.end(), stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(end));
    }
    for (size_t b : boundSheets) {
        const size_t pos = size_t(out[b] | out[b + 1] << 8 | out[b + 2] << 16 | size_t(out[b + 3]) << 24);
        size_t now = pos;
        for (const auto& [old, grown] : moved)
            if (old == pos)
                now = pos + grown;
        for (int i = 0; i < 4; ++i)
            out[b + size_t(i)] = BYTE(now >> (8 * i));
    }
    return out;
}

// A check box's or an option button's check box data gives its state: a checked box prints
// ticked, a chosen option dotted (they printed unchecked); an unchecked one prints its mark
// alone.
TEST_F(ExcelDrawingPeer, CheckedControlsPrintTheirTickOrDot)
{
    const std::string xls = TablesToXls("checked", R"xml(<table:table table:name="Form"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="0.6cm"/>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="2cm" svg:width="4cm" svg:height="0.6cm"/>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml");
    if (xls.empty())
        return;
    const std::vector<BYTE> theirs = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    // The check box data: the state (1 checked, 0 not), the accelerator, two reserved words.
    auto state = [](BYTE checked) { return std::vector<BYTE>{checked, 0, 0, 0, 0, 0, 0, 0}; };
    const struct {
        WORD type;
        const char* drawn;
    } cases[] = {
        {0x0B, "type 1 at 40,45 10x10 angle 0\ntype 0 at 40,45 5x5 angle 0\ntype 1 at 40,80 10x10 angle 0\n"},
        {0x0C, "type 3 at 40,45 10x10 angle 0\ntype 3 at 40,45 5x5 angle 0\ntype 3 at 40,80 10x10 angle 0\n"},
    };
    for (const auto& [type, expected] : cases) {
        const std::string path = folder + "/checked-" + std::to_string(type) + ".xls";
        booktest::WriteStreams(path, {{u"Workbook", WithListData(AsControls(theirs, type, {0x0011, 0x0011}),
                                                                 {state(1), state(0)}, {0x12, 0x00, 0x08, 0x00})}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << path;
        STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
        ASSERT_TRUE(stub);
        EXPECT_EQ(Describe(*stub), expected) << type;
        Close(wb);
    }
}

// A list box's data: the formula naming its source (none when empty), then its own items.
std::vector<BYTE> ListData(std::vector<BYTE> tokens, const std::vector<std::string>& items = {})
{
    std::vector<BYTE> out;
    auto u16 = [&](size_t v) { out.insert(out.end(), {BYTE(v), BYTE(v >> 8)}); };
    if (tokens.empty()) {
        u16(0);
    } else {
        const size_t bytes = (2 + 4 + tokens.size() + 1) & ~size_t(1);
        u16(bytes);
        u16(tokens.size());
        out.insert(out.end(), {0, 0, 0, 0});
        out.insert(out.end(), tokens.begin(), tokens.end());
        if ((2 + 4 + tokens.size()) % 2)
            out.push_back(0);
    }
    u16(items.size());
    u16(0);
    u16(items.empty() ? 0x0008 : 0x000A); // flat, and items held here
    u16(0);
    for (const std::string& item : items) {
        u16(item.size());
        out.push_back(0);
        out.insert(out.end(), item.begin(), item.end());
    }
    return out;
}

// Excel keeps a list box as a host shape whose OBJ holds its list data: a printed one shows the
// items of the cells its formula names (an area or one cell), or the items it holds itself; one
// that does not print shows none. They printed nothing; then in the text boxes' 10-point default.
TEST_F(ExcelDrawingPeer, PrintedListBoxesShowTheirItems)
{
    const std::string xls = TablesToXls("lists", R"xml(<table:table table:name="Form"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="3cm" svg:height="2cm"/>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="4cm" svg:width="3cm" svg:height="2cm"/>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="7cm" svg:width="3cm" svg:height="2cm"/>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="10cm" svg:width="3cm" svg:height="2cm"/>
</table:shapes>
<table:table-row><table:table-cell table:number-columns-repeated="7"/><table:table-cell office:value-type="string"><text:p>Blue</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="7"/><table:table-cell office:value-type="string"><text:p>Green</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="7"/><table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="7"/><table:table-cell office:value-type="string"><text:p>Yellow</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="7"/><table:table-cell office:value-type="string"><text:p>Quiet</text:p></table:table-cell></table:table-row>
</table:table>
)xml");
    if (xls.empty())
        return;
    const std::vector<BYTE> theirs = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    const std::vector<std::vector<BYTE>> lists = {
        ListData({0x25, 0, 0, 2, 0, 0x07, 0xC0, 0x07, 0xC0}), // H1:H3
        ListData({0x24, 3, 0, 0x07, 0xC0}),                   // H4
        ListData({0x24, 4, 0, 0x07, 0xC0}),                   // H5, in a box that does not print
        ListData({}, {"One", "Two"}),
    };
    const std::string path = folder + "/lists.xls";
    booktest::WriteStreams(path, {{u"Workbook", WithListData(AsControls(theirs, 0x12, {0x11, 0x11, 0x01, 0x11}), lists)}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << path;
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
    ASSERT_TRUE(stub);
    const ctx::c_ctx c = stub->Context();
    std::vector<std::string> texts;
    std::vector<LONG> heights; // of all the items, in twips (0: not one size)
    for (const auto& o : stub->Objects().items())
        if (const std::string t = TextOf(c, o); !t.empty()) {
            texts.push_back(t);
            TPtr<zoo::text::I_text_item> item =
                query<zoo::text::I_text_item>(query<I_the_object>(o)->find_decorator(c, u"text"));
            TPtr<rtf::I_helper> helper = rtf::create_helper(c);
            ASSERT_TRUE(helper && item && item->get_rich_text(c));
            helper->set_rtf(item->get_rich_text(c).get());
            CHARFORMAT2W cf{};
            cf.cbSize = sizeof cf;
            ASSERT_TRUE(SUCCEEDED(helper->get_char_format_all(&cf)));
            heights.push_back(cf.dwMask & CFM_SIZE ? cf.yHeight : 0);
        }
    const std::string drawn = Describe(*stub);
    ASSERT_EQ(texts.size(), 3u) << drawn;
    // Excel draws the items in its 8-point control font whatever the sheet's default font.
    EXPECT_EQ(heights, std::vector<LONG>(3, 160)) << drawn;
    auto lines = [](std::string t) {
        std::replace(t.begin(), t.end(), '\r', '\n');
        return t;
    };
    EXPECT_EQ(lines(texts[0]), "Blue\nGreen\n42") << drawn;
    EXPECT_EQ(lines(texts[1]), "Yellow") << drawn;
    EXPECT_EQ(lines(texts[2]), "One\nTwo") << drawn;
    EXPECT_EQ(drawn.find("Quiet"), std::string::npos) << drawn;
    Close(wb);
}

// Drawing data damaged inside one shape (its property table announces more properties than it
// holds, as a fuzzer made one) keeps the sheet's other shapes with their texts.
TEST_F(ExcelDrawingPeer, DamageInsideAShapeKeepsTheOtherShapes)
{
    const std::string xls = TablesToXls("damaged-shape", R"xml(<table:table table:name="Shapes"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="1cm"><text:p>First box</text:p></draw:rect>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="3cm" svg:width="4cm" svg:height="1cm"><text:p>Second box</text:p></draw:rect>
<draw:rect draw:style-name="green" svg:x="1cm" svg:y="5cm" svg:width="4cm" svg:height="1cm"><text:p>Third box</text:p></draw:rect>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml");
    if (xls.empty())
        return;
    std::vector<BYTE> stream = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    auto word = [&](size_t at) { return size_t(stream[at] | stream[at + 1] << 8); };
    std::vector<size_t> tables; // the property tables in the sheet's drawing records
    for (size_t at = 0; at + 4 <= stream.size(); at += 4 + word(at + 2))
        if (word(at) == 0x00EC)
            for (size_t k = at + 4; k + 8 <= at + 4 + word(at + 2); ++k)
                if ((stream[k] & 0x0F) == 3 && word(k + 2) == 0xF00B)
                    tables.push_back(k);
    ASSERT_EQ(tables.size(), 3u);
    stream[tables[1]] = BYTE((stream[tables[1]] & 0x0F) | 0xF0); // 4095 properties
    stream[tables[1] + 1] = 0xFF;
    const std::string path = folder + "/damaged-shape.xls";
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
    ASSERT_TRUE(stub);
    const std::string drawn = Describe(*stub);
    EXPECT_NE(drawn.find("\"First box\""), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\"Third box\""), std::string::npos) << drawn;
    Close(wb);
}

// Some writers put the drawing data of the shape after an embedded chart in CONTINUE records
// right after the chart's EOF (the sheet's drawing was cut short there, its later shapes lost):
// they join the drawing data as CONTINUE records after an OBJ or a TXO do.
TEST_F(ExcelDrawingPeer, DrawingDataAfterAnEmbeddedChartGoesOnInContinues)
{
    const std::string xls = TablesToXls("after-chart", R"xml(<table:table table:name="Shapes"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="1cm"><text:p>Before chart</text:p></draw:rect>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="3cm" svg:width="4cm" svg:height="1cm"><text:p>After chart</text:p></draw:rect>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml");
    if (xls.empty())
        return;
    const std::vector<BYTE> theirs = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    auto word = [&](size_t at) { return size_t(theirs[at] | theirs[at + 1] << 8); };
    // The second shape's container (a drawing record that starts with one, after a TXO): an
    // empty chart substream goes before it and it becomes a CONTINUE.
    std::vector<BYTE> stream;
    bool afterText = false, moved = false;
    for (size_t at = 0; at + 4 <= theirs.size(); at += 4 + word(at + 2)) {
        const size_t id = word(at), length = word(at + 2);
        std::vector<BYTE> record(theirs.begin() + std::ptrdiff_t(at), theirs.begin() + std::ptrdiff_t(at + 4 + length));
        if (id == 0x01B6)
            afterText = true;
        if (id == 0x00EC && afterText && !moved && length >= 4 && word(at + 6) == 0xF004) {
            const BYTE chart[] = {0x09, 0x08, 0x10, 0x00, 0x00, 0x06, 0x20, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0x0A, 0x00, 0x00, 0x00};
            stream.insert(stream.end(), std::begin(chart), std::end(chart));
            record[0] = 0x3C;
            record[1] = 0x00;
            moved = true;
        }
        stream.insert(stream.end(), record.begin(), record.end());
    }
    ASSERT_TRUE(moved);
    const std::string path = folder + "/after-chart.xls";
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
    ASSERT_TRUE(stub);
    const std::string drawn = Describe(*stub);
    EXPECT_NE(drawn.find("\"Before chart\""), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("\"After chart\""), std::string::npos) << drawn;
    Close(wb);
}

// A text box prints its text where its TXO aligns it, top, middle or bottom, whatever its shape's
// properties say (a top-aligned box's text printed in its middle); our save keeps each.
TEST_F(ExcelDrawingPeer, ATextBoxTakesItsTxoVerticalAlignment)
{
    // The TXOs in order get top (1), middle (2), bottom (3).
    const std::string path = ThreeBoxesWithTxoOptions("valign", {"Top box", "Middle box", "Bottom box"}, 0x8F, 4);
    if (path.empty())
        return;
    const LONG want[] = {0, 1, 2};
    CheckBoxesOpenedAndSaved(path, {"Top box", "Middle box", "Bottom box"},
                             [&](const ctx::c_ctx& c, zoo::text::I_text_item& item, int i, const std::string& where) {
                                 EXPECT_EQ(item.get_valign(c), want[i]) << where;
                             });
}

// A text box's paragraphs take the TXO's horizontal alignment, left, centre or right (every box
// printed centred, the text services' default); our save keeps each.
TEST_F(ExcelDrawingPeer, ATextBoxTakesItsTxoHorizontalAlignment)
{
    // The TXOs in order get left (1), centre (2), right (3).
    const std::string path = ThreeBoxesWithTxoOptions("halign", {"Left box", "Centred box", "Right box"}, 0xF1, 1);
    if (path.empty())
        return;
    const WORD want[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT};
    CheckBoxesOpenedAndSaved(path, {"Left box", "Centred box", "Right box"},
                             [&](const ctx::c_ctx& c, zoo::text::I_text_item& item, int i, const std::string& where) {
                                 TPtr<rtf::I_helper> helper = rtf::create_helper(c);
                                 ASSERT_TRUE(helper && item.get_rich_text(c)) << where;
                                 helper->set_rtf(item.get_rich_text(c).get());
                                 PARAFORMAT2 pf{};
                                 pf.cbSize = sizeof pf;
                                 ASSERT_TRUE(SUCCEEDED(helper->get_para_format_all(&pf))) << where;
                                 EXPECT_TRUE(pf.dwMask & PFM_ALIGNMENT) << where;
                                 EXPECT_EQ(pf.wAlignment, want[i]) << where;
                             });
}

// A sheet that holds shapes and no cell prints its shapes.
TEST_F(ExcelDrawingPeer, ASheetOfShapesAlonePrints)
{
    CSWorkbook* wb = OpenTables("shapes-only", R"xml(<table:table table:name="Shapes"><table:shapes>
<draw:rect draw:style-name="red" svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"><text:p>Boxed words</text:p></draw:rect>
</table:shapes><table:table-row><table:table-cell/></table:table-row></table:table>
)xml");
    if (!wb)
        return;
    CSDoc* sheet = wb->GetActiveSheet();
    ASSERT_TRUE(sheet);
    EXPECT_NE(Describe(*calcdraw::GetSheetStub(*sheet)), "");
    EXPECT_TRUE(sheet->HasUsedExtent());
    std::vector<DWORD> job;
    EXPECT_GT(wb->PaginateForPrint(job, 1), 0);
    Close(wb);
}

} // namespace

namespace {

// The line width (points) a loaded shape holds itself; -1 when it holds none.
float OwnLineWidth(const ctx::c_ctx& c, const TPtr<I_base_object>& o)
{
    float width = -1;
    if (IDrawing* drawing = calcdraw::GetShapeDrawing(o, c)) {
        IAttributeSet* set = nullptr;
        LONG_PTR v = 0;
        if (SUCCEEDED(drawing->GetAttributes(&set)) && set) {
            if (set->GetAttribute1(0x1CB, &v) == S_OK)
                width = std::bit_cast<float>(INT32(v));
            set->Release();
        }
        drawing->Release();
    }
    return width;
}

} // namespace

TEST_F(ExcelDrawingPeer, AShapeWithoutALineWidthTakesTheFormatsThinLine)
{
    std::string head = kHead;
    const std::string styles = "</office:automatic-styles>";
    head.insert(head.find(styles), R"xml(<style:style style:name="wide" style:family="graphic"><style:graphic-properties svg:stroke-width="0.1cm" svg:stroke-color="#000000"/></style:style>
)xml");
    const std::string xls = FodsToXls("widths", head + R"xml(<table:table table:name="Lines"><table:shapes>
<draw:line draw:style-name="wide" svg:x1="1cm" svg:y1="1cm" svg:x2="5cm" svg:y2="3cm"/>
</table:shapes><table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row></table:table>
)xml" + kTail);
    if (xls.empty())
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    // LibreOffice writes the line's 1 mm; renamed to an id no reader knows, the file gives none.
    std::vector<BYTE> stream = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    auto word = [&](size_t at) { return size_t(stream[at] | stream[at + 1] << 8); };
    std::vector<BYTE> widthless = stream;
    int renamed = 0;
    for (size_t at = 0; at + 4 <= stream.size(); at += 4 + word(at + 2)) {
        if (word(at) != 0x00EC)
            continue;
        const size_t end = std::min(stream.size(), at + 4 + word(at + 2));
        for (size_t k = at + 4; k + 8 <= end; ++k)
            if (word(k + 2) == 0xF00B && (stream[k] & 0x0F) == 3) {
                const size_t count = word(k) >> 4;
                for (size_t i = 0; i < count && k + 14 + 6 * i <= end; ++i)
                    if ((word(k + 8 + 6 * i) & 0x3FFF) == 0x1CB) {
                        widthless[k + 8 + 6 * i] = 0xFE;
                        widthless[k + 9 + 6 * i] = 0x03;
                        ++renamed;
                    }
            }
    }
    if (renamed == 0)
        GTEST_SKIP() << "LibreOffice wrote no line width";
    const std::string bare = folder + "/widths-bare.xls";
    booktest::WriteStreams(bare, {{u"Workbook", widthless}});

    struct Case {
        std::string path;
        bool fileWidth;
    } const cases[] = {{xls, true}, {bare, false}};
    for (const Case& k : cases) {
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(k.path))) << k.path;
        STUB_sheet* stub = calcdraw::GetSheetStub(*wb->GetSheet(0));
        ASSERT_TRUE(stub);
        const auto& items = stub->Objects().items();
        ASSERT_EQ(items.size(), 1u) << Describe(*stub);
        const float width = OwnLineWidth(stub->Context(), items.front());
        if (k.fileWidth)
            EXPECT_NEAR(width, 72 / 25.4, 0.05) << "the file's 1 mm";
        else
            EXPECT_FLOAT_EQ(width, 0.75f) << "9,525 EMU";
        EXPECT_GT(width, 0.0f) << k.path;
        Close(wb);
    }
}
