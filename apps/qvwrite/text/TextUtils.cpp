/*
 * Normalizes line ends, recognizes and completes link addresses, answers questions about fonts,
 * deletes files by pattern and queries the clipboard and the running object table. The link
 * functions lower-case their text and test it against small pattern tables through WildcardMatch.
 * The closer font checks ask IsFontInstalled first, because GDI would quietly substitute another
 * face, and then measure through WithFont. Nothing is kept between calls except a registered
 * clipboard format, so the functions can be called in any order. Failing system calls end in a
 * default answer, not an error.
 */
#include "apps/qvwrite/text/TextUtils.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/ctx/Keys.h"
#include "platform/com/Moniker.h"
#include "platform/com/OleIdl.h"
#include "platform/user/Clipboard.h"
#include "platform/win/File.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cwctype>

namespace {

// Each unit read writes at most one, so the writer never overtakes the reader. "a", CR, LF, "b",
// LF, "c" becomes "a", CR, "b", CR, "c", and the result is 5, without the terminator.
template <class Char>
int Normalize(Char* text)
{
    if (!text)
        return 0;
    // Written in place behind the reader, so the previous original character is kept aside.
    Char* out = text;
    Char previous = 0;
    for (const Char* in = text; *in; ++in) {
        const Char c = *in;
        if (c == 26) {
            previous = c;
            continue;
        }
        if (c == '\n') {
            // Compared with the original character, not the one written: of two LFs in a row the
            // first was written as CR, and testing that would swallow the second.
            if (previous != '\r')
                *out++ = '\r';
            previous = c;
            continue;
        }
        *out++ = c;
        previous = c;
    }
    *out = 0;
    return int(out - text);
}

// The pair behind lp holds the wanted name and the answer. The comparison is case-sensitive;
// returning 0 ends the enumeration at the first hit.
int CALLBACK ExactFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp)
{
    auto* q = reinterpret_cast<std::pair<const std::u16string*, bool>*>(lp);
    if (std::u16string_view(lf->lfFaceName) == *q->first) {
        q->second = true;
        return 0;
    }
    return 1;
}

// A display font of the face, selected into a display context for the duration of fn.
template <class Fn>
auto WithFont(const std::u16string& face, Fn fn)
{
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    HFONT font = CreateFontW(-32, 0, 0, 0, 900, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str());
    HGDIOBJ old = ic && font ? SelectObject(ic, font) : nullptr;
    // The callback gets a null context when either object could not be made, and must cope with
    // it. It runs before the clean-up, which puts the old font back first because a font should
    // not be deleted while selected.
    auto result = fn(ic && font ? ic : nullptr);
    if (old)
        SelectObject(ic, old);
    if (font)
        DeleteObject(font);
    if (ic)
        DeleteDC(ic);
    return result;
}

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        c = char16_t(std::towlower(wint_t(c)));
    return s;
}

// Patterns must match the whole text and are mostly lower case, so callers lower the text first.
// "www[0-9].*" takes exactly one digit: "www2.x" fits, "www12.x" does not.
constexpr std::u16string_view kWeb[] = {u"http://*", u"www.*", u"https://*", u"www[0-9].*"};
constexpr std::u16string_view kMail[] = {u"mailto:*@*.*", u"*@*.*"};
constexpr std::u16string_view kOther[] = {u"ftp://*", u"file://*", u"gopher://*", u"news://*"};
constexpr std::u16string_view kAbsolute[] = {u"*:\\*", u"*://*", u"[mM][aA][iI][lL][tT][oO]:*"};

template <size_t N>
bool MatchesAny(const std::u16string_view (&patterns)[N], std::u16string_view text)
{
    for (std::u16string_view p : patterns)
        if (WildcardMatch(p, text))
            return true;
    return false;
}

} // namespace

int NormalizeLineEnds(char* text) { return Normalize(text); }
int NormalizeLineEndsW(char16_t* text) { return Normalize(text); }

bool WildcardMatch(std::u16string_view p, std::u16string_view t)
{
    // Iterative, with one remembered star: linear in practice and no recursion on input.
    size_t pi = 0, ti = 0, star = std::u16string_view::npos, mark = 0;
    auto single = [&](size_t& at, char16_t c) -> int {
        // 1 matched (at moves past the item), 0 not matched, -1 malformed set.
        if (p[at] != u'[') {
            const bool ok = p[at] == c;
            if (ok)
                ++at;
            return ok;
        }
        // The first "]" after the bracket closes the set, so it cannot be a member, and "[]"
        // matches nothing.
        const size_t close = p.find(u']', at + 1);
        if (close == std::u16string_view::npos)
            return -1;
        bool ok = false;
        for (size_t k = at + 1; k < close; ++k) {
            // A range needs a character on both sides of the dash: "[0-9]" is a range, while
            // "[a-]" means "a" or "-".
            if (k + 2 < close && p[k + 1] == u'-') {
                ok = ok || (c >= p[k] && c <= p[k + 2]);
                k += 2;
            } else {
                ok = ok || c == p[k];
            }
        }
        if (ok)
            at = close + 1;
        return ok;
    };
    while (ti < t.size()) {
        // Tested before literal characters, or a "*" in the text would use up the star as an
        // ordinary character.
        if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ti;
            continue;
        }
        if (pi < p.size()) {
            size_t at = pi;
            const int r = single(at, t[ti]);
            if (r < 0)
                return false;
            if (r) {
                pi = at;
                ++ti;
                continue;
            }
        }
        if (star == std::u16string_view::npos)
            return false;
        // On a mismatch the last star takes one more character and matching resumes behind it. For
        // "*ab" on "aab", "b" fails against the second "a", the star takes the first "a", and "ab"
        // then fits.
        pi = star + 1;
        ti = ++mark;
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

BOOL IsHyperlinkText(std::u16string_view text)
{
    std::u16string s = Lower(std::u16string(text));
    // Lets addresses typed with backslashes match too. A drive path such as "c:\x" is still no
    // hyperlink here, though MakeHyperlinkAddress accepts it as absolute.
    std::replace(s.begin(), s.end(), u'\\', u'/');
    return MatchesAny(kWeb, s) || MatchesAny(kMail, s) || MatchesAny(kOther, s);
}

int MakeHyperlinkAddress(int n, std::u16string& out, std::u16string& text)
{
    text = Lower(text);
    out.clear();
    if (MatchesAny(kAbsolute, text))
        out = text;
    else if (MatchesAny(kWeb, text))
        out = u"http://" + text;
    else if (MatchesAny(kMail, text))
        out = u"mailto:" + text;
    else
        return 0;
    // A negative n means no limit. A shortened address still returns 1.
    if (n >= 0 && out.size() > size_t(n))
        out.resize(size_t(n));
    std::replace(out.begin(), out.end(), u'\\', u'/');
    return 1;
}

void SplitCommaList(std::u16string_view text, std::vector<std::u16string>& items)
{
    std::u16string rest(text);
    // The added comma closes the last item, so the loop needs no special case: "a,,b" gives "a",
    // "" and "b", and empty text gives one empty item. Items are appended to what the vector
    // holds.
    rest += u',';
    for (size_t comma; (comma = rest.find(u',')) != std::u16string::npos;) {
        items.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
}

BOOL IsFontInstalled(const std::u16string& face)
{
    // The name must leave room for the terminator in lfFaceName, which the zeroed structure
    // supplies.
    if (face.empty() || face.size() >= LF_FACESIZE)
        return FALSE;
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!ic)
        return FALSE;
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    std::pair<const std::u16string*, bool> q{&face, false};
    EnumFontFamiliesExW(ic, &lf, ExactFace, reinterpret_cast<LPARAM>(&q), 0);
    DeleteDC(ic);
    return q.second;
}

BOOL FontHasNoCodePages(const std::u16string& face)
{
    if (!IsFontInstalled(face))
        return FALSE;
    return WithFont(face, [](HDC dc) {
        TEXTMETRICW tm{};
        return dc && GetTextMetricsW(dc, &tm) && tm.tmCharSet == SYMBOL_CHARSET ? TRUE : FALSE;
    });
}

BOOL FontCoversText(const std::u16string& face, std::u16string_view text)
{
    if (!IsFontInstalled(face))
        return TRUE;
    return WithFont(face, [&](HDC dc) {
        // Whatever cannot be checked counts as covered; FALSE needs a glyph positively reported
        // missing.
        if (!dc)
            return TRUE;
        TEXTMETRICW tm{};
        if (GetTextMetricsW(dc, &tm) && tm.tmCharSet == SYMBOL_CHARSET)
            return TRUE;
        std::vector<WORD> glyphs(text.size());
        if (GetGlyphIndicesW(dc, std::u16string(text).c_str(), int(text.size()), glyphs.data(),
                             GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
            return TRUE;
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // Controls and placeholders are never shown.
            if (c < 0x20)
                continue;
            if (glyphs[i] == 0xFFFF)
                return FALSE;
        }
        return TRUE;
    });
}

void DeleteMatchingFiles(const std::u16string& pattern, const std::u16string& folder)
{
    std::u16string base = folder;
    if (!base.empty() && base.back() != u'/' && base.back() != u'\\')
        base += u'/';
    const std::u16string search = base + pattern;
    // An empty pattern is refused, as the search would then name the folder itself.
    if (pattern.empty() || search.size() >= MAX_PATH)
        return;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(search.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::u16string> matches;
    do {
        // The search returns bare names, so the folder is put back in front.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            matches.push_back(base + found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // Deleted after the search, so that the listing does not change under it.
    for (const std::u16string& file : matches)
        DeleteFileW(file.c_str());
}

BOOL IsDrawingShapeOnClipboard()
{
    static const UINT format = RegisterClipboardFormatW(u"Office Drawing Shape Format");
    if (!format)
        return FALSE;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return FALSE;
    FORMATETC want{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    // Only asks whether the format is available; no data is transferred, so there is no medium to
    // free.
    const BOOL offered = data->QueryGetData(&want) == S_OK;
    data->Release();
    return offered;
}

BOOL IsNameInRunningObjectTable(const char16_t* name)
{
    if (!name)
        return FALSE;
    BOOL running = FALSE;
    IBindCtx* context = nullptr;
    if (SUCCEEDED(CreateBindCtx(0, &context))) {
        ULONG eaten = 0;
        IMoniker* moniker = nullptr;
        if (SUCCEEDED(MkParseDisplayName(context, name, &eaten, &moniker))) {
            IRunningObjectTable* table = nullptr;
            if (SUCCEEDED(GetRunningObjectTable(0, &table))) {
                // IsRunning answers "no" with S_FALSE, which is also a success code, so only S_OK
                // may count.
                running = table->IsRunning(moniker) == S_OK;
                table->Release();
            }
            moniker->Release();
        }
        context->Release();
    }
    return running;
}

CString GetDrawingResourceString(UINT id, const qvo::ctx::c_ctx& context)
{
    qvo::TPtr<qvo::rsrc::I_mgr> manager = context.entity<qvo::rsrc::I_mgr>(qvo::ctx::keys::host_entity);
    if (!manager)
        return CString();
    qvo::rsrc::I_str* text = manager->get_str(id);
    return text && text->text() ? CString(text->text()) : CString();
}
