#include "platform/mfcui/FileDialog.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {

thread_local DWORD t_lastError = 0;

constexpr const char16_t* kFrameClass = u"QvCommonFileDialog";

std::u16string CurrentDirectory()
{
    WCHAR buf[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buf);
    return n > 0 && n <= MAX_PATH ? std::u16string(buf, n) : std::u16string();
}

std::u16string WindowText(HWND h)
{
    int n = GetWindowTextLengthW(h);
    std::u16string s(size_t(n) + 1, u'\0');
    n = GetWindowTextW(h, s.data(), n + 1);
    s.resize(size_t(n < 0 ? 0 : n));
    return s;
}

std::u16string Trimmed(std::u16string s)
{
    size_t b = s.find_first_not_of(u' ');
    if (b == std::u16string::npos)
        return {};
    size_t e = s.find_last_not_of(u' ');
    return s.substr(b, e - b + 1);
}

// Copies text into a caller's buffer of cch units as the CDM_GET* messages do: the length
// needed (with the terminator) is answered; nothing is copied when it does not fit.
LRESULT AnswerText(const std::u16string& text, WPARAM cch, LPARAM buffer)
{
    auto need = LRESULT(text.size() + 1);
    if (buffer != 0 && WPARAM(need) <= cch)
        lstrcpynW(reinterpret_cast<LPWSTR>(buffer), text.c_str(), int(need));
    return need;
}

// Enter in the file-name box presses the default button at once, as the dialog manager does on
// Windows (before the key's release reaches the box).
WNDPROC g_nameBoxProc = nullptr;
LRESULT CALLBACK NameBoxProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return 0;
    }
    if (msg == WM_CHAR && wParam == u'\r')
        return 0;
    return CallWindowProcW(g_nameBoxProc, h, msg, wParam, lParam);
}

// One run of the dialog: its frame window, the child dialog it holds and what is shown.
class FileDialogRun {
public:
    FileDialogRun(OPENFILENAMEW& ofn, bool open, CDialog& child) : m_ofn(ofn), m_open(open), m_child(child) {}

    INT_PTR Run();
    DWORD Error() const { return m_error; }

private:
    static LRESULT CALLBACK FrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnFrameMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    std::u16string Title() const
    {
        if (m_ofn.lpstrTitle && *m_ofn.lpstrTitle)
            return m_ofn.lpstrTitle;
        return m_open ? u"Open" : u"Save As";
    }
    HWND FileNameBox() const { return GetDlgItem(m_frame, cmb13); }
    std::u16string Resolve(const std::u16string& name) const;
    bool MakeFrame(HWND owner);
    bool MakeChild();
    LRESULT Notify(UINT code);
    bool Navigate(const std::u16string& path, bool notify);
    void SelectType(int index1);
    void PressOk();
    void Cancel();
    void End(int result)
    {
        m_result = result;
        m_ended = true;
    }
    BOOL AnswerFromScript();

    OPENFILENAMEW& m_ofn;
    bool m_open;
    CDialog& m_child;
    HWND m_frame = nullptr;
    CWnd m_frameWnd; // the frame as the child's parent object, for the run
    std::u16string m_folder;
    std::vector<std::u16string> m_typeNames;
    int m_navigations = 0;
    bool m_ended = false;
    int m_result = IDCANCEL;
    DWORD m_error = 0;
};

std::u16string FileDialogRun::Resolve(const std::u16string& name) const
{
    WCHAR combined[MAX_PATH * 2] = {};
    std::u16string joined = name;
    if (PathIsRelativeW(name.c_str()))
        joined = m_folder + (m_folder.empty() || m_folder.back() == u'\\' ? u"" : u"\\") + name;
    DWORD n = GetFullPathNameW(joined.c_str(), MAX_PATH * 2, combined, nullptr);
    if (n == 0 || n >= MAX_PATH * 2)
        return joined;
    return std::u16string(combined, n);
}

bool FileDialogRun::MakeFrame(HWND owner)
{
    static const bool registered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &FileDialogRun::FrameProc;
        wc.lpszClassName = kFrameClass;
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered || !AfxRegisterControlClasses())
        return false;
    m_frame = CreateWindowExW(0, kFrameClass, Title().c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 560, 400,
                              owner, nullptr, nullptr, nullptr);
    if (!m_frame)
        return false;
    SetWindowLongPtrW(m_frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_frameWnd.Attach(m_frame);
    struct Item {
        const char16_t* cls;
        const char16_t* text;
        DWORD style;
        int id;
        RECT r;
    };
    const Item items[] = {
        {u"Button", m_open ? u"&Open" : u"&Save", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, {460, 300, 550, 322}},
        {u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, {460, 328, 550, 350}},
        {u"Static", u"Look &in:", SS_LEFT, stc4, {10, 10, 70, 25}},
        {u"ComboBox", u"", CBS_DROPDOWNLIST | WS_TABSTOP, cmb2, {75, 8, 325, 188}},
        {u"Static", u"", SS_LEFT, lst1, {10, 40, 550, 290}},
        {u"Static", u"File &name:", SS_LEFT, stc3, {10, 302, 70, 317}},
        {u"ComboBox", u"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_TABSTOP, cmb13, {80, 300, 450, 450}},
        {u"Static", u"Files of &type:", SS_LEFT, stc2, {10, 330, 70, 345}},
        {u"ComboBox", u"", CBS_DROPDOWNLIST | WS_TABSTOP, cmb1, {80, 328, 450, 478}},
    };
    for (const Item& it : items) {
        HWND h = CreateWindowExW(0, it.cls, it.text, it.style | WS_CHILD | WS_VISIBLE, int(it.r.left), int(it.r.top),
                                 int(it.r.right - it.r.left), int(it.r.bottom - it.r.top), m_frame,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), nullptr, nullptr);
        if (!h)
            return false;
    }
    HWND nameBox = GetDlgItem(m_frame, cmb13);
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(nameBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NameBoxProc)));
    if (!g_nameBoxProc)
        g_nameBoxProc = old;
    HWND types = GetDlgItem(m_frame, cmb1);
    for (const std::u16string& name : m_typeNames)
        SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    return true;
}

bool FileDialogRun::MakeChild()
{
    const bool fromTemplate = (m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName != nullptr;
    if (fromTemplate) {
        m_child.m_hResourceModule = m_ofn.hInstance;
        if (!m_child.Create(m_ofn.lpTemplateName, &m_frameWnd))
            return false;
        // The child is shown covering the frame, which grows to hold a larger template, as on
        // Windows.
        RECT frameRc{}, childRc{};
        GetClientRect(m_frame, &frameRc);
        GetWindowRect(m_child.m_hWnd, &childRc);
        const int w = std::max(int(frameRc.right), int(childRc.right - childRc.left));
        const int h = std::max(int(frameRc.bottom), int(childRc.bottom - childRc.top));
        if (w > frameRc.right || h > frameRc.bottom) {
            RECT outer{0, 0, w, h};
            AdjustWindowRectEx(&outer, DWORD(GetWindowLongPtrW(m_frame, GWL_STYLE)), FALSE, 0);
            SetWindowPos(m_frame, nullptr, 0, 0, int(outer.right - outer.left), int(outer.bottom - outer.top),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        SetWindowPos(m_child.m_hWnd, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return m_child.m_hWnd != nullptr;
    }
    RECT rc{};
    GetClientRect(m_frame, &rc);
    if (!m_child.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 0, 0, int(rc.right), int(rc.bottom),
                          m_frame, nullptr))
        return false;
    m_child.SendMessage(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&m_ofn));
    return m_child.m_hWnd != nullptr;
}

LRESULT FileDialogRun::Notify(UINT code)
{
    if (!m_child.m_hWnd)
        return 0;
    OFNOTIFYW n{};
    n.hdr.hwndFrom = m_frame;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = &m_ofn;
    n.pszFile = code == CDN_FILEOK ? m_ofn.lpstrFile : nullptr;
    return m_child.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

bool FileDialogRun::Navigate(const std::u16string& path, bool notify)
{
    std::u16string full = Resolve(path);
    if (!PathIsDirectoryW(full.c_str()) || !SetCurrentDirectoryW(full.c_str()))
        return false;
    m_folder = CurrentDirectory();
    if (m_folder.empty())
        m_folder = full;
    ++m_navigations;
    HWND lookIn = GetDlgItem(m_frame, cmb2);
    SendMessageW(lookIn, CB_RESETCONTENT, 0, 0);
    SendMessageW(lookIn, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_folder.c_str()));
    SendMessageW(lookIn, CB_SETCURSEL, 0, 0);
    if (notify)
        Notify(CDN_FOLDERCHANGE);
    return true;
}

void FileDialogRun::SelectType(int index1)
{
    if (index1 < 1 || size_t(index1) > m_typeNames.size())
        return;
    SendMessageW(GetDlgItem(m_frame, cmb1), CB_SETCURSEL, WPARAM(index1 - 1), 0);
    m_ofn.nFilterIndex = DWORD(index1);
    Notify(CDN_TYPECHANGE);
}

void FileDialogRun::PressOk()
{
    std::u16string text = Trimmed(WindowText(FileNameBox()));
    if (text.empty())
        return;
    std::u16string full = Resolve(text);
    if (PathIsDirectoryW(full.c_str())) {
        if (Navigate(full, true))
            SetWindowTextW(FileNameBox(), u"");
        return;
    }
    if (text.find_first_of(u"*?") != std::u16string::npos)
        return; // a pattern filters the list; nothing is chosen
    size_t slash = full.find_last_of(u"\\/");
    std::u16string folder = slash == std::u16string::npos ? m_folder : full.substr(0, slash);
    std::u16string name = slash == std::u16string::npos ? full : full.substr(slash + 1);
    if (name.find(u'.') == std::u16string::npos && m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt) {
        full += u'.';
        full += m_ofn.lpstrDefExt;
        name = full.substr(slash == std::u16string::npos ? 0 : slash + 1);
    }
    const std::u16string title = Title();
    if (!(m_ofn.Flags & OFN_NOVALIDATE) && (m_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) &&
        !folder.empty() && !PathIsDirectoryW(folder.c_str())) {
        MessageBoxW(m_frame, (full + u"\nThe path does not exist.").c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    const bool exists = PathFileExistsW(full.c_str());
    if (!(m_ofn.Flags & OFN_NOVALIDATE) && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
        MessageBoxW(m_frame, (name + u"\nFile not found.\nCheck the file name and try again.").c_str(), title.c_str(),
                    MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_open && (m_ofn.Flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBoxW(m_frame, (name + u" already exists.\nDo you want to replace it?").c_str(), title.c_str(),
                    MB_YESNO | MB_ICONWARNING) != IDYES)
        return;

    if (!m_ofn.lpstrFile || full.size() + 1 > m_ofn.nMaxFile) {
        if (m_ofn.lpstrFile && m_ofn.nMaxFile >= 1)
            m_ofn.lpstrFile[0] = WCHAR(full.size() + 1 > 0xFFFF ? 0xFFFF : full.size() + 1);
        m_error = FNERR_BUFFERTOOSMALL;
        End(0);
        return;
    }
    lstrcpynW(m_ofn.lpstrFile, full.c_str(), int(full.size() + 1));
    size_t nameAt = full.size() - name.size();
    size_t dot = name.find_last_of(u'.');
    m_ofn.nFileOffset = WORD(nameAt);
    m_ofn.nFileExtension = dot == std::u16string::npos ? WORD(0) : WORD(nameAt + dot + 1);
    if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0)
        lstrcpynW(m_ofn.lpstrFileTitle, name.c_str(), int(m_ofn.nMaxFileTitle));
    if (Notify(CDN_FILEOK) != 0)
        return; // the hook refused the name: the dialog stays
    End(IDOK);
}

void FileDialogRun::Cancel()
{
    if (m_child.m_hWnd)
        m_child.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    End(IDCANCEL);
}

LRESULT CALLBACK FileDialogRun::FrameProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* run = reinterpret_cast<FileDialogRun*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (run == nullptr)
        return DefWindowProcW(h, msg, wParam, lParam);
    return run->OnFrameMessage(msg, wParam, lParam);
}

LRESULT FileDialogRun::OnFrameMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            PressOk();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            Cancel();
            return 0;
        }
        if (LOWORD(wParam) == cmb1 && HIWORD(wParam) == CBN_SELCHANGE) {
            LRESULT sel = SendMessageW(GetDlgItem(m_frame, cmb1), CB_GETCURSEL, 0, 0);
            if (sel >= 0) {
                m_ofn.nFilterIndex = DWORD(sel + 1);
                Notify(CDN_TYPECHANGE);
            }
            return 0;
        }
        break;
    case WM_CLOSE:
        Cancel();
        return 0;
    case CDM_GETFOLDERPATH:
        return AnswerText(m_folder, wParam, lParam);
    case CDM_GETSPEC:
        return AnswerText(Trimmed(WindowText(FileNameBox())), wParam, lParam);
    case CDM_GETFILEPATH: {
        std::u16string text = Trimmed(WindowText(FileNameBox()));
        return AnswerText(text.empty() ? std::u16string() : Resolve(text), wParam, lParam);
    }
    case CDM_SETCONTROLTEXT:
        return SetWindowTextW(GetDlgItem(m_frame, int(wParam)), reinterpret_cast<LPCWSTR>(lParam));
    case CDM_HIDECONTROL:
        ShowWindow(GetDlgItem(m_frame, int(wParam)), SW_HIDE);
        return 0;
    case CDM_SETDEFEXT:
        m_ofn.lpstrDefExt = reinterpret_cast<LPCWSTR>(lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_frame, msg, wParam, lParam);
}

BOOL FileDialogRun::AnswerFromScript()
{
    const std::u16string title = Title();
    HeadlessAnswer a;
    if (!HeadlessScriptTake(title, u"", &a))
        return FALSE;
    for (const auto& [id, value] : a.values) {
        switch (id) {
        case cmb2:
            if (!Navigate(value, true))
                HeadlessLog(u"File dialog \"" + title + u"\": no folder \"" + value + u"\"");
            break;
        case cmb1: {
            std::string digits(value.begin(), value.end());
            SelectType(std::atoi(digits.c_str()));
            break;
        }
        case cmb13:
        case edt1:
            SetWindowTextW(FileNameBox(), value.c_str());
            Notify(CDN_SELCHANGE);
            break;
        default:
            if (HWND h = GetDlgItem(m_child.m_hWnd, id))
                AfxSetControlValueForTesting(h, value);
            break;
        }
    }
    HeadlessLog(u"File dialog \"" + title + u"\" -> " +
                (a.button == IDOK ? u"OK" : a.button == IDCANCEL ? u"Cancel" : u"a button") + u" (scripted)");
    if (a.button == IDOK || a.button == IDCANCEL)
        PostMessageW(m_frame, WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED), 0);
    else
        PostMessageW(m_child.m_hWnd, WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED), 0);
    return TRUE;
}

INT_PTR FileDialogRun::Run()
{
    m_error = 0;
    const std::u16string savedCwd = CurrentDirectory();
    for (LPCWSTR p = m_ofn.lpstrFilter; p && *p;) {
        std::u16string name = p;
        p += name.size() + 1;
        if (!*p)
            break;
        m_typeNames.push_back(name);
        p += lstrlenW(p) + 1;
    }
    HWND owner = m_ofn.hwndOwner;
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    if (!MakeFrame(owner)) {
        m_frameWnd.Detach();
        if (m_frame)
            DestroyWindow(m_frame);
        m_error = CDERR_DIALOGFAILURE;
        return 0;
    }

    // What is shown at first: the initial folder (else the folder of the initial file, else the
    // current one), the initial file's name and the preselected type.
    // The folder of a path in lpstrFile comes first, then lpstrInitialDir, then the current one.
    std::u16string initialFile = m_ofn.lpstrFile ? m_ofn.lpstrFile : u"";
    std::u16string initialName = initialFile;
    size_t slash = initialFile.find_last_of(u"\\/");
    bool placed = false;
    if (slash != std::u16string::npos) {
        initialName = initialFile.substr(slash + 1);
        placed = Navigate(initialFile.substr(0, slash + 1), false);
    }
    if (!placed && m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
        placed = Navigate(m_ofn.lpstrInitialDir, false);
    if (!placed && !Navigate(savedCwd, false))
        m_folder = savedCwd;
    SetWindowTextW(FileNameBox(), initialName.c_str());
    if (!m_typeNames.empty()) {
        DWORD index = m_ofn.nFilterIndex;
        if (index < 1 || index > m_typeNames.size())
            index = 1;
        m_ofn.nFilterIndex = index;
        SendMessageW(GetDlgItem(m_frame, cmb1), CB_SETCURSEL, WPARAM(index - 1), 0);
    }

    BOOL ownerWasDisabled = owner ? EnableWindow(owner, FALSE) : FALSE;
    ShowWindow(m_frame, SW_SHOWNORMAL);
    const int navigationsBefore = m_navigations;
    LPCWSTR initialDirBefore = m_ofn.lpstrInitialDir;
    if (!MakeChild()) {
        m_error = CDERR_DIALOGFAILURE;
        End(0);
    } else {
        // The child may name the initial folder while it initialises.
        if (m_navigations == navigationsBefore && m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir &&
            m_ofn.lpstrInitialDir != initialDirBefore)
            Navigate(m_ofn.lpstrInitialDir, false);
        Notify(CDN_FOLDERCHANGE);
        Notify(CDN_INITDONE);
    }
    if (!m_ended) {
        qvmfc::RunHeadlessModalLoop(
            m_child, [this] { return m_ended; }, [this](bool) { return AnswerFromScript(); },
            [this](bool noAnswer) {
                if (noAnswer)
                    HeadlessLog(u"file dialog \"" + Title() + u"\" cancelled: no one to answer it");
                if (!m_ended)
                    Cancel();
            });
    }
    if (m_ofn.Flags & OFN_NOCHANGEDIR)
        SetCurrentDirectoryW(savedCwd.c_str());
    if (m_child.m_hWnd)
        m_child.DestroyWindow();
    SetWindowLongPtrW(m_frame, GWLP_USERDATA, 0);
    m_frameWnd.Detach();
    DestroyWindow(m_frame);
    if (owner && !ownerWasDisabled)
        EnableWindow(owner, TRUE);
    return m_ended ? m_result : IDCANCEL;
}

// The child dialog of the plain API: the hook sees every message first.
class HookChild : public CDialog {
public:
    explicit HookChild(OPENFILENAMEW& ofn) : m_ofn(ofn) { m_lInitParam = reinterpret_cast<LPARAM>(&ofn); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if ((m_ofn.Flags & OFN_ENABLEHOOK) && m_ofn.lpfnHook) {
            UINT_PTR r = m_ofn.lpfnHook(m_hWnd, message, wParam, lParam);
            if (message == WM_NOTIFY || (r != 0 && message != WM_INITDIALOG))
                return LRESULT(r);
        }
        if (message == WM_INITDIALOG)
            return TRUE;
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    OPENFILENAMEW& m_ofn;
};

BOOL RunPlain(LPOPENFILENAMEW ofn, bool open)
{
    t_lastError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_lastError = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    HookChild child(*ofn);
    FileDialogRun run(*ofn, open, child);
    INT_PTR r = run.Run();
    t_lastError = run.Error();
    return r == IDOK;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn) { return RunPlain(lpofn, true); }

BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn) { return RunPlain(lpofn, false); }

DWORD CommDlgExtendedError() { return t_lastError; }

// ---- CCommonDialog ----

CCommonDialog::CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }

CCommonDialog::~CCommonDialog() = default;

void CCommonDialog::OnOK() { UpdateData(TRUE); }

void CCommonDialog::OnCancel() {}

// ---- CFileDialog ----

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_szFileName{}, m_szFileTitle{}
{
    m_ofn.lStructSize = sizeof(OPENFILENAMEW);
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = MAX_PATH;
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = 64;
    m_ofn.lpstrDefExt = lpszDefExt;
    m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.hInstance = AfxGetResourceHandle();
    if (lpszFileName)
        lstrcpynW(m_szFileName, lpszFileName, MAX_PATH);
    if (lpszFilter) {
        m_filterBuffer = lpszFilter;
        for (char16_t& c : m_filterBuffer)
            if (c == u'|')
                c = u'\0';
        m_filterBuffer.push_back(u'\0');
        m_ofn.lpstrFilter = m_filterBuffer.c_str();
    }
    m_lInitParam = reinterpret_cast<LPARAM>(&m_ofn);
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    if (m_pParentWnd && !m_ofn.hwndOwner)
        m_ofn.hwndOwner = m_pParentWnd->m_hWnd;
    FileDialogRun run(m_ofn, m_bOpenFileDialog != FALSE, *this);
    INT_PTR r = run.Run();
    t_lastError = run.Error();
    return r;
}

CString CFileDialog::GetPathName() const
{
    if (m_hWnd && GetParent()) {
        WCHAR buf[MAX_PATH] = {};
        LRESULT n = ::SendMessageW(::GetParent(m_hWnd), CDM_GETFILEPATH, MAX_PATH, reinterpret_cast<LPARAM>(buf));
        if (n > 0 && n <= MAX_PATH)
            return CString(buf);
    }
    return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : u"");
}

CString CFileDialog::GetFileName() const
{
    CString path = GetPathName();
    return CString(PathFindFileNameW(path.GetString()));
}

CString CFileDialog::GetFileExt() const
{
    CString name = GetFileName();
    LPCWSTR ext = PathFindExtensionW(name.GetString());
    return CString(*ext == u'.' ? ext + 1 : ext);
}

CString CFileDialog::GetFileTitle() const
{
    CString name = GetFileName();
    std::u16string s = name.GetString();
    size_t dot = s.find_last_of(u'.');
    return CString(dot == std::u16string::npos ? s.c_str() : s.substr(0, dot).c_str());
}

CString CFileDialog::GetFolderPath() const
{
    if (!m_hWnd || !::GetParent(m_hWnd))
        return CString();
    WCHAR buf[MAX_PATH] = {};
    LRESULT n = ::SendMessageW(::GetParent(m_hWnd), CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(buf));
    return n > 0 && n <= MAX_PATH ? CString(buf) : CString();
}

void CFileDialog::SetControlText(int nID, LPCTSTR lpsz)
{
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, WPARAM(nID), reinterpret_cast<LPARAM>(lpsz));
}

void CFileDialog::HideControl(int nID)
{
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), CDM_HIDECONTROL, WPARAM(nID), 0);
}

void CFileDialog::SetDefExt(LPCTSTR lpsz)
{
    if (m_hWnd)
        ::SendMessageW(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, reinterpret_cast<LPARAM>(lpsz));
    else
        m_ofn.lpstrDefExt = lpsz;
}

BOOL CFileDialog::OnFileNameOK() { return FALSE; }

void CFileDialog::OnInitDone() {}

void CFileDialog::OnFileNameChange() {}

void CFileDialog::OnFolderChange() {}

void CFileDialog::OnTypeChange() {}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (n && n->hdr.hwndFrom == ::GetParent(m_hWnd)) {
        switch (n->hdr.code) {
        case CDN_INITDONE:
            OnInitDone();
            return TRUE;
        case CDN_SELCHANGE:
            OnFileNameChange();
            return TRUE;
        case CDN_FOLDERCHANGE:
            OnFolderChange();
            return TRUE;
        case CDN_TYPECHANGE:
            OnTypeChange();
            return TRUE;
        case CDN_FILEOK:
            *pResult = OnFileNameOK();
            return TRUE;
        default:
            break;
        }
    }
    return CCommonDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CFileDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A hook of the caller's own sees the child's messages first, as the common dialog lets it.
    if ((m_ofn.Flags & OFN_ENABLEHOOK) && m_ofn.lpfnHook) {
        UINT_PTR r = m_ofn.lpfnHook(m_hWnd, message, wParam, lParam);
        if (r != 0 && message != WM_INITDIALOG)
            return LRESULT(r);
    }
    return CCommonDialog::WindowProc(message, wParam, lParam);
}
