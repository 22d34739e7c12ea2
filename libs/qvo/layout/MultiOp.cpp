#include "libs/qvo/layout/MultiOp.h"

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/Layout.h"

#include <map>

namespace qvo {

UTIL_multiop::~UTIL_multiop() = default;

void UTIL_multiop::collect(object_iterator* it)
{
    std::unique_ptr<object_iterator> owned(it);
    nodes.clear();
    for (; it && !it->is_done(); it->next())
        if (TPtr<I_node> n = query<I_node>(it->current()))
            nodes.push_back(n);
}

void UTIL_multiop::collect(entity_iterator* it)
{
    std::unique_ptr<entity_iterator> owned(it);
    nodes.clear();
    for (; it && !it->is_done(); it->next())
        if (TPtr<I_node> n = query<I_node>(it->current()))
            nodes.push_back(n);
}

void UTIL_multiop::find_common_root()
{
    std::map<I_entity*, TPtr<I_node>> parents; // keyed by identity()
    for (const TPtr<I_node>& n : nodes) {
        TPtr<I_node> p = n->get_parent();
        I_entity* key = p ? p->identity() : nullptr;
        parents.emplace(key, p);
    }
    root = parents.size() == 1 ? query<I_root_group>(parents.begin()->second) : TPtr<I_root_group>();
}

void gather(entity_iterator* it, UTIL_multiop& op)
{
    std::unique_ptr<entity_iterator> owned(it);
    op.collect(it ? it->clone() : nullptr);
    op.find_common_root();
}

namespace {

multiop_handle scope_of_selection(const ctx::c_ctx& c, bool several)
{
    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    if (!sel || sel->is_empty(c) || (several && !sel->is_multiple(c)))
        return {};
    auto op = std::make_shared<UTIL_multiop>();
    gather(sel->iterate(c, 1, 0x50000), *op);
    if (op->nodes.empty() || !op->root)
        return {};
    return op;
}

} // namespace

multiop_handle multi_object_scope(ctx::c_ctx c)
{
    return scope_of_selection(c, true);
}

multiop_handle multiop_from_any_selection(ctx::c_ctx c)
{
    return scope_of_selection(c, false);
}

void relayout(ctx::c_ctx c)
{
    if (TPtr<I_layout_site> site = c.entity<I_layout_site>(ctx::keys::layout_site))
        site->install(c);
}

} // namespace qvo
