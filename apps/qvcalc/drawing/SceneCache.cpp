#include "apps/qvcalc/drawing/SceneCache.h"

#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/model/sheet/Doc.h"

#include <algorithm>

using namespace qvo;
using calcdraw::CellBox;

STUB_sheet::SceneCache::~SceneCache() = default;

bool STUB_sheet::SceneCache::is_empty(const ctx::c_ctx& ctx)
{
    refresh(ctx);
    return m_entries.empty();
}

CellBox STUB_sheet::SceneCache::covered_cells(const ctx::c_ctx& ctx)
{
    refresh(ctx);
    return m_bounds ? m_bounds->cells : CellBox{};
}

bool STUB_sheet::SceneCache::is_range_free(const CellBox& cells, const calcdraw::ObjectOptions& options,
                                           const ctx::c_ctx& ctx)
{
    refresh(ctx);
    const DWORD objectSwitch = m_sheet ? m_sheet->ObjectSwitch() : 1;
    for (const Entry& e : m_entries) {
        if (!calcdraw::ObjectKindPasses(e.kind, options, false, objectSwitch))
            continue;
        const CellBox& c = e.range.cells;
        const INT64 left = std::max<INT64>(c.left, cells.left), right = std::min<INT64>(INT64(c.right) + 1, cells.right);
        const INT64 top = std::max<INT64>(c.top, cells.top), bottom = std::min<INT64>(INT64(c.bottom) + 1, cells.bottom);
        if (left < right && top < bottom)
            return false;
    }
    return true;
}

void STUB_sheet::SceneCache::rebuild(const ctx::c_ctx& ctx)
{
    m_entries.clear();
    m_bounds.reset();
    if (m_sheet) {
        ++m_walks;
        m_sheet->walk_children(ctx, *this);
    }
    if (!m_bounds)
        m_bounds = std::make_shared<const Range>();
    m_dirty = false;
}

LONG STUB_sheet::SceneCache::visit(ctx::c_ctx ctx, TPtr<I_base_object> object)
{
    const int kind = calcdraw::GetObjectKind(object, ctx);
    if (!m_sheet || !m_sheet->Doc() || !calcdraw::ObjectKindPasses(kind, m_options, false, m_sheet->ObjectSwitch()))
        return 1;
    // A hidden object is neither drawn nor printed: it covers no cells and widens no extent.
    if (TPtr<I_properties> p = query<I_properties>(object); p && p->has_property(ctx, prop_hidden))
        return 1;
    TPtr<I_anchor> anchor = query<I_anchor>(object);
    if (!anchor || calcdraw::IsCollapsedChart(kind, anchor->get_rect(ctx)))
        return 1;
    Entry e;
    e.anchor = anchor;
    e.kind = kind;
    e.range.rect = anchor->get_bounds(ctx);
    e.range.cells = calcdraw::CellsOfRect(e.range.rect, *m_sheet->Doc());
    if (!m_bounds) {
        m_bounds = std::make_shared<const Range>(e.range);
    } else {
        Range u = *m_bounds;
        u.cells.left = std::min(u.cells.left, e.range.cells.left);
        u.cells.top = std::min(u.cells.top, e.range.cells.top);
        u.cells.right = std::max(u.cells.right, e.range.cells.right);
        u.cells.bottom = std::max(u.cells.bottom, e.range.cells.bottom);
        u.rect = {std::min(u.rect.x0, e.range.rect.x0), std::min(u.rect.y0, e.range.rect.y0),
                  std::max(u.rect.x1, e.range.rect.x1), std::max(u.rect.y1, e.range.rect.y1)};
        m_bounds = std::make_shared<const Range>(u);
    }
    m_entries.push_back(std::move(e));
    return 1;
}

namespace calcdraw {

void WidenByDrawings(CSDoc& sheet, int& col, int& row)
{
    STUB_sheet* stub = FindSheetStub(sheet);
    if (!stub || stub->count() == 0 || stub->Scene().is_empty(stub->Context()))
        return;
    const CellBox covered = stub->Scene().covered_cells(stub->Context());
    col = std::max(col, int(covered.right));
    row = std::max(row, int(covered.bottom));
}

bool HasDrawings(CSDoc& sheet)
{
    STUB_sheet* stub = FindSheetStub(sheet);
    if (!stub || stub->count() == 0 || (sheet.IsChartSheet() && stub->ChartSheetChart(stub->Context())))
        return false;
    return !stub->Scene().is_empty(stub->Context());
}

bool IsRangeFreeOfDrawings(CSDoc& sheet, const CellBox& cells)
{
    STUB_sheet* stub = FindSheetStub(sheet);
    if (!stub || stub->count() == 0 || (sheet.IsChartSheet() && stub->ChartSheetChart(stub->Context())))
        return true;
    const CellBox exclusive{cells.left, cells.top, cells.right + 1, cells.bottom + 1};
    return stub->Scene().is_range_free(exclusive, ObjectOptions{0x78, 0x2A8}, stub->Context());
}

} // namespace calcdraw
