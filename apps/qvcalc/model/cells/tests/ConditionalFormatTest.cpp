/*
 * Checks conditional formats from the single test up to the cell that shows them. Conditions are
 * built from formula text, judged by TestCondition against one value, and then collected in a
 * CSConditionalFormat, whose Evaluate picks the format and remembers which condition matched.
 * Later tests store and reload the conditions, copy them between cells with their references
 * shifted, move references and describe a condition in words. Each test sets up its format tables
 * before it creates a sheet, and parses and evaluates in that sheet's context.
 */
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "support/qvcells/Parse.h"

#include <gtest/gtest.h>

using calctest::FormatTables;

namespace {

// Builds a condition that owns its parsed formulas and its format. The formula text may start with
// an equals sign or not. A null second leaves that formula null, and colour 0 means that no text
// colour is set, so index 0 cannot be asked for here.
std::unique_ptr<CSCondition> Condition(cells::CTX& ctx, BYTE op, const char16_t* first, const char16_t* second = nullptr,
                                       BYTE colour = 0)
{
    auto c = CSConditionalFormat::NewCondition();
    c->op = op;
    c->first.reset(ParseFormula(ctx, first));
    if (second)
        c->second.reset(ParseFormula(ctx, second));
    c->format = std::make_unique<CSFormat>();
    if (colour)
        c->format->Record().SetTextColor(colour);
    return c;
}

// Covers numeric cell values only; tests of empty, text and error values call TestCondition
// themselves.
bool Holds(cells::CTX& ctx, const CSCondition& c, double v)
{
    return CSConditionalFormat::TestCondition(ctx, c, CCCellValue(v));
}

} // namespace

TEST(ConditionalFormats, OperatorsIncludeTheirBounds)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    auto between = Condition(ctx, CSCOND_BETWEEN, u"1", u"10");
    // The bounds belong to both operators: 1 and 10 satisfy "between 1 and 10" and also "not
    // between 1 and 10". The second is therefore not the plain negation of the first; of the
    // values tried, only 5 fails it.
    auto outside = Condition(ctx, CSCOND_NOTBETWEEN, u"1", u"10");
    for (double v : {1.0, 5.0, 10.0})
        EXPECT_TRUE(Holds(ctx, *between, v)) << v;
    EXPECT_FALSE(Holds(ctx, *between, 11));
    for (double v : {0.0, 1.0, 10.0, 11.0})
        EXPECT_TRUE(Holds(ctx, *outside, v)) << v;
    EXPECT_FALSE(Holds(ctx, *outside, 5));
    // A formula condition is judged by its own result, not by comparing it with the cell's value.
    // The text "x" counts as true, while 0 and a reference to the empty cell Z99 do not.
    EXPECT_TRUE(Holds(ctx, *Condition(ctx, CSCOND_FORMULA, u"\"x\""), 0));
    EXPECT_FALSE(Holds(ctx, *Condition(ctx, CSCOND_FORMULA, u"0"), 0));
    EXPECT_FALSE(Holds(ctx, *Condition(ctx, CSCOND_FORMULA, u"Z99"), 0));
    EXPECT_TRUE(Holds(ctx, *Condition(ctx, CSCOND_LESSEQUAL, u"3"), 3));
    // An unset operator does not hold, even where value and bound are both 3.
    EXPECT_FALSE(Holds(ctx, *Condition(ctx, CSCOND_UNSET, u"3"), 3));
}

// An empty cell is tested as 0, FALSE or an empty text, whichever its condition compares it with;
// against an empty bound (Z99) it is equal.
TEST(ConditionalFormats, AnEmptyCellIsTestedAsABlankOfTheComparedKind)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    // The cell's value is the same empty one throughout and the bound decides how it is read.
    // Against numbers it is 0, which lies between -1 and 1 but not between 1 and 2; against "" it
    // is an empty text, and against FALSE it is FALSE.
    struct Case {
        BYTE op;
        const char16_t *first, *second;
        bool holds;
    } cases[] = {
        {CSCOND_EQUAL, u"0", nullptr, true},        {CSCOND_EQUAL, u"1", nullptr, false},
        {CSCOND_LESS, u"1", nullptr, true},         {CSCOND_GREATER, u"-1", nullptr, true},
        {CSCOND_BETWEEN, u"-1", u"1", true},        {CSCOND_BETWEEN, u"1", u"2", false},
        {CSCOND_EQUAL, u"\"\"", nullptr, true},     {CSCOND_EQUAL, u"\"x\"", nullptr, false},
        {CSCOND_EQUAL, u"FALSE", nullptr, true},    {CSCOND_NOTEQUAL, u"0", nullptr, false},
        {CSCOND_EQUAL, u"Z99", nullptr, true},      {CSCOND_NOTEQUAL, u"Z99", nullptr, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        auto c = Condition(ctx, k.op, k.first, k.second);
        EXPECT_EQ(CSConditionalFormat::TestCondition(ctx, *c, CCCellValue()), k.holds) << "case " << i;
    }
    // An empty bound is a blank of the value's kind; text never equals a number.
    EXPECT_TRUE(Holds(ctx, *Condition(ctx, CSCOND_EQUAL, u"Z99"), 0));
    // The empty bound reads as 0 here, so 1 is greater.
    EXPECT_TRUE(Holds(ctx, *Condition(ctx, CSCOND_GREATER, u"Z99"), 1));
    CCCellValue text;
    text.SetText(std::u16string_view(u"0"));
    EXPECT_FALSE(CSConditionalFormat::TestCondition(ctx, *Condition(ctx, CSCOND_EQUAL, u"0"), text));
}

// An error is no answer: a formula rule whose formula gives one does not hold, and the next rule
// that holds supplies the format. A comparison keeps ordering errors after every other value (an
// error cell is greater than 1 and unequal to it), as Gnumeric shows such workbooks.
TEST(ConditionalFormats, AFormulaGivingAnErrorDoesNotHold)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    CCCellValue five(5.0), error;
    error.SetError(EK_NA);
    struct Case {
        BYTE op;
        const char16_t *first, *second;
        // Held by reference, so five and error must outlive the table, and error must be given its
        // code before the cases are run.
        const CCCellValue& value;
        bool holds;
    } cases[] = {
        // A deleted reference's rule as a workbook keeps it, and plain errors.
        {CSCOND_FORMULA, u"IF(#REF!=\"\",FALSE(),IF(#REF!>160%,TRUE(),FALSE()))", nullptr, five, false},
        {CSCOND_FORMULA, u"1/0", nullptr, five, false},
        {CSCOND_FORMULA, u"NOT(ISERROR(1/0))", nullptr, five, false},
        {CSCOND_FORMULA, u"ISERROR(1/0)", nullptr, five, true},
        {CSCOND_FORMULA, u"1", nullptr, error, true},
        // Comparisons with an error in the cell or in a bound.
        {CSCOND_GREATER, u"1", nullptr, error, true},
        {CSCOND_NOTEQUAL, u"1", nullptr, error, true},
        {CSCOND_NOTEQUAL, u"1/0", nullptr, five, true},
        {CSCOND_BETWEEN, u"1/0", u"10", five, false},
        {CSCOND_NOTBETWEEN, u"1", u"1/0", five, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        auto c = Condition(ctx, k.op, k.first, k.second);
        // Makes sure that the text was parsed, so that a false answer comes from evaluating the
        // formula and not from its absence.
        ASSERT_TRUE(c->first) << "case " << i;
        // Since errors sort after other values, 5 lies below the lower bound in "between 1/0 and
        // 10", which fails. In "not between 1 and 1/0" it lies inside the range, so that fails as
        // well.
        EXPECT_EQ(CSConditionalFormat::TestCondition(ctx, *c, k.value), k.holds) << "case " << i;
    }
    const BYTE red = 10, blue = 12;
    CSConditionalFormat cf;
    // For 5 the first rule gives an error and is passed over, then 5 > 3 supplies blue; the last
    // match is the zero-based index 1. For 1 neither rule holds, so Evaluate returns false and
    // sets no text colour.
    cf.AddCondition(Condition(ctx, CSCOND_FORMULA, u"IF(#REF!=\"\",FALSE(),TRUE())", nullptr, red));
    cf.AddCondition(Condition(ctx, CSCOND_GREATER, u"3", nullptr, blue));
    CSFormat shown;
    ASSERT_TRUE(cf.Evaluate(ctx, five, shown));
    EXPECT_EQ(shown.Record().GetTextColor(), blue);
    EXPECT_EQ(cf.GetLastMatch(), 1);
    CSFormat none;
    EXPECT_FALSE(cf.Evaluate(ctx, CCCellValue(1.0), none));
    EXPECT_FALSE(none.Record().IsSet(CSCF_TEXTCOLOR));
}

TEST(ConditionalFormats, LastMatchIsTriedFirst)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    const BYTE red = 10, blue = 12;
    CSConditionalFormat cf;
    cf.AddCondition(Condition(ctx, CSCOND_GREATER, u"5", nullptr, red));
    cf.AddCondition(Condition(ctx, CSCOND_GREATER, u"3", nullptr, blue));
    CSCell* cell = s.GetOrCreateCell(0, 0);
    cell->SetConditionalFormat(ctx, &cf);
    // 4 passes only the second rule, which makes index 1 the last match. 10 then passes both, yet
    // the display stays blue: the remembered rule is tried before the earlier red one.
    cell->SetValue(ctx, CCCellValue(4.0));
    CSFormat shown;
    cell->GetConditionalDisplayFormat(shown);
    EXPECT_EQ(shown.Record().GetTextColor(), blue);
    cell->SetValue(ctx, CCCellValue(10.0));
    cell->GetConditionalDisplayFormat(shown);
    EXPECT_EQ(shown.Record().GetTextColor(), blue);
    // Nothing holds: the cell's own format, and the last match stays.
    cell->SetValue(ctx, CCCellValue(1.0));
    CSFormat own;
    cell->GetConditionalDisplayFormat(own);
    EXPECT_FALSE(own.Record().IsSet(CSCF_TEXTCOLOR));
    EXPECT_EQ(cell->GetConditionalFormat()->GetLastMatch(), 1);
    EXPECT_FALSE(cell->IsEmpty());
    // Clearing the values takes the conditional format away too, although the flag names only
    // values.
    cell->Clear(ctx, CSCLEAR_VALUES);
    EXPECT_EQ(cell->GetConditionalFormat(), nullptr);
}

TEST(ConditionalFormats, StoredFormAndCopies)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    CSConditionalFormat cf;
    cf.AddCondition(Condition(ctx, CSCOND_BETWEEN, u"1", u"2"));
    auto bytes = calctest::Store([&](CArchive& ar) { CSConditionalFormat::WriteConditions(ar, cf, ctx); });
    const std::string hex = calctest::Hex(bytes);
    // Twelve bytes are three little-endian 32-bit ones: the condition count, the value that opens
    // an entry, and the operator. The last four bytes are the zero that closes the condition.
    EXPECT_EQ(hex.substr(0, 24), "01000000" "01000000" "01000000");
    EXPECT_EQ(hex.substr(hex.size() - 8), "00000000");
    CSConditionalFormat back;
    calctest::Load(bytes, [&](CArchive& ar) { CSConditionalFormat::ReadConditions(ar, back, ctx); });
    ASSERT_EQ(back.GetConditionCount(), 1);
    EXPECT_TRUE(back.GetCondition(0)->second != nullptr);
    EXPECT_EQ(calctest::Store([&](CArchive& ar) { CSConditionalFormat::WriteConditions(ar, back, ctx); }), bytes);

    // A count past the data, and an unknown marker.
    auto huge = calctest::Unhex("FFFFFF7F" "00000000");
    // The count reads as 2147483647, but only four bytes follow. They make one entry with a
    // leading 0, and the next read meets the end of the data. The reader has to report that, not
    // rely on the count.
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  calctest::Load(huge, [&](CArchive& ar) { CSConditionalFormat::ReadConditions(ar, back, ctx); });
              }),
              CArchiveException::endOfFile);
    std::vector<BYTE> bad = bytes;
    // The low byte of the closing marker: 0 becomes 7, which neither announces a formula nor ends
    // the condition.
    bad[bad.size() - 4] = 7;
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  calctest::Load(bad, [&](CArchive& ar) { CSConditionalFormat::ReadConditions(ar, back, ctx); });
              }),
              CArchiveException::badIndex);

    // A stray second formula of a single-bound operator is not copied.
    CSConditionalFormat stray;
    stray.AddCondition(Condition(ctx, CSCOND_EQUAL, u"1", u"2"));
    // "Equal" uses one bound, so the copy constructor leaves the second formula behind.
    CSConditionalFormat copy(stray);
    EXPECT_EQ(copy.GetCondition(0)->second, nullptr);

    // Extras of a cell carry the conditions; copying shifts their references.
    CSConditionalFormat rel;
    rel.AddCondition(Condition(ctx, CSCOND_GREATER, u"B1"));
    CSCell* a1 = s.GetOrCreateCell(0, 0);
    a1->SetConditionalFormat(ctx, &rel);
    auto extras = calctest::Store([&](CArchive& ar) { a1->WriteExtras(ctx, ar); });
    CSCell* a2 = s.GetOrCreateCell(1, 0);
    calctest::Load(extras, [&](CArchive& ar) { a2->ReadExtras(ctx, ar); });
    ASSERT_NE(a2->GetConditionalFormat(), nullptr);
    CSCell* c3 = s.GetOrCreateCell(2, 2);
    // From A1 to C3 is two columns and two rows, so the relative B1 becomes D3.
    c3->CopyExtras(ctx, *a1);
    EXPECT_EQ(c3->GetConditionalFormat()->GetCondition(0)->first->PrintText(ctx), u"D3");
}

TEST(ConditionalFormats, MovingKeepsAbsoluteParts)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    const struct {
        const char16_t* formula;
        int columns, rows;
        const char16_t* moved;
    } cases[] = {
        {u"A1<$B$1", 0, 4, u"A5<$B$1"},
        {u"$A1+A$1", 2, 3, u"$A4+C$1"},
        {u"SUM($A$1:B2)", 1, 1, u"SUM($A$1..C3)"},
        {u"SUM(A$1:$B2)", 1, 1, u"SUM(B$1..$B3)"},
    };
    // A part marked with $ stays and the others shift: two columns and three rows turn $A1+A$1
    // into $A4+C$1. The expected texts have ".." in ranges because PrintText writes them so,
    // whereas the parser is given ":".
    for (const auto& c : cases) {
        CSConditionalFormat cf;
        cf.AddCondition(Condition(ctx, CSCOND_FORMULA, c.formula, nullptr));
        cf.UpdateReferences(c.columns, c.rows);
        EXPECT_EQ(cf.GetCondition(0)->first->PrintText(ctx), c.moved) << int(&c - cases);
    }
}

TEST(ConditionalFormats, DescribeNamesTheTestInWords)
{
    FormatTables tables;
    CSCellContainer s;
    cells::CTX& ctx = *s.ctx();
    struct Case {
        BYTE op;
        const char16_t* first;
        const char16_t* second;
        const char16_t* words;
    } cases[] = {
        {CSCOND_FORMULA, u"=A1>0", nullptr, u"Formula is A1>0"},
        {CSCOND_BETWEEN, u"1", u"10", u"Cell value is between 1 and 10"},
        {CSCOND_NOTBETWEEN, u"1", u"B2", u"Cell value is not between 1 and B2"},
        {CSCOND_GREATEREQUAL, u"5", nullptr, u"Cell value is greater than or equal to 5"},
    };
    // Bounds appear as formula text, not as values: B2 stays "B2", and the leading equals sign of
    // "=A1>0" is dropped.
    for (const Case& c : cases) {
        auto condition = Condition(ctx, c.op, c.first, c.second);
        EXPECT_EQ(CSConditionalFormat::Describe(ctx, *condition), c.words);
    }
}
