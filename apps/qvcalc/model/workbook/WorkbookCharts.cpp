// The workbook's chart sheets: sheets that show one chart, made in front of the others, and the
// items that move between sheets.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/formats/FormatContextScope.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace {

// Makes, fills and removes the sheets that hold a single chart: a new one goes in at index 0,
// while a new worksheet is appended at the end. An item belongs to a sheet through the number in
// its m_sheetIndex, so moving it means storing another index. Inserting or deleting in front
// shifts the sheets behind, so an index taken before such a step must be corrected or looked up
// again by name.
constexpr UINT kObjectStem = 10671;

} // namespace

// The stem comes from the class's registered short type name, then the string resource, then the
// literal; an empty result falls through to the next source. Spaces become underscores before the
// name is made unique, so "Bitmap Image" gives Bitmap_Image.
std::u16string CSWorkbook::MakeObjectName(REFCLSID clsid) const
{
    std::u16string stem;
    LPOLESTR type = nullptr;
    if (SUCCEEDED(OleRegGetUserType(clsid, USERCLASSTYPE_SHORT, &type)) && type)
        stem = type;
    CoTaskMemFree(type);
    if (stem.empty()) {
        CString text;
        if (text.LoadString(kObjectStem))
            stem.assign(text.GetString(), size_t(text.GetLength()));
    }
    if (stem.empty())
        stem = u"Object";
    std::replace(stem.begin(), stem.end(), u' ', u'_');
    return MakeUniqueSheetName(stem);
}

CSDoc* CSWorkbook::NewChartSheet(std::u16string_view name, const std::function<bool(CSDoc&)>& adopt)
{
    if (m_sheetCount >= kMaxSheets || IsNameRefused(name))
        return nullptr;
    BeginWaitCursor();
    std::unique_ptr<CSDoc> sheet;
    {
        CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
        sheet = std::make_unique<CSDoc>(this, name);
    }
    sheet->SetChartSheet(true);
    CSDoc* raw = sheet.get();
    SaveFrameState(m_active);
    InsertSheetObject(std::move(sheet), 0, name);
    // The sheet that was active moved up with the others.
    m_active = BYTE(m_active + 1);
    // The callback runs once the sheet stands at index 0, so it may store that index. If it
    // refuses, the name is taken from the registry while m_names[0] is still this sheet's, and the
    // detached sheet is destroyed with back.
    if (adopt && !adopt(*raw)) {
        m_registry.Remove(m_names[0]);
        std::unique_ptr<CSDoc> back = DetachSheet(0);
        if (m_tabs)
            m_tabs->RecalcLayout();
        EndWaitCursor();
        return nullptr;
    }
    if (m_tabs)
        m_tabs->RecalcLayout();
    ActivateSheet(0);
    SetModifiedFlag();
    EndWaitCursor();
    return raw;
}

int CSWorkbook::FindOrMakeWorksheet(std::u16string_view name)
{
    int n = FindSheetByName(name);
    if (n < 0) {
        if (m_sheetCount >= kMaxSheets || IsNameRefused(name))
            return -1;
        std::unique_ptr<CSDoc> sheet;
        {
            CSFormatContextScope scope(m_records, m_cellFormats, m_numberFormats);
            sheet = std::make_unique<CSDoc>(this, name);
        }
        // Appending keeps the existing indexes: with three sheets the new one gets index 3.
        n = m_sheetCount;
        InsertSheetObject(std::move(sheet), n, name);
        if (m_tabs)
            m_tabs->RecalcLayout();
    }
    const CSDoc* sheet = GetSheet(n);
    // A chart sheet found under the name is no target; callers see the same -1 as for a refused
    // name or a full workbook.
    return sheet && sheet->IsChartSheet() ? -1 : n;
}

BOOL CSWorkbook::MoveItemToSheet(std::u16string_view name, CSCntrItem* item)
{
    if (!item)
        return FALSE;
    BeginWaitCursor();
    const int n = FindOrMakeWorksheet(name);
    if (n >= 0) {
        item->m_sheetIndex = BYTE(n);
        SetModifiedFlag();
    }
    EndWaitCursor();
    return n >= 0 ? TRUE : FALSE;
}

CSDoc* CSWorkbook::NewChartSheet(std::u16string_view name, CQVOleRectItem& item)
{
    auto* container = dynamic_cast<CSCntrItem*>(item.GetOleItem());
    if (!container)
        return nullptr;
    return NewChartSheet(name, [container](CSDoc&) {
        container->m_sheetIndex = 0;
        return true;
    });
}

CQVOleRectItem* CSWorkbook::GetChartSheetItem(int n) const
{
    const CSDoc* sheet = n >= 0 && n < m_sheetCount ? PeekSheet(n) : nullptr;
    if (!sheet || !sheet->IsChartSheet())
        return nullptr;
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* rect = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)))
            if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem()); item && item->m_sheetIndex == n)
                return rect;
    return nullptr;
}

BOOL CSWorkbook::MoveChartToSheet(CQVOleRectItem* item, std::u16string_view name)
{
    CSCntrItem* container = item ? dynamic_cast<CSCntrItem*>(item->GetOleItem()) : nullptr;
    if (!container)
        return FALSE;
    const int old = container->m_sheetIndex;
    // Only a chart sheet goes with its chart; a worksheet is never deleted here.
    if (GetChartSheetItem(old) != item || !MoveItemToSheet(name, container))
        return FALSE;
    // The item already belongs to its new sheet when the old one is deleted. Deletion moves later
    // sheets down, hence the second lookup by name: with the chart at 0 and the target at 2, the
    // target is now 1.
    DeleteSheet(old);
    const int now = FindSheetByName(name);
    if (now >= 0)
        ActivateSheet(now);
    SetModifiedFlag();
    return TRUE;
}
