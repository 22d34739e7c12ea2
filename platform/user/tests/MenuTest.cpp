/*
 * Exercises menus through the ordinary window calls and checks what the owner window is told,
 * which item comes back and what is painted. MenuOwnerProc turns messages into short lines in
 * g_events, and tests compare that list in order, so an extra or missing message counts as a
 * failure. Without further setup TrackPopupMenu ends at once with a scripted choice or none. After
 * TestPopupMenuTrackForTesting(TRUE) it runs on queued input, and the lambdas in g_idleSteps
 * inspect the open menu and queue its next keys or mouse moves. The key and placement rules,
 * menuKey and menuPlace, are checked from tables without a window.
 */
#include "platform/user/Menu.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/OwnerDraw.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// Lines in the order the messages arrived. Tests also push "--" themselves to split the list into
// what happened before and after a step.
std::vector<std::string> g_events;
// Off for tests that compare the shorter list; TearDown puts it back, since a value left on would
// add lines to the next test's list.
bool g_recordAll = false; // also the menu's selections, WM_INITMENU and closing levels
// What a test does each time an open menu waits (WM_ENTERIDLE): looks at the menu's window and
// gives the next input; the menu is dismissed once the steps run out.
std::deque<std::function<void(HWND)>> g_idleSteps;
// Owner-drawn items: the size the owner gives, and the colours it paints (selected or not).
SIZE g_ownerSize{120, 30};
// Two different colours, so one pixel tells whether an item was last painted selected or not.
constexpr COLORREF kOwnerInk = RGB(200, 0, 0), kOwnerHotInk = RGB(0, 160, 0);

// Names are joined in the table's order, not by bit value: ODS_CHECKED with ODS_GRAYED gives
// "grayed|checked". Bits outside the table are dropped, and a state with none of the four gives
// "0".
std::string drawnState(UINT state)
{
    std::string out;
    // The pairs decay their literals to const char*, so all four have one type, which the braced
    // list needs although the names differ in length.
    for (const auto& [bit, name] : {std::pair{ODS_SELECTED, "selected"}, std::pair{ODS_GRAYED, "grayed"},
                                    std::pair{ODS_DISABLED, "disabled"}, std::pair{ODS_CHECKED, "checked"}})
        if (state & UINT(bit))
            out += std::string(out.empty() ? "" : "|") + name;
    return out.empty() ? "0" : out;
}

// Measuring, drawing, idling and unclaimed letters are answered here; the messages that are merely
// recorded break out of the switch and still get the default handling.
LRESULT CALLBACK MenuOwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_ENTERIDLE:
        // WM_ENTERIDLE is also sent for dialog boxes, hence the test of wParam. For a menu, lParam
        // is the window of the open menu, which the step receives.
        if (wp == MSGF_MENU && !g_idleSteps.empty()) {
            // The step is moved out and popped before it runs, so a wait that began inside it
            // would get the following step, not the same one again.
            auto step = std::move(g_idleSteps.front());
            g_idleSteps.pop_front();
            step(reinterpret_cast<HWND>(lp));
        }
        return 0;
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        // Control type, item id, item data: "MEASURE 1 21 4660" is a menu item (ODT_MENU is 1)
        // with id 21 and data 0x1234.
        g_events.push_back("MEASURE " + std::to_string(mis->CtlType) + " " + std::to_string(mis->itemID) + " " +
                           std::to_string(mis->itemData));
        mis->itemWidth = UINT(g_ownerSize.cx);
        mis->itemHeight = UINT(g_ownerSize.cy);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // Type, id, action, state, data and row height: "DRAW 1 21 select selected 4660 30" is
        // item 21 redrawn because the choice came to it. The height shows that the measured size
        // reached the drawing.
        g_events.push_back("DRAW " + std::to_string(dis->CtlType) + " " + std::to_string(dis->itemID) + " " +
                           (dis->itemAction == ODA_SELECT ? "select" : dis->itemAction == ODA_DRAWENTIRE ? "entire" : "?") +
                           " " + drawnState(dis->itemState) + " " + std::to_string(dis->itemData) + " " +
                           std::to_string(dis->rcItem.bottom - dis->rcItem.top) + (dis->hDC ? "" : " no DC"));
        // Only the selected state picks the colour, so a grayed or checked item is painted like a
        // plain one and is told apart by its recorded state.
        HBRUSH b = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? kOwnerHotInk : kOwnerInk);
        FillRect(dis->hDC, &dis->rcItem, b);
        DeleteObject(b);
        return TRUE;
    }
    case WM_MENUCHAR: // the owner knows its drawn items' letters
        g_events.push_back("MENUCHAR " + std::string(1, char(LOWORD(wp))));
        // The low word is the zero-based position of the item to run, not its id: position 1 is
        // item 21 in the owner-drawn test. The letter arrives as a lower-case character although
        // the test presses the key 'Q'. Zero ignores the letter.
        return LOWORD(wp) == u'q' ? MAKELRESULT(1, MNC_EXECUTE) : 0;
    case WM_INITMENUPOPUP:
        // The low word of lParam is the submenu's position in its parent, so on the bar 0 is File
        // and 1 is Help.
        g_events.push_back("INITMENUPOPUP" + (g_recordAll ? " " + std::to_string(LOWORD(lp)) : std::string()));
        break;
    // wParam is nonzero for a menu opened by TrackPopupMenu, so zero marks the window's own bar.
    case WM_ENTERMENULOOP: g_events.push_back(std::string("ENTERMENULOOP") + (g_recordAll && !wp ? " bar" : "")); break;
    case WM_INITMENU:
        if (g_recordAll)
            g_events.push_back(reinterpret_cast<HMENU>(wp) == GetMenu(h) ? "INITMENU bar" : "INITMENU");
        break;
    case WM_MENUSELECT:
        // A high word of 0xFFFF with no menu handle says the menu has closed. Otherwise the low
        // word is a command's id, but for an item with a submenu its position: "SELECT 0" is File
        // on the bar, "SELECT 1001" is Open inside it.
        if (g_recordAll)
            g_events.push_back(HIWORD(wp) == 0xFFFF && !lp ? std::string("SELECT none") : "SELECT " + std::to_string(LOWORD(wp)));
        break;
    case WM_UNINITMENUPOPUP:
        if (g_recordAll)
            g_events.push_back("UNINIT");
        break;
    case WM_EXITMENULOOP: g_events.push_back("EXITMENULOOP"); break;
    // The number after the slash tells the source: 0 for a menu, 1 for an accelerator.
    case WM_COMMAND: g_events.push_back("COMMAND " + std::to_string(LOWORD(wp)) + "/" + std::to_string(HIWORD(wp))); break;
    }
    return DefWindowProcW(h, m, wp, lp);
}

// Gives each test the resource module, a focused owner window and empty queues, and afterwards
// puts back the process-wide switches a test may have changed. Tests that attach a menu to the
// window or change the work area undo that themselves.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mod = LoadLibraryW(u"qvuserresmod");
        ASSERT_TRUE(m_mod);
        WNDCLASSW wc{};
        wc.lpfnWndProc = MenuOwnerProc;
        wc.lpszClassName = u"QvMenuOwner";
        // The class is not unregistered, so in a later test of the same process the name is
        // already taken and the window uses the first registration, which has the same procedure.
        RegisterClassW(&wc);
        m_wnd = CreateWindowW(u"QvMenuOwner", u"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_TRUE(m_wnd);
        // Cleared after the window exists, so nothing sent during its creation can count as a
        // test's event.
        g_events.clear();
        g_idleSteps.clear();
        SetFocus(m_wnd);
    }
    void TearDown() override
    {
        // Tracking and simulated input live outside the fixture, so a test that failed half way
        // must not leave them on for the next.
        TestPopupMenuTrackForTesting(FALSE);
        TestInputResetForTesting();
        g_recordAll = false;
        DestroyWindow(m_wnd);
        // Pumped after the window is gone, so messages still queued are used up here and do not
        // reach the next test's window.
        TestPumpMessages();
        FreeLibrary(m_mod);
        // One test counts the log's entries, so each test ends by taking what it left there.
        HeadlessLogTakeForTesting();
    }
    HMODULE m_mod = nullptr;
    HWND m_wnd = nullptr;
};

// Writes a menu as text, one line an item and two spaces of indent a level, calling itself for
// submenus; a checked command inside a dropped menu reads "  Copy =11 checked". Mnemonic marks and
// tabs stay as stored. Characters are narrowed one by one, so the texts should be ASCII, and those
// over 63 characters are cut.
std::string dump(HMENU m, int depth = 0)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
        WCHAR text[64];
        GetMenuStringW(m, (UINT)i, text, 64, MF_BYPOSITION);
        UINT st = GetMenuState(m, (UINT)i, MF_BYPOSITION);
        out += std::string((size_t)depth * 2, ' ');
        out += (st & MF_SEPARATOR) ? std::string("----") : std::string(text, text + std::char_traits<char16_t>::length(text));
        // An item that opens a submenu has no command id, so just its text is written.
        if (!(st & MF_POPUP) && !(st & MF_SEPARATOR))
            out += " =" + std::to_string(GetMenuItemID(m, i));
        if (st & MF_GRAYED)
            out += " grayed";
        if (st & MF_CHECKED)
            out += " checked";
        out += "\n";
        // GetSubMenu gives null for plain items and separators, which is where the recursion
        // stops.
        if (HMENU sub = GetSubMenu(m, i))
            out += dump(sub, depth + 1);
    }
    return out;
}

TEST_F(MenuTest, LoadsMenuTemplatesFromModules)
{
    HMENU m = LoadMenuW(m_mod, MAKEINTRESOURCEW(100));
    ASSERT_TRUE(m);
    // One string checks nesting, separators, ids and states together; the "&" and the tab before
    // Ctrl+O must survive loading unchanged.
    EXPECT_EQ(dump(m), "&File\n  &Open...\tCtrl+O =1001\n  ----\n  E&xit =1002 grayed\n&Help\n  &About =1003 checked\n");
    EXPECT_EQ(LoadMenuW(m_mod, MAKEINTRESOURCEW(101)), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    // Destroying the bar takes its submenus with it, so one call is enough.
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
}

TEST_F(MenuTest, TheProgramsOwnResourcesNeedNoModule)
{
    WCHAR buf[32];
    // The result is the length without the terminator: "From the program" has 16 characters.
    EXPECT_EQ(LoadStringW(nullptr, 5, buf, 32), 16);
    EXPECT_EQ(std::u16string(buf), u"From the program");
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 5, buf, 32), 16);
    // The module lacks string 5, and the lookup must not fall back to the program's string of that
    // number.
    EXPECT_EQ(LoadStringW(m_mod, 5, buf, 32), 0); // each module has its own
}

TEST_F(MenuTest, DamagedTemplatesFail)
{
    const BYTE cases[][8] = {
        {1, 0, 0, 0, 0, 0, 0, 0},          // bad version
        {0, 0, 0, 0, 0x10, 0, u'A', 0},    // popup text never ends
        {0, 0, 0, 0, 0x10, 0, 0, 0},       // popup without items
    };
    for (const auto& c : cases) {
        // The size passed is exactly the row's eight bytes, so a text or item list that would run
        // on has to be noticed from the length alone.
        EXPECT_EQ(LoadMenuFromTemplate(c, sizeof c), nullptr);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    }
}

TEST_F(MenuTest, ItemStatesAndInfo)
{
    HMENU bar = CreateMenu();
    HMENU pop = CreatePopupMenu();
    AppendMenuW(pop, MF_STRING, 10, u"Cut");
    AppendMenuW(pop, MF_STRING, 11, u"Copy");
    // By command, the new item goes in front of item 11, which makes the order 10, 12, 11.
    InsertMenuW(pop, 11, MF_BYCOMMAND | MF_STRING, 12, u"Before copy");
    // From here the bar owns pop and destroys it together with the item that holds it.
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)pop, u"&Edit");
    // The call returns the state before the change, so the next line both restores the item and
    // proves that this one grayed it.
    EXPECT_EQ(EnableMenuItem(bar, 10, MF_GRAYED), MF_ENABLED); // found in the submenu
    EXPECT_EQ(EnableMenuItem(bar, 10, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(pop, 11, MF_CHECKED), (DWORD)MF_UNCHECKED);
    // No item has id 99, and -1 keeps that apart from the valid former state MF_UNCHECKED, which
    // is 0.
    EXPECT_EQ(CheckMenuItem(pop, 99, MF_CHECKED), (DWORD)-1);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING;
    WCHAR buf[32];
    mii.dwTypeData = buf;
    // On entry cch is the room in the buffer, so it must be set before the text is asked for.
    mii.cch = 32;
    ASSERT_TRUE(GetMenuItemInfoW(pop, 1, TRUE, &mii));
    EXPECT_EQ(mii.wID, 12u);
    EXPECT_EQ(std::u16string(buf), u"Before copy");
    MENUITEMINFOW add{};
    add.cbSize = sizeof add;
    add.fMask = MIIM_ID | MIIM_STRING;
    add.wID = 13;
    add.dwTypeData = const_cast<LPWSTR>(u"Paste");
    // Position 3 is one past the last of the three items, so Paste is appended.
    EXPECT_TRUE(InsertMenuItemW(pop, 3, TRUE, &add));
    EXPECT_EQ(dump(bar), "&Edit\n  Cut =10\n  Before copy =12\n  Copy =11 checked\n  Paste =13\n");
    EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    // Deleting the bar's item also destroyed its submenu, so only the bar is left to free.
    EXPECT_FALSE(IsMenu(pop));
    DestroyMenu(bar);
}

TEST_F(MenuTest, TrackPopupMenuTakesTheScriptedChoice)
{
    HMENU m = LoadMenuW(m_mod, MAKEINTRESOURCEW(100));
    HMENU file = GetSubMenu(m, 0);
    TestPopupMenuChoose(1001);
    // Without TPM_RETURNCMD the result merely says success, and the choice reaches the owner as
    // WM_COMMAND.
    EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN, 10, 10, 0, m_wnd, nullptr));
    TestPopupMenuChoose(1001);
    // TPM_RETURNCMD hands the id back instead of sending a command, and TPM_NONOTIFY keeps the
    // owner from hearing of the menu. That is why the list below holds the events of the first
    // call alone.
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, m_wnd, nullptr), 1001);
    TestPopupMenuChoose(1002); // grayed: dismissed
    EXPECT_FALSE(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, m_wnd, nullptr));
    EXPECT_FALSE(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, m_wnd, nullptr));
    // The first call's command is posted, so it is recorded only once the queue is pumped, after
    // EXITMENULOOP.
    TestPumpMessages();
    EXPECT_EQ(g_events, (std::vector<std::string>{"ENTERMENULOOP", "INITMENUPOPUP", "EXITMENULOOP", "COMMAND 1001/0"}));
    EXPECT_EQ(HeadlessLogTakeForTesting().size(), 2u);
    DestroyMenu(m);
}

// The keys of an open menu: rows Open, Save, Print (grayed), a separator, More (a submenu),
// Exit, Setup (sharing Save's mnemonic).
TEST(MenuKeys, KeysMoveTheChoiceOpenChooseAndClose)
{
    using qvuser::MenuKeyAct;
    // The columns are separator, enabled, submenu and mnemonic. By index: 0 Open, 1 Save, 2 Print,
    // 3 the separator, 4 More, 5 Exit, 6 Setup.
    const std::vector<qvuser::MenuKeyRow> rows{
        {false, true, false, u'O'}, {false, true, false, u'S'}, {false, false, false, u'P'}, {true, true, false, 0},
        {false, true, true, u'M'},  {false, true, false, u'X'}, {false, true, false, u'S'}};
    struct Case {
        // The chosen row before the key, -1 when there is none.
        int hot;
        UINT vk;
        // Whether the menu taking the key is itself a submenu, which decides what Left and Escape
        // do; it says nothing about the row.
        bool submenu;
        int wantHot;
        MenuKeyAct wantAct;
    };
    // Down from row 2 skips separator 3 and lands on 4. The shared letter S searches onward from
    // the current row and wraps: from -1 to 1, from 1 to 6, from 6 back to 1. Because two rows
    // share it, the letter only moves the choice and runs nothing.
    const Case cases[] = {
        {-1, VK_DOWN, false, 0, MenuKeyAct::Stay},     // the first row
        {-1, VK_UP, false, 6, MenuKeyAct::Stay},       // the last row
        {2, VK_DOWN, false, 4, MenuKeyAct::Stay},      // past the separator, onto the submenu's row
        {4, VK_UP, false, 2, MenuKeyAct::Stay},        // onto a grayed row, which keys may choose
        {6, VK_DOWN, false, 0, MenuKeyAct::Stay},      // round the end
        {0, VK_UP, false, 6, MenuKeyAct::Stay},
        {3, VK_END, false, 6, MenuKeyAct::Stay},
        {5, VK_HOME, false, 0, MenuKeyAct::Stay},
        {0, VK_RETURN, false, 0, MenuKeyAct::Choose},
        {2, VK_RETURN, false, 2, MenuKeyAct::Stay},    // a grayed item is not chosen
        {-1, VK_RETURN, false, -1, MenuKeyAct::Stay},
        {4, VK_RETURN, false, 4, MenuKeyAct::Open},
        {4, VK_RIGHT, false, 4, MenuKeyAct::Open},
        {0, VK_RIGHT, false, 0, MenuKeyAct::Stay},
        {0, VK_LEFT, false, 0, MenuKeyAct::Stay},      // the root menu stays
        {0, VK_LEFT, true, 0, MenuKeyAct::Back},       // a submenu goes back to its parent
        {0, VK_ESCAPE, true, 0, MenuKeyAct::Back},
        {0, VK_ESCAPE, false, 0, MenuKeyAct::Close},
        {1, VK_MENU, false, 1, MenuKeyAct::Close},
        {-1, 'X', false, 5, MenuKeyAct::Choose},       // a mnemonic of one row chooses it
        {-1, 'M', false, 4, MenuKeyAct::Open},         // ... or opens its submenu
        {-1, 'P', false, 2, MenuKeyAct::Stay},         // a grayed row is only shown chosen
        {-1, 'S', false, 1, MenuKeyAct::Stay},         // a shared mnemonic moves to the next row of it
        {1, 'S', false, 6, MenuKeyAct::Stay},
        {6, 'S', false, 1, MenuKeyAct::Stay},
        {0, 'Q', false, 0, MenuKeyAct::Stay},          // no row's: nothing
        {0, VK_TAB, false, 0, MenuKeyAct::Stay},
    };
    for (const Case& c : cases) {
        const qvuser::MenuKeyStep step = qvuser::menuKey(rows, c.hot, c.vk, c.submenu);
        EXPECT_EQ(step.hot, c.wantHot) << "key " << c.vk << " from " << c.hot;
        // Compared as integers, so a failure prints readable numbers for the scoped enumeration.
        EXPECT_EQ(int(step.act), int(c.wantAct)) << "key " << c.vk << " from " << c.hot;
    }
    // With no row that can be chosen, the search has to end and leave -1 instead of going round
    // for ever.
    EXPECT_EQ(qvuser::menuKey({}, -1, VK_DOWN, false).hot, -1) << "an empty menu";
    EXPECT_EQ(qvuser::menuKey({{true, true, false, 0}}, -1, VK_DOWN, false).hot, -1) << "only a separator";
}

// Headless, a menu without a scripted choice is dismissed at once, telling its owner as a shown one does.
TEST_F(MenuTest, HeadlessMenuWithoutAChoiceIsDismissed)
{
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 7, u"&Go");
    // Tracking on queued input was not switched on and no choice was scripted, so 0 means
    // dismissed.
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, m_wnd, nullptr), 0);
    RECT r;
    EXPECT_FALSE(GetMenuItemRect(m_wnd, m, 0, &r)) << "nothing is open";
    EXPECT_EQ(g_events, (std::vector<std::string>{"ENTERMENULOOP", "INITMENUPOPUP", "EXITMENULOOP"}));
    HeadlessLogTakeForTesting();
    DestroyMenu(m);
}

TEST_F(MenuTest, SetMenuTakesRoomFromTheClientArea)
{
    RECT before, after;
    GetClientRect(m_wnd, &before);
    HMENU m = LoadMenuW(m_mod, MAKEINTRESOURCEW(100));
    EXPECT_TRUE(SetMenu(m_wnd, m));
    EXPECT_EQ(GetMenu(m_wnd), m);
    GetClientRect(m_wnd, &after);
    // A client rectangle starts at 0,0, so the difference of the bottoms is the height the bar
    // took: one menu row.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    // The menu is detached first because a window destroys the menu it still holds, and this one
    // is destroyed by hand.
    SetMenu(m_wnd, nullptr);
    DestroyMenu(m);
}

TEST_F(MenuTest, AcceleratorsTranslateKeysIntoCommands)
{
    HACCEL acc = LoadAcceleratorsW(m_mod, u"MainAccel");
    ASSERT_TRUE(acc);
    // With no buffer the call just returns the number of entries.
    EXPECT_EQ(CopyAcceleratorTableW(acc, nullptr, 0), 3);
    SetFocus(m_wnd);
    // Ctrl is held around the first O and released before the second, so the same key is tried
    // with and without the modifier.
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress('O');
    TestInputKey(VK_CONTROL, FALSE);
    TestInputKeyPress('O'); // without Ctrl: nothing
    TestInputKeyPress(VK_F1);
    TestInputText(u"x");
    MSG msg;
    // Peeking ends the loop when the queue is empty, where GetMessage would wait. A message the
    // table has translated is not dispatched as well, or the key would reach the window in
    // addition to its command.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!TranslateAcceleratorW(m_wnd, acc, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    // The commands are sent during translation, so they are here without another pump. The second
    // O left no entry.
    EXPECT_EQ(g_events, (std::vector<std::string>{"COMMAND 1001/1", "COMMAND 1003/1", "COMMAND 1004/1"}));
    EXPECT_TRUE(DestroyAcceleratorTable(acc));
    EXPECT_EQ(LoadAcceleratorsW(m_mod, u"Nope"), nullptr);
    TestInputResetForTesting();
}

TEST_F(MenuTest, BitmapsAndIconsLoadFromModules)
{
    HBITMAP bm = LoadBitmapW(m_mod, MAKEINTRESOURCEW(300));
    ASSERT_TRUE(bm);
    BITMAP info{};
    GetObjectW(bm, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 3);
    HDC dc = CreateCompatibleDC(nullptr);
    // Pixels can be read only while the bitmap is selected into a device context, and it has to be
    // selected out again before it is deleted.
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 128, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    EXPECT_EQ(LoadBitmapW(m_mod, MAKEINTRESOURCEW(301)), nullptr);
    HICON a = LoadIconW(m_mod, MAKEINTRESOURCEW(400));
    EXPECT_TRUE(a);
    // LoadIconW hands out a shared icon, so a second load gives the same handle and the test
    // destroys neither.
    EXPECT_EQ(LoadIconW(m_mod, MAKEINTRESOURCEW(400)), a);
    EXPECT_EQ(LoadIconW(m_mod, MAKEINTRESOURCEW(401)), nullptr);
    EXPECT_TRUE(LoadIconW(nullptr, IDI_APPLICATION));
    // A size of 0 by 0 without LR_DEFAULTSIZE means the resource's own size.
    EXPECT_TRUE(LoadImageW(m_mod, MAKEINTRESOURCEW(300), IMAGE_BITMAP, 0, 0, 0));
}

// ---- an open menu, run headless on the queued input ----

// A row's rectangle in the menu window's client area.
RECT rowIn(HWND menuWnd, HWND owner, HMENU menu, UINT row)
{
    RECT w{}, r{};
    GetWindowRect(menuWnd, &w);
    // The rectangle comes in screen coordinates. Subtracting the window's corner makes client
    // coordinates as long as the client area starts at that corner.
    EXPECT_TRUE(GetMenuItemRect(owner, menu, row, &r)) << "row " << row;
    OffsetRect(&r, -w.left, -w.top);
    return r;
}

COLORREF pixelOf(HWND wnd, int x, int y)
{
    HDC dc = GetDC(wnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(wnd, dc);
    return c;
}

// Counts exact matches, with the right and bottom edges left out as in any RECT; a 12 by 12 bitmap
// painted unscaled and uncovered gives 144.
int countColour(HWND wnd, const RECT& r, COLORREF colour)
{
    HDC dc = GetDC(wnd);
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += GetPixel(dc, x, y) == colour;
    ReleaseDC(wnd, dc);
    return n;
}

HBITMAP solidBitmap(int cx, int cy, COLORREF colour)
{
    HDC screen = GetDC(nullptr);
    // Made compatible with the screen, since a new memory context holds a one-bit bitmap and would
    // yield a monochrome one.
    HBITMAP b = CreateCompatibleBitmap(screen, cx, cy);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, b);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT all{0, 0, cx, cy};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // Selected out before returning, because a bitmap can be in one device context at a time and
    // the menu must be able to paint it. The caller owns the result and deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return b;
}

// Only queues the press and release; an open menu acts on them after the calling step has
// returned.
void clickAt(HWND wnd, int x, int y)
{
    TestInputMouseAt(wnd, WM_LBUTTONDOWN, x, y);
    TestInputMouseAt(wnd, WM_LBUTTONUP, x, y);
}

TEST(MenuPlace, TheMenuOpensWhollyInTheWorkAreaFlippedWhereItHasNoRoom)
{
    // The top is 40, not 0, so a menu held against the screen's edge instead of the area's would
    // be noticed.
    const RECT area{0, 40, 1000, 800};
    struct Case {
        SIZE size;
        POINT at;
        // The x a menu flipped to the left ends at. It equals at.x except for the submenu, whose
        // parent's left side is at 600.
        int x2;
        UINT flags;
        bool submenu;
        RECT want;
        bool scrolls;
    };
    // At x 950 a width of 100 would reach 1050, past 1000, so the menu ends at the point: 850 to
    // 950. Likewise 700 + 200 passes 800, giving 500 to 700. Centred menus and submenus are
    // shifted vertically instead: 690 to 890 becomes 600 to 800. A height of 2000 is cut to the
    // area and scrolls, while a width of 1200 is kept and starts at the left edge.
    const Case cases[] = {
        {{100, 200}, {10, 100}, 10, TPM_LEFTALIGN, false, {10, 100, 110, 300}, false},
        {{100, 200}, {950, 100}, 950, TPM_LEFTALIGN, false, {850, 100, 950, 300}, false},  // left of the point
        {{100, 200}, {10, 700}, 10, TPM_TOPALIGN, false, {10, 500, 110, 700}, false},      // above it
        {{100, 200}, {950, 700}, 950, 0, false, {850, 500, 950, 700}, false},
        {{100, 200}, {50, 100}, 50, TPM_RIGHTALIGN, false, {50, 100, 150, 300}, false},    // right of it
        {{100, 200}, {10, 150}, 10, TPM_BOTTOMALIGN, false, {10, 150, 110, 350}, false},   // below it
        {{100, 200}, {500, 500}, 500, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, false, {400, 300, 500, 500}, false},
        {{100, 200}, {20, 100}, 20, TPM_CENTERALIGN, false, {0, 100, 100, 300}, false},    // shifted in
        {{100, 200}, {10, 790}, 10, TPM_VCENTERALIGN, false, {10, 600, 110, 800}, false},
        {{100, 200}, {950, 700}, 600, 0, true, {500, 600, 600, 800}, false}, // a submenu: left of its parent, up
        {{100, 2000}, {10, 300}, 10, 0, false, {10, 40, 110, 800}, true},    // taller than the area: scrolls
        {{1200, 100}, {300, 100}, 300, 0, false, {0, 100, 1200, 200}, false},
    };
    for (const Case& c : cases) {
        const qvuser::MenuPlace got = qvuser::menuPlace(c.size, c.at, c.x2, c.flags, area, c.submenu);
        EXPECT_EQ(got.rect.left, c.want.left) << "at " << c.at.x << "," << c.at.y << " flags " << c.flags;
        EXPECT_EQ(got.rect.top, c.want.top) << "at " << c.at.x << "," << c.at.y << " flags " << c.flags;
        EXPECT_EQ(got.rect.right, c.want.right) << "at " << c.at.x << "," << c.at.y << " flags " << c.flags;
        EXPECT_EQ(got.rect.bottom, c.want.bottom) << "at " << c.at.x << "," << c.at.y << " flags " << c.flags;
        EXPECT_EQ(got.scrolls, c.scrolls) << "at " << c.at.x << "," << c.at.y;
    }
}

// Forty rows in a work area of 300 pixels: the menu takes the area's height and scrolls by the
// wheel, the arrows and the keys.
TEST_F(MenuTest, ATallMenuFitsTheWorkAreaAndScrolls)
{
    RECT area{0, 0, 600, 300};
    // The work area is a system-wide setting; the call with a null rectangle at the end of the
    // test puts it back.
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0));
    HMENU m = CreatePopupMenu();
    for (UINT i = 1; i <= 40; ++i)
        AppendMenuW(m, MF_STRING, i, (u"Item " + std::u16string(1, char16_t(u'0' + i % 10))).c_str());
    TestPopupMenuTrackForTesting(TRUE);
    // Steps share these by reference. That holds because TrackPopupMenu returns only after the
    // menu has closed, while this frame is still alive.
    RECT first{}, last{};
    int rowHeight = 0;
    // What a step queues is handled before the menu waits again, so each step checks the effect of
    // the one before it and then queues input for the next.
    g_idleSteps.push_back([&](HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.bottom, 300) << "as tall as the work area";
        first = rowIn(w, m_wnd, m, 0);
        last = rowIn(w, m_wnd, m, 39);
        rowHeight = first.bottom - first.top;
        EXPECT_GT(first.top, 3) << "below the up arrow";
        EXPECT_GT(last.bottom, 300) << "the last row is out of view";
        // A negative turn scrolls towards the end, so the rows move up and their tops become
        // smaller. This call takes screen coordinates, unlike TestInputMouseAt.
        TestInputMouse(WM_MOUSEWHEEL, POINT{r.left + 20, r.top + 100}, -WHEEL_DELTA);
    });
    g_idleSteps.push_back([&](HWND w) {
        EXPECT_EQ(rowIn(w, m_wnd, m, 0).top, first.top - 3 * rowHeight) << "a notch of the wheel, three rows";
        TestInputKeyPress(VK_END);
    });
    g_idleSteps.push_back([&](HWND w) {
        RECT r;
        GetClientRect(w, &r);
        const RECT now = rowIn(w, m_wnd, m, 39);
        EXPECT_LE(now.bottom, r.bottom - 3) << "the chosen row is brought into view";
        // The two bounds keep the last row's bottom in a band of one row and 16 pixels ending 3
        // above the window's bottom, so scrolling further than needed fails.
        EXPECT_GT(now.bottom, r.bottom - 3 - rowHeight - 16) << "the fewest rows are scrolled";
        last = now;
        clickAt(w, r.right / 2, 5); // on the up arrow
    });
    g_idleSteps.push_back([&](HWND w) {
        EXPECT_EQ(rowIn(w, m_wnd, m, 39).top, last.top + rowHeight) << "the up arrow scrolls a row";
        RECT r;
        GetClientRect(w, &r);
        TestInputMouseAt(w, WM_MOUSEMOVE, r.right / 2, 6); // resting on the up arrow
    });
    g_idleSteps.push_back([&](HWND w) {
        // Measured afresh, since the pointer's arrival on the arrow may already have scrolled;
        // only the effect of the clock's 100 is compared next.
        last = rowIn(w, m_wnd, m, 39);
        UserTestClockAdvanceForTesting(100);
    });
    g_idleSteps.push_back([&](HWND w) {
        EXPECT_EQ(rowIn(w, m_wnd, m, 39).top, last.top + rowHeight) << "the arrow under the pointer scrolls on";
        RECT r;
        GetClientRect(w, &r);
        TestInputMouseAt(w, WM_MOUSEMOVE, r.right + 50, 6); // away from the menu: the scrolling stops
    });
    g_idleSteps.push_back([&](HWND w) {
        last = rowIn(w, m_wnd, m, 39);
        // Five times the span that scrolled one row before, so scrolling that had not stopped
        // would show.
        UserTestClockAdvanceForTesting(500);
        RECT r;
        GetClientRect(w, &r);
        TestInputMouseAt(w, WM_MOUSEMOVE, r.right + 60, 6); // something to take after the clock's move
    });
    g_idleSteps.push_back([&](HWND w) {
        EXPECT_EQ(rowIn(w, m_wnd, m, 39).top, last.top);
        // End goes to the last item, 40, and Up to the one before it, whose id 39 is what
        // TrackPopupMenu must return.
        TestInputKeyPress(VK_END);
        TestInputKeyPress(VK_UP); // row 39
        TestInputKeyPress(VK_RETURN);
    });
    // Switched on before the menu opens, as the steps advance this clock by hand, and off again
    // afterwards because it is not part of the fixture's cleanup.
    UserTestClockEnableForTesting(TRUE);
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 100, 0, m_wnd, nullptr), 39);
    UserTestClockEnableForTesting(FALSE);
    // A menu that closed early would skip the remaining steps and their checks without a failure,
    // so the queue must be used up.
    EXPECT_TRUE(g_idleSteps.empty()) << g_idleSteps.size() << " steps left";
    SystemParametersInfoW(SPI_SETWORKAREA, 0, nullptr, 0);
    DestroyMenu(m);
}

// Owner-drawn items: measured before the menu shows, drawn whole, then drawn again as the choice
// comes to them; a letter that is no item's mnemonic asks the owner.
TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner)
{
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 20, u"&Plain");
    // For an owner-drawn item the text argument is the item's data: 0x1234 comes back as 4660 in
    // the recorded lines.
    AppendMenuW(m, MF_OWNERDRAW, 21, reinterpret_cast<LPCWSTR>(uintptr_t(0x1234)));
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE;
    mii.fType = MFT_OWNERDRAW;
    mii.fState = MF_GRAYED | MF_CHECKED;
    mii.wID = 22;
    mii.dwItemData = 99;
    InsertMenuItemW(m, 2, TRUE, &mii);
    MENUITEMINFOW cb{};
    cb.cbSize = sizeof cb;
    cb.fMask = MIIM_ID | MIIM_STRING | MIIM_BITMAP | MIIM_DATA;
    cb.wID = 23;
    cb.dwItemData = 7;
    cb.dwTypeData = const_cast<LPWSTR>(u"Called");
    // The item keeps its text and the owner supplies only the picture beside it, so this ordinary
    // string item is measured and drawn through the owner too.
    cb.hbmpItem = HBMMENU_CALLBACK;
    InsertMenuItemW(m, 3, TRUE, &cb);
    TestPopupMenuTrackForTesting(TRUE);
    g_ownerSize = SIZE{120, 30};
    g_idleSteps.push_back([&](HWND w) {
        RECT client;
        GetClientRect(w, &client);
        EXPECT_GE(client.right, 120);
        const RECT r = rowIn(w, m_wnd, m, 1);
        EXPECT_EQ(r.bottom - r.top, 30) << "the owner's height";
        EXPECT_EQ(pixelOf(w, (r.left + r.right) / 2, (r.top + r.bottom) / 2), kOwnerInk) << "drawn by the owner";
        EXPECT_GT(countColour(w, rowIn(w, m_wnd, m, 3), kOwnerInk), 0) << "the called-back picture";
        g_events.push_back("--");
        // The first Down goes to Plain, which the menu draws itself, the second to item 21, so the
        // owner is asked for one redraw.
        TestInputKeyPress(VK_DOWN);
        TestInputKeyPress(VK_DOWN);
    });
    g_idleSteps.push_back([&](HWND w) {
        const RECT r = rowIn(w, m_wnd, m, 1);
        EXPECT_EQ(pixelOf(w, (r.left + r.right) / 2, (r.top + r.bottom) / 2), kOwnerHotInk) << "drawn chosen";
        g_events.push_back("--");
        // No item has Q as its mnemonic, so the owner is asked and answers with position 1, which
        // is item 21.
        TestInputKeyPress('Q');
    });
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, m_wnd, nullptr), 21) << "the owner's letter chose it";
    // The whole order is fixed: measuring before any drawing, the item with the called-back
    // picture measured first, and one selected redraw between the marks. A needless repaint would
    // fail here.
    const std::vector<std::string> want{"ENTERMENULOOP", "INITMENUPOPUP", "MEASURE 1 23 7", "MEASURE 1 21 4660",
                                        "MEASURE 1 22 99", "DRAW 1 21 entire 0 4660 30",
                                        "DRAW 1 22 entire grayed|checked 99 30", "DRAW 1 23 entire 0 7 30", "--",
                                        "DRAW 1 21 select selected 4660 30", "--", "MENUCHAR q", "EXITMENULOOP"};
    EXPECT_EQ(g_events, want);
    DestroyMenu(m);
}

// Pictures: beside the text (a bitmap, a window button's glyph), as the item itself, and as the
// item's own check marks.
TEST_F(MenuTest, BitmapItemsAndCheckMarksArePainted)
{
    HBITMAP blue = solidBitmap(12, 12, RGB(0, 0, 255)), wide = solidBitmap(40, 22, RGB(255, 0, 255)),
            green = solidBitmap(12, 12, RGB(0, 200, 0)), yellow = solidBitmap(12, 12, RGB(255, 255, 0));
    HMENU m = CreatePopupMenu();
    // The id is also the insert position, so calls must come in rising order with no gap. The mask
    // decides which members count; the null handles passed for the others are ignored.
    const auto add = [&](UINT mask, UINT id, LPCWSTR text, HBITMAP item, HBITMAP checked, HBITMAP unchecked, UINT state) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof mii;
        mii.fMask = mask | MIIM_ID | MIIM_STATE;
        mii.wID = id;
        mii.fState = state;
        mii.dwTypeData = const_cast<LPWSTR>(text);
        mii.hbmpItem = item;
        mii.hbmpChecked = checked;
        mii.hbmpUnchecked = unchecked;
        EXPECT_TRUE(InsertMenuItemW(m, id, TRUE, &mii));
    };
    add(MIIM_STRING | MIIM_BITMAP, 0, u"Blue", blue, nullptr, nullptr, 0);
    // With MF_BITMAP the text argument carries the bitmap's handle, and the picture stands in
    // place of a text.
    AppendMenuW(m, MF_BITMAP, 1, reinterpret_cast<LPCWSTR>(wide));
    add(MIIM_STRING | MIIM_CHECKMARKS, 2, u"Marked", nullptr, green, yellow, MF_CHECKED);
    add(MIIM_STRING | MIIM_CHECKMARKS, 3, u"Unmarked", nullptr, green, yellow, 0);
    add(MIIM_STRING | MIIM_BITMAP, 4, u"Close", HBMMENU_POPUP_CLOSE, nullptr, nullptr, 0);
    MENUITEMINFOW got{};
    got.cbSize = sizeof got;
    got.fMask = MIIM_CHECKMARKS | MIIM_BITMAP;
    ASSERT_TRUE(GetMenuItemInfoW(m, 2, TRUE, &got));
    EXPECT_EQ(got.hbmpChecked, green);
    EXPECT_EQ(got.hbmpUnchecked, yellow);
    TestPopupMenuTrackForTesting(TRUE);
    g_idleSteps.push_back([&](HWND w) {
        const RECT r0 = rowIn(w, m_wnd, m, 0), r1 = rowIn(w, m_wnd, m, 1), r2 = rowIn(w, m_wnd, m, 2),
                   r3 = rowIn(w, m_wnd, m, 3), r4 = rowIn(w, m_wnd, m, 4);
        // An exact count, 12 times 12, fails if the picture is scaled, clipped or partly painted
        // over.
        EXPECT_EQ(countColour(w, r0, RGB(0, 0, 255)), 144) << "the bitmap beside the text";
        EXPECT_GE(r1.bottom - r1.top, 22);
        EXPECT_EQ(countColour(w, r1, RGB(255, 0, 255)), 40 * 22) << "the bitmap that is the item";
        EXPECT_EQ(countColour(w, r2, RGB(0, 200, 0)), 144) << "its checked mark";
        // Only the mark that fits the item's state may be painted, so the yellow one must be
        // absent here and present on the unchecked row.
        EXPECT_EQ(countColour(w, r2, RGB(255, 255, 0)), 0);
        EXPECT_EQ(countColour(w, r3, RGB(255, 255, 0)), 144) << "its unchecked mark";
        // The glyph stands in the pictures' column, left of the text, which starts where Blue's does.
        const RECT glyph{r4.left + 16, r4.top, r4.left + 40, r4.bottom};
        EXPECT_GT(countColour(w, glyph, GetSysColor(COLOR_MENUTEXT)), 10) << "the close glyph";
        // Two Downs reach the second row. Its id is 1, which can be told from the 0 of a dismissed
        // menu; the first row's id could not.
        TestInputKeyPress(VK_DOWN);
        TestInputKeyPress(VK_DOWN);
        TestInputKeyPress(VK_RETURN);
    });
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, m_wnd, nullptr), 1);
    DestroyMenu(m);
    // A menu does not own the bitmaps given to it, so they are deleted here, once the menu that
    // used them is gone.
    for (HBITMAP b : {blue, wide, green, yellow})
        DeleteObject(b);
}

// A window's menu bar by the keyboard: Alt or F10 alone selects it, Alt+letter drops that menu,
// Left and Right move along the bar (also from a dropped menu), Down or Enter drops the menu,
// Escape goes back to the bar and leaves it. The bar: File (Open, Exit grayed) and Help (About).
TEST_F(MenuTest, TheMenuBarTakesTheKeyboard)
{
    // Lies above the 16 bits kept for the key, so both fit in one number and k & 0xFFFF gives the
    // key back.
    constexpr UINT kAlt = 0x10000; // the key pressed with Alt held
    struct Case {
        const char* name;
        std::vector<std::vector<UINT>> keys; // given first, then each time the menu waits
        int command;                         // 0: none
        std::vector<std::string> events;     // empty: not checked
    };
    // In the first case Alt selects File by position (SELECT 0), Down drops it and chooses Open
    // (SELECT 1001), and Enter closes the level before the loop ends, with the command last. With
    // two menus on the bar, Right twice goes from 0 to 1 and round to 0, so File's Open runs.
    const Case cases[] = {
        {"Alt, Down, Enter", {{VK_MENU, VK_DOWN, VK_RETURN}}, 1001,
         {"ENTERMENULOOP bar", "INITMENU bar", "SELECT 0", "INITMENUPOPUP 0", "SELECT 1001", "UNINIT", "SELECT none",
          "EXITMENULOOP", "COMMAND 1001/0"}},
        {"Alt, Down, Escape, Escape",
         {{VK_MENU, VK_DOWN, VK_ESCAPE, VK_ESCAPE}},
         0,
         {"ENTERMENULOOP bar", "INITMENU bar", "SELECT 0", "INITMENUPOPUP 0", "SELECT 1001", "UNINIT", "SELECT 0",
          "SELECT none", "EXITMENULOOP"}},
        {"F10, Right, Down, Enter", {{VK_F10, VK_RIGHT, VK_DOWN, VK_RETURN}}, 1003, {}},
        {"Alt+H, then Enter", {{kAlt | 'H'}, {VK_RETURN}}, 1003,
         {"ENTERMENULOOP bar", "INITMENU bar", "SELECT 1", "INITMENUPOPUP 1", "SELECT 1003", "UNINIT", "SELECT none",
          "EXITMENULOOP", "COMMAND 1003/0"}},
        {"Alt, H, Enter", {{VK_MENU, 'H', VK_RETURN}}, 1003, {}},
        {"Right from a dropped menu drops the next",
         {{VK_MENU, VK_DOWN, VK_RIGHT, VK_RETURN}},
         1003,
         {"ENTERMENULOOP bar", "INITMENU bar", "SELECT 0", "INITMENUPOPUP 0", "SELECT 1001", "UNINIT", "SELECT 1",
          "INITMENUPOPUP 1", "SELECT 1003", "UNINIT", "SELECT none", "EXITMENULOOP", "COMMAND 1003/0"}},
        {"Left goes back", {{VK_MENU, VK_DOWN, VK_RIGHT, VK_LEFT, VK_RETURN}}, 1001, {}},
        {"round the bar's end", {{VK_MENU, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}}, 1001, {}},
        {"Alt again leaves", {{VK_MENU, VK_MENU, VK_DOWN, VK_RETURN}}, 0, {}},
        {"Alt with another key is no menu key", {{kAlt | 'Q', VK_DOWN, VK_RETURN}}, 0, {}},
    };
    HMENU bar = LoadMenuW(m_mod, MAKEINTRESOURCEW(100));
    ASSERT_TRUE(SetMenu(m_wnd, bar));
    TestPopupMenuTrackForTesting(TRUE);
    g_recordAll = true;
    const auto press = [](const std::vector<UINT>& keys) {
        for (UINT k : keys) {
            if (k & kAlt) {
                // The letter falls between Alt's press and release, so the release does not count
                // as Alt alone, which would select the bar.
                TestInputKey(VK_MENU, TRUE);
                TestInputKeyPress(k & 0xFFFF);
                TestInputKey(VK_MENU, FALSE);
            } else {
                TestInputKeyPress(k);
            }
        }
    };
    for (const Case& c : cases) {
        // All cases share one window and one list, so each starts with both queues empty.
        g_events.clear();
        g_idleSteps.clear();
        // The first group is left out because no menu is open yet to wait for it. The index is
        // captured by value, since the loop changes it before the step runs.
        for (size_t i = 1; i < c.keys.size(); ++i)
            g_idleSteps.push_back([&, i](HWND) { press(c.keys[i]); });
        press(c.keys[0]);
        // The menu runs inside this call, which also delivers the posted command, so the events
        // are complete when it returns.
        TestPumpMessages();
        std::string command = "none";
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix. If there were several commands, the last would be compared.
        for (const std::string& e : g_events)
            if (e.rfind("COMMAND ", 0) == 0)
                command = e;
        EXPECT_EQ(command, c.command ? "COMMAND " + std::to_string(c.command) + "/0" : std::string("none")) << c.name;
        if (!c.events.empty()) {
            EXPECT_EQ(g_events, c.events) << c.name;
        }
        EXPECT_TRUE(g_idleSteps.empty()) << c.name;
    }
    // Detached before it is destroyed, so the window is not left holding a dead handle when
    // TearDown destroys it.
    SetMenu(m_wnd, nullptr);
    DestroyMenu(bar);
}

} // namespace
