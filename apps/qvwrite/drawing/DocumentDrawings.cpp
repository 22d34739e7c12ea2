#include "apps/qvwrite/drawing/DocumentDrawings.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvow/impex/Escher.h"
#include "platform/com/ObjIdl.h"

#include <algorithm>
#include <set>
#include <vector>

using namespace qvo;

namespace wdraw {

namespace {

class RootList final : public impex::escher::root_iterator {
public:
    explicit RootList(std::vector<TPtr<I_root_group>> groups) : m_groups(std::move(groups)) {}
    impex::escher::root_iterator* clone() const override { return new RootList(m_groups); }
    void reset() override { m_i = 0; }
    void next() override { ++m_i; }
    bool is_done() const override { return m_i >= m_groups.size(); }
    void current(TPtr<I_root_group>& out) const override { out = m_groups[m_i]; }

private:
    std::vector<TPtr<I_root_group>> m_groups;
    size_t m_i = 0;
};

// Page groups in page order, then the groups of other frames.
std::vector<TPtr<IMP_page_group>> GroupsOf(CWDocument& doc)
{
    std::vector<TPtr<IMP_page_group>> pages;
    for (auto& [key, group] : doc.pageGroups)
        if (group)
            pages.push_back(group);
    std::stable_sort(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a->pageIndex < b->pageIndex; });
    for (CTextBody* body : doc.bodies)
        if (body && body->kind != CTextBody::MainText && body->firstFrame && body->firstFrame->stub)
            if (TPtr<IMP_page_group> g = body->firstFrame->stub->get_page_group(); g && g->count())
                pages.push_back(g);
    return pages;
}

// The body and the cell bodies of its tables, nested ones too; the parts of a split table
// share one table, which is visited once.
void CollectBodies(CTextBody* body, std::vector<CTextBody*>& out, std::set<CTable*>& tables)
{
    if (!body)
        return;
    out.push_back(body);
    for (int i = 0; i < body->fields.GetCount(); ++i) {
        if (body->fields[i]->m_nKind != GField::Table)
            continue;
        CTable* table = static_cast<GFieldTable*>(body->fields[i])->m_pTable;
        if (!table || !tables.insert(table).second)
            continue;
        for (int r = 0; r < table->GetRowCount(); ++r)
            for (CTableItem* item : table->GetRow(r)->m_items)
                if (item && item->m_nKind == CTableItem::RealCell)
                    if (CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent())
                        CollectBodies(content->GetBody(), out, tables);
    }
}

template <class F>
void ForEachAnchor(CWDocument& doc, F f)
{
    std::vector<CTextBody*> bodies;
    std::set<CTable*> tables;
    for (CTextBody* body : doc.bodies)
        CollectBodies(body, bodies, tables);
    for (CTextBody* body : bodies) {
        // A binding may insert fields; walk a copy.
        std::vector<GField*> fields;
        for (int i = 0; i < body->fields.GetCount(); ++i)
            fields.push_back(body->fields[i]);
        for (GField* field : fields)
            if (field->m_nKind == GField::Anchor)
                f(*static_cast<GFieldAnchor*>(field));
    }
}

} // namespace

GFieldAnchor* InsertDrawingObject(CTextBody& body, int pos, TPtr<I_entity> object, INT mode)
{
    const ctx::c_ctx c = body.document ? body.document->context : ctx::c_ctx::local();
    CWPlaceHolder* holder = CWPlaceHolder::Create(&body, pos, mode, c, std::move(object));
    if (!holder)
        return nullptr;
    holder->anchor->impl->attach_object(c);
    return holder->anchor;
}

std::optional<INT> ParagraphTopOnPage(CTextBody& body, int pos)
{
    const int para = body.FindParagraphAt(pos);
    if (para < 0 || para >= body.paragraphs.GetCount() || !body.firstFrame)
        return std::nullopt;
    const int line = body.paragraphs[para].firstLine;
    const int frame = std::max(0, body.FindFrameIndexAt(pos));
    int first = 0, end = 0;
    CFrame* chain = body.GetChainFrame(frame);
    if (!chain || line < 0 || line >= body.lines.GetCount() || !body.GetFrameLines(frame, first, end) || first < 0 ||
        first >= body.lines.GetCount())
        return std::nullopt;
    // From where the frame's lines are drawn: a header's or footer's stand in its frame, not at
    // the top margin.
    return INT(chain->GetTextOrigin(-1).y + std::abs(body.lines[line].top - body.lines[first].top));
}

BOOL SaveDrawings(CWDocument& doc, IStorage* storage)
{
    if (!storage)
        return FALSE;
    std::vector<TPtr<I_root_group>> roots;
    bool any = false;
    for (const TPtr<IMP_page_group>& g : GroupsOf(doc)) {
        roots.push_back(TPtr<I_root_group>(g.get()));
        any = any || g->count() > 0;
    }
    if (!any)
        return TRUE;
    T_com_ptr_0<IStream> stream;
    if (FAILED(storage->CreateStream(DrawingStreamName, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                     stream.put())) ||
        !stream)
        return FALSE;
    return impex::escher::save(doc.context, TComPtr<IStream>(stream.get()), new RootList(std::move(roots))) ? TRUE
                                                                                                             : FALSE;
}

BOOL LoadDrawings(CWDocument& doc, IStorage* storage, int& unbound, bool& any)
{
    unbound = 0;
    bool pending = false;
    any = false;
    size_t anchors = 0;
    ForEachAnchor(doc, [&](GFieldAnchor& a) {
        any = true;
        ++anchors;
        pending = pending || a.impl->state == GFieldAnchor::Pending;
    });
    T_com_ptr_0<IStream> stream;
    TPtr<impex::I_node_map> map;
    if (storage && SUCCEEDED(storage->OpenStream(DrawingStreamName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                                 stream.put())) &&
        stream) {
        // Loaded into stand-alone groups first: their order is each page's stacking order.
        std::vector<TPtr<I_root_group>> loaded;
        // Every saved group held at least one anchored object: one group for each anchor is
        // enough for the stream's groups, however the pages fall before the text is laid out.
        for (size_t i = 0; i < std::max<size_t>(1, anchors); ++i)
            loaded.push_back(create_dummy_root_group(doc.context));
        map = impex::escher::load(doc.context, TComPtr<IStream>(stream.get()), new RootList(loaded));
        if (!map)
            return FALSE;
        for (const TPtr<I_root_group>& g : loaded) {
            LONG order = 0;
            std::unique_ptr<object_iterator> it(g->iterate());
            for (; !it->is_done(); it->next(), ++order)
                if (TPtr<I_properties> p = query<I_properties>(it->current()))
                    p->set_property(doc.context, IMP_page_group::StoredOrderKey, c_variant::make<LONG>(order));
            // The stand-alone groups let go: the page groups take the objects.
            std::vector<TPtr<I_base_object>> members;
            std::unique_ptr<object_iterator> all(g->iterate());
            for (; !all->is_done(); all->next())
                members.push_back(all->current());
            for (const auto& m : members)
                g->remove(doc.context, m);
        }
    }
    if (!pending && !map)
        return TRUE;
    ForEachAnchor(doc, [&](GFieldAnchor& a) {
        bool lost = false;
        if (a.impl->state == GFieldAnchor::Pending && a.impl->resolve_loaded_object(doc.context, map.get(), &lost) && lost)
            ++unbound;
    });
    return TRUE;
}

void AttachAnchorsToPages(CWDocument& doc)
{
    ForEachAnchor(doc, [&](GFieldAnchor& a) {
        if (a.impl->state == GFieldAnchor::InText || a.impl->state == GFieldAnchor::OutOfText)
            a.impl->attach_to_page_group(doc.context);
    });
    for (auto& [key, group] : doc.pageGroups)
        if (group)
            group->SortByStoredOrder(doc.context);
}

namespace {

CFrame* PageFrame(CWDocument& doc, int page)
{
    CTextBody* main = doc.GetMainBody();
    return main && main->firstFrame ? main->firstFrame->GetChainFrame(page) : nullptr;
}

} // namespace

namespace {

// The stubs of the page's frames: the main text's page, then the header and footer in force.
std::vector<STUB_frame*> PageStubs(CWDocument& doc, int page, BOOL header, BOOL footer)
{
    std::vector<STUB_frame*> stubs;
    if (CFrame* frame = PageFrame(doc, page); frame && frame->stub)
        stubs.push_back(frame->stub.get());
    for (CTextBody* body : {header ? doc.GetPageHeaderBody(page) : nullptr, footer ? doc.GetPageFooterBody(page) : nullptr})
        if (body && body->firstFrame && body->firstFrame->stub)
            stubs.push_back(body->firstFrame->stub.get());
    return stubs;
}

} // namespace

namespace {

void AttachIfMoved(GFieldAnchor* a, const ctx::c_ctx& call)
{
    if (a && a->impl->state == GFieldAnchor::InText && !a->impl->attached_in_place())
        a->impl->attach_to_page_group(call);
}

// The anchors of the main body's list that can change what the page shows: those whose text is
// on it (they belong in its group) and those its group holds (their text may have left it),
// each once, in the list's order.
std::vector<GFieldAnchor*> MainAnchorsOfPage(CWDocument& doc, CTextBody& main, int page)
{
    std::vector<std::pair<int, GFieldAnchor*>> found;
    auto take = [&](GFieldAnchor* a) {
        if (CWPlaceHolder* h = a && a->impl ? a->impl->holder : nullptr;
            h && h->anchor == a && h->listedIn == &main)
            found.emplace_back(h->listIndex, a);
    };
    // Fields stand in text order and pages follow the text: the page's fields are one run.
    auto pageOf = [&](int i) { return std::max(0, main.FindFrameIndexAt(main.fields[i]->m_nPos)); };
    int lo = 0, hi = main.fields.GetCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (pageOf(mid) < page)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (int i = lo; i < main.fields.GetCount() && pageOf(i) == page; ++i)
        if (main.fields[i]->m_nKind == GField::Anchor)
            take(static_cast<GFieldAnchor*>(main.fields[i]));
    if (CFrame* frame = PageFrame(doc, page))
        if (auto it = doc.pageGroups.find(frame->serial); it != doc.pageGroups.end() && it->second) {
            std::unique_ptr<object_iterator> all(it->second->iterate());
            for (; !all->is_done(); all->next())
                if (GFieldAnchor::IMPL* impl =
                        GFieldAnchor::IMPL::find_anchor_of_object(query<I_entity>(all->current())))
                    take(impl->field);
        }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<GFieldAnchor*> anchors;
    for (const auto& [index, a] : found)
        anchors.push_back(a);
    return anchors;
}

} // namespace

void AttachMovedAnchors(CWDocument& doc, const ctx::c_ctx& call)
{
    for (CTextBody* body : doc.bodies)
        for (int i = 0; body && i < body->drawingAnchors.GetCount(); ++i)
            AttachIfMoved(body->drawingAnchors[i]->anchor, call);
}

void AttachMovedAnchors(CWDocument& doc, const ctx::c_ctx& call, int page)
{
    CTextBody* main = doc.GetMainBody();
    for (CTextBody* body : doc.bodies) {
        if (!body || body == main)
            continue;
        for (int i = 0; i < body->drawingAnchors.GetCount(); ++i)
            AttachIfMoved(body->drawingAnchors[i]->anchor, call);
        // An object moved here out of the main text keeps its place in the main body's list.
        for (int i = 0; main && i < body->fields.GetCount(); ++i)
            if (GField* f = body->fields[i]; f->m_nKind == GField::Anchor)
                if (auto* a = static_cast<GFieldAnchor*>(f);
                    a->impl && a->impl->holder && a->impl->holder->listedIn == main)
                    AttachIfMoved(a, call);
    }
    if (main)
        for (GFieldAnchor* a : MainAnchorsOfPage(doc, *main, page))
            AttachIfMoved(a, call);
}

void BeginPageDrawing(CWDocument& doc, HDC dc, int page, INT width, INT height, BOOL header, BOOL footer)
{
    AttachMovedAnchors(doc, ctx::c_ctx::method(doc.context), page);
    // Every frame of the page maps device points onto the page's drawing units; MM_LOMETRIC's y
    // grows upward, so the page's bottom is at -height.
    for (STUB_frame* stub : PageStubs(doc, page, header, footer)) {
        stub->SetPaintRects(dc, RECT{0, 0, width, -height});
        stub->drawing_rect = DRect{0, 0, double(width), double(height)};
    }
}

void DrawPageObjects(CWDocument& doc, HDC dc, int page, INT width, INT height, BOOL header, BOOL footer)
{
    for (STUB_frame* stub : PageStubs(doc, page, header, footer))
        stub->DrawObjects(dc, RECT{0, 0, width, -height}, DRect{0, 0, double(width), double(height)});
}

} // namespace wdraw
