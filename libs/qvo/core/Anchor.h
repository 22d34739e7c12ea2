// Anchors (an object's rectangle and angle), anchor states, property sets and the drawing
// frame that objects open on the view's old-graphics wrapper.
#pragma once

#include "libs/qvo/core/Rotation.h"
#include "libs/qvo/ctx/Context.h"

#include <map>

namespace qvo {

namespace gfx {
class I_old_gfx;
}

class I_anchor : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_anchor, 0x1000a);
    virtual DPoint get_center(ctx::c_ctx ctx) = 0;
    virtual void set_center(ctx::c_ctx ctx, double x, double y) = 0;
    virtual DRect get_rect(ctx::c_ctx ctx) = 0;
    virtual void set_rect(ctx::c_ctx ctx, double x0, double y0, double x1, double y1) = 0;
    virtual float get_angle(ctx::c_ctx ctx) = 0;
    virtual void set_angle(ctx::c_ctx ctx, float angle) = 0;
    virtual DRect get_bounds(ctx::c_ctx ctx) = 0;
};

// Base part of anchored objects; owners override single operations.
class IMP_anchor : public virtual I_anchor {
public:
    DPoint get_center(ctx::c_ctx ctx) override;
    void set_center(ctx::c_ctx ctx, double x, double y) override;
    void set_center(const ctx::c_ctx& ctx, const DPoint& p) { IMP_anchor::set_center(ctx, p.x, p.y); }
    DRect get_rect(ctx::c_ctx ctx) override;
    void set_rect(ctx::c_ctx ctx, double x0, double y0, double x1, double y1) override;
    float get_angle(ctx::c_ctx ctx) override;
    void set_angle(ctx::c_ctx ctx, float angle) override;
    DRect get_bounds(ctx::c_ctx ctx) override;

protected:
    DRect m_rect{};
    float m_angle = 0;
};

// An anchor's place. Applying: flag bit 0 keeps the rectangle, bit 1 keeps the angle.
// The layout layer calls the same record a pose.
struct D_pose {
    LONG flags = 0;
    DRect rect{};
    float angle = 0;
};
using anchor_state = D_pose;

anchor_state get_anchor_state(ctx::c_ctx ctx, TPtr<I_anchor> anchor);
// Nothing for an empty anchor.
void set_anchor_state(ctx::c_ctx ctx, TPtr<I_anchor> anchor, const anchor_state& state);

// Strict less-than of the objects' anchor centres along x (horizontal) or y; false for
// equal or unordered centres and for objects without an anchor.
bool anchor_center_less(TPtr<I_entity> a, TPtr<I_entity> b, bool horizontal, ctx::c_ctx ctx);

class I_properties : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_properties, 0x10009);
    virtual c_variant set_property(ctx::c_ctx ctx, LONG key, c_variant value) = 0;
    // An empty variant, status ok, when absent.
    virtual c_variant get_property(ctx::c_ctx ctx, LONG key) = 0;
    virtual bool has_property(ctx::c_ctx ctx, LONG key) = 0;
    virtual c_variant set_property2(ctx::c_ctx ctx, LONG key, c_variant value) = 0;
    // Removes and answers; an empty variant, status ok, when absent.
    virtual c_variant take_property(ctx::c_ctx ctx, LONG key) = 0;
    virtual c_variant take_property2(ctx::c_ctx ctx, LONG key) = 0;
};

class IMP_props : public virtual I_properties {
public:
    c_variant set_property(ctx::c_ctx ctx, LONG key, c_variant value) override;
    c_variant get_property(ctx::c_ctx ctx, LONG key) override;
    bool has_property(ctx::c_ctx ctx, LONG key) override;
    c_variant set_property2(ctx::c_ctx ctx, LONG key, c_variant value) override;
    c_variant take_property(ctx::c_ctx ctx, LONG key) override;
    c_variant take_property2(ctx::c_ctx ctx, LONG key) override;

protected:
    std::map<LONG, c_variant> m_props;
};

// A frame opened on the view's old-graphics wrapper (key 259) for one render call; the
// frame ends when the holder goes.
class D_draw_frame {
public:
    D_draw_frame();
    D_draw_frame(const D_draw_frame&) = delete;
    D_draw_frame& operator=(const D_draw_frame&) = delete;
    ~D_draw_frame();
    // false when already open or when the context has no wrapper.
    bool open(const ctx::c_ctx& ctx, const DRect& target, const DRect& source, float angle);
    // The same with the applying frame (sets the transform on the device).
    bool open_applied(const ctx::c_ctx& ctx, const DRect& target, const DRect& source, float angle);
    bool is_open() const;

private:
    TPtr<gfx::I_old_gfx> m_gfx;
};

} // namespace qvo
