/*
 * Converts text formatting between three forms: the file's variable-length exceptions, the
 * in-memory CharFormat and ParaFormat, and the fixed-offset blocks exchanged with the host. In
 * memory, dwMask says which fields count, and its bit numbering differs from the file's, so the
 * readers and writers translate masks through tables. A style sheet holds one paragraph and
 * character pair for each level, loaded from a record, set from defaults or taken from the host,
 * then saved or handed over. The exceptions carry no lengths or tags, so readers and writers must
 * agree exactly on field order and width.
 */
#include "servers/pptconv/presentation/TextFormat.h"

#include "platform/com/ObjBase.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <cstring>

namespace pptconv {

namespace {

// Any one of these file mask bits announces the single shared style word. Bits 0x400 to 0x2000 are
// included although kStyleIn has no entry for them: the word is still present and must be
// consumed, or the fields behind it would be misread.
constexpr DWORD kFileStyleBits = 0x3FB7;

// One mask translation: a value with bit from set gains the bits in to. WriteCharException uses
// kStyleIn backwards, testing to and setting from, so each pair there must stay unique on both
// sides.
struct BitMap {
    DWORD from;
    DWORD to;
};

// File style bits to in-memory mask bits.
constexpr BitMap kStyleIn[] = {{0x1, 0x1}, {0x2, 0x2}, {0x4, 0x4}, {0x10, 0x8}, {0x20, 0x10}, {0x80, 0x20}, {0x100, 0x40}, {0x200, 0x80}};

// Stores the low byte first, whatever the alignment of the offset. The caller sizes the buffer;
// there is no bounds check here or in the helpers below.
void Put16(std::vector<BYTE>& b, size_t at, WORD v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Put32(std::vector<BYTE>& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

WORD Get16(const BYTE* b, size_t at) { return static_cast<WORD>(b[at] | b[at + 1] << 8); }
DWORD Get32(const BYTE* b, size_t at)
{
    // Each byte is widened to DWORD before the shift, so a top byte of 0x80 or more does not run
    // into the sign bit of an int.
    return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 | static_cast<DWORD>(b[at + 2]) << 16 |
           static_cast<DWORD>(b[at + 3]) << 24;
}

} // namespace

// Example: file mask 0x00060001 announces the style word, size and colour, so 2 + 2 + 4 bytes
// follow the mask, and dwMask becomes 0x1 | 0x800 | 0x2000 = 0x2801.
CharFormat ReadCharException(ByteCursor& c)
{
    CharFormat cf;
    DWORD mask = c.U32();
    for (const BitMap& m : kStyleIn)
        if (mask & m.from)
            cf.dwMask |= m.to;
    if (mask & kFileStyleBits)
        cf.cfStyle = c.U16();
    // The list is in the order the fields are stored, not in bit order: the three further font
    // references (21 to 23) come before size (17). Sorting it would assign values to the wrong
    // fields.
    for (int bit : {16, 21, 22, 23, 17, 18, 19, 20, 24, 25, 26, 27, 28, 29, 30, 31}) {
        if (!(mask & (1u << bit)))
            continue;
        switch (bit) {
        case 16: cf.cfFontRef = c.I16(); cf.dwMask |= 0x100; break;
        case 21: cf.cfOldEAFontRef = c.I16(); cf.dwMask |= 0x200; break;
        case 22: cf.cfAnsiFontRef = c.I16(); cf.dwMask |= 0x400; break;
        case 23: cf.cfSymbolFontRef = c.I16(); cf.dwMask |= 0x4000; break;
        case 17: cf.cfSize = c.I16(); cf.dwMask |= 0x800; break;
        case 18: cf.cfColor = c.U32(); cf.dwMask |= 0x2000; break;
        case 19: cf.cfPosition = c.I16(); cf.dwMask |= 0x8000; break;
        // Bits without a member here still announce two bytes each, which are passed over to keep
        // the following fields aligned.
        default: c.Skip(2); break;
        }
    }
    return cf;
}

// Builds the whole file mask first, then writes the fields in the order ReadCharException takes
// them. Every test below must match a bit put in the mask, since a reader finds the fields by the
// mask alone.
void WriteCharException(RecordOutStream& out, const CharFormat& cf, int mode)
{
    DWORD mask = 0;
    // The style word is written only if dwMask has 0x1000; the separate style bits are not enough.
    // For example, dwMask 0x801 gives file mask 0x20000 and just the size, in either mode.
    bool values = (cf.dwMask & 0x1000) != 0;
    if (values) {
        if (mode == 1) {
            // Master styles announce all 16 low bits, so cfStyle is stated in full, zeros
            // included. With dwMask 0x1801 this gives 0x2FFFF, where mode 0 gives 0x20001.
            mask = 0xFFFF;
        } else {
            for (const BitMap& m : kStyleIn)
                if (cf.dwMask & m.to)
                    mask |= m.from;
        }
    }
    constexpr BitMap kFields[] = {{0x100, 0x10000}, {0x800, 0x20000}, {0x2000, 0x40000}, {0x8000, 0x80000},
                                  {0x200, 0x200000}, {0x400, 0x400000}, {0x4000, 0x800000}};
    for (const BitMap& m : kFields)
        if (cf.dwMask & m.from)
            mask |= m.to;
    out.WriteU32(mask);
    // In mode 0, 0x1000 may be set with no style bit beside it; the mask then announces no style
    // word, so none may follow.
    if (values && (mode == 1 || (mask & kFileStyleBits)))
        out.WriteU16(cf.cfStyle);
    if (cf.dwMask & 0x100)
        out.WriteU16(static_cast<WORD>(cf.cfFontRef));
    if (cf.dwMask & 0x200)
        out.WriteU16(static_cast<WORD>(cf.cfOldEAFontRef));
    if (cf.dwMask & 0x400)
        out.WriteU16(static_cast<WORD>(cf.cfAnsiFontRef));
    if (cf.dwMask & 0x4000)
        out.WriteU16(static_cast<WORD>(cf.cfSymbolFontRef));
    if (cf.dwMask & 0x800)
        out.WriteU16(static_cast<WORD>(cf.cfSize));
    if (cf.dwMask & 0x2000)
        out.WriteU32(cf.cfColor);
    if (cf.dwMask & 0x8000)
        out.WriteU16(static_cast<WORD>(cf.cfPosition));
}

// Consumes exactly the fields the mask announces, in storage order, and sets the matching dwMask
// bit for each. Bullet character (bit 7) precedes bullet font (bit 4), and bullet size (bit 6)
// precedes bullet colour (bit 5).
ParaFormat ReadParaException(ByteCursor& c)
{
    ParaFormat pf;
    DWORD mask = c.U32();
    // The four low bits share one word, so any of them makes it present, and it is read once.
    if (mask & 0xF) {
        pf.buMask = c.U16();
        pf.dwMask |= 0x2;
    }
    if (mask & (1u << 7)) {
        pf.buChar = c.U16();
        pf.dwMask |= 0x4;
    }
    if (mask & (1u << 4)) {
        pf.buFontRef = c.I16();
        pf.dwMask |= 0x8;
    }
    if (mask & (1u << 6)) {
        pf.buSize = c.I16();
        pf.dwMask |= 0x10;
    }
    if (mask & (1u << 5)) {
        pf.buColor = c.U32();
        pf.dwMask |= 0x20;
    }
    struct Field {
        int bit;
        SHORT ParaFormat::*member;
        DWORD flag;
    };
    // Table order is storage order: left margin (bit 8) and indent (bit 10) come after the spacing
    // fields (bits 12 to 14). The loop handles only 16-bit signed fields.
    const Field fields[] = {{11, &ParaFormat::pfTextAlignment, 0x40}, {12, &ParaFormat::pfLineSpacing, 0x80},
                            {13, &ParaFormat::pfSpaceBefore, 0x100},  {14, &ParaFormat::pfSpaceAfter, 0x200},
                            {8, &ParaFormat::pfLeftMargin, 0x400},    {10, &ParaFormat::pfIndent, 0x800},
                            {15, &ParaFormat::pfDefTabSize, 0x1000}};
    for (const Field& f : fields)
        if (mask & (1u << f.bit)) {
            pf.*f.member = c.I16();
            pf.dwMask |= f.flag;
        }
    if (mask & (1u << 20)) {
        // The count comes from the record and can be as high as 65535; the failure test ends the
        // loop once the record runs out. The index test keeps a count such as 40 from writing
        // beyond the 32 slots.
        WORD count = c.U16();
        // Every announced stop is consumed so that the fields behind them stay in place.
        for (WORD i = 0; i < count && !c.Failed(); ++i) {
            DWORD tab = c.U32();
            if (i < kMaxTabStops)
                pf.tabs[i] = tab;
        }
        pf.pfTabCount = static_cast<WORD>(count < kMaxTabStops ? count : kMaxTabStops);
        pf.dwMask |= 0x2000;
    }
    if (mask & (1u << 16)) {
        pf.pfFontAlign = c.I16();
        pf.dwMask |= 0x4000;
    }
    // One word carries all three flags, so any of bits 17 to 19 makes it present and all three
    // members are then marked as set. A word of 5 gives character wrap 1, word wrap 0 and overflow
    // 1.
    if (mask & (0x7u << 17)) {
        WORD wrap = c.U16();
        pf.pfCharWrap = wrap & 1;
        pf.pfWordWrap = (wrap >> 1) & 1;
        pf.pfOverflow = (wrap >> 2) & 1;
        pf.dwMask |= 0x38000;
    }
    if (mask & (1u << 21)) {
        pf.pfTextDirection = c.I16();
        pf.dwMask |= 0x40000;
    }
    return pf;
}

// Mirrors ReadParaException: mask first, then fields in the same order. The paragraph depth and
// automatic number have no place in this form.
void WriteParaException(RecordOutStream& out, const ParaFormat& pf)
{
    // In-memory bit to file bits. The order of the pairs does not matter, as they are only
    // combined; the order of the writes below does. Bit 0x2 expands to all four bullet flag bits,
    // since buMask goes out whole.
    constexpr BitMap kMask[] = {{0x2, 0xF},        {0x8, 0x10},       {0x20, 0x20},       {0x10, 0x40},      {0x4, 0x80},
                                {0x400, 0x100},    {0x800, 0x400},    {0x40, 0x800},      {0x80, 0x1000},    {0x100, 0x2000},
                                {0x200, 0x4000},   {0x1000, 0x8000},  {0x4000, 0x10000},  {0x8000, 0x20000}, {0x10000, 0x40000},
                                {0x20000, 0x80000}, {0x2000, 0x100000}, {0x40000, 0x200000}};
    DWORD mask = 0;
    for (const BitMap& m : kMask)
        if (pf.dwMask & m.from)
            mask |= m.to;
    out.WriteU32(mask);
    DWORD m = pf.dwMask;
    if (m & 0x2)
        out.WriteU16(pf.buMask);
    if (m & 0x4)
        out.WriteU16(pf.buChar);
    if (m & 0x8)
        out.WriteU16(static_cast<WORD>(pf.buFontRef));
    if (m & 0x10)
        out.WriteU16(static_cast<WORD>(pf.buSize));
    if (m & 0x20)
        out.WriteU32(pf.buColor);
    if (m & 0x40)
        out.WriteU16(static_cast<WORD>(pf.pfTextAlignment));
    if (m & 0x80)
        out.WriteU16(static_cast<WORD>(pf.pfLineSpacing));
    if (m & 0x100)
        out.WriteU16(static_cast<WORD>(pf.pfSpaceBefore));
    if (m & 0x200)
        out.WriteU16(static_cast<WORD>(pf.pfSpaceAfter));
    if (m & 0x400)
        out.WriteU16(static_cast<WORD>(pf.pfLeftMargin));
    if (m & 0x800)
        out.WriteU16(static_cast<WORD>(pf.pfIndent));
    if (m & 0x1000)
        out.WriteU16(static_cast<WORD>(pf.pfDefTabSize));
    if (m & 0x2000) {
        // The count written is the clamped one, so it agrees with the number of stops that follow
        // and the loop stays inside the array.
        WORD count = pf.pfTabCount < kMaxTabStops ? pf.pfTabCount : static_cast<WORD>(kMaxTabStops);
        out.WriteU16(count);
        for (WORD i = 0; i < count; ++i)
            out.WriteU32(pf.tabs[i]);
    }
    if (m & 0x4000)
        out.WriteU16(static_cast<WORD>(pf.pfFontAlign));
    // The three flags share one word. A flag not marked in dwMask, or with a value other than 1,
    // is written as 0: dwMask 0x18000 with both members at 1 announces bits 17 and 18 and writes
    // 3.
    if (m & 0x38000) {
        WORD wrap = static_cast<WORD>(((m & 0x8000) && pf.pfCharWrap == 1 ? 1 : 0) |
                                      ((m & 0x10000) && pf.pfWordWrap == 1 ? 2 : 0) |
                                      ((m & 0x20000) && pf.pfOverflow == 1 ? 4 : 0));
        out.WriteU16(wrap);
    }
    if (m & 0x40000)
        out.WriteU16(static_cast<WORD>(pf.pfTextDirection));
}

// Lays the fields out at the offsets of PptParaFormat, whose first tab stop is already inside its
// 48 bytes. Two stops therefore give 56 bytes, with the stops at 44 and 48 and the last four bytes
// zero. All scalar fields are copied, even those dwMask leaves out.
std::vector<BYTE> ParaFormatToInterface(const ParaFormat& pf)
{
    bool tabs = (pf.dwMask & 0x2000) != 0;
    WORD count = tabs ? (pf.pfTabCount < kMaxTabStops ? pf.pfTabCount : static_cast<WORD>(kMaxTabStops)) : 0;
    std::vector<BYTE> b(48 + 4 * count, 0);
    Put32(b, 0, pf.dwMask);
    Put16(b, 4, static_cast<WORD>(pf.nParaDepth));
    Put16(b, 6, pf.buMask);
    Put16(b, 8, pf.buChar);
    Put16(b, 10, static_cast<WORD>(pf.buFontRef));
    Put16(b, 12, static_cast<WORD>(pf.buSize));
    Put32(b, 16, pf.buColor);
    Put16(b, 20, static_cast<WORD>(pf.pfTextAlignment));
    Put16(b, 22, static_cast<WORD>(pf.pfLineSpacing));
    Put16(b, 24, static_cast<WORD>(pf.pfSpaceBefore));
    Put16(b, 26, static_cast<WORD>(pf.pfSpaceAfter));
    Put16(b, 28, static_cast<WORD>(pf.pfLeftMargin));
    Put16(b, 30, static_cast<WORD>(pf.pfIndent));
    Put16(b, 32, static_cast<WORD>(pf.pfDefTabSize));
    Put16(b, 34, count);
    Put16(b, 36, static_cast<WORD>(pf.pfFontAlign));
    b[38] = pf.pfCharWrap;
    b[39] = pf.pfWordWrap;
    b[40] = pf.pfOverflow;
    Put16(b, 42, static_cast<WORD>(pf.pfTextDirection));
    // Offsets 14 and 41 are the alignment gaps before buColor and pfTextDirection. They stay zero
    // without an automatic number, which ParaFormatFromInterface reads as none.
    if (pf.autoNumber != 0) {
        b[41] = pf.autoNumber;
        Put16(b, 14, static_cast<WORD>(pf.autoNumberStart));
    }
    for (WORD i = 0; i < count; ++i)
        Put32(b, 44 + 4 * i, pf.tabs[i]);
    return b;
}

// Copies everything out, so the caller may free the block afterwards. The block must hold at least
// 48 bytes and, when dwMask has 0x2000, the announced stops up to 32.
ParaFormat ParaFormatFromInterface(const BYTE* b)
{
    ParaFormat pf;
    pf.dwMask = Get32(b, 0);
    pf.nParaDepth = static_cast<SHORT>(Get16(b, 4));
    pf.buMask = Get16(b, 6);
    pf.buChar = Get16(b, 8);
    pf.buFontRef = static_cast<SHORT>(Get16(b, 10));
    pf.buSize = static_cast<SHORT>(Get16(b, 12));
    pf.buColor = Get32(b, 16);
    pf.pfTextAlignment = static_cast<SHORT>(Get16(b, 20));
    pf.pfLineSpacing = static_cast<SHORT>(Get16(b, 22));
    pf.pfSpaceBefore = static_cast<SHORT>(Get16(b, 24));
    pf.pfSpaceAfter = static_cast<SHORT>(Get16(b, 26));
    pf.pfLeftMargin = static_cast<SHORT>(Get16(b, 28));
    pf.pfIndent = static_cast<SHORT>(Get16(b, 30));
    pf.pfDefTabSize = static_cast<SHORT>(Get16(b, 32));
    WORD count = Get16(b, 34);
    pf.pfFontAlign = static_cast<SHORT>(Get16(b, 36));
    pf.pfCharWrap = b[38];
    pf.pfWordWrap = b[39];
    pf.pfOverflow = b[40];
    pf.pfTextDirection = static_cast<SHORT>(Get16(b, 42));
    // A numbered paragraph's scheme and first number, in the padding as handed over.
    if (b[41] >= 1 && b[41] <= 41) {
        pf.autoNumber = b[41];
        // A start of zero or below becomes 1, so a block that fills in only the scheme numbers
        // from 1.
        pf.autoNumberStart = std::max<SHORT>(1, static_cast<SHORT>(Get16(b, 14)));
    }
    // Without this bit the count at offset 34 is ignored and pfTabCount stays 0.
    if (pf.dwMask & 0x2000) {
        // Never more than the record holds.
        pf.pfTabCount = count < kMaxTabStops ? count : static_cast<WORD>(kMaxTabStops);
        for (WORD i = 0; i < pf.pfTabCount; ++i)
            pf.tabs[i] = Get32(b, 44 + 4 * i);
    }
    return pf;
}

// Follows the layout of PptCharFormat: no inner gaps, and two zero bytes at the end to reach 24.
std::vector<BYTE> CharFormatToInterface(const CharFormat& cf)
{
    std::vector<BYTE> b(24, 0);
    Put32(b, 0, cf.dwMask);
    Put16(b, 4, cf.cfStyle);
    Put16(b, 6, static_cast<WORD>(cf.cfFontRef));
    Put16(b, 8, static_cast<WORD>(cf.cfOldEAFontRef));
    Put16(b, 10, static_cast<WORD>(cf.cfAnsiFontRef));
    Put16(b, 12, static_cast<WORD>(cf.cfSymbolFontRef));
    Put16(b, 14, static_cast<WORD>(cf.cfSize));
    Put32(b, 16, cf.cfColor);
    Put16(b, 20, static_cast<WORD>(cf.cfPosition));
    return b;
}

CharFormat CharFormatFromInterface(const BYTE* b)
{
    CharFormat cf;
    cf.dwMask = Get32(b, 0);
    cf.cfStyle = Get16(b, 4);
    cf.cfFontRef = static_cast<SHORT>(Get16(b, 6));
    cf.cfOldEAFontRef = static_cast<SHORT>(Get16(b, 8));
    cf.cfAnsiFontRef = static_cast<SHORT>(Get16(b, 10));
    cf.cfSymbolFontRef = static_cast<SHORT>(Get16(b, 12));
    cf.cfSize = static_cast<SHORT>(Get16(b, 14));
    cf.cfColor = Get32(b, 16);
    cf.cfPosition = static_cast<SHORT>(Get16(b, 20));
    return cf;
}

// Replaces the current levels. The record's instance is the text type, which also decides the
// layout of each level.
void CPPTTextStyleSheet::Load(const CPPTBaseObj& atom)
{
    type = atom.Instance();
    levels.clear();
    ByteCursor c(atom.Body());
    WORD count = c.U16();
    for (WORD i = 0; i < count && c.Remaining() > 0 && !c.Failed(); ++i) {
        // For types above 4 each level starts with an extra word. Save writes the level's index
        // there; here position alone decides the level, so it is skipped.
        if (type > 4)
            c.Skip(2);
        StyleLevel level;
        level.pf = ReadParaException(c);
        level.cf = ReadCharException(c);
        if (c.Failed())
            break; // a level cut by the record's end is not kept
        levels.push_back(level);
    }
}

// Writes the layout Load expects, with the text type as the record instance. An empty sheet still
// gives a record with a count of 0.
void CPPTTextStyleSheet::Save(RecordOutStream& out) const
{
    out.BeginRecord(kRecTextMasterStyleAtom, static_cast<WORD>(type), 0, 0);
    out.WriteU16(static_cast<WORD>(levels.size()));
    for (size_t i = 0; i < levels.size(); ++i) {
        if (type >= 5)
            out.WriteU16(static_cast<WORD>(i));
        WriteParaException(out, levels[i].pf);
        WriteCharException(out, levels[i].cf, 1);
    }
    out.EndRecord();
}

// Replaces the levels with built-in ones for the text type. Values outside dwMask stay in memory
// and in the host's blocks but are not written by Save, so a new default needs its mask bit as
// well as its value.
void CPPTTextStyleSheet::SetDefaults(DWORD textType)
{
    type = textType;
    levels.clear();
    // Sets the bullet values but no mask bits. Of the callers below, only type 2 has the bits for
    // character, size and colour in its mask, so only there does Save write them.
    auto bulleted = [](ParaFormat& pf, WORD ch) {
        pf.buChar = ch;
        pf.buSize = 100;
        pf.buColor = 0xFF000000;
    };
    const SHORT indents[] = {288, 576, 864, 1152};
    switch (textType) {
    case 0: {
        StyleLevel l;
        l.pf.dwMask = 0x10C2;
        l.pf.buMask = 0x0E;
        l.pf.pfTextAlignment = 1;
        l.pf.pfLineSpacing = 100;
        l.pf.pfDefTabSize = 576;
        bulleted(l.pf, 0x2022);
        l.cf.dwMask = 0x6A00;
        l.cf.cfOldEAFontRef = -1;
        l.cf.cfSymbolFontRef = -1;
        l.cf.cfSize = 44;
        l.cf.cfColor = 0x03000000;
        levels.push_back(l);
        break;
    }
    case 1: {
        StyleLevel l;
        l.pf.dwMask = 0x1182;
        l.pf.buMask = 1;
        l.pf.pfLineSpacing = 100;
        l.pf.pfSpaceBefore = 20;
        l.pf.pfDefTabSize = 576;
        bulleted(l.pf, 0x2022);
        l.cf.dwMask = 0x4A00;
        l.cf.cfOldEAFontRef = -1;
        l.cf.cfSymbolFontRef = -1;
        l.cf.cfSize = 32;
        l.cf.cfColor = 0x01000000;
        levels.push_back(l);
        const WORD chars[] = {0x2013, 0x2022, 0x2013, 0x00BB};
        const SHORT sizes[] = {28, 24, 20, 0};
        for (int i = 0; i < 4; ++i) {
            StyleLevel k;
            k.pf.dwMask = 0x802;
            k.pf.pfIndent = indents[i];
            k.pf.buChar = chars[i];
            // The fourth of these levels has size 0 and an empty character mask, so that 0 is not
            // written as a size.
            k.cf.dwMask = i < 3 ? 0x800 : 0;
            k.cf.cfSize = sizes[i];
            levels.push_back(k);
        }
        break;
    }
    case 2: {
        StyleLevel l;
        // Sets every paragraph bit from 0x2 to 0x40000, so Save writes each field, zeros included.
        // The tab stop bit is among them and gives a stop count of 0.
        l.pf.dwMask = 0x7FFFE;
        bulleted(l.pf, 0x2022);
        l.pf.pfLineSpacing = 100;
        l.pf.pfSpaceBefore = 30;
        l.pf.pfDefTabSize = 576;
        l.pf.pfCharWrap = l.pf.pfWordWrap = l.pf.pfOverflow = 1;
        l.cf.dwMask = 0xFF00;
        l.cf.cfOldEAFontRef = -1;
        l.cf.cfSize = 12;
        l.cf.cfColor = 0x01000000;
        l.cf.cfSymbolFontRef = -1;
        levels.push_back(l);
        for (SHORT indent : indents) {
            StyleLevel k;
            k.pf.dwMask = 0xC00;
            k.pf.pfLeftMargin = k.pf.pfIndent = indent;
            levels.push_back(k);
        }
        break;
    }
    case 4: {
        StyleLevel l;
        l.pf.dwMask = 0x1082;
        l.pf.buMask = 0x0F;
        l.pf.pfLineSpacing = 100;
        l.pf.pfDefTabSize = 576;
        bulleted(l.pf, 0x2022);
        l.cf.dwMask = 0x6A00;
        l.cf.cfOldEAFontRef = -1;
        l.cf.cfSymbolFontRef = -1;
        l.cf.cfSize = 18;
        l.cf.cfColor = 0x01000000;
        levels.push_back(l);
        for (SHORT indent : indents) {
            StyleLevel k;
            k.pf.dwMask = 0x800;
            k.pf.pfIndent = indent;
            levels.push_back(k);
        }
        break;
    }
    case 5:
        for (int i = 0; i < 5; ++i) {
            StyleLevel k;
            k.pf.dwMask = 0x42;
            k.pf.buMask = 0x0F;
            k.pf.pfTextAlignment = 1;
            levels.push_back(k);
        }
        break;
    case 6:
        // One level with both masks empty. Save writes it as 12 bytes: the count, the level index
        // and two zero masks.
        levels.push_back(StyleLevel{});
        break;
    case 7:
    case 8: {
        const SHORT half[] = {28, 24, 20, 18, 18};
        const SHORT quarter[] = {24, 20, 18, 16, 16};
        for (int i = 0; i < 5; ++i) {
            StyleLevel k;
            k.cf.dwMask = 0x800;
            k.cf.cfSize = textType == 7 ? half[i] : quarter[i];
            levels.push_back(k);
        }
        break;
    }
    // Types without defaults, such as 3, end up with no levels, because the list was cleared
    // above.
    default:
        break;
    }
}

// Takes the host's levels in place of the current ones, leaving the text type alone.
void CPPTTextStyleSheet::FillFromHost(IQVPPTTextStyle* style)
{
    LONG count = 0;
    // Returns before clearing, so a missing style, a failed call or a count of 0 keeps the levels
    // already there, such as those from SetDefaults.
    if (!style || FAILED(style->GetLevelCount(&count)) || count <= 0)
        return;
    levels.clear();
    // At most five levels are taken, whatever the host reports. The pointers start null and their
    // values, not the call results, decide what was delivered. A level lacking either block is
    // left out, and later ones move down one place.
    for (LONG i = 0; i < count && i < 5; ++i) {
        PptCharFormat* cf = nullptr;
        PptParaFormat* pf = nullptr;
        style->GetLevelCharformat(i, &cf);
        style->GetLevelParaformat(i, &pf);
        if (cf && pf)
            levels.push_back({ParaFormatFromInterface(reinterpret_cast<const BYTE*>(pf)),
                              CharFormatFromInterface(reinterpret_cast<const BYTE*>(cf))});
        // Both blocks belong to this method and are freed even when the level was not kept; the
        // conversion above has already copied their contents.
        if (cf)
            CoTaskMemFree(cf);
        if (pf)
            CoTaskMemFree(pf);
    }
}

// Gives the host a separately allocated block for each format of each level. The two are
// independent: a failed allocation or call for one does not stop the other or later levels.
void CPPTTextStyleSheet::HandOver(IQVPPTTextStyle* style) const
{
    if (!style)
        return;
    for (size_t i = 0; i < levels.size(); ++i) {
        auto pfBytes = ParaFormatToInterface(levels[i].pf);
        auto* pf = static_cast<BYTE*>(CoTaskMemAlloc(pfBytes.size()));
        if (pf) {
            std::memcpy(pf, pfBytes.data(), pfBytes.size());
            // On success the host owns the block, and freeing it here would free it twice. Only a
            // refused block is still ours to free.
            if (FAILED(style->SetLevelParaformat(static_cast<LONG>(i), reinterpret_cast<PptParaFormat*>(pf))))
                CoTaskMemFree(pf);
        }
        auto cfBytes = CharFormatToInterface(levels[i].cf);
        auto* cf = static_cast<BYTE*>(CoTaskMemAlloc(cfBytes.size()));
        if (cf) {
            std::memcpy(cf, cfBytes.data(), cfBytes.size());
            if (FAILED(style->SetLevelCharformat(static_cast<LONG>(i), reinterpret_cast<PptCharFormat*>(cf))))
                CoTaskMemFree(cf);
        }
    }
}

} // namespace pptconv
