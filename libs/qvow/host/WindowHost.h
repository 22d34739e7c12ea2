// A plain window that shows and drives one drawing canvas: the host builds the drawing
// machinery for the window, routes its messages, paints through a back buffer and tears
// everything down at shutdown.
#pragma once

#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "platform/win/WinDef.h"

namespace qvo {
class I_layout_site;
namespace input {
class I_win_driver;
}
} // namespace qvo

namespace qvo::host {

class IMP_host;

// Derived hosts are closed with FINAL_entity. A host is not copied: the copy would share
// the drawing machinery and shut it down twice.
class BASE_host : public O_entity_root, public signals::I_listener {
public:
    BASE_host(const BASE_host&) = delete;
    BASE_host& operator=(const BASE_host&) = delete;

    // true when the input driver consumed the message (the result is then to be returned).
    bool wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
    // Paints the whole back buffer onto the target.
    void render(HDC target);
    // Releases the layout, the contexts and the drawing-object session; once.
    void shutdown();
    // A view change invalidates the window; other codes are ignored.
    result32 on_signal(ctx::c_ctx ctx, LONG code, LONG_PTR data) override;
    static LONG iid() { return 0x10000; }

    // The back buffer's size.
    SIZE buffer_size_for_testing() const;

protected:
    BASE_host();
    ~BASE_host() override;

    // failed when the machinery or the back buffer cannot be made.
    result32 final_construct(HINSTANCE instance, HWND window);
    result32 final_construct(HINSTANCE instance, HWND window, TPtr<I_root_group> root);

    ctx::c_ctx actx() const;
    ctx::c_ctx dctx() const;
    ctx::c_ctx vctx() const;
    TPtr<I_root_group> root() const;
    TPtr<I_layout_area_site> area() const;
    TPtr<I_layout_site> layout() const;
    TPtr<input::I_win_driver> driver() const;

private:
    IMP_host* m_impl = nullptr; // owned
};

} // namespace qvo::host
