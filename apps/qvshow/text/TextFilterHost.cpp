/*
 * Answers the filter's COM interfaces through small tear-off objects, one class each for a text, a
 * text style and a font table, made by the factory functions further down. Array calls go on to
 * qvshow::exchange as byte spans, whose lengths are worked out here because the filter passes only
 * a record count. Ownership follows the task allocator: an accepted incoming block is freed by a
 * TaskBlock, and an outgoing one is a fresh copy that the caller frees. The paragraph block
 * functions at the end reuse the packed record reader and writer, so the layout is decoded in one
 * place.
 */
#include "apps/qvshow/text/TextFilterHost.h"

#include "apps/qvshow/doc/DrawingServer.h" // before the filter's header, which includes the server's
#include "servers/pptconv/public/Pptconv.h"

#include "apps/qvshow/doc/FilterTearOff.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextExchange.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/com/ObjBase.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace qvshow::filterhost {

namespace {

// The filter hands arrays without their size: each is as long as its records say, and the
// filter never writes more than 32 tab stops into a paragraph record.
constexpr size_t kCharRecord = 32;
// Has to agree with the record size ReadSpecInfo steps by; a smaller value here would make it
// refuse the block as too short.
constexpr size_t kSpecRecord = 20;
// Eight bytes of start and end plus the 48 of a paragraph block; each tab stop adds 4 more.
constexpr size_t kParaRecord = 56;

// Built byte by byte, so the pointer needs no alignment. The result is signed: 0xFFFF becomes -1,
// which both callers refuse.
SHORT TabCountAt(const BYTE* p) { return SHORT(p[0] | p[1] << 8); }

// The bytes of `count` paragraph records, or 0 when a tab count is outside 0-32.
size_t ParaArraySize(const BYTE* block, LONG count)
{
    // Records differ in length, so each must be measured to find the next. A record with 2 tab
    // stops followed by one with none takes 64 + 56 = 120 bytes.
    size_t at = 0;
    for (LONG i = 0; i < count; ++i) {
        // The stated count adds to the length whatever the record's mask says, which is also how
        // ReadParaFormats steps.
        const SHORT tabs = TabCountAt(block + at + 42);
        if (tabs < 0 || tabs > kMaxTabs)
            return 0;
        at += kParaRecord + 4 * size_t(tabs);
    }
    return at;
}

// A new task-allocator copy; null for empty input or when out of memory.
template <class T>
T* TaskCopy(const std::vector<BYTE>& bytes)
{
    // Null means two things here, so a caller that has to tell an empty result from lack of memory
    // tests for empty first.
    if (bytes.empty())
        return nullptr;
    void* block = CoTaskMemAlloc(bytes.size());
    if (block)
        std::memcpy(block, bytes.data(), bytes.size());
    return static_cast<T*>(block);
}

// Frees a task-allocator block the filter handed in, whatever the call answers.
struct TaskBlock {
    void* p;
    ~TaskBlock() { CoTaskMemFree(p); }
};

// One object with three interfaces. TearOff brings IQVPPTText, the owner and the reference count;
// the field and link interfaces are further bases with no count of their own, which is why the
// IUnknown methods are overridden below to lead to the one in TearOff.
class TextHost final : public TearOff<CPText, IQVPPTText>, public IQVPPTTextField, public IQVPPTTextLinks {
public:
    using TearOff::TearOff;

    STDMETHODIMP SetText(ULONG flags, BSTR text) override
    {
        return Guarded([&] { return exchange::SetText(*m_owner, flags, text); });
    }
    STDMETHODIMP GetText(ULONG flags, BSTR* text) override
    {
        return Guarded([&] { return exchange::GetText(*m_owner, flags, text); });
    }
    STDMETHODIMP SetType(LONG type) override
    {
        m_owner->SetTextType(int(type));
        // Body text (whole, half and quarter bodies) fits its placeholder, shrinking where it
        // would overflow, as its writer's AutoFit does and as LibreOffice prints it: the file
        // keeps no scale of its own, and at full size a list in the faces at hand ran past the
        // slide's foot.
        if (type == 1 || type == 7 || type == 8)
            m_owner->SetAutofit(1.f);
        return S_OK;
    }
    STDMETHODIMP GetType(LONG* type) override
    {
        if (!type)
            return E_INVALIDARG;
        *type = m_owner->GetTextType();
        return S_OK;
    }
    STDMETHODIMP ClearFormat(ULONG) override
    {
        return Guarded([&] { return exchange::ClearFormat(*m_owner); });
    }
    // One-record calls are not supported; formats travel through the array calls below.
    STDMETHODIMP SetParaformat(ParaFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCharformat(CharFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParaformat(LONG*, LONG*, ParaFormatChunk**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCharformat(LONG*, LONG*, CharFormatChunk**) override { return E_NOTIMPL; }

    STDMETHODIMP SetParaformats(LONG count, ParaFormatChunk* pf) override
    {
        if (count == 0)
            return S_FALSE;
        if (!pf)
            return E_INVALIDARG;
        // Owned from here on, so a negative count, a bad tab count or a failed parse still frees
        // the array.
        TaskBlock owned{pf};
        if (count < 0)
            return E_INVALIDARG;
        const auto* bytes = reinterpret_cast<const BYTE*>(pf);
        const size_t size = ParaArraySize(bytes, count);
        // With at least one record a valid array measures 56 bytes or more, so 0 can only mean a
        // bad tab count.
        if (size == 0)
            return E_INVALIDARG;
        return Guarded([&] { return exchange::SetParaformats(*m_owner, count, {bytes, size}); });
    }
    STDMETHODIMP SetCharformats(LONG count, CharFormatChunk* cf) override
    {
        if (count == 0)
            return S_FALSE;
        if (!cf)
            return E_INVALIDARG;
        TaskBlock owned{cf};
        // Tested before the size is computed: cast to size_t, a count of -1 would become a huge
        // length.
        if (count < 0)
            return E_INVALIDARG;
        return Guarded([&] {
            return exchange::SetCharformats(*m_owner, count,
                                            {reinterpret_cast<const BYTE*>(cf), size_t(count) * kCharRecord});
        });
    }
    STDMETHODIMP GetParaformats(LONG* count, ParaFormatChunk** pf) override
    {
        // The lambda binds the owner and the matching exchange call; Get does the copying and
        // fills both outputs.
        return Get(count, pf, [&](LONG* n, std::vector<BYTE>* out) { return exchange::GetParaformats(*m_owner, n, out); });
    }
    STDMETHODIMP GetCharformats(LONG* count, CharFormatChunk** cf) override
    {
        return Get(count, cf, [&](LONG* n, std::vector<BYTE>* out) { return exchange::GetCharformats(*m_owner, n, out); });
    }
    STDMETHODIMP SetFieldPosition(LONG position) override
    {
        m_owner->SetFieldPosition(int(position));
        return S_OK;
    }
    // The kind of field: a slide number, or a date (the format index of a date and time field
    // as the text's field format, past 100; a generic date's -1).
    STDMETHODIMP SetFieldKind(LONG recordType, LONG format) override
    {
        // Format 3 of record 4087 is stored as 103, and the clamp keeps stored values within
        // 100-355, the range GetField maps back to 4087. Record types not named here change
        // nothing and still answer S_OK.
        if (recordType == 4056) {
            m_owner->SetFieldKind(CPText::FieldKind::SlideNumber);
        } else if (recordType == 4087 || recordType == 4088) {
            m_owner->SetFieldKind(CPText::FieldKind::Date);
            // A generic date takes the header and footer settings' format (-1).
            m_owner->SetFieldFormat(recordType == 4087 ? 100 + int(std::clamp<LONG>(format, 0, 255)) : -1);
        } else if (recordType == 4089 || recordType == 4090) {
            m_owner->SetFieldRecord(int(recordType));
        }
        return S_OK;
    }
    // The field as SetFieldKind takes it: a date of a known format as a date and time field (a
    // package's datetime number n as index n - 1), any other date as a generic one; an unknown
    // field as the record it came in, else as its text shows it (a date placeholder's a date).
    STDMETHODIMP GetField(LONG* position, LONG* recordType, LONG* format) override
    {
        if (!position || !recordType || !format)
            return E_POINTER;
        *position = -1;
        *recordType = 0;
        *format = 0;
        // The field has to sit on a stored character, so a position equal to the text's length is
        // refused. Each S_FALSE answer leaves the outputs at -1, 0 and 0, because the position is
        // written last.
        const int at = m_owner->FieldPosition();
        if (at < 0 || at >= int(m_owner->GetStoredText().size()))
            return S_FALSE;
        const int stored = m_owner->FieldFormat();
        switch (m_owner->GetFieldKind()) {
        case CPText::FieldKind::SlideNumber:
            *recordType = 4056;
            break;
        case CPText::FieldKind::Date:
            // One stored number covers several sources: 103 gives index 3, a package's 5 gives
            // index 4, and anything else, -1 included, gives 4088 with index 0.
            if (stored >= 100 && stored <= 355) {
                *recordType = 4087;
                *format = stored - 100;
            } else if (stored >= 1 && stored <= 13) {
                *recordType = 4087;
                *format = stored - 1;
            } else {
                *recordType = 4088;
            }
            break;
        case CPText::FieldKind::Unknown:
            if (m_owner->FieldRecord() == 0)
                return S_FALSE;
            *recordType = m_owner->FieldRecord();
            break;
        }
        *position = at;
        return S_OK;
    }
    // Pairs past the text or turned about are left out.
    STDMETHODIMP SetLinkRanges(LONG count, const LONG* ranges) override
    {
        // A count of 0 needs no array and hands the text an empty list.
        if (count < 0 || (count > 0 && !ranges))
            return E_INVALIDARG;
        std::vector<std::pair<int, int>> links;
        const LONG length = LONG(m_owner->GetStoredText().size()) + 1; // the closing mark
        for (LONG i = 0; i < count; ++i) {
            // For a text of 10 characters the limit is 11: the pair 4, 50 becomes 4-11, while 12,
            // 15 is cut to 12-11 and dropped by the test below.
            const LONG from = ranges[2 * i], to = std::min(ranges[2 * i + 1], length);
            if (from >= 0 && from < to)
                links.emplace_back(int(from), int(to));
        }
        m_owner->SetLinkRanges(std::move(links));
        return S_OK;
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Each interface is a separate base with its own address inside the object, so the cast
        // has to name the base that was asked for. Other ids, IUnknown included, are left to
        // TearOff, so the object's identity is the same through all three interfaces.
        if (ppv && riid == qvcom::uuid_of<IQVPPTTextField>()) {
            *ppv = static_cast<IQVPPTTextField*>(this);
            AddRef();
            return S_OK;
        }
        if (ppv && riid == qvcom::uuid_of<IQVPPTTextLinks>()) {
            *ppv = static_cast<IQVPPTTextLinks*>(this);
            AddRef();
            return S_OK;
        }
        return TearOff::QueryInterface(riid, ppv);
    }
    // The bases all declare these two; a single override keeps references taken through one
    // interface and released through another in balance.
    STDMETHODIMP_(ULONG) AddRef() override { return TearOff::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return TearOff::Release(); }
    STDMETHODIMP SetSpecInfo(LONG count, SpecInfoChunk* sic) override
    {
        if (count == 0)
            return S_FALSE;
        if (!sic)
            return E_INVALIDARG;
        TaskBlock owned{sic};
        if (count < 0)
            return E_INVALIDARG;
        return Guarded([&] {
            return exchange::SetSpecInfo(*m_owner, count,
                                         {reinterpret_cast<const BYTE*>(sic), size_t(count) * kSpecRecord});
        });
    }
    STDMETHODIMP GetSpecInfo(LONG* count, SpecInfoChunk** sic) override
    {
        return Get(count, sic, [&](LONG* n, std::vector<BYTE>* out) { return exchange::GetSpecInfo(*m_owner, n, out); });
    }
    STDMETHODIMP SetRulerInfo(RulerInfo* ri) override
    {
        if (!ri)
            return S_FALSE;
        TaskBlock owned{ri};
        return Guarded([&] {
            // The interface passes no size, so the caller's block must be kBytes long in full.
            return exchange::SetRulerInfo(*m_owner, {reinterpret_cast<const BYTE*>(ri), CPRulerInfo::kBytes});
        });
    }
    STDMETHODIMP GetRulerInfo(RulerInfo** ri) override
    {
        if (!ri)
            return E_INVALIDARG;
        return Guarded([&] {
            std::vector<BYTE> bytes;
            HRESULT hr = exchange::GetRulerInfo(*m_owner, &bytes);
            // On S_FALSE the caller's pointer keeps its earlier value, so callers must go by the
            // result code.
            if (hr != S_OK)
                return hr;
            RulerInfo* copy = TaskCopy<RulerInfo>(bytes);
            if (!copy)
                return E_OUTOFMEMORY;
            *ri = copy;
            return S_OK;
        });
    }

private:
    // The common path of the array getters: clear the outputs, let `read` fill a vector, then copy
    // it into task memory. Count and block are stored together after the copy has succeeded, so a
    // failure never leaves a count without its block.
    template <class T, class F>
    HRESULT Get(LONG* count, T** out, F&& read)
    {
        if (!count || !out)
            return E_INVALIDARG;
        *count = 0;
        *out = nullptr;
        return Guarded([&] {
            std::vector<BYTE> bytes;
            LONG n = 0;
            HRESULT hr = read(&n, &bytes);
            // A successful read with no bytes also answers S_FALSE, which keeps TaskCopy's null
            // below to mean lack of memory.
            if (hr != S_OK || bytes.empty())
                return hr == S_OK ? S_FALSE : hr;
            T* block = TaskCopy<T>(bytes);
            if (!block)
                return E_OUTOFMEMORY;
            *count = n;
            *out = block;
            return S_OK;
        });
    }
};

// Works on one level's format at a time. Its blocks are single formats without a start and end, so
// they go through ReadParaBlock, NewParaBlock and the 24-byte character chunk instead of the array
// readers.
class TextStyleHost final : public TearOff<CPTextStyle, IQVPPTTextStyle> {
public:
    using TearOff::TearOff;

    STDMETHODIMP GetLevelCount(LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = m_owner->LevelCount();
        return *count > 0 ? S_OK : S_FALSE;
    }
    STDMETHODIMP SetLevelParaformat(LONG level, PptParaFormat* pf) override
    {
        if (!pf)
            return E_INVALIDARG;
        CPParaFormat format;
        if (!ReadParaBlock(reinterpret_cast<const BYTE*>(pf), format))
            return E_INVALIDARG; // not taken: the caller frees it
        // Comes after the parse on purpose: taken earlier, a refused block would be freed here and
        // then again by the caller.
        TaskBlock owned{pf};
        return Guarded([&] { return m_owner->SetLevelParaFormat(int(level), format) ? S_OK : E_FAIL; });
    }
    STDMETHODIMP SetLevelCharformat(LONG level, PptCharFormat* cf) override
    {
        if (!cf)
            return E_INVALIDARG;
        TaskBlock owned{cf};
        const CPCharFormat format = CPCharFormat::FromChunk(std::span<const BYTE, 24>(reinterpret_cast<const BYTE*>(cf), 24));
        return Guarded([&] { return m_owner->SetLevelCharFormat(int(level), format) ? S_OK : E_FAIL; });
    }
    STDMETHODIMP GetLevelParaformat(LONG level, PptParaFormat** ppf) override
    {
        if (!ppf)
            return E_INVALIDARG;
        *ppf = nullptr;
        CPParaFormat format;
        m_owner->GetLevelParaFormat(int(level), format);
        BYTE* block = NewParaBlock(format);
        if (!block)
            return E_OUTOFMEMORY;
        *ppf = reinterpret_cast<PptParaFormat*>(block);
        return S_OK;
    }
    STDMETHODIMP GetLevelCharformat(LONG level, PptCharFormat** pcf) override
    {
        if (!pcf)
            return E_INVALIDARG;
        *pcf = nullptr;
        CPCharFormat format;
        m_owner->GetLevelCharFormat(int(level), format);
        auto* block = static_cast<BYTE*>(CoTaskMemAlloc(24));
        if (!block)
            return E_OUTOFMEMORY;
        // Fills all 24 bytes, padding included, so no uninitialised memory reaches the caller.
        format.ToChunk(std::span<BYTE, 24>(block, 24));
        *pcf = reinterpret_cast<PptCharFormat*>(block);
        return S_OK;
    }
};

class FontsHost final : public TearOff<CPFontTable, IQVPPTFonts> {
public:
    using TearOff::TearOff;

    STDMETHODIMP GetCount(LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = m_owner->GetCount();
        return S_OK;
    }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP GetFonts(LONG, LONG* count, unsigned char** entries) override
    {
        if (!count || !entries)
            return E_INVALIDARG;
        *count = 0;
        *entries = nullptr;
        return Guarded([&] {
            const std::vector<BYTE> packed = m_owner->PackEntries();
            // An empty table answers S_FALSE with a count of 0 and a null pointer, not an error.
            if (packed.empty())
                return S_FALSE;
            BYTE* block = TaskCopy<BYTE>(packed);
            if (!block)
                return E_OUTOFMEMORY;
            *count = m_owner->GetCount();
            *entries = block;
            return S_OK;
        });
    }
    STDMETHODIMP AddFont(FontEntityInfo* entry) override
    {
        if (!entry)
            return E_INVALIDARG;
        TaskBlock owned{entry};
        // The filter hands a plain 74-byte entry; embedded data it may announce is not there.
        std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(entry), reinterpret_cast<const BYTE*>(entry) + 74);
        bytes[68] = 0;
        return Guarded([&] {
            CPFontEntry parsed;
            size_t used = 0;
            if (!CPFontEntry::Read(bytes, parsed, used))
                return E_INVALIDARG;
            m_owner->AddEntry(parsed);
            return S_OK;
        });
    }
};

} // namespace

IQVPPTText* TextInterface(CPText* text) { return text ? new TextHost(text) : nullptr; }
IQVPPTTextStyle* TextStyleInterface(CPTextStyle* style) { return style ? new TextStyleHost(style) : nullptr; }
IQVPPTFonts* FontsInterface(CPFontTable* fonts) { return fonts ? new FontsHost(fonts) : nullptr; }

size_t ParaBlockSize(const BYTE* block)
{
    if (!block)
        return 0;
    const DWORD mask = DWORD(block[0] | block[1] << 8 | block[2] << 16 | DWORD(block[3]) << 24);
    // This block is a packed record without its first 8 bytes, so the tab count found at offset 42
    // there is at 34 here.
    const SHORT tabs = TabCountAt(block + 34);
    if (tabs < 0)
        return 0;
    // Three stops with the tab bit set give 48 + 12 = 60 bytes. Without the bit the count is
    // ignored and the size is 48.
    return 48 + ((mask & kParaTabs) ? 4 * size_t(std::min<SHORT>(tabs, kMaxTabs)) : 0);
}

bool ReadParaBlock(const BYTE* block, CPParaFormat& out)
{
    const size_t size = ParaBlockSize(block);
    if (size == 0)
        return false;
    // As one packed record: start and end in front, the tab count the stops that follow.
    std::vector<BYTE> record(8 + size, 0);
    std::memcpy(record.data() + 8, block, size);
    // The count is worked out from the measured size, not copied, so that the record states
    // exactly the stops it holds: 60 bytes give 3. A block that states 40 stops, or states some
    // without the tab bit, would otherwise promise bytes that are not in the record, and
    // ReadParaFormats would refuse it.
    const WORD tabs = WORD((size - 48) / 4);
    record[42] = BYTE(tabs);
    record[43] = BYTE(tabs >> 8);
    std::vector<ParaRun> runs;
    if (!qvshow::packed::ReadParaFormats(record, 1, runs) || runs.size() != 1)
        return false;
    out = runs.front().format;
    DropBulletFieldsItsFlagsTurnOff(out);
    return true;
}

BYTE* NewParaBlock(const CPParaFormat& format)
{
    ParaRun run;
    run.format = format;
    // The reverse of ReadParaBlock: the format is written as a record of a single run, whose start
    // and end mean nothing here and are cut off.
    const std::vector<BYTE> record = qvshow::packed::WriteParaFormats({run});
    // One run always yields a record longer than 8 bytes, so the subtraction cannot wrap.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(record.size() - 8));
    if (block)
        std::memcpy(block, record.data() + 8, record.size() - 8);
    return block;
}

} // namespace qvshow::filterhost
