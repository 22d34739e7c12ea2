/*
 * Walks a text body word by word or paragraph by paragraph, edits what it finds, and feeds two
 * kinds of spelling session from that one walk. Begin saves the user's caret and selection and
 * sets the range. NextWord or NextSentence then moves m_nPos, or m_nCellPos inside a table cell,
 * and leaves the item's bounds in m_nWordStart and m_nWordEnd, on which the actions, marks and
 * display work. Those bounds are offsets in m_pCurrent, which is the main body or a cell's body.
 * Replace shifts the walk and the saved caret by the change in length, so that RestoreCaret can
 * still put the user back.
 */
#include "apps/qvwrite/frames/SpellWalk.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT kCheckComplete = 1634;

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 11 || c == 12; }

// A negative high counts as 0, because std::clamp needs its bounds in order: Clamp(7, -2) gives 0.
int Clamp(int value, int high) { return std::clamp(value, 0, std::max(0, high)); }

ELanguage SpellLanguage() { return ELanguage(CWOptions::Get().m_nSpellLanguage); }

CLanguageOptions SessionOptions()
{
    const CWOptions& o = CWOptions::Get();
    CLanguageOptions options;
    options.options = o.m_bAlwaysSuggest;
    // The library's flag has the opposite sense of the option, hence the swapped 0 and 1.
    options.noUserDictionary = o.m_bUseUserDictionary ? 0 : 1;
    options.language = o.m_nSpellLanguage;
    options.userDictionary = o.m_strUserDictionary;
    return options;
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

} // namespace

// ---- the walk ----

int CWTextWalk::TextEnd(const CTextBody* body) { return body ? std::max(0, body->GetTextLength() - 3) : 0; }

// With a null body m_pMain stays null, and NextWord, NextSentence, Replace and RestoreCaret then
// do nothing.
void CWTextWalk::Begin(CTextBody* body)
{
    m_pMain = m_pCurrent = body;
    m_bInCell = false;
    m_nCell = m_nCellPos = 0;
    m_word.clear();
    if (!body)
        return;
    m_nSavedCaret = body->caretPos;
    m_nSavedSelStart = body->selStart;
    m_nSavedSelEnd = body->selEnd;
    // A selection confines the walk to itself; a bare caret lets it go round to the text before
    // the caret.
    m_bWrap = body->selStart == body->selEnd;
    SetUpRange();
}

// The text may have become shorter since Begin, so each position is clamped to the present end.
void CWTextWalk::RestoreCaret()
{
    if (!m_pMain)
        return;
    const int end = TextEnd(m_pMain);
    m_pMain->caretPos = Clamp(m_nSavedCaret, end);
    m_pMain->selStart = Clamp(m_nSavedSelStart, end);
    m_pMain->selEnd = Clamp(m_nSavedSelEnd, end);
}

void CWTextWalk::SetUpRange()
{
    if (!m_pMain)
        return;
    const int end = TextEnd(m_pMain);
    int s = 0, e = 0;
    if (m_pMain->selStart == m_pMain->selEnd) {
        m_pMain->GetWordBounds(Clamp(m_pMain->caretPos, end), s, e);
        m_nRangeStart = Clamp(s, end);
        m_nRangeEnd = end;
    } else {
        // The selection may have been made backwards, so its two ends are put in order first.
        const int first = Clamp(std::min(m_pMain->selStart, m_pMain->selEnd), end);
        const int last = Clamp(std::max(m_pMain->selStart, m_pMain->selEnd), end);
        m_nRangeStart = first;
        // A table's placeholder is no word, so an end of the selection that lies at one is not
        // widened to word bounds.
        if (m_pMain->GetCharAt(first) != Placeholder) {
            m_pMain->GetWordBounds(first, s, e);
            m_nRangeStart = Clamp(s, end);
        }
        m_nRangeEnd = last;
        if (last == 0 || m_pMain->GetCharAt(last - 1) != Placeholder) {
            m_pMain->GetWordBounds(last, s, e);
            // The range never ends before the selection does, even if the word bounds found there
            // end earlier.
            m_nRangeEnd = Clamp(std::max(e, last), end);
        }
    }
    m_nPos = m_nRangeStart;
}

// The second leg runs from 0 to the start of the word at the saved caret, where the first leg
// began. Replace keeps m_nSavedCaret in step with the edits, so the legs still meet after
// replacements. Clearing m_bWrap first makes the next call return false.
bool CWTextWalk::WrapOrDone()
{
    if (!m_bWrap)
        return false;
    m_bWrap = false;
    m_nPos = 0;
    m_nRangeStart = 0;
    int s = 0, e = 0;
    m_pMain->GetWordBounds(Clamp(m_nSavedCaret, TextEnd(m_pMain)), s, e);
    m_nRangeEnd = Clamp(s, TextEnd(m_pMain));
    return true;
}

// An empty m_lastWord also keeps a later replace-all from matching other words. At start 0 nothing
// stands before the word, so its own first character is tested instead.
void CWTextWalk::HandOut(CTextBody* body, int start, int end)
{
    const char16_t before = body->GetCharAt(start > 0 ? start - 1 : 0);
    const char16_t after = end < body->GetTextLength() ? body->GetCharAt(end) : 0;
    if (before == Apostrophe || after == Apostrophe) {
        m_word.clear();
        m_lastWord.clear();
        return;
    }
    m_word = body->GetTextRange(start, end);
    m_lastWord = m_word;
}

// The count tells the caller why no body came back: 0 means there is no table at pos, while a
// count not above the cell index means the table's cells are used up.
CTextBody* CWTextWalk::CellBodyAt(int pos, int cell, int& count) const
{
    count = 0;
    if (m_pMain->GetCharAt(pos) != Placeholder)
        return nullptr;
    auto* field = dynamic_cast<GFieldTable*>(m_pMain->GetTableFieldAt(pos));
    if (!field || !field->m_pTable)
        return nullptr;
    std::vector<CTableCellContent*> cells;
    field->m_pTable->GetCellsInRows(cells, 0, field->m_pTable->GetRowCount() - 1);
    count = int(cells.size());
    return cell >= 0 && cell < count && cells[size_t(cell)] ? cells[size_t(cell)]->GetBody() : nullptr;
}

// Each call gives at most one word. In a table m_nPos stays on the placeholder while m_nCell and
// m_nCellPos advance, and m_nPos moves on once all cells are done. A true result may come with an
// empty word, so callers must loop on the result and not on the text.
bool CWTextWalk::NextWord()
{
    if (!m_pMain)
        return false;
    for (;;) {
        while (m_nPos < m_nRangeEnd) {
            m_pCurrent = m_pMain;
            if (m_pMain->kind != 0) {
                // Outside the main text tables are not entered.
                while (m_nPos < m_nRangeEnd && !m_pMain->IsWordCharAt(m_nPos))
                    ++m_nPos;
            } else if (!m_pMain->IsWordCharAt(m_nPos)) {
                while (m_nPos <= m_nRangeEnd && !m_pMain->IsWordCharAt(m_nPos)) {
                    int count = 0;
                    CTextBody* cell = CellBodyAt(m_nPos, m_nCell, count);
                    // The cell index has run past the last cell: step over the placeholder and
                    // start the next table at cell 0.
                    if (count > 0 && m_nCell >= count) {
                        ++m_nPos;
                        m_nCell = 0;
                        break;
                    }
                    if (cell) {
                        m_pCurrent = cell;
                        // The cell's bounds are set once, on entry; later calls for the same cell
                        // carry on from m_nCellPos.
                        if (!m_bInCell) {
                            m_bInCell = true;
                            m_nCellStart = 0;
                            m_nCellEnd = TextEnd(cell);
                            // The end is exclusive, so a last character that is not white space
                            // has to be taken in by moving it one on.
                            if (!IsWhiteSpace(cell->GetCharAt(m_nCellEnd)))
                                ++m_nCellEnd;
                            m_nCellPos = m_nCellStart;
                        }
                        m_word.clear();
                        if (m_nCellPos < m_nCellEnd) {
                            while (m_nCellPos < m_nCellEnd && !cell->IsWordCharAt(m_nCellPos))
                                ++m_nCellPos;
                            m_nWordStart = m_nCellPos;
                            while (m_nCellPos < m_nCellEnd && cell->IsWordCharAt(m_nCellPos))
                                ++m_nCellPos;
                            m_nWordEnd = m_nCellPos;
                            if (m_nWordEnd > m_nWordStart)
                                HandOut(cell, m_nWordStart, m_nWordEnd);
                        } else {
                            // The end of a cell is reported as a call of its own, with an empty
                            // word; the next call opens the following cell.
                            ++m_nCell;
                            m_bInCell = false;
                            m_nWordStart = m_nWordEnd = m_nCellPos;
                        }
                        return true;
                    }
                    ++m_nPos;
                }
            }
            m_word.clear();
            m_nWordStart = m_nPos;
            if (m_nPos <= m_nRangeEnd) {
                while (m_nPos <= m_nRangeEnd && m_pCurrent->IsWordCharAt(m_nPos))
                    ++m_nPos;
                m_nWordEnd = m_nPos;
                // A word may end exactly at the range end, but one that runs past it is not handed
                // out. With a range end of 7, a word at 4 to 7 counts and one at 4 to 9 does not.
                if (m_nPos <= m_nRangeEnd) {
                    HandOut(m_pCurrent, m_nWordStart, m_nPos);
                    return true;
                }
            }
            m_nWordEnd = m_nPos;
            break;
        }
        if (!WrapOrDone())
            return false;
    }
}

// A paragraph ends at a paragraph mark or a table placeholder. After one is handed out m_nPos
// rests on its end mark, so the next call does not back up and give the same paragraph again.
bool CWTextWalk::NextSentence(std::u16string& sentence)
{
    if (!m_pMain)
        return false;
    for (;;) {
        if (m_nPos >= m_nRangeEnd) {
            if (!WrapOrDone())
                return false;
            continue;
        }
        m_pCurrent = m_pMain;
        auto isEnd = [](char16_t c) { return c == Placeholder || c == ParagraphEnd; };
        // A walk that starts in the middle of a paragraph goes back to its beginning, even before
        // the range start, so that whole paragraphs are checked.
        if (!isEnd(m_pMain->GetCharAt(m_nPos)))
            while (m_nPos > 0 && !isEnd(m_pMain->GetCharAt(m_nPos - 1)))
                --m_nPos;
        while (m_nPos < m_nRangeEnd && !m_pMain->IsWordCharAt(m_nPos) && m_pMain->GetCharAt(m_nPos) != Placeholder)
            ++m_nPos;
        if (m_pMain->GetCharAt(m_nPos) == Placeholder) {
            int count = 0;
            CTextBody* cell = CellBodyAt(m_nPos, m_nCell, count);
            if (cell) {
                m_pCurrent = cell;
                const int start = m_nCellPos;
                int end = start;
                const int length = cell->GetTextLength();
                while (end < length && !isEnd(cell->GetCharAt(end)))
                    ++end;
                sentence = cell->GetTextRange(start, end);
                m_nWordStart = start;
                m_nWordEnd = end;
                // Skips the mark that ended this paragraph. When only the closing marks of the
                // cell are left, the next call takes the next cell.
                m_nCellPos = end + 1;
                if (m_nCellPos >= length - 3) {
                    ++m_nCell;
                    m_nCellPos = 0;
                }
                return true;
            }
            // No cell body to read here: pass the placeholder and look on in the main text.
            ++m_nPos;
            m_nCell = 0;
            continue;
        }
        const int start = m_nPos;
        if (start > m_nRangeEnd) {
            if (!WrapOrDone())
                return false;
            continue;
        }
        const int length = m_pMain->GetTextLength();
        while (m_nPos < length && !isEnd(m_pMain->GetCharAt(m_nPos)))
            ++m_nPos;
        // A paragraph that runs beyond the range end is not handed out; the walk wraps round or
        // ends instead.
        if (m_nPos <= m_nRangeEnd) {
            HandOut(m_pMain, start, m_nPos);
            m_nWordStart = start;
            m_nWordEnd = m_nPos;
            sentence = m_word;
            return true;
        }
        if (!WrapOrDone())
            return false;
    }
}

// Bounds outside the body are ignored without an edit, and this check comes before the first
// LockLayout call so that the two calls stay paired. m_nWordStart and m_nWordEnd keep their old
// values.
void CWTextWalk::Replace(int start, int end, std::u16string_view text)
{
    CTextBody* body = m_pCurrent ? m_pCurrent : m_pMain;
    if (!body || start < 0 || end < start || end > body->GetTextLength())
        return;
    CWDocument* doc = body->document;
    if (doc)
        doc->LockLayout(0);
    if (end > start)
        body->DeleteRange(start, end, FALSE);
    if (!text.empty())
        body->InsertText(start, text, nullptr, FALSE);
    m_nRangeStart = std::min(m_nRangeStart, m_nRangeEnd);
    body->SetCaret(start);
    // The walk position stood at or after the word's end, so moving it by the difference puts it
    // behind the new text: a three-letter word replaced by five letters moves it by 2.
    const int delta = int(text.size()) - (end - start);
    int count = 0;
    // While a cell is being walked m_nPos stays on the placeholder in the main body, so an edit in
    // the cell may only move m_nCellPos.
    const bool inTable = m_pMain && m_nPos < m_pMain->GetTextLength() && CellBodyAt(m_nPos, 0, count) != nullptr;
    if (inTable && body != m_pMain)
        m_nCellPos = std::max(0, m_nCellPos + delta);
    else
        m_nPos = std::max(0, m_nPos + delta);
    // The range end and the saved positions are offsets in the main body; an edit in a cell does
    // not move them.
    if (body == m_pMain) {
        m_nRangeEnd += delta;
        // What the user had after the replaced text moves with it; inside it stays at its start.
        for (int* saved : {&m_nSavedCaret, &m_nSavedSelStart, &m_nSavedSelEnd}) {
            // Replacing 4 to 8 with two characters moves a saved 10 to 8 and pulls a saved 7 back
            // to 6, the end of the new text, while a saved 5 stays.
            if (*saved >= end)
                *saved += delta;
            else if (*saved > start)
                *saved = std::min(*saved, start + int(text.size()));
        }
    }
    if (doc)
        doc->LockLayout(1);
}

// The flags hold other bits for the same characters, so only this one is set or cleared. Bounds
// beyond the flag array are cut off.
void CWTextWalk::Mark(int start, int end, bool set)
{
    CTextBody* body = m_pCurrent ? m_pCurrent : m_pMain;
    if (!body)
        return;
    const int count = body->hyphenFlags.GetCount();
    for (int i = std::max(0, start); i < end && i < count; ++i) {
        if (set)
            body->hyphenFlags[i] |= MisspeltMark;
        else
            body->hyphenFlags[i] &= BYTE(~MisspeltMark);
    }
}

// The body is made active before scrolling, because the word may lie in a table cell and not in
// the main text.
void ShowWalkWord(CWTextWalk& walk)
{
    CTextBody* body = walk.m_pCurrent ? walk.m_pCurrent : walk.m_pMain;
    if (!body)
        return;
    body->SetCaret(walk.m_nWordStart);
    CWView* view = body->document ? body->document->GetActiveView() : nullptr;
    if (view) {
        view->SetActiveTextBody(body);
        view->ScrollCaretIntoView();
    }
    body->SetSelection(walk.m_nWordStart, walk.m_nWordEnd);
    walk.Mark(walk.m_nWordStart, walk.m_nWordEnd, true);
    // Paints at once instead of waiting for the message loop, so the word is seen before the
    // session goes on.
    if (view && view->m_hWnd)
        view->UpdateWindow();
}

// ---- the dialog session ----

CWSpellThes::CWSpellThes(CTextBody* body) : CSpelThes(CLanguageOptions{}, MainWindow())
{
    // The base is built with empty options and gets the user's settings here, before the walk
    // begins.
    m_options = SessionOptions();
    Begin(body);
}

// Writes to the body, which must therefore outlive this object.
CWSpellThes::~CWSpellThes() { RestoreCaret(); }

// Returns 1 for a word, which may be empty, and 0 at the end of the walk.
int CWSpellThes::GetNextSpellWord(std::u16string& text)
{
    if (!NextWord())
        return 0;
    text = m_word;
    return 1;
}

int CWSpellThes::GetNextSpellSentence(std::u16string& text) { return NextSentence(text) ? 1 : 0; }

void CWSpellThes::MoveBackToBeginningOfCurrentToken() { m_nPos = m_nWordStart; }

void CWSpellThes::DoSpellAction(int action, const std::u16string& text, int startOffset, int endOffset)
{
    // Offsets count from the token's start, and a negative one means the token's own bound. The
    // end is capped: for a token at 10 to 14, offsets 1 and 9 give 11 to 14.
    const int start = startOffset < 0 ? m_nWordStart : m_nWordStart + startOffset;
    const int end = endOffset < 0 ? m_nWordEnd : std::min(m_nWordEnd, m_nWordStart + endOffset);
    switch (action) {
    case 1:
    case 5:
    case 6:
    case 7:
        Mark(start, end, false);
        break;
    case 3:
        Replace(start, end, text);
        m_bModified = true;
        break;
    case 4:
        ChangeAll(text);
        break;
    case 8: {
        Replace(start, end, u"");
        m_bModified = true;
        CTextBody* body = m_pCurrent ? m_pCurrent : m_pMain;
        int space = -1;
        // After the deletion the following text sits at start. Taking "bad" out of "a bad word"
        // leaves two spaces, and the one at start goes; only if none is there is the one before it
        // removed.
        if (start < body->GetTextLength() && body->GetCharAt(start) == Space)
            space = start;
        else if (start > 0 && body->GetCharAt(start - 1) == Space)
            space = start - 1;
        if (space >= 0) {
            Replace(space, space + 1, u"");
            if (m_nPos > 0 && m_nPos > space)
                ++m_nPos; // Replace moved the walk back already
        }
        break;
    }
    default:
        break;
    }
}

// The walk itself is used to find the other occurrences, which overwrites the word, its bounds and
// the position; they are therefore kept and put back. The comparison is exact, case included.
void CWSpellThes::ChangeAll(const std::u16string& text)
{
    const int keptStart = m_nWordStart, keptEnd = m_nWordEnd;
    const std::u16string kept = m_lastWord;
    Replace(m_nWordStart, m_nWordEnd, text);
    while (NextWord())
        if (!kept.empty() && m_word == kept)
            Replace(m_nWordStart, m_nWordEnd, text);
    m_nWordStart = keptStart;
    m_nWordEnd = keptEnd;
    // Resumes one character behind the first replacement: a word at 0 replaced by three letters
    // gives 4.
    m_nPos = keptStart + int(text.size()) + 1;
    m_lastWord = kept;
    m_bModified = true;
}

void CWSpellThes::OnWrongWord(int startOffset, int endOffset)
{
    ShowWord(startOffset < 0 ? m_nWordStart : m_nWordStart + startOffset,
             endOffset < 0 ? m_nWordEnd : m_nWordStart + endOffset);
}

void CWSpellThes::ShowWord(int start, int end)
{
    // ShowWalkWord takes its bounds from the walk, so they are swapped for the part to show and
    // then put back; the offsets of a later action count from the whole token.
    const int wordStart = m_nWordStart, wordEnd = m_nWordEnd;
    m_nWordStart = start;
    m_nWordEnd = end;
    ShowWalkWord(*this);
    m_nWordStart = wordStart;
    m_nWordEnd = wordEnd;
    // The session's dialog moves off the word's line (it has a window only on a screen).
    HWND dialog = GetDlg();
    CTextBody* body = m_pCurrent ? m_pCurrent : m_pMain;
    CWView* view = body && body->document ? body->document->GetActiveView() : nullptr;
    if (!dialog || !::IsWindow(dialog) || !view || !view->m_hWnd)
        return;
    RECT viewRect{}, dialogRect{};
    ::GetWindowRect(view->m_hWnd, &viewRect);
    ::GetWindowRect(dialog, &dialogRect);
    POINT caret{};
    ::GetCaretPos(&caret);
    const int lineHeight = 20;
    const int height = dialogRect.bottom - dialogRect.top;
    const int x = viewRect.left + caret.x;
    int y = viewRect.top + caret.y + lineHeight;
    // If the dialog would pass the bottom of the screen, it goes above the line. With the view at
    // 100, the caret at 900, a height of 300 and a screen of 1080, y changes from 1020 to 700.
    if (y + height > ::GetSystemMetrics(SM_CYSCREEN))
        y = viewRect.top + caret.y - height;
    m_dialogPos = POINT{x, y};
    // A place off the top or left of the screen is not used, and the dialog stays where it is.
    if (y >= 1 && x > 0 && (x != dialogRect.left || y != dialogRect.top))
        ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void CWSpellThes::ReplaceWordAtCaret(CTextBody* body, std::u16string_view suggestion)
{
    if (!body)
        return;
    // Replace leaves the body's caret at the word's start; this temporary walk puts the user's own
    // caret and selection back when it goes out of scope.
    CWSpellThes walk(body);
    int start = 0, end = 0;
    body->GetWordBounds(Clamp(body->caretPos, TextEnd(body)), start, end);
    walk.m_nWordStart = start;
    walk.m_nWordEnd = end;
    walk.Replace(start, end, suggestion);
}

// ---- the pane's provider ----

CWSpellTextProvider::CWSpellTextProvider()
{
    // The positions are -1 until StartCheck sets up a real range.
    m_nRangeStart = m_nRangeEnd = m_nPos = -1;
    m_nCellStart = m_nCellEnd = m_nCellPos = -1;
    m_nWordStart = m_nWordEnd = -1;
    m_nSavedCaret = m_nSavedSelStart = m_nSavedSelEnd = -1;
}

CWSpellTextProvider::~CWSpellTextProvider() = default;

// Must come before StartCheck, which begins on the body set here; the caret is not saved until
// then.
void CWSpellTextProvider::SetBody(CTextBody* body) { m_pMain = m_pCurrent = body; }

bool CWSpellTextProvider::StartCheck()
{
    Begin(m_pMain);
    return true;
}

bool CWSpellTextProvider::ReturnToStart()
{
    // The caret goes back before the message box, which blocks until the user closes it.
    RestoreCaret();
    AfxMessageBox(kCheckComplete);
    return true;
}

// Returns 0 for a word and 1 at the end, the reverse of GetNextSpellWord. The item's text points
// into m_word and holds only until the walk moves on.
int CWSpellTextProvider::GetNextWord(SpellItem& item)
{
    if (!NextWord())
        return 1;
    item.text = m_word.c_str();
    item.language = SpellLanguage();
    return 0;
}

bool CWSpellTextProvider::ReplaceWord(const SpellItem& replacement)
{
    Replace(m_nWordStart, m_nWordEnd, replacement.text ? std::u16string_view(replacement.text) : std::u16string_view());
    return true;
}

bool CWSpellTextProvider::ReplaceAll(const SpellItem& replacement)
{
    // The text is copied because it may point into m_word, which the search below overwrites.
    const std::u16string text = replacement.text ? replacement.text : u"";
    const int keptStart = m_nWordStart, keptEnd = m_nWordEnd, keptRangeEnd = m_nRangeEnd;
    const bool keptWrap = m_bWrap;
    const std::u16string kept = m_lastWord;
    Replace(m_nWordStart, m_nWordEnd, text);
    int firstEnd = -1;
    while (NextWord())
        if (!kept.empty() && m_word == kept) {
            if (firstEnd < 0)
                firstEnd = m_nWordEnd;
            Replace(m_nWordStart, m_nWordEnd, text);
        }
    m_nWordStart = keptStart;
    m_nWordEnd = keptEnd;
    m_nPos = keptStart + int(text.size()) + 1;
    m_lastWord = kept;
    // The search has used up the wrap and narrowed the range to the text before the caret. Both
    // are set back, with the end measured afresh because the replacements may have changed the
    // length.
    m_bWrap = keptWrap;
    m_nRangeEnd = keptWrap ? TextEnd(m_pMain) : keptRangeEnd;
    if (firstEnd >= 0)
        m_nRangeStart = firstEnd;
    return true;
}

bool CWSpellTextProvider::DeleteWord(const SpellItem&)
{
    CTextBody* body = m_pCurrent ? m_pCurrent : m_pMain;
    if (!body)
        return false;
    const int start = m_nWordStart, end = m_nWordEnd;
    const bool spaceBefore = start > 0 && body->GetCharAt(start - 1) == Space;
    const bool spaceAfter = end < body->GetTextLength() && body->GetCharAt(end) == Space;
    // One of the two spaces goes with the word: in "a bad word" 1 to 5 is deleted, leaving "a
    // word". At the start of the text the following space goes instead, and otherwise the spaces
    // are left alone.
    if (spaceBefore && spaceAfter)
        Replace(start - 1, end, u"");
    else if (start == 0 && spaceAfter)
        Replace(start, end + 1, u"");
    else
        Replace(start, end, u"");
    return true;
}

void CWSpellTextProvider::onWrongWord(const SpellItem&, const SpellResult&) { ShowWalkWord(*this); }

void CWSpellTextProvider::onIgnore(const SpellItem&) { Mark(m_nWordStart, m_nWordEnd, false); }

// Clears the mark of the present occurrence only; marks on equal words elsewhere stay.
void CWSpellTextProvider::onIgnoreAll(const SpellItem&) { Mark(m_nWordStart, m_nWordEnd, false); }

void CWSpellTextProvider::onAddToUserDict(const SpellItem&) { Mark(m_nWordStart, m_nWordEnd, false); }
