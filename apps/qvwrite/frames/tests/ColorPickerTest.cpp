// The in-place colour picker and its popup: the colour table's names, the messages of a choice,
// the arrow part's boundary, following the hot cell, the keys, the more-colours row and the
// face's pixels.
#include "apps/qvwrite/frames/IPColorPicker.h"
#include "support/qvshare/ui/IPColorPopup.h"
#include "apps/qvwrite/frames/PickerTarget.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The defaulted equality lets a test compare a whole vector of messages, so order and both
// parameters are checked at once.
struct Sent {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent&) const = default;
};
// Written by the parent's window procedure and read by the tests. Tests clear it just before the
// action they examine, so an expected vector holds only what that action sent.
std::vector<Sent> g_sent;

// The picker's parent: logs the picker messages it gets.
class PickerParent : public CWnd {
public:
    BOOL Make() { return CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr); }
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // Relies on the picker messages being numbered in one run from PN_SELCHANGE to
        // PN_SELENDCANCEL; one outside that range would go unlogged. Logged messages still go on
        // to CWnd.
        if (msg >= PN_SELCHANGE && msg <= PN_SELENDCANCEL)
            g_sent.push_back({msg, wParam, lParam});
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

// Lets a test tell an applied choice, which adds the picker's id once, from hovering or
// cancelling, which adds nothing.
class AppliedLog : public CWPickerTarget {
public:
    void OnPickerApplied(UINT nID) override { applied.push_back(nID); }
    std::vector<UINT> applied;
};

constexpr UINT kId = 38631;
constexpr COLORREF kDefault = RGB(0, 0, 0);

class ColorPickerTest : public ::testing::Test {
protected:
    // With a registry key set, the profile calls of the more-colours test go to the registry store
    // and not to an INI file.
    ColorPickerTest() : m_app(u"QvColorPickerTest") { m_app.SetRegistryKey(u"QvTest"); }
    void SetUp() override
    {
        // The names and texts of the picker are read through the current resource handle, so the
        // library must be loaded and made current before a test creates a picker.
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        if (!m_language)
            GTEST_SKIP() << "QVEnu.dll is not built";
        m_old = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        ASSERT_TRUE(m_parent.Make());
        g_sent.clear();
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp skipped the test. Nothing was changed then, and m_old
        // holds no handle to restore.
        if (!m_language)
            return;
        if (m_parent.GetSafeHwnd())
            m_parent.DestroyWindow();
        // Handles what the destroyed window left queued while the language library is still
        // loaded.
        TestPumpMessages();
        // Drops answers a test did not use, so that they cannot reach a dialog of the next test.
        HeadlessScriptSetForTesting({});
        // Goes before FreeLibrary, so that the resource handle does not point to an unloaded
        // module.
        AfxSetResourceHandle(m_old);
        ::FreeLibrary(m_language);
        g_sent.clear();
    }
    // Made as the in-place frame makes its pickers: no more-colours row, a default colour,
    // track selection.
    void Make(CWIPColorPicker& picker, BOOL withMoreRow = FALSE)
    {
        ASSERT_TRUE(picker.Create(u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 60, 32), &m_parent, kId));
        if (!withMoreRow)
            picker.SetCustomText(u"");
        // This is the colour that choosing automatic puts into the picker.
        picker.SetDefaultColour(kDefault);
        // Makes the picker's colour follow the hot cell, which the hover test depends on.
        picker.SetTrackSelection(TRUE);
        // Cleared last, so that messages caused by the setup cannot appear in a test's expected
        // sequence.
        g_sent.clear();
    }
    // A full click at the given x. Its position against GetArrowBoundary decides whether the
    // colour is applied or the popup opens; the pump lets the picker act on it before the caller
    // looks at the result.
    static void Release(CWIPColorPicker& picker, int x)
    {
        TestInputMouseAt(picker.GetSafeHwnd(), WM_LBUTTONDOWN, x, 5);
        TestInputMouseAt(picker.GetSafeHwnd(), WM_LBUTTONUP, x, 5);
        TestPumpMessages();
    }
    // Finds the popup through the mouse capture it holds while open; null when nothing has the
    // capture or a window of another class has it.
    static CSIPColorPopup* Popup() { return dynamic_cast<CSIPColorPopup*>(CWnd::GetCapture()); }
    static void HoverOn(CSIPColorPopup* popup, int entry)
    {
        const CPoint c = popup->GetEntryRect(entry).CenterPoint();
        TestInputMouseAt(popup->GetSafeHwnd(), WM_MOUSEMOVE, c.x, c.y);
        TestPumpMessages();
    }

    TempConfigDir m_config; // before the application: its registry store lives here
    CWinApp m_app;
    HMODULE m_language = nullptr;
    HINSTANCE m_old = nullptr;
    PickerParent m_parent;
};

} // namespace

// No window is created for this picker: names, texts and labels work on the object alone.
TEST_F(ColorPickerTest, NamesComeFromTheLanguageLibraryAndLabelTheComboLook)
{
    CWIPColorPicker picker;
    // Entries 16 and 39 are also cell numbers in the popup, where later tests use 16 as the red
    // cell and 39 as the last one.
    EXPECT_EQ(CString(IPColorTable()[16].name), CString(u"Red"));
    EXPECT_EQ(CString(IPColorTable()[39].name), CString(u"White"));
    EXPECT_EQ(picker.GetDefaultText(), CString(u"Automatic"));
    EXPECT_EQ(picker.GetCustomText(), CString(u"More Colors..."));
    EXPECT_EQ(picker.GetColourValue(), PICKER_AUTOMATIC);
    // No default colour has been set on this picker, so automatic resolves to a system colour.
    EXPECT_EQ(picker.GetColour(TRUE), GetSysColor(COLOR_APPWORKSPACE));

    struct Case {
        COLORREF colour;
        BOOL withValue;
        const char16_t* label;
    };
    // A COLORREF keeps red in the low byte, so 0x0000FF is red and reads R:255 G:0 B:0. A colour
    // that is not in the table shows its values even when withValue is FALSE, because there is no
    // name to show.
    const Case cases[] = {
        {PICKER_AUTOMATIC, FALSE, u"Automatic"},
        {0x0000FF, FALSE, u"Red"},
        {0x0000FF, TRUE, u"Red (R:255 G:0 B:0)"},
        {RGB(1, 2, 3), FALSE, u"R:1 G:2 B:3"},
    };
    for (const Case& c : cases) {
        picker.SetColour(c.colour);
        picker.SetShowValueWithName(c.withValue);
        EXPECT_EQ(picker.GetLabelText(), CString(c.label)) << std::hex << c.colour;
    }
    // One text supplies all three labels. It has a single character here, so green and blue get a
    // blank: after the separating space this gives two spaces before ":2" and ":3".
    picker.SetRGBText(u"X");
    picker.SetColour(RGB(1, 2, 3));
    picker.SetShowValueWithName(FALSE);
    EXPECT_EQ(picker.GetLabelText(), CString(u"X:1  :2  :3")) << "labels padded with blanks";
}

TEST_F(ColorPickerTest, MainPartAppliesTheShownColourWithTheDefaultForAutomatic)
{
    AppliedLog log;
    CWIPColorPicker picker(&log);
    Make(picker);
    // Asked from the picker, so the test does not depend on the width of the arrow part.
    const int boundary = picker.GetArrowBoundary();
    Release(picker, boundary);
    EXPECT_EQ(Popup(), nullptr) << "a release on the boundary is the main part";
    EXPECT_EQ(picker.GetColourValue(), kDefault);
    // The first two messages carry the automatic marker and the last the colour it resolved to.
    // PN_CLOSEUP is sent although no popup was open.
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_CLOSEUP, PICKER_AUTOMATIC, kId},
                                         {PN_SELENDOK, PICKER_AUTOMATIC, kId},
                                         {PN_SELCHANGE, kDefault, kId}}));
    EXPECT_EQ(log.applied, std::vector<UINT>{kId});

    g_sent.clear();
    Release(picker, boundary + 1);
    CSIPColorPopup* popup = Popup();
    ASSERT_NE(popup, nullptr) << "one pixel further opens the popup";
    EXPECT_TRUE(picker.IsPopupOpen());
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_DROPDOWN, kDefault, kId}}));
    EXPECT_EQ(popup->GetEntryRect(CSIPColorPopup::kMore), CRect()) << "no more-colours row without its text";
    // Closes the popup before the local picker it belongs to is destroyed at the end of the test.
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
}

TEST_F(ColorPickerTest, HoveringRecoloursTheButtonAndCancelRestores)
{
    AppliedLog log;
    CWIPColorPicker picker(&log);
    Make(picker);
    picker.SetColour(RGB(255, 0, 0));
    Release(picker, picker.GetArrowBoundary() + 2);
    CSIPColorPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetChosenIndex(), 16) << "the current colour's cell";
    g_sent.clear();
    // Entry 26 is the yellow cell. Hovering already changes the picker's value and sends
    // PN_SELCHANGE, but nothing counts as applied yet.
    HoverOn(popup, 26);
    EXPECT_EQ(picker.GetColourValue(), RGB(255, 255, 0));
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_SELCHANGE, RGB(255, 255, 0), kId}}));
    g_sent.clear();
    popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(picker.GetColourValue(), RGB(255, 0, 0));
    EXPECT_FALSE(picker.IsPopupOpen());
    // Both messages carry the restored red and not the yellow that was hovered, and no
    // PN_SELCHANGE follows.
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_CLOSEUP, RGB(255, 0, 0), kId}, {PN_SELENDCANCEL, RGB(255, 0, 0), kId}}));
    EXPECT_TRUE(log.applied.empty());

    // Chosen with the keyboard: Right from the last cell wraps to the automatic row.
    Release(picker, picker.GetArrowBoundary() + 2);
    popup = Popup();
    ASSERT_NE(popup, nullptr);
    // Cell 39 is the last. This picker has no more-colours row, so Right goes straight to the
    // automatic row; with that row present the same key stops on it first, as the next test shows.
    popup->SetHot(39);
    popup->SendMessage(WM_KEYDOWN, VK_RIGHT);
    EXPECT_EQ(popup->GetHotIndex(), CSIPColorPopup::kAutomatic);
    // Cleared after the move, because changing the hot cell can send a PN_SELCHANGE of its own
    // while the selection is tracked.
    g_sent.clear();
    popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(picker.GetColourValue(), kDefault);
    EXPECT_EQ(g_sent, (std::vector<Sent>{{PN_CLOSEUP, PICKER_AUTOMATIC, kId},
                                         {PN_SELENDOK, PICKER_AUTOMATIC, kId},
                                         {PN_SELCHANGE, kDefault, kId}}));
    EXPECT_EQ(log.applied, std::vector<UINT>{kId});
}

TEST_F(ColorPickerTest, ArrowKeysWalkTheGridAndItsRows)
{
    CWIPColorPicker picker;
    // Keeps the more-colours row, so that the walk passes through it.
    Make(picker, TRUE);
    struct Case {
        int from;
        UINT key;
        int to;
    };
    constexpr int A = CSIPColorPopup::kAutomatic, M = CSIPColorPopup::kMore, N = CSIPColorPopup::kNone;
    // The grid is eight cells wide, so Up and Down move by 8: 9 goes up to 1, while 35 would go
    // down to 43, past the last cell 39, and lands on the more-colours row. The automatic row lies
    // before the grid, and the two rows join up at the ends.
    const Case cases[] = {
        {7, VK_RIGHT, 8},  {39, VK_RIGHT, M}, {A, VK_RIGHT, 0}, {M, VK_RIGHT, A}, {N, VK_RIGHT, A},
        {8, VK_LEFT, 7},   {0, VK_LEFT, A},   {A, VK_LEFT, M},  {M, VK_LEFT, 39},
        {9, VK_UP, 1},     {3, VK_UP, A},     {A, VK_UP, M},    {M, VK_UP, 39},
        {1, VK_DOWN, 9},   {35, VK_DOWN, M},  {A, VK_DOWN, 0},  {M, VK_DOWN, A},
    };
    for (const Case& c : cases) {
        // Each case opens a new popup, so the hot cell of one case does not carry over into the
        // next; for kNone that freshly opened state is itself the start.
        Release(picker, picker.GetArrowBoundary() + 2);
        CSIPColorPopup* popup = Popup();
        ASSERT_NE(popup, nullptr);
        if (c.from != N)
            popup->SetHot(c.from);
        popup->SendMessage(WM_KEYDOWN, c.key);
        EXPECT_EQ(popup->GetHotIndex(), c.to) << c.from << " key " << c.key;
        popup->SendMessage(WM_KEYDOWN, VK_ESCAPE);
        TestPumpMessages();
    }
}

TEST_F(ColorPickerTest, MoreColoursAsksTheDialogAndKeepsCustomColours)
{
    CWinApp* app = &m_app;
    // Slot 3 is stored beforehand to show that it survives the dialog. Slot 15 is never stored
    // here and must come back as white.
    app->WriteProfileInt(u"QvWriteColorPickerTest", u"CUSTOM_COLOR_3", int(RGB(9, 8, 7)));
    CWIPColorPicker picker;
    Make(picker, TRUE);
    picker.SetRegistrySection(u"QvWriteColorPickerTest");
    Release(picker, picker.GetArrowBoundary() + 2);
    CSIPColorPopup* popup = Popup();
    ASSERT_NE(popup, nullptr);
    HoverOn(popup, CSIPColorPopup::kMore);
    // Must be in place before Enter is sent, since the dialog opens while that key is handled.
    // Answer 1 is IDOK, and the text is the colour to be chosen.
    HeadlessScriptSetForTesting({{u"Color", 1, {{1, u"0x123456"}}}});
    g_sent.clear();
    popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(picker.GetColourValue(), COLORREF(0x123456));
    // Index 1 because the end message comes second, as in the main-part test, where PN_CLOSEUP
    // precedes it.
    EXPECT_EQ(g_sent[1], (Sent{PN_SELENDOK, 0x123456, kId}));
    EXPECT_EQ(app->GetProfileInt(u"QvWriteColorPickerTest", u"CUSTOM_COLOR_3", 0), int(RGB(9, 8, 7)));
    EXPECT_EQ(app->GetProfileInt(u"QvWriteColorPickerTest", u"CUSTOM_COLOR_15", 0), int(RGB(255, 255, 255)));

    // Cancelled in the dialog: a cancel with the colour from before.
    Release(picker, picker.GetArrowBoundary() + 2);
    popup = Popup();
    ASSERT_NE(popup, nullptr);
    HoverOn(popup, CSIPColorPopup::kMore);
    // Answer 2 is IDCANCEL.
    HeadlessScriptSetForTesting({{u"Color", 2, {}}});
    g_sent.clear();
    popup->SendMessage(WM_KEYDOWN, VK_RETURN);
    TestPumpMessages();
    EXPECT_EQ(picker.GetColourValue(), COLORREF(0x123456));
    EXPECT_EQ(g_sent.back(), (Sent{PN_SELENDCANCEL, 0x123456, kId}));
}

TEST_F(ColorPickerTest, FaceShowsTheColourThroughAnOffScreenBitmap)
{
    CWIPColorPicker picker;
    Make(picker);
    picker.SetColour(RGB(255, 0, 0));
    CDC screen;
    // The screen's DC only serves as a model for the memory DC and bitmap. It has to be detached
    // and released at the end, because CDC's destructor would delete it instead.
    screen.Attach(::GetDC(nullptr));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bitmap;
    // The size of the button that Make creates: 60 - 10 by 32 - 10.
    bitmap.CreateCompatibleBitmap(&screen, 50, 22);
    CBitmap* old = dc.SelectObject(&bitmap);
    // A colour that is neither the face, the red swatch nor the black default, so a pixel that
    // DrawItem did not paint would show.
    dc.FillSolidRect(0, 0, 50, 22, RGB(1, 1, 1));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.hwndItem = picker.GetSafeHwnd();
    dis.hDC = dc.GetSafeHdc();
    dis.rcItem = CRect(0, 0, 50, 22);
    // Called directly, so that the button paints into the memory DC, where the pixels can be read
    // back.
    picker.DrawItem(&dis);
    EXPECT_EQ(dc.GetPixel(12, 10), RGB(255, 0, 0)) << "the swatch";
    EXPECT_EQ(dc.GetPixel(1, 1), GetSysColor(COLOR_BTNFACE)) << "the face, copied from the off-screen bitmap";
    picker.SetColour(PICKER_AUTOMATIC);
    picker.DrawItem(&dis);
    EXPECT_EQ(dc.GetPixel(12, 10), kDefault) << "automatic shows the default colour";
    // The bitmap is destroyed before dc, being declared later, and GDI does not delete a bitmap
    // that is still selected.
    dc.SelectObject(old);
    ::ReleaseDC(nullptr, screen.Detach());
}
