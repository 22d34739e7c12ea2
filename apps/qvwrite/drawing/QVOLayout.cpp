#include "apps/qvwrite/drawing/QVOLayout.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/LayoutArea.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

using namespace qvo;

CWPageGeometry::~CWPageGeometry() = default;

SitePagePair MakeSitePagePair(TPtr<I_layout_area_site> site)
{
    SitePagePair pair;
    pair.site = site;
    if (site)
        pair.group = query<IMP_page_group>(site->root_group());
    return pair;
}

// ---- IndexedPairList ----

void IndexedPairList::Renumber()
{
    m_index.clear();
    for (size_t i = 0; i < m_pairs.size(); ++i)
        m_index[m_pairs[i].site->identity()] = LONG(i);
}

bool IndexedPairList::Contains(const SitePagePair& pair) const
{
    return pair.site && m_index.count(pair.site->identity()) != 0;
}

LONG IndexedPairList::IndexOf(const SitePagePair& pair) const
{
    if (!pair.site)
        return -1;
    auto it = m_index.find(pair.site->identity());
    return it == m_index.end() ? -1 : it->second;
}

bool IndexedPairList::Append(const SitePagePair& pair)
{
    if (!pair.site || Contains(pair))
        return false;
    m_index[pair.site->identity()] = LONG(m_pairs.size());
    m_pairs.push_back(pair);
    return true;
}

bool IndexedPairList::Remove(const SitePagePair& pair)
{
    const LONG i = IndexOf(pair);
    if (i < 0)
        return false;
    m_pairs.erase(m_pairs.begin() + i);
    Renumber();
    return true;
}

SitePagePair IndexedPairList::TakeFirst()
{
    if (m_pairs.empty())
        return {};
    SitePagePair first = m_pairs.front();
    m_pairs.erase(m_pairs.begin());
    Renumber();
    return first;
}

void IndexedPairList::Clear()
{
    m_pairs.clear();
    m_index.clear();
}

void IndexedPairList::Swap(IndexedPairList& other)
{
    m_pairs.swap(other.m_pairs);
    m_index.swap(other.m_index);
}

// ---- CWQVOLayout ----

TPtr<CWQVOLayout> CWQVOLayout::Create(CWDocument* document, CWPageGeometry* geometry)
{
    return create_entity<CWQVOLayout, CWQVOLayout>(document, geometry);
}

result32 CWQVOLayout::final_construct(CWDocument* document, CWPageGeometry* geometry)
{
    m_document = document;
    m_geometry = geometry;
    return ok;
}

CWQVOLayout::~CWQVOLayout() = default;

void CWQVOLayout::Install(ctx::c_ctx c, const IndexedPairList& list)
{
    for (const SitePagePair& p : list.Pairs())
        p.site->install(c);
}

void CWQVOLayout::Uninstall(ctx::c_ctx c, const IndexedPairList& list)
{
    for (const SitePagePair& p : list.Pairs())
        p.site->uninstall(c);
}

TPtr<I_layout_area_site> CWQVOLayout::CreatePageArea(ctx::c_ctx c, TPtr<IMP_page_group> group)
{
    TPtr<I_layout_area_site> area =
        create_layout_area(c, TPtr<I_layout_site>(static_cast<I_layout_site*>(this)), false);
    if (!area)
        return {};
    TPtr<I_layer> content = create_content_area_layer(c, TPtr<I_layout_area>(area.get()));
    TPtr<I_layer> handles = create_handles_area_layer(c, TPtr<I_layout_area>(area.get()));
    area->set_layers(c, content, handles);
    if (group)
        area->set_root_group(c, TPtr<I_root_group>(group.get()));
    return area;
}

void CWQVOLayout::PlacePageArea(ctx::c_ctx c, PageArea& page)
{
    const TPtr<I_layout_area_site>& area = page.site;
    if (!area || !m_geometry)
        return;
    TPtr<IMP_page_group> group = query<IMP_page_group>(area->root_group());
    const int n = group ? group->pageIndex : 0;
    const SIZE size = m_geometry->PageSize(n);
    const RECT w = m_geometry->PageWindowRect(n);
    const DRect view{double(w.left), double(w.top), double(w.right), double(w.bottom)};
    const DRect document{0, 0, double(size.cx), double(size.cy)};
    const RECT client = m_geometry->ClientRect();
    // While headers and footers are edited the pages' own objects stay out.
    const bool visible = n < m_geometry->PageCount() && w.bottom > client.top && w.top < client.bottom &&
                         !m_headerFooterMode;
    // Every refresh asks again: an area already where it belongs is left alone (a long document
    // would otherwise re-place every page at each keystroke and repaint).
    if (page.placed && page.shown == visible && area->view_rect() == view && area->document_rect() == document)
        return;
    ++m_pagePlacements;
    area->set_rects(c, view, document);
    if (visible)
        area->install(c);
    else
        area->uninstall(c);
    page.placed = true;
    page.shown = visible;
}

void CWQVOLayout::RemovePageArea(ctx::c_ctx c, INT key)
{
    auto it = m_pageAreas.find(key);
    if (it == m_pageAreas.end())
        return;
    it->second.site->clear_trackers(c);
    it->second.site->uninstall(c);
    m_pageAreas.erase(it);
}

void CWQVOLayout::OnPagesChanged(ctx::c_ctx c, LONG code, const c_variant& record)
{
    switch (code) {
    case Rebuild:
        for (auto& [key, page] : m_pageAreas) {
            page.site->clear_trackers(c);
            page.site->uninstall(c);
        }
        m_pageAreas.clear();
        if (m_document)
            for (auto& [key, group] : m_document->pageGroups) {
                PageArea page{CreatePageArea(c, group)};
                if (!page.site)
                    continue;
                PlacePageArea(c, page);
                auto [it, added] = m_pageAreas.emplace(key, page);
                it->second.site->rebuild(c);
            }
        break;
    case PageAdded:
        if (TPtr<IMP_page_group> group = record.entity<IMP_page_group>()) {
            PageArea page{CreatePageArea(c, group)};
            if (page.site) {
                PlacePageArea(c, page);
                m_pageAreas.emplace(group->pageKey, page);
            }
        }
        break;
    case PageRemoved:
        if (TPtr<IMP_page_group> group = record.entity<IMP_page_group>())
            RemovePageArea(c, group->pageKey);
        break;
    case PagesMoved:
        for (auto& [key, page] : m_pageAreas)
            PlacePageArea(c, page);
        break;
    case SelectionChanged:
        for (auto& [key, page] : m_pageAreas)
            page.site->rebuild(c);
        break;
    default:
        break;
    }
}

TPtr<I_layout_area> CWQVOLayout::FindArea(INT key)
{
    if (auto it = m_pageAreas.find(key); it != m_pageAreas.end())
        return TPtr<I_layout_area>(it->second.site.get());
    if (auto it = m_framesByKey.find(key); it != m_framesByKey.end())
        return TPtr<I_layout_area>(it->second.site.get());
    if (auto it = m_frameAreas.lower_bound({key, INT_MIN}); it != m_frameAreas.end() && it->first.first == key)
        return TPtr<I_layout_area>(it->second.get());
    for (const IndexedPairList* list : {&m_headersAll, &m_footersAll})
        for (const SitePagePair& p : list->Pairs()) {
            TPtr<IMP_page_group> g = query<IMP_page_group>(p.site->root_group());
            if (g && g->frame && g->frame->serial == key)
                return TPtr<I_layout_area>(p.site.get());
        }
    return {};
}

void CWQVOLayout::begin_pass(ctx::c_ctx)
{
    m_framesBefore.Clear();
    m_framesBefore.Swap(m_framesNow);
    m_headersBefore.Clear();
    m_headersBefore.Swap(m_headersNow);
    m_footersBefore.Clear();
    m_footersBefore.Swap(m_footersNow);
}

void CWQVOLayout::end_pass(ctx::c_ctx c)
{
    if (m_headerFooterMode) {
        Uninstall(c, m_footersBefore);
        m_footersBefore.Clear();
        Install(c, m_footersNow);
        Uninstall(c, m_headersBefore);
        m_headersBefore.Clear();
        Install(c, m_headersNow);
    } else {
        Uninstall(c, m_framesBefore);
        m_framesBefore.Clear();
        Install(c, m_framesNow);
        Uninstall(c, m_footersAll);
        Uninstall(c, m_headersAll);
    }
    DropLostFrameAreas(c);
}

void CWQVOLayout::DropLostFrameAreas(ctx::c_ctx c)
{
    std::set<INT> frames;
    bool gathered = false;
    const int pages = m_geometry ? m_geometry->PageCount() : 0;
    for (auto it = m_frameAreas.begin(); it != m_frameAreas.end();) {
        if (m_framesNow.Contains(SitePagePair{it->second, {}})) {
            ++it;
            continue;
        }
        // The frames still in the document, gathered once and only when an area was left out.
        if (!gathered && m_document) {
            for (CTextBody* body : m_document->bodies)
                if (body && body->kind != CTextBody::MainText)
                    for (CFrame* frame = body->firstFrame; frame; frame = frame->next)
                        frames.insert(frame->serial);
            gathered = true;
        }
        if (it->first.second < pages && frames.count(it->first.first)) {
            ++it;
            continue;
        }
        it->second->clear_trackers(c);
        it->second->uninstall(c);
        it = m_frameAreas.erase(it);
    }
}

TPtr<I_layout_area_site> CWQVOLayout::Take(ctx::c_ctx c, IndexedPairList& previous, IndexedPairList& all,
                                           IndexedPairList& current)
{
    SitePagePair pair;
    if (!previous.Empty()) {
        pair = previous.TakeFirst();
    } else {
        // A pass that drew no header leaves the previous list empty; the areas made before are
        // taken again rather than new ones, so that repaints add none.
        for (const SitePagePair& made : all.Pairs())
            if (!current.Contains(made)) {
                pair = made;
                break;
            }
        if (!pair.site) {
            pair = MakeSitePagePair(CreatePageArea(c, {}));
            all.Append(pair);
        }
    }
    current.Append(pair);
    return pair.site;
}

TPtr<I_layout_area_site> CWQVOLayout::take_header_area(ctx::c_ctx c, TPtr<IMP_page_group>)
{
    return Take(c, m_headersBefore, m_headersAll, m_headersNow);
}

TPtr<I_layout_area_site> CWQVOLayout::take_footer_area(ctx::c_ctx c, TPtr<IMP_page_group>)
{
    return Take(c, m_footersBefore, m_footersAll, m_footersNow);
}

void CWQVOLayout::keep_frame_areas(ctx::c_ctx, const RECT& page)
{
    for (const SitePagePair& pair : m_framesShown.Pairs()) {
        const DRect r = pair.site->view_rect();
        if (std::max(r.x0, r.x1) < page.left || std::min(r.x0, r.x1) > page.right ||
            std::max(r.y0, r.y1) < page.top || std::min(r.y0, r.y1) > page.bottom)
            continue;
        m_framesNow.Append(pair);
        m_framesBefore.Remove(pair);
    }
}

TPtr<I_layout_area_site> CWQVOLayout::take_frame_area(ctx::c_ctx c, INT key, int page)
{
    TPtr<I_layout_area_site>& area = m_frameAreas[{key, page}];
    if (!area)
        area = CreatePageArea(c, {});
    if (!area) {
        m_frameAreas.erase({key, page});
        return {};
    }
    const SitePagePair pair{area, {}};
    m_framesNow.Append(MakeSitePagePair(area));
    m_framesBefore.Remove(pair);
    return area;
}

TPtr<I_layout_area_site> CWQVOLayout::header_area(ctx::c_ctx)
{
    return m_headersNow.Empty() ? TPtr<I_layout_area_site>() : m_headersNow.Pairs().back().site;
}

TPtr<I_layout_area_site> CWQVOLayout::footer_area(ctx::c_ctx)
{
    return m_footersNow.Empty() ? TPtr<I_layout_area_site>() : m_footersNow.Pairs().back().site;
}

TPtr<I_layout_area> CWQVOLayout::area_at(ctx::c_ctx c, const DPoint& p)
{
    if (m_headerFooterMode) {
        for (const IndexedPairList* list : {&m_headersNow, &m_footersNow})
            for (const SitePagePair& pair : list->Pairs())
                if (pair.site->is_hit(c, p))
                    return TPtr<I_layout_area>(pair.site.get());
        if (!m_headersNow.Empty())
            return TPtr<I_layout_area>(m_headersNow.Pairs().front().site.get());
        return {};
    }
    for (const SitePagePair& pair : m_framesNow.Pairs())
        if (pair.site->is_hit(c, p))
            return TPtr<I_layout_area>(pair.site.get());
    for (auto& [key, page] : m_pageAreas)
        if (page.site->is_hit(c, p))
            return TPtr<I_layout_area>(page.site.get());
    return {};
}

result32 CWQVOLayout::install(ctx::c_ctx c)
{
    for (auto& [key, page] : m_pageAreas)
        page.site->rebuild(c);
    for (auto& [key, area] : m_frameAreas)
        area->rebuild(c);
    for (const IndexedPairList* list : {&m_framesShown, &m_footersAll, &m_headersAll})
        for (const SitePagePair& p : list->Pairs())
            p.site->rebuild(c);
    return ok;
}

result32 CWQVOLayout::uninstall(ctx::c_ctx c)
{
    for (auto& [key, page] : m_pageAreas)
        page.site->clear_trackers(c);
    for (auto& [key, area] : m_frameAreas)
        area->clear_trackers(c);
    for (const IndexedPairList* list : {&m_framesShown, &m_footersAll, &m_headersAll})
        for (const SitePagePair& p : list->Pairs())
            p.site->clear_trackers(c);
    m_pageAreas.clear();
    m_frameAreas.clear();
    m_framesShown.Clear();
    m_footersAll.Clear();
    m_headersAll.Clear();
    m_framesNow.Clear();
    m_footersNow.Clear();
    m_headersNow.Clear();
    return ok;
}

result32 CWQVOLayout::add_area(ctx::c_ctx, TPtr<I_layout_area_site> area)
{
    const SitePagePair pair = MakeSitePagePair(area);
    if (!pair.site)
        return failed;
    m_framesShown.Remove(pair);
    m_framesShown.Append(pair);
    m_framesNow.Append(pair);
    m_framesBefore.Remove(pair);
    if (pair.group && pair.group->frame)
        m_framesByKey[pair.group->frame->serial] = pair;
    return ok;
}

result32 CWQVOLayout::remove_area(ctx::c_ctx, TPtr<I_layout_area_site> area)
{
    const SitePagePair pair = MakeSitePagePair(area);
    if (!m_framesShown.Remove(pair))
        return ok;
    if (pair.group && pair.group->frame)
        m_framesByKey.erase(pair.group->frame->serial);
    return ok;
}

void CWQVOLayout::SetHeaderFooterMode(ctx::c_ctx c, bool on)
{
    if (on == m_headerFooterMode)
        return;
    m_headerFooterMode = on;
    // The newly live areas come back at the next pass's end or placement.
    if (on) {
        Uninstall(c, m_framesShown);
        for (auto& [key, area] : m_frameAreas)
            area->uninstall(c);
        for (auto& [key, page] : m_pageAreas) {
            page.site->uninstall(c);
            page.shown = false;
        }
    } else {
        Uninstall(c, m_footersAll);
        Uninstall(c, m_headersAll);
    }
}
