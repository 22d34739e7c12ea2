#include "libs/qvo/tools/ToolSupport.h"

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Selection.h"

namespace qvo::ctx {

TPtr<tools::I_site> get_tool_site(c_ctx ctx)
{
    return ctx.entity<tools::I_site>(keys::tool_site);
}

TPtr<I_layers_manager> get_layers_manager(c_ctx ctx)
{
    return ctx.entity<I_layers_manager>(keys::layers_manager);
}

DPoint get_point_value(c_ctx ctx)
{
    return ctx.get<DPoint>(keys::pointer_position);
}

TPtr<I_entity> get_hovered(c_ctx ctx)
{
    return ctx.entity<I_entity>(keys::hovered);
}

TPtr<I_tracker> get_current_tracker(c_ctx ctx)
{
    return ctx.entity<I_tracker>(keys::pressed);
}

TPtr<I_entity> get_deferred_click(c_ctx ctx)
{
    return ctx.entity<I_entity>(keys::deferred_click);
}

TPtr<I_selection> get_selection(c_ctx ctx)
{
    return ctx.entity<I_selection>(keys::selection);
}

void set_deferred_click(c_ctx ctx, TPtr<I_entity> entity)
{
    ctx.put_entity_at(level_view, keys::deferred_click, entity);
}

} // namespace qvo::ctx

namespace qvo {

TPtr<I_track_handle> to_track_handle(const c_variant& v)
{
    return v.entity<I_track_handle>();
}

} // namespace qvo
