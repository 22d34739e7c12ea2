/*
 * Adds pivot tables to a sheet's list and removes them. The overload that takes a view wraps the
 * wizard in a lambda and hands that to the other overload, so the default style and the append
 * happen in one place for both. The list owns the tables; callers get a plain pointer that is good
 * at most until RemovePivotTable erases the entry.
 */
#include "apps/qvcalc/views/PivotList.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotSheetTable.h"
#include "apps/qvcalc/views/GridView.h"
#include "platform/mfc/CString.h"

#include <algorithm>

int RemovePivotTable(CSPivotList& list, const CSPivotTable* table)
{
    // Every entry is removable: keeping the first would leave a table the user removed.
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == table; });
    // The null test matters even after the search, since a null table would match an empty entry.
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
    // A new table is designed in the program's default style.
    CString style;
    style.LoadString(10721);
    table->texts[1] = std::u16string(style.GetString(), size_t(style.GetLength()));
    list.push_back(std::move(table));
    return list.back().get();
}

CSPivotTable* AddPivotTable(CWnd* host, CSPivotList& list, CSGridView& sheet)
{
    CSWorkbook* book = sheet.GetWorkbook();
    CSDoc* doc = sheet.GetActiveSheet();
    if (!book || !doc)
        return nullptr;
    return AddPivotTable(list, [&]() -> std::unique_ptr<CSPivotTable> {
        std::unique_ptr<CSPivotSheetTable> made = CreatePivotTable(host, *book, &sheet);
        if (!made)
            return nullptr;
        // The sheet name has to be on made before StorePivotTable, which is the last use of made
        // before it is destroyed.
        const CString name = book->GetSheetName(doc->GetSheetIndex());
        made->sheetName = std::u16string(name.GetString(), size_t(name.GetLength()));
        auto stored = std::make_unique<CSPivotTable>();
        StorePivotTable(*made, *stored);
        return stored;
    });
}
