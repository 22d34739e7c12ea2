#include "libs/qvctrls/colour/ColourPicker.h"

#include "libs/qvctrls/colour/ColourPopup.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>

namespace QVComCtrl {

IMPLEMENT_DYNCREATE(CColourPicker, CButton)

BEGIN_MESSAGE_MAP(CColourPicker, CButton)
    ON_WM_CREATE()
    ON_CONTROL_REFLECT_EX(BN_CLICKED, &CColourPicker::OnClicked)
    ON_WM_DRAWITEM_REFLECT()
    ON_MESSAGE(CPN_SELENDOK, &CColourPicker::OnSelEndOK)
    ON_MESSAGE(CPN_SELENDCANCEL, &CColourPicker::OnSelEndCancel)
    ON_MESSAGE(CPN_SELCHANGE, &CColourPicker::OnSelChange)
END_MESSAGE_MAP()

CColourPicker::CColourPicker()
    : m_crColourBk(GetSysColor(COLOR_BTNFACE)), m_crColourText(GetSysColor(COLOR_BTNTEXT))
{
    m_strDefaultText.LoadString(10520);
    m_strCustomText.LoadString(10301);
}

CColourPicker::~CColourPicker() = default;

COLORREF CColourPicker::GetColour() const { return m_nSelectionMode == 1 ? m_crColourText : m_crColourBk; }

void CColourPicker::SetColour(COLORREF crColour)
{
    if (m_nSelectionMode == 1)
        m_crColourText = crColour;
    else
        m_crColourBk = crColour;
    Redraw();
}

void CColourPicker::SetBkColour(COLORREF crColourBk)
{
    m_crColourBk = crColourBk;
    Redraw();
}

void CColourPicker::SetTextColour(COLORREF crColourText)
{
    m_crColourText = crColourText;
    Redraw();
}

void CColourPicker::SetDefaultText(LPCTSTR szDefaultText) { m_strDefaultText = szDefaultText ? szDefaultText : u""; }
void CColourPicker::SetCustomText(LPCTSTR szCustomText) { m_strCustomText = szCustomText ? szCustomText : u""; }

void CColourPicker::Redraw()
{
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
        RedrawWindow();
}

void CColourPicker::NotifyParent(UINT message, COLORREF colour)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, WPARAM(colour), LPARAM(GetDlgCtrlID()));
}

int CColourPicker::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    int result = CButton::OnCreate(lpCreateStruct);
    if (result == -1)
        return -1;
    SetWindowSize();
    return result;
}

void CColourPicker::PreSubclassWindow()
{
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
    SetWindowSize();
}

void CColourPicker::SetWindowSize()
{
    const int cxEdge = GetSystemMetrics(SM_CXEDGE), cyEdge = GetSystemMetrics(SM_CYEDGE);
    const int arrow = std::max({5 * cxEdge, GetSystemMetrics(SM_CXHTHUMB), 5 * cyEdge, GetSystemMetrics(SM_CYVTHUMB)});
    CRect rect;
    GetWindowRect(&rect);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    const int width = std::max(rect.Width(), 2 * arrow + 2 * cxEdge);
    MoveWindow(rect.left, rect.top, width, arrow + 2 * cyEdge, TRUE);
    GetWindowRect(&rect);
    ScreenToClient(&rect);
    m_ArrowRect.SetRect(rect.right - arrow - cxEdge, rect.top + cyEdge, rect.right - cxEdge, rect.bottom - cyEdge);
}

void CColourPicker::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    UINT state = lpDrawItemStruct->itemState;
    if (m_bActive)
        state |= ODS_SELECTED;
    const bool disabled = (state & ODS_DISABLED) != 0;

    CRect arrow = m_ArrowRect;
    UINT arrowState = DFCS_SCROLLDOWN;
    if (state & ODS_SELECTED)
        arrowState |= DFCS_PUSHED;
    if (disabled)
        arrowState |= DFCS_INACTIVE;
    dc->DrawFrameControl(&arrow, DFC_SCROLL, arrowState);

    CRect rect = lpDrawItemStruct->rcItem;
    dc->DrawEdge(&rect, EDGE_SUNKEN, BF_RECT);
    rect.DeflateRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    rect.right -= m_ArrowRect.Width();

    const COLORREF face = disabled || m_crColourBk == CLR_QV_DEFAULT ? GetSysColor(COLOR_BTNFACE) : m_crColourBk;
    dc->FillSolidRect(&rect, face);

    CString text;
    GetWindowText(text);
    if (!text.IsEmpty()) {
        dc->SetBkMode(TRANSPARENT);
        const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        if (disabled) {
            CRect shifted = rect;
            shifted.OffsetRect(1, 1);
            dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
            dc->DrawText(text, &shifted, format);
            dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
            dc->DrawText(text, &rect, format);
        } else {
            dc->SetTextColor(m_crColourText == CLR_QV_DEFAULT ? RGB(0, 0, 0) : m_crColourText);
            dc->DrawText(text, &rect, format);
        }
    }
    if (state & ODS_FOCUS) {
        CRect focus = rect;
        focus.DeflateRect(1, 1);
        dc->DrawFocusRect(&focus);
    }
}

BOOL CColourPicker::OnClicked()
{
    m_bActive = TRUE;
    CRect rect;
    GetWindowRect(&rect);
    // The popup owns itself; it is deleted when its window goes.
    new CColourPopup(CPoint(rect.left, rect.bottom), GetColour(), this, m_strDefaultText, m_strCustomText);
    NotifyParent(CPN_DROPDOWN, GetColour());
    return TRUE; // consumed: the parent sees no BN_CLICKED
}

LRESULT CColourPicker::OnSelEndOK(WPARAM wParam, LPARAM)
{
    const COLORREF chosen = COLORREF(wParam);
    m_bActive = FALSE;
    SetColour(chosen);
    NotifyParent(CPN_CLOSEUP, chosen);
    NotifyParent(CPN_SELENDOK, chosen);
    if (chosen != GetColour())
        NotifyParent(CPN_SELCHANGE, chosen);
    return 1;
}

LRESULT CColourPicker::OnSelEndCancel(WPARAM wParam, LPARAM)
{
    const COLORREF initial = COLORREF(wParam);
    m_bActive = FALSE;
    SetColour(initial);
    NotifyParent(CPN_CLOSEUP, initial);
    NotifyParent(CPN_SELENDCANCEL, initial);
    return 1;
}

LRESULT CColourPicker::OnSelChange(WPARAM wParam, LPARAM)
{
    if (m_bTrackSelection)
        SetColour(COLORREF(wParam));
    NotifyParent(CPN_SELCHANGE, COLORREF(wParam));
    return 1;
}

} // namespace QVComCtrl
