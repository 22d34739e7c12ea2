/*
 * Tests the archive records of regions, containment, and the area list of a name. Regions are
 * stored to bytes, compared as hex, loaded again and stored once more, so equal bytes stand for
 * equal content. Hand-made byte strings then check how the readers end on unknown kinds, wrong
 * references, short data and odd counts.
 */
#include "apps/qvcalc/model/ranges/Region.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "support/qvcells/Parse.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

TEST(Regions, RecordsRoundTrip)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    CSMergedRegion merged(CCRegionRef(1, 2, 3, 4));
    const std::string end = calctest::Hex(calctest::Store([&](CArchive& ar) { WriteRegionRecord(ar, nullptr, ctx); }));
    EXPECT_EQ(end, "00");
    // Kind 3 carries the rectangle reference alone.
    const std::string record =
        calctest::Hex(calctest::Store([&](CArchive& ar) { WriteRegionRecord(ar, &merged, ctx); }));
    // The first 03 is the region kind and 02 the kind of the reference. Then come column 1 as a
    // byte, row 2 as a little-endian word, and column 3 and row 4 in the same way.
    EXPECT_EQ(record, "03" "02" "01" "0200" "03" "0400");
}

TEST(Regions, RunsReadBackAndRefuseDamage)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    CSMergedRegion merged(CCRegionRef(1, 2, 3, 4));
    CSNameRegion named(CCRegionRef(0, 0, 1, 1), CCNameRef(u"Total"));
    CSRegion plain(CCRegionRef(5, 5, 6, 6));
    // The three kinds stand in one run, so a reader that takes a byte too many or too few upsets
    // the record after it.
    auto bytes = calctest::Store([&](CArchive& ar) {
        WriteRegionRecord(ar, &merged, ctx);
        WriteRegionRecord(ar, &named, ctx);
        WriteRegionRecord(ar, &plain, ctx);
        WriteRegionRecord(ar, nullptr, ctx);
    });
    // Read back and written again, the run gives the same bytes.
    std::vector<int> kinds;
    std::vector<std::unique_ptr<CSRegion>> read;
    calctest::Load(bytes, [&](CArchive& ar) {
        while (auto r = ReadRegionRecord(ar, ctx)) {
            kinds.push_back(r->GetRegionKind());
            read.push_back(std::move(r));
        }
    });
    auto again = calctest::Store([&](CArchive& ar) {
        for (const auto& r : read)
            WriteRegionRecord(ar, r.get(), ctx);
        WriteRegionRecord(ar, nullptr, ctx);
    });
    // Bytes are compared because IsSameItem answers FALSE for regions, whatever they hold.
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(kinds, (std::vector<int>{3, 2, 1}));

    // An unknown kind ends the run without reading on; a rectangle of another kind is refused.
    calctest::Load(calctest::Unhex("04FFFF"), [&](CArchive& ar) {
        EXPECT_EQ(ReadRegionRecord(ar, ctx), nullptr);
        BYTE next = 0;
        ar >> next;
        // The first FF is still there, so just the kind byte 04 was taken.
        EXPECT_EQ(next, 0xFF);
    });
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  // Behind the region kind 03 stands a complete cell reference, kind 01 at column
                  // 1 and row 2. It reads without trouble and is then refused for its type.
                  calctest::Load(calctest::Unhex("03" "01" "01" "0200"), [&](CArchive& ar) { (void)ReadRegionRecord(ar, ctx); });
              }),
              CArchiveException::badIndex);
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  // The data stops right after the reference kind, so the archive itself reports
                  // the end.
                  calctest::Load(calctest::Unhex("0302"), [&](CArchive& ar) { (void)ReadRegionRecord(ar, ctx); });
              }),
              CArchiveException::endOfFile);
}

TEST(Regions, ContainmentAndAreaLists)
{
    CSRegion r(CCRegionRef(1, 1, 3, 3)); // B2:D4
    // A merged region's copy is a plain region.
    const CSMergedRegion merged(CCRegionRef(1, 2, 3, 4));
    const std::unique_ptr<CSRegion> copy = merged.Clone();
    EXPECT_EQ(copy->GetRegionKind(), 1);
    // Column 3 and row 3 are the corner D4, which still counts as inside; column 4 is one past it.
    const CCRCRef border(3, 3), outside(4, 3);
    const CCRegionRef inner(1, 1, 3, 2), wider(1, 1, 4, 3);
    const CCNameRef name(u"x");
    EXPECT_TRUE(r.Contain(&border));
    EXPECT_FALSE(r.Contain(&outside));
    EXPECT_TRUE(IsRangeInRegion(inner, r));
    EXPECT_FALSE(IsRangeInRegion(wider, r));
    EXPECT_FALSE(r.Contain(&name));

    FormatTables tables;
    CSCellContainer s;
    CSAreaList areas;
    EXPECT_EQ(areas.PrintAreas(&s), u"");
    const CCRegionRef a1b2(0, 0, 1, 1);
    const CCRCRef c3(2, 2);
    // The list keeps copies, so it does not depend on these local references.
    areas.AreasFromRefList({&a1b2, &c3});
    const std::u16string text = areas.PrintAreas(&s);
    EXPECT_EQ(text.substr(0, 1), u"=");
    EXPECT_NE(text.find(GetListSeparartor()), std::u16string::npos);
    auto bytes = calctest::Store([&](CArchive& ar) { areas.WriteAreas(*s.ctx(), ar); });
    CSAreaList back;
    calctest::Load(bytes, [&](CArchive& ar) { back.ReadAreas(*s.ctx(), ar); });
    EXPECT_EQ(back.PrintAreas(&s), text);
    // The count is 2147483647 but a single reference, the cell A1, follows. It is read and kept
    // before the data runs out.
    auto huge = calctest::Unhex("FFFFFF7F" "01" "00" "0000");
    EXPECT_EQ(calctest::ArchiveCause([&] { calctest::Load(huge, [&](CArchive& ar) { back.ReadAreas(*s.ctx(), ar); }); }),
              CArchiveException::endOfFile);
    // As a little-endian number this is -10, so nothing is read. The A1 left by the failed read
    // above is cleared too.
    auto none = calctest::Unhex("F6FFFFFF");
    calctest::Load(none, [&](CArchive& ar) { back.ReadAreas(*s.ctx(), ar); });
    EXPECT_EQ(back.GetCount(), 0);
}
