// The caret: its rectangle in the document plane, the Windows caret, keeping it visible,
// moving it with or without extending the selection, deleting at it, and the status panes.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/frames/CustomFrameData.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/ImeManager.h"
#include "apps/qvwrite/view/RulerBar.h"

#include "platform/user/WinUser.h"

#include <algorithm>

namespace {

// Width of the insert caret: 0.5 mm.
constexpr int InsertCaretWidth = 5;
// How much of a table the caret stands before is kept in view: a line of text, 5 mm.
constexpr int TableTopShown = 50;

bool KeyDown(int vk) { return ::GetKeyState(vk) < 0; }

bool IsHeaderFooter(const CTextBody* body) { return body && body->kind >= 1 && body->kind <= 6; }

} // namespace

CTextBody* CWView::GetCaretBody() const
{
    if (!m_pDoc)
        return nullptr;
    CTextBody* active = m_pDoc->GetActiveBody();
    return active ? active : m_pDoc->GetMainBody();
}

POINT CWView::GetFrameOrigin(CTextBody* body, int frame) const
{
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return POINT{0, 0};
    if (body && body->kind == CTextBody::CellBody)
        return GetCellOrigin(body);
    const int page = body && body != m_pDoc->GetMainBody() && !IsHeaderFooter(body) ? m_nCurPage : frame;
    PageFormat f = PageFormatOfPage(*m_pDoc, std::clamp(page, 0, std::max(m_nPageCount - 1, 0)));
    const int top = GetPageOffset(page);
    // The page's main text, a header or a footer stands where its frame puts it, as the pages
    // draw it (a page's text below a header reaching over the top margin).
    CTextBody* main = m_pDoc->GetMainBody();
    CFrame* shown = IsHeaderFooter(body) ? body->firstFrame : nullptr;
    if (!body || body == main)
        shown = main->GetChainFrame(std::max(page, 0));
    if (shown) {
        const POINT origin = shown->GetTextOrigin(std::max(page, 0));
        return POINT{origin.x, top + origin.y};
    }
    return POINT{f.LeftMargin(), top + f.TopMargin()};
}

void CWView::GetCaretRect(CTextBody* body, int pos, int& x, int& y, SIZE* size)
{
    if (!body)
        return;
    const int last = body->GetTextLength() - 3;
    pos = std::clamp(pos, 0, last);
    const int line = body->FindLineAt(pos);
    const bool main = body == m_pDoc->GetMainBody();
    const int frame = main ? std::max(body->FindFrameIndexAt(pos), 0) : 0;
    if (main)
        m_nCurPage = frame;
    else if (body->kind == CTextBody::CellBody)
        GetCellOrigin(body, &m_nCurPage);
    m_nCurLine = line;
    // The thin caret takes the height of the character before it on its line; a Korean
    // syllable being composed is covered by a wide one.
    const bool thin = m_bInsertMode && !(m_pIME && m_pIME->Current() && m_pIME->Current()->IsKoreanComposing());
    int measured = pos;
    if (thin && pos > 0 && body->FindLineAt(pos - 1) == line)
        measured = pos - 1;
    int ascent = 0;
    SIZE extent = body->MeasureRange(measured, measured + 1, FALSE, &ascent, nullptr);
    if (extent.cy <= 0) {
        extent.cy = std::max(body->lines[line].height, 1);
        ascent = body->lines[line].baseline;
    }
    const int lineStart = body->lines[line].start;
    const POINT origin = body->GetLineOriginInFrame(line, frame);
    const POINT frameOrigin = GetFrameOrigin(body, main ? frame : m_nCurPage);
    x = frameOrigin.x + origin.x + body->MeasureRange(lineStart, pos, TRUE, nullptr, nullptr).cx;
    y = frameOrigin.y + origin.y + body->lines[line].baseline - ascent;
    if (size) {
        size->cx = thin ? InsertCaretWidth : std::max<int>(extent.cx, InsertCaretWidth);
        size->cy = extent.cy;
        if (thin)
            x -= size->cx / 2;
    }
}

void CWView::UpdateCaret(BOOL force)
{
    if (!m_pDoc || m_pDoc->layoutLock > 0 || !m_hWnd || ::GetFocus() != m_hWnd)
        return;
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    ::DestroyCaret();
    int x = 0, y = 0;
    SIZE size{};
    GetCaretRect(body, body->caretPos, x, y, &size);
    DocToDevice(x, y);
    ::CreateCaret(m_hWnd, nullptr, std::max(ToDevice(size.cx, TRUE), 1), std::max(ToDevice(size.cy, FALSE), 1));
    ::SetCaretPos(x, y);
    if (ShouldShowCaret())
        ::ShowCaret(m_hWnd);
    else
        ::HideCaret(m_hWnd);
    SetPaneTexts();
    if (m_nCurLine != m_nLastRulerLine || force) {
        m_nLastRulerLine = m_nCurLine;
        UpdateRulers();
    }
}

BOOL CWView::ShouldShowCaret() const
{
    if (m_bKeepCaret || m_pDropBody)
        return TRUE;
    CTextBody* body = GetCaretBody();
    if (!body || body->selStart != body->selEnd)
        return FALSE;
    for (ObjectSlot slot : {PictureSlot, PageEffectSlot, GraphicSlot})
        if (GetSelectedObject(slot))
            return FALSE;
    return !(m_pDoc && m_pDoc->GetInPlaceActiveItem(const_cast<CWView*>(this)));
}

void CWView::SetPaneTexts()
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    const int line = body->FindLineAt(body->caretPos);
    const int lineStart = body->lines[line].start;
    int lineLength = body->lines[line + 1].start - lineStart;
    if (line == body->lines.GetCount() - 2)
        --lineLength;
    int number = line + 1, count = body->lines.GetCount() - 1;
    if (body == m_pDoc->GetMainBody()) {
        int first = 0, end = 0;
        if (body->GetFrameLines(m_nCurPage, first, end)) {
            number = line - first + 1;
            count = end - first;
        }
    }
    m_paneText[0].Format(u"%d/%d", m_nCurPage + 1, std::max(m_nPageCount, 1));
    m_paneText[1].Format(u"%d/%d", number, count);
    m_paneText[2].Format(u"%d/%d", body->caretPos - lineStart + 1, lineLength);
    if (CWCustomFrameData* panes = GetCustomFrameData()) {
        panes->SetPagePane(m_nCurPage + 1, std::max(m_nPageCount, 1));
        panes->SetSecondPane(number, count);
        panes->SetThirdPane(body->caretPos - lineStart + 1, lineLength);
        // The typing mode shows from the first caret on, not from the first Insert key.
        panes->SetModePane1(!m_bInsertMode);
        panes->SetModePane2(m_pDoc->IsModified());
        if (panes->m_pStatusBar && panes->m_pStatusBar->m_hWnd)
            panes->m_pStatusBar->UpdateWindow();
    }
}

void CWView::ScrollCaretIntoView(BOOL force)
{
    if (!m_bAutoScroll || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty() || client.Height() < 11)
        return;
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    int x = 0, y = 0;
    SIZE size{};
    GetCaretRect(body, body->caretPos, x, y, &size);
    DocToDevice(x, y);
    // Before a table the caret is as tall as the table's part on its page, and what must show is
    // the table's top: the bottom of one taller than the view stood at the view's foot, so a
    // document that begins with one opened scrolled past its first page's header.
    const int pos = std::clamp(body->caretPos, 0, std::max(body->GetTextLength() - 1, 0));
    const GField* before = pos < body->GetTextLength() && body->text[pos] == 1 ? body->GetFieldAt(pos) : nullptr;
    const int full = ToDevice(size.cy, FALSE);
    const int h = before && before->m_nKind == GField::Table ? std::min(full, ToDevice(TableTopShown, FALSE)) : full;
    const int bottom = y + h;
    const CPoint s = GetDeviceScrollPosition();
    CPoint to = s;
    if (x < 1 || x >= client.Width())
        to.x = s.x + x - client.Width() / 2;
    if (client.Height() < h)
        to.y = s.y + bottom - client.Height();
    else if (y < 0 || force)
        to.y = s.y + y;
    else if (bottom > client.Height())
        to.y = s.y + bottom - client.Height();
    if (to == s)
        return;
    ::HideCaret(m_hWnd);
    ScrollToDevicePosition(CPoint(std::max<int>(to.x, 0), std::max<int>(to.y, 0)));
    Invalidate(FALSE);
}

void CWView::MoveCaretTo(CTextBody* body, int pos)
{
    if (!body)
        body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int length = body->GetTextLength();
    int p = std::clamp(pos, 0, length - 3);
    const bool shift = KeyDown(VK_SHIFT) && !KeyDown(VK_RETURN) && !KeyDown(VK_TAB) && !KeyDown(VK_INSERT);
    if (body->text[p] == 1 && !shift && !m_bCapture)
        if (GField* f = body->GetFieldAt(p); f && f->m_nKind == GField::List) {
            const MSG* msg = GetCurrentMessage();
            const bool left = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_LEFT;
            p = left && p < body->selStart && p > 0 ? p - 1 : p + 1;
        }
    p = std::clamp(p, 0, length - 3);
    // The caret never rests between a paragraph end and its page break; before a break that
    // follows a letter it ends that letter's line.
    const auto betweenEndAndBreak = [&](int q) { return q > 0 && body->text[q] == 12 && body->text[q - 1] == 13; };
    if (p > body->caretPos)
        while (p < length - 3 && betweenEndAndBreak(p))
            ++p;
    else
        while (betweenEndAndBreak(p))
            --p;
    m_pDoc->LockLayout(0);
    const int oldStart = body->selStart, oldEnd = body->selEnd;
    // A caret move is no edit: it leaves the undo steps alone.
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    if (shift || m_bCapture) {
        if (m_nAnchorLine >= 0 && m_nAnchorLine < body->lines.GetCount() - 1) {
            const int anchor = body->lines[m_nAnchorLine].start;
            if (anchor < p)
                body->SetSelection(anchor, p);
            else
                body->SetSelection(p, body->lines[m_nAnchorLine + 1].start);
        } else if (body->selStart < body->caretPos) {
            body->SetSelection(body->selStart, p);
        } else {
            body->SetSelection(p, body->selEnd);
        }
    } else {
        m_nAnchorLine = -1;
        body->ClearSelection();
    }
    body->caretPos = body->caretToDraw = p;
    if (body->selStart == body->selEnd)
        body->selStart = body->selEnd = body->pendingSelStart = body->pendingSelEnd = p;
    m_pDoc->recordUndo = recording;
    if ((oldStart != body->selStart || oldEnd != body->selEnd) && !(oldStart == oldEnd && body->selStart == body->selEnd))
        InvalidateView();
    m_pDoc->LockLayout(1);
    ScrollCaretIntoView(FALSE);
    if (m_bKeepCaret)
        UpdateCaret(FALSE);
}

void CWView::InvalidateView()
{
    if (!m_pDoc)
        return;
    m_pDoc->selectionOnly = m_pDoc->layoutLock > 0 ? 1 : 0;
    m_nPageCount = m_pDoc->GetPageCount();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CWView::AfterEdit(int oldPageCount)
{
    // An undone row or table takes its cells away: the caret goes back to the main text.
    if (CTextBody* active = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
        active && active->kind == CTextBody::CellBody && !FindCellOfBody(active, nullptr, nullptr)) {
        m_pDoc->activeBody = m_pDoc->GetMainBody();
        m_pCurCell.m_pCurTable = nullptr;
        m_pCurCell.m_pField = nullptr;
    }
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    body->ReformatParagraphAt(std::clamp(body->caretPos, 0, body->GetTextLength() - 3));
    if (body != m_pDoc->GetMainBody())
        m_pDoc->GetMainBody()->ReformatAll();
    RefreshPages();
    if (m_nPageCount != oldPageCount)
        UpdateScrollSizes();
    ScrollCaretIntoView(FALSE);
    InvalidateView();
}

void CWView::DeleteSelection()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    m_nGoalX = m_nGoalY = -1;
    // The selection's collapse and the deletion are one undo step.
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    if (body->selStart != body->selEnd) {
        const int start = body->selStart, end = body->selEnd;
        body->ClearSelection();
        body->DeleteRange(start, end, TRUE);
        body->SetCaret(start);
    } else {
        const int c = body->caretPos;
        int end = c + 1;
        // A paragraph end takes its breaks along; a letter before a bare break goes alone.
        if (body->text[c] == 13 && end < body->GetTextLength() && body->text[end] == 12)
            ++end;
        if (body->text[c] == 13 && end < body->GetTextLength() && body->text[end] == 8)
            ++end;
        if (end < body->GetTextLength() && body->text[end] == 1)
            if (GField* f = body->GetFieldAt(end); f && f->m_nKind == GField::List && c != body->ParagraphStart(body->FindParagraphAt(c)))
                ++end;
        body->DeleteRange(c, end, TRUE);
        body->SetCaret(c);
    }
    if (body->text[body->caretPos] == 1)
        if (GField* f = body->GetFieldAt(body->caretPos); f && f->m_nKind == GField::List)
            body->SetCaret(body->caretPos + 1);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::RepaintRulers()
{
    m_nLastRulerLine = m_nCurLine;
    UpdateRulers();
    if (HasVisibleSplitPane())
        GetHRuler()->UpdateWindow();
    if (HasVisibleVSplitPane())
        GetVRuler()->UpdateWindow();
}

CWHRulerBar* CWView::GetHRuler() const
{
    CFrameWnd* frame = m_hWnd ? GetParentFrame() : nullptr;
    return frame ? dynamic_cast<CWHRulerBar*>(frame->GetDlgItem(CWHRulerBar::Id)) : nullptr;
}

CWVRulerBar* CWView::GetVRuler() const
{
    CFrameWnd* frame = m_hWnd ? GetParentFrame() : nullptr;
    return frame ? dynamic_cast<CWVRulerBar*>(frame->GetDlgItem(CWVRulerBar::Id)) : nullptr;
}

BOOL CWView::HasVisibleSplitPane() const
{
    const CWHRulerBar* ruler = GetHRuler();
    return ruler && ruler->m_hWnd && ruler->IsWindowVisible();
}

BOOL CWView::HasVisibleVSplitPane() const
{
    const CWVRulerBar* ruler = GetVRuler();
    return ruler && ruler->m_hWnd && ruler->IsWindowVisible();
}

void CWView::UpdateRulers()
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    int start = body->selStart, end = body->selEnd;
    if (start == end)
        start = end = body->caretPos;
    // A hidden ruler is left alone: it takes the caret's paragraph when it shows again.
    if (CWHRulerBar* ruler = HasVisibleSplitPane() ? GetHRuler() : nullptr) {
        SHORT style = 0;
        BYTE named = 0;
        GParaStyle format(1);
        body->GetRangeParaFormat(start, end, style, named, format);
        const int column = body->FindColumnAt(body->caretPos);
        ruler->SetParaFormat(format, body->columnBlocks[body->FindColumnBlockAt(body->caretPos)], column);
        ruler->Layout();
        ruler->Invalidate(FALSE);
    }
    if (CWVRulerBar* ruler = HasVisibleVSplitPane() ? GetVRuler() : nullptr) {
        ruler->Layout();
        ruler->Invalidate(TRUE);
    }
}
