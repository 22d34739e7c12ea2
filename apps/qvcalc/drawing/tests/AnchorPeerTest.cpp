// Cell anchors against LibreOffice: shapes LibreOffice places on a sheet with a wide column and a
// tall row, written as .xls, open here on the cells LibreOffice anchored them to, at the offsets
// within those cells (1/1024 of a column's width, 1/256 of a row's height) it wrote, within one
// drawing unit.
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "libs/qvo/core/Anchor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace qvo;

namespace {

// Column and row first, then offset, for both corners: col1 dx1 row1 dy1 col2 dx2 row2 dy2.
using Anchor = std::array<int, 8>;

// The client anchors (Escher record 0xF010, 18 bytes) of the drawing records in the stream.
std::vector<Anchor> AnchorsIn(const std::vector<BYTE>& stream)
{
    std::vector<Anchor> out;
    auto word = [&](size_t at) { return int(stream[at] | stream[at + 1] << 8); };
    for (size_t i = 0; i + 8 + 18 <= stream.size(); ++i) {
        if (stream[i + 2] != 0x10 || stream[i + 3] != 0xF0 || stream[i + 4] != 18 || stream[i + 5] || stream[i + 6] ||
            stream[i + 7])
            continue;
        Anchor a{};
        for (int k = 0; k < 8; ++k)
            a[size_t(k)] = word(i + 8 + 2 + 2 * size_t(k));
        out.push_back(a);
        i += 8 + 18 - 1;
    }
    return out;
}

bool CellsFirst(const Anchor& a, const Anchor& b)
{
    return std::tie(a[2], a[0], a[6], a[4]) < std::tie(b[2], b[0], b[6], b[4]);
}

class AnchorPeer : public booktest::PeerBookTest {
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
    std::string ToXls(const std::string& name, const std::string& fods) { return FodsToXls(name, fods); }

    static inline bool s_ready = false;
};

constexpr const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>
<style:style style:name="wide" style:family="table-column"><style:table-column-properties style:column-width="5cm"/></style:style>
<style:style style:name="tall" style:family="table-row"><style:table-row-properties style:row-height="1.5cm" style:use-optimal-row-height="false"/></style:style>
<style:style style:name="red" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="First"><table:shapes>
<draw:rect draw:style-name="red" svg:x="3.1cm" svg:y="1.3cm" svg:width="4.2cm" svg:height="2.1cm"/>
<draw:rect draw:style-name="red" svg:x="0.7cm" svg:y="0.1cm" svg:width="1.3cm" svg:height="0.3cm"/>
<draw:rect draw:style-name="red" svg:x="8.9cm" svg:y="3.4cm" svg:width="2.6cm" svg:height="1.9cm"/>
</table:shapes>
<table:table-column table:default-cell-style-name="Default"/>
<table:table-column table:style-name="wide" table:default-cell-style-name="Default"/>
<table:table-column table:number-columns-repeated="10" table:default-cell-style-name="Default"/>
<table:table-row><table:table-cell/></table:table-row>
<table:table-row><table:table-cell/></table:table-row>
<table:table-row table:style-name="tall"><table:table-cell/></table:table-row>
<table:table-row table:number-rows-repeated="20"><table:table-cell/></table:table-row>
</table:table>
</office:spreadsheet></office:body></office:document>
)";

TEST_F(AnchorPeer, ShapesOpenWithTheCellsAndOffsetsLibreOfficeAnchoredThemAt)
{
    const std::string xls = ToXls("offsets", kSheet);
    if (xls.empty())
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    const auto streams = booktest::ReadStreams(xls, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    std::vector<Anchor> theirs = AnchorsIn(streams.at(u"Workbook"));
    ASSERT_EQ(theirs.size(), 3u) << "LibreOffice wrote one anchor a shape";
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(xls)));
    CSDoc& sheet = *wb->GetSheet(0);
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    ASSERT_TRUE(stub);
    // Ours: each object's cells as the sheet's anchor gives them, and its rectangle.
    struct Placed {
        Anchor cells;
        DRect rect;
    };
    std::vector<Placed> ours;
    for (const auto& o : stub->Objects().items()) {
        const DRect r = query<I_anchor>(o)->get_rect(stub->Context());
        BYTE bytes[18] = {};
        calcdraw::RectToClientAnchor(r, sheet, bytes);
        Anchor a{};
        for (int k = 0; k < 8; ++k)
            a[size_t(k)] = int(bytes[2 + 2 * k] | bytes[3 + 2 * k] << 8);
        ours.push_back({a, r});
    }
    ASSERT_EQ(ours.size(), theirs.size());
    std::sort(theirs.begin(), theirs.end(), CellsFirst);
    std::sort(ours.begin(), ours.end(), [](const Placed& a, const Placed& b) { return CellsFirst(a.cells, b.cells); });
    // The wide column B and the tall row 3 carry offsets that only their own sizes give.
    EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(), [](const Anchor& a) { return a[0] == 1 && a[1] > 0; }));
    EXPECT_TRUE(std::any_of(theirs.begin(), theirs.end(), [](const Anchor& a) { return a[2] == 2 || a[6] == 2; }));
    // LibreOffice's anchor edge in drawing units: the cell's start plus its share of the cell.
    auto x = [&](int col, int part) { return calcdraw::ColumnStart(col, sheet) + part * double(sheet.GetColumnWidth(col)) / 1024; };
    auto y = [&](int row, int part) { return calcdraw::RowStart(row, sheet) + part * double(sheet.GetRowHeight(row)) / 256; };
    for (size_t i = 0; i < ours.size(); ++i) {
        const Anchor& t = theirs[i];
        for (size_t k : {0u, 2u, 4u, 6u})
            EXPECT_EQ(ours[i].cells[k], t[k]) << "shape " << i << ", cell word " << k;
        const DRect& r = ours[i].rect;
        EXPECT_NEAR(r.x0, x(t[0], t[1]), 1) << "shape " << i;
        EXPECT_NEAR(r.y0, y(t[2], t[3]), 1) << "shape " << i;
        EXPECT_NEAR(r.x1, x(t[4], t[5]), 1) << "shape " << i;
        EXPECT_NEAR(r.y1, y(t[6], t[7]), 1) << "shape " << i;
    }
    Close(wb);
}

// Opened and saved again as .xls, unmoved shapes keep the anchor words LibreOffice wrote, and
// LibreOffice reads our file with the same anchors.
TEST_F(AnchorPeer, AnchorsReadAreWrittenBackWordForWord)
{
    const std::string xls = ToXls("again", kSheet);
    if (xls.empty())
        GTEST_SKIP() << "/usr/bin/soffice did not convert";
    std::vector<Anchor> theirs = AnchorsIn(booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook"));
    ASSERT_EQ(theirs.size(), 3u);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(xls)));
    const std::string ours = folder + "/ours.xls";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(ours)));
    Close(wb);
    std::vector<Anchor> written = AnchorsIn(booktest::ReadStreams(ours, {u"Workbook"}).at(u"Workbook"));
    std::sort(theirs.begin(), theirs.end(), CellsFirst);
    std::sort(written.begin(), written.end(), CellsFirst);
    EXPECT_EQ(written, theirs);

    // LibreOffice opens our file on the same cells; its own rounding, through the column
    // widths and row heights it reads, moves an offset by a unit or two when it saves again.
    const std::string to = folder + "/fromOurs";
    ASSERT_TRUE(Convert({ours}, booktest::kExcel97, to));
    std::vector<Anchor> again = AnchorsIn(booktest::ReadStreams(to + "/ours.xls", {u"Workbook"}).at(u"Workbook"));
    std::sort(again.begin(), again.end(), CellsFirst);
    ASSERT_EQ(again.size(), theirs.size());
    for (size_t i = 0; i < again.size(); ++i)
        for (size_t k = 0; k < 8; ++k) {
            if (k % 2 == 0)
                EXPECT_EQ(again[i][k], theirs[i][k]) << "shape " << i << ", cell word " << k;
            else
                EXPECT_NEAR(again[i][k], theirs[i][k], 2) << "shape " << i << ", offset word " << k;
        }
}

} // namespace
