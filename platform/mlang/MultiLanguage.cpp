// The font-linking class of MLang: code pages of characters by Unicode block, of fonts by their
// fontconfig coverage, and fonts mapped for code pages by fontconfig's choice of a covering face.
#include "platform/mlang/MLang.h"

#include "platform/com/Guid.h"
#include "platform/win/Registry.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <string>

namespace {

// Counts live MultiLanguage objects and LockServer locks together. DllCanUnloadNow answers S_OK
// only when it is 0.
std::atomic<LONG> g_locks{0};

struct CodePage {
    DWORD bit;
    UINT codePage;
    char32_t sample; // a character the code page has and its neighbours lack
};

// The order of rows matters: CodePagesToCodePage and MapFont take the first row that fits. A mask
// of FS_LATIN1 | FS_GREEK with a default outside it therefore yields 1252.
constexpr CodePage kCodePages[] = {
    {FS_LATIN1, 1252, 0xE9},       {FS_LATIN2, 1250, 0x151},     {FS_CYRILLIC, 1251, 0x416},
    {FS_GREEK, 1253, 0x3A9},       {FS_TURKISH, 1254, 0x11F},    {FS_HEBREW, 1255, 0x5D0},
    {FS_ARABIC, 1256, 0x628},      {FS_BALTIC, 1257, 0x173},     {FS_VIETNAMESE, 1258, 0x1A1},
    {FS_THAI, 874, 0xE01},         {FS_JISJAPAN, 932, 0x3042},   {FS_CHINESESIMP, 936, 0x4EEC},
    {FS_WANSUNG, 949, 0xD55C},     {FS_CHINESETRAD, 950, 0x5011},
};

constexpr DWORD kAll = FS_LATIN1 | FS_LATIN2 | FS_CYRILLIC | FS_GREEK | FS_TURKISH | FS_HEBREW | FS_ARABIC |
                       FS_BALTIC | FS_VIETNAMESE | FS_THAI | FS_JISJAPAN | FS_CHINESESIMP | FS_WANSUNG |
                       FS_CHINESETRAD;
constexpr DWORD kCjk = FS_JISJAPAN | FS_CHINESESIMP | FS_WANSUNG | FS_CHINESETRAD;

// The code pages that hold the character (0 when none of the table does).
DWORD CharCodePages(char32_t c)
{
    // ASCII belongs to every code page of the table, so on its own it never ends a run that has
    // any code page.
    if (c < 0x80)
        return kAll;
    // The answer goes by block, not by looking into each code page: 0xE9 gives Latin 1, Latin 2,
    // Turkish and Baltic, while 0x80 to 0x9F give Latin 1 alone.
    if (c < 0x100)
        return FS_LATIN1 | (c >= 0xA0 ? FS_LATIN2 | FS_TURKISH | FS_BALTIC : 0);
    if (c < 0x180)
        return FS_LATIN2 | FS_TURKISH | FS_BALTIC;
    // Spans the horned letters of Vietnamese, U+01A0, U+01A1, U+01AF and U+01B0.
    if (c >= 0x1A0 && c < 0x1B1)
        return FS_VIETNAMESE;
    if (c >= 0x370 && c < 0x400)
        return FS_GREEK;
    if (c >= 0x400 && c < 0x530)
        return FS_CYRILLIC;
    if (c >= 0x590 && c < 0x600)
        return FS_HEBREW;
    if (c >= 0x600 && c < 0x700)
        return FS_ARABIC;
    if (c >= 0xE00 && c < 0xE80)
        return FS_THAI;
    // Hangul in its three forms: conjoining jamo, compatibility jamo and whole syllables.
    if ((c >= 0x1100 && c < 0x1200) || (c >= 0x3130 && c < 0x3190) || (c >= 0xAC00 && c < 0xD7B0))
        return FS_WANSUNG;
    // Kana are in all four East Asian code pages, so a run of kana stays open to each of them
    // until other characters or the priority narrow it.
    if (c >= 0x3040 && c < 0x3100)
        return FS_JISJAPAN | FS_CHINESESIMP | FS_WANSUNG | FS_CHINESETRAD;
    if ((c >= 0x3000 && c < 0x3040) || (c >= 0x4E00 && c < 0xA000) || (c >= 0xFF00 && c < 0xFFF0))
        return kCjk;
    return 0;
}

std::once_flag g_fcOnce;

void InitFontconfig()
{
    // Calls may come from several threads; call_once makes the later ones wait until FcInit has
    // finished.
    std::call_once(g_fcOnce, [] { FcInit(); });
}

// The fontconfig match of a LOGFONT's face, or null.
FcPattern* MatchFace(const LOGFONTW& lf)
{
    InitFontconfig();
    std::string family;
    for (const WCHAR* p = lf.lfFaceName; *p && p < lf.lfFaceName + LF_FACESIZE; ++p) {
        const char32_t c = *p;
        // fontconfig takes UTF-8, so each UTF-16 unit is encoded by hand: 0x3042 becomes the bytes
        // E3 81 82.
        if (c < 0x80) {
            family.push_back(char(c));
        } else if (c < 0x800) {
            family.push_back(char(0xC0 | (c >> 6)));
            family.push_back(char(0x80 | (c & 0x3F)));
        } else {
            family.push_back(char(0xE0 | (c >> 12)));
            family.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            family.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    FcPattern* pat = FcPatternCreate();
    // With an empty face name no family is asked for, and fontconfig picks its default.
    if (!family.empty())
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch. The first applies the configured aliases,
    // which is how a name such as Arial leads to an installed family.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FcPatternDestroy(pat);
    // The caller owns the returned pattern and must destroy it.
    return m;
}

// The family of a scalable face that has the character, or empty.
std::u16string FamilyWith(char32_t c)
{
    InitFontconfig();
    FcPattern* pat = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, c);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    std::u16string out;
    if (m) {
        FcCharSet* have = nullptr;
        FcChar8* family = nullptr;
        // FcFontMatch returns the closest font even when that lacks the character, so the coverage
        // is checked here. The charset and family string belong to m and are valid only until it
        // is destroyed.
        if (FcPatternGetCharSet(m, FC_CHARSET, 0, &have) == FcResultMatch && FcCharSetHasChar(have, c) &&
            FcPatternGetString(m, FC_FAMILY, 0, &family) == FcResultMatch) {
            // Family names are ASCII or UTF-8; decode the latter.
            const unsigned char* s = family;
            while (*s) {
                // The lead byte tells the length: C3 A9 takes the two-byte branch and gives (3 <<
                // 6) | 0x29 = 0xE9. The tests on the following bytes keep a cut-off sequence from
                // running past the terminator.
                char32_t v = *s++;
                if (v >= 0xC0 && v < 0xE0 && *s) {
                    v = ((v & 0x1F) << 6) | (*s++ & 0x3F);
                } else if (v >= 0xE0 && s[0] && s[1]) {
                    v = ((v & 0x0F) << 12) | ((s[0] & 0x3F) << 6) | (s[1] & 0x3F);
                    s += 2;
                }
                out.push_back(char16_t(v));
            }
        }
        FcPatternDestroy(m);
    }
    // The pattern holds its own hold on the charset, so both are released here whether or not a
    // face was found.
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    return out;
}

// Apart from its reference count the object has no state: each call works from its arguments, the
// table above and fontconfig.
class MultiLanguage final : public IMLangFontLink2 {
public:
    MultiLanguage() { ++g_locks; }
    ~MultiLanguage() { --g_locks; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == qvcom::uuid_of<IMLangCodePages>() ||
            riid == qvcom::uuid_of<IMLangFontLink2>()) {
            *ppv = static_cast<IMLangFontLink2*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because m_refs no longer exists after delete this.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    STDMETHODIMP GetCharCodePages(WCHAR ch, DWORD* pdwCodePages) override
    {
        if (!pdwCodePages)
            return E_INVALIDARG;
        *pdwCodePages = CharCodePages(ch);
        return S_OK;
    }
    // The code pages of the longest piece from the start whose characters share one; the priority
    // code pages win where the first character allows them.
    STDMETHODIMP GetStrCodePages(const WCHAR* s, LONG n, DWORD priority, DWORD* pdwCodePages, LONG* pcch) override
    {
        if (!s || n <= 0 || !pdwCodePages)
            return E_INVALIDARG;
        // For "ABC" followed by kana, with Latin 1 and Cyrillic as priority, the mask starts as
        // all code pages, narrows to those two, and becomes empty at the first kana, so the length
        // is 3. A first character without any code page gives mask 0 and length 1, so a caller
        // still moves on.
        DWORD running = CharCodePages(s[0]);
        // The priority narrows the mask only if something is left. Narrowing can shorten a run:
        // "A" then a Greek letter has length 2 without priority, but 1 with FS_LATIN1.
        if (running & priority)
            running &= priority;
        LONG i = 1;
        for (; i < n; ++i) {
            const DWORD c = CharCodePages(s[i]);
            if (!(running & c))
                break;
            running &= c;
        }
        *pdwCodePages = running;
        if (pcch)
            *pcch = i;
        return S_OK;
    }
    STDMETHODIMP CodePageToCodePages(UINT codePage, DWORD* pdwCodePages) override
    {
        if (!pdwCodePages)
            return E_INVALIDARG;
        // An unknown code page gives both a zero mask and E_FAIL.
        for (const CodePage& cp : kCodePages)
            if (cp.codePage == codePage) {
                *pdwCodePages = cp.bit;
                return S_OK;
            }
        *pdwCodePages = 0;
        return E_FAIL;
    }
    STDMETHODIMP CodePagesToCodePage(DWORD codePages, UINT defaultCodePage, UINT* puCodePage) override
    {
        if (!puCodePage)
            return E_INVALIDARG;
        // The default wins only if its bit is in the mask; otherwise the first row of the table
        // that fits does. Cyrillic and Greek with default 1253 give 1253, with default 1252 they
        // give 1251. When nothing fits, the output is left untouched.
        for (const CodePage& cp : kCodePages)
            if (cp.codePage == defaultCodePage && (codePages & cp.bit)) {
                *puCodePage = defaultCodePage;
                return S_OK;
            }
        for (const CodePage& cp : kCodePages)
            if (codePages & cp.bit) {
                *puCodePage = cp.codePage;
                return S_OK;
            }
        return E_FAIL;
    }
    // The code pages whose sample character the font's face has.
    STDMETHODIMP GetFontCodePages(HDC, HFONT font, DWORD* pdwCodePages) override
    {
        if (!pdwCodePages)
            return E_INVALIDARG;
        *pdwCodePages = 0;
        LOGFONTW lf{};
        if (!font || GetObjectW(font, sizeof lf, &lf) == 0)
            return E_FAIL;
        // The face is found again by name alone; the weight, the slant and the device context play
        // no part in the answer.
        FcPattern* m = MatchFace(lf);
        if (!m)
            return E_FAIL;
        FcCharSet* have = nullptr;
        // One sample character stands for its whole code page. The charset belongs to m, so it is
        // not freed separately, and without one the mask stays 0 while the call succeeds.
        if (FcPatternGetCharSet(m, FC_CHARSET, 0, &have) == FcResultMatch)
            for (const CodePage& cp : kCodePages)
                if (FcCharSetHasChar(have, cp.sample))
                    *pdwCodePages |= cp.bit;
        FcPatternDestroy(m);
        return S_OK;
    }
    STDMETHODIMP ReleaseFont(HFONT font) override
    {
        if (!font)
            return E_INVALIDARG;
        // The font is deleted at once, so the caller must first select it out of any device
        // context.
        DeleteObject(font);
        return S_OK;
    }
    // MapFont asks fontconfig anew at each call, so there is no stored mapping to drop.
    STDMETHODIMP ResetFontMapping() override { return S_OK; }
    // A font like the context's current one in a face that has the character (or the first of the
    // code pages' samples that some face has).
    STDMETHODIMP MapFont(HDC dc, DWORD codePages, WCHAR ch, HFONT* pFont) override
    {
        if (!pFont)
            return E_INVALIDARG;
        *pFont = nullptr;
        std::u16string family;
        // The character comes first; the code pages are tried only if it is 0 or no face has it.
        if (ch)
            family = FamilyWith(ch);
        // The empty test stops the search at the first sample that some face has. With FS_GREEK
        // alone, only 0x3A9 is looked up.
        for (const CodePage& cp : kCodePages)
            if (family.empty() && (codePages & cp.bit))
                family = FamilyWith(cp.sample);
        if (family.empty())
            return E_FAIL;
        LOGFONTW lf{};
        HGDIOBJ current = dc ? GetCurrentObject(dc, OBJ_FONT) : nullptr;
        // Height, weight and the other attributes come from the current font, so the mapped one
        // fits beside it. Without a readable font a plain one is used; its negative height asks
        // for character height, not cell height.
        if (!current || GetObjectW(current, sizeof lf, &lf) == 0) {
            lf = LOGFONTW{};
            lf.lfHeight = -16;
            lf.lfWeight = FW_NORMAL;
        }
        // Longer family names are cut to leave room for the terminator, which copy does not write.
        const size_t n = std::min<size_t>(family.size(), LF_FACESIZE - 1);
        family.copy(lf.lfFaceName, n);
        lf.lfFaceName[n] = 0;
        *pFont = CreateFontIndirectW(&lf);
        return *pFont ? S_OK : E_FAIL;
    }

private:
    // Starts at 1 for the creator, which drops that reference once QueryInterface has taken the
    // caller's.
    std::atomic<ULONG> m_refs{1};
};

// Lives on the heap by its reference count, and does not itself count in g_locks.
class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* object = new (std::nothrow) MultiLanguage();
        if (!object)
            return E_OUTOFMEMORY;
        const HRESULT hr = object->QueryInterface(riid, ppv);
        // Drops the creator's reference. If QueryInterface failed, this was the last one and the
        // object is deleted here.
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// Creates the key if needed and writes one string; a null name writes the key's default value. The
// size is in bytes with the terminator, so "Both" takes 10.
bool SetString(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LSTATUS rc = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                      DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_CMultiLanguage)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new (std::nothrow) Factory();
    if (!factory)
        return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

STDAPI DllCanUnloadNow()
{
    return g_locks == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer()
{
    const std::u16string key = u"CLSID\\" + qvcom::GuidToString(CLSID_CMultiLanguage);
    // The chain stops at the first write that fails. InprocServer32 names the library to load for
    // the class.
    if (!SetString(key, nullptr, u"Multi Language Support") ||
        !SetString(key + u"\\InprocServer32", nullptr, u"mlang.dll") ||
        !SetString(key + u"\\InprocServer32", u"ThreadingModel", u"Both"))
        return SELFREG_E_CLASS;
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    // Removes the class key with everything below it. The result is ignored, so unregistering a
    // class that is not there also succeeds.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"CLSID\\" + qvcom::GuidToString(CLSID_CMultiLanguage)).c_str());
    return S_OK;
}
