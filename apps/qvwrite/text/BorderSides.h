// The sides of a paragraph border group for one paragraph (or one line of it): where each side
// goes, how far the top and bottom run over the side lines, and where page margins cut them.
#pragma once

#include "apps/qvwrite/text/BodyRecords.h"

#include "platform/win/WinDef.h"

#include <vector>

namespace wlayout {

// The paragraph's rectangle (y growing downward) and its place in its group. A margin is the
// page margin beside the paragraph on that side, -1 where the paragraph stands in an inner
// column; margins cut the sides only in bodies of the page (capped: main text, headers,
// footers), never in frames or cells.
struct BorderBox {
    RECT para{};
    bool first = true, last = true;
    int leftMargin = -1, rightMargin = -1;
    bool capped = false;
};

// One drawn piece: a filled rectangle (the thick line types 1 to 5), else a one-pixel line of
// the pen style from (rect.left, rect.top) to (rect.right, rect.bottom).
struct BorderStroke {
    bool fill = false;
    RECT rect{};
    int penStyle = 0;
    COLORREF colour = 0;
};

// The strokes of the group's sides for the box, in the order top, bottom, left, right; none for
// a side outside the mask, of line type 9 or of a type outside the table.
std::vector<BorderStroke> BorderSideStrokes(const BorderGroup& group, const BorderBox& box);

} // namespace wlayout
