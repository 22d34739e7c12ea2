// The ribbon's font commands on selected text objects of the sheet window, and the chart
// commands on the active chart.
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/Insertion.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/cmd/TextFormatCommands.h"
#include "libs/qvow/zoo/Creators.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <vector>

using namespace qvo;

namespace {

// Records what an update handler set.
class RecordingCmdUI : public CCmdUI {
public:
    // The handler reads the command from m_nID, as it does when the framework fills in a CCmdUI.
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    // The overrides record the call and do not pass it to the base class, so no menu or button has
    // to stand behind the object.
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetCheck(int check) override { checked = check; }
    // -1 means that the handler did not call the setter, which keeps "not touched" apart from
    // "switched off" (0).
    int enabled = -1;
    int checked = -1;
};

// Holds a handler on the sheet's drawing layer and calls it directly. Making a text box and
// selecting it are separate steps here, so a test can run commands before anything is selected.
class FontHandlerTest : public viewtest::ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        m_stub = calcdraw::GetSheetStub(sheet());
        ASSERT_TRUE(m_stub);
        m_layer = calcdraw::ViewDrawingLayer(grid());
        ASSERT_TRUE(m_layer);
        m_layer->ShowSheet(m_stub);
        m_handler = HANDLER_font::Create(hwnd(), m_layer->Context());
    }
    void TearDown() override
    {
        // The handler is null when SetUp stopped early, and TearDown runs in that case too.
        if (m_handler)
            m_handler->Release();
        ViewTest::TearDown();
    }
    const ctx::c_ctx& Ctx() const { return m_layer->Context(); }
    // Inserts the box without selecting it; the returned object is what Select needs.
    TPtr<I_base_object> AddTextBox(const char16_t* text)
    {
        const double x0 = calcdraw::ColumnStart(1, sheet()), y0 = calcdraw::RowStart(1, sheet());
        TPtr<I_the_object> box = zoo::create_text_box(m_stub->Context(), {x0, y0, x0 + 120, y0 + 40}, text);
        m_stub->insert(m_stub->Context(), query<I_base_object>(box), -1);
        return query<I_base_object>(box);
    }
    // Lays the view out and selects the object through its tracker.
    void Select(const TPtr<I_base_object>& object)
    {
        grid().Invalidate(TRUE);
        UpdateWindow(hwnd());
        TPtr<I_sheet_layout> layout = query<I_sheet_layout>(Ctx().entity<I_entity>(ctx::keys::layout_site));
        ASSERT_TRUE(layout);
        TPtr<I_layout_area_site> area = query<I_layout_area_site>(layout->main_area());
        ASSERT_TRUE(area);
        area->rebuild(Ctx());
        TPtr<I_tracker> tracker = area->tracker_of(Ctx(), query<I_trackable>(object));
        ASSERT_TRUE(tracker);
        TPtr<I_selection> sel = Ctx().entity<I_selection>(ctx::keys::selection);
        ASSERT_TRUE(sel);
        sel->clear(Ctx());
        sel->add(Ctx(), query<I_entity>(tracker));
        signals::fire_signal_change_sel_root(Ctx(), {});
    }
    // Sends the bare command without extra data. TRUE means that the handler took it, FALSE that
    // it is left for the next target.
    BOOL Command(UINT id) { return m_handler->RouteCmdMsg(id, CN_COMMAND, nullptr, nullptr); }
    CHARFORMAT2W Current()
    {
        CHARFORMAT2W f{};
        f.cbSize = sizeof f;
        EXPECT_TRUE(cmd::fire(Ctx(), cmd::kind_query, cmd_text_char_format, &f));
        return f;
    }

    static inline bool s_ready = false;
    STUB_sheet* m_stub = nullptr;
    CSSheetDrawingLayer* m_layer = nullptr;
    I_cmd_handler_base* m_handler = nullptr;
};

TEST_F(FontHandlerTest, WithoutATextObjectCommandsFallThroughToTheCells)
{
    // Each command is tried both as an execution and as an update, since a handler that claimed
    // just the update would still keep the cells' own state from being shown.
    for (UINT id : {42007u, 37095u, 42039u, 42015u, 40266u, 42101u}) {
        EXPECT_FALSE(Command(id)) << id;
        RecordingCmdUI ui(id);
        EXPECT_FALSE(m_handler->RouteCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr)) << id;
    }
    EXPECT_FALSE(Command(57634)) << "not a font command";
}

TEST_F(FontHandlerTest, BoldTogglesAndItsButtonFollows)
{
    const TPtr<I_base_object> box = AddTextBox(u"hello");
    Select(box);
    RecordingCmdUI before(42007);
    ASSERT_TRUE(m_handler->RouteCmdMsg(42007, int(CN_UPDATE_COMMAND_UI), &before, nullptr));
    EXPECT_EQ(before.checked, 0);
    ASSERT_TRUE(Command(42007));
    CHARFORMAT2W now = Current();
    EXPECT_TRUE((now.dwMask & CFM_BOLD) && (now.dwEffects & CFE_BOLD));
    // 37095 is a second command for the same effect: its button shows the bold set through 42007,
    // and sending it takes the bold off again.
    RecordingCmdUI after(37095);
    ASSERT_TRUE(m_handler->RouteCmdMsg(37095, int(CN_UPDATE_COMMAND_UI), &after, nullptr));
    EXPECT_EQ(after.checked, 1);
    ASSERT_TRUE(Command(37095));
    EXPECT_FALSE(Current().dwEffects & CFE_BOLD);
    // The change is one step of the sheet's undo list.
    const size_t steps = sheet().GetUndoStackSize();
    ASSERT_TRUE(Command(42008));
    EXPECT_TRUE(Current().dwEffects & CFE_ITALIC);
    // Steps are counted relative to the count taken just before, because the two bold commands may
    // already have left steps of their own.
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    // After the undo the selection signal is fired by hand, so that the format is read afresh from
    // the selection.
    sheet().Undo();
    signals::fire_signal_change_sel_root(Ctx(), {});
    EXPECT_FALSE(Current().dwEffects & CFE_ITALIC);
}

TEST_F(FontHandlerTest, SizesStepByAPointAndNeverBelowTwo)
{
    const TPtr<I_base_object> box = AddTextBox(u"sizes");
    Select(box);
    CHARFORMAT2W two{};
    two.cbSize = sizeof two;
    two.dwMask = CFM_SIZE;
    // 40 twips are 2 points, the lower limit. Stepping down leaves 40; stepping up adds one point,
    // 40 + 20 = 60.
    two.yHeight = 40;
    ASSERT_TRUE(cmd::fire(Ctx(), cmd::kind_execute, cmd_text_char_format, &two));
    ASSERT_TRUE(Command(42040));
    EXPECT_EQ(Current().yHeight, 40);
    ASSERT_TRUE(Command(37123));
    EXPECT_EQ(Current().yHeight, 60);
    // The size buttons' update is never the handler's.
    RecordingCmdUI ui(42039);
    EXPECT_FALSE(m_handler->RouteCmdMsg(42039, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    // The handler returns FALSE and yet has enabled the button and cleared its check, so both
    // effects are checked apart from the return value.
    EXPECT_EQ(ui.enabled, 1);
    EXPECT_EQ(ui.checked, 0);
}

TEST_F(FontHandlerTest, AlignmentAndVerticalPlacement)
{
    const TPtr<I_base_object> box = AddTextBox(u"centre");
    Select(box);
    ASSERT_TRUE(Command(42014));
    // Both buttons are asked after one command, to show that the chosen alignment is checked and
    // the other one is not.
    RecordingCmdUI centre(37100), left(42015);
    ASSERT_TRUE(m_handler->RouteCmdMsg(37100, int(CN_UPDATE_COMMAND_UI), &centre, nullptr));
    ASSERT_TRUE(m_handler->RouteCmdMsg(42015, int(CN_UPDATE_COMMAND_UI), &left, nullptr));
    EXPECT_EQ(centre.checked, 1);
    EXPECT_EQ(left.checked, 0);
    ASSERT_TRUE(Command(40265));
    // Starts at a value the query does not return, so the 2 must have been written by it.
    INT v = -1;
    ASSERT_TRUE(cmd::fire(Ctx(), cmd::kind_query, cmd_text_valign, &v));
    EXPECT_EQ(v, 2);
}

TEST_F(FontHandlerTest, TheFormatExchangeOfControl1000)
{
    // The exchange passes a whole format record behind the notification header: code 1326 fills
    // the record from the selection, code 1325 applies the record to it.
    CSCharFormatNotify n{};
    n.header.idFrom = 1000;
    n.format.cbSize = sizeof n.format;
    // Preset to -1, so the 0 after the first request proves that the handler set a result even
    // though it returned FALSE.
    LRESULT result = -1;
    AFX_NOTIFY notify{&result, &n.header};
    const int ask = MAKELONG(1326, WM_NOTIFY), apply = MAKELONG(1325, WM_NOTIFY);
    EXPECT_FALSE(m_handler->RouteCmdMsg(1000, ask, &notify, nullptr));
    EXPECT_EQ(result, 0) << "no text object answers";
    Select(AddTextBox(u"exchange"));
    ASSERT_TRUE(m_handler->RouteCmdMsg(1000, ask, &notify, nullptr));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(n.format.dwMask & CFM_SIZE);
    // The first request filled the record. It is cleared before reuse, so that underline is the
    // one property the mask names when the record is applied.
    n.format = CHARFORMAT2W{};
    n.format.cbSize = sizeof n.format;
    n.format.dwMask = CFM_UNDERLINE;
    n.format.dwEffects = CFE_UNDERLINE;
    ASSERT_TRUE(m_handler->RouteCmdMsg(1000, apply, &notify, nullptr));
    EXPECT_TRUE(Current().dwEffects & CFE_UNDERLINE);
}

// Kept at namespace scope because the runner is a plain function pointer and has no object to
// store its pages in.
std::vector<int> g_pages;

void RecordPage(IQVChart*, HWND, int page)
{
    g_pages.push_back(page);
}

TEST_F(FontHandlerTest, ChartCommandsNeedAnAttachedChart)
{
    // One filled cell gives the chart something to be made from; the zeros leave its placement to
    // the insertion.
    sheet().SetCellText(0, 0, u"1");
    ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 0, 0, 0, 0));
    IQVChart* chart = calcdraw::GetDrawingChart(m_stub->Objects().at(0), m_stub->Context());
    ASSERT_TRUE(chart);
    HANDLER_chart* handler = HANDLER_chart::Create(Ctx(), hwnd());
    // From here on the handler calls RecordPage instead of opening its property sheet. The hook is
    // static and outlasts the handler, so the test clears it at the end.
    HANDLER_chart::SetSheetRunnerForTesting(&RecordPage);
    g_pages.clear();
    RecordingCmdUI ui(37178);
    EXPECT_FALSE(handler->OnCmdMsg(37178, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(handler->OnCmdMsg(37178, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    handler->SetChart(chart);
    for (UINT id : {37176u, 37177u, 37180u, 37429u, 37231u, 37178u, 37179u, 37200u, 37181u})
        EXPECT_TRUE(handler->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) << id;
    // The pages come in the order of the commands in the loop: 37178 is sixth and gives 14, 37429
    // and 37231 share page 8, and 37181 gives -1.
    EXPECT_EQ(g_pages, (std::vector<int>{0, 1, 2, 8, 8, 14, 23, 31, -1}));
    ASSERT_TRUE(handler->OnCmdMsg(37178, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_EQ(ui.enabled, 1);
    EXPECT_FALSE(handler->OnCmdMsg(42007, CN_COMMAND, nullptr, nullptr));
    // Detaching the chart makes the handler refuse the same commands again. It is done before the
    // test gives up its own reference to the chart.
    handler->SetChart(nullptr);
    EXPECT_FALSE(handler->OnCmdMsg(37176, CN_COMMAND, nullptr, nullptr));
    HANDLER_chart::SetSheetRunnerForTesting(nullptr);
    handler->Release();
    chart->Release();
}

} // namespace
