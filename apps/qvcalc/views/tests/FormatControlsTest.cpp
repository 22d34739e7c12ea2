// The frame's controls follow the selection (formula bar, name box, font boxes, border preset,
// the selection's common format), and the panes of a split window follow one another
// (selection, pointing, scrolling).
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/views/RangeNameCombo.h"
#include "platform/mfc/AfxResource.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Splitter.h"
#include "support/qvcells/NumberFormat.h"

#include <memory>
#include "apps/qvcalc/frame/AppPalette.h"

#include <string>

namespace {

using viewtest::ViewTest;

class FormatControls : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        ASSERT_TRUE(frame.GetFormulaEdit()->Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 20}, &frame, 40100));
        ASSERT_TRUE(frame.GetNameBox()->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 120, 200}, &frame, 40101));
    }
    void Format(const RECT& r, const CSFormat& f)
    {
        sheet().ApplyFormatToRange(CSRange{r.left, r.top, r.right, r.bottom}, f, nullptr);
    }
    std::u16string Bar() { return frame.GetFormulaEdit()->GetText(); }
    std::u16string NameBox()
    {
        CString text;
        frame.GetNameBox()->GetWindowText(text);
        return text.GetString();
    }
    void Select(const RECT& r, POINT active) { grid().SelectRangeWithActive(r, active); }
};

} // namespace

TEST_F(FormatControls, FormulaBarNameBoxAndFontFollowTheActiveCell)
{
    sheet().SetCellText(0, 0, u"12");
    sheet().SetCellText(1, 0, u"=A1*2");
    sheet().SetCellText(2, 0, u"text");
    CSFormat big;
    big.Record().flags |= CSCF_SIZE;
    big.Record().size = 14;
    Format(RECT{2, 0, 2, 0}, big);
    struct Case {
        RECT range;
        POINT active;
        const char16_t* bar;
        const char16_t* name;
        int size; // the application's 10 unless the cell sets one
    } cases[] = {
        {{1, 0, 1, 0}, {1, 0}, u"=A1*2", u"B1", 10},
        {{2, 0, 2, 0}, {2, 0}, u"text", u"C1", 14},
        {{0, 0, 2, 1}, {0, 0}, u"12", u"A1..C2", 10},
        {{3, 4, 3, 4}, {3, 4}, u"", u"D5", 10},
    };
    for (const Case& c : cases) {
        Select(c.range, c.active);
        EXPECT_EQ(Bar(), c.bar) << int(c.active.x);
        EXPECT_EQ(NameBox(), c.name);
        EXPECT_EQ(frame.m_fontSize, c.size);
    }
    // A change to the active cell shows at once.
    Select(RECT{0, 0, 0, 0}, POINT{0, 0});
    sheet().SetCellText(0, 0, u"99");
    EXPECT_EQ(Bar(), u"99");
    // While a cell is edited the bar keeps what is typed.
    frame.BeginEdit(u"typed", CSEDIT_ENTER);
    frame.GetFormulaEdit()->SetWindowText(u"typed");
    grid().UpdateFormatControls(255);
    EXPECT_EQ(Bar(), u"typed");
    frame.CancelEdit();

    // A hidden formula on a protected sheet shows its value only.
    CSFormat hidden;
    hidden.Engine().SetHide(TRUE);
    Format(RECT{1, 0, 1, 0}, hidden);
    ASSERT_TRUE(sheet().Protect(u""));
    Select(RECT{1, 0, 1, 0}, POINT{1, 0});
    EXPECT_EQ(Bar(), u"198");
    sheet().UnProtect(u"");
}

TEST_F(FormatControls, TheNameBoxShowsWholeRowsColumnsNamesAndMergedCellsAsUsersReadThem)
{
    const int lastCol = sheet().GetLastColumn(), lastRow = sheet().GetLastRow();
    ASSERT_TRUE(book->GetNameManager().DefineNameForRange({4, 10, 5, 12}, u"Rates", *sheet().ctx(),
                                                          sheet().GetSheetIndex(), &sheet()));
    sheet().MergeCells(CSRange{7, 20, 8, 21}, nullptr);
    struct Case {
        RECT range;
        const char16_t* shown;
    } cases[] = {
        {{0, 1, lastCol, 1}, u"2"},
        {{0, 2, lastCol, 4}, u"3..5"},
        {{1, 0, 1, lastRow}, u"B"},
        {{1, 0, 3, lastRow}, u"B..D"},
        {{4, 10, 5, 12}, u"Rates"},
        {{7, 20, 8, 21}, u"H21"},
        {{7, 20, 9, 21}, u"H21..J22"},
        {{0, 0, 1, 1}, u"A1..B2"},
    };
    for (const Case& c : cases) {
        Select(c.range, POINT{c.range.left, c.range.top});
        EXPECT_EQ(NameBox(), c.shown) << c.range.left << "," << c.range.top << " " << c.range.right << ","
                                      << c.range.bottom;
    }
}

TEST_F(FormatControls, TheBorderPresetShowsTheActiveCellsBorders)
{
    struct Case {
        const char* what;
        int sides[4]; // styles left, top, right, bottom (8 and up: double)
        int preset;
    } cases[] = {
        {"bottom", {0, 0, 0, 2}, 0},     {"left", {2, 0, 0, 0}, 1},      {"right", {0, 0, 2, 0}, 2},
        {"top", {0, 2, 0, 0}, 3},        {"left and right", {2, 0, 2, 0}, 4}, {"top and bottom", {0, 2, 0, 2}, 5},
        {"double bottom", {0, 0, 0, 9}, 6}, {"top, double bottom", {0, 1, 0, 9}, 7}, {"all", {1, 1, 1, 1}, 8},
        {"all double", {9, 9, 9, 9}, 10},
    };
    int row = 0;
    for (const Case& c : cases) {
        CSFormat f;
        f.Record().SetLeftBorder(c.sides[0]);
        f.Record().SetTopBorder(c.sides[1]);
        f.Record().SetRightBorder(c.sides[2]);
        f.Record().SetBottomBorder(c.sides[3]);
        Format(RECT{0, row, 0, row}, f);
        Select(RECT{5, 5, 5, 5}, POINT{5, 5}); // no borders
        EXPECT_EQ(frame.m_borderPreset, 11) << c.what;
        Select(RECT{0, row, 0, row}, POINT{0, row});
        EXPECT_EQ(frame.m_borderPreset, c.preset) << c.what;
        row += 2;
    }
    // Left, top and bottom: no preset draws it, the button keeps the last one.
    CSFormat three;
    three.Record().SetLeftBorder(1);
    three.Record().SetTopBorder(1);
    three.Record().SetBottomBorder(1);
    Format(RECT{0, 40, 0, 40}, three);
    Select(RECT{0, 40, 0, 40}, POINT{0, 40});
    EXPECT_EQ(frame.m_borderPreset, 10);
}

TEST_F(FormatControls, TheCommonFormatKeepsOnlyWhatEveryCellShows)
{
    sheet().SetCellText(0, 0, u"a");
    sheet().SetCellText(1, 0, u"b");
    CSFormat bold, italic;
    bold.Record().SetBold(true);
    italic.Record().SetItalic(true);
    Format(RECT{0, 0, 1, 0}, italic);
    Format(RECT{0, 0, 0, 0}, bold);
    Select(RECT{0, 0, 1, 0}, POINT{0, 0});
    CSFormat common;
    grid().GetSelectionFormat(common);
    EXPECT_FALSE(common.Record().IsSet(CSCF_BOLD));
    EXPECT_TRUE(common.Record().IsSet(CSCF_ITALIC));
    // The active cell's own format is what the font buttons read.
    EXPECT_TRUE(grid().GetCellFormat().Record().IsBold());
    Select(RECT{0, 0, 0, 0}, POINT{0, 0});
    grid().GetSelectionFormat(common);
    EXPECT_TRUE(common.Record().IsBold());
}

namespace {

// Two sheet windows side by side in one splitter over the test's workbook.
class SplitPanes : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        ASSERT_TRUE(splitFrame.CreateEx(0, nullptr, u"Split", WS_OVERLAPPEDWINDOW, 0, 0, 900, 400, nullptr, nullptr));
        ASSERT_TRUE(splitter.CreateStatic(&splitFrame, 1, 2));
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(splitter.CreateView(0, c, RUNTIME_CLASS(CSView), SIZE{400, 300}, &context));
        splitter.RecalcLayout();
        splitFrame.ShowWindow(SW_SHOW);
        for (int c = 0; c < 2; ++c) {
            pane[c] = dynamic_cast<CSView*>(splitter.GetPane(0, c));
            ASSERT_NE(pane[c], nullptr);
            pane[c]->OnInitialUpdate();
            RECT r{};
            ::GetClientRect(pane[c]->m_hWnd, &r);
            Spread(c).OnSize(0, r.right, r.bottom);
        }
    }
    void TearDown() override
    {
        splitFrame.DestroyWindow();
        ViewTest::TearDown();
    }
    CSSpreadView& Spread(int c) { return *pane[c]->GetSpreadView(); }
    viewtest::TestFrame splitFrame;
    CSplitterWnd splitter;
    CSView* pane[2] = {nullptr, nullptr};
};

} // namespace

TEST_F(SplitPanes, TheOtherPaneFollowsSelectionPointingAndRows)
{
    Spread(0).SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{2, 2});
    ASSERT_EQ(Spread(1).GetRangeList().size(), 1u);
    const RECT shown = Spread(1).GetRangeList()[0].range;
    EXPECT_EQ(shown.left, 1);
    EXPECT_EQ(shown.bottom, 2);
    EXPECT_EQ(Spread(1).GetActiveCell().x, 2);
    // The window outside the splitter keeps its own selection.
    EXPECT_EQ(grid().GetActiveCell().x, 0);

    Spread(1).SetEditMode(1);
    EXPECT_EQ(Spread(0).GetEditMode(), 1);
    Spread(0).SetEditMode(0);
    EXPECT_EQ(Spread(1).GetEditMode(), 0);

    // Panes of one splitter row share their rows, not their columns.
    Spread(0).ScrollRows(12);
    Spread(0).ScrollColumns(3);
    EXPECT_EQ(Spread(1).RowMap().m_nFirst, Spread(0).RowMap().m_nFirst);
    EXPECT_GT(Spread(0).RowMap().m_nFirst, 0);
    EXPECT_EQ(Spread(1).ColumnMap().m_nFirst, 0);
    EXPECT_EQ(grid().RowMap().m_nFirst, 0);
}

TEST_F(SplitPanes, TheFirstPaneShowsTheFrozenColumnsAfterWidthsChange)
{
    int width = 0, minimum = 0, height = 0, minHeight = 0;
    splitter.GetColumnInfo(0, width, minimum);
    splitter.GetRowInfo(0, height, minHeight);
    const int split = width, rows = height;
    // Without frozen columns the user's split stays where it is.
    sheet().SetColumnWidth(0, 120);
    splitter.GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, split);
    sheet().SetPrintTitles(std::pair{0, 1}, std::pair{0, 2});
    ASSERT_TRUE(Spread(0).HasFrozenColumns());
    sheet().SetColumnWidth(1, 90);
    const RECT frozen = Spread(0).GetPaneRect(CSPANE_FROZEN_COLS);
    ASSERT_GT(frozen.right, 0);
    splitter.GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, frozen.right) << "the headings and columns A:B";
    EXPECT_NE(width, split);
    // The window is not split into rows: new heights leave it alone.
    sheet().SetRowHeights({0, 0, 255, 2}, 40);
    splitter.GetRowInfo(0, height, minHeight);
    EXPECT_EQ(height, rows);
}

TEST_F(FormatControls, TheFormatPainterHasItsCursorAndAKeyEndsIt)
{
    grid().SetFormatPainter(true);
    ::SendMessageW(hwnd(), WM_SETCURSOR, WPARAM(hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    const HCURSOR painter = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(10027));
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(::GetCursor(), painter);
    ::SendMessageW(hwnd(), WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_FALSE(grid().IsFormatPainterOn());
    ::SendMessageW(hwnd(), WM_SETCURSOR, WPARAM(hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(::GetCursor(), painter);
}

TEST_F(FormatControls, TheFocusShowsThisWindowsCellAndTheHostAppliesANumberFormat)
{
    sheet().SetCellText(0, 3, u"0.5");
    Select(RECT{0, 3, 0, 4}, POINT{0, 3});
    frame.GetFormulaEdit()->SetWindowText(u"stale");
    frame.GetNameBox()->SetWindowText(u"stale");
    ::SendMessageW(hwnd(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(Bar(), u"0.5");
    EXPECT_EQ(NameBox(), u"A4..A5");
    // Message 203: the number format alone on the selection.
    CCNumberFormat percent;
    percent.SetDefault(3, &sheet().ctx()->GetLCTX());
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_APPLY_NUMBER_FORMAT, 0, reinterpret_cast<LPARAM>(&percent)), 1);
    const std::u16string shown = sheet().GetCellValueText(0, 3);
    EXPECT_EQ(shown.substr(0, 2), u"50");
    EXPECT_EQ(shown.back(), u'%');
}

TEST_F(SplitPanes, APaneShowingTheSheetAgainStartsAtItsNeighboursPlace)
{
    Spread(0).ScrollRows(30);
    Spread(0).ScrollColumns(4);
    Spread(0).SelectRangeWithActive(RECT{6, 31, 6, 31}, POINT{6, 31});
    // The right pane moved on alone (no broadcast).
    sheet().PaneBroadcastGuard() = 1;
    Spread(1).SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    sheet().PaneBroadcastGuard() = 0;
    ASSERT_EQ(Spread(1).GetActiveCell().x, 0);
    ASSERT_EQ(Spread(1).ColumnMap().m_nFirst, 0);
    // The splitter row already shares its rows; the right pane starts over at the left one's
    // columns and active cell.
    Spread(1).ActivateSheet();
    EXPECT_EQ(Spread(1).RowMap().m_nFirst, Spread(0).RowMap().m_nFirst);
    EXPECT_EQ(Spread(1).ColumnMap().m_nFirst, Spread(0).ColumnMap().m_nFirst);
    EXPECT_EQ(Spread(1).GetActiveCell().x, 6);
    EXPECT_EQ(Spread(1).GetActiveCell().y, 31);
}

TEST_F(SplitPanes, APaneClosedWhilePointingEndsPointingInTheOthers)
{
    Spread(0).SetEditMode(1);
    ASSERT_EQ(Spread(1).GetEditMode(), 1);
    splitter.DeleteView(0, 0);
    pane[0] = nullptr;
    EXPECT_EQ(Spread(1).GetEditMode(), 0);
}

TEST_F(FormatControls, TheViewStateGoesIntoARecordAndComesBack)
{
    grid().ScrollRows(20);
    grid().ScrollColumns(2);
    grid().SelectRangeWithActive(RECT{3, 22, 4, 25}, POINT{4, 25});
    grid().AddRange(RECT{6, 30, 6, 30}, POINT{6, 30});
    CSViewStateRecord saved;
    book->UpdateAllViews(nullptr, 12, reinterpret_cast<CObject*>(&saved));
    ASSERT_EQ(saved.ranges.size(), 2u);
    EXPECT_EQ(saved.visible.top, grid().RowMap().m_nFirst);
    EXPECT_EQ(saved.visible.left, grid().ColumnMap().m_nFirst);
    EXPECT_EQ(saved.active.y, 30);

    grid().ScrollRows(-20);
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    book->UpdateAllViews(nullptr, 13, reinterpret_cast<CObject*>(&saved));
    EXPECT_EQ(grid().RowMap().m_nFirst, saved.visible.top);
    EXPECT_EQ(grid().ColumnMap().m_nFirst, saved.visible.left);
    ASSERT_EQ(grid().GetRangeList().size(), 2u);
    EXPECT_EQ(grid().GetRangeList()[0].range.bottom, 25);
    EXPECT_EQ(grid().GetActiveCell().x, 6);
    EXPECT_EQ(grid().GetActiveCell().y, 30);
}

TEST_F(FormatControls, TheValueKindFollowsTheActiveCellAndTheZoomBoxSetsTheZoom)
{
    sheet().SetCellText(0, 0, u"12");
    sheet().SetCellText(1, 0, u"text");
    for (int col : {0, 1, 2}) {
        Select(RECT{col, 0, col, 0}, POINT{col, 0});
        int kind = -1;
        sheet().GetCellEditText(col, 0, kind);
        EXPECT_EQ(frame.m_gridValue2, kind) << col;
    }
    int number = -1, text = -1;
    sheet().GetCellEditText(0, 0, number);
    sheet().GetCellEditText(1, 0, text);
    EXPECT_NE(number, text);
    // Only a zoom inside the zoom range is taken.
    const struct {
        DWORD box;
        int zoom;
    } cases[] = {{150, 150}, {0, 150}, {0xFFFF, 150}, {500, 150}, {25, 25}};
    for (const auto& c : cases) {
        frame.m_zoom = c.box;
        grid().SetZoomFromFrame();
        EXPECT_EQ(sheet().GetZoom(), c.zoom) << c.box;
    }
}

namespace {

// Whether the selection's outline is painted: the pixel just left of the current range's
// rectangle, on a white bitmap the pane draws into.
bool OutlineShows(CSSpreadView& view, const RECT& range)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 400;
    bi.bmiHeader.biHeight = -300;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bm);
    view.OnDraw(dc);
    const RECT r = view.RangeToClientRect(range, 0);
    const bool black = GetPixel(dc, r.left - 1, (r.top + r.bottom) / 2) == RGB(0, 0, 0);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    return black;
}

} // namespace

// The pane taking the focus shows its selection in the focused look; the other panes of its
// splitter lose theirs (hint 18), a window of its own keeps its look.
TEST_F(SplitPanes, OnlyTheActivePaneDrawsTheSelectionOutline)
{
    const RECT range{1, 1, 2, 2};
    Spread(0).SelectRangeWithActive(range, POINT{1, 1});
    EXPECT_TRUE(OutlineShows(Spread(0), range));
    ::SetFocus(pane[1]->m_hWnd);
    EXPECT_TRUE(Spread(1).GetSelectionFocusState());
    EXPECT_FALSE(Spread(0).GetSelectionFocusState());
    EXPECT_FALSE(OutlineShows(Spread(0), range));
    EXPECT_TRUE(OutlineShows(Spread(1), range));
    EXPECT_TRUE(grid().GetSelectionFocusState());
    ::SetFocus(pane[0]->m_hWnd);
    EXPECT_TRUE(OutlineShows(Spread(0), range));
    EXPECT_FALSE(Spread(1).GetSelectionFocusState());
}

namespace {

// Without a grid the boxes show nothing known; a change of the system's settings shows the
// active cell's values again.
TEST_F(FormatControls, TheValuesGoUnknownWithoutAGridAndComeBackOnASettingChange)
{
    CSFormat big;
    big.Record().flags |= CSCF_SIZE;
    big.Record().size = 14;
    Format(RECT{1, 1, 1, 1}, big);
    Select(RECT{1, 1, 1, 1}, POINT{1, 1});
    frame.RefreshFormatControls();
    ASSERT_EQ(frame.m_fontSize, 14);
    ASSERT_EQ(NameBox(), u"B2");
    const short font = frame.m_fontId;
    ASSERT_NE(font, -1);
    frame.SetBorderPreset(3);
    frame.m_fontColorIndex = 7;
    frame.ResetControlState();
    EXPECT_EQ(frame.m_fontId, -1);
    EXPECT_EQ(frame.m_fontSize, 255);
    EXPECT_EQ(frame.m_zoom, 0xFFFFu);
    EXPECT_EQ(frame.m_fontColorIndex, BYTE(NearestAppPaletteIndex(RGB(255, 0, 0))));
    EXPECT_EQ(frame.m_gridValue2, -1);
    EXPECT_EQ(frame.m_borderPreset, 3) << "the preset chosen stays";
    EXPECT_EQ(NameBox(), u"");
    static_cast<CSFrameData&>(frame).OnSettingChange();
    EXPECT_EQ(frame.m_fontSize, 14);
    EXPECT_EQ(frame.m_fontId, font);
    EXPECT_NE(frame.m_zoom, 0xFFFFu);
}

} // namespace
