// The tab stops of a paragraph format: sixteen entries in position order, free slots (position
// 32000) last, with the edges the table was last limited to.
#pragma once

#include "platform/win/WinDef.h"

#include <array>

struct TabStop {
    BYTE kind = 0; // 0 left, 2 right; 1 and 3 centre and decimal
    SHORT pos = 32000;
    BYTE defined = 0;
    // What fills the gap before the stop: 0 nothing, 1 dots, 2 hyphens, 3 a line, 4 a heavy
    // line, 5 middle dots.
    BYTE leader = 0;

    bool operator==(const TabStop&) const = default;
};

class TabStops {
public:
    static constexpr int Count = 16;
    static constexpr SHORT Free = 32000;
    static constexpr SHORT MaxPos = 24000;
    static constexpr int DefaultInterval = 127;
    static constexpr BYTE MaxLeader = 5;

    TabStops() { Reset(); }

    void Reset();
    void Clear();
    void Sort();
    // Index of an equal stop, else the stop replaces slot 15 and its new index is returned (-1
    // when it did not survive).
    int FindOrAdd(const TabStop& stop);
    void AddDefaults(int interval);
    // mode 1 moves the stop alone keeping the others, 2 carries the following stops, 3 moves it
    // over the stops it passes (which are deleted).
    void SetAt(int index, const TabStop& stop, int mode);
    void FillFrom(int index, int interval, int left, int right);
    int MostCommonInterval() const;
    void Limit(int left, int value, int right);
    // The stops as Limit would leave them, this table untouched: what a line is laid out with.
    TabStops Limited(int left, int value, int right) const;
    int UsedCount() const;

    TabStop& operator[](int i) { return m_stops[size_t(i)]; }
    const TabStop& operator[](int i) const { return m_stops[size_t(i)]; }
    bool operator==(const TabStops&) const = default;

    std::array<TabStop, Count> m_stops{};
    std::array<INT, 3> m_markers{-1, -1, -1};

private:
    struct Unset {};
    explicit TabStops(Unset) {}
    void ResetInPlace();
    void DeleteAt(int i);
    void DropOutOfRange();
};
