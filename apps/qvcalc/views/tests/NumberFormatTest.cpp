// Number-format commands: separators turn general cells into number cells, precision steps
// within 0 to 14, percent's precision code 15, the type switch after the active cell only, and
// the gallery's short date.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/NumberFormatCommands.h"
#include "support/qvcells/NumberFormat.h"

namespace {

using viewtest::ViewTest;

class NumberFormat : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
    }
    void Command(UINT id) { ::SendMessageW(hwnd(), WM_COMMAND, id, 0); }
    // The cell's own format: what the commands store.
    CSFormat Shown(int col, int row)
    {
        CSFormat f;
        if (const CSCell* c = sheet().FindCell(WORD(row), BYTE(col)))
            c->GetFormat(f);
        return f;
    }
    int Type(int col, int row) { return Shown(col, row).Engine().GetNFType(); }
    int Precision(int col, int row) { return Shown(col, row).Engine().GetNFPrecision(); }
};

TEST_F(NumberFormat, SeparatorsPrecisionAndPercent)
{
    sheet().SetCellText(0, 0, u"1234.5");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    Command(ID_S_NF_COMMAS);
    EXPECT_EQ(Type(0, 0), 1);
    EXPECT_TRUE(Shown(0, 0).Engine().GetNFCommas());

    sheet().SetCellText(1, 0, u"2");
    grid().SelectRangeWithActive(RECT{1, 0, 1, 0}, POINT{1, 0});
    Command(ID_S_NF_INCR_PRECISION);
    EXPECT_EQ(Type(1, 0), 1);
    EXPECT_EQ(Precision(1, 0), 1);
    for (int i = 0; i < 20; ++i)
        Command(ID_S_NF_INCR_PRECISION);
    EXPECT_EQ(Precision(1, 0), 14);
    EXPECT_FALSE(CSNumberFormatCommands::IsEnabled(grid(), ID_S_NF_INCR_PRECISION));
    for (int i = 0; i < 20; ++i)
        Command(ID_S_NF_DECR_PRECISION);
    EXPECT_EQ(Precision(1, 0), 0);
    EXPECT_FALSE(CSNumberFormatCommands::IsEnabled(grid(), ID_S_NF_DECR_PRECISION));

    sheet().SetCellText(2, 0, u"0.5");
    grid().SelectRangeWithActive(RECT{2, 0, 2, 0}, POINT{2, 0});
    Command(ID_S_NF_PERCENT);
    EXPECT_EQ(Type(2, 0), 3);
    EXPECT_EQ(Precision(2, 0), 15);
    EXPECT_FALSE(CSNumberFormatCommands::IsEnabled(grid(), ID_S_NF_INCR_PRECISION));
}

TEST_F(NumberFormat, TheTypeSwitchFollowsTheActiveCellOnly)
{
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    grid().SelectRangeWithActive(RECT{0, 1, 0, 1}, POINT{0, 1});
    Command(ID_S_NF_CURRENCY);
    ASSERT_EQ(Type(0, 1), 2);
    // The active cell is general: both become number cells.
    grid().SetCurrentRange(RECT{0, 0, 0, 1}, POINT{0, 0});
    Command(ID_S_NF_COMMAS);
    EXPECT_EQ(Type(0, 0), 1);
    EXPECT_EQ(Type(0, 1), 1);
    // Active currency: each keeps its type.
    Command(ID_S_NF_CURRENCY2);
    grid().SetCurrentRange(RECT{0, 0, 0, 1}, POINT{0, 1});
    sheet().SetCellText(0, 2, u"3");
    grid().SetCurrentRange(RECT{0, 1, 0, 2}, POINT{0, 1});
    Command(ID_S_NF_INCR_PRECISION);
    EXPECT_EQ(Type(0, 1), 2);
    EXPECT_EQ(Type(0, 2), 0);
}

TEST_F(NumberFormat, GalleryShortDateUsesTheLocalePattern)
{
    sheet().SetCellText(0, 0, u"45000");
    grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    CSNumberFormatCommands::ApplyGalleryItem(grid(), 3);
    CCNumberFormat expected;
    expected.setCustomFormat(getLocaleInfo(0x1F, 1));
    const CSFormat shown = Shown(0, 0);
    EXPECT_TRUE(shown.Engine().GetNumberFormat().isCustomFormat());
    EXPECT_TRUE(shown.Engine().GetNumberFormat() == expected);
    frame.BeginEdit(u"x", CSEDIT_ENTER);
    EXPECT_FALSE(CSNumberFormatCommands::IsEnabled(grid(), ID_S_NF_PERCENT));
    frame.CancelEdit();
}

} // namespace

// A pick in the ribbon's number-format gallery comes to the view as the item's command: each
// item formats the selection.
TEST_F(NumberFormat, GalleryItemsRunAsTheirCommands)
{
    const struct {
        UINT id;
        int type;
    } cases[] = {{37437, 0}, {37438, 1}, {37439, 2}, {37442, 6}, {37443, 3}, {37445, 5}};
    int col = 0;
    for (const auto& c : cases) {
        sheet().SetCellText(col, 0, u"45000");
        grid().SelectRangeWithActive(RECT{col, 0, col, 0}, POINT{col, 0});
        Command(c.id);
        EXPECT_EQ(Type(col, 0), c.type) << c.id;
        ++col;
    }
    sheet().SetCellText(col, 0, u"45000");
    grid().SelectRangeWithActive(RECT{col, 0, col, 0}, POINT{col, 0});
    Command(37440);
    CCNumberFormat expected;
    expected.setCustomFormat(getLocaleInfo(0x1F, 1));
    EXPECT_TRUE(Shown(col, 0).Engine().GetNumberFormat() == expected);
}

// The number commands change what the cells show, not only their stored parts: a typed number
// has no number format of its own, and its value's General took over from the parts.
TEST_F(NumberFormat, TheCommandsChangeTheShownText)
{
    const struct {
        UINT id;
        const char16_t* typed;
        const char16_t* general;
        const char16_t* exact; // what it shows after, where no locale's symbol is in it
    } cases[] = {{ID_S_NF_CURRENCY, u"1234.5", u"1234.5", nullptr},
                 {ID_S_NF_PERCENT, u"0.25", u"0.25", nullptr},
                 {ID_S_NF_COMMAS, u"1234.5", u"1234.5", nullptr},
                 {ID_S_NF_INCR_PRECISION, u"2", u"2", u"2.0"}};
    int col = 0;
    for (const auto& c : cases) {
        sheet().SetCellText(col, 0, c.typed);
        sheet().SetCellText(col, 1, c.typed);
        CSFormat format;
        CCCellValue value;
        ASSERT_EQ(sheet().GetCellPaintText(col, 0, format, value, 1), c.general) << c.id;
        grid().SelectRangeWithActive(RECT{col, 0, col, 1}, POINT{col, 0});
        Command(c.id);
        for (int row = 0; row < 2; ++row) {
            const std::u16string shown = sheet().GetCellPaintText(col, row, format, value, 1);
            EXPECT_NE(shown, c.general) << c.id << " row " << row;
            if (c.exact) {
                EXPECT_EQ(shown, c.exact) << c.id;
            }
            if (c.id == ID_S_NF_PERCENT) {
                EXPECT_TRUE(shown.starts_with(u"25") && shown.ends_with(u"%")) << "a percent";
            }
            if (c.id == ID_S_NF_COMMAS) {
                EXPECT_NE(shown.find(u','), std::u16string::npos);
            }
        }
        ++col;
    }
}

// What Percent and Currency make a typed number show: Percent no decimals (its precision code
// stands for the type's own places, which it printed as fifteen), Currency the currency format's
// separators and two places whatever places the cell had.
TEST_F(NumberFormat, PercentShowsNoPlacesAndCurrencyTwo)
{
    const struct {
        UINT id;
        const char16_t* typed;
        int placesFirst; // Increase Decimal pressed before
        const char16_t* shown; // its number part, the locale's symbol aside
    } cases[] = {{ID_S_NF_PERCENT, u"0.25", 0, u"25%"},  {ID_S_NF_PERCENT, u"0.125", 0, u"13%"},
                 {ID_S_NF_PERCENT, u"2", 0, u"200%"},    {ID_S_NF_CURRENCY, u"1234.5", 0, u"1,234.50"},
                 {ID_S_NF_CURRENCY, u"11.5", 3, u"11.50"}, {ID_S_NF_CURRENCY, u"7", 0, u"7.00"}};
    int col = 0;
    for (const auto& c : cases) {
        sheet().SetCellText(col, 0, c.typed);
        grid().SelectRangeWithActive(RECT{col, 0, col, 0}, POINT{col, 0});
        for (int i = 0; i < c.placesFirst; ++i)
            Command(ID_S_NF_INCR_PRECISION);
        Command(c.id);
        CSFormat format;
        CCCellValue value;
        const std::u16string shown = sheet().GetCellPaintText(col, 0, format, value, 1);
        if (c.id == ID_S_NF_PERCENT) {
            EXPECT_EQ(shown, c.shown) << c.id << " " << col;
        } else {
            EXPECT_NE(shown.find(c.shown), std::u16string::npos) << col;
            EXPECT_NE(shown, c.shown) << "no currency symbol, column " << col;
        }
        ++col;
    }
}
