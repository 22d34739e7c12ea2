/*
 * Shows a cell's note after a short delay and opens notes for editing. HitTest remembers the cell
 * in m_cell and starts the timer; OnTimer looks at that cell again before showing its note, and a
 * later HitTest elsewhere stops the timer and hides the note. EditComment sets m_cell too, without
 * the timer.
 */
#include "apps/qvcalc/views/CommentTool.h"

#include "apps/qvcalc/drawing/CommentNotes.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/user/WinUser.h"

CSGridCommentTool::~CSGridCommentTool() = default;

POINT CSGridCommentTool::AnchorOf(POINT cell) const
{
    if (const CSDoc* sheet = m_pView->GetActiveSheet())
        for (const CSRange& r : sheet->GetMergedRegions())
            if (cell.x >= r.left && cell.x <= r.right && cell.y >= r.top && cell.y <= r.bottom)
                return POINT{r.left, r.top};
    return cell;
}

BOOL CSGridCommentTool::HitTest(UINT, POINT pt, int)
{
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet)
        return FALSE;
    const POINT cell = m_pView->CellAtClientPoint(pt);
    const RECT area = m_pView->GetCellAreaRect();
    // With a right edge of 100 and a top of 20, the corner is x 94 to 100 and y 20 to 26, ends
    // included.
    const RECT r = m_pView->RangeToClientRect(RECT{cell.x, cell.y, cell.x, cell.y}, m_pView->PaneAtPoint(pt));
    const CSCell* owner = sheet->FindCell(WORD(cell.y), BYTE(cell.x));
    // A corner without a comment stays the cell's, so that a press there selects it.
    if (::PtInRect(&area, pt) && owner && owner->GetComment() && r.right - 6 <= pt.x && pt.x <= r.right &&
        r.top <= pt.y && pt.y <= r.top + 6) {
        m_cell = cell;
        // A timer already running is left alone, so repeated hits do not delay the note.
        if (!m_timer)
            m_timer = m_pView->SetTimer(CSTIMER_COMMENT, kDelay) ? UINT_PTR(CSTIMER_COMMENT) : 0;
        return TRUE;
    }
    if (m_timer) {
        m_pView->KillTimer(m_timer);
        m_timer = 0;
    }
    if (m_showing) {
        m_showing = false;
        calcdraw::HideHoverComment(*m_pView);
    }
    return FALSE;
}

void CSGridCommentTool::OnTimer(UINT_PTR id)
{
    if (id != CSTIMER_COMMENT)
        return;
    // A timer repeats until killed; clearing m_timer as well lets the next HitTest start it again.
    m_pView->KillTimer(CSTIMER_COMMENT);
    m_timer = 0;
    CSDoc* sheet = m_pView->GetActiveSheet();
    if (!sheet)
        return;
    // Only the anchor of a merged area carries its comment.
    const POINT anchor = AnchorOf(m_cell);
    if (anchor.x != m_cell.x || anchor.y != m_cell.y)
        return;
    const CSCell* cell = sheet->FindCell(WORD(m_cell.y), BYTE(m_cell.x));
    if (!cell || !cell->GetComment())
        return;
    calcdraw::ShowHoverComment(*m_pView, m_cell.x, m_cell.y);
    m_showing = true;
}

void CSGridCommentTool::FinishEdit()
{
    if (calcdraw::EditNote(*m_pView))
        calcdraw::HideComment(*m_pView);
}

void CSGridCommentTool::EditComment(int column, int row)
{
    // Each cell of a merged area leads to the same note, the anchor's.
    m_cell = AnchorOf(POINT{column, row});
    calcdraw::ShowComment(*m_pView, m_cell.x, m_cell.y);
}
