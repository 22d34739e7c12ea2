// A windowless text host for the tests, answering as the suite's helper and renderer do, with
// its notifications recorded. Also small helpers around the services.
#pragma once

#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/TextServ.h"
#include "platform/richedit/public/Tom.h"

#include <cstring>
#include <string>
#include <vector>

class TestHost : public ITextHost {
public:
    TestHost()
    {
        // cbSize tells the services that the larger record stands behind the base pointer that
        // TxGetCharFormat returns.
        charFormat.cbSize = sizeof(CHARFORMAT2W);
        charFormat.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
        charFormat.yHeight = 200;
        charFormat.bCharSet = DEFAULT_CHARSET;
        // Five characters and the terminator at 2 bytes each make 12.
        std::memcpy(charFormat.szFaceName, u"Arial", 12);
        paraFormat.cbSize = sizeof(PARAFORMAT2);
    }
    virtual ~TestHost() = default;

    // IUnknown: the host lives on the stack of the test.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // The answer covers the two interfaces this object has. Any other request clears the out
        // pointer, so the caller is not left with a stale one.
        if (riid == IID_IUnknown || riid == IID_ITextHost) {
            *ppv = this;
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only recorded for the tests to compare and never destroys the object.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }

    // There is no device context to give, so what the tests exercise has to work without one.
    STDMETHODIMP_(HDC) TxGetDC() override { return nullptr; }
    STDMETHODIMP_(INT) TxReleaseDC(HDC) override { return 0; }
    STDMETHODIMP_(BOOL) TxShowScrollBar(INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxEnableScrollBar(INT, INT) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
    // Counts the requests and draws nothing. The rectangle is not kept.
    STDMETHODIMP_(void) TxInvalidateRect(LPCRECT, BOOL) override { ++invalidations; }
    STDMETHODIMP_(void) TxViewChange(BOOL) override {}
    // The caret and timer calls report failure, since no window stands behind the host.
    STDMETHODIMP_(BOOL) TxCreateCaret(HBITMAP, INT, INT) override { return FALSE; }
    STDMETHODIMP_(BOOL) TxShowCaret(BOOL) override { return FALSE; }
    STDMETHODIMP_(BOOL) TxSetCaretPos(INT, INT) override { return FALSE; }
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
    STDMETHODIMP TxGetClientRect(LPRECT prc) override
    {
        *prc = client;
        return S_OK;
    }
    STDMETHODIMP TxGetViewInset(LPRECT prc) override
    {
        *prc = inset;
        return S_OK;
    }
    // Gives out a pointer to the host's own record, not a copy. A test can therefore edit
    // charFormat and then announce the change, and the pointer is good as long as the host lives.
    STDMETHODIMP TxGetCharFormat(const CHARFORMATW** ppCF) override
    {
        *ppCF = &charFormat;
        return S_OK;
    }
    STDMETHODIMP TxGetParaFormat(const PARAFORMAT** ppPF) override
    {
        *ppPF = &paraFormat;
        return S_OK;
    }
    STDMETHODIMP_(COLORREF) TxGetSysColor(int nIndex) override { return GetSysColor(nIndex); }
    STDMETHODIMP TxGetBackStyle(TXTBACKSTYLE* pstyle) override
    {
        *pstyle = backStyle;
        return S_OK;
    }
    STDMETHODIMP TxGetMaxLength(DWORD* plength) override
    {
        *plength = maxLength;
        return S_OK;
    }
    STDMETHODIMP TxGetScrollBars(DWORD* pdwScrollBar) override
    {
        *pdwScrollBar = 0x3020C0;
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
    STDMETHODIMP TxGetExtent(SIZEL* lpExtent) override
    {
        *lpExtent = extent;
        // Reports an extent only once a test sets a width or a height. At 0 by 0 the host acts as
        // one that does not supply an extent.
        return extent.cx || extent.cy ? S_OK : E_NOTIMPL;
    }
    STDMETHODIMP OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    STDMETHODIMP OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    // Returns just the bits asked about, so a caller must pass a mask that covers what it wants to
    // know. With mask 0x4E3 and bits 0x443 the answer is 0x443.
    STDMETHODIMP TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override
    {
        *pdwBits = dwMask & propertyBits;
        return S_OK;
    }
    STDMETHODIMP TxNotify(DWORD iNotify, void*) override
    {
        // Only the code is kept, in order of arrival. The data that comes with a notification is
        // not looked at.
        notifications.push_back(iNotify);
        return S_OK;
    }
    STDMETHODIMP_(HIMC) TxImmGetContext() override { return nullptr; }
    STDMETHODIMP_(void) TxImmReleaseContext(HIMC) override {}
    STDMETHODIMP TxGetSelectionBarWidth(LONG* l) override
    {
        *l = 0;
        return S_OK;
    }

    // Totals since the host was built. Nothing clears the list, so a test that checks twice has to
    // expect the running sum.
    size_t Count(DWORD code) const
    {
        size_t n = 0;
        for (DWORD c : notifications)
            n += c == code;
        return n;
    }

    // Starts at 1 for the test that owns the object, so a balanced use of the host brings it back
    // to 1.
    ULONG refs = 1;
    CHARFORMAT2W charFormat{};
    PARAFORMAT2 paraFormat{};
    // The same value that the Services constructor announces. A test that wants the host to
    // disagree sets another one before building Services.
    DWORD propertyBits = 0x4E3;
    // The largest DWORD, so insertions are not cut unless a test lowers it.
    DWORD maxLength = 0xFFFFFFFF;
    TXTBACKSTYLE backStyle = TXTBACK_TRANSPARENT;
    RECT client{0, 0, 0, 0};
    RECT inset{0, 0, 0, 0};
    SIZEL extent{0, 0};
    std::vector<DWORD> notifications;
    int invalidations = 0;
};

// Text services over a host, with the interfaces the tests use.
struct Services {
    // Creates the services, takes the two interfaces and announces the host's property bits, so a
    // test starts with an object in its working state. The host is not owned and must outlive this
    // object.
    explicit Services(TestHost& host)
    {
        IUnknown* unk = nullptr;
        // On failure both pointers stay null, which the destructor allows for.
        if (FAILED(CreateTextServices(nullptr, &host, &unk)))
            return;
        unk->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&ts));
        unk->QueryInterface(IID_ITextDocument, reinterpret_cast<void**>(&doc));
        // Each interface taken above holds its own reference, so giving up the first pointer does
        // not end the object.
        unk->Release();
        ts->OnTxPropertyBitsChange(0x4E3, 0x4E3);
    }
    // Gives back the two references. Ranges or selections that a test took from the document are
    // released by the test itself.
    ~Services()
    {
        if (doc)
            doc->Release();
        if (ts)
            ts->Release();
    }
    // A copy would release the same two interfaces a second time.
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // The message has two results: the LRESULT is returned, and the HRESULT goes to hr when the
    // caller wants it. Tests of refused input need hr, since a result of 0 alone does not tell an
    // error from a plain zero.
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0, HRESULT* hr = nullptr)
    {
        LRESULT r = 0;
        HRESULT h = ts->TxSendMessage(msg, w, l, &r);
        if (hr)
            *hr = h;
        return r;
    }
    std::u16string Text()
    {
        BSTR b = nullptr;
        ts->TxGetText(&b);
        // The length comes from the BSTR and not from a terminator, so the whole story is taken,
        // final mark included.
        std::u16string s(b, SysStringLen(b));
        SysFreeString(b);
        return s;
    }
    void Select(LONG a, LONG b) { Send(EM_SETSEL, WPARAM(a), LPARAM(b)); }
    CHARRANGE Selection()
    {
        CHARRANGE r{};
        Send(EM_EXGETSEL, 0, LPARAM(&r));
        return r;
    }
    // Selects the range and leaves it selected, so the caller's selection is lost. In the result a
    // field counts only where dwMask has its bit, since a mixed range leaves bits out.
    CHARFORMAT2W CharFormatOf(LONG a, LONG b)
    {
        Select(a, b);
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        return cf;
    }
    // Like CharFormatOf, this moves the selection. A caret is enough to read the paragraph it
    // stands in.
    PARAFORMAT2 ParaFormatOf(LONG a, LONG b)
    {
        Select(a, b);
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        return pf;
    }
    void Bold(LONG a, LONG b, bool on = true)
    {
        Select(a, b);
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_BOLD;
        // Bold is named in the mask in both cases. With the effect bit clear this removes bold
        // instead of leaving it alone.
        cf.dwEffects = on ? CFE_BOLD : 0;
        Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    }

    ITextServices* ts = nullptr;
    ITextDocument* doc = nullptr;
};

// EM_STREAMIN and EM_STREAMOUT over a byte string, in the shape of the suite's buffer reader:
// it answers -1 when nothing is left, which ends the stream.
struct ByteCookie {
    const std::string* in = nullptr;
    size_t pos = 0;
    std::string out;
};

inline DWORD CALLBACK ReadBytes(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb)
{
    auto* c = reinterpret_cast<ByteCookie*>(cookie);
    // Gives at most what is left. A string of 10 bytes read 4 at a time yields 4, 4 and 2, and the
    // next call finds 0.
    size_t n = std::min(size_t(cb), c->in->size() - c->pos);
    if (n == 0)
        return DWORD(-1);
    std::memcpy(buf, c->in->data() + c->pos, n);
    c->pos += n;
    if (pcb)
        *pcb = LONG(n);
    return 0;
}

inline DWORD CALLBACK WriteBytes(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb)
{
    auto* c = reinterpret_cast<ByteCookie*>(cookie);
    // Takes the whole block at once and reports it as written, so the sender has nothing to
    // repeat.
    c->out.append(reinterpret_cast<const char*>(buf), size_t(cb));
    *pcb = cb;
    return 0;
}

// The cookie and the stream record are locals whose addresses go to the services, so the stream
// has to be finished when Send returns.
inline LRESULT StreamIn(Services& s, const std::string& bytes, WPARAM format = SF_RTF, HRESULT* hr = nullptr,
                        DWORD* error = nullptr)
{
    ByteCookie c;
    c.in = &bytes;
    EDITSTREAM es{DWORD_PTR(&c), 0, ReadBytes};
    LRESULT r = s.Send(EM_STREAMIN, format, LPARAM(&es), hr);
    // Must be read after the send, since the services store the outcome in the record.
    if (error)
        *error = es.dwError;
    return r;
}

inline std::string StreamOut(Services& s, WPARAM format = SF_RTF)
{
    // The in pointer stays null here, which is fine because WriteBytes never reads it.
    ByteCookie c;
    EDITSTREAM es{DWORD_PTR(&c), 0, WriteBytes};
    s.Send(EM_STREAMOUT, format, LPARAM(&es));
    return c.out;
}
