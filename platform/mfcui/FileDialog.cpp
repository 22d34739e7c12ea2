#include "platform/mfcui/FileDialog.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/internal/FileDialogFrame.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)

namespace {

thread_local DWORD t_lastError = 0;

std::u16string CurrentDirectory()
{
    WCHAR buf[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, buf);
    return n > 0 && n <= MAX_PATH ? std::u16string(buf, n) : std::u16string();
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

// One run of the dialog: its frame, the child dialog it holds and what the caller gets.
class FileDialogRun final : public qvmfc::FileDialogHost {
public:
    FileDialogRun(OPENFILENAMEW& ofn, bool open, CDialog& child) : m_ofn(ofn), m_open(open), m_child(child) {}

    INT_PTR Run();
    DWORD Error() const { return m_error; }

    bool FolderChanging(const std::u16string& folder) override;
    void FolderChanged() override { Notify(CDN_FOLDERCHANGE); }
    void SelectionChanged() override { Notify(CDN_SELCHANGE); }
    void TypeChanged() override
    {
        m_ofn.nFilterIndex = DWORD(m_frame->TypeIndex());
        Notify(CDN_TYPECHANGE);
    }
    bool Choose(const std::u16string& path, size_t nameAt) override;
    void Cancel() override;
    bool FrameMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    std::u16string Title() const
    {
        if (m_ofn.lpstrTitle && *m_ofn.lpstrTitle)
            return m_ofn.lpstrTitle;
        return m_open ? u"Open" : u"Save As";
    }
    qvmfc::FileDialogFrame::Setup MakeSetup() const;
    bool MakeChild();
    LRESULT Notify(UINT code);
    void End(int result)
    {
        m_result = result;
        m_ended = true;
    }
    BOOL AnswerFromScript();

    OPENFILENAMEW& m_ofn;
    bool m_open;
    CDialog& m_child;
    std::unique_ptr<qvmfc::FileDialogFrame> m_frame;
    CWnd m_frameWnd; // the frame as the child's parent object, for the run
    int m_navigations = 0;
    bool m_ended = false;
    int m_result = IDCANCEL;
    DWORD m_error = 0;
};

qvmfc::FileDialogFrame::Setup FileDialogRun::MakeSetup() const
{
    qvmfc::FileDialogFrame::Setup setup;
    setup.open = m_open;
    setup.title = Title();
    for (LPCWSTR p = m_ofn.lpstrFilter; p && *p;) {
        std::u16string name = p;
        p += name.size() + 1;
        if (!*p)
            break;
        setup.types.push_back({name, p});
        p += lstrlenW(p) + 1;
    }
    setup.typeIndex = int(m_ofn.nFilterIndex);
    setup.defExt = m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : u"";
    const DWORD f = m_ofn.Flags;
    setup.validate = !(f & OFN_NOVALIDATE);
    setup.pathMustExist = (f & OFN_PATHMUSTEXIST) != 0;
    setup.fileMustExist = (f & OFN_FILEMUSTEXIST) != 0;
    setup.overwritePrompt = (f & OFN_OVERWRITEPROMPT) != 0;
    setup.noReadOnlyReturn = (f & OFN_NOREADONLYRETURN) != 0;
    setup.testWritable = !(f & OFN_NOTESTFILECREATE);
    setup.readOnlyBox = m_open && !(f & OFN_HIDEREADONLY);
    setup.readOnlyChecked = (f & OFN_READONLY) != 0;
    return setup;
}

// Changing folders changes the process's current folder, as on Windows.
bool FileDialogRun::FolderChanging(const std::u16string& folder)
{
    if (!SetCurrentDirectoryW(folder.c_str()))
        return false;
    ++m_navigations;
    return true;
}

bool FileDialogRun::MakeChild()
{
    HWND frame = m_frame->Window();
    const bool fromTemplate = (m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName != nullptr;
    if (fromTemplate) {
        m_child.m_hResourceModule = m_ofn.hInstance;
        if (!m_child.Create(m_ofn.lpTemplateName, &m_frameWnd))
            return false;
        // The child is shown covering the frame, which grows to hold a larger template, as on
        // Windows.
        RECT frameRc{}, childRc{};
        GetClientRect(frame, &frameRc);
        GetWindowRect(m_child.m_hWnd, &childRc);
        const int w = std::max(int(frameRc.right), int(childRc.right - childRc.left));
        const int h = std::max(int(frameRc.bottom), int(childRc.bottom - childRc.top));
        SetWindowPos(m_child.m_hWnd, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        m_frame->GrowClientTo(w, h);
        return m_child.m_hWnd != nullptr;
    }
    // Without a template the child has no controls and takes no room, so that the frame's own
    // controls take the user's clicks.
    if (!m_child.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr))
        return false;
    m_child.SendMessage(WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&m_ofn));
    return m_child.m_hWnd != nullptr;
}

LRESULT FileDialogRun::Notify(UINT code)
{
    if (!m_child.m_hWnd)
        return 0;
    OFNOTIFYW n{};
    n.hdr.hwndFrom = m_frame->Window();
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = &m_ofn;
    n.pszFile = code == CDN_FILEOK ? m_ofn.lpstrFile : nullptr;
    return m_child.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

bool FileDialogRun::Choose(const std::u16string& full, size_t nameAt)
{
    if (!m_ofn.lpstrFile || full.size() + 1 > m_ofn.nMaxFile) {
        if (m_ofn.lpstrFile && m_ofn.nMaxFile >= 1)
            m_ofn.lpstrFile[0] = WCHAR(full.size() + 1 > 0xFFFF ? 0xFFFF : full.size() + 1);
        m_error = FNERR_BUFFERTOOSMALL;
        End(0);
        return true;
    }
    const std::u16string name = full.substr(nameAt);
    lstrcpynW(m_ofn.lpstrFile, full.c_str(), int(full.size() + 1));
    size_t dot = name.find_last_of(u'.');
    m_ofn.nFileOffset = WORD(nameAt);
    m_ofn.nFileExtension = dot == std::u16string::npos ? WORD(0) : WORD(nameAt + dot + 1);
    if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0)
        lstrcpynW(m_ofn.lpstrFileTitle, name.c_str(), int(m_ofn.nMaxFileTitle));
    if (m_frame->Item(chx1))
        m_ofn.Flags = m_frame->ReadOnlyChecked() ? (m_ofn.Flags | OFN_READONLY) : (m_ofn.Flags & ~DWORD(OFN_READONLY));
    if (Notify(CDN_FILEOK) != 0)
        return false; // the hook refused the name: the dialog stays
    End(IDOK);
    return true;
}

void FileDialogRun::Cancel()
{
    if (m_child.m_hWnd)
        m_child.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    End(IDCANCEL);
}

bool FileDialogRun::FrameMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (msg) {
    case CDM_GETFOLDERPATH:
        *result = AnswerText(m_frame->Folder(), wParam, lParam);
        return true;
    case CDM_GETSPEC:
        *result = AnswerText(Trimmed(m_frame->NameText()), wParam, lParam);
        return true;
    case CDM_GETFILEPATH:
        *result = AnswerText(m_frame->Resolve(m_frame->NameText()), wParam, lParam);
        return true;
    case CDM_SETCONTROLTEXT:
        *result = SetWindowTextW(m_frame->Item(int(wParam)), reinterpret_cast<LPCWSTR>(lParam));
        return true;
    case CDM_HIDECONTROL:
        ShowWindow(m_frame->Item(int(wParam)), SW_HIDE);
        *result = 0;
        return true;
    case CDM_SETDEFEXT:
        m_ofn.lpstrDefExt = reinterpret_cast<LPCWSTR>(lParam);
        m_frame->SetDefExt(m_ofn.lpstrDefExt ? m_ofn.lpstrDefExt : u"");
        *result = 0;
        return true;
    default:
        return false;
    }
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
            if (!m_frame->Navigate(value, true))
                HeadlessLog(u"File dialog \"" + title + u"\": no folder \"" + value + u"\"");
            break;
        case cmb1: {
            std::string digits(value.begin(), value.end());
            m_frame->SelectType(std::atoi(digits.c_str()), true);
            break;
        }
        case cmb13:
        case edt1:
            m_frame->SetNameText(value);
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
        PostMessageW(m_frame->Window(), WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED), 0);
    else
        PostMessageW(m_child.m_hWnd, WM_COMMAND, MAKEWPARAM(a.button, BN_CLICKED), 0);
    return TRUE;
}

INT_PTR FileDialogRun::Run()
{
    m_error = 0;
    const std::u16string savedCwd = CurrentDirectory();
    HWND owner = m_ofn.hwndOwner;
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    m_frame = std::make_unique<qvmfc::FileDialogFrame>(*this, MakeSetup());
    if (!m_frame->Create(owner)) {
        m_frame.reset();
        m_error = CDERR_DIALOGFAILURE;
        return 0;
    }
    m_frameWnd.Attach(m_frame->Window());
    if (m_frame->TypeIndex() > 0)
        m_ofn.nFilterIndex = DWORD(m_frame->TypeIndex());

    // What is shown at first: the folder of a path in lpstrFile, else lpstrInitialDir, else the
    // current one; the initial file's name.
    std::u16string initialFile = m_ofn.lpstrFile ? m_ofn.lpstrFile : u"";
    std::u16string initialName = initialFile;
    size_t slash = initialFile.find_last_of(u"\\/");
    bool placed = false;
    if (slash != std::u16string::npos) {
        initialName = initialFile.substr(slash + 1);
        placed = m_frame->Navigate(initialFile.substr(0, slash + 1), false);
    }
    if (!placed && m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
        placed = m_frame->Navigate(m_ofn.lpstrInitialDir, false);
    if (!placed)
        m_frame->Navigate(savedCwd, false);
    m_frame->SetNameText(initialName);

    BOOL ownerWasDisabled = owner ? EnableWindow(owner, FALSE) : FALSE;
    m_frame->Show();
    const int navigationsBefore = m_navigations;
    LPCWSTR initialDirBefore = m_ofn.lpstrInitialDir;
    if (!MakeChild()) {
        m_error = CDERR_DIALOGFAILURE;
        End(0);
    } else {
        // The child may name the initial folder while it initialises.
        if (m_navigations == navigationsBefore && m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir &&
            m_ofn.lpstrInitialDir != initialDirBefore)
            m_frame->Navigate(m_ofn.lpstrInitialDir, false);
        Notify(CDN_FOLDERCHANGE);
        Notify(CDN_INITDONE);
        if (!m_ended)
            m_frame->Show();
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
    // The owner takes the activation back when the frame goes.
    if (owner && !ownerWasDisabled)
        EnableWindow(owner, TRUE);
    if (m_child.m_hWnd)
        m_child.DestroyWindow();
    m_frameWnd.Detach();
    m_frame.reset();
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

// ---- the framework's file prompt ----

namespace qvmfc {

BOOL PromptFileNameWithDialog(CString& fileName, BOOL bOpenFileDialog, CDocTemplate* pTemplate)
{
    // The document kinds of the application (only the given one when there is one), each by its
    // filter name and extensions, then every file.
    std::u16string filter, defExt;
    auto addTemplate = [&](CDocTemplate* t) {
        CString name, exts;
        if (!t || !t->GetDocString(name, CDocTemplate::filterName) || name.IsEmpty() ||
            !t->GetDocString(exts, CDocTemplate::filterExt) || exts.IsEmpty())
            return;
        std::u16string patterns;
        std::u16string list = exts.GetString();
        for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(u';', at);
            std::u16string ext = list.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
            if (!ext.empty() && ext[0] == u'.')
                ext.erase(0, 1);
            if (!ext.empty()) {
                patterns += (patterns.empty() ? u"*." : u";*.") + ext;
                if (defExt.empty())
                    defExt = ext;
            }
            if (end == std::u16string::npos)
                break;
            at = end + 1;
        }
        if (!patterns.empty())
            filter += std::u16string(name.GetString()) + u"|" + patterns + u"|";
    };
    if (pTemplate) {
        addTemplate(pTemplate);
    } else if (CWinApp* app = AfxGetApp()) {
        for (POSITION pos = app->GetFirstDocTemplatePosition(); pos != nullptr;)
            addTemplate(app->GetNextDocTemplate(pos));
    }
    filter += u"All Files (*.*)|*.*||";
    CFileDialog dialog(bOpenFileDialog, defExt.empty() ? nullptr : defExt.c_str(), fileName.GetString(),
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | (bOpenFileDialog ? OFN_FILEMUSTEXIST : 0),
                       filter.c_str(), AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

} // namespace qvmfc
