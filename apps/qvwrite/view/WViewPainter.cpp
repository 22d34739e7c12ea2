// The format painter: the caret's character format, copied onto the word clicked or the text
// selected with the mouse.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/view/Tool.h"

#include "platform/user/WinUser.h"

#include <algorithm>
#include <cwctype>
#include <vector>

// Copies character formatting from one spot to another with the mouse. The command switches the
// view's tool to the painter state, or back to the initial state if painting is on. A press then
// notes the caret's body and position as the source, and the release applies the format found
// there to the selection or word under the mouse. The source, sticky and started values sit in one
// shared painter state, while each view's own tool tells whether that view is painting.
void CWView::OnFormatPainter()
{
    if (!m_pTool)
        return;
    CWFormatPainterState& painter = CWFormatPainterState::Instance();
    if (!painter.sticky && !m_pTool->GetState().IsFormatPainter()) {
        painter.source = nullptr;
        painter.sourcePos = 0;
        painter.started = FALSE;
        // A negative key state means Ctrl is held down.
        painter.sticky = ::GetKeyState(VK_CONTROL) < 0;
        m_pTool->SetState(painter);
        // Its cursor at once, not only once the mouse moves.
        painter.OnSetCursor(*m_pTool, 0, 0, 0);
        return;
    }
    painter.source = nullptr;
    painter.sticky = painter.started = FALSE;
    m_pTool->SetState(CWInitialState::Instance());
}

BOOL CWView::EndFormatPainter()
{
    // The one painter state may be another view's: only this view's is ended.
    if (!IsFormatPainterOn())
        return FALSE;
    CWFormatPainterState& painter = CWFormatPainterState::Instance();
    painter.source = nullptr;
    painter.sticky = painter.started = FALSE;
    m_pTool->SetState(CWInitialState::Instance());
    return TRUE;
}

BOOL CWView::IsFormatPainterOn() const { return m_pTool && m_pTool->GetState().IsFormatPainter(); }

// The sticky flag is shared, so the view's own tool is asked first; otherwise another view's
// sticky painter would show here.
BOOL CWView::IsFormatPainterSticky() const { return IsFormatPainterOn() && CWFormatPainterState::Instance().sticky; }

void CWView::OnUpdateFormatPainter(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(IsFormatPainterOn() || IsFormatPainterSticky());
}

void CWView::FormatPainterPress()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    CWFormatPainterState& painter = CWFormatPainterState::Instance();
    if (!painter.started) {
        painter.source = body;
        painter.sourcePos = body->caretPos;
        // A sticky painter keeps the source of its first press; otherwise started stays false and
        // each press takes the source anew.
        painter.started = painter.sticky;
    }
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    body->ClearSelection();
    m_pDoc->recordUndo = recording;
}

void CWView::FormatPainterRelease(CPoint point, CTextBody* source, int sourcePos)
{
    // The source may have gone since the press (a sticky painter over an undo).
    bool present = false;
    // Only pointers are compared until the source is found among the bodies or their table cells,
    // as it may no longer exist.
    for (CTextBody* b : m_pDoc ? m_pDoc->bodies : std::vector<CTextBody*>{})
        present = present || b == source;
    if (!present && source && m_pDoc)
        for (CTextBody* b : m_pDoc->bodies)
            present = present || (b && b->FindTableCellByBody(source, nullptr));
    if (!source || !present || source->GetTextLength() == 0)
        return;
    const GFontStyle format = source->GetFontStyleAt(std::clamp(sourcePos, 0, source->GetTextLength() - 1));
    CWHitTest hit;
    HitAt(point, hit);
    CTextBody* target = hit.pBody;
    const int pos = hit.GetPosition();
    if (!target || pos < 0)
        return;
    const int pages = m_nPageCount;
    int start = target->selStart, end = target->selEnd;
    if (start == end) {
        // The letters around the position.
        const int last = target->GetTextLength() - 3;
        // The last three positions stay out of the word. With "ab cd" and length 8, last is 5:
        // position 4 widens to 3..5, and position 2, on the space, to 0..2.
        start = end = std::clamp(pos, 0, std::max(last, 0));
        while (start > 0 && std::iswalpha(wint_t(target->text[start - 1])))
            --start;
        while (end < last && std::iswalpha(wint_t(target->text[end])))
            ++end;
    }
    // A click with no letter beside it leaves an empty range and changes nothing.
    if (start >= end)
        return;
    m_pDoc->LockLayout(0);
    target->ApplyFontStyle(start, end, format);
    m_pDoc->SetModifiedFlag(TRUE);
    if (target != GetCaretBody())
        SetActiveTextBody(target);
    m_nAnchorLine = -1;
    MoveCaretTo(target, pos);
    m_pDoc->LockLayout(1);
    AfterEdit(pages);
    UpdateCaret(FALSE);
}
