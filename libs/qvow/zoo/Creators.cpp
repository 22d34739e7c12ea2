#include "libs/qvow/zoo/Creators.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layout/AutoShape.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "libs/qvow/zoo/TextArtObject.h"
#include "libs/qvow/zoo/TextObject.h"
#include "platform/com/ObjBase.h"
#include "servers/qvdraw/public/Drawings.h"

#include <bit>
#include <string>

namespace qvo::zoo {

namespace {

constexpr LONG shape_type_picture_frame = 75;
constexpr LONG shape_type_text_box = 202;

std::u16string text_of(const WCHAR* text)
{
    return text ? std::u16string(text) : std::u16string();
}

template <class I>
TComPtr<I> query_com(const TComPtr<IUnknown>& holder)
{
    T_com_ptr_0<I> p;
    if (!holder || FAILED(p.query_from(holder.get())) || !p)
        return {};
    return TComPtr<I>(p.get());
}

// The shell over the stub with the auto-shape decorator and the kind's own decorator, placed
// on the rectangle.
TPtr<I_the_object> assemble(const ctx::c_ctx& ctx, TPtr<I_shape> stub, const TDRect<double>& rect,
                            TPtr<I_decorator> kind = {})
{
    if (!stub)
        return {};
    TPtr<I_the_object> shell = create_the_object(ctx);
    if (!shell)
        return {};
    (void)shell->set_shape(ctx, stub);
    if (!shell->add_decorator(ctx, create_autoshape_object(ctx, false)).succeeded())
        return {};
    if (kind && !shell->add_decorator(ctx, kind).succeeded())
        return {};
    if (TPtr<I_anchor> anchor = query<I_anchor>(shell)) {
        anchor->set_rect(ctx, rect.x0, rect.y0, rect.x1, rect.y1);
        anchor->set_angle(ctx, 0.0f);
    }
    return shell;
}

} // namespace

TPtr<I_the_object> create_image(ctx::c_ctx ctx, const TDRect<double>& rect, ULONG image)
{
    TPtr<I_shape> stub =
        create_drwngs_stub(ctx, shape_type_picture_frame, TComPtr<IAttributeSet>(), sty::style_picture);
    if (!stub)
        return {};
    stub->set_marker(static_cast<LONG>(image));
    return assemble(ctx, stub, rect);
}

TPtr<I_the_object> create_pic_frame(ctx::c_ctx ctx, const TDRect<double>& rect, LONG style)
{
    return assemble(ctx, create_drwngs_stub(ctx, shape_type_picture_frame, TComPtr<IAttributeSet>(), style), rect);
}

TPtr<I_the_object> create_curve(ctx::c_ctx ctx, UINT count, const TDPoint<double>* points, const LONG* kinds,
                                TComPtr<IUnknown> attributes)
{
    TPtr<I_shape> stub = create_curve_stub(ctx, query_com<IAttributeSet>(attributes), 0);
    TPtr<I_old_shape> old = query<I_old_shape>(stub);
    if (!old)
        return {};
    TDRect<double> rect{};
    for (UINT i = 1; points && i < count; ++i) {
        rect.x0 = std::min(rect.x0, points[i].x);
        rect.y0 = std::min(rect.y0, points[i].y);
        rect.x1 = std::max(rect.x1, points[i].x);
        rect.y1 = std::max(rect.y1, points[i].y);
    }
    TPtr<I_the_object> shell = assemble(ctx, stub, rect, text::create_object(ctx, u""));
    if (!shell)
        return {};
    T_com_ptr_0<ICurve> curve;
    TComPtr<IUnknown> drawing = old->native_drawing().get<TComPtr<IUnknown>>();
    if (points && kinds && drawing && SUCCEEDED(curve.query_from(drawing.get())) && curve) {
        T_com_ptr_0<ISubpath> path;
        auto f = [](double v) { return static_cast<float>(v); };
        for (UINT i = 0; i < count;) {
            const TDPoint<double>& p = points[i];
            switch (kinds[i]) {
            case 0: curve->CreateSubpath(f(p.x), f(p.y), path.put()); break;
            case 1:
                if (path)
                    path->AppendLineSegment1(f(p.x), f(p.y), 1);
                break;
            case 2:
                if (i + 2 >= count) {
                    i = count; // a cubic segment short of its points is left out
                    continue;
                }
                if (path)
                    path->AppendBezierSegment4(f(points[i + 2].x), f(points[i + 2].y), f(p.x), f(p.y),
                                               f(points[i + 1].x), f(points[i + 1].y), 1);
                i += 3;
                continue;
            default: break;
            }
            ++i;
        }
    }
    if (TPtr<I_anchor> anchor = query<I_anchor>(shell)) {
        anchor->set_rect(ctx, rect.x0, rect.y0, rect.x1, rect.y1);
        anchor->set_angle(ctx, 0.0f);
    }
    return shell;
}

TPtr<I_the_object> create_autoshape(ctx::c_ctx ctx, const TDRect<double>& rect, LONG kind,
                                    TComPtr<IUnknown> attributes)
{
    return assemble(ctx, create_drwngs_stub(ctx, kind, query_com<IAttributeSet>(attributes), 0), rect,
                    text::create_object(ctx, u""));
}

TPtr<I_the_object> create_autoshape(ctx::c_ctx ctx, const TDRect<double>& rect, TComPtr<IUnknown> drawing,
                                    LONG style)
{
    TComPtr<IDrawing> d = query_com<IDrawing>(drawing);
    if (!d)
        return {};
    return assemble(ctx, create_stub_from(ctx, d, style), rect, text::create_object(ctx, u""));
}

TPtr<I_the_object> create_text_art(ctx::c_ctx ctx, const TDRect<double>& rect, LONG kind, const WCHAR* text)
{
    if (!text)
        return {};
    return assemble(ctx, create_text_art_stub(ctx, kind, TComPtr<IAttributeSet>(), sty::style_text_art, text), rect,
                    textart::create_object(ctx, text_of(text)));
}

TPtr<I_the_object> create_text_box(ctx::c_ctx ctx, const TDRect<double>& rect, const WCHAR* text)
{
    return assemble(ctx, create_drwngs_stub(ctx, shape_type_text_box, TComPtr<IAttributeSet>(), sty::style_text_box),
                    rect, text::create_object(ctx, text_of(text)));
}

TPtr<I_the_object> create_text_note(ctx::c_ctx ctx, const TDRect<double>& rect, const WCHAR* text)
{
    T_com_ptr_0<IAttributeSet> note;
    if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                reinterpret_cast<void**>(note.put()))) ||
        !note)
        return {};
    note->SetAttribute(0x181, 0x00C0FFFF);
    note->SetAttribute(0x23E, 1);
    note->SetAttribute(0x200, 0);
    note->SetAttribute(0x205, std::bit_cast<INT32>(6.0f));
    note->SetAttribute(0x206, std::bit_cast<INT32>(6.0f));
    return assemble(ctx, create_drwngs_stub(ctx, shape_type_text_box, TComPtr<IAttributeSet>(note.get()),
                                            sty::style_text_box),
                    rect, text::create_object(ctx, text_of(text)));
}

} // namespace qvo::zoo
