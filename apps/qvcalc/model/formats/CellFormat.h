// CSCellFormat: the spreadsheet's partial display-attribute record (font, colours, borders,
// alignment), one flag bit per attribute that is set. A plain value, copied field by field.
#pragma once

#include "platform/win/WinDef.h"

class CArchive;

// Attribute bits of the flag word.
enum : DWORD {
    CSCF_FONT = 0x1,
    CSCF_SIZE = 0x2,
    CSCF_CHARSET = 0x4,
    CSCF_BOLD = 0x8,
    CSCF_ITALIC = 0x10,
    CSCF_UNDERLINE = 0x20,
    CSCF_STRIKEOUT = 0x40,
    CSCF_TEXTCOLOR = 0x80,
    CSCF_BACKGROUND = 0x100,
    CSCF_LEFTSTYLE = 0x200,
    CSCF_TOPSTYLE = 0x400,
    CSCF_RIGHTSTYLE = 0x800,
    CSCF_BOTTOMSTYLE = 0x1000,
    CSCF_LEFTCOLOR = 0x2000,
    CSCF_TOPCOLOR = 0x4000,
    CSCF_RIGHTCOLOR = 0x8000,
    CSCF_BOTTOMCOLOR = 0x10000,
    CSCF_HALIGN = 0x20000,
    CSCF_VALIGN = 0x40000,
    CSCF_WRAP = 0x80000,
    CSCF_SPELLMARK = 0x100000,
    CSCF_BORDERS = 0x1FE00,
    CSCF_VALUES = 0x1FFFFF,      // the attributes that carry a value
    CSCF_CUSTOMSIZE = 0x2000000, // a row or column record with its own size
    CSCF_ATTRIBUTES = 0x21FFFFF,
    // A format being applied removes the cell's own background; a cell's own record with it has
    // no fill over its row's or column's.
    CSCF_NOFILL = 0x80000000,
};

class CSCellFormat {
public:
    // ---- fields, in archive order ----
    DWORD flags = 0;
    short fontIndex = 0;
    BYTE size = 0;
    BYTE charSet = 0;
    BYTE style = 0; // bits 0-3 bold, italic, underline, strikeout; 4-7 text colour bits 0-3
    BYTE background = 0;
    BYTE reservedA = 0;
    BYTE reservedB = 0;
    DWORD borders = 0;  // per side (left, top, right, bottom) one byte: style bits 0-2, colour 3-7
    BYTE alignment = 0; // bits 0-1 horizontal, 2-3 vertical, 4 wrap, 5 spelling mark
    BYTE extra = 0;     // bits 0-3 double-line flags of the sides, 4-5 text colour bits 4-5
    // Twentieths of a point beyond size (0-19), part of the size attribute: a workbook's font of
    // 8.5 points is size 8 and 10 here. The archive form keeps them in the first reserved byte
    // (reservedA's own value goes out only where the size has none).
    BYTE sizeTwentieths = 0;

    static constexpr UINT kArchiveSize = 18;

    bool HasAttributes() const { return (flags & CSCF_ATTRIBUTES) != 0; }
    bool IsSet(DWORD bit) const { return (flags & bit) != 0; }

    // A copy whose colour indices are StoredPaletteIndex's; flags and other fields as they are.
    CSCellFormat StoredForm() const;
    // The 18-byte form (StoredForm's). Throws CArchiveException on a wrong direction or a short read.
    void WriteTo(CArchive& ar) const;
    void ReadFrom(CArchive& ar);
    // The same form into / out of a byte buffer of at least kArchiveSize bytes.
    void Store(BYTE* out) const;
    void Load(const BYTE* in);

    static bool IsEqual(const CSCellFormat& a, const CSCellFormat& b);
    // True when font index, size, character set and the whole style byte are equal.
    static bool SameFont(const CSCellFormat& a, const CSCellFormat& b);

    void Merge(const CSCellFormat& other);
    void MergeMatchingPalette(const CSCellFormat& other);
    void MergeDifference(const CSCellFormat& other, const CSCellFormat& base);
    void MergeWithConflicts(const CSCellFormat& other, DWORD& conflicts);
    void ClearMatching(const CSCellFormat& other);
    void ExtractCommons(const CSCellFormat& a, const CSCellFormat& b);
    void SetDefaults();
    // Codes 8-15 also set that side's double-line flag; codes below 8 leave it.
    void SetLeftBorder(int style) { SetBorder(0, style); }
    void SetTopBorder(int style) { SetBorder(1, style); }
    void SetRightBorder(int style) { SetBorder(2, style); }
    void SetBottomBorder(int style) { SetBorder(3, style); }
    COLORREF GetPaletteColor() const;
    void ClearFlags(DWORD mask)
    {
        flags &= ~mask;
        extra = 0;
    }
    void Reset()
    {
        flags = 0;
        alignment = 0;
        extra = 0;
    }

    // ---- attribute values (setters also set the attribute bit) ----
    // The size in twentieths of a point (0 when size is 0).
    int SizeTwips() const { return size ? size * 20 + sizeTwentieths : 0; }
    // Sets the size from twentieths of a point, kept within 1-255 points.
    void SetSizeTwips(int twips);
    // The size in twentieths of a point nearest to a number of points (1-255 points).
    static int PointsToTwips(double points);
    // Whether a size typed in points is one a cell's font takes: from 1 up to, not including,
    // 255 (255 marks sizes that differ); fractions go to the nearest twentieth.
    static bool IsTypedSize(double points) { return points >= 1 && points < 255; }
    BYTE GetTextColor() const { return BYTE((style >> 4) | ((extra & 0x30))); }
    void SetTextColor(int index);
    void SetBold(bool on) { SetStyleBit(CSCF_BOLD, 0x1, on); }
    void SetItalic(bool on) { SetStyleBit(CSCF_ITALIC, 0x2, on); }
    void SetUnderline(bool on) { SetStyleBit(CSCF_UNDERLINE, 0x4, on); }
    void SetStrikeout(bool on) { SetStyleBit(CSCF_STRIKEOUT, 0x8, on); }
    bool IsBold() const { return IsSet(CSCF_BOLD) && (style & 0x1); }
    void SetBackground(BYTE index)
    {
        flags |= CSCF_BACKGROUND;
        background = index;
    }
    // The current application palette's nearest entry to the colour; returns that index.
    BYTE SetBackColorRGB(COLORREF colour);
    // Side 0 left, 1 top, 2 right, 3 bottom.
    int GetBorderStyle(int side) const { return int((borders >> (8 * side)) & 7); }
    int GetBorderColor(int side) const { return int((borders >> (8 * side + 3)) & 31); }
    void SetBorderColor(int side, int index);
    bool IsDoubleLine(int side) const { return (extra >> side) & 1; }
    int GetHAlign() const { return alignment & 3; }
    int GetVAlign() const { return (alignment >> 2) & 3; }
    void SetHAlign(int code);
    void SetVAlign(int code);
    void SetWrap(bool on);
    void SetSpellMark(bool on);

private:
    void SetBorder(int side, int style);
    void SetStyleBit(DWORD bit, BYTE value, bool on)
    {
        flags |= bit;
        style = on ? BYTE(style | value) : BYTE(style & ~value);
    }
    // One attribute (a single bit of CSCF_VALUES): equal values, and the copy of other's value.
    bool SameValue(DWORD bit, const CSCellFormat& other) const;
    void CopyValue(DWORD bit, const CSCellFormat& other);
};
