// Drawings exchanged as Escher records through the PowerPoint filter's engine: saving and
// loading root groups, copying and pasting objects, and the node map a load answers.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

#include <utility>

struct IStream;

namespace qvo::arg {
class I_buff;
}

namespace qvo::impex {

// The objects a load made, by the identity their source had (identity_of), or by their own
// identity when the stream carried none.
class I_node_map : public virtual I_entity {
public:
    using entry = std::pair<ULONG, TPtr<I_node>>;
    using iterator = iterators::T_I_simple<entry, arg_by_val>;
    // Replaces the node held for the key.
    virtual void set_node(ctx::c_ctx ctx, ULONG key, TPtr<I_node> node) = 0;
    // Empty when the key is absent.
    virtual TPtr<I_node> find_node(ctx::c_ctx ctx, ULONG key) = 0;
    // A new iterator in ascending key order; the caller deletes it.
    virtual iterator* all_nodes() = 0;
};

TPtr<I_node_map> create_node_map(ctx::c_ctx ctx);

// The object's process-unique 32-bit identity, given at first request and kept for its life
// (a copy of the object gets its own); 0 for an entity without properties.
ULONG identity_of(TPtr<I_entity> object);

} // namespace qvo::impex

namespace qvo::impex::escher {

using root_iterator = iterators::T_I_simple<TPtr<I_root_group>, arg_by_val>;

// The page a host's root group answers so that records carry the host's own anchors.
class I_page : public virtual I_entity {
public:
    // The anchor read from the stream as four LONGs left, top, right, bottom; null when the
    // bytes are no anchor of this page.
    virtual smart_pointer<arg::I_buff> decode_client_anchor(ctx::c_ctx ctx, const arg::I_buff* anchor) = 0;
    // The anchor record to write for the object; null when there is none.
    virtual smart_pointer<arg::I_buff> encode_client_anchor(ctx::c_ctx ctx, TPtr<I_node> object) = 0;
};

// Key of the caller's context: 1 writes and reads the Excel flavour (client anchors, no
// identities).
inline constexpr LONG key_excel_flavour = 0x604;

// Each takes the iterator over (and deletes it). A save or copy is true only when the filter
// wrote the records; a missing filter or a failed write is false (the stream may hold part of
// the records, so callers write to a temporary stream or file).
bool copy(ctx::c_ctx ctx, TComPtr<IStream> stream, object_iterator* objects);
bool save(ctx::c_ctx ctx, TComPtr<IStream> stream, root_iterator* groups);
bool save(ctx::c_ctx ctx, TComPtr<IStream> stream, object_iterator* objects);
// false when the records are damaged or no filter reads them; the objects read before the
// damage are pasted.
bool paste(ctx::c_ctx ctx, TComPtr<IStream> stream, TPtr<I_root_group> target);
// The root groups are filled in stream order; further drawing groups land in new stand-alone
// root groups. Empty when the records are damaged or no filter reads them.
TPtr<I_node_map> load(ctx::c_ctx ctx, TComPtr<IStream> stream, root_iterator* groups);
TPtr<I_node_map> load(ctx::c_ctx ctx, TComPtr<IStream> stream);
// As load into root groups, and damaged records keep the objects read before the damage: the map
// holds every object made and `damaged` says the filter stopped at damage. Empty when no filter
// reads them.
TPtr<I_node_map> load_intact(ctx::c_ctx ctx, TComPtr<IStream> stream, root_iterator* groups, bool& damaged);

} // namespace qvo::impex::escher
