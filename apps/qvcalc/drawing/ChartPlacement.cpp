#include "apps/qvcalc/drawing/ChartPlacement.h"

#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "servers/qvchart/public/QVChartAutomation.h"

namespace calcdraw {

namespace {

// A chart of 4 by 3 inches (points), at the sheet's top left, each further one lower.
constexpr double kWidth = 288, kHeight = 216, kMargin = 12;

} // namespace

IQVChart* PlaceImportedChart(CSDoc& sheet, int n, bool frameless)
{
    STUB_sheet* stub = GetSheetStub(sheet);
    if (!stub)
        return nullptr;
    const qvo::ctx::c_ctx c = stub->Context();
    qvo::zoo::ole::I_client_item* item = CreateWorkbookClientItem(c);
    if (!item)
        return nullptr;
    // An item that could not be made stays with the workbook, which ends it with the others.
    if (!item->create_stored_item_embed(CLSID_QVChart, nullptr))
        return nullptr;
    const double top = kMargin + n * (kHeight + kMargin);
    const qvo::DRect rect{kMargin, top, kMargin + kWidth, top + kHeight};
    qvo::TPtr<qvo::I_the_object> object = CreateItemObject(*stub, rect, item);
    if (!object)
        return nullptr;
    if (frameless)
        if (IDrawing* drawing = GetShapeDrawing(qvo::query<qvo::I_base_object>(object), c)) {
            IAttributeSet* set = nullptr;
            if (SUCCEEDED(drawing->GetAttributes(&set)) && set) {
                set->SetAttribute(508, 0);
                set->Release();
            }
            drawing->Release();
        }
    return GetDrawingChart(qvo::query<qvo::I_base_object>(object), c);
}

LONG AddPictureFileToPool(const std::u16string& path)
{
    LONG id = 0;
    qvo::TDPoint<double> size{0, 0};
    if (qvo::load_image(path, 0, id, size).is_failure())
        return 0;
    return id;
}

} // namespace calcdraw
