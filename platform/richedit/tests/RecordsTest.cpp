/*
 * Pins the binary layout of the rich edit records, the values of message, style and object model
 * constants, and the interface ids. Offsets and constants go through tables: a row pairs what the
 * headers give with a literal number, and a loop compares the two and names the row that differs.
 * OffsetOf measures the offsets at run time and AT packs them into Layout rows. No test needs a
 * control or the result of another.
 */
#include "platform/richedit/public/RichEdit.h"
#include "platform/richedit/public/TextServ.h"
#include "platform/richedit/public/Tom.h"

#include <gtest/gtest.h>


namespace {

struct Layout {
    const char* field;
    size_t offset;
    size_t expected;
};

// CHARFORMAT2W and PARAFORMAT2 extend their base records, so offsetof does not apply to them.
template <class T, class F>
size_t OffsetOf(F T::*member)
{
    // Only the object's addresses are used, never its contents. Being static, it is built once for
    // each pair of T and F, and T must be default-constructible.
    static T object{};
    return size_t(reinterpret_cast<const char*>(&(object.*member)) - reinterpret_cast<const char*>(&object));
}

// List a field under the type that declares it: T is given outright, but F is deduced from the
// member pointer, which for an inherited field has the base's type. So cbSize stands under
// CHARFORMATW.
#define AT(type, field, off) Layout{#type "." #field, OffsetOf<type>(&type::field), off}

TEST(RichEditRecords, SizesAreThoseOfWindows)
{
    // The face name starts at 26 and takes 32 two-byte units, so the fields end at 90 and
    // four-byte alignment pads the record to 92.
    EXPECT_EQ(sizeof(CHARFORMATW), 92u);
    EXPECT_EQ(sizeof(CHARFORMAT2W), 116u);
    // The tab array starts at 28, and 32 tabs of four bytes bring it to 156.
    EXPECT_EQ(sizeof(PARAFORMAT), 156u);
    EXPECT_EQ(sizeof(PARAFORMAT2), 188u);
    EXPECT_EQ(sizeof(CHARRANGE), 8u);
    // NMHDR holds a handle and a pointer-sized id, so its size follows the pointer width; only the
    // 16 bytes of the RECT after it are fixed.
    EXPECT_EQ(sizeof(REQRESIZE), sizeof(NMHDR) + 16);
}

TEST(RichEditRecords, FieldOffsets)
{
    // The wWeight row at 92 also shows that the added fields start after the base's two padding
    // bytes and do not reuse them.
    const Layout table[] = {
        AT(CHARFORMATW, cbSize, 0),
        AT(CHARFORMATW, dwMask, 4),
        AT(CHARFORMATW, dwEffects, 8),
        AT(CHARFORMATW, yHeight, 12),
        AT(CHARFORMATW, yOffset, 16),
        AT(CHARFORMATW, crTextColor, 20),
        AT(CHARFORMATW, bCharSet, 24),
        AT(CHARFORMATW, bPitchAndFamily, 25),
        AT(CHARFORMATW, szFaceName, 26),
        AT(CHARFORMAT2W, wWeight, 92),
        AT(CHARFORMAT2W, sSpacing, 94),
        AT(CHARFORMAT2W, crBackColor, 96),
        AT(CHARFORMAT2W, lcid, 100),
        AT(CHARFORMAT2W, dwReserved, 104),
        AT(CHARFORMAT2W, sStyle, 108),
        AT(CHARFORMAT2W, wKerning, 110),
        AT(CHARFORMAT2W, bUnderlineType, 112),
        AT(CHARFORMAT2W, bAnimation, 113),
        AT(CHARFORMAT2W, bRevAuthor, 114),
        AT(CHARFORMAT2W, bReserved1, 115),
        AT(PARAFORMAT, cbSize, 0),
        AT(PARAFORMAT, dwMask, 4),
        AT(PARAFORMAT, wNumbering, 8),
        AT(PARAFORMAT, wEffects, 10),
        AT(PARAFORMAT, dxStartIndent, 12),
        AT(PARAFORMAT, dxRightIndent, 16),
        AT(PARAFORMAT, dxOffset, 20),
        AT(PARAFORMAT, wAlignment, 24),
        AT(PARAFORMAT, cTabCount, 26),
        AT(PARAFORMAT, rgxTabs, 28),
        AT(PARAFORMAT2, dySpaceBefore, 156),
        AT(PARAFORMAT2, dySpaceAfter, 160),
        AT(PARAFORMAT2, dyLineSpacing, 164),
        AT(PARAFORMAT2, sStyle, 168),
        AT(PARAFORMAT2, bLineSpacingRule, 170),
        AT(PARAFORMAT2, bOutlineLevel, 171),
        AT(PARAFORMAT2, wShadingWeight, 172),
        AT(PARAFORMAT2, wShadingStyle, 174),
        AT(PARAFORMAT2, wNumberingStart, 176),
        AT(PARAFORMAT2, wNumberingStyle, 178),
        AT(PARAFORMAT2, wNumberingTab, 180),
        AT(PARAFORMAT2, wBorderSpace, 182),
        AT(PARAFORMAT2, wBorderWidth, 184),
        AT(PARAFORMAT2, wBorders, 186),
        AT(CHARRANGE, cpMin, 0),
        AT(CHARRANGE, cpMax, 4),
    };
    for (const Layout& l : table)
        EXPECT_EQ(l.offset, l.expected) << l.field;
}

TEST(RichEditRecords, ConstantsCallersName)
{
    struct Value {
        const char* name;
        // Wide enough for both tomTrue, which is -1, and masks with the top bit set such as
        // 0xE8000000, so neither changes sign in the comparison.
        long long value;
        long long expected;
    };
    // A combined row checks several bits at once: the TXTBIT one is 1 + 2 + 0x20 + 0x40 + 0x80 +
    // 0x400 = 0x4E3.
    const Value table[] = {
        {"EM_EXSETSEL", EM_EXSETSEL, 1079},
        {"EM_GETCHARFORMAT", EM_GETCHARFORMAT, 1082},
        {"EM_GETPARAFORMAT", EM_GETPARAFORMAT, 1085},
        {"EM_SETCHARFORMAT", EM_SETCHARFORMAT, 1092},
        {"EM_SETPARAFORMAT", EM_SETPARAFORMAT, 1095},
        {"EM_STREAMIN", EM_STREAMIN, 0x449},
        {"EM_STREAMOUT", EM_STREAMOUT, 0x44A},
        {"EM_SETUNDOLIMIT", EM_SETUNDOLIMIT, 1106},
        {"EM_SETSEL", EM_SETSEL, 0xB1},
        {"EN_REQUESTRESIZE", EN_REQUESTRESIZE, 0x701},
        {"ENM_REQUESTRESIZE", ENM_REQUESTRESIZE, 0x40000},
        {"CFM_SIZE|COLOR|FACE|CHARSET", (long long)(CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET), 0xE8000000},
        {"size, colour, face and the effects", (long long)(CFM_SIZE | CFM_COLOR | CFM_FACE | 0x3F), 0xE000003F},
        {"PFM_ALL", (long long)PFM_ALL, 0x8000003F},
        {"PFA_CENTER", PFA_CENTER, 3},
        {"SF_RTF", SF_RTF, 2},
        {"SCF_SELECTION", SCF_SELECTION, 1},
        {"TXTBIT rich, multi-line, hide, save, auto-word, wrap",
         TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_HIDESELECTION | TXTBIT_SAVESELECTION | TXTBIT_AUTOWORDSEL |
             TXTBIT_WORDWRAP,
         0x4E3},
        {"TXTBIT_BACKSTYLECHANGE", TXTBIT_BACKSTYLECHANGE, 0x4000},
        {"TXTBIT_CHARFORMATCHANGE", TXTBIT_CHARFORMATCHANGE, 0x20000},
        {"TXTBIT_PARAFORMATCHANGE", TXTBIT_PARAFORMATCHANGE, 0x40000},
        {"scroll bar styles", WS_VSCROLL | WS_HSCROLL | ES_DISABLENOSCROLL | ES_AUTOHSCROLL | ES_AUTOVSCROLL, 0x3020C0},
        {"notes view style", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_SAVESEL | ES_MULTILINE, 0x50208004},
        {"tomCharFormat", tomCharFormat, 13},
        {"tomParaFormat", tomParaFormat, 14},
        {"tomParagraph", tomParagraph, 4},
        {"tomTrue", tomTrue, -1},
        {"tomSentenceCase", tomSentenceCase, 4},
        {"tomToggleCase", tomToggleCase, 5},
    };
    for (const Value& v : table)
        EXPECT_EQ(v.value, v.expected) << v.name;
}

TEST(RichEditRecords, InterfaceIds)
{
    EXPECT_EQ(IID_ITextHost, qvcom::ParseGuidLiteral("C5BDD8D0-D26E-11CE-A89E-00AA006CADC5"));
    EXPECT_EQ(IID_ITextServices, qvcom::ParseGuidLiteral("8D33F740-CF58-11CE-A89D-00AA006CADC5"));
    EXPECT_EQ(qvcom::uuid_of<ITextDocument>(), IID_ITextDocument);
    EXPECT_NE(IID_ITextRange, IID_ITextSelection);
}

} // namespace
