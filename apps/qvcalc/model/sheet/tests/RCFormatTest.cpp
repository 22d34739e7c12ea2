// Row and column records: sizes while hidden, hiding twice, and copies that own their parts.
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/sheet/ViewTable.h"

#include <gtest/gtest.h>

TEST(RCFormat, SizesFollowTheHiddenState)
{
    struct Step {
        const char* what;
        int size; // >= 0: SetSize(size); -1: Hide()
        WORD expectSize, expectRestore;
        bool hidden;
    } steps[] = {
        {"a custom size", 30, 30, 0, false},
        {"hiding keeps it to give back", -1, 0, 30, true},
        {"a size while hidden changes only what comes back", 40, 0, 40, true},
        {"hiding a hidden line again keeps nothing", -1, 0, 0, true},
    };
    CSRCFormat record;
    EXPECT_FALSE(record.IsCustomSize());
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.size >= 0)
            record.SetSize(WORD(s.size));
        else
            record.Hide();
        EXPECT_TRUE(record.IsCustomSize());
        EXPECT_EQ(record.size, s.expectSize);
        EXPECT_EQ(record.restoreSize, s.expectRestore);
        EXPECT_EQ(record.IsHidden(), s.hidden);
    }
}

TEST(RCFormat, AssignmentCopiesEveryPartAndOwnsItsConditionalFormat)
{
    CSRCFormat source;
    source.SetSize(25);
    source.Hide();
    source.pageBreak = 1;
    source.SetName(u"Totals");
    auto conditional = std::make_unique<CSConditionalFormat>();
    conditional->AddCondition(CSConditionalFormat::NewCondition());
    source.SetConditionalFormat(std::move(conditional));

    CSRCFormat target;
    target.SetSize(99);
    target = source;
    EXPECT_EQ(target.size, 0);
    EXPECT_EQ(target.restoreSize, 25);
    EXPECT_EQ(target.pageBreak, 1);
    EXPECT_TRUE(target.IsHidden());
    EXPECT_TRUE(target.IsCustomSize());
    EXPECT_EQ(target.GetName(), std::optional<std::u16string>(u"Totals"));
    ASSERT_NE(target.GetConditionalFormat(), nullptr);
    EXPECT_NE(target.GetConditionalFormat(), source.GetConditionalFormat());
    EXPECT_EQ(target.GetConditionalFormat()->GetConditionCount(), 1);
    source.SetConditionalFormat(nullptr); // the copy outlives the source's
    EXPECT_EQ(target.GetConditionalFormat()->GetConditionCount(), 1);

    // A source without one leaves the copy without one.
    target = CSRCFormat();
    EXPECT_EQ(target.GetConditionalFormat(), nullptr);
    EXPECT_FALSE(target.IsHidden());
    EXPECT_EQ(target.pageBreak, 0);
    EXPECT_FALSE(target.GetName().has_value());
}
