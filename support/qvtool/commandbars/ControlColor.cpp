#include "support/qvtool/commandbars/ControlColor.h"

#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/ResourceManager.h"

#include <iterator>

IMPLEMENT_DYNCREATE(CXTPControlPopupColor, CXTPControlPopup)
IMPLEMENT_DYNCREATE(CXTPControlButtonColor, CXTPControlButton)
IMPLEMENT_DYNCREATE(CXTPControlColorSelector, CXTPControl)

namespace {
constexpr UINT kFirstColorName = 32170; // the standard colours' names, in their order
constexpr int kColumns = 8;
constexpr int kSwatch = 18;
// The standard colours, row by row.
constexpr COLORREF kStandardColors[40] = {
    RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),      RGB(0, 51, 102),
    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),    RGB(128, 0, 0),     RGB(255, 102, 0),
    RGB(128, 128, 0),   RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
    RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153), RGB(255, 0, 255),
    RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),     RGB(0, 255, 255),   RGB(0, 204, 255),
    RGB(153, 51, 102),  RGB(192, 192, 192), RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153),
    RGB(204, 255, 204), RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
};
} // namespace

CXTPControlPopupColor::CXTPControlPopupColor() { m_controlType = xtpControlSplitButtonPopup; }

void CXTPControlPopupColor::SetColor(COLORREF clr)
{
    if (clr == m_clr)
        return;
    m_clr = clr;
    RedrawParent();
}

void CXTPControlPopupColor::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControlPopup::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlPopupColor*>(pControl))
        m_clr = other->m_clr;
}

void CXTPControlPopupColor::Draw(CDC* pDC)
{
    CXTPControlPopup::Draw(pDC);
    // The colour as a bar under the icon.
    CRect rc = m_rcControl;
    CRect bar(rc.left + 4, rc.bottom - 6, rc.left + 20, rc.bottom - 2);
    qvtool::FillRect(pDC, bar, m_clr);
}

CXTPControlButtonColor::CXTPControlButtonColor() { m_controlType = xtpControlButton; }

void CXTPControlButtonColor::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControlButton::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlButtonColor*>(pControl))
        m_clr = other->m_clr;
}

CXTPControlColorSelector::CXTPControlColorSelector() : m_colors(std::begin(kStandardColors), std::end(kStandardColors))
{
    m_controlType = xtpControlButton;
}

COLORREF CXTPControlColorSelector::GetSelectedColor() const
{
    return m_nHover >= 0 ? m_colors[size_t(m_nHover)] : COLORREF(-1);
}

COLORREF CXTPControlColorSelector::GetColorAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_colors.size() ? m_colors[size_t(nIndex)] : COLORREF(-1);
}

CRect CXTPControlColorSelector::SwatchRect(int nIndex) const
{
    int col = nIndex % kColumns, row = nIndex / kColumns;
    const CRect rc = GetRect();
    int x = rc.left + 4 + col * kSwatch, y = rc.top + 4 + row * kSwatch;
    return CRect(x, y, x + kSwatch, y + kSwatch);
}

int CXTPControlColorSelector::HitTestColor(CPoint pt) const
{
    for (int i = 0; i < int(m_colors.size()); ++i)
        if (SwatchRect(i).PtInRect(pt))
            return i;
    return -1;
}

void CXTPControlColorSelector::OnMouseMove(CPoint point)
{
    int hit = HitTestColor(point);
    if (hit != m_nHover) {
        m_nHover = hit;
        RedrawParent();
    }
}

void CXTPControlColorSelector::OnSetSelected(int bSelected)
{
    CXTPControl::OnSetSelected(bSelected);
    if (!bSelected)
        m_nHover = -1;
}

CString CXTPControlColorSelector::GetColorName(int nIndex) const
{
    // The names are those of the standard colours, found by value so that a copy keeps them.
    const COLORREF clr = GetColorAt(nIndex);
    for (int i = 0; i < int(std::size(kStandardColors)) && clr != COLORREF(-1); ++i)
        if (kStandardColors[i] == clr)
            return XTPLoadString(kFirstColorName + UINT(i));
    return CString();
}

void CXTPControlColorSelector::OnClick(BOOL, CPoint pt) { SelectAndExecute(HitTestColor(pt)); }

void CXTPControlColorSelector::SelectAndExecute(int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= m_colors.size() || !m_bEnabled)
        return;
    m_nHover = nIndex;
    m_clr = m_colors[size_t(nIndex)];
    OnExecute();
}

void CXTPControlColorSelector::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlColorSelector*>(pControl)) {
        m_colors = other->m_colors;
        m_clr = other->m_clr;
    }
}

CSize CXTPControlColorSelector::GetSize(CDC*)
{
    int rows = (int(m_colors.size()) + kColumns - 1) / kColumns;
    return CSize(8 + kColumns * kSwatch, 8 + rows * kSwatch);
}

void CXTPControlColorSelector::Draw(CDC* pDC)
{
    CXTPPaintManager* pm = GetPaintManager();
    for (int i = 0; i < int(m_colors.size()); ++i) {
        CRect rc = SwatchRect(i);
        if (i == m_nHover || m_colors[size_t(i)] == m_clr)
            pm->DrawRectangle(pDC, rc, i == m_nHover, FALSE, TRUE, m_colors[size_t(i)] == m_clr, FALSE, xtpBarTypePopup,
                              xtpBarPopup);
        rc.DeflateRect(3, 3);
        qvtool::FillRect(pDC, rc, m_colors[size_t(i)]);
        qvtool::FrameRect(pDC, rc, RGB(128, 128, 128));
    }
}
