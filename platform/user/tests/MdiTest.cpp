/*
 * Exercises an MDI frame, its client window and the children by sending messages and comparing the
 * outcome: the order of activation, window positions, the entries of the window menu and, last, a
 * painted pixel. Each test gets a new frame and client from the fixture and creates children
 * through WM_MDICREATE. ChildProc writes every WM_MDIACTIVATE a child receives to g_log, which
 * tests clear when earlier activations would get in the way. FrameProc reaches the client through
 * g_client.
 */
#include "platform/user/Mdi.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::vector<std::string> g_log;

// Each UTF-16 unit is narrowed to one char, so titles must be ASCII to read correctly. The buffer
// holds 31 units and a terminator.
std::string nameOf(HWND h)
{
    if (h == nullptr)
        return "-";
    WCHAR text[32];
    int n = GetWindowTextW(h, text, 32);
    return std::string(text, text + n);
}

LRESULT CALLBACK ChildProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    // The line reads receiver:deactivated>activated, so "A:A>B" is A being told that it gives way
    // to B.
    if (m == WM_MDIACTIVATE)
        g_log.push_back(nameOf(h) + ":" + nameOf(reinterpret_cast<HWND>(wp)) + ">" + nameOf(reinterpret_cast<HWND>(lp)));
    if (m == WM_CREATE) {
        // The child sees the MDICREATESTRUCT with the caller's value.
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        auto* mcs = static_cast<MDICREATESTRUCTW*>(cs->lpCreateParams);
        EXPECT_EQ(mcs->lParam, 77);
    }
    return DefMDIChildProcW(h, m, wp, lp);
}

// The frame exists before its client, so this is null while the frame is being created and is set
// once the client exists.
HWND g_client = nullptr;
LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefFrameProcW(h, g_client, m, wp, lp); }

class MdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Window classes last for the whole process while SetUp runs for each test, so the static
        // initializer registers them once.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ChildProc;
            wc.lpszClassName = u"QvMdiTestChild";
            RegisterClassW(&wc);
            wc.lpfnWndProc = &FrameProc;
            wc.lpszClassName = u"QvMdiTestFrame";
            RegisterClassW(&wc);
            return true;
        }();
        (void)registered;
        windowMenu = CreatePopupMenu();
        AppendMenuW(windowMenu, MF_STRING, 100, u"&Cascade");
        frame = CreateWindowExW(0, u"QvMdiTestFrame", u"Frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
        // The first child's ID is 0xFF00 and the next gets 0xFF01. The same numbers serve as the
        // command IDs of the window menu's entries.
        CLIENTCREATESTRUCT ccs{windowMenu, 0xFF00};
        RECT rc;
        GetClientRect(frame, &rc);
        client = CreateWindowExW(0, u"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, rc.right, rc.bottom, frame,
                                 reinterpret_cast<HMENU>(UINT_PTR(0xE900)), nullptr, &ccs);
        g_client = client;
        g_log.clear();
    }
    void TearDown() override
    {
        // Takes the client and its children along. g_client is reset afterwards because FrameProc
        // still uses it during the destruction. The menu was never attached to the frame, so it is
        // destroyed separately.
        DestroyWindow(frame);
        DestroyMenu(windowMenu);
        g_client = nullptr;
    }
    // Passing style 0 makes a hidden child, which is not activated. SendMessageW returns after the
    // child is created, so the structure can live on the stack.
    HWND child(const char16_t* title, DWORD style = WS_VISIBLE)
    {
        MDICREATESTRUCTW mcs{u"QvMdiTestChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, style, 77};
        return reinterpret_cast<HWND>(SendMessageW(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    }
    HWND active(BOOL* maximized = nullptr)
    {
        return reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(maximized)));
    }
    HWND frame = nullptr;
    HWND client = nullptr;
    HMENU windowMenu = nullptr;
};

} // namespace

TEST_F(MdiTest, ClientIsASystemClassAndChildrenGetMdiStyles)
{
    ASSERT_NE(client, nullptr);
    HWND a = child(u"A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetParent(a), client);
    EXPECT_TRUE(GetWindowLongW(a, GWL_EXSTYLE) & WS_EX_MDICHILD);
    EXPECT_EQ(GetWindowLongW(a, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(GetDlgCtrlID(a), 0xFF00);
    HWND hidden = child(u"H", 0);
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(active(), a) << "a hidden child is not activated";
}

TEST_F(MdiTest, ActivationNotifiesBothChildrenDeactivatedFirst)
{
    HWND a = child(u"A");
    HWND b = child(u"B");
    EXPECT_EQ(active(), b);
    // A is the first child, so it gets one message with nothing deactivated. Creating B then tells
    // A first and B second.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:->A", "A:A>B", "B:A>B"}));
    g_log.clear();
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:B>A", "A:B>A"}));
    // GW_CHILD returns the child at the top of the z-order.
    EXPECT_EQ(GetWindow(client, GW_CHILD), a) << "the active child comes to the top";
    g_log.clear();
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_TRUE(g_log.empty()) << "activating the active child changes nothing";
}

TEST_F(MdiTest, NextCyclesThroughTheChildrenAndPreviousGoesBack)
{
    HWND a = child(u"A");
    HWND b = child(u"B");
    HWND c = child(u"C");
    std::vector<HWND> seen;
    for (int i = 0; i < 4; ++i) {
        SendMessageW(client, WM_MDINEXT, 0, 0);
        seen.push_back(active());
    }
    // From C, the child left behind must go to the bottom: C,B,A becomes B,A,C, then A,C,B, then
    // C,B,A. If it stayed just beneath the new one, the steps would swap between B and C and never
    // reach A.
    EXPECT_EQ(seen, (std::vector<HWND>{b, a, c, b}));
    // A nonzero lParam goes backwards, from B to C, undoing the last step.
    SendMessageW(client, WM_MDINEXT, 0, 1);
    EXPECT_EQ(active(), c);
}

TEST_F(MdiTest, DestroyingTheActiveChildActivatesTheNextAndTheLastDeactivatesToNone)
{
    HWND a = child(u"A");
    HWND b = child(u"B");
    g_log.clear();
    SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(b), 0);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(active(), a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:B>A", "A:B>A"}));
    EXPECT_EQ(GetDlgCtrlID(a), 0xFF00);
    g_log.clear();
    SendMessageW(a, WM_CLOSE, 0, 0); // DefMDIChildProc destroys through the client
    EXPECT_FALSE(IsWindow(a));
    EXPECT_EQ(active(), nullptr);
    // With no child left to activate, there is one message and its activated side is null.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:A>-"}));
}

TEST_F(MdiTest, MaximizedStateCarriesOverToTheNewlyActiveChild)
{
    HWND a = child(u"A");
    HWND b = child(u"B");
    SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(b), 0);
    BOOL maximized = FALSE;
    EXPECT_EQ(active(&maximized), b);
    EXPECT_TRUE(maximized);
    // Its client fills the MDI client's; its caption and borders lie outside, hidden.
    RECT rc, cr, own;
    GetClientRect(client, &cr);
    GetWindowRect(b, &rc);
    GetClientRect(b, &own);
    EXPECT_EQ(own.right, cr.right);
    EXPECT_EQ(own.bottom, cr.bottom);
    POINT origin{0, 0};
    ClientToScreen(b, &origin);
    ScreenToClient(client, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    // The window is wider than the client by one frame on the left and one on the right, which is
    // what pushes the borders out of view.
    EXPECT_EQ(rc.right - rc.left, cr.right + 2 * GetSystemMetrics(SM_CXFRAME));
    // So it stays when the MDI client changes size.
    MoveWindow(client, 0, 0, 500, 400, TRUE);
    GetClientRect(client, &cr);
    GetClientRect(b, &own);
    EXPECT_EQ(own.right, cr.right);
    EXPECT_EQ(own.bottom, cr.bottom);
    // Activating A hands the maximized state over: A becomes maximized and B returns to its normal
    // size.
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_TRUE(IsZoomed(a));
    EXPECT_FALSE(IsZoomed(b));
    SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(a), 0);
    EXPECT_FALSE(IsZoomed(a));
}

TEST_F(MdiTest, TileAndCascadeArrangeTheVisibleChildren)
{
    HWND a = child(u"A");
    HWND b = child(u"B");
    RECT cr;
    GetClientRect(client, &cr);
    // Gives left, top, width and height, with the position converted from screen to client
    // coordinates so that it compares with the client's size.
    auto rectOf = [&](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        POINT p{r.left, r.top};
        ScreenToClient(client, &p);
        return std::vector<LONG>{p.x, p.y, r.right - r.left, r.bottom - r.top};
    };
    SendMessageW(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
    // B is on top of the z-order and takes the first tile. The last tile takes the odd pixel: a
    // height of 401 splits into 200 and 201.
    EXPECT_EQ(rectOf(b), (std::vector<LONG>{0, 0, cr.right, cr.bottom / 2}));
    EXPECT_EQ(rectOf(a), (std::vector<LONG>{0, cr.bottom / 2, cr.right, cr.bottom - cr.bottom / 2}));
    SendMessageW(client, WM_MDITILE, MDITILE_VERTICAL, 0);
    EXPECT_EQ(rectOf(b)[2], cr.right / 2);
    EXPECT_EQ(rectOf(a)[0], cr.right / 2);
    EXPECT_EQ(SendMessageW(client, WM_MDICASCADE, 0, 0), 2);
    // Each cascaded child is offset by a caption and a frame, which leaves the caption of the one
    // behind it showing.
    const LONG step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    EXPECT_EQ(rectOf(a)[0], 0);
    EXPECT_EQ(rectOf(b)[0], step) << "the active child ends in front, furthest down";
    EXPECT_EQ(rectOf(a)[2], rectOf(b)[2]);
}

TEST_F(MdiTest, WindowMenuListsTheChildrenAndItsCommandsActivateThem)
{
    HWND a = child(u"A");
    child(u"B");
    ASSERT_EQ(GetMenuItemCount(windowMenu), 4); // Cascade, separator, A, B
    WCHAR text[16];
    GetMenuStringW(windowMenu, 0xFF00, text, 16, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), u"&1 A");
    EXPECT_TRUE(GetMenuState(windowMenu, 0xFF01, MF_BYCOMMAND) & MF_CHECKED);
    SendMessageW(frame, WM_COMMAND, 0xFF00, 0);
    EXPECT_EQ(active(), a);
    EXPECT_TRUE(GetMenuState(windowMenu, 0xFF00, MF_BYCOMMAND) & MF_CHECKED);

    // A new window menu takes the list; the old one loses it.
    HMENU other = CreatePopupMenu();
    HMENU bar = CreateMenu();
    // Returns the frame's previous menu, which is null here as the frame had none.
    EXPECT_EQ(SendMessageW(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(other)), 0);
    EXPECT_EQ(GetMenu(frame), bar);
    // The separator leaves with the list, so Cascade alone remains. The new menu, empty before,
    // gets a separator and two children.
    EXPECT_EQ(GetMenuItemCount(windowMenu), 1);
    EXPECT_EQ(GetMenuItemCount(other), 3);
    // Detaches the bar before it is destroyed; otherwise the frame would still hold it when
    // TearDown destroys the frame.
    SetMenu(frame, nullptr);
    DestroyMenu(bar);
    DestroyMenu(other);
}

TEST_F(MdiTest, FrameSizeMovesTheClientAndFocusGoesToTheActiveChild)
{
    HWND a = child(u"A");
    // The frame itself is not resized: the client takes its size from the message's lParam.
    SendMessageW(frame, WM_SIZE, 0, MAKELPARAM(300, 200));
    RECT cr;
    GetClientRect(client, &cr);
    EXPECT_EQ(cr.right, 300);
    EXPECT_EQ(cr.bottom, 200);
    SendMessageW(frame, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(MdiTest, TheClientPaintsTheWorkspace)
{
    // Must be switched on before the client gets its new surface, as that surface is what the
    // count examines.
    UserMarkUnpaintedForTesting(TRUE);
    // A fresh surface for the client, at its new size.
    MoveWindow(client, 0, 0, 300, 200, TRUE);
    ShowWindow(frame, SW_SHOW);
    EXPECT_EQ(UserCountUnpaintedPixelsForTesting(client), 0);
    UserMarkUnpaintedForTesting(FALSE);
    // The process ID in the name keeps test runs at the same time from overwriting each other's
    // picture.
    const auto path = std::filesystem::temp_directory_path() / ("qvmdi-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(UserSaveWindowPng(client, path.string().c_str()));
    HBITMAP shot = GdiLoadBitmapPng(path.string().c_str());
    // Removed before the check below, so a failed load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_NE(shot, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    EXPECT_EQ(GetPixel(dc, 5, 5) & 0xFFFFFF, GetSysColor(COLOR_APPWORKSPACE));
    // The bitmap has to be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
}
