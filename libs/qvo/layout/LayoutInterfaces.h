// Interfaces through which the selection, trackers, layout areas, handles, gadgets and
// root groups call one another.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/core/Variant.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo {

class I_trackable;
class I_layer;
class I_layout;
class I_base_object;
class I_objects;
class I_group;
struct D_rotation;
struct D_pose;

class I_layout_area;
class I_layout_area_view_filter;
class I_root_group;
class I_content_handle;
class I_track_handle;

class I_tracker : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_tracker, 0x10010);
    virtual TPtr<I_trackable> trackable(ctx::c_ctx c) = 0;
    // Empty when the tracker has no area.
    virtual TPtr<I_layout_area> layout_area(ctx::c_ctx c) = 0;
    virtual TPtr<I_entity> create_mirage(ctx::c_ctx c) = 0;
    // Applies the source's pose (view coordinates) to the object as one undo step.
    virtual result32 commit_pose(ctx::c_ctx c, TPtr<I_entity> source) = 0;
    virtual c_variant value_of(ctx::c_ctx c, LONG key) = 0;
    virtual c_variant info(ctx::c_ctx c) = 0;
    virtual result32 set_layout(ctx::c_ctx c, TPtr<I_layout> layout) = 0;
    virtual result32 show_handles(ctx::c_ctx c) = 0;
    virtual result32 hide_handles(ctx::c_ctx c) = 0;
    virtual result32 reset(ctx::c_ctx c) = 0;
    virtual result32 set_layout_area(ctx::c_ctx c, TPtr<I_layout_area> area) = 0;
    virtual void update_handles(ctx::c_ctx c) = 0;
    virtual result32 show_hint(ctx::c_ctx c) = 0;
    virtual result32 hide_hint(ctx::c_ctx c) = 0;
};

class I_track_handle_site : public I_tracker {
public:
    // -1 for an empty handle; a handle registered already is not added again.
    virtual result32 add_content_handle(ctx::c_ctx c, TPtr<I_content_handle> handle) = 0;
    virtual result32 add_track_handle(ctx::c_ctx c, TPtr<I_track_handle> handle) = 0;
};

class I_track_handle : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_track_handle, 0x10015);
    virtual TPtr<I_tracker> tracker(ctx::c_ctx c) = 0;
    // Places the handle on the object again.
    virtual result32 update(ctx::c_ctx c) = 0;
    // The tracker lets the handle go.
    virtual result32 release_handle(ctx::c_ctx c) = 0;
};

class I_content_handle : public I_track_handle {
public:
    QVO_INTERFACE_ID(I_content_handle, 0x1002b);
    virtual TPtr<I_entity> master(ctx::c_ctx c) = 0;
    virtual bool is_hit(ctx::c_ctx c, const TDPoint<double>& p) = 0;
    virtual c_variant hit(ctx::c_ctx c, const TDPoint<double>& p) = 0;
};

// Pointer actions and their answers.
inline constexpr LONG action_enter = 0x70001;
inline constexpr LONG action_move = 0x70002;
inline constexpr LONG action_leave = 0x70003;
inline constexpr LONG action_lbdown = 0x70004;
inline constexpr LONG action_dblclk = 0x70005;
inline constexpr LONG action_begin_track = 0x70006;
inline constexpr LONG action_update_position = 0x70200;

class I_actions : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_actions, 0x10013);
    // 0x20001 handled, 0x20002 not handled, negative an error.
    virtual result32 do_action(ctx::c_ctx c, LONG action) = 0;
};

class I_layout_area : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_layout_area, 0x10020);
    // The mapping from document to view coordinates.
    virtual D_rotation transform(ctx::c_ctx c) = 0;
    virtual TDRect<double> view_rect() = 0;
    virtual TDRect<double> document_rect() = 0;
    // p in view coordinates.
    virtual bool is_hit(ctx::c_ctx c, const TDPoint<double>& p) = 0;
    virtual TPtr<I_layer> content_layer() = 0;
    virtual TPtr<I_layer> handles_layer() = 0;
    virtual TPtr<I_root_group> root_group() = 0;
    virtual result32 prepare_gfx(ctx::c_ctx c) = 0;
    virtual TPtr<I_layout_area_view_filter> view_filter() = 0;
};

class I_layout_area_site : public I_layout_area {
public:
    QVO_INTERFACE_ID(I_layout_area_site, 0x10021);
    virtual result32 set_rects(ctx::c_ctx c, const TDRect<double>& view, const TDRect<double>& document) = 0;
    virtual result32 offset_view_rect(ctx::c_ctx c, const TDPoint<double>& d) = 0;
    virtual result32 offset_document_rect(ctx::c_ctx c, const TDPoint<double>& d) = 0;
    virtual result32 set_view_rect(ctx::c_ctx c, const TDRect<double>& r) = 0;
    virtual result32 set_document_rect(ctx::c_ctx c, const TDRect<double>& r) = 0;
    virtual bool has_tracker(ctx::c_ctx c, TPtr<I_trackable> t) = 0;
    virtual TPtr<I_tracker> tracker_of(ctx::c_ctx c, TPtr<I_trackable> t) = 0;
    // -1 without a handles layer, a content layer or a root group.
    virtual result32 rebuild(ctx::c_ctx c) = 0;
    virtual result32 clear_trackers(ctx::c_ctx c) = 0;
    virtual result32 uninstall(ctx::c_ctx c) = 0;
    virtual result32 install(ctx::c_ctx c) = 0;
    virtual result32 set_user_value(ctx::c_ctx c, c_variant v) = 0;
    virtual c_variant user_value() = 0;
    virtual result32 set_layers(ctx::c_ctx c, TPtr<I_layer> content, TPtr<I_layer> handles) = 0;
    // -1 for an empty group (the trackers are dropped all the same).
    virtual result32 set_root_group(ctx::c_ctx c, TPtr<I_root_group> group) = 0;
    virtual void set_view_filter(ctx::c_ctx c, TPtr<I_layout_area_view_filter> filter) = 0;
};

class I_layout_area_view_filter : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_layout_area_view_filter, 0x1002d);
    // True for an object that gets no tracker in the area.
    virtual bool filter_out(ctx::c_ctx c, TPtr<I_trackable> t) = 0;
};

} // namespace qvo
