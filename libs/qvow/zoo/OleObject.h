// The OLE kind: a picture frame whose picture follows an OLE client item of the host
// document. The decorator forwards activation and the item's queries and tells the item
// the frame's new size.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"

typedef struct tagSTGMEDIUM STGMEDIUM;
struct IOleObject;

namespace qvo::zoo::ole {

class I_client_item;

// Every operation answers its neutral value once the item is gone.
class I_ole_object : public virtual I_decorator {
public:
    virtual bool can_activate(ctx::c_ctx ctx) = 0;
    virtual void activate(ctx::c_ctx ctx, void* view, const DRect& rect) = 0;
    virtual void deactivate(ctx::c_ctx ctx) = 0;
    // failed without an item.
    virtual result32 render(STGMEDIUM* medium) = 0;
    virtual void set_draw_aspect(DWORD aspect) = 0;
    // 1 (content) without an item.
    virtual DWORD draw_aspect() = 0;
    virtual void get_clsid(CLSID* clsid) = 0;
    virtual IOleObject* get_com_object() = 0;
    virtual IOleObject* com_object() = 0;
    // true without an item.
    virtual bool clear_dirty() = 0;
    virtual I_client_item* client_item() = 0;
};

// Empty for a null item. The decorator registers itself as the item's sink; the item is
// not counted (the host document owns it).
TPtr<I_decorator> create_object(ctx::c_ctx ctx, I_client_item* item);

} // namespace qvo::zoo::ole

namespace qvo::zoo {

// A picture frame carrying the OLE decorator of the item (the bare frame for a null item).
TPtr<I_the_object> create_ole(ctx::c_ctx ctx, const TDRect<double>& rect, ole::I_client_item* item);

} // namespace qvo::zoo
