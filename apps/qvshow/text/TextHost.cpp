#include "apps/qvshow/text/TextHost.h"

#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/Tom.h"
#include "platform/user/Imm.h"
#include "platform/user/WinUser.h"

#include <cstring>

CPTextHost::CPTextHost()
{
    m_charFormat.cbSize = sizeof(CHARFORMAT2W);
    m_charFormat.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
    m_charFormat.yHeight = 18 * 20;
    m_charFormat.bCharSet = DEFAULT_CHARSET;
    std::memcpy(m_charFormat.szFaceName, u"Arial", 12);
    m_paraFormat.cbSize = sizeof(PARAFORMAT2);
}

CPTextHost::~CPTextHost()
{
    if (m_document)
        m_document->Release();
    if (m_services)
        m_services->Release();
}

bool CPTextHost::Create()
{
    IUnknown* unk = nullptr;
    if (FAILED(CreateTextServices(nullptr, this, &unk)) || !unk)
        return false;
    unk->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&m_services));
    unk->QueryInterface(IID_ITextDocument, reinterpret_cast<void**>(&m_document));
    unk->Release();
    if (!m_services)
        return false;
    m_services->OnTxPropertyBitsChange(TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP,
                                       TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_WORDWRAP);
    return true;
}

void CPTextHost::SetWordWrap(bool on)
{
    if (on == m_wordWrap)
        return;
    m_wordWrap = on;
    if (m_services)
        m_services->OnTxPropertyBitsChange(TXTBIT_WORDWRAP, on ? TXTBIT_WORDWRAP : 0);
}

LRESULT CPTextHost::Send(UINT msg, WPARAM w, LPARAM l)
{
    LRESULT r = 0;
    if (m_services)
        m_services->TxSendMessage(msg, w, l, &r);
    return r;
}

STDMETHODIMP CPTextHost::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITextHost) {
        *ppv = this;
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CPTextHost::TxGetClientRect(LPRECT prc)
{
    *prc = client;
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetViewInset(LPRECT prc)
{
    *prc = RECT{0, 0, 0, 0};
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    *ppCF = &m_charFormat;
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    *ppPF = &m_paraFormat;
    return S_OK;
}

STDMETHODIMP_(COLORREF) CPTextHost::TxGetSysColor(int nIndex) { return sysColor ? sysColor(nIndex) : GetSysColor(nIndex); }

STDMETHODIMP CPTextHost::TxGetBackStyle(TXTBACKSTYLE* pstyle)
{
    *pstyle = opaque ? TXTBACK_OPAQUE : TXTBACK_TRANSPARENT;
    return S_OK;
}

STDMETHODIMP_(BOOL) CPTextHost::TxCreateCaret(HBITMAP bitmap, INT cx, INT cy)
{
    return window ? CreateCaret(window, bitmap, cx, cy) : FALSE;
}

STDMETHODIMP_(BOOL) CPTextHost::TxShowCaret(BOOL show)
{
    if (!window)
        return FALSE;
    return show ? ShowCaret(window) : HideCaret(window);
}

STDMETHODIMP_(BOOL) CPTextHost::TxSetCaretPos(INT x, INT y) { return window ? SetCaretPos(x, y) : FALSE; }

STDMETHODIMP_(HIMC) CPTextHost::TxImmGetContext() { return window ? ImmGetContext(window) : nullptr; }

STDMETHODIMP_(void) CPTextHost::TxImmReleaseContext(HIMC himc)
{
    if (window && himc)
        ImmReleaseContext(window, himc);
}

STDMETHODIMP CPTextHost::TxGetMaxLength(DWORD* plength)
{
    *plength = 0xFFFFFFFF;
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetScrollBars(DWORD* pdwScrollBar)
{
    *pdwScrollBar = 0;
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetPasswordChar(TCHAR* pch)
{
    *pch = u'*';
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetAcceleratorPos(LONG* pcp)
{
    *pcp = -1;
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetExtent(SIZEL* lpExtent)
{
    if (m_extent.cx <= 0 || !lpExtent)
        return E_NOTIMPL;
    *lpExtent = m_extent;
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits)
{
    *pdwBits = dwMask & DWORD(TXTBIT_RICHTEXT | TXTBIT_MULTILINE | (m_wordWrap ? TXTBIT_WORDWRAP : 0));
    return S_OK;
}

STDMETHODIMP CPTextHost::TxGetSelectionBarWidth(LONG* l)
{
    *l = 0;
    return S_OK;
}
