/*
 * Builds a real frame window with a toolbar, a status bar and a plain child as view, and checks
 * how they share space, paint, update and pass commands on. The frame stands at both ends of each
 * exchange: the bars ask its update handlers for button and pane states, and clicks or mouse moves
 * come back to it as commands and prompt ids, which it records in vectors for the tests to
 * compare. Expected text sizes are measured with a separate device context, so they follow the
 * font in use. Input is simulated and takes effect once messages are pumped, so a test pumps
 * before it looks at the outcome.
 */
#include "platform/mfcui/StatusBar.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/ToolBar.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// ID_OPEN has no entry in the frame's message map. Tests rely on that to get a disabled button and
// a disabled control, so adding a handler for it would break them.
constexpr UINT ID_NEW = 0xE100, ID_OPEN = 0xE101, ID_SAVE = 0xE103;

// Records what reaches the frame and lets a test steer the answers of its update handlers through
// two flags. A changed flag shows on a bar only after the next update message or idle pass.
class CBarsFrame : public CFrameWnd {
public:
    std::vector<UINT> m_commands;
    BOOL m_saveChecked = TRUE;
    BOOL m_overwrite = FALSE;
    // The wParam of each WM_SETMESSAGESTRING, in order of arrival: a command id or
    // AFX_IDS_IDLEMESSAGE.
    std::vector<WPARAM> m_prompts;

    void OnNew() { m_commands.push_back(ID_NEW); }
    void OnSave() { m_commands.push_back(ID_SAVE); }
    void OnUpdateSave(CCmdUI* ui) { ui->SetCheck(m_saveChecked); }
    void OnUpdateOverwrite(CCmdUI* ui) { ui->Enable(m_overwrite); }
    // Answers the message itself instead of passing it to the base class, so a prompt is only
    // recorded here.
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM)
    {
        m_prompts.push_back(wParam);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarsFrame, CFrameWnd)
    ON_COMMAND(ID_NEW, &CBarsFrame::OnNew)
    ON_COMMAND(ID_SAVE, &CBarsFrame::OnSave)
    ON_UPDATE_COMMAND_UI(ID_SAVE, &CBarsFrame::OnUpdateSave)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_OVR, &CBarsFrame::OnUpdateOverwrite)
    ON_MESSAGE(WM_SETMESSAGESTRING, &CBarsFrame::OnSetMessageString)
END_MESSAGE_MAP()

// A child's rectangle in its parent's client coordinates.
CRect RectInParent(const CWnd& child)
{
    CRect r;
    // GetWindowRect gives screen coordinates. The mapping below, from null (the screen) to the
    // parent, treats the rectangle as two points, hence the count of 2.
    child.GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(child.m_hWnd), reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

// Extent of text and line height in a bar's font, measured apart from the bar.
CSize TextExtentIn(const CWnd& bar, const CString& text, int* lineHeight = nullptr)
{
    // A null window gives a device context for the screen, so nothing selected here touches the
    // bar's own drawing.
    CClientDC dc(nullptr);
    auto font = reinterpret_cast<HFONT>(bar.SendMessage(WM_GETFONT));
    // WM_GETFONT returns null when a window has no font of its own set; the stock GUI font is
    // measured then.
    HGDIOBJ old = dc.SelectObject(font ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    const CSize size = dc.GetTextExtent(text);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc.m_hDC, &tm);
    // The old font goes back before the device context is released at the end of the scope, so the
    // bar's font is not left selected in it.
    dc.SelectObject(old);
    if (lineHeight != nullptr)
        *lineHeight = tm.tmHeight;
    return size;
}

// The empty text does not matter: the height comes from the font's metrics, not from the extent.
int LineHeightOf(const CWnd& bar)
{
    int height = 0;
    TextExtentIn(bar, u"", &height);
    return height;
}

// Each test starts with a frame laid out once: toolbar, status bar and view are children of the
// same frame, and the view has the id that RepositionBars gives the leftover room to.
class ControlBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestInputResetForTesting();
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Bars", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr));
        ASSERT_TRUE(toolBar.Create(&frame));
        ASSERT_TRUE(toolBar.LoadToolBar(u"MAINTOOLBAR"));
        ASSERT_TRUE(statusBar.Create(&frame));
        // The order fixes the pane indexes used in the tests: 0 is the message pane, 1 CAPS, 2
        // NUM, 3 OVR.
        const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_OVR};
        ASSERT_TRUE(statusBar.SetIndicators(indicators, 4));
        // The 10 by 10 size is only a start; the layout call below stretches the view over the
        // room the bars leave.
        ASSERT_TRUE(view.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST));
        // The range 0 to 0xFFFF takes in every 16-bit child id, so both bars count whatever ids
        // they were given.
        frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    }
    void TearDown() override
    {
        TestInputResetForTesting();
        // Destroying the frame takes its child windows with it, while the C++ objects for them are
        // still alive as members of the fixture.
        frame.DestroyWindow();
    }

    CBarsFrame frame;
    CToolBar toolBar;
    CStatusBar statusBar;
    CWnd view;
};

TEST_F(ControlBarTest, ToolBarOnTopStatusBarAtBottomViewFillsTheRest)
{
    CRect client;
    frame.GetClientRect(&client);
    const int toolHeight = 22 + 2 + 2; // 16x15 images: 23x22 buttons, borders 2 above and below
    // One line of the bar's font, the panes' edges above and below, borders 2 above and below.
    const int statusHeight = LineHeightOf(statusBar) + 1 + 1 + 2 + 2;
    EXPECT_EQ(RectInParent(toolBar), CRect(0, 0, client.right, toolHeight));
    EXPECT_EQ(RectInParent(statusBar), CRect(0, client.bottom - statusHeight, client.right, client.bottom));
    EXPECT_EQ(RectInParent(view), CRect(0, toolHeight, client.right, client.bottom - statusHeight));

    // A query leaves every window where it is and reports the room left.
    CRect left;
    // The given rectangle stands in for the client area: with a toolbar 26 high, the room left
    // runs from y 26 to 200 less the status bar's height, over the full width of 300.
    frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &left, CRect(0, 0, 300, 200));
    EXPECT_EQ(left, CRect(0, toolHeight, 300, 200 - statusHeight));

    // A hidden bar takes no room.
    toolBar.ShowWindow(SW_HIDE);
    // The test asks for a new layout after hiding the bar; the view's top then moves from 26 to 0.
    frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    EXPECT_EQ(RectInParent(view).top, 0);
}

TEST_F(ControlBarTest, ToolBarButtonsFromTheResource)
{
    EXPECT_EQ(toolBar.GetCount(), 4);
    // For a separator the image field holds its width, here 8. The rectangles follow from a left
    // border of 4 and buttons 23 wide: 4+23=27, 27+23=50, 50+8=58, 58+23=81.
    struct Case {
        int index;
        UINT id, style;
        int image;
        CRect rect;
    } cases[] = {
        {0, ID_NEW, TBBS_BUTTON, 0, CRect(4, 2, 27, 24)},
        {1, ID_OPEN, TBBS_BUTTON, 1, CRect(27, 2, 50, 24)},
        {2, ID_SEPARATOR, TBBS_SEPARATOR, 8, CRect(50, 2, 58, 24)},
        {3, ID_SAVE, TBBS_BUTTON, 2, CRect(58, 2, 81, 24)},
    };
    for (const Case& c : cases) {
        UINT id = 0, style = 0;
        // No row expects -1, so a GetButtonInfo that wrote nothing would be noticed even where id
        // and style are expected to be 0.
        int image = -1;
        toolBar.GetButtonInfo(c.index, id, style, image);
        EXPECT_EQ(id, c.id) << c.index;
        EXPECT_EQ(style, c.style) << c.index;
        EXPECT_EQ(image, c.image) << c.index;
        EXPECT_EQ(toolBar.GetItemID(c.index), c.id);
        CRect r;
        toolBar.GetItemRect(c.index, &r);
        EXPECT_EQ(r, c.rect) << c.index;
    }
    EXPECT_EQ(toolBar.CommandToIndex(ID_SAVE), 3);
    EXPECT_EQ(toolBar.CommandToIndex(0xBEEF), -1);
    // An index past the last button gives 0, not a failure.
    EXPECT_EQ(toolBar.GetItemID(9), 0u);

    // A button turned into a wide separator (room for a control) and a hidden one move the rest.
    toolBar.SetButtonInfo(1, ID_OPEN, TBBS_SEPARATOR, 94);
    CRect r;
    toolBar.GetItemRect(1, &r);
    // The separator starts where the button did and takes the new width: 27+94=121.
    EXPECT_EQ(r, CRect(27, 2, 121, 24));
    toolBar.SetButtonStyle(0, TBBS_HIDDEN);
    toolBar.GetItemRect(0, &r);
    EXPECT_TRUE(::IsRectEmpty(&r));
    toolBar.GetItemRect(3, &r);
    // The hidden button's 23 pixels drop out, so the last button starts at 106: the border, the
    // wide separator and the narrow one.
    EXPECT_EQ(r.left, 4 + 94 + 8);

    // Missing or incomplete resources leave the bar as it was.
    EXPECT_FALSE(toolBar.LoadToolBar(u"MISSING"));
    EXPECT_FALSE(toolBar.LoadToolBar(u"NOBITMAP"));
    EXPECT_EQ(toolBar.GetCount(), 4);
}

TEST_F(ControlBarTest, ButtonStatesFollowUpdateHandlersAndClicksRouteCommands)
{
    // TRUE in wParam is the flag that lets the bar disable buttons whose command has no handler;
    // the later call with FALSE must leave such buttons alone.
    toolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(toolBar.GetButtonStyle(0), UINT(TBBS_BUTTON)) << "handled command stays enabled";
    EXPECT_EQ(toolBar.GetButtonStyle(1), UINT(TBBS_DISABLED)) << "nobody handles ID_OPEN";
    EXPECT_EQ(toolBar.GetButtonStyle(3), UINT(TBBS_CHECKBOX | TBBS_CHECKED));
    frame.m_saveChecked = FALSE;
    toolBar.SendMessage(WM_IDLEUPDATECMDUI, FALSE, 0);
    EXPECT_EQ(toolBar.GetButtonStyle(3), UINT(TBBS_CHECKBOX));
    EXPECT_EQ(toolBar.GetButtonStyle(1), UINT(TBBS_DISABLED)) << "left as it was without bDisableIfNoHndler";

    frame.ShowWindow(SW_SHOW);
    // Presses at the centre of the button but releases at a point of the caller's choice, both in
    // the toolbar's client coordinates, so a press and release on different spots can be tried.
    auto click = [&](int index, CPoint up) {
        CRect r;
        toolBar.GetItemRect(index, &r);
        TestInputMouseAt(toolBar.m_hWnd, WM_LBUTTONDOWN, r.CenterPoint().x, r.CenterPoint().y);
        TestInputMouseAt(toolBar.m_hWnd, WM_LBUTTONUP, up.x, up.y);
        TestPumpMessages();
    };
    CRect newRect, saveRect;
    toolBar.GetItemRect(0, &newRect);
    toolBar.GetItemRect(3, &saveRect);
    click(0, newRect.CenterPoint());
    // The point (30, 10) lies inside button 1, which spans x 27 to 50, so only the disabled state
    // can stop this click.
    click(1, CPoint(30, 10));                   // disabled: nothing
    // x 300 is far past 81, where the last button ends.
    click(0, CPoint(300, 10));                  // released away from the button: nothing
    click(3, saveRect.CenterPoint());           // a check button toggles and sends its command
    EXPECT_EQ(frame.m_commands, (std::vector<UINT>{ID_NEW, ID_SAVE}));
    // The last update had left the check off, so the checked state seen here comes from the click.
    EXPECT_EQ(toolBar.GetButtonStyle(3), UINT(TBBS_CHECKBOX | TBBS_CHECKED));
    EXPECT_EQ(toolBar.GetButtonStyle(0) & TBBS_PRESSED, 0u);
}

TEST_F(ControlBarTest, ControlsOnABarTalkToTheFrame)
{
    // A control placed over a wide separator, as a combo box on a toolbar would be.
    CWnd control;
    ASSERT_TRUE(control.Create(nullptr, u"", WS_VISIBLE, CRect(30, 2, 120, 20), &toolBar, ID_OPEN));
    CWnd handled;
    ASSERT_TRUE(handled.Create(nullptr, u"", WS_VISIBLE, CRect(130, 2, 150, 20), &toolBar, ID_NEW));
    toolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(control.IsWindowEnabled()) << "nobody handles its command";
    EXPECT_TRUE(handled.IsWindowEnabled());

    // Its notifications go on to the owner.
    EXPECT_EQ(toolBar.SendMessage(WM_COMMAND, MAKEWPARAM(ID_NEW, 0), reinterpret_cast<LPARAM>(handled.m_hWnd)), 1);
    // The notification code 0 in the high word is the one ON_COMMAND entries match, so OnNew runs
    // in the frame even though the message was sent to the bar.
    EXPECT_EQ(frame.m_commands, std::vector<UINT>{ID_NEW});
}

TEST_F(ControlBarTest, FlyByTellsTheFrameWhichButtonTheMouseIsOver)
{
    frame.ShowWindow(SW_SHOW);
    TestPumpMessages();
    frame.m_prompts.clear(); // the idle prompt a new frame posts itself
    CRect newRect, sepRect;
    toolBar.GetItemRect(0, &newRect);
    toolBar.GetItemRect(2, &sepRect);
    // Pumps after each single move, so moves are handled one by one and none can be merged with
    // the next.
    auto moveTo = [](HWND h, CPoint p) {
        TestInputMouseAt(h, WM_MOUSEMOVE, p.x, p.y);
        TestPumpMessages();
    };
    TestPumpMessages();
    frame.m_prompts.clear(); // what the frame says of itself
    moveTo(toolBar.m_hWnd, newRect.CenterPoint()); // without CBRS_FLYBY nothing is said
    EXPECT_TRUE(frame.m_prompts.empty());
    toolBar.SetBarStyle(toolBar.GetBarStyle() | CBRS_FLYBY);
    // The same point as the move before the style was set, yet it must now be reported: the silent
    // move may not count as already told.
    moveTo(toolBar.m_hWnd, newRect.CenterPoint());
    moveTo(toolBar.m_hWnd, newRect.CenterPoint() + CSize(1, 0)); // same button: said once
    // A separator counts as no button, so the frame hears the idle message.
    moveTo(toolBar.m_hWnd, sepRect.CenterPoint());
    moveTo(toolBar.m_hWnd, newRect.CenterPoint());
    moveTo(view.m_hWnd, CPoint(50, 50)); // leaving the bar
    // Five moves give four entries, because the second stays on the same button.
    EXPECT_EQ(frame.m_prompts, (std::vector<WPARAM>{ID_NEW, AFX_IDS_IDLEMESSAGE, ID_NEW, AFX_IDS_IDLEMESSAGE}));
}

TEST_F(ControlBarTest, StatusPanesTextIndicatorsAndLayout)
{
    EXPECT_EQ(statusBar.GetCount(), 4);
    EXPECT_EQ(statusBar.CommandToIndex(ID_INDICATOR_NUM), 2);
    EXPECT_EQ(statusBar.CommandToIndex(ID_INDICATOR_SCRL), -1);
    EXPECT_EQ(statusBar.GetPaneText(1), CString(u"CAP"));
    UINT id = 0, style = 0;
    int width = 0;
    statusBar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(style, UINT(SBPS_NOBORDERS | SBPS_STRETCH));
    statusBar.GetPaneInfo(3, id, style, width);
    EXPECT_EQ(id, UINT(ID_INDICATOR_OVR));
    // The pane's width covers the text alone; the item rectangle checked below is 4 wider.
    EXPECT_EQ(width, TextExtentIn(statusBar, u"OVR").cx) << "as wide as its text";

    // The first pane stretches; the indicators sit at the right edge with gaps between, each
    // its text wide and 2 more each side.
    CRect client, pane;
    statusBar.GetClientRect(&client);
    statusBar.GetItemRect(3, &pane);
    EXPECT_EQ(pane.right, client.right);
    EXPECT_EQ(pane.Width(), width + 4);
    // Sums what the three indicators take from the right: text, 2 on each side, and a gap of 2. A
    // text 20 wide thus takes 26.
    int indicators = 0;
    for (const char16_t* text : {u"CAP", u"NUM", u"OVR"})
        indicators += TextExtentIn(statusBar, text).cx + 4 + 2;
    statusBar.GetItemRect(0, &pane);
    EXPECT_EQ(pane.left, 0);
    EXPECT_EQ(pane.right, client.right - indicators);

    EXPECT_TRUE(statusBar.SetPaneText(0, u"Ready"));
    EXPECT_EQ(statusBar.GetPaneText(0), CString(u"Ready"));
    CString windowText;
    statusBar.GetWindowText(windowText);
    EXPECT_EQ(windowText, CString(u"Ready")) << "the window text is the message pane";
    statusBar.SetWindowText(u"Saving");
    EXPECT_EQ(statusBar.GetPaneText(0), CString(u"Saving"));
    // Index 7 is past the four panes: setting fails and reading gives an empty string.
    EXPECT_FALSE(statusBar.SetPaneText(7, u"x"));
    EXPECT_EQ(statusBar.GetPaneText(7), CString());

    // A missing indicator string fails but keeps the pane.
    CStatusBar other;
    ASSERT_TRUE(other.Create(&frame, WS_CHILD | CBRS_BOTTOM, 0xE810));
    const UINT missing[] = {ID_SEPARATOR, ID_INDICATOR_REC};
    EXPECT_FALSE(other.SetIndicators(missing, 2));
    // The count must still be 2, so that pane indexes stay in step with the array passed in.
    EXPECT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other.GetPaneText(1), CString());
}

// Dark pixels (text) inside a rectangle of a window's client area.
int InkIn(CWnd& wnd, const CRect& r)
{
    // Any pending paint must happen now, or the pixels read below would show the state before the
    // last change.
    wnd.UpdateWindow();
    CClientDC dc(&wnd);
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            // Adds 1 when the three channels sum to less than 300: (99, 100, 100) counts as ink,
            // (100, 100, 100) does not.
            ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
        }
    return ink;
}

TEST_F(ControlBarTest, StatusBarPaintsTheTextOfEnabledPanes)
{
    frame.ShowWindow(SW_SHOW);
    statusBar.SetPaneText(0, u"Ready");
    statusBar.SetPaneStyle(2, statusBar.GetPaneStyle(2) | SBPS_DISABLED);
    CRect message, caps, num;
    statusBar.GetItemRect(0, &message);
    statusBar.GetItemRect(1, &caps);
    statusBar.GetItemRect(2, &num);
    EXPECT_GT(InkIn(statusBar, message), 0);
    // The rectangle shrinks by one pixel on each side, so the pane's border lines are not taken
    // for text.
    EXPECT_GT(InkIn(statusBar, CRect(caps.left + 1, caps.top + 1, caps.right - 1, caps.bottom - 1)), 0);
    EXPECT_EQ(InkIn(statusBar, CRect(num.left + 1, num.top + 1, num.right - 1, num.bottom - 1)), 0)
        << "a disabled pane shows no text";
    statusBar.SetPaneText(0, u"");
    EXPECT_EQ(InkIn(statusBar, message), 0);
}

TEST_F(ControlBarTest, IndicatorsUpdateAtIdle)
{
    // Declared before the app, so it is destroyed after it.
    TempConfigDir dir;
    CWinApp app(u"QvBarsApp");
    // OnIdle finds the window to update through this pointer.
    app.m_pMainWnd = &frame;
    frame.ShowWindow(SW_SHOW); // idle updates reach visible main windows only
    TestInputKeyPress(0x14); // Caps Lock on, as the window sees it once the keys are read
    TestPumpMessages();
    app.OnIdle(0);
    EXPECT_EQ(statusBar.GetPaneStyle(1) & SBPS_DISABLED, 0u) << "Caps Lock is on";
    EXPECT_EQ(statusBar.GetPaneStyle(2) & SBPS_DISABLED, UINT(SBPS_DISABLED)) << "Num Lock is off";
    EXPECT_EQ(statusBar.GetPaneStyle(3) & SBPS_DISABLED, UINT(SBPS_DISABLED)) << "the frame's handler says off";
    EXPECT_EQ(statusBar.GetPaneText(2), CString(u"NUM")) << "a disabled pane keeps its text";

    // A second press toggles Caps Lock off again; the OVR flag flips in the same pass, so both
    // panes must change in opposite directions.
    TestInputKeyPress(0x14);
    TestPumpMessages();
    frame.m_overwrite = TRUE;
    app.OnIdle(0);
    EXPECT_EQ(statusBar.GetPaneStyle(1) & SBPS_DISABLED, UINT(SBPS_DISABLED));
    EXPECT_EQ(statusBar.GetPaneStyle(3) & SBPS_DISABLED, 0u);
    // The fixture owns the frame, so the app lets go of it before it is destroyed at the end of
    // this scope.
    app.m_pMainWnd = nullptr;
}

} // namespace
