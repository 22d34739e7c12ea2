#include "libs/qvo/layout/LayoutArea.h"

#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayerItem.h"
#include "libs/qvo/layout/Mapping.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <map>
#include <memory>

namespace qvo {

namespace {

// The property the spreadsheet sets on objects that get no tracker.
constexpr LONG property_no_tracker = 274438;

class IMP_layout_area : public O_entity_root, public I_layout_area_site {
public:
    result32 final_construct(ctx::c_ctx, TPtr<I_layout_site> layout, bool shared)
    {
        if (!layout)
            return failed;
        m_layout = TPtr<I_layout_site, NORC>(layout.get());
        m_shared = shared;
        return ok;
    }

    ~IMP_layout_area() override
    {
        m_filter.reset();
        m_handles.reset();
        m_content.reset();
        m_trackers.clear();
        m_root.reset();
    }

    // I_layout_area
    D_rotation transform(ctx::c_ctx) override { return m_mapping; }
    DRect view_rect() override { return m_view; }
    DRect document_rect() override { return m_document; }
    bool is_hit(ctx::c_ctx, const DPoint& p) override { return point_in_rect(m_view, p); }
    TPtr<I_layer> content_layer() override { return query<I_layer>(m_content); }
    TPtr<I_layer> handles_layer() override { return m_handles; }
    TPtr<I_root_group> root_group() override { return m_root; }

    result32 prepare_gfx(ctx::c_ctx c) override
    {
        TPtr<gfx::I_old_gfx> gfx = c.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
        if (!gfx)
            return ok;
        gfx->set_scale(c.get<double>(ctx::keys::view_scale, 1.0));
        gfx->set_mapping(m_view, m_document);
        return ok;
    }

    TPtr<I_layout_area_view_filter> view_filter() override { return m_filter; }

    // I_layout_area_site
    result32 set_rects(ctx::c_ctx, const DRect& view, const DRect& document) override
    {
        m_view = view;
        m_document = document;
        remap();
        return ok;
    }
    result32 offset_view_rect(ctx::c_ctx, const DPoint& d) override
    {
        m_view = {m_view.x0 + d.x, m_view.y0 + d.y, m_view.x1 + d.x, m_view.y1 + d.y};
        remap();
        return ok;
    }
    result32 offset_document_rect(ctx::c_ctx, const DPoint& d) override
    {
        m_document = {m_document.x0 + d.x, m_document.y0 + d.y, m_document.x1 + d.x, m_document.y1 + d.y};
        remap();
        return ok;
    }
    result32 set_view_rect(ctx::c_ctx, const DRect& r) override
    {
        m_view = r;
        remap();
        return ok;
    }
    result32 set_document_rect(ctx::c_ctx, const DRect& r) override
    {
        m_document = r;
        remap();
        return ok;
    }

    bool has_tracker(ctx::c_ctx, TPtr<I_trackable> t) override
    {
        return t && m_trackers.count(t->identity()) != 0;
    }
    TPtr<I_tracker> tracker_of(ctx::c_ctx, TPtr<I_trackable> t) override
    {
        if (!t)
            return {};
        auto it = m_trackers.find(t->identity());
        return it == m_trackers.end() ? TPtr<I_tracker>() : it->second.tracker;
    }

    result32 rebuild(ctx::c_ctx c) override
    {
        if (!m_handles || !m_content || !m_root)
            return failed;
        rebuild_trackers(c);
        return ok;
    }

    result32 clear_trackers(ctx::c_ctx c) override
    {
        tracker_map old;
        old.swap(m_trackers);
        drop(c, old);
        return ok;
    }

    result32 uninstall(ctx::c_ctx c) override
    {
        if (TPtr<I_layers_manager> mgr = c.entity<I_layers_manager>(ctx::keys::layers_manager))
            take_out(c, mgr);
        return ok;
    }

    result32 install(ctx::c_ctx c) override
    {
        if (TPtr<I_layers_manager> mgr = c.entity<I_layers_manager>(ctx::keys::layers_manager))
            put_in(c, mgr, query<I_layer>(m_content), m_handles);
        return ok;
    }

    result32 set_user_value(ctx::c_ctx, c_variant v) override
    {
        m_user = v;
        return ok;
    }
    c_variant user_value() override { return m_user; }

    result32 set_layers(ctx::c_ctx c, TPtr<I_layer> content, TPtr<I_layer> handles) override
    {
        if (TPtr<I_layers_manager> mgr = c.entity<I_layers_manager>(ctx::keys::layers_manager)) {
            take_out(c, mgr);
            put_in(c, mgr, content, handles);
        }
        m_handles = handles;
        m_content = query<I_content_area_layer>(content);
        return ok;
    }

    result32 set_root_group(ctx::c_ctx c, TPtr<I_root_group> group) override
    {
        if (!group) {
            clear_trackers(c);
            return failed;
        }
        m_root = group;
        if (m_handles && m_content)
            rebuild_trackers(c);
        return ok;
    }

    void set_view_filter(ctx::c_ctx, TPtr<I_layout_area_view_filter> filter) override { m_filter = filter; }

private:
    struct entry {
        TPtr<I_trackable> object;
        TPtr<I_tracker> tracker;
    };
    using tracker_map = std::map<I_entity*, entry>; // keyed by identity()

    void remap() { m_mapping = area_mapping(m_view, m_document); }

    bool filtered_out(const ctx::c_ctx& c, const TPtr<I_trackable>& t)
    {
        if (m_filter && m_filter->filter_out(c, t))
            return true;
        TPtr<I_properties> props = query<I_properties>(t);
        if (!props)
            return false;
        const c_variant v = props->get_property(c, property_no_tracker);
        return v.get<LONG>(0) != 0 || v.get<ULONG>(0) != 0;
    }

    void add_tracker(const ctx::c_ctx& c, const TPtr<I_trackable>& t)
    {
        if (filtered_out(c, t))
            return;
        TPtr<I_tracker> tracker = t->create_tracker(c, TPtr<I_layout_area>(static_cast<I_layout_area*>(this)));
        if (!tracker)
            return;
        m_trackers[t->identity()] = {t, tracker};
        m_content->add_item(c, query<I_layer_item>(tracker));
    }

    void rebuild_trackers(const ctx::c_ctx& c)
    {
        tracker_map old;
        old.swap(m_trackers);
        std::unique_ptr<object_iterator> it(m_root->iterate());
        for (; it && !it->is_done(); it->next()) {
            TPtr<I_trackable> t = query<I_trackable>(it->current());
            if (!t)
                continue;
            auto found = old.find(t->identity());
            if (found == old.end()) {
                add_tracker(c, t);
            } else if (!filtered_out(c, t)) {
                m_trackers[t->identity()] = found->second;
                found->second.tracker->update_handles(c);
                old.erase(found);
            }
        }
        drop(c, old);
        m_content->sort_items(c);
    }

    static void drop(const ctx::c_ctx& c, tracker_map& gone)
    {
        for (auto& [key, e] : gone) {
            e.tracker->reset(c);
            if (TPtr<I_layer_item> item = query<I_layer_item>(e.tracker))
                item->remove_from_layer(c);
        }
        gone.clear();
    }

    void take_out(const ctx::c_ctx& c, const TPtr<I_layers_manager>& mgr)
    {
        if (m_handles)
            mgr->remove_draw_layer(c, m_handles);
        if (m_content)
            mgr->remove_render_layer(c, query<I_layer>(m_content));
    }

    void put_in(const ctx::c_ctx& c, const TPtr<I_layers_manager>& mgr, const TPtr<I_layer>& content,
                const TPtr<I_layer>& handles)
    {
        if (handles)
            mgr->add_draw_layer(c, handles);
        if (content && !m_shared)
            mgr->add_render_layer(c, content);
    }

    TPtr<I_layout_site, NORC> m_layout;
    bool m_shared = false;
    DRect m_view{};
    DRect m_document{};
    D_rotation m_mapping{};
    TPtr<I_root_group> m_root;
    tracker_map m_trackers;
    TPtr<I_layer> m_handles;
    TPtr<I_content_area_layer> m_content;
    c_variant m_user;
    TPtr<I_layout_area_view_filter> m_filter;
};

} // namespace

TPtr<I_layout_area_site> create_layout_area(ctx::c_ctx c, TPtr<I_layout_site> layout, bool shared)
{
    return create_entity<I_layout_area_site, IMP_layout_area>(c, layout, shared);
}

} // namespace qvo
