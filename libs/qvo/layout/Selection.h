// The selection of one drawing view: selected trackers and, beside each, its object.
#pragma once

#include "libs/qvo/layout/Iterators.h"

namespace qvo::ctx {
class c_ctx;
}

namespace qvo {

class I_objects;

using entity_iterator = iterators::T_I_simple<TPtr<I_entity>, arg_by_val>;

class I_selection : public virtual I_entity {
public:
    // kind 0 the trackers, 1 their objects, anything else nothing; the caller deletes it.
    // The iterator holds no reference and must not outlive a change of the selection.
    virtual entity_iterator* iterate(ctx::c_ctx c, LONG kind, LONG filter) = 0;
    virtual bool is_empty(ctx::c_ctx c) = 0;
    virtual bool is_multiple(ctx::c_ctx c) = 0;
    virtual bool contains(ctx::c_ctx c, TPtr<I_entity> item) = 0;
    // Empty when nothing is selected.
    virtual TPtr<I_entity> last_item(ctx::c_ctx c) = 0;
    virtual TPtr<I_entity> last_object(ctx::c_ctx c) = 0;
    // Nothing is fired for an empty selection.
    virtual result32 clear(ctx::c_ctx c) = 0;
    // -1 for an empty item; an item already selected stays once.
    virtual result32 add(ctx::c_ctx c, TPtr<I_entity> item) = 0;
    // 0 also for an item that is not selected (then nothing happens).
    virtual result32 remove(ctx::c_ctx c, TPtr<I_entity> item) = 0;
    // The selected objects, in selection order.
    virtual TPtr<I_objects> objects(ctx::c_ctx c) = 0;
};

// Stores a new empty selection under key 768 at the given level; answers 0.
result32 create_selection(ctx::c_ctx c, LONG level);

} // namespace qvo
