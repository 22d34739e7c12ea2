// What a layer holds: an item that knows the layer it was last put on.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo {

class I_layer;

class I_layer_item : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_layer_item, 0x1001a);
    // The layer the item was last told it is on; empty when none.
    virtual TPtr<I_layer> get_layer(ctx::c_ctx c) = 0;
    // Called by a layer with itself when it takes the item; -1 when the item is on a layer.
    virtual result32 set_layer(ctx::c_ctx c, TPtr<I_layer> layer) = 0;
    // Takes the item off its layer (0 when on none) and empties the hovered-entity key
    // (113, level 6) when it names the item.
    virtual result32 remove_from_layer(ctx::c_ctx c) = 0;
};

} // namespace qvo
