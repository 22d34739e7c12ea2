/*
 * Binds a drawing entity, a text body and an anchor field through one placeholder object. The
 * placeholder holds the entity, and the entity carries a pointer back as a property, which is how
 * FromEntity finds it. Both factory functions link the entity and list the placeholder in a body;
 * after that, changes of position and mode are passed on to the anchor, and Release undoes the tie
 * to the anchor and ends the placeholder.
 */
#include "apps/qvwrite/drawing/PlaceHolder.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/text/TextBody.h"

#include <cmath>

using namespace qvo;

CWPlaceHolder::CWPlaceHolder(CTextBody* b, TPtr<I_entity> entity) : body(b), m_entity(std::move(entity)) {}

CWPlaceHolder::~CWPlaceHolder() = default;

CWPlaceHolder* CWPlaceHolder::Create(CTextBody* body, int pos, INT mode, ctx::c_ctx, TPtr<I_entity> entity)
{
    if (!body || !entity || !query<I_properties>(entity))
        return nullptr;
    auto* holder = new CWPlaceHolder(body, std::move(entity));
    holder->mode = mode;
    // Linking comes before the anchor and the list entry are made, so on failure deleting the
    // holder is all the cleanup needed.
    if (holder->LinkEntity() != 0) {
        delete holder;
        return nullptr;
    }
    holder->anchor = new GFieldAnchor(pos, GFieldAnchor::OutOfText, holder, body);
    holder->Enlist(body);
    return holder;
}

CWPlaceHolder* CWPlaceHolder::CreateForAnchor(INT mode, ctx::c_ctx, TPtr<I_entity> entity, GFieldAnchor* anchor)
{
    auto* holder = new CWPlaceHolder(anchor ? anchor->m_pBody : nullptr, std::move(entity));
    holder->anchor = anchor;
    // The result is not checked, unlike in Create: an entity without properties still gets a
    // placeholder, but FromEntity will not find it.
    holder->LinkEntity();
    holder->mode = mode;
    if (holder->body)
        holder->Enlist(holder->body);
    return holder;
}

void CWPlaceHolder::Enlist(CTextBody* list)
{
    listedIn = list;
    // Read before Append, so the count is this entry's own place: with three entries listed, the
    // new one gets index 3.
    listIndex = list->drawingAnchors.GetCount();
    list->drawingAnchors.Append(this);
}

CWPlaceHolder* CWPlaceHolder::FromEntity(TPtr<I_entity> entity)
{
    TPtr<I_properties> props = query<I_properties>(entity);
    if (!props)
        return nullptr;
    const c_variant v = props->get_property(ctx::c_ctx::local(), PropertyKey);
    if (!v.has<void*>())
        return nullptr;
    return static_cast<CWPlaceHolder*>(v.get<void*>());
}

int CWPlaceHolder::LinkEntity()
{
    TPtr<I_properties> props = query<I_properties>(m_entity);
    if (!props)
        return -1;
    // Must be stored as void*, because FromEntity accepts no other type under this key.
    props->set_property(GetContext(), PropertyKey, c_variant::make<void*>(static_cast<void*>(this)));
    return 0;
}

TPtr<I_base_object> CWPlaceHolder::GetBaseObject() const { return query<I_base_object>(m_entity); }
TPtr<I_the_object> CWPlaceHolder::GetTheObject() const { return query<I_the_object>(m_entity); }
TPtr<I_node> CWPlaceHolder::GetNode() const { return query<I_node>(m_entity); }
TPtr<I_anchor> CWPlaceHolder::GetAnchor() const { return query<I_anchor>(m_entity); }

ctx::c_ctx CWPlaceHolder::GetContext() const
{
    if (body && body->document)
        return body->document->context;
    return ctx::c_ctx::local();
}

RECT CWPlaceHolder::GetBounds() const
{
    TPtr<I_anchor> a = GetAnchor();
    if (!a)
        return RECT{};
    const DRect b = a->get_bounds(GetContext());
    // Truncation moves negative edges up and positive ones down: -0.5 becomes 0 and 12.9 becomes
    // 12.
    return RECT{LONG(std::trunc(b.x0)), LONG(std::trunc(b.y0)), LONG(std::trunc(b.x1)), LONG(std::trunc(b.y1))};
}

LONG CWPlaceHolder::GetObjectKind() const
{
    TPtr<I_base_object> o = GetBaseObject();
    return o ? o->get_kind(GetContext()) : 0;
}

void CWPlaceHolder::RemoveFromText(ctx::c_ctx ctx)
{
    if (anchor)
        anchor->impl->on_object_removed(ctx);
}

void CWPlaceHolder::PlaceAt(ctx::c_ctx ctx, const DRect& rect, int pos)
{
    if (anchor)
        anchor->impl->on_object_changed(ctx, rect, pos);
}

void CWPlaceHolder::MoveTo(ctx::c_ctx ctx, const DRect& rect, int pos)
{
    if (anchor)
        anchor->impl->on_object_moved(ctx, pos, AnchorGeometry{2, rect, 0});
}

void CWPlaceHolder::SetAnchoringMode(ctx::c_ctx ctx, INT newMode)
{
    // The mode field of the placeholder is not written here; only the anchor is told.
    if (anchor)
        anchor->impl->set_placement_mode(ctx, newMode);
}

// Ends with delete this, so the caller must not touch the pointer afterwards. This relies on both
// factories allocating with new.
void CWPlaceHolder::Release()
{
    if (anchor) {
        // One owner: the body's field list holds an anchor in the text and frees it in state 4;
        // an anchor out of the text belongs to its placeholder alone.
        if (anchor->impl->state == GFieldAnchor::InText) {
            anchor->impl->state = GFieldAnchor::HolderGone;
            anchor->impl->holder = nullptr;
        } else {
            // Set before the delete so that the anchor's destructor already sees no holder and the
            // final state.
            anchor->impl->holder = nullptr;
            anchor->impl->state = GFieldAnchor::HolderGone;
            delete anchor;
        }
        anchor = nullptr;
    }
    delete this;
}
