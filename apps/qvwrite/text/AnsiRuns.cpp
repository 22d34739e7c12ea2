// Body text in the older file form: one byte a character, in the code page of the character
// set of the run's font.
#include "apps/qvwrite/text/NativeRecords.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/CodePage.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace wnative {

namespace {

// Equality looks at the code page alone, so the searches below match entries by page and the
// charset is just carried along.
struct CodePageInfo {
    UINT codePage;
    BYTE charset;
    bool operator==(const CodePageInfo& o) const { return codePage == o.codePage; }
};

using Candidates = std::vector<CodePageInfo>;

// The enumeration callback takes no context argument, so its result list is passed through this
// pointer, which is set only while CandidateMap builds its map.
std::vector<UINT>* g_enumerated = nullptr;

BOOL CALLBACK CollectCodePage(LPWSTR name)
{
    // Leading digits build the number, so "1252" goes 1, 12, 125, 1252. A name that does not begin
    // with a digit gives 0.
    UINT cp = 0;
    for (const char16_t* p = name; *p >= u'0' && *p <= u'9'; ++p)
        cp = cp * 10 + UINT(*p - u'0');
    g_enumerated->push_back(cp);
    return TRUE;
}

// Each character to the installed single-byte code pages that hold it, by code-page number.
const std::map<char16_t, Candidates>& CandidateMap()
{
    static std::map<char16_t, Candidates> map;
    static std::once_flag once;
    // The map is built once even when threads race for it, which also keeps g_enumerated to one
    // user at a time.
    std::call_once(once, [] {
        std::vector<UINT> pages;
        g_enumerated = &pages;
        EnumSystemCodePagesW(CollectCodePage, CP_INSTALLED);
        g_enumerated = nullptr;
        std::sort(pages.begin(), pages.end());
        pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
        for (UINT cp : pages) {
            // With TCI_SRCCODEPAGE the number itself travels in the pointer argument. A page with
            // no charset is skipped, since a run's font could not record it.
            CHARSETINFO info{};
            if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(cp)), &info, TCI_SRCCODEPAGE))
                continue;
            // Bytes 1 to 255 fill slots 0 to 254 and a terminator takes slot 255; the loop over
            // the result stops at 255 units to leave that terminator out.
            char bytes[256];
            for (int b = 1; b < 256; ++b)
                bytes[b - 1] = char(b);
            bytes[255] = 0;
            char16_t units[256] = {};
            const int n = MultiByteToWideChar(cp, 0, bytes, 256, units, 256);
            for (int k = 0; k < std::min(n, 255); ++k) {
                Candidates& list = map[units[k]];
                const CodePageInfo entry{cp, BYTE(info.ciCharset)};
                // Several bytes of one page may decode to the same character, but the page is
                // listed once.
                if (std::find(list.begin(), list.end(), entry) == list.end())
                    list.push_back(entry);
            }
        }
        for (auto& [ch, list] : map)
            std::sort(list.begin(), list.end(), [](const CodePageInfo& a, const CodePageInfo& b) { return a.codePage < b.codePage; });
    });
    return map;
}

const Candidates* CandidatesOf(char16_t c)
{
    const auto& map = CandidateMap();
    auto it = map.find(c);
    return it == map.end() || it->second.empty() ? nullptr : &it->second;
}

// Keeps the order of `a`, so a result cut from a sorted list stays sorted: {1250, 1252} with
// {1251, 1252} leaves {1252}.
Candidates Intersect(const Candidates& a, const Candidates& b)
{
    Candidates out;
    for (const CodePageInfo& x : a)
        if (std::find(b.begin(), b.end(), x) != b.end())
            out.push_back(x);
    return out;
}

// Charset 255, the default charset and any charset the system can't translate fall back to the
// ANSI page.
UINT CodePageOfCharset(BYTE charset)
{
    CHARSETINFO info{};
    if (charset != 255 && charset != DEFAULT_CHARSET &&
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(charset)), &info, TCI_SRCCHARSET))
        return info.ciACP;
    return GetACP();
}

BYTE RunCharset(const CTextBody& body, int run)
{
    return body.ResolveFontStyle(body.charRuns[run].style, body.charRuns[run].named).m_nCharSet;
}

struct ByteRun {
    int start, end;
    CodePageInfo page;
};

// The runs over [from, to) keep their formats with another character set.
void SetRangeCharset(CTextBody& body, int from, int to, BYTE charset)
{
    // Makes a run begin exactly at pos by inserting a copy of the run found there, unless one
    // already starts at it.
    auto splitAt = [&](int pos) {
        const int r = body.FindCharRunAt(pos);
        if (body.charRuns[r].start != pos) {
            CharRun copy = body.charRuns[r];
            copy.start = pos;
            body.charRuns.InsertAt(r + 1, copy);
        }
    };
    // Both ends are split before anything changes. With one run over 0 to 10 and a range of 3 to
    // 7, runs then start at 0, 3 and 7, and only the one at 3 is altered. The last entry of
    // charRuns is never changed.
    splitAt(from);
    splitAt(to);
    for (int r = body.FindCharRunAt(from); r < body.charRuns.GetCount() - 1 && body.charRuns[r].start < to; ++r) {
        GFontStyle format = body.GetRunFontStyle(r);
        format.SetCharSet(charset);
        // The document is used unchecked here, so callers must make sure the body has one.
        body.charRuns[r].style = SHORT(body.document->FindOrAddFontStyle(format));
        body.charRuns[r].named = 0;
    }
}

} // namespace

// Cuts the text greedily into the longest stretches that a single code page can hold, then writes
// one byte per character so that positions in the bytes equal those in the text. It also changes
// the body: its character runs may be split and given other charsets.
std::string AnsiTextByRuns(CTextBody& body)
{
    const int n = body.text.GetCount();
    const CodePageInfo ansi{GetACP(), ANSI_CHARSET};
    std::vector<ByteRun> runs;
    for (int i = 0; i < n;) {
        Candidates set;
        bool any = false;
        if (const Candidates* c = CandidatesOf(body.text[i])) {
            set = *c;
            any = true;
        }
        int j = i + 1;
        for (; j < n; ++j) {
            const Candidates* c = CandidatesOf(body.text[j]);
            if (!c)
                continue; // a character no page holds does not end the run
            // The stretch began with characters no page holds, so the first known one supplies the
            // starting set.
            if (!any) {
                set = *c;
                any = true;
                continue;
            }
            Candidates both = Intersect(set, *c);
            // The set still describes the stretch without this character, which opens the next
            // one. If 1251 is all that is left and the new character is only in 1250 and 1252, the
            // stretch ends here.
            if (both.empty())
                break;
            set = std::move(both);
        }
        // The lists ascend, so the lowest-numbered remaining page wins; a stretch with no known
        // character takes the ANSI page.
        runs.push_back(ByteRun{i, j, any ? set.front() : ansi});
        i = j;
    }
    std::string bytes(size_t(n), '\0');
    for (const ByteRun& r : runs)
        for (int k = r.start; k < r.end; ++k) {
            char out[8] = {};
            const char16_t c = body.text[k];
            // Anything but exactly one byte becomes '?', because a longer result would shift all
            // later positions.
            const int got = WideCharToMultiByte(r.page.codePage, 0, &c, 1, out, sizeof out, nullptr, nullptr);
            bytes[size_t(k)] = got == 1 ? out[0] : '?';
        }
    // The runs' fonts take the character set the text was written in, so it reads back.
    const int lastUser = n - 3;
    if (body.document) {
        for (const ByteRun& r : runs) {
            // The last three characters keep their formats: with n = 10 a stretch from 5 to 10 is
            // changed only over 5 to 7, and with n of 3 or less nothing is.
            if (r.start >= lastUser)
                continue;
            const int end = std::min(r.end, lastUser);
            SHORT style = 0;
            BYTE named = 0;
            GFontStyle have;
            body.GetRangeFontStyle(r.start, end, style, named, have);
            if (have.m_nCharSet != r.page.charset)
                SetRangeCharset(body, r.start, end, r.page.charset);
        }
    }
    return bytes;
}

// The character runs must be in place and body.text must already hold a slot for each byte, as
// both are indexed here and neither is resized.
void TextFromAnsiRuns(CTextBody& body, const std::string& bytes)
{
    const int n = int(bytes.size());
    const int runs = body.charRuns.GetCount();
    for (int r = 0; r < runs; ++r) {
        // Clamping keeps a bad run table inside the bytes, and a run whose successor starts before
        // it comes out empty: starts 5 and 3 give 5 to 5.
        const int from = std::clamp(int(body.charRuns[r].start), 0, n);
        const int to = r + 1 < runs ? std::clamp(int(body.charRuns[r + 1].start), from, n) : n;
        const UINT cp = body.document ? CodePageOfCharset(RunCharset(body, r)) : GetACP();
        // Byte by byte: positions stay those of the bytes.
        for (int k = from; k < to; ++k) {
            char16_t unit = u'?';
            if (MultiByteToWideChar(cp, MB_PRECOMPOSED, &bytes[size_t(k)], 1, &unit, 1) != 1)
                unit = u'?';
            body.text[k] = unit;
        }
    }
    // Before the first run (a damaged table) the ANSI page.
    const int first = runs ? std::clamp(int(body.charRuns[0].start), 0, n) : n;
    for (int k = 0; k < first; ++k)
        MultiByteToWideChar(GetACP(), MB_PRECOMPOSED, &bytes[size_t(k)], 1, &body.text[k], 1);
}

} // namespace wnative
