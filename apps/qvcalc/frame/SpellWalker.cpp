#include "apps/qvcalc/frame/SpellWalker.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/DocumentLoops.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cwctype>

namespace {

// Punctuation and white space end words (an apostrophe and a hyphen too).
bool IsBreak(char16_t c)
{
    return std::iswpunct(wint_t(c)) || std::iswspace(wint_t(c));
}

} // namespace

CSSpellThes::CSSpellThes(CSDoc* sheet, HWND parent) : CSpelThes(CLanguageOptions{}, parent), m_sheet(sheet) {}

CSSpellThes::~CSSpellThes() = default;

void CSSpellThes::InitSettings(POINT start, const RECT& range)
{
    const CSAppSettings& s = CSAppSettings::Get();
    m_alwaysSuggest = int(s.alwaysSuggest);
    m_useOnlyMainDictionary = int(s.useOnlyMainDictionary);
    m_language = short(s.spellLanguage);
    m_userDictionary = s.userDictionary;
    m_options.language = m_language;
    m_options.userDictionary = m_userDictionary;
    m_options.noUserDictionary = m_useOnlyMainDictionary;
    const RECT r = CSGridView::Normalize(range);
    m_singleCell = r.left == r.right && r.top == r.bottom;
    if (m_singleCell && m_sheet) {
        m_rangeLeft = 0;
        m_rangeTop = 0;
        m_rangeRight = m_sheet->GetLastColumn();
        m_rangeBottom = m_sheet->GetLastRow();
    } else {
        m_rangeLeft = r.left;
        m_rangeTop = r.top;
        m_rangeRight = r.right;
        m_rangeBottom = r.bottom;
    }
    m_column = m_startColumn = start.x;
    m_row = m_startRow = start.y;
    int usedCol = 0, usedRow = 0;
    if (m_sheet)
        m_sheet->GetLastCell(usedCol, usedRow);
    m_lastColumn = std::min(usedCol, m_rangeRight);
    m_lastRow = std::min(usedRow, m_rangeBottom);
    m_wrapped = m_changed = m_started = FALSE;
    m_cellText.clear();
    m_currentText.clear();
    m_scan = m_wordStart = m_wordEnd = -1;
    m_contextEdit = nullptr;
    m_editOffset = 0;
    m_codePage = m_language == 18 ? 28595 : 1252;
}

void CSSpellThes::RestartCell()
{
    m_scan = 0;
    m_wordStart = m_wordEnd = -1;
    m_editOffset = 0;
}

void CSSpellThes::SelectCurrentWord()
{
    if (!m_contextEdit || m_wordStart < 0)
        return;
    const int shift = m_contextShift + m_editOffset;
    ::SendMessageW(m_contextEdit, EM_SETSEL, WPARAM(shift + m_wordStart), LPARAM(shift + m_wordEnd));
}

int CSSpellThes::ShownTextStart() const
{
    if (!m_sheet)
        return -1;
    int kind = 0;
    const std::u16string held = m_sheet->GetCellEditText(m_column, m_row, kind);
    if (held == m_currentText)
        return 0;
    if (held.size() == m_currentText.size() + 1 && held[0] == u'\'' && held.compare(1, std::u16string::npos, m_currentText) == 0)
        return 1;
    return -1;
}

BOOL CSSpellThes::NextWordInCell(std::u16string& word)
{
    if (m_scan < 0)
        return FALSE;
    int i = m_wordEnd >= 0 ? m_wordEnd : m_scan;
    const int n = int(m_cellText.size());
    while (i < n && IsBreak(m_cellText[size_t(i)]))
        ++i;
    if (i >= n) {
        m_scan = m_wordStart = m_wordEnd = -1;
        if (m_contextEdit)
            ::SendMessageW(m_contextEdit, EM_SETSEL, 0, 0);
        return FALSE;
    }
    int end = i;
    while (end < n && end - i < kTextCapacity && !IsBreak(m_cellText[size_t(end)]))
        ++end;
    word = m_cellText.substr(size_t(i), size_t(end - i));
    m_wordStart = i;
    m_wordEnd = end;
    // The editor's window comes forward: the dialog that holds it, or the frame of the cell
    // editor (a child window is not activated on its own).
    if (m_contextEdit)
        if (HWND top = ::GetAncestor(m_contextEdit, GA_ROOT); top && top != ::GetActiveWindow())
            ::SetActiveWindow(top);
    SelectCurrentWord();
    return TRUE;
}

BOOL CSSpellThes::NextWord(std::u16string& word)
{
    m_enteredCell = false;
    if (NextWordInCell(word))
        return TRUE;
    if (!m_sheet)
        return FALSE;
    if (m_started) {
        if (m_column < m_lastColumn) {
            ++m_column;
        } else {
            if (m_row >= m_lastRow)
                return FALSE;
            ++m_row;
            m_column = m_rangeLeft;
        }
    }
    for (int row = m_row; row <= m_lastRow; ++row) {
        if (!m_sheet->HasCellsInRow(row))
            continue;
        for (int col = row == m_row ? m_column : m_rangeLeft; col <= m_lastColumn; ++col) {
            if (!m_sheet->GetColumnCount(col))
                continue;
            // The name box follows the walk over every cell it visits.
            m_sheet->ShowReferenceText(col, row);
            if (m_wrapped && col == m_startColumn && row == m_startRow)
                return FALSE;
            // The cell's text within the buffer's capacity.
            m_cellText = m_sheet->GetCellDisplayText(col, row);
            if (m_cellText.size() > size_t(kTextCapacity))
                m_cellText.resize(size_t(kTextCapacity));
            m_currentText = m_cellText;
            m_contextShift = 0;
            RestartCell();
            if (NextWordInCell(word)) {
                m_column = col;
                m_row = row;
                m_started = TRUE;
                m_enteredCell = true;
                return TRUE;
            }
        }
    }
    return FALSE;
}

int CSSpellThes::GetNextSpellWord(std::u16string& text)
{
    if (NextWord(text))
        return 1;
    // The end came before the start cell: go round once, with the user's consent.
    if (m_wrapped || (m_startColumn == m_rangeLeft && m_startRow == m_rangeTop))
        return 0;
    ShowPosition(POINT{m_column, m_row});
    if (AfxMessageBox(10050, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    m_wrapped = TRUE;
    m_started = FALSE;
    m_column = m_rangeLeft;
    m_row = m_rangeTop;
    m_scan = m_wordStart = m_wordEnd = -1;
    return NextWord(text) ? 1 : 0;
}

void CSSpellThes::DoSpellAction(int action, const std::u16string& text, int, int)
{
    if (action != 3 && action != 8 && action != 4 && action != 7)
        return;
    if (action == 7) {
        // A word was added to the dictionary: the marks of the open sheets are checked again.
        RefreshActiveSheets();
        SelectCurrentWord();
        return;
    }
    if (m_wordStart < 0 || !m_sheet)
        return;
    // The shown text stands for the cell only where it is what the cell holds: writing it into
    // a formula's cell would replace the formula by its result.
    const int held = action == 4 ? 0 : ShownTextStart();
    if (held < 0) {
        ::MessageBeep(MB_ICONWARNING);
        SelectCurrentWord();
        return;
    }
    // The first change of this walk ends a replace step still open, so that it gets its own.
    if (!m_changed)
        m_sheet->EndReplaceRun();
    m_changed = TRUE;
    const int oldLength = m_wordEnd - m_wordStart;
    if (action == 4) {
        const std::u16string word = m_cellText.substr(size_t(m_wordStart), size_t(oldLength));
        m_sheet->ReplaceEverywhere(word, text);
        SelectCurrentWord();
        return;
    }
    const std::u16string& with = action == 3 ? text : std::u16string();
    // Earlier changes of this cell are kept: the current text holds them, shifted by the offset.
    const size_t at = size_t(std::clamp(m_editOffset + m_wordStart, 0, int(m_currentText.size())));
    m_currentText.replace(at, std::min(size_t(oldLength), m_currentText.size() - at), with);
    if (m_contextEdit) {
        SelectCurrentWord();
        ::SendMessageW(m_contextEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(with.c_str()));
    }
    m_editOffset += int(with.size()) - oldLength;
    m_sheet->ReplaceCellText(m_column, m_row, held ? u"'" + m_currentText : m_currentText);
    SelectCurrentWord();
}

void CSSpellThes::ShowPosition(POINT cell)
{
    if (!m_sheet)
        return;
    CSSelectionRecord record;
    record.ranges.push_back(m_singleCell ? RECT{cell.x, cell.y, cell.x, cell.y}
                                         : RECT{m_rangeLeft, m_rangeTop, m_rangeRight, m_rangeBottom});
    record.active = cell;
    if (CSWorkbook* book = m_sheet->GetWorkbookDocument())
        book->UpdateAllViews(nullptr, 6, reinterpret_cast<CObject*>(&record));
    SelectCurrentWord();
}
