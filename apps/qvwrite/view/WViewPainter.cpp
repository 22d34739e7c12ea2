// The format painter: the caret's character format, copied onto the word clicked or the text
// selected with the mouse.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/HitTest.h"

#include "platform/user/WinUser.h"

#include <algorithm>
#include <cwctype>
#include <vector>

void CWView::OnFormatPainter()
{
    if (!m_painter.sticky && !m_painter.on) {
        m_painter = FormatPainter{};
        m_painter.on = TRUE;
        m_painter.sticky = ::GetKeyState(VK_CONTROL) < 0;
        return;
    }
    m_painter = FormatPainter{};
}

void CWView::OnUpdateFormatPainter(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_painter.on || m_painter.sticky);
}

void CWView::FormatPainterPress()
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    if (!m_painter.started) {
        m_painter.source = body;
        m_painter.sourcePos = body->caretPos;
        m_painter.started = m_painter.sticky;
    }
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    body->ClearSelection();
    m_pDoc->recordUndo = recording;
}

void CWView::FormatPainterRelease(CPoint point)
{
    CTextBody* source = m_painter.source;
    const int sourcePos = m_painter.sourcePos;
    if (!m_painter.sticky)
        m_painter = FormatPainter{};
    // The source may have gone since the press (a sticky painter over an undo).
    bool present = false;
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
        start = end = std::clamp(pos, 0, std::max(last, 0));
        while (start > 0 && std::iswalpha(wint_t(target->text[start - 1])))
            --start;
        while (end < last && std::iswalpha(wint_t(target->text[end])))
            ++end;
    }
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
