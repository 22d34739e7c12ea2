// The in-place rich-text editor: a borderless child window of the canvas over the object,
// hosting windowless text services that do the typing, selection, caret and IME work.
#include "libs/qvow/text/TextFactories.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvow/text/WindowlessHost.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/Tom.h"
#include "platform/user/Imm.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace qvo::text {

I_editor_x::~I_editor_x() = default;

namespace {

constexpr LONG key_canvas_window = 0x8051;
constexpr LONG key_module = 0x8052;
constexpr DWORD editor_mask = 0x44E3;
// Rich text, multi-line, save selection, word wrap, back-style change.
constexpr DWORD editor_bits = 0x4443;
constexpr double himetric_per_point = 2540.0 / 72.0;
constexpr const WCHAR* class_name = u"QvowRichTextEditor";

DWORD CALLBACK write_stream_chunk(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* stream = reinterpret_cast<IStream*>(cookie);
    ULONG written = 0;
    const HRESULT hr = stream->Write(buffer, static_cast<ULONG>(cb), &written);
    if (pcb)
        *pcb = static_cast<LONG>(written);
    return SUCCEEDED(hr) ? 0 : static_cast<DWORD>(-1);
}

template <class T>
T handle_of(const ctx::c_ctx& c, LONG key)
{
    return static_cast<T>(c.get<void*>(key, nullptr));
}

class IMP_editor : public O_entity_root, public I_editor_x, public windowless_host {
public:
    IMP_editor() : windowless_host(editor_bits) { m_announced_mask = editor_mask; }
    ~IMP_editor() override
    {
        if (m_window)
            DestroyWindow(m_window);
        UnregisterClassW(class_name, m_instance);
    }

    result32 final_construct(ctx::c_ctx c)
    {
        m_parent = handle_of<HWND>(c, key_canvas_window);
        m_instance = handle_of<HINSTANCE>(c, key_module);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = &IMP_editor::window_proc;
        wc.hInstance = m_instance;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(LONG_PTR{5});
        wc.lpszClassName = class_name;
        RegisterClassExW(&wc); // already registered by another editor: fine
        m_extent = SIZEL{0, 0};
        if (!create_services())
            return failed;
        m_handler = create_edit_handler(c, this);
        return ok;
    }

    // ---- I_editor_x ----
    // Only the call that closes the window answers its capture.
    smart_pointer<arg::I_buff> end_text(ctx::c_ctx c) override
    {
        return close(c) ? m_text_at_close : smart_pointer<arg::I_buff>();
    }
    smart_pointer<arg::I_buff> end_rtf(ctx::c_ctx c) override
    {
        return close(c) ? m_rtf_at_close : smart_pointer<arg::I_buff>();
    }
    bool begin_text(ctx::c_ctx c, const DRect& rect, double scale, const arg::I_buff* text) override
    {
        if (text)
            m_services->TxSetText(static_cast<const WCHAR*>(text->data()));
        return open(c, rect, scale);
    }
    bool begin_rtf(ctx::c_ctx c, const DRect& rect, double scale, const arg::I_buff* rtf) override
    {
        if (rtf)
            stream_in_rtf(rtf->data(), static_cast<LONG>(rtf->size()));
        return open(c, rect, scale);
    }
    bool is_modified(ctx::c_ctx) override
    {
        LONG saved = tomTrue;
        if (m_document)
            m_document->GetSaved(&saved);
        return saved == tomFalse;
    }
    void set_valign(ctx::c_ctx, LONG code) override
    {
        m_valign = code;
        if (m_window)
            place_window();
    }
    LONG get_valign(ctx::c_ctx) override { return m_valign; }
    smart_pointer<arg::I_buff> get_rtf(ctx::c_ctx) override { return read_rtf(); }
    smart_pointer<arg::I_buff> get_text(ctx::c_ctx) override { return read_text(); }
    void get_para_format(ctx::c_ctx, PARAFORMAT2* pf) override
    {
        if (!pf)
            return;
        std::memset(pf, 0, sizeof *pf);
        pf->cbSize = sizeof *pf;
        send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf));
    }
    void set_para_format(ctx::c_ctx, const PARAFORMAT2* pf) override
    {
        send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf));
    }
    void get_char_format(ctx::c_ctx, CHARFORMAT2W* cf) override
    {
        if (!cf)
            return;
        std::memset(cf, 0, sizeof *cf);
        cf->cbSize = sizeof *cf;
        send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(cf));
    }
    void set_char_format(ctx::c_ctx, const CHARFORMAT2W* cf) override
    {
        send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(cf));
    }
    bool can_undo(ctx::c_ctx) override { return true; }
    result32 undo(ctx::c_ctx) override
    {
        m_last = m_document ? m_document->Undo(1, nullptr) : E_FAIL;
        return FAILED(m_last) ? failed : ok;
    }
    result32 redo(ctx::c_ctx) override
    {
        m_last = m_document ? m_document->Redo(1, nullptr) : E_FAIL;
        return FAILED(m_last) ? failed : ok;
    }
    void change_case(ctx::c_ctx, LONG type) override
    {
        ITextSelection* selection = nullptr;
        if (m_document && SUCCEEDED(m_document->GetSelection(&selection)) && selection) {
            m_last = selection->ChangeCase(type);
            selection->Release();
        }
    }
    HWND window() override { return m_window; }

    bool can_paste(ctx::c_ctx, IDataObject* data, WORD format) override
    {
        ITextSelection* selection = selection_of();
        if (!selection)
            return false;
        VARIANT v = data_variant(data);
        LONG answer = tomFalse;
        m_last = selection->CanPaste(data ? &v : nullptr, format, &answer);
        selection->Release();
        return answer == tomTrue;
    }
    bool has_selection(ctx::c_ctx) override
    {
        ITextSelection* selection = selection_of();
        if (selection)
            selection->Release();
        return selection != nullptr;
    }
    result32 paste(ctx::c_ctx, IDataObject* data, WORD format) override
    {
        ITextSelection* selection = selection_of();
        if (!selection)
            return failed;
        VARIANT v = data_variant(data);
        m_last = selection->Paste(data ? &v : nullptr, format);
        selection->Release();
        return FAILED(m_last) ? failed : ok;
    }
    result32 copy(ctx::c_ctx) override { return clipboard(false); }
    result32 cut(ctx::c_ctx) override { return clipboard(true); }

    // ---- ITextHost: bound to the editing window ----
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ITextHost) {
            *pp = static_cast<ITextHost*>(this);
            AddRef();
            return S_OK;
        }
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(add_ref()); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(release()); }
    STDMETHODIMP_(HDC) TxGetDC() override { return m_window ? GetDC(m_window) : nullptr; }
    STDMETHODIMP_(INT) TxReleaseDC(HDC dc) override { return m_window ? ReleaseDC(m_window, dc) : 0; }
    STDMETHODIMP_(BOOL) TxShowScrollBar(INT bar, BOOL show) override
    {
        if (m_window)
            ShowScrollBar(m_window, bar, show);
        return TRUE;
    }
    STDMETHODIMP_(BOOL) TxEnableScrollBar(INT bar, INT arrows) override
    {
        if (m_window)
            EnableScrollBar(m_window, static_cast<UINT>(bar), static_cast<UINT>(arrows));
        return TRUE;
    }
    STDMETHODIMP_(BOOL) TxSetScrollRange(INT bar, LONG low, INT high, BOOL redraw) override
    {
        if (m_window)
            SetScrollRange(m_window, bar, static_cast<int>(low), high, redraw);
        return TRUE;
    }
    STDMETHODIMP_(BOOL) TxSetScrollPos(INT bar, INT pos, BOOL redraw) override
    {
        if (m_window)
            SetScrollPos(m_window, bar, pos, redraw);
        return TRUE;
    }
    STDMETHODIMP_(void) TxInvalidateRect(LPCRECT rect, BOOL erase) override
    {
        if (m_window)
            InvalidateRect(m_window, rect, erase);
    }
    STDMETHODIMP_(void) TxViewChange(BOOL) override
    {
        if (m_window)
            UpdateWindow(m_window);
    }
    STDMETHODIMP_(BOOL) TxCreateCaret(HBITMAP bitmap, INT w, INT h) override
    {
        return m_window ? CreateCaret(m_window, bitmap, w, h) : FALSE;
    }
    STDMETHODIMP_(BOOL) TxShowCaret(BOOL show) override
    {
        if (!m_window)
            return FALSE;
        return show ? ShowCaret(m_window) : HideCaret(m_window);
    }
    STDMETHODIMP_(BOOL) TxSetCaretPos(INT x, INT y) override { return m_window ? SetCaretPos(x, y) : FALSE; }
    STDMETHODIMP_(BOOL) TxSetTimer(UINT id, UINT timeout) override
    {
        return m_window ? SetTimer(m_window, id, timeout, nullptr) != 0 : FALSE;
    }
    STDMETHODIMP_(void) TxKillTimer(UINT id) override
    {
        if (m_window)
            KillTimer(m_window, id);
    }
    STDMETHODIMP_(void) TxScrollWindowEx(INT dx, INT dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT out,
                                         UINT flags) override
    {
        if (m_window)
            ScrollWindowEx(m_window, dx, dy, scroll, clip, update, out, flags);
    }
    STDMETHODIMP_(void) TxSetCapture(BOOL capture) override
    {
        if (!m_window)
            return;
        if (capture)
            SetCapture(m_window);
        else
            ReleaseCapture();
    }
    STDMETHODIMP_(void) TxSetFocus() override
    {
        if (m_window)
            SetFocus(m_window);
    }
    STDMETHODIMP_(void) TxSetCursor(HCURSOR cursor, BOOL) override { SetCursor(cursor); }
    STDMETHODIMP_(BOOL) TxScreenToClient(LPPOINT p) override
    {
        if (m_window)
            ScreenToClient(m_window, p);
        return TRUE;
    }
    STDMETHODIMP_(BOOL) TxClientToScreen(LPPOINT p) override
    {
        if (m_window)
            ClientToScreen(m_window, p);
        return TRUE;
    }
    STDMETHODIMP TxGetClientRect(LPRECT rect) override
    {
        if (!rect)
            return E_POINTER;
        *rect = RECT{};
        if (m_window)
            GetClientRect(m_window, rect);
        return S_OK;
    }
    STDMETHODIMP_(COLORREF) TxGetSysColor(int index) override
    {
        return index == COLOR_WINDOW ? RGB(255, 255, 255) : GetSysColor(index);
    }
    STDMETHODIMP TxGetBackStyle(TXTBACKSTYLE* style) override
    {
        *style = TXTBACK_OPAQUE;
        return S_OK;
    }
    STDMETHODIMP TxGetMaxLength(DWORD* length) override
    {
        *length = 1000000;
        return S_OK;
    }
    STDMETHODIMP TxNotify(DWORD code, void* data) override
    {
        if (code == EN_REQUESTRESIZE && data) {
            m_requested = static_cast<REQRESIZE*>(data)->rc;
            if (m_window)
                place_window();
        }
        return S_OK;
    }
    STDMETHODIMP_(HIMC) TxImmGetContext() override { return m_window ? ImmGetContext(m_window) : nullptr; }
    STDMETHODIMP_(void) TxImmReleaseContext(HIMC himc) override
    {
        if (m_window)
            ImmReleaseContext(m_window, himc);
    }

private:
    ITextSelection* selection_of()
    {
        ITextSelection* selection = nullptr;
        if (!m_document || FAILED(m_document->GetSelection(&selection)))
            return nullptr;
        return selection;
    }
    static VARIANT data_variant(IDataObject* data)
    {
        VARIANT v{};
        v.vt = VT_UNKNOWN;
        v.punkVal = reinterpret_cast<IUnknown*>(data);
        return v;
    }
    result32 clipboard(bool cut)
    {
        ITextSelection* selection = selection_of();
        if (!selection)
            return failed;
        m_last = cut ? selection->Cut(nullptr) : selection->Copy(nullptr);
        selection->Release();
        return FAILED(m_last) ? failed : ok;
    }

    LRESULT send(UINT msg, WPARAM w, LPARAM l)
    {
        LRESULT r = 0;
        m_last = m_services->TxSendMessage(msg, w, l, &r);
        return r;
    }

    smart_pointer<arg::I_buff> read_text()
    {
        BSTR s = nullptr;
        if (FAILED(m_services->TxGetText(&s)) || !s)
            return {};
        const UINT len = SysStringLen(s);
        // The closing paragraph mark is not part of the text; a zero ends the buffer.
        const UINT chars = len ? len - 1 : 0;
        smart_pointer<arg::I_buff> b(arg::create_zeroed_buff((chars + 1) * sizeof(WCHAR)));
        std::memcpy(b->data(), s, chars * sizeof(WCHAR));
        SysFreeString(s);
        return b;
    }

    smart_pointer<arg::I_buff> read_rtf()
    {
        IStream* stream = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
            return {};
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(stream), 0, write_stream_chunk};
        send(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es));
        STATSTG st{};
        stream->Stat(&st, STATFLAG_NONAME);
        const UINT32 n = static_cast<UINT32>(st.cbSize.QuadPart);
        smart_pointer<arg::I_buff> b(arg::create_buff(nullptr, n, true));
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        if (n)
            stream->Read(b->data(), n, &read);
        stream->Release();
        return b;
    }

    bool open(const ctx::c_ctx& c, const DRect& rect, double scale)
    {
        if (m_window)
            return false;
        m_rect = {std::min(rect.x0, rect.x1), std::min(rect.y0, rect.y1), std::max(rect.x0, rect.x1),
                  std::max(rect.y0, rect.y1)};
        m_scale = scale > 0 && std::isfinite(scale) ? himetric_per_point / scale : himetric_per_point;
        m_extent = SIZEL{static_cast<LONG>((m_rect.x1 - m_rect.x0) * m_scale),
                         static_cast<LONG>((m_rect.y1 - m_rect.y0) * m_scale)};
        HWND w = CreateWindowExW(0, class_name, u"", WS_CHILD | WS_VISIBLE, static_cast<int>(m_rect.x0),
                                 static_cast<int>(m_rect.y0), static_cast<int>(m_rect.x1 - m_rect.x0),
                                 static_cast<int>(m_rect.y1 - m_rect.y0), m_parent, nullptr, m_instance,
                                 static_cast<IMP_editor*>(this));
        if (!w)
            return false;
        m_window = w;
        if (TPtr<cmd::I_site> site = query<cmd::I_site>(cmd::get_manager(c)))
            if (TPtr<cmd::I_handler> h = m_handler)
                site->register_handler(c, h);
        ShowWindow(m_window, SW_SHOW);
        SetFocus(m_window);
        if (m_document)
            m_document->SetSaved(tomTrue);
        return true;
    }

    // true when a window was open and is closed now.
    bool close(const ctx::c_ctx& c)
    {
        if (TPtr<cmd::I_site> site = query<cmd::I_site>(cmd::get_manager(c)))
            if (m_handler)
                site->unregister_handler(c, m_handler);
        if (!m_window)
            return false;
        DestroyWindow(m_window); // WM_DESTROY captures the texts
        m_window = nullptr;
        return true;
    }

    // The window keeps the object's width and takes the height the text asks for, placed by
    // the vertical alignment.
    void place_window()
    {
        const double h = m_requested.bottom - m_requested.top;
        m_extent.cy = static_cast<LONG>(m_scale * h);
        double y = m_rect.y0 + (m_rect.y1 - m_rect.y0 - h) * 0.5;
        if (m_valign == 0)
            y = m_rect.y0;
        else if (m_valign == 2)
            y = m_rect.y1 - h;
        SetWindowPos(m_window, nullptr, static_cast<int>(m_rect.x0), static_cast<int>(y),
                     static_cast<int>(m_rect.x1 - m_rect.x0), static_cast<int>(h), SWP_NOZORDER);
    }

    void activate()
    {
        if (m_active || !m_window)
            return;
        RECT client{};
        GetClientRect(m_window, &client);
        m_active = m_services->OnTxInPlaceActivate(&client) == S_OK;
    }
    void deactivate()
    {
        if (!m_active)
            return;
        m_services->OnTxInPlaceDeactivate();
        m_active = false;
    }

    LRESULT handle(HWND w, UINT msg, WPARAM wp, LPARAM lp)
    {
        switch (msg) {
        case WM_DESTROY:
            m_text_at_close = read_text();
            m_rtf_at_close = read_rtf();
            deactivate();
            SetWindowLongPtrW(w, GWLP_USERDATA, 0);
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wp) == 0)
                deactivate();
            else
                activate();
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            DefWindowProcW(w, msg, wp, lp);
            LRESULT r = 0;
            m_services->TxSendMessage(msg, msg == WM_SETFOCUS ? 0 : wp, lp, &r);
            return r;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = BeginPaint(w, &ps);
            RECT client{};
            GetClientRect(w, &client);
            const RECTL bounds{client.left, client.top, client.right, client.bottom};
            m_services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, nullptr,
                               nullptr, 0, TXTVIEW_ACTIVE);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_ERASEBKGND: return 1;
        case WM_SHOWWINDOW:
            if (wp)
                activate();
            else
                deactivate();
            return 0;
        case WM_TIMER: return DefWindowProcW(w, msg, wp, 0);
        case WM_IME_CHAR: return 0;
        case WM_LBUTTONDOWN:
            DefWindowProcW(w, msg, wp, lp);
            activate();
            break;
        case WM_RBUTTONDOWN: DefWindowProcW(w, msg, wp, lp); break;
        default: break;
        }
        LRESULT r = 0;
        if (m_services->TxSendMessage(msg, wp, lp, &r) == S_OK)
            return r;
        return DefWindowProcW(w, msg, wp, lp);
    }

    static LRESULT CALLBACK window_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_CREATE) {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
            auto* self = static_cast<IMP_editor*>(cs->lpCreateParams);
            SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->m_window = w;
            const LRESULT mask = self->send(EM_GETEVENTMASK, 0, 0);
            self->send(EM_SETEVENTMASK, 0, mask | ENM_REQUESTRESIZE);
            self->m_services->OnTxPropertyBitsChange(editor_mask, editor_bits);
            LRESULT r = 0;
            self->m_services->TxSendMessage(WM_SETFOCUS, 0, 0, &r);
            return 0;
        }
        auto* self = reinterpret_cast<IMP_editor*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        return self ? self->handle(w, msg, wp, lp) : DefWindowProcW(w, msg, wp, lp);
    }

    HRESULT m_last = S_OK;
    bool m_active = false;
    HWND m_parent = nullptr;
    HWND m_window = nullptr;
    HINSTANCE m_instance = nullptr;
    DRect m_rect{};
    double m_scale = 1.0;
    smart_pointer<arg::I_buff> m_text_at_close;
    smart_pointer<arg::I_buff> m_rtf_at_close;
    TPtr<cmd::I_handler> m_handler;
    LONG m_valign = 1;
    RECT m_requested{};
};

} // namespace

TPtr<I_editor_x> create_editor(ctx::c_ctx ctx)
{
    return create_entity<I_editor_x, IMP_editor>(ctx);
}

} // namespace qvo::text
