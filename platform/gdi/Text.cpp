// Fonts through fontconfig and FreeType, text drawn with cairo; GDI's metrics and layout rules.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/ShapePath.inl"
#include "platform/win/Utf.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#if defined(QV_SANITIZE) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define QV_LSAN_SCOPE 1
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace qv::gdi {

namespace {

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

std::u16string lowerAscii(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// The Windows name a Liberation family answers to; null for others.
const char16_t* windowsAlias(std::u16string_view family)
{
    return family == u"Liberation Sans"    ? u"Arial"
           : family == u"Liberation Serif" ? u"Times New Roman"
           : family == u"Liberation Mono"  ? u"Courier New"
                                           : nullptr;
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

struct FaceEntry {
    std::string file;
    int index = 0;
    FT_Face ft = nullptr;          // metrics and outlines
    cairo_font_face_t* cairo = nullptr; // drawing (its own FT_Face)
    std::u16string family;
    std::u16string style;
    int upem = 2048;
    int winAscent = 0, winDescent = 0, avgWidth = 0;
    int hheaAscent = 0, hheaDescent = 0, lineGap = 0;
    int strikePos = 0, strikeSize = 0, underPos = 0, underSize = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool fixed = false;
    bool symbol = false;
    PANOSE panose{};
};

struct Glyph {
    FT_UInt index = 0;
    FaceEntry* face = nullptr;
    int advance = 0;   // device pixels, hinted
    double em = 0;     // unhinted advance in ems, for layouts that must scale
    int a = 0, b = 0;  // ABC widths
};

struct Sized {
    FaceEntry* face = nullptr;
    int ppem = 0;
    int ascent = 0, descent = 0, height = 0, intLead = 0, extLead = 0, ave = 0, maxw = 0;
    std::unordered_map<uint32_t, Glyph> glyphs;
};

struct FontSystem {
    FT_Library lib = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<FaceEntry>> faces;
    std::map<std::tuple<FaceEntry*, int>, std::unique_ptr<Sized>> sized;
    std::unordered_map<uint32_t, FaceEntry*> fallback;
    std::map<std::tuple<std::string, LONG, bool>, FaceEntry*> matches;
    // The installed scalable faces as the font enumeration lists them, read from fontconfig
    // on first use: listing them again for every enumeration (a document asks for each face
    // it names, often many times) cost more than laying the text out.
    struct Listed {
        std::u16string family, style;
        int weight = 0;
        bool italic = false, mono = false;
        FcCharSet* chars = nullptr; // owned by `listed`
    };
    std::vector<Listed> listed;
    // The listed faces by family name (ASCII letters in lower case), the Windows names of the
    // Liberation families among them.
    std::unordered_map<std::u16string, std::vector<size_t>> listedByName;
    // Counts the fonts added while the program runs: answers kept before are asked again.
    unsigned generation = 1;
    int listings = 0;
    FcFontSet* listedSet = nullptr;
    bool listedRead = false;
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

std::u16string_view faceName(const LOGFONTW& lf)
{
    size_t n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n])
        ++n;
    return std::u16string_view(lf.lfFaceName, n);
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
    };
    for (auto& [win, lin] : aliases)
        if (equalsNoCase(name, win))
            return lin;
    if (!name.empty())
        return qvwin::ToUtf8(name);
    BYTE family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || family == FF_MODERN)
        return "Liberation Mono";
    if (family == FF_ROMAN)
        return "Liberation Serif";
    return "Liberation Sans";
}

FaceEntry* matchFace(const LOGFONTW& lf)
{
    FontSystem& fs = fonts(); // loads the fontconfig configuration first
    std::string family = mappedFamily(lf);
    auto key = std::make_tuple(family, lf.lfWeight, lf.lfItalic != 0);
    if (auto it = fs.matches.find(key); it != fs.matches.end())
        return it->second;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    int w = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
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

FaceEntry* fallbackFor(uint32_t cp)
{
    FontSystem& fs = fonts(); // loads the fontconfig configuration first
    auto it = fs.fallback.find(cp);
    if (it != fs.fallback.end())
        return it->second;
    FcPattern* pat = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, cp);
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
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
            if (e && FT_Get_Char_Index(e->ft, cp) == 0)
                e = nullptr;
        }
        FcPatternDestroy(m);
    }
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    fs.fallback.emplace(cp, e);
    return e;
}

int scaled(int units, int ppem, int upem) { return dround((double(units) * ppem / upem)); }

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

// The glyph of a code point; `map` is the symbol map of the font asked for, whose bytes and
// U+F0xx codes are found through the font's symbol character map or, in a stand-in font without
// one, as the Unicode characters they show.
const Glyph& glyphOf(Sized& s, uint32_t cp, SymbolMap map)
{
    const uint32_t key = cp | (uint32_t(map) << 22);
    auto it = s.glyphs.find(key);
    if (it != s.glyphs.end())
        return it->second;
    Glyph g;
    FaceEntry* f = s.face;
    const bool coded = cp < 0x100 || (cp >= 0xF020 && cp <= 0xF0FF);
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
        if (FaceEntry* fb = fallbackFor(look)) {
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
    return s.glyphs.emplace(key, g).first->second;
}

} // namespace

// The font of a DC, sized for its device, with the factors back to logical units.
struct TextFont {
    Sized* sized = nullptr;
    double sx = 1, sy = 1;   // device units per logical unit
    double xscale = 1;       // lfWidth stretch
    double escapement = 0;   // radians, counter-clockwise
    double ppem = 0;         // the size asked for, before rounding to whole pixels
    SymbolMap symbols = SymbolMap::None; // the symbol font asked for
    LOGFONTW lf{};
    int toLogX(double v) const { return dround((v / sx)); }
    int toLogY(double v) const { return dround((v / sy)); }
};

bool textFont(const Dc& dc, TextFont& tf)
{
    Font* font = fontOf(dc.st.font);
    if (!font)
        return false;
    tf.lf = font->lf;
    FontSystem& fs = fonts();
    if (!font->matched || font->matchedFonts != fs.generation) {
        font->matched = matchFace(tf.lf);
        font->symbols = symbolMapOf(faceName(tf.lf));
        font->matchedFonts = fs.generation;
    }
    auto* f = static_cast<FaceEntry*>(font->matched);
    if (!f)
        return false;
    Affine a = toDevice(dc.st);
    tf.sx = std::max(1e-6, std::hypot(a.xx, a.yx));
    tf.sy = std::max(1e-6, std::hypot(a.xy, a.yy));
    double ppem;
    if (tf.lf.lfHeight < 0)
        ppem = -double(tf.lf.lfHeight) * tf.sy;
    else if (tf.lf.lfHeight > 0)
        ppem = double(tf.lf.lfHeight) * tf.sy * f->upem / std::max(1, f->winAscent + f->winDescent);
    else
        ppem = 16.0 * f->upem / std::max(1, f->winAscent + f->winDescent) * dc.dpiY / 96.0;
    int ip = std::clamp(dround((ppem)), 1, 2048);
    tf.ppem = std::clamp(ppem, 1e-3, 2048.0);
    tf.sized = sizedFace(f, ip);
    tf.symbols = font->symbols;
    if (tf.lf.lfWidth > 0 && tf.sized->ave > 0)
        tf.xscale = std::clamp(tf.lf.lfWidth * tf.sx / tf.sized->ave, 1.0 / 64, 2048.0 / ip);
    tf.escapement = tf.lf.lfEscapement / 10.0 * M_PI / 180.0;
    return true;
}

namespace {

struct Laid {
    std::vector<const Glyph*> glyphs;
    std::vector<double> x;  // device position of each glyph along the baseline
    double width = 0;
};

// Lays out UTF-16 text: advances from the font (or lpDx, in logical units) in device pixels.
Laid layout(const Dc& dc, const TextFont& tf, std::u16string_view s, const INT* dx, bool pdy, bool glyphIndex)
{
    Laid l;
    double pos = 0;
    double extra = dc.st.charExtra * tf.sx;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        size_t units = 1;
        if (!glyphIndex && cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
            units = 2;
        }
        const Glyph* g;
        static Glyph byIndex;
        if (glyphIndex) {
            byIndex = Glyph{};
            byIndex.index = cp;
            byIndex.face = tf.sized->face;
            FT_Set_Pixel_Sizes(byIndex.face->ft, 0, static_cast<FT_UInt>(tf.sized->ppem));
            if (FT_Load_Glyph(byIndex.face->ft, cp, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0) {
                byIndex.advance = static_cast<int>((byIndex.face->ft->glyph->advance.x + 32) >> 6);
                byIndex.em = byIndex.face->ft->glyph->linearHoriAdvance / 65536.0 / tf.sized->ppem;
            }
            auto& cache = tf.sized->glyphs;
            uint32_t key = 0x80000000u | cp;
            g = &cache.emplace(key, byIndex).first->second;
        } else {
            g = &glyphOf(*tf.sized, cp, tf.symbols);
        }
        l.glyphs.push_back(g);
        l.x.push_back(pos);
        double adv = 0;
        if (dx) {
            for (size_t k = 0; k < units; ++k)
                adv += dx[(i + k) * (pdy ? 2 : 1)] * tf.sx;
        } else {
            adv = std::round(g->advance * tf.xscale) + extra;
            if (cp == 0x20 && dc.st.breakCount > 0)
                adv += double(dc.st.breakExtra) * tf.sx / dc.st.breakCount;
        }
        pos += adv;
        i += units - 1;
    }
    l.width = pos;
    return l;
}

std::u16string_view view(LPCWSTR s, int c)
{
    if (!s)
        return {};
    if (c < 0) {
        size_t n = 0;
        while (s[n])
            ++n;
        return std::u16string_view(s, n);
    }
    return std::u16string_view(s, static_cast<size_t>(c));
}

// Widths beyond this many times the normal one are drawn as filled outlines.
constexpr double kMaxRasterStretch = 8.0;

void setFont(cairo_t* cr, const TextFont& tf, FaceEntry* face)
{
    cairo_set_font_face(cr, face->cairo);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, tf.sized->ppem * tf.xscale, tf.sized->ppem);
    cairo_set_font_matrix(cr, &m);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_antialias(o, tf.lf.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE
                                                                                 : CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
}

} // namespace

// Draws laid-out text with its baseline start at device (ox, oy).
void drawText(Dc& dc, const TextFont& tf, const Laid& l, double ox, double oy, bool opaqueCell)
{
    Painter p(dc, false);
    if (!p)
        return;
    cairo_t* cr = p.cr();
    cairo_translate(cr, ox, oy);
    cairo_rotate(cr, -tf.escapement);
    const Sized& s = *tf.sized;
    if (opaqueCell) {
        setSource(cr, resolveColor(dc, dc.st.bkColor));
        cairo_rectangle(cr, 0, -s.ascent, l.width, s.height);
        cairo_fill(cr);
    }
    setSource(cr, resolveColor(dc, dc.st.textColor));
    // One run per face (fallback glyphs come from other fonts).
    size_t i = 0;
    while (i < l.glyphs.size()) {
        FaceEntry* face = l.glyphs[i]->face;
        std::vector<cairo_glyph_t> run;
        // Glyph indices past the font's end (from ETO_GLYPH_INDEX callers) draw as the missing glyph.
        for (; i < l.glyphs.size() && l.glyphs[i]->face == face; ++i) {
            FT_UInt index = l.glyphs[i]->index < FT_UInt(face->ft->num_glyphs) ? l.glyphs[i]->index : 0;
            run.push_back(cairo_glyph_t{index, l.x[i], 0});
        }
        setFont(cr, tf, face);
        if (tf.xscale > kMaxRasterStretch) {
            // FreeType fails to rasterise glyphs stretched this far, and cairo then marks the
            // whole target surface as failed, losing everything drawn on it afterwards. Filled
            // outlines keep any failure within this context.
            cairo_save(cr);
            cairo_set_antialias(cr, tf.lf.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE
                                                                             : CAIRO_ANTIALIAS_GRAY);
            cairo_glyph_path(cr, run.data(), static_cast<int>(run.size()));
            cairo_fill(cr);
            cairo_restore(cr);
        } else {
            cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
        }
    }
    FaceEntry* f = s.face;
    if (tf.lf.lfUnderline) {
        double y = -double(f->underPos) * s.ppem / f->upem;
        double t = std::max(1.0, std::round(double(f->underSize) * s.ppem / f->upem));
        cairo_rectangle(cr, 0, std::round(y), l.width, t);
        cairo_fill(cr);
    }
    if (tf.lf.lfStrikeOut) {
        double y = -double(f->strikePos) * s.ppem / f->upem;
        double t = std::max(1.0, std::round(double(f->strikeSize) * s.ppem / f->upem));
        cairo_rectangle(cr, 0, std::round(y), l.width, t);
        cairo_fill(cr);
    }
}

} // namespace qv::gdi

using namespace qv::gdi;

BOOL GdiAddFontFileForTesting(const char* utf8Path)
{
    FontSystem& fs = fonts(); // loads the fontconfig configuration first
    if (!utf8Path)
        return FALSE;
#ifdef QV_LSAN_SCOPE
    // fontconfig keeps what it parses for the life of its configuration.
    __lsan_disable();
#endif
    const FcBool added = FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(utf8Path));
#ifdef QV_LSAN_SCOPE
    __lsan_enable();
#endif
    if (!added)
        return FALSE;
    // Earlier answers may have fallen back to another family.
    fs.matches.clear();
    fs.fallback.clear();
    fs.listed.clear();
    fs.listedByName.clear();
    if (fs.listedSet)
        FcFontSetDestroy(fs.listedSet);
    fs.listedSet = nullptr;
    fs.listedRead = false;
    ++fs.generation;
    return TRUE;
}

int GdiFontListingsForTesting()
{
    std::lock_guard g(lock());
    return fonts().listings;
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (!lplf)
        return nullptr;
    auto f = std::make_unique<Font>();
    f->lf = *lplf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(addObject(std::move(f)));
}

HFONT WINAPI CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                         DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    lf.lfItalic = static_cast<BYTE>(bItalic);
    lf.lfUnderline = static_cast<BYTE>(bUnderline);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    for (int i = 0; pszFaceName && pszFaceName[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = pszFaceName[i];
    return CreateFontIndirectW(&lf);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || (c && !lpString))
        return FALSE;
    TextFont tf;
    if (!textFont(*dc, tf))
        return FALSE;
    std::u16string_view s(lpString ? lpString : u"", c);
    Laid l = layout(*dc, tf, s, lpDx, options & ETO_PDY, options & ETO_GLYPH_INDEX);
    if (dc->emf) {
        // Recorded with explicit advances so that playback lays the text out the same way. They
        // are the font's unhinted ones at the exact size: advances hinted at the recording
        // device's resolution would spread or squeeze the text played at another size.
        std::vector<INT> dx;
        if (!lpDx) {
            std::vector<double> at;
            double pos = 0, extra = dc->st.charExtra * tf.sx;
            for (const Glyph* g : l.glyphs) {
                at.push_back(pos);
                pos += g->em * tf.ppem * tf.xscale + extra;
            }
            size_t gi = 0;
            for (size_t i = 0; i < s.size(); ++i, ++gi) {
                double end = gi + 1 < at.size() ? at[gi + 1] : pos;
                dx.push_back(tf.toLogX(end) - tf.toLogX(gi < at.size() ? at[gi] : pos));
                bool pair = !(options & ETO_GLYPH_INDEX) && s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() &&
                            s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000;
                if (pair) {
                    dx.push_back(0);
                    ++i;
                }
            }
        }
        // The record is bounded by the text's cell, as GDI bounds the text it records: the
        // advances along the baseline, the ascent above it and the descent below.
        const INT* adv = lpDx ? lpDx : dx.data();
        double along = 0;
        for (UINT i = 0; i < c; ++i)
            along += adv[i * ((lpDx && (options & ETO_PDY)) ? 2 : 1)];
        double asc = tf.sized->ascent / tf.sy, desc = tf.sized->descent / tf.sy;
        UINT va = dc->st.textAlign & TA_BASELINE, ha = dc->st.textAlign & (TA_CENTER | TA_RIGHT);
        double base = va == TA_BASELINE ? 0 : va == TA_BOTTOM ? -desc : asc;
        double from = ha == TA_CENTER ? -along / 2 : ha == TA_RIGHT ? -along : 0;
        double cs = std::cos(tf.escapement), sn = std::sin(tf.escapement);
        POINT cell[4];
        const double corners[4][2] = {{from, base - asc}, {from + along, base - asc}, {from, base + desc},
                                      {from + along, base + desc}};
        for (int i = 0; i < 4; ++i) {
            double u = corners[i][0], v = corners[i][1];
            cell[i] = POINT{LONG(std::lround(x + u * cs + v * sn)), LONG(std::lround(y - u * sn + v * cs))};
        }
        emfText(*dc, x, y, options & ~(lpDx ? 0u : UINT(ETO_PDY)), lprect, lpString, c, adv, cell);
    }
    if (!dc->target())
        return TRUE;
    bool update = dc->st.textAlign & TA_UPDATECP;
    double rx = update ? dc->st.cur.x : x, ry = update ? dc->st.cur.y : y;
    Affine a = toDevice(dc->st);
    a.apply(rx, ry);
    rx = std::round(rx);
    ry = std::round(ry);
    // A turning world transform turns the text with it (the baseline follows the logical x axis).
    const XFORM& w = dc->st.world;
    if (dc->st.graphicsMode == GM_ADVANCED && w.eM11 * w.eM22 - w.eM12 * w.eM21 > 0 &&
        (w.eM12 != 0 || w.eM21 != 0 || w.eM11 < 0))
        tf.escapement -= std::atan2(a.yx, a.xx);
    double cs = std::cos(tf.escapement), sn = std::sin(tf.escapement);
    // Direction along the baseline and down the glyphs, in device space (y grows down).
    double ux = cs, uy = -sn, vx = sn, vy = cs;
    UINT h = dc->st.textAlign & (TA_CENTER | TA_RIGHT);
    double shift = h == TA_CENTER ? -l.width / 2 : h == TA_RIGHT ? -l.width : 0;
    UINT v = dc->st.textAlign & TA_BASELINE;
    double down = v == TA_BASELINE ? 0 : v == TA_BOTTOM ? -tf.sized->descent : tf.sized->ascent;
    double ox = rx + ux * shift + vx * down, oy = ry + uy * shift + vy * down;
    if (lprect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        RECT d = deviceRect(*dc, *lprect);
        Painter p(*dc, false);
        if (p && (options & ETO_OPAQUE)) {
            setSource(p.cr(), resolveColor(*dc, dc->st.bkColor));
            cairo_rectangle(p.cr(), d.left, d.top, d.right - d.left, d.bottom - d.top);
            cairo_fill(p.cr());
        }
    }
    if (options & ETO_CLIPPED && lprect) {
        RECT d = deviceRect(*dc, *lprect);
        std::optional<Region> saved = dc->st.clip;
        Region r = Region::fromRect(d.left, d.top, d.right, d.bottom);
        dc->st.clip = saved ? Region::combine(*saved, r, RGN_AND) : r;
        drawText(*dc, tf, l, ox, oy, dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE));
        dc->st.clip = saved;
    } else {
        drawText(*dc, tf, l, ox, oy, dc->st.bkMode == OPAQUE && !(options & ETO_OPAQUE));
    }
    if (update) {
        double w = l.width / tf.sx;
        dc->st.cur.x += dround((h == TA_RIGHT ? -w : h == TA_CENTER ? 0 : w));
    }
    return TRUE;
}

BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    if (c < 0)
        return FALSE;
    return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !psizl || c < 0 || (c && !lpString) || !textFont(*dc, tf))
        return FALSE;
    Laid l = layout(*dc, tf, std::u16string_view(lpString ? lpString : u"", size_t(c)), nullptr, false, false);
    psizl->cx = tf.toLogX(l.width);
    psizl->cy = tf.toLogY(tf.sized->height);
    return TRUE;
}

BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent, LPINT lpnFit,
                                  LPINT lpnDx, LPSIZE lpSize)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpSize || cchString < 0 || (cchString && !lpszString) || !textFont(*dc, tf))
        return FALSE;
    std::u16string_view s(lpszString ? lpszString : u"", size_t(cchString));
    Laid l = layout(*dc, tf, s, nullptr, false, false);
    // Partial extents per UTF-16 unit.
    std::vector<int> ext;
    size_t gi = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        bool pairStart = s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000;
        double end = gi + 1 < l.x.size() ? l.x[gi + 1] : l.width;
        ext.push_back(tf.toLogX(end));
        if (pairStart) {
            ext.push_back(tf.toLogX(end));
            ++i;
        }
        ++gi;
    }
    int fit = 0;
    for (int e : ext) {
        if (nMaxExtent >= 0 && e > nMaxExtent)
            break;
        ++fit;
    }
    if (lpnFit)
        *lpnFit = fit;
    if (lpnDx)
        for (size_t i = 0; i < ext.size() && (!lpnFit || int(i) < fit || nMaxExtent < 0); ++i)
            lpnDx[i] = ext[i];
    lpSize->cx = tf.toLogX(l.width);
    lpSize->cy = tf.toLogY(tf.sized->height);
    return TRUE;
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lptm || !textFont(*dc, tf))
        return FALSE;
    const Sized& s = *tf.sized;
    const FaceEntry& f = *s.face;
    TEXTMETRICW tm{};
    tm.tmHeight = tf.toLogY(s.height);
    tm.tmAscent = tf.toLogY(s.ascent);
    tm.tmDescent = tf.toLogY(s.descent);
    tm.tmInternalLeading = tf.toLogY(s.intLead);
    tm.tmExternalLeading = tf.toLogY(s.extLead);
    tm.tmAveCharWidth = tf.toLogX(s.ave * tf.xscale);
    tm.tmMaxCharWidth = tf.toLogX(s.maxw * tf.xscale);
    tm.tmWeight = tf.lf.lfWeight ? tf.lf.lfWeight : f.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = dc->dpiX;
    tm.tmDigitizedAspectY = dc->dpiY;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = tf.lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = tf.lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = tf.lf.lfStrikeOut ? 1 : 0;
    // The low bit set means variable pitch (GDI's naming is the other way round).
    BYTE family = tf.lf.lfPitchAndFamily & 0xF0;
    if (!family)
        family = f.fixed ? FF_MODERN : f.panose.bSerifStyle >= 2 && f.panose.bSerifStyle <= 10 ? FF_ROMAN : FF_SWISS;
    tm.tmPitchAndFamily = static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (f.fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = f.symbol ? SYMBOL_CHARSET : tf.lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : tf.lf.lfCharSet;
    *lptm = tm;
    return TRUE;
}

UINT WINAPI GetOutlineTextMetricsW(HDC hdc, UINT cjCopy, LPOUTLINETEXTMETRICW potm)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !textFont(*dc, tf))
        return 0;
    const Sized& s = *tf.sized;
    const FaceEntry& f = *s.face;
    std::u16string family = f.family, style = f.style, face = f.family + (style == u"Regular" ? u"" : u" " + style),
                   full = f.family + u" " + style;
    size_t base = sizeof(OUTLINETEXTMETRICW);
    size_t need = base + (family.size() + 1 + face.size() + 1 + style.size() + 1 + full.size() + 1) * 2;
    if (!potm)
        return static_cast<UINT>(need);
    if (cjCopy < need)
        return 0;
    std::vector<BYTE> buf(need, 0);
    OUTLINETEXTMETRICW o{};
    o.otmSize = static_cast<UINT>(need);
    GetTextMetricsW(hdc, &o.otmTextMetrics);
    o.otmPanoseNumber = f.panose;
    o.otmfsSelection = (tf.lf.lfItalic ? 1u : 0u) | (tf.lf.lfUnderline ? 2u : 0u) | (tf.lf.lfStrikeOut ? 16u : 0u) |
                       (f.weight >= FW_BOLD ? 32u : 0u);
    o.otmsCharSlopeRise = 1;
    o.otmsCharSlopeRun = 0;
    o.otmItalicAngle = 0;
    o.otmEMSquare = static_cast<UINT>(f.upem);
    auto ly = [&](int units) { return tf.toLogY(double(units) * s.ppem / f.upem); };
    auto lx = [&](int units) { return tf.toLogX(double(units) * s.ppem / f.upem); };
    o.otmAscent = ly(f.hheaAscent);
    o.otmDescent = ly(f.hheaDescent);
    o.otmLineGap = static_cast<UINT>(std::max(0, ly(f.lineGap)));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f.ft, FT_SFNT_OS2));
    o.otmsCapEmHeight = os2 ? static_cast<UINT>(ly(os2->sCapHeight)) : 0;
    o.otmsXHeight = os2 ? static_cast<UINT>(ly(os2->sxHeight)) : 0;
    o.otmrcFontBox = RECT{lx(static_cast<int>(f.ft->bbox.xMin)), ly(static_cast<int>(f.ft->bbox.yMax)),
                          lx(static_cast<int>(f.ft->bbox.xMax)), ly(static_cast<int>(f.ft->bbox.yMin))};
    o.otmMacAscent = ly(f.hheaAscent);
    o.otmMacDescent = ly(f.hheaDescent);
    o.otmMacLineGap = static_cast<UINT>(std::max(0, ly(f.lineGap)));
    o.otmusMinimumPPEM = 9;
    if (os2) {
        o.otmptSubscriptSize = POINT{lx(os2->ySubscriptXSize), ly(os2->ySubscriptYSize)};
        o.otmptSubscriptOffset = POINT{lx(os2->ySubscriptXOffset), ly(os2->ySubscriptYOffset)};
        o.otmptSuperscriptSize = POINT{lx(os2->ySuperscriptXSize), ly(os2->ySuperscriptYSize)};
        o.otmptSuperscriptOffset = POINT{lx(os2->ySuperscriptXOffset), ly(os2->ySuperscriptYOffset)};
        o.otmfsType = os2->fsType;
    }
    o.otmsStrikeoutSize = static_cast<UINT>(ly(f.strikeSize));
    o.otmsStrikeoutPosition = ly(f.strikePos);
    o.otmsUnderscoreSize = ly(f.underSize);
    o.otmsUnderscorePosition = ly(f.underPos);
    size_t off = base;
    auto put = [&](const std::u16string& str, LPSTR& field) {
        field = reinterpret_cast<LPSTR>(off);
        std::memcpy(buf.data() + off, str.data(), str.size() * 2);
        off += (str.size() + 1) * 2;
    };
    put(family, o.otmpFamilyName);
    put(face, o.otmpFaceName);
    put(style, o.otmpStyleName);
    put(full, o.otmpFullName);
    std::memcpy(buf.data(), &o, sizeof o);
    std::memcpy(potm, buf.data(), need);
    return static_cast<UINT>(need);
}

BOOL WINAPI GetCharWidth32W(HDC hdc, UINT iFirst, UINT iLast, LPINT lpBuffer)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpBuffer || iLast < iFirst || iLast > 0x10FFFF || !textFont(*dc, tf))
        return FALSE;
    for (UINT c = iFirst; c <= iLast; ++c)
        lpBuffer[c - iFirst] = tf.toLogX(std::round(glyphOf(*tf.sized, c, tf.symbols).advance * tf.xscale));
    return TRUE;
}

BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpABC || wLast < wFirst || wLast > 0x10FFFF || !textFont(*dc, tf))
        return FALSE;
    for (UINT c = wFirst; c <= wLast; ++c) {
        const Glyph& gl = glyphOf(*tf.sized, c, tf.symbols);
        ABC abc;
        abc.abcA = tf.toLogX(gl.a * tf.xscale);
        abc.abcB = static_cast<UINT>(std::max(0, tf.toLogX(gl.b * tf.xscale)));
        abc.abcC = tf.toLogX(gl.advance * tf.xscale) - abc.abcA - static_cast<int>(abc.abcB);
        lpABC[c - wFirst] = abc;
    }
    return TRUE;
}

namespace {

FIXED toFixed(double v)
{
    int32_t f = static_cast<int32_t>(std::lround(v * 65536.0));
    FIXED r;
    r.value = static_cast<SHORT>(f >> 16);
    r.fract = static_cast<WORD>(f & 0xFFFF);
    return r;
}

double fromFixed(FIXED f) { return f.value + f.fract / 65536.0; }

struct OutlineWriter {
    std::vector<BYTE> out;
    bool cubic;
    size_t polyStart = 0;
    size_t curveStart = SIZE_MAX;
    WORD curveType = 0;
    FT_Vector last{};
    double m[4];
    POINTFX fx(const FT_Vector* v) const
    {
        double x = v->x / 64.0, y = v->y / 64.0;
        return POINTFX{toFixed(m[0] * x + m[2] * y), toFixed(m[1] * x + m[3] * y)};
    }
    void appendPoint(const POINTFX& p)
    {
        const BYTE* b = reinterpret_cast<const BYTE*>(&p);
        out.insert(out.end(), b, b + sizeof p);
        auto* c = reinterpret_cast<TTPOLYCURVE*>(out.data() + curveStart);
        c->cpfx++;
    }
    void beginCurve(WORD type)
    {
        if (curveStart != SIZE_MAX && reinterpret_cast<TTPOLYCURVE*>(out.data() + curveStart)->wType == type)
            return;
        curveStart = out.size();
        TTPOLYCURVE c{type, 0, {}};
        const BYTE* b = reinterpret_cast<const BYTE*>(&c);
        out.insert(out.end(), b, b + offsetof(TTPOLYCURVE, apfx));
    }
    void closePoly()
    {
        if (polyStart < out.size()) {
            auto* h = reinterpret_cast<TTPOLYGONHEADER*>(out.data() + polyStart);
            h->cb = static_cast<DWORD>(out.size() - polyStart);
        }
    }
};

int moveFn(const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    if (!w->out.empty())
        w->closePoly();
    w->polyStart = w->out.size();
    TTPOLYGONHEADER h{0, TT_POLYGON_TYPE, w->fx(to)};
    const BYTE* b = reinterpret_cast<const BYTE*>(&h);
    w->out.insert(w->out.end(), b, b + sizeof h);
    w->curveStart = SIZE_MAX;
    w->last = *to;
    return 0;
}

int lineFn(const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    w->beginCurve(TT_PRIM_LINE);
    w->appendPoint(w->fx(to));
    w->last = *to;
    return 0;
}

int conicFn(const FT_Vector* c, const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    if (w->cubic) {
        FT_Vector c1{w->last.x + 2 * (c->x - w->last.x) / 3, w->last.y + 2 * (c->y - w->last.y) / 3};
        FT_Vector c2{to->x + 2 * (c->x - to->x) / 3, to->y + 2 * (c->y - to->y) / 3};
        w->curveStart = SIZE_MAX;
        w->beginCurve(TT_PRIM_CSPLINE);
        w->appendPoint(w->fx(&c1));
        w->appendPoint(w->fx(&c2));
        w->appendPoint(w->fx(to));
    } else {
        w->curveStart = SIZE_MAX;
        w->beginCurve(TT_PRIM_QSPLINE);
        w->appendPoint(w->fx(c));
        w->appendPoint(w->fx(to));
    }
    w->last = *to;
    return 0;
}

int cubicFn(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u)
{
    auto* w = static_cast<OutlineWriter*>(u);
    w->curveStart = SIZE_MAX;
    w->beginCurve(TT_PRIM_CSPLINE);
    w->appendPoint(w->fx(c1));
    w->appendPoint(w->fx(c2));
    w->appendPoint(w->fx(to));
    w->last = *to;
    return 0;
}

} // namespace

DWORD WINAPI GetGlyphOutlineW(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm, DWORD cjBuffer,
                              LPVOID pvBuffer, const MAT2* lpmat2)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpgm || !lpmat2 || !textFont(*dc, tf))
        return GDI_ERROR;
    UINT format = fuFormat & 0x0F;
    if (format != GGO_METRICS && format != GGO_NATIVE && format != GGO_BEZIER)
        return GDI_ERROR;
    FaceEntry* face = tf.sized->face;
    FT_UInt index;
    if (fuFormat & GGO_GLYPH_INDEX) {
        index = uChar;
    } else {
        const Glyph& gl = glyphOf(*tf.sized, uChar, tf.symbols);
        index = gl.index;
        face = gl.face;
    }
    FT_Set_Pixel_Sizes(face->ft, 0, static_cast<FT_UInt>(tf.sized->ppem));
    FT_Int32 flags = FT_LOAD_NO_BITMAP | ((fuFormat & GGO_UNHINTED) ? FT_LOAD_NO_HINTING : FT_LOAD_DEFAULT);
    if (FT_Load_Glyph(face->ft, index, flags) != 0)
        return GDI_ERROR;
    FT_GlyphSlot gs = face->ft->glyph;
    double m[4] = {fromFixed(lpmat2->eM11) * tf.xscale, fromFixed(lpmat2->eM12), fromFixed(lpmat2->eM21) * tf.xscale,
                   fromFixed(lpmat2->eM22)};
    FT_BBox box;
    FT_Outline_Get_CBox(&gs->outline, &box);
    // Metrics of the transformed black box, in device pixels.
    double xs[4] = {box.xMin / 64.0, box.xMax / 64.0, box.xMin / 64.0, box.xMax / 64.0};
    double ys[4] = {box.yMin / 64.0, box.yMin / 64.0, box.yMax / 64.0, box.yMax / 64.0};
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 4; ++i) {
        double x = m[0] * xs[i] + m[2] * ys[i], y = m[1] * xs[i] + m[3] * ys[i];
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    GLYPHMETRICS gm{};
    gm.gmBlackBoxX = static_cast<UINT>(std::max(1.0, std::ceil(maxX) - std::floor(minX)));
    gm.gmBlackBoxY = static_cast<UINT>(std::max(1.0, std::ceil(maxY) - std::floor(minY)));
    gm.gmptGlyphOrigin = POINT{dround(std::floor(minX)), dround(std::ceil(maxY))};
    double adv = gs->advance.x / 64.0;
    gm.gmCellIncX = static_cast<SHORT>(std::lround(m[0] * adv));
    gm.gmCellIncY = static_cast<SHORT>(std::lround(m[1] * adv));
    *lpgm = gm;
    if (format == GGO_METRICS)
        return 0;
    OutlineWriter w;
    w.cubic = format == GGO_BEZIER;
    std::copy(m, m + 4, w.m);
    FT_Outline_Funcs funcs{moveFn, lineFn, conicFn, cubicFn, 0, 0};
    if (gs->format != FT_GLYPH_FORMAT_OUTLINE || FT_Outline_Decompose(&gs->outline, &funcs, &w) != 0)
        return GDI_ERROR;
    w.closePoly();
    if (!pvBuffer || cjBuffer == 0)
        return static_cast<DWORD>(w.out.size());
    if (cjBuffer < w.out.size())
        return GDI_ERROR;
    std::memcpy(pvBuffer, w.out.data(), w.out.size());
    return static_cast<DWORD>(w.out.size());
}

int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    Font* font = dc ? fontOf(dc->st.font) : nullptr;
    if (!font)
        return 0;
    std::u16string_view name = faceName(font->lf);
    std::u16string resolved;
    if (name.empty()) {
        TextFont tf;
        if (textFont(*dc, tf))
            resolved = tf.sized->face->family;
        name = resolved;
    }
    if (!lpName)
        return static_cast<int>(name.size() + 1);
    if (c <= 0)
        return 0;
    size_t n = std::min(name.size(), size_t(c - 1));
    std::copy(name.begin(), name.begin() + static_cast<ptrdiff_t>(n), lpName);
    lpName[n] = 0;
    return static_cast<int>(n + 1);
}

// ---- DrawText and friends ----

namespace {

int measure(HDC hdc, std::u16string_view s)
{
    SIZE sz{0, 0};
    GetTextExtentPoint32W(hdc, s.data(), static_cast<int>(s.size()), &sz);
    return sz.cx;
}

std::u16string expandTabs(HDC hdc, std::u16string_view s, int tabWidth, int origin)
{
    std::u16string out;
    for (char16_t c : s) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        int w = measure(hdc, out) - origin;
        int next = tabWidth > 0 ? (w / tabWidth + 1) * tabWidth : w;
        int space = std::max(1, measure(hdc, u" "));
        while (measure(hdc, out) < next + origin && out.size() < 100000) {
            out += u' ';
            (void)space;
        }
    }
    return out;
}

std::u16string ellipsize(HDC hdc, std::u16string s, int width, UINT fmt)
{
    if (measure(hdc, s) <= width)
        return s;
    if (fmt & DT_PATH_ELLIPSIS) {
        size_t slash = s.find_last_of(u"\\/");
        if (slash != std::u16string::npos) {
            std::u16string tail = s.substr(slash);
            std::u16string head = s.substr(0, slash);
            while (!head.empty() && measure(hdc, head + u"..." + tail) > width)
                head.pop_back();
            if (!head.empty() || measure(hdc, u"..." + tail) <= width)
                return head + u"..." + tail;
        }
    }
    while (!s.empty() && measure(hdc, s + u"...") > width)
        s.pop_back();
    return s + u"...";
}

} // namespace

int WINAPI DrawTextExW(HDC hdc, LPWSTR lpchText, int cchText, LPRECT lprc, UINT format, LPDRAWTEXTPARAMS lpdtp)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !lprc || (!lpchText && cchText != 0))
        return 0;
    std::u16string text(view(lpchText, cchText));
    TEXTMETRICW tm;
    if (!GetTextMetricsW(hdc, &tm))
        return 0;
    RECT r = *lprc;
    if (lpdtp) {
        r.left += lpdtp->iLeftMargin;
        r.right -= lpdtp->iRightMargin;
    }
    // Prefix characters: "&x" underlines x, "&&" is a literal ampersand.
    int prefixAt = -1;
    if (!(format & DT_NOPREFIX)) {
        std::u16string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'&' && i + 1 < text.size()) {
                if (text[i + 1] != u'&' && prefixAt < 0)
                    prefixAt = static_cast<int>(out.size());
                ++i;
            }
            out += text[i];
        }
        text = out;
        if (format & DT_HIDEPREFIX)
            prefixAt = -1;
    }
    int tabWidth = 8 * tm.tmAveCharWidth;
    if (format & DT_TABSTOP)
        tabWidth = ((format >> 8) & 0xFF) * tm.tmAveCharWidth;
    if (lpdtp && lpdtp->iTabLength > 0)
        tabWidth = lpdtp->iTabLength * tm.tmAveCharWidth;
    int width = std::abs(r.right - r.left);
    // Split into lines.
    std::vector<std::u16string> paragraphs;
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(text);
    } else {
        std::u16string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                paragraphs.push_back(cur);
                cur.clear();
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
            } else {
                cur += text[i];
            }
        }
        paragraphs.push_back(cur);
    }
    std::vector<std::u16string> lines;
    for (std::u16string& p : paragraphs) {
        if (format & DT_EXPANDTABS)
            p = expandTabs(hdc, p, tabWidth, 0);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(p);
            continue;
        }
        // Greedy word wrap; a word wider than the line stays whole unless DT_EDITCONTROL.
        std::vector<INT> ext(p.size() + 1, 0);
        SIZE total{};
        if (!p.empty())
            GetTextExtentExPointW(hdc, p.data(), static_cast<int>(p.size()), -1, nullptr, ext.data(), &total);
        auto span = [&](size_t a, size_t b) { return b == 0 ? 0 : ext[b - 1] - (a ? ext[a - 1] : 0); };
        size_t start = 0;
        if (p.empty())
            lines.push_back(u"");
        while (start < p.size()) {
            size_t end = start, lastBreak = std::u16string::npos;
            while (end < p.size()) {
                if (p[end] == u' ')
                    lastBreak = end;
                if (span(start, end + 1) > width && end > start)
                    break;
                ++end;
            }
            if (end >= p.size()) {
                lines.push_back(p.substr(start));
                break;
            }
            size_t cut;
            if (lastBreak != std::u16string::npos && lastBreak > start) {
                cut = lastBreak;
            } else if (format & DT_EDITCONTROL) {
                cut = end;
            } else {
                cut = p.find(u' ', end);
                if (cut == std::u16string::npos)
                    cut = p.size();
            }
            lines.push_back(p.substr(start, cut - start));
            start = cut;
            while (start < p.size() && p[start] == u' ')
                ++start;
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (auto& l : lines)
            l = ellipsize(hdc, l, width, format);
    int lineH = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    int total = lineH * static_cast<int>(lines.size());
    int maxW = 0;
    for (auto& l : lines)
        maxW = std::max(maxW, measure(hdc, l));
    if (lpdtp)
        lpdtp->uiLengthDrawn = static_cast<UINT>(cchText < 0 ? text.size() : size_t(cchText));
    if (format & DT_CALCRECT) {
        if (!(format & DT_WORDBREAK) || maxW > width || lines.size() <= 1)
            lprc->right = r.left + maxW + (lpdtp ? lpdtp->iRightMargin : 0);
        if (format & DT_WORDBREAK)
            lprc->right = std::max<LONG>(r.left + maxW, std::min(lprc->right, r.left + maxW));
        lprc->bottom = lprc->top + total;
        return total;
    }
    int y = r.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = r.top + (r.bottom - r.top - lineH) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - lineH;
    }
    SaveDC(hdc);
    if (!(format & DT_NOCLIP))
        IntersectClipRect(hdc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    int consumed = 0;
    for (auto& l : lines) {
        int w = measure(hdc, l);
        int x = (format & DT_CENTER) ? r.left + (width - w) / 2 : (format & DT_RIGHT) ? r.right - w : r.left;
        if (!(format & DT_PREFIXONLY))
            ExtTextOutW(hdc, x, y, 0, nullptr, l.data(), static_cast<UINT>(l.size()), nullptr);
        if (prefixAt >= consumed && prefixAt < consumed + static_cast<int>(l.size())) {
            int px = x + measure(hdc, std::u16string_view(l).substr(0, size_t(prefixAt - consumed)));
            int pw = measure(hdc, std::u16string_view(l).substr(size_t(prefixAt - consumed), 1));
            HBRUSH b = CreateSolidBrush(GetTextColor(hdc));
            RECT u{px, y + tm.tmAscent + 1, px + pw, y + tm.tmAscent + 2};
            FillRect(hdc, &u, b);
            DeleteObject(b);
        }
        consumed += static_cast<int>(l.size()) + 1;
        y += lineH;
    }
    // Relative: a metafile records the restore and plays back only relative ones.
    RestoreDC(hdc, -1);
    return total;
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    return DrawTextExW(hdc, const_cast<LPWSTR>(lpchText), cchText, lprc, format & ~DT_MODIFYSTRING, nullptr);
}

namespace {

// Tabbed text: returns the extent, draws when `draw`.
DWORD tabbed(HDC hdc, int x, int y, LPCWSTR s, int n, int nTabs, const INT* tabs, int origin, bool draw)
{
    TEXTMETRICW tm;
    if (!GetTextMetricsW(hdc, &tm) || n < 0 || (n && !s))
        return 0;
    int defTab = nTabs == 1 && tabs ? tabs[0] : 8 * tm.tmAveCharWidth;
    if (defTab <= 0)
        defTab = 8 * tm.tmAveCharWidth;
    int pos = x;
    size_t start = 0;
    std::u16string_view v(s ? s : u"", size_t(n));
    int ti = 0;
    for (size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && v[i] != u'\t')
            continue;
        auto piece = v.substr(start, i - start);
        if (draw)
            ExtTextOutW(hdc, pos, y, 0, nullptr, piece.data(), static_cast<UINT>(piece.size()), nullptr);
        pos += measure(hdc, piece);
        if (i < v.size()) {
            int next;
            if (nTabs > 1 && tabs && ti < nTabs) {
                next = origin + std::abs(tabs[ti++]);
                if (next <= pos)
                    next = pos;
            } else {
                next = origin + ((pos - origin) / defTab + 1) * defTab;
            }
            pos = next;
        }
        start = i + 1;
    }
    return static_cast<DWORD>(MAKELONG(pos - x, tm.tmHeight));
}

} // namespace

LONG WINAPI TabbedTextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int chCount, int nTabPositions,
                           const INT* lpnTabStopPositions, int nTabOrigin)
{
    std::lock_guard g(lock());
    return static_cast<LONG>(tabbed(hdc, x, y, lpString, chCount, nTabPositions, lpnTabStopPositions, nTabOrigin, true));
}

DWORD WINAPI GetTabbedTextExtentW(HDC hdc, LPCWSTR lpString, int chCount, int nTabPositions,
                                  const INT* lpnTabStopPositions)
{
    std::lock_guard g(lock());
    return tabbed(hdc, 0, 0, lpString, chCount, nTabPositions, lpnTabStopPositions, 0, false);
}

BOOL WINAPI GrayStringW(HDC hDC, HBRUSH, GRAYSTRINGPROC lpOutputFunc, LPARAM lpData, int nCount, int X, int Y,
                        int nWidth, int nHeight)
{
    std::lock_guard g(lock());
    if (!dcOf(hDC))
        return FALSE;
    COLORREF old = SetTextColor(hDC, GetSysColor(COLOR_GRAYTEXT));
    BOOL ok;
    if (lpOutputFunc) {
        int saved = SaveDC(hDC);
        SetViewportOrgEx(hDC, X, Y, nullptr);
        ok = lpOutputFunc(hDC, lpData, nCount);
        RestoreDC(hDC, saved);
    } else {
        auto* text = reinterpret_cast<LPCWSTR>(lpData);
        std::u16string_view v = view(text, nCount == 0 ? -1 : nCount);
        ok = ExtTextOutW(hDC, X, Y, 0, nullptr, v.data(), static_cast<UINT>(v.size()), nullptr);
    }
    (void)nWidth;
    (void)nHeight;
    SetTextColor(hDC, old);
    return ok;
}

// ---- enumeration ----

namespace {

// Windows character sets a font offers, told by whether its character map holds letters that
// only that set's code page has.
struct CharsetProbe {
    BYTE charset;
    const char16_t* script;
    char16_t probes[2];
};
constexpr CharsetProbe kCharsetProbes[] = {
    {ANSI_CHARSET, u"Western", {u'A', 0x00E9}},
    {EASTEUROPE_CHARSET, u"Central European", {0x0151, 0x0159}},
    {RUSSIAN_CHARSET, u"Cyrillic", {0x0436, 0x0416}},
    {GREEK_CHARSET, u"Greek", {0x03B1, 0x03A9}},
    {TURKISH_CHARSET, u"Turkish", {0x011F, 0x0131}},
    {HEBREW_CHARSET, u"Hebrew", {0x05D0, 0x05E9}},
    {ARABIC_CHARSET, u"Arabic", {0x0627, 0x0628}},
    {BALTIC_CHARSET, u"Baltic", {0x0173, 0x012F}},
    {VIETNAMESE_CHARSET, u"Vietnamese", {0x01B0, 0x01A1}},
    {THAI_CHARSET, u"Thai", {0x0E01, 0x0E2A}},
    {SHIFTJIS_CHARSET, u"Japanese", {0x3042, 0x65E5}},
    {HANGUL_CHARSET, u"Hangul", {0xAC00, 0xD55C}},
    {GB2312_CHARSET, u"CHINESE_GB2312", {0x4E2D, 0x56FD}},
    {CHINESEBIG5_CHARSET, u"CHINESE_BIG5", {0x4E2D, 0x570B}},
};

// A font that covers none of them (a symbol font) is offered as Western, as before.
std::vector<const CharsetProbe*> charsetsCovered(FcCharSet* chars)
{
    std::vector<const CharsetProbe*> out;
    for (const CharsetProbe& p : kCharsetProbes)
        if (chars && FcCharSetHasChar(chars, p.probes[0]) && FcCharSetHasChar(chars, p.probes[1]))
            out.push_back(&p);
    if (out.empty())
        out.push_back(&kCharsetProbes[0]);
    return out;
}

} // namespace

int WINAPI EnumFontFamiliesExW(HDC hdc, LPLOGFONTW lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam, DWORD)
{
    if (!lpProc || !lpLogfont)
        return 0;
    std::vector<std::pair<ENUMLOGFONTEXW, NEWTEXTMETRICEXW>> items;
    {
        std::lock_guard g(lock());
        if (!dcOf(hdc))
            return 0;
        fonts();
        std::u16string_view want = faceName(*lpLogfont);
        FontSystem& fs = fonts();
        if (!fs.listedRead) {
            fs.listedRead = true;
            ++fs.listings;
            FcPattern* pat = FcPatternCreate();
            FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
            FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, FC_CHARSET, nullptr);
            FcFontSet* set = FcFontList(nullptr, pat, os);
            for (int i = 0; set && i < set->nfont; ++i) {
                FcChar8* fam = nullptr;
                FcChar8* sty = nullptr;
                int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
                if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch)
                    continue;
                FcPatternGetString(set->fonts[i], FC_STYLE, 0, &sty);
                FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
                FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
                FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
                FontSystem::Listed l;
                l.family = toUtf16(reinterpret_cast<const char*>(fam));
                l.style = sty ? toUtf16(reinterpret_cast<const char*>(sty)) : u"Regular";
                l.weight = static_cast<int>(FcWeightToOpenType(weight));
                l.italic = slant != FC_SLANT_ROMAN;
                l.mono = spacing == FC_MONO;
                FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &l.chars);
                fs.listed.push_back(std::move(l));
            }
            fs.listedSet = set;
            for (size_t i = 0; i < fs.listed.size(); ++i) {
                const std::u16string& family = fs.listed[i].family;
                fs.listedByName[lowerAscii(family)].push_back(i);
                if (const char16_t* alias = windowsAlias(family))
                    fs.listedByName[lowerAscii(alias)].push_back(i);
            }
            FcObjectSetDestroy(os);
            FcPatternDestroy(pat);
        }
        const BYTE wantCharset = lpLogfont->lfCharSet;
        std::map<std::u16string, bool> seen;
        auto add = [&](const std::u16string& family, const std::u16string& style, int weight, bool italic, bool mono,
                       const std::vector<const CharsetProbe*>& covered) {
            if (!want.empty() && !equalsNoCase(want, family))
                return;
            // A named face is listed once for each character set it covers (all of them, or the
            // one asked for); all faces, once each.
            std::vector<const CharsetProbe*> sets;
            for (const CharsetProbe* c : covered)
                if (wantCharset == DEFAULT_CHARSET ? (!want.empty() || sets.empty()) : c->charset == wantCharset)
                    sets.push_back(c);
            for (const CharsetProbe* cs : sets) {
                std::u16string key = (want.empty() ? family : family + u"|" + style) + u"|" + char16_t(u'0' + cs->charset);
                if (want.empty() && wantCharset == DEFAULT_CHARSET)
                    key = family;
                if (seen.count(key))
                    continue;
                seen[key] = true;
                ENUMLOGFONTEXW e{};
                NEWTEXTMETRICEXW t{};
                LOGFONTW& lf = e.elfLogFont;
                lf.lfHeight = -16;
                lf.lfWeight = weight;
                lf.lfItalic = italic;
                lf.lfCharSet = cs->charset;
                lf.lfOutPrecision = OUT_STROKE_PRECIS;
                lf.lfClipPrecision = CLIP_STROKE_PRECIS;
                lf.lfQuality = DRAFT_QUALITY;
                lf.lfPitchAndFamily = static_cast<BYTE>((mono ? FIXED_PITCH : VARIABLE_PITCH) | (mono ? FF_MODERN : FF_SWISS));
                for (size_t i = 0; i < family.size() && i < LF_FACESIZE - 1; ++i)
                    lf.lfFaceName[i] = family[i];
                std::u16string full = family + (style == u"Regular" ? u"" : u" " + style);
                for (size_t i = 0; i < full.size() && i < LF_FULLFACESIZE - 1; ++i)
                    e.elfFullName[i] = full[i];
                for (size_t i = 0; i < style.size() && i < LF_FACESIZE - 1; ++i)
                    e.elfStyle[i] = style[i];
                const char16_t* script = cs->script;
                for (size_t i = 0; script[i]; ++i)
                    e.elfScript[i] = script[i];
                t.ntmTm.tmHeight = 16;
                t.ntmTm.tmWeight = weight;
                t.ntmTm.tmItalic = italic;
                t.ntmTm.tmCharSet = cs->charset;
                t.ntmTm.tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (mono ? 0 : TMPF_FIXED_PITCH));
                t.ntmTm.ntmFlags = (italic ? NTM_ITALIC : 0) | (weight >= FW_BOLD ? NTM_BOLD : 0) |
                                   (!italic && weight < FW_BOLD ? NTM_REGULAR : 0);
                t.ntmTm.ntmSizeEM = 2048;
                items.push_back({e, t});
            }
        };
        auto named = [&](const std::u16string& family) { return want.empty() || equalsNoCase(want, family); };
        // The character sets each listed face covers, probed once for the listing.
        static struct {
            unsigned generation = 0;
            std::vector<std::vector<const CharsetProbe*>> sets;
        } covers;
        if (covers.generation != fs.generation || covers.sets.size() != fs.listed.size()) {
            covers.sets.clear();
            for (const FontSystem::Listed& l : fs.listed)
                covers.sets.push_back(charsetsCovered(l.chars));
            covers.generation = fs.generation;
        }
        static const std::vector<size_t> none;
        std::vector<size_t> all;
        if (want.empty())
            for (size_t i = 0; i < fs.listed.size(); ++i)
                all.push_back(i);
        const auto found = want.empty() ? fs.listedByName.end() : fs.listedByName.find(lowerAscii(want));
        const std::vector<size_t>& candidates = want.empty() ? all : found != fs.listedByName.end() ? found->second : none;
        for (size_t i : candidates) {
            const FontSystem::Listed& l = fs.listed[i];
            const std::u16string& family = l.family;
            // The Windows names the suite asks for by name.
            const char16_t* alias = windowsAlias(family);
            if (!named(family) && !(alias && named(alias)))
                continue;
            const std::vector<const CharsetProbe*>& covered = covers.sets[i];
            add(family, l.style, l.weight, l.italic, l.mono, covered);
            if (alias)
                add(alias, l.style, l.weight, l.italic, l.mono, covered);
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::u16string_view(a.first.elfLogFont.lfFaceName) < std::u16string_view(b.first.elfLogFont.lfFaceName);
    });
    int last = 1;
    for (auto& [e, t] : items) {
        last = lpProc(&e.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&t), TRUETYPE_FONTTYPE, lParam);
        if (!last)
            break;
    }
    return last;
}

DWORD WINAPI GetGlyphIndicesW(HDC hdc, LPCWSTR lpstr, int c, LPWORD pgi, DWORD fl)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    TextFont tf;
    if (!dc || !lpstr || c < 0 || !pgi || !textFont(*dc, tf))
        return GDI_ERROR;
    const WORD missing = (fl & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
    FT_Face face = tf.sized->face->ft;
    for (int i = 0; i < c; ++i) {
        FT_UInt idx = FT_Get_Char_Index(face, FT_ULong(lpstr[i]));
        // Symbol fonts map their byte codes into the private area.
        if (!idx && tf.sized->face->symbol && lpstr[i] < 0x100)
            idx = FT_Get_Char_Index(face, FT_ULong(0xF000 | lpstr[i]));
        pgi[i] = idx && idx < 0xFFFF ? WORD(idx) : missing;
    }
    return DWORD(c);
}

int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam)
{
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; lpLogfont && lpLogfont[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = lpLogfont[i];
    return EnumFontFamiliesExW(hdc, &lf, lpProc, lParam, 0);
}
