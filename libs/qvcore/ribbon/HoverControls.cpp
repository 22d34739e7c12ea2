#include "libs/qvcore/ribbon/HoverControls.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"

IMPLEMENT_DYNCREATE(CQVColorSelector, CXTPControlColorSelector)
IMPLEMENT_DYNCREATE(CQVControlGallery, CXTPControlGallery)
IMPLEMENT_DYNCREATE(CQVPopupToolBar, CXTPPopupBar)

BEGIN_MESSAGE_MAP(CQVPopupToolBar, CXTPPopupBar)
    ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

// Whether the cursor is over the control (in its bar's window).
bool CursorOver(const CXTPControl* control)
{
    CXTPCommandBar* bar = control->GetParent();
    if (bar == nullptr || bar->GetSafeHwnd() == nullptr)
        return false;
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(bar->GetSafeHwnd(), &pt);
    return control->GetRect().PtInRect(CPoint(pt.x, pt.y)) != FALSE;
}

template <class T>
CXTPControl* CloneAs(T* source, BOOL bRecursive)
{
    auto* clone = static_cast<T*>(T::CreateObject());
    clone->Copy(source, bRecursive);
    return clone;
}

} // namespace

bool qvcore::SendHoverReport(UINT id, int code, INT32 value)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    if (frame == nullptr)
        return false;
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, reinterpret_cast<tagNMHDR*>(&value)};
    return frame->OnCmdMsg(id, int(MAKELONG(WORD(code), WM_NOTIFY)), &notify, nullptr) != FALSE;
}

// ---- colour selector ----

bool CQVColorSelector::SendColor(COLORREF color)
{
    return qvcore::SendHoverReport(UINT(GetID()), QVN_COLOR_HOVER, INT32(color));
}

bool CQVColorSelector::IsCursorOver() const { return CursorOver(this); }

void CQVColorSelector::OnMouseMove(CPoint point)
{
    CXTPControlColorSelector::OnMouseMove(point);
    const COLORREF color = GetSelectedColor();
    if (color == m_lastColor && color != COLORREF(-1))
        return;
    m_lastColor = color;
    SendColor(color);
}

void CQVColorSelector::OnSetSelected(int bSelected)
{
    const bool over = IsCursorOver();
    CXTPControlColorSelector::OnSetSelected(bSelected);
    if (!over && m_lastColor != COLORREF(-1)) {
        m_lastColor = COLORREF(-1);
        SendColor(COLORREF(-1));
    }
}

CXTPControl* CQVColorSelector::Clone(BOOL bRecursive) { return CloneAs(this, bRecursive); }

// ---- gallery ----

bool CQVControlGallery::SendId(UINT id) { return qvcore::SendHoverReport(UINT(GetID()), QVN_GALLERY_HOVER, INT32(id)); }

bool CQVControlGallery::IsCursorOver() const { return CursorOver(this); }

void CQVControlGallery::OnMouseMove(CPoint point)
{
    CXTPControlGallery::OnMouseMove(point);
    const int index = GetSelectedItem();
    if (index == m_nLastIndex)
        return;
    m_nLastIndex = index;
    if (index == -1)
        SendId(UINT(-1));
    else if (CXTPControlGalleryItem* item = GetItem(index))
        SendId(UINT(item->GetID()));
}

void CQVControlGallery::OnSetSelected(int bSelected)
{
    const bool over = IsCursorOver();
    CXTPControlGallery::OnSetSelected(bSelected);
    if (!over && m_nLastIndex != -1) {
        m_nLastIndex = -1;
        SendId(UINT(-1));
    }
}

CXTPControl* CQVControlGallery::Clone(BOOL bRecursive) { return CloneAs(this, bRecursive); }

// ---- popup tool bar ----

CQVPopupToolBar* CQVPopupToolBar::CreatePopupToolBar(CXTPCommandBars* pCommandBars)
{
    auto* bar = new CQVPopupToolBar;
    bar->SetCommandBars(pCommandBars);
    return bar;
}

bool CQVPopupToolBar::SendId(UINT id) { return qvcore::SendHoverReport(m_nNotifyId, QVN_POPUPBAR_HOVER, INT32(id)); }

CSize CQVPopupToolBar::CalcDynamicLayout(int, DWORD) { return CXTPPopupBar::CalcDynamicLayout(0, 0); }

BOOL CQVPopupToolBar::SetTrackingMode(int bMode, BOOL bSelectFirst, BOOL bKeyboard)
{
    if (bMode == TRUE)
        SendId(1);
    else if (bMode == FALSE)
        SendId(2);
    return CXTPPopupBar::SetTrackingMode(bMode, bSelectFirst, bKeyboard);
}

BOOL CQVPopupToolBar::SetSelected(int nSelected, BOOL bKeyboard)
{
    const BOOL result = CXTPPopupBar::SetSelected(nSelected, bKeyboard);
    if (nSelected == -1) {
        if (m_nLastIndex == -1 && !m_bZeroSent) {
            SendId(0);
            m_bZeroSent = true;
        }
        m_nLastIndex = -1;
    }
    return result;
}

void CQVPopupToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    CXTPPopupBar::OnMouseMove(nFlags, point);
    int found = -1;
    for (int i = 0; i < GetControlCount(); ++i) {
        CXTPControl* control = GetControl(i);
        if (control != nullptr && control->IsVisible() && control->GetRect().PtInRect(point))
            found = i;
    }
    // The tenth control never reports.
    if (found < 0 || found == m_nLastIndex || found == 9)
        return;
    m_nLastIndex = found;
    SendId(UINT(GetControl(found)->GetID()));
    m_bZeroSent = false;
}
