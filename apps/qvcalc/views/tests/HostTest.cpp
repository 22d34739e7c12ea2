// The sheet window as host: wheel zoom and scrolling, the messages other parts send, updates
// passed to the inner view, and the stored view kind.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/views/BaseView.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "libs/qvcore/app/ViewerMode.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CommandLineInfo.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserTypes.h"

namespace {

using viewtest::ViewTest;

// The empty fixture only gives these tests their own suite name; the window, workbook, frame and
// view they use come from ViewTest.
class Host : public ViewTest {};

TEST_F(Host, TheWindowHasTheGridsClass)
{
    char16_t name[64] = {};
    ASSERT_GT(::GetClassNameW(hwnd(), name, 64), 0);
    EXPECT_EQ(std::u16string(name), u"QVSpread Grid View");
}

TEST_F(Host, CtrlWheelZoomsWithinItsRange)
{
    // A full notch of 120 is worth ten points of zoom and part of a notch its share, cut to a
    // whole number: 50 gives 50 * 10 / 120 = 4, so 100 becomes 104. The result is held to 25 to
    // 400, so 30 with two notches down stops at 25 instead of 10.
    const struct {
        int zoom;
        int delta;
        int expected;
    } cases[] = {{25, -120, 25}, {30, -240, 25}, {100, 50, 104}, {400, 120, 400}, {100, -120, 90}};
    for (const auto& c : cases) {
        sheet().SetZoom(c.zoom);
        ::SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(short(c.delta))), 0);
        EXPECT_EQ(sheet().GetZoom(), c.expected) << c.zoom << " " << c.delta;
    }
}

TEST_F(Host, TheWheelScrollsLinesOrPages)
{
    // The line count is fixed here because the real one is a user setting of Windows. It is static
    // and outlives the test, which is why the test ends by putting it back to 0.
    CSView::SetWheelScrollLinesForTesting(3);
    ::SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    EXPECT_EQ(grid().RowMap().m_nFirst, 3);
    ::SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(120))), 0);
    EXPECT_EQ(grid().RowMap().m_nFirst, 0);
    // Windows uses -1 lines to mean one page per notch, so a single notch now moves 13 rows, the
    // page of this test window.
    CSView::SetWheelScrollLinesForTesting(-1);
    ::SendMessageW(hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(short(-120))), 0);
    EXPECT_EQ(grid().RowMap().m_nFirst, 13);
    CSView::SetWheelScrollLinesForTesting(0);
}

TEST_F(Host, TheWheelDriversMessageReachesTheFocusWindow)
{
    CSView::SetWheelScrollLinesForTesting(3);
    ::SetFocus(hwnd());
    // The message number is registered by name at run time, so it can't be a case constant. Its
    // wheel delta sits in the low word of wParam, where WM_MOUSEWHEEL keeps the key flags and has
    // the delta in the high word.
    const UINT message = RegisterWindowMessageW(u"MSH_WHEELSUPPORT_MSG");
    EXPECT_EQ(::SendMessageW(hwnd(), message, WPARAM(WORD(short(-120))), 0), 1);
    EXPECT_EQ(grid().RowMap().m_nFirst, 3);
    CSView::SetWheelScrollLinesForTesting(0);
}

TEST_F(Host, PageMessagesSetTheActiveSheetsOrientationAndMargins)
{
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_SET_ORIENTATION, 2, 0), 1);
    EXPECT_EQ(sheet().GetOrientation(), 2);
    // The message carries a pointer to four INTs. A local array will do, since SendMessage returns
    // only after the message has been handled.
    const INT margins[4] = {10, 20, 30, 40};
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_SET_MARGINS, 0, reinterpret_cast<LPARAM>(margins)), 1);
    EXPECT_EQ(sheet().GetMargins()[3], 40);
}

TEST_F(Host, SizeHintsReachTheGridAndOthersDoNot)
{
    // Changing the sheet directly sends no hint, so the row map keeps its old span of 300. Hint 25
    // leaves it so; hint 8 makes the grid measure again, and with the first row 200 high the last
    // row in view is index 5.
    sheet().SetRowHeight(0, 200); // behind the view's back
    EXPECT_EQ(grid().RowMap().Span(), 300);
    view->OnUpdate(nullptr, 25, nullptr);
    EXPECT_EQ(grid().RowMap().Span(), 300);
    view->OnUpdate(nullptr, 8, nullptr);
    EXPECT_EQ(grid().RowMap().m_nLast, 5);
}

TEST_F(Host, SheetHintsSelectCellsAndReloadTheOptions)
{
    // The record travels as a CObject pointer without being one; the hint number alone tells the
    // view what it points to. Sender and view must therefore agree on the number. The RECT reads
    // left, top, right, bottom: columns 2 to 4, rows 40 to 45.
    CSSelectionRecord record;
    record.ranges = {RECT{2, 40, 4, 45}};
    record.active = POINT{2, 40};
    view->OnUpdate(nullptr, 6, reinterpret_cast<CObject*>(&record));
    // Row 40 starts out of view, so the hint has to scroll to the selection as well as set it.
    EXPECT_TRUE(grid().RowMap().ContainsIndex(40));
    EXPECT_EQ(grid().GetRangeList().back().range.bottom, 45);
    EXPECT_EQ(grid().GetActiveCell().y, 40);
    // The sheet hides its gridlines: hint 20 takes the sheet's options.
    sheet().ViewOptions().Set(SSOPT_GRID, 0);
    view->OnUpdate(nullptr, 20, nullptr);
    EXPECT_EQ(grid().GetOptionValues() & 1u, 0u);
}

TEST_F(Host, AStoredViewKindOtherThanOneOrTwoChangesNothing)
{
    // The view stores its kind as four bytes, lowest first. Loading 3 keeps the current kind 1;
    // loading 2 switches, after which GetSpreadView answers null and grid() can't be used until
    // kind 1 is loaded again.
    const std::vector<BYTE> one = calctest::Store([&](CArchive& ar) { view->Serialize(ar); });
    EXPECT_EQ(one, (std::vector<BYTE>{1, 0, 0, 0}));
    calctest::Load({3, 0, 0, 0}, [&](CArchive& ar) { view->Serialize(ar); });
    EXPECT_EQ(view->GetInnerView()->GetViewKind(), 1);
    calctest::Load({2, 0, 0, 0}, [&](CArchive& ar) { view->Serialize(ar); });
    EXPECT_EQ(view->GetInnerView()->GetViewKind(), 2);
    EXPECT_EQ(view->GetSpreadView(), nullptr);
    calctest::Load({1, 0, 0, 0}, [&](CArchive& ar) { view->Serialize(ar); });
    EXPECT_NE(view->GetSpreadView(), nullptr);
}

TEST_F(Host, SheetCommandsInsertDeleteHideAndSetThePaper)
{
    const int count = book->GetSheetCount();
    ::SendMessageW(hwnd(), WM_COMMAND, 37162, 0);
    EXPECT_EQ(book->GetSheetCount(), count + 1);
    // Deleting asks first; No keeps the sheet.
    static int answer = IDNO;
    // The hook is a plain function pointer, so its lambda can capture nothing; the answer and the
    // text seen go through statics.
    static std::u16string asked;
    qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
        asked = text ? text : u"";
        return answer;
    });
    ::SendMessageW(hwnd(), WM_COMMAND, 37163, 0);
    // Message texts read as # and the string's id in these tests, so the check doesn't depend on a
    // language.
    EXPECT_EQ(asked, u"#10075");
    EXPECT_EQ(book->GetSheetCount(), count + 1);
    answer = IDYES;
    ::SendMessageW(hwnd(), WM_COMMAND, 37163, 0);
    qvmfc::SetMessageBoxHook(nullptr);
    EXPECT_EQ(book->GetSheetCount(), count);
    ::SendMessageW(hwnd(), WM_COMMAND, 37602 + 8, 0);
    // The paper size is coded in the command id as an offset from 37602: command 37610 sets paper
    // 8.
    EXPECT_EQ(sheet().GetPaperSize(), 8);
    // Index and name are taken before the sheet is hidden, because the active index may point to
    // another sheet afterwards.
    const int hidden = book->GetActiveSheetIndex();
    const CString name = book->GetSheetName(hidden);
    ::SendMessageW(hwnd(), WM_COMMAND, 37171, 0);
    EXPECT_FALSE(book->GetSheet(hidden)->IsShown());
    // Unhiding with no name, or one no sheet has, changes nothing.
    EXPECT_FALSE(view->ShowHiddenSheet(u""));
    EXPECT_FALSE(view->ShowHiddenSheet(u"No such sheet"));
    EXPECT_FALSE(book->GetSheet(hidden)->IsShown());
    // The lower case name still finds the sheet, so names are compared without regard to case.
    CString lower = name;
    lower.MakeLower();
    EXPECT_TRUE(view->ShowHiddenSheet(lower.GetString()));
    EXPECT_TRUE(book->GetSheet(hidden)->IsShown());
}

TEST(HostWithoutWindow, TimersAndBarsAnswerWithoutAHost)
{
    // With no host window the timer calls still report success and the scroll position reads 0,
    // while scrolling still moves the column map. A view must be usable before it has a window.
    CSGridView grid;
    EXPECT_EQ(grid.SetTimer(101, 100), 1u);
    EXPECT_TRUE(grid.KillTimer(101));
    EXPECT_EQ(grid.SetScrollPos(1, 5, TRUE), 0);
    grid.Invalidate(TRUE);
    grid.ScrollColumns(3);
    EXPECT_EQ(grid.ColumnMap().m_nFirst, 3);
}

} // namespace

TEST_F(Host, ViewerModeTakesNavigationKeysOnly)
{
    // Viewer mode is a global switch, so it has to be off again before the test ends. Down and
    // Page Down still work; Tab, typed characters and Return are ignored.
    SetViewerMode(TRUE);
    ::SendMessageW(hwnd(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(grid().GetActiveCell().y, 1);
    ::SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    const int first = grid().RowMap().m_nFirst;
    ::SendMessageW(hwnd(), WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_GT(grid().RowMap().m_nFirst, first);
    ::SendMessageW(hwnd(), WM_CHAR, u'7', 0);
    ::SendMessageW(hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    int kind = 0;
    // Column 0 is the right one to look in: the ignored Tab left the active cell there, so a typed
    // 7 would have landed in it.
    EXPECT_TRUE(sheet().GetCellEditText(0, grid().GetActiveCell().y, kind).empty());
    EXPECT_EQ(frame.GetEditMode(), int(CSEDIT_NONE));
    SetViewerMode(FALSE);
    ::SendMessageW(hwnd(), WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(grid().GetActiveCell().x, 1);
}

TEST_F(Host, SheetMessagesOnAChartSheetChangeNothingAndAreTaken)
{
    const INT margins[4] = {10, 20, 30, 40};
    CSFormat bold;
    bold.Record().SetBold(true);
    // The grid is fetched before the switch to kind 2, while it can still be reached. boldAt goes
    // on using this reference after the switch, so it relies on the grid object staying alive
    // behind the other view.
    CSSpreadView& spread = grid();
    spread.SelectRangeWithActive(RECT{1, 1, 2, 2}, POINT{1, 1});
    auto boldAt = [&](int col, int row) {
        CSFormat f;
        spread.GetDisplayFormat(col, row, f);
        return f.Record().IsBold();
    };
    calctest::Load({2, 0, 0, 0}, [&](CArchive& ar) { view->Serialize(ar); });
    ASSERT_EQ(view->GetInnerView()->GetViewKind(), 2);
    // Both values are read after the switch, so the comparison below sees only what the messages
    // do.
    const int orientation = sheet().GetOrientation(), bottom = sheet().GetMargins()[3];
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    for (const Case& c : {Case{WM_S_INSERT_CHART, 2, 0}, Case{WM_S_SET_ORIENTATION, 2, 0},
                          Case{WM_S_SET_MARGINS, 0, reinterpret_cast<LPARAM>(margins)},
                          Case{WM_S_APPLY_FORMAT, 0, reinterpret_cast<LPARAM>(&bold)}}) {
        SCOPED_TRACE(c.message);
        // An answer of 1 means the message was taken, even though a chart sheet does nothing with
        // it. A sender can't tell from the answer whether something changed.
        EXPECT_EQ(::SendMessageW(hwnd(), c.message, c.wParam, c.lParam), 1);
    }
    EXPECT_EQ(sheet().GetOrientation(), orientation);
    EXPECT_EQ(sheet().GetMargins()[3], bottom);
    EXPECT_FALSE(boldAt(1, 1));

    // On the grid the format goes onto the selection.
    calctest::Load({1, 0, 0, 0}, [&](CArchive& ar) { view->Serialize(ar); });
    EXPECT_EQ(::SendMessageW(hwnd(), WM_S_APPLY_FORMAT, 0, reinterpret_cast<LPARAM>(&bold)), 1);
    // The selection was columns 1 to 2 and rows 1 to 2, so cell 2,2 turns bold and 3,3, just
    // outside, doesn't.
    EXPECT_TRUE(boldAt(2, 2));
    EXPECT_FALSE(boldAt(3, 3));
}

TEST_F(Host, ADirectPrintGoesToThePrinterThePrintToCommandLineNames)
{
    sheet().SetCellText(0, 0, u"x");
    CWinApp app(u"calcview-host-test");
    CCommandLineInfo cmd;
    cmd.m_nShellCommand = CCommandLineInfo::FilePrintTo;
    // The screen: a DC that can start no document.
    cmd.m_strDriverName = u"DISPLAY";
    cmd.m_strPrinterName = u"DISPLAY";
    // The application holds a pointer to a local here. It must be cleared before the end, since
    // cmd is destroyed before app.
    app.m_pCmdInfo = &cmd;
    static std::u16string said;
    said.clear();
    qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
        said = text ? text : u"";
        return IDOK;
    });
    const int printed = CSView::s_nJobsPrinted;
    ::SendMessageW(hwnd(), WM_COMMAND, 57608, 0);
    qvmfc::SetMessageBoxHook(nullptr);
    app.m_pCmdInfo = nullptr;
    // The failure to start a document is reported once through the message box, and the count of
    // printed jobs stays as it was.
    EXPECT_EQ(said, u"#61702");
    EXPECT_EQ(CSView::s_nJobsPrinted, printed);
}

namespace {

class RecordingCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override { enabled = on; }
    // Starts at -1, so that a handler that never calls Enable can be told from one that passes
    // FALSE.
    int enabled = -1;
};

} // namespace

TEST(BaseView, WithoutAHostTheWindowServicesChangeNothing)
{
    CSBaseView base;
    POINT p{7, 9};
    // With no window to convert through, points and rectangles come back unchanged, so callers get
    // their own coordinates and no error.
    base.ScreenToClient(&p);
    base.ClientToScreen(&p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
    RECT r{1, 2, 3, 4};
    base.ClientToScreen(&r);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(base.UpdateAllViews(nullptr, 3, nullptr), 0);
    EXPECT_EQ(base.OnMouseActivate(nullptr, 1, WM_LBUTTONDOWN), MA_ACTIVATE);
    EXPECT_FALSE(base.OnWndMsg(WM_PAINT, 0, 0, nullptr));
    RecordingCmdUI ui;
    ui.m_nID = 37246;
    base.OnUpdateObjectLocation(&ui);
    EXPECT_EQ(ui.enabled, FALSE);
}

TEST_F(Host, TheViewsFrameIsTheHostsAndWithoutAHostTheMainWindow)
{
    EXPECT_EQ(grid().GetParentFrame(), &frame);
    CSBaseView base;
    EXPECT_EQ(base.GetParentFrame(), nullptr);
    CWinApp app(u"calcview-test");
    app.m_pMainWnd = &frame;
    EXPECT_EQ(base.GetParentFrame(), &frame);
    // The frame belongs to the fixture, so the application lets go of it before it is destroyed.
    app.m_pMainWnd = nullptr;
}

TEST_F(Host, PointsAndRectanglesConvertThroughTheHostWindow)
{
    // Windows itself gives the expected screen position, so the test holds wherever the window
    // happens to stand. Only the size is fixed: 50 - 30 = 20 wide and 70 - 40 = 30 high.
    POINT expected{30, 40};
    ::ClientToScreen(hwnd(), &expected);
    RECT r{30, 40, 50, 70};
    grid().ClientToScreen(&r);
    EXPECT_EQ(r.left, expected.x);
    EXPECT_EQ(r.top, expected.y);
    EXPECT_EQ(r.right - r.left, 20);
    EXPECT_EQ(r.bottom - r.top, 30);
    POINT back{r.left, r.top};
    grid().ScreenToClient(&back);
    EXPECT_EQ(back.x, 30);
    EXPECT_EQ(back.y, 40);
}

TEST_F(Host, UpdatesOfAllViewsGoThroughTheSheetOnlyWhileItsViewUpdateIsOn)
{
    for (const BOOL on : {FALSE, TRUE}) {
        ::UpdateWindow(hwnd());
        ::ValidateRect(hwnd(), nullptr);
        sheet().EnableViewUpdate(on);
        // The call answers 1 in both rounds; only the update region shows whether the sheet passed
        // the update on. That region is emptied at the start of each round, or an earlier repaint
        // would count as this one's.
        EXPECT_EQ(grid().UpdateAllViews(nullptr, 3, nullptr), 1);
        RECT dirty{};
        EXPECT_EQ(::GetUpdateRect(hwnd(), &dirty, FALSE) != FALSE, on != FALSE) << on;
    }
}

namespace {

TEST_F(Host, ActivatingTheViewTakesTheSheetsOptionsAndShowsTheSelectionFocus)
{
    // The sheet hides its gridlines behind the view's back; activation rebuilds the options.
    sheet().ViewOptions().Set(SSOPT_GRID, 0);
    ASSERT_NE(grid().GetOptionValues() & 1u, 0u);
    // Having no active view first makes the next call a real change, so the view gets its
    // activation even if it was active already.
    frame.SetActiveView(nullptr);
    frame.SetActiveView(view);
    EXPECT_EQ(grid().GetOptionValues() & 1u, 0u);
    EXPECT_TRUE(grid().GetSelectionFocusState());
    // Deactivated, the selection loses its focused look.
    view->OnActivateView(FALSE, view, view);
    EXPECT_FALSE(grid().GetSelectionFocusState());
    view->OnActivateView(TRUE, view, view);
    EXPECT_TRUE(grid().GetSelectionFocusState());
}

TEST(BaseView, TheReservedSlotsAnswerZeroAndDoNothing)
{
    CSSpreadView grid;
    // The calls go through the base class, as from code that knows only CSBaseView.
    CSBaseView& base = grid;
    EXPECT_EQ(base.ReservedQuery(7), 0);
    base.ReservedHookA(1, 2);
    base.ReservedHookB(1, 2);
    base.ReservedHookC(1, 2);
    base.ReservedHookD(1, 2);
    base.ReservedObjectHookA();
    base.ReservedObjectHookB();
    EXPECT_EQ(base.ReservedQuery(0), 0);
}

} // namespace
