// CSDoc: the advanced filter: a criteria range turned into one formula per data row, rows
// hidden in place or copied elsewhere.
#include "apps/qvcalc/model/sheet/Doc.h"

#include "apps/qvcalc/datadlg/DataFilter.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "platform/win/WString.h"
#include "support/qvcells/Parse.h"

#include <memory>

namespace {

// Turns a zero-based column into letters: 0 gives A, 25 gives Z, 26 gives AA (26 / 26 - 1 = 0 and
// 26 % 26 = 0) and 255 gives IV. It writes at most two letters, so it holds up to 701, which is
// ZZ.
std::u16string ColumnName(int col)
{
    std::u16string s;
    if (col >= 26)
        s += char16_t(u'A' + col / 26 - 1);
    s += char16_t(u'A' + col % 26);
    return s;
}

std::u16string Number(int n)
{
    const std::string d = std::to_string(n);
    return std::u16string(d.begin(), d.end());
}

std::u16string Upper(std::u16string s)
{
    for (char16_t& c : s)
        c = qvwin::ToUpper(c);
    return s;
}

// Doubles each inner quote so that the text stays one string literal in the formula: a"b becomes
// "a""b".
std::u16string Quoted(const std::u16string& text)
{
    std::u16string out = u"\"";
    for (char16_t c : text) {
        out += c;
        if (c == u'"')
            out += u'"';
    }
    return out + u"\"";
}

} // namespace

bool CSDoc::IsRowHidden(int row) const
{
    const CSRCFormat* r = GetRowRecord(row);
    return r && r->IsHidden();
}

// Joins the cells of a criteria row with AND and the rows with OR, written for the first data row.
// With the list's header in row 1 of Sheet1, >5 under column A and Oslo under B give
// =OR(AND(Sheet1!A2>5,LIKE(Sheet1!B2,"Oslo"))). A blank criteria row adds no alternative, and an
// empty result means there are no criteria at all.
std::u16string CSDoc::BuildCriteriaFormula(const CSRange& criteria, const std::vector<int>& listColumns,
                                           const CSRange& list)
{
    const std::u16string sheet = GetSheetName();
    // Rows are zero-based here and one-based in formula text: a header at index 0 puts the first
    // data row at index 1, written as 2.
    const std::u16string firstRow = Number(list.top + 2);
    std::u16string rows;
    for (int row = criteria.top + 1; row <= criteria.bottom; ++row) {
        std::u16string terms;
        int count = 0;
        for (int col = criteria.left; col <= criteria.right; ++col) {
            const CSCell* c = FindCell(WORD(row), BYTE(col));
            const std::u16string text = GetCellDisplayText(col, row);
            // Skipping blank cells also guarantees that text[0] below exists whenever the cell has
            // no formula.
            if (!c || (text.empty() && !c->GetFormula()))
                continue;
            const int listCol = listColumns[size_t(col - criteria.left)];
            const std::u16string ref = sheet + u"!" + ColumnName(listCol) + firstRow;
            std::u16string term;
            if (c->GetFormula()) {
                int kind = 0;
                term = GetCellEditText(col, row, kind);
                if (!term.empty() && term[0] == u'=')
                    term.erase(0, 1);
            } else if (text[0] == u'=' || text[0] == u'>' || text[0] == u'<') {
                term = ref + text;
            } else {
                term = u"LIKE(" + ref + u"," + Quoted(text) + u")";
            }
            terms += (count++ ? u"," : u"") + term;
        }
        if (count == 0)
            continue;
        rows += (rows.empty() ? u"" : u",") + (count > 1 ? u"AND(" + terms + u")" : terms);
    }
    if (rows.empty())
        return {};
    return u"=OR(" + rows + u")";
}

// Tests all data rows first and only then copies or hides any. A criteria header missing from the
// list returns false before the sheet has been changed.
bool CSDoc::AdvancedFilter(const CSRange* output, const CSRange& list, const CSRange& criteria, bool copyFormats)
{
    // The criteria headers name list columns, case ignored.
    std::vector<int> listColumns;
    for (int col = criteria.left; col <= criteria.right; ++col) {
        const std::u16string head = Upper(GetCellDisplayText(col, criteria.top));
        int found = -1;
        // Stops at the first match, so of two list columns with the same heading the left one is
        // used.
        for (int lc = list.left; lc <= list.right && found < 0; ++lc)
            if (Upper(GetCellDisplayText(lc, list.top)) == head)
                found = lc;
        if (found < 0)
            return false;
        listColumns.push_back(found);
    }
    const std::u16string formula = BuildCriteriaFormula(criteria, listColumns, list);
    // Each data row's test runs in a cell of a scratch sheet of the same workbook, the formula
    // moved down one row at a time.
    std::vector<int> matching;
    {
        CSDoc scratch(GetWorkbookDocument(), u"");
        // Without criteria first stays null and each row keeps match at true; a formula that
        // parses to null leaves it false for each row.
        std::unique_ptr<CCFormula> first(formula.empty() ? nullptr : ParseFormula(*scratch.ctx(), formula.c_str()));
        for (int row = list.top + 1; row <= list.bottom; ++row) {
            bool match = formula.empty();
            if (first) {
                std::unique_ptr<CCFormula> moved(first->Copy());
                // The offset counts from the first data row, which the formula names: with
                // list.top 0, row 3 moves it by 2, from A2 to A4.
                if (moved->UpdateInPaste(0, row - list.top - 1)) {
                    CSCell* cell = scratch.GetOrCreateCell(WORD(row - list.top - 1), 0);
                    cell->SetFormula(*scratch.ctx(), moved.release());
                    cell->Recalc(*scratch.ctx());
                    const CCCellValue& v = cell->GetValue();
                    // Only a nonzero number is a match; text and errors are not.
                    match = v.IsNumber() && v.GetDouble() != 0;
                }
            }
            if (match)
                matching.push_back(row);
        }
    }
    if (output) {
        m_filterPresent = false;
        int target = output->top;
        for (int row : matching) {
            for (int col = list.left; col <= list.right; ++col) {
                const int toCol = output->left + col - list.left;
                const std::u16string text = GetCellDisplayText(col, row);
                if (!text.empty())
                    SetCellText(toCol, target, text);
                // The copy looks as the list does: the cell's own format, or what its row and
                // column give where there is no cell.
                if (copyFormats && IsInBounds(toCol, target)) {
                    CSFormat shown;
                    GetDisplayFormatAt(shown, col, row);
                    GetOrCreateCell(WORD(target), BYTE(toCol))->ApplyFormat(*ctx(), shown);
                }
            }
            ++target;
        }
    } else {
        m_filterRange = list;
        m_filterPresent = true;
        size_t next = 0;
        for (int row = list.top + 1; row <= list.bottom; ++row) {
            // matching is in ascending order, so one index walks it beside the rows: with {3, 5},
            // row 4 finds 5 waiting and is hidden, then row 5 takes it.
            const bool keep = next < matching.size() && matching[next] == row;
            if (keep)
                ++next;
            CSRangeNode one(this, {0, row, GetLastColumn(), row});
            if (keep)
                CSViewTable::ShowRows(one);
            else
                CSViewTable::HideRows(one);
        }
    }
    // Layout and repaint follow once, after the loops, rather than for each row.
    OnRowHeightsChanged();
    OnRowLayoutChanged();
    RepaintAll();
    return true;
}

// ---- auto-filter ----

void CSDoc::SetAutoFilter(const CSRange& range)
{
    // Must run before m_filterRange is replaced, since it reads the old range to show the old
    // filter's rows.
    RemoveAutoFilter();
    m_filterRange = range;
    m_filterPresent = true;
}

// Takes ownership of a filter built elsewhere and changes neither row visibility nor the views.
void CSDoc::LoadAutoFilter(const CSRange& range, std::unique_ptr<CSDataFilter> filter)
{
    m_filterRange = range;
    m_filterPresent = true;
    m_dataFilter = std::move(filter);
}

void CSDoc::RemoveAutoFilter()
{
    // Worked out before the members it depends on are reset, because the refresh at the end needs
    // it too.
    const bool shown = m_filterPresent && m_dataFilter;
    if (shown) {
        CSRangeNode rows(this, {0, m_filterRange.top + 1, GetLastColumn(), m_filterRange.bottom});
        CSViewTable::ShowRows(rows);
    }
    m_dataFilter.reset();
    m_filterPresent = false;
    // The rows that come back must show in the views and count in the pages.
    if (shown) {
        OnRowHeightsChanged();
        OnRowLayoutChanged();
        RepaintAll();
    }
}

bool CSDoc::ApplyFilterCriterion(int column, const CCFormula* criterion)
{
    if (!m_filterPresent || column < m_filterRange.left || column > m_filterRange.right)
        return false;
    if (!m_dataFilter)
        m_dataFilter = std::make_unique<CSDataFilter>(m_filterRange.left, m_filterRange.top, m_filterRange.right,
                                                      m_filterRange.bottom);
    m_dataFilter->SetCriterion(column, nullptr);
    m_dataFilter->SetCriterion(column, criterion);
    SetDirty();
    // A null combined criterion keeps every row the loop visits.
    std::unique_ptr<CCFormula> combined(m_dataFilter->GetCombinedCriterion());
    const int header = m_filterRange.top;
    // Rows typed below the list since the filter was set join it while they touch it.
    CSRange data = m_filterRange;
    bool hasHeader = false;
    // The end is never above the filter's own bottom: with that at 20, a region ending at 12 still
    // gives 20, and one ending at 23 gives 23.
    const int bottom = GrowToCurrentRegion(data, hasHeader) ? std::max(data.bottom, m_filterRange.bottom) : m_filterRange.bottom;
    for (int row = header + 1; row <= bottom; ++row) {
        bool keep = true;
        if (combined) {
            // Each row starts from a fresh copy, because UpdateInPaste alters the formula it is
            // called on and the offsets would add up. The offset counts from the header: with
            // header 0, row 3 moves it by 3, against 2 in AdvancedFilter.
            std::unique_ptr<CCFormula> moved(combined->Copy());
            CCCellValue value;
            // The criteria name the header row; each data row tests them moved down to it.
            if (moved->UpdateInPaste(0, row - header))
                moved->Eval(*ctx(), value);
            else
                value.SetError(EK_REF);
            keep = value.IsTrue() != 0;
        }
        CSRangeNode one(this, {0, row, GetLastColumn(), row});
        if (keep)
            CSViewTable::ShowRows(one);
        else
            CSViewTable::HideRows(one);
    }
    OnRowHeightsChanged();
    OnRowLayoutChanged();
    RepaintAll();
    return true;
}

CCFormula* CSDoc::GetFilterCriterion(int column) const
{
    // Uses the same column bounds as ApplyFilterCriterion; null stands for no filter yet or a
    // column outside it.
    if (!m_dataFilter || column < m_filterRange.left || column > m_filterRange.right)
        return nullptr;
    return m_dataFilter->GetCriterion(column);
}
