// The view signals that the layout layer sends, fired straight on the context's view bus.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/core/TPtr.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo::layout_signals {

inline constexpr LONG code_view_change = 0x80100;
inline constexpr LONG code_sel_root = 0x80500;

// Each answers -1 when the context holds no view bus.
// 0x80100 with parameter 0: the whole view changed.
result32 view_changed(const ctx::c_ctx& c);
// 0x80100 with the address of the rectangle (view coordinates).
result32 view_changed(const ctx::c_ctx& c, const TDRect<double>& r);
// 0x80500 with the new selection root under key 592 of a per-call context.
result32 sel_root_changed(const ctx::c_ctx& c, TPtr<I_entity> root);

} // namespace qvo::layout_signals
