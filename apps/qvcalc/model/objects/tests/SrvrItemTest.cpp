#include "apps/qvcalc/model/objects/SrvrItem.h"

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

namespace {

class SrvrItem : public booktest::BookTest {};

} // namespace

TEST_F(SrvrItem, AnEmbeddedWorkbookShowsFiveColumnsAndTenRowsWithHeadings)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    const int w = s->GetDefaultColumnWidth(), h = s->GetDefaultRowHeight();
    const CSize extent = CSSrvrItem::ComputeExtent(*wb, 96, 96);
    EXPECT_EQ(extent.cx, LONG(((5 * w + 48) * 2540 + 48) / 96));
    EXPECT_EQ(extent.cy, LONG(((10 * h + 16) * 2540 + 48) / 96));
    s->SetZoom(200);
    EXPECT_EQ(CSSrvrItem::ComputeExtent(*wb, 96, 96).cx, LONG(((5 * w + 48) * 2 * 2540 + 48) / 96));
    Close(wb);
}
