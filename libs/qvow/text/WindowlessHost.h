// The answers of a text host without a window, shared by the rich-text helper and the text
// renderer: Arial 10 pt, black, centred paragraphs, no limit, no caret, no scroll bars.
#pragma once

#include "platform/richedit/public/TextServ.h"

struct ITextDocument;

namespace qvo::text {

class windowless_host : public ITextHost {
public:
    STDMETHODIMP_(HDC) TxGetDC() override;
    STDMETHODIMP_(INT) TxReleaseDC(HDC) override;
    STDMETHODIMP_(BOOL) TxShowScrollBar(INT, BOOL) override;
    STDMETHODIMP_(BOOL) TxEnableScrollBar(INT, INT) override;
    STDMETHODIMP_(BOOL) TxSetScrollRange(INT, LONG, INT, BOOL) override;
    STDMETHODIMP_(BOOL) TxSetScrollPos(INT, INT, BOOL) override;
    STDMETHODIMP_(void) TxInvalidateRect(LPCRECT, BOOL) override;
    STDMETHODIMP_(void) TxViewChange(BOOL) override;
    STDMETHODIMP_(BOOL) TxCreateCaret(HBITMAP, INT, INT) override;
    STDMETHODIMP_(BOOL) TxShowCaret(BOOL) override;
    STDMETHODIMP_(BOOL) TxSetCaretPos(INT, INT) override;
    STDMETHODIMP_(BOOL) TxSetTimer(UINT, UINT) override;
    STDMETHODIMP_(void) TxKillTimer(UINT) override;
    STDMETHODIMP_(void) TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) override;
    STDMETHODIMP_(void) TxSetCapture(BOOL) override;
    STDMETHODIMP_(void) TxSetFocus() override;
    STDMETHODIMP_(void) TxSetCursor(HCURSOR, BOOL) override;
    STDMETHODIMP_(BOOL) TxScreenToClient(LPPOINT) override;
    STDMETHODIMP_(BOOL) TxClientToScreen(LPPOINT) override;
    STDMETHODIMP TxActivate(LONG*) override;
    STDMETHODIMP TxDeactivate(LONG) override;
    STDMETHODIMP TxGetClientRect(LPRECT prc) override;
    STDMETHODIMP TxGetViewInset(LPRECT prc) override;
    STDMETHODIMP TxGetCharFormat(const CHARFORMATW** ppCF) override;
    STDMETHODIMP TxGetParaFormat(const PARAFORMAT** ppPF) override;
    STDMETHODIMP_(COLORREF) TxGetSysColor(int index) override;
    STDMETHODIMP TxGetBackStyle(TXTBACKSTYLE* style) override;
    STDMETHODIMP TxGetMaxLength(DWORD* length) override;
    STDMETHODIMP TxGetScrollBars(DWORD* bars) override;
    STDMETHODIMP TxGetPasswordChar(TCHAR* ch) override;
    STDMETHODIMP TxGetAcceleratorPos(LONG* cp) override;
    STDMETHODIMP TxGetExtent(SIZEL* extent) override;
    STDMETHODIMP OnTxCharFormatChange(const CHARFORMATW*) override;
    STDMETHODIMP OnTxParaFormatChange(const PARAFORMAT*) override;
    STDMETHODIMP TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    STDMETHODIMP TxNotify(DWORD, void*) override;
    STDMETHODIMP_(HIMC) TxImmGetContext() override;
    STDMETHODIMP_(void) TxImmReleaseContext(HIMC) override;
    STDMETHODIMP TxGetSelectionBarWidth(LONG* width) override;

protected:
    explicit windowless_host(DWORD property_bits);
    virtual ~windowless_host();

    // Creates the services over this host and announces the property bits; false when they
    // cannot be created. Released by the destructor.
    bool create_services();
    // Reads RTF into the services (EM_STREAMIN); the services' result.
    HRESULT stream_in_rtf(const void* data, LONG length);

    CHARFORMAT2W m_cf;
    PARAFORMAT2 m_pf;
    SIZEL m_extent{1000, 1000};
    DWORD m_property_bits;
    DWORD m_announced_mask = 0x4E3;
    ITextServices* m_services = nullptr;
    ITextDocument* m_document = nullptr;
};

} // namespace qvo::text
