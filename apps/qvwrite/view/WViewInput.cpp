// Keyboard and mouse input of the view: caret keys, typing in batches as one undo step,
// Enter, Tab, Backspace and Delete; clicks, drags, double clicks and the delayed single click.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/AutoCorrect.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/Trackers.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/ChartSource.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/view/Tool.h"
#include "apps/qvwrite/dialogs/Options.h"

#include "libs/qvcore/app/QVApp.h"
#include "support/qvspell/Speller.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/user/WinUser.h"
#include "platform/user/Beep.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <utility>

namespace {

// The ribbon's table context among the frame's contextual tabs.
constexpr int TableContextBit = 1;


constexpr UINT IdsTyping = 14757;
constexpr UINT_PTR ClickTimer = 1;
// The mini bar shows this many pixels above a double click on a word.
constexpr int MiniBarRise = 15;
// Characters taken from the queue into one insertion.
constexpr size_t TypingBatch = 127;

bool KeyDown(int vk) { return ::GetKeyState(vk) < 0; }

// A key pressed while typing that only gives a character: no Control or Alt held, and a letter,
// digit, space, punctuation or Shift.
bool IsTypingKey(UINT vk)
{
    if (KeyDown(VK_CONTROL) || KeyDown(VK_MENU))
        return false;
    return (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z') || vk == VK_SPACE || vk == VK_SHIFT ||
           (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF) || vk == 0xE2;
}

bool IsWordChar(char16_t c) { return std::iswalnum(wint_t(c)) || c == u'_'; }

// [start, end) of the word holding pos; empty when pos holds no word character.
void WordBounds(const CTextBody& body, int pos, int& start, int& end)
{
    const int last = body.GetTextLength() - 3;
    start = end = std::clamp(pos, 0, last);
    if (start < last && !IsWordChar(body.text[start]) && start > 0 && IsWordChar(body.text[start - 1]))
        --start, --end;
    if (!IsWordChar(body.text[start]))
        return;
    while (start > 0 && IsWordChar(body.text[start - 1]))
        --start;
    while (end < last && IsWordChar(body.text[end]))
        ++end;
}

bool IsTableObjectAt(const CTextBody& body, int pos)
{
    if (pos < 0 || pos >= body.GetTextLength() || body.text[pos] != 1)
        return false;
    GField* f = body.GetFieldAt(pos);
    return f && f->m_nKind == GField::Table;
}

// The editing command a double click on the object at pos runs (date/time, page number,
// footnote mark, caption, page effect); 0 for other text and objects.
UINT EditCommandOfObjectAt(const CTextBody& body, int pos)
{
    if (pos < 0 || pos >= body.GetTextLength() - 3 || body.text[pos] != 1)
        return 0;
    GField* f = body.GetFieldAt(pos);
    switch (f ? int(f->m_nKind) : 0) {
    case GField::DateTime:
        return 38514;
    case GField::FootNote: {
        // The mark of the text, not its copy inside the note.
        const auto* note = static_cast<const GFootNote*>(f);
        return note->GetNoteBody() ? 38518 : 0;
    }
    case GField::PageNum:
        return 38520;
    case GField::Caption:
        return 38510;
    case GField::PageFX:
        return 38526;
    default:
        return 0;
    }
}

bool IsIndexEntryAt(const CTextBody& body, int pos)
{
    if (pos < 0 || pos >= body.GetTextLength() - 3 || body.text[pos] != 1)
        return false;
    GField* f = body.GetFieldAt(pos);
    return f && f->m_nKind == GField::IndexEntry;
}

GImage* PictureAt(const CTextBody& body, int pos)
{
    if (pos < 0 || pos >= body.GetTextLength() - 3 || body.text[pos] != 1)
        return nullptr;
    GField* f = body.GetFieldAt(pos);
    return f && f->m_nKind == GField::Image ? static_cast<GImage*>(f) : nullptr;
}

// Start of the paragraph end and the breaks that follow it when pos holds the last of those
// breaks; pos itself for a break with no paragraph end before it (one read from a file), which
// stands alone. Nothing before floor is taken.
int BreakRunStart(const CTextBody& body, int pos, int floor)
{
    int s = pos;
    if (s > floor && body.text[s] == 8)
        --s;
    if (s > floor && body.text[s] == 12)
        --s;
    return s < pos && body.text[s] == 13 ? s : pos;
}

// End of a line for the caret: before its paragraph end, column break and page break.
int LineEndPos(const CTextBody& body, int line)
{
    const int e = BreakRunStart(body, body.lines[line + 1].start - 1, body.lines[line].start);
    return std::max(e, body.lines[line].start);
}

} // namespace

void CWView::HitAt(CPoint point, CWHitTest& hit)
{
    hit.Init(point, this, TRUE);
    hit.FindChar(TRUE);
    DescendIntoCell(hit, TRUE);
}

// ---- keyboard ----

BOOL CWView::PreTranslateMessage(MSG* pMsg)
{
    if (m_pLinkTip && m_pLinkTip->m_hWnd)
        m_pLinkTip->RelayEvent(pMsg);
    if (pMsg->message == WM_KEYDOWN && m_pDoc) {
        const BYTE modifiers = BYTE((KeyDown(VK_MENU) ? 1 : 0) | (KeyDown(VK_SHIFT) ? 2 : 0) | (KeyDown(VK_CONTROL) ? 4 : 0));
        const WORD key = WORD(pMsg->wParam);
        const auto& styles = m_pDoc->namedStyles;
        for (size_t i = 0; i < styles.size(); ++i) {
            if (styles[i].code == 0 || WORD(styles[i].code) != key || styles[i].type != modifiers)
                continue;
            CTextBody* body = GetCaretBody();
            if (!body)
                break;
            int start = body->selStart, end = body->selEnd;
            if (start == end)
                body->GetWordBounds(body->caretPos, start, end);
            if (start > end)
                start = end = body->caretPos;
            const int pages = m_nPageCount;
            m_pDoc->LockLayout(0);
            body->ApplyStyle(start, end, int(i));
            body->MarkAllForLayout();
            AfterEdit(pages);
            m_pDoc->LockLayout(1);
            UpdateCaret(TRUE);
            return TRUE;
        }
    }
    return CQVScrollView::PreTranslateMessage(pMsg);
}

void CWView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc) {
        CQVScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // The table takes Tab and the arrows at a cell's edge first.
    if (body->kind == CTextBody::CellBody && TableKeyDown(nChar))
        return;
    PrepareInputPos(*body);
    const bool ctrl = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU);
    const int caret = body->caretPos, last = body->GetTextLength() - 3;
    auto move = [&](int pos) {
        m_nGoalX = m_nGoalY = -1;
        MoveCaretTo(body, pos);
        UpdateCaret(FALSE);
    };
    switch (nChar) {
    case VK_RETURN:
        // Ctrl+Enter: a page break in the main text (never in a header, footer or cell).
        if (ctrl)
            OnInsertPageBreak();
        return;
    case VK_PRIOR:
    case VK_NEXT:
        if (ctrl) {
            int first = 0, end = 0;
            CTextBody* main = m_pDoc->GetMainBody();
            const int page = m_nCurPage + (nChar == VK_NEXT ? 1 : -1);
            if (body == main && page >= 0 && page < m_nPageCount && main->GetFrameLines(page, first, end))
                move(main->lines[first].start);
            return;
        }
        PageMove(nChar == VK_NEXT);
        return;
    case VK_END:
        move(ctrl ? last : LineEndPos(*body, body->FindLineAt(caret)));
        return;
    case VK_HOME: {
        if (ctrl) {
            move(0);
            return;
        }
        int p = body->lines[body->FindLineAt(caret)].start;
        if (!shift && body->text[p] == 1)
            if (GField* f = body->GetFieldAt(p); f && f->m_nKind == GField::List)
                ++p;
        move(p);
        return;
    }
    case VK_LEFT: {
        int p = caret - 1;
        if (ctrl) {
            p = caret;
            while (p > 0 && !IsWordChar(body->text[p - 1]))
                --p;
            while (p > 0 && IsWordChar(body->text[p - 1]))
                --p;
        } else if (!shift && body->selStart != body->selEnd) {
            p = body->selStart;
        }
        move(std::max(p, 0));
        return;
    }
    case VK_RIGHT: {
        int p = caret + 1;
        if (ctrl) {
            p = caret;
            while (p < last && IsWordChar(body->text[p]))
                ++p;
            while (p < last && !IsWordChar(body->text[p]))
                ++p;
        } else if (!shift && body->selStart != body->selEnd) {
            p = body->selEnd;
        }
        move(std::min(p, last));
        return;
    }
    case VK_UP:
    case VK_DOWN:
        LineMove(nChar == VK_DOWN);
        return;
    case VK_INSERT:
        if (!alt && !ctrl && !shift)
            m_bInsertMode = !m_bInsertMode;
        if (CWCustomFrameData* panes = GetCustomFrameData())
            panes->SetModePane1(!m_bInsertMode);
        UpdateCaret(FALSE);
        return;
    case VK_F9:
        // The inline object at the selection's start takes its value afresh.
        if (const int s = std::clamp(body->selStart, 0, last); body->text[s] == 1)
            if (GField* f = body->GetFieldAt(s)) {
                const int pages = m_nPageCount;
                m_pDoc->LockLayout(0);
                f->Update();
                body->MarkAllForLayout();
                AfterEdit(pages);
                m_pDoc->LockLayout(1);
            }
        UpdateCaret(FALSE);
        return;
    case VK_CONTROL:
        // Over a link whose tip shows, Ctrl makes a click follow it: the hand.
        if (m_bLinkTipShown) {
            HCURSOR hand = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(2101), RT_GROUP_CURSOR), MAKEINTRESOURCEW(2101));
            ::SetCursor(hand ? hand : ::LoadCursorW(nullptr, IDC_HAND));
        }
        CQVScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    case VK_DELETE: {
        const int s = body->selStart;
        if (IsTableObjectAt(*body, s) && body->selStart == body->selEnd)
            return;
        // A footnote's own reference mark heads its text and stays.
        if (body != m_pDoc->GetMainBody() && s >= 0 && s < body->GetTextLength() && body->text[s] == 1)
            if (GField* f = body->GetFieldAt(s); f && f->m_nKind == GField::FootNote)
                return;
        if (!ctrl) {
            DeleteSelection();
        } else {
            int e = caret;
            if (body->text[e] == u' ')
                while (e < last && body->text[e] == u' ')
                    ++e;
            else if (!IsWordChar(body->text[e]))
                e = std::min(e + 1, last);
            else
                while (e < last && IsWordChar(body->text[e]))
                    ++e;
            if (e > caret) {
                const INT recording = m_pDoc->recordUndo;
                m_pDoc->recordUndo = 0;
                body->SetSelection(caret, e);
                m_pDoc->recordUndo = recording;
                DeleteSelection();
            }
        }
        // The words that now meet at the caret are checked again.
        if (CTextBody* after = GetCaretBody()) {
            const int at = std::clamp(after->caretPos, 0, std::max(after->GetTextLength() - 3, 0));
            if (after->text[at] != 13)
                after->CheckWordAt(at);
            if (at > 1)
                after->CheckWordAt(at - 1);
            after->spellCheckPending = 1;
        }
        UpdateCaret(FALSE);
        return;
    }
    default:
        CQVScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
}

void CWView::InsertBreak(const char16_t* chars, char16_t last)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc || body != m_pDoc->GetMainBody())
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsTyping) : nullptr;
    if (body->selStart != body->selEnd) {
        const int s = body->selStart, e = body->selEnd;
        body->ClearSelection();
        body->DeleteRange(s, e, TRUE);
    }
    const int at = body->caretPos;
    body->InsertText(at, chars, nullptr, TRUE);
    // The caret goes after the break (the text engine adds the paragraph end a break needs).
    int after = at;
    while (after < body->GetTextLength() - 3 && body->text[after] != last)
        ++after;
    body->SetCaret(after + 1);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateScrollSizes();
    UpdateCaret(TRUE);
    ScrollCaretIntoView(FALSE);
}

void CWView::OnInsertPageBreak()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc || body != m_pDoc->GetMainBody())
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    const bool recording = m_pDoc->recordUndo == 1 && m_pDoc->undoStack;
    // Typing over a selection takes it away first, in the same step as the break.
    CWOpBigUndo* group = nullptr;
    if (body->selStart != body->selEnd) {
        group = recording ? CWOpBigUndo::Open(m_pDoc, 14754u) : nullptr;
        const int s = std::min(body->selStart, body->selEnd), e = std::max(body->selStart, body->selEnd);
        body->ClearSelection();
        body->DeleteRange(s, e, TRUE);
        body->SetCaret(s);
    }
    int at = std::clamp(body->caretPos, 0, body->GetTextLength() - 3);
    // A paragraph end right before a break takes the break's place (the text engine puts it
    // before the pair's end).
    if (at > 0 && body->text[at] == 12 && body->text[at - 1] == 13)
        --at;
    // Where the character after the caret already begins the next page, the new paragraph
    // starts there anyway: a break would leave an empty page.
    const int page = body->FindFrameIndexAt(at);
    const bool withBreak = body->FindFrameIndexAt(at + 1) == page;
    const INT wasRecording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    body->InsertChar(at, 13, TRUE);
    if (withBreak)
        body->InsertChar(at + 1, 12, TRUE);
    m_pDoc->recordUndo = wasRecording;
    if (recording) {
        auto* op = new CWOpNewPage(body, at, withBreak);
        // The stack (or the open group) owns the step once it takes it.
        if (!m_pDoc->undoStack->Push(op))
            delete op;
    }
    m_pDoc->SetModifiedFlag(TRUE);
    body->SetCaret(at + (withBreak ? 2 : 1));
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateScrollSizes();
    UpdateCaret(TRUE);
    ScrollCaretIntoView(FALSE);
}

void CWView::OnInsertSectionBreak() { InsertBreak(u"\r\b", 8); }

void CWView::PrepareInputPos(CTextBody& body)
{
    if (!m_pInputPos)
        m_pInputPos = std::make_unique<CWHitTest>();
    if (m_nGoalX >= 0 && m_nGoalY >= 0) {
        m_pInputPos->Init(POINT{m_nGoalX, m_nGoalY}, this, FALSE);
    } else {
        POINT caret{};
        ::GetCaretPos(&caret);
        m_pInputPos->Init(caret, this, TRUE);
    }
    m_pInputPos->nLine = m_nCurLine;
    m_pInputPos->pBody = &body;
}

void CWView::LineMove(BOOL down)
{
    CTextBody* body = GetCaretBody();
    m_pDoc->LockLayout(0);
    const int line = body->FindLineAt(body->caretPos);
    const int lastLine = body->lines.GetCount() - 2;
    if (m_nGoalX < 0) {
        int x = 0, y = 0;
        GetCaretRect(body, body->caretPos, x, y, nullptr);
        m_nGoalX = x;
        m_nGoalY = y;
    }
    if (!down && line == 0) {
        ScrollCaretIntoView(FALSE);
        m_pDoc->LockLayout(1);
        UpdateCaret(FALSE);
        return;
    }
    int target = -1;
    if (down && line >= lastLine) {
        target = -1;
    } else if (down) {
        target = line + 1;
        while (target < lastLine && body->lines[target].start == body->lines[target + 1].start)
            ++target;
    } else {
        target = line - 1;
        while (target > 0 && body->lines[target].start == body->lines[target + 1].start)
            --target;
    }
    const int goalX = m_nGoalX, goalY = m_nGoalY;
    if (target < 0) {
        MoveCaretTo(body, body->GetTextLength() - 2);
    } else {
        const bool main = body == m_pDoc->GetMainBody();
        const int frame = main ? std::max(body->FindFrameIndexAt(body->lines[target].start), 0) : 0;
        // The key press's record, made ready by the key handler (a fresh one for other callers).
        if (!m_pInputPos)
            PrepareInputPos(*body);
        CWHitTest& hit = *m_pInputPos;
        hit.pBody = body;
        hit.nPage = main ? frame : m_nCurPage;
        hit.nFrame = frame;
        hit.nLine = target;
        hit.x = goalX - GetFrameOrigin(body, hit.nPage).x;
        hit.FindChar(TRUE);
        const int p = std::clamp(hit.GetPosition(), body->lines[target].start, LineEndPos(*body, target));
        MoveCaretTo(body, p);
    }
    // Repeated presses keep the column.
    m_nGoalX = goalX;
    m_nGoalY = goalY;
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
}

void CWView::PageMove(BOOL down)
{
    CTextBody* body = GetCaretBody();
    CRect client;
    GetClientRect(&client);
    int x = 0, y = 0;
    SIZE size{};
    GetCaretRect(body, body->caretPos, x, y, &size);
    m_pDoc->LockLayout(0);
    int step = FromDevice(client.Height(), FALSE);
    if (client.Height() > 19)
        step -= 50;
    const int line = body->FindLineAt(body->caretPos);
    CWHitTest hit;
    POINT target{x + size.cx / 2, y + size.cy / 2 + (down ? step : -step)};
    hit.Init(target, this, FALSE);
    hit.FindChar(TRUE);
    int p = hit.pBody == body ? hit.GetPosition() : (down ? body->GetTextLength() - 3 : 0);
    // A header, footer, frame or note over the point: the page's own line of the text at that
    // height (the last one below its text), the caret keeping its place in the line.
    if (int first = 0, end = 0; hit.pBody && hit.pBody != body && body->kind == CTextBody::MainText &&
                                hit.nPage >= 0 && body->GetFrameLines(hit.nPage, first, end) && end > first) {
        const int inFrame = target.y - GetFrameOrigin(body, hit.nPage).y;
        int chosen = end - 1;
        for (int a = first; a < end; ++a)
            if (inFrame < body->GetLineOriginInFrame(a, hit.nPage).y + std::max(body->lines[a].height, 1)) {
                chosen = a;
                break;
            }
        p = std::min(body->lines[chosen].start + body->caretPos - body->lines[line].start, LineEndPos(*body, chosen));
    }
    const int last = body->GetTextLength() - 3;
    // A page step past the first or the last page reaches the start or the end of the text. A
    // point in a page's bottom margin or between two pages is below that page's text only: it
    // gives that page's last line, as the hit test says.
    if (hit.pBody == body && (down ? target.y >= GetPageOffset(m_nPageCount) : target.y < GetPageOffset(0)))
        p = down ? last : 0;
    if (p >= last) {
        p = last;
    } else if (p <= 0) {
        p = 0;
    } else {
        const int newLine = body->FindLineAt(p);
        if (down ? newLine <= line : newLine >= line) {
            const int neighbour = std::clamp(line + (down ? 1 : -1), 0, body->lines.GetCount() - 2);
            p = body->caretPos + body->lines[neighbour].start - body->lines[line].start;
            if (body->FindLineAt(p) != neighbour)
                p = LineEndPos(*body, neighbour);
        }
    }
    const CPoint s = GetDeviceScrollPosition();
    const int lastLine = body->lines.GetCount() - 2;
    // From the last line Page Down goes to the end of the scroll range; from the first, Page Up
    // to its top.
    if (down && line >= lastLine)
        ScrollToDevicePosition(CPoint(s.x, ToDevice(GetPageOffset(m_nPageCount), FALSE)));
    else if (!down && line == 0)
        ScrollToDevicePosition(CPoint(s.x, 0));
    else
        ScrollToDevicePosition(CPoint(s.x, std::max(0, s.y + (down ? 1 : -1) * ToDevice(step, FALSE))));
    Invalidate(FALSE);
    m_nGoalX = m_nGoalY = -1;
    MoveCaretTo(body, p);
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
}

void CWView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc) {
        CQVScrollView::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    const bool ctrl = KeyDown(VK_CONTROL);
    // Ctrl+Backspace arrives as DEL.
    const bool ctrlBack = ctrl && (nChar == 8 || nChar == 127);
    if (!ctrlBack && nChar < 32 && nChar != 8 && nChar != 9 && nChar != 13)
        return;
    if (nChar == 127 && !ctrlBack)
        return;
    // Ctrl+Enter is the key handler's page break.
    if (ctrl && (nChar == 13 || nChar == 10))
        return;
    // Tab right after a list label changes the list level instead of typing a tab.
    if (nChar == 9 && body->selStart == body->selEnd && body->caretPos > 0 && body->text[body->caretPos - 1] == 1)
        if (GField* f = body->GetFieldAt(body->caretPos - 1); f && f->m_nKind == GField::List) {
            ChangeListLevel(KeyDown(VK_SHIFT) ? -1 : 1);
            return;
        }
    // Typing ends the selection of a picture, page effect or graphic (the current embedded
    // object stays current).
    SelectPicture(nullptr);
    SelectPageEffect(nullptr);
    SelectGraphic(nullptr);
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsTyping) : nullptr;
    m_nGoalX = m_nGoalY = -1;
    bool replaced = false;
    if (body->selStart != body->selEnd) {
        const int s = body->selStart, e = body->selEnd;
        body->ClearSelection();
        body->DeleteRange(s, e, TRUE);
        body->SetCaret(std::min(s, body->GetTextLength() - 3));
        m_nCurLine = body->FindLineAt(body->caretPos);
        replaced = true;
    }
    MSG ending{};
    bool haveEnding = false;
    const int caret = body->caretPos;
    if (ctrlBack) {
        if (caret > 0 && !replaced) {
            const char16_t before = body->text[caret - 1];
            const bool blocked = before == 1 && IsTableObjectAt(*body, caret - 1);
            int s = caret;
            if (!blocked && before == u' ') {
                while (s > 0 && body->text[s - 1] == u' ')
                    --s;
                if (s > 0 && IsWordChar(body->text[s - 1]))
                    while (s > 0 && IsWordChar(body->text[s - 1]))
                        --s;
            } else if (!blocked && IsWordChar(before)) {
                while (s > 0 && IsWordChar(body->text[s - 1]))
                    --s;
            }
            if (s < caret) {
                body->DeleteRange(s, caret, TRUE);
                body->SetCaret(s);
            }
        }
    } else if (nChar == 8) {
        if (caret > 0 && !replaced) {
            int s = caret - 1;
            if (body->kind == CTextBody::FootnoteBody)
                s = std::max(s, 1);
            s = BreakRunStart(*body, s, 0);
            if (s < caret && !IsTableObjectAt(*body, s)) {
                body->DeleteRange(s, caret, TRUE);
                body->SetCaret(std::min(s, body->GetTextLength() - 3));
            }
        }
    } else if (nChar == 9 || nChar == 13) {
        const char16_t c = nChar == 13 && KeyDown(VK_SHIFT) ? u'\n' : char16_t(nChar);
        {
            // A typed paragraph end in a list item makes the list's next item.
            struct Continuation {
                explicit Continuation(bool on) { CTextBody::listContinuation = on; }
                ~Continuation() { CTextBody::listContinuation = FALSE; }
            } continuation(c == 13);
            body->InsertText(caret, std::u16string(1, c), nullptr, TRUE);
        }
        const int para = body->FindParagraphAt(caret + 1);
        GField* label = c == 13 ? body->GetListFieldAt(body->ParagraphStart(para)) : nullptr;
        // A new item leaves the caret after its label.
        if (!label)
            body->SetCaret(caret + 1);
    } else if (!m_bInsertMode) {
        body->OverwriteChar(caret, char16_t(nChar));
        body->SetCaret(caret + 1);
    } else {
        // Characters already waiting go in with this one. The batch stops at a key that may be
        // a shortcut (a Control or Alt chord, a function or movement key): that key is left
        // for the message loop, whose accelerators must see it after the text typed before it.
        std::u16string batch(1, char16_t(nChar));
        MSG msg;
        while (batch.size() < TypingBatch && ::PeekMessageW(&msg, m_hWnd, WM_KEYFIRST, WM_CHAR, PM_NOREMOVE)) {
            if (msg.message == WM_KEYDOWN && !IsTypingKey(UINT(msg.wParam)))
                break;
            if (msg.message != WM_CHAR && msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)
                break;
            ::PeekMessageW(&msg, m_hWnd, msg.message, msg.message, PM_REMOVE);
            if (msg.message == WM_CHAR) {
                if (msg.wParam >= 32 && msg.wParam != 127) {
                    batch += char16_t(msg.wParam);
                    continue;
                }
                ending = msg;
                haveEnding = true;
                break;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        const int before = body->GetTextLength();
        body->InsertText(caret, batch, nullptr, TRUE);
        const int inserted = body->GetTextLength() - before;
        body->SetCaret(caret + inserted);
        // Keys typed faster than they were taken come as one batch: each word a separator in it
        // ended is checked as if typed alone (the last one below, with the caret).
        for (int i = std::max(caret, 1); i < caret + inserted - 1; ++i)
            if (!IsWordChar(body->text[i]) && IsWordChar(body->text[i - 1]))
                body->CheckWordAt(i - 1);
    }
    body->spellCheckPending = 1;
    if (group)
        group->Close();
    // A separator just typed after a word: a typed address becomes a link, then the autocorrect
    // list, then the capital corrections the options switch on.
    if (const int at = body->caretPos; !ctrlBack && nChar != 8 && at > 1 && at <= body->GetTextLength() &&
                                       (std::iswspace(wint_t(body->text[at - 1])) || !IsWordChar(body->text[at - 1]))) {
        if (std::iswspace(wint_t(body->text[at - 1])))
            body->MakeHyperlinkAt(at - 1);
        body->AutoCorrectBefore(body->caretPos - 1);
        // The switches: two initial capitals, sentence, table cell, Caps Lock.
        const auto& on = CWOptions::Get().m_autoCorrect;
        AutoFormatAsYouType(body, (on[0] ? 1 : 0) | (on[1] ? 2 : 0) | (on[3] ? 4 : 0) | (on[2] ? 8 : 0));
        // The word the separator ended is checked as it was typed, and the one at the caret.
        const int now = body->caretPos;
        if (now < body->GetTextLength() && body->text[now] != 13)
            body->CheckWordAt(now);
        if (now > 2)
            body->CheckWordAt(now - 2);
        body->spellCheckPending = 1;
        InvalidateView();
    }
    AfterEdit(pages);
    // A chart made from this table shows what was just typed.
    if (CTable* table = GetCurrentCell() ? m_pCurCell.m_pCurTable : nullptr; table && table->m_pChartSource)
        table->m_pChartSource->UpdateChart();
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
    if (haveEnding)
        ::DispatchMessageW(&ending);
}

// ---- mouse ----

bool CWView::ThirdClick(UINT nFlags, CPoint point, const CWHitTest& hit)
{
    if (!std::exchange(m_bWordClicked, false) || (nFlags & (MK_SHIFT | MK_CONTROL)) || m_nInsertTool != 0)
        return false;
    const DWORD since = DWORD(::GetMessageTime() - m_nWordClickTime);
    if (since > ::GetDoubleClickTime() || std::abs(point.x - m_ptWordClick.x) > 2 ||
        std::abs(point.y - m_ptWordClick.y) > 2)
        return false;
    CTextBody* active = GetCaretBody();
    if (!active || hit.pBody != active || hit.nKind != CWHitTest::HitInText)
        return false;
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    const int para = active->FindParagraphOfLine(hit.nLine);
    active->SetSelection(active->ParagraphStart(para), active->ParagraphStart(para + 1));
    active->caretPos = active->selEnd;
    m_pDoc->recordUndo = recording;
    InvalidateView();
    UpdateCaret(FALSE);
    return true;
}

void CWView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The tool first (the painter takes its source there and lets the press go on).
    if (m_pTool && m_pTool->OnLButtonDown(nFlags, point.x, point.y) > 0)
        return;
    if (::GetFocus() != m_hWnd)
        SetFocus();
    m_nDownX = point.x;
    m_nDownY = point.y;
    m_bCellRange = FALSE;
    // A press after the frame menu ends what the menu was shown for.
    m_pMenuFrame = nullptr;
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return;
    CWHitTest hit;
    HitAt(point, hit);
    if (ThirdClick(nFlags, point, hit))
        return;
    if (m_nInsertTool == InsertFrameTool) {
        InsertFrameAt(point, hit);
        return;
    }
    if (m_nInsertTool == InsertCalloutTool) {
        InsertCalloutAt(point, hit);
        return;
    }
    if (m_nFrameMode & FrameLinkMode) {
        LinkFrameAt(point);
        return;
    }
    // The current text frame's tracker takes presses on its handles and band.
    if (TrackFrames(point))
        return;
    // Then the table tracker: row margins, column bands and edges; Ctrl toggles cells.
    if (OnTableClick(point, nFlags, WM_LBUTTONDOWN))
        return;
    // A press off every table ends the ribbon's table context: its tools tab goes.
    if (CTextBody* outer = nullptr; !TablePartAt(point, &outer))
        if (auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
            frame && (frame->m_nContextualTabs & TableContextBit)) {
            frame->m_nContextualTabs &= ~TableContextBit;
            frame->UpdateContextualTabs();
        }
    CTextBody* active = GetCaretBody();
    // A header, footer or note is entered by a double click only; a table cell by any click.
    const bool cellSwitch = hit.pBody && hit.pBody != active &&
                            (hit.pBody->kind == CTextBody::CellBody || active->kind == CTextBody::CellBody);
    if (hit.pBody && hit.pBody != active && !cellSwitch) {
        // Bodies are compared by the text that holds them: a press in the main text leaves a
        // text frame of it, while another kind of text stays for the double click.
        if (hit.pBody->GetOutermostBody()->kind != active->GetOutermostBody()->kind)
            return;
        const auto headerOrFooter = [](const CTextBody* b) { return b->kind >= 1 && b->kind <= 6; };
        if (headerOrFooter(hit.pBody) != headerOrFooter(active))
            return;
        SetActiveTextBody(hit.pBody, TRUE);
        if (GetCaretBody() != hit.pBody)
            return;
    }
    if (cellSwitch)
        SetActiveTextBody(hit.pBody, !(nFlags & MK_CONTROL));
    m_nGoalX = m_nGoalY = -1;
    m_pDoc->LockLayout(0);
    if (hit.nPage >= 0 && hit.nPage != m_nCurPage)
        m_nCurPage = hit.nPage;
    CTextBody* body = hit.pBody ? hit.pBody : active;
    const bool shift = (nFlags & MK_SHIFT) != 0;
    const int pos = hit.GetPosition();
    if (hit.nKind == CWHitTest::HitInText && !shift && TrackInlineObject(body, pos, point)) {
        m_pDoc->LockLayout(1);
        AfterEdit(m_nPageCount);
        UpdateCaret(FALSE);
        return;
    }
    // A press anywhere but on an object ends the selection of objects.
    DeselectObjects();
    const int s = body->selStart, e = body->selEnd;
    if (hit.nKind == CWHitTest::HitInText && s != e && pos >= s && pos < e && !shift && e - s < 1000) {
        m_pDoc->LockLayout(1);
        DragSelection(point);
        return;
    }
    if (hit.nKind == CWHitTest::HitLeftMargin || hit.nKind == CWHitTest::HitRightMargin) {
        if (!(shift && m_nAnchorLine >= 0))
            m_nAnchorLine = hit.nLine;
        m_bCapture = TRUE;
        const int anchorStart = m_nAnchorLine >= 0 ? body->lines[m_nAnchorLine].start : body->selStart;
        const int line = body->FindLineAt(pos);
        // The caret body keeps the anchor line's start as the other end.
        body->caretPos = anchorStart;
        body->selStart = body->selEnd = anchorStart;
        MoveCaretTo(body, pos > anchorStart ? body->lines[line + 1].start : body->lines[line].start);
    } else {
        if (!shift)
            m_nAnchorLine = -1;
        MoveCaretTo(body, pos);
    }
    // A press that ended an object's in-place editing places the caret and selects nothing.
    if (m_bPressClosedObject) {
        m_bPressClosedObject = FALSE;
        m_bCapture = FALSE;
    } else {
        m_bCapture = TRUE;
        SetCapture();
    }
    m_pDoc->LockLayout(1);
    UpdateCaret(FALSE);
}

void CWView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pTool && m_pTool->OnMouseMove(nFlags, point.x, point.y) > 0)
        return;
    if (!m_bCapture || !m_pDoc) {
        if (m_pDoc)
            UpdateLinkTip(point);
        CQVScrollView::OnMouseMove(nFlags, point);
        return;
    }
    if (point.x == m_nDownX && point.y == m_nDownY)
        return;
    // A drag from a row margin or column band selects whole rows or columns.
    if (m_pCurCell.m_bDragging) {
        auto* part = static_cast<GFieldTable*>(m_pCurCell.m_pField);
        CTextBody* outer = part ? part->m_pBody : nullptr;
        if (outer && m_pCurCell.m_pCurTable && outer->FindTableFieldIndex(m_pCurCell.m_pCurTable) >= 0) {
            const POINT at = TablePlanePoint(point, *outer, *part);
            if (m_pCurCell.DragTo(at.x, at.y))
                InvalidateView();
        }
        return;
    }
    // Near the window's edges the selection goes on past them: the view scrolls a few lines a
    // move (never sideways while the text width fits the window).
    CRect client;
    GetClientRect(&client);
    const int lineX = std::max(ToDevice(50, TRUE), 1), lineY = std::max(ToDevice(50, FALSE), 1);
    int dx = point.x < 20 ? -6 * lineX : point.x > client.Width() - 20 ? 6 * lineX : 0;
    const int dy = point.y < 20 ? -2 * lineY : point.y > client.Height() - 20 ? 2 * lineY : 0;
    if (m_nZoomMode == 3)
        dx = 0;
    if (dx != 0 || dy != 0) {
        CTextBody* body = GetCaretBody();
        m_bAutoScroll = FALSE;
        m_pDoc->LockLayout(0);
        CWHitTest hit;
        hit.Init(point, this, TRUE);
        hit.FindLine();
        if (hit.nKind == CWHitTest::HitInText)
            hit.FindChar(TRUE);
        if (body && hit.pBody == body)
            MoveCaretTo(body, hit.GetPosition());
        const CPoint s = GetDeviceScrollPosition();
        ScrollToDevicePosition(CPoint(std::max<int>(s.x + dx, 0), std::max<int>(s.y + dy, 0)));
        Invalidate(FALSE);
        m_bAutoScroll = TRUE;
        m_pDoc->LockLayout(1);
        UpdateCaret(TRUE);
        return;
    }
    CWHitTest hit;
    HitAt(point, hit);
    CTextBody* body = GetCaretBody();
    if (hit.pBody != body) {
        DragCellRange(point, hit.pBody);
        return;
    }
    // Back in the press's cell after a block was selected: the block shrinks to that cell.
    if (m_bCellRange) {
        m_bCellRange = FALSE;
        CTableItemCell* cell = nullptr;
        if (FindCellOfBody(body, &cell, nullptr) && cell && m_pCurCell.m_pCurTable) {
            m_pCurCell.SelectContentCell(cell->GetContent());
            InvalidateView();
        }
    }
    switch (hit.nKind) {
    case CWHitTest::HitInText:
        MoveCaretTo(body, hit.GetPosition());
        break;
    case CWHitTest::HitLeftMargin:
    case CWHitTest::HitRightMargin: {
        const int p = hit.GetPosition();
        if (body->selStart == body->selEnd && m_nAnchorLine < 0)
            m_nAnchorLine = hit.nLine;
        const int line = body->FindLineAt(p);
        if (m_nAnchorLine < 0)
            MoveCaretTo(body, p);
        else
            MoveCaretTo(body, p > body->lines[m_nAnchorLine].start ? body->lines[line + 1].start : body->lines[line].start);
        break;
    }
    case CWHitTest::HitAbove:
    case CWHitTest::HitBelow:
    case CWHitTest::HitPastLine:
    case CWHitTest::HitPastBlock:
        MoveCaretTo(body, hit.GetPosition());
        break;
    default:
        break;
    }
    UpdateCaret(TRUE);
}

void CWView::OnLButtonUp(UINT nFlags, CPoint point)
{
    m_nClickTimer = SetTimer(ClickTimer, ::GetDoubleClickTime() + 20, nullptr);
    m_nClickX = point.x;
    m_nClickY = point.y;
    m_nClickFlags = nFlags;
    m_pCurCell.m_bDragging = 0;
    if (m_bCapture) {
        ::ReleaseCapture();
        m_bCapture = FALSE;
    }
    // The tool's answer to the release is not looked at.
    if (m_pTool)
        m_pTool->OnLButtonUp(nFlags, point.x, point.y);
}

void CWView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != ClickTimer) {
        CQVScrollView::OnTimer(nIDEvent);
        return;
    }
    KillTimer(ClickTimer);
    m_nClickTimer = 0;
    ++m_nDelayedClicks;
    FollowClick(CPoint(m_nClickX, m_nClickY), m_nClickFlags);
}

void CWView::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (m_pTool && m_pTool->OnLButtonDblClk(flags, point.x, point.y) > 0)
        return;
    KillTimer(ClickTimer);
    m_nClickTimer = 0;
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return;
    // An armed insert tool or link mode takes the press, however soon it follows the last click.
    if (m_nInsertTool != 0 || (m_nFrameMode & FrameLinkMode)) {
        OnLButtonDown(flags, point);
        return;
    }
    CWHitTest hit;
    hit.Init(point, this, TRUE);
    hit.FindChar(FALSE);
    DescendIntoCell(hit, FALSE);
    CTextBody* active = GetCaretBody();
    CTextBody* main = m_pDoc->GetMainBody();
    if (!hit.pBody)
        return;
    if (hit.pBody != active && (hit.pBody->kind == CTextBody::CellBody || active->kind == CTextBody::CellBody)) {
        SetActiveTextBody(hit.pBody, TRUE);
        MoveCaretTo(hit.pBody, hit.GetPosition());
        UpdateCaret(TRUE);
        return;
    }
    if (hit.pBody != active) {
        // Entering or leaving a header or footer: the bar and the drawing layer's mode first,
        // while the body edited so far is still the active one.
        const bool headerFooter = hit.pBody->kind >= 1 && hit.pBody->kind <= 6;
        ShowHeaderFooterBar(headerFooter);
        SetDrawingHeaderFooterMode(headerFooter);
        m_pDoc->LockLayout(0);
        const INT recording = m_pDoc->recordUndo;
        m_pDoc->recordUndo = 0;
        active->ClearSelection();
        m_pDoc->recordUndo = recording;
        m_pDoc->activeBody = hit.pBody;
        if (hit.pBody->kind >= 1 && hit.pBody->kind <= 6) {
            m_nCurPage = std::max(hit.nPage, 0);
            // A section whose headers and footers are still undecided gets both.
            PageFormat& f = m_pDoc->GetSection(std::max(hit.nSection, 0)).Effective();
            if (hit.pBody->kind <= 3)
                f.HeaderOn();
            else
                f.FooterOn();
        }
        m_pDoc->LockLayout(1);
        MoveCaretTo(hit.pBody, hit.GetPosition());
        InvalidateView();
        UpdateCaret(TRUE);
        return;
    }
    if (active != main && hit.nKind >= CWHitTest::HitNothing) {
        // Outside the header's text: back to the main text.
        ShowHeaderFooterBar(FALSE);
        SetDrawingHeaderFooterMode(false);
        m_pDoc->activeBody = main;
        MoveCaretTo(main, main->caretPos);
        InvalidateView();
        UpdateCaret(TRUE);
        return;
    }
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    bool wordSelected = false;
    if (hit.nKind == CWHitTest::HitLeftMargin || hit.nKind == CWHitTest::HitRightMargin) {
        const int para = active->FindParagraphOfLine(hit.nLine);
        const int start = active->ParagraphStart(para);
        const int end = active->ParagraphStart(para + 1);
        active->SetSelection(start, end);
        active->caretPos = active->selEnd;
    } else if (hit.nKind == CWHitTest::HitInText && active->GetListFieldAt(hit.GetPosition())) {
        // A list label: the text body's double-click action opens the bullets and numbering
        // sheet, whose changes are recorded.
        active->SetCaret(hit.GetPosition());
        m_pDoc->recordUndo = recording;
        active->EditObjectOrSelectWord(this);
        return;
    } else if (GImage* picture = hit.nKind == CWHitTest::HitInText ? PictureAt(*active, hit.GetPosition()) : nullptr) {
        // A picture opens in the picture editor (in its own window with Ctrl held).
        active->SetCaret(hit.GetPosition());
        m_pDoc->recordUndo = recording;
        UpdateCaret(FALSE);
        picture->Edit(this);
        return;
    } else if (hit.nKind == CWHitTest::HitInText && IsIndexEntryAt(*active, hit.GetPosition())) {
        // An index entry opens its dialog on the entry.
        active->SetCaret(hit.GetPosition());
        m_pDoc->recordUndo = recording;
        UpdateCaret(FALSE);
        EditIndexEntry();
        return;
    } else if (UINT command = hit.nKind == CWHitTest::HitInText ? EditCommandOfObjectAt(*active, hit.GetPosition()) : 0) {
        // An object with an editing command: the caret before it, then its command.
        active->SetCaret(hit.GetPosition());
        m_pDoc->recordUndo = recording;
        UpdateCaret(FALSE);
        SendMessage(WM_COMMAND, command, 0);
        return;
    } else if (hit.nKind == CWHitTest::HitInText) {
        int s = 0, e = 0;
        WordBounds(*active, hit.GetPosition(), s, e);
        active->SetCaret(s);
        if (e > s) {
            active->SetSelection(s, e);
            active->caretPos = e;
            wordSelected = true;
        }
    }
    m_pDoc->recordUndo = recording;
    InvalidateView();
    UpdateCaret(FALSE);
    m_bWordClicked = wordSelected;
    m_nWordClickTime = ::GetMessageTime();
    m_ptWordClick = point;
    // The mini bar over the word, a little above the click.
    if (wordSelected)
        if (auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd())) {
            POINT screen{point.x, point.y - MiniBarRise};
            ::ClientToScreen(m_hWnd, &screen);
            frame->ShowMiniBar(CPoint(screen));
        }
}

// ---- context menu ----

void CWView::OnContextMenu(CWnd*, CPoint point)
{
    if (m_bFrameMenuShown) {
        m_bFrameMenuShown = FALSE;
        return;
    }
    // An object edited in place shows its own menus.
    if (m_pDoc && m_pDoc->GetInPlaceActiveItem(this))
        return;
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the caret.
        int x = 0, y = 0;
        SIZE size{};
        GetCaretRect(body, body->caretPos, x, y, &size);
        DocToDevice(x, y);
        POINT p{x, y + ToDevice(size.cy, FALSE)};
        ::ClientToScreen(m_hWnd, &p);
        point = CPoint(p);
    }
    m_ctxMenu.ShowContextMenu(body->caretPos, this, body, point.x, point.y);
}

void CWView::OnSpellingChoice(UINT nID)
{
    CTextBody* body = GetCaretBody();
    const size_t index = nID - 38664;
    if (!body || index >= m_arrChoices.size())
        return;
    int start = body->caretPos, end = body->caretPos;
    while (start > 0 && IsWordChar(body->text[start - 1]))
        --start;
    while (end < body->GetTextLength() - 3 && IsWordChar(body->text[end]))
        ++end;
    if (start == end)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    body->DeleteRange(start, end, TRUE);
    body->InsertText(start, m_arrChoices[index], nullptr, TRUE);
    body->SetCaret(start + int(m_arrChoices[index].size()));
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnAddToDictionary() { AddWordAtCaretToDictionary(); }

void CWView::OnMenuBeep() { ::Beep(50, 10); }

void CWView::OnFrameEntry()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    if (body == m_pDoc->GetMainBody())
        OnInsertFrame();
    else if (body->kind == CTextBody::FrameBody)
        OnFormatFrame();
}

BOOL CWView::AddWordAtCaretToDictionary()
{
    CTextBody* body = GetCaretBody();
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    CSpeller* speller = app ? app->GetSpeller() : nullptr;
    if (!body || !speller)
        return FALSE;
    int start = 0, end = 0;
    body->GetWordBounds(body->caretPos, start, end);
    if (start < 0 || end <= start)
        return FALSE;
    const std::u16string word = body->GetTextRange(start, end);
    const SHORT language = CWOptions::Get().m_nSpellLanguage;
    SpellItem item;
    item.text = word.c_str();
    item.language = language > 0 ? ELanguage(language) : langPrimary;
    speller->addWordToUserDictionary(item);
    // The word's squiggle goes at the next check of the text.
    body->spellCheckPending = 1;
    InvalidateView();
    return TRUE;
}

// ---- cursor ----

BOOL CWView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // The tool (the painter's cursor) answers first.
    if (m_pTool) {
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        if (m_pTool->OnSetCursor(nHitTest, at.x, at.y) != 0)
            return TRUE;
    }
    if (nHitTest != HTCLIENT || !m_pDoc || !m_pDoc->GetMainBody())
        return CQVScrollView::OnSetCursor(pWnd, nHitTest, message);
    POINT p{};
    ::GetCursorPos(&p);
    ::ScreenToClient(m_hWnd, &p);
    // Row margins, column bands and edges of a table, and cells while Ctrl is held.
    if (UINT id = 0; GetTableCursor(CPoint(p), id)) {
        HCURSOR cursor = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(id), RT_GROUP_CURSOR), MAKEINTRESOURCEW(id));
        if (!cursor) {
            // A language library without the table cursors: the nearest system ones.
            LPCWSTR standard = id == 14272 ? IDC_SIZEWE : id == 14273 ? IDC_SIZENS : IDC_ARROW;
            cursor = ::LoadCursorW(nullptr, standard);
        }
        ::SetCursor(cursor);
        m_bSelectionArrow = FALSE;
        return TRUE;
    }
    CWHitTest hit;
    HitAt(CPoint(p), hit);
    CTextBody* body = GetCaretBody();
    if (hit.pBody && hit.pBody == body && hit.nKind == CWHitTest::HitInText) {
        const int pos = hit.GetPosition();
        if (body->selStart != body->selEnd && body->selStart <= pos && pos <= body->selEnd) {
            // Over a selection that can be dragged: the arrow.
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
            m_bSelectionArrow = TRUE;
            return TRUE;
        }
    }
    m_bSelectionArrow = FALSE;
    // An armed insert tool shows the cross everywhere, also over an object's handles.
    if (m_nInsertTool != 0) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_CROSS));
        return TRUE;
    }
    // The armed link mode over the text: whether a press here would link the frame.
    if ((m_nFrameMode & FrameLinkMode) && hit.pBody) {
        ::SetCursor(::LoadCursorW(nullptr, GetLinkTargetAt(CPoint(p)) ? IDC_UPARROW : IDC_NO));
        return TRUE;
    }
    // The trackers of every frame the caret's text flows through, then the selected objects':
    // the current embedded object's first.
    CFrame* current = GetCurrentFrame();
    if (CTextBody* chain = current ? GetCaretBody() : nullptr)
        for (CFrame* frame = chain->firstFrame; frame; frame = frame->next) {
            CWLimitedTracker* frameTracker = GetFrameTracker(frame);
            // The text of the chain's other frames keeps the I-beam: only their handles and
            // bands answer.
            const bool inText = frameTracker && frame != current && CRect(frameTracker->m_rect).PtInRect(CPoint(p));
            if (frameTracker && !inText && SetTrackerCursor(this, frameTracker, nHitTest))
                return TRUE;
            if (CWRectTracker* anchorTracker = GetCalloutAnchorTracker(frame))
                if (SetTrackerCursor(this, anchorTracker, nHitTest))
                    return TRUE;
        }
    for (const ObjectSlot slot : {OleSlot, PictureSlot, PageEffectSlot, GraphicSlot})
        if (GField* object = GetSelectedObject(slot); object && object->m_pBody && object->m_pBody->document == m_pDoc) {
            CWLimitedTracker tracker;
            if (SetupObjectTracker(tracker, object->m_pBody, object->m_nPos) && SetTrackerCursor(this, &tracker, nHitTest))
                return TRUE;
        }
    switch (hit.nKind) {
    case CWHitTest::HitLeftMargin:
    case CWHitTest::HitRightMargin: {
        // The margin cursor of the language library; the arrow while it is missing.
        HCURSOR margin = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(14266), RT_GROUP_CURSOR), MAKEINTRESOURCEW(14266));
        ::SetCursor(margin ? margin : ::LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    case CWHitTest::HitNothing:
        return CQVScrollView::OnSetCursor(pWnd, nHitTest, message);
    default:
        // The hand over what a click follows: a link with Ctrl held, an entry of a table of
        // contents always.
        if (hit.nKind == CWHitTest::HitInText && hit.pBody && FollowsOnClick(hit.pBody, hit.GetPosition(), ::GetKeyState(VK_CONTROL) < 0)) {
            HCURSOR hand = ::LoadCursorW(AfxFindResourceHandle(MAKEINTRESOURCEW(2101), RT_GROUP_CURSOR), MAKEINTRESOURCEW(2101));
            ::SetCursor(hand ? hand : ::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return TRUE;
    }
}
