// Painting tables: the strips' bands pixel by pixel, and a table's borders, background,
// selection mark and text on a page-sized bitmap.
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableDrawCount.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"

#include <string>
#include <vector>

namespace {

constexpr COLORREF Blue = RGB(0, 0, 255);
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF White = RGB(255, 255, 255);

// A blue bitmap of w x h pixels in MM_TEXT.
struct Canvas {
    Canvas(int w, int h)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(GetDC(nullptr), w, h);
        old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(Blue);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    std::string Row(int y, int from, int to) const
    {
        std::string s;
        for (int x = from; x < to; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            s += c == Red ? 'R' : c == White ? 'W' : c == Blue ? '.' : '?';
        }
        return s;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TableBorderLine LineOf(int type, int side)
{
    TableBorderLine line(Red, 0);
    line.SetLineType(type);
    line.side = side;
    return line;
}

class TableDraw : public qvwtest::WriteTest {};

} // namespace

TEST_F(TableDraw, BandedStripsDrawMitredBandsByTheirShares)
{
    struct Case {
        int type, side;
        RECT rect;
        int y;
        const char* row; // pixels 0..11 of row y
    } cases[] = {
        // A vertical left strip 9 pixels wide: 8 lines, three in the colour, three white, two.
        {5, 0, {0, 0, 8, 20}, 10, "RRRWWWRR...."},
        // The right side runs from the right edge inward.
        {5, 2, {0, 0, 8, 20}, 10, ".RRWWWRRR..."},
        // Line i starts i pixels lower: row 1 holds lines 0 and 1 only.
        {5, 0, {0, 0, 8, 20}, 1, "RR.........."},
        // Five bands of type 16 over 10 pixels.
        {16, 0, {0, 0, 10, 30}, 15, "RRWWRRWWRR.."},
        // A vertical strip for the top side, and a horizontal one for the left, draw nothing.
        {5, 1, {0, 0, 8, 20}, 10, "............"},
        {5, 0, {0, 0, 20, 8}, 4, "............"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.side) + "/" + std::to_string(c.y));
        Canvas canvas(40, 40);
        const TableBorderLine line = LineOf(c.type, c.side);
        ASSERT_NE(line.strip, nullptr);
        line.strip->DrawStrip(LineDrawContext{canvas.dc, line}, c.rect);
        EXPECT_EQ(canvas.Row(c.y, 0, 12), c.row);
    }
    // A horizontal top strip: line i one pixel lower and shorter at both ends.
    Canvas canvas(40, 40);
    const TableBorderLine top = LineOf(5, 1);
    top.strip->DrawStrip(LineDrawContext{canvas.dc, top}, RECT{0, 0, 20, 3});
    EXPECT_EQ(canvas.Row(0, 0, 22), "RRRRRRRRRRRRRRRRRRRR..");
    EXPECT_EQ(canvas.Row(1, 0, 22), ".WWWWWWWWWWWWWWWWWW...");
    EXPECT_EQ(canvas.Row(2, 0, 22), "..RRRRRRRRRRRRRRRR....");
    // A plain line fills its rectangle one pixel line at a time.
    Canvas plain(40, 40);
    const TableBorderLine solid = LineOf(0, 0);
    solid.strip->DrawStrip(LineDrawContext{plain.dc, solid}, RECT{2, 2, 4, 10});
    EXPECT_EQ(plain.Row(5, 0, 6), "..RRR.");
}

TEST_F(TableDraw, CellsDrawBackgroundSelectionTextAndBorders)
{
    CWDocument* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* anchor = doc->GetMainBody();
    auto* table = new CTable;
    auto* row = new TableRow(table, 200);
    row->m_nRule = TableRow::Exact;
    table->m_rows.push_back(row);
    for (int c = 0; c < 2; ++c) {
        auto* cell = new CTableItemCell(row, 400);
        row->AddItem(cell);
        for (int side = 0; side < 4; ++side)
            cell->m_lines[side].colour = Red;
        auto* content = new CWTableCellContent(anchor, cell, 400, 200);
        cell->SetContent(content);
    }
    auto* second = table->GetRow(0)->m_items[1]->GetCell();
    second->SetBackground(CWTableCellBackgroundShadeStyle::FromSolidColour(RGB(0, 255, 0)));
    second->m_lines[1].colour = COLORREF(-1); // never drawn
    // The second cell is selected with the first, which holds the caret.
    table->m_selection.push_back(table->GetRow(0)->m_items[1]);
    table->m_selection.push_back(table->GetRow(0)->m_items[0]);

    // 96 dpi, MM_LOMETRIC: 400 units are 151 pixels; the table's top-left at (100, 100) units.
    Canvas canvas(400, 200);
    SetMapMode(canvas.dc, MM_LOMETRIC);
    table->Draw(canvas.dc, 0, -1, 100, 100, 0);
    SetMapMode(canvas.dc, MM_TEXT);
    POINT corner{100, -100};
    SetMapMode(canvas.dc, MM_LOMETRIC);
    LPtoDP(canvas.dc, &corner, 1);
    SetMapMode(canvas.dc, MM_TEXT);
    const int x0 = corner.x, y0 = corner.y;
    // The caret's cell alone is no selection of cells: it shows no band.
    table->m_selection.assign(1, table->GetRow(0)->m_items[0]);
    Canvas caretOnly(400, 200);
    SetMapMode(caretOnly.dc, MM_LOMETRIC);
    table->Draw(caretOnly.dc, 0, -1, 100, 100, 0);
    SetMapMode(caretOnly.dc, MM_TEXT);
    EXPECT_EQ(GetPixel(caretOnly.dc, x0 + 5, y0 + 30), Blue);
    EXPECT_EQ(GetPixel(caretOnly.dc, x0 + 100, y0 + 30), Blue);
    // The top border runs over both cells; the first cell's left edge too.
    EXPECT_EQ(GetPixel(canvas.dc, x0 + 20, y0), Red);
    EXPECT_EQ(GetPixel(canvas.dc, x0 + 200, y0), Red);
    EXPECT_EQ(GetPixel(canvas.dc, x0, y0 + 30), Red);
    // The selection band of the first cell (not printing), the green background of the second.
    EXPECT_EQ(GetPixel(canvas.dc, x0 + 5, y0 + 30), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(canvas.dc, x0 + 156, y0 + 30), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(canvas.dc, x0 + 100, y0 + 30), Blue);
    EXPECT_EQ(GetPixel(canvas.dc, x0 + 200, y0 + 30), RGB(0, 255, 0));
    // The second cell's right line has no colour: its edge shows the background.
    EXPECT_NE(GetPixel(canvas.dc, x0 + 302, y0 + 30), Red);
    table->Release();
    doc->OnCloseDocument();
}

TEST_F(TableDraw, AnEdgeTwoCellsShareIsDrawnOnceAsWideAsAnOuterOne)
{
    CWDocument* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* anchor = doc->GetMainBody();
    auto* table = new CTable;
    for (int r = 0; r < 2; ++r) {
        auto* row = new TableRow(table, 200);
        row->m_nRule = TableRow::Exact;
        table->m_rows.push_back(row);
        for (int c = 0; c < 2; ++c) {
            auto* cell = new CTableItemCell(row, 400);
            row->AddItem(cell);
            for (int side = 0; side < 4; ++side) {
                cell->m_lines[side].colour = Red;
                cell->m_lines[side].width = 2;
            }
            cell->SetContent(new CWTableCellContent(anchor, cell, 400, 200));
        }
    }
    // The lengths of the red runs along a pixel row or column.
    auto runs = [](const std::string& pixels) {
        std::vector<int> lengths;
        int n = 0;
        for (const char p : pixels + '.') {
            if (p == 'R') {
                ++n;
            } else if (n > 0) {
                lengths.push_back(n);
                n = 0;
            }
        }
        return lengths;
    };
    auto draw = [&](Canvas& canvas) {
        SetMapMode(canvas.dc, MM_LOMETRIC);
        table->Draw(canvas.dc, 0, -1, 100, 100, 0);
        POINT corner{100, -100};
        LPtoDP(canvas.dc, &corner, 1);
        SetMapMode(canvas.dc, MM_TEXT);
        return corner;
    };
    {
        Canvas canvas(500, 300);
        const POINT at = draw(canvas);
        // Across the first row's middle: the left, inner and right lines equally wide.
        const std::vector<int> across = runs(canvas.Row(at.y + 40, 0, 500));
        ASSERT_EQ(across.size(), 3u);
        EXPECT_EQ(across[1], across[0]);
        EXPECT_EQ(across[2], across[0]);
        // Down the first column's middle: top, inner and bottom lines.
        std::string down;
        for (int y = 0; y < 300; ++y)
            down += GetPixel(canvas.dc, at.x + 60, y) == Red ? 'R' : '.';
        const std::vector<int> lines = runs(down);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], lines[0]);
        EXPECT_EQ(lines[2], lines[0]);
    }
    // The cell before the edge draws no line there: the cell after it does.
    table->GetRow(0)->m_items[0]->GetCell()->m_lines[1].visible = 0;
    {
        Canvas canvas(500, 300);
        const POINT at = draw(canvas);
        const std::vector<int> across = runs(canvas.Row(at.y + 40, 0, 500));
        ASSERT_EQ(across.size(), 3u);
        EXPECT_EQ(across[1], across[0]);
    }
    table->Release();
    doc->OnCloseDocument();
}

TEST_F(TableDraw, ARowOfManyCellsFindsEachCellsNeighbourAtOnce)
{
    // Each cell's left edge asks whether the cell before it drew it: looking for the cell in its
    // row made a row of many cells quadratic to draw.
    CWDocument* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* anchor = doc->GetMainBody();
    auto* table = new CTable;
    auto* row = new TableRow(table, 200);
    row->m_nRule = TableRow::Exact;
    table->m_rows.push_back(row);
    constexpr int cells = 2000;
    for (int c = 0; c < cells; ++c) {
        auto* cell = new CTableItemCell(row, 20);
        row->AddItem(cell);
        for (int side = 0; side < 4; ++side) {
            cell->m_lines[side].colour = Red;
            cell->m_lines[side].width = 2;
        }
        cell->SetContent(new CWTableCellContent(anchor, cell, 20, 200));
    }
    Canvas canvas(500, 300);
    SetMapMode(canvas.dc, MM_LOMETRIC);
    const long long before = wtables::EdgeLookupsForTesting();
    table->Draw(canvas.dc, 0, -1, 100, 100, 0);
    EXPECT_LT(wtables::EdgeLookupsForTesting() - before, 4LL * cells);
    table->Release();
    doc->OnCloseDocument();
}
