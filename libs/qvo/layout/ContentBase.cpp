/*
 * Does the shared work of content handles from two stored pointers, the track handle site and the
 * master. The tracked object, its anchor and the layout area are asked of the site on each call
 * and not kept, so the answers follow the site's current state. Hit tests and bounds are passed to
 * the master instead. imp_final_construct has to succeed first; until then the getters are empty
 * and the hint and repaint calls fail. Click selection also takes the event and the selection from
 * the context.
 */
#include "libs/qvo/layout/ContentBase.h"

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/input/Event.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/signals/Signals.h"

namespace qvo {

// Holds the two links and the activation command, which stays 0 until a derived class sets it.
struct IMP_content_base::IMPL {
    virtual ~IMPL()
    {
        site.reset();
        master.reset();
    }
    TPtr<I_track_handle_site, NORC> site;
    TPtr<I_entity, NORC> master;
    INT32 activation = 0;
};

// Allocated here and deleted in the destructor, so m_impl is never null in between and the methods
// use it unchecked.
IMP_content_base::IMP_content_base() : m_impl(new IMPL) {}

IMP_content_base::~IMP_content_base()
{
    delete m_impl;
}

result32 IMP_content_base::imp_final_construct(ctx::c_ctx, TPtr<I_track_handle_site> site, TPtr<I_entity> master)
{
    // Both are tested before either is stored, so a handle never has a site without a master.
    if (!site || !master)
        return failed;
    m_impl->site = TPtr<I_track_handle_site, NORC>(site.get());
    m_impl->master = TPtr<I_entity, NORC>(master.get());
    return ok;
}

TPtr<I_track_handle_site> IMP_content_base::imp_tracker() const
{
    return TPtr<I_track_handle_site>(m_impl->site.get());
}

TPtr<I_entity> IMP_content_base::tracker_obj() const
{
    // The site itself, seen as an entity, is what goes into the selection, not the object it
    // tracks.
    return m_impl->site ? TPtr<I_entity>(static_cast<I_entity*>(m_impl->site.get())) : TPtr<I_entity>();
}

TPtr<I_entity> IMP_content_base::imp_master() const
{
    return TPtr<I_entity>(m_impl->master.get());
}

TPtr<I_trackable> IMP_content_base::imp_object(ctx::c_ctx c) const
{
    return m_impl->site ? m_impl->site->trackable(c) : TPtr<I_trackable>();
}

TPtr<I_anchor> IMP_content_base::imp_anchor(ctx::c_ctx c) const
{
    return query<I_anchor>(imp_object(c));
}

TPtr<I_layout_area> IMP_content_base::imp_layout_area(ctx::c_ctx c) const
{
    return m_impl->site ? m_impl->site->layout_area(c) : TPtr<I_layout_area>();
}

bool IMP_content_base::imp_is_hit(ctx::c_ctx c, const TDPoint<double>& p) const
{
    TPtr<I_hit_test> h = query<I_hit_test>(imp_master());
    return h && h->is_hit(c, p);
}

TDRect<double> IMP_content_base::imp_get_aabounds(ctx::c_ctx c) const
{
    TPtr<I_hit_test> h = query<I_hit_test>(imp_master());
    return h ? h->get_aabounds(c) : TDRect<double>{};
}

TDRect<double> IMP_content_base::imp_get_rect(ctx::c_ctx c) const
{
    TPtr<I_anchor> a = imp_anchor(c);
    TPtr<I_layout_area> area = imp_layout_area(c);
    if (!a)
        return {};
    const DRect r = a->get_rect(c);
    // Without a layout area the rectangle comes back untransformed; without an anchor it is a
    // default one.
    return area ? area->transform(c).apply_to_rect(r) : r;
}

result32 IMP_content_base::imp_fire_view_change(ctx::c_ctx c)
{
    TPtr<I_anchor> a = imp_anchor(c);
    TPtr<I_layout_area> area = imp_layout_area(c);
    if (!a || !area)
        return failed;
    // The margin is added before the transform and so scales with it: bounds from 100 to 200
    // become 60 to 240, and an area that doubles sizes repaints 120 to 480.
    const DRect b = a->get_bounds(c);
    return signals::fire_view_change(c, area->transform(c).apply_to_rect({b.x0 - 40, b.y0 - 40, b.x1 + 40, b.y1 + 40}));
}

result32 IMP_content_base::imp_create_hint(ctx::c_ctx c)
{
    return m_impl->site ? m_impl->site->show_hint(c) : failed;
}

result32 IMP_content_base::imp_destroy_hint(ctx::c_ctx c)
{
    return m_impl->site ? m_impl->site->hide_hint(c) : failed;
}

result32 IMP_content_base::imp_update_selection_on_click(ctx::c_ctx c)
{
    const c_variant event = c.get_raw(ctx::keys::signal_arg);
    // A key that holds nothing is a click without modifiers; other failures are passed on.
    if (event.status().is_failure() && event.status() != not_found)
        return event.status();
    const INT32 modifiers = event.get<input::DEvent>(input::DEvent{}).flags;
    // Compared with the whole mask, so other modifiers held at the same time make no difference.
    const bool control = (modifiers & input::modifier_control) == input::modifier_control;

    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    if (!sel)
        return failed;
    TPtr<I_entity> item = tracker_obj();
    // Pressing an item that is already selected leaves the selection alone, even without Control:
    // with three objects selected, a plain press on one keeps all three. With Control the item is
    // just noted under deferred_click, and not even that when it is the sole member.
    if (sel->contains(c, item)) {
        if (control && sel->is_multiple(c))
            c.put_entity_at(ctx::level_view, ctx::keys::deferred_click, item);
        return ok;
    }
    // Clearing must come before adding, or the new item would be lost too. With A and B selected,
    // a plain click on C leaves C alone, while Control gives A, B and C.
    if (!control)
        sel->clear(c);
    sel->add(c, item);
    return ok;
}

LONG IMP_content_base::imp_cmd_activate() const
{
    return m_impl->activation;
}

void IMP_content_base::imp_cmd_activate(LONG id)
{
    m_impl->activation = id;
}

} // namespace qvo
