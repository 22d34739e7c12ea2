/*
 * Keeps the drawing objects of one page or frame in a bottom-to-top list, with a map from object
 * identity to list position beside it. The map is rebuilt after each change to the list, and
 * membership tests and the stacking operations rely on it. Placing an object goes through its
 * placeholder and anchor, which tie it to a text position, while AdoptObject and DropObject change
 * the list and the parent link. Deleting and restacking run inside one recorded step, and
 * save_state and restore_state exchange a snapshot of the list and the anchor states. Rendering
 * walks a copy of the list from the bottom up.
 */
#include "apps/qvwrite/drawing/PageGroup.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/objects/AnchorState.h"
#include "libs/qvo/objects/UndoOps.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

using namespace qvo;

namespace {

constexpr LONG RenderMarkKey = 0x250;

// A page group's objects at one moment, with each object's anchor state.
class STATE_page final : public I_state {
public:
    // Pushes one anchor state per object in list order, so the two vectors have equal length and
    // the same index means the same object in both. restore_state relies on this pairing.
    STATE_page(const ctx::c_ctx& c, TPtr<IMP_page_group> group) : m_group(std::move(group))
    {
        m_objects = m_group->Objects();
        for (const IMP_page_group::ObjectPtr& o : m_objects)
            m_anchors.push_back(ReadAnchorState(c, query<I_anchor>(o)));
    }
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        // n was copied before the delete, because m_refs no longer exists once the count has
        // reached zero.
        return n;
    }
    TPtr<I_entity> owner() override { return query<I_entity>(m_group); }
    // One key for every page state.
    const char* type_name() override { return typeid(const IMP_page_group*).name(); }
    // restore_state casts this pointer back to STATE_page, so it has to be the address of exactly
    // that type.
    void* data() override { return this; }
    LONG query_extension() override { return 0; }
    const std::vector<IMP_page_group::ObjectPtr>& objects() const { return m_objects; }
    const std::vector<AnchorState>& anchors() const { return m_anchors; }

private:
    TPtr<IMP_page_group> m_group;
    std::vector<IMP_page_group::ObjectPtr> m_objects;
    std::vector<AnchorState> m_anchors;
    LONG m_refs = 0;
};

// The first text position of the page: the paragraph of its first line (the next line when
// the first is empty).
int FirstPositionOfPage(CFrame* frame, int pageIndex)
{
    CTextBody* body = frame ? frame->contentBody : nullptr;
    if (!body)
        return 0;
    int first = 0, end = 0;
    // In the main text the line range is chosen by page index; other bodies are asked for range 0.
    const int chain = body->kind == CTextBody::MainText ? pageIndex : 0;
    if (!body->GetFrameLines(chain, first, end) || first >= body->lines.GetCount())
        return 0;
    int line = first;
    // Two lines with the same start mean that the first holds no characters. With starts 40, 40,
    // 75 the second line is taken; with 40, 75 the first one stays.
    if (line + 1 < end && line + 1 < body->lines.GetCount() && body->lines[line + 1].start == body->lines[line].start)
        ++line;
    // The result is the start of the paragraph, not of the line, so it can lie before this page
    // when the paragraph began on an earlier one.
    const int para = body->FindParagraphOfLine(line);
    return body->ParagraphStart(para);
}

} // namespace

TPtr<IMP_page_group> IMP_page_group::Create(INT pageIndex, CFrame* frame, ctx::c_ctx)
{
    return create_entity<IMP_page_group, IMP_page_group>(pageIndex, frame);
}

result32 IMP_page_group::final_construct(INT index, CFrame* f)
{
    pageIndex = index;
    frame = f;
    // Without a frame the key is 0.
    pageKey = f ? f->serial : 0;
    return ok;
}

IMP_page_group::~IMP_page_group()
{
    // Every listed object has this group as its parent (adoption elsewhere drops it here).
    // Asking the object for its parent would count this dying group up again.
    for (const ObjectPtr& o : m_objects)
        o->set_parent({});
    m_objects.clear();
    m_index.clear();
}

object_iterator* IMP_page_group::iterate() { return iterators::impl::make_simple<object_iterator>(m_objects); }

bool IMP_page_group::IsMember(const ObjectPtr& o) const { return o && m_index.count(o->identity()) != 0; }

void IMP_page_group::Renumber()
{
    // An insertion or removal shifts the positions of the objects above it, so the whole map is
    // built anew rather than patched. Any code that reorders m_objects must call this before the
    // next lookup.
    m_index.clear();
    for (size_t i = 0; i < m_objects.size(); ++i)
        m_index[m_objects[i]->identity()] = LONG(i);
}

void IMP_page_group::Erase(const ObjectPtr& o)
{
    auto it = m_index.find(o->identity());
    if (it == m_index.end())
        return;
    m_objects.erase(m_objects.begin() + it->second);
    Renumber();
}

void IMP_page_group::InsertAt(const ObjectPtr& o, LONG index)
{
    // A negative index, or one at or past the end, appends, which puts the object on top of the
    // stack.
    if (index < 0 || size_t(index) >= m_objects.size())
        m_objects.push_back(o);
    else
        m_objects.insert(m_objects.begin() + index, o);
    Renumber();
}

LONG IMP_page_group::index_of(ctx::c_ctx, ObjectPtr object)
{
    if (!object)
        return -1;
    auto it = m_index.find(object->identity());
    return it == m_index.end() ? -1 : it->second;
}

bool IMP_page_group::AdoptObject(ctx::c_ctx c, ObjectPtr object, LONG index)
{
    if (!object || IsMember(object))
        return false;
    ObjectPtr keep = object;
    TPtr<I_node> node = query<I_node>(object);
    TPtr<I_node> parent = node ? node->get_parent() : TPtr<I_node>();
    // Page groups are tested first because they are root groups too. Their remove() would also
    // take the placeholder out of the text, whereas DropObject leaves the text alone and changes
    // just the list and the parent link.
    if (TPtr<IMP_page_group> other = query<IMP_page_group>(parent))
        other->DropObject(object);
    else if (TPtr<I_root_group> root = query<I_root_group>(parent))
        root->remove(c, object);
    InsertAt(object, index);
    // The new parent is set after the old group has let go, since DropObject clears the parent
    // link.
    object->set_parent(TPtr<I_node>(static_cast<I_node*>(this)));
    // Drawn, pasted, loaded and imported objects alike.
    give_interior_hit(c, object);
    return true;
}

void IMP_page_group::DropObject(ObjectPtr object)
{
    if (!IsMember(object))
        return;
    ObjectPtr keep = object;
    Erase(object);
    TPtr<I_node> node = query<I_node>(object);
    TPtr<I_node> parent = node ? node->get_parent() : TPtr<I_node>();
    // The link is cleared only while it still points here, so a parent assigned in the meantime
    // survives. Identities are compared because interface pointers to one object can differ in
    // address.
    if (parent && parent->identity() == identity())
        object->set_parent({});
}

void IMP_page_group::MoveObjects(ctx::c_ctx c, double dx, double dy)
{
    // The length of the shift decides, not each axis: (0.6, 0.6) is about 0.85 long and is
    // dropped, (0.8, 0.8) is about 1.13 and is applied.
    if (std::hypot(dx, dy) < 1.0)
        return;
    for (const ObjectPtr& o : m_objects)
        if (TPtr<I_anchor> a = query<I_anchor>(o)) {
            const DRect r = a->get_rect(c);
            a->set_rect(c, r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy);
        }
}

void IMP_page_group::SortByStoredOrder(ctx::c_ctx c)
{
    std::vector<std::pair<LONG, ObjectPtr>> keyed;
    for (const ObjectPtr& o : m_objects) {
        LONG order = 0;
        if (TPtr<I_properties> p = query<I_properties>(o)) {
            const c_variant v = p->take_property(c, StoredOrderKey);
            if (v.has<LONG>())
                order = v.get<LONG>();
        }
        keyed.emplace_back(order, o);
    }
    // Stable sorting keeps objects with equal numbers in their present order. A with 2, B without
    // a number, C with 1 and D without a number become B, D, C, A.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_objects.clear();
    for (auto& [order, o] : keyed)
        m_objects.push_back(o);
    Renumber();
}

result32 IMP_page_group::apply_pose(ctx::c_ctx c, ObjectPtr object, const D_pose* pose)
{
    if (!object || !pose || !IsMember(object))
        return failed;
    // The rectangle is not written here; the pose is handed to the object's anchor, so an object
    // without one is refused.
    GFieldAnchor::IMPL* anchor = GFieldAnchor::IMPL::find_anchor_of_object(query<I_entity>(object));
    if (!anchor)
        return failed;
    // The text position under the rectangle's corner after the change: without a view to hit
    // test, the page's first position.
    const int pos = FirstPositionOfPage(frame, pageIndex);
    anchor->on_object_moved(c, pos, AnchorGeometry{pose->flags, pose->rect, pose->angle});
    return ok;
}

// Handles three cases. An object without a placeholder gets a floating one at the page's first
// position and is then moved to this group; one with a placeholder but outside this group is moved
// here through its anchor; a member is placed again by its existing placeholder.
result32 IMP_page_group::PlaceThroughHolder(ctx::c_ctx c, ObjectPtr object, const DRect* rect)
{
    if (!object)
        return failed;
    TPtr<I_entity> entity = query<I_entity>(object);
    CWPlaceHolder* holder = CWPlaceHolder::FromEntity(entity);
    // Stays all zero when there is neither a given rectangle nor an anchor to ask.
    DRect target{};
    if (rect) {
        target = *rect;
    } else if (TPtr<I_anchor> a = query<I_anchor>(object)) {
        target = a->get_rect(c);
    }
    const int pos = FirstPositionOfPage(frame, pageIndex);
    if (!holder) {
        // A given rectangle is written to the object before its placeholder is created; without
        // one the object already has its own.
        if (rect)
            if (TPtr<I_anchor> a = query<I_anchor>(object))
                a->set_rect(c, target.x0, target.y0, target.x1, target.y1);
        CTextBody* body = frame ? frame->contentBody : nullptr;
        holder = CWPlaceHolder::Create(body, pos, CWPlaceHolder::Floating, c, entity);
        if (!holder)
            return failed;
        holder->anchor->impl->on_object_moved_to_group(c, target, pos, this, -1);
        return ok;
    }
    if (!IsMember(object)) {
        if (holder->anchor)
            holder->anchor->impl->on_object_moved_to_group(c, target, pos, this, -1);
        return ok;
    }
    holder->PlaceAt(c, target, pos);
    return ok;
}

result32 IMP_page_group::move_in(ctx::c_ctx c, ObjectPtr object, const DRect& rect)
{
    return PlaceThroughHolder(c, object, &rect);
}

result32 IMP_page_group::insert(ctx::c_ctx c, ObjectPtr object, LONG)
{
    if (!object || IsMember(object))
        return failed;
    // The null rectangle makes the object keep its own position; the requested index plays no
    // part.
    return PlaceThroughHolder(c, object, nullptr);
}

result32 IMP_page_group::remove(ctx::c_ctx c, ObjectPtr object)
{
    if (!IsMember(object))
        return failed;
    CWPlaceHolder* holder = CWPlaceHolder::FromEntity(query<I_entity>(object));
    // An object without a placeholder is refused before anything changes, so it stays in the list.
    if (!holder)
        return failed;
    ObjectPtr keep = object;
    holder->RemoveFromText(c);
    // Does nothing when the object has already left the list, so it may follow the text removal
    // whether or not that dropped it.
    DropObject(object);
    return ok;
}

// Captures this group before the change and commits after it, so all edits belonging to one undo
// step must happen inside change(). Callers work out their object sets beforehand.
template <class Change>
result32 IMP_page_group::WholeGroupStep(ctx::c_ctx c, Change change)
{
    record_by_state scope(c);
    scope.capture(c, TPtr<I_memento>(static_cast<I_memento*>(this)));
    change();
    scope.commit(c);
    return ok;
}

std::vector<IMP_page_group::ObjectPtr> IMP_page_group::InStackingOrder(ctx::c_ctx c, TPtr<I_objects> objects,
                                                                       bool topFirst)
{
    std::vector<std::pair<LONG, ObjectPtr>> found;
    if (objects)
        for (UINT32 i = 0; i < UINT32(objects->count()); ++i)
            if (ObjectPtr o = objects->at(c, i); o && IsMember(o))
                found.emplace_back(m_index[o->identity()], o);
    // Sorts by present list position, because the collection may come in any order and the
    // stacking operations depend on the direction they work in. Empty entries and objects of other
    // groups have been left out by now.
    std::sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
        return topFirst ? a.first > b.first : a.first < b.first;
    });
    std::vector<ObjectPtr> out;
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

result32 IMP_page_group::delete_objects(ctx::c_ctx c, TPtr<I_objects> objects)
{
    if (!objects)
        return ok;
    // The objects are copied out first, so the loop does not depend on the collection while
    // objects are being removed.
    std::vector<ObjectPtr> set;
    for (UINT32 i = 0; i < UINT32(objects->count()); ++i)
        if (ObjectPtr o = objects->at(c, i))
            set.push_back(o);
    return WholeGroupStep(c, [&] {
        for (const ObjectPtr& o : set) {
            CWPlaceHolder* holder = CWPlaceHolder::FromEntity(query<I_entity>(o));
            if (!holder)
                continue;
            holder->RemoveFromText(c);
            DropObject(o);
        }
    });
}

result32 IMP_page_group::stack_op_1(ctx::c_ctx c, TPtr<I_objects> objects)
{
    // Topmost first, so that neighbours move together. Raising A and B in A B C D gives A C B D,
    // then C A B D; starting with A would swap the two and then swap them back.
    const std::vector<ObjectPtr> set = InStackingOrder(c, objects, true);
    return WholeGroupStep(c, [&] {
        for (const ObjectPtr& o : set) {
            // The position is read afresh for each object, since earlier swaps may have moved it.
            const LONG i = m_index[o->identity()];
            if (size_t(i) + 1 < m_objects.size()) {
                std::swap(m_objects[size_t(i)], m_objects[size_t(i) + 1]);
                Renumber();
            }
        }
    });
}

result32 IMP_page_group::stack_op_2(ctx::c_ctx c, TPtr<I_objects> objects)
{
    // Bottom first, so the set keeps its own order on top: A and C of A B C D give B C D A, then B
    // D A C.
    const std::vector<ObjectPtr> set = InStackingOrder(c, objects, false);
    return WholeGroupStep(c, [&] {
        for (const ObjectPtr& o : set) {
            Erase(o);
            InsertAt(o, -1);
        }
    });
}

result32 IMP_page_group::stack_op_3(ctx::c_ctx c, TPtr<I_objects> objects)
{
    // Bottom first, the mirror of stack_op_1: lowering C and D in A B C D gives A C B D, then A C
    // D B.
    const std::vector<ObjectPtr> set = InStackingOrder(c, objects, false);
    return WholeGroupStep(c, [&] {
        for (const ObjectPtr& o : set) {
            const LONG i = m_index[o->identity()];
            if (i > 0) {
                std::swap(m_objects[size_t(i)], m_objects[size_t(i) - 1]);
                Renumber();
            }
        }
    });
}

result32 IMP_page_group::stack_op_4(ctx::c_ctx c, TPtr<I_objects> objects)
{
    // Topmost first, because each insertion at 0 goes below the one before: B and D of A B C D
    // give D A B C, then B D A C.
    const std::vector<ObjectPtr> set = InStackingOrder(c, objects, true);
    return WholeGroupStep(c, [&] {
        for (const ObjectPtr& o : set)
            if (m_index[o->identity()] != 0) {
                Erase(o);
                InsertAt(o, 0);
            }
    });
}

DRect IMP_page_group::placement_rect(ctx::c_ctx c, ObjectPtr object, const DRect* proposed)
{
    TPtr<I_anchor> own = query<I_anchor>(object);
    DRect r = proposed ? *proposed : (own ? own->get_rect(c) : DRect{});
    const float angle = own ? own->get_angle(c) : 0.0f;
    I_entity* self = object ? object->identity() : nullptr;
    // After a shift the scan starts again from the first object, as the new place may clash with
    // one already passed. With unrotated objects at (0,0,100,50) and (30,30,130,80), a proposal of
    // (2,1,102,51) moves to (32,31,132,81) and then to (62,61,162,111), which is free.
    for (bool moved = true; moved;) {
        moved = false;
        // The comparison uses the bounds after rotation, while the shift is applied to the
        // unrotated rectangle that is returned.
        const DRect b = RotatedBounds(r, angle);
        for (const ObjectPtr& other : m_objects) {
            // An object already on the page would otherwise clash with its own position.
            if (other->identity() == self)
                continue;
            TPtr<I_anchor> a = query<I_anchor>(other);
            if (!a)
                continue;
            const DRect o = a->get_bounds(c);
            // The largest of the four edge differences counts, so just nearly coincident bounds
            // clash; ordinary overlap is accepted.
            const double d = std::max({std::fabs(o.x0 - b.x0), std::fabs(o.y0 - b.y0), std::fabs(o.x1 - b.x1),
                                       std::fabs(o.y1 - b.y1)});
            if (d < 5.0) {
                r = DRect{r.x0 + 30.0, r.y0 + 30.0, r.x1 + 30.0, r.y1 + 30.0};
                moved = true;
                break;
            }
        }
    }
    return r;
}

result32 IMP_page_group::place_in(ctx::c_ctx c, ObjectPtr object, const DRect& rect)
{
    const DRect free = placement_rect(c, object, &rect);
    return move_in(c, object, free);
}

smart_pointer<I_state> IMP_page_group::save_state(ctx::c_ctx c)
{
    return smart_pointer<I_state>(new STATE_page(c, TPtr<IMP_page_group>(this)));
}

result32 IMP_page_group::restore_state(ctx::c_ctx c, smart_pointer<I_state> state)
{
    if (!state)
        return failed;
    TPtr<I_entity> owner = state->owner();
    // The owner is checked before data() is cast, because the untyped pointer is known to be a
    // STATE_page only for a state of this group.
    if (!owner || owner->identity() != identity())
        return failed;
    const auto* saved = static_cast<STATE_page*>(state->data());
    m_objects = saved->objects();
    Renumber();
    for (size_t i = 0; i < m_objects.size(); ++i) {
        // Objects that left the page since the snapshot had their parent link cleared, so it is
        // set again for the whole restored list.
        m_objects[i]->set_parent(TPtr<I_node>(static_cast<I_node*>(this)));
        if (i < saved->anchors().size())
            ApplyAnchorState(c, query<I_anchor>(m_objects[i]), saved->anchors()[i]);
    }
    return ok;
}

result32 IMP_page_group::render(ctx::c_ctx c)
{
    ctx::c_ctx call = ctx::c_ctx::method(c);
    call.put_value<LONG>(RenderMarkKey, 123);
    // Iterates over a copy, so a change to the list during an object's render does not invalidate
    // the loop.
    const std::vector<ObjectPtr> objects = m_objects;
    for (const ObjectPtr& o : objects)
        if (TPtr<I_render> r = query<I_render>(o))
            r->render(call);
    return ok;
}

result32 IMP_page_group::RenderOnDevice(ctx::c_ctx c, HDC dc, const DRect& device, const DRect& drawing)
{
    ctx::c_ctx call = ctx::c_ctx::method(c);
    call.put_value<LONG>(RenderMarkKey, 123);
    const RectMapping toDevice(drawing, device);
    const std::vector<ObjectPtr> objects = m_objects;
    for (const ObjectPtr& o : objects) {
        TPtr<I_render> r = query<I_render>(o);
        if (!r)
            continue;
        const GFieldAnchor::IMPL* anchor = GFieldAnchor::IMPL::find_anchor_of_object(query<I_entity>(o));
        // Objects without an anchor or without a line band are drawn uncut.
        if (!anchor || !anchor->line_band) {
            r->render(call);
            continue;
        }
        // Cut above and below in the pixels the object is drawn in; across, it keeps its width.
        const double top = toDevice.Map(DPoint{0, anchor->line_band->first}).y;
        const double bottom = toDevice.Map(DPoint{0, anchor->line_band->second}).y;
        // 16777216 pixels to either side, wide enough that the clip does not restrict the width.
        constexpr int kWide = 1 << 24;
        // IntersectClipRect can only shrink the clip region, so the device state is saved and
        // restored around each banded object. Otherwise one object's band would also cut those
        // drawn after it.
        const int saved = SaveDC(dc);
        // The smaller and larger values are picked after mapping, so the band also holds when the
        // mapping turns the vertical axis over.
        IntersectClipRect(dc, -kWide, int(std::lround(std::min(top, bottom))), kWide,
                          int(std::lround(std::max(top, bottom))));
        r->render(call);
        RestoreDC(dc, saved);
    }
    return ok;
}
