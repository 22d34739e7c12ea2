/*
 * Lists the installed font families through fontconfig and keeps one item per family, sorted by
 * name. CacheFontItems builds the list, and the lookups by index or name only read it, so before
 * that call they find nothing. The table of usual point sizes is separate: it is static, filled
 * once at load and shared by all instances.
 */
#include "support/qvshare/ui/EnumFont.h"

#include "platform/win/Utf.h"

#include <fontconfig/fontconfig.h>

#if defined(QV_SANITIZE) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define QV_LSAN_SCOPE 1
#endif

#include <algorithm>
#include <map>

CUIntArray CXEnumFont::m_TrueTypeFontSizes;

namespace {
// Fills the sizes when the library loads (after the array, defined above, is constructed).
struct FillSizes {
    FillSizes()
    {
        for (UINT s : {8u, 9u, 10u, 11u, 12u, 14u, 16u, 18u, 20u, 22u, 24u, 26u, 28u, 36u, 48u, 72u})
            CXEnumFont::m_TrueTypeFontSizes.Add(s);
    }
} g_fillSizes;
} // namespace

const CUIntArray& CXEnumFont::GetTrueTypeFontSizes() { return m_TrueTypeFontSizes; }

CXEnumFont::CXEnumFont(CDC* pDC, int nFlag) : m_pDC(pDC), m_nFlag(nFlag) {}
CXEnumFont::~CXEnumFont() = default;

int CXEnumFont::CacheFontItems()
{
    // Frees the old items, so pointers obtained earlier from GetAt or GetFontByName do not survive
    // a new call.
    m_items.clear();
    // The process's configuration, which text output loads anyway: a configuration of its own
    // parsed every configuration file again at each start. Its installed faces only, without
    // those the program added for itself.
#ifdef QV_LSAN_SCOPE
    // fontconfig's configuration parser loses a few bytes it never frees; not ours to report.
    __lsan_disable();
#endif
    // Null means the current configuration. The call adds a reference, which FcConfigDestroy below
    // gives back.
    FcConfig* config = FcConfigReference(nullptr);
#ifdef QV_LSAN_SCOPE
    __lsan_enable();
#endif
    if (config == nullptr)
        return 0;
    // This set stays the configuration's property and is not destroyed here, unlike the one
    // FcFontSetList returns.
    FcFontSet* installed = FcConfigGetFonts(config, FcSetSystem);
    FcPattern* pattern = FcPatternCreate();
    // The empty pattern matches every font, and the results carry only the properties named here.
    // One read in the loop below must be listed too.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SCALABLE, FC_CHARSET, FC_PIXEL_SIZE, nullptr);
    FcFontSet* set = installed != nullptr ? FcFontSetList(config, &installed, 1, pattern, objects) : nullptr;
    struct Family {
        bool scalable = false;
        bool latin = false;
        std::vector<int> sizes;
    };
    // The map's key order is what sorts the final list. Only ASCII letters are folded, so names
    // differing in the case of other letters stay separate.
    std::map<std::u16string, Family> families; // keyed by the lower-case name, first spelling kept
    std::map<std::u16string, std::u16string> spelling;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr)
            continue;
        std::u16string name = qvwin::FromUtf8(reinterpret_cast<const char*>(family));
        std::u16string key = name;
        std::transform(key.begin(), key.end(), key.begin(), [](char16_t c) { return c < 0x80 ? char16_t(std::tolower(c)) : c; });
        // emplace leaves an existing entry alone: after "Arial", a face named "ARIAL" joins the
        // same family and the first spelling stays.
        spelling.emplace(key, name);
        Family& f = families[key];
        FcBool scalable = FcFalse;
        if (FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
            f.scalable = true;
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch && charset != nullptr &&
            FcCharSetHasChar(charset, 'A'))
            f.latin = true;
        double pixels = 0;
        // Converts pixels to points at 96 dpi, rounded: 13 pixels give 9.75, stored as 10.
        if (!scalable && FcPatternGetDouble(set->fonts[i], FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch)
            f.sizes.push_back(int(pixels * 72 / 96 + 0.5));
    }
    if (set != nullptr)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    for (auto& [key, f] : families) {
        const std::u16string& name = spelling[key];
        auto item = std::make_unique<CXFontItem>(CString(name.c_str(), int(name.size())),
                                                 f.scalable ? TRUETYPE_FONTTYPE_X : RASTER_FONTTYPE_X,
                                                 BYTE(f.latin ? 0 : 2));
        std::sort(f.sizes.begin(), f.sizes.end());
        // unique drops only neighbouring duplicates, hence the sort before it.
        f.sizes.erase(std::unique(f.sizes.begin(), f.sizes.end()), f.sizes.end());
        // One scalable face makes the whole family scalable, and sizes gathered from its bitmap
        // faces are then left out.
        if (!f.scalable)
            item->Sizes() = f.sizes;
        m_items.push_back(std::move(item));
    }
    (void)m_pDC;
    (void)m_nFlag;
    return GetCount();
}

CXFontItem* CXEnumFont::GetAt(int nIndex) const
{
    // The -1 of a failed search ends here as null, which GetFontByName relies on.
    return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)].get() : nullptr;
}

CXFontItem* CXEnumFont::GetFontByName(LPCTSTR lpszFace, BYTE nCharSet) const
{
    int index = FindFontIndex(lpszFace);
    CXFontItem* item = GetAt(index);
    // 255 accepts any character set; another value must equal the item's own, 0 or 2.
    if (item == nullptr || (nCharSet != 255 && item->GetCharSet() != nCharSet))
        return nullptr;
    return item;
}

int CXEnumFont::FindFontIndex(LPCTSTR lpszFace) const
{
    if (lpszFace == nullptr)
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->GetFaceName().CompareNoCase(lpszFace) == 0)
            return int(i);
    return -1;
}
