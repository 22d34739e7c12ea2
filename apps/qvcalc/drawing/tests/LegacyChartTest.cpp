/*
 * Feeds hand-built byte records to the reader of the old chart format and checks what it keeps.
 * The data source takes its range text and refuses to store or to read a cut-off record. The chart
 * item skips blocks it does not know, takes its title and stops at the data source block.
 */
#include "apps/qvcalc/drawing/LegacyChart.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

namespace {

TEST(LegacyChart, DataSourceReadsItsRangeAndRefusesStoring)
{
    booktest::Bytes b;
    b.u32(0).wstr(u"A1..B2").u16(7).u16(2).u16(0).u16(4623).u16(0);
    CSChartDataSource source;
    calctest::Load(b.b, [&](CArchive& ar) { source.Serialize(ar); });
    EXPECT_EQ(std::u16string(source.m_range.GetString()), u"A1..B2");
    // Storing must throw, and the cause is compared, so an exception of another kind would not
    // pass.
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Store([&](CArchive& ar) { source.Serialize(ar); }); }),
              CArchiveException::writeOnly);
    booktest::Bytes cut;
    // The record breaks off right after its second number, so the reader runs out of bytes.
    cut.u32(0).wstr(u"A1").u16(7).u16(9);
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  CSChartDataSource again;
                  calctest::Load(cut.b, [&](CArchive& ar) { again.Serialize(ar); });
              }),
              CArchiveException::endOfFile);
}

TEST(LegacyChart, ItemReadsItsTitleAndEndsAtTheDataSource)
{
    booktest::Bytes b;
    b.u16(9).u16(1).u8(0);                                          // another block: skipped
    b.u16(4625).u16(0).u8(1).u32(0).u32(0).wstr(u"Sales");          // the title
    b.u16(4610).u16(0).u32(0).u16(0);                               // the data source (none stored)
    CQVChartItem item;
    calctest::Load(b.b, [&](CArchive& ar) { item.ReadChartBlocks(ar); });
    EXPECT_EQ(std::u16string(item.m_title.GetString()), u"Sales");
    EXPECT_FALSE(item.m_source);
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Store([&](CArchive& ar) { item.Serialize(ar); }); }),
              CArchiveException::writeOnly);
}

} // namespace
