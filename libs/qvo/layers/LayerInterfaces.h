// Layers: what a view draws, renders and hit-tests its objects, handles and tool feedback
// through, and the layers manager that stacks them.
#pragma once

#include "libs/qvo/layout/LayerItem.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <deque>

namespace qvo {

class I_layer : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_layer, 0x1000f);
    // False for an empty item.
    virtual bool has_item(ctx::c_ctx ctx, TPtr<I_layer_item> item) = 0;
    // failed for an empty item; a new item is told its layer, a present one is left alone.
    virtual result32 add_item(ctx::c_ctx ctx, TPtr<I_layer_item> item) = 0;
    // failed for an empty item; the item is not told.
    virtual result32 remove_item(ctx::c_ctx ctx, TPtr<I_layer_item> item) = 0;
};

class I_hit_test_container : public virtual I_hit_test {
public:
    // Appends the entities found in rect (view coordinates) at the back of out.
    virtual result32 collect_in_rect(ctx::c_ctx ctx, const DRect& rect, std::deque<TPtr<I_entity>>& out) = 0;
};

class I_content_area_layer : public virtual I_layer {
public:
    // Orders the items by their objects' places in the area's root group.
    virtual result32 sort_items(ctx::c_ctx ctx) = 0;
};

class I_special_render : public virtual I_entity {
public:
    // Renders to the wrapper's own target and answers its value for 0x80000000 (a pointer-
    // sized value).
    virtual INT_PTR special_render(ctx::c_ctx ctx) = 0;
};

class I_layers_manager : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_layers_manager, 0x10026);
    // Always empty.
    virtual TPtr<I_layer> get_empty_layer(ctx::c_ctx ctx) = 0;
    virtual TPtr<I_layer> get_front_layer(ctx::c_ctx ctx) = 0;
    // Where tools, handles and gadgets put their feedback.
    virtual TPtr<I_layer> get_back_layer(ctx::c_ctx ctx) = 0;
    virtual TPtr<I_layer> get_content_layer(ctx::c_ctx ctx) = 0;
    // The four list operations answer ok whatever they found.
    virtual result32 add_draw_layer(ctx::c_ctx ctx, TPtr<I_layer> layer) = 0;
    virtual result32 add_render_layer(ctx::c_ctx ctx, TPtr<I_layer> layer) = 0;
    virtual result32 remove_draw_layer(ctx::c_ctx ctx, TPtr<I_layer> layer) = 0;
    virtual result32 remove_render_layer(ctx::c_ctx ctx, TPtr<I_layer> layer) = 0;
};

namespace gfx {
// A plain interface (not an entity) the layers manager offers; every operation answers
// not_implemented.
class I_render_x {
public:
    virtual result32 x_op1(ctx::c_ctx ctx, INT32 arg) = 0;
    virtual result32 x_op2(ctx::c_ctx ctx, INT32 arg) = 0;
    virtual result32 x_op3(ctx::c_ctx ctx, INT32 arg) = 0;

protected:
    ~I_render_x() = default;
};
} // namespace gfx

// A simple layer: items drawn straight on the view, with a rectangle of its own.
class I_simple_layer_rect : public virtual I_entity {
public:
    virtual void set_layer_rect(const DRect& rect) = 0;
    virtual DRect layer_rect() = 0;
};

TPtr<I_layers_manager> create_Layers(ctx::c_ctx ctx);
TPtr<I_layer> create_Layer(ctx::c_ctx ctx);
TPtr<I_layer> create_ContentLayer(ctx::c_ctx ctx);
// Empty for an empty area.
TPtr<I_layer> create_content_area_layer(ctx::c_ctx ctx, TPtr<I_layout_area> area);
TPtr<I_layer> create_handles_area_layer(ctx::c_ctx ctx, TPtr<I_layout_area> area);

// A hit-test answer counts as a hit when it is not empty and its status is >= 0.
inline bool counts_as_hit(const c_variant& v)
{
    return !v.is_empty() && v.status().succeeded();
}

} // namespace qvo
