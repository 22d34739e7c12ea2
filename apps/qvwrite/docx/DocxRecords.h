// The flat property records of the DOCX route: what one rPr, pPr or sectPr said, in the file's own
// vocabulary, before conversion. Every member is optional; an absent member was not given.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A colour as a property gives it: RGB (0xRRGGBB), automatic, or a theme slot with tint and shade.
struct DocxColorRef {
    std::optional<std::uint32_t> rgb;
    bool automatic = false;
    std::optional<std::uint32_t> themeColor; // ST_ThemeColor position minus one
    std::optional<std::uint32_t> themeTint;
    std::optional<std::uint32_t> themeShade;
    bool operator==(const DocxColorRef&) const = default;
};

// rFonts: four names and four theme codes (0 majorEastAsia .. 7 minorHAnsi).
struct DocxFontRefs {
    std::optional<std::uint32_t> hint;
    std::optional<std::u16string> ascii, hAnsi, eastAsia, cs;
    std::optional<std::uint32_t> asciiTheme, hAnsiTheme, eastAsiaTheme, csTheme;
    bool operator==(const DocxFontRefs&) const = default;
};

// u: style code (position minus one; 17 is none) and its colour.
struct DocxUnderline {
    std::optional<std::uint32_t> style;
    std::optional<DocxColorRef> color;
    bool operator==(const DocxUnderline&) const = default;
};

// An on/off element: present, with or without val.
struct DocxOnOff {
    std::optional<bool> val; // absent: the element without val, which means on
    bool On() const { return !val || *val; }
    bool operator==(const DocxOnOff&) const = default;
};

struct DocxRunProps {
    std::optional<std::u16string> rStyle;
    std::optional<DocxFontRefs> fonts;
    std::optional<std::int32_t> sz, szCs;
    std::optional<bool> cs;
    std::optional<DocxUnderline> underline;
    std::optional<DocxOnOff> b, i, bCs, iCs, strike, outline, shadow, emboss, imprint, caps, smallCaps;
    std::optional<bool> dstrike;
    std::optional<DocxColorRef> color;
    std::optional<std::int32_t> highlight;
    std::optional<std::int32_t> spacing, w, kern, position;
    std::optional<std::int32_t> vertAlign; // 0 baseline, 1 superscript, 2 subscript
    std::optional<DocxOnOff> vanish;
    std::optional<DocxOnOff> rtl; // the run reads right to left, in its complex-script format
    bool operator==(const DocxRunProps&) const = default;
};

// One tab stop: kind code (ST_TabJc position minus one), leader code, position in twips.
struct DocxTabStop {
    std::uint32_t kind = 1;
    std::uint32_t leader = 0;
    std::int32_t pos = 0;
    bool operator==(const DocxTabStop&) const = default;
};

struct DocxIndent {
    std::optional<std::int32_t> start, end, hanging, firstLine;
    std::optional<std::int64_t> startChars, endChars, hangingChars, firstLineChars;
    bool operator==(const DocxIndent&) const = default;
};

struct DocxSpacing {
    std::optional<std::int32_t> before, after, line;
    std::optional<std::int64_t> beforeLines, afterLines;
    std::optional<bool> beforeAutospacing, afterAutospacing;
    std::optional<std::uint32_t> lineRule; // 0 auto, 1 atLeast, 2 exact
    bool operator==(const DocxSpacing&) const = default;
};

// -1: not given.
struct DocxNumRef {
    std::int32_t ilvl = -1;
    std::int32_t numId = -1;
    bool operator==(const DocxNumRef&) const = default;
};

// Conditional-formatting flags (cnfStyle) of a paragraph, row or cell.
struct DocxCnfStyle {
    enum Flag {
        FirstRow,
        LastRow,
        FirstColumn,
        LastColumn,
        OddVBand,
        EvenVBand,
        OddHBand,
        EvenHBand,
        FirstRowFirstColumn,
        FirstRowLastColumn,
        LastRowFirstColumn,
        LastRowLastColumn,
        Count
    };
    std::array<std::optional<bool>, Count> flags{};
    bool Is(Flag f) const { return flags[size_t(f)].value_or(false); }
    bool operator==(const DocxCnfStyle&) const = default;
};

// One border side: style code (ST_Border position minus two: 0 none, 1 single, 2 thick, 3 double,
// 4 dotted, 5 dashed, 6 dotDash ...; -1 nil), width in eighths of a point, space in points.
struct DocxBorderLine {
    std::optional<std::int32_t> style;
    std::optional<std::uint64_t> sz, space;
    std::optional<DocxColorRef> color;
    bool operator==(const DocxBorderLine&) const = default;
};

struct DocxParaBorders {
    std::optional<DocxBorderLine> top, left, bottom, right, between, bar;
    bool operator==(const DocxParaBorders&) const = default;
};

// shd: pattern code (ST_Shd position minus one: 0 nil, 1 clear, 2 solid, ...), pattern colour, fill.
struct DocxShading {
    std::optional<std::uint32_t> pattern;
    std::optional<DocxColorRef> color, fill;
    bool operator==(const DocxShading&) const = default;
};

// framePr: lengths in twips; codes are positions in the file's lists less one.
struct DocxFrameProps {
    std::optional<std::uint32_t> dropCap; // 0 none, 1 drop, 2 margin
    std::optional<std::int64_t> lines;
    std::optional<std::int32_t> w, h, vSpace, hSpace;
    std::optional<std::uint32_t> wrap;             // 0 auto, 1 notBeside, 2 around, 3 tight, 4 through, 5 none
    // 0 text, 1 margin, 2 page; a drawing's text box also 3 the page's band before the text area
    // (left or top margin), 4 the band after it (right or bottom margin)
    std::optional<std::uint32_t> hAnchor, vAnchor;
    std::optional<std::int32_t> x;
    std::optional<std::uint32_t> xAlign; // 0 left, 1 center, 2 right, 3 inside, 4 outside
    std::optional<std::int32_t> y;
    std::optional<std::uint32_t> yAlign; // 0 inline, 1 top, 2 center, 3 bottom, 4 inside, 5 outside
    std::optional<std::uint32_t> hRule;  // 0 auto, 1 exact, 2 atLeast
    std::optional<bool> anchorLock;
    std::optional<std::uint32_t> textAnchor; // a drawn box's text: 0 top, 1 middle, 2 bottom
    // A drawing's text box that the text runs under as if it were not there (its wrap is none).
    bool textIgnores = false;
    // The side of a drawing's text box that the text wrapped round it stands on: 1 its left
    // only, 2 its right only, 3 the wider one (none: both).
    std::optional<std::uint32_t> wrapSide;
    bool operator==(const DocxFrameProps&) const = default;
};

struct DocxParaProps {
    std::optional<std::u16string> pStyle;
    std::optional<DocxIndent> ind;
    std::optional<DocxSpacing> spacing;
    // 1 start/left, 2 end/right, 3 center, 4 both, 5 distribute, 6 highKashida, 7 lowKashida,
    // 8 mediumKashida, 9 numTab, 10 thaiDistribute; 0 unknown.
    std::optional<std::uint32_t> jc;
    std::optional<std::vector<DocxTabStop>> tabs;
    std::optional<DocxOnOff> mirrorIndents;
    std::optional<DocxOnOff> snapToGrid; // the lines keep to the section's line grid (on by default)
    std::optional<DocxOnOff> bidi; // the paragraph reads right to left
    std::optional<DocxOnOff> keepNext, keepLines, pageBreakBefore, contextualSpacing, widowControl;
    std::optional<DocxNumRef> numPr;
    std::optional<DocxParaBorders> pBdr;
    std::optional<DocxShading> shd;
    std::optional<DocxCnfStyle> cnfStyle;
    std::optional<DocxFrameProps> framePr;
    bool operator==(const DocxParaProps&) const = default;
};

// Section properties of one sectPr (lengths in twips).
struct DocxSectionProps {
    std::optional<std::uint32_t> type; // 0 nextPage .. 4 oddPage
    std::optional<std::int32_t> pageW, pageH;
    std::optional<std::uint32_t> orient; // 0 portrait, 1 landscape
    std::optional<std::int32_t> top, right, bottom, left, header, footer, gutter;
    bool hasPageSize = false;
    bool hasMargins = false;
    std::optional<bool> equalWidth;
    std::optional<std::int64_t> colNum;
    std::optional<std::int32_t> colSpace;
    std::optional<bool> colSep;
    std::vector<std::pair<std::int32_t, std::int32_t>> cols; // (w, space), twips; -1: absent
    bool hasColumns = false;
    BYTE titlePg = 0;
    // pgNumType: the number format (its literal's place from 0, decimal 0) and the first page's number.
    std::optional<std::uint32_t> pageNumberFormat;
    std::optional<std::int64_t> pageNumberStart;
    // docGrid: its type (its literal's place from 0: 0 default, 1 lines, 2 linesAndChars, 3
    // snapToChars) and line pitch (twips).
    std::optional<std::uint32_t> gridType;
    std::optional<std::int64_t> linePitch;
};

// Every present member of source replaces the target's; on/off members toggle when toggle is set
// (a style chain: on in the base and on again in the derived style cancels).
void MergeRunProps(DocxRunProps& target, const DocxRunProps& source, bool toggle);
void MergeParaProps(DocxParaProps& target, const DocxParaProps& source);
