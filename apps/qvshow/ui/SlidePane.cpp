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
    // The dialog has no window of its own here: its state follows the attached presentation.
    m_dialog = std::make_unique<CPSlideDesignDlg>();
    return 1;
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
