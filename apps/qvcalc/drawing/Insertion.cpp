/*
 * Puts new charts, embedded objects and pictures on the shown sheet's drawing layer, and carries
 * drawing objects to and from the clipboard. Each operation first gets the layer through LayerOf,
 * which also publishes the sheet to it, and works in that layer's context. New content is made
 * first, sized from its own extent and placed at a cell, then inserted into the drawing's root
 * through AsOneStep so that one undo removes it; a chart sheet goes through NewDrawingChartSheet
 * instead. Client items and chart data sources are held by hand, so the failure paths have to give
 * them back.
 */
#include "apps/qvcalc/drawing/Insertion.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/drawing/ChartSheets.h"
#include "apps/qvcalc/drawing/CommentNotes.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/GridView.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "libs/qvo/signals/Signals.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/user/Clipboard.h"
#include "platform/win/Locale.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <algorithm>

using namespace qvo;

namespace calcdraw {

namespace {

// Registering the same name gives the same id throughout the session, so it is done once and kept.
CLIPFORMAT ShapeFormat()
{
    static const UINT format = RegisterClipboardFormatW(kShapeClipboardFormat);
    return CLIPFORMAT(format);
}

// Copying, asking and pasting all use this one description, so they agree on the medium, a stream.
// An index of -1 stands for the whole content.
FORMATETC ShapeFormatEtc()
{
    FORMATETC f{};
    f.cfFormat = ShapeFormat();
    f.ptd = nullptr;
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = TYMED_ISTREAM;
    return f;
}

// The view's layer with the shown sheet published; null without a sheet.
CSSheetDrawingLayer* LayerOf(CSGridView& view, STUB_sheet*& stub)
{
    // The stub can be set while the layer is still null, so callers have to test the layer, not
    // the stub.
    CSDoc* sheet = view.GetActiveSheet();
    stub = sheet ? GetSheetStub(*sheet) : nullptr;
    CSSheetDrawingLayer* layer = stub ? ViewDrawingLayer(view) : nullptr;
    if (layer)
        layer->ShowSheet(stub);
    return layer;
}

// Runs the edit as one step of the sheet's undo list named by the string id.
template <class Edit>
bool AsOneStep(const ctx::c_ctx& ctx, UINT name, Edit&& edit)
{
    // Recording is closed only if it was opened here, and it is closed whether or not the edit
    // succeeded, so a failed edit does not leave it running. The tape of a failed edit is not
    // passed on to the undo list.
    const bool recording = undo::help::record_on(ctx).succeeded();
    const bool done = edit();
    TPtr<undo::I_tape> tape = recording ? undo::help::record_off(ctx) : TPtr<undo::I_tape>();
    // The name is a string resource id carried in a pointer, as the platform does for resources.
    // No text lies behind it and it must not be read as a string.
    if (tape && done)
        undo::help::pack_and_pass_rsrc(ctx, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(name)), {}, tape);
    return done;
}

} // namespace

namespace {

// A chart about to be placed: the data source over its range and its client item, placed at
// its natural size from a cell.
struct NewChart {
    // The context is a pointer to the layer's own, so this record must not outlive the layer.
    const ctx::c_ctx* ctx = nullptr;
    IQVDataSource* data = nullptr;
    zoo::ole::I_client_item* item = nullptr;
    Placement at;
    // Drops the item and the data source when the chart does not come to be.
    void Discard()
    {
        // This needs the context, the item and the data source all set, so it may be called only
        // after MakeChart has created the item. It must not follow FillChart, which has already
        // released the data source.
        DiscardWorkbookClientItem(*ctx, item);
        data->Release();
    }
};

// The range's data source and a new chart's client item, placed with its top-left corner at
// (col, row); false, with nothing left behind, when either cannot be made.
bool MakeChart(CSGridView& view, CSSheetDrawingLayer& layer, CSWorkbook& wb, CSDoc& sheet, const RECT& range,
               int col, int row, NewChart& chart)
{
    chart.data = CreateSheetDataSource(&wb);
    // The range is set before an item exists, so on failure only the data source has to be given
    // back. From the item's creation on, Discard undoes both.
    if (!SetSourceRange(chart.data, sheet.GetSheetIndex(), range.left, range.top, range.right, range.bottom)) {
        chart.data->Release();
        return false;
    }
    chart.ctx = &layer.Context();
    chart.item = CreateWorkbookClientItem(*chart.ctx);
    if (!chart.item->create_stored_item_embed(CLSID_QVChart, nullptr)) {
        chart.Discard();
        return false;
    }
    const DPoint extent = chart.item->get_extent_pt();
    // A missing width or height is replaced on its own by 288 or 216 points, which is 4 by 3
    // inches. An extent of 300 by 0 therefore gives a chart of 300 by 216.
    chart.at = CellToDrawingRect(view, extent.x > 0 ? extent.x : 288, extent.y > 0 ? extent.y : 216, col, row);
    return true;
}

// The placed chart takes its data and type; the data source is let go.
void FillChart(const NewChart& chart, const TPtr<I_the_object>& object, LONG type, LONG subType)
{
    // The data is attached before the columns are created and the type is changed. The caller's
    // reference to the data source is released even when the object yields no chart, so each
    // placed chart passes through here exactly once.
    if (IQVChart* drawn = GetDrawingChart(query<I_base_object>(object), *chart.ctx)) {
        drawn->SetLocaleID(GetUserDefaultLCID());
        drawn->put_Data(chart.data);
        drawn->CreateColumnChart();
        drawn->ChangeType(qvChartType(type), qvChartSubType(subType));
        drawn->Release();
    }
    chart.data->Release();
}

} // namespace

// The selection's right and bottom are inclusive: the chart goes to the first row below it, at its
// left column. Rows 0 to 4 put the chart at row 5.
bool InsertChartFromSelection(CSGridView& view, int left, int top, int right, int bottom, LONG type, LONG subType)
{
    STUB_sheet* stub = nullptr;
    CSSheetDrawingLayer* layer = LayerOf(view, stub);
    CSDoc* sheet = view.GetActiveSheet();
    CSWorkbook* wb = view.GetWorkbook();
    NewChart chart;
    // MakeChart dereferences the layer, sheet and workbook, so it has to stay last in this chain
    // of tests.
    if (!layer || !sheet || !wb ||
        !MakeChart(view, *layer, *wb, *sheet, RECT{left, top, right, bottom}, left, bottom + 1, chart))
        return false;
    const ctx::c_ctx& c = *chart.ctx;
    TPtr<I_the_object> object = zoo::create_ole(c, chart.at.rect, chart.item);
    // The item is discarded only when no object was made from it. The data source is released
    // either way, since FillChart will not run.
    if (!object || !chart.at.root) {
        if (!object)
            DiscardWorkbookClientItem(c, chart.item);
        chart.data->Release();
        return false;
    }
    AsOneStep(c, kUndoOleObject,
              [&] { return chart.at.root->insert(c, query<I_base_object>(object), -1).succeeded(); });
    // The chart takes its data after the insertion, outside the recorded step.
    FillChart(chart, object, type, subType);
    view.Invalidate(TRUE);
    return true;
}

// The chart goes onto a sheet of its own, so the cell only serves to compute the object's
// rectangle. The smaller of each pair is taken because a selection can be dragged backwards:
// columns 5 to 2 start at 2.
bool InsertChartSheet(CSGridView& view, int left, int top, int right, int bottom)
{
    STUB_sheet* stub = nullptr;
    CSSheetDrawingLayer* layer = view.GetHostWindow() ? LayerOf(view, stub) : nullptr;
    CSDoc* sheet = view.GetActiveSheet();
    CSWorkbook* wb = view.GetWorkbook();
    NewChart chart;
    if (!layer || !sheet || !wb ||
        !MakeChart(view, *layer, *wb, *sheet, RECT{left, top, right, bottom}, std::min(left, right),
                   std::min(top, bottom), chart))
        return false;
    TPtr<I_the_object> object = zoo::create_ole(*chart.ctx, chart.at.rect, chart.item);
    CSDoc* chartSheet =
        object ? NewDrawingChartSheet(*wb, wb->MakeObjectName(CLSID_QVChart), query<I_base_object>(object)) : nullptr;
    if (!chartSheet) {
        chart.Discard();
        return false;
    }
    // From here the data source belongs to FillChart, so Discard is used only on the failure path
    // above.
    FillChart(chart, object, 0, 0);
    view.Invalidate(TRUE);
    return true;
}

namespace {

// The client item that make fills, placed with its top-left corner at the cell as one step.
template <typename Make>
bool PlaceNewOleObject(CSGridView& view, int col, int row, Make make)
{
    // The callable fills a client item that already exists in the document, and the rest is the
    // same for a class id and for the dialog. Every failure before the object exists has to
    // discard that item.
    STUB_sheet* stub = nullptr;
    CSSheetDrawingLayer* layer = LayerOf(view, stub);
    if (!layer)
        return false;
    const ctx::c_ctx& c = layer->Context();
    zoo::ole::I_client_item* item = CreateWorkbookClientItem(c);
    // An object that cannot be made leaves no item behind: the document keeps nothing of it.
    if (!make(*item) || !item->com_object()) {
        DiscardWorkbookClientItem(c, item);
        return false;
    }
    const DPoint extent = item->get_extent_pt();
    // The natural size is read only after the item has been filled, with the same fallback as for
    // charts.
    const Placement at = CellToDrawingRect(view, extent.x > 0 ? extent.x : 288, extent.y > 0 ? extent.y : 216, col, row);
    // Without a root no object is created, so a missing root and a failed creation share the
    // cleanup below.
    TPtr<I_the_object> object = at.root ? zoo::create_ole(c, at.rect, item) : TPtr<I_the_object>();
    if (!object) {
        DiscardWorkbookClientItem(c, item);
        return false;
    }
    // The caller gets the result of the insertion itself. The view change and the redraw follow in
    // either case.
    const bool placed =
        AsOneStep(c, kUndoOleObject, [&] { return at.root->insert(c, query<I_base_object>(object), -1).succeeded(); });
    signals::fire_view_change(c);
    view.Invalidate(TRUE);
    return placed;
}

} // namespace

bool InsertOleObject(CSGridView& view, REFCLSID clsid, int col, int row)
{
    return PlaceNewOleObject(view, col, row,
                             [&](zoo::ole::I_client_item& item) { return item.create_stored_item_embed(clsid, nullptr); });
}

bool InsertOleObject(CSGridView& view, COleInsertDialog& dialog, int col, int row)
{
    // The dialog works on the framework's client item class, which is reached by a cast across
    // from the interface. If the cast fails, or the dialog creates nothing, the false answer makes
    // the caller discard the item.
    return PlaceNewOleObject(view, col, row, [&](zoo::ole::I_client_item& item) {
        auto* client = dynamic_cast<COleClientItem*>(&item);
        return client && dialog.CreateItem(client);
    });
}

bool InsertPainting(CSGridView& view, int left, int top, int right, int bottom)
{
    // The object goes below the selection at its left column, whichever way it was dragged: rows 6
    // to 2 give row 7.
    return InsertOleObject(view, kPaintingClass, std::min(left, right), std::max(top, bottom) + 1);
}

namespace {

// A picture of the image pool placed with its top-left corner at the cell, as one step.
bool PlaceImage(CSGridView& view, CSSheetDrawingLayer& layer, LONG image, const TDPoint<double>& size, int col, int row)
{
    const ctx::c_ctx& c = layer.Context();
    // The image is already in the pool here and is referred to by its number; the rectangle comes
    // from its size and the cell.
    const Placement at = CellToDrawingRect(view, size.x, size.y, col, row);
    TPtr<I_the_object> picture = zoo::create_image(c, at.rect, ULONG(image));
    if (!picture || !at.root)
        return false;
    AsOneStep(c, kUndoPicture, [&] { return at.root->insert(c, query<I_base_object>(picture), -1).succeeded(); });
    signals::fire_view_change(c);
    view.Invalidate(TRUE);
    return true;
}

} // namespace

bool InsertPictureFile(CSGridView& view, const std::u16string& path, int col, int row)
{
    STUB_sheet* stub = nullptr;
    CSSheetDrawingLayer* layer = LayerOf(view, stub);
    if (!layer)
        return false;
    LONG image = 0;
    TDPoint<double> size{200, 200};
    // An image number of 0 means no image, even when the call reports success.
    if (load_image(path, 0, image, size).is_failure() || image == 0)
        return false;
    return PlaceImage(view, *layer, image, size, col, row);
}

bool PastePicture(CSGridView& view, int col, int row)
{
    // This test comes first, so that without a picture on the clipboard the layer is not touched.
    if (!check_is_image_avail_in_clipboard())
        return false;
    STUB_sheet* stub = nullptr;
    CSSheetDrawingLayer* layer = LayerOf(view, stub);
    if (!layer)
        return false;
    // The order is the order of preference: the metafile comes first, then the bitmaps, then the
    // registered formats. With both a bitmap and PNG on the clipboard the bitmap is used, and PNG
    // is tried only if the bitmap cannot be loaded. A registration that fails gives 0 and is
    // skipped below.
    const UINT formats[] = {CF_ENHMETAFILE, CF_DIB, CF_BITMAP, RegisterClipboardFormatW(u"PNG"),
                            RegisterClipboardFormatW(u"JFIF"), RegisterClipboardFormatW(u"GIF")};
    for (UINT format : formats) {
        if (!format || !IsClipboardFormatAvailable(format))
            continue;
        // Image and size start afresh for each format, so a failed attempt leaves nothing behind
        // for the next.
        LONG image = 0;
        TDPoint<double> size{200, 200};
        if (paste_image(0, WORD(format), image, size).is_failure() || image == 0)
            continue;
        return PlaceImage(view, *layer, image, size, col, row);
    }
    return false;
}

bool CopyDrawingObjects(CSGridView& view, const std::vector<TPtr<I_base_object>>& objects, bool cut)
{
    STUB_sheet* stub = nullptr;
    CSSheetDrawingLayer* layer = LayerOf(view, stub);
    if (!layer || objects.empty())
        return false;
    IStream* stream = nullptr;
    // TRUE makes the stream own its memory, which is freed with the stream's last reference.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return false;
    const ctx::c_ctx& c = layer->Context();
    if (!impex::escher::copy(c, TComPtr<IStream>(stream), iterators::impl::make_simple<object_iterator>(objects))) {
        stream->Release();
        return false;
    }
    LARGE_INTEGER zero{};
    // Writing left the position behind the data. Without going back to the start, a reader would
    // find nothing from there on.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    // The source is not deleted here: SetClipboard hands it over to the clipboard.
    auto* source = new COleDataSource;
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = stream; // the data source takes the reference
    FORMATETC format = ShapeFormatEtc();
    source->CacheData(ShapeFormat(), &medium, &format);
    // A chart alone also goes as its chart image, which keeps its data sources.
    if (objects.size() == 1)
        if (IQVChart* chart = GetDrawingChart(objects.front(), c)) {
            // The chart image has to be added before SetClipboard, while the source is still being
            // filled.
            CacheChartImage(chart, *source);
            chart->Release();
        }
    source->SetClipboard();
    // Cutting deletes only after the copy has been written and handed over; the failures above
    // return with the objects still in place. All the objects go in one undo step.
    if (cut)
        AsOneStep(c, kUndoDelete, [&] {
            TPtr<I_objects> set =
                create_batch_objects(c, iterators::impl::make_simple<object_iterator>(objects));
            return stub->delete_objects(c, set).succeeded();
        });
    view.Invalidate(TRUE);
    return true;
}

bool CanPasteDrawingObjects()
{
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return false;
    FORMATETC format = ShapeFormatEtc();
    // This only asks whether the format is offered and fetches no data. The comparison is with
    // S_OK because S_FALSE would also count as success.
    const bool offered = data->QueryGetData(&format) == S_OK;
    data->Release();
    return offered;
}

bool PasteDrawingObjects(CSGridView& view)
{
    STUB_sheet* stub = nullptr;
    CSSheetDrawingLayer* layer = LayerOf(view, stub);
    if (!layer)
        return false;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return false;
    FORMATETC format = ShapeFormatEtc();
    STGMEDIUM medium{};
    const HRESULT got = data->GetData(&format, &medium);
    data->Release();
    // A successful call can still bring another medium or an empty stream pointer. That medium
    // belongs to the caller and has to be released; after a failed call there is nothing to
    // release.
    if (FAILED(got) || medium.tymed != TYMED_ISTREAM || !medium.pstm) {
        if (SUCCEEDED(got))
            ReleaseStgMedium(&medium);
        return false;
    }
    LARGE_INTEGER zero{};
    medium.pstm->Seek(zero, STREAM_SEEK_SET, nullptr);
    const ctx::c_ctx& c = layer->Context();
    // The count from before the paste shows whether exactly one object was added, and is also its
    // index: with 4 objects before and 5 after, the new one is at 4.
    const LONG before = stub->count();
    const bool pasted = AsOneStep(c, kUndoPaste, [&] {
        return impex::escher::paste(c, TComPtr<IStream>(medium.pstm),
                                    TPtr<I_root_group>(static_cast<I_root_group*>(stub)));
    });
    // The medium is released only after the paste has read its stream, and whether or not the
    // paste succeeded.
    ReleaseStgMedium(&medium);
    // A chart pasted alone takes its data sources from its chart image, when one came with it.
    if (pasted && stub->count() == before + 1)
        if (IQVChart* chart = GetDrawingChart(stub->Objects().at(before), c)) {
            PasteChart(chart, view.GetWorkbook());
            chart->Release();
        }
    view.Invalidate(FALSE);
    return pasted;
}

} // namespace calcdraw
