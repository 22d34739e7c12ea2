// Font faces: fontconfig's matches opened with FreeType, their GDI metrics, sized glyphs, the
// faces that stand in for characters a font lacks, and HarfBuzz fonts for shaping.
#include "platform/gdi/FontFaces.inl"
#include "platform/win/Utf.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H
#include <unicode/uscript.h>

#if defined(QV_SANITIZE) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define QV_LSAN_SCOPE 1
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <tuple>

namespace qv::gdi {

std::u16string toUtf16(const std::string& s)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        uint32_t c;
        int n;
        if (b < 0x80) {
            c = b;
            n = 1;
        } else if ((b >> 5) == 6) {
            c = b & 0x1F;
            n = 2;
        } else if ((b >> 4) == 14) {
            c = b & 0x0F;
            n = 3;
        } else {
            c = b & 0x07;
            n = 4;
        }
        for (int k = 1; k < n && i + size_t(k) < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        i += size_t(n);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x < 128)
            x = static_cast<char16_t>(std::tolower(x));
        if (y < 128)
            y = static_cast<char16_t>(std::tolower(y));
        if (x != y)
            return false;
    }
    return true;
}

namespace {

struct FontSystem {
    FT_Library lib = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<FaceEntry>> faces;
    std::map<std::tuple<FaceEntry*, int>, std::unique_ptr<Sized>> sized;
    std::unordered_map<uint32_t, FaceEntry*> fallback;
    std::map<std::tuple<std::string, LONG, bool>, FaceEntry*> matches;
    FontSystem()
    {
#ifdef QV_LSAN_SCOPE
        // fontconfig's configuration parser loses a few bytes it never frees; not ours to report.
        __lsan_disable();
#endif
        FcInit();
#ifdef QV_LSAN_SCOPE
        __lsan_enable();
#endif
        if (FT_Init_FreeType(&lib) == 0) {
            // The classic interpreter hints advance widths as GDI does.
            FT_UInt v = TT_INTERPRETER_VERSION_35;
            FT_Property_Set(lib, "truetype", "interpreter-version", &v);
        }
    }
};

FontSystem& fonts()
{
    static FontSystem* f = new FontSystem;
    return *f;
}

void doneFace(void* p) { FT_Done_Face(static_cast<FT_Face>(p)); }

FaceEntry* openFace(const std::string& file, int index)
{
    FontSystem& fs = fonts();
    auto key = std::make_pair(file, index);
    auto it = fs.faces.find(key);
    if (it != fs.faces.end())
        return it->second.get();
    auto e = std::make_unique<FaceEntry>();
    FT_Face draw = nullptr;
    if (!fs.lib || FT_New_Face(fs.lib, file.c_str(), index, &e->ft) != 0)
        return nullptr;
    if (FT_New_Face(fs.lib, file.c_str(), index, &draw) != 0) {
        FT_Done_Face(e->ft);
        return nullptr;
    }
    e->cairo = cairo_ft_font_face_create_for_ft_face(draw, 0);
    static cairo_user_data_key_t faceKey;
    cairo_font_face_set_user_data(e->cairo, &faceKey, draw, doneFace);
    e->file = file;
    e->index = index;
    FT_Face f = e->ft;
    e->upem = f->units_per_EM ? f->units_per_EM : 2048;
    e->family = toUtf16(f->family_name ? f->family_name : "");
    e->style = toUtf16(f->style_name ? f->style_name : "");
    e->hheaAscent = f->ascender;
    e->hheaDescent = f->descender;
    e->lineGap = f->height - (f->ascender - f->descender);
    e->underPos = f->underline_position;
    e->underSize = f->underline_thickness;
    e->fixed = FT_IS_FIXED_WIDTH(f);
    e->italic = f->style_flags & FT_STYLE_FLAG_ITALIC;
    e->weight = (f->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
    e->winAscent = f->ascender;
    e->winDescent = -f->descender;
    e->avgWidth = f->max_advance_width / 2;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2))) {
        if (os2->usWinAscent || os2->usWinDescent) {
            e->winAscent = os2->usWinAscent;
            e->winDescent = os2->usWinDescent;
        }
        e->avgWidth = os2->xAvgCharWidth;
        e->weight = os2->usWeightClass;
        e->strikePos = os2->yStrikeoutPosition;
        e->strikeSize = os2->yStrikeoutSize;
        std::memcpy(&e->panose, os2->panose, 10);
    }
    if (!e->strikeSize) {
        e->strikeSize = e->underSize;
        e->strikePos = e->winAscent / 3;
    }
    for (int i = 0; i < f->num_charmaps; ++i)
        if (f->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL)
            e->symbol = true;
    // The average width GDI reports is the weighted average of the lower-case letters and the
    // space (the classic OS/2 definition); newer tables average all glyphs instead.
    static const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                     56, 17, 4,  49, 56, 71,  31, 10, 18, 3,  18, 2, 166};
    long sum = 0;
    bool all = true;
    for (int i = 0; i < 27 && all; ++i) {
        FT_UInt idx = FT_Get_Char_Index(f, i < 26 ? FT_ULong('a' + i) : FT_ULong(' '));
        if (!idx || FT_Load_Glyph(f, idx, FT_LOAD_NO_SCALE) != 0)
            all = false;
        else
            sum += long(f->glyph->advance.x) * weights[i];
    }
    if (all)
        e->avgWidth = static_cast<int>(sum / 1000);
    FaceEntry* raw = e.get();
    fs.faces.emplace(key, std::move(e));
    return raw;
}

// Whether a face carries a style itself: by its style flags, its weight class or its style name.
bool hasBold(const FaceEntry& e)
{
    return (e.ft->style_flags & FT_STYLE_FLAG_BOLD) || e.weight >= FW_SEMIBOLD;
}

bool hasItalic(const FaceEntry& e)
{
    if (e.italic)
        return true;
    for (std::u16string_view word : {std::u16string_view(u"Italic"), std::u16string_view(u"Oblique")})
        for (size_t i = 0; i + word.size() <= e.style.size(); ++i)
            if (equalsNoCase(std::u16string_view(e.style).substr(i, word.size()), word))
                return true;
    return false;
}

} // namespace

cairo_font_face_t* drawingFace(FaceEntry* face, const LOGFONTW& lf)
{
    const int kind = (lf.lfWeight >= FW_SEMIBOLD && !hasBold(*face) ? 1 : 0) | (lf.lfItalic && !hasItalic(*face) ? 2 : 0);
    if (!kind)
        return face->cairo;
    cairo_font_face_t*& made = face->simulated[kind];
    if (made)
        return made;
    // A face of its own: cairo shares a face made twice for one FT_Face, synthesis included.
    FT_Face draw = nullptr;
    if (!fonts().lib || FT_New_Face(fonts().lib, face->file.c_str(), face->index, &draw) != 0)
        return face->cairo;
    made = cairo_ft_font_face_create_for_ft_face(draw, 0);
    static cairo_user_data_key_t faceKey;
    cairo_font_face_set_user_data(made, &faceKey, draw, doneFace);
    cairo_ft_font_face_set_synthesize(made, (kind & 1 ? CAIRO_FT_SYNTHESIZE_BOLD : 0) |
                                                (kind & 2 ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0));
    return made;
}

std::u16string_view faceName(const LOGFONTW& lf)
{
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        ++n;
    return std::u16string_view(lf.lfFaceName, n);
}

namespace {

// The core face standing for the pitch and family a font asks for; null when it asks for none
// (script and decorative faces have no core stand-in).
const char* familyFace(const LOGFONTW& lf)
{
    const BYTE family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || family == FF_MODERN)
        return "Liberation Mono";
    if (family == FF_ROMAN)
        return "Liberation Serif";
    if (family == FF_SWISS)
        return "Liberation Sans";
    return nullptr;
}

// The family fontconfig is asked for.
std::string mappedFamily(const LOGFONTW& lf)
{
    std::u16string_view name = faceName(lf);
    static const std::pair<const char16_t*, const char*> aliases[] = {
        {u"Arial", "Liberation Sans"},           {u"Helvetica", "Liberation Sans"},
        {u"MS Shell Dlg", "Liberation Sans"},    {u"MS Shell Dlg 2", "Liberation Sans"},
        {u"MS Sans Serif", "Liberation Sans"},   {u"Microsoft Sans Serif", "Liberation Sans"},
        {u"System", "Liberation Sans"},          {u"Arial Narrow", "Liberation Sans Narrow"},
        {u"Times New Roman", "Liberation Serif"}, {u"Times", "Liberation Serif"},
        {u"MS Serif", "Liberation Serif"},       {u"Courier New", "Liberation Mono"},
        {u"Courier", "Liberation Mono"},
        // fontconfig knows Calibri's metric twin but not its light cut's, and gave a face a
        // third wider: the light cut is Carlito too, at its lightest weight.
        {u"Calibri Light", "Carlito"},
    };
    for (auto& [win, lin] : aliases)
        if (equalsNoCase(name, win))
            return lin;
    // Windows answers the charset names of its core faces ("Arial Cyr", "Times New Roman CE")
    // with the face itself: asked for as such, fontconfig gave a wider stranger.
    static const char16_t* const charsetEndings[] = {u" Cyr", u" CE", u" Greek", u" Tur", u" Baltic"};
    for (const char16_t* ending : charsetEndings) {
        const std::u16string_view e(ending);
        if (name.size() <= e.size() || !equalsNoCase(name.substr(name.size() - e.size()), e))
            continue;
        const std::u16string_view base = name.substr(0, name.size() - e.size());
        for (auto& [win, lin] : aliases)
            if (equalsNoCase(base, win))
                return lin;
    }
    if (!name.empty())
        return qvwin::ToUtf8(name);
    if (const char* face = familyFace(lf))
        return face;
    return "Liberation Sans";
}

// Whether fontconfig's configuration gives a face a serif or monospace class of its own (its
// default for a face it does not know is sans).
bool knownGeneric(const std::string& family)
{
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    bool known = false;
    FcChar8* name = nullptr;
    for (int i = 0; !known && FcPatternGetString(pat, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        known = FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>("serif")) == 0 ||
                FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>("monospace")) == 0;
    FcPatternDestroy(pat);
    return known;
}

} // namespace

FaceEntry* matchFace(const LOGFONTW& lf)
{
    FontSystem& fs = fonts(); // loads the fontconfig configuration first
    std::string family = mappedFamily(lf);
    // A named face that is not installed falls back by the pitch and family asked for, as the
    // Windows font mapper does, before fontconfig's own default (a sans face for everything). A
    // sans face, or one fontconfig knows as serif or monospace (Georgia), is left to fontconfig:
    // its stand-ins for the faces it knows (DejaVu for Verdana, Tahoma, Georgia) are closer than
    // the core faces' twins.
    const char* stand = faceName(lf).empty() || (lf.lfPitchAndFamily & 0xF0) == FF_SWISS ? nullptr : familyFace(lf);
    int w = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    if (w <= FW_NORMAL && equalsNoCase(faceName(lf), u"Calibri Light"))
        w = FW_LIGHT;
    auto key = std::make_tuple(stand ? family + '\n' + stand : family, w, lf.lfItalic != 0);
    if (auto it = fs.matches.find(key); it != fs.matches.end())
        return it->second;
    if (stand && knownGeneric(family))
        stand = nullptr;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (stand)
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(stand));
    FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(std::clamp(w, 1, 1000)));
    FcPatternAddInteger(pat, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FaceEntry* e = nullptr;
    if (m) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            e = openFace(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(m);
    }
    FcPatternDestroy(pat);
    if (e)
        fs.matches.emplace(key, e);
    return e;
}

namespace {

// Languages whose fonts suit a script's text: a font that has a few of a script's characters
// (a symbol font with some ideographs) would otherwise win for each character it has.
std::span<const char* const> languagesOf(int script)
{
    static const char* const han[] = {"zh-cn", "zh-tw", "ja", "ko"};
    static const char* const ja[] = {"ja"};
    static const char* const ko[] = {"ko"};
    static const char* const ar[] = {"ar", "fa", "ur"};
    static const char* const he[] = {"he"};
    static const char* const th[] = {"th"};
    static const char* const hi[] = {"hi"};
    switch (script) {
    case USCRIPT_HAN: return han;
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA: return ja;
    case USCRIPT_HANGUL: return ko;
    case USCRIPT_ARABIC: return ar;
    case USCRIPT_HEBREW: return he;
    case USCRIPT_THAI: return th;
    case USCRIPT_DEVANAGARI: return hi;
    default: return {};
    }
}

// fontconfig's best face holding cp, of the language when one is given; null when none has it.
FaceEntry* matchHolding(uint32_t cp, const char* lang)
{
    FcPattern* pat = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, cp);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    if (lang)
        FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* m = FcFontMatch(nullptr, pat, &res);
    FaceEntry* e = nullptr;
    if (m) {
        FcChar8* file = nullptr;
        int index = 0;
        FcLangSet* langs = nullptr;
        const bool speaks = !lang || (FcPatternGetLangSet(m, FC_LANG, 0, &langs) == FcResultMatch &&
                                      FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) != FcLangDifferentLang);
        if (speaks && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            e = openFace(reinterpret_cast<const char*>(file), index);
            if (e && FT_Get_Char_Index(e->ft, cp) == 0)
                e = nullptr;
        }
        FcPatternDestroy(m);
    }
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    return e;
}

// The installed face fontconfig prefers for a character, whatever font it stands in for.
FaceEntry* faceHolding(uint32_t cp, int script)
{
    FontSystem& fs = fonts(); // loads the fontconfig configuration first
    auto it = fs.fallback.find(cp);
    if (it != fs.fallback.end())
        return it->second;
    FaceEntry* e = nullptr;
    for (const char* lang : languagesOf(script))
        if ((e = matchHolding(cp, lang)))
            break;
    if (!e)
        e = matchHolding(cp, nullptr);
    fs.fallback.emplace(cp, e);
    return e;
}

} // namespace

FaceEntry* fallbackFor(uint32_t cp, FaceEntry* base)
{
    // Asking fontconfig costs far more than a character map lookup, and text of one script mostly
    // finds all its characters in the face that held its first: that face is tried first.
    UErrorCode err = U_ZERO_ERROR;
    const int script = uscript_getScript(UChar32(cp), &err);
    const bool scripted = U_SUCCESS(err) && script > USCRIPT_INHERITED;
    if (base && scripted) {
        auto it = base->fallbackByScript.find(script);
        if (it != base->fallbackByScript.end() && FT_Get_Char_Index(it->second->ft, cp) != 0)
            return it->second;
    }
    FaceEntry* e = faceHolding(cp, scripted ? script : USCRIPT_INVALID_CODE);
    if (e && base && scripted)
        base->fallbackByScript.emplace(script, e);
    return e;
}

namespace {

int scaled(int units, int ppem, int upem) { return dround((double(units) * ppem / upem)); }

} // namespace

Sized* sizedFace(FaceEntry* f, int ppem)
{
    FontSystem& fs = fonts();
    auto key = std::make_tuple(f, ppem);
    auto it = fs.sized.find(key);
    if (it != fs.sized.end())
        return it->second.get();
    auto s = std::make_unique<Sized>();
    s->face = f;
    s->ppem = ppem;
    s->height = scaled(f->winAscent + f->winDescent, ppem, f->upem);
    s->descent = scaled(f->winDescent, ppem, f->upem);
    s->ascent = s->height - s->descent;
    s->intLead = s->height - ppem;
    s->extLead = std::max(0, scaled(f->lineGap + f->hheaAscent - f->hheaDescent - (f->winAscent + f->winDescent), ppem,
                                     f->upem));
    s->ave = scaled(f->avgWidth, ppem, f->upem);
    s->maxw = scaled(f->ft->max_advance_width, ppem, f->upem);
    Sized* raw = s.get();
    fs.sized.emplace(key, std::move(s));
    return raw;
}

namespace {

// A byte of a symbol font through the font's own symbol character map (U+F000 + byte).
FT_UInt symbolIndex(FaceEntry* f, uint32_t byte)
{
    FT_CharMap active = f->ft->charmap;
    FT_UInt idx = 0;
    for (int i = 0; i < f->ft->num_charmaps && !idx; ++i)
        if (f->ft->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL && FT_Set_Charmap(f->ft, f->ft->charmaps[i]) == 0)
            idx = FT_Get_Char_Index(f->ft, 0xF000 | byte);
    if (active)
        FT_Set_Charmap(f->ft, active);
    return idx;
}

} // namespace

// The glyph of a code point; `map` is the symbol map of the font asked for, whose bytes and
// U+F0xx codes are found through the font's symbol character map or, in a stand-in font without
// one, as the Unicode characters they show.
const Glyph& glyphOf(Sized& s, uint32_t cp, SymbolMap map)
{
    const bool direct = map == SymbolMap::None && cp < Sized::kDirect;
    if (direct && s.direct[cp])
        return *s.direct[cp];
    const uint32_t key = cp | (uint32_t(map) << 22);
    auto it = s.glyphs.find(key);
    if (it != s.glyphs.end()) {
        if (direct)
            s.direct[cp] = &it->second;
        return it->second;
    }
    Glyph g;
    FaceEntry* f = s.face;
    const bool coded = symbolCoded(map, cp);
    uint32_t look = cp;
    if (coded && !f->symbol)
        look = mapSymbol(map, cp);
    FT_UInt idx = FT_Get_Char_Index(f->ft, look);
    if (!idx && coded && f->symbol) {
        idx = symbolIndex(f, cp & 0xFF);
        if (!idx) {
            look = mapSymbol(map, cp);
            idx = look != cp ? FT_Get_Char_Index(f->ft, look) : 0;
        }
    }
    if (!idx && look >= 0x20) {
        if (FaceEntry* fb = fallbackFor(look, s.face)) {
            f = fb;
            idx = FT_Get_Char_Index(fb->ft, look);
        }
    }
    g.index = idx;
    g.face = f;
    FT_Set_Pixel_Sizes(f->ft, 0, static_cast<FT_UInt>(s.ppem));
    if (FT_Load_Glyph(f->ft, idx, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        FT_GlyphSlot gs = f->ft->glyph;
        g.advance = static_cast<int>((gs->advance.x + 32) >> 6);
        g.em = gs->linearHoriAdvance / 65536.0 / s.ppem;
        g.a = static_cast<int>(gs->metrics.horiBearingX >> 6);
        g.b = static_cast<int>((gs->metrics.width + 63) >> 6);
    }
    const Glyph& made = s.glyphs.emplace(key, g).first->second;
    if (direct)
        s.direct[cp] = &made;
    return made;
}

const Glyph& glyphByIndex(Sized& s, FT_UInt index)
{
    const uint32_t key = 0x80000000u | index;
    auto it = s.glyphs.find(key);
    if (it != s.glyphs.end())
        return it->second;
    Glyph g;
    g.index = index;
    g.face = s.face;
    FT_Set_Pixel_Sizes(s.face->ft, 0, static_cast<FT_UInt>(s.ppem));
    if (FT_Load_Glyph(s.face->ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
        g.advance = static_cast<int>((s.face->ft->glyph->advance.x + 32) >> 6);
        g.em = s.face->ft->glyph->linearHoriAdvance / 65536.0 / s.ppem;
    }
    return s.glyphs.emplace(key, g).first->second;
}

hb_font_t* shapingFont(const Sized& s, FaceEntry* face)
{
    Sized* at = face == s.face ? const_cast<Sized*>(&s) : sizedFace(face, s.ppem);
    if (at->hb)
        return at->hb;
    if (!face->hb) {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(face->file.c_str());
        if (!blob)
            return nullptr;
        face->hb = hb_face_create(blob, static_cast<unsigned>(face->index));
        hb_blob_destroy(blob);
    }
    // Unhinted positions in 1/64 pixel: shaped text keeps the font's own proportions.
    at->hb = hb_font_create(face->hb);
    hb_font_set_scale(at->hb, at->ppem * 64, at->ppem * 64);
    hb_font_set_ppem(at->hb, static_cast<unsigned>(at->ppem), static_cast<unsigned>(at->ppem));
    return at->hb;
}

void loadFontConfiguration() { fonts(); }

namespace {
unsigned installedFaces = 1;
}

unsigned fontGeneration() { return installedFaces; }

void forgetFontMatches()
{
    ++installedFaces;
    FontSystem& fs = fonts();
    fs.matches.clear();
    fs.fallback.clear();
    for (auto& [key, face] : fs.faces)
        face->fallbackByScript.clear();
}

bool addApplicationFont(const char* utf8Path)
{
    fonts(); // loads the fontconfig configuration first
#ifdef QV_LSAN_SCOPE
    // fontconfig keeps what it parses for the life of its configuration.
    __lsan_disable();
#endif
    const FcBool added = FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(utf8Path));
#ifdef QV_LSAN_SCOPE
    __lsan_enable();
#endif
    if (!added)
        return false;
    // Earlier answers may have fallen back to another family.
    forgetFontMatches();
    return true;
}

} // namespace qv::gdi
