// Property records of WordprocessingML elements as a writer fills them (w:t, w:rPr, w:tabs and a
// drawing's wp:inline or wp:anchor), and the rules that fill them from the document: the text of
// an inline object, run properties from a character format, tab stops from a paragraph's table,
// a drawing's extent, wrapping and position. An absent attribute or element is an empty optional.
#pragma once

#include "libs/qvo/objects/ObjectInterfaces.h"
#include "platform/win/WinDef.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CTextBody;
class CWPlaceHolder;
class GField;
class GFontStyle;
class TabStops;

namespace wdocx {

using OptionalInt = std::optional<INT>;
using OptionalByte = std::optional<BYTE>;

struct OptionalPair {
    OptionalInt x, y;
};

// w:t: the text and its xml:space="preserve" flag.
struct TextRecord {
    std::u16string text;
    BYTE preserveSpaces = 0;
};

struct FontsRecord {
    std::optional<std::u16string> ascii, eastAsia;
};

// The standard's orders of the enumerations a run uses.
inline constexpr INT UnderlineSingle = 0, UnderlineNone = 17;
inline constexpr INT VertBaseline = 0, VertSuperscript = 1, VertSubscript = 2;
// The highlight's code 0 is no highlight.
inline constexpr BYTE HighlightNone = 0;

// w:rPr, the members the rules fill, in the element's order. On-off elements are present (on)
// or absent.
struct RunPropsRecord {
    std::optional<std::u16string> rStyle;
    std::optional<FontsRecord> rFonts;
    bool b = false, i = false, strike = false;
    OptionalInt sz;
    OptionalByte highlight;
    OptionalInt u;
    OptionalInt vertAlign;
    // RRGGBB.
    std::optional<std::u16string> color;
};

// The standard's order of tab alignments: clear, start, center, end, decimal, bar, num, left,
// right.
inline constexpr INT TabCenter = 2, TabDecimal = 4, TabLeft = 7, TabRight = 8;

struct TabRecord {
    INT val = TabLeft;
    // Twips.
    INT pos = 0;
    INT leader = 0;
};

struct TabsRecord {
    std::vector<TabRecord> tabs;
};

// The EG_WrapType choice, by index: wrapNone 0, wrapSquare 1, wrapTight 2, wrapThrough 3,
// wrapTopAndBottom 4.
inline constexpr INT WrapNone = 0, WrapSquare = 1, WrapTopAndBottom = 4;

struct EffectExtentRecord {
    OptionalInt l, t, r, b;
};

struct WrapPolygonRecord {
    OptionalByte edited;
    OptionalPair start;
    std::vector<OptionalPair> lineTo;
};

struct WrapRecord {
    INT kind = WrapNone;
    // The chosen element's attributes (the first is its wrap text or distance).
    OptionalInt attributes[5];
    std::unique_ptr<EffectExtentRecord> effectExtent;
    std::unique_ptr<WrapPolygonRecord> polygon;
};

struct PositionRecord {
    INT relativeFrom = 0;
    INT offset = 0;
};

struct InlineRecord {
    INT cx = 0, cy = 0;
    qvo::TPtr<qvo::I_shape> graphic;
    OptionalInt distT, distB, distL, distR;
};

struct AnchorRecord {
    INT cx = 0, cy = 0;
    qvo::TPtr<qvo::I_shape> graphic;
    WrapRecord wrap;
    PositionRecord positionH, positionV;
    OptionalInt distT, distB, distL, distR;
    INT relativeHeight = 0;
    BYTE behindDoc = 0, locked = 0, layoutInCell = 0, allowOverlap = 0, simplePosAttr = 0;
    POINT simplePos{};
};

// w:drawing: in line or anchored.
struct DrawingRecord {
    std::unique_ptr<InlineRecord> inlineForm;
    std::unique_ptr<AnchorRecord> anchorForm;
};

// The writer's names of the document's named styles (document name to written name).
using StyleNameMap = std::map<std::u16string, std::u16string>;

// The text written for an inline object: a caption gives its text and its number by turns (one
// toggle for the process, the text first), a table cell its value, an index entry its entry,
// any other kind its own text. Sets preserveSpaces when the text starts or ends with blanks.
bool GetInlineFieldText(GField& field, TextRecord& out);

// The run at pos: its named style's name (through names when given) alone, else its format;
// a footnote reference at pos is superscript. Answers the format step.
bool FillRunPropsAtPos(const StyleNameMap* names, CTextBody& body, int pos, RunPropsRecord& out);
// False, with out untouched, for a null format; body may be null (the fonts' script is then
// the ascii one).
bool FillRunPropsFromFontStyle(const GFontStyle* format, const CTextBody* body, int pos, RunPropsRecord& out);
// The face into eastAsia when pos lies in an east-Asian script run of body, else into ascii.
void FillRunFonts(const CTextBody* body, int pos, FontsRecord& out, const std::u16string& face);

// Appends the table's stops to *tabs (made when null); false when nothing is written (no
// record is then made): a stop without its flag, no stop, or only default stops every 127.
bool FillParaTabs(std::unique_ptr<TabsRecord>* tabs, const TabStops& table);

void MakeWrapRecord(WrapRecord& out, INT wrapMode);
// The extent and placement of the placeholder's object in the context: wp:inline for an
// in-line object, else wp:anchor. False without an object.
bool FillDrawingPlacement(CWPlaceHolder& placeholder, DrawingRecord& out, qvo::ctx::c_ctx ctx);

void SetOptionalInt(OptionalInt& member, INT value);
void SetOptionalPair(OptionalPair& member, const OptionalPair& value);
void CopyOptionalProps(const WrapRecord& source, WrapRecord& target);
void ReleaseOptionalProps(WrapRecord& record);
void CopyWrapPolygon(const WrapPolygonRecord& source, WrapPolygonRecord& target);
void ReleaseWrapPolygon(std::unique_ptr<WrapPolygonRecord>& polygon);
void ReleaseOptionalPairs(std::vector<OptionalPair>& pairs);

} // namespace wdocx
