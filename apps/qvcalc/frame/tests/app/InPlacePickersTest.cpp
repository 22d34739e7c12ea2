// The in-place formatting bar's pickers over the running program: the colour names of the
// language library, a choice in the colour popup going into the frame's values and onto the
// selection (font and fill), cancel restoring, and the border popup's cells, tracking, cancel,
// a click beside the cells and its place near the work area's bottom.
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/IPPickers.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One logged picker message. In this test's expectations wParam carries the colour or preset at
// that moment, and lParam goes with the picker: 40064 for the font colour, 40208 for the fill,
// 40160 for the borders.
struct Sent {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // Memberwise equality lets a test compare a whole sequence of messages in one expectation, or
    // look for a single one with std::find.
    bool operator==(const Sent&) const = default;
};
// Shared by every PickerParent window, so a test that makes a second parent logs into the same
// list. A test clears it just before the step whose messages it checks.
std::vector<Sent> g_sent;

// The pickers' parent, standing for the toolbar: logs the picker messages it gets.
class PickerParent : public CWnd {
public:
    // The window is 300 x 40 at the left screen edge with no border, so client coordinates start
    // at (0, y) on the screen.
    BOOL Make(int y)
    {
        return CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, y, 300, 40, nullptr, nullptr);
    }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // A range test on message numbers: PN_DROPDOWN, PN_CLOSEUP and PN_SELENDOK are expected in
        // the log too, so their values must stay between these two bounds.
        if (msg >= PN_SELCHANGE && msg <= PN_SELENDCANCEL)
            g_sent.push_back({msg, wParam, lParam});
        // Logging does not consume the message; the base class still handles it and supplies the
        // result.
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Adds to the running program a parent for the pickers and a two-cell selection for the choices to
// act on. The pickers themselves are locals of the test bodies, so they are gone before TearDown
// destroys the parent.
class InPlacePickers : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        frametest::ProgramTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would use a sheet and a grid that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_parent.Make(100));
        sheet->SetCellText(0, 0, u"a");
        sheet->SetCellText(1, 0, u"b");
        // The rectangle holds inclusive cell numbers, not pixels: columns 0 to 1 of row 0, with
        // (0, 0) active. Later checks on cells (0, 0) and (1, 0) rely on both being selected.
        grid().SelectRangeWithActive(RECT{0, 0, 1, 0}, POINT{0, 0});
        g_sent.clear();
    }
    void TearDown() override
    {
        // SetUp can stop before the parent is made, and TearDown runs even then.
        if (m_parent.GetSafeHwnd())
            m_parent.DestroyWindow();
        // Pumping comes before the clear so that messages still queued cannot land in the next
        // test's log, and before the base TearDown so that they are handled while the program is
        // there.
        TestPumpMessages();
        g_sent.clear();
        frametest::ProgramTest::TearDown();
    }
    // Made as the in-place frame makes them: no custom row, a default colour.
    void Make(CSIPColorPicker& picker, UINT id, COLORREF defaultColour)
    {
        // The assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(10, 5, 45, 27), &m_parent, id));
        picker.SetCustomText(u"");
        picker.SetDefaultColor(defaultColour);
        picker.SetFrameData(frame);
        // Anything the creation and the setters reported is dropped, so a test's log starts with
        // its own first action.
        g_sent.clear();
    }
    // Presses and releases the left button at client position (x, 5). The callers choose the part
    // by x: GetArrowBoundary() itself still belongs to the face, and one pixel further right is
    // the arrow, which opens the popup.
    static void Release(CWnd& button, int x)
    {
        TestInputMouseAt(button.GetSafeHwnd(), WM_LBUTTONDOWN, x, 5);
        TestInputMouseAt(button.GetSafeHwnd(), WM_LBUTTONUP, x, 5);
        TestPumpMessages();
    }
    // An open popup is recognised by its holding the mouse capture. The result is null when
    // nothing is captured and also when the capturing window is of another class, so a null does
    // not by itself mean that the popup is closed.
    template <class Popup>
    static Popup* Captured()
    {
        return dynamic_cast<Popup*>(CWnd::GetCapture());
    }
    // Takes client coordinates of the popup, the same ones GetEntryRect and GetCellRect give.
    static void MoveTo(CWnd* popup, CPoint client)
    {
        TestInputMouseAt(popup->GetSafeHwnd(), WM_MOUSEMOVE, client.x, client.y);
        TestPumpMessages();
    }
    // Sends a move and a button release but no press, since the popup ends on the release. The
    // move comes first so that the box under the point is the hot one when the release arrives.
    static void ClickAt(CWnd* popup, CPoint client)
    {
        MoveTo(popup, client);
        TestInputMouseAt(popup->GetSafeHwnd(), WM_LBUTTONUP, client.x, client.y);
        TestPumpMessages();
    }
    // Reads the format the grid displays for a cell, so a test sees what a choice did to the sheet
    // and not only what the frame remembers.
    CSFormat Shown(int col, int row)
    {
        CSFormat f;
        grid().GetDisplayFormat(col, row, f);
        return f;
    }

    PickerParent m_parent;
};

} // namespace

TEST_F(InPlacePickers, ColourNamesComeFromTheLanguageLibrary)
{
    // A reference into the shared table, not a copy: the name is overwritten in place, and the
    // expectation below holds only if LoadColorNames writes entry 0 again.
    IPColorEntry& black = IPColorTable()[0];
    black.name[0] = u'x';
    black.name[1] = 0;
    CSIPColorPicker::LoadColorNames();
    EXPECT_EQ(CString(IPColorTable()[0].name), CString(u"Black"));
    // Entry 39 is the last of the 40 colours, so the load is checked at both ends of the table.
    EXPECT_EQ(CString(IPColorTable()[39].name), CString(u"White"));

    CSIPColorPicker picker;
    EXPECT_EQ(picker.GetDefaultText(), CString(u"Automatic"));
    EXPECT_EQ(picker.GetCustomText(), CString(u"More Colors..."));
    // The stored colour and the resolved one differ here: the picker stores the automatic marker,
    // while GetColor(TRUE) gives a real colour, the application workspace colour as long as no
    // default was set.
    EXPECT_EQ(picker.GetStoredColor(), PICKER_AUTOMATIC);
    EXPECT_EQ(picker.GetColor(TRUE), GetSysColor(COLOR_APPWORKSPACE));
    struct Case {
        COLORREF colour;
        BOOL withName;
        const char16_t* face;
    };
    // Gold is in the colour table and shows its name, with the components added only on request.
    // RGB(1, 2, 3) has no name there, so its components are shown even with the flag off.
    const Case cases[] = {
        {PICKER_AUTOMATIC, FALSE, u"Automatic"},
        {RGB(255, 215, 0), FALSE, u"Gold"},
        {RGB(255, 215, 0), TRUE, u"Gold (R:255 G:215 B:0)"},
        {RGB(1, 2, 3), FALSE, u"R:1 G:2 B:3"},
    };
    for (const Case& c : cases) {
        picker.SetColor(c.colour);
        picker.SetShowColorName(c.withName);
        // The message prints the COLORREF in hexadecimal, blue byte first: gold, RGB(255, 215, 0),
        // appears as d7ff.
        EXPECT_EQ(picker.GetFaceText(), CString(c.face)) << std::hex << c.colour;
    }
}

TEST_F(InPlacePickers, AFontColourChoiceGoesOnTheSelection)
{
    CSIPColorPicker picker;
    Make(picker, CSIPColorPicker::IdFontColor, RGB(0, 0, 0));
    // One pixel past the boundary is the arrow part; the release at the boundary further down hits
    // the face instead.
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr) << "a release on the arrow opens the popup";
    EXPECT_TRUE(picker.IsPopupActive());
    // Opening reports the stored colour, still automatic because Make sets a default colour but
    // does not choose one. The parentheses around the vector keep the preprocessor from splitting
    // the macro's arguments at the commas in the braces.
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_DROPDOWN, PICKER_AUTOMATIC, 40064}}));

    const COLORREF red = RGB(255, 0, 0);
    g_sent.clear();
    // Entry 16 is red: 16 / 8 = 2 and 16 % 8 = 0, the first box of the third row.
    ClickAt(popup, popup->GetEntryRect(16).CenterPoint());
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    EXPECT_FALSE(picker.IsPopupActive());
    EXPECT_EQ(picker.GetStoredColor(), red);
    // The order is part of the check: the change, the closing, the OK and then a second change,
    // all with the new colour. The popup has closed before the parent hears that the choice was
    // accepted.
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_SELCHANGE, red, 40064}, {PN_CLOSEUP, red, 40064},
                                         {PN_SELENDOK, red, 40064}, {PN_SELCHANGE, red, 40064}}));
    // The frame keeps a palette index rather than the COLORREF, so the expected value is the
    // palette entry nearest to red.
    const BYTE index = NearestAppPaletteIndex(red);
    EXPECT_EQ(frame->m_fontColorIndex, index);
    // The cell record is compared with the low six bits of the index: an index of 0x4A, for
    // example, would be looked for as 0x0A.
    EXPECT_EQ(Shown(0, 0).Record().GetTextColor(), index & 0x3F);
    // The second selected cell must change too, not just the active one.
    EXPECT_EQ(Shown(1, 0).Record().GetTextColor(), index & 0x3F);

    // The main part applies the shown colour again.
    sheet->SetCellText(2, 0, u"c");
    grid().SelectRangeWithActive(RECT{2, 0, 2, 0}, POINT{2, 0});
    // Cleared so that finding the old index again below proves that the click on the face set it.
    frame->m_fontColorIndex = 0;
    Release(picker, picker.GetArrowBoundary());
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    EXPECT_EQ(frame->m_fontColorIndex, index);
    EXPECT_EQ(Shown(2, 0).Record().GetTextColor(), index & 0x3F);

    // Down opens the popup even after a click on the face.
    MSG down{picker.m_hWnd, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
    // The key is handed straight to PreTranslateMessage, where the picker handles it; TRUE means
    // that it was consumed and needs no dispatch.
    EXPECT_TRUE(picker.PreTranslateMessage(&down));
    popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);
    // Closing with Esc must leave the red chosen earlier, not fall back to automatic.
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(picker.GetStoredColor(), red);
}

TEST_F(InPlacePickers, FillCancelRestoresAndAChoiceBecomesTheFill)
{
    CSIPColorPicker picker;
    Make(picker, CSIPColorPicker::IdFillColor, RGB(255, 255, 255));
    // With tracking on, the picker's stored colour follows the hot box while the popup is open,
    // which gives Esc something to undo.
    picker.SetTrackSelection(TRUE);
    // The frame's index and the cell's background are taken before the popup opens, to show that
    // tracking touches neither of them.
    const BYTE before = frame->m_fillColorIndex;
    const auto background = Shown(0, 0).Record().background;
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);
    // Entry 26 is yellow: 26 / 8 = 3 and 26 % 8 = 2, so fourth row, third column.
    MoveTo(popup, popup->GetEntryRect(26).CenterPoint());
    EXPECT_EQ(picker.GetStoredColor(), RGB(255, 255, 0)) << "tracking follows the hot colour";
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(picker.GetStoredColor(), PICKER_AUTOMATIC) << "Esc restores the colour it opened with";
    EXPECT_EQ(frame->m_fillColorIndex, before);
    EXPECT_EQ(Shown(0, 0).Record().background, background);

    Release(picker, picker.GetArrowBoundary() + 1);
    popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);
    // The mouse only makes the box hot this time; Return then accepts the hot box, so this covers
    // the keyboard's way of choosing.
    MoveTo(popup, popup->GetEntryRect(26).CenterPoint());
    popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    TestPumpMessages();
    // The chosen colour is the fill that goes on the cells, not the one the frame had before.
    EXPECT_EQ(frame->m_fillColorIndex, NearestAppPaletteIndex(RGB(255, 255, 0)));
    EXPECT_NE(Shown(1, 0).Record().background, background);
    // Comparing the two cells shows that the fill went over the whole selection, whatever value
    // the record holds for it.
    EXPECT_EQ(Shown(1, 0).Record().background, Shown(0, 0).Record().background);
}

TEST_F(InPlacePickers, BorderPopupShowsTwelvePresetsTracksAndCancels)
{
    CSIPBorderPicker picker;
    ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(60, 5, 95, 27), &m_parent,
                              CSIPBorderPicker::IdBorders));
    picker.SetFrameData(frame);
    // Thirteen icons, one more than the popup shows. The handles are made-up numbers; only the
    // number of icons matters to the checks here.
    for (int i = 0; i < 13; ++i)
        picker.Icons().push_back(HICON(UINT_PTR(0x100 + i)));
    // Preset 12 is the thirteenth and has no cell in the popup, yet it has to come back unchanged
    // after a cancel.
    picker.SetPreset(int(picker.Icons().size()) - 1);
    picker.SetTrackSelection(TRUE);
    const int presetBefore = frame->m_borderPreset;
    g_sent.clear();

    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPBorderPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_DROPDOWN, 12, 40160}}));
    EXPECT_EQ(popup->GetCount(), 12) << "at most 12 presets";
    EXPECT_EQ(popup->GetRows(), 3);
    CRect window;
    popup->GetWindowRect(&window);
    // The window is expected to have a margin of one edge width plus one pixel on each side around
    // 4 columns and 3 rows. The cell width also serves for the height, so the check requires
    // square cells.
    const int margin = GetSystemMetrics(SM_CXEDGE) + 1, cell = popup->GetCellRect(0).Width();
    EXPECT_EQ(window.Size(), CSize(2 * margin + 4 * cell, 2 * margin + 3 * cell));
    CRect button;
    picker.GetWindowRect(&button);
    // With room below, the popup hangs from the button's lower left corner.
    EXPECT_EQ(window.TopLeft(), CPoint(button.left, button.bottom));
    EXPECT_EQ(popup->GetToolTip().GetToolCount(), 12);
    CString tip;
    popup->GetToolTip().GetText(tip, popup, 1);
    EXPECT_EQ(tip, CString(u"Bottom Border"));

    g_sent.clear();
    MoveTo(popup, popup->GetCellRect(2).CenterPoint());
    EXPECT_EQ(picker.GetPreset(), 2) << "tracking";
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_SELCHANGE, 2, 40160}}));
    g_sent.clear();
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(Captured<CSIPBorderPopup>(), nullptr);
    EXPECT_EQ(picker.GetPreset(), 12) << "Esc restores the preset it opened with";
    // Tracking had reported preset 2, but the cancel sends no PN_SELCHANGE for the way back. The
    // restored 12 is already in the PN_CLOSEUP message, so the preset is put back before the
    // closing is reported.
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_CLOSEUP, 12, 40160}, {PN_SELENDCANCEL, 12, 40160}}));
    EXPECT_EQ(frame->m_borderPreset, presetBefore);

    // A choice goes on the selection: all borders.
    Release(picker, picker.GetArrowBoundary() + 1);
    popup = Captured<CSIPBorderPopup>();
    ASSERT_NE(popup, nullptr);
    ClickAt(popup, popup->GetCellRect(8).CenterPoint());
    EXPECT_EQ(picker.GetPreset(), 8);
    EXPECT_EQ(frame->m_borderPreset, 8);
    // The second cell of the selection is checked on its four sides; style 1 on each shows that
    // preset 8 reached beyond the active cell.
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(Shown(1, 0).Record().GetBorderStyle(side), 1) << side;
}

TEST_F(InPlacePickers, BorderPopupBesideItsCellsAndNearTheBottom)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    PickerParent low;
    // The parent ends exactly at the work area's bottom. The picker's lower edge is 27 pixels into
    // its 40, which leaves 13 pixels below it, too few for the popup.
    ASSERT_TRUE(low.Make(work.bottom - 40));
    CSIPBorderPicker picker;
    ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(10, 5, 45, 27), &low,
                              CSIPBorderPicker::IdBorders));
    // Ten icons in rows of four give rows of 4, 4 and 2, so the last row has free space to click
    // in.
    for (int i = 0; i < 10; ++i)
        picker.Icons().push_back(HICON(UINT_PTR(0x100 + i)));
    picker.SetPreset(3);
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPBorderPopup>();
    ASSERT_NE(popup, nullptr);
    CRect window, button;
    popup->GetWindowRect(&window);
    picker.GetWindowRect(&button);
    EXPECT_EQ(window.bottom, button.top) << "opened above the picker";

    // The third row holds two cells: a click beside them ends with the preset it opened with.
    EXPECT_TRUE(popup->GetCellRect(11).IsRectEmpty());
    const CRect last = popup->GetCellRect(9);
    g_sent.clear();
    // Half a cell to the right of cell 9, where a cell 10 would be: inside the window but on no
    // cell. The move in ClickAt therefore leaves no cell under the mouse at the release.
    ClickAt(popup, CPoint(last.right + last.Width() / 2, last.CenterPoint().y));
    EXPECT_EQ(Captured<CSIPBorderPopup>(), nullptr);
    EXPECT_EQ(picker.GetPreset(), 3);
    ASSERT_FALSE(g_sent.empty());
    // The last message is a change even though the preset stayed 3: the end with OK is reported
    // whether or not the value is new.
    EXPECT_EQ(g_sent.back(), (Sent{PN_SELCHANGE, 3, 40160}));
    bool ok = false;
    // Searched for rather than compared as a list, so the check does not fix which other messages
    // come before the last one.
    for (const Sent& s : g_sent)
        ok = ok || s == Sent{PN_SELENDOK, 3, 40160};
    EXPECT_TRUE(ok) << "ended with OK";
    low.DestroyWindow();
}

// The colour popup: 40 colours in 8 columns and 5 rows below the automatic box, the arrows
// wrapping through that box, and a popup near the work area's bottom right kept inside it.
TEST_F(InPlacePickers, ColourPopupGridArrowsAndItsPlaceNearTheEdges)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    PickerParent corner;
    // Made directly because Make fixes the left edge and the width. This parent is 60 x 40 and
    // sits flush in the work area's lower right corner, so the popup fits neither below nor to the
    // right.
    ASSERT_TRUE(corner.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, work.right - 60,
                                work.bottom - 40, 60, 40, nullptr, nullptr));
    CSIPColorPicker picker;
    ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(10, 5, 45, 27), &corner,
                              CSIPColorPicker::IdFontColor));
    picker.SetCustomText(u"");
    picker.SetDefaultColor(RGB(0, 0, 0));
    picker.SetFrameData(frame);
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);

    // Entry 0 gives the grid's origin and the box size for the rest. Entry 19, for example, must
    // lie 19 % 8 = 3 boxes to the right and 19 / 8 = 2 boxes down.
    const CRect first = popup->GetEntryRect(0);
    for (int i = 0; i < 40; ++i) {
        const CRect r = popup->GetEntryRect(i);
        EXPECT_EQ(r.left, first.left + (i % 8) * first.Width()) << i;
        EXPECT_EQ(r.top, first.top + (i / 8) * first.Height()) << i;
    }
    // The index just past the last colour yields an empty rectangle instead of a place in a sixth
    // row.
    EXPECT_TRUE(popup->GetEntryRect(40).IsRectEmpty());
    const CRect automatic = popup->GetEntryRect(CSIPColorPopup::kAutomatic);
    ASSERT_FALSE(automatic.IsRectEmpty());
    EXPECT_LE(automatic.bottom, first.top) << "the grid starts below the automatic box";

    // No custom box here: past either end of the colours is the automatic box.
    struct Case {
        int from;
        UINT key;
        // The pair 8 to 7 crosses a row: Left from the first box of the second row goes to the
        // last box of the first, so the arrows follow the entry order and not the columns.
        int to;
    } keys[] = {{39, VK_RIGHT, CSIPColorPopup::kAutomatic},
                {0, VK_LEFT, CSIPColorPopup::kAutomatic},
                {5, VK_RIGHT, 6},
                {8, VK_LEFT, 7}};
    for (const Case& c : keys) {
        // The start is set directly, so each case is independent of where the previous key ended.
        popup->SetHot(c.from);
        popup->SendMessage(WM_KEYDOWN, c.key);
        EXPECT_EQ(popup->GetHotIndex(), c.to) << c.from;
    }

    CRect window, button;
    popup->GetWindowRect(&window);
    picker.GetWindowRect(&button);
    EXPECT_LE(window.bottom, button.top) << "opened above the picker";
    EXPECT_LE(window.right, work.right) << "moved left to stay on the work area";
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    corner.DestroyWindow();
}

// A click on the popup's margin (no box) ends it with OK and the colour it opened with; a click
// on the face of an automatic picker stores its default colour; Up on the picker is eaten and
// opens nothing.
TEST_F(InPlacePickers, MarginClicksFaceClicksAndUpOnThePicker)
{
    CSIPColorPicker picker;
    Make(picker, CSIPColorPicker::IdFillColor, RGB(255, 255, 255));
    const COLORREF green = RGB(0, 128, 0);
    // A chosen colour rather than automatic, so that the colour the popup opened with can be told
    // from the default.
    picker.SetColor(green);
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);
    CRect client;
    popup->GetClientRect(&client);
    // A negative x stands for not found and also ends both loops. The scan goes row by row and
    // keeps the first client point that lies in none of the boxes.
    CPoint margin(-1, -1);
    for (int y = client.top; y < client.bottom && margin.x < 0; ++y)
        for (int x = client.left; x < client.right && margin.x < 0; ++x) {
            bool inBox = popup->GetEntryRect(CSIPColorPopup::kAutomatic).PtInRect(CPoint(x, y));
            for (int i = 0; i < 40 && !inBox; ++i)
                inBox = popup->GetEntryRect(i).PtInRect(CPoint(x, y));
            if (!inBox)
                margin = CPoint(x, y);
        }
    // Without such a point the click below would go to (-1, -1), outside the popup, and would test
    // something else.
    ASSERT_GE(margin.x, 0) << "the popup has a margin";
    g_sent.clear();
    ClickAt(popup, margin);
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    EXPECT_EQ(picker.GetStoredColor(), green);
    ASSERT_GE(g_sent.size(), 2u);
    EXPECT_TRUE((std::find(g_sent.begin(), g_sent.end(), Sent{PN_SELENDOK, green, 40208}) != g_sent.end()));
    // Ending with OK and the old colour looks the same in the picker as a cancel; only the absence
    // of PN_SELENDCANCEL tells them apart.
    EXPECT_TRUE((std::find_if(g_sent.begin(), g_sent.end(), [](const Sent& s) { return s.msg == PN_SELENDCANCEL; }) ==
                 g_sent.end()));

    picker.SetColor(PICKER_AUTOMATIC);
    // The boundary itself counts as the face, so no popup opens. The automatic marker is replaced
    // by the real default colour, white, which stays stored.
    Release(picker, picker.GetArrowBoundary());
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    EXPECT_EQ(picker.GetStoredColor(), RGB(255, 255, 255)) << "the default colour is stored";

    g_sent.clear();
    MSG up{picker.m_hWnd, WM_KEYDOWN, VK_UP, 0, 0, {}};
    // TRUE although nothing opens: the key is consumed, so it does not go on to other handling.
    EXPECT_TRUE(picker.PreTranslateMessage(&up));
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    EXPECT_TRUE(g_sent.empty());
    EXPECT_EQ(picker.GetStoredColor(), RGB(255, 255, 255));
}

// The open border popup takes the mouse back from a window that captured it, so that the next
// release still ends the popup.
TEST_F(InPlacePickers, BorderPopupTakesTheMouseBack)
{
    CSIPBorderPicker picker;
    ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(60, 5, 95, 27), &m_parent,
                              CSIPBorderPicker::IdBorders));
    picker.SetFrameData(frame);
    for (int i = 0; i < 12; ++i)
        picker.Icons().push_back(HICON(UINT_PTR(0x100 + i)));
    picker.SetPreset(3);
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPBorderPopup>();
    ASSERT_NE(popup, nullptr);
    // The parent takes the capture while the popup stays open. The assertion after it confirms the
    // loss; otherwise the popup's capture later on would prove nothing.
    m_parent.SetCapture();
    ASSERT_EQ(Captured<CSIPBorderPopup>(), nullptr);
    MSG move{popup->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, {}};
    // The popup takes the capture back while its messages are being translated, so a mouse move
    // that merely passes through is enough. The return value does not matter here.
    popup->PreTranslateMessage(&move);
    // Compared with the earlier pointer: it is the same popup that holds the mouse again, not a
    // newly opened one.
    EXPECT_EQ(Captured<CSIPBorderPopup>(), popup);
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(Captured<CSIPBorderPopup>(), nullptr);
    EXPECT_EQ(picker.GetPreset(), 3);
}

// So does the colour popup.
TEST_F(InPlacePickers, ColourPopupTakesTheMouseBack)
{
    CSIPColorPicker picker;
    Make(picker, CSIPColorPicker::IdFillColor, RGB(255, 255, 255));
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);
    m_parent.SetCapture();
    ASSERT_EQ(Captured<CSIPColorPopup>(), nullptr);
    MSG move{popup->GetSafeHwnd(), WM_MOUSEMOVE, 0, 0, 0, {}};
    // The capture returns through the same call as in the border popup.
    popup->PreTranslateMessage(&move);
    EXPECT_EQ(Captured<CSIPColorPopup>(), popup);
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    EXPECT_EQ(picker.GetStoredColor(), PICKER_AUTOMATIC);
}

// With both text boxes the boxes stack one margin apart from the window's left margin down, a
// text wider than the grid widening the window; leaving the boxes for the margin and releasing
// there keeps the colour the popup opened with.
TEST_F(InPlacePickers, ColourPopupBoxesStackOnItsMarginAndNoBoxKeepsTheColour)
{
    CSIPColorPicker picker;
    Make(picker, CSIPColorPicker::IdFillColor, RGB(255, 255, 255));
    picker.SetDefaultText(u"Automatic colour, as the sheet's own style gives it");
    picker.SetCustomText(u"More Colors...");
    const COLORREF green = RGB(0, 128, 0);
    picker.SetColor(green);
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);

    // The layout's unit: the checks below express the margins and gaps as one or two of these edge
    // widths.
    const int m = GetSystemMetrics(SM_CXEDGE);
    CRect client;
    popup->GetClientRect(&client);
    const CRect automatic = popup->GetEntryRect(CSIPColorPopup::kAutomatic);
    const CRect custom = popup->GetEntryRect(CSIPColorPopup::kMore);
    const CRect first = popup->GetEntryRect(0), last = popup->GetEntryRect(39);
    // Without the long text the client area would be eight boxes plus a margin on both sides; the
    // text has to make it wider than that.
    EXPECT_GT(client.Width(), 8 * first.Width() + 2 * m) << "the long text widens the window";
    // Only three sides are really checked, since the bottom is taken from the rectangle itself.
    // The height is covered further down by comparing it with the custom box.
    EXPECT_EQ(automatic, CRect(m, m, client.right - m, automatic.bottom));
    EXPECT_EQ(first.left, m) << "the grid keeps to the left margin";
    EXPECT_EQ(first.top, automatic.bottom + m);
    EXPECT_EQ(custom.left, m);
    EXPECT_EQ(custom.right, client.right - m);
    // The gap above the custom box is two margins, where the one between the automatic box and the
    // grid is a single margin.
    EXPECT_EQ(custom.top, last.bottom + 2 * m);
    EXPECT_EQ(client.bottom, custom.bottom + m);
    EXPECT_EQ(custom.Height(), automatic.Height());

    // Over a box, then off every box: the release there is a choice of the opening colour.
    MoveTo(popup, popup->GetEntryRect(5).CenterPoint());
    // The last client column at the height of the first colour row. The grid ends well before it
    // in the widened window, and the text boxes end one margin short of it, so no box is hit.
    const CPoint margin(client.right - 1, first.CenterPoint().y);
    g_sent.clear();
    ClickAt(popup, margin);
    EXPECT_EQ(Captured<CSIPColorPopup>(), nullptr);
    EXPECT_EQ(picker.GetStoredColor(), green);
    EXPECT_TRUE((std::find(g_sent.begin(), g_sent.end(), Sent{PN_SELENDOK, green, 40208}) != g_sent.end()));
}

namespace {

// A bitmap of its own pixels, read back for them.
struct Pixels {
    CDC dc;
    CBitmap bits;
    // Null until a bitmap has been selected; the destructor uses it to decide whether there is
    // anything to put back.
    CBitmap* old = nullptr;
    Pixels(int cx, int cy, COLORREF fill)
    {
        CClientDC screen(nullptr);
        dc.CreateCompatibleDC(&screen);
        // The bitmap is made compatible with the screen, not with the memory DC: a new memory DC
        // holds a 1 x 1 monochrome bitmap and would yield a monochrome one.
        bits.CreateCompatibleBitmap(&screen, cx, cy);
        old = dc.SelectObject(&bits);
        dc.FillSolidRect(0, 0, cx, cy, fill);
    }
    // A window's picture as it was last painted.
    explicit Pixels(HWND window)
    {
        // The process id keeps test processes running at the same time from using each other's
        // file.
        const std::string path = std::string(::testing::TempDir()) + "qvcalc-picker-" + std::to_string(getpid()) + ".png";
        dc.CreateCompatibleDC(nullptr);
        // If saving or loading fails, nothing is selected and the DC keeps its initial bitmap, so
        // the pixel counts the tests expect do not come out.
        if (UserSaveWindowPng(window, path.c_str()) && bits.Attach(GdiLoadBitmapPng(path.c_str())))
            old = dc.SelectObject(&bits);
        std::remove(path.c_str());
    }
    ~Pixels()
    {
        // The bitmap must leave the DC before the members are destroyed, because GDI does not
        // delete a bitmap that is still selected. Members go in reverse order, the bitmap before
        // the DC.
        if (old)
            dc.SelectObject(old);
    }
    // The right and bottom edges are exclusive. A point outside the bitmap reads as CLR_INVALID,
    // which the mask turns into white, so a rectangle may be larger than the bitmap as long as the
    // colour counted is not white.
    int Count(const CRect& r, COLORREF c)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += (dc.GetPixel(x, y) & 0xFFFFFF) == c ? 1 : 0;
        return n;
    }
};

// Two 16 x 15 toolbar images on the bars' grey: a red square, then a blue one (10 x 9 each).
HBITMAP TwoImages()
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 32;
    // A negative height makes the rows run from the top down, so that y * 32 + x below addresses
    // the picture as it is seen.
    bmi.bmiHeader.biHeight = -15;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // The pixel memory belongs to the bitmap and goes with it; the caller has to delete the
    // returned handle.
    HBITMAP bm = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<DWORD*>(bits);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 32; ++x) {
            // Columns 3 to 12 and rows 3 to 11 of each image: 10 x 9 = 90 coloured pixels, the
            // number the icon checks count.
            const bool inside = x % 16 >= 3 && x % 16 < 13 && y >= 3 && y < 12;
            // DIB pixels hold red in the high byte, the reverse of a COLORREF, so 0xFF0000 is red
            // here while RGB(255, 0, 0) is 0x0000FF.
            p[y * 32 + x] = !inside ? 0xC0C0C0 : x < 16 ? 0xFF0000 : 0x0000FF;
        }
    return bm;
}

} // namespace

// The toolbar images become icons whose grey lets the face through; the border picker shows
// the current preset's icon, the popup each cell's, and a colour picker its own icon.
TEST_F(InPlacePickers, TheIconsOfTheImagesShowOnThePickersAndInThePopup)
{
    constexpr COLORREF red = RGB(255, 0, 0), blue = RGB(0, 0, 255), green = RGB(0, 255, 0);
    HBITMAP well = TwoImages();
    HICON redIcon = CreateToolBarImageIcon(well, 0, SIZE{16, 15});
    HICON blueIcon = CreateToolBarImageIcon(well, 1, SIZE{16, 15});
    ASSERT_NE(redIcon, nullptr);
    ASSERT_NE(blueIcon, nullptr);
    // Image 2 would begin at x = 2 * 16 = 32, which is already the bitmap's width.
    EXPECT_EQ(CreateToolBarImageIcon(well, 2, SIZE{16, 15}), nullptr) << "beyond the bitmap";
    EXPECT_EQ(CreateToolBarImageIcon(well, 0, SIZE{0, 15}), nullptr);
    // Deleted before the icons are drawn, so the drawing below also shows that they do not depend
    // on the bitmap.
    DeleteObject(well);
    {
        // Green occurs in neither image, so each green pixel left after drawing is one the icon
        // did not cover: 240 - 90 = 150.
        Pixels on(16, 15, green);
        ASSERT_TRUE(DrawIcon(on.dc.GetSafeHdc(), 0, 0, redIcon));
        EXPECT_EQ(on.Count(CRect(0, 0, 16, 15), red), 90);
        EXPECT_EQ(on.Count(CRect(0, 0, 16, 15), green), 16 * 15 - 90) << "the grey is transparent";
    }

    CSIPBorderPicker borders;
    ASSERT_TRUE(borders.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(60, 5, 95, 27), &m_parent,
                               CSIPBorderPicker::IdBorders));
    borders.SetFrameData(frame);
    borders.Icons() = {redIcon, blueIcon};
    // Draws a picker's face into a bitmap of its own by calling DrawItem directly, without waiting
    // for a paint. The fill RGB(1, 2, 3) is none of the counted colours, and generic code is
    // needed because the two pickers are different classes.
    auto face = [](auto& button) {
        CRect client;
        button.GetClientRect(&client);
        auto picture = std::make_unique<Pixels>(client.Width(), client.Height(), RGB(1, 2, 3));
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.hDC = picture->dc.GetSafeHdc();
        item.rcItem = client;
        button.DrawItem(&item);
        return picture;
    };
    // Larger than the button's 35 x 22 pixels on purpose; Count finds no red or blue outside the
    // bitmap.
    const CRect whole(0, 0, 100, 100);
    borders.SetPreset(1);
    auto shown = face(borders);
    EXPECT_EQ(shown->Count(whole, blue), 90);
    EXPECT_EQ(shown->Count(whole, red), 0);
    borders.SetPreset(0);
    shown = face(borders);
    EXPECT_EQ(shown->Count(whole, red), 90);
    // Only icons 0 and 1 exist, so index 5 must be handled without reading past the list.
    borders.SetPreset(5);
    EXPECT_EQ(face(borders)->Count(whole, red), 0) << "a preset without an icon draws none";

    borders.SetPreset(0);
    Release(borders, borders.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPBorderPopup>();
    ASSERT_NE(popup, nullptr);
    ::UpdateWindow(popup->GetSafeHwnd());
    {
        // Taken after the update just above, because the picture is that of the last painting.
        Pixels cells(popup->GetSafeHwnd());
        EXPECT_EQ(cells.Count(popup->GetCellRect(0), red), 90);
        EXPECT_EQ(cells.Count(popup->GetCellRect(1), blue), 90);
        // Drawn at the cell's centre less (8, 7): the square's first row is 3 rows below that.
        const CRect cell = popup->GetCellRect(1);
        // With the centre at (40, 15) the icon would start at (32, 8), and the first blue pixel
        // would be (35, 11). A shift by one pixel up or left would still give 90 in the count, so
        // the position is checked separately.
        EXPECT_EQ(cells.dc.GetPixel(cell.CenterPoint().x - 8 + 3, cell.CenterPoint().y - 7 + 3) & 0xFFFFFF, blue);
    }
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();

    CSIPColorPicker colour;
    Make(colour, CSIPColorPicker::IdFontColor, RGB(0, 0, 0));
    EXPECT_EQ(face(colour)->Count(whole, red), 0);
    colour.SetIcon(redIcon);
    EXPECT_EQ(face(colour)->Count(whole, red), 90) << "the icon above the colour bar";

    // The pickers go before the icons, since they still hold the handles.
    borders.DestroyWindow();
    colour.DestroyWindow();
    DestroyIcon(redIcon);
    DestroyIcon(blueIcon);
}

// Beside a second monitor's bottom right the popups keep to that monitor's work area: moved
// left and opened above the picker, never back onto the first monitor.
TEST_F(InPlacePickers, PopupsStayOnTheMonitorOfTheirPicker)
{
    // The second monitor lies to the right of the first and is less tall: x from 1920 to 3200, y
    // from 0 to 1024.
    const RECT monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    DisplaySetMonitorsForTesting(monitors, 2);
    // The destructor resets the monitors even when an assertion leaves the test early. Being
    // declared before the windows, it runs after their destructors.
    struct OneScreenAgain {
        ~OneScreenAgain() { DisplaySetMonitorsForTesting(nullptr, 0); }
    } again;
    CWnd corner;
    // The parent starts at (3140, 984), which puts the picker at x 3150 to 3185 and y 989 to 1011.
    // That leaves 15 pixels to its right and 13 below.
    ASSERT_TRUE(corner.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 3200 - 60, 1024 - 40, 60, 40,
                                nullptr, nullptr));
    CSIPColorPicker colour;
    ASSERT_TRUE(colour.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(10, 5, 45, 27), &corner,
                              CSIPColorPicker::IdFontColor));
    CSIPBorderPicker borders;
    ASSERT_TRUE(borders.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(10, 5, 45, 27), &corner,
                               CSIPBorderPicker::IdBorders));
    // Null handles are enough: the list's length decides how many cells there are, and no picture
    // is checked.
    for (int i = 0; i < 12; ++i)
        borders.Icons().push_back(nullptr);
    CRect button;
    colour.GetWindowRect(&button);
    for (CButton* picker : {static_cast<CButton*>(&colour), static_cast<CButton*>(&borders)}) {
        // The loop sees only CButton, which has no GetArrowBoundary, so the button's last column,
        // 34, is used as a point on the arrow.
        Release(*picker, button.Width() - 1);
        CWnd* popup = CWnd::GetCapture();
        ASSERT_NE(popup, nullptr);
        CRect window;
        popup->GetWindowRect(&window);
        EXPECT_LE(window.right, 3200);
        EXPECT_GE(window.left, 1920) << "on the picker's monitor";
        EXPECT_EQ(window.bottom, button.top) << "opened above the picker";
        popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
        TestPumpMessages();
    }
    colour.DestroyWindow();
    borders.DestroyWindow();
    corner.DestroyWindow();
}

// The text boxes draw their frame two pixels inside their rectangle, and the custom box's
// separator runs along its top edge, one row above it.
TEST_F(InPlacePickers, TheTextBoxesAreFramedInsideTheirRectangles)
{
    CSIPColorPicker picker;
    Make(picker, CSIPColorPicker::IdFillColor, RGB(255, 255, 255));
    picker.SetCustomText(u"More Colors...");
    Release(picker, picker.GetArrowBoundary() + 1);
    auto* popup = Captured<CSIPColorPopup>();
    ASSERT_NE(popup, nullptr);
    const COLORREF menu = GetSysColor(COLOR_MENU) & 0xFFFFFF, light = GetSysColor(COLOR_BTNHIGHLIGHT) & 0xFFFFFF,
                   shadow = GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
    // If the menu colour equalled one of the frame colours, a missing frame could pass for a drawn
    // one.
    ASSERT_NE(menu, light);
    ASSERT_NE(menu, shadow);
    const CRect automatic = popup->GetEntryRect(CSIPColorPopup::kAutomatic);
    const CRect custom = popup->GetEntryRect(CSIPColorPopup::kMore);
    // The automatic box is made hot first; the raised frame is looked for on it in that state.
    MoveTo(popup, automatic.CenterPoint());
    ::UpdateWindow(popup->GetSafeHwnd());
    {
        Pixels shown(popup->GetSafeHwnd());
        auto at = [&](int x, int y) { return shown.dc.GetPixel(x, y) & 0xFFFFFF; };
        EXPECT_EQ(at(automatic.left, automatic.top + 5), menu) << "the box's margin";
        EXPECT_EQ(at(automatic.left + 2, automatic.top + 5), light) << "the raised frame";
        // The right edge is exclusive, so right - 1 is the last column and right - 3 lies two
        // columns inside it, matching left + 2 on the other side.
        EXPECT_EQ(at(automatic.right - 3, automatic.top + 5), shadow);
        EXPECT_EQ(at(custom.CenterPoint().x, custom.top - 1), shadow) << "the etched line's dark row";
        EXPECT_EQ(at(custom.CenterPoint().x, custom.top), light);
    }
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
}

// A palette changed by another window, or a new palette, repaints an open popup; its own
// change does not.
TEST_F(InPlacePickers, APaletteChangeElsewhereRepaintsThePopups)
{
    CSIPColorPicker colour;
    Make(colour, CSIPColorPicker::IdFillColor, RGB(255, 255, 255));
    CSIPBorderPicker borders;
    ASSERT_TRUE(borders.Create(u"", WS_CHILD | WS_VISIBLE | BS_FLAT, CRect(60, 5, 95, 27), &m_parent,
                               CSIPBorderPicker::IdBorders));
    borders.Icons().assign(4, nullptr);
    for (CButton* picker : {static_cast<CButton*>(&colour), static_cast<CButton*>(&borders)}) {
        // GetArrowBoundary belongs to the picker classes and not to CButton, hence the choice by
        // pointer.
        Release(*picker, picker == &colour ? colour.GetArrowBoundary() + 1 : borders.GetArrowBoundary() + 1);
        CWnd* popup = CWnd::GetCapture();
        ASSERT_NE(popup, nullptr);
        const HWND h = popup->GetSafeHwnd();
        // GetUpdateRect reports whether a part of the window is waiting to be painted; FALSE keeps
        // it from erasing the background.
        auto pending = [h] {
            RECT r{};
            return ::GetUpdateRect(h, &r, FALSE) != FALSE;
        };
        ::UpdateWindow(h);
        // The baseline: with nothing pending after the update, a later pending area can only come
        // from the message just sent.
        ASSERT_FALSE(pending());
        // The wParam of WM_PALETTECHANGED names the window that changed the palette. A window that
        // reacted to its own change could realize its palette and repaint without end.
        popup->SendMessage(WM_PALETTECHANGED, WPARAM(h));
        EXPECT_FALSE(pending()) << "its own change";
        popup->SendMessage(WM_PALETTECHANGED, WPARAM(m_parent.GetSafeHwnd()));
        EXPECT_TRUE(pending()) << "another window's change";
        ::UpdateWindow(h);
        // The update before this empties the pending area again, so the result belongs to this
        // message and not to the one before.
        popup->SendMessage(WM_QUERYNEWPALETTE);
        EXPECT_TRUE(pending()) << "a new palette";
        popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
        TestPumpMessages();
    }
    borders.DestroyWindow();
}
