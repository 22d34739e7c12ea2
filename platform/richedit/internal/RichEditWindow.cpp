// The "RichEdit20W" window class: a window that hosts text services, registered when the
// library is loaded. It tells its parent of changes with WM_COMMAND (EN_CHANGE and the other
// edit control codes) and WM_NOTIFY (the rich edit codes), as the event mask lets them through.
#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/TextServ.h"
#include "platform/user/Imm.h"
#include "platform/user/ScrollBar.h"
#include "platform/user/WinUser.h"

#include <cstring>

namespace {

constexpr LRESULT kHitClient = 1;      // HTCLIENT
constexpr LRESULT kWantArrows = 0x01;  // DLGC_WANTARROWS
constexpr LRESULT kWantAllKeys = 0x04; // DLGC_WANTALLKEYS
constexpr LRESULT kHasSetSel = 0x08;   // DLGC_HASSETSEL
constexpr LRESULT kWantChars = 0x80;   // DLGC_WANTCHARS
// Before EM_EXLIMITTEXT a control takes this many characters from its user.
constexpr DWORD kDefaultLimit = 32767;
// The property bits a window's style decides (not the bits that announce other changes).
constexpr DWORD kStyleBits = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_READONLY | TXTBIT_USEPASSWORD |
                             TXTBIT_HIDESELECTION | TXTBIT_SAVESELECTION | TXTBIT_AUTOWORDSEL | TXTBIT_WORDWRAP |
                             TXTBIT_ALLOWBEEP;

// The styles remembered for the scroll bars: the first two say which bars there are, the others
// how they behave.
constexpr DWORD kScrollBits = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;

// The services' view of one window: most calls are passed to the window functions for hwnd_, the
// rest answer from the style or the stored formats. The window procedure creates it in
// WM_NCCREATE, keeps its pointer in the window's extra bytes and deletes it in WM_NCDESTROY. It
// holds one reference to the services.
class WindowHost final : public ITextHost {
public:
    explicit WindowHost(HWND hwnd) : hwnd_(hwnd)
    {
        // Showing or hiding a bar sets or clears its style bit: the bars asked for at creation
        // are kept apart, or a bar once hidden would never come back.
        scrollBars_ = DWORD(GetWindowLongW(hwnd_, GWL_STYLE)) & kScrollBits;
        // The size marks this as the longer record; it has to be right before the services ask for
        // the format.
        charFormat_.cbSize = sizeof charFormat_;
        charFormat_.dwMask = CFM_SIZE | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC;
        charFormat_.dwEffects = CFE_AUTOCOLOR;
        LOGFONTW lf{};
        if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf))
            SetFont(lf);
        else {
            charFormat_.yHeight = 200;
            // Twelve bytes are the five letters and the terminating zero, two bytes each.
            std::memcpy(charFormat_.szFaceName, u"Arial", 12);
        }
        // The mask stays zero, so the record names no paragraph attribute.
        paraFormat_.cbSize = sizeof paraFormat_;
    }
    // Gives up the reference taken in WM_NCCREATE; services is null when creation failed before
    // that.
    ~WindowHost()
    {
        if (services)
            services->Release();
    }
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    void SetFont(const LOGFONTW& lf)
    {
        // A negative height is the character height itself; a positive one is the cell height, of
        // which four fifths are taken as an estimate; zero means 13 pixels. So -11 gives 11 and 16
        // gives 12.
        LONG px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight > 0 ? lf.lfHeight * 4 / 5 : 13;
        // At a fixed 96 pixels per inch a pixel is 15 twips, so 12 pixels become 180.
        charFormat_.yHeight = px * 1440 / 96;
        // The effects are replaced as a whole, so bold or italic from an earlier font does not
        // linger.
        charFormat_.dwEffects = CFE_AUTOCOLOR | (lf.lfWeight >= FW_SEMIBOLD ? CFE_BOLD : 0) |
                                (lf.lfItalic ? CFE_ITALIC : 0);
        charFormat_.bCharSet = lf.lfCharSet;
        charFormat_.bPitchAndFamily = lf.lfPitchAndFamily;
        std::memcpy(charFormat_.szFaceName, lf.lfFaceName, sizeof charFormat_.szFaceName);
        charFormat_.szFaceName[LF_FACESIZE - 1] = 0;
    }

    // A style set later changes how the bars behave, not which bars the control has.
    void StyleChanged()
    {
        constexpr DWORD behaviour = ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;
        // The two bar styles keep their creation values, since in the live style they follow
        // whether a bar is shown at the moment.
        scrollBars_ = (scrollBars_ & ~behaviour) | (DWORD(GetWindowLongW(hwnd_, GWL_STYLE)) & behaviour);
    }

    // Worked out anew from the live style on each call, so a changed style needs no copy updated
    // here, just word to the services.
    DWORD Bits() const
    {
        LONG style = GetWindowLongW(hwnd_, GWL_STYLE);
        DWORD bits = TXTBIT_RICHTEXT | TXTBIT_AUTOWORDSEL | TXTBIT_ALLOWBEEP;
        if (style & ES_MULTILINE) {
            bits |= TXTBIT_MULTILINE;
            // Lines wrap only in a multi-line control without horizontal scrolling: ES_MULTILINE
            // with WS_VSCROLL wraps, adding ES_AUTOHSCROLL stops it.
            if (!(style & (WS_HSCROLL | ES_AUTOHSCROLL)))
                bits |= TXTBIT_WORDWRAP;
        }
        if (style & ES_READONLY)
            bits |= TXTBIT_READONLY;
        if (style & ES_PASSWORD)
            bits |= TXTBIT_USEPASSWORD;
        // The sense is reversed: the selection is hidden without focus unless the style asks to
        // keep it.
        if (!(style & ES_NOHIDESEL))
            bits |= TXTBIT_HIDESELECTION;
        if (style & ES_SAVESEL)
            bits |= TXTBIT_SAVESELECTION;
        return bits;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITextHost) {
            *ppv = static_cast<ITextHost*>(this);
            // No AddRef goes with the pointer because the count is fixed; it is good for as long
            // as the host exists.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The window owns the host.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    // The counts are constants, so releasing never deletes the host; that is left to the window
    // procedure.
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP_(HDC) TxGetDC() override { return GetDC(hwnd_); }
    STDMETHODIMP_(INT) TxReleaseDC(HDC hdc) override { return ReleaseDC(hwnd_, hdc); }
    STDMETHODIMP_(BOOL) TxShowScrollBar(INT fnBar, BOOL fShow) override { return ShowScrollBar(hwnd_, fnBar, fShow); }
    STDMETHODIMP_(BOOL) TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) override
    {
        return EnableScrollBar(hwnd_, UINT(fuSBFlags), UINT(fuArrowflags));
    }
    STDMETHODIMP_(BOOL) TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, BOOL fRedraw) override
    {
        return SetScrollRange(hwnd_, fnBar, nMinPos, nMaxPos, fRedraw);
    }
    STDMETHODIMP_(BOOL) TxSetScrollPos(INT fnBar, INT nPos, BOOL fRedraw) override
    {
        SetScrollPos(hwnd_, fnBar, nPos, fRedraw);
        // SetScrollPos returns the previous position, which may well be 0, so its result cannot
        // serve as success.
        return TRUE;
    }
    STDMETHODIMP_(void) TxInvalidateRect(LPCRECT prc, BOOL fMode) override { InvalidateRect(hwnd_, prc, fMode); }
    STDMETHODIMP_(void) TxViewChange(BOOL fUpdate) override
    {
        if (fUpdate)
            UpdateWindow(hwnd_);
    }
    STDMETHODIMP_(BOOL) TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override
    {
        return CreateCaret(hwnd_, hbmp, xWidth, yHeight);
    }
    STDMETHODIMP_(BOOL) TxShowCaret(BOOL fShow) override { return fShow ? ShowCaret(hwnd_) : HideCaret(hwnd_); }
    STDMETHODIMP_(BOOL) TxSetCaretPos(INT x, INT y) override { return SetCaretPos(x, y); }
    STDMETHODIMP_(BOOL) TxSetTimer(UINT idTimer, UINT uTimeout) override
    {
        // Without a callback the ticks arrive as WM_TIMER, which the window procedure hands on to
        // the services.
        return SetTimer(hwnd_, idTimer, uTimeout, nullptr) != 0;
    }
    STDMETHODIMP_(void) TxKillTimer(UINT idTimer) override { KillTimer(hwnd_, idTimer); }
    STDMETHODIMP_(void) TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate,
                                         LPRECT lprcUpdate, UINT fuScroll) override
    {
        ScrollWindowEx(hwnd_, dx, dy, lprcScroll, lprcClip, hrgnUpdate, lprcUpdate, fuScroll);
    }
    STDMETHODIMP_(void) TxSetCapture(BOOL fCapture) override
    {
        // Capture is released only if this window holds it, or another window's capture would be
        // lost.
        if (fCapture)
            SetCapture(hwnd_);
        else if (GetCapture() == hwnd_)
            ReleaseCapture();
    }
    STDMETHODIMP_(void) TxSetFocus() override { SetFocus(hwnd_); }
    STDMETHODIMP_(void) TxSetCursor(HCURSOR hcur, BOOL) override { SetCursor(hcur); }
    STDMETHODIMP_(BOOL) TxScreenToClient(LPPOINT lppt) override { return ScreenToClient(hwnd_, lppt); }
    STDMETHODIMP_(BOOL) TxClientToScreen(LPPOINT lppt) override { return ClientToScreen(hwnd_, lppt); }
    STDMETHODIMP TxActivate(LONG* plOldState) override
    {
        if (plOldState)
            *plOldState = 0;
        return S_OK;
    }
    STDMETHODIMP TxDeactivate(LONG) override { return S_OK; }
    STDMETHODIMP TxGetClientRect(LPRECT prc) override { return GetClientRect(hwnd_, prc) ? S_OK : E_FAIL; }
    STDMETHODIMP TxGetViewInset(LPRECT prc) override
    {
        *prc = RECT{0, 0, 0, 0};
        return S_OK;
    }
    // Hands out the address of the member, not a copy. SetFont changes it in place, and WM_SETFONT
    // tells the services afterwards.
    STDMETHODIMP TxGetCharFormat(const CHARFORMATW** ppCF) override
    {
        *ppCF = &charFormat_;
        return S_OK;
    }
    STDMETHODIMP TxGetParaFormat(const PARAFORMAT** ppPF) override
    {
        *ppPF = &paraFormat_;
        return S_OK;
    }
    STDMETHODIMP_(COLORREF) TxGetSysColor(int nIndex) override
    {
        // A disabled control takes the dialog face colour as its background, which is why
        // WM_ENABLE redraws the window.
        if (nIndex == COLOR_WINDOW && !IsWindowEnabled(hwnd_))
            return GetSysColor(COLOR_3DFACE);
        return GetSysColor(nIndex);
    }
    STDMETHODIMP TxGetBackStyle(TXTBACKSTYLE* pstyle) override
    {
        *pstyle = TXTBACK_OPAQUE;
        return S_OK;
    }
    STDMETHODIMP TxGetMaxLength(DWORD* plength) override
    {
        *plength = kDefaultLimit;
        return S_OK;
    }
    // Gives the remembered styles instead of the live ones, so a bar hidden for now still counts
    // as wanted.
    STDMETHODIMP TxGetScrollBars(DWORD* pdwScrollBar) override
    {
        *pdwScrollBar = scrollBars_;
        return S_OK;
    }
    STDMETHODIMP TxGetPasswordChar(TCHAR* pch) override
    {
        *pch = u'*';
        return S_OK;
    }
    STDMETHODIMP TxGetAcceleratorPos(LONG* pcp) override
    {
        *pcp = -1;
        return S_OK;
    }
    STDMETHODIMP TxGetExtent(SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    STDMETHODIMP OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    STDMETHODIMP TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override
    {
        *pdwBits = Bits() & dwMask;
        return S_OK;
    }
    // Codes below EN_MSGFILTER go to the parent as WM_COMMAND, with the code in the high word
    // beside the control's id. The others go as WM_NOTIFY, and without a structure they are
    // dropped. With no parent the answer is S_OK, as if nobody objected.
    STDMETHODIMP TxNotify(DWORD iNotify, void* pv) override
    {
        HWND parent = GetParent(hwnd_);
        if (!parent)
            return S_OK;
        int id = GetDlgCtrlID(hwnd_);
        if (iNotify < EN_MSGFILTER) {
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, iNotify), LPARAM(hwnd_));
            return S_OK;
        }
        if (!pv)
            return S_OK;
        // Relies on the structure starting with an NMHDR, whose three fields are filled in here
        // for the parent.
        NMHDR* h = static_cast<NMHDR*>(pv);
        h->hwndFrom = hwnd_;
        h->idFrom = UINT_PTR(id);
        h->code = iNotify;
        // A non-zero answer from the parent becomes S_FALSE, zero becomes S_OK.
        return SendMessageW(parent, WM_NOTIFY, WPARAM(id), LPARAM(pv)) ? S_FALSE : S_OK;
    }
    STDMETHODIMP_(HIMC) TxImmGetContext() override { return ImmGetContext(hwnd_); }
    STDMETHODIMP_(void) TxImmReleaseContext(HIMC himc) override { ImmReleaseContext(hwnd_, himc); }
    STDMETHODIMP TxGetSelectionBarWidth(LONG* lSelBarWidth) override
    {
        *lSelBarWidth = (GetWindowLongW(hwnd_, GWL_STYLE) & ES_SELECTIONBAR) ? 8 * 2540 / 96 : 0;
        return S_OK;
    }

    ITextServices* services = nullptr;
    // The handle from the last WM_SETFONT, kept to answer WM_GETFONT and not deleted here; null
    // until a font is set.
    HFONT font = nullptr;

private:
    HWND hwnd_;
    CHARFORMAT2W charFormat_{};
    PARAFORMAT2 paraFormat_{};
    DWORD scrollBars_ = 0; // the scroll bar styles of the control
};

// Null before WM_NCCREATE has stored the host and again once WM_NCDESTROY has cleared the slot.
WindowHost* HostOf(HWND h) { return reinterpret_cast<WindowHost*>(GetWindowLongPtrW(h, 0)); }

// S_FALSE means the services did not handle the message, so the default procedure gets it. Needs a
// host with services, which RichEditProc checks first.
LRESULT Send(WindowHost* host, HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    LRESULT r = 0;
    if (host->services->TxSendMessage(msg, wp, lp, &r) == S_FALSE)
        return DefWindowProcW(h, msg, wp, lp);
    return r;
}

// Handles what belongs to the window itself, such as its life, painting, font and style, and
// leaves the remaining messages to the services through Send.
LRESULT CALLBACK RichEditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    WindowHost* host = HostOf(h);
    if (msg == WM_NCCREATE) {
        auto* created = new WindowHost(h);
        IUnknown* unk = nullptr;
        // The interface is asked for only if creation succeeded. On failure unk may still hold a
        // reference, and the host's destructor releases services if it was set.
        if (FAILED(CreateTextServices(nullptr, created, &unk)) ||
            FAILED(unk->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&created->services)))) {
            if (unk)
                unk->Release();
            delete created;
            // FALSE here makes the creation of the window fail.
            return FALSE;
        }
        // The queried interface has its own reference, so the first one can go.
        unk->Release();
        // Stored only when complete: messages arriving during the set-up above find no host and
        // get default handling.
        SetWindowLongPtrW(h, 0, LONG_PTR(created));
        // The full mask makes the services take all the starting bits, not just changed ones.
        created->services->OnTxPropertyBitsChange(0xFFFFFFFF, created->Bits());
        return DefWindowProcW(h, msg, wp, lp);
    }
    // Some messages come before WM_NCCREATE or after WM_NCDESTROY, when there is no host.
    if (!host || !host->services)
        return DefWindowProcW(h, msg, wp, lp);
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        RECT client{};
        GetClientRect(h, &client);
        // The services are activated with the client area first; then the window's name, if any,
        // becomes the initial text.
        host->services->OnTxInPlaceActivate(&client);
        if (cs && cs->lpszName && *cs->lpszName)
            host->services->TxSetText(cs->lpszName);
        return 0;
    }
    case WM_NCDESTROY:
        // The order matters: the services are deactivated while the host still lives, the slot is
        // cleared so that later messages do not reach a deleted object, then the host goes and
        // releases the services.
        host->services->OnTxInPlaceDeactivate();
        SetWindowLongPtrW(h, 0, 0);
        delete host;
        return DefWindowProcW(h, msg, wp, lp);
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(h, &ps);
        RECT client{};
        GetClientRect(h, &client);
        RECTL bounds{client.left, client.top, client.right, client.bottom};
        // The bounds are the whole client area, whatever part needs painting; rcPaint tells the
        // services which part that is.
        host->services->TxDraw(1, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, &ps.rcPaint, nullptr, 0,
                               TXTVIEW_ACTIVE);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, since the services draw it themselves for an opaque
        // back style; erasing first would flicker.
        return 1;
    case WM_SETCURSOR:
        // Over the borders and scroll bars the default cursors apply.
        if (LOWORD(lp) == kHitClient) {
            POINT pt{};
            // The message carries no position, so the pointer is asked for and converted to client
            // coordinates.
            GetCursorPos(&pt);
            ScreenToClient(h, &pt);
            RECT client{};
            GetClientRect(h, &client);
            HDC dc = GetDC(h);
            HRESULT hr = host->services->OnTxSetCursor(1, -1, nullptr, nullptr, dc, nullptr, &client, pt.x, pt.y);
            ReleaseDC(h, dc);
            if (hr == S_OK)
                return TRUE;
        }
        return DefWindowProcW(h, msg, wp, lp);
    case WM_SIZE:
        // This bit announces a change, so it stands in both the mask and the value.
        host->services->OnTxPropertyBitsChange(TXTBIT_CLIENTRECTCHANGE, TXTBIT_CLIENTRECTCHANGE);
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE: {
        // A multi-line control keeps every key but Escape, which stays the dialog's Cancel.
        const MSG* m = reinterpret_cast<const MSG*>(lp);
        // lp is null when the question is not about a particular key; the control then claims all
        // keys if it is multi-line.
        const bool escape = m != nullptr && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE;
        return kWantChars | kWantArrows | kHasSetSel |
               ((GetWindowLongW(h, GWL_STYLE) & ES_MULTILINE) && !escape ? kWantAllKeys : 0);
    }
    case WM_SETFONT: {
        LOGFONTW lf{};
        // A null or unreadable font leaves the previous font and format in place.
        if (wp && GetObjectW(HGDIOBJ(wp), sizeof lf, &lf)) {
            host->font = HFONT(wp);
            host->SetFont(lf);
            // Must follow SetFont, so that the services find the new format when they ask for it.
            host->services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
        }
        if (LOWORD(lp))
            InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case WM_GETFONT:
        return LRESULT(host->font);
    case WM_STYLECHANGED:
        if (wp == WPARAM(GWL_STYLE))
            host->StyleChanged();
        // The mask limits this to bits a style decides, so none of the change announcements is
        // sent by accident.
        host->services->OnTxPropertyBitsChange(kStyleBits, host->Bits());
        return 0;
    case EM_SETREADONLY: {
        LONG style = GetWindowLongW(h, GWL_STYLE);
        // Keeps the style in step with the services, or the next Bits() would bring the old state
        // back. Setting it also sends WM_STYLECHANGED, handled above before this call returns.
        SetWindowLongW(h, GWL_STYLE, wp ? (style | ES_READONLY) : (style & ~LONG(ES_READONLY)));
        return Send(host, h, msg, wp, lp);
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The focus is taken before the click is passed on, so the services handle it as the
        // focused control.
        if (GetFocus() != h)
            SetFocus(h);
        return Send(host, h, msg, wp, lp);
    default:
        return Send(host, h, msg, wp, lp);
    }
}

// Loading the library registers the class, as loading riched20 does on Windows.
[[maybe_unused]] const ATOM kRichEditClass = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // A global class can be used by other modules of the process, and without CS_DBLCLKS no
    // WM_LBUTTONDBLCLK would arrive.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = RichEditProc;
    // Room for the host pointer; the extra bytes start as zero, which HostOf reads as no host.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
    wc.lpszClassName = RICHEDIT_CLASSW;
    return RegisterClassExW(&wc);
}();

} // namespace
