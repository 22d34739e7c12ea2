// The dependency graph of one cell manager: which formula cells read which cells, regions
// (range nodes, found through a two-level block index), names, remote items and document
// items; and, per formula cell, what it registered, so that unregistering is exact.
#pragma once

#include "platform/win/WinDef.h"
#include "support/qvcells/internal/FlatTable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace cells {

// A cell of a manager: the manager's identity and the cell's key (a position col<<16|row, or
// a name's id with the high bit set). Never a pointer.
using DepKey = uint64_t;
inline DepKey MakeKey(DWORD mgr, uint32_t key)
{
    return (uint64_t(mgr) << 32) | key;
}
inline DWORD KeyManager(DepKey k)
{
    return DWORD(k >> 32);
}
inline uint32_t KeyCell(DepKey k)
{
    return uint32_t(k);
}
inline uint32_t PosKey(int col, int row)
{
    return (uint32_t(col) << 16) | uint32_t(row);
}
constexpr uint32_t kNameBit = 0x80000000u;
inline bool IsPosKey(uint32_t k)
{
    return !(k & kNameBit);
}
// A name's id (names compare without case; ids are for the process).
uint32_t NameId(std::u16string_view name);
std::u16string NameOfId(uint32_t id);

class DepGraph {
public:
    DepGraph();
    ~DepGraph();

    // What one formula cell registers.
    struct Entry {
        DWORD mgr;      // the manager holding the precedent
        unsigned char kind; // 1 cell or name key, 2 range, 3 remote item, 4 document item
        uint32_t key;   // cell key, range id, remote id, document type
    };
    using EntryList = SmallList<Entry, 2>;
    // The dependents of a cell or a range.
    using DepList = SmallList<DepKey, 1>;

    // Precedent registrations (on this graph, for a dependent of any manager). `ownFormula`:
    // the dependent is a formula of this graph's manager registering its references
    // (Recalculator::Register), which a run over all of the manager's formulas holds already.
    void AddCellDep(uint32_t cellKey, DepKey dependent, bool ownFormula = false);
    void RemoveCellDep(uint32_t cellKey, DepKey dependent);
    // A region's node (made or shared) gets the dependent; answers the node's id.
    uint32_t AddRangeDep(int c1, int r1, int c2, int r2, DepKey dependent, bool ownFormula = false);
    // True while every cell and range dependent ever added since the last Clear was an own
    // formula: then what follows a cell's change is among the manager's formulas.
    bool OnlyOwnFormulasDepend() const { return !m_otherDependents; }
    void RemoveRangeDep(uint32_t rangeId, DepKey dependent);
    uint32_t AddRemoteDep(std::u16string_view item, DepKey dependent);
    void RemoveRemoteDep(uint32_t remoteId, DepKey dependent);
    void AddDocDep(int type, DepKey dependent);
    void RemoveDocDep(int type, DepKey dependent);

    // The registrations a formula cell of this manager made (anywhere).
    EntryList& Registrations(uint32_t ownKey) { return m_regs[ownKey]; }
    // The same without making an empty list; null when the cell registered nothing.
    const EntryList* FindRegistrations(uint32_t ownKey) const { return m_regs.find(ownKey); }
    void DropRegistrations(uint32_t ownKey) { m_regs.erase(ownKey); }
    bool HasRegistrations(uint32_t ownKey) const { return m_regs.find(ownKey) != nullptr; }
    // Every formula cell's registrations, in one order: the keys and their lists.
    const std::vector<uint32_t>& RegisteredKeys() const { return m_regs.keys(); }
    const std::vector<EntryList>& RegisteredLists() const { return m_regs.values(); }

    // Formula cells of this manager (those with registrations), and the volatile ones.
    const std::vector<uint32_t>& Formulas() const { return m_regs.keys(); }
    FlatSet<uint32_t>& Volatiles() { return m_volatiles; }

    // Lookups of the recalculation.
    const DepList* CellDependents(uint32_t cellKey) const;
    // Every cell key with dependents, and their lists, in one order.
    const std::vector<uint32_t>& CellKeys() const { return m_cells.keys(); }
    const std::vector<DepList>& CellLists() const { return m_cells.values(); }
    // Ranges holding the position (with dependents).
    void RangesAt(int col, int row, std::vector<uint32_t>& out) const;
    // Calls `fn` with each range holding the position that no earlier call with the same
    // `stamp` handed out: one recalculation meets each range once, however many of its cells
    // changed.
    template <typename F>
    void ForEachNewRangeAt(int col, int row, uint32_t stamp, F&& fn);
    const DepList* RangeDependents(uint32_t rangeId) const;
    // Range ids run below this; RangeRect tells which are live.
    uint32_t RangeIdLimit() const { return uint32_t(m_ranges.size()); }
    // The cells of a range; false when the id is not a live range.
    bool RangeRect(uint32_t rangeId, int& c1, int& r1, int& c2, int& r2) const;
    const std::vector<DepKey>* RemoteDependents(uint32_t remoteId) const;
    uint32_t RemoteId(std::u16string_view item) const;
    const std::unordered_set<DepKey>* DocDependents(int type) const;

    // Replaces a cell's direct dependents (LoadDependents and SaveDependents of items).
    std::vector<DepKey> GetCellDependents(uint32_t cellKey) const;
    void SetCellDependents(uint32_t cellKey, const std::vector<DepKey>& deps);

    // Everything goes (a reverted sheet).
    void Clear();
    size_t RangeCount() const;

    // Entries of the range index, for tests: each range is listed in a few segments per
    // column (twice the bits of a row at most), not once per cell.
    size_t RangeIndexEntriesForTesting() const;

private:
    struct Range {
        int c1, r1, c2, r2;
        DepList deps;
        bool live = false;
        uint32_t stamp = 0;
    };
    // The ranges of one segment of one column's rows (a node of a segment tree over the rows).
    struct Segment {
        SmallList<uint32_t, 2> ids;
        uint32_t stamp = 0;
    };
    static constexpr uint32_t kRows = 65536;
    static uint64_t RectKey(int c1, int r1, int c2, int r2);
    static uint32_t SegmentKey(int col, uint32_t node) { return (uint32_t(col) << 17) | node; }
    void IndexRange(uint32_t id) const;
    // Indexes the ranges made since the index was last read, in the order they were made.
    void IndexPending() const
    {
        if (!m_unindexed.empty())
            IndexUnindexed();
    }
    void IndexUnindexed() const;
    void Compact();

    FlatMap<uint32_t, DepList> m_cells;
    std::vector<Range> m_ranges;
    std::vector<uint32_t> m_freeRanges;
    size_t m_deadRanges = 0; // gone, but still listed in the index until it is compacted
    FlatMap<uint64_t, uint32_t> m_rangeByRect;
    // The index is made when first read: a load's run over every formula of a sheet that only
    // its own formulas read never asks which ranges hold a cell, and a load makes a range for
    // each formula of a growing column (SUM($B$1:B<n>)), each in a dozen segments or so.
    mutable FlatMap<uint32_t, Segment> m_segments;
    mutable std::vector<uint32_t> m_unindexed;
    std::unordered_map<std::u16string, uint32_t> m_remoteIds;
    std::unordered_map<uint32_t, std::vector<DepKey>> m_remotes;
    std::unordered_map<int, std::unordered_set<DepKey>> m_docs;
    bool m_otherDependents = false;
    FlatMap<uint32_t, EntryList> m_regs;
    FlatSet<uint32_t> m_volatiles;
};

template <typename F>
void DepGraph::ForEachNewRangeAt(int col, int row, uint32_t stamp, F&& fn)
{
    IndexPending();
    if (m_segments.empty() || col < 0 || col > 255 || row < 0 || uint32_t(row) >= kRows)
        return;
    for (uint32_t node = kRows + uint32_t(row); node; node >>= 1) {
        Segment* segment = m_segments.find(SegmentKey(col, node));
        if (!segment || segment->stamp == stamp)
            continue;
        segment->stamp = stamp;
        for (uint32_t id : segment->ids) {
            Range& r = m_ranges[id];
            if (r.live && r.stamp != stamp) {
                r.stamp = stamp;
                fn(id);
            }
        }
    }
}

} // namespace cells
