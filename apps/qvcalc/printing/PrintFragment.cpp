#include "apps/qvcalc/printing/PrintFragment.h"

#include "apps/qvcalc/model/sheet/Doc.h"

#include <algorithm>
#include <cmath>

CSPageBreak::~CSPageBreak() = default;

// One axis of the fragment: rows or columns with their lists, sizes and page extent.
struct CSPrintFragment::Axis {
    bool rows;
    Breaks* breaks;
    Manual* manual;
    DWORD staleBit;
    int first;   // the range's first line
    int last;    // the last printed line
    int pages;   // fit pages along the axis
    long long printable;
    // The print titles' room and last line: a page starting on the titles prints them as its
    // own lines, not repeated, and has their room for cells as well.
    long long titles;
    int titleLast;
    long long Room(int pageStart) const { return printable + (pageStart <= titleLast ? titles : 0); }
};

CSPrintFragment::CSPrintFragment(CSDoc& sheet, const CSPrintRect& range) : m_sheet(sheet), m_range(range) {}

CSPrintFragment::~CSPrintFragment() = default;

void CSPrintFragment::FetchExtent()
{
    if (m_usedCol != -1 || m_usedRow != -1)
        return;
    int col = 0, row = 0;
    m_sheet.GetUsedExtent(col, row);
    m_usedCol = col, m_usedRow = row;
}

// A range over whole columns (rows) ends at the sheet's used extent down (across); a range
// of its own bounds, such as a print area, prints whole, its empty lines taking their room.
int CSPrintFragment::LastRow()
{
    if (m_range.top > 0 || m_range.bottom < m_sheet.GetLastRow())
        return m_range.bottom;
    FetchExtent();
    return std::min(m_range.bottom, m_usedRow);
}

int CSPrintFragment::LastColumn()
{
    if (m_range.left > 0 || m_range.right < m_sheet.GetLastColumn())
        return m_range.right & 0xFF;
    FetchExtent();
    return std::min(m_range.right, m_usedCol) & 0xFF;
}

CSPrintFragment::Axis CSPrintFragment::RowAxis()
{
    const auto titles = m_sheet.GetPrintTitlesSecond();
    return {true, &m_rowBreaks, &m_manualRows, CSPF_ROWS_STALE, m_range.top, LastRow(), m_fitTall,
            m_sheet.GetPrintableHeight(), m_sheet.GetPrintTitleExtent(true), titles ? titles->second : -1};
}

CSPrintFragment::Axis CSPrintFragment::ColumnAxis()
{
    const auto titles = m_sheet.GetPrintTitlesFirst();
    return {false, &m_colBreaks, &m_manualCols, CSPF_COLUMNS_STALE, m_range.left, LastColumn(), m_fitWide,
            m_sheet.GetPrintableWidth(), m_sheet.GetPrintTitleExtent(false), titles ? titles->second : -1};
}

void CSPrintFragment::ScaleArguments(int& scale, int& base) const
{
    if (m_state & (CSPF_SCALE | CSPF_FIT))
        scale = m_scale, base = 100;
    else
        scale = 1, base = 1;
}

void CSPrintFragment::Paginate(const Axis& a, int start, int scale, int base)
{
    long long budget = (long long)base * a.Room(start);
    const bool honoured = !IgnoresManualBreaks();
    auto cursor = a.manual->begin();
    while (honoured && cursor != a.manual->end() && (*cursor)->position <= start)
        ++cursor;
    long long running = 0;
    for (int i = start; i <= a.last; ++i) {
        if (honoured && cursor != a.manual->end() && (*cursor)->position == i) {
            a.breaks->push_back(std::make_unique<CSPageBreak>(**cursor));
            ++cursor;
            running = 0;
            budget = (long long)base * a.Room(i + 1);
            continue;
        }
        const long long h = (long long)scale * (a.rows ? m_sheet.GetRowHeight(i) : m_sheet.GetColumnWidth(i));
        if (running + h > budget) {
            if (running == 0) {
                a.breaks->push_back(std::make_unique<CSPageBreak>(i));
                budget = (long long)base * a.Room(i + 1);
            } else {
                a.breaks->push_back(std::make_unique<CSPageBreak>(i - 1));
                running = h;
                budget = (long long)base * a.Room(i);
            }
        } else {
            running += h;
        }
    }
}

int CSPrintFragment::FitScale(const Axis& a, int pages)
{
    if (pages <= 0)
        return 100;
    // The search starts from an estimate over the lines before the last; whether the lines fit
    // as they are counts the last one too, or a sheet only its last line too wide for its pages
    // "fitted" at 100 % and printed on two.
    auto size = [&](int i) -> long long { return a.rows ? m_sheet.GetRowHeight(i) : m_sheet.GetColumnWidth(i); };
    long long total = 0;
    for (int i = a.first; i < a.last; ++i)
        total += size(i);
    const long long whole = total + (a.last >= a.first ? size(a.last) : 0);
    const long long budget = a.printable * pages + a.Room(a.first) - a.printable;
    if (budget >= whole)
        return 100;
    // A page of no size holds nothing at any scale; the callers refuse to print it.
    if (budget <= 0)
        return 100;
    long long n = 100;
    if (total > 0) {
        n = (budget * 100 + total / 2) / total;
        if (total % budget != 0)
            --n;
    }
    // The estimate reaches 0 for sheets some 200 times the budget: 1 % is the floor.
    n = std::clamp<long long>(n, 1, 100);
    for (; n > 0; --n) {
        a.breaks->clear();
        Paginate(a, a.first, int(n), 100);
        if (int(a.breaks->size()) < pages)
            return int(n);
    }
    a.breaks->clear();
    return 100;
}

void CSPrintFragment::Repaginate()
{
    if (!NeedsRepagination())
        return;
    ClearBreaks();
    if (IsFitToPages()) {
        const int p1 = FitScale(ColumnAxis(), m_fitWide);
        const int p2 = FitScale(RowAxis(), m_fitTall);
        m_scale = std::min(p1, p2);
        ClearBreaks();
        Paginate(RowAxis(), m_range.top, m_scale, 100);
        Paginate(ColumnAxis(), m_range.left, m_scale, 100);
    } else {
        int scale = 1, base = 1;
        ScaleArguments(scale, base);
        // The sheet's first print row and column are 0; the range starts no earlier.
        Paginate(RowAxis(), std::max(m_range.top, 0), scale, base);
        Paginate(ColumnAxis(), std::max(m_range.left, 0), scale, base);
    }
    m_state &= ~(CSPF_ROWS_STALE | CSPF_COLUMNS_STALE);
}

void CSPrintFragment::RepaginateFrom(const Axis& a, int index)
{
    if (!(m_state & a.staleBit) || index >= a.last || IsFitToPages())
        return;
    index = std::max(index, a.first);
    Truncate(*a.breaks, index);
    // Breaks kept from an earlier run may rest on sizes that changed since: the whole axis is
    // laid out again so the result equals a full pagination.
    a.breaks->clear();
    int scale = 1, base = 1;
    ScaleArguments(scale, base);
    Paginate(a, a.first, scale, base);
}

void CSPrintFragment::RepaginateRowsFrom(int row)
{
    RepaginateFrom(RowAxis(), row);
}

void CSPrintFragment::RepaginateColumnsFrom(int column)
{
    RepaginateFrom(ColumnAxis(), column);
}

void CSPrintFragment::SetFitToPages(int wide, int tall)
{
    m_fitWide = wide, m_fitTall = tall;
    m_state = CSPF_FIT | CSPF_IGNORE_MANUAL | CSPF_ROWS_STALE | CSPF_COLUMNS_STALE;
}

void CSPrintFragment::SetScale(int percent)
{
    m_scale = percent;
    m_state = CSPF_SCALE | CSPF_ROWS_STALE | CSPF_COLUMNS_STALE;
}

void CSPrintFragment::ResetScaling()
{
    m_state = CSPF_ROWS_STALE | CSPF_COLUMNS_STALE;
}

void CSPrintFragment::SetIgnoreManualBreaks(bool on)
{
    if (on)
        m_state |= CSPF_IGNORE_MANUAL;
    else
        m_state &= ~DWORD(CSPF_IGNORE_MANUAL);
}

void CSPrintFragment::Invalidate()
{
    m_state |= CSPF_ROWS_STALE | CSPF_COLUMNS_STALE;
    ForgetExtent();
}

void CSPrintFragment::InvalidateColumns()
{
    m_state |= CSPF_COLUMNS_STALE;
    ForgetExtent();
}

void CSPrintFragment::InvalidateRows()
{
    m_state |= CSPF_ROWS_STALE;
    ForgetExtent();
}

int CSPrintFragment::CountBreaks(const Axis& a, int first, int last)
{
    if (last < a.first || first > a.last)
        return 0;
    if (m_state & a.staleBit)
        RepaginateFrom(a, first);
    const auto [from, to] = BreaksWithin(a, first, std::min(last, a.last));
    return int(to - from);
}

// The breaks at positions in [first, end): pagination places them in rising order, and a page's
// range is looked up for every printed page (a search through them all made a long print
// quadratic).
std::pair<CSPrintFragment::Breaks::const_iterator, CSPrintFragment::Breaks::const_iterator>
CSPrintFragment::BreaksWithin(const Axis& a, int first, int end)
{
    auto before = [](const std::unique_ptr<CSPageBreak>& b, int position) { return b->position < position; };
    const auto from = std::lower_bound(a.breaks->cbegin(), a.breaks->cend(), first, before);
    const auto to = end > first ? std::lower_bound(from, a.breaks->cend(), end, before) : from;
    return {from, to};
}

int CSPrintFragment::CountRowBreaks(int first, int last)
{
    return CountBreaks(RowAxis(), first, last);
}

int CSPrintFragment::CountColumnBreaks(int first, int last)
{
    return CountBreaks(ColumnAxis(), first, last);
}

bool CSPrintFragment::PageRange(const Axis& a, int first, int page, int last, int& from, int& to)
{
    const int count = CountBreaks(a, first, last);
    if (page < 0 || page > count)
        return false;
    const int end = std::min(last, a.last);
    const auto inside = BreaksWithin(a, first, end).first;
    // A range starting inside the fragment starts at its own first line.
    const int start = std::max(first, a.first);
    from = page == 0 ? start : inside[page - 1]->position + 1;
    to = page < count ? inside[page]->position : std::max(end, from);
    return true;
}

bool CSPrintFragment::GetRowPageRange(int first, int page, int last, int& top, int& bottom)
{
    return PageRange(RowAxis(), first, page, last, top, bottom);
}

bool CSPrintFragment::GetColumnPageRange(int first, int page, int last, int& left, int& right)
{
    return PageRange(ColumnAxis(), first, page, last, left, right);
}

void CSPrintFragment::Truncate(Breaks& breaks, int index)
{
    const auto it =
        std::find_if(breaks.begin(), breaks.end(), [&](const auto& b) { return b->position > index; });
    if (it == breaks.end())
        breaks.clear();
    else
        breaks.erase(it, breaks.end());
}

void CSPrintFragment::TruncateColumnBreaks(int column)
{
    Truncate(m_colBreaks, column);
}

void CSPrintFragment::TruncateRowBreaks(int row)
{
    Truncate(m_rowBreaks, row);
}

void CSPrintFragment::ClearBreaks()
{
    ClearRowBreaks();
    ClearColumnBreaks();
}

void CSPrintFragment::ClearManualBreaks()
{
    ClearManualColumnBreaks();
    ClearManualRowBreaks();
}

void CSPrintFragment::AddManual(const Axis& a, int index)
{
    if (!(a.rows ? ContainsRow(index) : ContainsColumn(index)))
        return;
    for (const auto& b : *a.manual)
        if (b->position == index)
            return;
    a.manual->push_back(std::make_unique<CSPageBreak>(index));
    a.manual->sort([](const auto& x, const auto& y) { return x->position < y->position; });
    Invalidate();
    if (a.rows)
        RepaginateRowsFrom(index);
    else
        RepaginateColumnsFrom(index);
}

void CSPrintFragment::RemoveManual(const Axis& a, int index)
{
    if (!(a.rows ? ContainsRow(index) : ContainsColumn(index)))
        return;
    const auto it =
        std::find_if(a.manual->begin(), a.manual->end(), [&](const auto& b) { return b->position == index; });
    if (it != a.manual->end())
        a.manual->erase(it);
    Invalidate();
}

void CSPrintFragment::AddManualColumnBreak(int column)
{
    AddManual(ColumnAxis(), column);
}

void CSPrintFragment::AddManualRowBreak(int row)
{
    AddManual(RowAxis(), row);
}

void CSPrintFragment::RemoveManualColumnBreak(int column)
{
    RemoveManual(ColumnAxis(), column);
}

void CSPrintFragment::RemoveManualRowBreak(int row)
{
    RemoveManual(RowAxis(), row);
}

bool CSPrintFragment::HasManualColumnBreak(int column) const
{
    return ContainsColumn(column) &&
           std::any_of(m_manualCols.begin(), m_manualCols.end(), [&](const auto& b) { return b->position == column; });
}

bool CSPrintFragment::HasManualRowBreak(int row) const
{
    return ContainsRow(row) &&
           std::any_of(m_manualRows.begin(), m_manualRows.end(), [&](const auto& b) { return b->position == row; });
}

bool CSPrintFragment::IsColumnBreak(int column)
{
    if (column < m_range.left || column > LastColumn())
        return false;
    if (std::any_of(m_colBreaks.begin(), m_colBreaks.end(), [&](const auto& b) { return b->position == column; }))
        return true;
    return HasManualColumnBreak(column);
}

bool CSPrintFragment::IsRowBreak(int row)
{
    if (row < m_range.top || row > LastRow())
        return false;
    if (std::any_of(m_rowBreaks.begin(), m_rowBreaks.end(), [&](const auto& b) { return b->position == row; }))
        return true;
    return HasManualRowBreak(row);
}

std::vector<int> CSPrintFragment::GetRowBreaks() const
{
    std::vector<int> out;
    for (const auto& b : m_rowBreaks)
        out.push_back(b->position);
    return out;
}

std::vector<int> CSPrintFragment::GetColumnBreaks() const
{
    std::vector<int> out;
    for (const auto& b : m_colBreaks)
        out.push_back(b->position);
    return out;
}

std::vector<int> CSPrintFragment::GetManualRowBreaks() const
{
    std::vector<int> out;
    for (const auto& b : m_manualRows)
        out.push_back(b->position);
    return out;
}

std::vector<int> CSPrintFragment::GetManualColumnBreaks() const
{
    std::vector<int> out;
    for (const auto& b : m_manualCols)
        out.push_back(b->position);
    return out;
}
