// The property grid: items of each kind bound to the caller's variables, the value-changed
// notification to the owner, and the tree's lookups and removals.
#include "support/qvtool/tests/ToolkitFrame.h"

#include "support/qvtool/propertygrid/PropertyGrid.h"

#include <gtest/gtest.h>

using namespace qvtooltest;

TEST(PropertyGrid, BoundItemsFollowChangesAndTellTheOwner)
{
    Events().clear();
    auto* frame = new CToolkitFrame;
    ASSERT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
    {
        // The inner block ends the grid's life before its parent frame is destroyed below.
        CXTPPropertyGrid grid;
        ASSERT_TRUE(grid.Create(CRect(0, 0, 200, 300), frame, 77));
        CXTPPropertyGridItem* category = grid.AddCategory(u"Number");
        EXPECT_TRUE(category->IsCategory());

        // The items keep the addresses of these variables and write changes straight into them, so
        // the variables must exist for as long as values can change.
        int decimals = 2;
        BOOL commas = FALSE;
        int separator = 1;
        CString custom = u"0.0";
        auto* number = category->AddChildItem(new CXTPPropertyGridItemNumber(u"Decimals", 0, &decimals));
        auto* flag = category->AddChildItem(new CXTPPropertyGridItemBool(u"Commas", FALSE, &commas));
        auto* choice = static_cast<CXTPPropertyGridItemEnum*>(
            category->AddChildItem(new CXTPPropertyGridItemEnum(u"Separator", 0, &separator)));
        auto* text = category->AddChildItem(new CXTPPropertyGridItem(u"Custom", nullptr, &custom));
        choice->GetConstraints()->AddConstraint(u"Space", 1);
        choice->GetConstraints()->AddConstraint(u"Dash", 2);
        // The choices have to be there before the value is set: the item shows the text of the
        // matching constraint, so 1 reads as Space.
        choice->SetEnum(separator);
        // The ids are what the owner's events carry, as in "grid 3 101", and what FindItem
        // searches for.
        number->SetID(101);
        flag->SetID(102);
        choice->SetID(103);
        text->SetID(104);

        EXPECT_EQ(number->GetValue(), u"2");
        EXPECT_EQ(flag->GetValue(), u"False");
        EXPECT_EQ(choice->GetValue(), u"Space");
        EXPECT_EQ(text->GetValue(), u"0.0");
        EXPECT_EQ(grid.FindItem(103), choice);
        EXPECT_EQ(category->GetChilds()->GetCount(), 4);

        number->OnValueChanged(u"5");
        flag->OnValueChanged(u"True");
        choice->OnValueChanged(u"Dash");
        choice->OnValueChanged(u"Unknown"); // not a choice: the value stays, the owner still hears
        text->OnValueChanged(u"#,##0");
        EXPECT_EQ(decimals, 5);
        EXPECT_EQ(commas, TRUE);
        EXPECT_EQ(separator, 2);
        EXPECT_EQ(custom, u"#,##0");
        // Five changes give five events in call order. The second 103 belongs to the text that
        // matches no choice: separator stays 2, yet the owner is told.
        EXPECT_EQ(Events(), (std::vector<std::string>{"grid 3 101", "grid 3 102", "grid 3 103", "grid 3 103",
                                                      "grid 3 104"}));

        // A read-only item takes no change and says nothing.
        Events().clear();
        number->SetReadOnly();
        number->OnValueChanged(u"9");
        EXPECT_EQ(decimals, 5);
        EXPECT_TRUE(Events().empty());

        // Removing children: the first stays, the rest go.
        while (category->GetChilds()->GetCount() > 1)
            category->GetChilds()->GetAt(1)->Remove();
        // The loop removed index 1 three times: the later children move down after each removal,
        // so counting upwards would have skipped some.
        EXPECT_EQ(category->GetChilds()->GetCount(), 1);
        // A removed item can no longer be found by its id either.
        EXPECT_EQ(grid.FindItem(104), nullptr);
        grid.UpdateWindow();
    }
    frame->DestroyWindow();
    Pump(nullptr);
}

TEST(PropertyGrid, ColourAndFontItemsReadTheirTexts)
{
    // A bound variable gives the first value.
    COLORREF bound = RGB(255, 192, 128);
    CXTPPropertyGridItemColor colour(u"Fill", 0, &bound);
    EXPECT_EQ(colour.GetValue(), CString(u"255; 192; 128"));
    // All cases run on one item in this order, so the expected colour after a refused text is that
    // of the last accepted one, 0; 0; 255. The second case also shows that spaces around the
    // numbers are optional.
    struct Case {
        const char16_t* text;
        COLORREF expected;
    };
    // Three numbers 0-255 set it; anything else leaves it.
    const Case cases[] = {{u"1; 2; 3", RGB(1, 2, 3)}, {u" 0;0;255 ", RGB(0, 0, 255)}, {u"256; 0; 0", RGB(0, 0, 255)},
                          {u"1; 2", RGB(0, 0, 255)},  {u"1; 2; 3; 4", RGB(0, 0, 255)}, {u"red", RGB(0, 0, 255)}};
    for (const Case& c : cases) {
        colour.SetValue(c.text);
        EXPECT_EQ(colour.GetColor(), c.expected) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    // The caller's variable follows the accepted texts and is not touched by the refused ones.
    EXPECT_EQ(bound, RGB(0, 0, 255));

    CXTPPropertyGridItemFont font(u"Font", u"Calibri", 11);
    EXPECT_EQ(font.GetValue(), CString(u"Calibri, 11"));
    font.SetValue(u"Arial, 14");
    EXPECT_EQ(font.GetFaceName(), CString(u"Arial"));
    EXPECT_EQ(font.GetPointSize(), 14);
    // Face and size are taken separately: the new face is accepted although the size beside it is
    // no number.
    font.SetValue(u"Courier New, big");
    EXPECT_EQ(font.GetFaceName(), CString(u"Courier New"));
    EXPECT_EQ(font.GetPointSize(), 14) << "a bad size keeps the size";
}
