/*
 * Binds a one-character field in a text to a drawing object on a page and keeps the two in step as
 * either is moved, removed, drawn, copied or saved. The field starts out Pending when loaded or
 * cloned; resolve_loaded_object or insert_copy then gives it a placeholder, and from there it
 * switches between InText and OutOfText, or ends as HolderGone when its object was not found.
 * Being in the text also means the object should sit in the group of the page that shows the
 * character, which attach_to_page_group arranges and draw repeats. The handlers for object changes
 * work inside an AnchorChangeScope, and the order of state changes around text edits matters
 * because Release and OnPosChanged act on the state.
 */
#include "apps/qvwrite/drawing/FieldAnchor.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/AnchorUndo.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvow/impex/Escher.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

using namespace qvo;

// When on, draw() paints a small black triangle at the anchor's place, except on a raster printer.
BOOL GFieldAnchor::showMarks = FALSE;

namespace {

constexpr UINT IdsInsertObject = 19104;
constexpr UINT IdsDeleteObject = 19109;
constexpr UINT IdsWrapMode = 19120;

void PutRefresh(const ctx::c_ctx& ctx)
{
    ctx.put_value<ULONG>(WRAP_undo::RefreshKey, 1);
}

CString DrawingString(UINT id, const ctx::c_ctx& ctx)
{
    return GetDrawingResourceString(id, ctx);
}

} // namespace

// ---- IMPL ----

GFieldAnchor::IMPL::IMPL(GFieldAnchor* f, INT s, CWPlaceHolder* h) : field(f), holder(h), state(s) {}

GFieldAnchor::IMPL::~IMPL() = default;

// Null as long as the field has no body, as with a clone that has not been inserted yet.
CWDocument* GFieldAnchor::IMPL::document() const
{
    return field && field->m_pBody ? field->m_pBody->document : nullptr;
}

// Falls back to the local context for a field outside any document, so callers need no check of
// their own.
ctx::c_ctx GFieldAnchor::IMPL::get_context() const
{
    if (CWDocument* doc = document())
        return doc->context;
    return ctx::c_ctx::local();
}

// A Pending field has no placeholder yet, so its mode comes from the pending record. With neither
// record nor placeholder the answer is 0.
INT GFieldAnchor::IMPL::mode() const
{
    if (state == Pending)
        return pending ? pending->mode : 0;
    return holder ? holder->mode : 0;
}

// OutOfText still answers the object. detach_from_group relies on this: it sets that state first
// and looks the object up afterwards.
TPtr<I_entity> GFieldAnchor::IMPL::object() const
{
    if (state == Pending || state == HolderGone || !holder)
        return {};
    return holder->GetEntity();
}

// Leaves a bare pointer to this IMPL among the object's properties, where find_anchor_of_object
// reads it back. The pointer owns nothing. Without an object, as in the Pending state, nothing is
// stored.
void GFieldAnchor::IMPL::register_with_object()
{
    if (TPtr<I_properties> props = query<I_properties>(object()))
        props->set_property(get_context(), ImplPropertyKey, c_variant::make<void*>(static_cast<void*>(this)));
}

GFieldAnchor::IMPL* GFieldAnchor::IMPL::find_anchor_of_object(TPtr<I_entity> object)
{
    TPtr<I_properties> props = query<I_properties>(object);
    if (!props)
        return nullptr;
    const c_variant v = props->get_property(ctx::c_ctx::local(), ImplPropertyKey);
    if (!v.has<void*>() || !v.get<void*>())
        return nullptr;
    return static_cast<IMPL*>(v.get<void*>());
}

namespace {

// The text whose pages carry a body's objects: a cell's is the text holding its table (nested
// tables climb to the outermost); none when a cell is not in a text.
CTextBody* PageBody(CTextBody* body)
{
    // The limit of 64 steps ends the walk even if the bodies formed a loop. A body that is still a
    // cell after it yields null in the return below.
    for (int depth = 0; body && body->kind == CTextBody::CellBody && depth < 64; ++depth)
        body = body->firstFrame ? body->firstFrame->anchorBody : nullptr;
    return body && body->kind == CTextBody::CellBody ? nullptr : body;
}

} // namespace

CFrame* GFieldAnchor::IMPL::find_page_frame(int frameIndex) const
{
    CTextBody* body = PageBody(field->m_pBody);
    if (!body || !body->firstFrame)
        return nullptr;
    // Other texts are served by their first frame whatever the index. The main text takes the
    // frame by index along the chain, a negative index counting as 0.
    if (body->kind != CTextBody::MainText)
        return body->firstFrame;
    return body->firstFrame->GetChainFrame(std::max(0, frameIndex));
}

void GFieldAnchor::IMPL::remove_placeholder_char()
{
    CTextBody* body = field->m_pBody;
    if (!body)
        return;
    // The field's own removal must not record or detach: it is out of the text from here on.
    if (state == InText)
        state = OutOfText;
    // Kept because removing the range may shift the field's own position; it is put back below so
    // that a later insertion finds the old place.
    const int pos = field->m_nPos;
    // The field leaves the list before its character is removed, and only if the entry found there
    // is this very field, so another field at that position is not dropped in its stead.
    if (const int i = body->FindFieldIndexAt(pos); i >= 0 && body->fields[i] == field)
        body->fields.RemoveAt(i);
    body->RemoveRange(pos, pos + 1, TRUE, TRUE);
    field->m_nPos = pos;
    // The caret may now lie past the end. It is held to the text length less 3, the same last
    // position relayout() uses: with length 10, at most 7.
    body->SetCaret(std::min<int>(body->caretPos, body->GetTextLength() - 3));
}

void GFieldAnchor::IMPL::attach_to_page_group(ctx::c_ctx ctx, int frameIndex)
{
    CTextBody* body = PageBody(field->m_pBody);
    CWDocument* doc = document();
    TPtr<I_base_object> obj = query<I_base_object>(object());
    if (!body || !doc || !obj)
        return;
    // A cell's page is known only while its row is drawn.
    if (frameIndex < 0 && body == field->m_pBody)
        frameIndex = body->FindFrameIndexAt(field->m_nPos);
    TPtr<IMP_page_group> group;
    // Cleared before the search, so if no group is found attached_in_place() answers false and
    // does not trust an older record.
    attached = {};
    if (body->kind != CTextBody::MainText) {
        if (body->firstFrame && body->firstFrame->stub)
            group = body->firstFrame->stub->get_page_group();
    } else if (frameIndex < 0 && body != field->m_pBody) {
        // A cell's field without a frame index: the page is unknown, so this gives up and leaves
        // the attaching to draw(), which passes an index.
        return;
    } else if (CFrame* frame = find_page_frame(frameIndex)) {
        // Page groups are looked up by the frame's serial and not by page number, so a frame
        // without a group yet leaves the object unattached.
        if (auto it = doc->pageGroups.find(frame->serial); it != doc->pageGroups.end())
            group = it->second;
    }
    if (!group)
        return;
    if (group->AdoptObject(ctx, obj, -1)) {
        PutRefresh(ctx);
        PutRefresh(doc->context);
    }
    // The record attached_in_place() checks against. The page is -1 for texts other than the main
    // one, where the group alone decides.
    attached = {body, field->m_nPos, body->kind == CTextBody::MainText ? std::max(0, frameIndex) : -1, group};
}

// Tells whether the last attach still holds: same position, same page-carrying text, the object
// still in that group, and the group still the one in use for that page. One mismatch is enough
// for false.
bool GFieldAnchor::IMPL::attached_in_place() const
{
    if (!attached.group || !field->m_pBody || field->m_nPos != attached.pos)
        return false;
    CTextBody* body = PageBody(field->m_pBody);
    CWDocument* doc = document();
    if (!body || !doc || body != attached.body)
        return false;
    TPtr<I_base_object> obj = query<I_base_object>(object());
    if (!obj || attached.group->index_of(get_context(), obj) < 0)
        return false;
    if (body->kind != CTextBody::MainText)
        return body->firstFrame && body->firstFrame->stub &&
               body->firstFrame->stub->get_page_group().get() == attached.group.get();
    // A cell's page is known only while its row draws: its attach happens there.
    if (body != field->m_pBody)
        return true;
    // The text may have flowed onto another page, or the pages been made anew.
    const int page = std::max(0, body->FindFrameIndexAt(field->m_nPos));
    if (page != attached.page || attached.group->pageIndex != page)
        return false;
    // Finding the key is not enough: pages made anew may hold a different group under it, so the
    // pointers are compared too.
    auto it = doc->pageGroups.find(attached.group->pageKey);
    return it != doc->pageGroups.end() && it->second.get() == attached.group.get();
}

// Takes the object off its page but leaves the character in the text. An object whose parent is
// not a root group stays where it is, and no refresh is requested.
void GFieldAnchor::IMPL::detach_from_group()
{
    state = OutOfText;
    TPtr<I_base_object> obj = query<I_base_object>(object());
    TPtr<I_node> node = query<I_node>(obj);
    TPtr<I_node> parent = node ? node->get_parent() : TPtr<I_node>();
    if (TPtr<I_root_group> root = query<I_root_group>(parent)) {
        // A page group removes the object through its own DropObject; any other root group through
        // its general remove, in a method context.
        if (TPtr<IMP_page_group> page = query<IMP_page_group>(parent))
            page->DropObject(obj);
        else
            root->remove(ctx::c_ctx::method(get_context()), obj);
        PutRefresh(get_context());
    }
}

bool GFieldAnchor::IMPL::attach_object(ctx::c_ctx ctx)
{
    CTextBody* body = field->m_pBody;
    if (!body || !holder)
        return false;
    AnchorChangeScope scope(this, ctx);
    // The field goes in at the position it holds. Coming from OutOfText, the state turns InText
    // after the insertion, so an OnPosChanged during it does nothing and the attach below is the
    // one that counts.
    body->InsertField(field, TRUE);
    state = InText;
    if (body->kind != CTextBody::MainText) {
        TPtr<I_base_object> obj = query<I_base_object>(object());
        if (body->firstFrame && body->firstFrame->stub)
            if (TPtr<IMP_page_group> group = body->firstFrame->stub->get_page_group())
                group->AdoptObject(ctx, obj, -1);
    } else {
        attach_to_page_group(ctx);
    }
    scope.End(ctx);
    return true;
}

// After a removal the field's position can lie past the end, so it is clamped. The inner max keeps
// the bounds in order for a very short text: length 2 would give an upper bound of -1, which
// std::clamp does not allow.
void GFieldAnchor::IMPL::relayout() const
{
    if (CTextBody* body = field->m_pBody)
        body->ReformatParagraphAt(std::clamp(field->m_nPos, 0, std::max(0, body->GetTextLength() - 3)));
}

void GFieldAnchor::IMPL::refresh(const ctx::c_ctx& ctx) const
{
    PutRefresh(ctx);
    PutRefresh(get_context());
}

void GFieldAnchor::IMPL::on_object_removed(ctx::c_ctx ctx)
{
    AnchorChangeScope scope(this, ctx);
    // With the character already out there is nothing to change, so the scope is cancelled, not
    // ended.
    if (state != InText) {
        scope.Cancel();
        return;
    }
    state = OutOfText;
    remove_placeholder_char();
    scope.End(ctx);
    relayout();
    refresh(ctx);
}

void GFieldAnchor::IMPL::on_object_changed(ctx::c_ctx ctx, const DRect& rect, int pos)
{
    AnchorChangeScope scope(this, ctx);
    // Flag 2 leaves the angle alone, so the 0 passed here does not turn a rotated object upright.
    apply_geometry(ctx, AnchorGeometry{2, rect, 0});
    // Only an in-line object takes its place from the text, so pos matters in that mode alone; in
    // other modes the character stays put.
    if (mode() == CWPlaceHolder::InLine && field->m_pBody) {
        // The old character goes first because remove_placeholder_char() finds it through m_nPos,
        // which SetPos overwrites. pos is then applied without adjustment, so it counts in the
        // text as it stands after the removal.
        if (state == InText)
            remove_placeholder_char();
        field->SetPos(pos);
        field->m_pBody->InsertField(field, TRUE);
        state = InText;
    }
    scope.End(ctx);
    relayout();
    refresh(ctx);
}

void GFieldAnchor::IMPL::on_object_moved(ctx::c_ctx ctx, int pos, const AnchorGeometry& geometry)
{
    AnchorChangeScope scope(this, ctx);
    // The geometry's own flags decide whether rectangle, angle or both are applied;
    // on_object_changed fixes that choice itself. No refresh is requested here either.
    apply_geometry(ctx, geometry);
    if (mode() == CWPlaceHolder::InLine && field->m_pBody) {
        if (state == InText)
            remove_placeholder_char();
        field->SetPos(pos);
        field->m_pBody->InsertField(field, TRUE);
        state = InText;
    }
    scope.End(ctx);
    relayout();
}

// Unlike the other handlers this moves the character in every placement mode, and possibly into
// another text, namely the content of the group's frame.
void GFieldAnchor::IMPL::on_object_moved_to_group(ctx::c_ctx ctx, const DRect& rect, int pos, IMP_page_group* group,
                                                  LONG index)
{
    AnchorChangeScope scope(this, ctx);
    apply_geometry(ctx, AnchorGeometry{2, rect, 0});
    // Must precede the change of m_pBody below, since the character is removed from the body the
    // field points to.
    if (state == InText)
        remove_placeholder_char();
    CTextBody* target = group && group->frame ? group->frame->contentBody : field->m_pBody;
    if (target && target != field->m_pBody) {
        field->m_pBody = target;
        // The placeholder keeps its own pointer to the body and has to follow the field.
        if (holder)
            holder->body = target;
    }
    field->SetPos(pos);
    if (field->m_pBody)
        field->m_pBody->InsertField(field, TRUE);
    state = InText;
    if (group)
        group->AdoptObject(ctx, query<I_base_object>(object()), index);
    scope.End(ctx);
    relayout();
}

void GFieldAnchor::IMPL::set_placement_mode(ctx::c_ctx ctx, INT newMode)
{
    if (!holder)
        return;
    // Recording starts before the scope opens and stops after it has ended, so that what the scope
    // leaves lands on this tape. A null tape is not packed.
    undo::help::record_on(ctx);
    {
        AnchorChangeScope scope(this, ctx);
        holder->mode = newMode;
        scope.End(ctx);
    }
    TPtr<undo::I_tape> tape = undo::help::record_off(ctx);
    // The name is passed as a resource number in the pointer's value, not as a string, so it must
    // not be dereferenced.
    if (tape)
        undo::help::pack_and_pass_rsrc(ctx, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(IdsWrapMode)), {},
                                       tape);
    relayout();
    PutRefresh(get_context());
    signals::fire_view_change(ctx);
}

AnchorGeometry GFieldAnchor::IMPL::read_geometry(ctx::c_ctx ctx) const
{
    AnchorGeometry g;
    if (TPtr<I_anchor> a = query<I_anchor>(object())) {
        g.rect = a->get_rect(ctx);
        g.angle = a->get_angle(ctx);
    }
    return g;
}

// The flags say what to leave out: 1 skips the rectangle, 2 skips the angle. So 0 applies both, 2
// the rectangle alone and 3 neither.
void GFieldAnchor::IMPL::apply_geometry(ctx::c_ctx ctx, const AnchorGeometry& g) const
{
    TPtr<I_anchor> a = query<I_anchor>(object());
    if (!a)
        return;
    if (!(g.flags & 1))
        a->set_rect(ctx, g.rect.x0, g.rect.y0, g.rect.x1, g.rect.y1);
    if (!(g.flags & 2))
        a->set_angle(ctx, g.angle);
}

SIZE GFieldAnchor::IMPL::get_object_size() const
{
    TPtr<I_anchor> a = query<I_anchor>(object());
    // Without an anchor interface the answer is an empty width and height 1, the size Measure
    // gives an object that is not in line.
    if (!a)
        return SIZE{0, 1};
    const DRect b = a->get_bounds(get_context());
    return SIZE{LONG(b.x1 - b.x0), LONG(b.y1 - b.y0)};
}

void GFieldAnchor::IMPL::draw(HDC dc, int frameIndex, CWView*)
{
    // The box from SetLineBox serves one draw. It is taken out before any early return, so a later
    // draw cannot use a stale one.
    const std::optional<RECT> box = std::exchange(line_box, std::nullopt);
    line_band.reset();
    if (state != InText || !holder)
        return;
    POINT pen{};
    GetCurrentPositionEx(dc, &pen);
    // The text's current pen position is where the character stands. It is turned into device
    // units because the frame's stub maps from those to the drawing's.
    POINT device = pen;
    LPtoDP(dc, &device, 1);
    CFrame* frame = find_page_frame(frameIndex);
    DPoint at{};
    bool mapped = false;
    // Screen and printer go through the frame's last paint rectangles (the page as a whole
    // for the main text, its first frame for other texts).
    CFrame* page = frame;
    // A device rectangle of zero width cannot be mapped through, so the object is then neither
    // moved nor attached.
    if (page && page->stub && page->stub->device_rect.x1 != page->stub->device_rect.x0) {
        at = page->stub->DeviceToDrawing(DPoint{double(device.x), double(device.y)});
        mapped = true;
        // Printing leaves the offsets of the last other drawing in place.
        if (GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER) {
            offset_x = at.x;
            offset_y = at.y;
        }
        attach_to_page_group(get_context(), frameIndex);
    }
    if (mapped && mode() == CWPlaceHolder::InLine && box) {
        POINT edges[2]{{box->left, box->top}, {box->right, box->bottom}};
        LPtoDP(dc, edges, 2);
        const double top = page->stub->DeviceToDrawing(DPoint{double(edges[0].x), double(edges[0].y)}).y;
        const double bottom = page->stub->DeviceToDrawing(DPoint{double(edges[1].x), double(edges[1].y)}).y;
        // Ordered by value, so the band is valid whichever way the drawing's y axis runs against
        // the device's.
        line_band = std::pair{std::min(top, bottom), std::max(top, bottom)};
    }
    if (mapped && mode() == CWPlaceHolder::InLine) {
        if (TPtr<I_anchor> a = query<I_anchor>(object())) {
            const ctx::c_ctx c = get_context();
            const DRect b = a->get_bounds(c);
            // The shift that brings the object's left edge to the pen and its y1 edge to the pen's
            // height. Moves of up to 10 units are ignored: dx 6 and dy 8 make exactly 10 and leave
            // it, 9 and 8 make about 12 and move it.
            const double dx = at.x - b.x0, dy = at.y - b.y1;
            // Moved by its centre: a new rectangle would tell the object it was resized, and an
            // embedded object (a chart) took the layer's 0.1 mm for points, laying itself out
            // three and a half times its size, its text shrunk to match when drawn in its box.
            if (std::hypot(dx, dy) > 10) {
                const DPoint centre = a->get_center(c);
                a->set_center(c, centre.x + dx, centre.y + dy);
            }
        }
    }
    if (showMarks && GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER) {
        // Saving and restoring the DC gives the text back its own pen and brush. At pen (100, 200)
        // the corners are (100, 200), (90, 220) and (110, 220).
        const int saved = SaveDC(dc);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const POINT mark[3] = {{pen.x, pen.y}, {pen.x - 10, pen.y + 20}, {pen.x + 10, pen.y + 20}};
        Polygon(dc, mark, 3);
        RestoreDC(dc, saved);
    }
}

// True means the pending record has been used up, whether or not an object was found; unbound
// tells the two apart and is written only when none was. False means the field was not Pending.
bool GFieldAnchor::IMPL::resolve_loaded_object(ctx::c_ctx ctx, impex::I_node_map* map, bool* unbound)
{
    if (state != Pending || !pending)
        return false;
    // A copy, because the record is released before its mode and flags are used.
    const PendingRecord record = *pending;
    TPtr<I_node> node = map ? map->find_node(ctx, record.nodeId) : TPtr<I_node>();
    TPtr<I_entity> entity = query<I_entity>(node);
    pending.reset();
    if (!entity) {
        // No object of that identity: the anchor is not bound to an empty object.
        state = HolderGone;
        if (unbound)
            *unbound = true;
        return true;
    }
    holder = CWPlaceHolder::CreateForAnchor(record.mode, ctx, entity, field);
    // The state leaves Pending before the registration, since object() answers nothing while
    // Pending.
    state = record.outOfText ? OutOfText : InText;
    register_with_object();
    CTextBody* body = field->m_pBody;
    if (body && body->kind != CTextBody::MainText) {
        if (body->firstFrame && body->firstFrame->stub)
            if (TPtr<IMP_page_group> group = body->firstFrame->stub->get_page_group())
                group->AdoptObject(ctx, query<I_base_object>(entity), -1);
    } else {
        attach_to_page_group(ctx);
    }
    return true;
}

// Copies the object by saving it alone to a memory stream and loading it back; the copy is found
// under the source's identity. Null when there is no object or a step fails. The caller owns the
// new field, which stays Pending until insert_copy.
GFieldAnchor* GFieldAnchor::IMPL::clone_with_object(const GFieldAnchor& source, ctx::c_ctx ctx)
{
    TPtr<I_entity> object = source.impl->object();
    TPtr<I_base_object> base = query<I_base_object>(object);
    if (!base)
        return nullptr;
    T_com_ptr_0<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream)
        return nullptr;
    std::vector<TPtr<I_base_object>> one{base};
    if (!impex::escher::save(ctx, TComPtr<IStream>(stream.get()), iterators::impl::make_simple<object_iterator>(one)))
        return nullptr;
    // Saving leaves the stream at its end, so it is rewound for the load.
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    TPtr<impex::I_node_map> map = impex::escher::load(ctx, TComPtr<IStream>(stream.get()));
    TPtr<I_node> copy = map ? map->find_node(ctx, impex::identity_of(object)) : TPtr<I_node>();
    if (!copy)
        return nullptr;
    auto* field = new GFieldAnchor(0, Pending, nullptr, nullptr);
    field->impl->pending = std::make_unique<PendingRecord>();
    field->impl->pending->mode = source.impl->mode();
    // The node itself is kept, not its id, since the map it came from goes away with this call.
    field->impl->pending->node = copy;
    return field;
}

bool GFieldAnchor::IMPL::insert_copy(CTextBody* target, int pos, ctx::c_ctx ctx)
{
    if (state != Pending || !pending || !target)
        return false;
    const PendingRecord record = *pending;
    pending.reset();
    field->m_pBody = target;
    holder = CWPlaceHolder::CreateForAnchor(record.mode, ctx, query<I_entity>(record.node), field);
    register_with_object();
    // Kept OutOfText through SetPos and InsertField, so that position changes on the way do not
    // attach the object; it is attached once, after the insertion.
    state = OutOfText;
    if (pos != field->m_nPos)
        field->SetPos(pos);
    target->InsertField(field, TRUE);
    state = InText;
    attach_to_page_group(ctx);
    if (CWDocument* doc = document(); doc && doc->recordUndo && doc->undoStack) {
        auto* op = new WUOP_ins(field, DrawingString(IdsInsertObject, ctx));
        // An operation the stack does not accept stays ours and is deleted here.
        if (!doc->undoStack->Push(op))
            delete op;
    }
    return true;
}

// ---- the field ----

GFieldAnchor::GFieldAnchor(int pos, INT state, CWPlaceHolder* holder, CTextBody* body)
    : GField(body, 0), impl(std::make_unique<IMPL>(this, state, holder))
{
    m_nKind = Anchor;
    m_nPos = pos;
    // A Pending field has no object to register with yet.
    if (state != Pending)
        impl->register_with_object();
}

GFieldAnchor::~GFieldAnchor() = default;

void GFieldAnchor::OnPosChanged(int)
{
    // A shifted position may fall on another page, so the object is attached afresh. In the other
    // states the character is not in the text and nothing is done.
    if (impl && impl->state == InText)
        impl->attach_to_page_group(impl->get_context());
}

void GFieldAnchor::Release()
{
    // The body's field list owns an anchor it holds unless a placeholder still does (states 0
    // and 1): one whose placeholder is gone, or that was never bound to one, goes with the list.
    if (impl->state == HolderGone || impl->state == Pending) {
        delete this;
        return;
    }
    // An OutOfText field is left alone: its placeholder still holds it. This is also what makes
    // removal through remove_placeholder_char() silent.
    if (impl->state != InText)
        return;
    CWDocument* doc = impl->document();
    if (doc && doc->recordUndo && doc->undoStack) {
        // The undo operation is made while the field is still InText and the object still on its
        // page; detach_from_group changes both. The field itself is not deleted.
        auto* op = new WUOP_del(this, DrawingString(IdsDeleteObject, impl->get_context()));
        if (!doc->undoStack->Push(op))
            delete op;
    }
    impl->detach_from_group();
}

void GFieldAnchor::Load(CArchive& ar)
{
    ar >> m_nPos;
    BYTE bytes[wdraw::AnchorRecordSize];
    ar.EnsureRead(bytes, sizeof bytes);
    wdraw::AnchorRecord record;
    // Anchors are read from a body's field list, so each stands at its placeholder in the text:
    // a record saying it is out of the text would leave the field with two owners, the list and
    // its placeholder.
    if (!wdraw::ReadAnchorRecord(bytes, record) || record.outOfText)
        AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    // Loading binds no object. The field keeps the id and waits for resolve_loaded_object, which
    // needs the loaded drawing's node map.
    impl->state = Pending;
    impl->holder = nullptr;
    impl->pending = std::make_unique<IMPL::PendingRecord>();
    impl->pending->mode = record.mode;
    impl->pending->outOfText = record.outOfText;
    impl->pending->nodeId = record.nodeId;
}

void GFieldAnchor::Store(CArchive& ar)
{
    GField::Store(ar);
    wdraw::AnchorRecord record;
    record.mode = impl->mode();
    // Only fields of a body's list are written, all in its text (an anchor whose object is
    // missing too).
    record.outOfText = impl->state == OutOfText ? 1 : 0;
    // A field not yet resolved writes what it knows: a clone the identity of its node, a loaded
    // one the id it was read with, so saving before resolving does not lose the link.
    if (impl->state == Pending && impl->pending)
        record.nodeId = impl->pending->node ? impex::identity_of(query<I_entity>(impl->pending->node))
                                            : impl->pending->nodeId;
    else
        record.nodeId = impex::identity_of(impl->object());
    // Built in memory first, so a failure shows before the record's bytes reach the archive. Order
    // and size must match what Load reads, which is AnchorRecordSize bytes in one go.
    wdraw::RecordOutput out;
    out.BeginRecord();
    out.WriteDword(0);
    out.WriteDword(DWORD(record.mode));
    out.WriteDword(DWORD(record.outOfText));
    out.WriteDword(record.nodeId);
    out.EndRecord();
    // A record that could not be built fails the save instead of writing a cut one.
    if (out.Failed())
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    ar.Write(out.Bytes().data(), UINT(out.Bytes().size()));
}

SIZE GFieldAnchor::Measure(SIZE& size, HDC, int& ascent, int)
{
    // Only an in-line object takes up room. Its whole height is ascent, so it stands on the
    // baseline, matching draw(), which puts its y1 edge at the pen. Otherwise the width is 0 and
    // ascent keeps the caller's value.
    if (impl->mode() == CWPlaceHolder::InLine && impl->state != Pending) {
        size = impl->get_object_size();
        ascent = size.cy;
    } else {
        size = SIZE{0, 1};
    }
    return size;
}

void GFieldAnchor::Draw(HDC dc, BOOL, int page, CWView* view)
{
    // Pages count from 1 and frames from 0: page 3 gives frame 2, while 0 and 1 both give frame 0.
    impl->draw(dc, page < 2 ? 0 : page - 1, view);
}

// To be set before each Draw that needs it, as drawing uses the box up; null clears it.
void GFieldAnchor::SetLineBox(const RECT* box)
{
    impl->line_box = box ? std::optional<RECT>(*box) : std::nullopt;
}

GField* GFieldAnchor::Duplicate() const { return nullptr; }

GField* GFieldAnchor::Clone()
{
    return IMPL::clone_with_object(*this, impl->get_context());
}

std::unique_ptr<GFieldAnchor> GFieldAnchor::CreateFromArchive(CTextBody* body, CArchive& ar)
{
    // The position 0 is a stand-by that Load overwrites. If Load throws, the field is freed with
    // its pointer.
    auto field = std::make_unique<GFieldAnchor>(0, Pending, nullptr, body);
    field->Load(ar);
    return field;
}
