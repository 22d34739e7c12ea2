// Several selected objects taken together, with their common root group.
#pragma once

#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <list>
#include <memory>

namespace qvo {

class UTIL_multiop {
public:
    UTIL_multiop() = default;
    UTIL_multiop(const UTIL_multiop&) = default;
    UTIL_multiop& operator=(const UTIL_multiop&) = default;
    virtual ~UTIL_multiop();

    // Empties the node list, then appends every object of the iterator (from its current
    // position) that is a node; deletes the iterator.
    void collect(object_iterator* it);
    void collect(entity_iterator* it);
    // The one parent of all nodes when it is a root group; else empty.
    void find_common_root();

    std::list<TPtr<I_node>> nodes;
    TPtr<I_root_group> root;
};

using multiop_handle = std::shared_ptr<UTIL_multiop>;

// Fills the multi-op from a clone of the iterator and deletes the iterator.
void gather(entity_iterator* it, UTIL_multiop& op);
// The scope of the current selection: empty unless two or more objects are selected that
// hang directly under one root group.
multiop_handle multi_object_scope(ctx::c_ctx c);
// The same for one or more selected objects.
multiop_handle multiop_from_any_selection(ctx::c_ctx c);
// Installs the context's layout site again; nothing without one.
void relayout(ctx::c_ctx c);

} // namespace qvo
