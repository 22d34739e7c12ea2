/*
 * Keeps a vector of range boxes sorted by position and answers which items contain, fill, equal,
 * cover or border a given range or cell. References are first turned into normalised boxes, and
 * the index places them by binary search, so its queries rely on the order operator< defines.
 * Matches go through AddOnce into a list the caller owns and may already have filled. Separate
 * helpers shift a name's rectangle after rows or columns are inserted or deleted, write the frozen
 * panes, and drop the chart objects held in one shared state.
 */
#include "apps/qvcalc/model/exchange/RegionIndex.h"

#include "platform/com/Unknwn.h"
#include "support/qvcells/Exchange.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <iterator>
#include <tuple>

// First column and first row lead the comparison on purpose: the cell queries cut the index with
// partition_point on these two fields, which works only while they are the leading sort keys. All
// six fields take part, so two boxes that compare equal here are also equal under ==.
bool operator<(const CSRegionBox& a, const CSRegionBox& b)
{
    return std::tie(a.firstCol, a.firstRow, a.lastCol, a.lastRow, a.firstSheet, a.lastSheet) <
           std::tie(b.firstCol, b.firstRow, b.lastCol, b.lastRow, b.firstSheet, b.lastSheet);
}

void WriteFrozenPaneRecords(CCRWBase& exchange, const int* columns, const int* rows)
{
    // Packs two ints as eight bytes, low byte first, whatever the byte order of the machine. The
    // range {0, 3} becomes 00 00 00 00 03 00 00 00.
    auto write = [&](WORD id, const int* range) {
        BYTE data[8];
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 4; ++b)
                data[i * 4 + b] = BYTE(DWORD(range[i]) >> (8 * b));
        exchange.WriteCountedCommand(id, data, 8); // the sheet's record count includes them
    };
    if (columns)
        write(316, columns);
    if (rows)
        write(318, rows);
}

bool FindRegionBox(const std::vector<CSRegionIndexEntry>& index, const CSRegionBox& box, size_t& position)
{
    const auto it = std::lower_bound(index.begin(), index.end(), box,
                                     [](const CSRegionIndexEntry& e, const CSRegionBox& b) { return e.box < b; });
    position = size_t(it - index.begin());
    // The end test has to come first: a box sorting after the last entry gives end(), which must
    // not be dereferenced.
    return it != index.end() && it->box == box;
}

// Columns are narrowed to 8 bits and rows and sheets to 16, so the arguments must already fit.
// Sheets 2 and 0, columns 4 and 1, rows 9 and 3 give sheet 2 to 2, columns 1 to 4, rows 3 to 9.
CSRegionBox MakeRangeKey(int firstSheet, int firstCol, int lastSheet, int lastCol, int firstRow, int lastRow)
{
    // This must precede the min and max below, or a single sheet 2 given as (2, 0) would become
    // the span 0 to 2.
    if (lastSheet == 0)
        lastSheet = firstSheet;
    CSRegionBox b;
    b.firstSheet = WORD(std::min(firstSheet, lastSheet));
    b.lastSheet = WORD(std::max(firstSheet, lastSheet));
    b.firstCol = BYTE(std::min(firstCol, lastCol));
    b.lastCol = BYTE(std::max(firstCol, lastCol));
    b.firstRow = WORD(std::min(firstRow, lastRow));
    b.lastRow = WORD(std::max(firstRow, lastRow));
    return b;
}

bool RangeContains(const CSRegionBox& o, const CSRegionBox& i)
{
    return i.firstSheet >= o.firstSheet && i.lastSheet <= o.lastSheet && i.firstCol >= o.firstCol &&
           i.lastCol <= o.lastCol && i.firstRow >= o.firstRow && i.lastRow <= o.lastRow;
}

bool RefToRangeKey(const CCRef& ref, int sheet, CSRegionBox& key, const std::function<int(DWORD)>& sheetOf)
{
    const CCRef* inner = &ref;
    if (ref.GetType() == RK_3D) {
        const auto& r3 = static_cast<const CCRef3D&>(ref);
        // The sheet stored in a 3-D reference overrides the sheet argument, which then has no
        // effect on the key.
        inner = r3.GetRef();
        sheet = sheetOf ? sheetOf(r3.GetSheetId()) : -1;
    }
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // The kind is tested before GetRect is called, and key is written only after each of these
    // tests has passed, so a refused reference leaves it as it was.
    if (!inner || (inner->GetType() != RK_CELL && inner->GetType() != RK_REGION) || !inner->GetRect(c1, r1, c2, r2))
        return false;
    // Sheet indexes count from 0 but keys count from 1, since key 0 stands for no sheet: index 2
    // is keyed 3, and -1 is keyed 0.
    const int s = sheet >= 0 ? sheet + 1 : 0;
    key = MakeRangeKey(s, c1, s, c2, r1, r2);
    return true;
}

namespace {

// An item with several boxes can match more than once in a query. The linear search keeps it to
// one place in the list and preserves the order in which items were first found.
void AddOnce(std::vector<void*>& out, void* item)
{
    if (std::find(out.begin(), out.end(), item) == out.end())
        out.push_back(item);
}

// Shrinks a box to its first or last cell and keeps its sheets, giving the key NamesInsideRange
// looks up for the ends of its scan.
CSRegionBox Corner(const CSRegionBox& b, bool last)
{
    CSRegionBox c = b;
    if (last)
        c.firstCol = b.lastCol, c.firstRow = b.lastRow;
    else
        c.lastCol = b.firstCol, c.lastRow = b.firstRow;
    return c;
}

} // namespace

void CSRegionIndex::Add(void* item, const std::vector<CSRegionBox>& boxes)
{
    // Two names over one range each keep an entry: one of them deleted, the other is still found.
    for (const CSRegionBox& box : boxes) {
        size_t at = 0;
        // The answer is not needed, only the position. The loop below walks the run of equal boxes
        // and leaves at just past it, which is both the proof that item is absent and the place
        // where inserting keeps the order.
        FindRegionBox(m_entries, box, at);
        bool held = false;
        for (; at < m_entries.size() && m_entries[at].box == box; ++at)
            held = held || m_entries[at].item == item;
        if (!held)
            m_entries.insert(m_entries.begin() + std::ptrdiff_t(at), CSRegionIndexEntry{box, item});
    }
}

void CSRegionIndex::Remove(void* item)
{
    std::erase_if(m_entries, [&](const CSRegionIndexEntry& e) { return e.item == item; });
}

bool CSRegionIndex::NamesContainingRange(const CSRegionBox& box, std::vector<void*>& out) const
{
    for (const CSRegionIndexEntry& e : m_entries)
        if (RangeContains(e.box, box))
            AddOnce(out, e.item);
    return !out.empty();
}

bool CSRegionIndex::NamesInsideRange(const CSRegionBox& box, std::vector<void*>& out) const
{
    // With no entries, size() - 1 below would wrap round to a huge index.
    if (m_entries.empty())
        return !out.empty();
    size_t first = 0, last = 0;
    // When the corner has no entry of its own, the position found is discarded and the scan starts
    // at the front. The bounds merely shorten the scan; RangeContains decides what matches.
    if (!FindRegionBox(m_entries, Corner(box, false), first))
        first = 0;
    if (!FindRegionBox(m_entries, Corner(box, true), last))
        last = m_entries.size() - 1;
    for (size_t i = first; i <= last && i < m_entries.size(); ++i)
        if (RangeContains(box, m_entries[i].box))
            AddOnce(out, m_entries[i].item);
    return !out.empty();
}

bool CSRegionIndex::NamesEqualToRange(const CSRegionBox& box, std::vector<void*>& out) const
{
    size_t at = 0;
    FindRegionBox(m_entries, box, at);
    for (; at < m_entries.size() && m_entries[at].box == box; ++at)
        AddOnce(out, m_entries[at].item);
    return !out.empty();
}

bool CSRegionIndex::NamesCoveringCell(int col, int row, WORD firstSheet, WORD lastSheet,
                                     std::vector<void*>& out) const
{
    // Boxes starting past the cell in the index order cannot hold it.
    const auto end = std::partition_point(m_entries.begin(), m_entries.end(), [&](const CSRegionIndexEntry& e) {
        // True for a leading stretch of the index and false after it, as partition_point requires,
        // because the index is sorted by first column and then first row.
        return e.box.firstCol < col || (e.box.firstCol == col && e.box.firstRow <= row);
    });
    const CSRegionBox cell = MakeRangeKey(firstSheet, col, lastSheet, col, row, row);
    for (auto it = m_entries.begin(); it != end; ++it)
        if (RangeContains(it->box, cell))
            AddOnce(out, it->item);
    return !out.empty();
}

bool CSRegionIndex::NamesTouchingCell(int col, int row, WORD firstSheet, WORD lastSheet,
                                     std::vector<void*>& out) const
{
    // A box may start one column right of the cell and still border it, so the cut lies at col +
    // 1. Rows cannot narrow it further, as a bordering box may also start one row below.
    const auto end = std::partition_point(m_entries.begin(), m_entries.end(),
                                          [&](const CSRegionIndexEntry& e) { return e.box.firstCol <= col + 1; });
    const CSRegionBox sheets = MakeRangeKey(firstSheet, 0, lastSheet, 0, 0, 0);
    // The arithmetic on box edges below is done in int, so a box starting at column or row 0 gives
    // a lower bound of -1 instead of wrapping.
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    for (auto it = m_entries.begin(); it != end; ++it) {
        const CSRegionBox& b = it->box;
        if (b.firstSheet > sheets.firstSheet || b.lastSheet < sheets.lastSheet)
            continue;
        // One axis is widened by a cell while the other stays exact, which leaves diagonal
        // neighbours out. For columns 1 to 4 and rows 1 to 9, cell (5, 5) matches across, but (5,
        // 10) matches neither way.
        const bool across = in(col, b.firstCol - 1, b.lastCol + 1) && in(row, b.firstRow, b.lastRow);
        const bool along = in(col, b.firstCol, b.lastCol) && in(row, b.firstRow - 1, b.lastRow + 1);
        if (across || along)
            AddOnce(out, it->item);
    }
    return !out.empty();
}

bool CSRegionIndex::NamesMatching(bool columns, int from, std::vector<void*>& out) const
{
    for (const CSRegionIndexEntry& e : m_entries)
        if ((columns ? e.box.lastCol : e.box.lastRow) >= from)
            AddOnce(out, e.item);
    return !out.empty();
}

bool CSRegionIndex::NamesContainingAll(const std::vector<CSRegionBox>& boxes, std::vector<void*>& out) const
{
    if (boxes.empty())
        return !out.empty();
    // The intersection is built in a separate list because out may hold items from an earlier
    // query, which must neither take part nor be lost.
    std::vector<void*> kept;
    NamesContainingRange(boxes[0], kept);
    // set_intersection needs both inputs sorted by the same order. The items therefore reach out
    // in address order, not in index order.
    std::sort(kept.begin(), kept.end());
    for (size_t i = 1; i < boxes.size() && !kept.empty(); ++i) {
        std::vector<void*> more;
        NamesContainingRange(boxes[i], more);
        std::sort(more.begin(), more.end());
        std::vector<void*> both;
        std::set_intersection(kept.begin(), kept.end(), more.begin(), more.end(), std::back_inserter(both));
        kept = std::move(both);
    }
    for (void* item : kept)
        AddOnce(out, item);
    return !out.empty();
}

namespace {

// Rows of the block against the name's rows, the block spanning the name's columns; columns
// are the same with the axes exchanged.
bool InsertAdjust(int blockFirst, int blockLast, int& first, int& last)
{
    // A name ending before the block does not move. Otherwise its end moves by the block's size,
    // and its start too when the block begins at or before it: rows 4 to 8 become 4 to 10 after
    // inserting 6 to 7, and 6 to 10 after inserting 0 to 1.
    if (last < blockFirst)
        return false;
    const int n = blockLast - blockFirst + 1;
    last += n;
    if (first >= blockFirst)
        first += n;
    return true;
}

bool DeleteAdjust(int blockFirst, int blockLast, int& first, int& last, bool& whole)
{
    whole = false;
    if (last < blockFirst)
        return false;
    const int n = blockLast - blockFirst + 1;
    // The order of the cases matters. A block with exactly the name's rows also satisfies the
    // third test, so the whole case must be caught before it; first and last then stay unchanged
    // and whole carries the result.
    if (blockLast < first) {
        first -= n, last -= n;
    } else if (first >= blockFirst && last <= blockLast) {
        whole = true;
    } else if (first <= blockFirst && last >= blockLast) {
        last -= n;
    } else if (first >= blockFirst) {
        // The block takes the name's head. Deleting 2 to 5 from rows 4 to 8 leaves old rows 6 to
        // 8, which now lie at 2 to 4.
        first = blockFirst;
        last -= n;
    } else {
        // The block takes the name's tail. Deleting 7 to 12 from rows 4 to 8 leaves 4 to 6.
        last = blockFirst - 1;
    }
    return true;
}

bool Within(int blockFirst, int blockLast, int first, int last)
{
    return first >= blockFirst && last <= blockLast;
}

} // namespace

bool InsertRowsAdjust(const CSRegionRect& block, CSRegionRect& name)
{
    // A block that spans just part of the name's columns leaves the rectangle untouched, as &&
    // then skips the adjustment.
    return Within(block.left, block.right, name.left, name.right) &&
           InsertAdjust(block.top, block.bottom, name.top, name.bottom);
}

bool InsertColumnsAdjust(const CSRegionRect& block, CSRegionRect& name)
{
    return Within(block.top, block.bottom, name.top, name.bottom) &&
           InsertAdjust(block.left, block.right, name.left, name.right);
}

bool DeleteRowsAdjust(const CSRegionRect& block, CSRegionRect& name, bool& wholeDeleted)
{
    // Cleared here because DeleteAdjust, which also sets it, is not reached when the block does
    // not span the name.
    wholeDeleted = false;
    return Within(block.left, block.right, name.left, name.right) &&
           DeleteAdjust(block.top, block.bottom, name.top, name.bottom, wholeDeleted);
}

bool DeleteColumnsAdjust(const CSRegionRect& block, CSRegionRect& name, bool& wholeDeleted)
{
    wholeDeleted = false;
    return Within(block.top, block.bottom, name.top, name.bottom) &&
           DeleteAdjust(block.left, block.right, name.left, name.right, wholeDeleted);
}

CSChartImportState& ChartImportState()
{
    // One state for the whole process, created on the first call; the reader and
    // ReleaseChartImportObjects share it through this reference.
    static CSChartImportState state;
    return state;
}

void ReleaseChartImportObjects()
{
    CSChartImportState& s = ChartImportState();
    // The loop runs over the addresses of the pointers so that it can null the members themselves.
    // A second call then finds nothing left to release.
    for (IUnknown** p : {&s.series, &s.element, &s.fill, &s.line, &s.font})
        if (*p) {
            (*p)->Release();
            *p = nullptr;
        }
}
