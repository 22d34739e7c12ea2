// Late binding: named function addresses registered by upper libraries into a pool that a
// document context carries, and found by name through any context below it.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo {

// The pool keeps these pointers, not copies of the strings: register static records.
struct proc_desc {
    const WCHAR* name;
    const WCHAR* description;
    void* address;
};

class I_proc_pool : public virtual I_entity {
public:
    QVO_INTERFACE_ID(I_proc_pool, 0x10028);
    // Null when the name is not registered (exact, case-sensitive).
    virtual void* find_proc(ctx::c_ctx ctx, const WCHAR* name) = 0;
    // Registering a name again replaces its record; always ok (failed for a null record).
    virtual result32 register_proc(ctx::c_ctx ctx, const proc_desc* desc) = 0;
    // failed when the name was not registered.
    virtual result32 unregister_proc(ctx::c_ctx ctx, const WCHAR* name) = 0;
};

TPtr<I_proc_pool> create_proc_pool(ctx::c_ctx ctx);
// failed when the context already reaches a pool; ok otherwise (also when no container
// of the chain has the level, so that nothing was stored).
result32 setup_late_binding(ctx::c_ctx ctx, LONG level);
// The pool the context reaches, empty without one.
TPtr<I_proc_pool> proc_pool_of(const ctx::c_ctx& ctx);
// Null without a pool or for an unknown name.
void* late_bind(ctx::c_ctx ctx, const WCHAR* name);

// Typed form: the caller names the exact signature the registrant exported.
template <class Fn>
Fn* late_bind_as(const ctx::c_ctx& ctx, const WCHAR* name)
{
    return reinterpret_cast<Fn*>(late_bind(ctx, name));
}

namespace names {
inline constexpr const WCHAR* shared_create_shape = u"qvo::shared_create_shape";
inline constexpr const WCHAR* shared_create_old_gfx = u"qvo::gfx::shared_create_old_gfx";
inline constexpr const WCHAR* create_text_renderer = u"qvo::text::create_renderer";
inline constexpr const WCHAR* create_text_editor = u"qvo::text::create_editor";
inline constexpr const WCHAR* shared_create_attributes_wrapper = u"qvo::shared_create_attributes_wrapper";
inline constexpr const WCHAR* shared_create_ole_client_item = u"qvo::zoo::ole::shared_create_ole_client_item";
inline constexpr const WCHAR* create_paste_special_dialog = u"qvo::clipboard::create_paste_special_dialog";
} // namespace names

} // namespace qvo
