// Embedded objects on the sheet through the real window: drawn over the cells, selected by a
// first press, moved by a press on the selection, deleted by the clear command, kept to the
// sheet they stand on, and placed in place at the sheet's zoom and scroll.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"
#include "apps/qvcalc/views/ChartSheetLocationDlg.h"
#include "apps/qvcalc/views/OleObjectView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/view/QVView.h"
#include "platform/com/InertOleObject.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Splitter.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"

#include <cstdio>

namespace {

using viewtest::ViewTest;

std::vector<std::u16string> g_messages;
int Record(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

class ObjectItems : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        book->SetModifiedFlag(FALSE);
    }
    // An object over the cells, on the given sheet.
    CQVOleRectItem* AddObject(const RECT& cells, int sheetIndex = 0)
    {
        auto* item = new CSCntrItem(BYTE(sheetIndex));
        item->PlaceAtRect(book->GetSheet(sheetIndex), CRect(grid().CellRangeToRect(cells)));
        return new CQVOleRectItem(book, item);
    }
    CSObjectView& objects() { return dynamic_cast<CSObjectView&>(grid()); }
    int ItemCount()
    {
        int n = 0;
        POSITION pos = book->GetStartPosition();
        while (pos)
            n += dynamic_cast<CQVOleRectItem*>(book->GetNextItem(pos)) != nullptr;
        return n;
    }
    COLORREF PixelAt(POINT p)
    {
        grid().Invalidate(TRUE);
        const std::string path = TempPath("object.png");
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
        HBITMAP bm = GdiLoadBitmapPng(path.c_str());
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bm);
        const COLORREF c = GetPixel(dc, p.x, p.y);
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
        std::remove(path.c_str());
        return c;
    }
};

TEST_F(ObjectItems, AFirstPressSelectsASecondMovesAndTheCellsStayAsTheyWere)
{
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 5});
    grid().MoveToCell(POINT{0, 0});
    const POINT inside = CellCenter(2, 3);
    Click(WM_LBUTTONDOWN, inside);
    Click(WM_LBUTTONUP, inside);
    TestPumpMessages();
    EXPECT_EQ(objects().GetSelectedItem(), item);
    EXPECT_EQ(grid().GetActiveCell().x, 0) << "the press was the object's, not the grid's";
    const CRect before = CSObjectView::ContainerOf(item)->m_rect;
    EXPECT_FALSE(book->IsModified());
    // The tracker follows the queued moves once the press arrives.
    Click(WM_MOUSEMOVE, POINT{inside.x + 20, inside.y + 10});
    Click(WM_MOUSEMOVE, POINT{inside.x + 40, inside.y + 30});
    Click(WM_LBUTTONUP, POINT{inside.x + 40, inside.y + 30});
    grid().OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
    TestPumpMessages();
    const CRect after = CSObjectView::ContainerOf(item)->m_rect;
    EXPECT_EQ(after.left - before.left, 40);
    EXPECT_EQ(after.top - before.top, 30);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_TRUE(book->IsModified());
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    // A press beside the object goes to the cells and leaves the object unselected.
    Click(WM_LBUTTONDOWN, CellCenter(0, 7));
    Click(WM_LBUTTONUP, CellCenter(0, 7));
    TestPumpMessages();
    EXPECT_EQ(objects().GetSelectedItem(), nullptr);
    EXPECT_EQ(grid().GetActiveCell().y, 7);
}

TEST_F(ObjectItems, ObjectsShowOverTheirCellsOnlyOnTheirOwnSheet)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    book->SetActiveSheet(0);
    grid().ActivateSheet();
    CQVOleRectItem* here = AddObject(RECT{1, 1, 2, 3});
    AddObject(RECT{4, 5, 5, 7}, 1);
    ASSERT_EQ(objects().SheetItems().size(), 1u);
    // No server draws these objects: they show as their place in the button-face colour.
    EXPECT_EQ(PixelAt(CellCenter(1, 2)), GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(PixelAt(CellCenter(4, 6)), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(objects().HitTestItem(CellCenter(4, 6)), nullptr) << "the other sheet's object";
    EXPECT_EQ(objects().HitTestItem(CellCenter(1, 2)), here);
    // Selected, the object shows its tracker's dark outline at its edge.
    objects().SelectItem(here, false);
    const RECT r = objects().ItemClientRect(here, 0);
    const COLORREF edge = PixelAt(POINT{(r.left + r.right) / 2, r.top});
    EXPECT_LT(GetRValue(edge) + GetGValue(edge) + GetBValue(edge), 3 * 128);
}

TEST_F(ObjectItems, TheClearCommandDeletesTheSelectedObjectElseClearsCells)
{
    sheet().SetCellText(0, 0, u"kept");
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 4});
    AddObject(RECT{5, 2, 5, 4});
    ASSERT_EQ(ItemCount(), 2);
    objects().SelectItem(item, false);
    EXPECT_TRUE(view->OnCmdMsg(57632, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(ItemCount(), 1);
    EXPECT_EQ(objects().GetSelectedItem(), nullptr);
    EXPECT_TRUE(book->IsModified());
    EXPECT_EQ(objects().HitTestItem(CellCenter(2, 3)), nullptr);
    // The Delete key does the same.
    CQVOleRectItem* other = objects().HitTestItem(CellCenter(5, 3));
    ASSERT_NE(other, nullptr);
    objects().SelectItem(other, false);
    grid().OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(ItemCount(), 0);
    AddObject(RECT{5, 2, 5, 4});
    // Without a selected object the command is the cells' again.
    grid().MoveToCell(POINT{0, 0});
    view->OnCmdMsg(57632, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(ItemCount(), 1);
}

TEST_F(ObjectItems, ARightPressOnAnObjectSelectsItAndItsMenuActsOnIt)
{
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 4});
    grid().MoveToCell(POINT{0, 0});
    TestPopupMenuChoose(ID_EDIT_CLEAR);
    Click(WM_RBUTTONDOWN, CellCenter(2, 3));
    Click(WM_RBUTTONUP, CellCenter(2, 3));
    TestPumpMessages();
    EXPECT_EQ(ItemCount(), 0) << "the menu's Delete deleted the object";
    EXPECT_EQ(objects().GetSelectedItem(), nullptr);
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    (void)item;
}

TEST_F(ObjectItems, AnObjectThatCannotBeCopiedSaysSoAndACutKeepsIt)
{
    // Without a server the object has nothing to put on the clipboard.
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 4});
    for (UINT id : {UINT(ID_EDIT_COPY), UINT(ID_EDIT_CUT)}) {
        objects().SelectItem(item, false);
        g_messages.clear();
        qvmfc::SetMessageBoxHook(Record);
        EXPECT_TRUE(view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr));
        qvmfc::SetMessageBoxHook(nullptr);
        EXPECT_EQ(g_messages, std::vector<std::u16string>{u"#10036"}) << id;
        EXPECT_EQ(ItemCount(), 1) << id;
    }
}

TEST_F(ObjectItems, AnObjectActiveInPlaceClosesWithEscapeOrWhenItsSheetIsLeft)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    book->SetActiveSheet(0);
    grid().ActivateSheet();
    CQVOleRectItem* item = AddObject(RECT{1, 1, 2, 3});
    frame.SetFocus();
    view->SetFocus();
    const struct {
        bool escape;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        objects().SelectItem(item, false);
        ASSERT_TRUE(item->DoVerb(0, view));
        ASSERT_EQ(item->GetItemState(), UINT(COleClientItem::activeUIState));
        if (c.escape) {
            grid().OnKeyDown(VK_ESCAPE, 1, 0);
        } else {
            book->SetActiveSheet(1);
            grid().ActivateSheet();
        }
        EXPECT_NE(item->GetItemState(), UINT(COleClientItem::activeUIState)) << c.escape;
        book->SetActiveSheet(0);
        grid().ActivateSheet();
    }
}

TEST_F(ObjectItems, ObjectsFollowTheirCellsWhenColumnsAndRowsChangeSize)
{
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 4});
    CSCntrItem* c = CSObjectView::ContainerOf(item);
    const CRect before = c->m_rect;
    const RECT startCell = grid().CellRangeToRect(RECT{2, 2, 2, 2});
    sheet().SetColumnWidth(0, sheet().GetColumnWidth(0) * 2);
    sheet().SetRowHeight(0, sheet().GetRowHeight(0) * 3);
    const RECT moved = grid().CellRangeToRect(RECT{2, 2, 2, 2});
    EXPECT_EQ(c->m_rect.left - before.left, moved.left - startCell.left);
    EXPECT_EQ(c->m_rect.top - before.top, moved.top - startCell.top);
    EXPECT_GT(c->m_rect.left, before.left);
    EXPECT_EQ(c->m_rect.Width(), before.Width()) << "anchored at its start cell, it keeps its size";
    EXPECT_EQ(objects().HitTestItem(CellCenter(2, 3)), item);
}

// Two sheet windows side by side in one splitter over the test's workbook.
class SplitObjects : public ObjectItems {
protected:
    void SetUp() override
    {
        ObjectItems::SetUp();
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
        }
    }
    void TearDown() override
    {
        splitFrame.DestroyWindow();
        ObjectItems::TearDown();
    }
    CSObjectView& Pane(int c) { return dynamic_cast<CSObjectView&>(*pane[c]->GetSpreadView()); }
    viewtest::TestFrame splitFrame;
    CSplitterWnd splitter;
    CSView* pane[2] = {nullptr, nullptr};
};

TEST_F(SplitObjects, ASelectionInOnePaneShowsInTheSplittersOtherPanesOnly)
{
    CQVOleRectItem* item = AddObject(RECT{1, 1, 2, 3});
    Pane(0).SelectItem(item, false);
    EXPECT_EQ(Pane(0).GetSelectedItem(), item);
    EXPECT_EQ(Pane(1).GetSelectedItem(), item);
    EXPECT_EQ(objects().GetSelectedItem(), nullptr) << "a second window of the workbook keeps its own";
    Pane(1).SelectItem(nullptr, false);
    EXPECT_EQ(Pane(0).GetSelectedItem(), nullptr);
    // A deleted object leaves every window's selection.
    objects().SelectItem(item, false);
    Pane(0).SelectItem(item, false);
    EXPECT_TRUE(objects().DeleteSelectedItem());
    EXPECT_EQ(Pane(0).GetSelectedItem(), nullptr);
    EXPECT_EQ(Pane(1).GetSelectedItem(), nullptr);
}

} // namespace

TEST_F(ObjectItems, TheLocationCommandMovesTheObjectToASheetOrANewChartSheet)
{
    ASSERT_TRUE(book->InsertSheetNamed(u"Second"));
    book->SetActiveSheet(0);
    grid().ActivateSheet();
    const std::u16string other(book->GetSheetName(1).GetString());
    const int sheets = book->GetSheetCount();
    CQVOleRectItem* item = AddObject(RECT{1, 1, 2, 3});
    CSCntrItem* container = CSObjectView::ContainerOf(item);
    const UINT location = ID_S_OBJECT_LOCATION;
    // Without a selection, and when cancelled, nothing moves.
    HeadlessScriptSetForTesting({{u"#11345", IDOK, {{CSIDC_LOCATION_SHEETS, other}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, location, 0);
    EXPECT_EQ(container->m_sheetIndex, 0);
    objects().SelectItem(item, false);
    HeadlessScriptSetForTesting({{u"#11345", IDCANCEL, {{CSIDC_LOCATION_SHEETS, other}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, location, 0);
    EXPECT_EQ(container->m_sheetIndex, 0);
    EXPECT_EQ(objects().GetSelectedItem(), item);

    // The sheet picked: the object leaves this sheet, unselected.
    HeadlessScriptSetForTesting({{u"#11345", IDOK, {{CSIDC_LOCATION_SHEETS, other}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, location, 0);
    EXPECT_EQ(container->m_sheetIndex, 1);
    EXPECT_EQ(objects().GetSelectedItem(), nullptr);
    EXPECT_TRUE(objects().SheetItems().empty());

    // A typed name: a new chart sheet in front, shown, holding the object.
    book->SetActiveSheet(1);
    grid().ActivateSheet();
    objects().SelectItem(item, false);
    HeadlessScriptSetForTesting({{u"#11345", IDOK, {{CSIDC_LOCATION_NAME, u"Plan"}}}});
    ::SendMessageW(hwnd(), WM_COMMAND, location, 0);
    ASSERT_EQ(book->GetSheetCount(), sheets + 1);
    EXPECT_EQ(std::u16string(book->GetSheetName(0).GetString()), u"Plan");
    EXPECT_TRUE(book->GetSheet(0)->IsChartSheet());
    EXPECT_EQ(book->GetActiveSheetIndex(), 0);
    EXPECT_EQ(container->m_sheetIndex, 0);
    EXPECT_EQ(objects().SheetItems(), std::vector<CQVOleRectItem*>{item});
    HeadlessScriptSetForTesting({});
}

TEST_F(ObjectItems, TheGridLeavesTheObjectsPlacesUnpaintedAndTheSwitchShowsThemAsIcons)
{
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 4});
    const RECT r = objects().ItemClientRect(item, 0);
    HDC screen = GetDC(hwnd());
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bm = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bm);
    objects().ClipOutObjects(dc);
    struct Probe {
        POINT at;
        bool painted;
    } probes[] = {
        {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, false},
        {{r.left - 1, r.top}, false}, // one pixel round the object too
        {{r.right, r.bottom - 1}, false},
        {{r.left - 2, r.top}, true},
        {{r.right + 1, r.top}, true},
        {CellCenter(0, 0), true},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(PtVisible(dc, p.at.x, p.at.y) != FALSE, p.painted) << p.at.x << "," << p.at.y;
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    ReleaseDC(hwnd(), screen);

    // The workbook's objects-as-icons switch reaches the objects of the sheet shown.
    EXPECT_EQ(item->GetDrawAspect(), DVASPECT_CONTENT);
    book->OnObjectsAsIcons();
    EXPECT_EQ(item->GetDrawAspect(), DVASPECT_ICON);
    book->OnObjectsAsIcons();
    EXPECT_EQ(item->GetDrawAspect(), DVASPECT_CONTENT);
}

// An object whose placement asks for its frame shows its tracker unselected; others show none.
TEST_F(ObjectItems, AnObjectPlacedWithItsFrameShowsItUnselected)
{
    CQVOleRectItem* framed = AddObject(RECT{1, 1, 2, 3});
    CQVOleRectItem* plain = AddObject(RECT{4, 1, 5, 3});
    CSObjectView::ContainerOf(framed)->m_placement = CSPLACE_START | CSPLACE_FRAME;
    objects().SelectItem(nullptr, false);
    const RECT a = objects().ItemClientRect(framed, 0), b = objects().ItemClientRect(plain, 0);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The frame lies one pixel outside the object.
    EXPECT_EQ(PixelAt(POINT{a.left - 1, (a.top + a.bottom) / 2}), RGB(0, 0, 0));
    EXPECT_NE(PixelAt(POINT{b.left - 1, (b.top + b.bottom) / 2}), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(POINT{(a.left + a.right) / 2, (a.top + a.bottom) / 2}), face);
}

// The view options' object mode: hidden objects are neither drawn nor hit, placeholders show
// as their place and can still be selected.
TEST_F(ObjectItems, HiddenObjectsAreNotHitPlaceholdersAre)
{
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 4});
    const POINT inside = CellCenter(2, 3);
    EXPECT_EQ(objects().GetObjectMode(), 2);
    const struct {
        DWORD mode;
        bool hit;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        objects().SelectItem(nullptr, false);
        sheet().ViewOptions().Set(6, c.mode);
        grid().OnUpdate(nullptr, 20, nullptr);
        EXPECT_EQ(objects().GetObjectMode(), int(c.mode));
        EXPECT_EQ(objects().HitTestItem(inside) == item, c.hit) << c.mode;
        EXPECT_EQ(PixelAt(inside) == GetSysColor(COLOR_BTNFACE), c.hit) << c.mode;
    }
}

namespace {

// An object that counts how often its in-place window is placed again.
class PlacedItem : public CQVOleRectItem {
public:
    using CQVOleRectItem::CQVOleRectItem;
    void SetItemRects() override { ++placed; }
    int placed = 0;
};

} // namespace

// The object active in place follows the window's size and its scrolling.
TEST_F(ObjectItems, AnObjectActiveInPlaceIsPlacedAgainAfterSizingAndScrolling)
{
    auto* container = new CSCntrItem(0);
    container->PlaceAtRect(book->GetSheet(0), CRect(grid().CellRangeToRect(RECT{1, 1, 2, 3})));
    auto* item = new PlacedItem(book, container);
    frame.SetFocus();
    view->SetFocus();
    objects().SelectItem(item, false);
    ASSERT_TRUE(item->DoVerb(0, view));
    ASSERT_EQ(item->GetItemState(), UINT(COleClientItem::activeUIState));
    const int before = item->placed;
    RECT r{};
    ::GetClientRect(hwnd(), &r);
    grid().OnSize(0, r.right, r.bottom);
    EXPECT_EQ(item->placed, before + 1);
    grid().OnVScroll(SB_LINEDOWN, 0);
    EXPECT_GT(item->placed, before + 1);
    grid().OnKeyDown(VK_ESCAPE, 1, 0);
    ASSERT_NE(item->GetItemState(), UINT(COleClientItem::activeUIState));
    const int closed = item->placed;
    grid().OnSize(0, r.right, r.bottom);
    grid().OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(item->placed, closed) << "nothing is active in place";
}

// The object format is named by string 10172 (the tests' strings read "#id").
TEST_F(ObjectItems, TheObjectFormatTakesTheNameOfItsString)
{
    ASSERT_NE(CSObjectView::ObjectFormat(), 0u);
    EXPECT_EQ(CSObjectView::ObjectFormat(), RegisterClipboardFormatW(u"#10172"));
}

namespace {

// The chart server's class (its public header cannot sit beside the drawing tests' one).
constexpr CLSID kChartClsid = qvcom::ParseGuidLiteral("5BB9831C-F0A8-4AFE-9110-AC802D69949B");
std::vector<int> g_sheetPages;
void RecordFormatSheet(IQVChart*, HWND, int page) { g_sheetPages.push_back(page); }

// A chart embedded on the worksheet (the chart server's object in a chart-capable item).
class ChartObjects : public ObjectItems {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ObjectItems::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        g_sheetPages.clear();
        HANDLER_chart::SetSheetRunnerForTesting(&RecordFormatSheet);
        auto* container = new CSCntrItem(0);
        container->PlaceAtRect(book->GetSheet(0), CRect(grid().CellRangeToRect(RECT{1, 1, 3, 5})));
        chart = new CSSpecialOleClientItem(book, container);
        ASSERT_TRUE(chart->CreateNewItem(kChartClsid));
    }
    void TearDown() override
    {
        HANDLER_chart::SetSheetRunnerForTesting(nullptr);
        ObjectItems::TearDown();
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    static inline bool s_ready = false;
    CQVOleRectItem* chart = nullptr;
};

} // namespace

TEST_F(ChartObjects, TheChartCommandsOpenTheSelectedChartsFormatSheetOnTheirPage)
{
    objects().SelectItem(chart, false);
    const struct {
        UINT id;
        int page;
    } cases[] = {{37180, 2}, {37177, 0}, {37178, 15}, {37179, 24}, {37200, 32}, {37231, 9}};
    for (const auto& c : cases) {
        g_sheetPages.clear();
        Command(c.id);
        EXPECT_EQ(g_sheetPages, std::vector<int>{c.page}) << c.id;
        const auto state = objects().GetCommandState(c.id);
        ASSERT_TRUE(state.has_value()) << c.id;
        EXPECT_TRUE(state->enabled);
    }
    // Another object, or none: no sheet.
    g_sheetPages.clear();
    CQVOleRectItem* plain = AddObject(RECT{5, 1, 6, 3});
    objects().SelectItem(plain, false);
    Command(37180);
    objects().SelectItem(nullptr, false);
    Command(37178);
    EXPECT_TRUE(g_sheetPages.empty());
}

TEST_F(ChartObjects, ACopiedChartAlsoGoesAsItsChartImage)
{
    FORMATETC image{CLIPFORMAT(RegisterClipboardFormatW(u"Orvanta Spreadsheet Chart")), nullptr, DVASPECT_CONTENT, -1,
                    TYMED_ISTORAGE};
    auto offered = [&] {
        IDataObject* data = nullptr;
        if (OleGetClipboard(&data) != S_OK || !data)
            return false;
        const bool has = data->QueryGetData(&image) == S_OK;
        data->Release();
        return has;
    };
    g_messages.clear();
    objects().SelectItem(chart, false);
    Command(ID_EDIT_COPY);
    EXPECT_TRUE(offered());
    EXPECT_TRUE(g_messages.empty());
    // Cut too, and the chart leaves the sheet.
    Command(ID_EDIT_CUT);
    EXPECT_TRUE(offered());
    EXPECT_TRUE(objects().SheetItems().empty());
}

TEST_F(ChartObjects, ADoubleClickOnTheChartEditsItInPlaceWithItsFormatSheetOnPageZero)
{
    const RECT r = objects().ItemClientRect(chart, 0);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    objects().SelectItem(chart, false);
    grid().OnLButtonDblClk(MK_LBUTTON, centre.x, centre.y);
    EXPECT_EQ(g_sheetPages, std::vector<int>{0});
    EXPECT_NE(chart->GetItemState(), UINT(COleClientItem::loadedState));
    chart->Close(OLECLOSE_NOSAVE);
    // Any other object runs its verb, without a sheet.
    g_sheetPages.clear();
    CQVOleRectItem* plain = AddObject(RECT{5, 1, 6, 3});
    const RECT p = objects().ItemClientRect(plain, 0);
    objects().SelectItem(plain, false);
    grid().OnLButtonDblClk(MK_LBUTTON, (p.left + p.right) / 2, (p.top + p.bottom) / 2);
    EXPECT_TRUE(g_sheetPages.empty());
}

TEST_F(ChartObjects, ARightPressOnTheChartShowsTheChartsMenu)
{
    const RECT r = objects().ItemClientRect(chart, 0);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The chart's menu has no Delete; its Background opens the format sheet on page 2.
    TestPopupMenuChoose(ID_EDIT_CLEAR);
    Click(WM_RBUTTONDOWN, centre);
    Click(WM_RBUTTONUP, centre);
    TestPumpMessages();
    EXPECT_EQ(ItemCount(), 1) << "the chart's menu has no Delete";
    EXPECT_EQ(objects().GetSelectedItem(), chart);
    TestPopupMenuChoose(37180);
    // Away from the first press, so that the second is no double click.
    const POINT other{centre.x + 12, centre.y + 12};
    ASSERT_TRUE(::PtInRect(&r, other));
    Click(WM_RBUTTONDOWN, other);
    Click(WM_RBUTTONUP, other);
    TestPumpMessages();
    EXPECT_EQ(g_sheetPages, std::vector<int>{2});
}

TEST_F(ChartObjects, ARightPressOnAnObjectActivatesItsFrameFirst)
{
    CFrameWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, u"Other", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    other.ShowWindow(SW_SHOW);
    ::SetActiveWindow(other.m_hWnd);
    ASSERT_EQ(::GetActiveWindow(), other.m_hWnd);
    const RECT r = objects().ItemClientRect(chart, 0);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    TestPopupMenuChoose(0);
    Click(WM_RBUTTONDOWN, centre);
    Click(WM_RBUTTONUP, centre);
    TestPumpMessages();
    EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
    EXPECT_EQ(objects().GetSelectedItem(), chart);
    other.DestroyWindow();
}

TEST_F(ChartObjects, ADeletedChartComesBackAsAChartWithUndo)
{
    const DWORD handle = chart->GetHandle();
    const CRect place = CSObjectView::ContainerOf(chart)->m_rect;
    g_messages.clear();
    qvmfc::SetMessageBoxHook(Record);
    objects().SelectItem(chart, false);
    Command(ID_EDIT_CLEAR);
    ASSERT_EQ(book->GetItem(handle), nullptr);
    Command(ID_EDIT_UNDO);
    CQVOleRectItem* back = book->GetItem(handle);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(dynamic_cast<CSSpecialOleClientItem*>(back), nullptr);
    EXPECT_EQ(CSObjectView::ContainerOf(back)->m_rect, place);
    objects().SelectItem(back, false);
    EXPECT_TRUE(objects().IsChartSelected());
    EXPECT_TRUE(g_messages.empty());
    Command(ID_EDIT_REDO);
    EXPECT_EQ(book->GetItem(handle), nullptr);
    qvmfc::SetMessageBoxHook(nullptr);
}

namespace {

// An object that answers the picture interface (and nothing else but IUnknown).
class PictureObject : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IQVImageX) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

// A rectangle item whose object is the picture above.
class PictureItem : public CQVOleRectItem {
public:
    PictureItem(COleDocument* doc, CQVOleItem* companion) : CQVOleRectItem(doc, companion) {}
    IUnknown* GetObjectUnknown() const override { return &s_picture; }
    static inline PictureObject s_picture;
};

} // namespace

TEST_F(ObjectItems, ThePictureBarShowsWhileAPictureIsTheSelection)
{
    auto* container = new CSCntrItem(0);
    container->PlaceAtRect(book->GetSheet(0), CRect(grid().CellRangeToRect(RECT{1, 1, 2, 3})));
    CQVOleRectItem* picture = new PictureItem(book, container);
    CQVOleRectItem* plain = AddObject(RECT{5, 1, 6, 3});
    CQVOleRectItem* second = AddObject(RECT{5, 5, 6, 7});
    const struct {
        const char* what;
        CQVOleRectItem* select;
        std::vector<int> told;
    } steps[] = {
        {"a plain object tells nothing", plain, {}},
        {"the picture shows the bar", picture, {1}},
        {"selecting it again changes nothing", picture, {}},
        {"another object takes the picture's bar away", second, {0}},
        {"the picture again", picture, {1}},
        {"no selection hides the bar", nullptr, {0, 0}},
        {"a plain object after none tells nothing", plain, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        frame.pictureBar.clear();
        objects().SelectItem(step.select, false);
        EXPECT_EQ(frame.pictureBar, step.told);
    }
    // The picture deleted while selected takes its bar with it.
    objects().SelectItem(picture, false);
    frame.pictureBar.clear();
    grid().OnKeyDown(VK_DELETE, 1, 0);
    EXPECT_EQ(frame.pictureBar, std::vector<int>{0});
    EXPECT_EQ(objects().GetSelectedItem(), nullptr);
}

namespace {

// An object that answers the text-effect control's interface and records what it is asked
// through its dispatch part.
struct TextEffectObject : IDispatch {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == kInterface) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (count != 1)
            return E_INVALIDARG;
        const std::u16string name(names[0]);
        *ids = name == u"ShowProperties" ? 1 : name == u"SetLanguageLibrary" ? 2 : DISPID_UNKNOWN;
        return *ids == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id == 1 && params && params->cArgs == 0) {
            calls.push_back(u"edit");
            return S_OK;
        }
        if (id == 2 && params && params->cArgs == 1 && params->rgvarg[0].vt == VT_BSTR) {
            const BSTR name = params->rgvarg[0].bstrVal;
            calls.push_back(u"language " + std::u16string(name ? name : u""));
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    static constexpr IID kInterface = qvcom::ParseGuidLiteral("19D764C7-89D7-49FE-9E57-7DF6DE0A4780");
    std::vector<std::u16string> calls;
};

class TextEffectItem : public CQVOleRectItem {
public:
    TextEffectItem(COleDocument* doc, CQVOleItem* companion) : CQVOleRectItem(doc, companion) {}
    IUnknown* GetObjectUnknown() const override { return &s_effect; }
    static inline TextEffectObject s_effect;
};

} // namespace

TEST_F(ObjectItems, ADoubleClickEditsATextEffectAndLeavesAPictureAsItIs)
{
    auto place = [&](const RECT& cells) {
        auto* container = new CSCntrItem(0);
        container->PlaceAtRect(book->GetSheet(0), CRect(grid().CellRangeToRect(cells)));
        return container;
    };
    CQVOleRectItem* picture = new PictureItem(book, place(RECT{1, 1, 2, 3}));
    CQVOleRectItem* effect = new TextEffectItem(book, place(RECT{4, 1, 4, 3}));
    CQVOleRectItem* plain = AddObject(RECT{1, 6, 2, 8});
    auto doubleClick = [&](CQVOleRectItem* item) {
        objects().SelectItem(item, false);
        const RECT r = objects().ItemClientRect(item, 0);
        grid().OnLButtonDblClk(MK_LBUTTON, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    doubleClick(picture);
    EXPECT_EQ(picture->GetItemState(), UINT(COleClientItem::emptyState)) << "no verb ran";
    TextEffectItem::s_effect.calls.clear();
    doubleClick(effect);
    ASSERT_EQ(TextEffectItem::s_effect.calls.size(), 2u);
    const std::u16string& language = TextEffectItem::s_effect.calls[0];
    EXPECT_EQ(language.rfind(u"language ", 0), 0u);
    EXPECT_EQ(language.find_first_of(u"/\\"), std::u16string::npos) << "a module's name, never a path";
    EXPECT_EQ(TextEffectItem::s_effect.calls[1], u"edit");
    EXPECT_EQ(effect->GetItemState(), UINT(COleClientItem::emptyState));
    // Any other object runs its verb (an item without a server object counts as active).
    doubleClick(plain);
    EXPECT_NE(plain->GetItemState(), UINT(COleClientItem::emptyState));
}

TEST_F(ObjectItems, AMoveWithTheTrackerIsOneStepThatUndoAndRedoReplay)
{
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 5});
    const CRect before = CSObjectView::ContainerOf(item)->m_rect;
    const CPoint startCell = CSObjectView::ContainerOf(item)->m_startCell;
    const POINT inside = CellCenter(2, 3);
    objects().SelectItem(item, false);
    Click(WM_MOUSEMOVE, POINT{inside.x + 40, inside.y + 30});
    Click(WM_LBUTTONUP, POINT{inside.x + 40, inside.y + 30});
    grid().OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
    TestPumpMessages();
    const CRect after = CSObjectView::ContainerOf(item)->m_rect;
    ASSERT_NE(after, before);
    ASSERT_NE(CSObjectView::ContainerOf(item)->m_startCell, startCell);
    EXPECT_EQ(sheet().GetUndoText(), CString(u"#10127 #10165"));
    EXPECT_FALSE(sheet().CanRepeat());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        view->OnCmdMsg(ID_EDIT_UNDO, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(CSObjectView::ContainerOf(item)->m_rect, before);
        EXPECT_EQ(CSObjectView::ContainerOf(item)->m_startCell, startCell) << "its cells came back too";
        EXPECT_EQ(sheet().GetRedoText(), CString(u"#10125 #10165"));
        view->OnCmdMsg(ID_EDIT_REDO, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(CSObjectView::ContainerOf(item)->m_rect, after);
    }
    EXPECT_EQ(ItemCount(), 1) << "moves make and delete no object";
}

TEST_F(ObjectItems, ATrackerPressThatMovesNothingRecordsNoStep)
{
    CQVOleRectItem* item = AddObject(RECT{2, 2, 3, 5});
    const CRect before = CSObjectView::ContainerOf(item)->m_rect;
    const CString undo = sheet().GetUndoText();
    book->SetModifiedFlag(FALSE);
    const POINT inside = CellCenter(2, 3);
    objects().SelectItem(item, false);
    Click(WM_MOUSEMOVE, POINT{inside.x + 1, inside.y});
    Click(WM_MOUSEMOVE, inside);
    Click(WM_LBUTTONUP, inside);
    grid().OnLButtonDown(MK_LBUTTON, inside.x, inside.y);
    TestPumpMessages();
    EXPECT_EQ(CSObjectView::ContainerOf(item)->m_rect, before);
    EXPECT_EQ(sheet().GetUndoText(), undo);
    EXPECT_FALSE(book->IsModified());
}

namespace {

// An object in this process that reports the extent it is given (HIMETRIC) and, as a control,
// records the extents the container sets.
class SizedObject final : public qvcom::InertOleObject, public IOleControl {
public:
    explicit SizedObject(bool control) : m_control(control) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return InertOleObject::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return InertOleObject::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return InertOleObject::Release(); }
    STDMETHODIMP DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return S_OK; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (aspect == DVASPECT_CONTENT && size)
            given.push_back(*size);
        return S_OK;
    }
    STDMETHODIMP GetClassID(CLSID* out) override
    {
        *out = m_class;
        return S_OK;
    }
    STDMETHODIMP Load(IStorage*) override { return S_OK; }
    STDMETHODIMP Save(IStorage*, BOOL) override { return S_OK; }
    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECTL, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        return S_OK;
    }
    STDMETHODIMP GetControlInfo(CONTROLINFO*) override { return E_NOTIMPL; }
    STDMETHODIMP OnMnemonic(LPMSG) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID) override { return S_OK; }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }
    void SetReportedExtent(SIZEL size) { m_extent = size; }
    std::vector<SIZEL> given;

private:
    void* OtherInterface(REFIID riid) override
    {
        return m_control && riid == IID_IOleControl ? static_cast<IOleControl*>(this) : nullptr;
    }
    bool m_control;
};

// The sheet shown at 200 % and scrolled, objects placed over its cells.
class ZoomedObjects : public ObjectItems {
protected:
    void SetUp() override
    {
        ObjectItems::SetUp();
        sheet().SetZoom(200);
        grid().SetupZoom(nullptr);
        grid().RecalcAllMaps();
        grid().ScrollColumns(1);
        grid().ScrollRows(2);
    }
    // An object over the cells, with an object of its own when given one (the item owns it).
    CQVOleRectItem* Place(const RECT& cells, SizedObject* object = nullptr)
    {
        CQVOleRectItem* item = AddObject(cells);
        item->m_lpObject = object;
        return item;
    }
    // Open in place in the test's window.
    void OpenInPlace(CQVOleRectItem* item)
    {
        item->m_pView = view;
        item->SetItemStateForTesting(COleClientItem::activeUIState);
    }
    RECT Pending()
    {
        RECT r{};
        ::GetUpdateRect(hwnd(), &r, FALSE);
        return r;
    }
    static std::vector<int> Edges(const RECT& r) { return {int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
};

} // namespace

TEST_F(ZoomedObjects, AnObjectAskedForItsPlaceAnswersItsCellsAtTheZoomAndScroll)
{
    CQVOleRectItem* item = Place(RECT{3, 4, 4, 6});
    const CRect own = item->GetRect();
    CRect asked;
    item->OnGetItemPosition(asked);
    EXPECT_EQ(Edges(asked), (std::vector<int>{0, 0, 288, 192})) << "open in no window";
    EXPECT_EQ(Edges(item->GetRect()), Edges(own)) << "and the item keeps its own rectangle";
    OpenInPlace(item);
    item->OnGetItemPosition(asked);
    EXPECT_EQ(Edges(asked), Edges(grid().RangeToClientRect(RECT{3, 4, 4, 6}, 0)));
    EXPECT_EQ(Edges(item->GetRect()), Edges(asked));
    // In frozen rows the object is where the frozen band shows it, whatever the scroll.
    const int rows[2] = {0, 1};
    grid().SetFrozenPanes(nullptr, rows);
    grid().SetFirstRow(8, 0);
    CQVOleRectItem* top = Place(RECT{3, 0, 4, 1});
    OpenInPlace(top);
    top->OnGetItemPosition(asked);
    EXPECT_EQ(Edges(asked), Edges(grid().RangeToClientRect(RECT{3, 0, 4, 1}, 0x100)));
}

TEST_F(ZoomedObjects, AnObjectMovedInPlaceIsRecordedOnTheSheetAtItsNewCells)
{
    CQVOleRectItem* item = Place(RECT{3, 4, 4, 6});
    CSCntrItem* c = CSObjectView::ContainerOf(item);
    OpenInPlace(item);
    book->SetModifiedFlag(FALSE);
    // Two window pixels inside the cells' corner: one sheet pixel at 200 %.
    RECT target = grid().RangeToClientRect(RECT{1, 2, 2, 3}, 0);
    target.left += 2;
    target.top += 2;
    item->OnChangeItemPosition(CRect(target));
    RECT cells = grid().CellRangeToRect(RECT{1, 2, 2, 3});
    cells.left += 1;
    cells.top += 1;
    EXPECT_EQ(Edges(c->m_rect), Edges(cells));
    EXPECT_EQ(c->m_startCell, CPoint(1, 2));
    EXPECT_EQ(c->m_startOffset, CPoint(1, 1));
    EXPECT_EQ(c->m_size, c->m_rect.Size());
    EXPECT_TRUE(book->IsModified());
    EXPECT_EQ(objects().HitTestItem(CellCenter(1, 2)), item);
    // The place it has already changes nothing.
    book->SetModifiedFlag(FALSE);
    item->OnChangeItemPosition(CRect(target));
    EXPECT_FALSE(book->IsModified());
}

TEST_F(ZoomedObjects, AnObjectTheServerResizesTakesTheSizeWithoutAStepAndItsWindowFollows)
{
    auto* object = new SizedObject(false);
    // 240 x 120 window pixels: 120 x 60 sheet pixels at 200 %.
    object->SetReportedExtent(SIZEL{6350, 3175});
    CQVOleRectItem* item = Place(RECT{3, 4, 4, 6}, object);
    CSCntrItem* c = CSObjectView::ContainerOf(item);
    const CRect before = c->m_rect;
    const RECT client = grid().RangeToClientRect(RECT{3, 4, 4, 6}, 0);
    const CString undo = sheet().GetUndoText();
    OpenInPlace(item);
    item->OnChange(OLE_CHANGED, 0);
    EXPECT_EQ(Edges(c->m_rect), Edges(CRect(before.TopLeft(), CSize(120, 60))));
    EXPECT_EQ(Edges(item->GetRect()), Edges(CRect(CPoint(client.left, client.top), CSize(240, 120))));
    EXPECT_EQ(sheet().GetUndoText(), undo);
    EXPECT_TRUE(book->IsModified());
}

TEST_F(ZoomedObjects, AChangedObjectRepaintsItsPlaceAndStaysSelected)
{
    CQVOleRectItem* item = Place(RECT{1, 2, 2, 3});
    objects().SelectItem(item, false);
    const RECT place = objects().ItemClientRect(item, 0);
    const struct {
        OLE_NOTIFICATION code;
        bool repaints;
    } cases[] = {{OLE_CHANGED, true}, {OLE_CHANGED_STATE, true}, {OLE_CHANGED_ASPECT, true},
                 {OLE_SAVED, false},  {OLE_CLOSED, false},        {OLE_RENAMED, false}};
    for (const auto& t : cases) {
        ::UpdateWindow(hwnd());
        item->OnChange(t.code, 0);
        const RECT dirty = Pending();
        RECT both{};
        EXPECT_EQ(IntersectRect(&both, &dirty, &place) && EqualRect(&both, &place), t.repaints) << t.code;
        EXPECT_FALSE(::PtInRect(&dirty, POINT{width - 4, height - 4})) << t.code << ": only the object's place";
        EXPECT_EQ(objects().GetSelectedItem(), item) << t.code;
    }
}

TEST_F(ZoomedObjects, AControlPlacedThroughTheWindowTakesItsSizeAtTheZoomAsItsExtent)
{
    auto* control = new SizedObject(true);
    CQVOleRectItem* item = Place(RECT{3, 4, 4, 6}, control);
    CSCntrItem* c = CSObjectView::ContainerOf(item);
    // 96 x 48 sheet pixels are 192 x 96 window pixels: two inches by one.
    const CRect moved(c->m_rect.left, c->m_rect.top, c->m_rect.left + 96, c->m_rect.top + 48);
    ASSERT_TRUE(c->MoveToRect(moved, objects(), false));
    ASSERT_EQ(control->given.size(), 1u);
    EXPECT_EQ(control->given[0].cx, 5080);
    EXPECT_EQ(control->given[0].cy, 2540);
    // Open in place, the control keeps the extent it has.
    OpenInPlace(item);
    ASSERT_TRUE(c->MoveToRect(CRect(moved.TopLeft(), CSize(48, 48)), objects(), false));
    EXPECT_EQ(control->given.size(), 1u);
}

TEST_F(ObjectItems, AnObjectActivatedInAWindowClosesTheOneOpenThereBefore)
{
    CQVOleRectItem* first = AddObject(RECT{1, 1, 2, 3});
    CQVOleRectItem* second = AddObject(RECT{4, 1, 5, 3});
    for (CQVOleRectItem* item : {first, second}) {
        item->m_pView = view;
        item->SetItemStateForTesting(COleClientItem::activeUIState);
    }
    CSObjectView::ContainerOf(second)->OnActivate();
    EXPECT_EQ(first->GetItemState(), UINT(COleClientItem::loadedState));
    EXPECT_EQ(second->GetItemState(), UINT(COleClientItem::activeUIState)) << "itself it leaves open";
}

namespace {

// A window that is not a sheet window, owned by the test.
class PlainView : public CView {
public:
    void OnDraw(CDC*) override {}
    void PostNcDestroy() override {}
};

} // namespace

// A new object takes the block at the sheet window's active cell; in another window its
// client area in 96-dpi pixels at the resolution of the device; 3 x 2 inches without a window.
TEST_F(ObjectItems, ANewObjectTakesTheCellsAtTheActiveCellOrTheClientAreaOfAnotherWindow)
{
    grid().MoveToCell(POINT{2, 3});
    EXPECT_EQ(CSCntrItem::DefaultRect(view), CSCntrItem::DefaultRect(&sheet(), 2, 3));
    PlainView plain;
    EXPECT_EQ(CSCntrItem::DefaultRect(&plain), CRect(0, 0, 288, 192)) << "no window yet";
    EXPECT_EQ(CSCntrItem::DefaultRect(nullptr), CRect(0, 0, 288, 192));
    ASSERT_TRUE(plain.Create(nullptr, u"plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, 480, 240), &frame, 7));
    EXPECT_EQ(CSCntrItem::DefaultRect(&plain), CRect(0, 0, 480, 240)) << "a 96-dpi screen";
    CDC printer;
    ASSERT_TRUE(printer.Attach(CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr)));
    ASSERT_EQ(printer.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(CSCntrItem::DefaultRect(&plain, &printer), CRect(0, 0, 77, 38)) << "480 and 240 of 600 dpi";
    plain.DestroyWindow();
}
