// The sheet window's drawing level: mouse input reaches the drawing layer before the grid, and
// the drawing commands, the objects' clipboard and context menu work through the window.
#include "apps/qvcalc/drawing/CommentNotes.h"
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/ObjectView.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvcore/app/ViewerMode.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "apps/qvcalc/drawing/ShapeTools.h"
#include "platform/com/Guid.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Exceptions.h"
#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/internal/ControlCmdUI.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#ifndef QV_HAVE_ISPECIFYPROPERTYPAGES
#define QV_HAVE_ISPECIFYPROPERTYPAGES
#endif
#include "servers/qvdraw/public/Drawings.h"

using namespace qvo;

namespace {

// Drives the sheet window from outside, by mouse and key messages and by commands sent to the
// view. SetUp does not make the drawing layer: painting a sheet with objects or picking a shape
// tool does. Selection and Selected use Layer() without a check, so they may be called only once
// the layer exists.
class ObjectView : public viewtest::ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        frame.SetActiveView(view, FALSE);
        // Clicks apart in time, so that none turns into a double click.
        UserTestClockEnableForTesting(TRUE);
        stub = calcdraw::GetSheetStub(sheet());
        ASSERT_TRUE(stub);
    }
    void TearDown() override
    {
        // Set only by a test that loaded the language library. The old resource handle goes back
        // before the library is freed, so that no later lookup uses an unloaded module.
        if (m_language) {
            AfxSetResourceHandle(m_oldResources);
            ::FreeLibrary(m_language);
        }
        // Runs for skipped tests too; the test clock is shared by the process and must not stay on
        // for the next test.
        UserTestClockEnableForTesting(FALSE);
        ViewTest::TearDown();
    }
    // A rectangle over the cells, then the window painted (the layer is made and laid out).
    TPtr<I_base_object> Box(int left, int top, int right, int bottom)
    {
        const ctx::c_ctx c = stub->Context();
        // The arguments are cell numbers and include the last cell, so the far edge is the start
        // of the cell after it. Box(2, 2, 4, 5) runs from the start of column 2 and row 2 to the
        // start of column 5 and row 6.
        const DRect r{calcdraw::ColumnStart(left, sheet()), calcdraw::RowStart(top, sheet()),
                      calcdraw::ColumnStart(right + 1, sheet()), calcdraw::RowStart(bottom + 1, sheet())};
        // Filled, so that a click inside hits it.
        IAttributeSet* set = nullptr;
        // Without the attribute set the box is still made, but it has no fill, and a click on its
        // inside may then miss it.
        if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                    reinterpret_cast<void**>(&set))))
            set = nullptr;
        if (set) {
            set->SetAttribute(0x181, RGB(0, 128, 255));
            set->SetAttribute(443, 1);  // the inside counts as a hit
            set->SetAttribute(1000, 1); // its fill rule
        }
        TPtr<I_the_object> box = zoo::create_autoshape(c, r, 1, TComPtr<IUnknown>(static_cast<IUnknown*>(set)));
        if (set)
            set->Release();
        stub->insert(c, query<I_base_object>(box), -1);
        // Painting here lets a test click on the new box at once, without a step of its own.
        Paint();
        return query<I_base_object>(box);
    }
    void Paint()
    {
        // Marks the whole window and paints it synchronously, which also lays out the drawing
        // layer for the hit tests that follow.
        grid().Invalidate(TRUE);
        UpdateWindow(hwnd());
    }
    // The language library as the resource handle, as the program has it; false when not built.
    bool UseLanguageLibrary()
    {
        // The module is kept in a member so that TearDown can undo the change. Callers skip their
        // test on false, since menus and message texts come from this library.
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        if (!m_language)
            return false;
        m_oldResources = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        return true;
    }
    CSSheetDrawingLayer* Layer() { return calcdraw::FindViewDrawingLayer(grid()); }
    // Items of the objects menu as the resource gives it.
    static int ObjectsMenuCount()
    {
        // Loads a fresh copy of the menu and counts the items of its first submenu, giving -1 when
        // no menu is found. The count is taken before DestroyMenu, which destroys the submenus as
        // well.
        HMENU menu = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(17113), RT_MENU), MAKEINTRESOURCEW(17113));
        const int n = menu ? ::GetMenuItemCount(::GetSubMenu(menu, 0)) : -1;
        if (menu)
            ::DestroyMenu(menu);
        return n;
    }
    TPtr<I_selection> Selection() { return Layer()->Context().entity<I_selection>(ctx::keys::selection); }
    size_t Selected()
    {
        // Gives 0 both when the context has no selection and when the selection is empty, so tests
        // need not tell the two apart.
        TPtr<I_selection> sel = Selection();
        TPtr<I_objects> objects = sel ? sel->objects(Layer()->Context()) : TPtr<I_objects>();
        return objects ? size_t(objects->count()) : 0;
    }
    // A full click with its messages pumped. With control set, the key goes down before the mouse
    // messages and comes up only after they have been handled, so the click is seen as one that
    // adds to the selection.
    void LeftClick(POINT p, bool control = false)
    {
        // Two seconds of test time separate this click from the one before it, so two clicks at
        // the same point stay single clicks.
        UserTestClockAdvanceForTesting(2000);
        if (control)
            TestInputKey(VK_CONTROL, TRUE);
        // The pointer comes to the point first, as a real click's does.
        Click(WM_MOUSEMOVE, p);
        Click(WM_LBUTTONDOWN, p);
        Click(WM_LBUTTONUP, p);
        TestPumpMessages();
        if (control)
            TestInputKey(VK_CONTROL, FALSE);
        TestPumpMessages();
    }
    // Presses at the first point, passes through the halfway point and lets go at the second. The
    // press is pumped before the moves, so the layer has started its tool or drag by the time the
    // pointer travels.
    void Drag(POINT from, POINT to)
    {
        UserTestClockAdvanceForTesting(2000);
        Click(WM_MOUSEMOVE, from);
        Click(WM_LBUTTONDOWN, from);
        TestPumpMessages();
        Click(WM_MOUSEMOVE, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        Click(WM_MOUSEMOVE, to);
        Click(WM_LBUTTONUP, to);
        TestPumpMessages();
    }
    // Goes through the view's own command routing, where the drawing level gets its turn before
    // the grid. TRUE means that the command was taken, not that it achieved anything: a cancelled
    // dialog or a failed insertion also returns TRUE.
    BOOL Command(UINT id) { return view->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    // The result is in sheet units, the same as ColumnStart and RowStart, not in window pixels.
    DRect RectOf(const TPtr<I_base_object>& o) { return query<I_anchor>(o)->get_rect(stub->Context()); }

    static inline bool s_ready = false;
    STUB_sheet* stub = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResources = nullptr;
};

TEST_F(ObjectView, AClickPicksTheObjectAndAMissReachesTheGrid)
{
    Box(2, 2, 4, 5);
    ASSERT_TRUE(Layer());
    // Puts the active cell at a known place, so that an unchanged column shows that the grid did
    // not receive the click.
    grid().SetActiveCell(POINT{0, 0});
    LeftClick(CellCenter(3, 3));
    EXPECT_EQ(Selected(), 1u);
    EXPECT_EQ(grid().GetActiveCell().x, 0) << "the grid does not see a click on an object";
    // Column 5, row 8 lies outside the box, which ends with column 4 and row 5.
    LeftClick(CellCenter(5, 8));
    EXPECT_EQ(Selected(), 0u) << "a miss lets go of the objects";
    EXPECT_EQ(grid().GetActiveCell().x, 5);
    EXPECT_EQ(grid().GetActiveCell().y, 8);
}

TEST_F(ObjectView, AHiddenCommentNoteTakesNoClick)
{
    // Gives the sheet an ordinary object away from the comment's cell, so the layer is in place
    // before the note is shown.
    Box(0, 0, 0, 0);
    calcdraw::ShowComment(grid(), 2, 3);
    const TPtr<I_base_object> note = query<I_base_object>(calcdraw::EditNote(grid()));
    ASSERT_TRUE(note);
    Paint();
    // The middle of the note, in window pixels through the cells' own scale.
    const DRect r = RectOf(note);
    const RECT a1 = grid().RangeToClientRect(RECT{0, 0, 0, 0}, 0), b2 = grid().RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    // Pixels per sheet unit, from the distance between the first two columns. If B2 begins 64
    // pixels right of A1 and column 0 is 48 units wide, zx is 64 / 48, about 1.33. The note's
    // middle is then scaled from A1's corner.
    const double zx = (b2.left - a1.left) / calcdraw::ColumnStart(1, sheet());
    const double zy = (b2.top - a1.top) / calcdraw::RowStart(1, sheet());
    const POINT middle{LONG(a1.left + (r.x0 + r.x1) / 2 * zx), LONG(a1.top + (r.y0 + r.y1) / 2 * zy)};
    // The point was worked out while the note was shown; after the hiding and a repaint the same
    // point must belong to the grid again.
    calcdraw::HideComment(grid());
    Paint();
    grid().SetActiveCell(POINT{0, 0});
    LeftClick(middle);
    EXPECT_EQ(Selected(), 0u) << "a note that is not drawn cannot be picked";
    // The column moves away from 0 because the note lies to the right of the first column, so a
    // click taken by the grid has to show here.
    EXPECT_NE(grid().GetActiveCell().x, 0) << "the click reaches the cell under the hidden note";
}

TEST_F(ObjectView, ADraggedObjectMovesAsOneStep)
{
    const TPtr<I_base_object> box = Box(1, 1, 2, 2);
    const DRect before = RectOf(box);
    // Counted after the box was inserted, so the insertion's own step does not enter the
    // comparison.
    const size_t steps = sheet().GetUndoStackSize();
    LeftClick(CellCenter(1, 1));
    ASSERT_EQ(Selected(), 1u);
    const POINT from = CellCenter(1, 1), to = CellCenter(4, 5);
    Drag(from, to);
    const DRect after = RectOf(box);
    // Asks for more than one unit of movement, so a rounding difference cannot pass for a drag.
    EXPECT_GT(after.x0, before.x0 + 1);
    EXPECT_GT(after.y0, before.y0 + 1);
    EXPECT_NEAR(after.x1 - after.x0, before.x1 - before.x0, 0.01) << "moved, not resized";
    // The moves on the way must not leave steps of their own; one undo has to bring the object
    // back to its start.
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    sheet().Undo();
    EXPECT_NEAR(RectOf(box).x0, before.x0, 0.01);
    // In viewer mode the object stays.
    SetViewerMode(TRUE);
    Drag(from, to);
    // Switched off before the check, because the mode is global and would otherwise reach later
    // tests if the check ended this one.
    SetViewerMode(FALSE);
    EXPECT_NEAR(RectOf(box).x0, before.x0, 0.01);
}

TEST_F(ObjectView, GroupOrderAndDeleteCommandsActOnTheSelection)
{
    // Two boxes that do not overlap, so each can be clicked alone; the first one made lies at the
    // back.
    const TPtr<I_base_object> a = Box(1, 1, 2, 2);
    const TPtr<I_base_object> b = Box(4, 4, 5, 5);
    LeftClick(CellCenter(1, 1));
    ASSERT_EQ(Selected(), 1u);
    // Bring to front: the first box goes above the second.
    EXPECT_TRUE(Command(42032));
    // The object list runs from back to front, so with two objects index 1 is the front. Objects
    // are compared by identity, as two interface pointers to one object need not be equal.
    EXPECT_EQ(stub->Objects().at(1)->identity(), a->identity());
    // Clicking with Control adds the second box to the selection instead of replacing the first.
    LeftClick(CellCenter(4, 4), true);
    ASSERT_EQ(Selected(), 2u);
    const size_t steps = sheet().GetUndoStackSize();
    EXPECT_TRUE(Command(42027));
    // The group stands in the sheet's list in place of its two members, so the count falls from 2
    // to 1, and a single undo brings both back.
    ASSERT_EQ(stub->count(), 1) << "one group";
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    sheet().Undo();
    EXPECT_EQ(stub->count(), 2);
    // The objects menu's Delete takes the selected objects, not the cells.
    sheet().SetCellText(1, 1, u"kept");
    LeftClick(CellCenter(4, 4));
    ASSERT_EQ(Selected(), 1u);
    // Cells are selected while the object stays selected, so both could answer the delete. The
    // kept text shows that the object had the first claim.
    grid().SelectRange(RECT{1, 1, 1, 1});
    EXPECT_TRUE(Command(ID_EDIT_CLEAR));
    EXPECT_EQ(stub->count(), 1);
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(1, 1, kind), u"kept");
}

TEST_F(ObjectView, UpdatesAskTheDrawingLayer)
{
    Box(1, 1, 2, 2);
    // The probe starts at -1, which differs from both TRUE and FALSE, so an update that is routed
    // but leaves the state unset does not look like a disabled command.
    struct Probe : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = -1;
    };
    auto update = [&](UINT id) {
        Probe ui;
        ui.m_nID = id;
        // Gives -1 also when nobody takes the update, so a result of FALSE really means that a
        // handler switched the command off.
        return view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) ? ui.enabled : -1;
    };
    EXPECT_EQ(update(42027), FALSE) << "grouping needs two objects";
    // Bringing to front is offered here although nothing has been clicked yet, unlike grouping.
    EXPECT_EQ(update(42032), TRUE);
    LeftClick(CellCenter(1, 1));
    EXPECT_EQ(update(42110), TRUE) << "nudging up with an object selected";
    EXPECT_EQ(update(57634), TRUE) << "the grid's own commands stay the grid's, under its rules";
}

TEST_F(ObjectView, CutAndPasteCarryTheObjectsAndCellsStayTheGrids)
{
    const TPtr<I_base_object> box = Box(2, 2, 3, 3);
    const DRect where = RectOf(box);
    // Gives the grid something of its own to cut, so the first Cut has a target other than the
    // box.
    sheet().SetCellText(0, 0, u"cell");
    // Nothing selected: the cells are cut.
    grid().SelectRange(RECT{0, 0, 0, 0});
    EXPECT_TRUE(Command(ID_EDIT_CUT));
    // The cut went to the cells: the box is still there because it was not selected.
    EXPECT_EQ(stub->count(), 1);
    LeftClick(CellCenter(2, 2));
    ASSERT_EQ(Selected(), 1u);
    EXPECT_TRUE(Command(ID_EDIT_CUT));
    EXPECT_EQ(stub->count(), 0);
    EXPECT_TRUE(Command(ID_EDIT_PASTE));
    ASSERT_EQ(stub->count(), 1);
    // The pasted object returns to where the cut one was. The tolerance allows for the clipboard
    // format's coarser units.
    EXPECT_NEAR(RectOf(stub->Objects().at(0)).x0, where.x0, 0.1);
}

TEST_F(ObjectView, CommandsAreSwallowedWhileTheLayerHoldsThePointer)
{
    Box(1, 1, 2, 2);
    TPtr<input::I_driver> driver = query<input::I_driver>(Layer()->DriverForTesting());
    ASSERT_TRUE(driver);
    sheet().SetCellText(0, 0, u"1");
    grid().SelectRange(RECT{0, 0, 0, 0});
    // Stands for a drag in progress: while the layer's driver holds the pointer, commands from the
    // view must not change the sheet under it.
    driver->capture_pointer(Layer()->Context(), 1);
    // TRUE without a chart is the point here: the command counts as taken, so it is not passed on
    // to another target either.
    EXPECT_TRUE(Command(37049));
    EXPECT_EQ(stub->count(), 1) << "no chart while the pointer is held";
    driver->release_pointer(Layer()->Context(), 1);
    // The same command with the same cells selected works once the pointer is free, so the capture
    // alone had held it back.
    EXPECT_TRUE(Command(37049));
    EXPECT_EQ(stub->count(), 2);
}

TEST_F(ObjectView, TheObjectsMenuSendsItsChoiceToTheView)
{
    if (!UseLanguageLibrary())
        GTEST_SKIP() << "QVEnu.dll is not built";
    const TPtr<I_base_object> a = Box(1, 1, 2, 2);
    Box(4, 4, 5, 5);
    // The choice has to be set before the click, because the popup opens and is answered while the
    // right button's messages are handled.
    TestPopupMenuChoose(42032);
    const POINT p = CellCenter(1, 1);
    UserTestClockAdvanceForTesting(2000);
    Click(WM_MOUSEMOVE, p);
    Click(WM_RBUTTONDOWN, p);
    Click(WM_RBUTTONUP, p);
    TestPumpMessages();
    // The box was not selected beforehand, so the right click must have selected it before the
    // menu's command ran.
    EXPECT_EQ(stub->Objects().at(1)->identity(), a->identity()) << "brought to front from the menu";
    // Once the menu has closed, the layer must be routing input as usual.
    EXPECT_TRUE(Layer()->routeInput);
}

TEST_F(ObjectView, TheObjectsMenuOfAChartHoldsTheChartSubmenu)
{
    if (!UseLanguageLibrary())
        GTEST_SKIP() << "QVEnu.dll is not built";
    HMENU chartMenu = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(11471), RT_MENU), MAKEINTRESOURCEW(11471));
    ASSERT_TRUE(chartMenu);
    // The command is read from the resource and not written out here, so the test follows the
    // menu. It has to be read before the menu is destroyed.
    const UINT first = ::GetMenuItemID(::GetSubMenu(chartMenu, 0), 0);
    ::DestroyMenu(chartMenu);
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    grid().SelectRange(RECT{0, 0, 0, 1});
    ASSERT_TRUE(Command(37049));
    ASSERT_EQ(stub->count(), 1);
    Paint();
    const DRect r = RectOf(stub->Objects().at(0));
    // The chart lies below the selection from column A on: a click on its left edge picks it.
    const int row = calcdraw::RowAt(INT32((r.y0 + r.y1) / 2), sheet());
    // Takes the row at the chart's middle height and one pixel inside column 0, which lands on the
    // chart's left edge and not on its contents.
    const RECT cell = grid().RangeToClientRect(RECT{0, row, 0, row}, 0);
    LeftClick(POINT{cell.left + 1, (cell.top + cell.bottom) / 2});
    ASSERT_EQ(Selected(), 1u);
    {
        // After Cut, Copy and Paste: a separator at 3, the chart submenu at 4.
        const int plain = ObjectsMenuCount();
        // The menu object lives only in this block, so its popup is gone before the second part
        // opens one of its own.
        calcdraw::CSObjectsMenu menu(*Layer());
        ASSERT_TRUE(menu.Popup());
        // Exactly two items more than the plain resource: the separator and the submenu.
        EXPECT_EQ(::GetMenuItemCount(menu.Popup()), plain + 2);
        EXPECT_TRUE(::GetMenuState(menu.Popup(), 3, MF_BYPOSITION) & MF_SEPARATOR);
        HMENU sub = ::GetSubMenu(menu.Popup(), 4);
        ASSERT_TRUE(sub);
        EXPECT_EQ(::GetMenuItemID(sub, 0), first);
    }
    // The submenu's first command is an item of the popup only when the submenu was added; it
    // reaches the chart handler, which holds the selected chart.
    static int s_page = -2;
    // The variable is static because a lambda with captures cannot be passed as a plain function
    // pointer, and it is reset because a static keeps its value when the test is repeated. -2 is
    // used because -1 is a value the handler can pass as a page.
    s_page = -2;
    HANDLER_chart::SetSheetRunnerForTesting([](IQVChart*, HWND, int page) { s_page = page; });
    TestPopupMenuChoose(first);
    calcdraw::ShowObjectContextMenu(*Layer());
    TestPumpMessages();
    // The hook is cleared before the check, so a failing test does not leave it to the next one.
    HANDLER_chart::SetSheetRunnerForTesting(nullptr);
    EXPECT_EQ(s_page, HANDLER_chart::PageOfCommand(first));
}

} // namespace

namespace {

TEST_F(ObjectView, APictureOnTheClipboardPastesAtTheSelection)
{
    if (access("/usr/bin/convert", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/convert";
    // The picture is made by an outside program at 120 by 80 pixels; the test is skipped where
    // that program is missing.
    const std::string png = TempPath("clip.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 120x80 xc:'#c03060' '" + png + "' 2>/dev/null").c_str()), 0);
    std::ifstream in(png, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(png.c_str());
    ASSERT_FALSE(bytes.empty());
    // The clipboard takes only movable memory, and the bytes are written while the block is
    // locked.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    ASSERT_TRUE(g);
    std::memcpy(GlobalLock(g), bytes.data(), bytes.size());
    GlobalUnlock(g);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // After this call succeeds the clipboard owns the block, so the test does not free it.
    ASSERT_TRUE(SetClipboardData(RegisterClipboardFormatW(u"PNG"), g));
    CloseClipboard();
    grid().SelectRange(RECT{2, 4, 3, 6});
    const size_t steps = sheet().GetUndoStackSize();
    EXPECT_TRUE(Command(ID_EDIT_PASTE));
    ASSERT_EQ(stub->count(), 1);
    const DRect r = RectOf(stub->Objects().at(0));
    // The picture's corner is the first cell of the selection, column 2 and row 4; its size does
    // not follow the selected range.
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(2, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(4, sheet()));
    // The proportions are the picture's own: 120 / 80 = 1.5.
    EXPECT_NEAR((r.x1 - r.x0) / (r.y1 - r.y0), 1.5, 0.01);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
}

} // namespace

namespace {

// The ribbon's requests as the framework's shape-format handler sends them.
LRESULT Notify(CSView& view, UINT id, UINT code, NMHDR& header)
{
    // The helper returns -1 when nobody takes the notification and the handler's result otherwise.
    // That keeps an answer of 0 apart from no answer, which the shape gallery test depends on.
    LRESULT result = 0;
    header.code = code;
    AFX_NOTIFY notify{&result, &header};
    return view.OnCmdMsg(id, int(MAKELONG(WORD(code), WM_NOTIFY)), &notify, nullptr) ? result : -1;
}

TEST_F(ObjectView, AShapePickedInTheRibbonIsDrawnOut)
{
    QVSHAPE_STATUS status{};
    // Asked before any object exists, so the answer cannot depend on a drawing layer; the -1 read
    // below is the type reported with no shape selected.
    EXPECT_EQ(Notify(*view, 42142, QVN_SHAPE_STATUS, status.hdr), 1);
    EXPECT_TRUE(status.bBasicShapes && status.bLines);
    EXPECT_EQ(status.nShapeType, -1);
    QVSHAPE_REQUEST request{};
    request.nShapeType = 1;
    // The pick only starts the tool and puts nothing in the sheet; the shape comes from the drag
    // that follows.
    EXPECT_EQ(Notify(*view, 42142, QVN_SHAPE_INSERT, request.hdr), 1);
    ASSERT_TRUE(Layer()) << "the sheet had no objects: the pick makes its layer";
    Drag(CellCenter(1, 1), CellCenter(3, 4));
    ASSERT_EQ(stub->count(), 1);
    EXPECT_EQ(stub->Objects().at(0)->get_shape_type(stub->Context()), 1);
    // Types 32, 33 and 37 are answered and start nothing.
    request.nShapeType = 32;
    EXPECT_EQ(Notify(*view, 42142, QVN_SHAPE_INSERT, request.hdr), 1);
    Drag(CellCenter(1, 6), CellCenter(3, 8));
    // The drag after type 32 finds no tool waiting, so the sheet still has the one shape.
    EXPECT_EQ(stub->count(), 1);
}

TEST_F(ObjectView, TheChangeShapeGalleryIsForASelectedShapeAndChangesIt)
{
    TPtr<I_base_object> box = Box(1, 1, 2, 2);
    struct Probe : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = -1;
    };
    auto update = [&](UINT id) {
        // The state is returned only for an update that was taken, with -1 for one nobody
        // answered.
        Probe ui;
        ui.m_nID = id;
        return view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) ? ui.enabled : -1;
    };
    // Nothing selected answers the change: both the gallery and its button are off.
    EXPECT_EQ(update(42171), FALSE);
    EXPECT_EQ(update(42109), FALSE);
    LeftClick(CellCenter(1, 1));
    ASSERT_EQ(Selected(), 1u);
    EXPECT_EQ(update(42171), TRUE);
    EXPECT_EQ(update(42109), TRUE);
    QVSHAPE_REQUEST request{};
    request.nShapeType = 5;
    // 0 is the handler's result here; the helper would give -1 if the request had not been taken.
    // That the change happened is seen only from the shape's type below.
    EXPECT_EQ(Notify(*view, 42171, QVN_SHAPE_INSERT_GALLERY, request.hdr), 0);
    EXPECT_EQ(box->get_shape_type(stub->Context()), 5);
}

TEST_F(ObjectView, ANewShapeIsFilledAndPickedByItsInside)
{
    QVSHAPE_REQUEST request{};
    request.nShapeType = 1;
    ASSERT_EQ(Notify(*view, 42142, QVN_SHAPE_INSERT, request.hdr), 1);
    // Drawn large on purpose, five columns by six rows, so that the later click on cell (3, 3)
    // lies well away from the outline.
    Drag(CellCenter(1, 1), CellCenter(5, 6));
    ASSERT_EQ(stub->count(), 1);
    const ctx::c_ctx c = stub->Context();
    TPtr<I_the_object> shape = query<I_the_object>(stub->Objects().at(0));
    TPtr<I_drawing_stub> drawing = query<I_drawing_stub>(shape ? shape->get_shape(c) : TPtr<I_shape>());
    ASSERT_TRUE(drawing);
    // Reads the attributes as they finally apply to the shape, not just those stored on the shape
    // itself.
    smart_pointer<I_attributes_wrapper> look = drawing->effective_attributes();
    ASSERT_TRUE(look);
    EXPECT_EQ(look->find(443, true).value, 1) << "filled";
    EXPECT_EQ(look->find(508, true).value, 1) << "outlined";
    Paint();
    // A click on empty cells lets go of the shape first. A new shape may stay selected after it is
    // drawn, and the last check would then pass without the click having hit anything.
    LeftClick(CellCenter(0, 9));
    ASSERT_EQ(Selected(), 0u);
    LeftClick(CellCenter(3, 3));
    EXPECT_EQ(Selected(), 1u) << "a click well inside the outline picks the new shape";
}

TEST_F(ObjectView, ADoubleClickInsideASelectedTextBoxOpensItsText)
{
    // Starts the text box tool without the ribbon; the drag that follows draws the box.
    ASSERT_TRUE(calcdraw::StartShapeTool(grid(), calcdraw::kShapeTextBox, 0, nullptr));
    Drag(CellCenter(1, 1), CellCenter(5, 8));
    ASSERT_EQ(stub->count(), 1);
    Paint();
    const POINT inside = CellCenter(3, 4);
    LeftClick(inside);
    ASSERT_EQ(Selected(), 1u);
    Paint();
    const ctx::c_ctx& c = Layer()->Context();
    IUnknown* none = nullptr;
    // The counterpart of the last check: with the box merely selected, nobody answers this
    // command. The same call succeeds after the double click, so only open text can account for
    // the difference.
    ASSERT_FALSE(cmd::fire(c, 2, 0xA0020, &none)) << "selected, its text not open yet";
    // Separates the pair below from the earlier click. No time passes between the four messages
    // after it, so they count as one double click.
    UserTestClockAdvanceForTesting(2000);
    Click(WM_LBUTTONDOWN, inside);
    Click(WM_LBUTTONUP, inside);
    Click(WM_LBUTTONDOWN, inside);
    Click(WM_LBUTTONUP, inside);
    TestPumpMessages();
    EXPECT_TRUE(cmd::fire(c, 2, 0xA0020, &none)) << "the text being edited takes the copy command";
    // The active cell would have moved to column 3 if any of the clicks had reached the grid.
    EXPECT_EQ(grid().GetActiveCell().x, 0) << "the grid saw none of it";
}

TEST_F(ObjectView, FormatGalleriesApplyTheirSetToTheSelection)
{
    const TPtr<I_base_object> box = Box(1, 1, 2, 2);
    LeftClick(CellCenter(1, 1));
    ASSERT_EQ(Selected(), 1u);
    IAttributeSet* set = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&set)),
              S_OK);
    // The set carries a single attribute, so the step recorded below comes from this one colour.
    set->SetAttribute(0x181, RGB(10, 200, 30));
    QVATTRIBUTES_REQUEST request{};
    request.pSet = set;
    const size_t steps = sheet().GetUndoStackSize();
    EXPECT_EQ(Notify(*view, 1001, QVN_ATTRIBUTES_APPLY, request.hdr), 1);
    // The request only borrows the set for the call; the test gives up its own reference
    // afterwards.
    set->Release();
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    // The selection's set reads back through the query.
    IAttributeSet* read = nullptr;
    // A second, empty set is used for reading, so the colour found in it must come from the
    // selected shape and not from the set that was applied.
    ASSERT_EQ(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&read)),
              S_OK);
    QVATTRIBUTES_REQUEST query{};
    query.pSet = read;
    EXPECT_EQ(Notify(*view, 1001, QVN_ATTRIBUTES_QUERY, query.hdr), 1);
    LONG_PTR colour = 0;
    EXPECT_EQ(read->GetAttribute(0x181, 1, &colour), S_OK);
    EXPECT_EQ(COLORREF(colour), RGB(10, 200, 30));
    read->Release();
}

} // namespace

namespace {

TEST_F(ObjectView, DeleteTakesTheSelectedObjectsAndLeavesTheCells)
{
    Box(1, 1, 2, 2);
    // The cell under the box has text and is selected too, so a key that reached the grid would
    // show as lost text.
    sheet().SetCellText(1, 1, u"kept");
    grid().SelectRange(RECT{1, 1, 1, 1});
    LeftClick(CellCenter(1, 1));
    ASSERT_EQ(Selected(), 1u);
    // Sent to the window itself, so the key takes the path of real input and not that of the menu
    // command.
    SendMessageW(hwnd(), WM_KEYDOWN, VK_DELETE, 0);
    TestPumpMessages();
    EXPECT_EQ(stub->count(), 0);
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(1, 1, kind), u"kept");
    sheet().Undo();
    EXPECT_EQ(stub->count(), 1) << "one step";
    // Without selected objects the key is the grid's.
    SendMessageW(hwnd(), WM_KEYDOWN, VK_DELETE, 0);
    TestPumpMessages();
    // The undo brought the box back but not its selection, so this second press must leave it in
    // the sheet.
    EXPECT_EQ(stub->count(), 1);
}

} // namespace

namespace {

TEST_F(ObjectView, ADoubleClickOnAChartLeavesItOnTheSheet)
{
    sheet().SetCellText(0, 0, u"1");
    // A single filled cell is enough for the chart command; the chart is placed below it.
    grid().SelectRange(RECT{0, 0, 0, 0});
    ASSERT_TRUE(Command(37049));
    Paint();
    const DRect r = RectOf(stub->Objects().at(0));
    const int row = calcdraw::RowAt(INT32((r.y0 + r.y1) / 2), sheet());
    const RECT cell = grid().RangeToClientRect(RECT{0, row, 0, row}, 0);
    // One pixel inside column 0 at the chart's middle height, the same point that selects a chart
    // with a single click.
    const POINT edge{cell.left + 1, (cell.top + cell.bottom) / 2};
    UserTestClockAdvanceForTesting(2000);
    Click(WM_MOUSEMOVE, edge);
    Click(WM_LBUTTONDOWN, edge);
    Click(WM_LBUTTONUP, edge);
    Click(WM_LBUTTONDOWN, edge);
    Click(WM_LBUTTONUP, edge);
    TestPumpMessages();
    Paint();
    EXPECT_EQ(stub->count(), 1);
    // Escape ends whatever the double click may have started, and the chart must remain through
    // that as well.
    SendMessageW(hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
    TestPumpMessages();
    EXPECT_EQ(stub->count(), 1);
}

// The chart opens for editing in place in the sheet window's view, and a click on a cell away
// from it ends the editing.
TEST_F(ObjectView, ADoubleClickOnAChartEditsItInPlaceAndAClickElsewhereEndsIt)
{
    sheet().SetCellText(0, 0, u"1");
    grid().SelectRange(RECT{0, 0, 0, 0});
    ASSERT_TRUE(Command(37049));
    Paint();
    const TPtr<I_base_object> chart = stub->Objects().at(0);
    // The chart is reached as an OLE object, because whether it is open in place is known by its
    // client item and not by the drawing object.
    TPtr<zoo::ole::I_ole_object> ole =
        query<zoo::ole::I_ole_object>(calcdraw::GetDrawingOleObject(chart, stub->Context()));
    ASSERT_TRUE(ole);
    zoo::ole::I_client_item* item = ole->client_item();
    ASSERT_NE(item, nullptr);
    const DRect r = RectOf(chart);
    // The middle of the chart, away from its handles.
    const POINT inside = CellCenter(calcdraw::ColumnAt(INT32((r.x0 + r.x1) / 2), sheet()),
                                    calcdraw::RowAt(INT32((r.y0 + r.y1) / 2), sheet()));
    // The time step comes once, before the first press; the two presses after it share one clock
    // value and so form a double click.
    UserTestClockAdvanceForTesting(2000);
    Click(WM_MOUSEMOVE, inside);
    Click(WM_LBUTTONDOWN, inside);
    Click(WM_LBUTTONUP, inside);
    Click(WM_LBUTTONDOWN, inside);
    Click(WM_LBUTTONUP, inside);
    TestPumpMessages();
    const ctx::c_ctx c = ctx::c_ctx::local();
    EXPECT_TRUE(item->is_ip_active(c)) << "open for editing after the double click";
    // The chart starts below the middle of the data's cell: a click there misses it.
    ASSERT_LT((calcdraw::RowStart(0, sheet()) + calcdraw::RowStart(1, sheet())) / 2, r.y0);
    // Cell (0, 0) is above the chart, as the check before this line makes sure, so the click falls
    // outside the edited object.
    LeftClick(CellCenter(0, 0));
    EXPECT_FALSE(item->is_ip_active(c)) << "a click elsewhere ends the editing";
    EXPECT_EQ(stub->count(), 1);
}

} // namespace

namespace {

TEST_F(ObjectView, TheInsertObjectDialogPutsTheChosenClassAtTheSelection)
{
    char16_t chart[40] = {};
    // A class id in text form has 38 characters and a terminator, 39 in all, so 40 is enough.
    StringFromGUID2(CLSID_QVChart, chart, 40);
    grid().SelectRange(RECT{2, 3, 4, 5});
    // Each script entry answers one dialog: its title, the button that closes it and the values
    // for its controls. No window has to be operated.
    HeadlessScriptSetForTesting({{u"Insert Object", IDCANCEL, {}}});
    EXPECT_TRUE(Command(57856));
    EXPECT_EQ(stub->count(), 0) << "cancelled";
    // Taken after the cancelled round, so the step counted at the end belongs to the successful
    // insertion alone.
    const size_t steps = sheet().GetUndoStackSize();
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{0, chart}}}});
    EXPECT_TRUE(Command(57856));
    // An empty script removes what is left, so a later dialog in this process is not answered by
    // it.
    HeadlessScriptSetForTesting({});
    ASSERT_EQ(stub->count(), 1);
    const DRect r = RectOf(stub->Objects().at(0));
    // The object starts at the first selected cell, column 2 and row 3.
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(2, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(3, sheet()));
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
}

} // namespace

// The ribbon's Insert Object (42043) runs the same command; the dialog's Create from File makes
// the object the chosen file holds, and a file of no object type makes nothing.
TEST_F(ObjectView, TheRibbonsInsertObjectMakesTheObjectOfAChosenFile)
{
    const std::u16string chartFile = qvwin::FromLinuxPath(TempPath("saved.qzc"));
    {
        IStorage* stg = nullptr;
        ASSERT_EQ(StgCreateDocfile(chartFile.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
        IPersistStorage* ps = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStorage,
                                   reinterpret_cast<void**>(&ps)),
                  S_OK);
        ASSERT_EQ(ps->InitNew(stg), S_OK);
        // OleSave writes the object's class id into the storage before its data. That id is how
        // the inserted file is later recognised as a chart.
        EXPECT_EQ(OleSave(ps, stg, TRUE), S_OK);
        ps->SaveCompleted(nullptr);
        ps->Release();
        stg->Commit(0);
        // The storage was opened for exclusive use, so it has to be released before the insertion
        // can open the same file.
        stg->Release();
    }
    const std::string other = TempPath("notes.txt");
    std::ofstream(other) << "no object";
    grid().SelectRange(RECT{2, 3, 4, 5});
    const size_t steps = sheet().GetUndoStackSize();
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{IDC_IO_FILEDISPLAY, qvwin::FromLinuxPath(other)}}}});
    EXPECT_TRUE(Command(42043));
    // The dialog was confirmed and the command taken, so only the unchanged counts tell that the
    // text file gave nothing.
    EXPECT_EQ(stub->count(), 0) << "a text file makes no object";
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{IDC_IO_FILEDISPLAY, chartFile}}}});
    EXPECT_TRUE(Command(42043));
    HeadlessScriptSetForTesting({});
    ASSERT_EQ(stub->count(), 1);
    TPtr<zoo::ole::I_ole_object> ole =
        query<zoo::ole::I_ole_object>(calcdraw::GetDrawingOleObject(stub->Objects().at(0), stub->Context()));
    ASSERT_TRUE(ole && ole->client_item());
    CLSID clsid{};
    // Reads the class from the inserted item itself, which shows that the file's own type was used
    // and not a package around the file.
    ole->client_item()->get_clsid(&clsid);
    EXPECT_EQ(clsid, CLSID_QVChart);
    const DRect r = RectOf(stub->Objects().at(0));
    EXPECT_EQ(r.x0, calcdraw::ColumnStart(2, sheet()));
    EXPECT_EQ(r.y0, calcdraw::RowStart(3, sheet()));
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
}

namespace {

// Kept at namespace scope because the message box hook is a plain function and cannot capture a
// test's variable.
std::vector<std::u16string> g_shown;
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    // A null text is stored as an empty one, so a message without text still counts as shown.
    g_shown.emplace_back(text ? text : u"");
    // Answers as if OK had been pressed, so the code that shows the message goes on without a real
    // box.
    return IDOK;
}

TEST_F(ObjectView, AnObjectThatCannotBeMadeIsReportedAndChangesNothing)
{
    if (!UseLanguageLibrary())
        GTEST_SKIP() << "QVEnu.dll is not built";
    qvmfc::SetStringLoader(nullptr); // the library's texts, not the tests' stand-ins
    g_shown.clear();
    qvmfc::SetMessageBoxHook(RecordMessage);
    grid().SelectRange(RECT{1, 1, 2, 3});
    // Cleared just before the commands, so any mark found later was made by a failed insertion.
    book->SetModifiedFlag(FALSE);
    const size_t steps = sheet().GetUndoStackSize();
    // No painting application is registered: both of its commands fail.
    EXPECT_TRUE(Command(37198));
    EXPECT_TRUE(Command(45163));
    // Cancelled: nothing to report.
    HeadlessScriptSetForTesting({{u"Insert Object", IDCANCEL, {}}});
    EXPECT_TRUE(Command(57856));
    HeadlessScriptSetForTesting({});
    // The hook is taken away before the checks, so no later message ends up in the list.
    qvmfc::SetMessageBoxHook(nullptr);
    // Two failures give exactly two messages; the cancelled dialog must add none.
    EXPECT_EQ(g_shown, (std::vector<std::u16string>(2, u"The object could not be inserted.")));
    EXPECT_EQ(stub->count(), 0);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
    EXPECT_FALSE(book->IsModified());
    CSDrawingContext* holder = calcdraw::GetDrawingHolder(*book);
    // The holder may not exist when nothing was ever made, so a null one passes as well. If it
    // exists, its list must be empty.
    EXPECT_TRUE(!holder || holder->items.empty()) << "no client item is left behind";
}

// A picture file that is there but does not load is reported as a failed insertion and leaves
// nothing behind; a cancelled choice says nothing.
TEST_F(ObjectView, APictureFileThatDoesNotLoadIsReported)
{
    if (!UseLanguageLibrary())
        GTEST_SKIP() << "QVEnu.dll is not built";
    qvmfc::SetStringLoader(nullptr);
    const std::string path = TempPath("not-a-picture.png");
    // The file exists and has a picture's extension, so the failure can come only from reading its
    // contents.
    std::ofstream(path, std::ios::binary) << "these bytes are no picture";
    g_shown.clear();
    qvmfc::SetMessageBoxHook(RecordMessage);
    grid().SelectRange(RECT{1, 1, 2, 3});
    book->SetModifiedFlag(FALSE);
    const size_t steps = sheet().GetUndoStackSize();
    for (UINT id : {42020u, 45164u, 37199u}) {
        // The script is set again for each of the three commands, as each opens the dialog anew
        // and uses up one entry.
        HeadlessScriptSetForTesting({{u"Insert Picture", IDOK, {{0x047c /* cmb13 */, qvwin::FromLinuxPath(path)}}}});
        EXPECT_TRUE(Command(id)) << id;
    }
    HeadlessScriptSetForTesting({{u"Insert Picture", IDCANCEL, {}}});
    EXPECT_TRUE(Command(42020));
    HeadlessScriptSetForTesting({});
    qvmfc::SetMessageBoxHook(nullptr);
    std::remove(path.c_str());
    // Three failed loads and one cancelled dialog: three messages and not four.
    EXPECT_EQ(g_shown, (std::vector<std::u16string>(3, u"The object could not be inserted.")));
    EXPECT_EQ(stub->count(), 0);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps);
    EXPECT_FALSE(book->IsModified());
}

TEST_F(ObjectView, PrintingKeepsTheWindowsPictureUntilItEnds)
{
    Box(1, 1, 2, 2);
    sheet().SetCellText(0, 0, u"shown");
    // Blanks the window, makes it repaint and returns the saved PNG file as bytes, so two pictures
    // can be compared exactly. Blanking first is essential: otherwise a window that did not
    // repaint at all would still look unchanged.
    auto picture = [&](const char* name) {
        const std::string path = TempPath(name);
        // As when another window lay over it: what the window showed is gone and it repaints.
        HDC dc = ::GetDC(hwnd());
        RECT all{};
        ::GetClientRect(hwnd(), &all);
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::ReleaseDC(hwnd(), dc);
        ::InvalidateRect(hwnd(), nullptr, TRUE);
        EXPECT_TRUE(UserSaveWindowPng(hwnd(), path.c_str()));
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The file is removed at once, since just the bytes are needed.
        std::remove(path.c_str());
        return bytes;
    };
    const std::vector<char> before = picture("frozen-before.png");
    ASSERT_FALSE(before.empty());
    CSPrintJob job;
    // The job starts from the default print options, with the mask naming which of the values
    // apply.
    job.optionMask = SSPrintViewOptions::PrintDefaults().mask;
    job.optionValues = SSPrintViewOptions::PrintDefaults().values;
    // Fills job.pages, which the loop below runs through, so there must be at least one page.
    ASSERT_GT(sheet().PaginateForPrint(job.pages, false), 0);
    HDC printer = CreateDCW(u"winspool", u"PDF Printer", nullptr, nullptr);
    ASSERT_NE(printer, nullptr);
    // A cast to a reference throws when the grid is of another type, so no null check has to
    // follow.
    auto& objects = dynamic_cast<CSQVObjectView&>(grid());
    grid().BeginPrintJob(printer, job);
    EXPECT_TRUE(objects.IsScreenFrozen());
    // Laid out for the printer, and with a cell changed, the window still shows its picture.
    sheet().SetCellText(0, 0, u"changed while printing");
    // The cell has changed by now, but a repaint must still bring up the picture taken when the
    // job began.
    EXPECT_EQ(picture("frozen-during.png"), before);
    HDC screen = ::GetDC(hwnd());
    // A nonzero answer tells Windows that the background is taken care of, so it does not erase
    // the frozen picture.
    EXPECT_TRUE(objects.OnEraseBkgnd(screen)) << "nothing is erased meanwhile";
    ::ReleaseDC(hwnd(), screen);
    // Pages count from 1 here, and curPage is set before the page is printed because the drawing
    // code reads it from the job.
    for (UINT page = 1; page <= job.pages.size(); ++page) {
        job.curPage = page;
        grid().PrintPage(printer, job);
        grid().OnDraw(printer);
    }
    EXPECT_EQ(picture("frozen-pages.png"), before) << "the pages go to the printer, not to the window";
    // The job ends while the printer's device context is still alive; the context is deleted only
    // afterwards.
    grid().EndPrintJob(job);
    DeleteDC(printer);
    EXPECT_FALSE(objects.IsScreenFrozen());
    // The text typed during the job appears only now, so the picture differs from the first one.
    EXPECT_NE(picture("frozen-after.png"), before) << "after the job the window shows the sheet as it is";
}

TEST_F(ObjectView, HeadersStayTheGridsOverAnObjectScrolledBeneathThem)
{
    Box(0, 2, 2, 3);
    // Moves column 0 out of the pane, so the part of the box that began there now lies under the
    // row header.
    grid().ScrollColumns(1);
    Paint();
    // The row header beside row 3: the object lies beneath it, scrolled off to the left.
    const RECT row = grid().RangeToClientRect(RECT{1, 2, 1, 2}, 0);
    // Column 1 is the first one in view, so ten pixels left of its edge is inside the row header.
    LeftClick(POINT{row.left - 10, (row.top + row.bottom) / 2});
    EXPECT_EQ(Selected(), 0u);
    // The newest range is the last one in the list; starting at column 0 although the pane starts
    // at column 1 shows that it is a whole row.
    const RECT sel = grid().GetRangeList().back().range;
    EXPECT_EQ(sel.top, 2);
    EXPECT_EQ(sel.left, 0) << "the whole row is selected";
    // Inside the pane the object is still picked.
    LeftClick(POINT{row.left + 10, (row.top + row.bottom) / 2});
    // The same height, ten pixels to the right of the edge, hits the object: only the header strip
    // is kept for the grid.
    EXPECT_EQ(Selected(), 1u);
}

} // namespace

namespace {

TEST_F(ObjectView, TheChartRibbonReachesTheSelectedChart)
{
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    grid().SelectRange(RECT{0, 0, 0, 1});
    // The Insert tab's gallery: a pie chart below the selection.
    EXPECT_EQ(SendMessageW(hwnd(), WM_S_INSERT_CHART, 2, 0), 1);
    ASSERT_EQ(stub->count(), 1);
    IQVChart* chart = calcdraw::GetDrawingChart(stub->Objects().at(0), stub->Context());
    ASSERT_TRUE(chart);
    // Read from the chart itself, to see that the type sent with the message arrived; the
    // reference is released straight away.
    qvChartType type{};
    chart->get_ChartType(&type);
    chart->Release();
    EXPECT_EQ(int(type), 2);
    Paint();
    const DRect r = RectOf(stub->Objects().at(0));
    const int row = calcdraw::RowAt(INT32((r.y0 + r.y1) / 2), sheet());
    const RECT cell = grid().RangeToClientRect(RECT{0, row, 0, row}, 0);
    static int s_page = -2;
    // Reset to a value that is no page, so "runner not called" can be told from the pages, among
    // them -1.
    s_page = -2;
    HANDLER_chart::SetSheetRunnerForTesting([](IQVChart*, HWND, int page) { s_page = page; });
    SendMessageW(hwnd(), WM_S_RUN_COMMAND, 0, 37178);
    // The sheet already has a chart at this point, but nothing is selected, and being present is
    // not enough for the command.
    EXPECT_EQ(s_page, -2) << "no chart selected: the command goes on";
    LeftClick(POINT{cell.left + 1, (cell.top + cell.bottom) / 2});
    ASSERT_EQ(Selected(), 1u);
    // The same message as before the click; the selected chart is the only difference.
    SendMessageW(hwnd(), WM_S_RUN_COMMAND, 0, 37178);
    HANDLER_chart::SetSheetRunnerForTesting(nullptr);
    EXPECT_EQ(s_page, HANDLER_chart::PageOfCommand(37178));
}

} // namespace

namespace {

TEST_F(ObjectView, TheHeadersKeepTheirCursorAfterAnObjectWasHovered)
{
    Box(0, 2, 2, 3);
    grid().ScrollColumns(1);
    Paint();
    const RECT row = grid().RangeToClientRect(RECT{1, 2, 1, 2}, 0);
    const POINT inside{row.left + 10, (row.top + row.bottom) / 2}, header{row.left - 10, inside.y};
    // The pointer rests at a point, then the window asks for its cursor.
    auto cursorAt = [&](POINT p) {
        Click(WM_MOUSEMOVE, p);
        TestPumpMessages();
        SendMessageW(hwnd(), WM_SETCURSOR, WPARAM(hwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    EXPECT_EQ(cursorAt(inside), hand) << "over the object";
    // Asked after the object on purpose: the hand set there must not remain once the pointer is
    // over the header.
    EXPECT_NE(cursorAt(header), hand) << "the row header's own cursor";
}

} // namespace

namespace {

TEST_F(ObjectView, ANewChartSheetShowsTheSelectionsChartInFront)
{
    // An object of the worksheet's own, so the count below can show that the chart went to the new
    // sheet and not here.
    Box(3, 3, 4, 4);
    struct Probe : CCmdUI {
        void Enable(BOOL on) override { enabled = on; }
        BOOL enabled = -1;
    };
    auto update = [&](UINT id) {
        Probe ui;
        ui.m_nID = id;
        return view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr) ? ui.enabled : -1;
    };
    EXPECT_EQ(update(37041), TRUE) << "offered on a worksheet";
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    grid().SelectRange(RECT{0, 0, 0, 1});
    // Kept as a pointer because the command makes the new sheet the active one and moves the
    // worksheet to index 1; a later call to sheet() need not give this sheet.
    CSDoc* worksheet = &sheet();
    const size_t steps = worksheet->GetUndoStackSize();
    const int sheets = book->GetSheetCount();
    ASSERT_TRUE(Command(37041));
    ASSERT_EQ(book->GetSheetCount(), sheets + 1);
    // The new sheet is put first and becomes the active one.
    EXPECT_EQ(std::u16string(book->GetSheetName(0).GetString()), u"Orvanta_Chart1");
    EXPECT_EQ(book->GetActiveSheetIndex(), 0);
    EXPECT_EQ(book->GetSheetIndexOf(worksheet), 1);
    EXPECT_EQ(stub->count(), 1) << "the worksheet keeps only its own object";
    // The insertion leaves no step in the worksheet's undo list.
    EXPECT_EQ(worksheet->GetUndoStackSize(), steps);
    CSDoc* chartSheet = book->GetSheet(0);
    ASSERT_TRUE(chartSheet->IsChartSheet());
    STUB_sheet* chartStub = calcdraw::GetSheetStub(*chartSheet);
    const TPtr<I_the_object> chart = chartStub->ChartSheetChart(chartStub->Context());
    ASSERT_TRUE(chart);
    IQVChart* c = calcdraw::GetDrawingChart(query<I_base_object>(chart), chartStub->Context());
    ASSERT_TRUE(c);
    IQVDataSource* data = nullptr;
    c->get_Data(&data);
    ASSERT_TRUE(data);
    BSTR range = nullptr;
    data->get_DataRange(&range);
    // The name is read from index 1, where the worksheet now is. The selected rows 0 and 1 of
    // column 0 appear as A1:A2.
    EXPECT_EQ(qvwin::ToUtf8(range ? range : u""), qvwin::ToUtf8(book->GetSheetName(1).GetString()) + "!A1:A2");
    // The string was allocated for the caller, who has to free it; a null one is allowed here.
    SysFreeString(range);
    data->Release();
    c->Release();
}

} // namespace

namespace {

TEST_F(ObjectView, RenderingGivesAMetafileOfTheCellsAndObjects)
{
    Box(1, 1, 2, 2);
    auto* objects = dynamic_cast<CSQVObjectView*>(&grid());
    ASSERT_TRUE(objects);
    // The size is in hundredths of a millimetre, so this asks for a picture of 50 by 30 mm.
    const SIZE size{5000, 3000};
    FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    struct Refused {
        CLIPFORMAT cf;
        LONG index;
        bool noSize, noMedium;
    };
    // Each case differs from the accepted request in one point: the format, the index, a missing
    // size or a missing medium. A refusal can thus be traced to that point.
    for (const Refused& r : {Refused{CF_BITMAP, -1, false, false}, Refused{CF_ENHMETAFILE, 0, false, false},
                             Refused{CF_ENHMETAFILE, -1, true, false}, Refused{CF_ENHMETAFILE, -1, false, true}}) {
        FORMATETC f = format;
        f.cfFormat = r.cf;
        f.lindex = r.index;
        STGMEDIUM m{};
        EXPECT_FALSE(objects->RenderData(r.noSize ? nullptr : &size, &f, r.noMedium ? nullptr : &m)) << r.cf << ' ' << r.index;
        // A refused request must leave the medium empty, or the caller would try to free something
        // that was not given.
        EXPECT_EQ(m.tymed, DWORD(TYMED_NULL));
    }
    EXPECT_FALSE(objects->RenderData(&size, nullptr, nullptr));

    STGMEDIUM medium{};
    ASSERT_TRUE(objects->RenderData(&size, &format, &medium));
    EXPECT_EQ(medium.tymed, DWORD(TYMED_ENHMF));
    // With no releasing object in the medium, the metafile belongs to the receiver, so the test
    // deletes it itself.
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    ASSERT_TRUE(medium.hEnhMetaFile);
    ENHMETAHEADER header{};
    ASSERT_GT(GetEnhMetaFileHeader(medium.hEnhMetaFile, sizeof header, &header), 0u);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // Five pixels turned into hundredths of a millimetre: at 96 dots per inch 5 * 2540 / 96 is
    // about 132.3, so the frame's right edge is 5132.
    EXPECT_EQ(header.rclFrame.right, LONG(5000 + 5.0 * 2540 / dpi)) << "five screen pixels wider";
    EXPECT_EQ(header.rclFrame.bottom, 3000);

    // Played back, the picture shows the sheet's cells and the box over them, nothing black.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateCompatibleBitmap(dc, 500, 300);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, 500, 300};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The header's bounds include their last pixel while a RECT ends one past it, hence the added
    // 1 on the right and at the bottom.
    const RECT bounds{header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1, header.rclBounds.bottom + 1};
    EXPECT_TRUE(PlayEnhMetaFile(dc, medium.hEnhMetaFile, &bounds));
    int drawn = 0, blue = 0, black = 0;
    // Looks at every second pixel each way, 250 * 150 = 37500 samples, so the limits below count
    // samples and not pixels.
    for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 500; x += 2) {
            const COLORREF px = GetPixel(dc, x, y);
            drawn += px != RGB(255, 255, 255);
            // The exact fill colour that Box gives its shape, so these samples can only be the
            // object.
            blue += px == RGB(0, 128, 255);
            black += px == RGB(0, 0, 0);
        }
    EXPECT_GT(drawn, 0);
    EXPECT_GT(blue, 100);
    // Text and lines may give some black samples; an area painted black would give far more than
    // 1000.
    EXPECT_LT(black, 1000) << "no dark block where the objects lie";
    // The bitmap must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    DeleteEnhMetaFile(medium.hEnhMetaFile);
}

} // namespace

// The width and height boxes: typed sizes (at least 1), spin steps from the current size, and
// the box showing the selection's size; each resize is one undo step.
TEST_F(ObjectView, SizeBoxesResizeTheSelectionAndShowItsSize)
{
    const TPtr<I_base_object> box = Box(1, 1, 2, 2);
    CXTPControlEdit width, height;
    // Stands for typing a text and pressing Enter in the box. The handler reads the text from the
    // control passed along with the notification.
    auto type = [&](CXTPControlEdit& edit, UINT id, const char16_t* text) {
        edit.SetEditText(text);
        NMXTPCONTROL n{};
        n.pControl = &edit;
        return Notify(*view, id, CBN_XTP_EXECUTE, n.hdr);
    };
    // The sign picks the up or the down notification, and iDelta carries the signed amount itself.
    auto spin = [&](CXTPControlEdit& edit, UINT id, int delta) {
        NMXTPUPDOWN n{};
        n.pControl = &edit;
        n.iDelta = delta;
        return Notify(*view, id, delta > 0 ? XTP_FN_SPINUP : XTP_FN_SPINDOWN, n.hdr);
    };
    // Shows the box's update handler the control, so it can write the current size into it.
    auto update = [&](CXTPControlEdit& edit, UINT id) {
        qvtool::ControlCmdUI ui;
        ui.m_nID = id;
        ui.m_pControl = &edit;
        return view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    };
    const DRect start = RectOf(box);
    // Without the language library the context names no unit: plain numbers are points.
    ASSERT_FALSE(Layer()->Context().entity<rsrc::I_str>(key_unit_name));
    // A result of 0 means that the request was taken but had nothing to resize.
    EXPECT_EQ(type(width, 42184, u"40"), 0) << "nothing selected";
    width.SetEditText(u"kept");
    EXPECT_TRUE(update(width, 42184));
    // With nothing selected the update is taken yet leaves the text alone.
    EXPECT_EQ(std::u16string(width.GetEditText().GetString()), u"kept");

    LeftClick(CellCenter(1, 1));
    ASSERT_EQ(Selected(), 1u);
    const size_t steps = sheet().GetUndoStackSize();
    EXPECT_EQ(type(width, 42184, u"40"), 1);
    EXPECT_NEAR(RectOf(box).x1 - RectOf(box).x0, 40, 1e-9);
    // Only the width was typed, so the bottom edge must stay where it was.
    EXPECT_EQ(RectOf(box).y1, start.y1);
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    EXPECT_EQ(type(height, 42185, u"0.2"), 1);
    // The typed 0.2 is raised to the least size of 1.
    EXPECT_NEAR(RectOf(box).y1 - RectOf(box).y0, 1, 1e-9) << "below 1 becomes 1";

    EXPECT_EQ(spin(width, 42184, 3), 1);
    // The step is added to the current width: 40 + 3 = 43.
    EXPECT_NEAR(RectOf(box).x1 - RectOf(box).x0, 43, 1e-9);
    // The shown text is kept for comparison and not spelled out, so the test does not fix the
    // number format.
    const std::u16string shown(width.GetEditText().GetString());
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(spin(height, 42185, -1), 1);
    // The least size holds for typed values only: the step of -1 takes the height from 1 to 0.
    EXPECT_NEAR(RectOf(box).y1 - RectOf(box).y0, 0, 1e-9);
    // Emptied first, so the text found after the update must have been written by it.
    width.SetEditText(u"");
    EXPECT_TRUE(update(width, 42184));
    EXPECT_EQ(std::u16string(width.GetEditText().GetString()), shown);
    height.SetEditText(u"old");
    EXPECT_TRUE(update(height, 42185));
    EXPECT_EQ(std::u16string(height.GetEditText().GetString()), u"") << "a size of 0 shows nothing";

    sheet().Undo();
    // One undo takes back just the last spin, from 0 to 1, so each resize had a step of its own.
    EXPECT_NEAR(RectOf(box).y1 - RectOf(box).y0, 1, 1e-9);
}

namespace {

TEST_F(ObjectView, CutWithoutSelectedObjectsCutsTheCells)
{
    // An object is present but not selected, so the drawing level has a reason to look at the
    // command and must still pass it on.
    const TPtr<I_base_object> box = Box(4, 4, 5, 5);
    sheet().SetCellText(0, 0, u"moved");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    ASSERT_EQ(Selected(), 0u);
    EXPECT_TRUE(Command(ID_EDIT_CUT));
    grid().SelectRangeWithActive(RECT{2, 8, 2, 8}, POINT{2, 8});
    EXPECT_TRUE(Command(ID_EDIT_PASTE));
    // With cells the cut takes effect on the paste, so both ends of the move are checked after it.
    EXPECT_EQ(sheet().GetCellValueText(2, 8), u"moved") << "the cut cells arrive";
    EXPECT_EQ(sheet().GetCellValueText(0, 0), u"") << "and leave their place";
    EXPECT_EQ(stub->count(), 1) << "the objects stay as they were";
}

TEST_F(ObjectView, CopyWhileATextBoxIsEditedCopiesItsTextAndNoObject)
{
    ASSERT_TRUE(calcdraw::StartShapeTool(grid(), calcdraw::kShapeTextBox, 0, nullptr));
    Drag(CellCenter(1, 1), CellCenter(5, 8));
    ASSERT_EQ(stub->count(), 1);
    Paint();
    const POINT inside = CellCenter(3, 4);
    LeftClick(inside);
    // Keeps the double click below apart from the click that selected the box.
    UserTestClockAdvanceForTesting(2000);
    Click(WM_LBUTTONDOWN, inside);
    Click(WM_LBUTTONUP, inside);
    Click(WM_LBUTTONDOWN, inside);
    Click(WM_LBUTTONUP, inside);
    TestPumpMessages();
    // The typed text goes to the open text box; if the double click had not opened it, the copied
    // text below would not match.
    TestInputText(u"Note");
    TestPumpMessages();
    // Shift with Home selects from the caret back to the start of the line, which is all of the
    // typed text.
    TestInputKey(VK_SHIFT, TRUE);
    TestInputKeyPress(VK_HOME);
    TestInputKey(VK_SHIFT, FALSE);
    TestPumpMessages();
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Emptied before the copy, so whatever formats are found afterwards come from this command.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_TRUE(Command(ID_EDIT_COPY));
    const UINT shapes = RegisterClipboardFormatW(u"Office Drawing Shape Format");
    // The format in which objects are copied must be missing: the box is selected too, but its
    // open text has the first claim.
    EXPECT_FALSE(IsClipboardFormatAvailable(shapes)) << "no drawing objects while text is edited";
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL g = GetClipboardData(CF_UNICODETEXT);
    const auto* text = g ? static_cast<const char16_t*>(GlobalLock(g)) : nullptr;
    // Copied while the memory is locked, since the block belongs to the clipboard and may be gone
    // once it is closed.
    const std::u16string copied = text ? std::u16string(text) : std::u16string();
    if (g)
        GlobalUnlock(g);
    CloseClipboard();
    EXPECT_EQ(copied, u"Note");
}

TEST_F(ObjectView, TheChartSubmenuIsOnlyForASingleSelectedChart)
{
    if (!UseLanguageLibrary())
        GTEST_SKIP() << "QVEnu.dll is not built";
    HMENU chartMenu = ::LoadMenuW(AfxFindResourceHandle(MAKEINTRESOURCEW(11471), RT_MENU), MAKEINTRESOURCEW(11471));
    ASSERT_TRUE(chartMenu);
    const UINT first = ::GetMenuItemID(::GetSubMenu(chartMenu, 0), 0);
    ::DestroyMenu(chartMenu);
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    grid().SelectRange(RECT{0, 0, 0, 1});
    ASSERT_TRUE(Command(37049));
    // Placed in columns 5 and 6, away from the chart, so each of the two can be clicked without
    // touching the other.
    Box(5, 0, 6, 1);
    ASSERT_EQ(stub->count(), 2);
    Paint();
    const DRect r = RectOf(stub->Objects().at(0));
    const int row = calcdraw::RowAt(INT32((r.y0 + r.y1) / 2), sheet());
    const RECT cell = grid().RangeToClientRect(RECT{0, row, 0, row}, 0);
    LeftClick(POINT{cell.left + 1, (cell.top + cell.bottom) / 2});
    // Control keeps the chart selected while the box joins it.
    LeftClick(CellCenter(5, 0), true);
    ASSERT_EQ(Selected(), 2u);
    {
        calcdraw::CSObjectsMenu menu(*Layer());
        ASSERT_TRUE(menu.Popup());
        // No separator and no submenu were added, so the count equals that of the resource.
        EXPECT_EQ(::GetMenuItemCount(menu.Popup()), ObjectsMenuCount()) << "the objects menu as it is";
    }
    // With the box selected beside the chart, the submenu's first command is no item.
    static int s_page = -2;
    s_page = -2;
    HANDLER_chart::SetSheetRunnerForTesting([](IQVChart*, HWND, int page) { s_page = page; });
    // Asks for a command this popup does not contain, so no choice is made and the runner must not
    // be called.
    TestPopupMenuChoose(first);
    calcdraw::ShowObjectContextMenu(*Layer());
    TestPumpMessages();
    HANDLER_chart::SetSheetRunnerForTesting(nullptr);
    EXPECT_EQ(s_page, -2);
}

} // namespace
