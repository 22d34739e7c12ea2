#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...)
{
    char buf[256];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    g_log.emplace_back(buf);
    return buf;
}

void* g_ptr = nullptr; // the pointer a handler received, for messages that carry one
HWND g_self = nullptr;

const char* Who(CWnd* p) { return p == nullptr ? "null" : p->m_hWnd == g_self ? "self" : "other"; }

constexpr WORD kDoubleClicked = 5; // BN_DOUBLECLICKED

const HBRUSH kChildBrush = reinterpret_cast<HBRUSH>(UINT_PTR(0x5150));
const HBRUSH kParentBrush = reinterpret_cast<HBRUSH>(UINT_PTR(0x7170));

// Records the arguments of every handler it has.
class CCrackWnd : public CWnd {
public:
    void OnRButtonUp(UINT f, CPoint p) { Fmt("rup %u %d,%d", f, p.x, p.y); }
    void OnRButtonDblClk(UINT f, CPoint p) { Fmt("rdbl %u %d,%d", f, p.x, p.y); }
    void OnMButtonDown(UINT f, CPoint p) { Fmt("mdown %u %d,%d", f, p.x, p.y); }
    void OnMButtonUp(UINT f, CPoint p) { Fmt("mup %u %d,%d", f, p.x, p.y); }
    void OnMButtonDblClk(UINT f, CPoint p) { Fmt("mdbl %u %d,%d", f, p.x, p.y); }
    BOOL OnMouseWheel(UINT f, short d, CPoint p) { return Fmt("wheel %u %d %d,%d", f, d, p.x, p.y), 9; }
    void OnMouseHWheel(UINT f, short d, CPoint p) { Fmt("hwheel %u %d %d,%d", f, d, p.x, p.y); }
    void OnMouseLeave() { Fmt("leave"); }
    int OnMouseActivate(CWnd* w, UINT ht, UINT m) { return Fmt("mouseactivate %s %d %#x", Who(w), int(ht), m), MA_NOACTIVATE; }
    BOOL OnSetCursor(CWnd* w, UINT ht, UINT m) { return Fmt("setcursor %s %d %#x", Who(w), int(ht), m), TRUE; }
    LRESULT OnNcHitTest(CPoint p) { return Fmt("nchittest %d,%d", p.x, p.y), HTCAPTION; }
    void OnContextMenu(CWnd* w, CPoint p) { Fmt("contextmenu %s %d,%d", Who(w), p.x, p.y); }
    void OnCaptureChanged(CWnd* w) { Fmt("capturechanged %s", Who(w)); }
    void OnUniChar(UINT c, UINT r, UINT f) { Fmt("unichar %u %u %#x", c, r, f); }
    void OnSysKeyDown(UINT c, UINT r, UINT f) { Fmt("syskeydown %u %u %#x", c, r, f); }
    void OnSysKeyUp(UINT c, UINT r, UINT f) { Fmt("syskeyup %u %u %#x", c, r, f); }
    void OnSysChar(UINT c, UINT r, UINT f) { Fmt("syschar %u %u %#x", c, r, f); }
    UINT OnGetDlgCode() { return Fmt("getdlgcode"), DLGC_WANTALLKEYS; }
    BOOL OnEraseBkgnd(CDC* pDC)
    {
        g_ptr = pDC ? pDC->m_hDC : nullptr;
        return Fmt("erase"), TRUE;
    }
    void OnHScroll(UINT c, UINT pos, CScrollBar* bar) { Fmt("hscroll %u %u %s", c, pos, bar ? "bar" : "null"); }
    void OnVScroll(UINT c, UINT pos, CScrollBar* bar) { Fmt("vscroll %u %u %s", c, pos, bar ? "bar" : "null"); }
    HBRUSH OnCtlColor(CDC* pDC, CWnd* w, UINT type)
    {
        g_ptr = pDC ? pDC->m_hDC : nullptr;
        return Fmt("ctlcolor %s %u", Who(w), type), kParentBrush;
    }
    void OnDrawItem(int id, LPDRAWITEMSTRUCT p)
    {
        g_ptr = p;
        Fmt("drawitem %d", id);
    }
    void OnMeasureItem(int id, LPMEASUREITEMSTRUCT p)
    {
        g_ptr = p;
        Fmt("measureitem %d", id);
    }
    void OnParentNotify(UINT m, LPARAM l) { Fmt("parentnotify %#x %ld", m, long(l)); }
    void OnSettingChange(UINT f, LPCTSTR s)
    {
        std::string section = s ? std::string(s, s + std::char_traits<char16_t>::length(s)) : "null";
        Fmt("settingchange %u %s", f, section.c_str());
    }
    void OnSysColorChange() { Fmt("syscolorchange"); }
    void OnWindowPosChanging(WINDOWPOS* p) { Fmt("poschanging %d,%d", p->x, p->y); }
    void OnWindowPosChanged(WINDOWPOS* p) { Fmt("poschanged %d,%d", p->x, p->y); }
    void OnActivate(UINT s, CWnd* w, BOOL min) { Fmt("activate %u %s %d", s, Who(w), min); }
    void OnActivateApp(BOOL a, DWORD t) { Fmt("activateapp %d %u", a, t); }
    BOOL OnNcActivate(BOOL a) { return Fmt("ncactivate %d", a), 5; }
    void OnSysCommand(UINT id, LPARAM l) { Fmt("syscommand %#x %ld", id, long(l)); }
    void OnSizing(UINT side, LPRECT r) { Fmt("sizing %u %d", side, int(r->right)); }
    void OnGetMinMaxInfo(MINMAXINFO* p) { Fmt("minmax %d", int(p->ptMinTrackSize.x)); }
    BOOL OnQueryNewPalette() { return Fmt("querynewpalette"), 3; }
    void OnPaletteChanged(CWnd* w) { Fmt("palettechanged %s", Who(w)); }
    void OnEnterMenuLoop(BOOL b) { Fmt("entermenuloop %d", b); }
    void OnExitMenuLoop(BOOL b) { Fmt("exitmenuloop %d", b); }
    void OnCancelMode() { Fmt("cancelmode"); }
    HCURSOR OnQueryDragIcon() { return Fmt("querydragicon"), reinterpret_cast<HCURSOR>(UINT_PTR(0x44)); }
    void OnInitMenu(CMenu* m) { Fmt("initmenu %s", m && m->m_hMenu == g_ptr ? "menu" : "wrong"); }
    void OnMenuSelect(UINT id, UINT f, HMENU h) { Fmt("menuselect %u %#x %s", id, f, h == g_ptr ? "menu" : "wrong"); }
    LRESULT OnMenuChar(UINT c, UINT f, CMenu* m)
    {
        return Fmt("menuchar %u %#x %s", c, f, m && m->m_hMenu == g_ptr ? "menu" : "wrong"), MAKELRESULT(2, 2);
    }
    BOOL OnHelpInfo(HELPINFO* p) { return Fmt("helpinfo %d", p->iCtrlId), TRUE; }
    void OnEnable(BOOL b) { Fmt("enable %d", b); }
    void OnEnterIdle(UINT why, CWnd* w) { Fmt("enteridle %u %s", why, Who(w)); }
    void OnEndSession(BOOL b) { Fmt("endsession %d", b); }
    void OnInputLangChange(UINT cs, UINT loc) { Fmt("inputlang %u %#x", cs, loc); }
    void OnInputLangChangeRequest(UINT f, UINT loc) { Fmt("inputlangreq %u %#x", f, loc); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCrackWnd, CWnd)
    ON_WM_RBUTTONUP()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_MBUTTONDBLCLK()
    ON_WM_MOUSEWHEEL()
    ON_WM_MOUSEHWHEEL()
    ON_WM_MOUSELEAVE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_SETCURSOR()
    ON_WM_NCHITTEST()
    ON_WM_CONTEXTMENU()
    ON_WM_CAPTURECHANGED()
    ON_WM_UNICHAR()
    ON_WM_SYSKEYDOWN()
    ON_WM_SYSKEYUP()
    ON_WM_SYSCHAR()
    ON_WM_GETDLGCODE()
    ON_WM_ERASEBKGND()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_PARENTNOTIFY()
    ON_WM_SETTINGCHANGE()
    ON_WM_SYSCOLORCHANGE()
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_ACTIVATE()
    ON_WM_ACTIVATEAPP()
    ON_WM_NCACTIVATE()
    ON_WM_SYSCOMMAND()
    ON_WM_SIZING()
    ON_WM_GETMINMAXINFO()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_ENTERMENULOOP()
    ON_WM_EXITMENULOOP()
    ON_WM_CANCELMODE()
    ON_WM_QUERYDRAGICON()
    ON_WM_INITMENU()
    ON_WM_MENUSELECT()
    ON_WM_MENUCHAR()
    ON_WM_HELPINFO()
    ON_WM_ENABLE()
    ON_WM_ENTERIDLE()
    ON_WM_ENDSESSION()
    ON_WM_INPUTLANGCHANGE()
    ON_WM_INPUTLANGCHANGEREQUEST()
END_MESSAGE_MAP()

// Handlers that pass everything on to CWnd's defaults, and log what came back.
class CDefaultWnd : public CWnd {
public:
    LRESULT OnNcHitTest(CPoint p) { return CWnd::OnNcHitTest(p); }
    int OnMouseActivate(CWnd* w, UINT ht, UINT m) { return CWnd::OnMouseActivate(w, ht, m); }
    BOOL OnNcActivate(BOOL b) { return CWnd::OnNcActivate(b); }
    void OnSysCommand(UINT id, LPARAM l)
    {
        Fmt("syscommand");
        CWnd::OnSysCommand(id, l);
    }
    BOOL OnMouseWheel(UINT f, short d, CPoint p)
    {
        Fmt("wheel %d", d);
        return CWnd::OnMouseWheel(f, d, p);
    }
    void OnDestroy()
    {
        Fmt("destroy");
        CWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDefaultWnd, CWnd)
    ON_WM_NCHITTEST()
    ON_WM_MOUSEACTIVATE()
    ON_WM_NCACTIVATE()
    ON_WM_SYSCOMMAND()
    ON_WM_MOUSEWHEEL()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// A parent that handles the notifications of control 7 itself.
class CParentWnd : public CWnd {
public:
    void OnInsert(NMHDR* p, LRESULT*) { Fmt("parent notify %d", int(p->code)); }
    void OnClicked() { Fmt("parent command"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
    ON_NOTIFY(LVN_INSERTITEM, 7, &CParentWnd::OnInsert)
    ON_CONTROL(BN_CLICKED, 7, &CParentWnd::OnClicked)
END_MESSAGE_MAP()

// A list control that handles its own LVN_INSERTITEM.
class CReflectList : public CListCtrl {
public:
    void OnInsert(NMHDR* p, LRESULT* r)
    {
        Fmt("list notify %d", int(p->code));
        *r = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_INSERTITEM, &CReflectList::OnInsert)
END_MESSAGE_MAP()

// The same with the _EX form: m_eat says whether the parent is left out.
class CReflectListEx : public CListCtrl {
public:
    BOOL m_eat = FALSE;
    BOOL OnInsert(NMHDR*, LRESULT*) { return Fmt("list notify ex"), m_eat; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectListEx, CListCtrl)
    ON_NOTIFY_REFLECT_EX(LVN_INSERTITEM, &CReflectListEx::OnInsert)
END_MESSAGE_MAP()

// A plain child window with every reflected entry.
class CReflectChild : public CWnd {
public:
    BOOL m_eat = TRUE;
    HBRUSH m_brush = kChildBrush;
    void OnClicked() { Fmt("child command"); }
    BOOL OnClickedEx() { return Fmt("child command ex"), m_eat; }
    HBRUSH CtlColor(CDC* pDC, UINT type)
    {
        g_ptr = pDC ? pDC->m_hDC : nullptr;
        return Fmt("child ctlcolor %u", type), m_brush;
    }
    void DrawItem(LPDRAWITEMSTRUCT p) { Fmt("child drawitem %u", p->itemID); }
    void MeasureItem(LPMEASUREITEMSTRUCT p)
    {
        p->itemHeight = 17;
        Fmt("child measureitem %u", p->itemID);
    }
    void HScroll(UINT code, UINT pos) { Fmt("child hscroll %u %u", code, pos); }
    void VScroll(UINT code, UINT pos) { Fmt("child vscroll %u %u", code, pos); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectChild, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, &CReflectChild::OnClicked)
    ON_CONTROL_REFLECT_EX(kDoubleClicked, &CReflectChild::OnClickedEx)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_MEASUREITEM_REFLECT()
    ON_WM_HSCROLL_REFLECT()
    ON_WM_VSCROLL_REFLECT()
END_MESSAGE_MAP()

class WndMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_ptr = nullptr;
        ASSERT_TRUE(AfxRegisterControlClasses());
    }
    void TearDown() override
    {
        TestPumpMessages();
        CDC::DeleteTempMap();
    }
    template <class W> void MakeTop(W& w)
    {
        ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), u"", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr));
    }
    template <class W> void MakeChild(W& w, CWnd& parent, UINT id)
    {
        ASSERT_TRUE(w.Create(nullptr, u"", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, id));
    }
    static std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(g_log);
        return out;
    }
};

LPARAM Pt(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

} // namespace

TEST_F(WndMessagesTest, EntriesCrackTheirMessages)
{
    CCrackWnd wnd;
    MakeTop(wnd);
    CCrackWnd other;
    MakeTop(other);
    g_self = wnd.m_hWnd;
    const auto h = [](HWND x) { return reinterpret_cast<WPARAM>(x); };
    static const char16_t kSection[] = u"intl";

    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        const char* expected;
        LRESULT result;
    };
    const Case cases[] = {
        {WM_RBUTTONUP, MK_SHIFT, Pt(3, -4), "rup 4 3,-4", 0},
        {WM_RBUTTONDBLCLK, 0, Pt(5, 6), "rdbl 0 5,6", 0},
        {WM_MBUTTONDOWN, MK_MBUTTON, Pt(-1, 2), "mdown 16 -1,2", 0},
        {WM_MBUTTONUP, 0, Pt(7, 8), "mup 0 7,8", 0},
        {WM_MBUTTONDBLCLK, 0, Pt(9, 10), "mdbl 0 9,10", 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(SHORT(-120))), Pt(-30, 400), "wheel 8 -120 -30,400", 9},
        {WM_MOUSEHWHEEL, MAKEWPARAM(0, 240), Pt(1, 1), "hwheel 0 240 1,1", 0},
        {WM_MOUSELEAVE, 0, 0, "leave", 0},
        {WM_MOUSEACTIVATE, h(nullptr), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "mouseactivate null 1 0x201",
         MA_NOACTIVATE},
        {WM_SETCURSOR, 0, MAKELPARAM(WORD(SHORT(HTERROR)), WM_MOUSEMOVE), "setcursor null -2 0x200", TRUE},
        {WM_NCHITTEST, 0, Pt(-5, 700), "nchittest -5,700", HTCAPTION},
        {WM_CONTEXTMENU, 0, Pt(-1, -1), "contextmenu null -1,-1", 0},
        {WM_UNICHAR, 0x1F600, MAKELPARAM(1, 0x20), "unichar 128512 1 0x20", 0},
        {WM_SYSKEYDOWN, 'F', MAKELPARAM(2, 0x2000), "syskeydown 70 2 0x2000", 0},
        {WM_SYSKEYUP, 'F', MAKELPARAM(1, 0xE000), "syskeyup 70 1 0xe000", 0},
        {WM_SYSCHAR, 'f', MAKELPARAM(1, 0x2000), "syschar 102 1 0x2000", 0},
        {WM_GETDLGCODE, 0, 0, "getdlgcode", DLGC_WANTALLKEYS},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40000), 0, "hscroll 5 40000 null", 0},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, "vscroll 1 0 null", 0},
        {WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 0), Pt(2, 3), "parentnotify 0x201 196610", 0},
        {WM_SETTINGCHANGE, 0x2F, reinterpret_cast<LPARAM>(kSection), "settingchange 47 intl", 0},
        {WM_SYSCOLORCHANGE, 0, 0, "syscolorchange", 0},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, "activate 2 null 1", 0},
        {WM_ACTIVATEAPP, TRUE, 1234, "activateapp 1 1234", 0},
        {WM_NCACTIVATE, TRUE, 0, "ncactivate 1", 5},
        {WM_SYSCOMMAND, SC_CLOSE, Pt(1, 2), "syscommand 0xf060 131073", 0},
        {WM_QUERYNEWPALETTE, 0, 0, "querynewpalette", 3},
        {WM_ENTERMENULOOP, TRUE, 0, "entermenuloop 1", 0},
        {WM_EXITMENULOOP, FALSE, 0, "exitmenuloop 0", 0},
        {WM_CANCELMODE, 0, 0, "cancelmode", 0},
        {WM_QUERYDRAGICON, 0, 0, "querydragicon", 0x44},
        {WM_ENABLE, FALSE, 0, "enable 0", 0},
        {WM_ENTERIDLE, 2, 0, "enteridle 2 null", 0},
        {WM_ENDSESSION, TRUE, 0, "endsession 1", 0},
        {WM_INPUTLANGCHANGE, 204, 0x0419, "inputlang 204 0x419", 0},
        {WM_INPUTLANGCHANGEREQUEST, 1, 0x0409, "inputlangreq 1 0x409", 0},
    };
    for (const Case& c : cases) {
        g_log.clear();
        LRESULT r = ::SendMessageW(wnd.m_hWnd, c.msg, c.w, c.l);
        EXPECT_EQ(g_log, std::vector<std::string>{c.expected}) << "message " << std::hex << c.msg;
        EXPECT_EQ(r, c.result) << "message " << std::hex << c.msg;
    }

    // Window arguments come from wParam or lParam as each message puts them.
    struct WndCase {
        UINT msg;
        bool inLParam;
        WPARAM w;
        const char* expected;
    };
    const WndCase wndCases[] = {
        {WM_MOUSEACTIVATE, false, 0, "mouseactivate other 1 0x201"},
        {WM_SETCURSOR, false, 0, "setcursor other 1 0x201"},
        {WM_CONTEXTMENU, false, 0, "contextmenu other 1,513"},
        {WM_PALETTECHANGED, false, 0, "palettechanged other"},
        {WM_CAPTURECHANGED, true, 0, "capturechanged other"},
        {WM_ACTIVATE, true, WA_ACTIVE, "activate 1 other 0"},
        {WM_ENTERIDLE, true, 0, "enteridle 0 other"},
    };
    for (const WndCase& c : wndCases) {
        g_log.clear();
        WPARAM w = c.inLParam ? c.w : h(other.m_hWnd);
        LPARAM l = c.inLParam ? reinterpret_cast<LPARAM>(other.m_hWnd) : MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
        ::SendMessageW(wnd.m_hWnd, c.msg, w, l);
        EXPECT_EQ(g_log, std::vector<std::string>{c.expected}) << "message " << std::hex << c.msg;
    }
}

TEST_F(WndMessagesTest, StructureAndHandleArgumentsArePassedThrough)
{
    CCrackWnd wnd;
    MakeTop(wnd);
    g_self = wnd.m_hWnd;

    HDC hdc = ::GetDC(wnd.m_hWnd);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0), TRUE);
    EXPECT_EQ(g_ptr, hdc);

    // Every WM_CTLCOLORxxx reaches OnCtlColor with its CTLCOLOR_ code.
    const std::pair<UINT, UINT> colors[] = {
        {WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX}, {WM_CTLCOLOREDIT, CTLCOLOR_EDIT},
        {WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX}, {WM_CTLCOLORBTN, CTLCOLOR_BTN},
        {WM_CTLCOLORDLG, CTLCOLOR_DLG},         {WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR},
        {WM_CTLCOLORSTATIC, CTLCOLOR_STATIC},
    };
    for (auto [msg, code] : colors) {
        g_log.clear();
        g_ptr = nullptr;
        LRESULT r = ::SendMessageW(wnd.m_hWnd, msg, reinterpret_cast<WPARAM>(hdc),
                                   reinterpret_cast<LPARAM>(wnd.m_hWnd));
        EXPECT_EQ(reinterpret_cast<HBRUSH>(r), kParentBrush);
        EXPECT_EQ(g_log, std::vector<std::string>{"ctlcolor self " + std::to_string(code)});
        EXPECT_EQ(g_ptr, hdc);
    }
    // The framework's own WM_CTLCOLOR is not accepted from outside.
    g_log.clear();
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_CTLCOLOR, reinterpret_cast<WPARAM>(hdc), 0), 0);
    EXPECT_TRUE(g_log.empty());
    ::ReleaseDC(wnd.m_hWnd, hdc);

    g_log.clear();
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_DRAWITEM, 12, reinterpret_cast<LPARAM>(&dis)), TRUE);
    EXPECT_EQ(g_ptr, &dis);
    MEASUREITEMSTRUCT mis{};
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_MEASUREITEM, 13, reinterpret_cast<LPARAM>(&mis)), TRUE);
    EXPECT_EQ(g_ptr, &mis);

    WINDOWPOS pos{};
    pos.x = 11;
    pos.y = -12;
    ::SendMessageW(wnd.m_hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    ::SendMessageW(wnd.m_hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    RECT rc{0, 0, 77, 5};
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&rc)), TRUE);
    MINMAXINFO mmi{};
    mmi.ptMinTrackSize.x = 33;
    ::SendMessageW(wnd.m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    HELPINFO hi{};
    hi.cbSize = sizeof hi;
    hi.iCtrlId = 1001;
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi)), TRUE);
    EXPECT_EQ(Take(), (std::vector<std::string>{"drawitem 12", "measureitem 13", "poschanging 11,-12",
                                                "poschanged 11,-12", "sizing 2 77", "minmax 33", "helpinfo 1001"}));

    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    g_ptr = menu.m_hMenu;
    ::SendMessageW(wnd.m_hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu.m_hMenu), 0);
    ::SendMessageW(wnd.m_hWnd, WM_MENUSELECT, MAKEWPARAM(57600, MF_POPUP), reinterpret_cast<LPARAM>(menu.m_hMenu));
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_MENUCHAR, MAKEWPARAM('x', MF_POPUP), reinterpret_cast<LPARAM>(menu.m_hMenu)),
              MAKELRESULT(2, 2));
    EXPECT_EQ(Take(), (std::vector<std::string>{"initmenu menu", "menuselect 57600 0x10 menu", "menuchar 120 0x10 menu"}));
    // The borrowed CMenu let go of the menu: it is still there.
    EXPECT_TRUE(::IsMenu(menu.m_hMenu));
}

TEST_F(WndMessagesTest, DefaultHandlersReachTheWindowLayer)
{
    CDefaultWnd wnd;
    MakeTop(wnd);
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_NCHITTEST, 0, Pt(100, 100)), HTCLIENT);
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_NCHITTEST, 0, Pt(20, 30)), HTCAPTION);
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_ACTIVATE);
    EXPECT_EQ(::SendMessageW(wnd.m_hWnd, WM_NCACTIVATE, TRUE, 0), TRUE);

    // A child's unhandled wheel goes up to its parent.
    CDefaultWnd child;
    MakeChild(child, wnd, 5);
    g_log.clear();
    ::SendMessageW(child.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(-240))), Pt(1, 1));
    EXPECT_EQ(Take(), (std::vector<std::string>{"wheel -240", "wheel -240"}));

    // SC_CLOSE by default closes the window, which destroys it.
    HWND h = wnd.m_hWnd;
    ::SendMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(Take(), (std::vector<std::string>{"syscommand", "destroy", "destroy"}));
}

TEST_F(WndMessagesTest, ListControlGetsItsOwnNotifications)
{
    CParentWnd parent;
    MakeTop(parent);

    CReflectList list;
    ASSERT_TRUE(list.Create(LVS_REPORT, CRect(0, 0, 100, 100), &parent, 7));
    g_log.clear();
    list.InsertItem(0, u"a");
    EXPECT_EQ(Take(), std::vector<std::string>{"list notify " + std::to_string(int(LVN_INSERTITEM))});

    struct Case {
        BOOL eat;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {TRUE, {"list notify ex"}},
        {FALSE, {"list notify ex", "parent notify " + std::to_string(int(LVN_INSERTITEM))}},
    };
    for (const Case& c : cases) {
        CReflectListEx ex;
        ASSERT_TRUE(ex.Create(LVS_REPORT, CRect(0, 0, 100, 100), &parent, 7));
        ex.m_eat = c.eat;
        g_log.clear();
        ex.InsertItem(0, u"a");
        EXPECT_EQ(Take(), c.expected) << "eat " << c.eat;
    }

    // A list without reflection entries leaves the notification to the parent.
    CListCtrl plain;
    ASSERT_TRUE(plain.Create(LVS_REPORT, CRect(0, 0, 100, 100), &parent, 7));
    g_log.clear();
    plain.InsertItem(0, u"a");
    EXPECT_EQ(Take(), std::vector<std::string>{"parent notify " + std::to_string(int(LVN_INSERTITEM))});
}

TEST_F(WndMessagesTest, ControlNotificationsAreReflectedToTheChild)
{
    CParentWnd parent;
    MakeTop(parent);
    CReflectChild child;
    MakeChild(child, parent, 7);
    const LPARAM hChild = reinterpret_cast<LPARAM>(child.m_hWnd);

    // WM_COMMAND: the plain form keeps the parent out; _EX answering FALSE lets it in.
    struct CommandCase {
        WORD code;
        BOOL eat;
        std::vector<std::string> expected;
    };
    const CommandCase commands[] = {
        {BN_CLICKED, TRUE, {"child command"}},
        {kDoubleClicked, TRUE, {"child command ex"}},
        {kDoubleClicked, FALSE, {"child command ex"}}, // the parent has no entry for this code
    };
    for (const CommandCase& c : commands) {
        child.m_eat = c.eat;
        g_log.clear();
        ::SendMessageW(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(7, c.code), hChild);
        EXPECT_EQ(Take(), c.expected);
    }
    // A menu command (no control) is never reflected.
    ::SendMessageW(parent.m_hWnd, WM_COMMAND, MAKEWPARAM(7, 0), 0);
    EXPECT_EQ(Take(), std::vector<std::string>{"parent command"});

    // WM_CTLCOLORxxx: the child's brush wins; a null one leaves the answer to the parent.
    HDC hdc = ::GetDC(parent.m_hWnd);
    LRESULT r = ::SendMessageW(parent.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc), hChild);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(r), kChildBrush);
    EXPECT_EQ(g_ptr, hdc);
    child.m_brush = nullptr;
    r = ::SendMessageW(parent.m_hWnd, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(hdc), hChild);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"child ctlcolor 6", "child ctlcolor 1"}));
    ::ReleaseDC(parent.m_hWnd, hdc);

    // Owner-draw: by the window in the structure, or for WM_MEASUREITEM by the control id.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 7;
    dis.itemID = 3;
    dis.hwndItem = child.m_hWnd;
    EXPECT_EQ(::SendMessageW(parent.m_hWnd, WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&dis)), TRUE);
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = 7;
    mis.itemID = 4;
    EXPECT_EQ(::SendMessageW(parent.m_hWnd, WM_MEASUREITEM, 7, reinterpret_cast<LPARAM>(&mis)), TRUE);
    EXPECT_EQ(mis.itemHeight, 17u);
    // Menu items are never a control's.
    dis.CtlType = ODT_MENU;
    ::SendMessageW(parent.m_hWnd, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));

    ::SendMessageW(parent.m_hWnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), hChild);
    ::SendMessageW(parent.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), hChild);
    EXPECT_EQ(Take(), (std::vector<std::string>{"child drawitem 3", "child measureitem 4", "child hscroll 4 50",
                                                "child vscroll 2 0"}));
}

TEST_F(WndMessagesTest, WrappersForwardToTheWindow)
{
    CWnd top;
    MakeTop(top);
    CWnd child;
    MakeChild(child, top, 9);
    CWnd grandchild;
    MakeChild(grandchild, child, 10);

    EXPECT_TRUE(top.IsChild(&grandchild));
    EXPECT_FALSE(child.IsChild(&top));
    EXPECT_EQ(grandchild.GetTopLevelParent(), &top);
    EXPECT_EQ(grandchild.GetParentOwner(), &top);
    EXPECT_EQ(top.GetDescendantWindow(10), &grandchild);
    EXPECT_EQ(top.GetDescendantWindow(11), nullptr);
    EXPECT_EQ(top.GetWindow(GW_CHILD), &child);
    EXPECT_EQ(grandchild.GetOwner(), &child);
    grandchild.SetOwner(&top);
    EXPECT_EQ(grandchild.GetOwner(), &top);

    EXPECT_TRUE(child.ModifyStyle(0, WS_BORDER));
    EXPECT_FALSE(child.ModifyStyle(0, WS_BORDER)); // nothing changed
    EXPECT_TRUE(child.GetStyle() & WS_BORDER);
    EXPECT_TRUE(child.ModifyStyleEx(0, WS_EX_CLIENTEDGE));
    EXPECT_TRUE(child.GetExStyle() & WS_EX_CLIENTEDGE);

    child.MoveWindow(10, 20, 50, 20);
    CPoint pt(0, 0);
    child.ClientToScreen(&pt);
    CPoint back = pt;
    child.ScreenToClient(&back);
    EXPECT_EQ(back, CPoint(0, 0));
    CRect rc(0, 0, 5, 5);
    child.ClientToScreen(&rc);
    EXPECT_EQ(rc.TopLeft(), pt);
    EXPECT_EQ(rc.Width(), 5);

    CDC* pDC = top.GetDC();
    ASSERT_NE(pDC, nullptr);
    EXPECT_EQ(top.ReleaseDC(pDC), 1);

    top.SetScrollRange(SB_VERT, 0, 100, FALSE);
    SCROLLINFO si{};
    si.fMask = SIF_PAGE;
    si.nPage = 10;
    top.SetScrollInfo(SB_VERT, &si, FALSE);
    EXPECT_EQ(top.GetScrollLimit(SB_VERT), 91);
    top.SetScrollPos(SB_VERT, 40, FALSE);
    EXPECT_EQ(top.GetScrollPos(SB_VERT), 40);
    SCROLLINFO got{};
    EXPECT_TRUE(top.GetScrollInfo(SB_VERT, &got));
    EXPECT_EQ(got.nMax, 100);
    EXPECT_EQ(got.nPos, 40);

    // The safe owner of a child is its top-level window, which the caller gets to enable again.
    HWND hTop = nullptr;
    EXPECT_EQ(CWnd::GetSafeOwner(&grandchild, &hTop), &top);
    EXPECT_EQ(hTop, top.m_hWnd);
    EXPECT_FALSE(top.IsWindowEnabled());
    top.EnableWindow(TRUE);
    EXPECT_EQ(CWnd::GetSafeOwner(&grandchild, &hTop), &top);
    top.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetSafeOwner(&child, &hTop), &top);
    EXPECT_EQ(hTop, nullptr); // already disabled: not the caller's to enable
    top.EnableWindow(TRUE);

    EXPECT_EQ(top.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &top);
    ::ReleaseCapture();
    EXPECT_FALSE(top.FlashWindow(TRUE));
}

TEST_F(WndMessagesTest, DialogItemIntegersRoundTripAndRejectNonNumbers)
{
    CWnd top;
    MakeTop(top);
    HWND edit = ::CreateWindowExW(0, u"Edit", u"", WS_CHILD, 0, 0, 50, 20, top.m_hWnd,
                                  reinterpret_cast<HMENU>(INT_PTR(21)), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);

    top.SetDlgItemInt(21, UINT(-42));
    BOOL ok = FALSE;
    EXPECT_EQ(int(top.GetDlgItemInt(21, &ok)), -42);
    EXPECT_TRUE(ok);
    top.SetDlgItemInt(21, 4000000000u, FALSE);
    EXPECT_EQ(top.GetDlgItemInt(21, &ok, FALSE), 4000000000u);
    EXPECT_TRUE(ok);

    struct Case {
        const char16_t* text;
        BOOL bSigned;
        BOOL ok;
        UINT value;
    };
    const Case cases[] = {
        {u" 17 ", TRUE, TRUE, 17},  {u"+5", TRUE, TRUE, 5},   {u"", TRUE, FALSE, 0},
        {u"12a", TRUE, FALSE, 0},   {u"-3", FALSE, FALSE, 0}, {u"3000000000", TRUE, FALSE, 0},
        {u"99999999999", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        ::SetWindowTextW(edit, c.text);
        ok = !c.ok;
        EXPECT_EQ(top.GetDlgItemInt(21, &ok, c.bSigned), c.value);
        EXPECT_EQ(ok, c.ok);
    }
    EXPECT_EQ(top.GetDlgItemInt(99, &ok), 0u);
    EXPECT_FALSE(ok);
}

TEST_F(WndMessagesTest, RadioButtonsCheckOneOfAGroup)
{
    CWnd top;
    MakeTop(top);
    for (int id = 31; id <= 33; ++id)
        ASSERT_NE(::CreateWindowExW(0, u"Button", u"", WS_CHILD | BS_AUTORADIOBUTTON, 0, 0, 50, 20, top.m_hWnd,
                                    reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr),
                  nullptr);
    EXPECT_EQ(top.GetCheckedRadioButton(31, 33), 0);
    top.CheckRadioButton(31, 33, 32);
    EXPECT_EQ(top.GetCheckedRadioButton(31, 33), 32);
    top.CheckRadioButton(31, 33, 33);
    EXPECT_EQ(top.GetCheckedRadioButton(31, 33), 33);
    EXPECT_EQ(::SendMessageW(::GetDlgItem(top.m_hWnd, 32), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}
