// CQVCellNameIndex: a document's cells by name, without regard to case, kept as items join and
// leave the document and as cells are renamed, so that finding a cell or a free name costs
// log n instead of a walk over every item.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CDocItem;
class CQVCell;

class CQVCellNameIndex {
public:
    CQVCellNameIndex();
    ~CQVCellNameIndex();
    CQVCellNameIndex(const CQVCellNameIndex&) = delete;
    CQVCellNameIndex& operator=(const CQVCellNameIndex&) = delete;

    // An item joined the document's list (at its end); it is looked at when next asked, as it
    // may still be under construction now. Null is ignored.
    void Added(CDocItem* item);
    // An item left the document (possibly from its destructor: it is not looked at).
    void Removed(CDocItem* item);
    // The cell's name changed (or it became a cell); ignored for an item not of the document.
    void Renamed(CQVCell* cell);
    // The cell is going (its destructor): it stays an item but is no longer found by name.
    void Forget(CQVCell* cell);
    // The cells of that name in the document's order; empty for none or a null name.
    std::vector<CQVCell*> Find(const char16_t* name);
    // Forgets everything: the items are added again by the caller.
    void Clear();

    // The number to go on from for names made of prefix and a number: one past the last given.
    long long NextNumber(const char16_t* prefix) const;
    void NumberUsed(const char16_t* prefix, long long n);

    // The name as compared: each unit folded as the case-blind comparison folds it, up to a null.
    static std::u16string Key(const char16_t* name);

private:
    struct Entry {
        std::uint64_t order = 0;
        bool indexed = false;
        CQVCell* cell = nullptr; // set once indexed as a cell
        std::u16string key;
    };
    void Settle();
    void Index(CDocItem* item, Entry& e);
    void Unindex(Entry& e);

    std::unordered_map<CDocItem*, Entry> m_items;
    std::vector<CDocItem*> m_pending;
    std::map<std::u16string, std::map<std::uint64_t, CQVCell*>> m_byName;
    std::unordered_map<std::u16string, long long> m_numbers;
    std::uint64_t m_next = 0;
};
