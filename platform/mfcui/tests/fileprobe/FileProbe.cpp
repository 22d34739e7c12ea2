// A small windowed program for the file dialogs' display test: a frame that, once shown, runs
// one file dialog or the folder browser over itself and says on standard output what a user
// meets in it:
//   place <control> x y w h   where a control of the dialog shows on the screen (its client
//                             area; "client" the dialog's own), once the dialog shows; "row
//                             <height>" for the list's rows, then "shown"; again after each
//                             size the dialog takes, then "sized"
//   folder <path>             the folder shown, at the start and after each change
//   list <name>|<name>|...    the list's rows (folders end in "\") after each change
//   name <text>               the name box after the list's selection changed
//   frame disabled|enabled    a message box over the dialog came and went
//   result <path> / cancelled and "type <n>" when the dialog ends; then the program ends.
// Paths are in the dialogs' Windows form, UTF-8.
// shell-open-modes is the shell's open dialog with the four open modes on its open button;
// "mode <n>" says the one chosen.
//   fileprobe <title> classic-open|classic-save|shell-open|shell-save|shell-open-modes|browse <folder>
//             [<filter: name|pattern|...>] [<default extension>]
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/FolderBrowser.h"
#include "platform/mfcui/ShObjIdl.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr UINT kStart = WM_APP + 1, kReport = WM_APP + 2;
constexpr int kUpButton = 0xA001, kFirstCustom = 0x7100;

HWND g_main = nullptr;
HWND g_dialog = nullptr;
WNDPROC g_dialogProc = nullptr;
std::string g_mode;
std::u16string g_folder, g_filter, g_defExt;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string utf8(const std::u16string& s) { return qvwin::ToUtf8(s); }

std::u16string textOf(HWND h)
{
    std::u16string t(size_t(GetWindowTextLengthW(h)) + 1, u'\0');
    t.resize(size_t(std::max(0, GetWindowTextW(h, t.data(), int(t.size())))));
    return t;
}

// The dialog over the frame (an owned window, found among the frame's own).
HWND dialogWindow()
{
    HWND h = FindWindowW(u"QvCommonFileDialog", nullptr);
    return h ? h : FindWindowExW(g_main, nullptr, u"QvCommonFileDialog", nullptr);
}

void sayList()
{
    HWND list = GetDlgItem(dialogWindow(), lst1);
    std::string line = "list ";
    const int n = int(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        std::u16string item(size_t(SendMessageW(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, u'\0');
        item.resize(size_t(SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()))));
        // The rows do not say which are folders; the folder shown does.
        if (PathIsDirectoryW((g_folder + u"\\" + item).c_str()))
            item += u"\\";
        line += (i ? "|" : "") + utf8(item);
    }
    say(line);
}

void sayFolder(const std::u16string& folder)
{
    g_folder = folder;
    say("folder " + utf8(folder));
    sayList();
}

// Message boxes over the dialog disable it while they are up.
void sayPlaces();

// A size the dialog takes says its places again, then "sized".
LRESULT CALLBACK DialogProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_ENABLE)
        say(wp ? "frame enabled" : "frame disabled");
    const LRESULT result = CallWindowProcW(g_dialogProc, h, m, wp, lp);
    if (m == WM_SIZE) {
        sayPlaces();
        say("sized");
    }
    return result;
}

// Where the dialog's client area and its controls show on the screen.
void sayPlaces()
{
    const struct {
        const char* name;
        int id;
    } controls[] = {{"client", 0},  {"look", cmb2}, {"up", kUpButton}, {"list", lst1},         {"name", cmb13},
                    {"type", cmb1}, {"ok", IDOK},   {"cancel", IDCANCEL}, {"custom", kFirstCustom}};
    for (const auto& c : controls) {
        HWND h = c.id ? GetDlgItem(g_dialog, c.id) : g_dialog;
        if (!h)
            continue;
        RECT r;
        GetClientRect(h, &r);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        say(std::string("place ") + c.name + " " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
            std::to_string(r.right) + " " + std::to_string(r.bottom));
    }
}

void report()
{
    g_dialog = dialogWindow();
    if (!g_dialog)
        return;
    g_dialogProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(g_dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DialogProc)));
    sayPlaces();
    say("row " + std::to_string(SendMessageW(GetDlgItem(g_dialog, lst1), LB_GETITEMHEIGHT, 0, 0)));
    sayList();
    say("shown");
}

std::u16string nameBoxText() { return textOf(GetDlgItem(dialogWindow(), cmb13)); }

// ---- the common dialog ----

UINT_PTR CALLBACK Hook(HWND child, UINT msg, WPARAM, LPARAM lp)
{
    if (msg != WM_NOTIFY)
        return 0;
    const auto* n = reinterpret_cast<const OFNOTIFYW*>(lp);
    WCHAR folder[MAX_PATH] = {};
    switch (n->hdr.code) {
    case CDN_FOLDERCHANGE:
        SendMessageW(GetParent(child), CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
        sayFolder(folder);
        break;
    case CDN_TYPECHANGE:
        sayList();
        break;
    case CDN_SELCHANGE:
        say("name " + utf8(nameBoxText()));
        break;
    default:
        break;
    }
    return 0;
}

void runClassic(bool open)
{
    std::u16string filter = g_filter;
    for (char16_t& c : filter)
        if (c == u'|')
            c = u'\0';
    filter += u'\0';
    WCHAR file[MAX_PATH] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = g_main;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = g_folder.c_str();
    ofn.lpstrDefExt = g_defExt.empty() ? nullptr : g_defExt.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                (open ? OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    ofn.lpfnHook = &Hook;
    const BOOL ok = open ? GetOpenFileNameW(&ofn) : GetSaveFileNameW(&ofn);
    say("type " + std::to_string(ofn.nFilterIndex));
    say(ok ? "result " + utf8(file) : "cancelled");
}

// ---- the shell's item dialogs ----

std::u16string pathOf(IShellItem* item)
{
    LPWSTR name = nullptr;
    if (!item || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)))
        return {};
    std::u16string s = name;
    CoTaskMemFree(name);
    return s;
}

class Events final : public IFileDialogEvents {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IFileDialogEvents) {
            *ppv = static_cast<IFileDialogEvents*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP OnFileOk(IFileDialog*) override { return S_OK; }
    STDMETHODIMP OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
    STDMETHODIMP OnFolderChange(IFileDialog* d) override
    {
        IShellItem* folder = nullptr;
        if (SUCCEEDED(d->GetFolder(&folder))) {
            sayFolder(pathOf(folder));
            folder->Release();
        }
        return S_OK;
    }
    STDMETHODIMP OnSelectionChange(IFileDialog*) override
    {
        say("name " + utf8(nameBoxText()));
        return S_OK;
    }
    STDMETHODIMP OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) override { return S_OK; }
    STDMETHODIMP OnTypeChange(IFileDialog*) override
    {
        if (dialogWindow())
            sayList();
        return S_OK;
    }
    STDMETHODIMP OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) override { return S_OK; }
};

void runShell(bool open)
{
    qvmfc::RegisterShellFileDialogClasses();
    IFileDialog* d = nullptr;
    if (FAILED(CoCreateInstance(open ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr, CLSCTX_ALL,
                                IID_IFileDialog, reinterpret_cast<void**>(&d)))) {
        say("cancelled");
        return;
    }
    std::vector<std::u16string> pieces;
    for (size_t at = 0; at < g_filter.size();) {
        size_t bar = g_filter.find(u'|', at);
        pieces.push_back(g_filter.substr(at, bar == std::u16string::npos ? std::u16string::npos : bar - at));
        at = bar == std::u16string::npos ? g_filter.size() : bar + 1;
    }
    std::vector<COMDLG_FILTERSPEC> types;
    for (size_t i = 0; i + 1 < pieces.size(); i += 2)
        types.push_back({pieces[i].c_str(), pieces[i + 1].c_str()});
    if (!types.empty())
        d->SetFileTypes(UINT(types.size()), types.data());
    if (!g_defExt.empty())
        d->SetDefaultExtension(g_defExt.c_str());
    IShellItem* start = nullptr;
    if (SUCCEEDED(SHCreateItemFromParsingName(g_folder.c_str(), nullptr, IID_IShellItem,
                                              reinterpret_cast<void**>(&start)))) {
        d->SetFolder(start);
        start->Release();
    }
    // The open modes a program adds to the open button, as the framework's open dialog does.
    IFileDialogCustomize* customize = nullptr;
    if (g_mode == "shell-open-modes" && SUCCEEDED(d->QueryInterface(IID_IFileDialogCustomize,
                                                                    reinterpret_cast<void**>(&customize)))) {
        d->SetOkButtonLabel(u"&Open");
        customize->EnableOpenDropDown(0);
        const char16_t* labels[] = {u"&Open Shared", u"Open Shared and Read-only", u"Open Exclusive",
                                    u"Open Exclusive and Read-only"};
        for (DWORD i = 0; i < 4; ++i)
            customize->AddControlItem(0, i + 1, labels[i]);
    }
    Events events;
    DWORD cookie = 0;
    d->Advise(&events, &cookie);
    const HRESULT hr = d->Show(g_main);
    if (customize) {
        DWORD mode = 0;
        customize->GetSelectedControlItem(0, &mode);
        say("mode " + std::to_string(mode));
        customize->Release();
    }
    UINT type = 0;
    d->GetFileTypeIndex(&type);
    say("type " + std::to_string(type));
    IShellItem* result = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(d->GetResult(&result))) {
        say("result " + utf8(pathOf(result)));
        result->Release();
    } else {
        say("cancelled");
    }
    d->Unadvise(cookie);
    d->Release();
}

// ---- the folder browser ----

// The browser tells each selection: a folder chosen in the list, or the folder shown.
int CALLBACK BrowseCallback(HWND browser, UINT msg, LPARAM lp, LPARAM)
{
    // It starts in the folder named on the command line, as the programs' callbacks do.
    if (msg == BFFM_INITIALIZED)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(g_folder.c_str()));
    if (msg == BFFM_SELCHANGED) {
        WCHAR path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lp), path))
            say("selected " + utf8(path));
        if (dialogWindow() && nameBoxText().empty())
            sayFolder(path);
    }
    return 0;
}

void runBrowse()
{
    WCHAR name[MAX_PATH] = {};
    BROWSEINFOW bi{};
    bi.hwndOwner = g_main;
    bi.pszDisplayName = name;
    bi.lpszTitle = u"Choose the folder for the pictures";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = &BrowseCallback;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
    WCHAR path[MAX_PATH] = {};
    if (chosen && SHGetPathFromIDListW(chosen, path))
        say("result " + utf8(path) + " named " + utf8(name));
    else
        say("cancelled");
    CoTaskMemFree(chosen);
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
    case kStart:
        if (g_mode == "classic-open" || g_mode == "classic-save")
            runClassic(g_mode == "classic-open");
        else if (g_mode == "shell-open" || g_mode == "shell-save" || g_mode == "shell-open-modes")
            runShell(g_mode != "shell-save");
        else
            runBrowse();
        DestroyWindow(h);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: fileprobe <title> classic-open|classic-save|shell-open|shell-save|browse <folder> "
                   "[<filter>] [<default extension>]\n",
                   stderr);
        return 2;
    }
    g_mode = argv[2];
    g_folder = qvwin::FromLinuxPath(argv[3]);
    g_filter = argc > 4 ? qvwin::FromUtf8(argv[4]) : u"All Files|*.*";
    g_defExt = argc > 5 ? qvwin::FromUtf8(argv[5]) : u"";
    if (!AfxRegisterControlClasses())
        return 1;
    WNDCLASSW wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = u"FileProbe";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    const std::u16string title = qvwin::FromUtf8(argv[1]);
    g_main = CreateWindowExW(0, u"FileProbe", title.c_str(), WS_OVERLAPPEDWINDOW, 20, 20, 900, 700, nullptr, nullptr,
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
