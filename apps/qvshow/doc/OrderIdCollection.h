// An ordered collection of counted elements that is also a map from their 32-bit ids: the
// document's slides and masters, a slide's objects and the selection's sets.
#pragma once

#include "apps/qvshow/doc/RefCount.h"

#include <map>
#include <vector>

// Keeps each element in a map under its id, together with its position, and keeps the ids in order
// in a vector; a position leads to an id and the id to the element. Adding, removing and swapping
// update both, so an entry's position always equals the index of its id in the vector. The id is
// read again through GetId at each call, so it must not change while an element is in the
// collection. Iterators store just a position and read through GetAt.
template <class P>
struct TGetId {
    int operator()(const P& p) const { return p->GetId(); }
};

// Made on the heap by the collection and ended by Release, which deletes it. As only a position is
// kept, changes shift what it sees: in A, B, C at position 0, removing A makes B current, and Next
// then goes to C.
template <class Collection>
class TOIIterator {
public:
    using Element = typename Collection::Element;
    explicit TOIIterator(const Collection* c, int pos) : m_collection(c), m_pos(pos) {}
    virtual ~TOIIterator() = default;
    void Release() { delete this; }
    // beforeStart false: walked past the end in the iterator's direction; true: moved back
    // before its start.
    virtual bool IsDone(bool beforeStart) const = 0;
    virtual void Next() = 0;
    virtual void Prev() = 0;
    virtual void Reset() = 0;
    // Null when the position is out of range (the collection may have changed).
    Element Current() const { return m_collection->GetAt(m_pos); }
    int Position() const { return m_pos; }

protected:
    int Count() const { return m_collection->GetCount(); }
    const Collection* m_collection; // not counted: the collection outlives its iterators
    int m_pos;
};

// The position runs from -1 to the count, both ends lying outside the elements. On an empty
// collection it starts at 0, equal to the count, and is done at once.
template <class Collection>
class TOIFIterator final : public TOIIterator<Collection> {
    using Base = TOIIterator<Collection>;
public:
    explicit TOIFIterator(const Collection* c) : Base(c, 0) {}
    bool IsDone(bool beforeStart) const override
    {
        return beforeStart ? this->m_pos == -1 : this->m_pos == this->Count();
    }
    void Next() override
    {
        if (this->m_pos != this->Count())
            ++this->m_pos;
    }
    void Prev() override
    {
        if (this->m_pos >= 0)
            --this->m_pos;
    }
    void Reset() override { this->m_pos = 0; }
};

// Mirror of the forward iterator: Next counts down and -1 is the end. An empty collection starts
// at -1 and is done at once.
template <class Collection>
class TOIBIterator final : public TOIIterator<Collection> {
    using Base = TOIIterator<Collection>;
public:
    explicit TOIBIterator(const Collection* c) : Base(c, c->GetCount() - 1) {}
    bool IsDone(bool beforeStart) const override
    {
        return beforeStart ? this->m_pos == this->Count() : this->m_pos == -1;
    }
    void Next() override
    {
        if (this->m_pos >= 0)
            --this->m_pos;
    }
    void Prev() override
    {
        if (this->m_pos != this->Count())
            ++this->m_pos;
    }
    void Reset() override { this->m_pos = this->Count() - 1; }
};

template <class T, class GetId = TGetId<CPSmartPtr<T>>>
class TOrderIdCollection : public CPRefCount {
public:
    using Element = CPSmartPtr<T>;
    using ForwardIterator = TOIFIterator<TOrderIdCollection>;
    using BackwardIterator = TOIBIterator<TOrderIdCollection>;

    ~TOrderIdCollection() override = default;

    // -1 when an element with that id is already present (nothing changes).
    virtual int InsertAt(int position, Element element)
    {
        // Appends, then swaps the new element down to its place. X put at 1 in A, B, C is added at
        // 3, swapped with C and then with B, giving A, X, B, C. A position out of range leaves it
        // last. The result is the new count, not the position.
        int count = Add(element);
        if (count < 0)
            return -1;
        if (position >= 0 && position < count)
            for (int i = count - 1; i > position; --i)
                SwapAt(i, i - 1);
        return count;
    }
    virtual int Add(Element element)
    {
        if (!element)
            return -1;
        int id = GetId()(element);
        if (m_map.count(id))
            return -1;
        // The size before push_back is the index the id is about to get.
        m_map.emplace(id, Entry{int(m_order.size()), element});
        m_order.push_back(id);
        return int(m_order.size());
    }
    // -1 when absent; later positions move up by one.
    virtual int Remove(Element element)
    {
        if (!element)
            return -1;
        // Matched by id, not by pointer: the stored element with the same id is the one removed.
        auto it = m_map.find(GetId()(element));
        if (it == m_map.end())
            return -1;
        // With the entry gone from the map, the loop drops its id from the order and renumbers the
        // rest.
        m_map.erase(it);
        std::vector<int> order;
        order.reserve(m_order.size());
        for (int id : m_order) {
            auto e = m_map.find(id);
            if (e == m_map.end())
                continue;
            e->second.position = int(order.size());
            order.push_back(id);
        }
        m_order.swap(order);
        return 0;
    }
    virtual void RemoveAll()
    {
        m_map.clear();
        m_order.clear();
    }
    virtual bool IsEmpty() const { return m_map.empty(); }
    virtual int GetCount() const { return int(m_map.size()); }
    virtual Element GetFirst() const { return GetAt(0); }
    // Null on an empty collection.
    virtual Element GetLast() const { return m_order.empty() ? Element() : GetById(m_order.back()); }
    // Null for a position out of range, negative ones included.
    virtual Element GetAt(int position) const
    {
        // The cast turns a negative position into a huge number, so one comparison covers both
        // ends.
        if (unsigned(position) >= m_order.size())
            return {};
        return GetById(m_order[size_t(position)]);
    }
    virtual Element GetById(int id) const
    {
        auto it = m_map.find(id);
        return it == m_map.end() ? Element() : it->second.element;
    }
    virtual int IndexOfId(int id) const
    {
        auto it = m_map.find(id);
        return it == m_map.end() ? -1 : it->second.position;
    }
    virtual int IndexOf(const Element& element) const { return element ? IndexOfId(GetId()(element)) : -1; }
    virtual bool Swap(const Element& a, const Element& b)
    {
        if (!a || !b)
            return false;
        auto ia = m_map.find(GetId()(a));
        auto ib = m_map.find(GetId()(b));
        if (ia == m_map.end() || ib == m_map.end())
            return false;
        // Positions are exchanged first, then each id is written at its new index. With A at 0 and
        // B at 2, A's entry becomes 2 and B's 0, then slot 2 gets A's id and slot 0 gets B's.
        std::swap(ia->second.position, ib->second.position);
        m_order[size_t(ia->second.position)] = ia->first;
        m_order[size_t(ib->second.position)] = ib->first;
        return true;
    }
    // A position out of range gives a null element, so Swap returns false.
    virtual bool SwapAt(int i, int j) { return Swap(GetAt(i), GetAt(j)); }
    virtual bool CopyFrom(const TOrderIdCollection& other)
    {
        RemoveAll();
        // Order and entries are copied, but the elements themselves are shared with `other`.
        m_order = other.m_order;
        m_map = other.m_map;
        return true;
    }
    // Iterators live until their Release.
    ForwardIterator* NewForwardIterator() const { return new ForwardIterator(this); }
    BackwardIterator* NewBackwardIterator() const { return new BackwardIterator(this); }

    // The elements in order (a convenience for C++ callers).
    std::vector<Element> Elements() const
    {
        std::vector<Element> out;
        out.reserve(m_order.size());
        for (int id : m_order)
            out.push_back(m_map.at(id).element);
        return out;
    }

private:
    struct Entry {
        // Repeats the index in m_order so that IndexOfId need not search the vector.
        int position;
        Element element;
    };
    std::map<int, Entry> m_map;
    std::vector<int> m_order;
};
