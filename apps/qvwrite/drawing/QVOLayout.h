// CWQVOLayout: the word processor's layout site, one per view. It keeps a layout area for each
// page (whose root group is the page's group), the areas of text frames (attached, or reported
// by the drawing passes), and the header and footer areas handed out afresh in each drawing
// pass; it decides which areas have their layers in the view's layers manager.
#pragma once

#include "apps/qvwrite/drawing/PageGroup.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/LayoutInterfaces.h"

#include <map>
#include <vector>

class CWDocument;

// What the layout reads of its view: the pages and where they stand in the window.
class CWPageGeometry {
public:
    virtual ~CWPageGeometry();
    virtual int PageCount() = 0;
    // Page n in document units (0.1 mm).
    virtual SIZE PageSize(int page) = 0;
    // Page n in the view's client pixels (scroll position and zoom applied).
    virtual RECT PageWindowRect(int page) = 0;
    virtual RECT ClientRect() = 0;
};

// An area and its root group seen as a page group (empty when it is none).
struct SitePagePair {
    qvo::TPtr<qvo::I_layout_area_site> site;
    qvo::TPtr<IMP_page_group> group;
    bool operator==(const SitePagePair& o) const { return site.get() == o.site.get(); }
};
SitePagePair MakeSitePagePair(qvo::TPtr<qvo::I_layout_area_site> site);

// Pairs in insertion order with an index by area identity; a pair is held once; every removal
// renumbers the index from 0.
class IndexedPairList {
public:
    // false when the pair is held already.
    bool Append(const SitePagePair& pair);
    // false when the pair is not held.
    bool Remove(const SitePagePair& pair);
    SitePagePair TakeFirst();
    bool Contains(const SitePagePair& pair) const;
    void Clear();
    void Swap(IndexedPairList& other);
    size_t Size() const { return m_pairs.size(); }
    bool Empty() const { return m_pairs.empty(); }
    const std::vector<SitePagePair>& Pairs() const { return m_pairs; }
    // The position the index holds for the pair; -1 when absent.
    LONG IndexOf(const SitePagePair& pair) const;

private:
    void Renumber();
    std::vector<SitePagePair> m_pairs;
    std::map<qvo::I_entity*, LONG> m_index;
};

class CWQVOLayout : public qvo::O_entity_root, public qvo::I_layout_site {
public:
    QVO_INTERFACE_ID(CWQVOLayout, 0x4E101);
    // Page changes for OnPagesChanged.
    enum Change : LONG { Rebuild = 0, PageAdded = 1, PageRemoved = 2, PagesMoved = 3, SelectionChanged = 4 };

    // geometry and document must outlive the layout.
    static qvo::TPtr<CWQVOLayout> Create(CWDocument* document, CWPageGeometry* geometry);
    qvo::result32 final_construct(CWDocument* document, CWPageGeometry* geometry);
    ~CWQVOLayout() override;

    // ---- drawing pass ----
    virtual void begin_pass(qvo::ctx::c_ctx c);
    virtual void end_pass(qvo::ctx::c_ctx c);
    // The area to use for a header (footer) in this pass: one left from the last pass, else new.
    virtual qvo::TPtr<qvo::I_layout_area_site> take_header_area(qvo::ctx::c_ctx c, qvo::TPtr<IMP_page_group> group);
    virtual qvo::TPtr<qvo::I_layout_area_site> take_footer_area(qvo::ctx::c_ctx c, qvo::TPtr<IMP_page_group> group);
    // The shown frame areas that lie on a drawn page (window pixels) stay live in this pass.
    virtual void keep_frame_areas(qvo::ctx::c_ctx c, const RECT& page);
    // The area of a text frame (key: its serial) on a drawn page in this pass: the one it had
    // there before, so that its trackers survive, else new. Live while passes report it; at a
    // pass's end the area of a frame or page that is gone is dropped.
    virtual qvo::TPtr<qvo::I_layout_area_site> take_frame_area(qvo::ctx::c_ctx c, INT key, int page);
    // The area last taken in this pass; empty when none.
    virtual qvo::TPtr<qvo::I_layout_area_site> header_area(qvo::ctx::c_ctx c);
    virtual qvo::TPtr<qvo::I_layout_area_site> footer_area(qvo::ctx::c_ctx c);

    // ---- layout site ----
    qvo::TPtr<qvo::I_layout_area> area_at(qvo::ctx::c_ctx c, const qvo::DPoint& p) override;
    // Brings every area's trackers up to date.
    qvo::result32 install(qvo::ctx::c_ctx c) override;
    // Drops every area's trackers and forgets the areas.
    qvo::result32 uninstall(qvo::ctx::c_ctx c) override;
    // A frame area is shown / goes.
    qvo::result32 add_area(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_layout_area_site> area) override;
    qvo::result32 remove_area(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_layout_area_site> area) override;

    // Keeps the page areas in step with the document's pages; for PageAdded and PageRemoved the
    // record holds the page group as an entity. c is the view's context (the layout keeps none:
    // the context holds the layout).
    void OnPagesChanged(qvo::ctx::c_ctx c, LONG code, const qvo::c_variant& record);
    // The area of a page or frame key; empty when none.
    qvo::TPtr<qvo::I_layout_area> FindArea(INT key);
    void SetHeaderFooterMode(qvo::ctx::c_ctx c, bool on);
    bool HeaderFooterMode() const { return m_headerFooterMode; }
    size_t PageAreaCount() const { return m_pageAreas.size(); }
    // How many times a page area was moved, shown or hidden since the layout was made.
    size_t PagePlacements() const { return m_pagePlacements; }
    // Every area the layout holds: pages, shown and reported frames, headers and footers.
    size_t AreaCount() const
    {
        return m_pageAreas.size() + m_framesShown.Size() + m_frameAreas.size() + m_headersAll.Size() +
               m_footersAll.Size();
    }

private:
    // A page's area and where it was last put: whether it is in the layers.
    struct PageArea {
        qvo::TPtr<qvo::I_layout_area_site> site;
        bool placed = false;
        bool shown = false;
    };
    qvo::TPtr<qvo::I_layout_area_site> CreatePageArea(qvo::ctx::c_ctx c, qvo::TPtr<IMP_page_group> group);
    void PlacePageArea(qvo::ctx::c_ctx c, PageArea& page);
    void RemovePageArea(qvo::ctx::c_ctx c, INT key);
    qvo::TPtr<qvo::I_layout_area_site> Take(qvo::ctx::c_ctx c, IndexedPairList& previous, IndexedPairList& all,
                                            IndexedPairList& current);
    static void Install(qvo::ctx::c_ctx c, const IndexedPairList& list);
    static void Uninstall(qvo::ctx::c_ctx c, const IndexedPairList& list);
    // Drops the reported frame areas this pass left out whose frame or page is gone.
    void DropLostFrameAreas(qvo::ctx::c_ctx c);

    CWDocument* m_document = nullptr;
    CWPageGeometry* m_geometry = nullptr;
    std::map<INT, PageArea> m_pageAreas;
    size_t m_pagePlacements = 0;
    IndexedPairList m_framesNow, m_framesBefore, m_framesShown;
    std::map<INT, SitePagePair> m_framesByKey;
    // Reported frame areas by frame serial and page (a frame repeated on every page has one a page).
    std::map<std::pair<INT, int>, qvo::TPtr<qvo::I_layout_area_site>> m_frameAreas;
    IndexedPairList m_headersNow, m_headersBefore, m_headersAll;
    IndexedPairList m_footersNow, m_footersBefore, m_footersAll;
    bool m_headerFooterMode = false;
};
