#include "platform/user/Menu.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

LRESULT CALLBACK MenuOwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_INITMENUPOPUP: g_events.push_back("INITMENUPOPUP"); break;
    case WM_ENTERMENULOOP: g_events.push_back("ENTERMENULOOP"); break;
    case WM_EXITMENULOOP: g_events.push_back("EXITMENULOOP"); break;
    case WM_COMMAND: g_events.push_back("COMMAND " + std::to_string(LOWORD(wp)) + "/" + std::to_string(HIWORD(wp))); break;
    }
    return DefWindowProcW(h, m, wp, lp);
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_mod = LoadLibraryW(u"qvuserresmod");
        ASSERT_TRUE(m_mod);
        WNDCLASSW wc{};
        wc.lpfnWndProc = MenuOwnerProc;
        wc.lpszClassName = u"QvMenuOwner";
        RegisterClassW(&wc);
        m_wnd = CreateWindowW(u"QvMenuOwner", u"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr,
                              nullptr, nullptr);
        ASSERT_TRUE(m_wnd);
        g_events.clear();
    }
    void TearDown() override
    {
        DestroyWindow(m_wnd);
        TestPumpMessages();
        FreeLibrary(m_mod);
        HeadlessLogTakeForTesting();
    }
    HMODULE m_mod = nullptr;
    HWND m_wnd = nullptr;
};

std::string dump(HMENU m, int depth = 0)
{
    std::string out;
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
        WCHAR text[64];
        GetMenuStringW(m, (UINT)i, text, 64, MF_BYPOSITION);
        UINT st = GetMenuState(m, (UINT)i, MF_BYPOSITION);
        out += std::string((size_t)depth * 2, ' ');
        out += (st & MF_SEPARATOR) ? std::string("----") : std::string(text, text + std::char_traits<char16_t>::length(text));
        if (!(st & MF_POPUP) && !(st & MF_SEPARATOR))
            out += " =" + std::to_string(GetMenuItemID(m, i));
        if (st & MF_GRAYED)
            out += " grayed";
        if (st & MF_CHECKED)
            out += " checked";
        out += "\n";
        if (HMENU sub = GetSubMenu(m, i))
            out += dump(sub, depth + 1);
    }
    return out;
}

TEST_F(MenuTest, LoadsMenuTemplatesFromModules)
{
    HMENU m = LoadMenuW(m_mod, MAKEINTRESOURCEW(100));
    ASSERT_TRUE(m);
    EXPECT_EQ(dump(m), "&File\n  &Open...\tCtrl+O =1001\n  ----\n  E&xit =1002 grayed\n&Help\n  &About =1003 checked\n");
    EXPECT_EQ(LoadMenuW(m_mod, MAKEINTRESOURCEW(101)), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(IsMenu(m));
}

TEST_F(MenuTest, TheProgramsOwnResourcesNeedNoModule)
{
    WCHAR buf[32];
    EXPECT_EQ(LoadStringW(nullptr, 5, buf, 32), 16);
    EXPECT_EQ(std::u16string(buf), u"From the program");
    EXPECT_EQ(LoadStringW(GetModuleHandleW(nullptr), 5, buf, 32), 16);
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
    InsertMenuW(pop, 11, MF_BYCOMMAND | MF_STRING, 12, u"Before copy");
    AppendMenuW(bar, MF_POPUP, (UINT_PTR)pop, u"&Edit");
    EXPECT_EQ(EnableMenuItem(bar, 10, MF_GRAYED), MF_ENABLED); // found in the submenu
    EXPECT_EQ(EnableMenuItem(bar, 10, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(CheckMenuItem(pop, 11, MF_CHECKED), (DWORD)MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(pop, 99, MF_CHECKED), (DWORD)-1);
    MENUITEMINFOW mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_ID | MIIM_STATE | MIIM_STRING;
    WCHAR buf[32];
    mii.dwTypeData = buf;
    mii.cch = 32;
    ASSERT_TRUE(GetMenuItemInfoW(pop, 1, TRUE, &mii));
    EXPECT_EQ(mii.wID, 12u);
    EXPECT_EQ(std::u16string(buf), u"Before copy");
    MENUITEMINFOW add{};
    add.cbSize = sizeof add;
    add.fMask = MIIM_ID | MIIM_STRING;
    add.wID = 13;
    add.dwTypeData = const_cast<LPWSTR>(u"Paste");
    EXPECT_TRUE(InsertMenuItemW(pop, 3, TRUE, &add));
    EXPECT_EQ(dump(bar), "&Edit\n  Cut =10\n  Before copy =12\n  Copy =11 checked\n  Paste =13\n");
    EXPECT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(pop));
    DestroyMenu(bar);
}

TEST_F(MenuTest, TrackPopupMenuTakesTheScriptedChoice)
{
    HMENU m = LoadMenuW(m_mod, MAKEINTRESOURCEW(100));
    HMENU file = GetSubMenu(m, 0);
    TestPopupMenuChoose(1001);
    EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN, 10, 10, 0, m_wnd, nullptr));
    TestPopupMenuChoose(1001);
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, m_wnd, nullptr), 1001);
    TestPopupMenuChoose(1002); // grayed: dismissed
    EXPECT_FALSE(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, m_wnd, nullptr));
    EXPECT_FALSE(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, m_wnd, nullptr));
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
    const std::vector<qvuser::MenuKeyRow> rows{
        {false, true, false, u'O'}, {false, true, false, u'S'}, {false, false, false, u'P'}, {true, true, false, 0},
        {false, true, true, u'M'},  {false, true, false, u'X'}, {false, true, false, u'S'}};
    struct Case {
        int hot;
        UINT vk;
        bool submenu;
        int wantHot;
        MenuKeyAct wantAct;
    };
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
        EXPECT_EQ(int(step.act), int(c.wantAct)) << "key " << c.vk << " from " << c.hot;
    }
    EXPECT_EQ(qvuser::menuKey({}, -1, VK_DOWN, false).hot, -1) << "an empty menu";
    EXPECT_EQ(qvuser::menuKey({{true, true, false, 0}}, -1, VK_DOWN, false).hot, -1) << "only a separator";
}

// Headless, a menu without a scripted choice is dismissed at once, telling its owner as a shown one does.
TEST_F(MenuTest, HeadlessMenuWithoutAChoiceIsDismissed)
{
    HMENU m = CreatePopupMenu();
    AppendMenuW(m, MF_STRING, 7, u"&Go");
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
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    SetMenu(m_wnd, nullptr);
    DestroyMenu(m);
}

TEST_F(MenuTest, AcceleratorsTranslateKeysIntoCommands)
{
    HACCEL acc = LoadAcceleratorsW(m_mod, u"MainAccel");
    ASSERT_TRUE(acc);
    EXPECT_EQ(CopyAcceleratorTableW(acc, nullptr, 0), 3);
    SetFocus(m_wnd);
    TestInputKey(VK_CONTROL, TRUE);
    TestInputKeyPress('O');
    TestInputKey(VK_CONTROL, FALSE);
    TestInputKeyPress('O'); // without Ctrl: nothing
    TestInputKeyPress(VK_F1);
    TestInputText(u"x");
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!TranslateAcceleratorW(m_wnd, acc, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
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
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 128, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
    EXPECT_EQ(LoadBitmapW(m_mod, MAKEINTRESOURCEW(301)), nullptr);
    HICON a = LoadIconW(m_mod, MAKEINTRESOURCEW(400));
    EXPECT_TRUE(a);
    EXPECT_EQ(LoadIconW(m_mod, MAKEINTRESOURCEW(400)), a);
    EXPECT_EQ(LoadIconW(m_mod, MAKEINTRESOURCEW(401)), nullptr);
    EXPECT_TRUE(LoadIconW(nullptr, IDI_APPLICATION));
    EXPECT_TRUE(LoadImageW(m_mod, MAKEINTRESOURCEW(300), IMAGE_BITMAP, 0, 0, 0));
}

} // namespace
