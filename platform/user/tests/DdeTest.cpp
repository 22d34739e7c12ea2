/*
 * Checks the packing of DDE message parameters, then runs a whole conversation between two windows
 * of one process. The client broadcasts WM_DDE_INITIATE, the server answers with a sent
 * acknowledgement, and a posted WM_DDE_EXECUTE brings back a posted, packed one. The client
 * procedure leaves its results in two globals, which the test reads after each step.
 */
#include "platform/user/Dde.h"

#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Atom.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Dde, PacksPointerSizedHandlesWhole)
{
    // This value needs more than 32 bits, so packing that kept only a 32-bit half would fail the
    // comparison below.
    UINT_PTR big = (UINT_PTR)0x123456789ABCull;
    LPARAM lp = PackDDElParam(WM_DDE_ACK, 0x8000, big);
    UINT_PTR lo = 0, hi = 0;
    EXPECT_TRUE(UnpackDDElParam(WM_DDE_ACK, lp, &lo, &hi));
    EXPECT_EQ(lo, 0x8000u);
    EXPECT_EQ(hi, big);
    EXPECT_TRUE(FreeDDElParam(WM_DDE_ACK, lp));
    EXPECT_FALSE(FreeDDElParam(WM_DDE_ACK, lp)); // already freed
    // An acknowledgement of WM_DDE_INITIATE carries two atoms unpacked.
    LPARAM atoms = MAKELPARAM(0xC001, 0xC002);
    EXPECT_TRUE(UnpackDDElParam(WM_DDE_ACK, atoms, &lo, &hi));
    EXPECT_EQ(lo, 0xC001u);
    EXPECT_EQ(hi, 0xC002u);
    EXPECT_EQ(PackDDElParam(WM_DDE_INITIATE, 0xC001, 0xC002), atoms);
}

LRESULT CALLBACK ServerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_DDE_INITIATE) {
        ATOM app = GlobalFindAtomW(u"QvApp");
        if (LOWORD(lp) == app)
            SendMessageW((HWND)wp, WM_DDE_ACK, (WPARAM)h, MAKELPARAM(app, HIWORD(lp)));
        return 0;
    }
    if (m == WM_DDE_EXECUTE) {
        // Posted rather than sent, so the packed parameter outlives this call and the receiver has
        // to free it.
        PostMessageW((HWND)wp, WM_DDE_ACK, (WPARAM)h, PackDDElParam(WM_DDE_ACK, 0x8000, (UINT_PTR)lp));
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

HWND g_server;
UINT_PTR g_executeAck;

LRESULT CALLBACK ClientProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_DDE_ACK) {
        // The first acknowledgement answers the initiate and carries plain atoms, so nothing is
        // unpacked or freed; a later one is packed.
        if (!g_server) {
            g_server = (HWND)wp;
        } else {
            UINT_PTR status, data;
            UnpackDDElParam(WM_DDE_ACK, lp, &status, &data);
            FreeDDElParam(WM_DDE_ACK, lp);
            g_executeAck = status;
        }
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

TEST(Dde, ConversationBetweenWindowsOfTheProcess)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = ServerProc;
    wc.lpszClassName = u"QvDdeServer";
    RegisterClassW(&wc);
    wc.lpfnWndProc = ClientProc;
    wc.lpszClassName = u"QvDdeClient";
    RegisterClassW(&wc);
    HWND server = CreateWindowW(u"QvDdeServer", u"DDEProcessor", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HWND client = CreateWindowW(u"QvDdeClient", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ATOM app = GlobalAddAtomW(u"QvApp"), topic = GlobalAddAtomW(u"System");
    SendMessageW(HWND_BROADCAST, WM_DDE_INITIATE, (WPARAM)client, MAKELPARAM(app, topic));
    // The initiate and its answer are both sent, so g_server is set before any message is pumped.
    EXPECT_EQ(g_server, server);
    PostMessageW(server, WM_DDE_EXECUTE, (WPARAM)client, 0x42);
    TestPumpMessages();
    EXPECT_EQ(g_executeAck, 0x8000u);
    GlobalDeleteAtom(app);
    GlobalDeleteAtom(topic);
    DestroyWindow(server);
    DestroyWindow(client);
}

} // namespace
