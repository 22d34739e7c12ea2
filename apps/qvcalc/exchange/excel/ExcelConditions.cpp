#include "apps/qvcalc/exchange/excel/ExcelConditions.h"

#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"

#include <algorithm>

namespace calcxls {

namespace {

// The differential format's blocks, present where the flag word's bit is set.
constexpr DWORD kNumberBlock = 1u << 25, kFontBlock = 1u << 26, kAlignmentBlock = 1u << 27, kBorderBlock = 1u << 28,
                kPatternBlock = 1u << 29, kProtectionBlock = 1u << 30;
// "No change" bits: the attribute is left as the cell has it.
constexpr DWORD kLeftNinch = 1u << 10, kPatternNinch = 1u << 16, kForeNinch = 1u << 17, kBackNinch = 1u << 18;
constexpr size_t kFontBlockSize = 118;

void SetSide(CSCellFormat& r, int side, int style)
{
    switch (side) {
    case 0: r.SetLeftBorder(style); break;
    case 1: r.SetTopBorder(style); break;
    case 2: r.SetRightBorder(style); break;
    default: r.SetBottomBorder(style); break;
    }
}

void ReadFont(std::span<const BYTE> block, const ExcelColourIndex& colour, CSCellFormat& r)
{
    biff::Cursor in(block);
    in.Seek(64);
    const DWORD height = in.U32();
    const DWORD styles = in.U32();
    const WORD weight = in.U16();
    in.U16(); // super- and subscript
    const BYTE underline = in.U8();
    in.Seek(80);
    const DWORD fore = in.U32();
    in.U32();
    const DWORD stylesNinch = in.U32();
    in.U32(); // super- and subscript unchanged
    const DWORD underlineNinch = in.U32();
    const DWORD weightNinch = in.U32();
    // A height of -1 leaves the cell's size; so does one no font has.
    if (height != 0xFFFFFFFF && height >= 20 && height <= 409 * 20) {
        r.SetSizeTwips(int(height));
    }
    if (!(stylesNinch & 0x2))
        r.SetItalic(styles & 0x2);
    if (!(stylesNinch & 0x80))
        r.SetStrikeout(styles & 0x80);
    if (weightNinch == 0 && weight != 0xFFFF)
        r.SetBold(weight >= 700);
    if (underlineNinch == 0 && underline != 0xFF)
        r.SetUnderline(underline != 0);
    if (fore < 64)
        if (const int index = colour(int(fore), false); index >= 0)
            r.SetTextColor(index);
}

void ReadBorders(std::span<const BYTE> block, DWORD flags, const ExcelColourIndex& colour, CSCellFormat& r)
{
    biff::Cursor in(block);
    const DWORD a = in.U32(), b = in.U32();
    // Left, top, right, bottom, as the program numbers the sides.
    const int styles[4] = {int(a & 0xF), int((a >> 8) & 0xF), int((a >> 4) & 0xF), int((a >> 12) & 0xF)};
    const int colours[4] = {int((a >> 16) & 0x7F), int(b & 0x7F), int((a >> 23) & 0x7F), int((b >> 7) & 0x7F)};
    // The flag word's order: left, right, top, bottom.
    static constexpr int kNinchBit[4] = {0, 2, 1, 3};
    for (int side = 0; side < 4; ++side) {
        if (flags & (kLeftNinch << kNinchBit[side]))
            continue;
        SetSide(r, side, ProgramLineStyle(styles[side]));
        if (styles[side] != 0)
            if (const int index = colour(colours[side], true); index >= 0)
                r.SetBorderColor(side, index);
    }
}

} // namespace

int ProgramLineStyle(int excelStyle)
{
    // Hair (7) is the thinnest solid line, drawn thin: dotted would print it as dots.
    static constexpr int kStyle[14] = {0, 1, 2, 6, 4, 3, 9, 1, 2, 7, 2, 7, 2, 2};
    return excelStyle > 0 && excelStyle < 14 ? kStyle[excelStyle] : 0;
}

int ExcelLineStyle(int programStyle, bool doubled)
{
    // Thin, medium, dashed, dotted, thick, dashed, medium dashed by the program's codes 1-7.
    static constexpr int kStyle[8] = {0, 1, 2, 5, 4, 3, 3, 4};
    if (doubled)
        return 6;
    return programStyle > 0 && programStyle < 8 ? kStyle[programStyle] : 0;
}

std::vector<BYTE> ConditionRuleBody(const CSCondition& condition, std::span<const BYTE> first,
                                    std::span<const BYTE> second, const ExcelColourOf& colour)
{
    BYTE kind = 0, op = 0;
    if (condition.op == CSCOND_FORMULA)
        kind = 2;
    else if (condition.op >= CSCOND_BETWEEN && condition.op <= CSCOND_LESSEQUAL)
        kind = 1, op = condition.op;
    if (kind == 0 || first.empty())
        return {};
    const bool two = condition.op == CSCOND_BETWEEN || condition.op == CSCOND_NOTBETWEEN;
    if (!two)
        second = {};
    CSCellFormat r;
    if (condition.format)
        r = condition.format->Record();
    // Weight and slant are one setting of the record's (the font style): readers take both or
    // neither, so a condition that sets one gives the other as off.
    const bool bold = r.IsSet(CSCF_BOLD) || r.IsSet(CSCF_ITALIC), italic = bold, underline = r.IsSet(CSCF_UNDERLINE),
               strike = r.IsSet(CSCF_STRIKEOUT), text = r.IsSet(CSCF_TEXTCOLOR);
    const bool font = bold || italic || underline || strike || text;
    const bool borders = (r.flags & (CSCF_LEFTSTYLE | CSCF_TOPSTYLE | CSCF_RIGHTSTYLE | CSCF_BOTTOMSTYLE)) != 0;
    const bool fill = r.IsSet(CSCF_BACKGROUND);
    // Every attribute "no change" but those given.
    DWORD flags = 0x003FFFFF;
    if (font)
        flags |= kFontBlock;
    static constexpr DWORD kStyleBit[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
    static constexpr int kNinchBit[4] = {0, 2, 1, 3};
    if (borders) {
        flags |= kBorderBlock;
        for (int side = 0; side < 4; ++side)
            if (r.IsSet(kStyleBit[side]))
                flags &= ~(kLeftNinch << kNinchBit[side]);
    }
    if (fill)
        flags = (flags | kPatternBlock) & ~(kPatternNinch | kForeNinch | kBackNinch);
    biff::Body b;
    b.U8(kind).U8(op).U16(unsigned(first.size())).U16(unsigned(second.size())).U32(flags).U16(0);
    if (font) {
        for (int i = 0; i < 64; ++i)
            b.U8(0);
        DWORD styles = 0;
        if (r.IsSet(CSCF_ITALIC) && (r.style & 0x2))
            styles |= 0x2;
        if (strike && (r.style & 0x8))
            styles |= 0x80;
        b.U32(0xFFFFFFFF).U32(styles).U16(bold ? (r.IsBold() ? 700 : 400) : 0xFFFF).U16(0);
        b.U8(underline ? ((r.style & 0x4) ? 1 : 0) : 0xFF).U8(0).U16(0);
        const int fore = text ? colour(r.GetTextColor()) : -1;
        b.U32(fore >= 0 ? DWORD(fore) : 0xFFFFFFFF).U32(0);
        b.U32((italic ? 0 : 0x2) | (strike ? 0 : 0x80)).U32(1).U32(underline ? 0 : 1).U32(bold ? 0 : 1);
        b.U32(0).U32(0xFFFFFFFF).U32(0).U16(1);
    }
    if (borders) {
        int styles[4] = {}, colours[4] = {};
        for (int side = 0; side < 4; ++side) {
            if (!r.IsSet(kStyleBit[side]))
                continue;
            styles[side] = ExcelLineStyle(r.GetBorderStyle(side), r.IsDoubleLine(side));
            colours[side] = styles[side] == 0 ? 0 : r.IsSet(DWORD(CSCF_LEFTCOLOR) << side) ? colour(r.GetBorderColor(side)) : 64;
            if (colours[side] < 0)
                colours[side] = 64;
        }
        // Left, top, right, bottom, as the program numbers the sides.
        b.U32(DWORD(styles[0]) | DWORD(styles[2]) << 4 | DWORD(styles[1]) << 8 | DWORD(styles[3]) << 12 |
              DWORD(colours[0] & 0x7F) << 16 | DWORD(colours[2] & 0x7F) << 23);
        b.U32(DWORD(colours[1] & 0x7F) | DWORD(colours[3] & 0x7F) << 7);
    }
    if (fill) {
        // A solid fill, its colour in both slots: readers take it from one or the other.
        const int index = std::max(0, colour(r.background)) & 0x7F;
        b.U16(1u << 10).U16(unsigned(index) | unsigned(index) << 7);
    }
    b.Raw(first).Raw(second);
    return std::move(b.b);
}

bool ReadConditionRule(std::span<const BYTE> body, const ExcelColourIndex& colour, ExcelConditionRule& out)
{
    biff::Cursor in(body);
    const BYTE kind = in.U8();
    const BYTE op = in.U8();
    const size_t firstSize = in.U16(), secondSize = in.U16();
    const DWORD flags = in.U32();
    const WORD flags2 = in.U16();
    if (in.Failed())
        return false;
    // Kind 1 compares the cell's value by the operator (its codes are the program's); kind 2
    // is a formula's truth.
    if (kind == 1 && op >= CSCOND_BETWEEN && op <= CSCOND_LESSEQUAL)
        out.op = op;
    else if (kind == 2)
        out.op = CSCOND_FORMULA;
    else
        return false;
    CSCellFormat& r = out.format.Record();
    if (flags & kNumberBlock) {
        // A format of its own is counted; a built-in one is two bytes.
        const size_t at = in.Position();
        const size_t size = (flags2 & 1) ? in.U16() : 2;
        in.Seek(at);
        in.Skip(size);
    }
    if (flags & kFontBlock) {
        const std::span<const BYTE> block = in.Take(kFontBlockSize);
        if (!in.Failed())
            ReadFont(block, colour, r);
    }
    if (flags & kAlignmentBlock)
        in.Skip(8);
    if (flags & kBorderBlock) {
        const std::span<const BYTE> block = in.Take(8);
        if (!in.Failed())
            ReadBorders(block, flags, colour, r);
    }
    if (flags & kPatternBlock) {
        const WORD pattern = in.U16();
        const WORD colours = in.U16();
        const int style = pattern >> 10;
        const int fore = colours & 0x7F, back = (colours >> 7) & 0x7F;
        // A solid fill keeps its colour in the background slot; a pattern left unchanged with
        // a colour given is a solid fill too. Style 0 set on its own clears the fill.
        const bool styled = !(flags & kPatternNinch);
        int fill = -1;
        if (!(flags & kBackNinch))
            fill = back;
        else if (!(flags & kForeNinch))
            fill = fore;
        if (!in.Failed() && (!styled || style != 0) && fill >= 0)
            if (const int index = colour(fill, false); index >= 0)
                r.SetBackground(BYTE(index));
    }
    if (flags & kProtectionBlock)
        in.Skip(2);
    out.first = in.Take(firstSize);
    out.second = in.Take(secondSize);
    return !in.Failed() && !out.first.empty();
}

} // namespace calcxls
