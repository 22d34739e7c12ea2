// Implementation bases of gadgets: layer membership, and a turned rectangle that answers
// hit tests.
#pragma once

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo::implementations {

// The link to the holding layer; uncounted, since the layer owns its items.
class Q_layer_item {
public:
    TPtr<I_layer> layer() const { return TPtr<I_layer>(m_layer.get()); }
    // -1 when already on a layer (the first stays).
    result32 attach(TPtr<I_layer> layer);
    // Takes self off the layer; 0 when on none, -1 for an empty self.
    result32 detach(const ctx::c_ctx& c, I_layer_item* self);
    bool on_layer() const { return static_cast<bool>(m_layer); }

private:
    TPtr<I_layer, NORC> m_layer;
};

class BASE_layer_item : public virtual I_layer_item, public Q_layer_item {
public:
    TPtr<I_layer> get_layer(ctx::c_ctx c) override;
    result32 set_layer(ctx::c_ctx c, TPtr<I_layer> layer) override;
    result32 remove_from_layer(ctx::c_ctx c) override;
};

// Rectangle and angle; the hit test works in the unturned frame, left and right edges in,
// top and bottom edges out.
class BASE_anchor_and_hit : public IMP_anchor, public virtual I_hit_test {
public:
    bool is_hit(ctx::c_ctx c, const DPoint& p) override;
    DRect get_aabounds(ctx::c_ctx c) override;
};

} // namespace qvo::implementations
