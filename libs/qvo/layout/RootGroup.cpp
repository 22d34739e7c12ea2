/*
 * Keeps the objects of a drawing layer in an ordered list, with a map from identity to list
 * position for quick lookup. Membership changes end in append or take_out, which keep list and map
 * in step and, in a bound group, also set the object's parent and write an undo record. Pose and
 * rectangle changes go through the object's anchor between capture and commit of a record, in
 * bound and unbound groups alike. Rendering walks the list from first to last, so later objects
 * are drawn after earlier ones.
 */
#include "libs/qvo/layout/RootGroup.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/objects/UndoOps.h"

#include <map>
#include <vector>

namespace qvo {

namespace {

using ObjectPtr = TPtr<I_base_object>;

class IMP_root_group : public O_entity_root, public I_root_group, public I_node, public I_render, public I_clone {
public:
    result32 final_construct(ctx::c_ctx, bool bound)
    {
        m_bound = bound;
        return ok;
    }

    // I_base_object_holder
    object_iterator* iterate() override { return iterators::impl::make_simple<object_iterator>(m_children); }
    LONG count() override { return static_cast<LONG>(m_children.size()); }

    // I_node: a root group has no parent.
    TPtr<I_node> get_parent() override { return {}; }

    result32 apply_pose(ctx::c_ctx c, ObjectPtr object, const D_pose* pose) override
    {
        if (!object || !is_member(object) || !pose)
            return failed;
        // capture runs before the anchor changes and commit after it, so the record spans the old
        // and the new state.
        record_anchor scope(c);
        scope.capture(c, query<I_node>(object));
        set_anchor_state(c, query<I_anchor>(object), *pose);
        scope.commit(c);
        return ok;
    }

    result32 move_in(ctx::c_ctx c, ObjectPtr object, const TDRect<double>& r) override
    {
        if (!object)
            return failed;
        if (!is_member(object)) {
            TPtr<I_node> node = query<I_node>(object);
            TPtr<I_root_group> old = node ? query<I_root_group>(node->get_parent()) : TPtr<I_root_group>();
            // A bound group takes the object out of its former group before append. The other way
            // round, the remove of a bound former group would clear the parent that append has
            // just set. An unbound group leaves the former group untouched.
            if (old && m_bound)
                old->remove(c, object);
            append(c, object, -1);
        }
        record_anchor scope(c);
        scope.capture(c, query<I_node>(object));
        if (TPtr<I_anchor> anchor = query<I_anchor>(object))
            anchor->set_rect(c, r.x0, r.y0, r.x1, r.y1);
        scope.commit(c);
        return ok;
    }

    result32 insert(ctx::c_ctx c, ObjectPtr object, LONG position) override
    {
        // An object already here is refused, not moved, since a second entry would leave the map
        // with one position for two list places.
        if (!object || is_member(object))
            return failed;
        append(c, object, position);
        return ok;
    }

    result32 remove(ctx::c_ctx c, ObjectPtr object) override
    {
        if (!object || !is_member(object))
            return failed;
        take_out(c, object);
        return ok;
    }

    LONG index_of(ctx::c_ctx, ObjectPtr object) override
    {
        if (!object)
            return -1;
        auto it = m_index.find(object->identity());
        return it == m_index.end() ? -1 : it->second;
    }

    TPtr<I_group> group_objects(ctx::c_ctx, TPtr<I_objects>) override { return {}; }
    result32 reserved_op_1(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_2(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_3(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 reserved_op_4(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }

    result32 delete_objects(ctx::c_ctx c, TPtr<I_objects> objects) override
    {
        if (!objects)
            return ok;
        // The count is read again after every step: the caller's collection may shrink.
        for (UINT32 i = 0; i < static_cast<UINT32>(objects->count()); ++i) {
            ObjectPtr o = objects->at(c, i);
            // Only members can be erased; the caller passes members of this group.
            if (o && is_member(o))
                take_out(c, o);
        }
        return ok;
    }

    result32 stack_op_1(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_2(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_3(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }
    result32 stack_op_4(ctx::c_ctx, TPtr<I_objects>) override { return not_implemented; }

    result32 place_in(ctx::c_ctx c, ObjectPtr object, const TDRect<double>& r) override { return move_in(c, object, r); }

    TDRect<double> placement_rect(ctx::c_ctx c, ObjectPtr object, const TDRect<double>* r) override
    {
        if (r)
            return *r;
        TPtr<I_anchor> anchor = query<I_anchor>(object);
        return anchor ? anchor->get_rect(c) : TDRect<double>{};
    }

    // I_render
    result32 render(ctx::c_ctx c) override
    {
        ctx::c_ctx call = ctx::c_ctx::method(c);
        call.put_value<ULONG>(ctx::keys::signal_arg, 123);
        // A member's render must not change the membership; walk a copy all the same.
        const std::vector<ObjectPtr> children = m_children;
        for (const ObjectPtr& o : children)
            if (TPtr<I_render> r = query<I_render>(o))
                r->render(call);
        return ok;
    }

    // I_clone: a root group cannot be copied.
    TPtr<I_entity> clone_for(ctx::c_ctx, LONG) override { return {}; }
    TPtr<I_entity> clone(ctx::c_ctx) override { return {}; }

private:
    // Dereferences o, so callers test for an empty pointer first.
    bool is_member(const ObjectPtr& o) const { return m_index.count(o->identity()) != 0; }

    void append(const ctx::c_ctx& c, const ObjectPtr& object, LONG position)
    {
        // The unsigned cast folds negative positions into the append case: -1 becomes 4294967295
        // and so counts as past the end. With three members, 1 inserts before the second, and 3 or
        // more appends.
        const auto p = static_cast<ULONG>(position);
        if (p >= m_children.size()) {
            m_index[object->identity()] = static_cast<LONG>(m_children.size());
            m_children.push_back(object);
        } else {
            m_children.insert(m_children.begin() + p, object);
            // renumber also enters the new object in the map, which this branch has not done
            // itself.
            renumber();
        }
        if (m_bound) {
            object->set_parent(TPtr<I_node>(static_cast<I_node*>(this)));
            record_add scope(c);
            scope.capture(c, query<I_node>(object));
            scope.commit();
        }
    }

    void take_out(const ctx::c_ctx& c, const ObjectPtr& object)
    {
        ObjectPtr keep = object; // the object lives until its record is handed over
        if (!m_bound) {
            erase(object);
            return;
        }
        record_del scope(c);
        // Captured while the object still has its place and parent; commit follows once both are
        // gone.
        scope.capture(c, query<I_node>(object));
        erase(object);
        object->set_parent(TPtr<I_node>());
        scope.commit();
    }

    void erase(const ObjectPtr& object)
    {
        // The object must be a member: the result of find is used without a test. With members A,
        // B, C, erasing B reads position 1, and renumber then moves C from 2 to 1.
        auto it = m_index.find(object->identity());
        m_children.erase(m_children.begin() + it->second);
        m_index.erase(it);
        renumber();
    }

    void renumber()
    {
        for (size_t i = 0; i < m_children.size(); ++i)
            m_index[m_children[i]->identity()] = static_cast<LONG>(i);
    }

    bool m_bound = true;
    std::vector<ObjectPtr> m_children;
    // Holds one entry per member, giving its current index in m_children. Inserting or erasing
    // before the end makes the later entries stale until renumber runs.
    std::map<I_entity*, LONG> m_index; // keyed by identity()
};

} // namespace

TPtr<I_root_group> create_root_group(ctx::c_ctx c)
{
    return create_entity<I_root_group, IMP_root_group>(c, true);
}

// With false, append and take_out change only the list and the map.
TPtr<I_root_group> create_dummy_root_group(ctx::c_ctx c)
{
    return create_entity<I_root_group, IMP_root_group>(c, false);
}

} // namespace qvo
