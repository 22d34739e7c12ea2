// A windowless Rich Edit host for slide text: rich, multi-line, word-wrapping text in a given
// rectangle, with the default format the text services start from.
#pragma once

#include "platform/richedit/public/TextServ.h"

#include <functional>

struct ITextDocument;

class CPTextHost final : public ITextHost {
public:
    CPTextHost();
    virtual ~CPTextHost();
    CPTextHost(const CPTextHost&) = delete;
    CPTextHost& operator=(const CPTextHost&) = delete;

    // Creates the text services over this host; false when they cannot be made.
    bool Create();
    ITextServices* Services() const { return m_services; }
    ITextDocument* Document() const { return m_document; }
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0);
    // Lines break at the box's width (the default) or only at paragraph and line breaks.
    void SetWordWrap(bool on);
    // The text's own extent (HIMETRIC), against which the services zoom the box; none (0 wide)
    // lays the text out at the DC's resolution.
    void SetExtent(SIZEL extent) { m_extent = extent; }
    SIZEL Extent() const { return m_extent; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    // The host lives with its owner; counting is nominal.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(HDC) TxGetDC() override { return measureDc; }
    STDMETHODIMP_(INT) TxReleaseDC(HDC) override { return 0; }
    STDMETHODIMP_(BOOL) TxShowScrollBar(INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxEnableScrollBar(INT, INT) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(void) TxInvalidateRect(LPCRECT, BOOL) override {}
    STDMETHODIMP_(void) TxViewChange(BOOL) override {}
    // An editor's caret is the system caret of its window; a renderer has none.
    STDMETHODIMP_(BOOL) TxCreateCaret(HBITMAP bitmap, INT cx, INT cy) override;
    STDMETHODIMP_(BOOL) TxShowCaret(BOOL show) override;
    STDMETHODIMP_(BOOL) TxSetCaretPos(INT x, INT y) override;
    STDMETHODIMP_(BOOL) TxSetTimer(UINT, UINT) override { return FALSE; }
    STDMETHODIMP_(void) TxKillTimer(UINT) override {}
    STDMETHODIMP_(void) TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override {}
    STDMETHODIMP_(void) TxSetCapture(BOOL) override {}
    STDMETHODIMP_(void) TxSetFocus() override {}
    STDMETHODIMP_(void) TxSetCursor(HCURSOR, BOOL) override {}
    STDMETHODIMP_(BOOL) TxScreenToClient(LPPOINT) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxClientToScreen(LPPOINT) override { return TRUE; }
    STDMETHODIMP TxActivate(LONG*) override { return S_OK; }
    STDMETHODIMP TxDeactivate(LONG) override { return S_OK; }
    STDMETHODIMP TxGetClientRect(LPRECT prc) override;
    STDMETHODIMP TxGetViewInset(LPRECT prc) override;
    STDMETHODIMP TxGetCharFormat(const CHARFORMATW** ppCF) override;
    STDMETHODIMP TxGetParaFormat(const PARAFORMAT** ppPF) override;
    STDMETHODIMP_(COLORREF) TxGetSysColor(int nIndex) override;
    STDMETHODIMP TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
    STDMETHODIMP TxGetMaxLength(DWORD* plength) override;
    STDMETHODIMP TxGetScrollBars(DWORD* pdwScrollBar) override;
    STDMETHODIMP TxGetPasswordChar(TCHAR* pch) override;
    STDMETHODIMP TxGetAcceleratorPos(LONG* pcp) override;
    STDMETHODIMP TxGetExtent(SIZEL* lpExtent) override;
    STDMETHODIMP OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    STDMETHODIMP OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    STDMETHODIMP TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
    STDMETHODIMP TxNotify(DWORD code, void* data) override { return notify ? notify(code, data) : S_OK; }
    // The input method's context of the editing window; none without one.
    STDMETHODIMP_(HIMC) TxImmGetContext() override;
    STDMETHODIMP_(void) TxImmReleaseContext(HIMC himc) override;
    STDMETHODIMP TxGetSelectionBarWidth(LONG* l) override;

    RECT client{0, 0, 0, 0};
    // The DC the services measure on for their positions and lines; none: the screen's.
    HDC measureDc = nullptr;
    // An editor's host: an opaque background in `sysColor`'s COLOR_WINDOW, the input context
    // of `window`. A renderer's host is transparent, with the system's colours and no window.
    bool opaque = false;
    std::function<COLORREF(int)> sysColor;
    HWND window = nullptr;
    // The services' notifications (EN_CHANGE, EN_REQUESTRESIZE...); none by default.
    std::function<HRESULT(DWORD, void*)> notify;

private:
    CHARFORMAT2W m_charFormat{};
    PARAFORMAT2 m_paraFormat{};
    ITextServices* m_services = nullptr;
    ITextDocument* m_document = nullptr;
    bool m_wordWrap = true;
    SIZEL m_extent{0, 0};
};
