#include "apps/qvcalc/drawing/ShapeTools.h"

#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/GridView.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/RefCount.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/tools/CreateTool.h"
#include "libs/qvow/tools/CurveTools.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/public/Drawings.h"

#include <algorithm>
#include <vector>

using namespace qvo;

namespace calcdraw {

namespace {

constexpr LONG kAttrEndArrow = 465;
constexpr LONG kAttrStartArrow = 464;
constexpr UINT kTextArtText = 19135;
constexpr UINT kTextBoxText = 19136;

// A new object's first text from the language library; the fallback when it has none.
std::u16string DefaultText(const ctx::c_ctx& c, UINT id, const char16_t* fallback)
{
    rsrc::I_mgr* strings = c.entity<rsrc::I_mgr>(rsrc::key_manager).get();
    rsrc::I_str* text = strings ? strings->get_str(id) : nullptr;
    return text && text->text() ? std::u16string(text->text()) : std::u16string(fallback);
}

// The shape callback of a tool: the dragged rectangle becomes the object.
class S_SHAPE_CREATE_CALLBACK : public tools::CREATE_CALLBACK {
public:
    S_SHAPE_CREATE_CALLBACK(CSGridView* view, LONG type, IAttributeSet* attributes)
        : m_view(view), m_type(type), m_attributes(attributes)
    {
        if (m_attributes)
            m_attributes->AddRef();
    }
    ~S_SHAPE_CREATE_CALLBACK() override
    {
        if (m_attributes)
            m_attributes->Release();
    }
    void on_create(ctx::c_ctx ctx, const tools::CREATE_RESULT& result) override
    {
        (void)CreateFromShapeCallback(*m_view, ctx, m_type, m_attributes, result);
    }
    void on_cancel(ctx::c_ctx) override {}

private:
    CSGridView* m_view;
    LONG m_type;
    IAttributeSet* m_attributes;
};

// The curve callback of the scribble and curve tools: the path becomes a curve object.
class S_CURVE_CREATE_CALLBACK : public tools::SCRIBBLE_CALLBACK {
public:
    S_CURVE_CREATE_CALLBACK(CSGridView* view, IAttributeSet* attributes) : m_view(view), m_attributes(attributes)
    {
        if (m_attributes)
            m_attributes->AddRef();
    }
    ~S_CURVE_CREATE_CALLBACK() override
    {
        if (m_attributes)
            m_attributes->Release();
    }
    void done(ctx::c_ctx ctx, tools::CURVE_DATA data) override
    {
        if (data.count <= 0 || !data.points || !data.kinds || !data.area)
            return;
        const D_rotation mapping = data.area->transform(ctx);
        std::vector<TDPoint<double>> points(size_t(data.count));
        for (LONG i = 0; i < data.count; ++i)
            points[size_t(i)] = mapping.unapply(data.points[size_t(i)]);
        TPtr<I_the_object> curve = zoo::create_curve(ctx, UINT(data.count), points.data(), data.kinds.get(),
                                                     TComPtr<IUnknown>(m_attributes));
        TPtr<I_root_group> root = data.area->root_group();
        TPtr<I_anchor> anchor = query<I_anchor>(curve);
        if (!curve || !root || !anchor)
            return;
        const bool recording = undo::help::record_on(ctx).succeeded();
        root->place_in(ctx, query<I_base_object>(curve), anchor->get_rect(ctx));
        if (TPtr<undo::I_tape> tape = recording ? undo::help::record_off(ctx) : TPtr<undo::I_tape>())
            undo::help::pack_and_pass_rsrc(ctx, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(kUndoAutoShape)),
                                           {}, tape);
        m_view->Invalidate(TRUE);
    }
    void cancelled(ctx::c_ctx) override {}

private:
    CSGridView* m_view;
    IAttributeSet* m_attributes;
};

} // namespace

bool CreateFromShapeCallback(CSGridView& view, const ctx::c_ctx& ctx, LONG shapeType, IAttributeSet* attributes,
                             const tools::CREATE_RESULT& result)
{
    // From the area's view to the sheet's drawing units: only the centre turns, so the object
    // stays upright with the dragged width and height scaled.
    const D_rotation mapping = result.area ? result.area->transform(ctx) : D_rotation();
    const DRect dragged{std::min(result.rect.x0, result.rect.x1), std::min(result.rect.y0, result.rect.y1),
                        std::max(result.rect.x0, result.rect.x1), std::max(result.rect.y0, result.rect.y1)};
    const DRect rect = mapping.unapply_to_rect(dragged);
    TPtr<I_the_object> object;
    UINT name = kUndoAutoShape;
    if (IsTextArtType(shapeType)) {
        object = zoo::create_text_art(ctx, rect, shapeType, DefaultText(ctx, kTextArtText, u"...").c_str());
        name = kUndoTextArt;
    } else if (shapeType == kShapeTextBox) {
        object = zoo::create_text_box(ctx, rect, DefaultText(ctx, kTextBoxText, u"").c_str());
        name = kUndoTextBox;
    } else {
        object = zoo::create_autoshape(ctx, rect, shapeType, TComPtr<IUnknown>(attributes));
    }
    TPtr<I_root_group> root = query<I_root_group>(result.area ? result.area->root_group() : TPtr<I_root_group>());
    if (!object || !root)
        return false;
    const bool recording = undo::help::record_on(ctx).succeeded();
    root->place_in(ctx, query<I_base_object>(object), rect);
    if (TPtr<undo::I_tape> tape = recording ? undo::help::record_off(ctx) : TPtr<undo::I_tape>())
        undo::help::pack_and_pass_rsrc(ctx, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(name)), {}, tape);
    view.Invalidate(TRUE);
    return true;
}

bool IsTextArtType(LONG shapeType)
{
    return (shapeType >= 24 && shapeType <= 31) || (shapeType >= 136 && shapeType <= 175);
}

bool StartShapeTool(CSGridView& view, LONG shapeType, LONG subKind, IAttributeSet* attributes)
{
    if (shapeType == 32 || shapeType == 33 || shapeType == 37)
        return false;
    CSSheetDrawingLayer* layer = SyncViewDrawings(view);
    if (!layer)
        return false;
    const ctx::c_ctx& c = layer->Context();
    IAttributeSet* set = attributes;
    if (set)
        set->AddRef();
    else if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                     reinterpret_cast<void**>(&set))))
        set = nullptr;
    if (shapeType == kShapeLine && subKind >= 3) {
        // 3 the curve tool, 4 and above free-hand drawing.
        smart_pointer<tools::SCRIBBLE_CALLBACK> curve(make_counted<S_CURVE_CREATE_CALLBACK>(&view, set));
        if (set)
            set->Release();
        return (subKind == 3 ? tools::switch_to_curve(c, curve) : tools::switch_to_scribble(c, curve)).succeeded();
    }
    TPtr<I_shape> preview;
    if (shapeType == kShapeLine) {
        if (set && subKind >= 1 && subKind <= 2)
            set->SetAttribute(kAttrEndArrow, 1);
        if (set && subKind == 2)
            set->SetAttribute(kAttrStartArrow, 1);
        preview = create_segment_stub(c, TComPtr<IAttributeSet>(set), 0);
    } else if (IsTextArtType(shapeType)) {
        preview = create_text_art_stub(c, shapeType, TComPtr<IAttributeSet>(set), 0,
                                       DefaultText(c, kTextArtText, u"...").c_str());
    } else {
        preview = create_drwngs_stub(c, shapeType, TComPtr<IAttributeSet>(set), 0);
    }
    smart_pointer<tools::CREATE_CALLBACK> callback(make_counted<S_SHAPE_CREATE_CALLBACK>(&view, shapeType, set));
    if (set)
        set->Release();
    return tools::switch_to_create(c, tools::shape_ptr(preview.get()), callback).succeeded();
}

} // namespace calcdraw
