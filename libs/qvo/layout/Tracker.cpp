/*
 * Links a selectable object, the trackable, with the handles and the hint that show it on a layout
 * area. Content handles answer hit tests, while track handles are put on the area's handles layer
 * by show_handles and taken off by hide_handles, which both first ask the context's selection
 * about this tracker. Handles are registered through add_content_handle and add_track_handle, and
 * reset forgets them. commit_pose carries a finished change back to the object as an undoable
 * step.
 */
#include "libs/qvo/layout/Tracker.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/GadgetBase.h"
#include "libs/qvo/layout/Gadgets.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "libs/qvo/signals/Signals.h"

#include <map>
#include <vector>

namespace qvo {

namespace {

// A registry that keeps registration order and finds a handle by identity.
template <class H>
class handle_list {
public:
    result32 add(const TPtr<H>& h)
    {
        if (!h)
            return failed;
        // The position is the size before the push. A handle registered twice leaves both
        // containers as they were and still answers ok.
        auto [it, inserted] = m_index.emplace(h->identity(), static_cast<UINT32>(m_items.size()));
        if (inserted)
            m_items.push_back(h);
        return ok;
    }
    const std::vector<TPtr<H>>& items() const { return m_items; }
    void clear()
    {
        m_index.clear();
        m_items.clear();
    }

private:
    std::vector<TPtr<H>> m_items;
    // Entries leave only through clear, all at once, so stored positions never need renumbering.
    std::map<I_entity*, UINT32> m_index; // keyed by identity()
};

class IMP_tracker : public O_entity_root,
                    public I_track_handle_site,
                    public I_layer_item,
                    public I_render,
                    public I_hit_test,
                    public implementations::Q_layer_item {
public:
    result32 final_construct(ctx::c_ctx, TPtr<I_trackable> trackable, TPtr<I_layout_area> area)
    {
        m_trackable = trackable;
        // m_area has the NORC policy, unlike the other pointers here; layout_area wraps it in a
        // plain TPtr for callers.
        m_area = TPtr<I_layout_area, NORC>(area.get());
        return ok;
    }

    ~IMP_tracker() override
    {
        m_hint.reset();
        m_trackable.reset();
    }

    // I_tracker
    TPtr<I_trackable> trackable(ctx::c_ctx) override { return m_trackable; }
    TPtr<I_layout_area> layout_area(ctx::c_ctx) override { return TPtr<I_layout_area>(m_area.get()); }
    TPtr<I_entity> create_mirage(ctx::c_ctx c) override { return gadgets::mirage(c, self()); }

    result32 commit_pose(ctx::c_ctx c, TPtr<I_entity> source) override
    {
        TPtr<I_layout_area> area = layout_area(c);
        TPtr<I_anchor> figure = query<I_anchor>(source);
        TPtr<I_root_group> root = area ? area->root_group() : TPtr<I_root_group>();
        TPtr<I_base_object> object = query<I_base_object>(m_trackable);
        // All parts are tested before recording is switched on, so this return cannot leave it on.
        if (!figure || !root || !object)
            return failed;
        D_pose pose = get_anchor_state(c, figure);
        // The figure's rectangle is in view coordinates and the object's in document coordinates;
        // only the rectangle of the pose is converted. A scale of 0.5 and an offset of 10 would
        // turn a view x of 60 into 100.
        pose.rect = area->transform(c).unapply_to_rect(pose.rect);
        undo::help::record_on(c);
        root->apply_pose(c, object, &pose);
        // The number travels in the pointer itself, which is not the address of a text. record_off
        // is an argument, so recording has ended before pack_and_pass_rsrc runs.
        undo::help::pack_and_pass_rsrc(c, reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(19111)),
                                       TPtr<cmd::I_command>(), undo::help::record_off(c));
        update_handles(c);
        return ok;
    }

    c_variant value_of(ctx::c_ctx, LONG) override { return {}; }
    c_variant info(ctx::c_ctx) override { return {}; }
    result32 set_layout(ctx::c_ctx, TPtr<I_layout>) override { return not_implemented; }

    result32 show_handles(ctx::c_ctx c) override
    {
        // The selection calls this before it records the tracker, so a tracker already recorded is
        // left as it is.
        if (is_selected(c))
            return ok;
        TPtr<I_layout_area> area = layout_area(c);
        TPtr<I_layer> layer = area ? area->handles_layer() : TPtr<I_layer>();
        if (!layer)
            return failed;
        for (const TPtr<I_track_handle>& h : m_track.items()) {
            layer->add_item(c, query<I_layer_item>(h));
            h->update(c);
        }
        return ok;
    }

    result32 hide_handles(ctx::c_ctx c) override
    {
        // Acts only while the selection still holds the tracker, so the caller must hide before it
        // forgets the item.
        if (is_selected(c))
            detach_track_handles(c);
        return ok;
    }

    result32 reset(ctx::c_ctx c) override
    {
        reset_handles(c);
        return ok;
    }

    result32 set_layout_area(ctx::c_ctx, TPtr<I_layout_area>) override { return not_implemented; }

    void update_handles(ctx::c_ctx c) override
    {
        // A handle's update must not change the registries; walk copies all the same.
        const auto contents = m_content.items();
        for (const auto& h : contents)
            h->update(c);
        const auto tracks = m_track.items();
        for (const auto& h : tracks)
            h->update(c);
    }

    result32 show_hint(ctx::c_ctx c) override
    {
        TPtr<I_layout_area> area = layout_area(c);
        TPtr<I_layer> layer = area ? area->handles_layer() : TPtr<I_layer>();
        if (!layer)
            return failed;
        // Made on first use and kept; hide_hint only takes it off the layer, and the next call
        // puts the same one back.
        if (!m_hint)
            m_hint = gadgets::hint(c, self());
        if (!m_hint)
            return failed;
        layer->add_item(c, query<I_layer_item>(m_hint));
        redraw_surroundings(c);
        return ok;
    }

    result32 hide_hint(ctx::c_ctx c) override
    {
        if (!m_hint)
            return ok;
        if (TPtr<I_layer_item> item = query<I_layer_item>(m_hint))
            item->remove_from_layer(c);
        redraw_surroundings(c);
        return ok;
    }

    // I_track_handle_site
    result32 add_content_handle(ctx::c_ctx, TPtr<I_content_handle> h) override { return m_content.add(h); }
    result32 add_track_handle(ctx::c_ctx, TPtr<I_track_handle> h) override { return m_track.add(h); }

    // I_layer_item
    TPtr<I_layer> get_layer(ctx::c_ctx) override { return layer(); }
    result32 set_layer(ctx::c_ctx, TPtr<I_layer> l) override { return attach(l); }
    result32 remove_from_layer(ctx::c_ctx c) override
    {
        reset_handles(c);
        return detach(c, this);
    }

    // I_render: the handles and gadgets draw themselves from their own layers.
    result32 render(ctx::c_ctx) override { return ok; }

    // I_hit_test: through the content handles, in registration order.
    bool is_hit(ctx::c_ctx c, const DPoint& p) override
    {
        for (const auto& h : m_content.items())
            if (h->is_hit(c, p))
                return true;
        return false;
    }
    c_variant hit_object(ctx::c_ctx c, const DPoint& p) override
    {
        for (const auto& h : m_content.items()) {
            c_variant v = h->hit(c, p);
            // An empty or failed answer does not end the search; the next handle is asked.
            if (!v.is_empty() && v.status().succeeded())
                return v;
        }
        return {};
    }
    DRect get_aabounds(ctx::c_ctx c) override
    {
        TPtr<I_hit_test> h = query<I_hit_test>(m_trackable);
        return h ? h->get_aabounds(c) : DRect{};
    }

private:
    TPtr<I_tracker> self() { return TPtr<I_tracker>(static_cast<I_tracker*>(this)); }

    bool is_selected(const ctx::c_ctx& c)
    {
        TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
        // Without a selection in the context the tracker counts as not selected.
        return sel && sel->contains(c, outer_entity());
    }

    void detach_track_handles(const ctx::c_ctx& c)
    {
        for (const auto& h : m_track.items())
            if (TPtr<I_layer_item> item = query<I_layer_item>(h))
                item->remove_from_layer(c);
    }

    void reset_handles(const ctx::c_ctx& c)
    {
        // The track handles must leave the layer while the registry still lists them.
        detach_track_handles(c);
        m_track.clear();
        TPtr<I_entity> active = c.entity<I_entity>(ctx::keys::hovered);
        const auto contents = m_content.items();
        for (const auto& h : contents) {
            if (active && same_entity(active.get(), h.get())) {
                // A hovered handle about to be released is taken out of the view's context,
                // together with the cursor, so that neither entry outlasts it.
                c.put_entity_at(ctx::level_view, ctx::keys::hovered, TPtr<I_entity>());
                c.put_value_at<void*>(ctx::level_view, ctx::keys::cursor, nullptr);
            }
            h->release_handle(c);
        }
        m_content.clear();
        // The hint leaves the layer but stays in m_hint for the next show_hint.
        if (m_hint)
            if (TPtr<I_layer_item> item = query<I_layer_item>(m_hint))
                item->remove_from_layer(c);
    }

    void redraw_surroundings(const ctx::c_ctx& c)
    {
        TPtr<I_anchor> anchor = query<I_anchor>(m_trackable);
        TPtr<I_layout_area> area = layout_area(c);
        if (!anchor || !area)
            return;
        DRect r = anchor->get_bounds(c);
        // Widens the document bounds by 40 on each side before they are converted to view
        // coordinates: (100, 100, 300, 200) becomes (60, 60, 340, 240).
        r = {r.x0 - 40, r.y0 - 40, r.x1 + 40, r.y1 + 40};
        signals::fire_view_change(c, area->transform(c).apply_to_rect(r));
    }

    handle_list<I_content_handle> m_content;
    handle_list<I_track_handle> m_track;
    TPtr<I_layout_area, NORC> m_area;
    TPtr<I_trackable> m_trackable;
    TPtr<I_entity> m_hint;
};

} // namespace

TPtr<I_tracker> create_tracker(ctx::c_ctx c, TPtr<I_trackable> trackable, TPtr<I_layout_area> area)
{
    // The tracker starts without handles and hits nothing until content handles are added.
    return create_entity<I_tracker, IMP_tracker>(c, trackable, area);
}

} // namespace qvo
