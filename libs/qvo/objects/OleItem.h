// The OLE client item of a host document as the drawing-object kinds see it, and the sink
// through which the item reports to the object that shows it. The client-item library
// implements the item; the OLE kind implements the sink.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "platform/com/OleIdl.h"


namespace qvo::zoo::ole {

class I_item_sink : public virtual I_entity {
public:
    // The item's picture or state changed; true when the shown picture was refreshed.
    virtual bool item_changed() = 0;
    // The item goes away; the sink stops calling it.
    virtual void item_gone() = 0;
};

// Owned by the host document (or deleted through destroy); never counted.
class I_client_item {
public:
    virtual ~I_client_item() = default;
    // An empty sink disconnects.
    virtual void assign_to(TPtr<I_item_sink> sink) = 0;
    // Points; applied only to a running embedded object that recomposes on resize.
    virtual void set_extent_pt(const DPoint& size) = 0;
    // Points; (0, 0) when the object tells no extent.
    virtual DPoint get_extent_pt() = 0;
    // Fills the medium with the item's enhanced metafile; failed when it has none.
    virtual result32 render(STGMEDIUM* medium) = 0;
    virtual bool can_activate(ctx::c_ctx ctx) = 0;
    virtual void activate(ctx::c_ctx ctx, void* view, const DRect& rect) = 0;
    virtual void deactivate(ctx::c_ctx ctx) = 0;
    virtual bool is_ip_active(ctx::c_ctx ctx) = 0;
    virtual void destroy() = 0;
    virtual void draw_aspect(DWORD aspect) = 0;
    virtual DWORD draw_aspect() = 0;
    virtual void get_clsid(CLSID* clsid) = 0;
    // Not add-referenced; null without an object.
    virtual IOleObject* com_object() = 0;
    virtual IOleObject* get_com_object() = 0;
    // false on failure; a null storage creates a new object of the class.
    virtual bool create_stored_item_link(REFCLSID clsid, IStorage* storage) = 0;
    virtual bool create_stored_item_embed(REFCLSID clsid, IStorage* storage) = 0;
    virtual bool create_stored_item_ctrl(REFCLSID clsid, IStorage* storage) = 0;
    virtual bool hack_clear_IPersistStorage_IsDirty() = 0;
    virtual result32 init(ctx::c_ctx ctx) = 0;
};

// The late-bound name of the client-item factory: (context) -> a new item.
inline constexpr const char* create_client_item_name = "qvo::zoo::ole::shared_create_ole_client_item";

} // namespace qvo::zoo::ole

namespace qvo::clipboard {

// One format offered by a paste-special dialog: the record of the platform's dialog, whose
// text fields are pointer-sized here (so the record is larger than 36 bytes on 64-bit). In the
// entries a caller passes, name holds a string id.
struct paste_entry {
    FORMATETC format;
    LONG_PTR name;
    LONG_PTR result_text;
    DWORD flags;
    DWORD scratch;
};

class I_paste_special_dialog : public virtual I_entity {
public:
    // Adds each entry with the name and result text of its string ("name\nresult"); the count.
    virtual int add_formats(ctx::c_ctx ctx, const paste_entry* entries, int count) = 0;
    // true when the user confirmed.
    virtual bool do_modal(ctx::c_ctx ctx) = 0;
    // false when nothing was chosen (out untouched).
    virtual bool selection(paste_entry* out) = 0;
};

// The late-bound creator "qvo::clipboard::create_paste_special_dialog".
using create_paste_special_dialog_fn = TPtr<I_paste_special_dialog>(ctx::c_ctx ctx, const paste_entry* entries,
                                                                     int count);

} // namespace qvo::clipboard
