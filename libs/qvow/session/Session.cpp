/*
 * Counts the library's open sessions and ties shared services to them. The first startup
 * initializes COM and the last shutdown uninitializes it, while each start and end is also
 * reported to the image pool. The state is one process-wide object, which the old graphics code
 * shares through gdiplus_token.
 */
#include "libs/qvow/session/Session.h"

#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/text/TextFactories.h"
#include "libs/qvow/zoo/AttributesWrapper.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/GdiPlus.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <map>

namespace qvo {

namespace {

// Process-wide and unlocked: everything here runs on the hosts' user-interface thread.
struct SessionState {
    // Rises and falls together with the number of open sessions; COM is held while it is above 0.
    INT32 com_uses = 0;
    INT32 last_session = 0;
    std::map<LONG, ctx::c_ctx> sessions;
    ULONG_PTR gdiplus_token = 0;
};

// Created on first use, so it does not depend on the order in which static objects are
// initialized.
SessionState& state()
{
    static SessionState s;
    return s;
}

// The pool learns of each program's start and end; a missing pool class is no error.
void notify_image_pool(LONG flags)
{
    IImageSource* pool = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                                   reinterpret_cast<void**>(&pool))) &&
        pool) {
        pool->__lock(flags, 0);
        pool->Release();
    }
}

// The pool is given the addresses of these rows, so the table has static storage.
const proc_desc exports[] = {
    {names::shared_create_shape, u"creates X_shape drawing stub", reinterpret_cast<void*>(&shared_create_shape)},
    {names::shared_create_old_gfx, u"creates gfx::X_old_gfx wrapper", reinterpret_cast<void*>(&gfx::shared_create_old)},
    {names::create_text_renderer, names::create_text_renderer, reinterpret_cast<void*>(&text::create_renderer)},
    {names::create_text_editor, names::create_text_editor, reinterpret_cast<void*>(&text::create_editor)},
    {names::shared_create_attributes_wrapper, names::shared_create_attributes_wrapper,
     reinterpret_cast<void*>(&shared_create_attributes_wrapper)},
};

} // namespace

variant_impl::c_variant qvow_startup()
{
    SessionState& s = state();
    if (s.com_uses == 0)
        (void)CoInitialize(nullptr);
    ++s.com_uses;
    const LONG n = ++s.last_session;
    s.sessions.emplace(n, ctx::c_ctx::local());
    // Must follow CoInitialize, because the pool is reached through CoCreateInstance.
    notify_image_pool(0);
    return variant_impl::c_variant::make<LONG>(n);
}

result32 qvow_shutdown(LONG session)
{
    SessionState& s = state();
    auto it = s.sessions.find(session);
    if (it == s.sessions.end())
        return failed;
    // Erasing first makes a second shutdown with the same number fail above, without lowering the
    // COM count twice.
    s.sessions.erase(it);
    notify_image_pool(1);
    if (s.sessions.empty() && s.gdiplus_token != 0) {
        GdiplusShutdown(s.gdiplus_token);
        // Cleared so that GDI+ is not shut down twice and counts as not started for a later
        // session.
        s.gdiplus_token = 0;
    }
    // Comes last: the pool call above still needs COM.
    if (--s.com_uses == 0)
        CoUninitialize();
    return ok;
}

result32 qvow_setup_late_binded_exports(ctx::c_ctx ctx)
{
    TPtr<I_proc_pool> pool = proc_pool_of(ctx);
    if (!pool)
        return failed;
    for (const proc_desc& d : exports)
        (void)pool->register_proc(ctx, &d);
    return ok;
}

namespace session {

ULONG_PTR& gdiplus_token()
{
    return state().gdiplus_token;
}

size_t open_count()
{
    return state().sessions.size();
}

} // namespace session

} // namespace qvo
