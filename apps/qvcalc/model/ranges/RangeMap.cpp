/*
 * Lays a chart's areas end to end and translates between virtual indexes and sheet cells. The
 * build functions gather pairs of sheet and area from a list, references or text, and Build
 * numbers them into consecutive segments. MapIndex then finds the segment of an index, while
 * GetRefs and GetSourceText turn segments back into references and text. Transposing swaps the
 * roles of series and point at these entry points and leaves the segments alone. Segments hold
 * plain pointers to sheets, which must outlive them.
 */
#include "apps/qvcalc/model/ranges/RangeMap.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CellListener.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Ref.h"

#include <algorithm>

namespace {

CSRange Normalized(const CSRange& r)
{
    return CSRange{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                   std::max(r.top, r.bottom)};
}

CSCellContainer* SheetNamed(CSWorkbook* owner, std::u16string_view name)
{
    if (!owner)
        return nullptr;
    const int index = owner->FindSheetByName(name);
    return index >= 0 ? owner->GetSheet(index) : nullptr;
}

// A range text ("A1..C4", "B2") read without the locale, so stored texts read everywhere.
bool ParseArea(std::u16string_view text, CSRange& out)
{
    cells::CTX plain(nullptr, &cells::invariant_LCTX);
    const std::u16string item(text);
    LPCWSTR p = item.c_str();
    CCRef* ref = nullptr;
    int abs = 0;
    // The whole text has to be consumed, so a valid range followed by other characters is refused.
    const bool ok = _EatSpreadRef(plain, p, &ref, &abs) && ref && *p == 0;
    // Ownership is taken before the checks, so the reference is freed on every return, including
    // the failing ones. The output is written only on success.
    std::unique_ptr<CCRef> owned(ref);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ok || !owned->GetRect(c1, r1, c2, r2))
        return false;
    out = Normalized(CSRange{c1, r1, c2, r2});
    return true;
}

// Positions past the engine's columns and rows print as its last ones rather than wrapping.
std::u16string AreaText(CSRange r, int flags)
{
    r.left = std::clamp(r.left, 0, 255), r.right = std::clamp(r.right, 0, 255);
    r.top = std::clamp(r.top, 0, 65535), r.bottom = std::clamp(r.bottom, 0, 65535);
    if (r.left == r.right && r.top == r.bottom)
        return CCRCRef(BYTE(r.left), WORD(r.top)).PrintText(nullptr, flags);
    return CCRegionRef(BYTE(r.left), WORD(r.top), BYTE(r.right), WORD(r.bottom)).PrintText(nullptr, flags);
}

// The positions of a segment's area that lie on its sheet (an area read from a damaged block
// may reach past it).
template <typename Fn>
void ForEachPosition(const CSRangeMap::Segment& s, Fn fn)
{
    // A segment without a sheet has no positions to visit.
    if (!s.sheet)
        return;
    const int right = std::min(s.area.right, s.sheet->GetLastColumn());
    const int bottom = std::min(s.area.bottom, s.sheet->GetLastRow());
    for (int row = std::max(s.area.top, 0); row <= bottom; ++row)
        for (int col = std::max(s.area.left, 0); col <= right; ++col)
            fn(col, row);
}

std::u16string SheetName(const CSCellContainer* sheet)
{
    return sheet ? sheet->GetSheetName() : std::u16string();
}

} // namespace

void CSRangeMap::InitRangeMap(CSWorkbook* owner)
{
    m_owner = owner;
    m_byRows = false;
    // Only this function and SetTransposed change the flag; clearing or rebuilding the map keeps
    // it.
    m_transposed = false;
    m_extent = 0;
    m_segments.clear();
    m_cursor = -1;
}

void CSRangeMap::ClearRangeMap()
{
    m_segments.clear();
    m_extent = 0;
    m_cursor = 0;
}

void CSRangeMap::Build(const std::vector<std::pair<CSCellContainer*, CSRange>>& areas, bool stacked)
{
    ClearRangeMap();
    m_byRows = stacked;
    int next = 0;
    for (const auto& [sheet, range] : areas) {
        Segment s;
        s.sheet = sheet;
        s.area = Normalized(range);
        // Segments follow each other without gaps, which MapIndex relies on. Side by side, A1:C4
        // and E1:F2 take indexes 0..2 and 3..4.
        s.first = next;
        s.last = next + (stacked ? s.area.bottom - s.area.top : s.area.right - s.area.left);
        // The extent is the largest offset across the axis, not a count: for A1:C4 and E1:F2 side
        // by side it is max(3, 1) = 3.
        m_extent = std::max(m_extent, stacked ? s.area.right - s.area.left : s.area.bottom - s.area.top);
        next = s.last + 1;
        m_segments.push_back(s);
    }
}

void CSRangeMap::BuildStacked(const CSRangeNode& list, CSWorkbook* owner)
{
    m_owner = owner;
    std::vector<std::pair<CSCellContainer*, CSRange>> areas;
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        areas.emplace_back(n->sheet, n->Range());
    Build(areas, true);
}

void CSRangeMap::BuildSideBySide(const CSRangeNode& list, CSWorkbook* owner)
{
    m_owner = owner;
    std::vector<std::pair<CSCellContainer*, CSRange>> areas;
    for (const CSRangeNode* n = &list; n; n = n->next.get())
        areas.emplace_back(n->sheet, n->Range());
    Build(areas, false);
}

void CSRangeMap::BuildFromRefs(const std::vector<const CCRef*>& refs, CSWorkbook* owner, bool stacked)
{
    m_owner = owner;
    std::vector<std::pair<CSCellContainer*, CSRange>> areas;
    for (const CCRef* ref : refs) {
        // The type is checked before the cast below, which does no checking of its own.
        if (!ref || ref->GetType() != RK_REMOTE)
            continue;
        const auto* remote = static_cast<const CCRemoteRef*>(ref);
        if (!remote->IsSheetLink())
            continue;
        // A sheet the workbook lacks is skipped rather than made: building a chart's map must
        // not add sheets to the user's workbook.
        CSCellContainer* sheet = SheetNamed(owner, remote->GetSheetName());
        CSRange area;
        if (sheet && ParseArea(remote->GetItem().view(), area))
            areas.emplace_back(sheet, area);
    }
    Build(areas, stacked);
}

void CSRangeMap::BuildStackedFromRefs(const std::vector<const CCRef*>& refs, CSWorkbook* owner)
{
    BuildFromRefs(refs, owner, true);
}

void CSRangeMap::BuildSideBySideFromRefs(const std::vector<const CCRef*>& refs, CSWorkbook* owner)
{
    BuildFromRefs(refs, owner, false);
}

bool CSRangeMap::BuildFromText(std::u16string_view text, CSWorkbook* owner, bool stacked)
{
    m_owner = owner;
    const char16_t separator = GetListSeparartor();
    std::vector<std::pair<CSCellContainer*, CSRange>> areas;
    bool ok = !text.empty();
    // The bound includes the text's length, so a trailing separator yields an empty last part that
    // is judged like the others instead of being ignored.
    for (size_t start = 0; ok && start <= text.size();) {
        // A comma separates areas as well as the locale's list separator.
        size_t end = text.find_first_of(std::u16string{separator, u','}, start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view part = text.substr(start, end - start);
        // The last "!" splits the part, so one inside a sheet name stays with the name.
        const size_t bang = part.rfind(u'!');
        std::u16string_view name = bang == std::u16string_view::npos ? std::u16string_view() : part.substr(0, bang);
        // Two characters are required so that a lone quote is not taken for both the opening and
        // the closing one.
        if (name.size() >= 2 && name.front() == u'\'' && name.back() == u'\'')
            name = name.substr(1, name.size() - 2);
        CSCellContainer* sheet = SheetNamed(owner, name);
        CSRange area;
        // With no "!" in the part, npos + 1 wraps to 0 and the whole part is read as the range,
        // with an empty sheet name.
        ok = sheet && ParseArea(part.substr(bang + 1), area);
        if (ok)
            areas.emplace_back(sheet, area);
        start = end + 1;
    }
    // One bad part empties the map, so neither the earlier segments nor a partial set remain.
    Build(ok ? areas : decltype(areas){}, stacked);
    return ok;
}

int CSRangeMap::GetSeriesCount() const
{
    // The answer is the highest index, not a count: three columns side by side give 2, so loops
    // must include it. An empty map gives 0, the same as a single column; GetSegments tells them
    // apart.
    const int last = m_segments.empty() ? 0 : m_segments.back().last;
    return m_transposed ? m_extent : last;
}

int CSRangeMap::GetPointCount() const
{
    const int last = m_segments.empty() ? 0 : m_segments.back().last;
    return m_transposed ? last : m_extent;
}

bool CSRangeMap::MapIndex(int index, int offset, CSCellContainer*& sheet, int& col, int& row, bool strict)
{
    // On every failure the sheet is null, but column and row may be unset or already written, so
    // they are meaningful only when the result is true.
    sheet = nullptr;
    if (m_segments.empty() || index < 0 || index > m_segments.back().last || offset < 0)
        return false;
    // The cursor may be -1 after InitRangeMap, or belong to a longer, earlier map, so it is
    // clamped before use.
    int at = std::clamp(m_cursor, 0, int(m_segments.size()) - 1);
    // From the segment used last, forward or back: charts read their points in order.
    while (index > m_segments[size_t(at)].last)
        ++at;
    // The index was checked against 0 and the last segment's end, and segments have no gaps, so
    // neither loop can leave the vector.
    while (index < m_segments[size_t(at)].first)
        --at;
    m_cursor = at;
    const Segment& s = m_segments[size_t(at)];
    if (m_byRows) {
        row = s.area.top + index - s.first;
        col = s.area.left + offset;
        if (strict && col > s.area.right)
            return false;
    } else {
        // For A1:C4 and E1:F2 side by side, index 3 lies in the second segment, whose first is 3:
        // column 4 + 3 - 3 = 4, which is E.
        col = s.area.left + index - s.first;
        row = s.area.top + offset;
        // Areas can be shorter than the extent: offset 3 fits A1:C4 but lies past row 1, the last
        // of E1:F2.
        if (strict && row > s.area.bottom)
            return false;
    }
    sheet = s.sheet;
    return sheet != nullptr;
}

CSCell* CSRangeMap::GetCellAt(POINT point, CSCellContainer*& sheet)
{
    const int index = m_transposed ? point.y : point.x;
    const int offset = m_transposed ? point.x : point.y;
    int col = 0, row = 0;
    // Bounds are checked before the casts below narrow the position, or a large one would wrap
    // onto another cell.
    if (!MapIndex(index, offset, sheet, col, row) || !sheet->IsInBounds(col, row))
        return nullptr;
    return sheet->GetOrCreateCell(WORD(row), BYTE(col));
}

void CSRangeMap::RegisterListener(CSListenerRegistry& registry, CSCellListener* listener)
{
    for (const Segment& s : m_segments)
        ForEachPosition(s, [&](int col, int row) {
            // Empty positions get a cell too, because the listener is attached to a cell object.
            registry.AddListener(s.sheet, s.sheet->GetOrCreateCell(WORD(row), BYTE(col)), listener);
        });
}

void CSRangeMap::UnregisterListener(CSListenerRegistry& registry, CSCellListener* listener)
{
    for (const Segment& s : m_segments)
        ForEachPosition(s, [&](int col, int row) {
            // Looks cells up without creating them. It walks the segments held now, so it has to
            // run before the map is rebuilt or cleared, or the former cells keep the listener.
            if (const CSCell* cell = s.sheet->FindCell(WORD(row), BYTE(col)))
                registry.RemoveListener(s.sheet, listener, cell);
        });
}

std::vector<std::unique_ptr<CCRef>> CSRangeMap::GetRefs(int firstSeries, int lastSeries, int firstPoint,
                                                          int lastPoint) const
{
    // Series and point are turned into index along the axis and offset across it, so the rest need
    // not know about transposing.
    const int i1 = m_transposed ? firstPoint : firstSeries, i2 = m_transposed ? lastPoint : lastSeries;
    const int o1 = m_transposed ? firstSeries : firstPoint, o2 = m_transposed ? lastSeries : lastPoint;
    std::vector<std::unique_ptr<CCRef>> refs;
    for (const Segment& s : m_segments) {
        // For A1:C4 and E1:F2 side by side, series 1..3 and points 0..1 give columns 1..2 of the
        // first segment and column 4 of the second, each with rows 0..1.
        const int a = std::max(i1, s.first), b = std::min(i2, s.last);
        if (a > b || !s.sheet)
            continue;
        CSRange piece = s.area;
        if (m_byRows) {
            piece.top = s.area.top + a - s.first;
            piece.bottom = s.area.top + b - s.first;
            piece.left = s.area.left + std::max(o1, 0);
            piece.right = std::min(s.area.right, s.area.left + o2);
        } else {
            piece.left = s.area.left + a - s.first;
            piece.right = s.area.left + b - s.first;
            piece.top = s.area.top + std::max(o1, 0);
            piece.bottom = std::min(s.area.bottom, s.area.top + o2);
        }
        // Nothing is left when the offsets start past a small area: points 2..3 on E1:F2 give top
        // 2 and bottom 1.
        if (piece.left > piece.right || piece.top > piece.bottom)
            continue;
        refs.push_back(std::make_unique<CCRemoteRef>(u"?" + SheetName(s.sheet), AreaText(piece, 0)));
    }
    return refs;
}

std::vector<std::unique_ptr<CCRef>> CSRangeMap::GetRefs() const
{
    // Here an empty map gives -1, not the 0 of GetSeriesCount, so the index range is empty.
    const int last = m_segments.empty() ? -1 : m_segments.back().last;
    // The arguments are in terms of series and point, so they are swapped here and swapped back by
    // the longer form.
    return m_transposed ? GetRefs(0, m_extent, 0, last) : GetRefs(0, last, 0, m_extent);
}

std::u16string CSRangeMap::GetSourceText() const
{
    std::u16string text;
    for (const Segment& s : m_segments) {
        // Each segment adds at least its "!", so only the first one finds the text empty.
        if (!text.empty())
            text += GetListSeparartor();
        text += SheetName(s.sheet) + u"!" + AreaText(s.area, 15);
    }
    return text;
}
