#include "apps/qvshow/ui/WizardBase.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"

namespace {
constexpr UINT kIdsBack = 17473, kIdsNext = 17474, kIdsFinish = 17475;
constexpr UINT kApplyId = 12321;
constexpr UINT kSetCurSel = 0x465; // PSM_SETCURSEL

CString Caption(UINT id, const char16_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    return text;
}

RECT ChildRect(CWnd* sheet, UINT id)
{
    RECT r{};
    if (HWND child = ::GetDlgItem(sheet->m_hWnd, int(id))) {
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, sheet->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}
} // namespace

IMPLEMENT_DYNAMIC(CPWizardBase, CXHelpPropertySheet)

BEGIN_MESSAGE_MAP(CPWizardBase, CXHelpPropertySheet)
    ON_COMMAND(CPWizardBase::kBack, &CPWizardBase::OnBack)
    ON_COMMAND(CPWizardBase::kNext, &CPWizardBase::OnNext)
END_MESSAGE_MAP()

CPWizardBase::CPWizardBase(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CXHelpPropertySheet(nIDCaption, pParentWnd, iSelectPage)
{
}

CPWizardBase::CPWizardBase(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CXHelpPropertySheet(pszCaption, pParentWnd, iSelectPage)
{
}

CPWizardBase::~CPWizardBase()
{
    for (CButton* button : {&m_next, &m_back, &m_finish})
        if (button->m_hWnd)
            button->DestroyWindow();
}

BOOL CPWizardBase::OnInitDialog()
{
    const BOOL result = CXHelpPropertySheet::OnInitDialog();
    const RECT cancel = ChildRect(this, IDCANCEL), ok = ChildRect(this, IDOK), apply = ChildRect(this, kApplyId);
    for (UINT id : {kApplyId, UINT(IDOK)})
        if (HWND button = ::GetDlgItem(m_hWnd, int(id))) {
            ::ShowWindow(button, SW_HIDE);
            ::EnableWindow(button, FALSE);
        }
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_back.Create(Caption(kIdsBack, u"< Back"), style, ok, this, kBack);
    m_back.EnableWindow(FALSE);
    m_next.Create(Caption(kIdsNext, u"Next >"), style, cancel, this, kNext);
    m_finish.Create(Caption(kIdsFinish, u"Finish"), style, apply, this, kFinish);
    if (HWND button = ::GetDlgItem(m_hWnd, IDCANCEL)) {
        const int left = CancelLeft(cancel.left, apply.left);
        ::MoveWindow(button, left, cancel.top, cancel.right - cancel.left, cancel.bottom - cancel.top, TRUE);
    }
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    for (CButton* button : {&m_back, &m_next, &m_finish})
        if (button->m_hWnd)
            button->SendMessage(WM_SETFONT, WPARAM(font), TRUE);
    return result;
}

void CPWizardBase::OnBack()
{
    const int active = GetActiveIndex();
    if (CanGoBack(active, GetPageCount()))
        SetActivePage(active - 1);
}

void CPWizardBase::OnNext()
{
    const int active = GetActiveIndex();
    if (CanGoNext(active, GetPageCount()))
        SetActivePage(active + 1);
}

LRESULT CPWizardBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CXHelpPropertySheet::WindowProc(message, wParam, lParam);
    // The page may change through its tab as well as through Back, Next and PSM_SETCURSEL:
    // whichever way, Back and Next follow it, so the last page offers no Next.
    if (m_back.m_hWnd && m_next.m_hWnd && ::IsWindow(m_hWnd)) {
        const int active = GetActiveIndex();
        if (message == kSetCurSel || active != m_shownPage) {
            const int count = GetPageCount();
            m_next.EnableWindow(CanGoNext(active, count));
            m_back.EnableWindow(CanGoBack(active, count));
            m_shownPage = active;
        }
    }
    return result;
}
