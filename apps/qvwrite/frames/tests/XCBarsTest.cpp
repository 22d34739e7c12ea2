// The bar framework: toolbars docked, floated into a floating frame and docked back, rows and
// fractions, stored buttons, the saved bar state in the registry store and as an archive.
#include "apps/qvwrite/frames/XCCustomToolBar.h"
#include "apps/qvwrite/frames/XCDockBar.h"
#include "apps/qvwrite/frames/XCDockState.h"
#include "apps/qvwrite/frames/XCMDIFrameWnd.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/MiniDockFrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// 59392, below the range from 59424 that the manager gives to its own bars, so the two never
// clash.
constexpr UINT kStandardId = 0xE800;
// The 0 makes a separator and takes an index of its own: button 1 is 101, button 2 the separator,
// button 3 is 102. The tests address buttons by these indexes.
const UINT kCommands[] = {100, 101, 0, 102, 103, 104};
// 105 and 106 have images but no button on the standard bar; the round trip test puts them on a
// second bar.
const UINT kImages[] = {100, 101, 102, 103, 104, 105, 106};

// A frame of the framework's own class with its dock bars, a toolbar manager and a program
// toolbar docked at the top.
class BarFrame {
public:
    // The order matters: the frame needs its dock bars before a bar can dock, the toolbar gets its
    // manager before its window is made, and layout runs once the bar is docked and shown.
    BarFrame()
    {
        frame = new CXCMDIFrameWnd;
        EXPECT_TRUE(frame->Create(nullptr, u"Bars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 400)));
        frame->EnableDocking(CBRS_ALIGN_ANY);
        manager = std::make_unique<CXCToolBarManager>(frame);
        frame->SetToolBarManager(manager.get());
        standard = new CXCCustomToolBar;
        standard->m_pToolBarManager = manager.get();
        // The toolbar object deletes itself together with its window, so nothing here deletes it.
        standard->m_bAutoDelete = TRUE;
        EXPECT_TRUE(standard->CreateEx(XCBS_FLAT | XCBS_GRIPPER, frame,
                                       WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC, kStandardId, u"Standard"));
        standard->AddImages(kImages, 7);
        standard->SetButtons(kCommands, 6);
        standard->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBarEx(standard);
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        TestPumpMessages();
    }
    // The manager is a member and goes after this body has run, so it outlives the frame's windows
    // and the toolbar that points to it.
    ~BarFrame()
    {
        if (::IsWindow(frame->m_hWnd))
            frame->DestroyWindow();
        TestPumpMessages();
    }
    // Null when the frame has no bar of that id or the bar is not of the framework's dock bar
    // class.
    CXCDockBar* Dock(UINT id) const { return dynamic_cast<CXCDockBar*>(frame->GetControlBar(id)); }
    // The buttons' commands, 0 for separators.
    static std::vector<UINT> Commands(CXCCustomToolBar* bar)
    {
        std::vector<UINT> out;
        for (int i = 0; i < bar->GetButtonCount(); ++i)
            out.push_back(bar->GetButton(i)->HasStyle(XCBTN_SEPARATOR) ? 0 : bar->GetButton(i)->m_nCommand);
        return out;
    }

    // Held as a plain pointer because an MFC frame window deletes its own object when the window
    // is destroyed.
    CXCMDIFrameWnd* frame;
    std::unique_ptr<CXCToolBarManager> manager;
    CXCCustomToolBar* standard;
};

class XCBars : public ::testing::Test {
protected:
    // With a registry key set, MFC's profile calls go to the registry store instead of an INI
    // file. The member config is still built before app, since members follow their order of
    // declaration.
    XCBars() : app(u"QvBarsTest") { app.SetRegistryKey(u"QvTest"); }
    TempConfigDir config; // before the application: its registry store lives here
    CWinApp app;
};

TEST_F(XCBars, DockFloatAndDockBack)
{
    BarFrame f;
    CXCDockBar* top = f.Dock(AFX_IDW_DOCKBAR_TOP);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(f.standard->m_pDockBar, top);
    EXPECT_EQ(f.standard->GetParent(), top);
    CRect topRect, barRect;
    top->GetWindowRect(&topRect);
    f.standard->GetWindowRect(&barRect);
    // Five 23-pixel buttons, an 8-pixel separator, the gripper and the dock overlaps.
    EXPECT_EQ(barRect.Width(), 5 * 23 + 8 + 17);
    EXPECT_EQ(barRect.Height(), 22 + 6);
    EXPECT_GT(topRect.Height(), 0);
    EXPECT_TRUE(f.standard->GetExStyle() & XCBS_DOCKLAID);

    // The first toggle floats the docked bar; the second, further down, sends it back to the place
    // kept for it.
    f.standard->m_pDockContext->ToggleDocking();
    TestPumpMessages();
    ASSERT_TRUE(f.standard->IsFloating());
    // The floating bar sits in a dock bar too, one that belongs to the small frame, so the frame
    // is two levels up.
    CWnd* mini = f.standard->m_pDockBar->GetParent();
    ASSERT_TRUE(mini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)));
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_NE(dynamic_cast<CXCDockBar*>(f.standard->m_pDockBar), nullptr);
    // The top dock bar keeps the bar's place, and lays out empty.
    EXPECT_EQ(top->GetDockedCount(), 0);
    EXPECT_GE(top->FindPlaceholder(kStandardId), 0);
    EXPECT_EQ(top->CalcFixedLayout(FALSE, TRUE).cy, 0);
    // Only the handle is kept, because the window object may be gone once the floating frame
    // closes, while IsWindow can still be asked about a handle.
    const HWND hMini = mini->m_hWnd;

    f.standard->m_pDockContext->ToggleDocking();
    TestPumpMessages();
    EXPECT_FALSE(f.standard->IsFloating());
    EXPECT_EQ(f.standard->m_pDockBar, top);
    // The bar has taken its place back, so the placeholder that stood for it is gone.
    EXPECT_EQ(top->FindPlaceholder(kStandardId), -1);
    EXPECT_FALSE(::IsWindow(hMini)); // the empty floating frame closed
}

// Records the commands and status texts a toolbar sends its owner.
class CRecorder : public CWnd {
public:
    // Notes the message and then passes it on, so the window still handles it in the usual way.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word of wParam is the command id; the high word tells where the command came
        // from.
        if (message == WM_COMMAND)
            commands.push_back(UINT(LOWORD(wParam)));
        if (message == WM_SETMESSAGESTRING)
            texts.push_back(UINT(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> commands, texts;
};

TEST_F(XCBars, PressAndReleaseSendTheCommandOnlyOverTheButton)
{
    BarFrame f;
    f.frame->m_bAutoMenuEnable = FALSE; // commands without handlers stay enabled
    CRecorder owner;
    // A child of no size: it is there to receive the toolbar's messages, not to be seen.
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD, CRect(0, 0, 0, 0), f.frame, 1234));
    f.standard->SetOwner(&owner);
    f.standard->GetButton(3)->m_dwStyle |= XCBTN_CHECK;
    struct Case {
        int button;
        CPoint releaseOffset; // from the button's centre
        UINT sent;            // 0: nothing
    };
    // Buttons are 22 pixels high, so a release 40 below the centre is outside and sends nothing,
    // while one 2 across and 2 down is still over the button.
    const Case cases[] = {{0, {0, 0}, 100}, {0, {0, 40}, 0}, {3, {2, 2}, 102}};
    for (const Case& c : cases) {
        owner.commands.clear();
        owner.texts.clear();
        const CPoint at = f.standard->GetButton(c.button)->GetRect().CenterPoint();
        const CPoint up = at + c.releaseOffset;
        f.standard->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        // The press shows at once, before any move or release.
        EXPECT_TRUE(f.standard->GetButton(c.button)->HasStyle(XCBTN_PRESSED));
        f.standard->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
        f.standard->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
        EXPECT_FALSE(f.standard->GetButton(c.button)->HasStyle(XCBTN_PRESSED));
        // The command is sent on release and exactly once; for the release outside, the list has
        // to stay empty.
        EXPECT_EQ(owner.commands, c.sent ? std::vector<UINT>{c.sent} : std::vector<UINT>{}) << c.button;
        ASSERT_FALSE(owner.texts.empty());
        // Whatever the press showed in the status line, the last text asked for is the idle one,
        // also when no command was sent.
        EXPECT_EQ(owner.texts.back(), UINT(AFX_IDS_IDLEMESSAGE));
    }
    EXPECT_TRUE(f.standard->GetButton(3)->HasStyle(XCBTN_CHECKED)); // the check button toggled
    // A disabled button takes no press.
    f.standard->GetButton(1)->m_dwStyle |= XCBTN_DISABLED;
    // With the flag on, a command update that finds no handler disables the button, which agrees
    // with the style just set.
    f.frame->m_bAutoMenuEnable = TRUE;
    owner.commands.clear();
    const CPoint at = f.standard->GetButton(1)->GetRect().CenterPoint();
    f.standard->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    f.standard->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(owner.commands.empty());
    // The recorder is declared after the frame and destroyed before it, so the toolbar must let go
    // of it here.
    f.standard->SetOwner(nullptr);
}

// Drags the bar: the moves are queued as the mouse would send them, the drag loop reads them.
void Drag(CControlBar* bar, CPoint fromClient, CSize by)
{
    // The queued mouse messages are in the bar's client coordinates, while StartDrag takes a
    // screen point. The messages have to be queued first, as StartDrag runs the loop that reads
    // them.
    const CPoint to = fromClient + by;
    bar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    bar->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    CPoint screen = fromClient;
    bar->ClientToScreen(&screen);
    bar->m_pDockContext->StartDrag(screen);
    TestPumpMessages();
}

TEST_F(XCBars, DraggingFloatsAndDocksAFloatingBarOnlyPastFourPixels)
{
    BarFrame f;
    // Pulls the docked bar 200 pixels both ways, clear of the dock bars, so it floats.
    Drag(f.standard, CPoint(5, 5), CSize(200, 200));
    ASSERT_TRUE(f.standard->IsFloating());
    // Floated over the left side: a nudge of 4 pixels keeps it floating, 5 docks it.
    CPoint left(0, 150);
    f.frame->ClientToScreen(&left);
    f.frame->FloatControlBar(f.standard, left);
    TestPumpMessages();
    // Both axes add up: 2 + 2 is 4 and not enough, while 3 + 2 in the next drag is 5 and docks the
    // bar.
    Drag(f.standard, CPoint(5, 5), CSize(-2, -2));
    EXPECT_TRUE(f.standard->IsFloating());
    Drag(f.standard, CPoint(5, 5), CSize(-3, -2));
    EXPECT_FALSE(f.standard->IsFloating());
    EXPECT_EQ(f.standard->m_pDockBar, f.Dock(AFX_IDW_DOCKBAR_LEFT));
    // The docking context remembers the side last used.
    EXPECT_EQ(f.standard->m_pDockContext->m_uMRUDockID, UINT(AFX_IDW_DOCKBAR_LEFT));
    // Escape leaves the bar where it was.
    f.standard->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 300));
    // Comes before the release, so the drag is given up while the move to (300, 300) is pending as
    // its result. Messages the loop leaves behind are taken by the pump below.
    f.standard->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    f.standard->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    CPoint start(3, 3);
    f.standard->ClientToScreen(&start);
    f.standard->m_pDockContext->StartDrag(start);
    TestPumpMessages();
    EXPECT_EQ(f.standard->m_pDockBar, f.Dock(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(XCBars, CommonControlMessagesAddAndDeleteButtons)
{
    BarFrame f;
    // Four records in the TBBUTTON layout with 4-byte pointers, 20 bytes each: command at offset
    // 4, state at 8, style at 9. A 64-bit build's own TBBUTTON is larger, so the bytes are laid
    // out by hand.
    std::vector<BYTE> records(4 * 20, 0);
    const UINT commands[] = {101, 0, 102, 103};
    for (int i = 0; i < 4; ++i) {
        BYTE* r = records.data() + i * 20;
        // One byte is enough because the commands are below 256; the rest of the field stays 0.
        // Command 0 gives the separator.
        r[4] = BYTE(commands[i]);
        r[8] = i == 3 ? 0x04 : 0; // disabled
        r[9] = i == 2 ? 0x02 : 0; // check button
    }
    // Empties the bar, so the added buttons count from index 0.
    f.standard->SetButtons(nullptr, 0);
    EXPECT_EQ(f.standard->SendMessage(TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(records.data())), 1);
    EXPECT_EQ(BarFrame::Commands(f.standard), (std::vector<UINT>{101, 0, 102, 103}));
    EXPECT_TRUE(f.standard->GetButton(2)->HasStyle(XCBTN_CHECK));
    EXPECT_TRUE(f.standard->GetButton(3)->HasStyle(XCBTN_DISABLED));
    // Takes out button 0, command 101. The separator behind it would then stand first on the bar,
    // so it goes as well.
    f.standard->SendMessage(TB_DELETEBUTTON, 0);
    EXPECT_EQ(BarFrame::Commands(f.standard), (std::vector<UINT>{102, 103})); // the separator went along
}

TEST_F(XCBars, OwnRowBarsNeverShareARow)
{
    BarFrame f;
    CXCDockBar* top = f.Dock(AFX_IDW_DOCKBAR_TOP);
    CXCCustomToolBar* wide = f.manager->CreateToolBar(u"Wide");
    ASSERT_NE(wide, nullptr);
    // The style is set before the bar is inserted, since inserting is what decides on the row
    // breaks.
    wide->ModifyExStyle(0, XCBS_OWNROW, FALSE);
    const INT_PTR at = top->FindBar(f.standard);
    // Returns the index the bar really got, which is not always the one asked for, as a row break
    // may have to go in before it.
    const INT_PTR placed = top->InsertAtIndex(at + 1, wide);
    // A null entry in m_arrBars ends a row. The wide bar needs one on both sides, as in null,
    // standard, null, wide, null.
    EXPECT_EQ(top->m_arrBars[placed - 1], nullptr);
    EXPECT_EQ(top->m_arrBars[placed + 1], nullptr);
    // With no bar given there is nothing to insert, and -1 says so.
    EXPECT_EQ(top->InsertAsFirstRow(nullptr), -1);
}

TEST_F(XCBars, MinimumFractionAndRowNormalising)
{
    BarFrame f;
    CXCDockBar* left = f.Dock(AFX_IDW_DOCKBAR_LEFT);
    // The expected values are 18 pixels over the length: 18 / 360 is 0.05 and 18 / 90 is 0.2. At
    // length 10 the quotient 1.8 is held to 1, and length 0 gives 0.05 without a division.
    struct Case {
        int length;
        float expected;
    };
    for (const Case& c : {Case{360, 0.05F}, Case{90, 0.2F}, Case{0, 0.05F}, Case{10, 1.0F}}) {
        // The dock bar is a vertical one, so its length is the window's height.
        left->SetWindowPos(nullptr, 0, 0, 20, c.length, SWP_NOZORDER | SWP_NOMOVE);
        left->UpdateMinFraction();
        EXPECT_FLOAT_EQ(left->m_fMinFraction, c.expected) << c.length;
    }
    // Two bars of one row, both at 0: scale 1, each raised to the minimum.
    CXCCustomToolBar* second = f.manager->CreateToolBar(u"Second");
    left->SetWindowPos(nullptr, 0, 0, 20, 90, SWP_NOZORDER | SWP_NOMOVE);
    // The array is filled by hand, with null entries around one row. The standard bar is really
    // docked at the top, so the array is emptied again at the end of the test.
    left->m_arrBars.RemoveAll();
    for (void* p : {static_cast<void*>(nullptr), static_cast<void*>(f.standard), static_cast<void*>(second),
                    static_cast<void*>(nullptr)})
        left->m_arrBars.Add(p);
    f.standard->m_fWidthFraction = second->m_fWidthFraction = 0.0F;
    EXPECT_EQ(left->NormalizeRow(1, nullptr), 2);
    // The row is not stretched to fill the side: the two end at 0.2 each, 0.4 together.
    EXPECT_FLOAT_EQ(f.standard->m_fWidthFraction, 0.2F);
    EXPECT_FLOAT_EQ(second->m_fWidthFraction, 0.2F);
    // The sum is 4, so the shares become 3 / 4 and 1 / 4. Both are above the minimum of 0.2 and
    // stay as they are.
    f.standard->m_fWidthFraction = 3.0F, second->m_fWidthFraction = 1.0F;
    left->NormalizeRow(1, nullptr);
    EXPECT_FLOAT_EQ(f.standard->m_fWidthFraction, 0.75F);
    EXPECT_FLOAT_EQ(second->m_fWidthFraction, 0.25F);
    // Without a bar to take it, the whole change comes back.
    EXPECT_FLOAT_EQ(left->AddToFraction(0.5F, nullptr), 0.5F);
    // The result is what the bar could not take. From 0.25 it can give up 0.05 before it reaches
    // the minimum 0.2, so -0.65 of the -0.7 is left over.
    EXPECT_FLOAT_EQ(left->AddToFraction(-0.7F, second), 0.25F - 0.7F - 0.2F);
    // Leaves just the opening null entry, so the left dock bar no longer refers to bars that were
    // never docked there.
    left->m_arrBars.RemoveAll();
    left->m_arrBars.Add(nullptr);
}

TEST(XCToolBarLayout, RowsOfOneHundredFortyFortyBalanceToSixtyEach)
{
    CXCCustomToolBar bar;
    const std::vector<UINT> commands(9, 300);
    bar.SetButtons(commands.data(), 9);
    for (int i = 0; i < 9; ++i)
        bar.GetButton(i)->m_cx = 20;
    // The first number is the index of the row's last button: 4, 6 and 8 mean 5, 2 and 2 buttons
    // of 20 pixels. Together they are 180 wide, so three rows of three buttons come to 60 each.
    std::vector<CXCCustomToolBar::Row> rows = {{4, false, 100, 22}, {6, false, 40, 22}, {8, false, 40, 22}};
    bar.BalanceRows(rows);
    ASSERT_EQ(rows.size(), 3U);
    for (const auto& row : rows)
        EXPECT_EQ(row.width, 60);
}

TEST(XCToolBarLayout, WrapsAtSeparatorsFirstThenBeforeTheOverflowingButton)
{
    struct Case {
        std::vector<UINT> commands; // 0: separator
        int width;
        std::vector<int> lasts;
    };
    // A button is 23 wide and a separator 8. In the first case 23 + 23 + 8 is 54 and one more
    // button makes 77, over 70, so the row ends at the separator, index 2. In the second 46 fits
    // into 50 but 69 does not, so the row ends at index 1.
    const Case cases[] = {
        {{1, 2, 0, 3, 4}, 70, {2, 4}},      // 23+23+8 then 23+23
        {{1, 2, 3, 4}, 50, {1, 3}},         // no separator: before the button that overflows
        {{1, 2, 3}, 10, {2}},               // too wide alone: stays, uncounted, the next joins
        {{1, 2, 3, 4, 5}, 32767, {4}},
    };
    for (const Case& c : cases) {
        CXCCustomToolBar bar;
        bar.SetButtons(c.commands.data(), int(c.commands.size()));
        std::vector<int> lasts;
        // The index is that of the last entry in the row, and a separator that ends a row is
        // counted in it.
        for (const auto& row : bar.Wrap(c.width))
            lasts.push_back(row.last);
        EXPECT_EQ(lasts, c.lasts) << c.width;
    }
}

TEST(XCToolBarButtons, RemovingAButtonLeavesNoStrandedSeparator)
{
    struct Case {
        std::vector<UINT> commands;
        int remove;
        std::vector<UINT> left;
    };
    // In order: two separators would meet and one goes, one would be left at the end, one would be
    // left at the start, and there is none to tidy.
    const Case cases[] = {
        {{1, 0, 2, 0, 3}, 2, {1, 0, 3}},
        {{1, 0, 2}, 2, {1}},
        {{1, 0, 2}, 0, {2}},
        {{1, 2}, 1, {1}},
    };
    for (const Case& c : cases) {
        CXCCustomToolBar bar;
        bar.SetButtons(c.commands.data(), int(c.commands.size()));
        bar.RemoveButton(c.remove, TRUE);
        EXPECT_EQ(BarFrame::Commands(&bar), c.left) << c.remove;
    }
}

TEST(XCButtonsValue, RecordsAreKeptAndDamageReported)
{
    struct Case {
        std::vector<BYTE> bytes;
        BOOL ok;
        size_t records;
        size_t lastExtra;
    };
    // Builds one stored record: command and image id as 4 bytes each, lowest byte first, then a
    // count byte and that many extra bytes. A claimed count of 0 or more replaces the true one,
    // which makes a damaged record.
    auto rec = [](DWORD cmd, DWORD img, std::vector<BYTE> extra, int claimed = -1) {
        std::vector<BYTE> out;
        for (DWORD v : {cmd, img})
            for (int i = 0; i < 4; ++i)
                out.push_back(BYTE(v >> (8 * i)));
        out.push_back(BYTE(claimed < 0 ? extra.size() : size_t(claimed)));
        out.insert(out.end(), extra.begin(), extra.end());
        return out;
    };
    std::vector<BYTE> two = rec(1, 1, {}), second = rec(2, 2, {0x10});
    two.insert(two.end(), second.begin(), second.end());
    // A record is kept as soon as its 4-byte command is complete. Three bytes therefore give no
    // record, while six, cut within the image id, and eight, without the count byte, give one each
    // and still report FALSE.
    const Case cases[] = {
        {{}, TRUE, 0, 0},
        {rec(5, 6, {1, 2, 3, 4}, 5), FALSE, 1, 4}, // 13 bytes claiming 5 extra
        {two, TRUE, 2, 1},
        {{1, 2, 3}, FALSE, 0, 0},
        {{1, 0, 0, 0, 2, 0}, FALSE, 1, 0},
        {{1, 0, 0, 0, 2, 0, 0, 0}, FALSE, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<XCBtnInfo> out;
        EXPECT_EQ(ParseButtonsValue(c.bytes, out), c.ok) << c.bytes.size();
        // Checked for damaged values as well: FALSE does not mean that the list is empty.
        ASSERT_EQ(out.size(), c.records) << c.bytes.size();
        if (!out.empty()) {
            EXPECT_EQ(out.back().extra.size(), c.lastExtra);
        }
    }
    std::vector<XCBtnInfo> shortOne;
    // A whole command, 7, and a single byte of the image id.
    ParseButtonsValue(std::vector<BYTE>{7, 0, 0, 0, 9}, shortOne);
    ASSERT_EQ(shortOne.size(), 1U);
    EXPECT_EQ(shortOne[0].nImageId, 7U); // cut before its image id: the command's image
}

TEST(XCPctWidth, MillionthsBothWays)
{
    EXPECT_EQ(MillionthsToFraction(-5), 0.0F);
    // The product is formed in double and narrowed to float last; the exact comparison holds only
    // if the function rounds in the same way.
    EXPECT_EQ(MillionthsToFraction(1000000), float(1000000 * 9.999999974752427e-07));
    EXPECT_EQ(FractionToMillionths(0.5F), 500000);
    EXPECT_EQ(FractionToMillionths(MillionthsToFraction(250000)), 250000);
    // Near 2147 neighbouring floats lie about 244 millionths apart, so the way back is not exact.
    // It has to end at INT32_MAX and must not run past the range of an int.
    EXPECT_EQ(FractionToMillionths(MillionthsToFraction(INT32_MAX)), INT32_MAX);
}

TEST_F(XCBars, ToolBarIdsAreReusedAndEndAfter224)
{
    BarFrame f;
    CXCCustomToolBar* a = f.manager->CreateToolBar();
    CXCCustomToolBar* b = f.manager->CreateToolBar();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(UINT(a->GetDlgCtrlID()), 59424U);
    EXPECT_EQ(UINT(b->GetDlgCtrlID()), 59425U);
    // No title was passed for this bar, so the manager has to supply one.
    CString title;
    b->GetWindowText(title);
    EXPECT_FALSE(title.IsEmpty());
    b->DestroyWindow();
    // Destroying the second bar freed 59425, and the next bar gets that id again instead of 59426.
    CXCCustomToolBar* again = f.manager->CreateToolBar();
    EXPECT_EQ(UINT(again->GetDlgCtrlID()), 59425U);
    // Two bars exist already, so this makes 222 more and uses up the ids 59424 to 59647. The call
    // after the loop finds none free and returns null.
    for (int i = 2; i < 224; ++i)
        ASSERT_NE(f.manager->CreateToolBar(), nullptr) << i;
    EXPECT_EQ(f.manager->CreateToolBar(), nullptr);
}

TEST_F(XCBars, InstanceCountsReleaseToMinusOneAndTellTheOwner)
{
    BarFrame f;
    f.manager->AddInstances(500, 1);
    // -1 says that the last instance went. With two added, as for 501 below, the first release
    // returns 0 and the second -1.
    EXPECT_EQ(f.manager->ReleaseInstance(500), -1);
    EXPECT_FALSE(f.manager->HasInstances(500));
    f.manager->AddInstances(501, 2);
    EXPECT_EQ(f.manager->ReleaseInstance(501), 0);
    EXPECT_EQ(f.manager->ReleaseInstance(501), -1);
    // A command is noted once; adding it again returns FALSE.
    EXPECT_TRUE(f.manager->AddDeletedCommand(7));
    EXPECT_FALSE(f.manager->AddDeletedCommand(7));
    EXPECT_FALSE(f.manager->DeleteCommand(100)); // still on the standard bar
}

// Saves the frame's bars, then builds a fresh frame and applies what was stored.
TEST_F(XCBars, StateAndButtonsRoundTripThroughTheRegistryStore)
{
    {
        // This frame is gone at the end of the block, so whatever the second frame shows can only
        // come from the store.
        BarFrame f;
        // Customised: a button removed, one counted, and a bar of the user's own, floating.
        f.standard->RemoveButton(4, FALSE);
        // A flag that the default buttons lack, to show that more than the commands is stored.
        f.standard->GetButton(0)->m_dwStyle |= XCBTN_COUNTED;
        CXCCustomToolBar* mine = f.manager->CreateToolBar(u"Mine");
        mine->AddImages(kImages, 7);
        const UINT cmds[] = {105, 106};
        mine->SetButtons(cmds, 2);
        f.frame->FloatControlBar(mine, CPoint(300, 200));
        TestPumpMessages();
        CXCDockState state(f.manager.get());
        // GetState collects the bars into the object, and only SaveState writes them to the store.
        ASSERT_TRUE(state.GetState(f.frame));
        state.SaveState(u"Bars");
    }
    int stored = -1;
    // The standard bar is looked up by its title, as the test does not rely on the order in which
    // bars are stored. A section that does not exist gives an empty string.
    for (int i = 0; i < 8; ++i) {
        CString section;
        section.Format(u"Bars-Bar%d", i);
        if (app.GetProfileString(section, u"WindowName") == u"Standard")
            stored = i;
    }
    ASSERT_GE(stored, 0);
    CString storedSection;
    storedSection.Format(u"Bars-Bar%d", stored);
    EXPECT_EQ(app.GetProfileString(storedSection, u"ClassName"), u"CXCCustomToolBar");
    BarFrame f;
    // The new frame starts with the default buttons, so the change seen after SetState is the
    // state's doing.
    EXPECT_EQ(BarFrame::Commands(f.standard), (std::vector<UINT>{100, 101, 0, 102, 103, 104}));
    CXCDockState state(f.manager.get());
    state.LoadState(u"Bars");
    ASSERT_TRUE(state.SetState(f.frame));
    TestPumpMessages();
    // Button 4, command 103, is missing as it was when the state was saved.
    EXPECT_EQ(BarFrame::Commands(f.standard), (std::vector<UINT>{100, 101, 0, 102, 104}));
    EXPECT_TRUE(f.standard->GetButton(0)->HasStyle(XCBTN_COUNTED));
    EXPECT_TRUE(f.standard->m_bRestored);
    // BarFrame makes only the standard bar, so a second bar in the manager was created by
    // SetState.
    CXCCustomToolBar* mine = f.manager->GetToolBar(1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(UINT(mine->GetDlgCtrlID()), 59424U);
    EXPECT_EQ(BarFrame::Commands(mine), (std::vector<UINT>{105, 106}));
    EXPECT_TRUE(mine->IsFloating());
    CString title;
    mine->GetWindowText(title);
    EXPECT_EQ(title, u"Mine");

    // Saving fewer bars deletes the old keys only up to the old count.
    CXCDockState fewer(f.manager.get());
    fewer.SaveState(u"Bars");
    // The default of -1 tells a stored 0 from a missing value.
    EXPECT_EQ(app.GetProfileInt(u"Bars-Summary", u"Bars", -1), 0U);
    EXPECT_EQ(app.GetProfileString(storedSection, u"WindowName", u"gone"), u"gone");
}

TEST_F(XCBars, DamagedStoredButtonsLeaveTheDefaults)
{
    {
        BarFrame f;
        // Makes the stored buttons differ from the defaults, so a bar that used the stored ones
        // would be noticed.
        f.standard->RemoveButton(0, FALSE);
        CXCDockState state(f.manager.get());
        ASSERT_TRUE(state.GetState(f.frame));
        state.SaveState(u"Bars");
    }
    // The standard bar's record: its "Buttons" cut to 13 bytes claiming 5 extra.
    int index = -1;
    // Finds the record by the bar's id; the default 0 keeps missing sections from matching.
    for (int i = 0; i < 8 && index < 0; ++i) {
        CString section;
        section.Format(u"Bars-Bar%d", i);
        if (app.GetProfileInt(section, u"BarID", 0) == kStandardId)
            index = i;
    }
    ASSERT_GE(index, 0);
    CString section;
    section.Format(u"Bars-Bar%d", index);
    // Command 100, image 100, a count of 5 and only 4 bytes after it. ParseButtonsValue would
    // still give one record for this, but the bar must not end up with that single button.
    BYTE damaged[13] = {100, 0, 0, 0, 100, 0, 0, 0, 5, 1, 2, 3, 4};
    app.WriteProfileBinary(section, u"Buttons", damaged, 13);
    // A negative width is stored as well, and SetState still has to succeed.
    app.WriteProfileString(section, u"PctWidth", u"-5");

    BarFrame f;
    CXCDockState state(f.manager.get());
    state.LoadState(u"Bars");
    ASSERT_TRUE(state.SetState(f.frame));
    EXPECT_EQ(BarFrame::Commands(f.standard), (std::vector<UINT>{100, 101, 0, 102, 103, 104}));
    EXPECT_FALSE(f.standard->m_pDockBar == nullptr);
}

TEST_F(XCBars, ArchiveFormRoundTripsAndRefusesDamageWhole)
{
    BarFrame f;
    // 0.25 is exact in a float, so storing it loses nothing.
    f.standard->m_fWidthFraction = 0.25F;
    CXCDockState state(f.manager.get());
    ASSERT_TRUE(state.GetState(f.frame));
    CMemFile file;
    {
        // The archive buffers its output and writes the rest when it is destroyed, so the block
        // has to end before the file's length is read.
        CArchive ar(&file, CArchive::store);
        state.Serialize(ar);
    }
    const UINT length = UINT(file.GetLength());
    std::vector<BYTE> bytes(length);
    // Writing left the position at the end of the file; without this nothing would be read.
    file.SeekToBegin();
    file.Read(bytes.data(), length);

    CXCDockState back(f.manager.get());
    ASSERT_TRUE(back.ReadBytes(bytes));
    ASSERT_EQ(back.m_arrBarInfo.GetSize(), state.m_arrBarInfo.GetSize());
    bool found = false;
    for (INT_PTR i = 0; i < back.m_arrBarInfo.GetSize(); ++i) {
        auto* info = static_cast<CXCControlBarInfo*>(back.m_arrBarInfo[i]);
        if (info->m_nBarID != kStandardId)
            continue;
        found = true;
        EXPECT_FLOAT_EQ(info->m_fWidthFraction, 0.25F);
        auto* ex = dynamic_cast<CXCCustomToolBarInfoEx*>(info->m_pExtension);
        ASSERT_NE(ex, nullptr);
        // Six entries, as the separator is stored like a button.
        EXPECT_EQ(ex->m_buttons.size(), 6U);
        EXPECT_EQ(ex->m_buttons[0].nImageId, 0U); // the archive keeps no image ids
    }
    EXPECT_TRUE(found);
    // One byte short, half, and too short for any content: each has to be refused with no bars
    // kept, not even those read before the cut.
    for (UINT cut : {length - 1, length / 2, 3U}) {
        CXCDockState damaged(f.manager.get());
        EXPECT_FALSE(damaged.ReadBytes(std::span<const BYTE>(bytes.data(), cut))) << cut;
        EXPECT_EQ(damaged.m_arrBarInfo.GetSize(), 0) << cut;
    }
}

TEST_F(XCBars, FramePaintsItsBarsAsPng)
{
    BarFrame f;
    f.standard->GetButton(1)->m_dwStyle |= XCBTN_CHECKED;
    // Setting the style bit directly does not repaint the button, so the bar is marked for
    // painting here.
    f.standard->Invalidate();
    const auto root = std::filesystem::temp_directory_path() / "qvwbars";
    std::filesystem::create_directories(root);
    const std::string png = (root / "frame-bars.png").string();
    ASSERT_TRUE(UserSaveWindowPng(f.frame->m_hWnd, png.c_str()));
    HBITMAP bitmap = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(bitmap, nullptr);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // The first button's glyph, in the frame's client coordinates.
    CRect button = f.standard->GetButton(0)->GetRect();
    f.standard->ClientToScreen(&button);
    f.frame->ScreenToClient(&button);
    // The button's rectangle is in the bar's coordinates; it went through the screen's to reach
    // the frame's.
    const CPoint glyph = button.CenterPoint();
    EXPECT_EQ(::GetPixel(dc, glyph.x, glyph.y), RGB(0, 0, 160));
    // The checked button shows sunken: its top edge in the shadow colour.
    CRect checked = f.standard->GetButton(1)->GetRect();
    f.standard->ClientToScreen(&checked);
    f.frame->ScreenToClient(&checked);
    // Five pixels in from the left, so the corner is avoided and the top edge itself is tested.
    EXPECT_EQ(::GetPixel(dc, checked.left + 5, checked.top), ::GetSysColor(COLOR_BTNSHADOW));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
}

} // namespace
