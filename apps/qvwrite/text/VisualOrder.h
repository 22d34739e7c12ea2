// The order in which a stretch of a line shows its characters: the bidirectional order that
// text output gives (GDI's character placement), over the advances the layout measured.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>
#include <utility>
#include <vector>

class CVisualOrder {
public:
    // Orders text whose advances (one per unit, in the caller's units) are given; rightToLeft
    // reads the stretch as a right-to-left paragraph does. Text that needs no ordering in a
    // left-to-right paragraph stays in logical order without asking GDI.
    CVisualOrder(HDC dc, std::u16string_view text, const INT* advances, bool rightToLeft);

    // Every unit stands where the logical order puts it, read left to right.
    bool IsLogical() const { return m_logical; }
    // Offset of a unit's left edge from the stretch's left, in the advances' units.
    long long LeftOf(int unit) const { return m_left.empty() ? 0 : m_left[size_t(unit)]; }
    bool ReadsRightToLeft(int unit) const { return !m_rtl.empty() && m_rtl[size_t(unit)]; }
    // [a, b) of units cut into pieces that stand side by side and read one way, in logical order.
    std::vector<std::pair<int, int>> Pieces(int a, int b) const;

private:
    bool m_logical = true;
    std::vector<int> m_place;       // visual place of each unit
    std::vector<long long> m_left;  // left edge of each unit
    std::vector<bool> m_rtl;
};
