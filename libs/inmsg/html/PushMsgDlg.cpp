#include "libs/inmsg/html/PushMsgDlg.h"

#include "libs/inmsg/html/MCXPage.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/system/MessagingSystem.h"
#include "libs/inmsg/workflow/MessageWorkflow.h"

#include "platform/user/Display.h"

#include <cstdio>

namespace {
constexpr UINT_PTR kDisplayTimer = 1;
constexpr int kTickMs = 500;
} // namespace

BEGIN_MESSAGE_MAP(CPushMsgDlg, WDIMsgUXDlg)
    ON_WM_TIMER()
    ON_MESSAGE(CPushMsgDlg::kEndMessage, &CPushMsgDlg::OnEndRequest)
END_MESSAGE_MAP()

CPushMsgDlg::CPushMsgDlg(CMessagingSystem* messagingSystem, WMCXCoreMap* coreMap, UINT templateId,
                         const std::u16string& messageId, int width, int height, bool dnd, HINSTANCE resourceModule,
                         int displayType, HWND parentWindow)
    : WDIMsgUXDlg(coreMap, templateId, parentWindow, messagingSystem, resourceModule), m_messageId(messageId),
      m_dnd(dnd ? 1 : 0), m_displayType(displayType)
{
    m_pageWidth = width;
    m_pageHeight = height + 70;
    m_page = new CMCXMessagePage(coreMap, this, messagingSystem,
                                 messagingSystem ? messagingSystem->GetMessageData() : nullptr, u"Push");
}

CPushMsgDlg::~CPushMsgDlg()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_page)
        m_page->Release();
    m_page = nullptr;
}

BOOL CPushMsgDlg::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    m_controlRect = CRect(client.left, client.top, client.left + m_pageWidth, client.top + m_pageHeight);
    CRect window = m_controlRect;
    CalcWindowRect(&window);
    ResizeWindow(window.Width(), window.Height());
    std::u16string url;
    if (WMCXCoreBase* core = ActiveCore()) {
        if (MRVMCX::IWorkflowProvider* workflow = core->GetWorkflow()) {
            const std::u16string path = workflow->GetAssetPath(u"pushmsg");
            const char16_t* kind = m_displayType == kBubble ? u"bubble" : m_displayType == kPopup ? u"popup" : u"custom";
            char numbers[96];
            std::snprintf(numbers, sizeof numbers, "&width=%d&height=%d&dnd=%d&dsptype=", m_pageWidth,
                          m_pageHeight - 70, m_dnd ? 1 : 0);
            url = path + u"?msgid=" + m_messageId +
                  std::u16string(numbers, numbers + std::char_traits<char>::length(numbers)) + kind;
        }
    }
    m_builtUrl = url;
    SetPageURL(url.c_str());
    WDIMsgUXDlg::OnInitDialog();
    if (m_displayMs == -1)
        return TRUE;
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int marginX = int((work.right - work.left) * 5 / 100.0);
    const int marginY = int((work.bottom - work.top) * 5 / 100.0);
    CRect frame;
    GetWindowRect(&frame);
    SetWindowPos(nullptr, work.right - frame.Width() - marginX, work.bottom - frame.Height() - marginY, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_timerId = SetTimer(kDisplayTimer, kTickMs);
    SetWaitsForTimer(true);
    return TRUE;
}

void CPushMsgDlg::OnTitleChange(const WCHAR*) { SetWindowText(m_title.c_str()); }

bool CPushMsgDlg::AdjustWizardSize()
{
    Log(u"AdjustWizardSize - called");
    ShowWindow(SW_SHOW);
    ::BringWindowToTop(m_hWnd);
    return false;
}

void CPushMsgDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != m_timerId || !m_timerId) {
        WDIMsgUXDlg::OnTimer(nIDEvent);
        return;
    }
    m_elapsedMs += kTickMs;
    if (m_displayMs < m_elapsedMs) {
        KillTimer(m_timerId);
        m_timerId = 0;
        EndDialog(IDOK);
    }
}

LRESULT CPushMsgDlg::OnEndRequest(WPARAM, LPARAM)
{
    EndDialog(IDOK);
    return 0;
}
