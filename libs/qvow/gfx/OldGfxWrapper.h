// The old-graphics wrapper of a view: the graphics component's painter with a stack of
// rectangle-to-rectangle transforms, viewport set-up, device contexts and hint frames.
#pragma once

#include "libs/qvo/core/Rotation.h"
#include "libs/qvo/gfx/OldGfx.h"

namespace qvo::gfx {

// The wrapper's operations beyond what the object core calls.
class I_old_gfx_x : public virtual I_old_gfx {
public:
    // The graphics object as an IUnknown (a COM-reference variant).
    virtual c_variant native_graphics() = 0;
    virtual double get_scale() = 0;
    // Logical coordinates map onto the device rectangle; the current transform is reset.
    virtual void begin_viewport(const DRect& device, const DRect& logical) = 0;
    // A void-pointer variant holding a device context; other variants are ignored.
    virtual void set_hdc(c_variant hdc) = 0;
    virtual c_variant get_dc(LONG flags) = 0;
    virtual void release_dc(c_variant hdc) = 0;
    // Outlines the rectangle in the hint colour; the last graphics call's result.
    virtual HRESULT draw_hint_frame(const DRect& rect) = 0;
    virtual D_rotation get_base_transform() = 0;
    virtual D_rotation get_transform() = 0;
};

// Starts GDI+ once for the library; empty when the graphics object cannot be created.
TPtr<I_old_gfx> create_old(ctx::c_ctx ctx);
// The same, for late binding.
TPtr<I_old_gfx> shared_create_old(ctx::c_ctx ctx);

} // namespace qvo::gfx
