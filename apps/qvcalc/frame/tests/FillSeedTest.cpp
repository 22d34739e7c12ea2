// Series seeds: what a cell or value continues as, and which seeds make one series.
#include "apps/qvcalc/frame/FillSeed.h"

#include "support/qvcells/Cell.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/CTX.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns texts and cells into series seeds and steps them: FromValue or FromCell fills the seed,
// ValueAt gives the value a number of steps away, and SameSeedFamily compares two seeds. The two
// helpers wrap the text case and pass through a CCCellValue in each direction.
CSFillSeed SeedOfText(std::u16string_view text)
{
    CCCellValue value;
    value.SetText(text);
    CSFillSeed seed;
    CSFillSeed::FromValue(seed, value);
    return seed;
}

// A result that is not text comes back empty, so it fails the comparison with the expected text.
std::u16string TextAt(const CSFillSeed& seed, double step)
{
    CCCellValue value;
    CSFillSeed::ValueAt(step, seed, value);
    return value.IsText() ? value.GetText().str() : std::u16string();
}

} // namespace

TEST(FillSeed, ATextEndingInANumberStepsItsNumberWithoutASign)
{
    const CSFillSeed seed = SeedOfText(u"x 9");
    EXPECT_EQ(seed.kind, 3);
    EXPECT_EQ(seed.prefix, u"x ");
    EXPECT_EQ(seed.Number(), 9);
    EXPECT_EQ(TextAt(seed, 2), u"x 11");
    // 9 - 12 is -3, and the text shows it as 3.
    EXPECT_EQ(TextAt(seed, -12), u"x 3");
    EXPECT_TRUE(SameSeedFamily(seed, SeedOfText(u"x 40"))) << "numbers are not compared";
    EXPECT_FALSE(SameSeedFamily(seed, SeedOfText(u"X 9"))) << "letter case counts";
}

TEST(FillSeed, ACellSeedsOnlyWhenItHoldsAValue)
{
    CSFillSeed seed;
    // Starts from a nonzero kind, so that the 0 below is seen to be written by FromCell.
    seed.kind = 1;
    CSFillSeed::FromCell(nullptr, seed);
    EXPECT_EQ(seed.kind, 0);

    cells::CTX ctx;
    CCCell cell;
    seed.kind = 1;
    CSFillSeed::FromCell(&cell, seed);
    EXPECT_EQ(seed.kind, 0) << "an empty cell";
    CCCellValue number;
    number.Set(5.0);
    cell.SetValue(ctx, number);
    CSFillSeed::FromCell(&cell, seed);
    EXPECT_EQ(seed.kind, 1);
    EXPECT_EQ(seed.Number(), 5.0);
    CCCellValue next;
    CSFillSeed::ValueAt(3, seed, next);
    EXPECT_TRUE(next.IsNumber());
    EXPECT_EQ(next.GetDouble(), 8.0);
}
