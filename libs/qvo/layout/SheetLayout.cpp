/*
 * Lays out a view that has one area, which single_area creates on the first set_view or
 * set_area_rects call and returns from then on. Until that call main_area and area_at answer empty
 * and install has nothing to do. Both placement calls end in set_rects, which pairs a rectangle in
 * the view with one in the document.
 */
#include "libs/qvo/layout/SheetLayout.h"

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayoutArea.h"

#include <map>
#include <vector>

namespace qvo {

namespace {

class IMP_sheet_layout : public O_entity_root, public I_chart_layout {
public:
    result32 final_construct(ctx::c_ctx, TPtr<I_document_layout> document_layout)
    {
        m_document_layout = document_layout;
        return ok;
    }

    TPtr<I_layout_area> area_at(ctx::c_ctx c, const DPoint& p) override
    {
        for (const auto& a : m_areas)
            if (a->is_hit(c, p))
                return TPtr<I_layout_area>(a.get());
        return {};
    }

    result32 install(ctx::c_ctx c) override
    {
        // Walks a copy, so a change to m_areas during the calls cannot upset the loop.
        const auto areas = m_areas;
        for (const auto& a : areas) {
            // The area is placed by the document layout, if there is one, before it is installed.
            if (m_document_layout)
                m_document_layout->lay_out_area(c, TPtr<I_layout_site>(static_cast<I_layout_site*>(this)), a);
            a->install(c);
        }
        return ok;
    }

    result32 uninstall(ctx::c_ctx c) override
    {
        const auto areas = m_areas;
        for (const auto& a : areas) {
            // Trackers are cleared while the area is still installed.
            a->clear_trackers(c);
            a->uninstall(c);
        }
        return ok;
    }

    result32 add_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }
    result32 remove_area(ctx::c_ctx, TPtr<I_layout_area_site>) override { return not_implemented; }

    result32 set_view(ctx::c_ctx c, const DPoint& origin, double zoom, const DRect&) override
    {
        TPtr<I_layout_area_site> area = single_area(c);
        if (!area)
            return failed;
        // The document square from 0 to 100000 maps to a view square that starts at origin and is
        // scaled by zoom. Origin (10, 20) and zoom 0.5 give the view rectangle (10, 20) to (50010,
        // 50020).
        area->set_rects(c, {origin.x, origin.y, origin.x + 100000 * zoom, origin.y + 100000 * zoom},
                        {0, 0, 100000, 100000});
        return ok;
    }

    TPtr<I_layout_area> main_area() override
    {
        return m_areas.empty() ? TPtr<I_layout_area>() : TPtr<I_layout_area>(m_areas.front().get());
    }

    result32 set_area_rects(ctx::c_ctx c, const DRect& view, const DRect& document) override
    {
        TPtr<I_layout_area_site> area = single_area(c);
        if (!area)
            return failed;
        area->set_rects(c, view, document);
        return ok;
    }

private:
    TPtr<I_layout_area_site> single_area(const ctx::c_ctx& c)
    {
        if (!m_areas.empty())
            return m_areas.front();
        TPtr<I_layout_area_site> area =
            create_layout_area(c, TPtr<I_layout_site>(static_cast<I_layout_site*>(this)), false);
        // A failed creation stores nothing, so the next call tries again.
        if (!area)
            return {};
        TPtr<I_layout_area> view(static_cast<I_layout_area*>(area.get()));
        // Both layers are made from the area, so they come after it, and they are set before it
        // enters the list.
        area->set_layers(c, create_content_area_layer(c, view), create_handles_area_layer(c, view));
        if (m_index.emplace(area->identity(), static_cast<UINT32>(m_areas.size())).second)
            m_areas.push_back(area);
        return area;
    }

    TPtr<I_document_layout> m_document_layout;
    std::vector<TPtr<I_layout_area_site>> m_areas;
    std::map<I_entity*, UINT32> m_index; // keyed by identity()
};

} // namespace

TPtr<I_layout> create_SheetLayout(ctx::c_ctx c, TPtr<I_document_layout> document_layout)
{
    TPtr<I_entity> layout = construct_entity<IMP_sheet_layout>(c, document_layout);
    if (layout)
        c.put_entity_at(ctx::level_view, ctx::keys::layout_site, layout);
    return query<I_layout>(layout);
}

} // namespace qvo
