#include "libs/qvow/text/WindowlessHost.h"

#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/Tom.h"

#include <algorithm>
#include <cstring>

namespace qvo::text {

namespace {

// The cookie of the stream-in reader: the bytes and how far they were handed over.
struct read_cookie {
    const BYTE* data;
    LONG length;
    LONG position;
};

DWORD CALLBACK read_buffer_chunk(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* c = reinterpret_cast<read_cookie*>(cookie);
    const LONG n = std::min(cb, c->length - c->position);
    if (n <= 0)
        return static_cast<DWORD>(-1);
    std::memcpy(buffer, c->data + c->position, static_cast<size_t>(n));
    if (pcb)
        *pcb = n;
    c->position += n;
    return 0;
}

} // namespace

HRESULT windowless_host::stream_in_rtf(const void* data, LONG length)
{
    read_cookie cookie{static_cast<const BYTE*>(data), data ? length : 0, 0};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&cookie), 0, read_buffer_chunk};
    LRESULT r = 0;
    return m_services->TxSendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es), &r);
}

windowless_host::windowless_host(DWORD property_bits) : m_property_bits(property_bits)
{
    std::memset(&m_cf, 0, sizeof m_cf);
    m_cf.cbSize = sizeof m_cf;
    m_cf.dwMask = 0xE8000000;
    m_cf.yHeight = 200;
    m_cf.crTextColor = 0;
    m_cf.bCharSet = DEFAULT_CHARSET;
    std::memcpy(m_cf.szFaceName, u"Arial", 6 * sizeof(WCHAR));
    std::memset(&m_pf, 0, sizeof m_pf);
    m_pf.cbSize = sizeof m_pf;
    m_pf.dwMask = PFM_ALIGNMENT;
    m_pf.wAlignment = PFA_CENTER;
}

windowless_host::~windowless_host()
{
    if (m_document)
        m_document->Release();
    if (m_services)
        m_services->Release();
}

bool windowless_host::create_services()
{
    IUnknown* unknown = nullptr;
    if (FAILED(CreateTextServices(nullptr, this, &unknown)) || !unknown)
        return false;
    unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&m_services));
    unknown->QueryInterface(IID_ITextDocument, reinterpret_cast<void**>(&m_document));
    unknown->Release();
    if (!m_services)
        return false;
    m_services->OnTxPropertyBitsChange(m_announced_mask, m_property_bits);
    return true;
}

HDC windowless_host::TxGetDC() { return nullptr; }
INT windowless_host::TxReleaseDC(HDC) { return 0; }
BOOL windowless_host::TxShowScrollBar(INT, BOOL) { return TRUE; }
BOOL windowless_host::TxEnableScrollBar(INT, INT) { return TRUE; }
BOOL windowless_host::TxSetScrollRange(INT, LONG, INT, BOOL) { return TRUE; }
BOOL windowless_host::TxSetScrollPos(INT, INT, BOOL) { return TRUE; }
void windowless_host::TxInvalidateRect(LPCRECT, BOOL) {}
void windowless_host::TxViewChange(BOOL) {}
BOOL windowless_host::TxCreateCaret(HBITMAP, INT, INT) { return FALSE; }
BOOL windowless_host::TxShowCaret(BOOL) { return FALSE; }
BOOL windowless_host::TxSetCaretPos(INT, INT) { return FALSE; }
BOOL windowless_host::TxSetTimer(UINT, UINT) { return FALSE; }
void windowless_host::TxKillTimer(UINT) {}
void windowless_host::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT) {}
void windowless_host::TxSetCapture(BOOL) {}
void windowless_host::TxSetFocus() {}
void windowless_host::TxSetCursor(HCURSOR, BOOL) {}
BOOL windowless_host::TxScreenToClient(LPPOINT) { return TRUE; }
BOOL windowless_host::TxClientToScreen(LPPOINT) { return TRUE; }
HRESULT windowless_host::TxActivate(LONG*) { return S_OK; }
HRESULT windowless_host::TxDeactivate(LONG) { return S_OK; }
HRESULT windowless_host::TxGetClientRect(LPRECT prc)
{
    if (prc)
        *prc = RECT{};
    return S_OK;
}
HRESULT windowless_host::TxGetViewInset(LPRECT prc)
{
    if (prc)
        *prc = RECT{};
    return S_OK;
}
HRESULT windowless_host::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    *ppCF = &m_cf;
    return S_OK;
}
HRESULT windowless_host::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    *ppPF = &m_pf;
    return S_OK;
}
COLORREF windowless_host::TxGetSysColor(int index) { return GetSysColor(index); }
HRESULT windowless_host::TxGetBackStyle(TXTBACKSTYLE* style)
{
    *style = TXTBACK_TRANSPARENT;
    return S_OK;
}
HRESULT windowless_host::TxGetMaxLength(DWORD* length)
{
    *length = static_cast<DWORD>(-1);
    return S_OK;
}
HRESULT windowless_host::TxGetScrollBars(DWORD* bars)
{
    *bars = 0x3020C0;
    return S_OK;
}
HRESULT windowless_host::TxGetPasswordChar(TCHAR* ch)
{
    *ch = u'*';
    return S_OK;
}
HRESULT windowless_host::TxGetAcceleratorPos(LONG* cp)
{
    *cp = -1;
    return S_OK;
}
HRESULT windowless_host::TxGetExtent(SIZEL* extent)
{
    *extent = m_extent;
    return S_OK;
}
HRESULT windowless_host::OnTxCharFormatChange(const CHARFORMATW*) { return S_OK; }
HRESULT windowless_host::OnTxParaFormatChange(const PARAFORMAT*) { return S_OK; }
HRESULT windowless_host::TxGetPropertyBits(DWORD mask, DWORD* bits)
{
    *bits = mask & m_property_bits;
    return S_OK;
}
HRESULT windowless_host::TxNotify(DWORD, void*) { return S_OK; }
HIMC windowless_host::TxImmGetContext() { return nullptr; }
void windowless_host::TxImmReleaseContext(HIMC) {}
HRESULT windowless_host::TxGetSelectionBarWidth(LONG* width)
{
    *width = 0;
    return S_OK;
}

} // namespace qvo::text
