// A parent window for control tests: it writes every WM_NOTIFY, WM_HSCROLL and WM_VSCROLL it
// gets as one line of text and answers the notifications a test asks it to refuse.
#pragma once

#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Wnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace harness {

// Lines in order of arrival. Being inline, this is one object for all sources that include the
// header, shared by the window procedure and the fixture.
inline std::vector<std::string> g_log;
// A code without an entry is answered with 0, which lets a control go on with what it asked about.
inline std::map<UINT, LRESULT> g_answers; // notification code -> result
// Off unless a test turns it on; TearDown turns it off again, so it cannot leak into the next
// test.
inline bool g_logCommands = false;        // WM_COMMAND too, as "COMMAND <id> <code>"

// Also decides what is recorded: a code without a name gives an empty string, and its notification
// leaves no line in the log.
inline std::string codeName(UINT code)
{
    static const std::map<UINT, const char*> names = {
        {NM_CLICK, "NM_CLICK"}, {NM_DBLCLK, "NM_DBLCLK"}, {NM_RCLICK, "NM_RCLICK"}, {NM_RETURN, "NM_RETURN"},
        {LVN_ITEMCHANGING, "LVN_ITEMCHANGING"}, {LVN_ITEMCHANGED, "LVN_ITEMCHANGED"},
        {LVN_INSERTITEM, "LVN_INSERTITEM"}, {LVN_DELETEITEM, "LVN_DELETEITEM"},
        {LVN_DELETEALLITEMS, "LVN_DELETEALLITEMS"}, {LVN_BEGINDRAG, "LVN_BEGINDRAG"},
        {LVN_ITEMACTIVATE, "LVN_ITEMACTIVATE"}, {TVN_SELCHANGINGW, "TVN_SELCHANGING"},
        {TVN_SELCHANGEDW, "TVN_SELCHANGED"}, {TVN_ITEMEXPANDINGW, "TVN_ITEMEXPANDING"},
        {TVN_ITEMEXPANDEDW, "TVN_ITEMEXPANDED"}, {TVN_DELETEITEMW, "TVN_DELETEITEM"},
        {TVN_BEGINDRAGW, "TVN_BEGINDRAG"}, {TCN_SELCHANGING, "TCN_SELCHANGING"}, {TCN_SELCHANGE, "TCN_SELCHANGE"},
        {UDN_DELTAPOS, "UDN_DELTAPOS"}, {NM_CUSTOMDRAW, "NM_CUSTOMDRAW"},
    };
    auto it = names.find(code);
    return it != names.end() ? it->second : "";
}

// Builds the log line as name plus details. The code decides which larger structure the header
// belongs to, so each cast must stay under its own case.
inline std::string describe(const NMHDR* h)
{
    std::string name = codeName(h->code);
    if (name.empty())
        return ""; // keys, focus: not recorded
    // Zeroed, so it reads as an empty name if the call fails.
    WCHAR cls[32] = {};
    GetClassNameW(h->hwndFrom, cls, 32);
    bool tree = std::u16string(cls).find(u"SysTreeView32") != std::u16string::npos;
    char buf[160] = "";
    switch (h->code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<const NMLISTVIEW*>(h);
        std::snprintf(buf, sizeof buf, " %d %x->%x", nm->iItem, nm->uOldState, nm->uNewState);
        // When anything besides the state changed, this text replaces the one just written. Item 2
        // going from state 0 to 3 reads "LVN_ITEMCHANGED 2 0->3"; otherwise the line shows the
        // mask of changes.
        if (nm->uChanged != LVIF_STATE)
            std::snprintf(buf, sizeof buf, " %d changed=%x", nm->iItem, nm->uChanged);
        break;
    }
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_DELETEALLITEMS:
    case LVN_BEGINDRAG:
        std::snprintf(buf, sizeof buf, " %d", reinterpret_cast<const NMLISTVIEW*>(h)->iItem);
        break;
    case NM_CLICK:
    case NM_DBLCLK:
    case NM_RCLICK:
    case LVN_ITEMACTIVATE:
        // The NM_ click codes are shared by many controls, and only a list view sends an item
        // index with them. For others the line is just the name, since reading iItem would go past
        // what they sent.
        if (!tree && h->code != NM_RETURN && std::u16string(cls).find(u"SysListView32") != std::u16string::npos)
            std::snprintf(buf, sizeof buf, " %d", reinterpret_cast<const NMITEMACTIVATE*>(h)->iItem);
        break;
    case TVN_SELCHANGINGW:
    case TVN_SELCHANGEDW: {
        auto* nm = reinterpret_cast<const NMTREEVIEWW*>(h);
        // Tree items are shown by their lParam, as handles differ from run to run; a test must
        // give its items distinct lParam values to tell them apart.
        std::snprintf(buf, sizeof buf, " %d->%d by %u", int(nm->itemOld.lParam), int(nm->itemNew.lParam), nm->action);
        break;
    }
    case TVN_ITEMEXPANDINGW:
    case TVN_ITEMEXPANDEDW: {
        auto* nm = reinterpret_cast<const NMTREEVIEWW*>(h);
        std::snprintf(buf, sizeof buf, " %d %s", int(nm->itemNew.lParam), nm->action == TVE_EXPAND ? "expand" : "collapse");
        break;
    }
    case TVN_DELETEITEMW:
        // A deleted item is described in itemOld, whereas a drag names its item in itemNew.
        std::snprintf(buf, sizeof buf, " %d", int(reinterpret_cast<const NMTREEVIEWW*>(h)->itemOld.lParam));
        break;
    case TVN_BEGINDRAGW:
        std::snprintf(buf, sizeof buf, " %d", int(reinterpret_cast<const NMTREEVIEWW*>(h)->itemNew.lParam));
        break;
    case NM_CUSTOMDRAW: {
        auto* cd = reinterpret_cast<const NMCUSTOMDRAW*>(h);
        // The item bit tells item stages from those of the whole control, for which item number
        // and state mean nothing. An item's prepaint starts " 10001", the control's is just " 1".
        if (cd->dwDrawStage & CDDS_ITEM)
            std::snprintf(buf, sizeof buf, " %lx %d %x", (unsigned long)cd->dwDrawStage, int(cd->dwItemSpec),
                          cd->uItemState);
        else
            std::snprintf(buf, sizeof buf, " %lx", (unsigned long)cd->dwDrawStage);
        break;
    }
    case UDN_DELTAPOS: {
        auto* nm = reinterpret_cast<const NMUPDOWN*>(h);
        // The sign is always printed, so position 5 with a step of 1 reads "5+1" and a step down
        // "5-1".
        std::snprintf(buf, sizeof buf, " %d%+d", nm->iPos, nm->iDelta);
        break;
    }
    default:
        break;
    }
    return name + buf;
}

// Logs first and then answers, so a refused notification is still in the log. Messages it does not
// record go to DefWindowProcW.
inline LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY) {
        auto* h = reinterpret_cast<const NMHDR*>(lParam);
        std::string line = describe(h);
        if (!line.empty())
            g_log.push_back(line);
        // Looked up even when nothing was logged, so a test can also answer codes that have no
        // name.
        auto it = g_answers.find(h->code);
        return it != g_answers.end() ? it->second : 0;
    }
    if (msg == WM_COMMAND && g_logCommands) {
        g_log.push_back("COMMAND " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
        return 0;
    }
    if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
        // The position is 16 bits wide; the cast keeps its sign, so 0xFFFB is logged as -5.
        g_log.push_back(std::string(msg == WM_HSCROLL ? "HSCROLL " : "VSCROLL ") + std::to_string(LOWORD(wParam)) +
                        " " + std::to_string(SHORT(HIWORD(wParam))));
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Gives each test a fresh hidden parent window and an empty log. Tests make controls with Make,
// act on them and compare what Take returns.
class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxRegisterControlClasses());
        // A static local, so the class is registered once per process; registering the same name
        // again would fail.
        static bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &ParentProc;
            wc.lpszClassName = u"ControlTestParent";
            return RegisterClassW(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        m_parent = CreateWindowExW(0, u"ControlTestParent", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                   nullptr);
        ASSERT_NE(m_parent, nullptr);
        m_parentWnd.Attach(m_parent);
        g_log.clear();
        g_answers.clear();
    }
    void TearDown() override
    {
        // Detached first, so the CWnd no longer refers to the window when it is destroyed.
        m_parentWnd.Detach();
        DestroyWindow(m_parent);
        // Cleared after the window is gone, because controls may still notify their parent while
        // they are being destroyed.
        g_log.clear();
        g_answers.clear();
        g_logCommands = false;
    }
    // Takes a rectangle in the parent's client coordinates and turns it into position and size.
    // The id travels in the menu argument, as is usual for child windows.
    HWND Make(LPCWSTR cls, DWORD style, int id = 100, RECT r = {0, 0, 200, 160}, LPCWSTR text = u"")
    {
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, m_parent, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
    }
    // Hands over the lines and empties the log, so the next call shows only what came after this
    // one.
    static std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(g_log);
        return out;
    }
    // Packs a point the way mouse messages carry it in lParam.
    static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

    HWND m_parent = nullptr;
    CWnd m_parentWnd; // MFC objects are made with this as their parent
};

} // namespace harness
