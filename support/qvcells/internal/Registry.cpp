/*
 * Hands out a number for each cell manager and maps it back to the live pointer under one mutex.
 * Holders keep the number and ask again at each use; a removed number gives null.
 */
#include "support/qvcells/internal/Registry.h"

#include "support/qvcells/CellManager.h"

#include <mutex>
#include <unordered_map>

namespace cells::registry {

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<DWORD, CCCellManager*> live;
    DWORD next = 1;
};

Table& T()
{
    // Allocated once and never deleted, so managers destroyed during static destruction can still
    // call Remove.
    static auto* table = new Table();
    return *table;
}

} // namespace

DWORD Add(CCCellManager* manager)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    DWORD id = t.next++;
    if (t.next == 0)
        t.next = 1;
    t.live[id] = manager;
    return id;
}

void Remove(DWORD id)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    t.live.erase(id);
}

CCCellManager* Find(DWORD id)
{
    Table& t = T();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.live.find(id);
    return it != t.live.end() ? it->second : nullptr;
}

std::u16string SheetName(DWORD id)
{
    CCCellManager* m = Find(id);
    return m ? m->GetSheetTitle() : std::u16string();
}

} // namespace cells::registry
