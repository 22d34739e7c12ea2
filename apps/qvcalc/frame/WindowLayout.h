// CSWindowLayout: a workbook window's stored layout: its placement, the split's column widths
// and row heights (current and minimum) and, for each pane (columns outer, rows inner), whether
// it is there and the kind of sheet view it shows. Read with checks, so that a damaged layout
// is refused as a whole and the window keeps one pane.
#pragma once

#include "platform/user/UserTypes.h"

#include <string>
#include <utility>
#include <vector>

class CArchive;

struct CSWindowLayout {
    static constexpr int kMaxSplits = 2;
    static constexpr int kMaxPaneSize = 32767;

    bool hasPlacement = true;
    WINDOWPLACEMENT placement{};
    std::vector<std::pair<int, int>> columns; // (current, minimum) width
    std::vector<std::pair<int, int>> rows;    // (current, minimum) height
    // Per column, per row: 0 no pane, else the pane's view kind (1 grid, 2 objects).
    std::vector<int> paneKinds;

    int PaneKind(int row, int col) const { return paneKinds[size_t(col) * rows.size() + size_t(row)]; }

    void Write(CArchive& ar) const;
    // False (with the reason) for counts outside 1-2, sizes outside 0-32767, a placement that
    // does not say 44 bytes or a pane record of an unknown kind; a short archive raises the
    // archive's end-of-file exception.
    bool Read(CArchive& ar, std::u16string* reason = nullptr);
};
