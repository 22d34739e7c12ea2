// Ordered batches of drawing objects without duplicates, and the questions editing
// commands ask of them.
#pragma once

#include "libs/qvo/layout/ArgArray.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

namespace qvo {

class I_objects : public I_base_object_holder {
public:
    // A new collection with the same objects, made in a stand-alone context.
    virtual TPtr<I_objects> copy() = 0;
    // The index must be below the count.
    virtual TPtr<I_base_object> at(ctx::c_ctx c, UINT32 index) = 0;
    // Appends the objects not yet present; takes the iterator over and deletes it.
    virtual result32 add_all(ctx::c_ctx c, object_iterator* it) = 0;
    // 1 when appended; 2 for an empty pointer or an object already present.
    virtual result32 add(ctx::c_ctx c, TPtr<I_base_object> object) = 0;
    virtual result32 remove_all(ctx::c_ctx c, object_iterator* it) = 0;
    // 0 when removed; -1 for an empty pointer or an absent object.
    virtual result32 remove(ctx::c_ctx c, TPtr<I_base_object> object) = 0;
    // The topmost (last) object hit at the point, or empty.
    virtual TPtr<I_base_object> hit_top(ctx::c_ctx c, const TDPoint<double>& p) = 0;
    // The objects whose hit bounds lie inside r (edges included), front to back.
    virtual TPtr<I_objects> inside_rect(ctx::c_ctx c, const TDRect<double>& r) = 0;
    // Empty for an empty collection or when the parents differ.
    virtual TPtr<I_node> common_parent(ctx::c_ctx c) = 0;
    virtual result32 set_parent(ctx::c_ctx c, TPtr<I_node> parent) = 0;
    virtual void sort_back_to_front(ctx::c_ctx c) = 0;
    virtual void sort_front_to_back(ctx::c_ctx c) = 0;
    // A new array (count 0) of one collection per parent, in the parents' identity order.
    virtual arg::T_I_array<TPtr<I_objects>, arg_by_val>* split_by_parent(ctx::c_ctx c) = 0;
    virtual TPtr<I_objects> with_decorator(ctx::c_ctx c, const WCHAR* name, bool deep) = 0;
    // 1 when distributed; 2 with fewer than two objects or no common root group.
    virtual result32 distribute(ctx::c_ctx c, bool horizontal, const TDRect<double>* frame) = 0;
    virtual bool can_change_shape(ctx::c_ctx c) = 0;
    virtual void change_shape(ctx::c_ctx c, LONG shape_type) = 0;
};

// Takes the iterator over (null: an empty collection); repeated objects are kept once.
TPtr<I_objects> create_batch_objects(ctx::c_ctx c, object_iterator* it);

} // namespace qvo
