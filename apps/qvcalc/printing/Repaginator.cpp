/*
 * Divides a worksheet into printed pages, as one whole-sheet fragment or as a list of separately
 * paginated print areas. Layout, counting and lookup test AreAreasInForce and take one of the two
 * branches, while scaling and invalidation calls go to the areas and to the base fragment alike.
 * Page numbers come from break counts: n breaks make n + 1 bands, and bands across times bands
 * down give the pages of a fragment. CountPagesAcross and CountPagesDown bring the breaks up to
 * date before they count.
 */
#include "apps/qvcalc/printing/Repaginator.h"

#include "apps/qvcalc/model/sheet/Doc.h"

#include <algorithm>

CSRepaginator::CSRepaginator(CSDoc& sheet)
    : CSPrintFragment(sheet, CSPrintRect{0, 0, sheet.GetLastColumn(), sheet.GetLastRow()})
{
}

CSRepaginator::~CSRepaginator() = default;

void CSRepaginator::Repaginate()
{
    if (!AreAreasInForce()) {
        CSPrintFragment::Repaginate();
        return;
    }
    for (auto& a : m_areas)
        a->Repaginate();
    // The areas print at one scale: the smallest that fits any of them, so that none is cut.
    if (IsFitToPages()) {
        // Starting at 100 caps the shared scale: areas that fit at 80 and 65 percent both print at
        // 65, and areas that would fit at more stay at 100. The areas must be repaginated first,
        // as their scales are read here.
        int scale = 100;
        for (const auto& a : m_areas)
            scale = std::min(scale, a->GetScale());
        SetFittedScale(scale);
    }
}

void CSRepaginator::RepaginateRowsFrom(int row)
{
    if (!AreAreasInForce()) {
        CSPrintFragment::RepaginateRowsFrom(row);
        return;
    }
    for (auto& a : m_areas)
        a->RepaginateRowsFrom(row);
}

void CSRepaginator::RepaginateColumnsFrom(int column)
{
    if (!AreAreasInForce()) {
        CSPrintFragment::RepaginateColumnsFrom(column);
        return;
    }
    for (auto& a : m_areas)
        a->RepaginateColumnsFrom(column);
}

void CSRepaginator::SetFitToPages(int wide, int tall)
{
    for (auto& a : m_areas)
        a->SetFitToPages(wide, tall);
    // The base takes the setting too, because Repaginate asks the base whether the sheet is fitted
    // to pages, and because the whole-sheet layout needs it once the areas are ignored.
    CSPrintFragment::SetFitToPages(wide, tall);
}

void CSRepaginator::SetScale(int percent)
{
    for (auto& a : m_areas)
        a->SetScale(percent);
    CSPrintFragment::SetScale(percent);
}

void CSRepaginator::ResetScaling()
{
    for (auto& a : m_areas)
        a->ResetScaling();
    CSPrintFragment::ResetScaling();
}

void CSRepaginator::SetIgnoreManualBreaks(bool on)
{
    for (auto& a : m_areas)
        a->SetIgnoreManualBreaks(on);
    CSPrintFragment::SetIgnoreManualBreaks(on);
}

// The areas and the sheet itself go stale together, so switching the areas off later finds the
// whole-sheet layout recomputed.
void CSRepaginator::Invalidate()
{
    for (auto& a : m_areas)
        a->Invalidate();
    CSPrintFragment::Invalidate();
}

void CSRepaginator::InvalidateColumns()
{
    for (auto& a : m_areas)
        a->InvalidateColumns();
    CSPrintFragment::InvalidateColumns();
}

void CSRepaginator::InvalidateRows()
{
    for (auto& a : m_areas)
        a->InvalidateRows();
    CSPrintFragment::InvalidateRows();
}

int CSRepaginator::CountRowBreaks(int first, int last)
{
    if (!AreAreasInForce())
        return CSPrintFragment::CountRowBreaks(first, last);
    int n = 0;
    // Breaks are added per area, so a row at which two areas both break counts twice.
    for (auto& a : m_areas)
        n += a->CountRowBreaks(first, last);
    return n;
}

int CSRepaginator::CountColumnBreaks(int first, int last)
{
    if (!AreAreasInForce())
        return CSPrintFragment::CountColumnBreaks(first, last);
    int n = 0;
    for (auto& a : m_areas)
        n += a->CountColumnBreaks(first, last);
    return n;
}

bool CSRepaginator::IsColumnBreakInRow(int column, int row)
{
    if (!AreAreasInForce())
        return IsColumnBreak(column);
    // An area's break reaches no further than the area: a column break in an area of rows 0 to 9
    // is not reported for row 20.
    return std::any_of(m_areas.begin(), m_areas.end(),
                       [&](const auto& a) { return a->ContainsRow(row) && a->IsColumnBreak(column); });
}

bool CSRepaginator::IsRowBreakInColumn(int column, int row)
{
    if (!AreAreasInForce())
        return IsRowBreak(row);
    return std::any_of(m_areas.begin(), m_areas.end(),
                       [&](const auto& a) { return a->ContainsColumn(column) && a->IsRowBreak(row); });
}

void CSRepaginator::AddFragment(const CSPrintRect& range)
{
    m_areas.push_back(std::make_unique<CSPrintFragment>(Sheet(), range));
    m_areas.back()->Invalidate();
    // The older areas go stale as well, since in fit-to-pages mode a new area can lower the scale
    // they all share.
    Invalidate();
}

void CSRepaginator::SetFragmentRect(const CSPrintRect& range, int index)
{
    if (index < 0 || index >= int(m_areas.size()))
        return;
    // One column or row is still an area; only a reversed range is none.
    if (range.right < range.left || range.bottom < range.top) {
        // Erasing destroys the fragment and moves later areas down by one, so pointers got from
        // GetFragment for this area and indexes kept for later ones no longer hold.
        m_areas.erase(m_areas.begin() + index);
        return;
    }
    m_areas[size_t(index)]->SetRange(range);
    m_areas[size_t(index)]->Invalidate();
}

CSPrintFragment* CSRepaginator::GetFragment(int index) const
{
    // The list keeps ownership; the pointer lasts until the area is deleted or the list is
    // cleared.
    return index >= 0 && index < int(m_areas.size()) ? m_areas[size_t(index)].get() : nullptr;
}

void CSRepaginator::CollectAreaRects(std::vector<CSPrintRect>& list) const
{
    if (!AreAreasInForce()) {
        list.push_back(GetRange());
        return;
    }
    for (const auto& a : m_areas)
        list.push_back(a->GetRange());
}

int CSRepaginator::CountPagesAcross(int first, int last)
{
    // Breaks are recomputed from the first column on before they are counted, so a stale layout
    // cannot give the answer.
    RepaginateColumnsFrom(first);
    if (!AreAreasInForce())
        return CountColumnBreaks(first, last) + 1;
    int n = 0;
    // Each area starts on a page of its own, hence the 1 added per area: areas with 1 and 0 breaks
    // take 2 + 1 = 3 pages across.
    for (auto& a : m_areas)
        n += a->CountColumnBreaks(first, last) + 1;
    return n;
}

int CSRepaginator::CountPagesDown(int first, int last)
{
    RepaginateRowsFrom(first);
    if (!AreAreasInForce())
        return CountRowBreaks(first, last) + 1;
    int n = 0;
    for (auto& a : m_areas)
        n += a->CountRowBreaks(first, last);
    return n == 0 ? 1 : n;
}

int CSRepaginator::CountPages(const CSPrintRect& range)
{
    // Pages of no size would divide the sheet into endless pages: none are printed.
    if (Sheet().GetPrintableWidth() <= 0 || Sheet().GetPrintableHeight() <= 0)
        return 0;
    if (!AreAreasInForce())
        return CountPagesAcross(range.left, range.right) * CountPagesDown(range.top, range.bottom);
    int n = 0;
    // Each area is its own grid of pages. One column break and two row breaks give 2 * 3 = 6
    // pages, and a second area without breaks adds 1, making 7.
    for (auto& a : m_areas)
        n += (a->CountColumnBreaks(range.left, range.right) + 1) * (a->CountRowBreaks(range.top, range.bottom) + 1);
    return n;
}

bool CSRepaginator::GetPageCells(int page, const CSPrintRect& range, CSPrintRect& out)
{
    if (page < 0)
        return false;
    // The page's column and row bands, taken across first or, as the sheet asks, down first.
    const bool downFirst = Sheet().GetPagesDownFirst();
    // Splits a page index into a column band and a row band; across and down must not be 0, as
    // both serve as divisors. With 3 bands across and 2 down, page 4 is column 1, row 1 when pages
    // run across first, and column 2, row 0 when they run down first. The output is meaningful
    // only when both range lookups succeed.
    auto lookup = [&](CSPrintFragment& f, int index, int across, int down) {
        const int column = downFirst ? index / down : index % across;
        const int row = downFirst ? index % down : index / across;
        return f.GetColumnPageRange(range.left, column, range.right, out.left, out.right) &&
               f.GetRowPageRange(range.top, row, range.bottom, out.top, out.bottom);
    };
    if (!AreAreasInForce()) {
        const int across = CountPagesAcross(range.left, range.right);
        const int down = CountPagesDown(range.top, range.bottom);
        return across > 0 && down > 0 && lookup(*this, page, across, down);
    }
    for (auto& a : m_areas) {
        const int across = a->CountColumnBreaks(range.left, range.right) + 1;
        const int down = a->CountRowBreaks(range.top, range.bottom) + 1;
        if (page < across * down)
            return lookup(*a, page, across, down);
        // Makes the index relative to the next area: after an area of 6 pages, page 6 becomes page
        // 0 of the one that follows. An index left over after the last area gives false.
        page -= across * down;
    }
    return false;
}

int CSRepaginator::PageOfCell(int column, int row)
{
    int lastCellCol = 0, lastCellRow = 0;
    Sheet().GetLastCell(lastCellCol, lastCellRow);
    if (Sheet().GetPagesDownFirst()) {
        const int h = std::max(lastCellRow, row);
        // Counting pages from 0 up to the cell gives the 1-based band it lies in. With 4 pages
        // down, a cell in the third band across and the second down is on page 4 * 2 + 2 = 10.
        return CountPagesDown(0, h) * (CountPagesAcross(0, column) - 1) + CountPagesDown(0, row);
    }
    const int w = std::max(lastCellCol, Sheet().GetLastColumnRecord());
    const int across = CountPagesAcross(0, w);
    const int down = CountPagesDown(0, row);
    // The same sum with the directions exchanged: 5 pages across, third band down and second
    // across give 5 * 2 + 2 = 12.
    return across * (down - 1) + CountPagesAcross(0, column);
}

void CSRepaginator::AddManualRowBreakAt(int column, int row)
{
    if (!AreAreasInForce()) {
        AddManualRowBreak(row);
        return;
    }
    // Only areas that span the column take the break; when none does, the call changes nothing.
    for (auto& a : m_areas)
        if (a->ContainsColumn(column))
            a->AddManualRowBreak(row);
}

void CSRepaginator::AddManualColumnBreakAt(int column, int row)
{
    if (!AreAreasInForce()) {
        AddManualColumnBreak(column);
        return;
    }
    for (auto& a : m_areas)
        if (a->ContainsRow(row))
            a->AddManualColumnBreak(column);
}

void CSRepaginator::RemoveManualRowBreakAt(int column, int row)
{
    if (!AreAreasInForce()) {
        RemoveManualRowBreak(row);
        return;
    }
    // Removal picks its areas just as adding does, so a break added through a cell can be removed
    // through the same cell.
    for (auto& a : m_areas)
        if (a->ContainsColumn(column))
            a->RemoveManualRowBreak(row);
    if (NeedsRepagination())
        Repaginate();
}

void CSRepaginator::RemoveManualColumnBreakAt(int column, int row)
{
    if (!AreAreasInForce()) {
        RemoveManualColumnBreak(column);
        return;
    }
    for (auto& a : m_areas)
        if (a->ContainsRow(row))
            a->RemoveManualColumnBreak(column);
    if (NeedsRepagination())
        Repaginate();
}
