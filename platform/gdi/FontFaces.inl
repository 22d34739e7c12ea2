// Font faces through fontconfig and FreeType, sized for a device, with their glyphs, the faces
// that stand in for a character a font lacks, and the shaping fonts of each. Included only by the
// library's own .cpp files; everything here runs under the GDI lock.
#pragma once

#include "platform/gdi/GdiObjects.inl"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::gdi {

struct FaceEntry {
    std::string file;
    int index = 0;
    FT_Face ft = nullptr;               // metrics and outlines
    cairo_font_face_t* cairo = nullptr; // drawing (its own FT_Face)
    // Drawing with emboldened (1), slanted (2) or both (3) glyphs, made on first use.
    cairo_font_face_t* simulated[4] = {};
    hb_face_t* hb = nullptr;            // shaping tables, made on first use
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
    // Unhinted advances in font units by glyph index (-2: not read yet, -1: none), for printed text.
    std::vector<int32_t> advanceUnits;
    // Faces that stood in for characters of a script this face lacks, by script code.
    std::unordered_map<int, FaceEntry*> fallbackByScript;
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
    // The glyphs of the Latin code points without a symbol map, found without hashing: a layout
    // looks each one up for every character it measures (they point into `glyphs`, whose
    // entries stay).
    static constexpr uint32_t kDirect = 0x180;
    const Glyph* direct[kDirect] = {};
    hb_font_t* hb = nullptr; // made on first use; positions in 1/64 pixel at ppem
};

std::u16string toUtf16(const std::string& s);
bool equalsNoCase(std::u16string_view a, std::u16string_view b);
std::u16string_view faceName(const LOGFONTW& lf);

// The face of a logical font (its Windows name mapped to a metric-compatible family); null when
// fontconfig finds none.
FaceEntry* matchFace(const LOGFONTW& lf);
// A face holding cp, for text in `base` (which lacks it); null when no installed font has it.
FaceEntry* fallbackFor(uint32_t cp, FaceEntry* base);
Sized* sizedFace(FaceEntry* f, int ppem);
// The cairo face that draws `face` for a logical font: a face without the bold or italic style
// asked for has its glyphs emboldened or slanted, as Windows simulates the style. Advances and
// metrics stay those of the face.
cairo_font_face_t* drawingFace(FaceEntry* face, const LOGFONTW& lf);
// The glyph of a code point; `map` is the symbol map of the font asked for. A character the
// face lacks comes from a fallback face (the glyph's face).
const Glyph& glyphOf(Sized& s, uint32_t cp, SymbolMap map);
// A glyph by its index in the sized face (ETO_GLYPH_INDEX); indices past the font's end measure 0.
const Glyph& glyphByIndex(Sized& s, FT_UInt index);
// The shaping font of a face at the size of `s`; null when HarfBuzz cannot read the face.
hb_font_t* shapingFont(const Sized& s, FaceEntry* face);
// Loads fontconfig's configuration (once).
void loadFontConfiguration();
// Forgets the matches and fallbacks found so far (a font was added).
void forgetFontMatches();
// Counts the times the installed faces changed (from 1): what was kept from them before is
// asked again.
unsigned fontGeneration();
// Adds a font file to fontconfig's application fonts.
bool addApplicationFont(const char* utf8Path);

} // namespace qv::gdi
