/*
 * Translates pieces of a text body (fields, character runs, tab stops, placeholders of drawings)
 * into the records a DOCX writer needs. The fill functions write into a record owned by the
 * caller, and most return false when there is nothing to say. Run properties flow from a position
 * to its character run, then either to a style name or through the font style to fonts, size and
 * effects. Drawings split into an in-line or an anchored form, the latter with a wrap record. The
 * last functions copy and release wrap records and their optional parts. The only state kept
 * between calls is the caption turn counter.
 */
#include "apps/qvwrite/drawing/DocxPropRecords.h"

#include "apps/qvwrite/document/StyleTables.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/TabStops.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>

using namespace qvo;

namespace wdocx {

namespace {

// Captions are written as their text and their number in turn, one call each.
std::atomic<unsigned> s_captionTurns{0};

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// Only the two ends count: " a" gives true, "a b" and the empty string give false.
bool HasOuterBlanks(const std::u16string& s)
{
    return !s.empty() && (IsBlank(s.front()) || IsBlank(s.back()));
}

// An effect counts only when its bit is set in both words, so one that is explicitly off and one
// that is not specified both give false.
bool Both(const GFontStyle& f, WORD bit)
{
    return (f.m_wEffectMask & bit) && (f.m_wEffects & bit);
}

// The low byte is red and goes out first: 0x00112233 gives "332211". There are always six digits,
// since each byte yields two.
std::u16string HexColour(COLORREF c)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    // COLORREF is 0x00BBGGRR; the file wants RRGGBB.
    const BYTE bytes[] = {BYTE(c & 0xFF), BYTE((c >> 8) & 0xFF), BYTE((c >> 16) & 0xFF)};
    std::u16string out;
    for (BYTE b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

} // namespace

// A caption has to be asked exactly twice in a row, text first. The turn counter is shared by all
// captions of the process, so one extra or missing call swaps text and number for every caption
// after it. Other kinds of field leave the counter alone.
bool GetInlineFieldText(GField& field, TextRecord& out)
{
    std::u16string text;
    switch (field.m_nKind) {
    case GField::Caption: {
        auto& caption = static_cast<GCaption&>(field);
        // Even turns (the first call is turn 0) give the text, odd ones the number.
        if (s_captionTurns.fetch_add(1) & 1) {
            const std::string digits = std::to_string(caption.m_nNumber);
            text.assign(digits.begin(), digits.end());
        } else
            text = caption.m_strText.GetString();
        break;
    }
    case GField::Cell:
        if (auto* cell = dynamic_cast<GCell*>(&field))
            text = cell->GetString().GetString();
        else
            text = field.GetString().GetString();
        break;
    case GField::IndexEntry:
        text = static_cast<GFieldIndexEntry&>(field).m_strText.GetString();
        break;
    default:
        text = field.GetString().GetString();
        break;
    }
    // The text is replaced on each call, but the space flag is only ever raised, so a reused
    // record keeps a 1 from an earlier field.
    out.text = text;
    if (HasOuterBlanks(text))
        out.preserveSpaces = 1;
    return true;
}

// The face goes into just one of the two slots, chosen by the script run at pos. Without a body,
// or where no script run is found, it is the ascii slot.
void FillRunFonts(const CTextBody* body, int pos, FontsRecord& out, const std::u16string& face)
{
    bool eastAsian = false;
    if (body) {
        const int run = body->FindScriptRunAt(pos);
        eastAsian = run >= 0 && body->scriptRuns[run].eastAsian == 1;
    }
    (eastAsian ? out.eastAsia : out.ascii) = face;
}

// Fails only on a null format, before anything is written. Sizes are rounded to the nearest
// half-point: an m_nSize of 42 gives 23.8, plus 0.5 is 24.3, cut to 24, which is 12 pt.
bool FillRunPropsFromFontStyle(const GFontStyle* format, const CTextBody* body, int pos, RunPropsRecord& out)
{
    if (!format)
        return false;
    const GFontStyle& f = *format;
    // Starts with fresh fonts, so no face from an earlier fill stays in the other slot.
    out.rFonts.emplace();
    FillRunFonts(body, pos, *out.rFonts, f.GetFaceName());
    // Half-points from 0.1 mm; an unset size is 0.
    out.sz = f.m_nSize < 0 ? 0 : INT(double(f.m_nSize) * 2 * 0.28346456692913385 + 0.5);
    out.highlight = HighlightNone;
    if (Both(f, GFontStyle::Underline)) {
        if (!out.u)
            out.u = UnderlineNone;
        out.u = UnderlineSingle;
    }
    // Bold, italic and strike are only switched on here; when the effect is not in force the
    // member keeps what the caller had in it.
    if (Both(f, GFontStyle::Bold))
        out.b = true;
    if (Both(f, GFontStyle::Italic))
        out.i = true;
    if (Both(f, GFontStyle::StrikeOut))
        out.strike = true;
    // Subscript is tested first and wins if both bits are in force.
    out.vertAlign = Both(f, GFontStyle::Subscript)     ? VertSubscript
                    : Both(f, GFontStyle::Superscript) ? VertSuperscript
                                                       : VertBaseline;
    // An automatic colour leaves the member untouched instead of writing a fixed value.
    if (f.m_crColor != GFontStyle::AutoColour)
        out.color = HexColour(f.m_crColor);
    return true;
}

bool FillRunPropsAtPos(const StyleNameMap* names, CTextBody& body, int pos, RunPropsRecord& out)
{
    bool result = false;
    const int run = body.FindCharRunAt(pos);
    CWDocument* doc = body.document;
    if (run >= 0 && run < body.charRuns.GetCount() && doc) {
        const CharRun& r = body.charRuns[run];
        // A named run yields only the style's name, mapped through names when it has an entry
        // there; its formatting is not expanded. An index outside the table writes nothing and
        // leaves the result false.
        if (r.named) {
            if (r.style >= 0 && size_t(r.style) < doc->namedStyles.size()) {
                std::u16string name(doc->namedStyles[size_t(r.style)].Name());
                if (names)
                    if (auto it = names->find(name); it != names->end())
                        name = it->second;
                out.rStyle = name;
                result = true;
            }
        } else {
            // An index outside the table becomes null, which the next call answers with false.
            const GFontStyle* format = r.style >= 0 && size_t(r.style) < doc->fontStyles.size()
                                           ? &doc->fontStyles[size_t(r.style)].value
                                           : nullptr;
            result = FillRunPropsFromFontStyle(format, &body, pos, out);
        }
    }
    // This must follow the run's formatting, which sets the vertical alignment itself and would
    // overwrite the superscript. It applies whatever the result is, and does not change it.
    if (GField* field = body.GetFieldAt(pos); field && field->m_nKind == GField::FootNote)
        out.vertAlign = VertSuperscript;
    return result;
}

bool FillParaTabs(std::unique_ptr<TabsRecord>* tabs, const TabStops& table)
{
    if (!tabs)
        return false;
    int n = 0;
    for (int k = 0; k < TabStops::Count; ++k) {
        if (table[k].defined == 0)
            return false;
        if (table[k].pos != TabStops::Free)
            ++n;
    }
    if (n == 0)
        return false;
    if (n >= 2) {
        bool defaults = true;
        for (int k = n - 2; k >= 0 && defaults; --k) {
            const int before = k == 0 ? 0 : table[k - 1].pos;
            defaults = table[k].kind == 0 && table[k].pos == before + TabStops::DefaultInterval;
        }
        if (defaults)
            return false;
    }
    // The record is created only once there are stops to write, so a false return never leaves an
    // empty one behind. Stops are appended to those already in it.
    if (!*tabs)
        *tabs = std::make_unique<TabsRecord>();
    for (int k = 0; k < n; ++k) {
        TabRecord stop;
        switch (table[k].kind) {
        case 1: stop.val = TabCenter; break;
        case 2: stop.val = TabRight; break;
        case 3: stop.val = TabDecimal; break;
        default: stop.val = TabLeft; break;
        }
        // Converts 0.1 mm to twips, rounded to nearest: 254 (one inch) gives 1440, and 125 gives
        // 708.7, stored as 709.
        stop.pos = INT(double(table[k].pos) * 1440.0 / 254.0 + 0.5);
        stop.leader = 0;
        (*tabs)->tabs.push_back(stop);
    }
    return true;
}

// Sets just the kind and the first attribute; the other attributes, the extent and the polygon
// stay as they were.
void MakeWrapRecord(WrapRecord& out, INT wrapMode)
{
    out.kind = wrapMode == CWPlaceHolder::FloatingWrapped ? WrapSquare
               : wrapMode == CWPlaceHolder::FloatingFree  ? WrapTopAndBottom
                                                          : WrapNone;
    out.attributes[0] = 0;
}

// Returns false before touching the record when the placeholder lacks its object or its anchor.
bool FillDrawingPlacement(CWPlaceHolder& placeholder, DrawingRecord& out, ctx::c_ctx ctx)
{
    TPtr<I_base_object> object = placeholder.GetBaseObject();
    TPtr<I_anchor> anchor = placeholder.GetAnchor();
    if (!object || !anchor)
        return false;
    const DRect b = anchor->get_bounds(ctx);
    // The edges are cut to whole units before the size is taken, so size and position agree: edges
    // 10.6 and 20.4 become 10 and 20, a width of 10, not 9.
    const LONG left = LONG(std::trunc(b.x0)), top = LONG(std::trunc(b.y0)), right = LONG(std::trunc(b.x1)),
               bottom = LONG(std::trunc(b.y1));
    if (placeholder.mode == CWPlaceHolder::InLine) {
        if (!out.inlineForm)
            out.inlineForm = std::make_unique<InlineRecord>();
        InlineRecord& r = *out.inlineForm;
        r.cx = right - left;
        r.cy = bottom - top;
        r.graphic = object->get_shape(ctx);
        r.distT = r.distB = r.distL = 0;
        return true;
    }
    if (!out.anchorForm)
        out.anchorForm = std::make_unique<AnchorRecord>();
    AnchorRecord& r = *out.anchorForm;
    r.cx = right - left;
    r.cy = bottom - top;
    r.graphic = object->get_shape(ctx);
    MakeWrapRecord(r.wrap, placeholder.mode);
    r.positionH = PositionRecord{0, std::min(left, right)};
    r.positionV = PositionRecord{0, std::min(top, bottom)};
    r.distT = r.distB = r.distL = 0;
    // The object's stacking order is carried over, so overlapping drawings keep their order.
    r.relativeHeight = object->get_z_order(ctx);
    r.behindDoc = 0;
    r.locked = 0;
    r.layoutInCell = 1;
    r.allowOverlap = 1;
    r.simplePosAttr = 0;
    r.simplePos = POINT{0, 0};
    return true;
}

void SetOptionalInt(OptionalInt& member, INT value)
{
    member = value;
}

void SetOptionalPair(OptionalPair& member, const OptionalPair& value)
{
    member = value;
}

void CopyWrapPolygon(const WrapPolygonRecord& source, WrapPolygonRecord& target)
{
    target.edited = source.edited;
    target.start = source.start;
    target.lineTo = source.lineTo;
}

// A deep copy: the target gets its own extent and polygon, and loses those it had when the source
// has none.
void CopyOptionalProps(const WrapRecord& source, WrapRecord& target)
{
    if (&source == &target)
        return;
    target.kind = source.kind;
    std::copy(std::begin(source.attributes), std::end(source.attributes), std::begin(target.attributes));
    target.effectExtent =
        source.effectExtent ? std::make_unique<EffectExtentRecord>(*source.effectExtent) : nullptr;
    if (source.polygon) {
        auto polygon = std::make_unique<WrapPolygonRecord>();
        CopyWrapPolygon(*source.polygon, *polygon);
        target.polygon = std::move(polygon);
    } else {
        target.polygon.reset();
    }
}

void ReleaseOptionalPairs(std::vector<OptionalPair>& pairs)
{
    // Swapping with an empty vector gives the memory back at once; clear() would keep the
    // capacity.
    std::vector<OptionalPair>().swap(pairs);
}

void ReleaseWrapPolygon(std::unique_ptr<WrapPolygonRecord>& polygon)
{
    if (polygon)
        ReleaseOptionalPairs(polygon->lineTo);
    polygon.reset();
}

// Empties the optional parts but leaves kind as it is. Calling it again on an emptied record does
// no harm.
void ReleaseOptionalProps(WrapRecord& record)
{
    for (OptionalInt& a : record.attributes)
        a.reset();
    record.effectExtent.reset();
    ReleaseWrapPolygon(record.polygon);
}

} // namespace wdocx
