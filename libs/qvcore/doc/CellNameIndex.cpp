/*
 * Finds the cells with a given name, regardless of case, and keeps the next free number for each
 * name prefix. Added only notes an item; its type and name are read when Find settles the pending
 * ones. Each entry remembers the key it was filed under, so it can be taken out after the cell's
 * name has changed.
 */
#include "libs/qvcore/doc/CellNameIndex.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/win/WString.h"

#include <algorithm>

CQVCellNameIndex::CQVCellNameIndex() = default;
CQVCellNameIndex::~CQVCellNameIndex() = default;

std::u16string CQVCellNameIndex::Key(const char16_t* name)
{
    std::u16string key;
    if (!name)
        return key;
    for (; *name; ++name)
        key.push_back(qvwin::ToLower(*name));
    return key;
}

// An item added again loses its old place and gets a new order number. It may then be pending
// twice, but Settle skips it once it is indexed.
void CQVCellNameIndex::Added(CDocItem* item)
{
    if (!item)
        return;
    Entry& e = m_items[item];
    Unindex(e);
    e = Entry{};
    e.order = m_next++;
    m_pending.push_back(item);
}

void CQVCellNameIndex::Removed(CDocItem* item)
{
    auto it = m_items.find(item);
    if (it == m_items.end())
        return;
    Unindex(it->second);
    m_items.erase(it);
    // A pending pointer left behind is skipped by Settle: it is no longer among the items.
}

void CQVCellNameIndex::Renamed(CQVCell* cell)
{
    auto it = cell ? m_items.find(cell) : m_items.end();
    // An item still pending needs nothing here, since Settle will read its new name.
    if (it == m_items.end() || !it->second.indexed)
        return;
    Unindex(it->second);
    Index(cell, it->second);
}

void CQVCellNameIndex::Forget(CQVCell* cell)
{
    auto it = cell ? m_items.find(cell) : m_items.end();
    if (it == m_items.end())
        return;
    Unindex(it->second);
    // Marked as indexed although it is not filed, so that a later Settle does not bring the cell
    // back.
    it->second.indexed = true;
}

void CQVCellNameIndex::Unindex(Entry& e)
{
    // The cell is null for pending items and for items that are not cells.
    if (!e.cell)
        return;
    auto named = m_byName.find(e.key);
    if (named != m_byName.end()) {
        named->second.erase(e.order);
        if (named->second.empty())
            m_byName.erase(named);
    }
    e.cell = nullptr;
    e.key.clear();
}

void CQVCellNameIndex::Index(CDocItem* item, Entry& e)
{
    e.indexed = true;
    if (auto* cell = dynamic_cast<CQVCell*>(item)) {
        e.cell = cell;
        e.key = Key(cell->GetName());
        m_byName[e.key][e.order] = cell;
    }
}

void CQVCellNameIndex::Settle()
{
    std::vector<CDocItem*> pending;
    pending.swap(m_pending);
    for (CDocItem* item : pending) {
        auto it = m_items.find(item);
        if (it != m_items.end() && !it->second.indexed)
            Index(item, it->second);
    }
}

std::vector<CQVCell*> CQVCellNameIndex::Find(const char16_t* name)
{
    std::vector<CQVCell*> out;
    if (!name)
        return out;
    Settle();
    auto named = m_byName.find(Key(name));
    if (named != m_byName.end())
        for (const auto& [order, cell] : named->second)
            out.push_back(cell);
    return out;
}

void CQVCellNameIndex::Clear()
{
    m_items.clear();
    m_pending.clear();
    m_byName.clear();
}

long long CQVCellNameIndex::NextNumber(const char16_t* prefix) const
{
    auto it = m_numbers.find(Key(prefix));
    return it == m_numbers.end() ? 0 : it->second;
}

void CQVCellNameIndex::NumberUsed(const char16_t* prefix, long long n)
{
    long long& next = m_numbers[Key(prefix)];
    // The number never goes down: after 7 the next is 8, and a later 3 leaves it at 8.
    next = std::max(next, n + 1);
}
