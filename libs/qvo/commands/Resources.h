// Resource strings as the drawing-object library reads them (the manager lives with the
// host, under context key 0x401).
#pragma once

#include "libs/qvo/core/TPtr.h"
#include "platform/win/WinDef.h"

namespace qvo::arg {
class I_buff;
}
namespace qvo::ctx {
class c_ctx;
}

namespace qvo::rsrc {

class I_mgr;

// Finds the module that holds a resource.
class I_resolve : public I_ref_count {
public:
    virtual HMODULE resolve(const WCHAR* name_or_id, LONG type) = 0;
};

class I_item : public virtual I_entity {};

class I_str : public I_item {
public:
    virtual void reload(I_mgr* mgr) = 0;
    virtual UINT32 id() = 0;
    virtual const WCHAR* text() = 0;
    // UTF-16 units, terminating zero included.
    virtual LONG length() = 0;
    // A new buffer (count 0) holding a copy of the text.
    virtual arg::I_buff* copy() = 0;
};

class I_mgr : public virtual I_entity {
public:
    virtual result32 last_result() = 0;
    virtual result32 add_resolver(I_resolve* resolver) = 0;
    virtual result32 remove_resolver(I_resolve* resolver) = 0;
    virtual HMODULE find_module(const WCHAR* name, LONG type) = 0;
    // Null when the string cannot be loaded; the pointer carries no reference of its own.
    virtual I_str* get_str(UINT32 id) = 0;
    // A new buffer the caller owns; null when there is no text.
    virtual arg::I_buff* load(const WCHAR* id_or_text) = 0;
    virtual void set_lcid(ctx::c_ctx c, LONG lcid) = 0;
    virtual LONG get_lcid(ctx::c_ctx c) = 0;
};

} // namespace qvo::rsrc
