// A growable table of fixed-size records: {data, count, capacity, growBy}. An empty table keeps a
// one-byte block; a full one grows by its step; after a removal fewer than one step of spare
// elements remain. The capacity is kept by those steps, but the block under it grows by half its
// size at least, so that a body built by appending costs linear time, not one copy per step.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

template <class T>
class GrowTable {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

public:
    explicit GrowTable(int growBy) : m_growBy(growBy > 0 ? growBy : 1) { Realloc(0); }
    ~GrowTable() { std::free(m_data); }
    GrowTable(const GrowTable&) = delete;
    GrowTable& operator=(const GrowTable&) = delete;

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetGrowBy() const { return m_growBy; }
    // A new step for the growth to come; what is held stays.
    void SetGrowBy(int growBy) { m_growBy = growBy > 0 ? growBy : 1; }
    // Bytes of the block: capacity records plus one spare byte.
    size_t GetBlockSize() const { return size_t(m_capacity) * sizeof(T) + 1; }
    T* GetData() { return reinterpret_cast<T*>(m_data); }
    const T* GetData() const { return reinterpret_cast<const T*>(m_data); }
    T& operator[](int i) { return GetData()[i]; }
    const T& operator[](int i) const { return GetData()[i]; }
    T& Last() { return GetData()[m_count - 1]; }
    const T& Last() const { return GetData()[m_count - 1]; }

    // An index outside [0, count] is clamped.
    void InsertAt(int index, const T& value)
    {
        OpenGap(index, 1);
        GetData()[Clamp(index, m_count - 1)] = value;
    }
    void Append(const T& value) { InsertAt(m_count, value); }
    // Opens n new elements at index, zero-filled or, for a record with defaults of its own, as
    // the record's default; a non-positive n does nothing.
    void OpenGap(int index, int n)
    {
        if (n <= 0)
            return;
        index = Clamp(index, m_count);
        if (m_count + n > m_capacity) {
            const int need = m_count + n - m_capacity;
            SetCapacity(m_capacity + ((need + m_growBy - 1) / m_growBy) * m_growBy);
        }
        std::memmove(GetData() + index + n, GetData() + index, size_t(m_count - index) * sizeof(T));
        std::memset(static_cast<void*>(GetData() + index), 0, size_t(n) * sizeof(T));
        if constexpr (!std::is_trivially_default_constructible_v<T>)
            for (int i = 0; i < n; ++i)
                GetData()[index + i] = T{};
        m_count += n;
    }
    // Removes n elements at index (a negative n opens a zero-filled gap of -n), then trims.
    void RemoveAt(int index, int n = 1)
    {
        if (n < 0) {
            OpenGap(index, -n);
            return;
        }
        if (index < 0 || index >= m_count || n == 0)
            return;
        if (n > m_count - index)
            n = m_count - index;
        std::memmove(GetData() + index, GetData() + index + n, size_t(m_count - index - n) * sizeof(T));
        m_count -= n;
        // Spare records read as zero, as in a fresh block.
        std::memset(static_cast<void*>(GetData() + m_count), 0, size_t(n) * sizeof(T));
        Trim();
    }
    void RemoveAll()
    {
        m_count = 0;
        m_capacity = 0;
        Realloc(0);
    }

private:
    static int Clamp(int i, int hi) { return i < 0 ? 0 : (i > hi ? hi : i); }
    void Trim()
    {
        if (m_capacity - m_growBy >= m_count)
            SetCapacity(m_count + (m_capacity - m_count) % m_growBy);
    }
    // The block grows geometrically and shrinks once it is more than twice what is asked, so
    // that steps back and forth across a boundary do not copy each time.
    void SetCapacity(int capacity)
    {
        if (capacity > m_allocated) {
            const std::int64_t grown = std::int64_t(m_allocated) + m_allocated / 2;
            Realloc(grown > capacity && grown <= 0x7FFFFFFF / 2 ? int(grown) : capacity);
        } else if (capacity == 0 || m_allocated / 2 > capacity) {
            Realloc(capacity);
        }
        m_capacity = capacity;
    }
    // A zero-filled block of allocated records; the records kept are copied over.
    void Realloc(int allocated)
    {
        const size_t bytes = size_t(allocated) * sizeof(T) + 1;
        void* block = std::calloc(bytes, 1);
        if (!block)
            throw std::bad_alloc();
        if (m_data) {
            const int keep = m_count < allocated ? m_count : allocated;
            std::memcpy(block, m_data, size_t(keep) * sizeof(T));
            std::free(m_data);
        }
        m_data = block;
        m_allocated = allocated;
    }

    void* m_data = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_allocated = 0;
    int m_growBy;
};
