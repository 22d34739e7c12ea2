// CCFindData: a find or replace request: texts, options, the range searched, the current and
// start cells, direction and order, and what was found.
#pragma once

#include "support/qvcells/Types.h"

#include <string>

class CCFindData {
public:
    // Options.
    enum : DWORD {
        FD_MATCHCASE = 0x1,
        FD_WHOLECELL = 0x2,
        FD_FORMULAS = 0x4, // search formula texts instead of shown values
        FD_BYCOLUMNS = 0x8,
        FD_BACKWARD = 0x10,
    };
    std::u16string m_find;
    std::u16string m_replace;
    DWORD m_options = 0;
    // The searched range (inclusive).
    int m_left = 0, m_top = 0, m_right = CC_MAXCOL, m_bottom = CC_MAXROW;
    // Current and start cell (column, row).
    int m_curCol = 0, m_curRow = 0, m_startCol = 0, m_startRow = 0;
    int m_hits = 0;
    // 0 find, 1 replace, 2 replace all.
    int m_mode = 0;

    // Copies both texts and the options, the range and the current cell, not the hit count.
    void Set(const CCFindData& o);
    bool MatchCase() const { return m_options & FD_MATCHCASE; }
    bool WholeCell() const { return m_options & FD_WHOLECELL; }
    bool InFormulas() const { return m_options & FD_FORMULAS; }
    bool ByColumns() const { return m_options & FD_BYCOLUMNS; }
    bool Backward() const { return m_options & FD_BACKWARD; }
};
