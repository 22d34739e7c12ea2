/*
 * Answers questions about a multi-area selection held as a linked list, and copies, archives and
 * prints it. The list is passed by its first node, so it has at least one area. Stored corners may
 * be in either order; functions that need true edges normalise each area on the fly and leave the
 * list as it was.
 */
#include "apps/qvcalc/model/ranges/RangeList.h"

#include "apps/qvcalc/model/sheet/DataTable.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>

namespace {

CSRange Normalized(const CSRangeNode& n)
{
    // Each axis is ordered on its own: columns 4..2 and rows 1..3 become 2..4 and 1..3.
    return CSRange{std::min(n.left, n.right), std::min(n.top, n.bottom), std::max(n.left, n.right),
                   std::max(n.top, n.bottom)};
}

template <typename Fn>
void ForEach(const CSRangeNode& list, Fn fn)
{
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        fn(*n);
}

} // namespace

CSRangeNode* CSRangeNode::Append(CSCellContainer* s, const CSRange& r)
{
    // The walk starts at this node, so appending to the node returned last time takes no walk. The
    // list owns the new node; the caller gets a plain pointer.
    CSRangeNode* last = this;
    while (last->next)
        last = last->next.get();
    last->next = std::make_unique<CSRangeNode>(s, r);
    return last->next.get();
}

int GetAreaCount(const CSRangeNode& list)
{
    int n = 0;
    ForEach(list, [&](const CSRangeNode&) { ++n; });
    return n;
}

bool IsSingleArea(const CSRangeNode& list)
{
    return !list.next;
}

void GetMaxCorner(const CSRangeNode& list, int& col, int& row)
{
    col = list.right;
    row = list.bottom;
    ForEach(list, [&](const CSRangeNode& n) {
        col = std::max(col, n.right);
        row = std::max(row, n.bottom);
    });
}

void GetMinCorner(const CSRangeNode& list, int& col, int& row)
{
    // Starting from the first area, not from 0, matters here: a minimum begun at 0 could never
    // rise to the selection's real corner.
    col = list.left;
    row = list.top;
    ForEach(list, [&](const CSRangeNode& n) {
        col = std::min(col, n.left);
        row = std::min(row, n.top);
    });
}

long long GetTotalCellCount(const CSRangeNode& list)
{
    long long total = 0;
    ForEach(list, [&](const CSRangeNode& n) {
        CSRange r = Normalized(n);
        // Both edges are inclusive, hence the + 1: columns 1..2 and rows 1..3 make 2 * 3 = 6
        // cells. A cell covered by two areas counts twice.
        total += (long long)(r.right - r.left + 1) * (r.bottom - r.top + 1);
    });
    return total;
}

std::unique_ptr<CSRangeNode> CopyNormalizedRangeList(const CSRangeNode& list, bool byRightColumn)
{
    std::vector<CSRangeNode> sorted;
    ForEach(list, [&](const CSRangeNode& n) {
        CSRangeNode copy(n.sheet, Normalized(n));
        auto key = [&](const CSRangeNode& x) { return byRightColumn ? x.right : x.bottom; };
        // Inserting before the first key that is not larger keeps the order descending and puts
        // equal keys in reverse list order: bottom rows 3, 7, 3 give 7, then the later 3, then the
        // earlier one.
        auto at = std::find_if(sorted.begin(), sorted.end(), [&](const CSRangeNode& k) { return key(k) <= key(copy); });
        sorted.insert(at, std::move(copy));
    });
    // The first element exists because the list has at least its head node.
    auto head = std::make_unique<CSRangeNode>(sorted[0].sheet, sorted[0].Range());
    for (size_t i = 1; i < sorted.size(); ++i)
        head->Append(sorted[i].sheet, sorted[i].Range());
    return head;
}

bool RangeListHasOverlap(const CSRangeNode& list)
{
    for (const CSRangeNode* a = &list; a; a = a->next.get())
        for (const CSRangeNode* b = a->next.get(); b; b = b->next.get()) {
            CSRange x = Normalized(*a), y = Normalized(*b);
            // Inclusive edges must meet on both axes, so sharing a single cell is an overlap,
            // while rows 1..3 and 4..6 only touch and are not.
            if (x.left <= y.right && y.left <= x.right && x.top <= y.bottom && y.top <= x.bottom)
                return true;
        }
    return false;
}

bool IsPointInList(const CSRangeNode& list, int col, int row)
{
    bool in = false;
    ForEach(list, [&](const CSRangeNode& n) {
        CSRange r = Normalized(n);
        in = in || (r.left <= col && col <= r.right && r.top <= row && row <= r.bottom);
    });
    return in;
}

bool IsColumnInList(const CSRangeNode& list, int col)
{
    bool in = false;
    ForEach(list, [&](const CSRangeNode& n) {
        CSRange r = Normalized(n);
        in = in || (r.left <= col && col <= r.right);
    });
    return in;
}

bool ListsEqual(const CSRangeNode& a, const CSRangeNode& b)
{
    const CSRangeNode *x = &a, *y = &b;
    // Areas are compared in list order and as stored, without normalising their corners.
    for (; x && y; x = x->next.get(), y = y->next.get())
        if (!(x->Range() == y->Range()))
            return false;
    // Both walks must end together; otherwise one list is merely the beginning of the other.
    return !x && !y;
}

bool IsMixedRangeSelection(const CSRangeNode& list, const CSCellContainer& sheet)
{
    auto kind = [&](const CSRangeNode& n) {
        CSRange r = Normalized(n);
        return std::make_pair(sheet.IsWholeRows(r), sheet.IsWholeColumns(r));
    };
    const auto first = kind(list);
    bool mixed = false;
    // The first area is compared with itself too, so a single area is never mixed.
    ForEach(list, [&](const CSRangeNode& n) { mixed = mixed || kind(n) != first; });
    return mixed;
}

void ListColumnNames(const CSRangeNode& list, std::vector<std::u16string>& names)
{
    ForEach(list, [&](const CSRangeNode& n) {
        CSRange r = Normalized(n);
        // Names are added to what the vector already holds, and a column found in two areas is
        // listed twice. Columns outside 0..255 are left out.
        for (int c = std::max(r.left, 0); c <= std::min(r.right, 255); ++c)
            names.push_back(ColumnLetters(c));
    });
}

void SerializeRangeList(CArchive& ar, CSRangeNode& list)
{
    if (ar.IsStoring()) {
        ar << GetAreaCount(list);
        // Corners are written in their stored order and sheets are not written; loading gives
        // every appended area the sheet of the first node.
        ForEach(list, [&](const CSRangeNode& n) { ar << n.left << n.top << n.right << n.bottom; });
        return;
    }
    int count = 0;
    ar >> count;
    // A list cannot have fewer areas than its head node, so zero is refused as well as negative
    // counts.
    if (count < 1)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Nodes are appended only after their 16 bytes have been read, so a count larger than the
    // block ends in the end-of-file exception, never in a large allocation.
    CSRangeNode* node = &list;
    // The old areas go first, or Append would walk to their end and add the new ones after them.
    list.next.reset();
    for (int i = 0; i < count; ++i) {
        int v[4] = {};
        // All four values are read before a node is touched, so a short block never leaves an area
        // half filled. Areas completed before the exception remain in the list.
        ar >> v[0] >> v[1] >> v[2] >> v[3];
        CSRange r{v[0], v[1], v[2], v[3]};
        if (i == 0) {
            list.left = r.left, list.top = r.top, list.right = r.right, list.bottom = r.bottom;
        } else {
            node = node->Append(list.sheet, r);
        }
    }
}

std::u16string PrintRangeList(int flags, const CSRangeNode& list, const CSCellContainer* sheet)
{
    std::u16string out;
    if (flags & 4)
        out.push_back(u'=');
    const CSCellContainer* named = sheet ? sheet : list.sheet;
    // Without a sheet to name, the result is empty altogether, dropping even the leading "=".
    if ((flags & 1) && !named)
        return std::u16string();
    const int abs = (flags & 2) ? 15 : 0;
    bool first = true;
    ForEach(list, [&](const CSRangeNode& n) {
        if (!first)
            out += GetListSeparartor();
        first = false;
        if (flags & 1)
            out += named->GetSheetName() + u"!";
        CSRange r = Normalized(n);
        // Clamping comes before the narrowing casts below, which would wrap: column 300 prints as
        // column 255, where BYTE(300) would be 44.
        r.left = std::clamp(r.left, 0, 255), r.right = std::clamp(r.right, 0, 255);
        r.top = std::clamp(r.top, 0, 65535), r.bottom = std::clamp(r.bottom, 0, 65535);
        // A first area that is exactly one merged region is shown by its anchor cell.
        const auto* table = dynamic_cast<const CSDataTable*>(sheet);
        // Only the sheet passed in is checked for merged regions; with a null one the cast gives
        // null and the area prints in full.
        const bool anchor = &n == &list && table && table->IsMergedRegion(r);
        if (anchor || (r.left == r.right && r.top == r.bottom))
            out += CCRCRef(BYTE(r.left), WORD(r.top)).PrintText(nullptr, abs);
        else
            out += CCRegionRef(BYTE(r.left), WORD(r.top), BYTE(r.right), WORD(r.bottom)).PrintText(nullptr, abs);
    });
    return out;
}
