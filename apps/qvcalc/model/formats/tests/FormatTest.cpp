/*
 * Checks how a display format combines a cell record, an engine part and an optional name when it
 * is compared, cleared, merged, stored, packed or given a number format as text. Each test first
 * makes a FormatTables, whose tables are the current ones while it lives, so the record indexes do
 * not depend on the tests run before.
 */
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/formats/FormatTable.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

TEST(DisplayFormat, EqualityNeedsTheSameName)
{
    FormatTables tables;
    CSFormat a, b;
    a.Record().SetBold(true);
    b.Record().SetBold(true);
    // Without names the two are unequal though their attributes match, so a search by Find cannot
    // match an unnamed format.
    EXPECT_FALSE(CSFormat::IsEqual(a, b));
    a.SetName(u"Heading");
    EXPECT_FALSE(CSFormat::IsEqual(a, b));
    EXPECT_FALSE(CSFormat::IsEqual(b, a));
    b.SetName(u"Heading");
    EXPECT_TRUE(CSFormat::IsEqual(a, b));

    CSFormatTable styles;
    styles.Add(std::make_unique<CSFormat>(a));
    EXPECT_EQ(styles.Find(b), 0);
    // The table holds its own copy of a; changing b leaves the name equal and the attributes
    // different.
    b.Record().SetBold(false);
    EXPECT_EQ(styles.Find(b), -1);

    // Assigning from an unnamed format must take the name away, not keep the old one.
    CSFormat unnamed;
    a = unnamed;
    EXPECT_FALSE(a.GetName().has_value());
}

TEST(DisplayFormat, ClearAttributesSplitsTheCombinedMask)
{
    FormatTables tables;
    CSFormat f;
    f.SetDefaults();
    f.SetName(u"Normal");
    f.Record().SetLeftBorder(9);
    CSFormat all = f;
    // One mask carries the record's attributes in its low bits and the engine's in its high bits.
    // This one leaves out bits 21 and 22 alone and empties both parts.
    all.ClearAttributes(0xFF9FFFFF);
    EXPECT_FALSE(all.Record().HasAttributes());
    EXPECT_TRUE(all.Engine().IsEmpty());
    EXPECT_FALSE(all.GetName());

    CSFormat low = f;
    // 511 is the nine lowest bits, which all belong to the record, so the engine's mask must not
    // change. The double left line set above goes from the extra byte, and the name goes even on a
    // partial clear.
    low.ClearAttributes(511);
    EXPECT_EQ(low.Record().flags, f.Record().flags & ~DWORD(511));
    EXPECT_EQ(low.Engine().GetSetMask(), f.Engine().GetSetMask());
    EXPECT_EQ(low.Record().extra, 0);
    EXPECT_FALSE(low.GetName());
}

TEST(DisplayFormat, DefaultsAndConflicts)
{
    FormatTables tables;
    CSFormat f;
    f.SetDefaults();
    // General number format alone of the number groups, and the five protection groups.
    EXPECT_EQ(f.Engine().GetSetMask(), CF_NUMBERFORMAT | CF_STYLE);
    EXPECT_FALSE(f.Engine().IsLocked());

    CSFormat other = f;
    other.Engine().SetLock(TRUE);
    other.Record().SetBold(true);
    DWORD conflicts = 0;
    f.MergeWithConflicts(other, conflicts);
    // Both parts report into one word, the engine's bits shifted above the record's. Bold
    // conflicts too because the defaults set it as an attribute.
    EXPECT_EQ(conflicts, CSCF_BOLD | (DWORD(CF_LOCK) << CSFMT_ENGINE_SHIFT));
}

TEST(DisplayFormat, SheetDefaultFormat)
{
    FormatTables tables;
    CSTableFormat t;
    EXPECT_EQ(t.Record().flags, DWORD(CSCF_BACKGROUND));
    EXPECT_EQ(PaletteIndexToRGB(t.Record().background), RGB(255, 255, 255));
    EXPECT_TRUE(t.Engine().IsEmpty());
    t.columnWidth = 80;
    t.rowHeight = -20;
    // Both sizes are stored as 16-bit little-endian words: 80 is 50 00, and -20 is FFEC, stored as
    // EC FF.
    auto bytes = calctest::Store([&](CArchive& ar) { t.Write(ar); });
    // 80, -20, the engine's empty mask and attributes, then the record.
    EXPECT_EQ(calctest::Hex(bytes).substr(0, 14), "5000ECFF000000");
    CSTableFormat back;
    calctest::Load(bytes, [&](CArchive& ar) { back.Read(ar); });
    EXPECT_EQ(back.rowHeight, -20);
    // Storing the loaded copy again compares the fields that have no check of their own.
    EXPECT_EQ(calctest::Store([&](CArchive& ar) { back.Write(ar); }), bytes);
}

TEST(DisplayFormat, PackedStyleKeepsTheWholeName)
{
    FormatTables tables;
    CSFormat style;
    style.Record().SetItalic(true);
    style.SetName(u"Note");
    // Interning the record first gives the index that Pack is expected to write; a fresh table has
    // just entry 0, so it is a single digit.
    int record = tables.records.FindOrAdd(style.Record());
    std::vector<BYTE> packed;
    style.Pack(packed);
    ASSERT_EQ(packed.size(), 24u);
    // Sixteen hex digits skip the first 8 bytes. Then come the record index and the name's length
    // in bytes, four bytes each, and the UTF-16 text: four characters make length 8 and 24 bytes
    // in all.
    EXPECT_EQ(calctest::Hex(packed).substr(16), "0" + std::to_string(record) + "000000" "08000000" "4E006F0074006500");
    CSFormat back;
    ASSERT_TRUE(back.Unpack(packed));
    EXPECT_EQ(back.GetName(), std::u16string(u"Note"));
    EXPECT_TRUE(back.Record().IsSet(CSCF_ITALIC));

    // A record whose length counts characters still reads: four bytes are two characters.
    packed[12] = 4;
    // Twenty bytes are the 16 before the name and four of text.
    packed.resize(20);
    ASSERT_TRUE(back.Unpack(packed));
    EXPECT_EQ(back.GetName(), std::u16string(u"No"));

    // Lengths past the block or negative are refused, and the format stays as it was.
    for (BYTE len : {BYTE(5), BYTE(0xFF)}) {
        std::vector<BYTE> bad = packed;
        bad[12] = len;
        // Setting the top byte as well makes the little-endian length negative; 5 stays positive
        // but exceeds the four bytes left.
        bad[15] = len == 0xFF ? 0xFF : 0;
        EXPECT_FALSE(back.Unpack(bad));
    }
    // Fifteen bytes are one short of the part before the name.
    EXPECT_FALSE(back.Unpack(std::span<const BYTE>(packed.data(), 15)));
    EXPECT_EQ(back.GetName(), std::u16string(u"No"));
}

TEST(DisplayFormat, ATextSetsTheNumberFormatWithItsPrecision)
{
    FormatTables tables;
    const struct {
        const char16_t* text;
        int type, precision;
        bool commas;
    } cases[] = {{u"#,##0.00", NFT_FIXED, 2, true}, {u"0.000%", NFT_PERCENT, 3, false}, {u"0", NFT_FIXED, 0, false}};
    for (const auto& c : cases) {
        CSFormatX f;
        // Set beforehand to show that the text changes the number format and leaves the record's
        // attributes.
        f.Record().SetBold(true);
        f.SetNumberFormatText(c.text);
        const CCNumberFormat& nf = f.Engine().GetNumberFormat();
        EXPECT_EQ(nf.GetType(), c.type) << int(c.precision);
        EXPECT_EQ(nf.GetPrecision(), c.precision) << int(c.precision);
        EXPECT_EQ(nf.GetCommas() != 0, c.commas) << int(c.precision);
        EXPECT_TRUE(f.Record().IsSet(CSCF_BOLD));
    }
    // A colour the text names becomes the text colour; the rest of the record stays.
    CSFormatX red;
    red.SetNumberFormatText(u"[Red]0.0");
    EXPECT_TRUE(red.Record().IsSet(CSCF_TEXTCOLOR));
    EXPECT_EQ(red.Engine().GetNumberFormat().GetPrecision(), 1);
}
