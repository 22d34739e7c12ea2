/*
 * Moves text, format runs, language runs and the ruler between a CPText and the filter's byte
 * arrays. The format, language and ruler setters parse the whole block before they touch the text,
 * so a malformed block changes nothing. Character runs and characters depend on each other:
 * SetCharformats inspects and narrows the symbol characters already stored, so the text has to be
 * set before its runs, and GetText widens those characters again by looking at the runs.
 */
#include "apps/qvshow/text/TextExchange.h"

#include "apps/qvshow/text/Text.h"
#include "platform/com/OleAuto.h"

#include <algorithm>
#include <cstring>

namespace qvshow::exchange {

HRESULT SetText(CPText& text, ULONG flags, BSTR value)
{
    if (flags & 1) {
        text.StoreText(u"");
        UINT bytes = value ? SysStringByteLen(value) : 0;
        // The BSTR carries bytes here, so its length is taken in bytes and may be odd. A 5-byte
        // value gives a 6-byte buffer ending in 0; a null or empty one gives two zero bytes.
        if (bytes == 0)
            bytes = 1;
        std::vector<BYTE> data(size_t(bytes) + 1, 0);
        if (value)
            std::memcpy(data.data(), value, std::min<size_t>(SysStringByteLen(value), data.size()));
        text.SetRichStream(data);
        text.SetFlags(CPText::kRichCurrent, CPText::kPlainGiven | CPText::kPlainCurrent);
        return S_OK;
    }
    text.StoreText(value ? std::u16string_view(value, SysStringLen(value)) : std::u16string_view());
    return S_OK;
}

HRESULT GetText(CPText& text, ULONG flags, BSTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (flags & 1) {
        if (!(text.Flags() & CPText::kRichCurrent))
            return S_FALSE;
        text.GetBytesAsString(out);
        return S_OK;
    }
    if (!(text.Flags() & CPText::kPlainCurrent))
        return S_FALSE;
    std::u16string s = text.GetString();
    // A symbol font's characters go back in the private-use form they came in (SetCharformats
    // narrowed them for showing): as plain letters the read takes them for text of another font.
    for (const CharRun& run : text.CharRuns()) {
        if (!(run.format.mask & kCharSymbolFont) || run.format.symbolFont < 0)
            continue;
        // Run ends are cut to the string, since a run may reach past it. 0x41 goes out as 0xF041,
        // while characters below 0x20, such as paragraph breaks, stay as they are.
        for (int i = std::max(run.start, 0); i < std::min<int>(run.end, int(s.size())); ++i)
            if (s[size_t(i)] >= 0x20 && s[size_t(i)] <= 0xFF)
                s[size_t(i)] = char16_t(0xF000 | s[size_t(i)]);
    }
    *out = SysAllocStringLen(s.data(), UINT(s.size()));
    return S_OK;
}

HRESULT ClearFormat(CPText& text)
{
    text.ReplaceRunsForImport({}, {});
    return S_OK;
}

HRESULT SetParaformats(CPText& text, LONG count, std::span<const BYTE> block)
{
    if (count == 0)
        return S_FALSE;
    if (!block.data())
        return E_INVALIDARG;
    std::vector<ParaRun> runs;
    if (!qvshow::packed::ReadParaFormats(block, count, runs))
        return E_INVALIDARG;
    for (ParaRun& run : runs)
        DropBulletFieldsItsFlagsTurnOff(run.format);
    std::vector<ParaRun> all = text.ParaRuns();
    // New runs go behind the existing ones, so repeated calls add up. ReplaceRunsForImport takes
    // both lists, hence the character runs are handed back unchanged.
    all.insert(all.end(), runs.begin(), runs.end());
    text.ReplaceRunsForImport(text.CharRuns(), all);
    return S_OK;
}

HRESULT SetCharformats(CPText& text, LONG count, std::span<const BYTE> block)
{
    if (count == 0)
        return S_FALSE;
    if (!block.data())
        return E_INVALIDARG;
    std::vector<CharRun> runs;
    if (!qvshow::packed::ReadCharFormats(block, count, runs))
        return E_INVALIDARG;
    std::vector<CharRun> all = text.CharRuns();
    std::u16string copy = text.GetString();
    bool changed = false;
    for (const CharRun& run : runs) {
        if (!(run.format.mask & kCharSymbolFont) || copy.empty()) {
            all.push_back(run);
            continue;
        }
        const LONG end = std::min<LONG>(run.end, LONG(copy.size()));
        LONG i = std::max<LONG>(run.start, 0);
        // An empty run, or one wholly past the text, has no characters to classify and is kept
        // unsplit.
        if (i >= end) {
            all.push_back(run);
            continue;
        }
        auto symbol = [&](LONG k) { return copy[size_t(k)] >= 0xF020 && copy[size_t(k)] <= 0xF0FF; };
        // With the text U+F041 U+F042 "x" and a run 0-3, the pieces are 0-2 with the symbol font
        // and 2-3 without it, and the text becomes "ABx". Each character is tested before it is
        // narrowed, because its low byte alone no longer counts as a symbol.
        while (i < end) {
            const bool sym = symbol(i);
            LONG j = i;
            while (j < end && symbol(j) == sym) {
                if (sym) {
                    copy[size_t(j)] = char16_t(copy[size_t(j)] & 0xFF);
                    changed = true;
                }
                ++j;
            }
            CharRun piece = run;
            piece.start = i;
            piece.end = j;
            if (!sym) {
                // Without the symbol bit GetText leaves this stretch alone; with it, plain letters
                // would go out as private-use characters.
                piece.format.symbolFont = -1;
                piece.format.mask &= ~DWORD(kCharSymbolFont);
            }
            all.push_back(piece);
            i = j;
        }
    }
    if (changed)
        text.ReplaceShownText(copy);
    text.ReplaceRunsForImport(all, text.ParaRuns());
    return S_OK;
}

HRESULT SetSpecInfo(CPText& text, LONG count, std::span<const BYTE> block)
{
    if (count == 0)
        return S_FALSE;
    if (!block.data())
        return E_INVALIDARG;
    std::vector<LanguageRun> runs;
    if (!qvshow::packed::ReadSpecInfo(block, count, runs))
        return E_INVALIDARG;
    for (const LanguageRun& r : runs)
        text.AppendLanguageRun(r);
    return S_OK;
}

HRESULT GetParaformats(CPText& text, LONG* count, std::vector<BYTE>* out)
{
    if (!count || !out)
        return E_INVALIDARG;
    *count = 0;
    out->clear();
    if (!(text.Flags() & CPText::kRunsCurrent) || text.ParaRuns().empty())
        return S_FALSE;
    *out = qvshow::packed::WriteParaFormats(text.ParaRuns());
    *count = LONG(text.ParaRuns().size());
    return S_OK;
}

HRESULT GetCharformats(CPText& text, LONG* count, std::vector<BYTE>* out)
{
    if (!count || !out)
        return E_INVALIDARG;
    *count = 0;
    out->clear();
    if (!(text.Flags() & CPText::kRunsCurrent) || text.CharRuns().empty())
        return S_FALSE;
    *out = qvshow::packed::WriteCharFormats(text.CharRuns());
    *count = LONG(text.CharRuns().size());
    return S_OK;
}

HRESULT GetSpecInfo(CPText& text, LONG* count, std::vector<BYTE>* out)
{
    if (!count || !out)
        return E_INVALIDARG;
    *count = LONG(text.LanguageRuns().size());
    out->clear();
    if (*count == 0)
        return S_FALSE;
    *out = qvshow::packed::WriteSpecInfo(text.LanguageRuns());
    return S_OK;
}

HRESULT SetRulerInfo(CPText& text, std::span<const BYTE> block)
{
    if (!block.data())
        return S_FALSE;
    // Parsed into a local, so a refused block leaves the text's ruler as it was.
    CPRulerInfo ruler;
    if (!CPRulerInfo::Read(block, ruler))
        return S_FALSE;
    text.GetRuler() = ruler;
    return S_OK;
}

HRESULT GetRulerInfo(CPText& text, std::vector<BYTE>* out)
{
    if (!out)
        return E_INVALIDARG;
    if (text.GetRuler().mask == 0)
        return S_FALSE;
    // Sized before the fixed-length span is laid over it, as Write fills exactly kBytes bytes.
    out->assign(CPRulerInfo::kBytes, 0);
    text.GetRuler().Write(std::span<BYTE, CPRulerInfo::kBytes>(out->data(), CPRulerInfo::kBytes));
    return S_OK;
}

} // namespace qvshow::exchange
