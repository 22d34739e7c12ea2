#include "apps/qvshow/ui/SlidePane.h"

#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

CPSlidePane::CPSlidePane() = default;

CPSlidePane::~CPSlidePane()
{
    if (m_dialog)
        m_dialog->Detach();
}

int CPSlidePane::Create(DWORD dwStyle, const RECT& rect, CWnd* mainFrame, void*)
{
    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), nullptr);
    CString caption;
    if (!caption.LoadString(kCaption) || caption.IsEmpty())
        caption = u"Slide Layout";
    if (!CreateEx(0, cls, caption, dwStyle, rect, mainFrame, 0))
        return 0;
    // Without its template the dialog still follows the attached presentation, unseen.
    m_dialog = std::make_unique<CPSlideDesignDlg>();
    if (m_dialog->Create(CPSlideDesignDlg::IDD, this)) {
        RECT client{};
        GetClientRect(&client);
        m_dialog->MoveWindow(0, 0, client.right, client.bottom);
        m_dialog->ShowWindow(SW_SHOW);
    }
    return 1;
}

LRESULT CPSlidePane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE && m_dialog && m_dialog->m_hWnd)
        m_dialog->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
    return COrvantaPaneBase::WindowProc(message, wParam, lParam);
}

void CPSlidePane::AttachDocument(CPDoc* doc)
{
    if (m_dialog)
        m_dialog->Attach(doc);
}

void CPSlidePane::DetachDocument()
{
    if (m_dialog)
        m_dialog->Detach();
}
