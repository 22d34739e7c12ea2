// CWTableCellContentOption: the text margins of a table cell in 0.1 mm.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

class CWTableCellContentOption {
public:
    CWTableCellContentOption() = default;
    CWTableCellContentOption(INT t, INT l, INT r, INT b) : top(t), left(l), right(r), bottom(b) {}
    CWTableCellContentOption(const CWTableCellContentOption&) = default;
    CWTableCellContentOption& operator=(const CWTableCellContentOption&) = default;
    virtual ~CWTableCellContentOption();

    // The cell page's four margin edits (left, top, right, bottom on the page).
    static CWTableCellContentOption FromCellPage(const class CWTableCellsOption& page);
    // Left, top, right, bottom as 32-bit values; short data throws CArchiveException.
    void Load(CArchive& ar);
    void Save(CArchive& ar) const;
    bool operator==(const CWTableCellContentOption& o) const
    {
        return top == o.top && left == o.left && right == o.right && bottom == o.bottom;
    }

    INT top = 0;
    INT left = 0;
    INT right = 0;
    INT bottom = 0;
};
