/*
 * Keeps string pointers sorted by content and without duplicates, using a binary search. The
 * strings are not copied, so callers must keep them alive and unchanged.
 */
#include "apps/qvcalc/model/cells/UniqueSortedArray.h"

#include <algorithm>
#include <new>
#include <string_view>

CSUniqueSortedArray::CSUniqueSortedArray(int initialSize, int growBy)
    : m_capacity(std::max(initialSize, 0)), m_growBy(std::max(growBy, 1))
{
    m_items.reserve(size_t(m_capacity));
}

// Answers 0 when inserted, 1 for a duplicate, -1 for null or failed growth. Room is made before
// the search, so even a duplicate can enlarge a full array.
int CSUniqueSortedArray::Insert(const char16_t* s)
{
    if (!s)
        return -1;
    if (GetCount() == m_capacity) {
        try {
            m_items.reserve(size_t(m_capacity) + size_t(m_growBy));
        } catch (const std::bad_alloc&) {
            return -1;
        }
        m_capacity += m_growBy;
    }
    const std::u16string_view key(s);
    auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
                               [](const char16_t* item, std::u16string_view k) { return std::u16string_view(item) < k; });
    if (it != m_items.end() && std::u16string_view(*it) == key)
        return 1;
    InsertAt(int(it - m_items.begin()), s);
    return 0;
}

// Clamps the index but does not check the order; Insert passes the lower bound.
void CSUniqueSortedArray::InsertAt(int index, const char16_t* s)
{
    index = std::clamp(index, 0, GetCount());
    m_items.insert(m_items.begin() + index, s);
}
