#include "apps/qvshow/ui/SlideDesignDlg.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

namespace {
constexpr int kLabel = 55197, kPlaceholder = 55198, kCheckShowPane = 55199, kLayoutName = 55200;
constexpr int kControls[] = {kLabel, kPlaceholder, kCheckShowPane, kLayoutName};
} // namespace

CPSlideDesignDlg::CPSlideDesignDlg() : CXTPResizeDialog(IDD, nullptr) {}

CPSlideDesignDlg::~CPSlideDesignDlg()
{
    Detach();
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPSlideDesignDlg::OnInitDialog()
{
    CXTPResizeDialog::OnInitDialog();
    m_row = 0;
    if (m_grid.CreateOver(this, kPlaceholder, 3, 7, 4, 0))
        SetResize(m_grid.m_hWnd, SZ_TOP_LEFT, SZ_BOTTOM_RIGHT);
    SetResize(kCheckShowPane, SZ_BOTTOM_LEFT, SZ_BOTTOM_RIGHT);
    ShowRow();
    EnableControls(false);
    return FALSE;
}

void CPSlideDesignDlg::EnableControls(bool on)
{
    m_enabled = on;
    if (!m_hWnd)
        return;
    for (int id : kControls)
        if (HWND control = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(control, on);
    if (m_grid.m_hWnd)
        ::EnableWindow(m_grid.m_hWnd, on);
}

void CPSlideDesignDlg::ShowRow()
{
    if (!m_hWnd)
        return;
    CString name;
    SetDlgItemText(kLayoutName, name.LoadString(qvshow::layoutgrid::ResourceOfRow(m_row)) ? name.GetString() : u"");
    if (m_grid.m_hWnd) {
        m_grid.SetCell(m_row);
        m_grid.Invalidate();
    }
}

void CPSlideDesignDlg::Attach(CPDoc* doc)
{
    Detach();
    if (!doc)
        return;
    m_doc = doc;
    doc->AddObserver(&m_observer);
    EnableControls(true);
    m_showPane = CPGlobalSettings::Instance().showSlidePane != 0;
    if (m_hWnd)
        CheckDlgButton(kCheckShowPane, m_showPane ? BST_CHECKED : BST_UNCHECKED);
}

void CPSlideDesignDlg::Detach()
{
    if (m_observer.subject)
        m_observer.subject->RemoveObserver(&m_observer);
    m_observer.subject = nullptr;
    m_doc = nullptr;
}

void CPSlideDesignDlg::Observer::OnNotify(IPDocObserver* origin, UINT hint, LPARAM param)
{
    if (origin != this)
        m_owner->OnDocumentNotify(hint, param);
}

void CPSlideDesignDlg::OnDocumentNotify(UINT hint, LPARAM)
{
    switch (hint) {
    case CPDoc::kHintGoToSlide:
        if (CPSlide* slide = m_doc ? m_doc->GetSelection()->GetCurrentSlide() : nullptr) {
            int layout = slide->GetLayoutId();
            if (auto* normal = dynamic_cast<CPNormalSlide*>(slide))
                layout = normal->ChosenLayout();
            m_row = qvshow::layoutgrid::RowOfCode(layout);
            ShowRow();
        }
        break;
    case CPDoc::kHintOpened:
    case CPDoc::kHintNewDocument:
        EnableControls(true);
        break;
    case CPDoc::kHintClosing:
        EnableControls(false);
        break;
    default:
        break;
    }
}

LRESULT CPSlideDesignDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == SGN_SELCHANGE) {
        OnSelectCell(int(wParam));
        return 0;
    }
    const LRESULT result = CXTPResizeDialog::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && m_hWnd) {
        // The grid was placed by the resize layout: its scroll ranges follow its new size.
        if (m_grid.m_hWnd)
            m_grid.UpdateUI();
        Invalidate();
    }
    return result;
}

BOOL CPSlideDesignDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kCheckShowPane && HIWORD(wParam) == BN_CLICKED) {
        OnShowPane(IsDlgButtonChecked(kCheckShowPane) == BST_CHECKED);
        return TRUE;
    }
    return CXTPResizeDialog::OnCommand(wParam, lParam);
}

void CPSlideDesignDlg::OnSelectCell(int cell)
{
    if (cell < 0 || cell >= qvshow::layoutgrid::kRows)
        return;
    m_row = cell;
    if (m_hWnd) {
        CString name;
        SetDlgItemText(kLayoutName, name.LoadString(qvshow::layoutgrid::ResourceOfRow(cell)) ? name.GetString() : u"");
    }
    if (m_doc)
        m_doc->GetSelection()->SetSlidesLayout(qvshow::layoutgrid::CodeOfRow(cell));
}

void CPSlideDesignDlg::OnShowPane(bool on)
{
    m_showPane = on;
    CPGlobalSettings::Instance().SetShowSlidePane(on ? 1 : 0);
}
