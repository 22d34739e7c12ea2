// Conditional formats through the workbook file and through a cell's own record: the conditions
// a cell had come back whole, in the same stored form.
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "support/qvcells/Parse.h"

#include <memory>
#include <string>

using booktest::BookTest;

namespace {

// Helpers shared by the storage tests. Conditions are compared through their stored bytes, which
// cover operator, formulas and format at once, so a part lost on the way shows up as a difference.
class ConditionalStorage : public BookTest {
protected:
    // Unlike a comparison's usual form, first may be null here, which gives a condition with no
    // formula at all. The format always gets a text colour and bold, so there is something in it
    // to lose.
    static std::unique_ptr<CSCondition> Condition(cells::CTX& ctx, BYTE op, const char16_t* first,
                                                  const char16_t* second, BYTE colour)
    {
        auto c = CSConditionalFormat::NewCondition();
        c->op = op;
        if (first)
            c->first.reset(ParseFormula(ctx, first));
        if (second)
            c->second.reset(ParseFormula(ctx, second));
        c->format = std::make_unique<CSFormat>();
        c->format->Record().SetTextColor(colour);
        c->format->Record().SetBold(true);
        return c;
    }
    static std::vector<BYTE> Stored(const CSConditionalFormat& cf, cells::CTX& ctx)
    {
        return calctest::Store([&](CArchive& ar) { CSConditionalFormat::WriteConditions(ar, cf, ctx); });
    }
    // Between 1 and B1*2 (red), a formula test (blue), greater than a cell reference (green).
    static void Decorate(CSDoc& sheet, int col, int row)
    {
        cells::CTX& ctx = *sheet.ctx();
        CSConditionalFormat cf;
        cf.AddCondition(Condition(ctx, CSCOND_BETWEEN, u"=1", u"=B1*2", 10));
        cf.AddCondition(Condition(ctx, CSCOND_FORMULA, u"=A1>100", nullptr, 12));
        cf.AddCondition(Condition(ctx, CSCOND_GREATER, u"=$C$3", nullptr, 17));
        // cf ends with this function, so the cell has to keep its own copy of the conditions. The
        // row comes first in this call, while Decorate itself takes the column first.
        sheet.GetOrCreateCell(WORD(row), BYTE(col))->SetConditionalFormat(ctx, &cf);
    }
};

} // namespace

TEST_F(ConditionalStorage, TheRecordIsCountThenEachConditionWithItsMarkers)
{
    CSWorkbook* wb = NewBook();
    CSDoc& sheet = *wb->GetSheet(0);
    cells::CTX& ctx = *sheet.ctx();
    CSConditionalFormat cf;
    cf.AddCondition(Condition(ctx, CSCOND_BETWEEN, u"=1", u"=10", 10));
    // AddCondition took over the first condition, so an equal one is built to write the expected
    // record from.
    auto between = Condition(ctx, CSCOND_BETWEEN, u"=1", u"=10", 10);
    const CSFormat& f = *between->format;
    // count 1; 1, operator 1, the format's two parts, 1 and formula one, 2 and formula two, 0.
    const auto expected = calctest::Store([&](CArchive& ar) {
        ar << 1 << 1 << 1;
        f.Engine().Write(ar);
        f.Record().WriteTo(ar);
        ar << 1;
        WriteFormula(ar, between->first.get());
        ar << 2;
        WriteFormula(ar, between->second.get());
        ar << 0;
    });
    EXPECT_EQ(calctest::Hex(Stored(cf, ctx)), calctest::Hex(expected));

    // A condition without a first formula is written -1 and reads back without one; an entry
    // whose leading value is 0 adds nothing.
    CSConditionalFormat bare;
    bare.AddCondition(Condition(ctx, CSCOND_GREATER, nullptr, nullptr, 3));
    auto bytes = Stored(bare, ctx);
    // Raises the low byte of the little-endian count from 1 to 2, so that the reader goes on to
    // the four zero bytes appended next. They form a second entry with a leading 0.
    bytes[0] = 2;
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    CSConditionalFormat back;
    calctest::Load(bytes, [&](CArchive& ar) { CSConditionalFormat::ReadConditions(ar, back, ctx); });
    ASSERT_EQ(back.GetConditionCount(), 1);
    EXPECT_EQ(back.GetCondition(0)->first, nullptr);
    EXPECT_EQ(back.GetCondition(0)->op, CSCOND_GREATER);
    // Writing again gives a count of 1: the empty entry leaves no trace, so the result matches the
    // bytes of bare and not the altered ones.
    EXPECT_EQ(calctest::Hex(Stored(back, ctx)), calctest::Hex(Stored(bare, ctx)));
    Close(wb);
}

TEST_F(ConditionalStorage, AWorkbookFileKeepsEveryConditionOfACell)
{
    // Must be set before NewBook, since the test needs a second sheet.
    CSAppSettings::Get().worksheetCount = 2;
    const std::string path = TempPath("conditions.qzs");
    CSWorkbook* wb = NewBook();
    Decorate(*wb->GetSheet(0), 0, 0);
    Decorate(*wb->GetSheet(1), 4, 9);
    // The bytes are taken before the book is closed, as its cells cannot be asked afterwards.
    // FindCell takes row 9 and then column 4 for the cell that Decorate was given as column 4, row
    // 9.
    const auto first = Stored(*wb->GetSheet(0)->FindCell(0, 0)->GetConditionalFormat(), *wb->GetSheet(0)->ctx());
    const auto second = Stored(*wb->GetSheet(1)->FindCell(9, 4)->GetConditionalFormat(), *wb->GetSheet(1)->ctx());
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);

    // The file is read into a new book after the first is closed, so whatever is found below came
    // from the file.
    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path)));
    CSDoc& one = *again->GetSheet(0);
    CSDoc& two = *again->GetSheet(1);
    ASSERT_NE(one.FindCell(0, 0), nullptr);
    ASSERT_NE(two.FindCell(9, 4), nullptr);
    const CSConditionalFormat* cf = one.FindCell(0, 0)->GetConditionalFormat();
    ASSERT_NE(cf, nullptr);
    ASSERT_EQ(cf->GetConditionCount(), 3);
    // The formulas print without the equals sign they were entered with. $C$3 keeps its absolute
    // marks, which a comparison of calculated values would not show.
    EXPECT_EQ(cf->GetCondition(0)->second->PrintText(*one.ctx()), u"B1*2");
    EXPECT_EQ(cf->GetCondition(1)->second, nullptr);
    EXPECT_EQ(cf->GetCondition(2)->first->PrintText(*one.ctx()), u"$C$3");
    EXPECT_EQ(cf->GetCondition(2)->format->Record().GetTextColor(), 17);
    EXPECT_EQ(calctest::Hex(Stored(*cf, *one.ctx())), calctest::Hex(first));
    ASSERT_NE(two.FindCell(9, 4)->GetConditionalFormat(), nullptr);
    // Each sheet's conditions are written in that sheet's own context, as they were before saving.
    EXPECT_EQ(calctest::Hex(Stored(*two.FindCell(9, 4)->GetConditionalFormat(), *two.ctx())), calctest::Hex(second));

    // The cell's own record carries the same conditions to another cell.
    auto extras = calctest::Store([&](CArchive& ar) { one.FindCell(0, 0)->WriteExtras(*one.ctx(), ar); });
    CSCell* target = one.GetOrCreateCell(5, 5);
    calctest::Load(extras, [&](CArchive& ar) { target->ReadExtras(*one.ctx(), ar); });
    ASSERT_NE(target->GetConditionalFormat(), nullptr);
    // The target is F6, yet the bytes equal those of A1: ReadExtras restores the references as
    // stored, without the shift that CopyExtras makes.
    EXPECT_EQ(calctest::Hex(Stored(*target->GetConditionalFormat(), *one.ctx())), calctest::Hex(first));
    Close(again);
}
