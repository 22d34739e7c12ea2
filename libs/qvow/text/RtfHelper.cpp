#include "libs/qvow/text/RtfHelper.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/EntityRoot.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "libs/qvow/text/WindowlessHost.h"
#include "platform/richedit/public/Tom.h"
#include "platform/richedit/public/Tom.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace qvo::rtf {

namespace {

constexpr DWORD helper_property_bits = 0x4E3;

DWORD CALLBACK write_stream_chunk(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* stream = reinterpret_cast<IStream*>(cookie);
    ULONG written = 0;
    const HRESULT hr = stream->Write(buffer, static_cast<ULONG>(cb), &written);
    if (pcb)
        *pcb = static_cast<LONG>(written);
    return SUCCEEDED(hr) ? 0 : static_cast<DWORD>(-1);
}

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

class IMP_helper : public O_entity_root, public I_helper, public text::windowless_host {
public:
    IMP_helper() : windowless_host(helper_property_bits) {}

    result32 final_construct(ctx::c_ctx)
    {
        return create_services() ? ok : failed;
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
        m_last = stream_in_rtf(rtf->data(), static_cast<LONG>(rtf->size()));
    }

    smart_pointer<arg::I_buff> get_rtf() override
    {
        IStream* stream = nullptr;
        if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream) {
            m_last = E_OUTOFMEMORY;
            return {};
        }
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(stream), 0, write_stream_chunk};
        send(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&es));
        m_last = m_sent;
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
        send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(cf));
        return m_sent;
    }
    void set_char_format_runs(const void* runs, LONG count) override
    {
        apply_runs<CHARFORMAT2W>(runs, count, EM_SETCHARFORMAT, SCF_SELECTION);
    }
    HRESULT set_para_format_all(const PARAFORMAT2* pf) override
    {
        select(0, -1);
        send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf));
        return m_sent;
    }
    void set_para_format_runs(const void* runs, LONG count) override
    {
        apply_runs<PARAFORMAT2>(runs, count, EM_SETPARAFORMAT, 0);
    }

    HRESULT get_char_format_all(CHARFORMAT2W* cf) override
    {
        select(0, -1);
        read_char_format(cf);
        return m_sent;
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
        return m_sent;
    }
    HRESULT get_para_format_all(PARAFORMAT2* pf) override
    {
        select(0, -1);
        read_para_format(pf);
        return m_sent;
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
        return m_sent;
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
        if (m_document && SUCCEEDED(m_document->GetSelection(&selection)) && selection) {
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
private:
    static LONG load_long(const BYTE* p)
    {
        LONG v;
        std::memcpy(&v, p, 4);
        return v;
    }

    LRESULT send(UINT msg, WPARAM w, LPARAM l)
    {
        LRESULT r = 0;
        m_sent = m_services->TxSendMessage(msg, w, l, &r);
        return r;
    }

    void select(LONG first, LONG last) { send(EM_SETSEL, static_cast<WPARAM>(first), last); }

    void read_char_format(CHARFORMAT2W* cf)
    {
        std::memset(cf, 0, sizeof *cf);
        cf->cbSize = sizeof *cf;
        send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(cf));
    }
    void read_para_format(PARAFORMAT2* pf)
    {
        std::memset(pf, 0, sizeof *pf);
        pf->cbSize = sizeof *pf;
        send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(pf));
    }

    template <class Format>
    void apply_runs(const void* runs, LONG count, UINT msg, WPARAM w)
    {
        const auto* p = static_cast<const BYTE*>(runs);
        for (LONG i = 0; p && i < count; ++i, p += 8 + sizeof(Format)) {
            Format f;
            std::memcpy(&f, p + 8, sizeof f);
            select(load_long(p), load_long(p + 4));
            send(msg, w, reinterpret_cast<LPARAM>(&f));
        }
        m_last = m_sent;
    }

    ITextRange* make_range(LONG first, LONG limit)
    {
        ITextRange* range = nullptr;
        if (!m_document || FAILED(m_document->Range(first, limit, &range)))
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
    HRESULT m_sent = S_OK;
};

} // namespace

TPtr<I_helper> create_helper(ctx::c_ctx ctx)
{
    return create_entity<I_helper, IMP_helper>(ctx);
}

void test() {}

} // namespace qvo::rtf
