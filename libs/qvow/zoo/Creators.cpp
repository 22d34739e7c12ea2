#include "libs/qvow/zoo/Creators.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layout/AutoShape.h"
#include "libs/qvo/objects/TheObject.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/ShapeStub.h"

struct IAttributeSet;

namespace qvo::zoo {

namespace {

constexpr LONG shape_type_picture_frame = 75;

// The shell over the stub with the auto-shape decorator, placed on the rectangle.
TPtr<I_the_object> assemble(const ctx::c_ctx& ctx, TPtr<I_shape> stub, const TDRect<double>& rect)
{
    if (!stub)
        return {};
    TPtr<I_the_object> shell = create_the_object(ctx);
    if (!shell)
        return {};
    (void)shell->set_shape(ctx, stub);
    if (!shell->add_decorator(ctx, create_autoshape_object(ctx, false)).succeeded())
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

} // namespace qvo::zoo
