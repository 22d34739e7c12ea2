// A small windowed program for the insert-object dialog's display test: it registers two
// insertable classes ("Alpha Object", "Beta Object") and a control ("Gamma Control") in the
// registry of its configuration folder (QV_CONFIG_DIR), runs the dialog over its frame and says
// on standard output what a user meets in it:
//   place <control> x y w h   where a control of the dialog shows on the screen (its client
//                             area), once the dialog shows; "row <height>" for the list's rows,
//                             then "shown"
//   result ok <selection> <class> <path> / result cancel   when the dialog ends; then it ends.
//   insertprobe <title> [controls]
#include "platform/com/Guid.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <string>

namespace {

constexpr UINT kStart = WM_APP + 1, kReport = WM_APP + 2;
HWND g_main = nullptr;
bool g_controls = false;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string text(REFCLSID clsid)
{
    char16_t t[40] = {};
    StringFromGUID2(clsid, t, 40);
    return qvwin::ToUtf8(t);
}

void registerClass(const char16_t* clsid, const char16_t* type, const char16_t* mark)
{
    const std::u16string key = std::u16string(u"CLSID\\") + clsid;
    RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, type, 0);
    RegSetValueW(HKEY_CLASSES_ROOT, (key + u"\\" + mark).c_str(), REG_SZ, u"", 0);
}

void report()
{
    HWND dialog = FindWindowW(u"QvInsertObject", nullptr);
    if (!dialog)
        return;
    const struct {
        const char* name;
        int id;
    } controls[] = {{"new", IDC_IO_CREATENEW},      {"file", IDC_IO_CREATEFROMFILE}, {"control", IDC_IO_INSERTCONTROL},
                    {"list", IDC_IO_OBJECTTYPELIST}, {"ok", IDOK},                  {"cancel", IDCANCEL}};
    for (const auto& c : controls) {
        HWND h = GetDlgItem(dialog, c.id);
        if (!h)
            continue;
        RECT r;
        GetClientRect(h, &r);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        say(std::string("place ") + c.name + " " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
            std::to_string(r.right) + " " + std::to_string(r.bottom));
    }
    say("row " + std::to_string(SendMessageW(GetDlgItem(dialog, IDC_IO_OBJECTTYPELIST), LB_GETITEMHEIGHT, 0, 0)));
    say("shown");
}

LRESULT CALLBACK MainProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_ENABLE:
        // The dialog disables its owner before it shows; once it shows, it is reported.
        if (!wp)
            PostMessageW(h, kReport, 0, 0);
        return 0;
    case kReport:
        report();
        return 0;
    case kStart: {
        COleInsertDialog dialog(IOF_SELECTCREATENEW | (g_controls ? IOF_SHOWINSERTCONTROL : 0));
        dialog.m_io.hWndOwner = g_main;
        if (dialog.DoModal() == IDOK) {
            const std::string path = dialog.GetPathName().empty() ? "-" : qvwin::ToUtf8(dialog.GetPathName());
            say("result ok " + std::to_string(dialog.GetSelectionType()) + " " + text(dialog.GetClassID()) + " " +
                path);
        } else {
            say("result cancel");
        }
        DestroyWindow(h);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: insertprobe <title> [controls]\n", stderr);
        return 2;
    }
    g_controls = argc > 2 && std::string(argv[2]) == "controls";
    registerClass(u"{6A1E0001-0000-4000-8000-000000000001}", u"Alpha Object", u"Insertable");
    registerClass(u"{6A1E0002-0000-4000-8000-000000000002}", u"Beta Object", u"Insertable");
    registerClass(u"{6A1E0003-0000-4000-8000-000000000003}", u"Gamma Control", u"Control");
    if (!AfxRegisterControlClasses())
        return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = u"InsertProbe";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    const std::u16string title = qvwin::FromUtf8(argv[1]);
    g_main = CreateWindowExW(0, u"InsertProbe", title.c_str(), WS_OVERLAPPEDWINDOW, 20, 20, 900, 700, nullptr, nullptr,
                             nullptr, nullptr);
    if (!g_main)
        return 1;
    ShowWindow(g_main, SW_SHOW);
    UpdateWindow(g_main);
    say(UserDisplayAvailable() ? "ready on a display" : "ready headless");
    PostMessageW(g_main, kStart, 0, 0);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
