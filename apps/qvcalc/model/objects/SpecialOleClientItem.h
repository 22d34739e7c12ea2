// CSSpecialOleClientItem: the client item the workbook makes for objects inserted, pasted or
// dropped onto a sheet, charts among them; an embedded chart's data sources are stored after
// the rectangle item, under the class tag "CSSpecialOleClientItem" (schema 1, versionable).
#pragma once

#include "libs/qvcore/items/QVOleRectItem.h"

class CSSpecialOleClientItem : public CQVOleRectItem {
    DECLARE_SERIAL(CSSpecialOleClientItem)
public:
    // For loading: no companion, no document.
    CSSpecialOleClientItem();
    // Joins the document; a null companion becomes a plain one (owned, as the rectangle item's).
    CSSpecialOleClientItem(COleDocument* pDoc, CQVOleItem* pOleItem);
    ~CSSpecialOleClientItem() override;

    // An embedded chart is never blank; anything else answers as the rectangle item.
    BOOL IsBlank() const override;
    // The rectangle item, then for a chart a marker string and its data (a chart's data that
    // cannot be read raises the chart side's archive error).
    void Serialize(CArchive& ar) override;
};
