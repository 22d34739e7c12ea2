#include "apps/qvcalc/frame/XTPColorSelector.h"

#include "apps/qvcalc/frame/WorkbookColourTables.h"
#include "apps/qvcalc/model/colors/Color.h"
#include "platform/mfc/Afx.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/look/PaintManager.h"

namespace {

constexpr int kWidth = 184;
constexpr int kHeight = 112;
constexpr DWORD kSelectorFlag = 16;
constexpr UINT kColourManagerFrame = 16;

} // namespace

CSColorSource::~CSColorSource() = default;

int CSCompositeColorSource::GetColorCount() const { return int(m_tables->compositeColours.size()); }

CSColor* CSCompositeColorSource::GetColor(int index) const
{
    return index >= 0 && index < GetColorCount() ? m_tables->compositeColours[size_t(index)].get() : nullptr;
}

IMPLEMENT_DYNCREATE(CSXTPControlColorSelector, CXTPControl)

CSXTPControlColorSelector::CSXTPControlColorSelector() { m_dwFlags |= kSelectorFlag; }

CSXTPControlColorSelector::~CSXTPControlColorSelector() = default;

void CSXTPControlColorSelector::SetColorSource(std::unique_ptr<CSColorSource> source)
{
    m_source = std::move(source);
    m_focused = m_clicked = -1;
    m_chosen = nullptr;
}

int CSXTPControlColorSelector::Count() const { return m_source ? m_source->GetColorCount() : 0; }

CRect CSXTPControlColorSelector::GetSwatchRect(int index) const
{
    const int columns = m_source ? m_source->GetColumnCount() : 0;
    if (columns <= 0 || index < 0 || index >= Count())
        return CRect(0, 0, 0, 0);
    const int x = m_rcControl.left + (index % columns) * kSwatch + 2;
    const int y = m_rcControl.top + (index / columns) * kSwatch + 2;
    return CRect(x, y, x + kSwatch, y + kSwatch);
}

int CSXTPControlColorSelector::HitTestSwatch(CPoint point) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetSwatchRect(i).PtInRect(point))
            return i;
    return -1;
}

INT_PTR CSXTPControlColorSelector::OnToolHitTest(CPoint point, tagTOOLINFOW* pTI) const
{
    constexpr UINT_PTR kSwatchTool = 12;
    const int index = HitTestSwatch(point);
    if (index < 0 || !pTI)
        return -1;
    FillToolInfo(pTI, kSwatchTool, GetSwatchRect(index), CString(u"no tooltip"));
    return INT_PTR(kSwatchTool);
}

bool CSXTPControlColorSelector::IsChosenColour(int index) const
{
    CSColor* colour = m_source ? m_source->GetColor(index) : nullptr;
    return colour && m_chosen && (colour == m_chosen || colour->GetColor() == m_chosen->GetColor());
}

BOOL CSXTPControlColorSelector::OnHookKeyDown(UINT key)
{
    const int count = Count();
    if (count == 0 || !m_bSelected)
        return FALSE;
    int next = m_focused;
    switch (key) {
    case VK_END:
        next = count - 1;
        break;
    case VK_HOME:
        next = 0;
        break;
    case VK_LEFT:
        next = m_focused > 0 ? m_focused - 1 : 0;
        break;
    case VK_UP:
        if (m_focused >= 8)
            next = m_focused - 8;
        break;
    case VK_RIGHT:
        if (m_focused + 1 < count)
            next = m_focused + 1;
        break;
    case VK_DOWN:
        if (m_focused + 8 < count)
            next = m_focused + 8;
        break;
    default:
        return FALSE;
    }
    if (next != m_focused) {
        m_focused = next;
        RedrawParent();
    }
    return TRUE;
}

void CSXTPControlColorSelector::OnMouseMove(CPoint point)
{
    const int hit = HitTestSwatch(point);
    if (hit >= 0 && hit != m_focused) {
        m_focused = hit;
        RedrawParent();
    }
}

void CSXTPControlColorSelector::OnSetSelected(int bSelected)
{
    CXTPControl::OnSetSelected(bSelected);
    if (!bSelected)
        m_focused = -1;
    else if (bSelected == kSelectedByKeyboard || bSelected == kSelectedByKeyboardBack)
        m_focused = Count() == 0 ? -1 : bSelected == kSelectedByKeyboard ? 0 : Count() - 1;
}

void CSXTPControlColorSelector::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (Count() == 0)
        return;
    if (!m_bEnabled) {
        if (CWnd* site = GetSite(); site && site->m_hWnd)
            site->SendMessage(kDisabledClickMessage, WPARAM(m_nId), 0);
        return;
    }
    const int swatch = bKeyboard ? m_focused : HitTestSwatch(pt);
    if (swatch < 0)
        return;
    m_clicked = swatch;
    OnExecute();
    m_clicked = -1;
}

void CSXTPControlColorSelector::OnExecute()
{
    if (m_clicked >= 0 && m_source)
        if (CSColor* colour = m_source->GetColor(m_clicked))
            m_chosen = colour;
    CXTPControl::OnExecute();
}

void CSXTPControlColorSelector::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    // The toolkit's state alone: the source belongs to the control it was given to.
    CXTPControl::Copy(pControl, bRecursive);
}

CSize CSXTPControlColorSelector::GetSize(CDC*) { return CSize(kWidth, kHeight); }

void CSXTPControlColorSelector::Draw(CDC* pDC)
{
    if (!pDC || Count() == 0)
        return;
    const CXTPPaintManager* pm = GetPaintManager();
    CXTPCommandBar* bar = GetParent();
    const XTPBarType type = bar ? bar->GetType() : xtpBarTypePopup;
    const XTPBarPosition position = bar ? bar->GetPosition() : xtpBarPopup;
    for (int i = 0; i < Count(); ++i) {
        CRect rc = GetSwatchRect(i);
        const bool focused = i == m_focused;
        const bool chosen = IsChosenColour(i);
        if (pm && (focused || chosen))
            pm->DrawRectangle(pDC, rc, focused, m_bPressed && focused, m_bEnabled, chosen, FALSE, type, position);
        rc.DeflateRect(3, 3);
        if (m_bEnabled)
            if (CSColor* colour = m_source->GetColor(i))
                pDC->FillSolidRect(&rc, colour->GetColor());
        const COLORREF frame = pm ? pm->GetXtremeColor(kColourManagerFrame) : RGB(128, 128, 128);
        pDC->Draw3dRect(&rc, frame, frame);
    }
}

void RegisterColorSelectorClass()
{
    CRuntimeClass* own = RUNTIME_CLASS(CSXTPControlColorSelector);
    if (!CRuntimeClass::FromName(own->m_lpszClassName))
        AfxClassInit(own);
}
