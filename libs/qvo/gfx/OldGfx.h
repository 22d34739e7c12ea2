// The old-graphics wrapper over a view's drawing surface, as the core uses it. The drawing
// windows library implements it and registers its factory for late binding.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo::gfx {

class I_old_gfx : public virtual I_entity {
public:
    virtual void set_scale(double scale) = 0;
    // Maps drawing in the first rectangle's coordinates onto the second.
    virtual void set_mapping(const DRect& from, const DRect& to) = 0;
    // A void-pointer variant (a device-context handle, or -1) becomes the target; other
    // variants are ignored.
    virtual void bind_target(c_variant target) = 0;
    // A void-pointer variant with the surface's value for id.
    virtual c_variant query_value(LONG id) = 0;
    // Saves the current transform and composes the mapping of source onto target, turned by
    // angle about the target's centre, without touching the device.
    virtual void push_transform(const DRect& target, const DRect& source, float angle) = 0;
    // The same, and sets the composed transform on the device.
    virtual void push_and_load_transform(const DRect& target, const DRect& source, float angle) = 0;
    // Brings back the transform saved by the last push; nothing when none is saved.
    virtual void pop_transform() = 0;
};

// The exported signature behind the late-bound name "qvo::gfx::shared_create_old_gfx".
using create_old_gfx_fn = TPtr<I_old_gfx>(ctx::c_ctx);

} // namespace qvo::gfx
