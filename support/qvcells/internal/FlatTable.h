// Hash tables of the dependency graph: the entries lie in one dense array (walked in order,
// freed in one go) found through an open-addressed index of their places. A book registers
// tens of thousands of formulas at load; tables of a node apiece cost more to build, walk and
// free than the evaluation itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace cells {

// A list of plain values holding its first N in place: most cells have one reader, most ranges
// one user and most formulas a reference or two, and a list apiece on the heap is an allocation
// at load and a free at teardown for each.
template <typename T, unsigned N>
class SmallList {
    static_assert(std::is_trivially_copyable_v<T> && N > 0);

public:
    SmallList() = default;
    SmallList(const SmallList& o) { Assign(o.begin(), o.m_size); }
    SmallList(SmallList&& o) noexcept { Take(o); }
    SmallList& operator=(const SmallList& o)
    {
        if (this != &o) {
            m_size = 0;
            Assign(o.begin(), o.m_size);
        }
        return *this;
    }
    SmallList& operator=(SmallList&& o) noexcept
    {
        if (this != &o) {
            Release();
            Take(o);
        }
        return *this;
    }
    ~SmallList() { Release(); }

    T* begin() { return Data(); }
    T* end() { return Data() + m_size; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + m_size; }
    uint32_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T& operator[](size_t i) { return Data()[i]; }
    const T& operator[](size_t i) const { return Data()[i]; }
    T& back() { return Data()[m_size - 1]; }
    const T& back() const { return Data()[m_size - 1]; }
    void push_back(const T& v)
    {
        if (m_size == m_cap)
            Grow(m_cap * 2);
        Data()[m_size++] = v;
    }
    void pop_back() { --m_size; }
    void clear() { m_size = 0; }
    // Back in place when it fits there.
    void shrink_to_fit()
    {
        if (m_cap == N || m_size > N)
            return;
        T* heap = m_heap;
        std::memcpy(static_cast<void*>(m_inline), heap, m_size * sizeof(T));
        std::free(heap);
        m_cap = N;
    }

private:
    T* Data() { return m_cap == N ? m_inline : m_heap; }
    const T* Data() const { return m_cap == N ? m_inline : m_heap; }
    void Grow(uint32_t cap)
    {
        T* heap = static_cast<T*>(std::malloc(size_t(cap) * sizeof(T)));
        if (!heap)
            throw std::bad_alloc();
        std::memcpy(static_cast<void*>(heap), Data(), m_size * sizeof(T));
        Release();
        m_heap = heap;
        m_cap = cap;
    }
    void Assign(const T* from, uint32_t n)
    {
        if (n > m_cap)
            Grow(n);
        std::memcpy(static_cast<void*>(Data()), from, n * sizeof(T));
        m_size = n;
    }
    void Take(SmallList& o)
    {
        m_size = o.m_size;
        m_cap = o.m_cap;
        if (o.m_cap == N)
            std::memcpy(static_cast<void*>(m_inline), o.m_inline, m_size * sizeof(T));
        else
            m_heap = o.m_heap;
        o.m_size = 0;
        o.m_cap = N;
    }
    void Release()
    {
        if (m_cap != N)
            std::free(m_heap);
        m_cap = N;
    }

    uint32_t m_size = 0;
    uint32_t m_cap = N; // N: in place
    union {
        T m_inline[N];
        T* m_heap;
    };
};

// Places of keys held in a dense array, by linear probing; each slot keeps its key beside the
// place (a lookup reads one slot, not the dense array too), and a removal shifts the probe run
// back (no tombstones), so lookups stay short whatever was removed.
template <typename K>
class FlatIndex {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    uint32_t Find(K key) const
    {
        if (m_slots.empty())
            return kNone;
        for (size_t i = Slot(key);; i = (i + 1) & m_mask) {
            const Entry& e = m_slots[i];
            if (e.place == kNone || e.key == key)
                return e.place;
        }
    }
    // Records that `key` is at `place` (the key is new).
    void Insert(K key, uint32_t place)
    {
        if ((size_t(m_count) + 1) * 2 > m_slots.size())
            Rebuild(m_slots.empty() ? 16 : m_slots.size() * 2);
        Put(key, place);
        ++m_count;
    }
    // Forgets `key` (present); `last`, when another key, moves from the last place to `place`.
    void Erase(K key, K last, uint32_t place, uint32_t lastPlace)
    {
        size_t i = SlotOf(key);
        for (size_t j = (i + 1) & m_mask; m_slots[j].place != kNone; j = (j + 1) & m_mask) {
            size_t home = Slot(m_slots[j].key);
            // The entry at j may fill the hole at i when its home is not in (i, j] cyclically.
            bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (!between) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i].place = kNone;
        --m_count;
        if (lastPlace != place)
            m_slots[SlotOf(last)].place = place;
    }
    void Reserve(size_t n)
    {
        size_t cap = m_slots.empty() ? 16 : m_slots.size();
        while (cap < n * 2)
            cap <<= 1;
        if (cap > m_slots.size())
            Rebuild(cap);
    }
    void Clear()
    {
        std::vector<Entry>().swap(m_slots);
        m_mask = 0;
        m_shift = 64;
        m_count = 0;
    }

private:
    struct Entry {
        K key;
        uint32_t place; // kNone: an empty slot
    };
    // The high bits of a multiplicative hash, the key's halves folded first: a 64-bit key
    // (a range's corners) may differ only in its high half. Eight keys in a row (the rows of a
    // column, as a load registers them) share a hash and lie side by side from it, in one or
    // two cache lines rather than eight.
    size_t Slot(K key) const
    {
        uint64_t h = uint64_t(key);
        h ^= h >> 32;
        return size_t((((h >> 3) * 0x9E3779B97F4A7C15ull) >> m_shift) + (h & 7)) & m_mask;
    }
    size_t SlotOf(K key) const
    {
        size_t i = Slot(key);
        while (m_slots[i].key != key || m_slots[i].place == kNone)
            i = (i + 1) & m_mask;
        return i;
    }
    void Put(K key, uint32_t place)
    {
        size_t i = Slot(key);
        while (m_slots[i].place != kNone)
            i = (i + 1) & m_mask;
        m_slots[i] = Entry{key, place};
    }
    void Rebuild(size_t cap)
    {
        std::vector<Entry> old(cap, Entry{K(), kNone});
        old.swap(m_slots);
        m_mask = cap - 1;
        m_shift = 64;
        for (size_t c = cap; c > 1; c >>= 1)
            --m_shift;
        for (const Entry& e : old)
            if (e.place != kNone)
                Put(e.key, e.place);
    }
    std::vector<Entry> m_slots;
    size_t m_mask = 0;
    unsigned m_shift = 64;
    uint32_t m_count = 0;
};

// A set of keys; walked in the dense array's order (insertion order, but for removals, which
// move the last key into the gap).
template <typename K>
class FlatSet {
public:
    using const_iterator = typename std::vector<K>::const_iterator;
    const_iterator begin() const { return m_keys.begin(); }
    const_iterator end() const { return m_keys.end(); }
    size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    size_t count(K key) const { return m_index.Find(key) != Index::kNone ? 1 : 0; }
    bool insert(K key)
    {
        if (m_index.Find(key) != Index::kNone)
            return false;
        m_keys.push_back(key);
        m_index.Insert(key, uint32_t(m_keys.size() - 1));
        return true;
    }
    size_t erase(K key)
    {
        uint32_t at = m_index.Find(key);
        if (at == Index::kNone)
            return 0;
        const uint32_t last = uint32_t(m_keys.size() - 1);
        m_index.Erase(key, m_keys[last], at, last);
        m_keys[at] = m_keys[last];
        m_keys.pop_back();
        return 1;
    }
    void reserve(size_t n)
    {
        m_keys.reserve(n);
        m_index.Reserve(n);
    }
    void clear()
    {
        std::vector<K>().swap(m_keys);
        m_index.Clear();
    }

private:
    using Index = FlatIndex<K>;
    std::vector<K> m_keys;
    Index m_index;
};

// A map from keys to values, both in dense arrays of the same order.
template <typename K, typename V>
class FlatMap {
public:
    size_t size() const { return m_keys.size(); }
    bool empty() const { return m_keys.empty(); }
    V* find(K key)
    {
        uint32_t at = m_index.Find(key);
        return at != Index::kNone ? &m_values[at] : nullptr;
    }
    const V* find(K key) const
    {
        uint32_t at = m_index.Find(key);
        return at != Index::kNone ? &m_values[at] : nullptr;
    }
    // The value of `key`, a default one made when it has none.
    V& operator[](K key)
    {
        uint32_t at = m_index.Find(key);
        if (at != Index::kNone)
            return m_values[at];
        m_keys.push_back(key);
        m_values.emplace_back();
        m_index.Insert(key, uint32_t(m_keys.size() - 1));
        return m_values.back();
    }
    size_t erase(K key)
    {
        uint32_t at = m_index.Find(key);
        if (at == Index::kNone)
            return 0;
        const uint32_t last = uint32_t(m_keys.size() - 1);
        m_index.Erase(key, m_keys[last], at, last);
        if (at != last) {
            m_keys[at] = m_keys[last];
            m_values[at] = std::move(m_values[last]);
        }
        m_keys.pop_back();
        m_values.pop_back();
        return 1;
    }
    void reserve(size_t n)
    {
        m_keys.reserve(n);
        m_values.reserve(n);
        m_index.Reserve(n);
    }
    void clear()
    {
        std::vector<K>().swap(m_keys);
        std::vector<V>().swap(m_values);
        m_index.Clear();
    }
    // The entries in the arrays' order.
    const std::vector<K>& keys() const { return m_keys; }
    const std::vector<V>& values() const { return m_values; }

private:
    using Index = FlatIndex<K>;
    std::vector<K> m_keys;
    std::vector<V> m_values;
    Index m_index;
};

} // namespace cells
