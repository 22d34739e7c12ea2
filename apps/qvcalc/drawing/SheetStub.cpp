/*
 * Keeps a worksheet's drawing objects in one ordered list and carries each edit, paint pass and
 * anchor conversion through it. An edit captures its undo record, changes the list or the object's
 * anchor and then commits; records come back through add_undo, and whole-sheet ones through
 * save_state and restore_state. The membership counter links the list to the free-place index: an
 * index built for another count is not used. Changes to the list go through insertion, take_out,
 * stacking or restore_state, which also differ in how they treat parents and charts. The stub may
 * outlive its document, so operations test m_doc before they touch it.
 */
#include "apps/qvcalc/drawing/SheetStub.h"

#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SceneCache.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetUndo.h"
#include "apps/qvcalc/model/cells/NoteTable.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/RefCount.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/objects/DeepIteration.h"
#include "libs/qvo/objects/UndoOps.h"
#include "libs/qvow/zoo/AttributesWrapper.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/ObjBase.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>

using namespace qvo;

namespace calcdraw {

TPtr<I_entity> GetDrawingOleObject(TPtr<I_base_object> object, const ctx::c_ctx& ctx)
{
    TPtr<I_the_object> shell = query<I_the_object>(object);
    return shell ? shell->find_decorator(ctx, u"ole") : TPtr<I_entity>();
}

// Goes from the object to its "ole" decorator, from there to the COM object and last to the chart
// interface; a failure at any step gives null. QueryInterface adds the reference that the caller
// has to release.
IQVChart* GetDrawingChart(TPtr<I_base_object> object, const ctx::c_ctx& ctx)
{
    TPtr<zoo::ole::I_ole_object> ole = query<zoo::ole::I_ole_object>(GetDrawingOleObject(object, ctx));
    IOleObject* com = ole ? ole->get_com_object() : nullptr;
    if (!com)
        return nullptr;
    IQVChart* chart = nullptr;
    if (FAILED(com->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))))
        return nullptr;
    return chart;
}

int GetObjectKind(TPtr<I_base_object> object, const ctx::c_ctx& ctx)
{
    if (!object)
        return -1;
    // Notes are settled first, so a note never reaches the chart probe below. The probe needs the
    // chart only to learn that there is one, and gives its reference back at once.
    if (TPtr<I_properties> p = query<I_properties>(object); p && p->has_property(ctx, prop_cell_comment))
        return kind_note;
    if (IQVChart* chart = GetDrawingChart(object, ctx)) {
        chart->Release();
        return kind_chart;
    }
    return int(object->get_kind(ctx));
}

bool ObjectKindPasses(int kind, const ObjectOptions& options, bool flag, DWORD objectSwitch)
{
    if (kind == kind_note)
        return flag;
    if (objectSwitch == 0)
        return false;
    // A kind is hidden only when its enable bit is set and its field is 0. With word0 = 0x40 and
    // word1 = 0 an OLE object is hidden; with word1 = 0x200 it passes, and with word0 = 0 the
    // field is not consulted. Default options therefore pass every kind while the switch is on.
    if (kind == kind_ole)
        return !(options.word0 & 0x40) || (options.word1 & 0x600) != 0;
    if (kind == kind_chart)
        return !(options.word0 & 0x10) || (options.word1 & 0x60) != 0;
    return !(options.word0 & 0x08) || (options.word1 & 0x18) != 0;
}

bool IsCollapsedChart(int kind, const DRect& rect)
{
    constexpr double kNone = 1e-6; // points
    return kind == kind_chart && (std::fabs(rect.x1 - rect.x0) < kNone || std::fabs(rect.y1 - rect.y0) < kNone);
}

bool IsChartAwayFrom(const ctx::c_ctx& ctx, const TPtr<I_base_object>& object, const DRect& painted)
{
    if (GetObjectKind(object, ctx) != kind_chart)
        return false;
    TPtr<I_anchor> a = query<I_anchor>(object);
    if (!a)
        return false;
    // The bounds are ordered first because a mirrored rectangle can have x0 above x1, which would
    // make the margins negative.
    const DRect b = a->get_bounds(ctx);
    const double x0 = std::min(b.x0, b.x1), x1 = std::max(b.x0, b.x1);
    const double y0 = std::min(b.y0, b.y1), y1 = std::max(b.y0, b.y1);
    // A frame's shadow and border stand a little outside it: a chart's own size around it is
    // kept in.
    const double mx = x1 - x0, my = y1 - y0;
    // The margin is the chart's full width or height on each side. A chart from 100 to 300 has a
    // margin of 200, so it counts as away from a painted area that starts at 600 (300 + 200 < 600)
    // but not from one that starts at 450.
    return x1 + mx < std::min(painted.x0, painted.x1) || x0 - mx > std::max(painted.x0, painted.x1) ||
           y1 + my < std::min(painted.y0, painted.y1) || y0 - my > std::max(painted.y0, painted.y1);
}

} // namespace calcdraw

using namespace calcdraw;

STUB_sheet::STUB_sheet() = default;

STUB_sheet::~STUB_sheet()
{
    // Objects keep an uncounted link to their parent: none may point here afterwards.
    for (const TPtr<I_base_object>& o : m_objects.items())
        o->set_parent(TPtr<I_node>());
    // Remembered notes can be off the sheet's list and still carry a parent link, so they are
    // cleared separately; those in the list were done above.
    for (auto& [key, note] : m_notes)
        if (!m_objects.contains(note))
            note->set_parent(TPtr<I_node>());
    m_notes.clear();
    // The cache is counted and may have other holders, so it is told that the sheet is gone before
    // this reference is given up.
    if (m_scene) {
        m_scene->forget_sheet();
        m_scene->release();
    }
}

result32 STUB_sheet::final_construct(CSDoc* doc)
{
    m_doc = doc;
    // The reference added here is the one the destructor releases. Without a document or workbook
    // m_ctx stays the local context it was initialised with.
    m_scene = make_counted<SceneCache>(this);
    m_scene->add_ref();
    if (doc)
        if (CSWorkbook* wb = doc->GetWorkbookDocument())
            m_ctx = ctx::c_ctx::sub_of(calcdraw::GetDrawingContext(*wb), ctx::level_sheet);
    return ok;
}

ctx::c_ctx STUB_sheet::GetContext() const
{
    CSWorkbook* wb = m_doc ? m_doc->GetWorkbookDocument() : nullptr;
    return wb ? calcdraw::GetDrawingContext(*wb) : ctx::c_ctx::local();
}

bool STUB_sheet::PublishToView(const ctx::c_ctx& view)
{
    // The sheet has several interface bases; the cast names the one through which it is entered,
    // and both keys receive the same entity.
    TPtr<I_entity> self(static_cast<I_root_group*>(this));
    view.put_entity_at(ctx::level_view, key_sheet_root, self);
    view.put_entity_at(ctx::level_view, key_undo_host, self);
    return true;
}

DWORD STUB_sheet::ObjectSwitch() const
{
    CSWorkbook* wb = m_doc ? m_doc->GetWorkbookDocument() : nullptr;
    CSDrawingContext* holder = wb ? wb->DrawingSlot().get() : nullptr;
    // Without a workbook or a drawing context the switch reads as on, so objects are not hidden
    // for lack of a setting.
    return holder ? holder->objectSwitch : 1;
}

// For changes whose effect on object bounds is not followed one by one: the whole free-place index
// goes. Where a single object was inserted or moved, the callers use IndexObject and SceneChanged
// instead, which keeps the index usable.
void STUB_sheet::MarkSceneDirty(const ctx::c_ctx&)
{
    DropFreeIndex();
    SceneChanged();
}

void STUB_sheet::SceneChanged()
{
    m_scene->mark_dirty();
    if (m_doc) {
        m_doc->DrawingStateWord() = 0;
        m_doc->InvalidateBreaks();
    }
}

LONG STUB_sheet::walk_children(const ctx::c_ctx& ctx, I_walk_group& walker)
{
    LONG last = 0;
    // A copy: a visit may change the sheet.
    const std::vector<TPtr<I_base_object>> objects = m_objects.items();
    for (const TPtr<I_base_object>& o : objects) {
        last = walker.visit(ctx, o);
        if (last != 1)
            break;
    }
    return last;
}

// ---- holder and root group ----

object_iterator* STUB_sheet::iterate()
{
    return m_objects.iterate();
}

LONG STUB_sheet::count()
{
    return m_objects.count();
}

result32 STUB_sheet::apply_pose(ctx::c_ctx ctx, TPtr<I_base_object> obj, const D_pose* pose)
{
    if (!m_doc || !obj || !pose || !m_objects.contains(obj))
        return failed;
    // The anchor is captured before the pose is set and committed after it, so the record spans
    // the change. Setting the pose before the capture would leave the old position out of the
    // record.
    record_anchor scope(ctx);
    scope.capture(ctx, query<I_node>(obj));
    set_anchor_state(ctx, query<I_anchor>(obj), *pose);
    scope.commit(ctx);
    MarkSceneDirty(ctx);
    return ok;
}

result32 STUB_sheet::move_in(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect& rect)
{
    if (!m_doc || !obj)
        return failed;
    if (!m_objects.contains(obj)) {
        // An object from another root group leaves that group first, since it has only one parent
        // link. It then enters on top of the stacking order (index -1), with its own add record,
        // before the move is recorded.
        TPtr<I_node> node = query<I_node>(obj);
        if (TPtr<I_root_group> old = node ? query<I_root_group>(node->get_parent()) : TPtr<I_root_group>())
            old->remove(ctx, obj);
        insertion(ctx, obj, -1);
    }
    record_anchor scope(ctx);
    scope.capture(ctx, query<I_node>(obj));
    if (TPtr<I_anchor> a = query<I_anchor>(obj))
        a->set_rect(ctx, rect.x0, rect.y0, rect.x1, rect.y1);
    scope.commit(ctx);
    // The index entry is renewed only after set_rect, because it stores the bounds the anchor
    // reports at this moment.
    IndexObject(ctx, obj, false);
    SceneChanged();
    return ok;
}

result32 STUB_sheet::insert(ctx::c_ctx ctx, TPtr<I_base_object> obj, LONG index)
{
    if (!m_doc || !obj || m_objects.contains(obj))
        return failed;
    return insertion(ctx, obj, index);
}

// Does not check for duplicates or a missing document: insert, move_in and AdoptChart do that
// before calling. A negative index appends, and one past the end is cut to the count, so index 9
// in a list of 3 puts the object at 3.
result32 STUB_sheet::insertion(const ctx::c_ctx& ctx, const TPtr<I_base_object>& obj, LONG index)
{
    if (index < 0)
        m_objects.append(obj);
    else
        m_objects.insert_at(obj, std::min(index, m_objects.count()));
    obj->set_parent(TPtr<I_node>(static_cast<I_node*>(this)));
    // Must rise exactly once for each insertion and before IndexObject runs, which expects the
    // index to be one change behind.
    ++m_membershipChanges;
    // Drawn, pasted, loaded and imported objects alike (a group's members one by one).
    give_interior_hit(ctx, obj);
    record_add scope(ctx);
    scope.capture(ctx, query<I_node>(obj));
    scope.commit();
    IndexObject(ctx, obj, true);
    SceneChanged();
    SetChartsConnected(true, ctx, obj);
    return ok;
}

// The bare removal, without an undo record or any change to charts; remove and delete_objects see
// to both. The index is dropped because it still lists the object.
void STUB_sheet::take_out(const TPtr<I_base_object>& obj)
{
    m_objects.erase(obj);
    obj->set_parent(TPtr<I_node>());
    ++m_membershipChanges;
    DropFreeIndex();
}

result32 STUB_sheet::remove(ctx::c_ctx ctx, TPtr<I_base_object> obj)
{
    if (!m_doc || !obj || !m_objects.contains(obj))
        return failed;
    // Charts are disconnected and the record is captured while the object still has its place and
    // parent; after take_out both are lost.
    SetChartsConnected(false, ctx, obj);
    record_del scope(ctx);
    scope.capture(ctx, query<I_node>(obj));
    take_out(obj);
    scope.commit();
    MarkSceneDirty(ctx);
    return ok;
}

LONG STUB_sheet::index_of(ctx::c_ctx, TPtr<I_base_object> obj)
{
    return obj ? m_objects.index_of(obj) : -1;
}

TPtr<I_group> STUB_sheet::group_objects(ctx::c_ctx ctx, TPtr<I_objects>)
{
    MarkSceneDirty(ctx);
    return {};
}

result32 STUB_sheet::reserved_op_1(ctx::c_ctx ctx, TPtr<I_objects>)
{
    MarkSceneDirty(ctx);
    return not_implemented;
}

result32 STUB_sheet::reserved_op_2(ctx::c_ctx ctx, TPtr<I_objects>)
{
    MarkSceneDirty(ctx);
    return not_implemented;
}

result32 STUB_sheet::reserved_op_3(ctx::c_ctx ctx, TPtr<I_objects>)
{
    MarkSceneDirty(ctx);
    return not_implemented;
}

result32 STUB_sheet::reserved_op_4(ctx::c_ctx ctx, TPtr<I_objects>)
{
    MarkSceneDirty(ctx);
    return not_implemented;
}

result32 STUB_sheet::delete_objects(ctx::c_ctx ctx, TPtr<I_objects> objects)
{
    if (!m_doc)
        return failed;
    // One record of the whole sheet covers the deletion, so however many objects go, a single undo
    // brings them back. Objects not on the sheet are passed over, as is an object listed twice,
    // since the second time it is no longer found.
    record_by_state scope(ctx);
    scope.capture(ctx, TPtr<I_memento>(static_cast<I_memento*>(this)));
    for (LONG i = 0; objects && i < objects->count(); ++i) {
        TPtr<I_base_object> obj = objects->at(ctx, UINT32(i));
        if (obj && m_objects.contains(obj)) {
            SetChartsConnected(false, ctx, obj);
            take_out(obj);
        }
    }
    scope.commit(ctx);
    MarkSceneDirty(ctx);
    return ok;
}

result32 STUB_sheet::stacking(const ctx::c_ctx& ctx, const TPtr<I_objects>& objects, int op)
{
    if (!m_doc)
        return failed;
    if (!objects)
        return ok;
    record_by_state scope(ctx);
    scope.capture(ctx, TPtr<I_memento>(static_cast<I_memento*>(this)));
    // Forward and to-back move the topmost first, so that the moved keep their own order.
    TPtr<I_objects> set = objects->copy();
    if (op == 1 || op == 4)
        set->sort_front_to_back(ctx);
    else
        set->sort_back_to_front(ctx);
    for (LONG i = 0; i < set->count(); ++i) {
        TPtr<I_base_object> obj = set->at(ctx, UINT32(i));
        // Looked up anew for each object, as the moves before it shift positions.
        const LONG p = obj ? m_objects.index_of(obj) : -1;
        const LONG n = m_objects.count();
        if (p < 0)
            continue;
        switch (op) {
        case 1: // bring forward: changes places with the one above
            if (p < n - 1) {
                m_objects.erase(obj);
                // The position counts after the erase. In A B C D, moving B (p = 1) leaves A C D,
                // and inserting at 2 gives A C B D.
                m_objects.insert_at(obj, p + 1);
            }
            break;
        case 2: // bring to front
            if (p < n - 1) {
                m_objects.erase(obj);
                m_objects.append(obj);
            }
            break;
        case 3: // send backward
            if (p > 0) {
                m_objects.erase(obj);
                m_objects.insert_at(obj, p - 1);
            }
            break;
        default: // send to back
            if (p > 0) {
                m_objects.erase(obj);
                m_objects.insert_at(obj, 0);
            }
            break;
        }
    }
    scope.commit(ctx);
    return ok;
}

result32 STUB_sheet::stack_op_1(ctx::c_ctx ctx, TPtr<I_objects> objects)
{
    return stacking(ctx, objects, 1);
}

result32 STUB_sheet::stack_op_2(ctx::c_ctx ctx, TPtr<I_objects> objects)
{
    return stacking(ctx, objects, 2);
}

result32 STUB_sheet::stack_op_3(ctx::c_ctx ctx, TPtr<I_objects> objects)
{
    return stacking(ctx, objects, 3);
}

result32 STUB_sheet::stack_op_4(ctx::c_ctx ctx, TPtr<I_objects> objects)
{
    return stacking(ctx, objects, 4);
}

result32 STUB_sheet::place_in(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect& rect)
{
    return move_in(ctx, obj, rect);
}

DRect STUB_sheet::placement_rect(ctx::c_ctx ctx, TPtr<I_base_object> obj, const DRect* rect)
{
    return find_free_rect(ctx, obj, rect);
}

result32 STUB_sheet::place_object_free(const ctx::c_ctx& ctx, TPtr<I_base_object> object, const DRect& rect)
{
    // The rectangle only proposes a place; the object takes the first free one from there on.
    return move_in(ctx, object, find_free_rect(ctx, object, &rect));
}

namespace {

// The grid square of a left and top, none for coordinates too far out (or not numbers) to
// square: those objects are compared with every box.
constexpr double kNear = 5;
// Below this limit a coordinate divided by 5 stays under 2e14 and fits a 64-bit integer, so the
// conversion in GridCell is defined.
constexpr double kFar = 1e15;

bool GridCell(const DRect& b, std::uint64_t& cell)
{
    // Written as a negated "less than" so that NaN, which fails every comparison, is turned away
    // too.
    if (!(std::fabs(b.x0) < kFar && std::fabs(b.y0) < kFar))
        return false;
    // Rounding down keeps squares 5 wide on both sides of zero. Left 12 and top -3 give x = 2 and
    // y = -1, packed as 0x00000002FFFFFFFF. Each half keeps only 32 bits, so squares very far
    // apart can share a key; that costs extra comparisons but no wrong answer, because Near looks
    // at the real bounds.
    const auto x = std::int64_t(std::floor(b.x0 / kNear)), y = std::int64_t(std::floor(b.y0 / kNear));
    cell = (std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y);
    return true;
}

// The halves are shifted separately, so a row going from -1 to 0 does not carry into the column:
// 0x00000002FFFFFFFF moved by (0, 1) becomes 0x0000000200000000.
std::uint64_t Shifted(std::uint64_t cell, int dx, int dy)
{
    return (std::uint64_t(std::uint32_t(std::int32_t(cell >> 32) + dx)) << 32) |
           std::uint32_t(std::int32_t(cell & 0xFFFFFFFFu) + dy);
}

// All four edges must lie within 5 of each other, so this finds boxes that nearly coincide, not
// ones that merely overlap. (0, 0, 100, 100) is near (3, 3, 104, 104), but not (3, 3, 120, 104),
// whose right edge is 20 away.
bool Near(const DRect& b, const DRect& box)
{
    return std::max({std::fabs(b.x0 - box.x0), std::fabs(b.x1 - box.x1), std::fabs(b.y0 - box.y0),
                     std::fabs(b.y1 - box.y1)}) < kNear;
}

// The cell of coordinates that do not square.
constexpr std::uint64_t kOutside = ~std::uint64_t(0);

} // namespace

void STUB_sheet::DropFreeIndex()
{
    if (!m_free.built)
        return;
    m_free.built = false;
    m_free.objects.clear();
    m_free.cells.clear();
}

bool STUB_sheet::BuildFreeIndex(const ctx::c_ctx& ctx)
{
    // The flag alone is not enough: restore_state replaces the list without dropping the index,
    // and only the counter shows it.
    if (m_free.built && m_free.membership == m_membershipChanges)
        return true;
    DropFreeIndex();
    for (const TPtr<I_base_object>& o : m_objects.items()) {
        TPtr<I_anchor> a = query<I_anchor>(o);
        if (!a)
            continue;
        FreeEntry e{a->get_bounds(ctx), kOutside};
        if (!GridCell(e.bounds, e.cell))
            e.cell = kOutside;
        // Objects are known here by identity pointers that hold no reference. They are used only
        // as keys, never followed, and the bounds are stored beside them. Objects without an
        // anchor are left out and so never block a place.
        m_free.cells[e.cell].push_back(o->identity());
        m_free.objects.emplace(o->identity(), e);
    }
    m_free.built = true;
    m_free.membership = m_membershipChanges;
    return true;
}

void STUB_sheet::IndexObject(const ctx::c_ctx& ctx, const TPtr<I_base_object>& obj, bool inserted)
{
    if (!m_free.built || !obj)
        return;
    // Any other change of the sheet's objects since the index was built: built again later.
    if (m_free.membership + (inserted ? 1 : 0) != m_membershipChanges) {
        DropFreeIndex();
        return;
    }
    m_free.membership = m_membershipChanges;
    I_entity* id = obj->identity();
    // A moved object leaves its former square before it is entered again. Both maps are filled
    // together, so an identity found in one is also in the list of its square.
    if (auto it = m_free.objects.find(id); it != m_free.objects.end()) {
        std::vector<I_entity*>& old = m_free.cells[it->second.cell];
        old.erase(std::find(old.begin(), old.end(), id));
        m_free.objects.erase(it);
    }
    TPtr<I_anchor> a = query<I_anchor>(obj);
    if (!a || !m_objects.contains(obj))
        return;
    FreeEntry e{a->get_bounds(ctx), kOutside};
    if (!GridCell(e.bounds, e.cell))
        e.cell = kOutside;
    m_free.cells[e.cell].push_back(id);
    m_free.objects.emplace(id, e);
}

// Free means that no other object nearly coincides with the box; overlapping is allowed, which
// gives the usual cascade. With objects at (0, 0, 50, 30) and (10, 10, 60, 40), unrotated, and (2,
// 2, 52, 32) proposed, the first two tries are each within 2 of an object and (22, 22, 72, 52) is
// returned.
DRect STUB_sheet::find_free_rect(const ctx::c_ctx& ctx, TPtr<I_base_object> object, const DRect* proposed)
{
    TPtr<I_anchor> anchor = query<I_anchor>(object);
    DRect work = proposed ? *proposed : anchor ? anchor->get_rect(ctx) : DRect{};
    const float angle = anchor ? anchor->get_angle(ctx) : 0.0f;
    I_entity* self = object ? object->identity() : nullptr;
    BuildFreeIndex(ctx);
    const size_t others = m_free.objects.size() - (m_free.objects.count(self) ? 1 : 0);
    // The objects a box may be near: those of its grid square and the eight around it (a
    // difference below 5 is at most one square away) and those outside the grid.
    auto nearAny = [&](const DRect& box) {
        auto test = [&](std::uint64_t cell) {
            auto it = m_free.cells.find(cell);
            if (it == m_free.cells.end())
                return false;
            for (I_entity* id : it->second) {
                // The object does not block itself, so one already on the sheet can keep its
                // place.
                if (id == self)
                    continue;
                ++m_free.compared;
                if (Near(m_free.objects.at(id).bounds, box))
                    return true;
            }
            return false;
        };
        // Objects that fit no square could not be found through the neighbouring ones, so they are
        // tested against each box.
        if (test(kOutside))
            return true;
        std::uint64_t cell;
        if (!GridCell(box, cell)) {
            // A box too far out to square is compared with every object.
            for (const auto& [id, e] : m_free.objects)
                if (id != self && (++m_free.compared, Near(e.bounds, box)))
                    return true;
            return false;
        }
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (test(Shifted(cell, dx, dy)))
                    return true;
        return false;
    };
    // A step shifts every difference by 10, so an object comes within 5 at one step at most:
    // the walk ends within the count of objects plus one steps (the bound also stops NaN).
    for (size_t step = 0; step <= others + 1; ++step) {
        // The index holds bounds as drawn, so the candidate is turned by the object's angle before
        // comparing; the rectangle returned is the unturned one.
        if (!nearAny(rotated_bounds(work, angle)))
            return work;
        work = {work.x0 + 10, work.y0 + 10, work.x1 + 10, work.y1 + 10};
    }
    return work;
}

// ---- node, memento, render ----

TPtr<I_node> STUB_sheet::get_parent()
{
    return {};
}

smart_pointer<I_state> STUB_sheet::save_state(ctx::c_ctx ctx)
{
    return MakeSheetState(ctx, this);
}

result32 STUB_sheet::restore_state(ctx::c_ctx ctx, smart_pointer<I_state> state)
{
    if (!m_doc || !state)
        return failed;
    TPtr<I_entity> owner = state->owner();
    // The state must come from this very sheet. The cast below relies on it, and a state of
    // another sheet would bring in that sheet's objects.
    if (!owner || owner->identity() != identity())
        return failed;
    auto* s = static_cast<STATE_sheet*>(state->data());
    std::set<I_entity*> before, after;
    for (const TPtr<I_base_object>& o : m_objects.items())
        before.insert(o->identity());
    for (const TPtr<I_base_object>& o : s->objects())
        after.insert(o->identity());
    // Objects about to leave are disconnected and lose their parent while the old list is still
    // there to walk; after the assignment they could no longer be found through it.
    for (const TPtr<I_base_object>& o : m_objects.items())
        if (!after.count(o->identity())) {
            SetChartsConnected(false, ctx, o);
            o->set_parent(TPtr<I_node>());
        }
    object_list restored;
    for (const TPtr<I_base_object>& o : s->objects())
        restored.append(o);
    m_objects.assign(restored);
    ++m_membershipChanges;
    TPtr<I_node> self(static_cast<I_node*>(this));
    for (const TPtr<I_base_object>& o : m_objects.items())
        o->set_parent(self);
    // Only objects that were absent before are connected again; those that stayed kept their
    // connection. This comes last, when the list and the parents are already in place.
    for (const TPtr<I_base_object>& o : s->objects())
        if (!before.count(o->identity()))
            SetChartsConnected(true, ctx, o);
    return ok;
}

bool STUB_sheet::IsObjectShown(const ctx::c_ctx& ctx, TPtr<I_base_object> object, bool hideNotes,
                               const ObjectOptions& options)
{
    const int kind = GetObjectKind(object, ctx);
    if (kind == kind_note)
        if (TPtr<I_properties> p = query<I_properties>(object)) {
            // Notes are decided here alone: neither the object switch nor the options touch them.
            // A note carrying prop_comment is not drawn even when notes are not hidden.
            if (p->has_property(ctx, prop_comment))
                return false;
            return !hideNotes;
        }
    if (TPtr<I_anchor> a = query<I_anchor>(object); a && IsCollapsedChart(kind, a->get_rect(ctx)))
        return false;
    return ObjectKindPasses(kind, options, hideNotes, ObjectSwitch());
}

result32 STUB_sheet::render(ctx::c_ctx ctx)
{
    ObjectOptions options;
    // The key holds a pointer to two DWORDs. When it is missing both words stay 0, which hides no
    // kind.
    if (const auto* words = static_cast<const DWORD*>(ctx.get<void*>(key_options, nullptr))) {
        options.word0 = words[0];
        options.word1 = words[1];
    }
    const bool hideNotes = ctx.get<LONG>(key_hide_notes, 0) != 0;
    const auto* painted = static_cast<const DRect*>(ctx.get<void*>(key_paint_rect, nullptr));
    ctx::c_ctx method = ctx::c_ctx::method(ctx);
    method.put_value(key_render_mark, LONG{123});
    // Painting runs over a copy in list order, so later objects cover earlier ones and a change to
    // the list during a render call does not upset the loop.
    const std::vector<TPtr<I_base_object>> objects = m_objects.items();
    for (const TPtr<I_base_object>& o : objects)
        if (IsObjectShown(ctx, o, hideNotes, options) && !(painted && IsChartAwayFrom(ctx, o, *painted)))
            if (TPtr<I_render> r = query<I_render>(o))
                r->render(method);
    return ok;
}

// ---- client anchors ----

smart_pointer<arg::I_buff> STUB_sheet::decode_client_anchor(ctx::c_ctx ctx, const arg::I_buff* anchor)
{
    if (!m_doc || ctx.get<LONG>(key_excel, 0) != 1 || !anchor || anchor->size() != 18 || !anchor->data())
        return {};
    BYTE in[18];
    std::memcpy(in, anchor->data(), 18);
    LONG box[4];
    ClientAnchorToRect(in, *m_doc, box);
    // Kept as read, but with the cells and offsets held as the rectangle reads them.
    std::array<BYTE, 18>& kept = m_readAnchors[{box[0], box[1], box[2], box[3]}];
    std::copy(std::begin(in), std::end(in), kept.begin());
    // Reads a word stored low byte first, caps it and writes it back. An offset of 1500 (DC 05)
    // with a cap of 1023 becomes FF 03.
    const auto hold = [&](size_t at, WORD most) {
        const WORD v = std::min<WORD>(WORD(in[at] | in[at + 1] << 8), most);
        kept[at] = BYTE(v & 0xFF);
        kept[at + 1] = BYTE(v >> 8);
    };
    // The two corners lie 8 bytes apart: column and offset at 2 and 10, row and offset at 6 and
    // 14. The first two bytes stay as read.
    for (size_t at : {2u, 10u}) {
        hold(at, 255);
        hold(at + 2, 1023);
    }
    for (size_t at : {6u, 14u}) {
        hold(at, 65535);
        hold(at + 2, 255);
    }
    smart_pointer<arg::I_buff> out(arg::create_buff(nullptr, sizeof box, true));
    std::memcpy(out->data(), box, sizeof box);
    return out;
}

smart_pointer<arg::I_buff> STUB_sheet::encode_client_anchor(ctx::c_ctx ctx, TPtr<I_node> object)
{
    if (!m_doc || ctx.get<LONG>(key_excel, 0) != 1)
        return {};
    TPtr<I_anchor> a = query<I_anchor>(object);
    if (!a)
        return {};
    const DRect r = a->get_rect(ctx);
    const double left = std::min(r.x0, r.x1), right = std::max(r.x0, r.x1);
    const double top = std::min(r.y0, r.y1), bottom = std::max(r.y0, r.y1);
    BYTE record[18];
    RectToClientAnchor(r, *m_doc, record);
    // The range is tested before the cast, since converting a double outside it to LONG is
    // undefined; NaN fails the test too. A side at 120.5 is not whole, so such a rectangle is
    // never looked up and keeps the computed anchor.
    const auto whole = [](double v) { return v >= -2147483648.0 && v <= 2147483647.0 && v == double(LONG(v)); };
    if (whole(left) && whole(top) && whole(right) && whole(bottom)) {
        const std::array<LONG, 4> box{LONG(left), LONG(top), LONG(right), LONG(bottom)};
        const auto kept = m_readAnchors.find(box);
        if (kept != m_readAnchors.end()) {
            // Only while the cells still give the same rectangle (no width or height changed).
            LONG again[4];
            // The kept words name cells, not distances. If a column before the object went from 64
            // to 80 units, they would now describe another rectangle, and the computed anchor is
            // used instead.
            ClientAnchorToRect(kept->second.data(), *m_doc, again);
            if (std::equal(std::begin(again), std::end(again), box.begin()))
                std::copy(kept->second.begin(), kept->second.end(), record);
        }
    }
    smart_pointer<arg::I_buff> out(arg::create_buff(nullptr, sizeof record, true));
    std::memcpy(out->data(), record, sizeof record);
    return out;
}

// ---- undo host ----

bool STUB_sheet::accepts_undo(ctx::c_ctx)
{
    return m_doc && m_doc->IsRecordingUndo();
}

result32 STUB_sheet::add_undo(ctx::c_ctx, smart_pointer<undo::I_cmd> entry)
{
    if (!m_doc || !entry)
        return failed;
    auto step = std::make_unique<SSUndoRedoCmd>(entry);
    // The label is taken before the step is moved away; afterwards the pointer is empty.
    const CString label(step->Label());
    m_doc->PushDrawingUndo(std::move(step), int(kDrawingStepId), label, true);
    if (CSWorkbook* wb = m_doc->GetWorkbookDocument())
        wb->SetModifiedFlag();
    return ok;
}

void STUB_sheet::SetChartsConnected(bool connect, const ctx::c_ctx& ctx, TPtr<I_base_object> object)
{
    if (!object)
        return;
    TPtr<I_base_object_holder> group = query<I_base_object_holder>(object);
    // An ordinary insertion of a single object ends here with its charts untouched. Disconnecting
    // has no such condition.
    if (connect && ctx.get<LONG>(key_replaying, 0) != 1 && !group)
        return;
    std::vector<TPtr<I_base_object>> targets;
    if (group) {
        std::unique_ptr<object_iterator> it(iterate_deep(group, false));
        // An object the deep walk meets more than once is handled only once.
        std::set<I_entity*> seen;
        for (; it && !it->is_done(); it->next()) {
            TPtr<I_base_object> o = it->current();
            if (o && seen.insert(o->identity()).second)
                targets.push_back(o);
        }
    } else {
        targets.push_back(object);
    }
    for (const TPtr<I_base_object>& o : targets) {
        if (GetObjectKind(o, ctx) != kind_chart)
            continue;
        if (IQVChart* chart = GetDrawingChart(o, ctx)) {
            chart->FreezeDataEvents(!connect);
            chart->Release();
        }
    }
}

// ---- comments and chart sheets ----

TPtr<I_the_object> STUB_sheet::comment_find(const ctx::c_ctx& ctx, ULONG key)
{
    class FIND_COMMENT final : public I_walk_group {
    public:
        explicit FIND_COMMENT(ULONG k) : key(k) {}
        LONG visit(ctx::c_ctx c, TPtr<I_base_object> object) override
        {
            TPtr<I_properties> p = query<I_properties>(object);
            // A missing property reads as 0, so key 0 is refused; otherwise it would match the
            // first object without a key. The walk covers the sheet's own list and does not enter
            // groups.
            if (p && key != 0 && p->get_property(c, prop_comment_key).get<ULONG>(0) == key) {
                found = object;
                return 2;
            }
            return 1;
        }
        ULONG key;
        TPtr<I_base_object> found;
    } walker(key);
    walk_children(ctx, walker);
    return query<I_the_object>(walker.found);
}

void STUB_sheet::RememberNote(ULONG key, TPtr<I_base_object> note)
{
    if (key != 0 && note)
        m_notes[key] = note;
}

// Runs from the document's slot just before its reference is released, and others may still hold
// the stub. The remembered notes stay in the map, as the destructor still has to clear their
// parent links.
void STUB_sheet::DetachDoc()
{
    m_doc = nullptr;
    // The sheet is gone: a block copied from it must not bind the notes it showed.
    for (const auto& [key, note] : m_notes)
        CSNoteTable::Get().Forget(DWORD(key));
}

TPtr<I_base_object> STUB_sheet::RememberedNote(ULONG key) const
{
    auto it = m_notes.find(key);
    return it == m_notes.end() ? TPtr<I_base_object>() : it->second;
}

bool STUB_sheet::IsChartSheet() const
{
    return m_chartSheet || (m_doc && m_doc->IsChartSheet());
}

TPtr<I_the_object> STUB_sheet::ChartSheetChart(const ctx::c_ctx&)
{
    if (m_objects.count() == 0 || !IsChartSheet())
        return {};
    return query<I_the_object>(m_objects.at(0));
}

bool STUB_sheet::AdoptChart(DWORD tag, TPtr<I_base_object> object)
{
    constexpr DWORD chvd = 0x64766863;
    if (tag != chvd || !object || !m_doc || m_objects.contains(object))
        return false;
    // Both flags are set before the insertion, so code that runs during it already sees a chart
    // sheet. Index 0 is where ChartSheetChart looks.
    m_chartSheet = true;
    m_doc->SetChartSheet(true);
    insertion(m_ctx, object, 0);
    return true;
}

// ---- the sheet's stub ----

namespace calcdraw {

bool CreateSheetStub(CSDoc& doc)
{
    std::shared_ptr<STUB_sheet>& slot = doc.SheetStubSlot();
    if (slot)
        return false;
    TPtr<STUB_sheet> stub = query<STUB_sheet>(construct_entity<STUB_sheet>(&doc));
    if (!stub)
        return false;
    STUB_sheet* raw = stub.get();
    // The slot owns one counted reference, not the object itself. The local pointer gives up its
    // own on return, so this one keeps the stub alive, and the deleter detaches the document first
    // and then releases instead of deleting.
    raw->add_ref();
    slot = std::shared_ptr<STUB_sheet>(raw, [](STUB_sheet* s) {
        s->DetachDoc();
        s->release();
    });
    return true;
}

STUB_sheet* GetSheetStub(CSDoc& doc)
{
    if (!doc.SheetStubSlot())
        CreateSheetStub(doc);
    return doc.SheetStubSlot().get();
}

STUB_sheet* FindSheetStub(const CSDoc& doc)
{
    // The cast is only needed to reach the slot of a const document; nothing is created or changed
    // here.
    return const_cast<CSDoc&>(doc).SheetStubSlot().get();
}

} // namespace calcdraw
