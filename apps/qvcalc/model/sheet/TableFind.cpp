// CSTable: find and replace as the user sees it: wrapping with a confirmation, the match count,
// the end messages, selection of the found cell and replacements recorded as one undo step a run.
#include "apps/qvcalc/model/sheet/Table.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/FindData.h"

#include <cwctype>

namespace {

// A search over less than the whole sheet searches the selection.
bool InSelection(const CCFindData& f)
{
    return !(f.m_left <= 0 && f.m_top <= 0 && f.m_right >= CC_MAXCOL && f.m_bottom >= CC_MAXROW);
}

// Punctuation and white space end words, as the spelling walk splits them.
bool IsWordBreak(char16_t c)
{
    return std::iswpunct(wint_t(c)) || std::iswspace(wint_t(c));
}

// Every occurrence of the word that stands as a whole word in the text is replaced; false when
// there is none.
bool ReplaceWholeWords(std::u16string& text, std::u16string_view word, std::u16string_view with)
{
    std::u16string out;
    size_t at = 0;
    bool any = false;
    for (size_t pos = text.find(word); pos != std::u16string::npos;) {
        const size_t end = pos + word.size();
        if ((pos > 0 && !IsWordBreak(text[pos - 1])) || (end < text.size() && !IsWordBreak(text[end]))) {
            pos = text.find(word, pos + 1);
            continue;
        }
        out.append(text, at, pos - at);
        out += with;
        at = end;
        any = true;
        pos = text.find(word, end);
    }
    if (!any)
        return false;
    out.append(text, at, std::u16string::npos);
    text = std::move(out);
    return true;
}

} // namespace

int CSTable::FindNextMatch(CCFindData& f, bool confirm)
{
    const int result = WalkToNextMatch(f, confirm);
    if (result != 0)
        ShowSelectionReference();
    return result;
}

int CSTable::WalkToNextMatch(CCFindData& f, bool confirm)
{
    bool wrapped = false;
    int beforeCol = f.m_curCol, beforeRow = f.m_curRow;
    for (int guard = 0; guard < 4; ++guard) {
        const int result = FindNext(f);
        if (result == 0) {
            if (InSelection(f))
                SelectRangeInViews({f.m_left, f.m_top, f.m_right, f.m_bottom}, f.m_curCol, f.m_curRow);
            else
                SelectCellInViews(f.m_curCol, f.m_curRow);
            return 0;
        }
        if (result == 2) {
            if (wrapped)
                f.m_curCol = beforeCol, f.m_curRow = beforeRow;
            return 2;
        }
        if (result != 1)
            return result;
        // The end of the range: go on from the other end.
        beforeCol = f.m_curCol, beforeRow = f.m_curRow;
        wrapped = true;
        const bool back = f.Backward();
        int col = back ? f.m_right : f.m_left;
        int row = back ? f.m_bottom : f.m_top;
        const bool atStart = col == f.m_startCol && row == f.m_startRow;
        const bool atCurrent = col == f.m_curCol && row == f.m_curRow;
        if (confirm && !atStart && !atCurrent && Ask(back ? 10046 : 10047, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 1;
        if (f.m_hits != 0) {
            // One cell outside the range, so that the next step tests the corner itself.
            if (back)
                f.ByColumns() ? ++row : ++col;
            else
                f.ByColumns() ? --row : --col;
        }
        if (col == f.m_curCol && row == f.m_curRow)
            return 2;
        f.m_curCol = col, f.m_curRow = row;
    }
    return 2;
}

int CSTable::ReplaceCurrentCell(CCFindData& f)
{
    if (!IsInBounds(f.m_curCol, f.m_curRow))
        return 0;
    const CSRange cell{f.m_curCol, f.m_curRow, f.m_curCol, f.m_curRow};
    if (IsRangeLocked(cell)) {
        Warn(CSMSG_LOCKED);
        return 0;
    }
    if (!AppendUndo(cell, CSACT_REPLACE))
        return 0;
    RememberRepeat(CSACT_REPLACE, f);
    int col0 = 0, row0 = 0;
    GetLastCell(col0, row0);
    ++m_depth;
    BeginSession();
    try {
        ReplaceInCell(f);
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    }
    EndSession();
    --m_depth;
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
    return 1;
}

int CSTable::ReplaceAndFindNext(bool confirm, CCFindData& f)
{
    bool have = FindInCell(f.m_curCol, f.m_curRow, f) != 0;
    if (!have) {
        const int r = FindNextMatch(f, confirm);
        if (r == 0)
            have = true;
        else if (!confirm || r == 1)
            return 0;
    }
    if (have) {
        if (!ReplaceCurrentCell(f))
            return 0;
        ++f.m_hits;
        const int r = FindNextMatch(f, confirm);
        if (r == 0)
            return 1;
        if (!confirm || r == 1)
            return 0;
    }
    Ask(f.m_hits != 0 ? 10045 : 10048, MB_OK | MB_ICONINFORMATION);
    return 0;
}

int CSTable::ReplaceAllMatches(CCFindData& f)
{
    if (!InSelection(f)) {
        int col = 0, row = 0;
        GetLastCell(col, row);
        f.m_right = col;
        f.m_bottom = row;
    }
    bool any = false;
    for (int row = std::max(f.m_top, 0); row <= f.m_bottom; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = std::max(f.m_left, 0); col <= f.m_right; ++col) {
            f.m_curCol = col, f.m_curRow = row;
            if (!FindInCell(col, row, f))
                continue;
            any = true;
            if (!ReplaceCurrentCell(f)) {
                ShowSelectionReference();
                return 0;
            }
        }
    }
    ShowSelectionReference();
    if (!any)
        Ask(10048, MB_OK | MB_ICONINFORMATION);
    return 1;
}

void CSTable::ReplaceEverywhere(std::u16string_view find, std::u16string_view replace)
{
    if (find.empty())
        return;
    if (IsRangeLocked({0, 0, GetLastColumn(), GetLastRow()})) {
        Warn(CSMSG_LOCKED);
        return;
    }
    // The spell checker's change-all: the word wherever it stands as a word, in the same case,
    // inside any cell's text; a cell holding only the word is just one case of it. Formulas
    // keep their text (the word was read from their results).
    // A replacement run still open (a find-and-replace before) keeps its own step.
    EndReplaceRun();
    int col0 = 0, row0 = 0;
    GetLastCell(col0, row0);
    BeginSession();
    bool go = true;
    for (int row = 0; go && row <= row0; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = 0; go && col <= col0; ++col) {
            const CSCell* c = FindCell(WORD(row), BYTE(col));
            if (!c || c->GetFormula())
                continue;
            int kind = 0;
            std::u16string text = GetCellEditText(col, row, kind);
            if (!ReplaceWholeWords(text, find, replace))
                continue;
            // One step 10113 for the whole pass, as replacements of a run are.
            if (!AppendUndo(CSRange{col, row, col, row}, CSACT_REPLACE)) {
                go = false;
                break;
            }
            ++m_depth;
            try {
                SetCellText(col, row, text);
            } catch (CException* e) {
                ReportException(e);
                e->Delete();
                go = false;
            }
            --m_depth;
        }
    }
    EndSession();
    int col1 = 0, row1 = 0;
    GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        OnExtentChanged();
}

void CSTable::ReplaceCellText(int col, int row, std::u16string_view text)
{
    const CSRange cell{col, row, col, row};
    if (!IsInBounds(col, row))
        return;
    if (IsRangeLocked(cell)) {
        Warn(CSMSG_LOCKED);
        return;
    }
    ++m_depth;
    const int saved = SaveUndo(cell, CSACT_REPLACE, 0, true);
    if (saved) {
        BeginSession();
        try {
            ++m_depth; // the entry below is part of this step
            SetCellText(col, row, text);
            --m_depth;
        } catch (CException* e) {
            --m_depth;
            ReportException(e);
            e->Delete();
        }
        EndSession();
    }
    --m_depth;
}

void CSTable::ShowSearchEndMessage(CCFindData& f)
{
    Ask(f.m_hits != 0 ? 10045 : 10048, MB_OK | MB_ICONINFORMATION);
    ++f.m_hits;
}
