/*
 * Finds merged regions by rows. Add and Remove derive a region's blocks in the same way, so a
 * region is taken from the lists it was put on. The lookups share Visit, which stops once its
 * callback returns true, and m_count counts regions, not their listings.
 */
#include "apps/qvcalc/model/sheet/MergedRegionIndex.h"

#include <algorithm>
#include <tuple>

namespace {

bool Meets(const CSRange& a, const CSRange& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

} // namespace

void CSMergedRegionIndex::Add(const CSRange& region)
{
    // Rows 60 to 130 give blocks 0 to 2, as 60 >> 6 is 0 and 130 >> 6 is 2.
    const int first = std::max(region.top, 0) >> kBlockShift, last = std::max(region.bottom, 0) >> kBlockShift;
    ++m_count;
    // Rows 0 to 1023 end in block 15 and are listed by block; rows 0 to 1024 reach block 16 and go
    // to m_tall.
    if (last - first >= kTallBlocks) {
        m_tall.push_back(region);
        return;
    }
    if (size_t(last) >= m_blocks.size())
        m_blocks.resize(size_t(last) + 1);
    for (int b = first; b <= last; ++b)
        m_blocks[size_t(b)].push_back(region);
}

void CSMergedRegionIndex::Remove(const CSRange& region)
{
    const int first = std::max(region.top, 0) >> kBlockShift, last = std::max(region.bottom, 0) >> kBlockShift;
    const auto take = [&](std::vector<CSRange>& list) {
        const auto it = std::find(list.begin(), list.end(), region);
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    };
    if (last - first >= kTallBlocks) {
        if (take(m_tall))
            --m_count;
        return;
    }
    bool found = false;
    // take stands first so that it runs for every block, even after a hit; the region still counts
    // once.
    for (int b = first; b <= last && size_t(b) < m_blocks.size(); ++b)
        found = take(m_blocks[size_t(b)]) || found;
    if (found)
        --m_count;
}

void CSMergedRegionIndex::Clear()
{
    m_blocks.clear();
    m_tall.clear();
    m_count = 0;
}

template <class F> bool CSMergedRegionIndex::Visit(const CSRange& rect, F&& f) const
{
    if (m_count == 0 || rect.left > rect.right || rect.top > rect.bottom || rect.bottom < 0)
        return false;
    const int top = std::max(rect.top, 0);
    const size_t first = size_t(top >> kBlockShift);
    const size_t last = std::min(size_t(rect.bottom >> kBlockShift), m_blocks.empty() ? 0 : m_blocks.size() - 1);
    // A region on rows 60 to 130 asked for with rows 70 to 200 is reported in block 1, from
    // max(60, 70) >> 6, and skipped in block 2.
    for (size_t b = first; b <= last && b < m_blocks.size(); ++b)
        for (const CSRange& m : m_blocks[b])
            // A region over several blocks of the rectangle is taken in the first of them only.
            if (Meets(m, rect) && size_t(std::max(m.top, top) >> kBlockShift) == b && f(m))
                return true;
    for (const CSRange& m : m_tall)
        if (Meets(m, rect) && f(m))
            return true;
    return false;
}

void CSMergedRegionIndex::AppendMeeting(const CSRange& rect, std::vector<CSRange>& out) const
{
    // Only the part appended here is sorted; earlier entries of out keep their order.
    const size_t from = out.size();
    Visit(rect, [&](const CSRange& m) {
        out.push_back(m);
        return false;
    });
    std::sort(out.begin() + std::ptrdiff_t(from), out.end(), [](const CSRange& a, const CSRange& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
}

const CSRange* CSMergedRegionIndex::FindAt(int col, int row) const
{
    const CSRange* found = nullptr;
    Visit(CSRange{col, row, col, row}, [&](const CSRange& m) {
        // The pointer leads into the index's own lists and holds only until they next change.
        found = &m;
        return true;
    });
    return found;
}

bool CSMergedRegionIndex::AnyMeeting(const CSRange& rect) const
{
    return Visit(rect, [](const CSRange&) { return true; });
}
