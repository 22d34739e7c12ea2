/*
 * Records who depends on each cell, range, remote item and document item, so that a change can be
 * followed to the formulas it affects. Equal rectangles share one range node, found by its corners
 * when formulas register and by position when a changed cell is looked up. New ranges wait in a
 * list until the first position query puts them in the segment index. A range that loses its last
 * dependent is only marked dead, and its id is reused after Compact has rebuilt the index. Name
 * ids sit apart, in one locked table for the whole process; the graph itself takes no lock.
 */
#include "support/qvcells/internal/DepGraph.h"

#include <algorithm>
#include <mutex>

namespace cells {

namespace {

std::mutex g_nameLock;

struct NameTable {
    std::unordered_map<std::u16string, uint32_t> ids;
    std::vector<std::u16string> names;
};

// Allocated once and never freed, so a call made during static destruction still finds the table.
NameTable& Names()
{
    static auto* table = new NameTable();
    return *table;
}

// Folds a to z only: names that differ in the case of an accented letter stay distinct.
std::u16string UpperCase(std::u16string_view s)
{
    std::u16string u(s);
    for (char16_t& c : u)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    return u;
}

// The last element fills the gap, so nothing is shifted but the order of dependents is not kept.
template <typename List>
void EraseOne(List& v, DepKey k)
{
    auto it = std::find(v.begin(), v.end(), k);
    if (it != v.end()) {
        *it = v.back();
        v.pop_back();
    }
}

} // namespace

uint32_t NameId(std::u16string_view name)
{
    std::lock_guard<std::mutex> guard(g_nameLock);
    NameTable& t = Names();
    std::u16string key = UpperCase(name);
    auto it = t.ids.find(key);
    if (it != t.ids.end())
        return it->second;
    // The index in `names` with the high bit set: the third name gets 0x80000002. The size must be
    // read before the push. The spelling first seen is the one NameOfId gives back.
    uint32_t id = kNameBit | uint32_t(t.names.size());
    t.names.push_back(std::u16string(name));
    t.ids.emplace(key, id);
    return id;
}

std::u16string NameOfId(uint32_t id)
{
    std::lock_guard<std::mutex> guard(g_nameLock);
    NameTable& t = Names();
    uint32_t i = id & ~kNameBit;
    return i < t.names.size() ? t.names[i] : std::u16string();
}

DepGraph::DepGraph() = default;
DepGraph::~DepGraph() = default;

void DepGraph::AddCellDep(uint32_t cellKey, DepKey dependent, bool ownFormula)
{
    // Sticky: removing the dependent does not reset it, only Clear does.
    m_otherDependents = m_otherDependents || !ownFormula;
    auto& v = m_cells[cellKey];
    // One copy per dependent, because RemoveCellDep takes out a single one.
    if (std::find(v.begin(), v.end(), dependent) == v.end())
        v.push_back(dependent);
}

void DepGraph::RemoveCellDep(uint32_t cellKey, DepKey dependent)
{
    DepList* deps = m_cells.find(cellKey);
    if (!deps)
        return;
    EraseOne(*deps, dependent);
    // Empty lists must go, as CellKeys promises cells that have dependents.
    if (deps->empty())
        m_cells.erase(cellKey);
}

// The casts would wrap larger values, so the corners must be clamped first. Columns 1 to 2, rows 0
// to 9 give 0x0001000000020009.
uint64_t DepGraph::RectKey(int c1, int r1, int c2, int r2)
{
    return (uint64_t(uint8_t(c1)) << 48) | (uint64_t(uint16_t(r1)) << 32) | (uint64_t(uint8_t(c2)) << 16) |
           uint64_t(uint16_t(r2));
}

void DepGraph::IndexUnindexed() const
{
    // Gone ones too, as they were listed when indexed at once (queries skip them; Compact
    // drops them).
    for (uint32_t id : m_unindexed)
        IndexRange(id);
    m_unindexed.clear();
}

void DepGraph::IndexRange(uint32_t id) const
{
    // The rows split into the segments of a tree over 65,536 rows: a range of any height lands
    // in at most 32 of them per column, and the segments above a row are the 17 on its path.
    const Range& r = m_ranges[id];
    for (int c = r.c1; c <= r.c2; ++c) {
        // Leaves are nodes 65536 to 131071 and `hi` is exclusive. Rows 0 to 2 start as 65536 and
        // 65539: the odd `hi` lists node 65538 (row 2), then one level up node 32768 (rows 0 and
        // 1), and the two ends meet.
        uint32_t lo = kRows + uint32_t(r.r1), hi = kRows + uint32_t(r.r2) + 1;
        for (; lo < hi; lo >>= 1, hi >>= 1) {
            // An odd `lo` is a right child whose parent also covers a row before the range, so the
            // node is listed itself.
            if (lo & 1)
                m_segments[SegmentKey(c, lo++)].ids.push_back(id);
            if (hi & 1)
                m_segments[SegmentKey(c, --hi)].ids.push_back(id);
        }
    }
}

void DepGraph::Compact()
{
    // Gone ranges leave the index at once here, and only then may their ids serve again.
    m_segments.clear();
    // The loop below indexes every live range, so a pending id left here would be listed twice.
    m_unindexed.clear();
    m_freeRanges.clear();
    // Live ranges keep their ids, since registrations refer to them; the vector is not shrunk.
    for (uint32_t id = 0; id < m_ranges.size(); ++id) {
        if (m_ranges[id].live)
            IndexRange(id);
        else
            m_freeRanges.push_back(id);
    }
    m_deadRanges = 0;
}

uint32_t DepGraph::AddRangeDep(int c1, int r1, int c2, int r2, DepKey dependent, bool ownFormula)
{
    m_otherDependents = m_otherDependents || !ownFormula;
    if (c1 > c2)
        std::swap(c1, c2);
    if (r1 > r2)
        std::swap(r1, r2);
    // Clamping after the swap keeps the corners in order.
    c1 = std::clamp(c1, 0, 255), c2 = std::clamp(c2, 0, 255);
    r1 = std::clamp(r1, 0, int(kRows) - 1), r2 = std::clamp(r2, 0, int(kRows) - 1);
    uint64_t key = RectKey(c1, r1, c2, r2);
    const uint32_t* known = m_rangeByRect.find(key);
    uint32_t id;
    if (known) {
        id = *known;
    } else {
        if (!m_freeRanges.empty()) {
            id = m_freeRanges.back();
            m_freeRanges.pop_back();
        } else {
            id = uint32_t(m_ranges.size());
            m_ranges.emplace_back();
        }
        Range& r = m_ranges[id];
        r.c1 = c1, r.r1 = r1, r.c2 = c2, r.r2 = r2;
        r.deps.clear();
        r.live = true;
        // A reused id must not carry the stamp of its former rectangle, or ForEachNewRangeAt could
        // pass over it.
        r.stamp = 0;
        m_rangeByRect[key] = id;
        m_unindexed.push_back(id);
    }
    // A formula registers all of its references in one go, after its old registrations left
    // (Recalculator::Register): when it holds the range already, it was the last to register
    // on it. A range thousands of formulas share (COUNTIF($A$1:$A$n, A<i>)) is not searched.
    auto& deps = m_ranges[id].deps;
    if (deps.empty() || deps.back() != dependent)
        deps.push_back(dependent);
    return id;
}

// With 1,500 live ranges the 1,501st dead one triggers Compact; with ten live it takes 1,025.
void DepGraph::RemoveRangeDep(uint32_t id, DepKey dependent)
{
    if (id >= m_ranges.size() || !m_ranges[id].live)
        return;
    Range& r = m_ranges[id];
    EraseOne(r.deps, dependent);
    if (r.deps.empty()) {
        // The same rectangle registered again now gets another id, while this one stays dead in
        // the index.
        m_rangeByRect.erase(RectKey(r.c1, r.r1, r.c2, r.r2));
        r.live = false;
        r.deps.shrink_to_fit();
        // The index keeps listing it (queries skip it) until most of what it lists is gone.
        if (++m_deadRanges > 1024 && m_deadRanges > m_rangeByRect.size())
            Compact();
    }
}

uint32_t DepGraph::AddRemoteDep(std::u16string_view item, DepKey dependent)
{
    std::u16string key = UpperCase(item);
    auto it = m_remoteIds.find(key);
    // Entries leave m_remoteIds only in Clear, so its size is the next unused id and an item keeps
    // its id even after its last dependent has gone.
    uint32_t id = it != m_remoteIds.end() ? it->second : uint32_t(m_remoteIds.size());
    if (it == m_remoteIds.end())
        m_remoteIds.emplace(key, id);
    auto& v = m_remotes[id];
    if (std::find(v.begin(), v.end(), dependent) == v.end())
        v.push_back(dependent);
    return id;
}

void DepGraph::RemoveRemoteDep(uint32_t id, DepKey dependent)
{
    auto it = m_remotes.find(id);
    if (it == m_remotes.end())
        return;
    EraseOne(it->second, dependent);
    if (it->second.empty())
        m_remotes.erase(it);
}

uint32_t DepGraph::RemoteId(std::u16string_view item) const
{
    auto it = m_remoteIds.find(UpperCase(item));
    // The all-ones value means the item was never registered.
    return it != m_remoteIds.end() ? it->second : 0xFFFFFFFFu;
}

void DepGraph::AddDocDep(int type, DepKey dependent)
{
    m_docs[type].insert(dependent);
}

void DepGraph::RemoveDocDep(int type, DepKey dependent)
{
    auto it = m_docs.find(type);
    if (it == m_docs.end())
        return;
    it->second.erase(dependent);
    if (it->second.empty())
        m_docs.erase(it);
}

// Points into the table, so it must not be held across a change to the graph; GetCellDependents
// gives a copy.
const DepGraph::DepList* DepGraph::CellDependents(uint32_t cellKey) const
{
    return m_cells.find(cellKey);
}

void DepGraph::RangesAt(int col, int row, std::vector<uint32_t>& out) const
{
    out.clear();
    // May write the index although the method is const, so concurrent queries need a lock outside.
    IndexPending();
    if (m_segments.empty() || col < 0 || col > 255 || row < 0 || uint32_t(row) >= kRows)
        return;
    // Halving climbs from the row's leaf to the root: row 2 visits 65538, 32769, 16384 and so on
    // to 1. A range's segments do not overlap, so it is met at most once.
    for (uint32_t node = kRows + uint32_t(row); node; node >>= 1) {
        const Segment* segment = m_segments.find(SegmentKey(col, node));
        if (!segment)
            continue;
        for (uint32_t id : segment->ids)
            if (m_ranges[id].live)
                out.push_back(id);
    }
}

// The outputs are left untouched when the answer is false.
bool DepGraph::RangeRect(uint32_t id, int& c1, int& r1, int& c2, int& r2) const
{
    if (id >= m_ranges.size() || !m_ranges[id].live)
        return false;
    const Range& r = m_ranges[id];
    c1 = r.c1, r1 = r.r1, c2 = r.c2, r2 = r.r2;
    return true;
}

const DepGraph::DepList* DepGraph::RangeDependents(uint32_t id) const
{
    return id < m_ranges.size() && m_ranges[id].live ? &m_ranges[id].deps : nullptr;
}

const std::vector<DepKey>* DepGraph::RemoteDependents(uint32_t id) const
{
    auto it = m_remotes.find(id);
    return it != m_remotes.end() ? &it->second : nullptr;
}

const std::unordered_set<DepKey>* DepGraph::DocDependents(int type) const
{
    auto it = m_docs.find(type);
    return it != m_docs.end() ? &it->second : nullptr;
}

std::vector<DepKey> DepGraph::GetCellDependents(uint32_t cellKey) const
{
    auto p = CellDependents(cellKey);
    return p ? std::vector<DepKey>(p->begin(), p->end()) : std::vector<DepKey>();
}

void DepGraph::SetCellDependents(uint32_t cellKey, const std::vector<DepKey>& deps)
{
    if (deps.empty()) {
        m_cells.erase(cellKey);
    } else {
        DepList& list = m_cells[cellKey];
        list.clear();
        for (DepKey d : deps)
            list.push_back(d);
        // Nothing here tells whose formulas these are, so they count as foreign.
        m_otherDependents = true;
    }
}

void DepGraph::Clear()
{
    m_cells.clear();
    // Range and remote ids start from 0 again, so an id kept from before may come to name
    // something else.
    m_ranges.clear();
    m_freeRanges.clear();
    m_rangeByRect.clear();
    m_segments.clear();
    m_unindexed.clear();
    m_deadRanges = 0;
    m_remoteIds.clear();
    m_remotes.clear();
    m_docs.clear();
    m_regs.clear();
    m_volatiles.clear();
    m_otherDependents = false;
}

size_t DepGraph::RangeCount() const
{
    // Live ranges only; m_ranges also holds the dead ones.
    return m_rangeByRect.size();
}

// Dead ranges count here too until Compact drops them.
size_t DepGraph::RangeIndexEntriesForTesting() const
{
    IndexPending();
    size_t n = 0;
    for (const Segment& segment : m_segments.values())
        n += segment.ids.size();
    return n;
}

} // namespace cells
