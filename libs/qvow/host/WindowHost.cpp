/*
 * Builds the drawing machinery around one window and keeps it in a single implementation object
 * that the host's methods guard against being absent. Construction starts the session, fills a
 * document context and a view context nested in it, then creates the input driver, tools, layers,
 * sheet, signal buses and commands, each step reading what earlier ones put in the contexts.
 * Afterwards window messages go to the input driver first, signals from the buses invalidate the
 * window, and painting draws the layers into a memory surface that is copied to the target.
 * Shutdown must uninstall the sheet while the view context still exists.
 */
#include "libs/qvow/host/WindowHost.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/Arrange.h"
#include "libs/qvo/commands/Edit.h"
#include "libs/qvo/commands/Grouping.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/Layout.h"
#include "libs/qvo/layout/RootGroup.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/layout/SheetLayout.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSite.h"
#include "libs/qvow/cmd/FormatCommands.h"
#include "libs/qvow/input/WinDriver.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/text/TextFactories.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

namespace qvo::host {

namespace {

constexpr LONG key_canvas_window = 0x8051;
constexpr LONG key_module = 0x8052;
constexpr LONG key_document_bus = 0x53;

// Gives every area the host's root group, then lets it rebuild.
class IMP_document_layout : public O_entity_root, public I_document_layout {
public:
    // Keeps the address of the host's pointer rather than a copy of it, so each layout pass
    // compares the area with the root group the host holds at that moment.
    result32 final_construct(ctx::c_ctx, TPtr<I_root_group>* root)
    {
        m_root = root;
        return ok;
    }
    result32 lay_out_area(ctx::c_ctx c, TPtr<I_layout_site>, TPtr<I_layout_area_site> area) override
    {
        if (!area)
            return ok;
        // The root is assigned when the area holds a different one, but the rebuild below runs on
        // each pass, so changed content is picked up even under the same root.
        if (!same_entity(area->root_group().get(), m_root->get()))
            area->set_root_group(c, *m_root);
        area->rebuild(c);
        return ok;
    }

private:
    TPtr<I_root_group>* m_root; // the host's member, which outlives this layout
};

} // namespace

class IMP_host {
public:
    ctx::c_ctx app = ctx::c_ctx::root_at(ctx::level_document);
    // Built from app, so app has to stay declared before it: members are initialised in
    // declaration order.
    ctx::c_ctx view = ctx::c_ctx::sub_of(app, ctx::level_view);
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    LONG session = 0;
    // True from the start of the session until shutdown; messages, painting and shutdown itself do
    // nothing while it is false.
    bool open = false;
    TPtr<I_root_group> root;
    TPtr<I_sheet_layout> sheet;
    TPtr<I_layout_area_site> area;
    TPtr<input::I_win_driver> driver;
    TPtr<I_layers_manager> layers;
    T_com_ptr_0<ISurface> buffer;
    TPtr<I_document_layout> document_layout;

    ~IMP_host()
    {
        buffer.reset();
        layers.reset();
        driver.reset();
        area.reset();
        sheet.reset();
        root.reset();
    }

    result32 construct(TPtr<signals::I_listener> listener)
    {
        const c_variant started = qvow_startup();
        session = started.get<LONG>(0);
        // Set before the first step that can fail, so that shutdown still ends the session after a
        // construct that gave up early.
        open = true;
        if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, IID_ISurface,
                                    reinterpret_cast<void**>(buffer.put()))) ||
            !buffer)
            return failed; // nothing could be painted without it
        // A root group supplied by the derived host is kept; otherwise a new one is made in the
        // document context.
        if (!root)
            root = create_root_group(app);
        setup_late_binding(app, ctx::level_document);
        qvow_setup_late_binded_exports(app);
        sty::setup(app);
        rsrc::I_mgr* strings = rsrc::setup_mgr(app, ctx::level_document);
        view.put_value_at(ctx::level_view, key_canvas_window, static_cast<void*>(window));
        view.put_value_at(ctx::level_view, key_module, static_cast<void*>(instance));

        // The driver gets the canvas window, so that mouse capture works.
        driver = input::create_win_driver(view, window);
        TPtr<input::I_input> in = input::create_input(view, query<input::I_driver>(driver));
        tools::create_site(view, in);
        tools::switch_to_free(view);

        view.put_value_at(ctx::level_view, ctx::keys::view_scale, 1.0);
        create_selection(view, ctx::level_view);
        layers = create_Layers(view);
        document_layout = create_entity<I_document_layout, IMP_document_layout>(view, &root);
        sheet = query<I_sheet_layout>(create_SheetLayout(view, document_layout));
        view.put_entity_at(ctx::level_view, ctx::keys::layout_site, sheet);

        RECT client{};
        GetClientRect(window, &client);
        buffer->CreateSurface32(client.right - client.left, client.bottom - client.top);
        HDC dc = GetDC(window);
        // Pixels per point: a 96-dpi screen gives 96 / 72 = 1.333, a 144-dpi one gives 2. The 1.0
        // put earlier served while the selection, layers and sheet were created.
        view.put_value_at(ctx::level_view, ctx::keys::view_scale, GetDeviceCaps(dc, LOGPIXELSY) / 72.0);
        ReleaseDC(window, dc);

        if (sheet) {
            sheet->set_view(view, {0, 0}, 1.0, {0, 0, double(client.right), double(client.bottom)});
            sheet->install(view);
            area = query<I_layout_area_site>(sheet->main_area());
        }
        // Both buses report to the same listener, so on_signal cannot tell which one a code came
        // from. A bus that cannot be made is skipped and construction goes on.
        for (LONG key : {ctx::keys::view_bus, key_document_bus}) {
            TPtr<signals::I_bus> bus = signals::create_bus(view);
            if (!bus)
                continue;
            view.put_entity_at(ctx::level_view, key, bus);
            bus->subscribe(view, listener);
        }

        cmd::setup_commands_manager(view);
        rsrc::I_str* name = strings ? strings->get_str(0) : nullptr;
        setup_cmd_group(view, name);
        setup_cmd_ungroup(view, name);
        setup_cmd_align(view, name);
        setup_cmd_distribute(view, name);
        setup_cmd_rotate(view, name);
        setup_cmd_flip(view, name);
        setup_cmd_nudge(view, name);
        setup_cmd_delete(view, name);
        setup_cmd_format(view, name);
        setup_cmd_props(view, name);
        text::setup_renderer(view);
        if (sheet)
            sheet->install(view);
        return ok;
    }
};

BASE_host::BASE_host() = default;

BASE_host::~BASE_host()
{
    delete m_impl;
}

result32 BASE_host::final_construct(HINSTANCE instance, HWND window)
{
    return final_construct(instance, window, TPtr<I_root_group>());
}

result32 BASE_host::final_construct(HINSTANCE instance, HWND window, TPtr<I_root_group> root)
{
    // A second call fails and leaves the first machinery untouched. After a failed construct the
    // implementation object also stays, and the destructor deletes it.
    if (m_impl)
        return failed;
    m_impl = new IMP_host();
    m_impl->window = window;
    m_impl->instance = instance;
    m_impl->root = std::move(root);
    return m_impl->construct(TPtr<signals::I_listener>(static_cast<signals::I_listener*>(this)));
}

bool BASE_host::wnd_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result)
{
    if (result)
        *result = 0;
    if (!m_impl || !m_impl->open)
        return false;
    // The driver sees a message before the resize handling does; when it consumes one, the caller
    // gets true and the result 0 written above.
    if (m_impl->driver &&
        m_impl->driver->on_message(m_impl->view, message, wparam, lparam) == result32{input::message_consumed})
        return true;
    // With an 800 x 600 buffer, a window of 1000 x 500 remakes it as 1000 x 500, while one of 700
    // x 500 keeps it. The sheet is told the new size in both cases, and false lets the caller's
    // default handling run too.
    if (message == WM_SIZE && m_impl->buffer) {
        const LONG width = LOWORD(lparam), height = HIWORD(lparam);
        LONG w = 0, h = 0;
        m_impl->buffer->Width(&w);
        m_impl->buffer->Height(&h);
        // A window that only shrinks keeps the larger buffer.
        if (w < width || h < height)
            m_impl->buffer->CreateSurface32(width, height);
        if (m_impl->sheet)
            m_impl->sheet->set_view(m_impl->view, {0, 0}, 1.0, {0, 0, double(width), double(height)});
    }
    return false;
}

void BASE_host::render(HDC target)
{
    if (!m_impl || !m_impl->open || !m_impl->buffer)
        return;
    ISurface* buffer = m_impl->buffer.get();
    buffer->ClearSurface(0x00FFFFFF);
    HDC dc = nullptr;
    buffer->GetDC(&dc);
    // The layers find the device context under this key, which is valid for the render and draw
    // passes alone; it is removed once the context has been released.
    m_impl->view.container()->put(ctx::keys::device_context, c_variant::make<void*>(static_cast<void*>(dc)));
    if (TPtr<I_render> r = query<I_render>(m_impl->layers))
        r->render(m_impl->view);
    if (TPtr<I_draw> d = query<I_draw>(m_impl->layers))
        d->draw(m_impl->view);
    LONG w = 0, h = 0;
    buffer->Width(&w);
    buffer->Height(&h);
    buffer->ReleaseDC(dc);
    m_impl->view.container()->remove(ctx::keys::device_context);
    buffer->StretchDIBits(target, 0, 0, w, h, 0, 0, w, h);
}

void BASE_host::shutdown()
{
    if (!m_impl || !m_impl->open)
        return;
    // Uninstalling needs the view context, so it comes before the contexts are replaced by local
    // ones. The session ends after that, and clearing open makes a further call return at once.
    // The implementation object itself stays until the destructor.
    if (m_impl->sheet)
        m_impl->sheet->uninstall(m_impl->view);
    m_impl->sheet.reset();
    m_impl->view = ctx::c_ctx::local();
    m_impl->app = ctx::c_ctx::local();
    qvow_shutdown(m_impl->session);
    m_impl->open = false;
}

result32 BASE_host::on_signal(ctx::c_ctx, LONG code, LONG_PTR)
{
    // The window is just marked as out of date; the pixels change when the owner next calls
    // render.
    if (code == signals::code_view_change && m_impl && m_impl->window)
        InvalidateRect(m_impl->window, nullptr, TRUE);
    return ok;
}

SIZE BASE_host::buffer_size_for_testing() const
{
    LONG w = 0, h = 0;
    if (m_impl && m_impl->buffer) {
        m_impl->buffer->Width(&w);
        m_impl->buffer->Height(&h);
    }
    return SIZE{w, h};
}

ctx::c_ctx BASE_host::actx() const
{
    return m_impl ? m_impl->app : ctx::c_ctx::local();
}
// The document context is the application context here: app is rooted at the document level.
ctx::c_ctx BASE_host::dctx() const
{
    return actx();
}
ctx::c_ctx BASE_host::vctx() const
{
    return m_impl ? m_impl->view : ctx::c_ctx::local();
}
TPtr<I_root_group> BASE_host::root() const
{
    return m_impl ? m_impl->root : TPtr<I_root_group>();
}
TPtr<I_layout_area_site> BASE_host::area() const
{
    return m_impl ? m_impl->area : TPtr<I_layout_area_site>();
}
TPtr<I_layout_site> BASE_host::layout() const
{
    return m_impl ? query<I_layout_site>(m_impl->sheet) : TPtr<I_layout_site>();
}
TPtr<input::I_win_driver> BASE_host::driver() const
{
    return m_impl ? m_impl->driver : TPtr<input::I_win_driver>();
}

} // namespace qvo::host
