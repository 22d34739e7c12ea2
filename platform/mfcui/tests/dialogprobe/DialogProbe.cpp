// A small windowed program for the dialog manager's display test: a frame that opens a modal
// dialog (radio buttons in a group box, check boxes, a labelled edit, push buttons) or a
// property sheet of three pages, and reports on standard output, one line each:
//   (the sheet's first page and the focus, then)
//   shown <client width> <client height>, then control <id> <left> <top> <right> <bottom>
//     for each control (in the dialog's client coordinates), then ready
//   focus <id>                 the control with the focus, when it changes
//   state <id>=<check> ...     the buttons' check states, after each click of one
//   page <index> <l> <t> <r> <b>   the sheet's shown page and its place, when it changes, then
//     mark <l> <t> <r> <b>       the place of the page's black mark
//   apply <index>              a page applied its changes
//   end <result>               what the dialog or sheet ended with
//   dialogprobe <frame title> dialog|sheet
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kReport = WM_APP + 1;  // the first paint round is done: report the layout
constexpr UINT kCheck = WM_APP + 2;   // after input: report what changed
constexpr int kButtons[] = {1001, 1002, 1003, 1004, 1005};

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string rectText(RECT r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// A window's rectangle in the client coordinates of `root`.
RECT placeIn(HWND root, HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void reportLayout(HWND root)
{
    RECT client;
    GetClientRect(root, &client);
    say("shown " + std::to_string(client.right) + " " + std::to_string(client.bottom));
    std::vector<HWND> all;
    EnumChildWindows(
        root,
        [](HWND h, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    for (HWND h : all)
        if (IsWindowVisible(h) && GetDlgCtrlID(h) > 0)
            say("control " + std::to_string(GetDlgCtrlID(h)) + " " + rectText(placeIn(root, h)));
    say("ready");
}

bool isInput(UINT m)
{
    return (m >= WM_KEYFIRST && m <= WM_KEYLAST) || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP;
}

// The focus, when it moved since the last look.
void reportFocus(HWND& last)
{
    HWND focus = GetFocus();
    if (focus != last) {
        last = focus;
        say("focus " + std::to_string(focus ? GetDlgCtrlID(focus) : 0));
    }
}

class ProbeDialog : public CDialog {
public:
    ProbeDialog(CWnd* parent) : CDialog(100u, parent) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        PostMessage(kReport);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        const BOOL taken = CDialog::PreTranslateMessage(pMsg);
        if (isInput(pMsg->message))
            PostMessage(kCheck);
        return taken;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) >= 1001 && LOWORD(wParam) <= 1005) {
            std::string line = "state";
            for (int id : kButtons)
                line += " " + std::to_string(id) + "=" + std::to_string(IsDlgButtonChecked(id));
            say(line);
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kReport) {
            reportFocus(m_focus);
            reportLayout(m_hWnd);
            return 0;
        }
        if (message == kCheck) {
            reportFocus(m_focus);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    HWND m_focus = nullptr;
};

class ProbePage : public CPropertyPage {
public:
    ProbePage(UINT id, int index, int check) : CPropertyPage(id), m_index(index), m_check(check) {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == m_check && HIWORD(wParam) == BN_CLICKED)
            SetModified(TRUE);
        return CPropertyPage::OnCommand(wParam, lParam);
    }
    BOOL OnApply() override
    {
        say("apply " + std::to_string(m_index));
        return CPropertyPage::OnApply();
    }

private:
    int m_index;
    int m_check;
};

class ProbeSheet : public CPropertySheet {
public:
    ProbeSheet(CWnd* parent) : CPropertySheet(u"Sheet probe", parent) {}
    BOOL OnInitDialog() override
    {
        CPropertySheet::OnInitDialog();
        PostMessage(kReport);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        const BOOL taken = CPropertySheet::PreTranslateMessage(pMsg);
        if (isInput(pMsg->message))
            PostMessage(kCheck);
        return taken;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kReport) {
            reportPage();
            reportFocus(m_focus);
            reportLayout(m_hWnd);
            return 0;
        }
        if (message == kCheck) {
            reportPage();
            reportFocus(m_focus);
            return 0;
        }
        return CPropertySheet::WindowProc(message, wParam, lParam);
    }

private:
    void reportPage()
    {
        const int index = GetActiveIndex();
        if (index == m_page)
            return;
        m_page = index;
        CPropertyPage* page = GetActivePage();
        say("page " + std::to_string(index) + " " + rectText(placeIn(m_hWnd, page->m_hWnd)));
        say("mark " + rectText(placeIn(m_hWnd, ::GetDlgItem(page->m_hWnd, 2102 + 100 * index))));
    }
    HWND m_focus = nullptr;
    int m_page = -1;
};

LRESULT CALLBACK FrameProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "dialog") != 0 && std::strcmp(argv[2], "sheet") != 0)) {
        std::fputs("usage: dialogprobe <frame title> dialog|sheet\n", stderr);
        return 2;
    }
    if (!AfxRegisterControlClasses())
        return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = u"DialogProbe";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    std::u16string title;
    for (const char* p = argv[1]; *p; ++p)
        title += char16_t(static_cast<unsigned char>(*p));
    RECT outer{20, 20, 620, 480};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    HWND frame = CreateWindowExW(0, u"DialogProbe", title.c_str(), WS_OVERLAPPEDWINDOW, outer.left, outer.top,
                                 outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
    if (!frame)
        return 1;
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    CWnd owner;
    owner.Attach(frame);
    INT_PTR result = -1;
    if (std::strcmp(argv[2], "dialog") == 0) {
        ProbeDialog dialog(&owner);
        result = dialog.DoModal();
    } else {
        ProbePage alpha(201, 0, 2101), beta(202, 1, 2201), gamma(203, 2, 2301);
        ProbeSheet sheet(&owner);
        sheet.AddPage(&alpha);
        sheet.AddPage(&beta);
        sheet.AddPage(&gamma);
        result = sheet.DoModal();
    }
    say("end " + std::to_string(result));
    owner.Detach();
    DestroyWindow(frame);
    return 0;
}
