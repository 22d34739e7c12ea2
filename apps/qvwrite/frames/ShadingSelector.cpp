/*
 * Supplies command bar controls for shading, borders and colours, chief among them a grid of the
 * shading presets. In the grid HitTest turns a mouse position into a cell: moving sets the hot
 * cell that Draw highlights, and a click passes the cell to OnExecute, which takes over the preset
 * before the base class executes the command. The popup controls beside it mostly set their button
 * type and carry state over in Copy.
 */
#include "apps/qvwrite/frames/ShadingSelector.h"

#include "apps/qvwrite/view/WView.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/look/PaintManager.h"

IMPLEMENT_DYNCREATE(CWShadingControlSelector, CXTPControl)
IMPLEMENT_DYNCREATE(CWControlPopupShading, CXTPControlPopup)
IMPLEMENT_DYNCREATE(CWControlPopupBorderStyle, CXTPControlPopup)
IMPLEMENT_DYNCREATE(CWControlPopupColor, CXTPControlPopupColor)
IMPLEMENT_DYNCREATE(CXTPControlPopupIcon, CXTPControlPopup)

CWShadingControlSelector::CWShadingControlSelector() : m_shading(ShadingPresets()[0]) { SetFlags(xtpFlagNoMovable); }

CWShadingControlSelector::~CWShadingControlSelector() = default;

CRect CWShadingControlSelector::GetCellRect(int i) const
{
    const CRect rc = GetRect();
    // Cells run row by row from the upper left, so cell number Columns starts the second row.
    const int x = rc.left + Margin + CellSize * (i % Columns), y = rc.top + Margin + CellSize * (i / Columns);
    return CRect(x, y, x + CellSize, y + CellSize);
}

int CWShadingControlSelector::HitTest(CPoint point) const
{
    if (!GetRect().PtInRect(point))
        return -1;
    for (int i = 0; i < kShadingPresetCount; ++i)
        if (GetCellRect(i).PtInRect(point))
            return i;
    // Points in the margin or behind the last cell end here. PtInRect leaves out the right and
    // bottom edges, so neighbouring cells never share a point.
    return -1;
}

CSize CWShadingControlSelector::GetSize(CDC*) { return CSize(100, 123); }

WShading CWShadingControlSelector::GetShownRow(int i) const
{
    // Works on a copy, so the shared preset stays unchanged; only its percentage and kind are
    // shown, in the colours of m_shading.
    WShading row = ShadingPresets()[i];
    row.background = m_shading.background;
    row.foreground = m_shading.foreground;
    return row;
}

void CWShadingControlSelector::SetPresentShading(const WShading& shading)
{
    m_shading = shading;
    if (GetParent())
        RedrawParent(FALSE);
}

void CWShadingControlSelector::Draw(CDC* pDC)
{
    for (int i = 0; i < kShadingPresetCount; ++i) {
        const CRect cell = GetCellRect(i);
        const WShading shown = GetShownRow(i);
        // The shown row has the colours of m_shading, so the comparison rests on percentage and
        // kind. A shading of 15 % matches no preset and marks no cell.
        if (i == m_nHotCell || shown == m_shading)
            GetPaintManager()->DrawRectangle(pDC, cell, TRUE, FALSE, TRUE, FALSE, FALSE, xtpBarTypePopup, xtpBarPopup);
        CRect inset = cell;
        inset.DeflateRect(3, 3);
        // A disabled grid keeps its cell frames but shows no samples.
        if (GetEnabled())
            DrawShading(inset, shown, pDC);
        const COLORREF frame = GetPaintManager()->GetXtremeColor(16);
        pDC->Draw3dRect(&inset, frame, frame);
    }
}

void CWShadingControlSelector::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!GetEnabled())
        return;
    const int cell = HitTest(pt);
    if (cell < 0)
        return;
    // The clicked cell is valid only during OnExecute; the reset to -1 lets a later execution
    // without a click keep m_shading.
    m_nClickedCell = cell;
    // The toolkit has no separate bar-button click: a mouse click executes as the keyboard does.
    (void)bKeyboard;
    OnExecute();
    m_nClickedCell = -1;
}

void CWShadingControlSelector::OnMouseMove(CPoint point)
{
    const int cell = HitTest(point);
    // Between cells the last hot cell stays marked until OnSetSelected clears it.
    if (cell < 0)
        return;
    m_nHotCell = cell;
    RedrawParent(FALSE);
}

void CWShadingControlSelector::OnSetSelected(int bSelected)
{
    if (!bSelected)
        m_nHotCell = -1;
    CXTPControl::OnSetSelected(bSelected);
}

void CWShadingControlSelector::OnExecute()
{
    // The new shading must be in place before the base call, so that whatever handles the command
    // can read it.
    if (m_nClickedCell >= 0)
        m_shading = ShadingPresets()[m_nClickedCell];
    CXTPControl::OnExecute();
}

void CWShadingControlSelector::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CWShadingControlSelector*>(pControl))
        m_shading = other->m_shading;
}

CWControlPopupShading::CWControlPopupShading() : m_shading(ShadingPresets()[0]) { SetType(xtpControlSplitButtonPopup); }

CWControlPopupShading::~CWControlPopupShading() = default;

void CWControlPopupShading::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControlPopup::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CWControlPopupShading*>(pControl))
        m_shading = other->m_shading;
}

CWControlPopupBorderStyle::CWControlPopupBorderStyle() { SetType(xtpControlSplitButtonPopup); }

CWControlPopupBorderStyle::~CWControlPopupBorderStyle() = default;

void CWControlPopupBorderStyle::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControlPopup::Copy(pControl, bRecursive);
    if (GetActiveWView() && GetParent())
        RedrawParent(FALSE);
}

CWControlPopupColor::CWControlPopupColor()
{
    // Set to another colour and back, so that the toolkit sees the colour as changed.
    const COLORREF colour = GetColor();
    SetColor(colour + 1);
    SetColor(colour);
}

CWControlPopupColor::~CWControlPopupColor() = default;

CXTPControlPopupIcon::CXTPControlPopupIcon() { SetType(xtpControlSplitButtonPopup); }

CXTPControlPopupIcon::~CXTPControlPopupIcon()
{
    // A handle taken over by Copy is only borrowed and is left to its owner.
    if (m_hObject && m_bOwnsObject)
        ::DeleteObject(m_hObject);
}

void CXTPControlPopupIcon::SetHandle(HGDIOBJ hObject)
{
    // Setting the same handle again must not delete it, since it is kept in the next step.
    if (m_hObject && m_bOwnsObject && m_hObject != hObject)
        ::DeleteObject(m_hObject);
    m_hObject = hObject;
    m_bOwnsObject = hObject != nullptr;
}

void CXTPControlPopupIcon::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControlPopup::Copy(pControl, bRecursive);
    auto* other = dynamic_cast<CXTPControlPopupIcon*>(pControl);
    // Copying from itself would mark its own handle as borrowed, and nobody would delete it.
    if (!other || other == this)
        return;
    if (m_hObject && m_bOwnsObject && m_hObject != other->m_hObject)
        ::DeleteObject(m_hObject);
    m_hObject = other->m_hObject;
    // The source stays the owner, so the handle is not deleted twice; the copy can use it only as
    // long as the source keeps it.
    m_bOwnsObject = FALSE;
}
