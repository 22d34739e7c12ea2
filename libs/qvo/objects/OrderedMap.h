// Children in stacking order with an index by identity.
#pragma once

#include "libs/qvo/layout/Iterators.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qvo {

// Orders pointers by their entity's identity; a null pointer orders after every other.
struct tptr_identity_less {
    template <class K>
    bool operator()(const K& a, const K& b) const
    {
        I_entity* ia = a ? a->identity() : nullptr;
        I_entity* ib = b ? b->identity() : nullptr;
        if (!ia || !ib)
            return ia && !ib;
        return std::less<I_entity*>()(ia, ib);
    }
};

template <class K>
class T_ordered_map {
public:
    bool contains(const K& k) const { return m_positions.count(k) != 0; }
    // -1 for a non-member.
    LONG index_of(const K& k) const
    {
        auto it = m_positions.find(k);
        if (it == m_positions.end() || it->second >= m_items.size())
            return -1;
        return static_cast<LONG>(it->second);
    }
    // A member stays where it is.
    void append(const K& k)
    {
        if (contains(k))
            return;
        m_positions.emplace(k, static_cast<ULONG>(m_items.size()));
        m_items.push_back(k);
    }
    // The index counts as unsigned: any negative index appends. A member is not moved.
    void insert_at(const K& k, LONG index)
    {
        if (!contains(k)) {
            const size_t at = std::min<size_t>(static_cast<ULONG>(index), m_items.size());
            m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), k);
            m_positions.emplace(k, 0);
        }
        renumber();
    }
    void erase(const K& k)
    {
        auto it = m_positions.find(k);
        if (it != m_positions.end()) {
            m_items.erase(m_items.begin() + it->second);
            m_positions.erase(it);
        }
        renumber();
    }
    void assign(const T_ordered_map& other)
    {
        m_items = other.m_items;
        m_positions = other.m_positions;
    }
    // Reorders the items by a key (equal keys keep no particular order) and renumbers.
    template <class KeyOf>
    void sort_by(KeyOf keyOf)
    {
        std::vector<std::pair<LONG, K>> keyed;
        for (const K& k : m_items)
            keyed.emplace_back(keyOf(k), k);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i)
            m_items[i] = keyed[i].second;
        renumber();
    }
    LONG count() const { return static_cast<LONG>(m_items.size()); }
    const std::vector<K>& items() const { return m_items; }
    const K& at(size_t i) const { return m_items[i]; }

    template <class Element = K>
    iterators::T_I_simple<Element, arg_by_val>* iterate() const
    {
        return iterators::impl::make_simple<iterators::T_I_simple<Element, arg_by_val>>(m_items);
    }

    ~T_ordered_map()
    {
        m_positions.clear();
        m_items.clear();
    }

private:
    void renumber()
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            m_positions[m_items[i]] = static_cast<ULONG>(i);
    }

    std::vector<K> m_items;
    std::map<K, ULONG, tptr_identity_less> m_positions;
};

// The non-virtual base through which a holder exposes its children.
template <class Map>
class T_iterable_class_base {
protected:
    Map m_children;
};

} // namespace qvo
