#include "libs/qvow/text/RtfHelper.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/EntityRoot.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/richedit/public/TextServ.h"
#include "platform/richedit/public/Tom.h"
#include "platform/gdi/Gdi.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace qvo::rtf {

namespace {

constexpr DWORD helper_property_bits = 0x4E3;

// The cookie of the stream-in reader: the bytes and how far they were handed over.
struct read_cookie {
    const BYTE* data;
    LONG length;
    LONG position;
};

DWORD CALLBACK read_buffer_chunk(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* c = reinterpret_cast<read_cookie*>(cookie);
    LONG n = std::min(cb, c->length - c->position);
    if (n <= 0)
        return static_cast<DWORD>(-1);
    std::memcpy(buffer, c->data + c->position, static_cast<size_t>(n));
    if (pcb)
        *pcb = n;
    c->position += n;
    return 0;
}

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
void release(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// One text-services instance and its document, released together.
class services {
public:
    ~services()
    {
        release(m_document);
        release(m_services);
    }

    bool create(ITextHost* host)
    {
        IUnknown* unknown = nullptr;
        if (FAILED(CreateTextServices(nullptr, host, &unknown)) || !unknown)
            return false;
        unknown->QueryInterface(IID_ITextServices, reinterpret_cast<void**>(&m_services));
        unknown->QueryInterface(IID_ITextDocument, reinterpret_cast<void**>(&m_document));
        unknown->Release();
        if (!m_services)
            return false;
        m_services->OnTxPropertyBitsChange(helper_property_bits, helper_property_bits);
        return true;
    }

    LRESULT send(UINT msg, WPARAM w, LPARAM l)
    {
        LRESULT r = 0;
        m_last = m_services->TxSendMessage(msg, w, l, &r);
        return r;
    }

    ITextServices* operator->() const { return m_services; }
    ITextDocument* document() const { return m_document; }
    HRESULT last() const { return m_last; }
    void set_last(HRESULT hr) { m_last = hr; }

private:
    ITextServices* m_services = nullptr;
    ITextDocument* m_document = nullptr;
    HRESULT m_last = S_OK;
};

smart_pointer<arg::I_buff> owned_copy(const void* data, size_t n)
{
    smart_pointer<arg::I_buff> b(arg::create_buff(nullptr, static_cast<UINT32>(n), true));
    if (n)
        std::memcpy(b->data(), data, n);
    return b;
}

// A list of runs: count, a format record holding only its size, the runs, one spare run.
template <class Format>
smart_pointer<arg::I_buff> build_list(const std::vector<std::pair<LONG, Format>>& runs,
                                      const std::vector<LONG>& ends)
{
    if (runs.empty())
        return {};
    constexpr UINT32 run_size = 8 + sizeof(Format);
    const UINT32 n = static_cast<UINT32>(runs.size());
    smart_pointer<arg::I_buff> b(arg::create_zeroed_buff(4 + sizeof(Format) + run_size * (n + 1)));
    auto* p = static_cast<BYTE*>(b->data());
    std::memcpy(p, &n, 4);
    const UINT size = sizeof(Format);
    std::memcpy(p + 4, &size, 4); // cbSize leads both records
    BYTE* r = p + 4 + sizeof(Format);
    for (UINT32 i = 0; i < n; ++i, r += run_size) {
        std::memcpy(r, &runs[i].first, 4);
        std::memcpy(r + 4, &ends[i], 4);
        std::memcpy(r + 8, &runs[i].second, sizeof(Format));
    }
    return b;
}

class IMP_helper : public O_entity_root, public I_helper, public ITextHost {
public:
    result32 final_construct(ctx::c_ctx)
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
        return m_services.create(this) ? ok : failed;
    }

    // ---- I_helper ----
    HRESULT last_result() override { return m_last; }

    void set_text(const arg::I_buff* text) override
    {
        m_last = m_services->TxSetText(text ? static_cast<const WCHAR*>(text->data()) : nullptr);
    }

    smart_pointer<arg::I_buff> get_text() override
    {
        BSTR s = nullptr;
        m_last = m_services->TxGetText(&s);
        if (FAILED(m_last) || !s)
            return {};
        const UINT len = SysStringLen(s);
        // The services close the text with a paragraph mark; it is not part of the text.
        smart_pointer<arg::I_buff> b = owned_copy(s, len ? (len - 1) * sizeof(WCHAR) : 0);
        SysFreeString(s);
        return b;
    }

    void set_rtf(const arg::I_buff* rtf) override
    {
        if (!rtf) {
            m_last = E_INVALIDARG;
            return;
        }
        read_cookie cookie{static_cast<const BYTE*>(rtf->data()), static_cast<LONG>(rtf->size()), 0};
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&cookie), 0, read_buffer_chunk};
        m_services.send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
        m_last = m_services.last();
    }

    smart_pointer<arg::I_buff> get_rtf() override
    {
        IStream* stream = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) {
            m_last = E_OUTOFMEMORY;
            return {};
        }
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(stream), 0, write_stream_chunk};
        m_services.send(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es));
        m_last = m_services.last();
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

    HRESULT set_default_char_format(const CHARFORMAT2W* cf) override
    {
        if (cf)
            m_cf = *cf;
        m_cf.cbSize = sizeof m_cf;
        return m_last = m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
    }
    void get_default_char_format(CHARFORMAT2W* cf) override
    {
        if (cf)
            std::memset(cf, 0, sizeof *cf);
        m_last = E_NOTIMPL;
    }
    HRESULT set_default_para_format(const PARAFORMAT2* pf) override
    {
        if (pf)
            m_pf = *pf;
        m_pf.cbSize = sizeof m_pf;
        return m_last = m_services->OnTxPropertyBitsChange(TXTBIT_PARAFORMATCHANGE, TXTBIT_PARAFORMATCHANGE);
    }
    void get_default_para_format(PARAFORMAT2* pf) override
    {
        if (pf)
            std::memset(pf, 0, sizeof *pf);
        m_last = E_NOTIMPL;
    }

    HRESULT set_char_format_all(const CHARFORMAT2W* cf) override
    {
        select(0, -1);
        m_services.send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(cf));
        return m_services.last();
    }
    void set_char_format_runs(const void* runs, LONG count) override
    {
        apply_runs<CHARFORMAT2W>(runs, count, EM_SETCHARFORMAT, SCF_SELECTION);
    }
    HRESULT set_para_format_all(const PARAFORMAT2* pf) override
    {
        select(0, -1);
        m_services.send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf));
        return m_services.last();
    }
    void set_para_format_runs(const void* runs, LONG count) override
    {
        apply_runs<PARAFORMAT2>(runs, count, EM_SETPARAFORMAT, 0);
    }

    HRESULT get_char_format_all(CHARFORMAT2W* cf) override
    {
        select(0, -1);
        read_char_format(cf);
        return m_services.last();
    }
    HRESULT get_char_format_of(void* run) override
    {
        if (!run)
            return E_INVALIDARG;
        auto* p = static_cast<BYTE*>(run);
        select(load_long(p), load_long(p + 4));
        CHARFORMAT2W cf;
        read_char_format(&cf);
        std::memcpy(p + 8, &cf, sizeof cf);
        return m_services.last();
    }
    HRESULT get_para_format_all(PARAFORMAT2* pf) override
    {
        select(0, -1);
        read_para_format(pf);
        return m_services.last();
    }
    HRESULT get_para_format_of(void* run) override
    {
        if (!run)
            return E_INVALIDARG;
        auto* p = static_cast<BYTE*>(run);
        select(load_long(p), load_long(p + 4));
        PARAFORMAT2 pf;
        read_para_format(&pf);
        std::memcpy(p + 8, &pf, sizeof pf);
        return m_services.last();
    }

    smart_pointer<arg::I_buff> get_char_format_runs_in(LONG start, LONG end) override
    {
        m_last = S_OK;
        std::vector<std::pair<LONG, LONG>> pairs;
        if (ITextRange* range = make_range(start, start)) {
            LONG run_start = start;
            LONG run_end = extend(range, tomCharFormat, run_start);
            while (run_end != run_start && run_start < end) {
                pairs.emplace_back(run_start, run_end);
                run_start = run_end;
                range->SetStart(run_end);
                run_end = extend(range, tomCharFormat, run_start);
            }
            range->Release();
        }
        if (pairs.empty())
            pairs.emplace_back(start, end);
        else if (pairs.back().second > end)
            pairs.back().second = end;
        return char_list(pairs);
    }
    smart_pointer<arg::I_buff> get_char_format_runs() override
    {
        m_last = S_OK;
        return char_list(pairs_of(tomCharFormat));
    }
    smart_pointer<arg::I_buff> get_para_format_runs() override
    {
        m_last = S_OK;
        return para_list(pairs_of(tomParaFormat));
    }
    smart_pointer<arg::I_buff> get_paragraph_runs() override
    {
        m_last = S_OK;
        return para_list(pairs_of(tomParagraph));
    }

    void change_case_all(LONG type) override
    {
        select(0, -1);
        ITextSelection* selection = nullptr;
        if (m_services.document() && SUCCEEDED(m_services.document()->GetSelection(&selection)) && selection) {
            m_last = selection->ChangeCase(type);
            selection->Release();
        }
    }

    // ---- ITextHost: a host without a window ----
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
    STDMETHODIMP_(HDC) TxGetDC() override { return nullptr; }
    STDMETHODIMP_(INT) TxReleaseDC(HDC) override { return 0; }
    STDMETHODIMP_(BOOL) TxShowScrollBar(INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxEnableScrollBar(INT, INT) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxSetScrollRange(INT, LONG, INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(BOOL) TxSetScrollPos(INT, INT, BOOL) override { return TRUE; }
    STDMETHODIMP_(void) TxInvalidateRect(LPCRECT, BOOL) override {}
    STDMETHODIMP_(void) TxViewChange(BOOL) override {}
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
        if (prc)
            *prc = RECT{};
        return S_OK;
    }
    STDMETHODIMP TxGetViewInset(LPRECT prc) override
    {
        if (prc)
            *prc = RECT{};
        return S_OK;
    }
    STDMETHODIMP TxGetCharFormat(const CHARFORMATW** ppCF) override
    {
        *ppCF = &m_cf;
        return S_OK;
    }
    STDMETHODIMP TxGetParaFormat(const PARAFORMAT** ppPF) override
    {
        *ppPF = &m_pf;
        return S_OK;
    }
    STDMETHODIMP_(COLORREF) TxGetSysColor(int index) override { return GetSysColor(index); }
    STDMETHODIMP TxGetBackStyle(TXTBACKSTYLE* style) override
    {
        *style = TXTBACK_TRANSPARENT;
        return S_OK;
    }
    STDMETHODIMP TxGetMaxLength(DWORD* length) override
    {
        *length = static_cast<DWORD>(-1);
        return S_OK;
    }
    STDMETHODIMP TxGetScrollBars(DWORD* bars) override
    {
        *bars = 0x3020C0;
        return S_OK;
    }
    STDMETHODIMP TxGetPasswordChar(TCHAR* ch) override
    {
        *ch = u'*';
        return S_OK;
    }
    STDMETHODIMP TxGetAcceleratorPos(LONG* cp) override
    {
        *cp = -1;
        return S_OK;
    }
    STDMETHODIMP TxGetExtent(SIZEL* extent) override
    {
        *extent = SIZEL{1000, 1000};
        return S_OK;
    }
    STDMETHODIMP OnTxCharFormatChange(const CHARFORMATW*) override { return S_OK; }
    STDMETHODIMP OnTxParaFormatChange(const PARAFORMAT*) override { return S_OK; }
    STDMETHODIMP TxGetPropertyBits(DWORD mask, DWORD* bits) override
    {
        *bits = mask & helper_property_bits;
        return S_OK;
    }
    STDMETHODIMP TxNotify(DWORD, void*) override { return S_OK; }
    STDMETHODIMP_(HIMC) TxImmGetContext() override { return nullptr; }
    STDMETHODIMP_(void) TxImmReleaseContext(HIMC) override {}
    STDMETHODIMP TxGetSelectionBarWidth(LONG* width) override
    {
        *width = 0;
        return S_OK;
    }

private:
    static LONG load_long(const BYTE* p)
    {
        LONG v;
        std::memcpy(&v, p, 4);
        return v;
    }

    void select(LONG first, LONG last) { m_services.send(EM_SETSEL, static_cast<WPARAM>(first), last); }

    void read_char_format(CHARFORMAT2W* cf)
    {
        std::memset(cf, 0, sizeof *cf);
        cf->cbSize = sizeof *cf;
        m_services.send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(cf));
    }
    void read_para_format(PARAFORMAT2* pf)
    {
        std::memset(pf, 0, sizeof *pf);
        pf->cbSize = sizeof *pf;
        m_services.send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf));
    }

    template <class Format>
    void apply_runs(const void* runs, LONG count, UINT msg, WPARAM w)
    {
        const auto* p = static_cast<const BYTE*>(runs);
        for (LONG i = 0; p && i < count; ++i, p += 8 + sizeof(Format)) {
            Format f;
            std::memcpy(&f, p + 8, sizeof f);
            select(load_long(p), load_long(p + 4));
            m_services.send(msg, w, reinterpret_cast<LPARAM>(&f));
        }
        m_last = m_services.last();
    }

    ITextRange* make_range(LONG first, LONG limit)
    {
        ITextRange* range = nullptr;
        if (!m_services.document() || FAILED(m_services.document()->Range(first, limit, &range)))
            return nullptr;
        return range;
    }
    // Moves the range's end by one unit; answers the end (unchanged when it did not move).
    static LONG extend(ITextRange* range, LONG unit, LONG current)
    {
        LONG moved = 0;
        range->MoveEnd(unit, 1, &moved);
        LONG end = current;
        range->GetEnd(&end);
        return end;
    }

    std::vector<std::pair<LONG, LONG>> pairs_of(LONG unit)
    {
        std::vector<std::pair<LONG, LONG>> pairs;
        ITextRange* range = make_range(0, 0);
        if (!range)
            return pairs;
        LONG previous = 0;
        LONG end = extend(range, unit, previous);
        while (end != previous) {
            pairs.emplace_back(previous, end);
            previous = end;
            range->SetStart(end);
            end = extend(range, unit, previous);
        }
        range->Release();
        return pairs;
    }

    smart_pointer<arg::I_buff> char_list(const std::vector<std::pair<LONG, LONG>>& pairs)
    {
        std::vector<std::pair<LONG, CHARFORMAT2W>> runs;
        std::vector<LONG> ends;
        for (const auto& [a, b] : pairs) {
            CHARFORMAT2W cf;
            select(a, b);
            read_char_format(&cf);
            runs.emplace_back(a, cf);
            ends.push_back(b);
        }
        return build_list(runs, ends);
    }
    smart_pointer<arg::I_buff> para_list(const std::vector<std::pair<LONG, LONG>>& pairs)
    {
        std::vector<std::pair<LONG, PARAFORMAT2>> runs;
        std::vector<LONG> ends;
        for (const auto& [a, b] : pairs) {
            PARAFORMAT2 pf;
            select(a, b);
            read_para_format(&pf);
            runs.emplace_back(a, pf);
            ends.push_back(b);
        }
        return build_list(runs, ends);
    }

    HRESULT m_last = S_OK;
    CHARFORMAT2W m_cf;
    PARAFORMAT2 m_pf;
    services m_services;
};

} // namespace

TPtr<I_helper> create_helper(ctx::c_ctx ctx)
{
    return create_entity<I_helper, IMP_helper>(ctx);
}

void test() {}

} // namespace qvo::rtf
