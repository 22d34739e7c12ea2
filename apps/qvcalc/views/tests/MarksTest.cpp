// Marks painted over the cells, read back from the window's picture: the formula and comment
// triangles, and in page-break preview the grey outside the print areas with the pagination's
// frames and break lines.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CommentData.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/ViewCommands.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <cstdio>
#include <memory>

namespace {

using viewtest::ViewTest;

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class Marks : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    void TearDown() override
    {
        for (const std::string& p : pictures)
            std::remove(p.c_str());
        ViewTest::TearDown();
    }
    // The window painted afresh; pixels read from its saved picture.
    struct Picture {
        HDC dc = nullptr;
        HBITMAP bm = nullptr;
        HGDIOBJ old = nullptr;
        explicit Picture(const std::string& path)
        {
            bm = GdiLoadBitmapPng(path.c_str());
            dc = CreateCompatibleDC(nullptr);
            old = SelectObject(dc, bm);
        }
        ~Picture()
        {
            SelectObject(dc, old);
            DeleteObject(bm);
            DeleteDC(dc);
        }
        COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    };
    std::unique_ptr<Picture> Paint()
    {
        grid().Invalidate(TRUE);
        const std::string path = TempPath("marks" + std::to_string(pictures.size()) + ".png");
        pictures.push_back(path);
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
        return std::make_unique<Picture>(path);
    }
    void Comment(int col, int row)
    {
        if (!sheet().FindCell(WORD(row), BYTE(col)))
            sheet().SetCellText(col, row, u"c");
        CSCell* cell = sheet().FindCell(WORD(row), BYTE(col));
        ASSERT_NE(cell, nullptr);
        cell->SetComment(std::make_unique<CSCommentData>(cell));
    }
    RECT Cell(int col, int row) { return grid().RangeToClientRect(RECT{col, row, col, row}, 0); }
    std::vector<std::string> pictures;
};

TEST_F(Marks, FormulaMarksFollowTheSheetsOptionElseTheApplications)
{
    sheet().SetCellText(1, 1, u"=1+2");
    sheet().SetCellText(1, 2, u"plain");
    grid().MoveToCell(POINT{6, 8});
    const struct {
        bool sheetGivesIt, sheetValue, appValue, shown;
    } cases[] = {
        {false, false, false, false},
        {false, false, true, true},
        {true, false, true, false},
        {true, true, false, true},
    };
    for (const auto& c : cases) {
        sheet().ViewOptions().mask &= ~DWORD(1u << 17);
        sheet().ViewOptions().values &= ~DWORD(1u << 26);
        if (c.sheetGivesIt)
            sheet().ViewOptions().Set(17, c.sheetValue ? 1 : 0);
        DWORD& app = CSAppSettings::Get().viewOptions.values;
        app = c.appValue ? app | (1u << 26) : app & ~DWORD(1u << 26);
        grid().ReloadViewOptions();
        const auto p = Paint();
        const RECT formula = Cell(1, 1), text = Cell(1, 2);
        EXPECT_EQ(p->At(formula.left + 1, formula.bottom - 2) == kBlue, c.shown)
            << c.sheetGivesIt << c.sheetValue << c.appValue;
        EXPECT_NE(p->At(text.left + 1, text.bottom - 2), kBlue) << "only formula cells";
        // The mark is a triangle: its far corner stays the cell's colour.
        EXPECT_NE(p->At(formula.left + 4, formula.bottom - 5), kBlue);
    }
}

TEST_F(Marks, CommentMarksSitAtTheTopRightOfTheCellOrItsMergedArea)
{
    sheet().SetCellText(2, 1, u"noted");
    Comment(2, 1);
    sheet().SetCellText(3, 4, u"merged");
    sheet().MergeCells(CSRange{3, 4, 4, 5}, nullptr);
    Comment(3, 4);
    sheet().SetCellText(2, 6, u"none");
    grid().MoveToCell(POINT{7, 9});
    const auto p = Paint();
    const RECT noted = Cell(2, 1), none = Cell(2, 6);
    EXPECT_EQ(p->At(noted.right - 2, noted.top + 1), kRed);
    EXPECT_NE(p->At(noted.right - 5, noted.top + 4), kRed) << "a triangle, not a square";
    EXPECT_NE(p->At(none.right - 2, none.top + 1), kRed);
    const RECT merged = grid().RangeToClientRect(RECT{3, 4, 4, 5}, 0), anchor = Cell(3, 4);
    EXPECT_EQ(p->At(merged.right - 2, merged.top + 1), kRed);
    EXPECT_NE(p->At(anchor.right - 2, anchor.top + 1), kRed) << "the merged area's corner, not the anchor's";
}

TEST_F(Marks, CommentMarksShowOnFilledAndSelectedCellsToo)
{
    CSFormat fill;
    fill.Record().SetBackground(5);
    sheet().SetCellText(1, 1, u"a");
    sheet().ApplyFormatToRange(CSRange{1, 1, 1, 1}, fill, nullptr);
    Comment(1, 1);
    Comment(1, 3);
    grid().SelectRange(RECT{0, 3, 3, 4});
    const auto p = Paint();
    for (const RECT r : {Cell(1, 1), Cell(1, 3)})
        EXPECT_EQ(p->At(r.right - 2, r.top + 1), kRed) << r.left << "," << r.top;
}

TEST_F(Marks, ACommentMarkNeverPrints)
{
    sheet().SetCellText(1, 1, u"=1");
    Comment(1, 1);
    sheet().ViewOptions().Set(17, 1);
    grid().ReloadViewOptions();
    // A picture of the cells takes the metafile path, which shows no marks either.
    HDC ref = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(ref);
    HBITMAP bm = CreateCompatibleBitmap(ref, width, height);
    HGDIOBJ old = SelectObject(mem, bm);
    HDC meta = CreateEnhMetaFileW(mem, nullptr, nullptr, nullptr);
    grid().OnDraw(meta);
    HENHMETAFILE picture = CloseEnhMetaFile(meta);
    RECT all{0, 0, width, height};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(mem, picture, &all);
    int marks = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(mem, x, y);
            marks += c == kRed || c == kBlue;
        }
    EXPECT_EQ(marks, 0);
    DeleteEnhMetaFile(picture);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
    ReleaseDC(nullptr, ref);
}

class BreakPreview : public Marks {
protected:
    void SetUp() override
    {
        Marks::SetUp();
        for (int row = 0; row < 20; ++row)
            for (int col = 0; col < 6; ++col)
                sheet().SetCellText(col, row, u"x");
        grid().MoveToCell(POINT{8, 15});
    }
    static bool IsFace(COLORREF c) { return c == GetSysColor(COLOR_BTNFACE); }
};

TEST_F(BreakPreview, CellsOutsideThePrintAreasAreGreyAndEachAreaIsFramedInRed)
{
    sheet().GetRepaginator().AddFragment(CSPrintRect{1, 1, 3, 6});
    sheet().SetPageBreakPreview(TRUE);
    auto p = Paint();
    const RECT outside = Cell(0, 0), inside = Cell(2, 3), area = grid().RangeToClientRect(RECT{1, 1, 3, 6}, 0);
    EXPECT_TRUE(IsFace(p->At((outside.left + outside.right) / 2, (outside.top + outside.bottom) / 2)));
    EXPECT_EQ(p->At((inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2), RGB(255, 255, 255));
    const int midY = (area.top + area.bottom) / 2, midX = (area.left + area.right) / 2;
    EXPECT_EQ(p->At(area.left, midY), kRed);
    EXPECT_EQ(p->At(midX, area.top), kRed);
    EXPECT_EQ(p->At(area.right, midY), kRed);
    // The headers stay as they are.
    EXPECT_NE(p->At(midX, 2), kRed);
    // Normal view: neither grey nor frames.
    sheet().SetPageBreakPreview(FALSE);
    p = Paint();
    EXPECT_FALSE(IsFace(p->At((outside.left + outside.right) / 2, (outside.top + outside.bottom) / 2)));
    EXPECT_NE(p->At(area.left, midY), kRed);
}

TEST_F(BreakPreview, ThePrintAreaCommandsSetClearAndOverrideTheGreyedCells)
{
    sheet().SetPageBreakPreview(TRUE);
    auto command = [&](UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); };
    auto grey = [&](int col, int row) {
        const RECT r = Cell(col, row);
        return IsFace(Paint()->At((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    // Two selected ranges become two areas.
    grid().SelectRangeWithActive(RECT{1, 1, 2, 3}, POINT{1, 1});
    grid().AddRange(RECT{4, 6, 4, 8}, POINT{4, 6});
    command(ID_S_SET_PRINT_AREA);
    ASSERT_EQ(sheet().GetRepaginator().GetFragmentCount(), 2);
    EXPECT_EQ(sheet().GetRepaginator().GetFragment(1)->GetRange(), (CSPrintRect{4, 6, 4, 8}));
    EXPECT_TRUE(sheet().ArePagesFromList());
    grid().MoveToCell(POINT{8, 15});
    EXPECT_TRUE(grey(0, 0));
    EXPECT_FALSE(grey(2, 2));
    EXPECT_FALSE(grey(4, 7));
    // Overridden, the areas are ignored: nothing is grey, and they cannot be set or cleared.
    command(ID_S_PRINT_AREA_OVERRIDE);
    EXPECT_TRUE(CSViewCommands::IsChecked(grid(), ID_S_PRINT_AREA_OVERRIDE));
    EXPECT_FALSE(CSViewCommands::IsEnabled(grid(), ID_S_CLEAR_PRINT_AREA));
    EXPECT_FALSE(grey(0, 0));
    command(ID_S_CLEAR_PRINT_AREA);
    EXPECT_EQ(sheet().GetRepaginator().GetFragmentCount(), 2);
    command(ID_S_PRINT_AREA_OVERRIDE);
    EXPECT_TRUE(grey(0, 0));
    command(ID_S_CLEAR_PRINT_AREA);
    EXPECT_EQ(sheet().GetRepaginator().GetFragmentCount(), 0);
    EXPECT_FALSE(sheet().ArePagesFromList());
    EXPECT_FALSE(grey(0, 0));
}

TEST_F(BreakPreview, WithoutPrintAreasTheBreakLinesFollowTheZoom)
{
    sheet().SetRowPageBreak(3, true);
    sheet().SetColumnPageBreak(1, true);
    sheet().SetPageBreakPreview(TRUE);
    for (int zoom : {100, 50}) {
        sheet().SetZoom(zoom);
        grid().SetupZoom(nullptr);
        grid().RecalcAllMaps();
        const auto p = Paint();
        const RECT a1 = Cell(0, 0);
        EXPECT_FALSE(IsFace(p->At((a1.left + a1.right) / 2, (a1.top + a1.bottom) / 2))) << "no areas: nothing grey";
        const int rowLine = Cell(0, 3).bottom, columnLine = Cell(1, 0).right;
        const int x = (Cell(3, 0).left + Cell(3, 0).right) / 2, y = (Cell(0, 6).top + Cell(0, 6).bottom) / 2;
        EXPECT_TRUE(p->At(x, rowLine) == kBlue || p->At(x, rowLine - 1) == kBlue) << zoom;
        EXPECT_TRUE(p->At(columnLine, y) == kBlue || p->At(columnLine - 1, y) == kBlue) << zoom;
        // No frame without print areas.
        EXPECT_NE(p->At(a1.left, (a1.top + a1.bottom) / 2), kRed) << zoom;
    }
}

} // namespace
