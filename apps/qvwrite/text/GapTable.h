// A table of fixed-size records with one gap of spare records inside it, kept where the last
// insertion or removal was: a body laid out from its start inserts each paragraph's new lines
// just after the lines before, and moving the gap there copies only the records passed, not all
// those after (inserting into one block copied the rest of the body's lines for every line, so
// laying out a long text took time growing with its square). Indexing skips the gap. As in
// GrowTable, the capacity grows by the table's step, the block by half its size at least.
#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class GapTable {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
    explicit GapTable(int growBy) : m_growBy(growBy > 0 ? growBy : 1) { Reallocate(0); }
    ~GapTable() { std::free(m_data); }
    GapTable(const GapTable&) = delete;
    GapTable& operator=(const GapTable&) = delete;

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_count + m_gap; }
    int GetGrowBy() const { return m_growBy; }
    void SetGrowBy(int growBy) { m_growBy = growBy > 0 ? growBy : 1; }
    // Bytes of the block: capacity records plus one spare byte.
    size_t GetBlockSize() const { return size_t(GetCapacity()) * sizeof(T) + 1; }
    T& operator[](int i) { return m_data[i < m_gapStart ? i : i + m_gap]; }
    const T& operator[](int i) const { return m_data[i < m_gapStart ? i : i + m_gap]; }
    T& Last() { return (*this)[m_count - 1]; }
    const T& Last() const { return (*this)[m_count - 1]; }

    // An index outside [0, count] is clamped.
    void InsertAt(int index, const T& value)
    {
        index = index < 0 ? 0 : (index > m_count ? m_count : index);
        if (m_gap == 0) {
            const int more = m_count / 2 > m_growBy ? m_count / 2 : m_growBy;
            Reallocate(m_count + ((more + m_growBy - 1) / m_growBy) * m_growBy);
        }
        MoveGap(index);
        m_data[m_gapStart] = value;
        ++m_gapStart;
        --m_gap;
        ++m_count;
    }
    void Append(const T& value) { InsertAt(m_count, value); }
    // Removes n elements at index (fewer where the table ends sooner); the block shrinks once
    // more than twice the records held (and a step) are spare.
    void RemoveAt(int index, int n = 1)
    {
        if (index < 0 || index >= m_count || n <= 0)
            return;
        if (n > m_count - index)
            n = m_count - index;
        MoveGap(index);
        m_gap += n;
        m_count -= n;
        if (m_gap > m_count + 2 * m_growBy)
            Reallocate(m_count + m_growBy);
    }
    void RemoveAll()
    {
        m_count = 0;
        m_gapStart = 0;
        m_gap = 0;
        Reallocate(0);
    }

private:
    // The gap starts at index: the records between its old and new place cross it.
    void MoveGap(int index)
    {
        if (index < m_gapStart)
            std::memmove(static_cast<void*>(m_data + index + m_gap), m_data + index,
                         size_t(m_gapStart - index) * sizeof(T));
        else if (index > m_gapStart)
            std::memmove(static_cast<void*>(m_data + m_gapStart), m_data + m_gapStart + m_gap,
                         size_t(index - m_gapStart) * sizeof(T));
        m_gapStart = index;
    }
    // A zero-filled block of capacity records holding the records in order, the gap at their end.
    void Reallocate(int capacity)
    {
        void* block = std::calloc(size_t(capacity) * sizeof(T) + 1, 1);
        if (!block)
            throw std::bad_alloc();
        T* records = static_cast<T*>(block);
        if (m_data) {
            std::memcpy(static_cast<void*>(records), m_data, size_t(m_gapStart) * sizeof(T));
            std::memcpy(static_cast<void*>(records + m_gapStart), m_data + m_gapStart + m_gap,
                        size_t(m_count - m_gapStart) * sizeof(T));
            std::free(m_data);
        }
        m_data = records;
        m_gapStart = m_count;
        m_gap = capacity - m_count;
    }

    T* m_data = nullptr;
    int m_count = 0;
    int m_gapStart = 0;
    int m_gap = 0;
    int m_growBy;
};
