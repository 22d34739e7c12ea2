/*
 * Implements the application object, its message loop and its worker threads. Constructing CWinApp
 * publishes it in g_app, which AfxGetApp, AfxGetThread and the fallback message box read, and
 * installs its profile and message-box hook; the destructor takes these back. Run alternates
 * between pumping messages and OnIdle, and ends through ExitInstance, which saves the recent-file
 * list. Menu commands, the parsed command line and DDE text lead to the same few operations:
 * OnFileNew, OpenDocumentFile and PrintFileFromCommandLine. Opening a file asks the templates
 * added by AddDocTemplate which fits best, so they must be registered before a shell command is
 * processed.
 */
#include "platform/mfcui/WinApp.h"

#include "platform/mfc/AppMessageBox.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/RecentFileList.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/ShObjIdl.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/internal/ChoiceDialogBoxes.h"
#include "platform/mfcui/internal/CommonDialogBox.h"
#include "platform/user/HtmlHelp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Atom.h"
#include "platform/win/Resource.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
    ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
    ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
    ON_COMMAND(ID_HELP_INDEX, &CWinApp::OnHelpIndex)
    ON_COMMAND(ID_HELP_FINDER, &CWinApp::OnHelpFinder)
    ON_COMMAND(ID_HELP_USING, &CWinApp::OnHelpUsing)
END_MESSAGE_MAP()

namespace {
// Atomic because worker threads read it too, through AfxGetThread and AfxBeginThread.
std::atomic<CWinApp*> g_app{nullptr};
std::vector<std::u16string> g_args;

// Visits the window first and then its children recursively. SendMessageW is synchronous, so a
// window's update is done before its children are reached.
void IdleUpdate(HWND hWnd)
{
    if (hWnd == nullptr)
        return;
    SendMessageW(hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
    for (HWND child = GetWindow(hWnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        IdleUpdate(child);
}
} // namespace

namespace qvmfc {
void SetCommandLineArgs(std::vector<std::u16string> args) { g_args = std::move(args); }
const std::vector<std::u16string>& GetCommandLineArgs() { return g_args; }
} // namespace qvmfc

// The fallback box also works with no application object, with no owner and an empty caption. It
// has no use for helpId; only the application's own box receives that.
static int AppMessageBox(LPCWSTR text, UINT type, UINT helpId)
{
    // The application's own box, when it has one (its DoMessageBox).
    if (auto box = qvmfc::GetAppMessageBox())
        return box(text, type, helpId);
    CWinApp* app = g_app.load();
    HWND owner = (app && app->m_pMainWnd) ? app->m_pMainWnd->m_hWnd : nullptr;
    return MessageBoxW(owner, text, app ? app->m_pszAppName : u"", type);
}

CWinApp* AFXAPI AfxGetApp() { return g_app.load(); }

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    return qvmfc::ShowMessage(lpszText ? lpszText : u"", nType, nIDHelp);
}

// Loads the prompt from the resources and passes it to the text overload. An empty string resource
// is treated like a missing one.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString prompt;
    if (!prompt.LoadString(nIDPrompt) || prompt.IsEmpty()) {
        // A message whose text the resources lack still shows with its buttons, so that its
        // question gets an answer and its warning is seen, and the gap is named on stderr.
        const std::string id = std::to_string(nIDPrompt);
        std::fprintf(stderr, "message %s has no text in the language resources: a stand-in text is shown\n",
                     id.c_str());
        // The digits are plain ASCII, so copying them char by char into UTF-16 is enough: prompt
        // 57 reads "Message 57 cannot be shown...".
        prompt = (u"Message " + std::u16string(id.begin(), id.end()) +
                  u" cannot be shown: its text is missing from the language resources.")
                     .c_str();
    }
    // The default help id of -1 means "same as the prompt": prompt 101 is shown with help id 101,
    // while an explicit 0 stays 0.
    return AfxMessageBox(prompt, nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}
namespace {
// Set only while a worker's procedure runs. It is null on the main thread, which is how
// AfxGetThread knows to answer with the application.
thread_local CWinThread* t_thread = nullptr;

// Entry point of the workers started by CWinThread::CreateThread. The result is kept in a local
// and t_thread is cleared before Delete, because Delete may free the object and nothing may read
// it afterwards.
DWORD WINAPI WorkerEntry(LPVOID p)
{
    auto* thread = static_cast<CWinThread*>(p);
    t_thread = thread;
    const UINT rc = thread->m_pfnThreadProc(thread->m_pThreadParams);
    t_thread = nullptr;
    thread->Delete();
    return rc;
}
} // namespace

CWinThread* AFXAPI AfxGetThread() { return t_thread ? t_thread : g_app.load(); }

// Builds the thread object, starts it suspended and then releases it. With m_bAutoDelete left
// TRUE, the object deletes itself when the procedure returns, so the returned pointer may be stale
// soon after a running start. A caller that wants to wait on it passes CREATE_SUSPENDED, clears
// m_bAutoDelete and then calls ResumeThread.
CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (pfnThreadProc == nullptr)
        return nullptr;
    auto* thread = new CWinThread(pfnThreadProc, pParam);
    // This is a copy made at creation: a later change of the application's main window does not
    // reach a worker that already exists.
    if (CWinApp* app = g_app.load())
        thread->m_pMainWnd = app->m_pMainWnd;
    // Suspended whatever the caller asked, so that the handle is stored and the priority set
    // before the worker can run, finish and delete the object.
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    // Tests the caller's own flags, not the ones passed to CreateThread: a caller who asked for a
    // suspended thread resumes it himself.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

// On a worker thread this gives the window copied into its thread object by AfxBeginThread, not
// the application's current one.
CWnd* AFXAPI AfxGetMainWnd()
{
    CWinThread* pThread = AfxGetThread();
    return pThread != nullptr ? pThread->GetMainWnd() : nullptr;
}

// ---- CWinThread ----
CWinThread::CWinThread() : m_pMainWnd(nullptr), m_msgCur{} {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pMainWnd(nullptr), m_msgCur{}, m_pThreadParams(pParam), m_pfnThreadProc(pfnThreadProc)
{
}

// For a worker with m_bAutoDelete set this runs on the worker itself, just before its entry point
// returns; closing the handle does not stop the thread.
CWinThread::~CWinThread()
{
    if (m_hThread != nullptr)
        CloseHandle(m_hThread);
}

// Starts a worker once per object. A second call fails, since it would overwrite the handle in
// use, and so does a call on an object without a procedure, such as the application.
BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (m_hThread != nullptr || m_pfnThreadProc == nullptr)
        return FALSE;
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &WorkerEntry, this, dwCreateFlags, &m_nThreadID);
    return m_hThread != nullptr;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }

// The object may be gone when this returns, so a caller must not touch its members afterwards.
void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

BOOL CWinThread::InitInstance() { return FALSE; }

BOOL CWinApp::InitInstance() { return TRUE; }

// While the queue is empty, OnIdle gets 0, 1, 2 and so on until it answers FALSE. With
// CWinApp::OnIdle that is count 0 (TRUE) and count 1 (FALSE); then bIdle is off and PumpMessage
// blocks in GetMessageW. A message that IsIdleMessage accepts starts the count at 0 again.
int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        while (bIdle && !PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        // Drains the queue before idling again, so idle work does not delay waiting messages.
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Offers the message to its target window and then to the parents in turn; the first that answers
// TRUE consumes it, and it is neither translated nor dispatched. Windows without a permanent
// wrapper are skipped. A thread message has a null hwnd and so is offered to no window.
BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h != nullptr; h = GetParent(h)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(h);
        if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    if (!GetMessageW(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

// Works only on the first idle pass after activity. Pointers to temporary wrappers must therefore
// not be kept across a return to the message loop.
BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        // Temporary wrappers made by FromHandle live until the thread is idle.
        CDC::DeleteTempMap();
        qvmfc::DeleteTempGdiObjects();
        CWnd* pMainWnd = GetMainWnd();
        if (pMainWnd != nullptr && pMainWnd->m_hWnd != nullptr && pMainWnd->IsWindowVisible())
            IdleUpdate(pMainWnd->m_hWnd);
    }
    // FALSE for count 0 and above: the base class needs no second pass. CWinApp::OnIdle ignores
    // this answer and gives its own.
    return lCount < 0;
}

// Remembers the last mouse move. A WM_MOUSEMOVE at (10,20) answers TRUE, the same message at the
// same point again FALSE, and a WM_NCMOUSEMOVE at that point TRUE, as its kind differs. Without
// this, moves reported for a resting mouse would keep restarting the command updates.
BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (m_ptCursorLast.x == pMsg->pt.x && m_ptCursorLast.y == pMsg->pt.y && pMsg->message == m_nMsgLast)
            return FALSE;
        m_ptCursorLast = pMsg->pt;
        m_nMsgLast = pMsg->message;
        return TRUE;
    }
    // Idle updates can themselves cause painting, so counting WM_PAINT as activity could keep the
    // loop busy. An ordinary WM_TIMER is not excluded and does restart idling.
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER */;
}

// Run calls this right after PumpMessage has fetched WM_QUIT, so wParam is the exit code given to
// PostQuitMessage.
int CWinThread::ExitInstance() { return int(m_msgCur.wParam); }

// ---- CWinApp ----
CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(nullptr), m_pszRegistryKey(nullptr), m_pszProfileName(nullptr), m_pRecentFileList(nullptr),
      m_nCmdShow(1 /* SW_SHOWNORMAL */)
{
    // The public m_psz pointers refer to the buffers of these private strings, so each string is
    // assigned first and its pointer taken afterwards.
    m_strAppName = lpszAppName ? lpszAppName : u"";
    m_pszAppName = m_strAppName;
    m_strProfileName = m_strAppName + u".INI";
    m_pszProfileName = m_strProfileName;
    m_profile.SetProfileName(m_strProfileName);
    g_app.store(this);
    qvmfc::SetCurrentAppProfile(&m_profile);
    qvmfc::RegisterShellFileDialogClasses();
    // MFC's message boxes (exceptions, save prompts) now go through the window layer's.
    qvmfc::SetMessageBoxHook(&AppMessageBox);
    qvmfc::InstallFrameHosts();
}

// Templates and the recent-file list go first, while AfxGetApp still finds the application and its
// profile is still current.
CWinApp::~CWinApp()
{
    delete m_pRecentFileList;
    // The list owns the templates; each is taken out before it is deleted, so the list never holds
    // a dead pointer.
    while (!m_templates.IsEmpty())
        delete static_cast<CDocTemplate*>(m_templates.RemoveHead());
    // A local copy, because compare_exchange_strong overwrites it on a mismatch. g_app is cleared
    // only if it still names this object.
    CWinApp* self = this;
    g_app.compare_exchange_strong(self, nullptr);
    if (qvmfc::CurrentAppProfile() == &m_profile)
        qvmfc::SetCurrentAppProfile(nullptr);
    qvmfc::SetMessageBoxHook(nullptr);
}

// Moves the settings to the registry. A null key becomes an empty one. The profile name loses its
// ending here: an application "Editor" goes from "Editor.INI" to "Editor". Both public pointers
// are taken again, since assigning a string can move its buffer.
void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : u"";
    m_pszRegistryKey = m_strRegistryKey;
    // The profile is named after m_pszAppName, which a program may have pointed elsewhere.
    m_strProfileName = m_pszAppName ? CString(m_pszAppName) : m_strAppName;
    m_pszProfileName = m_strProfileName;
    m_profile.SetRegistryKey(m_strRegistryKey, m_strProfileName);
}

// This and the profile calls below only forward to m_profile, the same object the constructor
// registered as the current application profile.
HKEY CWinApp::GetAppRegistryKey() { return m_profile.GetAppRegistryKey(); }
HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) { return m_profile.GetSectionKey(lpszSection); }
UINT CWinApp::GetProfileInt(LPCTSTR s, LPCTSTR e, int n) { return m_profile.GetProfileInt(s, e, n); }
CString CWinApp::GetProfileString(LPCTSTR s, LPCTSTR e, LPCTSTR d) { return m_profile.GetProfileString(s, e, d); }
BOOL CWinApp::GetProfileBinary(LPCTSTR s, LPCTSTR e, LPBYTE* pp, UINT* pn) { return m_profile.GetProfileBinary(s, e, pp, pn); }
BOOL CWinApp::WriteProfileInt(LPCTSTR s, LPCTSTR e, int n) { return m_profile.WriteProfileInt(s, e, n); }
BOOL CWinApp::WriteProfileString(LPCTSTR s, LPCTSTR e, LPCTSTR v) { return m_profile.WriteProfileString(s, e, v); }
BOOL CWinApp::WriteProfileBinary(LPCTSTR s, LPCTSTR e, LPBYTE p, UINT n) { return m_profile.WriteProfileBinary(s, e, p, n); }

// May be called again: the old list is dropped without being written, and a new one is read. A
// maximum of 0 leaves no list, and then saving and adding do nothing.
void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    delete m_pRecentFileList;
    // Cleared before the early return, or the destructor would delete the list a second time.
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    m_pRecentFileList = new CRecentFileList(0, u"Recent File List", u"File%d", int(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_pRecentFileList != nullptr)
        m_pRecentFileList->Add(lpszPathName);
}

// Takes ownership. Null is ignored, and so is a template already in the list, because the
// destructor would otherwise delete it twice. Order matters: OpenDocumentFile settles ties in
// favour of the template added first.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (pTemplate == nullptr || m_templates.Find(pTemplate) != nullptr)
        return;
    pTemplate->LoadTemplate();
    m_templates.AddTail(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const { return m_templates.GetHeadPosition(); }

// Moves pos on to the following template, or to null after the last. A null pos gives null, which
// OnFileNew relies on when no template is registered.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return pos ? static_cast<CDocTemplate*>(m_templates.GetNext(pos)) : nullptr;
}

// Asks the templates in order how well they match the path. One that already has the document open
// ends the search at once, even if an earlier one matched well; otherwise the highest confidence
// opens the file. Null comes back for an empty name, when no template rises above noAttempt, or
// when opening fails.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    if (lpszFileName == nullptr || *lpszFileName == 0)
        return nullptr;
    CDocTemplate* pBest = nullptr;
    CDocTemplate::Confidence best = CDocTemplate::noAttempt;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        CDocument* pOpen = nullptr;
        CDocTemplate::Confidence match = pTemplate->MatchDocType(lpszFileName, pOpen);
        if (match == CDocTemplate::yesAlreadyOpen) {
            // The document is shown instead of opened twice.
            POSITION viewPos = pOpen->GetFirstViewPosition();
            if (CView* pView = pOpen->GetNextView(viewPos))
                if (CFrameWnd* pFrame = pView->GetParentFrame()) {
                    pFrame->ActivateFrame();
                    // A frame with a parent sits inside the main frame, as in MDI, so the main
                    // frame has to come forward as well.
                    if (pFrame->GetParent() != nullptr && m_pMainWnd != nullptr && m_pMainWnd != pFrame &&
                        m_pMainWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                        static_cast<CFrameWnd*>(m_pMainWnd)->ActivateFrame();
                }
            return pOpen;
        }
        // Strictly greater, so of two equal matches the earlier template stays chosen.
        if (match > best) {
            best = match;
            pBest = pTemplate;
        }
    }
    return pBest ? pBest->OpenDocumentFile(lpszFileName) : nullptr;
}

// Stops at the first template that answers FALSE; the later ones are not asked, while earlier ones
// may already have saved.
BOOL CWinApp::SaveAllModified()
{
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;)
        if (!GetNextDocTemplate(pos)->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION pos = GetFirstDocTemplatePosition(); pos != nullptr;)
        GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    // These pointers borrow the strings in g_args, so they hold only until SetCommandLineArgs
    // replaces them.
    std::vector<LPCWSTR> argv;
    for (const auto& a : g_args)
        argv.push_back(a.c_str());
    qvmfc::ParseCommandLineArgs(rCmdInfo, int(argv.size()), argv.data());
}

// TRUE tells the program to go on, FALSE to end. FileNew answers TRUE even if no document was
// made, whereas FileOpen depends on the file being opened.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        // Routed as a command first, so that a program's own ID_FILE_NEW handler is used; the
        // direct call serves only when no handler took it.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return TRUE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FileDDE:
        m_nCmdShow = 0; // SW_HIDE until the DDE command arrives
        return TRUE;
    case CCommandLineInfo::FileNothing:
        return TRUE;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        PrintFileFromCommandLine(rCmdInfo);
        return FALSE; // printed: the program ends
    default:
        return FALSE;
    }
}

// Adds the templates' idle work to the base class's. It answers TRUE for count 0 and FALSE from 1
// on, so Run makes one further call, which gives an override a pass at count 1 for its own work.
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWinThread::OnIdle(lCount);
        POSITION pos = GetFirstDocTemplatePosition();
        while (pos != nullptr)
            if (CDocTemplate* pTemplate = GetNextDocTemplate(pos))
                pTemplate->OnIdle();
    }
    return lCount < 1;
}

// The atoms are zeroed after deletion, so a second call does not release them again. An override
// has to call this one, or the recent-file list is not written.
int CWinApp::ExitInstance()
{
    if (m_atomApp)
        ::GlobalDeleteAtom(m_atomApp);
    if (m_atomSystemTopic)
        ::GlobalDeleteAtom(m_atomSystemTopic);
    m_atomApp = m_atomSystemTopic = 0;
    SaveStdProfileSettings();
    return CWinThread::ExitInstance();
}

void CWinApp::OnFileNew()
{
    // GetNextDocTemplate has moved pos past the first template, so a non-null pos below means
    // there are at least two.
    POSITION pos = GetFirstDocTemplatePosition();
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    if (pTemplate == nullptr)
        return;
    if (pos != nullptr) {
        // Several kinds of document: the user picks one by its file-new name.
        if (qvmfc::CommonDialogOnDisplay(nullptr)) {
            // Filled in step, so the index chosen among the names also finds the template.
            // Templates without a file-new name are left out of both.
            std::vector<CDocTemplate*> kinds;
            std::vector<std::u16string> names;
            for (pos = GetFirstDocTemplatePosition(); pos != nullptr;) {
                CDocTemplate* pCandidate = GetNextDocTemplate(pos);
                CString name;
                if (pCandidate->GetDocString(name, CDocTemplate::fileNewName) && !name.IsEmpty()) {
                    kinds.push_back(pCandidate);
                    names.emplace_back(name.GetString());
                }
            }
            // With no names there is nothing to ask and -1 stands for no choice, the same as any
            // index outside the list.
            const int chosen = names.empty() ? -1 : qvmfc::ChooseNewDocumentOnDisplay(nullptr, names);
            if (chosen >= 0 && size_t(chosen) < kinds.size())
                kinds[size_t(chosen)]->OpenDocumentFile(nullptr);
            return;
        }
        HeadlessAnswer answer;
        if (!HeadlessScriptTake(u"New", u"", &answer)) {
            HeadlessLog(u"dialog \"New\" cancelled: no one to answer it");
            return;
        }
        if (answer.button != IDOK || answer.values.empty())
            return;
        // Reset so that an answer matching no name creates nothing, instead of falling back to the
        // first template. The comparison is exact, and the first match wins.
        pTemplate = nullptr;
        for (pos = GetFirstDocTemplatePosition(); pos != nullptr && pTemplate == nullptr;) {
            CDocTemplate* pCandidate = GetNextDocTemplate(pos);
            CString name;
            if (pCandidate->GetDocString(name, CDocTemplate::fileNewName) &&
                name == CString(answer.values.front().second.c_str()))
                pTemplate = pCandidate;
        }
        if (pTemplate == nullptr)
            return;
    }
    // A null path asks the template for a new, untitled document.
    pTemplate->OpenDocumentFile(nullptr);
}

// Takes the same WM_CLOSE path as closing the window by hand, so the main window can still refuse.
void CWinApp::OnAppExit()
{
    if (m_pMainWnd != nullptr)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

// The document host supplies the file prompt. Without a host or a prompt function, or when the
// prompt answers FALSE, nothing is opened.
void CWinApp::OnFileOpen()
{
    CString name;
    const auto* host = qvmfc::GetDocumentHost();
    if (host && host->promptFileName && host->promptFileName(name, 0xF000, 0, TRUE, nullptr))
        OpenDocumentFile(name);
}

// ---- DDE ----

void CWinApp::EnableShellOpen()
{
    // Added only while zero: the system counts references to a global atom, and ExitInstance
    // releases each one once.
    if (m_atomApp == 0)
        m_atomApp = ::GlobalAddAtomW(m_pszAppName ? m_pszAppName : u"");
    if (m_atomSystemTopic == 0)
        m_atomSystemTopic = ::GlobalAddAtomW(u"system");
}

namespace {

// The quoted arguments of `[verb("a","b")]`; false when the text has another form.
bool ParseDdeCommand(const std::u16string& text, const std::u16string& verb, std::vector<std::u16string>& args)
{
    // Traced for [open("a.txt")]: the head takes 6 characters, so pos is 6 and end is 13; the
    // closing quote is at 12, the argument is the 5 characters from 7, and pos reaches 13. There
    // are no escapes, a space after a comma is refused, and [open()] fails for lack of arguments.
    // On false, args may be partly filled.
    args.clear();
    std::u16string head = u"[" + verb + u"(";
    if (text.size() < head.size() + 2 || text.compare(0, head.size(), head) != 0 ||
        text.compare(text.size() - 2, 2, u")]") != 0)
        return false;
    size_t pos = head.size();
    const size_t end = text.size() - 2;
    while (pos < end) {
        if (text[pos] != u'"')
            return false;
        size_t close = text.find(u'"', pos + 1);
        if (close == std::u16string::npos || close >= end + 1)
            return false;
        args.push_back(text.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        if (pos < end) {
            if (text[pos] != u',')
                return false;
            ++pos;
        }
    }
    return !args.empty();
}

} // namespace

// The whole text must be one command, with the verb in lower case. The argument count is part of
// the match: open and print take one, printto takes four, and anything else falls through to
// FALSE.
BOOL CWinApp::OnDDECommand(LPTSTR lpszCommand)
{
    if (!lpszCommand)
        return FALSE;
    std::u16string cmd = lpszCommand;
    std::vector<std::u16string> args;
    if (cmd == u"[new]") {
        OnFileNew();
        return TRUE;
    }
    if (ParseDdeCommand(cmd, u"open", args) && args.size() == 1) {
        // ProcessShellCommand sets m_nCmdShow to 0 for a DDE start, which keeps the window hidden;
        // the first open command then shows it with 1. This happens before the file is opened, so
        // the window appears even if that fails.
        if (m_pMainWnd && !::IsWindowVisible(m_pMainWnd->m_hWnd))
            m_pMainWnd->ShowWindow(m_nCmdShow ? m_nCmdShow : 1);
        return OpenDocumentFile(args[0].c_str()) != nullptr;
    }
    // args is shared by the attempts and cleared at the start of each. The bracket belongs to the
    // compared head, so "print" does not match a printto command.
    bool printTo = ParseDdeCommand(cmd, u"printto", args) && args.size() == 4;
    if (printTo || (ParseDdeCommand(cmd, u"print", args) && args.size() == 1)) {
        CCommandLineInfo info;
        info.m_nShellCommand = printTo ? CCommandLineInfo::FilePrintTo : CCommandLineInfo::FilePrint;
        info.m_strFileName = args[0].c_str();
        if (printTo) {
            info.m_strPrinterName = args[1].c_str();
            info.m_strDriverName = args[2].c_str();
            info.m_strPortName = args[3].c_str();
        }
        return PrintFileFromCommandLine(info);
    }
    return FALSE;
}

// ---- help ----

void CWinApp::WinHelpW(DWORD_PTR dwData, UINT nCmd)
{
    // HTML mode has to be chosen first, through EnableHtmlHelp or SetHelpMode, as the default only
    // logs. Index, finder and help-on-help have no counterpart in this mapping and all display a
    // topic; dwData is passed on unchanged.
    if (m_eHelpType == afxHTMLHelp) {
        UINT hh = nCmd == HELP_CONTEXT ? 0x000F /* HH_HELP_CONTEXT */
                  : nCmd == HELP_CONTEXTPOPUP ? 0x000E /* HH_DISPLAY_TEXT_POPUP */
                                              : 0x0000 /* HH_DISPLAY_TOPIC */;
        HtmlHelpW(dwData, hh);
        return;
    }
    HeadlessLog(u"WinHelp is not available: the program's help is HTML Help");
}

void CWinApp::HtmlHelpW(DWORD_PTR dwData, UINT nCmd)
{
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    // The leading :: picks the system function; without it the member would call itself. A null
    // result means that no help window was opened.
    if (!::HtmlHelpW(owner, m_pszHelpFilePath, nCmd, dwData))
        AfxMessageBox(u"Failed to launch help.", MB_OK);
}

// The four help commands go through the virtual WinHelpW, so one override there catches them all.
void CWinApp::OnHelp() { WinHelpW(0, HELP_CONTEXT); }
void CWinApp::OnHelpIndex() { WinHelpW(0, HELP_INDEX); }
void CWinApp::OnHelpFinder() { WinHelpW(0, HELP_FINDER); }
void CWinApp::OnHelpUsing() { WinHelpW(0, HELP_HELPONHELP); }
