// The font handler's name and size boxes and font-colour controls over a selected text object:
// the boxes show its face and size and apply what is typed, the colour controls show and apply
// the frame's remembered font colour, a chosen colour is remembered; without an object nothing
// is taken.
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/frame/AppPalette.h"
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
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/internal/ControlCmdUI.h"

#include <string>

using namespace qvo;

namespace {

// The fixture calls the handler's RouteCmdMsg directly, without going through the frame or the
// view. A return of FALSE therefore says that this handler itself did not take the message,
// whatever another target might do with it.
class FontHandlerBoxes : public viewtest::ViewTest {
protected:
    // Registration runs once for the whole suite and its result is kept in s_ready, so each test
    // skips instead of failing when the servers cannot be loaded.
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
        // TearDown also runs after a skipped or failed SetUp, where the handler was not created
        // yet, hence the null check. The handler is released before the base class takes the
        // window down.
        if (m_handler)
            m_handler->Release();
        ViewTest::TearDown();
    }
    const ctx::c_ctx& Ctx() const { return m_layer->Context(); }
    // Makes a text box 120 by 40 units large at the start of column 1 and row 1 and selects it as
    // the layer would. The order matters: insert, paint, rebuild the area, fetch the tracker, then
    // select. The ASSERT macros return from the function they stand in, so this helper has to be
    // void and a failure here leaves only the helper.
    void SelectNewTextBox(const char16_t* text)
    {
        const double x0 = calcdraw::ColumnStart(1, sheet()), y0 = calcdraw::RowStart(1, sheet());
        TPtr<I_the_object> made = zoo::create_text_box(m_stub->Context(), {x0, y0, x0 + 120, y0 + 40}, text);
        const TPtr<I_base_object> object = query<I_base_object>(made);
        m_stub->insert(m_stub->Context(), object, -1);
        grid().Invalidate(TRUE);
        // UpdateWindow paints at once instead of waiting for the message loop, so the layout asked
        // for next belongs to a window that has drawn the new object.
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
        // The selection holds trackers, not the drawing objects themselves, so the box is added
        // through the tracker that the rebuilt area gives for it.
        sel->add(Ctx(), query<I_entity>(tracker));
        signals::fire_signal_change_sel_root(Ctx(), {});
    }
    // Asks the current selection for its character format by command. cbSize must be set first,
    // because it tells the receiver which CHARFORMAT version it has been given. EXPECT is used
    // since a function that returns a value cannot use ASSERT.
    CHARFORMAT2W Current()
    {
        CHARFORMAT2W f{};
        f.cbSize = sizeof f;
        EXPECT_TRUE(cmd::fire(Ctx(), cmd::kind_query, cmd_text_char_format, &f));
        return f;
    }
    // Works on a copy, so the caller's record stays as it was. Just the fields named in the mask
    // count; whatever else the values hold is ignored.
    void Apply(DWORD mask, const CHARFORMAT2W& values)
    {
        CHARFORMAT2W f = values;
        f.cbSize = sizeof f;
        f.dwMask = mask;
        ASSERT_TRUE(cmd::fire(Ctx(), cmd::kind_execute, cmd_text_char_format, &f));
    }
    // The control travels in the command UI object, so the handler can write its text or colour
    // into it. The return value tells whether the handler took the update.
    BOOL Update(UINT id, CXTPControl& control)
    {
        qvtool::ControlCmdUI ui;
        ui.m_nID = id;
        ui.m_pControl = &control;
        return m_handler->RouteCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &ui, nullptr);
    }
    // Builds the notification as the command bars send it: the code in the low word and WM_NOTIFY
    // in the high word, with the header behind an AFX_NOTIFY. The handler reads the typed text or
    // the chosen colour from pControl.
    BOOL Execute(UINT id, CXTPControl& control)
    {
        NMXTPCONTROL header{};
        header.hdr.idFrom = id;
        header.hdr.code = CBN_XTP_EXECUTE;
        header.pControl = &control;
        LRESULT result = 0;
        AFX_NOTIFY notify{&result, &header.hdr};
        return m_handler->RouteCmdMsg(id, MAKELONG(CBN_XTP_EXECUTE, WM_NOTIFY), &notify, nullptr);
    }

    static inline bool s_ready = false;
    STUB_sheet* m_stub = nullptr;
    CSSheetDrawingLayer* m_layer = nullptr;
    I_cmd_handler_base* m_handler = nullptr;
};

} // namespace

TEST_F(FontHandlerBoxes, TheBoxesShowTheObjectsFontAndApplyWhatIsTyped)
{
    SelectNewTextBox(u"boxes");
    CHARFORMAT2W start{};
    start.yHeight = 230; // 11.5 points: the box shows whole points
    // Copies seven characters without a terminator; the record was zeroed above, so the name still
    // ends correctly.
    std::u16string(u"Verdana").copy(start.szFaceName, 7);
    Apply(CFM_SIZE | CFM_FACE, start);
    CXTPControlFontComboBox names;
    CXTPControlSizeComboBox sizes;
    ASSERT_TRUE(Update(42307, names));
    EXPECT_EQ(names.GetEditText(), CString(u"Verdana"));
    ASSERT_TRUE(Update(42308, sizes));
    EXPECT_EQ(sizes.GetEditText(), CString(u"11"));

    // A face name longer than the record's field is cut to 31 characters.
    const std::u16string longName(40, u'x');
    names.SetEditText(CString(longName.c_str()));
    ASSERT_TRUE(Execute(42307, names));
    EXPECT_EQ(std::u16string(Current().szFaceName), longName.substr(0, 31));
    sizes.SetEditText(u"14");
    ASSERT_TRUE(Execute(42308, sizes));
    // Heights are kept in twips, twenty to a point: 14 points become 14 * 20 = 280.
    EXPECT_EQ(Current().yHeight, 280);
    // Text that is no size changes nothing.
    sizes.SetEditText(u"big");
    EXPECT_FALSE(Execute(42308, sizes));
    EXPECT_EQ(Current().yHeight, 280);
    // The boxes' own commands are left to the sheet.
    EXPECT_FALSE(m_handler->RouteCmdMsg(42307, CN_COMMAND, nullptr, nullptr));
}

TEST_F(FontHandlerBoxes, TheColourControlsShowAndApplyTheRememberedColour)
{
    SelectNewTextBox(u"colour");
    // The remembered colour lives in the frame as a palette index, so the test sets it there and
    // expects its RGB value in the controls.
    frame.m_fontColorIndex = 10;
    const COLORREF remembered = PaletteIndexToRGB(10);
    CXTPControlButtonColor button;
    CXTPControlPopupColor popup;
    CXTPControlColorSelector grid;
    // The updates show the colour and leave the state to the sheet's handlers.
    EXPECT_FALSE(Update(40064, button));
    EXPECT_FALSE(Update(37433, popup));
    EXPECT_FALSE(Update(40209, grid));
    // The colours have been written although the three updates returned FALSE, so the return value
    // alone does not tell whether a control was touched.
    EXPECT_EQ(button.GetColor(), remembered);
    EXPECT_EQ(popup.GetColor(), remembered);
    EXPECT_EQ(grid.GetColor(), remembered);
    // The plain button command passes no control, so the colour it applies can come from the
    // frame's index alone.
    ASSERT_TRUE(m_handler->RouteCmdMsg(40064, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(Current().crTextColor, remembered);

    // A colour chosen in the grid is applied and remembered as its palette entry.
    const COLORREF chosen = PaletteIndexToRGB(12);
    grid.SetColor(chosen);
    ASSERT_TRUE(Execute(40209, grid));
    EXPECT_EQ(Current().crTextColor, chosen);
    // Compared through the nearest-entry lookup and not with 12, so the check also holds when two
    // palette entries share one colour.
    EXPECT_EQ(frame.m_fontColorIndex, NearestAppPaletteIndex(chosen));
    popup.SetColor(PaletteIndexToRGB(3));
    ASSERT_TRUE(Execute(37433, popup));
    EXPECT_EQ(Current().crTextColor, PaletteIndexToRGB(3));
}

TEST_F(FontHandlerBoxes, WithoutATextObjectNothingIsTaken)
{
    CXTPControlFontComboBox names;
    // Text placed beforehand shows that the refused update leaves the box alone instead of
    // clearing it.
    names.SetEditText(u"Arial");
    EXPECT_FALSE(Update(42307, names));
    EXPECT_EQ(names.GetEditText(), CString(u"Arial"));
    EXPECT_FALSE(Execute(42307, names));
    CXTPControlColorSelector grid;
    grid.SetColor(PaletteIndexToRGB(12));
    // Starts from another index, so the value found afterwards must have been written by the
    // Execute call, even though that call returns FALSE.
    frame.m_fontColorIndex = 5;
    EXPECT_FALSE(Execute(40209, grid));
    EXPECT_EQ(frame.m_fontColorIndex, NearestAppPaletteIndex(PaletteIndexToRGB(12))) << "remembered all the same";
    EXPECT_FALSE(m_handler->RouteCmdMsg(40064, CN_COMMAND, nullptr, nullptr));
}
