// The selection tool's feedback: the regions of a range, what a change of the selection repaints
// or inverts, and the focused look.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/views/GridTools.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/TestInput.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

class SelectionFeedback : public ViewTest {
protected:
    CSGridSelTool& tool() { return *grid().GetSelectionTool(); }
    // Where the window as it now stands differs from the window painted afresh: the box and the
    // count of the differing pixels, empty when there are none.
    std::string Stale()
    {
        const std::string a = TempPath("shown.png"), b = TempPath("fresh.png");
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), a.c_str()));
        grid().Invalidate(TRUE);
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), b.c_str()));
        HBITMAP shown = GdiLoadBitmapPng(a.c_str()), fresh = GdiLoadBitmapPng(b.c_str());
        std::remove(a.c_str());
        std::remove(b.c_str());
        HDC x = CreateCompatibleDC(nullptr), y = CreateCompatibleDC(nullptr);
        HGDIOBJ ox = SelectObject(x, shown), oy = SelectObject(y, fresh);
        int n = 0;
        RECT box{width, height, 0, 0};
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                if (GetPixel(x, i, j) != GetPixel(y, i, j)) {
                    ++n;
                    box = RECT{std::min<LONG>(box.left, i), std::min<LONG>(box.top, j),
                               std::max<LONG>(box.right, i + 1), std::max<LONG>(box.bottom, j + 1)};
                }
        const std::string out = std::to_string(box.left) + "," + std::to_string(box.top) + "-" +
                                std::to_string(box.right) + "," + std::to_string(box.bottom);
        SelectObject(x, ox);
        SelectObject(y, oy);
        DeleteDC(x);
        DeleteDC(y);
        DeleteObject(shown);
        DeleteObject(fresh);
        return n ? out + "(" + std::to_string(n) + ")" : "";
    }
    RECT Pending()
    {
        RECT r{};
        ::GetUpdateRect(hwnd(), &r, FALSE);
        return r;
    }
};

// One range B2:C3 with B2 active, then two ranges: which pixels each region holds.
TEST_F(SelectionFeedback, RangeRegionsHoldTheRangeFrameHandleAndActiveCellHole)
{
    CSGridView& g = grid();
    const RECT range{1, 1, 2, 2};
    const RECT r = g.RangeToClientRect(range, 0);
    const RECT a = g.RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    const POINT c3{(a.right + r.right) / 2, (a.bottom + r.bottom) / 2};
    const POINT b2{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
    struct Case {
        const char* what;
        BOOL several;
        UINT parts;
        POINT pt;
        bool in;
    };
    const Case cases[] = {
        {"a cell of the range", FALSE, 15, c3, true},
        {"the active cell", FALSE, 15, b2, false},
        {"the active cell's edge", FALSE, 15, POINT{a.left + 1, b2.y}, true},
        {"the right edge", FALSE, 1, POINT{r.right, midY}, true},
        {"past the right edge", FALSE, 1, POINT{r.right + 1, midY}, false},
        {"the frame outside", FALSE, 2, POINT{midX, r.top - 1}, true},
        {"two outside", FALSE, 2, POINT{midX, r.top - 2}, false},
        {"the frame inside", FALSE, 2, POINT{midX, r.top + 1}, true},
        {"inside the frame", FALSE, 2, POINT{midX, r.top + 2}, false},
        {"the handle", FALSE, 7, POINT{r.right + 2, r.bottom + 2}, true},
        {"round the handle", FALSE, 7, POINT{r.right + 3, r.bottom + 3}, false},
        {"round the handle inside", FALSE, 7, POINT{r.right - 3, r.bottom - 3}, false},
        {"the handle reaching up", FALSE, 23, POINT{r.right - 3, r.bottom - 3}, true},
        {"several: the edge", TRUE, 15, POINT{r.left, midY}, false},
        {"several: inside the edge", TRUE, 15, POINT{r.left + 1, midY}, true},
        {"several: no frame", TRUE, 15, POINT{midX, r.top - 1}, false},
        {"several: no handle cut", TRUE, 15, POINT{r.right - 1, r.bottom - 1}, true},
        {"several: a wider hole", TRUE, 15, POINT{a.left + 3, b2.y}, false},
        {"several: its edge", TRUE, 15, POINT{a.left + 2, b2.y}, true},
    };
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (const Case& c : cases) {
        EXPECT_TRUE(tool().GetRangeRegion(rgn, range, POINT{1, 1}, 0, c.several, c.parts)) << c.what;
        EXPECT_EQ(PtInRegion(rgn, c.pt.x, c.pt.y) != 0, c.in) << c.what;
    }
    // A range of hidden columns shows nowhere.
    sheet().SetColumnWidth(4, 0);
    g.RecalcColumnMaps();
    EXPECT_FALSE(tool().GetRangeRegion(rgn, RECT{4, 1, 4, 2}, POINT{4, 1}, 0, FALSE, 1));
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
    // The list: one range answers its own result, several TRUE.
    std::vector<CSRangeNodeView> list{CSRangeNodeView{&sheet(), RECT{4, 1, 4, 2}}};
    EXPECT_FALSE(tool().GetListRegion(rgn, list, POINT{4, 1}, 0, 15));
    list.push_back(CSRangeNodeView{&sheet(), range});
    EXPECT_TRUE(tool().GetListRegion(rgn, list, POINT{1, 1}, 0, 15));
    EXPECT_TRUE(PtInRegion(rgn, c3.x, c3.y));
    // Outside pointing the feedback region is empty; while pointing it is the thin outline.
    EXPECT_TRUE(tool().GetFeedbackRegion(rgn, list, POINT{1, 1}, 0));
    EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
    g.SelectRangeWithActive(RECT{6, 8, 6, 8}, POINT{6, 8});
    grid().SetEditMode(2);
    ASSERT_TRUE(grid().IsPointing());
    EXPECT_TRUE(tool().GetFeedbackRegion(rgn, list, POINT{1, 1}, 0));
    EXPECT_TRUE(PtInRegion(rgn, r.left, midY));
    EXPECT_FALSE(PtInRegion(rgn, r.left + 1, midY));
    EXPECT_FALSE(PtInRegion(rgn, c3.x, c3.y));
    DeleteObject(rgn);
}

// A drag repaints only the cells and headings whose look changed, and what it leaves on the
// window is what a full repaint gives.
TEST_F(SelectionFeedback, ADragRepaintsOnlyWhatChanged)
{
    sheet().SetCellText(1, 1, u"12");
    const std::string path = TempPath("before.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    std::remove(path.c_str());
    Click(WM_LBUTTONDOWN, CellCenter(1, 1));
    TestPumpMessages();
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    std::remove(path.c_str());
    tool().OnMouseMove(MK_LBUTTON, CellCenter(2, 2));
    const RECT pending = Pending();
    // B2:C3 grew from B2: cells and headings up to column C and row 3, nothing beyond.
    const RECT d4 = grid().RangeToClientRect(RECT{3, 3, 3, 3}, 0);
    EXPECT_FALSE(IsRectEmpty(&pending));
    EXPECT_LE(pending.right, d4.left + 4);
    EXPECT_LE(pending.bottom, d4.top + 4);
    Click(WM_LBUTTONUP, CellCenter(2, 2));
    EXPECT_EQ(Stale(), "");
    // Shrinking back and moving the active cell leave nothing stale either.
    Click(WM_LBUTTONDOWN, CellCenter(2, 2));
    Click(WM_MOUSEMOVE, CellCenter(1, 2));
    Click(WM_LBUTTONUP, CellCenter(1, 2));
    TestInputKey(VK_CONTROL, TRUE);
    Click(WM_LBUTTONDOWN, CellCenter(4, 5));
    Click(WM_LBUTTONUP, CellCenter(4, 5));
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    ASSERT_EQ(grid().GetRangeList().size(), 2u);
    EXPECT_EQ(Stale(), "");
}

// While references are pointed at, a change of the pointed range is inverted on the window at
// once: nothing is left to repaint, and the pixels are those of a full repaint.
TEST_F(SelectionFeedback, APointedRangeChangeIsInvertedInPlace)
{
    grid().SelectRangeWithActive(RECT{6, 8, 6, 8}, POINT{6, 8});
    grid().SetEditMode(2);
    ASSERT_TRUE(grid().IsPointing());
    grid().SelectRangeWithActive(RECT{1, 1, 1, 1}, POINT{1, 1});
    const std::string path = TempPath("point.png");
    ASSERT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
    std::remove(path.c_str());
    // B2 to B3: the outline changes on the cells, and only the heading of row 3 is repainted.
    tool().ShowSelection(RECT{1, 1, 1, 2}, POINT{1, 1}, 1);
    const RECT pending = Pending();
    EXPECT_LE(pending.right, grid().LogicalToDeviceX(grid().GetAreaOrigin().x));
    EXPECT_EQ(Stale(), "");
    tool().ShowSelection(RECT{1, 1, 3, 2}, POINT{1, 1}, 1);
    EXPECT_EQ(Stale(), "");
    // The same range again changes nothing.
    tool().ShowSelection(RECT{1, 1, 3, 2}, POINT{1, 1}, 1);
    EXPECT_EQ(Stale(), "");
}

// The feedback drawn on a DC: the frame and handle inverted in the focused look only, nothing
// on a metafile.
TEST_F(SelectionFeedback, FocusFeedbackIsDrawnOnlyWhenFocused)
{
    grid().SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    const RECT r = grid().RangeToClientRect(RECT{1, 1, 2, 2}, 0);
    HBITMAP bm = CreateBitmap(width, height, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    ASSERT_EQ(tool().SetFocusState(0), 1);
    tool().DrawFocusFeedback(dc);
    EXPECT_EQ(GetPixel(dc, midX, r.top), RGB(255, 255, 255));
    EXPECT_EQ(tool().SetFocusState(1), 0);
    tool().DrawFocusFeedback(dc);
    EXPECT_EQ(GetPixel(dc, midX, r.top), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, r.right + 2, r.bottom + 2), RGB(0, 0, 0));
    // The cells inside are not filled (parts 2 and 4 only).
    EXPECT_EQ(GetPixel(dc, midX, midY), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    HDC meta = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(meta, nullptr);
    tool().DrawFocusFeedback(meta);
    DeleteEnhMetaFile(CloseEnhMetaFile(meta));
}

} // namespace
