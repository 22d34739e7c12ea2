/*
 * Holds the selected items in the order of selection, with the object behind each one at the same
 * position of a second list and a map from identity to that position. add, remove and clear tell
 * the trackers to show or hide their handles, and fire the change signals once the lists have
 * changed. The order matters, because a tracker asks the selection whether it is selected: handles
 * are shown before an item is recorded and hidden while it still is.
 */
#include "libs/qvo/layout/Selection.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/signals/Signals.h"

#include <map>
#include <vector>

namespace qvo {

namespace {

using EntityPtr = TPtr<I_entity>;

class IMP_selection : public O_entity_root, public I_selection {
public:
    result32 final_construct(ctx::c_ctx) { return ok; }

    ~IMP_selection() override
    {
        ctx::c_ctx local = ctx::c_ctx::local();
        for (const EntityPtr& item : m_items)
            if (TPtr<I_tracker> t = query<I_tracker>(item))
                t->hide_handles(local);
    }

    entity_iterator* iterate(ctx::c_ctx, LONG kind, LONG) override
    {
        if (kind == 0)
            return iterators::impl::make_simple<entity_iterator>(m_items);
        if (kind == 1)
            return iterators::impl::make_simple<entity_iterator>(m_objects);
        return iterators::impl::make_simple<entity_iterator>(m_none);
    }

    bool is_empty(ctx::c_ctx) override { return m_index.empty(); }
    bool is_multiple(ctx::c_ctx) override { return m_index.size() > 1; }

    bool contains(ctx::c_ctx, EntityPtr item) override
    {
        return item && m_index.count(item->identity()) != 0;
    }

    EntityPtr last_item(ctx::c_ctx) override { return m_items.empty() ? EntityPtr() : m_items.back(); }
    EntityPtr last_object(ctx::c_ctx) override { return m_objects.empty() ? EntityPtr() : m_objects.back(); }

    result32 clear(ctx::c_ctx c) override
    {
        if (m_index.empty())
            return ok;
        // Trackers ask the selection whether they are selected: hide while all are recorded.
        std::vector<EntityPtr> items = m_items;
        for (const EntityPtr& item : items)
            if (TPtr<I_tracker> t = query<I_tracker>(item))
                t->hide_handles(c);
        // Emptied before the signals go out, so a listener that asks finds nothing selected. The
        // copy in items keeps the entities referenced until the end of the method.
        m_items.clear();
        m_objects.clear();
        m_index.clear();
        signals::fire_signal_change_sel_root(c, EntityPtr());
        signals::fire_view_change(c);
        return ok;
    }

    result32 add(ctx::c_ctx c, EntityPtr item) override
    {
        if (!item)
            return failed;
        if (contains(c, item))
            return ok;
        TPtr<I_tracker> tracker = query<I_tracker>(item);
        if (tracker)
            tracker->show_handles(c);
        // An item that is no tracker gets an empty object, so that m_objects stays parallel to
        // m_items.
        EntityPtr object = tracker ? query<I_entity>(tracker->trackable(c)) : EntityPtr();
        m_index.emplace(item->identity(), static_cast<UINT32>(m_items.size()));
        m_items.push_back(item);
        m_objects.push_back(object);
        renumber();
        signals::fire_signal_change_sel_root(c, object);
        return ok;
    }

    result32 remove(ctx::c_ctx c, EntityPtr item) override
    {
        if (!contains(c, item))
            return ok;
        if (TPtr<I_tracker> t = query<I_tracker>(item))
            t->hide_handles(c);
        // The tracker's call may have changed the selection.
        auto pos = m_index.find(item->identity());
        if (pos == m_index.end())
            return ok;
        const UINT32 i = pos->second;
        EntityPtr keep = m_items[i]; // the item lives until the signals are out
        m_items.erase(m_items.begin() + i);
        m_objects.erase(m_objects.begin() + i);
        m_index.erase(pos);
        // With A, B, C selected, removing B has erased position 1 of both lists; C now moves from
        // 2 to 1.
        renumber();
        // The last remaining item decides the new root, which stays empty when nothing is left or
        // that item is no tracker.
        EntityPtr root;
        if (!m_items.empty())
            if (TPtr<I_tracker> last = query<I_tracker>(m_items.back()))
                root = query<I_entity>(last->trackable(c));
        signals::fire_signal_change_sel_root(c, root);
        signals::fire_view_change(c);
        return ok;
    }

    TPtr<I_objects> objects(ctx::c_ctx c) override
    {
        // Two trackers of the same object yield it once, since the batch drops repeats.
        return create_batch_objects(
            c, iterators::impl::make_simple<object_iterator, iterators::impl::cast_element<I_base_object>>(m_objects));
    }

private:
    void renumber()
    {
        for (UINT32 i = 0; i < m_items.size(); ++i)
            m_index[m_items[i]->identity()] = i;
    }

    std::vector<EntityPtr> m_items;
    std::vector<EntityPtr> m_objects;
    std::map<I_entity*, UINT32> m_index; // keyed by identity()
    // A member, not a local, so the iterator for an unknown kind walks a list that outlives the
    // call.
    const std::vector<EntityPtr> m_none{};
};

} // namespace

result32 create_selection(ctx::c_ctx c, LONG level)
{
    TPtr<I_entity> sel = construct_entity<IMP_selection>(c);
    // Code that needs the selection, such as the tracker, finds it in the context under this key.
    if (sel)
        c.put_entity_at(level, ctx::keys::selection, sel);
    return ok;
}

} // namespace qvo
