#include "apps/qvcalc/formatdlg/AlignmentPage.h"

#include "apps/qvcalc/model/tests/ModelTesting.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AlignmentPage, PreviewThirdsPickBothAlignments)
{
    calctest::FormatTables tables;
    struct Case {
        int x, y, h, v;
    };
    // A 90 × 60 preview: thirds of 30 and 20; the boundary counts as the first third.
    const std::vector<Case> cases{
        {89, 1, 2, 0}, {30, 20, 0, 0}, {31, 21, 1, 1}, {60, 40, 2, 2}, {59, 39, 1, 1}, {0, 59, 0, 2},
    };
    for (const Case& c : cases) {
        CSAlignmentPage page;
        CSFormat f;
        page.LoadFromFormat(f, 0);
        page.Activate();
        page.ClickPreview(c.x, c.y, RECT{0, 0, 90, 60});
        CSFormat result;
        page.WriteToFormat(result);
        // Only an axis whose value changed (from left and top) counts as touched.
        EXPECT_EQ(result.Record().IsSet(CSCF_HALIGN), c.h != 0);
        EXPECT_EQ(result.Record().IsSet(CSCF_VALIGN), c.v != 0);
        EXPECT_EQ(result.Record().GetHAlign(), c.h) << c.x << "," << c.y;
        EXPECT_EQ(result.Record().GetVAlign(), c.v) << c.x << "," << c.y;
    }
}

TEST(AlignmentPage, UntouchedOrMixedAttributesAreNotWritten)
{
    calctest::FormatTables tables;
    CSFormat loaded;
    loaded.Record().SetHAlign(2);
    CSAlignmentPage page;
    page.LoadFromFormat(loaded, CSCF_HALIGN | CSCF_WRAP);
    page.Activate();
    EXPECT_EQ(page.Preview().mixed & 1, 1);
    CSFormat result;
    result.Record().flags |= CSCF_HALIGN | CSCF_WRAP;
    page.WriteToFormat(result);
    EXPECT_FALSE(result.Record().IsSet(CSCF_HALIGN));
    EXPECT_FALSE(result.Record().IsSet(CSCF_WRAP));
    // Checking wrap on a page opened with wrap mixed writes it for every cell.
    page.ClickWrap(1);
    page.WriteToFormat(result);
    EXPECT_TRUE(result.Record().IsSet(CSCF_WRAP));
    EXPECT_TRUE(result.Record().alignment & 0x10);
    // A style sets what it carries as touched.
    CSFormat style;
    style.Record().SetVAlign(2);
    CSAlignmentPage fromStyle;
    fromStyle.LoadFromStyle(style);
    CSFormat out;
    fromStyle.WriteToFormat(out);
    EXPECT_TRUE(out.Record().IsSet(CSCF_VALIGN));
    EXPECT_EQ(out.Record().GetVAlign(), 2);
    EXPECT_FALSE(out.Record().IsSet(CSCF_HALIGN));
}
