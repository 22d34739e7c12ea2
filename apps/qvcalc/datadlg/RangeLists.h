// Range lists from cell-engine references (the selection list's node layout) and their text.
#pragma once

#include "apps/qvcalc/model/ranges/RangeList.h"

#include <memory>
#include <string>
#include <vector>

class CCFormula;
class CCRef;
class CSDoc;
struct CCRefList;

struct CSRangeList {
    // Cells, regions, named regions and references to other sheets; null for other kinds.
    static std::unique_ptr<CSRangeNode> FromRef(CSDoc& sheet, const CCRef* ref);
    // Null references skipped; the lists appended in order.
    static std::unique_ptr<CSRangeNode> FromRefs(CSDoc& sheet, const std::vector<const CCRef*>& refs);
    static std::unique_ptr<CSRangeNode> FromRefList(const CCRefList* list, CSDoc& sheet);
    static std::unique_ptr<CSRangeNode> FromName(std::u16string_view name, CSDoc& sheet);
    // Normalised areas joined by the list separator and a blank; empty for no list.
    static std::u16string Print(CSDoc& sheet, const CSRangeNode* list);
    // The reference a reference formula stands for (the caller's), or null.
    static CCRef* RefOfFormula(const CCFormula* formula, CSDoc& sheet);
};
