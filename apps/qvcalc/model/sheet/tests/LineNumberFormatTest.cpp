// Numbers and formula results take the number format their column, row and sheet records give
// a General format: a precision set on a column shows in the column's formulas.
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

using booktest::BookTest;
using booktest::U8;

namespace {

class LineNumberFormat : public BookTest {};

} // namespace

TEST_F(LineNumberFormat, APrecisionOnAColumnShowsInItsNumbersAndFormulas)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc& s = *wb->GetSheet(0);
    CSFormat twoPlaces;
    twoPlaces.Engine().SetNFPrecision(2);
    s.ApplyFormatToRange({3, 0, 3, s.GetLastRow()}, twoPlaces, nullptr);
    Enter(s, 3, 0, u"=1/3");
    Enter(s, 3, 1, u"3.14159");
    Enter(s, 4, 0, u"=1/3");
    Enter(s, 3, 2, u"=A1=A1");
    EXPECT_EQ(U8(s.GetCellDisplayText(3, 0)), "0.33");
    EXPECT_EQ(U8(s.GetCellDisplayText(3, 1)), "3.14");
    EXPECT_NE(U8(s.GetCellDisplayText(4, 0)), "0.33"); // another column stays General
    EXPECT_NE(U8(s.GetCellDisplayText(3, 2)), "1.00"); // a logical result is no number to format
    // A recalculated result keeps it.
    Enter(s, 0, 5, u"2");
    Enter(s, 3, 3, u"=A6/3");
    Enter(s, 0, 5, u"4");
    EXPECT_EQ(U8(s.GetCellDisplayText(3, 3)), "1.33");
    // A percent format of the cell's own is not replaced.
    CSFormat percent;
    CCNumberFormat p;
    p.setType(NFT_PERCENT);
    percent.Engine().SetNumberFormat(p);
    s.ApplyFormatToRange({3, 1, 3, 1}, percent, nullptr);
    EXPECT_EQ(U8(s.GetCellDisplayText(3, 1)).back(), '%');
    Close(wb);
}
