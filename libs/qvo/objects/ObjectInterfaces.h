// The drawing-object interfaces: membership, the base object, the object shell, hit
// testing, painting, wraiths, cloning, decorators, shapes, holders and mementos.
#pragma once

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/layout/LayoutInterfaces.h"

struct IUnknown;

namespace qvo {

class I_the_object;
class I_shape;
class I_objects;
class I_group;

// One attribute set of the drawing-shapes server, wrapped.
// A value as read from a set: missing when the set does not hold the id.
struct attribute_found {
    LONG_PTR value = 0;
    bool missing = true;
};

// Every operation does nothing (and answers false, empty or missing) over an empty set.
// Values are pointer-sized: a few attributes carry an address.
class I_attributes_wrapper : public I_ref_count {
public:
    virtual TComPtr<IUnknown> get_set() = 0;
    // A new wrapper around an independent copy of the set.
    virtual smart_pointer<I_attributes_wrapper> clone() = 0;
    virtual bool has(LONG id, bool look_in_parents) = 0;
    virtual bool has(LONG id) = 0;
    virtual attribute_found find(LONG id, bool look_in_parents) = 0;
    virtual attribute_found find(LONG id) = 0;
    virtual void set_value(LONG id, LONG_PTR value, bool remove) = 0;
    virtual void remove(LONG id) = 0;
    virtual void clear() = 0;
    // Combines other into this set (nothing when other is not a set or is null).
    virtual void combine_from(TComPtr<IUnknown> other, LONG operation) = 0;
    virtual void combine_from(smart_pointer<I_attributes_wrapper> other, LONG operation) = 0;
    // Combines this set into other.
    virtual void combine_into(smart_pointer<I_attributes_wrapper> other, LONG operation) = 0;
    virtual void combine_into(TComPtr<IUnknown> other, LONG operation) = 0;

    smart_pointer<I_attributes_wrapper> copy() { return clone(); }
    TComPtr<IUnknown> com_ptr() { return get_set(); }
    // Writes the other's values into this set; nothing when other is empty.
    void assign(smart_pointer<I_attributes_wrapper> other) { combine_from(std::move(other), 0); }
};

class I_node : public virtual I_entity {
public:
    // Empty when the object is in no container.
    virtual TPtr<I_node> get_parent() = 0;
};

class I_trackable : public virtual I_entity {
public:
    virtual TPtr<I_tracker> create_tracker(ctx::c_ctx ctx, TPtr<I_layout_area> area) = 0;
};

inline constexpr LONG kind_group = 0;
inline constexpr LONG kind_canvas = 1;
inline constexpr LONG shape_type_none = 4095;
inline constexpr LONG shape_type_group = 203;

class I_base_object : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_base_object, 0x1002c);
    // From the object's own coordinates to those of the top of its tree.
    virtual D_rotation get_transform() = 0;
    // An empty node clears the (untracked) parent link.
    virtual result32 set_parent(TPtr<I_node> parent) = 0;
    // The index in the parent root group; 0 without one.
    virtual LONG get_z_order(ctx::c_ctx ctx) = 0;
    virtual smart_pointer<I_attributes_wrapper> get_attributes() = 0;
    virtual void set_attributes(smart_pointer<I_attributes_wrapper> attrs) = 0;
    virtual smart_pointer<I_attributes_wrapper> get_extra_attributes() = 0;
    virtual void set_extra_attributes(smart_pointer<I_attributes_wrapper> attrs) = 0;
    virtual TPtr<I_shape> get_shape(ctx::c_ctx ctx) = 0;
    virtual LONG query_extension(ctx::c_ctx ctx) = 0;
    virtual result32 run_extension(ctx::c_ctx ctx, LONG id) = 0;
    virtual bool contains_auto_shape(ctx::c_ctx ctx) = 0;
    // Records the change for undo when the context records.
    virtual void set_shape_type(ctx::c_ctx ctx, LONG type) = 0;
    virtual LONG get_shape_type(ctx::c_ctx ctx) = 0;
    virtual bool is_auto_shape(ctx::c_ctx ctx) = 0;
    virtual result32 get_shape_status(ctx::c_ctx ctx) = 0;
    virtual bool get_flag(ctx::c_ctx ctx, LONG id, bool fallback) = 0;
    // 0 group, 1 canvas, 2 to 7 the shell's kinds.
    virtual LONG get_kind(ctx::c_ctx ctx) = 0;
};

class I_hit_test : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_hit_test, 0x1000c);
    virtual bool is_hit(ctx::c_ctx ctx, const DPoint& p) = 0;
    // The hit entity, or an empty variant.
    virtual c_variant hit_object(ctx::c_ctx ctx, const DPoint& p) = 0;
    virtual DRect get_aabounds(ctx::c_ctx ctx) = 0;
};

class I_render : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_render, 0x1000e);
    virtual result32 render(ctx::c_ctx ctx) = 0;
};

class I_draw : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_draw, 0x1000d);
    virtual result32 draw(ctx::c_ctx ctx) = 0;
};

// The outline shown while an object is dragged or pointed at.
class I_wraith : public virtual I_entity {
public:
    virtual void draw_wraith(ctx::c_ctx ctx) = 0;
    virtual void draw_wraith_at(ctx::c_ctx ctx, const DRect& rect, float angle) = 0;
    // Nothing for an empty anchor.
    virtual void draw_wraith_like(ctx::c_ctx ctx, TPtr<I_anchor> like) = 0;
    virtual void draw_hint(ctx::c_ctx ctx) = 0;
};

class I_clone : public virtual I_entity {
public:
    virtual TPtr<I_entity> clone_for(ctx::c_ctx ctx, LONG how) = 0;
    // A deep copy; empty on failure.
    virtual TPtr<I_entity> clone(ctx::c_ctx ctx) = 0;
};

// Adds the behaviour of one object kind to a shell.
class I_decorator : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_decorator, 0x1002a);
    virtual result32 attach(ctx::c_ctx ctx, TPtr<I_the_object> shell) = 0;
    virtual result32 detach(ctx::c_ctx ctx, TPtr<I_the_object> shell) = 0;
    virtual result32 add_track_handles(ctx::c_ctx ctx, TPtr<I_track_handle_site> site) = 0;
    virtual TPtr<I_the_object> get_owner(ctx::c_ctx ctx) = 0;
    virtual void on_rect_changed(ctx::c_ctx ctx, LONG* flags, const DRect* rect) = 0;
    // The decorator itself when name is its kind name, else empty.
    virtual TPtr<I_entity> query_name(ctx::c_ctx ctx, const WCHAR* name) = 0;
};

// Geometry, appearance and attributes of a drawing object.
class I_shape : public virtual I_render, public virtual I_draw, public virtual I_hit_test {
public:
    QVO_INTERFACE_ID(I_shape, 0x10029);
    virtual TPtr<I_shape> clone(ctx::c_ctx ctx) = 0;
    virtual void draw_mode(ctx::c_ctx ctx, LONG mode) = 0;
    virtual void set_bounds(ctx::c_ctx ctx, const DRect& rect) = 0;
    virtual LONG get_shape_type() = 0;
    virtual void set_shape_type(LONG type) = 0;
    virtual smart_pointer<I_attributes_wrapper> get_attributes() = 0;
    virtual void set_attributes(smart_pointer<I_attributes_wrapper> attrs) = 0;
    virtual smart_pointer<I_attributes_wrapper> get_extra_attributes() = 0;
    virtual void set_extra_attributes(smart_pointer<I_attributes_wrapper> attrs) = 0;
    virtual LONG get_handle_count() = 0;
    virtual DPoint get_handle_position(LONG index) = 0;
    virtual void set_handle_position(LONG index, const DPoint& p) = 0;
    virtual LONG get_marker() = 0;
    virtual void set_marker(LONG marker) = 0;
    virtual bool is_curve() = 0;
    virtual result32 status(ctx::c_ctx ctx) = 0;
    virtual bool bool_attribute(ctx::c_ctx ctx, LONG id, bool fallback) = 0;
};

// A shape stub over a drawing of an in-process COM server.
class I_old_shape : public virtual I_shape {
public:
    // The wrapped objects as IUnknown (COM-reference variants); empty variants without them.
    virtual c_variant native_drawing() = 0;
    virtual c_variant native_attributes() = 0;
    virtual c_variant native_object() = 0;
};

inline constexpr LONG draw_mode_wraith = 0xB0002;
inline constexpr LONG draw_mode_hint = 0xB0007;
inline constexpr LONG prop_hidden = 274438;

// The drawing-object shell.
class I_the_object : public virtual I_base_object {
public:
    QVO_INTERFACE_ID(I_the_object, 0x10019);
    virtual result32 add_decorator(ctx::c_ctx ctx, TPtr<I_decorator> d) = 0;
    virtual result32 remove_decorator(ctx::c_ctx ctx, TPtr<I_decorator> d) = 0;
    virtual TPtr<I_shape> get_shape2(ctx::c_ctx ctx) = 0;
    virtual result32 set_shape(ctx::c_ctx ctx, TPtr<I_shape> shape) = 0;
    virtual bool is_shape_hit(ctx::c_ctx ctx, const DPoint& p) = 0;
    virtual LONG get_handle_count(ctx::c_ctx ctx) = 0;
    virtual DPoint get_handle_position(ctx::c_ctx ctx, LONG index) = 0;
    virtual void set_handle_position(ctx::c_ctx ctx, LONG index, const DPoint& p) = 0;
    virtual LONG get_marker(ctx::c_ctx ctx) = 0;
    virtual void set_marker(ctx::c_ctx ctx, LONG marker) = 0;
    virtual D_rotation get_rotation_transform() = 0;
    virtual D_rotation get_local_rotation() = 0;
    // Empty for a null name or when no decorator answers.
    virtual TPtr<I_entity> find_decorator(ctx::c_ctx ctx, const WCHAR* name) = 0;
    virtual LONG get_kind_override() = 0;
    // -1 restores computing the kind.
    virtual void set_kind_override(LONG kind) = 0;
};

using object_iterator = iterators::T_I_simple<TPtr<I_base_object>, arg_by_val>;

class I_base_object_holder : public virtual I_entity {
public:
    // A new iterator over the children, bottom first; the caller deletes it.
    virtual object_iterator* iterate() = 0;
    virtual LONG count() = 0;
};

// The top-level container of a drawing layer (and the canvas). Objects are listed bottom
// first; each membership or place change is recorded while the context records undo.
class I_root_group : public virtual I_base_object_holder {
public:
    // failed for a null object or a non-member.
    virtual result32 apply_pose(ctx::c_ctx ctx, TPtr<I_base_object> obj, const D_pose* pose) = 0;
    // Takes the object from its old root group (when it has one), appends it and sets its
    // rectangle; a member only gets the rectangle.
    virtual result32 move_in(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect& rect) = 0;
    // failed for a null object or a member; an index past the end appends.
    virtual result32 insert(ctx::c_ctx ctx, TPtr<I_base_object> obj, LONG index) = 0;
    virtual result32 remove(ctx::c_ctx ctx, TPtr<I_base_object> obj) = 0;
    // -1 for a null object or a non-member.
    virtual LONG index_of(ctx::c_ctx ctx, TPtr<I_base_object> obj) = 0;
    virtual TPtr<I_group> group_objects(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 reserved_op_1(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 reserved_op_2(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 reserved_op_3(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 reserved_op_4(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 delete_objects(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 stack_op_1(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 stack_op_2(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 stack_op_3(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    virtual result32 stack_op_4(ctx::c_ctx ctx, TPtr<I_objects> objects) = 0;
    // The same as move_in.
    virtual result32 place_in(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect& rect) = 0;
    // A copy of *rect when given, else the object's anchor rectangle.
    virtual DRect placement_rect(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect* rect) = 0;
};

// A snapshot of a container's membership.
class I_state : public I_ref_count {
public:
    virtual TPtr<I_entity> owner() = 0;
    virtual const char* type_name() = 0;
    virtual void* data() = 0;
    virtual LONG query_extension() = 0;
};

class I_memento : public virtual I_entity {
public:
    virtual smart_pointer<I_state> save_state(ctx::c_ctx ctx) = 0;
    // failed for a null snapshot or one taken from another object.
    virtual result32 restore_state(ctx::c_ctx ctx, smart_pointer<I_state> state) = 0;
};

class I_group : public virtual I_base_object_holder {
public:
    // Writes the group mapping into every child; ok.
    virtual result32 apply_transform(ctx::c_ctx ctx) = 0;
    virtual DRect get_reference_rect() = 0;
    // Maps every child from the reference rectangle onto rect, which becomes the reference.
    virtual void rescale_children(ctx::c_ctx ctx, const DRect& rect) = 0;
};

class I_canvas_object : public virtual I_root_group {
public:
    virtual TPtr<I_base_object> get_object(ctx::c_ctx ctx) = 0;
};

} // namespace qvo
