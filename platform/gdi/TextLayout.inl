// Text laid out for drawing and measuring alike: the DC's font sized for its device, the text
// ordered by the bidirectional algorithm and shaped where its script needs it. Included only by
// the library's own .cpp files; everything here runs under the GDI lock.
#pragma once

#include "platform/gdi/FontFaces.inl"

#include <string_view>
#include <vector>

namespace qv::gdi {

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

// False when the DC has no font or no installed face matches it; `font`, when given, is told
// the DC's font object.
bool textFont(const Dc& dc, TextFont& tf, Font** font = nullptr);
// The same where the caller has the DC's toDevice() already.
bool textFont(const Dc& dc, const Affine& a, TextFont& tf, Font** font = nullptr);

struct LaidGlyph {
    FT_UInt index = 0;
    FaceEntry* face = nullptr;
    double x = 0, y = 0; // device offsets from the text's left end on the baseline (y down)
};

// Glyphs drawn with one face. A shaped run also says which text its glyphs show, cluster by
// cluster in glyph order, so that a PDF keeps the words.
struct LaidRun {
    size_t glyph0 = 0, glyph1 = 0;
    FaceEntry* face = nullptr;
    bool shaped = false;
    bool rtl = false;
    struct Cluster {
        size_t unit0, unit1; // the UTF-16 units it shows
        int glyphs;
    };
    std::vector<Cluster> clusters;
};

struct Laid {
    std::vector<LaidGlyph> glyphs; // in visual order, left to right
    std::vector<LaidRun> runs;
    std::vector<double> adv;      // per UTF-16 unit in logical order: its share of the width
    std::vector<double> exactAdv; // the same from unhinted advances at the exact size (a DC that records)
    std::vector<int> visual;      // per unit: its place in visual order; empty: logical order
    std::vector<uint8_t> levels;  // per unit: its bidirectional level; empty: all 0
    double width = 0;
};

// Lays out UTF-16 text: advances from the font (or lpDx, per unit in logical units) in device
// pixels. `rtl` reads the text right to left (ETO_RTLREADING, TA_RTLREADING). Glyph indices
// (ETO_GLYPH_INDEX) and symbol fonts are neither ordered nor shaped. `kern` applies the font's
// pair kerning to text drawn character by character (GCP_USEKERNING); shaped text is kerned as
// its shaping does.
Laid layoutText(const Dc& dc, const TextFont& tf, std::u16string_view s, const INT* dx, bool pdy, bool glyphIndex,
                bool rtl, bool kern = false);
// The same into `out`, which keeps the room of its vectors (a page lays out hundreds of texts).
void layoutText(Laid& out, const Dc& dc, const TextFont& tf, std::u16string_view s, const INT* dx, bool pdy,
                bool glyphIndex, bool rtl, bool kern = false);
// The code point of UTF-16 text at i and the units it takes.
inline uint32_t codePointAt(std::u16string_view s, size_t i, size_t& units)
{
    units = 1;
    if (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
        units = 2;
        return 0x10000 + ((uint32_t(s[i]) - 0xD800) << 10) + (uint32_t(s[i + 1]) - 0xDC00);
    }
    return s[i];
}
// The face that draws every character of the text when layoutText lays it out character by
// character with the font's own advances: null when the text is empty, is read right to left,
// needs ordering or shaping, or has a character of another face or of none.
FaceEntry* plainTextFace(const TextFont& tf, std::u16string_view s, bool rtl);
// The text's partial extents per UTF-16 unit in logical order and its size, in logical units,
// as GetTextExtentExPointW hands them out: a shaped cluster's width is shared by its characters,
// the second unit of a surrogate pair ends where the first does. Valid until the next call.
struct Measured {
    std::vector<int> ext;
    int cx = 0, cy = 0;
};
struct MeasuredText {
    const int* ext = nullptr; // one a unit of the text
    int cx = 0, cy = 0;
};
MeasuredText measureText(const Dc& dc, const TextFont& tf, std::u16string_view s, bool rtl);
// Drops the layouts kept for text measured again (the fonts changed).
void forgetTextLayouts();

} // namespace qv::gdi
