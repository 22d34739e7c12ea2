// Small shapes of preset kinds drawn on view layers: handle marks and the rubber band.
#pragma once

#include "libs/qvo/layers/LayerInterfaces.h"

namespace qvo::gadgets {

// The shape creator registered under the late-bound name "qvo::shared_create_shape".
using create_shape_fn = TPtr<I_shape, TRACKRC, I_render>(ctx::c_ctx, LONG);

inline constexpr LONG style_normal = 0xB0002;
inline constexpr LONG style_handle = 0xB0005;
inline constexpr LONG style_control = 0xB0006;
inline constexpr LONG style_hot = 0xB0007;

// A gadget of the shape kind drawn in style inside rect. Without outer: standalone, empty
// when no shape creator is registered. With outer: aggregated into it; the answer is the
// gadget's inner entity (also without a shape), which the outer keeps.
TPtr<I_entity> fixed_no_load(ctx::c_ctx c, const TDRect<double>& rect, LONG kind, LONG style, TPtr<I_entity> outer);
// The same in the rectangle (0, 0, 1, 1).
TPtr<I_entity> fixed_no_load(ctx::c_ctx c, LONG kind, LONG style, TPtr<I_entity> outer);
// A kind 1 gadget in the normal style, put on the layer (empty: the layers manager's back
// layer); empty without a layer or a shape.
TPtr<I_entity> fixed(ctx::c_ctx c, LONG unused, TPtr<I_layer> layer);

} // namespace qvo::gadgets
