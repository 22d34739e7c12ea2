// CSRangeMap: the areas feeding a chart laid end to end along one axis, so that the chart
// addresses their cells by two virtual indexes (series and point) however many areas there are.
// Side by side, the virtual index runs along the areas' columns; stacked, along their rows.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCRef;
class CSCell;
class CSCellListener;
class CSListenerRegistry;
class CSWorkbook;
struct CSRangeNode;

class CSRangeMap {
public:
    struct Segment {
        CSCellContainer* sheet = nullptr; // not owned
        CSRange area;                     // normalised
        int first = 0;
        int last = 0;
    };

    void InitRangeMap(CSWorkbook* owner);
    // Drops every segment; the cursor goes back to 0.
    void ClearRangeMap();

    // From a selection list, in its order; a list of no sheet gives segments without one.
    void BuildStacked(const CSRangeNode& list, CSWorkbook* owner);
    void BuildSideBySide(const CSRangeNode& list, CSWorkbook* owner);
    // From sheet-link references ("?Sheet" and a range text); other references, texts that do
    // not parse and sheets the workbook lacks are skipped.
    void BuildStackedFromRefs(const std::vector<const CCRef*>& refs, CSWorkbook* owner);
    void BuildSideBySideFromRefs(const std::vector<const CCRef*>& refs, CSWorkbook* owner);
    // A list of "Sheet!A1:C4" areas joined by the list separator; false (map cleared) when any
    // part does not parse or names no sheet of the workbook.
    bool BuildFromText(std::u16string_view text, CSWorkbook* owner, bool stacked);

    void SetTransposed(bool on) { m_transposed = on; }
    bool IsTransposed() const { return m_transposed; }
    bool IsByRows() const { return m_byRows; }
    int GetExtent() const { return m_extent; }
    const std::vector<Segment>& GetSegments() const { return m_segments; }
    // The last virtual index or the extent, swapped when transposed.
    int GetSeriesCount() const;
    int GetPointCount() const;

    // The cell position of a virtual index and the offset across the axis; false for an index
    // outside the map and, when strict, for an offset past the segment's area.
    bool MapIndex(int index, int offset, CSCellContainer*& sheet, int& col, int& row, bool strict = true);
    // The cell at (series, point), created when absent; null when the point maps to no cell.
    CSCell* GetCellAt(POINT point, CSCellContainer*& sheet);

    // Every cell of every area is made and watched by the listener; Unregister removes it from
    // every existing cell.
    void RegisterListener(CSListenerRegistry& registry, CSCellListener* listener);
    void UnregisterListener(CSListenerRegistry& registry, CSCellListener* listener);

    // One sheet-link reference ("?Sheet", the piece's text) per piece of the map inside the
    // series and point ranges (inclusive), in segment order; the caller owns them.
    std::vector<std::unique_ptr<CCRef>> GetRefs(int firstSeries, int lastSeries, int firstPoint, int lastPoint) const;
    std::vector<std::unique_ptr<CCRef>> GetRefs() const;
    // Every area as "Sheet!A1..C4" (a one-cell area as a cell), joined by the list separator.
    std::u16string GetSourceText() const;

private:
    void Build(const std::vector<std::pair<CSCellContainer*, CSRange>>& areas, bool stacked);
    void BuildFromRefs(const std::vector<const CCRef*>& refs, CSWorkbook* owner, bool stacked);

    CSWorkbook* m_owner = nullptr;
    bool m_byRows = false;
    bool m_transposed = false;
    int m_extent = 0;
    std::vector<Segment> m_segments;
    int m_cursor = -1;
};
