#include "apps/qvcalc/views/PivotList.h"

#include <algorithm>

int RemovePivotTable(CSPivotList& list, const CSPivotTable* table)
{
    // Every entry is removable: keeping the first would leave a table the user removed.
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == table; });
    if (!table || it == list.end())
        return 0;
    list.erase(it);
    return 1;
}

CSPivotTable* AddPivotTable(CSPivotList& list, const CSPivotWizardRun& wizard)
{
    std::unique_ptr<CSPivotTable> table = wizard ? wizard() : nullptr;
    if (!table)
        return nullptr;
    list.push_back(std::move(table));
    return list.back().get();
}
