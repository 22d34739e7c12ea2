#include "apps/qvcalc/drawing/Comments.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/win/Locale.h"
#include "servers/qvchart/public/QVChartAutomation.h"

using namespace qvo;

namespace calcdraw {

namespace {

constexpr UINT kNoUndoLabel = 10123;

TPtr<I_base_object> Base(const TPtr<I_the_object>& o)
{
    return query<I_base_object>(o);
}

} // namespace

ULONG CommentKeyOf(TPtr<I_base_object> note)
{
    return impex::identity_of(query<I_entity>(note));
}

TPtr<I_the_object> CreateCommentNote(STUB_sheet& sheet, const ctx::c_ctx& ctx, const DRect& rect, const WCHAR* text)
{
    TPtr<I_the_object> note = zoo::create_text_note(sheet.Context(), rect, text);
    if (note)
        AttachCommentNote(sheet, ctx, Base(note));
    return note;
}

void AttachCommentNote(STUB_sheet& sheet, const ctx::c_ctx& ctx, TPtr<I_base_object> note)
{
    TPtr<I_properties> p = query<I_properties>(note);
    if (!note || !p)
        return;
    CSDoc* doc = sheet.Doc();
    const BOOL was = doc ? doc->SetRecordingUndo(FALSE) : TRUE;
    if (doc)
        doc->SetUndoLabel(kNoUndoLabel);
    p->set_property(ctx, prop_comment, c_variant::make<LONG>(1));
    p->set_property(ctx, prop_comment_key, c_variant::make<ULONG>(CommentKeyOf(note)));
    sheet.RememberNote(CommentKeyOf(note), note);
    sheet.remove(ctx, note);
    sheet.insert(ctx, note, -1);
    if (doc) {
        doc->SetRecordingUndo(was);
        if (!was)
            doc->SetUndoLabel(kNoUndoLabel);
    }
}

TPtr<I_the_object> CreateItemObject(STUB_sheet& sheet, const DRect& rect, zoo::ole::I_client_item* item)
{
    const ctx::c_ctx& c = sheet.Context();
    TPtr<I_the_object> object = item ? zoo::create_ole(c, rect, item) : zoo::create_pic_frame(c, rect, 0xB0004);
    if (!object)
        return {};
    sheet.move_in(c, Base(object), rect);
    if (item) {
        CLSID clsid{};
        item->get_clsid(&clsid);
        if (clsid == CLSID_QVChart)
            if (IQVChart* chart = GetDrawingChart(Base(object), c)) {
                chart->SetLocaleID(GetUserDefaultLCID());
                chart->Release();
            }
    }
    return object;
}

TPtr<I_the_object> CreateImportedAutoShape(STUB_sheet& sheet, const DRect& rect)
{
    TPtr<I_the_object> shape = zoo::create_autoshape(sheet.Context(), rect, 1, TComPtr<IUnknown>());
    if (shape)
        sheet.move_in(sheet.Context(), Base(shape), rect);
    return shape;
}

int BindImportedOleItems(STUB_sheet& sheet, const ctx::c_ctx& ctx, int sheetNumber, const std::vector<SheetItem>& items)
{
    std::vector<zoo::ole::I_client_item*> own;
    for (const SheetItem& i : items)
        if (i.sheet == sheetNumber && i.item)
            own.push_back(i.item);
    if (own.empty())
        return 0;
    if (sheet.IsChartSheet()) {
        const DPoint extent = own.front()->get_extent_pt();
        const DRect at{0, 0, extent.x, extent.y};
        TPtr<I_the_object> object = zoo::create_ole(ctx, at, own.front());
        if (!object)
            return 0;
        sheet.move_in(ctx, Base(object), at);
        return 1;
    }
    size_t next = 0;
    const std::vector<TPtr<I_base_object>> objects = sheet.Objects().items();
    for (const TPtr<I_base_object>& o : objects) {
        if (next >= own.size())
            break;
        TPtr<I_properties> p = query<I_properties>(o);
        TPtr<I_the_object> shell = query<I_the_object>(o);
        if (!p || !shell || !p->has_property(ctx, prop_ole_placeholder))
            continue;
        TPtr<I_decorator> part = zoo::ole::create_object(ctx, own[next++]);
        if (!part)
            continue;
        shell->add_decorator(ctx, part);
        if (TPtr<I_anchor> a = query<I_anchor>(o)) {
            const DRect r = a->get_rect(ctx);
            a->set_rect(ctx, r.x0, r.y0, r.x1, r.y1);
        }
    }
    return int(next);
}

zoo::ole::I_client_item* ReleaseObjectItem(STUB_sheet& sheet, const ctx::c_ctx& ctx, TPtr<I_base_object> object)
{
    TPtr<I_entity> part = GetDrawingOleObject(object, ctx);
    TPtr<zoo::ole::I_ole_object> ole = query<zoo::ole::I_ole_object>(part);
    zoo::ole::I_client_item* item = ole ? ole->client_item() : nullptr;
    if (!item)
        return nullptr;
    // Let go of the item first: taking a chart off the sheet would disconnect its data.
    if (TPtr<zoo::ole::I_item_sink> sink = query<zoo::ole::I_item_sink>(part))
        sink->item_gone();
    item->assign_to(TPtr<zoo::ole::I_item_sink>());
    sheet.remove(ctx, object);
    return item;
}

IDrawing* GetShapeDrawing(TPtr<I_base_object> object, const ctx::c_ctx& ctx)
{
    TPtr<I_old_shape> shape = query<I_old_shape>(object ? object->get_shape(ctx) : TPtr<I_shape>());
    if (!shape)
        return nullptr;
    TComPtr<IUnknown> unknown = shape->native_drawing().get<TComPtr<IUnknown>>({});
    IDrawing* drawing = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&drawing))))
        return nullptr;
    return drawing;
}

void* GetNotePointer(TPtr<I_base_object> object, const ctx::c_ctx& ctx)
{
    TPtr<I_properties> p = query<I_properties>(object);
    return p ? p->get_property(ctx, prop_cell_comment).get<void*>(nullptr) : nullptr;
}

} // namespace calcdraw
