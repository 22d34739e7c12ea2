// CSUniqueSortedArray: strings kept ascending (UTF-16 code-unit order) without duplicates.
// The strings stay their owner's; the array holds pointers.
#pragma once

#include <cstddef>
#include <vector>

class CSUniqueSortedArray {
public:
    explicit CSUniqueSortedArray(int initialSize = 10, int growBy = 10);
    // 0 inserted, 1 an equal string is present, -1 the array could not grow.
    int Insert(const char16_t* s);
    void InsertAt(int index, const char16_t* s);
    int GetCount() const { return int(m_items.size()); }
    int GetCapacity() const { return m_capacity; }
    const char16_t* GetAt(int index) const { return m_items[std::size_t(index)]; }

private:
    std::vector<const char16_t*> m_items;
    int m_capacity;
    int m_growBy;
};
