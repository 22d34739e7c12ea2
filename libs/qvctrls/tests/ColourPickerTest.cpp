// The colour picker and its popup: the messages of a choice, the hot cell, the keys, the
// popup's place and the custom box's colour dialog.
#include "libs/qvctrls/colour/ColourPicker.h"
#include "libs/qvctrls/colour/ColourPopup.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"

#include "CtrlTestSupport.h"

namespace {

using ctrltest::g_received;
using ctrltest::Received;
using QVComCtrl::CColourPicker;
using QVComCtrl::CColourPopup;
using QVComCtrl::kColourTable;

// Drives a CColourPicker and its popup with window messages and checks what the parent hears. Open
// clicks the picker and keeps the popup in m_popup, MoveTo makes one of its cells hot, and
// PickerMessages picks the picker's own messages out of g_received. MoveTo reads m_popup, so Open
// has to succeed before it. The log is a global shared by the whole run, so tests clear it just
// before the step whose messages they compare.
class ColourPickerTest : public ::testing::Test {
protected:
    // The language library becomes the resource source before a test constructs a picker, because
    // the picker already has its two texts right after construction. A failed ASSERT here skips
    // the test body, but TearDown still runs.
    void SetUp() override
    {
        m_lang = LoadLibraryW(u"QVEnu.dll");
        ASSERT_NE(m_lang, nullptr);
        AfxSetResourceHandle(m_lang);
        ASSERT_TRUE(m_parent.Make(600, 500));
        g_received.clear();
    }
    // The windows go first and the queue is drained while the library is still loaded; the
    // resource handle is reset before FreeLibrary so that it never names an unloaded module. The
    // empty script keeps a dialog answer from reaching the next test.
    void TearDown() override
    {
        m_parent.DestroyWindow();
        TestPumpMessages();
        AfxSetResourceHandle(nullptr);
        FreeLibrary(m_lang);
        HeadlessScriptSetForTesting({});
        g_received.clear();
    }
    // Creates the window only if the picker has none, so a second call reopens the same picker
    // with the colour it has by then. The log is cleared after the creation, which leaves
    // CPN_DROPDOWN as the first picker message of an opening.
    bool Open(CColourPicker& picker, CRect rect = CRect(10, 10, 80, 30))
    {
        if (!picker.m_hWnd && !picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rect, &m_parent, 1234))
            return false;
        g_received.clear();
        picker.SendMessage(BM_CLICK);
        // The open popup holds the mouse capture, which is how it is found. The cast gives null
        // when nothing opened or another kind of window has the capture.
        m_popup = dynamic_cast<CColourPopup*>(CWnd::GetCapture());
        return m_popup != nullptr;
    }
    // Takes kDefaultBox and kCustomBox as well as grid cells 0 to 39. The mouse input is queued,
    // so the pump is needed before the hot cell or the log can be checked.
    void MoveTo(int cell)
    {
        CPoint c = m_popup->GetCellRect(cell).CenterPoint();
        TestInputMouseAt(m_popup->m_hWnd, WM_MOUSEMOVE, c.x, c.y);
        TestPumpMessages();
    }
    // Filters by range, which relies on CPN_SELCHANGE being the lowest and CPN_SELENDCANCEL the
    // highest of the picker's codes. In what is left, wParam is the colour and lParam the control
    // id, 1234 here.
    static std::vector<Received> PickerMessages()
    {
        std::vector<Received> out;
        for (const Received& r : g_received)
            if (r.msg >= CPN_SELCHANGE && r.msg <= CPN_SELENDCANCEL)
                out.push_back(r);
        return out;
    }
    HMODULE m_lang = nullptr;
    ctrltest::LogWnd m_parent;
    // Not owned, and not reset when the popup closes: use it only between Open and the end of that
    // popup.
    CColourPopup* m_popup = nullptr;
};

TEST_F(ColourPickerTest, TextsComeFromTheLanguageLibraryAndTheButtonSizesItself)
{
    CColourPicker picker;
    EXPECT_EQ(picker.GetDefaultText(), CString(u"Automatic"));
    EXPECT_EQ(picker.GetCustomText(), CString(u"More Colors..."));
    EXPECT_EQ(picker.GetColour(), GetSysColor(COLOR_BTNFACE));
    // The rectangle of 10 x 10 is too small on purpose, to show that the picker enlarges itself.
    ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 20, 20), &m_parent, 1234));
    const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
    // With edges of 2 and scroll thumbs of 16 this is max(10, 16, 10, 16) = 16, so the button is 2
    // * 16 + 2 * 2 = 36 wide and 16 + 2 * 2 = 20 high, with its arrow at (18, 2, 34, 18).
    const int arrow = std::max({5 * cx, GetSystemMetrics(SM_CXHTHUMB), 5 * cy, GetSystemMetrics(SM_CYVTHUMB)});
    CRect r;
    picker.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 2 * arrow + 2 * cx);
    EXPECT_EQ(r.Height(), arrow + 2 * cy);
    EXPECT_EQ(picker.GetArrowRect(), CRect(r.Width() - arrow - cx, cy, r.Width() - cx, r.Height() - cy));
    EXPECT_EQ(picker.GetStyle() & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
}

TEST_F(ColourPickerTest, HoveringThenReleasingOnACellSendsTheChoice)
{
    CColourPicker picker;
    picker.SetColour(RGB(1, 2, 3));
    ASSERT_TRUE(Open(picker));
    EXPECT_TRUE(picker.IsActive());
    EXPECT_EQ(PickerMessages(), (std::vector<Received>{{CPN_DROPDOWN, RGB(1, 2, 3), 1234}}));
    EXPECT_EQ(m_popup->GetChosenColourSel(), QVComCtrl::kCustomBox) << "not in the table, with a custom box";
    // One tool for each cell of the 8 x 5 grid; the default and custom boxes add none.
    EXPECT_EQ(m_popup->GetToolTip().GetToolCount(), 40);
    g_received.clear();
    MoveTo(0);
    MoveTo(0); // the same cell again: no message
    MoveTo(13);
    EXPECT_EQ(picker.GetColour(), RGB(1, 2, 3)) << "no tracking: the face keeps its colour";
    CPoint c = m_popup->GetCellRect(13).CenterPoint();
    TestInputMouseAt(m_popup->m_hWnd, WM_LBUTTONUP, c.x, c.y);
    TestPumpMessages();
    const COLORREF blue = kColourTable[13].colour;
    // Three moves give two CPN_SELCHANGE, as the repeated cell is silent. The popup reports that
    // it closed before it reports the choice.
    EXPECT_EQ(PickerMessages(), (std::vector<Received>{{CPN_SELCHANGE, kColourTable[0].colour, 1234},
                                                       {CPN_SELCHANGE, blue, 1234},
                                                       {CPN_CLOSEUP, blue, 1234},
                                                       {CPN_SELENDOK, blue, 1234}}));
    EXPECT_EQ(picker.GetColour(), blue);
    EXPECT_FALSE(picker.IsActive());
    EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the popup is gone";
}

TEST_F(ColourPickerTest, ReleasingOutsideCancelsWithTheInitialColour)
{
    CColourPicker picker;
    picker.SetColour(RGB(0, 0, 0));
    picker.SetTrackSelection(TRUE);
    ASSERT_TRUE(Open(picker));
    // Black is entry 0 of the table, so the popup opens with that cell chosen.
    EXPECT_EQ(m_popup->GetChosenColourSel(), 0);
    MoveTo(5);
    EXPECT_EQ(picker.GetColour(), kColourTable[5].colour) << "tracking shows the hot colour";
    g_received.clear();
    // The point is outside the popup, yet the popup gets the release because it has the capture.
    TestInputMouseAt(m_popup->m_hWnd, WM_LBUTTONUP, -50, -50);
    TestPumpMessages();
    // Both messages carry the colour from before the opening, 0, although tracking had already put
    // cell 5's colour on the face.
    EXPECT_EQ(PickerMessages(), (std::vector<Received>{{CPN_CLOSEUP, 0, 1234}, {CPN_SELENDCANCEL, 0, 1234}}));
    EXPECT_EQ(picker.GetColour(), RGB(0, 0, 0));
}

TEST_F(ColourPickerTest, EscapeCancelsAndTheDefaultBoxStandsForTheDefaultColour)
{
    CColourPicker picker;
    picker.SetColour(CLR_QV_DEFAULT);
    ASSERT_TRUE(Open(picker));
    EXPECT_EQ(m_popup->GetChosenColourSel(), QVComCtrl::kDefaultBox);
    MoveTo(QVComCtrl::kDefaultBox);
    // The message carries CLR_QV_DEFAULT itself, not a system colour it might stand for.
    EXPECT_EQ(PickerMessages().back(), (Received{CPN_SELCHANGE, CLR_QV_DEFAULT, 1234}));
    g_received.clear();
    m_popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(PickerMessages(), (std::vector<Received>{{CPN_CLOSEUP, CLR_QV_DEFAULT, 1234},
                                                       {CPN_SELENDCANCEL, CLR_QV_DEFAULT, 1234}}));
}

TEST_F(ColourPickerTest, KeysWalkTheCellsAndBoxes)
{
    struct Case {
        bool defaultBox, custom;
        int from;
        UINT key;
        int to;
    };
    const int C = QVComCtrl::kCustomBox, D = QVComCtrl::kDefaultBox;
    // The cells run in rows of 8, with the default box before cell 0 and the custom box after cell
    // 39, and the walk wraps round. Down from 12 gives 12 + 8 = 20. Up from 3 leaves the grid:
    // with no boxes it lands on 39, the last cell, not on 35 in the same column. Up from 2 goes to
    // the default box if there is one, otherwise to the custom box.
    const Case cases[] = {
        {false, false, 3, VK_UP, 39},  {false, false, 39, VK_RIGHT, 0}, {true, false, 39, VK_RIGHT, D},
        {true, true, 39, VK_RIGHT, C}, {true, true, 35, VK_DOWN, C},    {true, true, C, VK_DOWN, D},
        {true, true, D, VK_DOWN, 0},   {true, true, 2, VK_UP, D},       {false, true, 2, VK_UP, C},
        {true, true, C, VK_UP, 39},    {true, true, 8, VK_LEFT, 7},     {true, true, 0, VK_LEFT, D},
        {true, true, 7, VK_RIGHT, 8},  {true, false, D, VK_UP, 39},     {true, true, 12, VK_DOWN, 20},
    };
    for (const Case& c : cases) {
        CColourPicker picker;
        // A null text removes the box. Both texts are set before Open so that the popup is built
        // with the right boxes.
        picker.SetDefaultText(c.defaultBox ? u"Automatic" : nullptr);
        picker.SetCustomText(c.custom ? u"More Colors..." : nullptr);
        ASSERT_TRUE(Open(picker));
        MoveTo(c.from);
        m_popup->SendMessage(WM_KEYDOWN, c.key);
        EXPECT_EQ(m_popup->GetCurrentSel(), c.to) << c.from << " key " << c.key;
        // Closing the popup gives up the capture, by which the next round's Open recognises its
        // own popup.
        m_popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
        picker.DestroyWindow();
    }
}

TEST_F(ColourPickerTest, WithoutBoxesThePopupIsTheGridAndOpensAboveNearTheBottom)
{
    CColourPicker picker;
    picker.SetDefaultText(nullptr);
    picker.SetCustomText(nullptr);
    ASSERT_TRUE(Open(picker));
    const int m = GetSystemMetrics(SM_CXEDGE);
    CRect w = m_popup->GetWindowRectScreen();
    // 8 columns and 5 rows of 18 pixels: 144 x 90 plus the edges, so 148 x 94 when an edge is 2.
    EXPECT_EQ(w.Width(), 8 * 18 + 2 * m);
    EXPECT_EQ(w.Height(), 5 * 18 + 2 * m);
    CRect button;
    picker.GetWindowRect(&button);
    EXPECT_EQ(w.TopLeft(), CPoint(button.left, button.bottom));
    m_popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);

    const int screenHeight = GetSystemMetrics(SM_CYSCREEN), screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // Leaves the button 20 pixels above the screen's bottom and its left side 60 pixels from the
    // right, too little for the grid either way.
    m_parent.MoveWindow(screenWidth - 100, screenHeight - 60, 100, 60);
    CColourPicker low;
    ASSERT_TRUE(Open(low, CRect(40, 20, 90, 40)));
    low.GetWindowRect(&button);
    w = m_popup->GetWindowRectScreen();
    EXPECT_EQ(w.bottom, button.top) << "opens above the button";
    EXPECT_EQ(w.right, screenWidth) << "moved left to fit";
    m_popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
}

TEST_F(ColourPickerTest, TheCustomBoxAsksTheColourDialog)
{
    CColourPicker picker;
    ASSERT_TRUE(Open(picker));
    MoveTo(QVComCtrl::kCustomBox);
    EXPECT_EQ(PickerMessages().back().wParam, WPARAM(GetSysColor(COLOR_BTNFACE))) << "the initial colour";
    // The script has to be in place before the Return key, since SendMessage comes back only after
    // the dialog has been answered. Result 1 is IDOK.
    HeadlessScriptSetForTesting({{u"Color", 1, {{1, u"0x123456"}}}});
    g_received.clear();
    m_popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(PickerMessages(), (std::vector<Received>{{CPN_CLOSEUP, 0x123456, 1234}, {CPN_SELENDOK, 0x123456, 1234}}));

    ASSERT_TRUE(Open(picker));
    MoveTo(QVComCtrl::kCustomBox);
    HeadlessScriptSetForTesting({{u"Color", 2, {}}});
    g_received.clear();
    m_popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    // Result 2 is IDCANCEL. The cancel reports 0x123456, the colour chosen in the first round,
    // because that was the picker's colour at this opening.
    EXPECT_EQ(PickerMessages(), (std::vector<Received>{{CPN_CLOSEUP, 0x123456, 1234}, {CPN_SELENDCANCEL, 0x123456, 1234}}));
}

TEST_F(ColourPickerTest, TextModeColoursTheCaptionAndKeepsTheFace)
{
    CColourPicker picker;
    // In mode 1 SetColour changes the text colour, so the background set next survives it.
    picker.SetSelectionMode(1);
    picker.SetBkColour(RGB(255, 255, 255));
    ASSERT_TRUE(picker.Create(u"Ab", WS_CHILD | WS_VISIBLE, CRect(10, 10, 120, 40), &m_parent, 1234));
    picker.SetColour(RGB(255, 0, 0));
    EXPECT_EQ(picker.GetTextColour(), RGB(255, 0, 0));
    EXPECT_EQ(picker.GetBkColour(), RGB(255, 255, 255));
    ctrltest::Picture p(picker.m_hWnd);
    ASSERT_TRUE(p.ok());
    const int cx = GetSystemMetrics(SM_CXEDGE), cy = GetSystemMetrics(SM_CYEDGE);
    EXPECT_EQ(p.at(cx + 1, cy + 1), RGB(255, 255, 255));
    bool red = false;
    // One pixel of pure red is enough, as the edges of the letters may be blended with the
    // background.
    for (int x = 0; x < 110 && !red; ++x)
        for (int y = 0; y < 20 && !red; ++y)
            red = p.at(x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red) << "the caption in the chosen colour";
}

} // namespace
