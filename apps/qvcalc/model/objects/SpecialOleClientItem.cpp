#include "apps/qvcalc/model/objects/SpecialOleClientItem.h"

#include "apps/qvcalc/drawing/ChartTypes.h"
#include "apps/qvcalc/model/workbook/Workbook.h"

IMPLEMENT_SERIAL(CSSpecialOleClientItem, CQVOleRectItem, 1 | VERSIONABLE_SCHEMA)

CSSpecialOleClientItem::CSSpecialOleClientItem() = default;

CSSpecialOleClientItem::CSSpecialOleClientItem(COleDocument* pDoc, CQVOleItem* pOleItem)
    : CQVOleRectItem(pDoc, pOleItem)
{
}

CSSpecialOleClientItem::~CSSpecialOleClientItem() = default;

BOOL CSSpecialOleClientItem::IsBlank() const
{
    if (calcdraw::IsChartObject(GetObjectUnknown()))
        return FALSE;
    return CQVOleRectItem::IsBlank();
}

void CSSpecialOleClientItem::Serialize(CArchive& ar)
{
    CQVOleRectItem::Serialize(ar);
    calcdraw::SerializeItemChart(GetObjectUnknown(), dynamic_cast<CSWorkbook*>(GetDocument()), ar);
}
