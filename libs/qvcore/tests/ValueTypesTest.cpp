// The cell engine's value types as the framework's users reach them through qvcore: number and
// cell format layouts, and the rich-text range formats of autocorrect entries.
#include "libs/qvcore/autocorrect/RangeFormats.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/NumberFormat.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ValueTypes, NumberAndCellFormatsKeepTheirBitsAndPackedForms)
{
    CCNumberFormat nf;
    nf.setPrecision(12);
    nf.setCommas(1);
    EXPECT_EQ(nf.getPrecision(), 12);
    // The commas flag reads back as its bit in place, 0x10, not as the 1 that was passed in.
    EXPECT_EQ(nf.GetCommas(), 0x10);
    // 0x2 marks the precision as set and 0x4 the commas.
    EXPECT_EQ(nf.getSetMask(), 0x6);
    nf.clearPrecision();
    // Clearing drops only the 0x2 mark; the stored 12 stays readable.
    EXPECT_EQ(nf.getPrecision(), 12);
    EXPECT_EQ(nf.getSetMask(), 0x4);
    nf.setLTString(u'x');
    nf.setDelimiter(u';');
    // Both setters write one shared character, so the later ';' replaces 'x' while both flags stay
    // on.
    EXPECT_EQ(nf.getLTString(), u';');
    EXPECT_TRUE(nf.isLTString() && nf.isDelimiter());

    const BYTE packed[7] = {0x30, 0x01, 0x05, 0x00, 0x00, 0x00, 0x11};
    CCCellFormat cf;
    cf.ReadBuff(packed);
    // The mask is the first two bytes, low byte first: 0x30, 0x01 give 0x130.
    EXPECT_EQ(cf.GetSetMask(), 0x130);
    EXPECT_EQ(cf.GetNumberFormatIndex(), 5);
    EXPECT_TRUE(cf.IsStyle());
    EXPECT_TRUE(cf.IsLocked());
    EXPECT_FALSE(cf.IsHidden());
    BYTE back[7] = {};
    cf.FillBuff(back);
    EXPECT_EQ(std::memcmp(back, packed, 7), 0);
    const BYTE lockOnly[7] = {0x10, 0x00, 0, 0, 0, 0, 0x00};
    // Mask 0x10 with a zero value byte unlocks the cell, while the style, which this mask does not
    // mark, still reads as true.
    cf.ReadBuff(lockOnly);
    EXPECT_FALSE(cf.IsLocked());
    EXPECT_TRUE(cf.IsStyle());

    // The word processor's three uses: a cell's format and its number format.
    CCCell cell;
    EXPECT_TRUE(cell.GetFormat().IsEmpty());
    EXPECT_EQ(cell.GetFormat().GetNumberFormatW().getType(), CCNumberFormat().getType());
}

TEST(RangeFormats, RoundTripKeepsTheCharacterFormatsByteForByte)
{
    CRRngFrmtArr list;
    CHARFORMATW a;
    // Zeroing also fills the 2 padding bytes behind the 90 bytes of fields, which the 92-byte
    // memcmp below compares too.
    std::memset(&a, 0, sizeof a);
    a.cbSize = sizeof a;
    a.dwMask = 0x4000000F;
    a.dwEffects = 0x3;
    a.yHeight = 240;
    a.yOffset = -20;
    a.crTextColor = 0x00112233;
    a.bCharSet = 1;
    a.bPitchAndFamily = 0x22;
    std::memcpy(a.szFaceName, u"Caladea", sizeof u"Caladea");
    CHARFORMATW b;
    std::memset(&b, 0, sizeof b); // a size field of 0 is kept as it is
    b.dwMask = 1;
    EXPECT_EQ(list.AddRngFormat(CHARRANGE{0, 4}, a), 0);
    EXPECT_EQ(list.AddRngFormat(CHARRANGE{4, 9}, b), 1);

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        ar.Close();
    }
    // Besides 4 bytes for the list itself, each entry takes 8 for the two range ends and 92 for
    // the format: 204 in all.
    EXPECT_EQ(file.GetLength(), 4u + 2 * (8 + 92));
    file.SeekToBegin();
    CRRngFrmtArr loaded;
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        ar.Close();
    }
    ASSERT_EQ(loaded.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded.GetFormatConstRef(i)->m_range.cpMin, list.GetFormatConstRef(i)->m_range.cpMin);
        EXPECT_EQ(loaded.GetFormatConstRef(i)->m_range.cpMax, list.GetFormatConstRef(i)->m_range.cpMax);
        EXPECT_EQ(std::memcmp(&loaded.GetFormatConstRef(i)->m_format, &list.GetFormatConstRef(i)->m_format, 92), 0);
    }
    // One past the last index gives a filler entry by value; the by-reference getter answers a bad
    // index with null instead.
    const RANGEFORMAT outside = loaded.GetFormat(2);
    EXPECT_EQ(outside.m_range.cpMin, -1);
    EXPECT_EQ(outside.m_range.cpMax, 0);
    EXPECT_EQ(outside.m_format.dwMask, 0xFFFFFFFFu);
    EXPECT_EQ(loaded.GetFormatRef(-1), nullptr);
    CRRngFrmtArr& self = loaded;
    // Self-assignment must keep both entries, so the list may not be emptied before its source is
    // read.
    loaded = self;
    EXPECT_EQ(loaded.GetCount(), 2);
}
