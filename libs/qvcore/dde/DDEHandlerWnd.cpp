/*
 * Follows one DDE conversation message by message and holds its commands until they can be run.
 * The state goes from NoConversation to Initiated and CommandsReceived, and back when the client
 * terminates. Commands enter m_pending in OnDDEExecute and leave it in RunQueue. Exit ends
 * start-up, after which no new conversation is accepted.
 */
#include "libs/qvcore/dde/DDEHandlerWnd.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/user/Dde.h"
#include "platform/win/Atom.h"
#include "platform/win/GlobalMemory.h"

#include <utility>

BEGIN_MESSAGE_MAP(CDDEHandlerWnd, CWnd)
    ON_MESSAGE(WM_DDE_INITIATE, &CDDEHandlerWnd::OnDDEInitiate)
    ON_MESSAGE(WM_DDE_EXECUTE, &CDDEHandlerWnd::OnDDEExecute)
    ON_MESSAGE(WM_DDE_TERMINATE, &CDDEHandlerWnd::OnDDETerminate)
END_MESSAGE_MAP()

namespace {

// Adds a reference to an atom by its name, as a server of a conversation does.
void AddAtomReference(ATOM atom)
{
    // Adding a name that already exists raises the atom's count, so the acknowledgement carries
    // references of its own, which the client can delete.
    WCHAR name[260] = {};
    if (::GlobalGetAtomNameW(atom, name, 259) > 0)
        ::GlobalAddAtomW(name);
}

} // namespace

CDDEHandlerWnd::CDDEHandlerWnd(CQVApp* app) : m_pApp(app), m_strClassName(AfxRegisterWndClass(CS_DBLCLKS)) {}

CDDEHandlerWnd::~CDDEHandlerWnd()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CDDEHandlerWnd::Init()
{
    if (!CreateEx(0, m_strClassName, u"DDEProcessor", 0, 0, 0, 0, 0, nullptr, nullptr))
        return FALSE;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_FRAMECHANGED);
    return TRUE;
}

LRESULT CDDEHandlerWnd::OnDDEInitiate(WPARAM wParam, LPARAM lParam)
{
    const ATOM app = LOWORD(lParam);
    const ATOM topic = HIWORD(lParam);
    // Returning without an acknowledgement declines the conversation. A zero atom, which in DDE
    // asks for any service or topic, is declined too, as is a second conversation while one is
    // open.
    if (m_bStartupOver || m_nState > NoConversation || m_pApp == nullptr || app == 0 || topic == 0)
        return 0;
    if (app != m_pApp->m_atomApp || topic != m_pApp->m_atomSystemTopic)
        return 0;
    AddAtomReference(app);
    AddAtomReference(topic);
    // Set before the acknowledgement, because SendMessage returns only after the client has
    // handled it.
    m_nState = Initiated;
    ::SendMessageW(HWND(wParam), WM_DDE_ACK, WPARAM(m_hWnd), MAKELPARAM(app, topic));
    return 0;
}

LRESULT CDDEHandlerWnd::OnDDEExecute(WPARAM wParam, LPARAM lParam)
{
    UINT_PTR unused = 0;
    UINT_PTR data = 0;
    ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &data);
    CString command;
    try {
        if (auto* text = static_cast<const WCHAR*>(::GlobalLock(HGLOBAL(data)))) {
            command = text;
            ::GlobalUnlock(HGLOBAL(data));
        }
    } catch (const std::bad_alloc&) {
        ::GlobalUnlock(HGLOBAL(data));
        command.Empty(); // queued empty and skipped when the queue runs
    }
    m_pending.push_back(command);
    const bool first = m_nState == Initiated;
    if (first)
        m_nState = CommandsReceived;
    ::PostMessageW(HWND(wParam), WM_DDE_ACK, WPARAM(m_hWnd),
                   ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, 0x8000, data));
    // The acknowledgement is already posted, so the client's answer does not wait for the command
    // to finish. Before start-up is over the command stays queued.
    if (first && m_bStartupOver)
        RunQueue();
    return 0;
}

LRESULT CDDEHandlerWnd::OnDDETerminate(WPARAM wParam, LPARAM)
{
    ::PostMessageW(HWND(wParam), WM_DDE_TERMINATE, WPARAM(m_hWnd), 0);
    m_nState = NoConversation;
    return 0;
}

void CDDEHandlerWnd::RunQueue()
{
    // Taken out first: a command that lets messages through may queue further ones, and they must
    // not change the vector being walked.
    std::vector<CString> taken = std::exchange(m_pending, {});
    if (m_pApp == nullptr)
        return;
    for (const CString& command : taken) {
        if (command.IsEmpty())
            continue;
        // The handler may change the text it is given: it gets a copy of its own.
        std::u16string copy(command.GetString(), size_t(command.GetLength()));
        m_pApp->OnDDECommand(copy.data());
    }
}

BOOL CDDEHandlerWnd::Exit(BOOL bFinal)
{
    m_bStartupOver = true;
    if (bFinal && m_hWnd != nullptr)
        DestroyWindow();
    return TRUE;
}
