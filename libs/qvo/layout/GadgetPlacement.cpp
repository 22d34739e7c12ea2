/*
 * Puts a gadget on the view's front or back layer; both entry points run through place and differ
 * in the flag they pass.
 */
#include "libs/qvo/layout/GadgetPlacement.h"

#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/tools/ToolSupport.h"

namespace qvo::gadgets {

namespace {

result32 place(const ctx::c_ctx& c, const TPtr<I_entity>& gadget, bool window)
{
    // Manager and layer are looked up on each call, so a replaced one is picked up.
    TPtr<I_layers_manager> mgr = ctx::get_layers_manager(c);
    if (!mgr)
        return failed;
    TPtr<I_layer> layer = window ? mgr->get_front_layer(c) : mgr->get_back_layer(c);
    if (!layer)
        return failed;
    return layer->add_item(c, query<I_layer_item>(gadget));
}

} // namespace

result32 set_window_gadget(ctx::c_ctx c, TPtr<I_entity> gadget)
{
    return place(c, gadget, true);
}

result32 set_view_gadget(ctx::c_ctx c, TPtr<I_entity> gadget)
{
    return place(c, gadget, false);
}

} // namespace qvo::gadgets
