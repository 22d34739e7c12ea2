/*
 * Holds a cell's format as a small record in which flags says which attributes are set and packed
 * fields hold their values. Store and Load convert it to and from fixed byte positions, and
 * WriteTo first maps colours to their stored palette form. SameValue and CopyValue handle one
 * attribute bit at a time, and the comparing and merging methods loop over bits on top of them. A
 * value counts only while its bit is set, so attributes are mostly removed by clearing bits. The
 * double-line marks of borders live apart in extra and are handled beside the style bits.
 */
#include "apps/qvcalc/model/formats/CellFormat.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace {

// Bits 9-16: the border styles (sides 0-3), then the border colours (sides 0-3).
int sideOfStyle(DWORD bit)
{
    // Anything but the first three bits falls through to side 3, so callers must pass a border
    // style bit.
    return bit == CSCF_LEFTSTYLE ? 0 : bit == CSCF_TOPSTYLE ? 1 : bit == CSCF_RIGHTSTYLE ? 2 : 3;
}

int sideOfColor(DWORD bit)
{
    return bit == CSCF_LEFTCOLOR ? 0 : bit == CSCF_TOPCOLOR ? 1 : bit == CSCF_RIGHTCOLOR ? 2 : 3;
}

// Twentieths that belong to a set size: 1 to 19 beyond a size of at least one point.
bool HasSizeTwentieths(DWORD flags, BYTE size, BYTE twentieths)
{
    return (flags & CSCF_SIZE) && size != 0 && twentieths >= 1 && twentieths < 20;
}

constexpr BYTE kStyleBits[4] = {0x1, 0x2, 0x4, 0x8}; // bold, italic, underline, strikeout

} // namespace

// Fills bytes 0 to 17 of out, with multi-byte values low byte first regardless of the machine. The
// offsets must stay in step with Load.
void CSCellFormat::Store(BYTE* out) const
{
    auto u32 = [&](int at, DWORD v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = BYTE(v >> (8 * i));
    };
    u32(0, flags);
    out[4] = BYTE(WORD(fontIndex));
    out[5] = BYTE(WORD(fontIndex) >> 8);
    out[6] = size;
    out[7] = charSet;
    out[8] = style;
    out[9] = background;
    // A size between whole points keeps its twentieths in the first reserved byte, which
    // readers that know only whole points copy whole and pass over.
    out[10] = HasSizeTwentieths(flags, size, sizeTwentieths) ? sizeTwentieths : reservedA;
    out[11] = reservedB;
    u32(12, borders);
    out[16] = alignment;
    out[17] = extra;
}

void CSCellFormat::Load(const BYTE* in)
{
    auto u32 = [&](int at) {
        return DWORD(in[at]) | (DWORD(in[at + 1]) << 8) | (DWORD(in[at + 2]) << 16) | (DWORD(in[at + 3]) << 24);
    };
    flags = u32(0);
    // Going through WORD and then short brings a negative font index back with its sign.
    fontIndex = short(WORD(in[4] | (in[5] << 8)));
    size = in[6];
    charSet = in[7];
    style = in[8];
    background = in[9];
    reservedB = in[11];
    borders = u32(12);
    alignment = in[16];
    extra = in[17];
    // Flags and size must be loaded before this test, as they decide how byte 10 is read. With
    // size 10 set, a byte of 10 means 10.5 points; a byte of 20 is no valid fraction and stays in
    // reservedA, from where Store writes it back unchanged.
    if (HasSizeTwentieths(flags, size, in[10])) {
        sizeTwentieths = in[10];
        reservedA = 0;
    } else {
        sizeTwentieths = 0;
        reservedA = in[10];
    }
}

CSCellFormat CSCellFormat::StoredForm() const
{
    // Works on a copy, so the record in use keeps its own palette indexes while the archive gets
    // the mapped ones.
    CSCellFormat f = *this;
    const BYTE text = StoredPaletteIndex(GetTextColor()) & 63;
    // The six-bit text colour is split: the low four bits go to the top of style and the next two
    // to bits 4 and 5 of extra. Index 37 (0x25) puts 0x50 in style and 0x20 in extra.
    f.style = BYTE((style & 0x0F) | ((text & 0x0F) << 4));
    f.extra = BYTE((extra & ~0x30) | (text & 0x30));
    f.background = StoredPaletteIndex(background);
    for (int side = 0; side < 4; ++side) {
        // Each side has eight bits in borders: three for the style, then five for the colour. Side
        // 2 thus has its colour at bit 19, and a border colour cannot exceed 31.
        const int shift = 8 * side + 3;
        const DWORD colour = StoredPaletteIndex(BYTE(GetBorderColor(side)), 32) & 31;
        f.borders = (f.borders & ~(DWORD(31) << shift)) | (colour << shift);
    }
    return f;
}

void CSCellFormat::WriteTo(CArchive& ar) const
{
    // The throw leaves the function, so an archive opened for reading is not touched.
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    BYTE buf[kArchiveSize];
    StoredForm().Store(buf);
    ar.Write(buf, kArchiveSize);
}

void CSCellFormat::ReadFrom(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    BYTE buf[kArchiveSize];
    // EnsureRead throws when the archive ends early, so Load does not see a half-filled buffer.
    ar.EnsureRead(buf, kArchiveSize);
    Load(buf);
}

// Compares the values alone and does not look at flags; callers must first know that the bit is
// set on both sides. Border styles are compared without their double-line marks.
bool CSCellFormat::SameValue(DWORD bit, const CSCellFormat& o) const
{
    switch (bit) {
    case CSCF_FONT:
        return fontIndex == o.fontIndex;
    case CSCF_SIZE:
        return size == o.size && sizeTwentieths == o.sizeTwentieths;
    case CSCF_CHARSET:
        return charSet == o.charSet;
    case CSCF_BOLD:
    case CSCF_ITALIC:
    case CSCF_UNDERLINE:
    case CSCF_STRIKEOUT: {
        BYTE b = kStyleBits[bit == CSCF_BOLD ? 0 : bit == CSCF_ITALIC ? 1 : bit == CSCF_UNDERLINE ? 2 : 3];
        return (style & b) == (o.style & b);
    }
    case CSCF_TEXTCOLOR:
        return GetTextColor() == o.GetTextColor();
    case CSCF_BACKGROUND:
        // Two different indexes are equal when the palette shows the same colour for both.
        return background == o.background || PaletteIndexToRGB(background) == PaletteIndexToRGB(o.background);
    case CSCF_LEFTSTYLE:
    case CSCF_TOPSTYLE:
    case CSCF_RIGHTSTYLE:
    case CSCF_BOTTOMSTYLE: {
        int s = sideOfStyle(bit);
        return GetBorderStyle(s) == o.GetBorderStyle(s);
    }
    case CSCF_LEFTCOLOR:
    case CSCF_TOPCOLOR:
    case CSCF_RIGHTCOLOR:
    case CSCF_BOTTOMCOLOR: {
        int s = sideOfColor(bit);
        return GetBorderColor(s) == o.GetBorderColor(s);
    }
    case CSCF_HALIGN:
        return GetHAlign() == o.GetHAlign();
    case CSCF_VALIGN:
        return GetVAlign() == o.GetVAlign();
    case CSCF_WRAP:
        return (alignment & 0x10) == (o.alignment & 0x10);
    case CSCF_SPELLMARK:
        return (alignment & 0x20) == (o.alignment & 0x20);
    default:
        // An unknown bit counts as equal, so it cannot make two records differ.
        return true;
    }
}

// Copies other's value of one attribute and sets its bit. A border style does not bring its
// double-line flag: callers decide that flag by their own rules.
void CSCellFormat::CopyValue(DWORD bit, const CSCellFormat& o)
{
    flags |= bit;
    switch (bit) {
    case CSCF_FONT:
        fontIndex = o.fontIndex;
        break;
    case CSCF_SIZE:
        size = o.size;
        sizeTwentieths = o.sizeTwentieths;
        break;
    case CSCF_CHARSET:
        charSet = o.charSet;
        break;
    case CSCF_BOLD:
    case CSCF_ITALIC:
    case CSCF_UNDERLINE:
    case CSCF_STRIKEOUT: {
        BYTE b = kStyleBits[bit == CSCF_BOLD ? 0 : bit == CSCF_ITALIC ? 1 : bit == CSCF_UNDERLINE ? 2 : 3];
        style = BYTE((style & ~b) | (o.style & b));
        break;
    }
    case CSCF_TEXTCOLOR:
        style = BYTE((style & 0x0F) | (o.style & 0xF0));
        extra = BYTE((extra & ~0x30) | (o.extra & 0x30));
        break;
    case CSCF_BACKGROUND:
        // The index passes through NearestAppPaletteEntry, so the result may differ from the
        // number held in the source; the other attributes are copied bit for bit.
        background = NearestAppPaletteEntry(o.background);
        break;
    case CSCF_LEFTSTYLE:
    case CSCF_TOPSTYLE:
    case CSCF_RIGHTSTYLE:
    case CSCF_BOTTOMSTYLE: {
        int shift = 8 * sideOfStyle(bit);
        borders = (borders & ~(DWORD(7) << shift)) | (o.borders & (DWORD(7) << shift));
        break;
    }
    case CSCF_LEFTCOLOR:
    case CSCF_TOPCOLOR:
    case CSCF_RIGHTCOLOR:
    case CSCF_BOTTOMCOLOR: {
        int shift = 8 * sideOfColor(bit) + 3;
        borders = (borders & ~(DWORD(31) << shift)) | (o.borders & (DWORD(31) << shift));
        break;
    }
    case CSCF_HALIGN:
        alignment = BYTE((alignment & ~0x03) | (o.alignment & 0x03));
        break;
    case CSCF_VALIGN:
        alignment = BYTE((alignment & ~0x0C) | (o.alignment & 0x0C));
        break;
    case CSCF_WRAP:
        alignment = BYTE((alignment & ~0x10) | (o.alignment & 0x10));
        break;
    case CSCF_SPELLMARK:
        alignment = BYTE((alignment & ~0x20) | (o.alignment & 0x20));
        break;
    default:
        break;
    }
}

// Bits 0 to 3 of extra are the double-line marks of sides 0 to 3. The mark is cleared as well as
// set, so a single line from o replaces a double one.
static void copyDoubleLine(BYTE& extra, DWORD bit, const CSCellFormat& o)
{
    BYTE flag = BYTE(1 << sideOfStyle(bit));
    extra = BYTE((extra & ~flag) | (o.extra & flag));
}

static bool isBorderStyle(DWORD bit)
{
    // Relies on the four style bits being consecutive values from left to bottom.
    return bit >= CSCF_LEFTSTYLE && bit <= CSCF_BOTTOMSTYLE;
}

bool CSCellFormat::IsEqual(const CSCellFormat& a, const CSCellFormat& b)
{
    // XOR leaves the attributes that just one record sets, and one such bit is enough to make them
    // unequal.
    if ((a.flags ^ b.flags) & CSCF_ATTRIBUTES)
        return false;
    // The expression rest & (~rest + 1) isolates the lowest set bit and rest &= rest - 1 removes
    // it: 1100 yields 0100, then 1000, then stops.
    for (DWORD rest = a.flags & CSCF_VALUES; rest; rest &= rest - 1)
        if (!a.SameValue(rest & (~rest + 1), b))
            return false;
    // SameValue leaves the double-line marks out, so extra is compared as a whole here.
    return a.extra == b.extra;
}

bool CSCellFormat::SameFont(const CSCellFormat& a, const CSCellFormat& b)
{
    // Flags are ignored, and style is compared as a whole byte, which takes in the low four bits
    // of the text colour along with bold, italic, underline and strikeout.
    return a.fontIndex == b.fontIndex && a.size == b.size && a.sizeTwentieths == b.sizeTwentieths &&
           a.charSet == b.charSet && a.style == b.style;
}

// For each attribute o sets, its value wins; the others stay as they are.
void CSCellFormat::MergeMatchingPalette(const CSCellFormat& o)
{
    // The bits o sets, lowest first (a record sets a few of its 21).
    for (DWORD rest = o.flags & CSCF_VALUES; rest; rest &= rest - 1) {
        const DWORD bit = rest & (~rest + 1);
        CopyValue(bit, o);
        if (isBorderStyle(bit))
            copyDoubleLine(extra, bit, o);
    }
}

void CSCellFormat::Merge(const CSCellFormat& o)
{
    if (!o.HasAttributes())
        return;
    // With nothing set here there is nothing to keep, so the whole record is taken over, including
    // fields whose bits are not set.
    if (!HasAttributes()) {
        *this = o;
        return;
    }
    MergeMatchingPalette(o);
}

// Applies o but keeps only what differs from base. If base is bold at size 10 and o is bold at
// size 12, size 12 is taken and the bold bit is cleared, even if this record had it set before.
void CSCellFormat::MergeDifference(const CSCellFormat& o, const CSCellFormat& base)
{
    if (!o.HasAttributes())
        return;
    // The shortcut needs base to be empty too; otherwise values equal to base would be copied
    // along with the rest.
    if (!HasAttributes() && !base.HasAttributes()) {
        *this = o;
        return;
    }
    // The bits o sets, lowest first (a record sets a few of its 21).
    for (DWORD rest = o.flags & CSCF_VALUES; rest; rest &= rest - 1) {
        const DWORD bit = rest & (~rest + 1);
        if ((base.flags & bit) && base.SameValue(bit, o))
            flags &= ~bit;
        else
            CopyValue(bit, o);
        if (isBorderStyle(bit)) {
            BYTE flag = BYTE(1 << sideOfStyle(bit));
            // The mark stays only where o has a double line and base either sets no style for that
            // side or has no double line there.
            bool dbl = (o.extra & flag) && (!(base.flags & bit) || (base.extra & flag) != (o.extra & flag));
            extra = dbl ? BYTE(extra | flag) : BYTE(extra & ~flag);
        }
    }
}

// Fills in what is still unset and leaves values already set alone. Bits are added to conflicts
// and never cleared, so one mask can gather the clashes of several calls; the caller must zero it
// before the first.
void CSCellFormat::MergeWithConflicts(const CSCellFormat& o, DWORD& conflicts)
{
    if (!o.HasAttributes())
        return;
    if (!HasAttributes()) {
        *this = o;
        return;
    }
    // The bits o sets, lowest first (a record sets a few of its 21).
    for (DWORD rest = o.flags & CSCF_VALUES; rest; rest &= rest - 1) {
        const DWORD bit = rest & (~rest + 1);
        if ((flags & bit) && !SameValue(bit, o)) {
            conflicts |= bit;
            continue;
        }
        CopyValue(bit, o);
        if (isBorderStyle(bit))
            copyDoubleLine(extra, bit, o);
    }
}

void CSCellFormat::ClearMatching(const CSCellFormat& o)
{
    if (!HasAttributes() || !o.HasAttributes())
        return;
    // Taken before the loop, which may clear the very border bits this tests.
    const bool bothBorders = (flags & CSCF_BORDERS) && (o.flags & CSCF_BORDERS);
    // Stops at the first bit outside CSCF_VALUES, so the value bits must form one run starting at
    // bit 0. Just the flag is cleared; the value stays in its field without effect.
    for (DWORD bit = 1; bit & CSCF_VALUES; bit <<= 1)
        if ((flags & bit) && (o.flags & bit) && SameValue(bit, o))
            flags &= ~bit;
    if (bothBorders)
        extra = BYTE(extra & ~(o.extra & 0x0F));
}

void CSCellFormat::ExtractCommons(const CSCellFormat& a, const CSCellFormat& b)
{
    // Starts from the attributes set in both records and drops those whose values differ. Whatever
    // this record had set before is replaced.
    flags = a.flags & b.flags;
    for (DWORD bit = 1; bit & CSCF_VALUES; bit <<= 1) {
        if (!(flags & bit))
            continue;
        if (a.SameValue(bit, b))
            CopyValue(bit, a);
        else
            flags &= ~bit;
    }
}

void CSCellFormat::SetDefaults()
{
    const CSAppSettings& s = CSAppSettings::Get();
    flags &= ~CSCF_ATTRIBUTES;
    // Must come before SetTextColor, which keeps two bits of the colour index in extra. It also
    // clears the double-line marks.
    extra = 0;
    fontIndex = FindOrAddFontIndex(GetDefaultFontName());
    size = s.fontSize;
    sizeTwentieths = 0;
    charSet = s.fontCharSet;
    // These fields were written directly rather than through a setter, so their bits have to be
    // set by hand.
    flags |= CSCF_FONT | CSCF_SIZE | CSCF_CHARSET;
    SetBold(s.fontBold);
    SetItalic(s.fontItalic);
    SetUnderline(s.fontUnderline);
    SetStrikeout(s.fontStrikeout);
    SetTextColor(int(s.foregroundColor));
    SetBackground(NearestAppPaletteIndex(s.backgroundColor));
    // The setting is already packed in the record's own layout, so all sides are assigned at once.
    borders = s.borders;
    flags |= CSCF_BORDERS;
    SetHAlign(s.horizontalAlignment);
    SetVAlign(s.verticalAlignment);
    SetWrap(s.wrap != 0);
    // Switching the mark off still sets its bit: the record then states that there is no mark,
    // which differs from leaving it unset.
    SetSpellMark(false);
}

void CSCellFormat::SetBorder(int side, int code)
{
    // The side indexes this table unmasked and must be 0 to 3. In code, the low three bits are the
    // style and 8 asks for a double line: side 1 with code 10 stores style 2 at bits 8 to 10 and
    // sets mark 0x2 in extra.
    static constexpr DWORD kBits[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
    flags |= kBits[side];
    int shift = 8 * side;
    borders = (borders & ~(DWORD(7) << shift)) | (DWORD(code & 7) << shift);
    if (code & 8)
        extra = BYTE(extra | (1 << side));
}

void CSCellFormat::SetBorderColor(int side, int index)
{
    static constexpr DWORD kBits[4] = {CSCF_LEFTCOLOR, CSCF_TOPCOLOR, CSCF_RIGHTCOLOR, CSCF_BOTTOMCOLOR};
    // Both the side and the colour index are masked, so larger numbers wrap: index 33 is stored as
    // 1.
    flags |= kBits[side & 3];
    int shift = 8 * (side & 3) + 3;
    borders = (borders & ~(DWORD(31) << shift)) | (DWORD(index & 31) << shift);
}

void CSCellFormat::SetSizeTwips(int twips)
{
    // Keeps the size between 1 and 255 points so that it fits its byte and is not 0, which would
    // make the twentieths invalid. 210 twips become size 10 and 10 twentieths.
    twips = std::clamp(twips, 20, 255 * 20);
    flags |= CSCF_SIZE;
    size = BYTE(twips / 20);
    sizeTwentieths = BYTE(twips % 20);
}

int CSCellFormat::PointsToTwips(double points)
{
    // Written as a negated comparison so that NaN also ends up at the minimum of 20.
    if (!(points >= 1))
        return 20;
    // The upper limit is tested before rounding, so a huge number does not reach lround. 10.5
    // points give 210.
    return points >= 255 ? 255 * 20 : int(std::lround(points * 20));
}

COLORREF CSCellFormat::GetPaletteColor() const
{
    return PaletteIndexToRGB(background);
}

void CSCellFormat::SetTextColor(int index)
{
    flags |= CSCF_TEXTCOLOR;
    // Six bits of the index are kept, so it must lie within 0 to 63. The low half of style, with
    // bold and its neighbours, has to survive.
    style = BYTE((style & 0x0F) | ((index & 0x0F) << 4));
    extra = BYTE((extra & ~0x30) | (index & 0x30));
}

void CSCellFormat::SetHAlign(int code)
{
    flags |= CSCF_HALIGN;
    // One byte holds four attributes: horizontal alignment in bits 0 and 1, vertical in 2 and 3,
    // wrap in 4, the spell mark in 5. Each setter must mask out its own bits alone.
    alignment = BYTE((alignment & ~0x03) | (code & 3));
}

void CSCellFormat::SetVAlign(int code)
{
    flags |= CSCF_VALIGN;
    alignment = BYTE((alignment & ~0x0C) | ((code & 3) << 2));
}

BYTE CSCellFormat::SetBackColorRGB(COLORREF colour)
{
    SetBackground(NearestAppPaletteIndex(colour));
    // Returned because the palette may lack the exact colour; the caller learns which entry was
    // chosen, and GetPaletteColor gives its RGB value.
    return background;
}

void CSCellFormat::SetWrap(bool on)
{
    flags |= CSCF_WRAP;
    alignment = on ? BYTE(alignment | 0x10) : BYTE(alignment & ~0x10);
}

void CSCellFormat::SetSpellMark(bool on)
{
    flags |= CSCF_SPELLMARK;
    alignment = on ? BYTE(alignment | 0x20) : BYTE(alignment & ~0x20);
}
