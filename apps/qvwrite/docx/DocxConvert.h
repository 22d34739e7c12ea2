// Conversions of the DOCX import: units, colours, and property records into the word processor's
// paragraph and character formats. What the formats cannot hold is left out.
#pragma once

#include "apps/qvwrite/docx/DocxRecords.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include <array>
#include <map>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docx {

// Twips to 0.1 mm, truncated after adding 0.5 (-360 gives -62, 360 gives 63).
SHORT TwipsToMm10(std::int32_t twips);
// A paragraph length read in twips: its 0.1 mm with the twips kept beside them.
ParaValue TwipsLength(std::int32_t twips);
INT TwipsToMm10Int(std::int64_t twips);
// The space a paragraph's automatic spacing before or after stands for (14 points).
inline constexpr std::int32_t kAutoSpacingTwips = 280;
// Half-points to 0.1 mm (24 gives 42).
INT HalfPointsToMm10(std::int32_t halfPoints);
// EMU to 0.1 mm (3600000 gives 1000).
INT EmuToMm10(std::int64_t emu);

// The twelve theme colours (dk1, lt1, dk2, lt2, accent1..6, hlink, folHlink) as 0xRRGGBB.
using ThemeColorMap = std::array<std::optional<std::uint32_t>, 12>;

// A colour with every change of its element applied: 0xRRGGBB and its alpha (0 clear to 1 opaque).
struct ResolvedColour {
    std::uint32_t rgb = 0;
    double alpha = 1;
};

// An outer shadow as the shape importers take it: from a shape's own effect list or from the
// theme's effect style its effectRef names.
struct ShadowValues {
    double dist = 0, dir = 0;             // EMU; 60000ths of a degree
    std::optional<double> sx, sy, kx, ky; // ratios; degrees
    std::optional<std::uint32_t> rgb;     // 0xRRGGBB; none for the reference's colour (phClr), else VML's gray
    std::optional<double> alpha;          // 0 clear to 1 opaque
    // A theme style's colour, resolved once the reference's colour (phClr's, black when none) is
    // known; empty for a shadow without a colour element.
    std::function<ResolvedColour(std::optional<ResolvedColour> reference)> colour;
};
// The theme's effect styles in order: each one's outer shadow, none for a style without one.
using ThemeEffects = std::vector<std::optional<ShadowValues>>;

// A document colour (0x00BBGGRR) for a record's colour: automatic gives 0 (black), a theme slot
// the theme's colour with tint and shade applied, else the RGB value.
COLORREF ConvertColor(const DocxColorRef& color, const ThemeColorMap& theme);

// The theme's major and minor fonts: latin, ea, cs typefaces.
struct ThemeFonts {
    bool present = false;
    std::array<std::u16string, 3> major; // latin, ea, cs
    std::array<std::u16string, 3> minor;
    std::array<std::u16string, 2> firstSupplemental; // major, minor
    std::array<std::map<std::u16string, std::u16string>, 2> scripts; // script tag -> typeface
    // The script tags of the document's East Asian and bidirectional languages ("Hans", "Arab"),
    // which pick the script font for text whose characters do not name a script of their own.
    std::u16string eastAsianScript, bidiScript;
};

// The theme script tag for a language tag ("zh-CN" gives "Hans"); empty when it has none.
std::u16string ThemeScriptForLanguage(std::u16string_view language);

class DocxFontResolver {
public:
    ThemeFonts theme;
    // The typeface for a theme code 0..7; "Arial" without a theme. An empty typeface falls back
    // to the collection's font for the script of c (when given), then to its first script font.
    std::u16string ResolveThemeFont(std::uint32_t code, char16_t c = 0) const;
    // Cuts text into segments of one face each; false when fonts is null. complex, when given,
    // receives per segment whether it is complex-script text (takes the cs font and the
    // complex-script size and style); a right-to-left run is complex script throughout.
    bool SplitRunFonts(const DocxFontRefs* fonts, std::u16string_view text, std::vector<std::u16string>& faces,
                       std::vector<int>& starts, std::vector<bool>* complex = nullptr,
                       bool rightToLeft = false) const;

private:
    // Names already looked up in the installed families.
    mutable std::map<std::u16string, std::u16string> normalized;
};

// A face name as the installed families spell it; empty when none matches.
std::u16string NormalizeFaceName(std::u16string_view name);

// Indents, spacing, alignment and tabs into format; defaultTab in twips or -1.
// charTwips: the width of one character (the paragraph's font size) for indents the file gives
// in characters; 0 takes their twips.
bool ConvertParaProps(GParaStyle& format, const DocxParaProps& props, std::int32_t defaultTab, std::int32_t charTwips = 0);
// A highlight code (the names' order, 0 black .. 15 lightGray) as its colour; any other code,
// none among them, as GFontStyle::NoHighlight.
COLORREF HighlightColour(std::int32_t code);
// The code of a colour that is one of the highlight colours; 16 (none) for any other.
std::int32_t HighlightCode(COLORREF colour);
// One format per face name; a segment flagged complex takes bCs, iCs and szCs.
bool ConvertRunProps(std::vector<GFontStyle>& out, const DocxRunProps& props, const ThemeColorMap& theme,
                     const std::vector<std::u16string>& faces, const std::vector<bool>* complex = nullptr);

// A border side for the body's border record: {colour, pen style, line style index}.
std::array<INT, 3> ConvertBorderLine(const DocxBorderLine& line, const ThemeColorMap& theme);
// The twelve words of the body's border record (left, right, top, bottom: colour, pen, line
// style), the side mask and the spacing; false when no side converts.
bool ConvertParaBorders(const DocxParaBorders* borders, const ThemeColorMap& theme, std::array<INT, 12>& lines,
                        int& mask, int& spacing);
// The body's shading words {foreground, background, percent, hatch (-1 none)}; false for no
// shading.
bool ConvertShading(const DocxShading* shading, const ThemeColorMap& theme, std::array<INT, 4>& words);

} // namespace docx
