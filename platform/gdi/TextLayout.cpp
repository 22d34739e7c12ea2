// Text output's layout: the bidirectional order of ICU and HarfBuzz's shaping for the scripts
// that need it, the font's own advances (hinted as GDI hints them) for the rest.
#include "platform/gdi/TextLayout.inl"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>

namespace qv::gdi {

namespace {

// The faces the last few fonts matched: a grid makes a new font of the same description for
// each cell it draws.
struct RecentMatch {
    LOGFONTW lf{};
    void* matched = nullptr;
    SymbolMap symbols{};
    unsigned generation = 0;
};
thread_local RecentMatch recentMatches[8];
thread_local unsigned nextRecentMatch = 0;

void match(Font& font)
{
    const unsigned generation = fontGeneration();
    for (const RecentMatch& m : recentMatches)
        if (m.matched && m.generation == generation && std::memcmp(&m.lf, &font.lf, sizeof font.lf) == 0) {
            font.matched = m.matched;
            font.symbols = m.symbols;
            font.matchedFonts = generation;
            return;
        }
    font.matched = matchFace(font.lf);
    font.symbols = symbolMapOf(faceName(font.lf));
    font.matchedFonts = generation;
    if (font.matched)
        recentMatches[nextRecentMatch++ % std::size(recentMatches)] = RecentMatch{font.lf, font.matched, font.symbols, generation};
}

} // namespace

bool textFont(const Dc& dc, TextFont& tf, Font** out) { return textFont(dc, toDevice(dc.st), tf, out); }

bool textFont(const Dc& dc, const Affine& a, TextFont& tf, Font** out)
{
    Font* font = fontOf(dc.st.font);
    if (!font)
        return false;
    if (out)
        *out = font;
    tf.lf = font->lf;
    // A font keeps the face it matched while the installed faces stay the same (a document's
    // text asks for the same few fonts very many times).
    if (!font->matched || font->matchedFonts != fontGeneration())
        match(*font);
    auto* f = static_cast<FaceEntry*>(font->matched);
    if (!f)
        return false;
    tf.symbols = font->symbols;
    tf.escapement = tf.lf.lfEscapement / 10.0 * M_PI / 180.0;
    Font::SizedFor& memo = font->sizedFor;
    if (memo.sized && memo.generation == font->matchedFonts && memo.xx == a.xx && memo.yx == a.yx &&
        memo.xy == a.xy && memo.yy == a.yy && memo.stretch == dc.st.pictureStretch && memo.dpiX == dc.dpiX &&
        memo.dpiY == dc.dpiY) {
        tf.sized = static_cast<Sized*>(memo.sized);
        tf.sx = memo.sx;
        tf.sy = memo.sy;
        tf.xscale = memo.xscale;
        tf.ppem = memo.ppem;
        return true;
    }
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
    if (tf.lf.lfWidth > 0 && tf.sized->ave > 0)
        tf.xscale = std::clamp(tf.lf.lfWidth * tf.sx / tf.sized->ave, 1.0 / 64, 2048.0 / ip);
    else if (dc.st.pictureStretch != 1 && tf.lf.lfEscapement == 0)
        // A picture stretched across its frame stretches its text, which then fills the
        // advances it was recorded with (unstretched glyphs left a gap after every letter).
        tf.xscale = std::clamp(dc.st.pictureStretch, 1.0 / 64, 2048.0 / ip);
    memo = Font::SizedFor{font->matchedFonts, a.xx, a.yx, a.xy, a.yy, dc.st.pictureStretch, dc.dpiX, dc.dpiY,
                          tf.sized, tf.sx, tf.sy, tf.xscale, tf.ppem};
    return true;
}

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool isLow(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

bool isMark(uint32_t cp)
{
    const int8_t t = u_charType(UChar32(cp));
    return t == U_NON_SPACING_MARK || t == U_ENCLOSING_MARK || t == U_COMBINING_SPACING_MARK;
}

// Scripts whose text is drawn character by character, as GDI draws it without complex-script
// processing; text of every other script is shaped.
bool isSimpleScript(int script)
{
    switch (script) {
    case USCRIPT_COMMON:
    case USCRIPT_INHERITED:
    case USCRIPT_LATIN:
    case USCRIPT_GREEK:
    case USCRIPT_CYRILLIC:
    case USCRIPT_ARMENIAN:
    case USCRIPT_GEORGIAN:
    case USCRIPT_HAN:
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO:
    case USCRIPT_YI:
    case USCRIPT_ETHIOPIC:
    case USCRIPT_CHEROKEE:
    case USCRIPT_UNKNOWN: return true;
    default: return false;
    }
}

int scriptOf(uint32_t cp)
{
    UErrorCode err = U_ZERO_ERROR;
    const int script = uscript_getScript(UChar32(cp), &err);
    return U_SUCCESS(err) ? script : USCRIPT_UNKNOWN;
}

// A character that needs shaping or the bidirectional algorithm.
bool isComplex(uint32_t cp)
{
    if (cp < 0x0300)
        return false;
    switch (u_charDirection(UChar32(cp))) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE: return true;
    default: break;
    }
    return isMark(cp) || u_charType(UChar32(cp)) == U_FORMAT_CHAR || !isSimpleScript(scriptOf(cp));
}

bool needsOrdering(std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] < 0x0300)
            continue;
        size_t units;
        if (isComplex(codePointAt(s, i, units)))
            return true;
        i += units - 1;
    }
    return false;
}

} // namespace

FaceEntry* plainTextFace(const TextFont& tf, std::u16string_view s, bool rtl)
{
    const bool symbol = tf.symbols != SymbolMap::None || tf.sized->face->symbol;
    if (s.empty() || rtl || (!symbol && needsOrdering(s)))
        return nullptr;
    FaceEntry* face = nullptr;
    for (size_t i = 0; i < s.size();) {
        size_t units = 1;
        const Glyph& g = glyphOf(*tf.sized, codePointAt(s, i, units), tf.symbols);
        if (g.index == 0 || (face && g.face != face))
            return nullptr;
        face = g.face;
        i += units;
    }
    return face;
}

namespace {

struct ShapedGlyph {
    FT_UInt glyph;
    size_t cluster; // its first unit, from the item's start
    int32_t xAdvance, xOffset, yOffset; // 1/64 pixel
    bool unsafeToBreak; // the text cut where its cluster starts would shape differently
};

// Text is measured again and again (line breaking, alignment, drawing): each item is shaped
// once. HarfBuzz reads at most a few characters either side of an item as its context, so the
// item with that much context is the key.
struct ShapeKey {
    hb_font_t* font;
    bool rtl;
    size_t before; // context units before the item
    size_t length; // the item's units
    std::u16string text;
    bool operator==(const ShapeKey&) const = default;
};

struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const
    {
        return std::hash<std::u16string>()(k.text) ^ (std::hash<const void*>()(k.font) << 1) ^ (k.before << 7) ^
               (k.length << 13) ^ size_t(k.rtl);
    }
};

constexpr size_t kShapeContext = 8;
constexpr size_t kShapeCacheSize = 16384;

std::unordered_map<ShapeKey, std::vector<ShapedGlyph>, ShapeKeyHash>& shapeCache()
{
    static auto* cache = new std::unordered_map<ShapeKey, std::vector<ShapedGlyph>, ShapeKeyHash>;
    return *cache;
}

// The last few items shaped: line breaking measures a long prefix of a line, then shorter and
// shorter prefixes of it, and an item cut where HarfBuzz says the text may be broken has the
// glyphs of the longer item before the cut.
struct RecentShaping {
    ShapeKey key;
    const std::vector<ShapedGlyph>* glyphs = nullptr;
};
constexpr size_t kRecentShapings = 8;
std::vector<RecentShaping>& recentShapings()
{
    static auto* recent = new std::vector<RecentShaping>;
    return *recent;
}
size_t nextRecentShaping = 0;

// The glyphs of key's item from a longer item's, when the longer item (with the same context
// before it) continues key's text and may be broken where key's item ends; key's item has no
// context after it.
bool shapeFromLonger(const ShapeKey& key, std::vector<ShapedGlyph>& out)
{
    for (const RecentShaping& r : recentShapings()) {
        const ShapeKey& k = r.key;
        if (k.font != key.font || k.rtl != key.rtl || k.before != key.before || k.length <= key.length ||
            k.text.compare(0, key.text.size(), key.text) != 0)
            continue;
        const std::vector<ShapedGlyph>& g = *r.glyphs;
        const size_t cut = key.length;
        // A cluster starts at the cut, no glyph of it is unsafe to break before, and the glyphs
        // before the cut are together (first in logical order, last in visual).
        bool starts = false, safe = true;
        size_t before = 0;
        for (const ShapedGlyph& x : g) {
            if (x.cluster == cut) {
                starts = true;
                safe = safe && !x.unsafeToBreak;
            }
            before += x.cluster < cut ? 1 : 0;
        }
        if (!starts || !safe || before == 0)
            continue;
        const size_t first = key.rtl ? g.size() - before : 0;
        bool together = true;
        for (size_t i = first; i < first + before; ++i)
            together = together && g[i].cluster < cut;
        if (!together)
            continue;
        out.assign(g.begin() + std::ptrdiff_t(first), g.begin() + std::ptrdiff_t(first + before));
        return true;
    }
    return false;
}

const std::vector<ShapedGlyph>& shapeCached(hb_font_t* font, std::u16string_view s, size_t a, size_t b, bool rtl)
{
    auto& cache = shapeCache();
    const size_t from = a > kShapeContext ? a - kShapeContext : 0;
    const size_t to = std::min(s.size(), b + kShapeContext);
    ShapeKey key{font, rtl, a - from, b - a, std::u16string(s.substr(from, to - from))};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    if (cache.size() >= kShapeCacheSize) {
        cache.clear();
        recentShapings().clear();
    }
    std::vector<ShapedGlyph> out;
    if (to == b && shapeFromLonger(key, out))
        return cache.emplace(std::move(key), std::move(out)).first->second;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(key.text.data()), int(key.text.size()),
                        unsigned(key.before), int(key.length));
    hb_buffer_set_direction(buf, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    out.reserve(count);
    for (unsigned g = 0; g < count; ++g)
        out.push_back(ShapedGlyph{info[g].codepoint, info[g].cluster - key.before, pos[g].x_advance, pos[g].x_offset,
                                  pos[g].y_offset,
                                  (hb_glyph_info_get_glyph_flags(&info[g]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0});
    hb_buffer_destroy(buf);
    // The glyphs' clusters count from the item's start; the caller adds where it stands.
    auto it = cache.emplace(std::move(key), std::move(out)).first;
    auto& recent = recentShapings();
    const RecentShaping r{it->first, &it->second};
    if (recent.size() < kRecentShapings)
        recent.push_back(r);
    else
        recent[nextRecentShaping++ % kRecentShapings] = r;
    return it->second;
}

struct Builder {
    const TextFont& tf;
    std::u16string_view s;
    const INT* dx;
    bool pdy;
    Laid& l;
    double pen = 0;
    double extra = 0;     // SetTextCharacterExtra, device pixels per character
    double breakEach = 0; // SetTextJustification, device pixels per space
    double exactScale = 1;
    bool kern = false;

    // Pair kerning of units [a, b) in the primary face, per unit in device pixels (empty: none).
    // The font's kerning alone is applied, through HarfBuzz with every other feature that could
    // change the glyphs off, so that each character keeps its own glyph.
    std::vector<double> kerning(size_t a, size_t b) const
    {
        hb_font_t* font = shapingFont(*tf.sized, tf.sized->face);
        if (!font || b - a < 2)
            return {};
        static const hb_feature_t features[] = {
            {HB_TAG('k', 'e', 'r', 'n'), 1, 0, ~0u}, {HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u},
            {HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u}, {HB_TAG('c', 'a', 'l', 't'), 0, 0, ~0u},
            {HB_TAG('c', 'c', 'm', 'p'), 0, 0, ~0u}, {HB_TAG('l', 'o', 'c', 'l'), 0, 0, ~0u},
        };
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf16(buf, reinterpret_cast<const uint16_t*>(s.data() + a), int(b - a), 0, int(b - a));
        hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(font, buf, features, unsigned(std::size(features)));
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
        std::vector<double> out(b - a, 0.0);
        bool any = false;
        for (unsigned g = 0; g < count; ++g) {
            const size_t u = info[g].cluster;
            if (u >= out.size())
                continue;
            const hb_position_t nominal = hb_font_get_glyph_h_advance(font, info[g].codepoint);
            const double adj = std::round(double(pos[g].x_advance - nominal) / 64.0 * tf.xscale);
            out[u] += adj;
            any = any || adj != 0;
        }
        hb_buffer_destroy(buf);
        if (!any)
            out.clear();
        return out;
    }

    double given(size_t i) const { return dx[i * (pdy ? 2 : 1)] * tf.sx; }

    void addRun(size_t g0, FaceEntry* face, bool shaped, bool rtl)
    {
        if (!shaped && !l.runs.empty() && !l.runs.back().shaped && l.runs.back().face == face &&
            l.runs.back().glyph1 == g0) {
            l.runs.back().glyph1 = l.glyphs.size();
            return;
        }
        LaidRun r;
        r.glyph0 = g0;
        r.glyph1 = l.glyphs.size();
        r.face = face;
        r.shaped = shaped;
        r.rtl = rtl;
        l.runs.push_back(std::move(r));
    }

    // Units [a, b) left to right, one glyph a character.
    void simple(size_t a, size_t b, bool glyphIndex)
    {
        const bool symbol = tf.symbols != SymbolMap::None || tf.sized->face->symbol;
        const std::vector<double> kerns = kern && !glyphIndex && !dx && !symbol ? kerning(a, b) : std::vector<double>();
        for (size_t i = a; i < b;) {
            size_t units = 1;
            const uint32_t cp = glyphIndex ? s[i] : codePointAt(s, i, units);
            const Glyph& g = glyphIndex ? glyphByIndex(*tf.sized, cp) : glyphOf(*tf.sized, cp, tf.symbols);
            const size_t g0 = l.glyphs.size();
            l.glyphs.push_back(LaidGlyph{g.index, g.face, pen, 0});
            double adv = 0;
            if (dx) {
                for (size_t k = 0; k < units && i + k < s.size(); ++k)
                    adv += given(i + k);
            } else {
                // Unstretched, the advance is already whole.
                adv = (tf.xscale == 1 ? double(g.advance) : std::round(g.advance * tf.xscale)) + extra;
                // A character another face stands in for takes none of the primary face's pairs.
                if (!kerns.empty() && g.face == tf.sized->face)
                    adv += kerns[i - a];
                if (cp == 0x20)
                    adv += breakEach;
            }
            l.adv[i] = adv;
            if (!l.exactAdv.empty())
                l.exactAdv[i] = g.em * tf.ppem * tf.xscale + extra;
            pen += adv;
            if (!glyphIndex && g.index == 0) {
                // A character no font has draws as the missing glyph; the run of its own says
                // which character it stands for, so the PDF's text keeps it.
                LaidRun r;
                r.glyph0 = g0;
                r.glyph1 = l.glyphs.size();
                r.face = g.face;
                r.shaped = true;
                r.clusters.push_back(LaidRun::Cluster{i, i + units, 1});
                l.runs.push_back(std::move(r));
            } else {
                addRun(g0, g.face, false, false);
            }
            i += units;
        }
    }

    // Units [a, b) of one face and script through HarfBuzz; the rest of the text is its context.
    void shaped(size_t a, size_t b, FaceEntry* face, bool rtl)
    {
        hb_font_t* font = shapingFont(*tf.sized, face);
        if (!font) {
            simple(a, b, false);
            return;
        }
        const std::vector<ShapedGlyph>& glyphs = shapeCached(font, s, a, b, rtl);
        const ShapedGlyph* info = glyphs.data();
        const unsigned count = unsigned(glyphs.size());
        // Cluster values are the first unit of each cluster; a cluster ends where the next
        // larger one starts.
        std::vector<size_t> starts;
        for (unsigned g = 0; g < count; ++g)
            starts.push_back(a + info[g].cluster);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        auto endOf = [&](size_t c) {
            auto it = std::upper_bound(starts.begin(), starts.end(), c);
            return it == starts.end() ? b : *it;
        };
        LaidRun run;
        run.glyph0 = l.glyphs.size();
        run.face = face;
        run.shaped = true;
        run.rtl = rtl;
        const double toPx = tf.xscale / 64.0;
        for (unsigned g = 0; g < count;) {
            const size_t c0 = a + info[g].cluster, c1 = endOf(c0);
            unsigned ge = g;
            double exactWidth = 0;
            while (ge < count && a + info[ge].cluster == c0)
                exactWidth += info[ge++].xAdvance * toPx;
            // Whole device pixels a cluster, as GDI advances glyphs: text drawn with the
            // advances it measured lands where it was measured.
            const double natural = std::round(exactWidth);
            size_t chars = 0, spaces = 0;
            for (size_t u = c0; u < c1; ++u)
                if (!isLow(s[u]) || u == c0) {
                    ++chars;
                    spaces += s[u] == u' ' ? 1 : 0;
                }
            double width = natural + extra * double(chars) + breakEach * double(spaces);
            if (dx) {
                width = 0;
                for (size_t u = c0; u < c1; ++u)
                    width += given(u);
            }
            double at = 0;
            for (unsigned k = g; k < ge; ++k) {
                l.glyphs.push_back(LaidGlyph{info[k].glyph, face, pen + at + info[k].xOffset * toPx,
                                             -info[k].yOffset / 64.0});
                at += info[k].xAdvance * toPx;
            }
            // The cluster's width goes to its characters in equal shares, as caret stops.
            const double exact = exactWidth * exactScale + extra * double(chars);
            for (size_t u = c0; u < c1; ++u)
                if (!isLow(s[u]) || u == c0) {
                    l.adv[u] = width / double(chars);
                    if (!l.exactAdv.empty())
                        l.exactAdv[u] = exact / double(chars);
                }
            run.clusters.push_back(LaidRun::Cluster{c0, c1, int(ge - g)});
            pen += width;
            g = ge;
        }
        run.glyph1 = l.glyphs.size();
        if (run.glyph1 > run.glyph0)
            l.runs.push_back(std::move(run));
    }

    struct Item {
        size_t a, b;
        FaceEntry* face;
        bool shaped;
    };

    // Cuts one level run [a, b) into items of one script, face and treatment, in logical order.
    std::vector<Item> itemize(size_t a, size_t b, bool odd)
    {
        struct Cp {
            size_t at, units;
            uint32_t cp;
            int script;
            bool shaped;
            FaceEntry* face;
        };
        std::vector<Cp> cps;
        for (size_t i = a; i < b;) {
            size_t units;
            const uint32_t cp = codePointAt(s, i, units);
            cps.push_back(Cp{i, units, cp, scriptOf(cp), odd || isComplex(cp), nullptr});
            i += units;
        }
        // Common and inherited characters belong to the script around them.
        int last = -1;
        for (Cp& c : cps)
            if (c.script > USCRIPT_INHERITED)
                last = c.script;
            else if (last >= 0)
                c.script = last;
        last = -1;
        for (auto it = cps.rbegin(); it != cps.rend(); ++it)
            if (it->script > USCRIPT_INHERITED)
                last = it->script;
            else if (last >= 0)
                it->script = last;
        // A mark is shaped with the character it sits on.
        for (size_t k = cps.size(); k-- > 1;)
            if (cps[k].shaped && isMark(cps[k].cp))
                cps[k - 1].shaped = true;
        FaceEntry* primary = tf.sized->face;
        FaceEntry* prev = nullptr;
        for (Cp& c : cps) {
            if (!c.shaped)
                continue;
            // Marks, joiners, spaces and punctuation stay in the face of the letters before them,
            // so that a word keeps to one face and joins.
            const bool follows = isMark(c.cp) || u_charType(UChar32(c.cp)) == U_FORMAT_CHAR ||
                                 scriptOf(c.cp) <= USCRIPT_INHERITED;
            if (follows && prev && FT_Get_Char_Index(prev->ft, c.cp)) {
                c.face = prev;
            } else if (FT_Get_Char_Index(primary->ft, c.cp)) {
                c.face = primary;
            } else {
                // One that no face has draws its missing glyph in the face of the letters it
                // follows, so that their word stays one run.
                const Glyph& g = glyphOf(*tf.sized, c.cp, SymbolMap::None);
                c.face = !g.index && follows && prev ? prev : g.face;
            }
            prev = c.face;
        }
        // A leading mark or joiner takes the face of what follows it.
        if (cps.size() > 1 && cps[0].shaped && cps[1].shaped &&
            (isMark(cps[0].cp) || u_charType(UChar32(cps[0].cp)) == U_FORMAT_CHAR))
            cps[0].face = cps[1].face;
        std::vector<Item> items;
        for (const Cp& c : cps) {
            if (!items.empty()) {
                Item& it = items.back();
                const Cp& p = cps[size_t(&c - cps.data()) - 1];
                if (it.shaped == c.shaped && (!c.shaped || (it.face == c.face && p.script == c.script))) {
                    it.b = c.at + c.units;
                    continue;
                }
            }
            items.push_back(Item{c.at, c.at + c.units, c.face, c.shaped});
        }
        return items;
    }

    void place(const Item& it, bool rtl)
    {
        if (it.shaped)
            shaped(it.a, it.b, it.face ? it.face : tf.sized->face, rtl);
        else
            simple(it.a, it.b, false);
    }
};

// Lays the text out into `l`, whose vectors keep their room from an earlier layout.
void compute(Laid& l, const Dc& dc, const TextFont& tf, std::u16string_view s, const INT* dx, bool pdy,
             bool glyphIndex, bool rtl, bool ordered, bool kern)
{
    l.glyphs.clear();
    l.runs.clear();
    l.visual.clear();
    l.levels.clear();
    l.width = 0;
    l.adv.assign(s.size(), 0);
    if (dc.emf)
        l.exactAdv.assign(s.size(), 0);
    else
        l.exactAdv.clear();
    l.glyphs.reserve(s.size());
    Builder b{tf, s, dx, pdy, l};
    b.extra = dc.st.charExtra * tf.sx;
    if (dc.st.breakCount > 0)
        b.breakEach = double(dc.st.breakExtra) * tf.sx / dc.st.breakCount;
    b.exactScale = tf.ppem / tf.sized->ppem;
    b.kern = kern;
    if (!ordered) {
        b.simple(0, s.size(), glyphIndex);
        l.width = b.pen;
        return;
    }
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(ubidi_openSized(int32_t(s.size()), 0, &err), ubidi_close);
    if (U_SUCCESS(err))
        ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(s.data()), int32_t(s.size()),
                      UBiDiLevel(rtl ? 1 : 0), nullptr, &err);
    const int32_t runs = U_SUCCESS(err) ? ubidi_countRuns(bidi.get(), &err) : 0;
    const UBiDiLevel* levels = U_SUCCESS(err) ? ubidi_getLevels(bidi.get(), &err) : nullptr;
    if (U_FAILURE(err) || !levels) {
        b.simple(0, s.size(), false);
        l.width = b.pen;
        return;
    }
    l.levels.assign(levels, levels + s.size());
    l.visual.assign(s.size(), 0);
    ubidi_getLogicalMap(bidi.get(), l.visual.data(), &err);
    for (int32_t r = 0; r < runs; ++r) {
        int32_t start = 0, length = 0;
        const bool runRtl = ubidi_getVisualRun(bidi.get(), r, &start, &length) == UBIDI_RTL;
        std::vector<Builder::Item> items = b.itemize(size_t(start), size_t(start + length), runRtl);
        if (runRtl)
            std::reverse(items.begin(), items.end());
        for (const Builder::Item& it : items)
            b.place(it, runRtl);
    }
    l.width = b.pen;
}

// Ordered text measured with the font's own advances, by font and reading direction: a layout
// measures the same runs many times over.
struct LaidKey {
    const Sized* sized;
    double xscale;
    bool rtl;
    bool kern;
    std::u16string text;
    bool operator==(const LaidKey&) const = default;
};

struct LaidKeyHash {
    size_t operator()(const LaidKey& k) const
    {
        return std::hash<std::u16string>()(k.text) ^ (std::hash<const void*>()(k.sized) << 1) ^
               std::hash<double>()(k.xscale) ^ size_t(k.rtl) ^ (size_t(k.kern) << 2);
    }
};

constexpr size_t kLaidCacheSize = 8192;

std::unordered_map<LaidKey, Laid, LaidKeyHash>& laidCache()
{
    static auto* cache = new std::unordered_map<LaidKey, Laid, LaidKeyHash>;
    return *cache;
}

} // namespace

void layoutText(Laid& out, const Dc& dc, const TextFont& tf, std::u16string_view s, const INT* dx, bool pdy,
                bool glyphIndex, bool rtl, bool kern)
{
    const bool symbol = tf.symbols != SymbolMap::None || tf.sized->face->symbol;
    const bool ordered = !glyphIndex && !symbol && !s.empty() && (rtl || needsOrdering(s));
    // Given advances, spacing and justification vary from call to call; the font's own do not.
    if (!ordered || dx || dc.emf || dc.st.charExtra != 0 || dc.st.breakCount > 0) {
        compute(out, dc, tf, s, dx, pdy, glyphIndex, rtl, ordered, kern);
        return;
    }
    auto& cache = laidCache();
    LaidKey key{tf.sized, tf.xscale, rtl, kern, std::u16string(s)};
    if (auto it = cache.find(key); it != cache.end()) {
        out = it->second;
        return;
    }
    if (cache.size() >= kLaidCacheSize)
        cache.clear();
    Laid made;
    compute(made, dc, tf, s, dx, pdy, glyphIndex, rtl, ordered, kern);
    out = cache.emplace(std::move(key), std::move(made)).first->second;
}

Laid layoutText(const Dc& dc, const TextFont& tf, std::u16string_view s, const INT* dx, bool pdy, bool glyphIndex,
                bool rtl, bool kern)
{
    Laid l;
    layoutText(l, dc, tf, s, dx, pdy, glyphIndex, rtl, kern);
    return l;
}

namespace {

// A measurement's extents by font, device scale and text: line breaking measures a span, then
// the same span again when it fits, and a document's runs repeat.
template <class Text> struct MeasuredKeyOf {
    const Sized* sized;
    double sx, sy, xscale;
    SymbolMap symbols;
    bool rtl;
    Text text;
};
using MeasuredKey = MeasuredKeyOf<std::u16string>;
// Looked up by a view of the text: a measurement found makes no copy of it.
using MeasuredProbe = MeasuredKeyOf<std::u16string_view>;

struct MeasuredKeyHash {
    using is_transparent = void;
    template <class Text> size_t operator()(const MeasuredKeyOf<Text>& k) const
    {
        size_t h = std::hash<std::u16string_view>()(k.text);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>()(k.sized));
        mix(std::hash<double>()(k.sx));
        mix(std::hash<double>()(k.sy));
        mix(std::hash<double>()(k.xscale));
        mix(size_t(k.symbols) << 1 | size_t(k.rtl));
        return h;
    }
};

struct MeasuredKeyEqual {
    using is_transparent = void;
    template <class A, class B> bool operator()(const MeasuredKeyOf<A>& a, const MeasuredKeyOf<B>& b) const
    {
        return a.sized == b.sized && a.sx == b.sx && a.sy == b.sy && a.xscale == b.xscale && a.symbols == b.symbols &&
               a.rtl == b.rtl && std::u16string_view(a.text) == std::u16string_view(b.text);
    }
};

constexpr size_t kMeasuredCacheSize = 4096;

using MeasuredCache = std::unordered_map<MeasuredKey, Measured, MeasuredKeyHash, MeasuredKeyEqual>;
MeasuredCache& measuredCache()
{
    static auto* cache = new MeasuredCache;
    return *cache;
}

// The text last measured that needed no ordering, with its extents.
struct LongerMeasured {
    const Sized* sized = nullptr;
    double sx = 0, sy = 0, xscale = 0;
    SymbolMap symbols{};
    std::u16string text;
    Measured m;
};

LongerMeasured& longerMeasured()
{
    static auto* longer = new LongerMeasured;
    return *longer;
}

Measured measure(const Dc& dc, const TextFont& tf, std::u16string_view s, bool rtl)
{
    const Laid l = layoutText(dc, tf, s, nullptr, false, false, rtl);
    Measured m;
    m.ext.reserve(s.size());
    double end = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        end += l.adv[i];
        m.ext.push_back(tf.toLogX(end));
    }
    m.cx = tf.toLogX(l.width);
    m.cy = tf.toLogY(tf.sized->height);
    return m;
}

} // namespace

MeasuredText measureText(const Dc& dc, const TextFont& tf, std::u16string_view s, bool rtl)
{
    auto view = [](const Measured& m) { return MeasuredText{m.ext.data(), m.cx, m.cy}; };
    // Spacing and justification vary from call to call, and a recording DC keeps exact advances.
    if (dc.emf || dc.st.charExtra != 0 || dc.st.breakCount > 0) {
        static Measured once;
        once = measure(dc, tf, s, rtl);
        return view(once);
    }
    // Text laid out character by character measures its prefixes as it measures itself: line
    // breaking measures a span too long for the line, then shorter and shorter prefixes of it.
    // A prefix that would split a surrogate pair is measured on its own.
    LongerMeasured& longer = longerMeasured();
    if (!rtl && !s.empty() && longer.sized == tf.sized && longer.sx == tf.sx && longer.sy == tf.sy &&
        longer.xscale == tf.xscale && longer.symbols == tf.symbols && longer.text.size() >= s.size() &&
        std::memcmp(longer.text.data(), s.data(), s.size() * sizeof(char16_t)) == 0 &&
        (s.size() == longer.text.size() || !isHigh(s.back()) || !isLow(longer.text[s.size()])))
        return MeasuredText{longer.m.ext.data(), longer.m.ext[s.size() - 1], longer.m.cy};
    const bool plain = !rtl && !s.empty() && !needsOrdering(s);
    auto& cache = measuredCache();
    auto it = cache.find(MeasuredProbe{tf.sized, tf.sx, tf.sy, tf.xscale, tf.symbols, rtl, s});
    if (it == cache.end()) {
        if (cache.size() >= kMeasuredCacheSize)
            cache.clear();
        it = cache.emplace(MeasuredKey{tf.sized, tf.sx, tf.sy, tf.xscale, tf.symbols, rtl, std::u16string(s)},
                           measure(dc, tf, s, rtl))
                 .first;
    }
    if (!plain)
        return view(it->second);
    // The cache may drop its entries before the next call: the longer text keeps a copy, in the
    // room it had.
    longer.sized = tf.sized;
    longer.sx = tf.sx;
    longer.sy = tf.sy;
    longer.xscale = tf.xscale;
    longer.symbols = tf.symbols;
    longer.text.assign(s);
    longer.m.ext.assign(it->second.ext.begin(), it->second.ext.end());
    longer.m.cx = it->second.cx;
    longer.m.cy = it->second.cy;
    return view(longer.m);
}

void forgetTextLayouts()
{
    longerMeasured() = LongerMeasured{};
    laidCache().clear();
    measuredCache().clear();
    shapeCache().clear();
    recentShapings().clear();
}

} // namespace qv::gdi
