// The workbook's date system: serials of a 1904 workbook count from 1 January 1904, and every
// date function, typed date and date format reads them so; a 1900 workbook keeps its count.
#include "support/qvcells/tests/TestSupport.h"

#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using qvtest::U16;

namespace {

struct DateCase {
    const char* formula;
    const char* in1904; // the value (a number, or the text a TEXT gives) in each system
    const char* in1900;
};

// Excel's values in each system (1 January 2020 is day 42369 of the 1904 system, 43831 of
// the 1900 one; day 0 of the 1904 system is Friday 1 January 1904).
const DateCase kCases[] = {
    {"=DATE(2020,1,1)", "42369", "43831"},
    {"=TEXT(40000,\"yyyy-mm-dd\")", "2013-07-07", "2009-07-06"},
    {"=TEXT(0,\"yyyy-mm-dd ddd\")", "1904-01-01 Fri", "1900-01-00 Sat"},
    {"=YEAR(42369)", "2020", "2015"},
    {"=MONTH(42369)", "1", "12"},
    {"=DAY(42369)", "1", "31"},
    {"=WEEKDAY(42369)", "4", "5"},
    {"=WEEKDAY(0)", "6", "7"},
    {"=DATEVALUE(\"2020-01-01\")", "42369", "43831"},
    {"=DATE(2020,3,1)-DATE(2020,2,1)", "29", "29"},
    {"=TEXT(DATE(2020,1,1)+31,\"yyyy-mm-dd\")", "2020-02-01", "2020-02-01"},
    {"=EDATE(42369,1)", "42400", "42400"},
    {"=EOMONTH(42369,1)", "42428", "42400"},
    {"=WORKDAY(42369,2)", "42371", "42373"},
    {"=YEARFRAC(42369,42400,1)", "0.08469945355191257", "0.08493150684931507"},
    {"=DATE(1903,12,31)", "#NUM!", "1461"},
    {"=YEAR(-1)", "#NUM!", "1899"},
    {"=TODAY()-DATE(YEAR(TODAY()),MONTH(TODAY()),DAY(TODAY()))", "0", "0"},
};

std::string Result(qvtest::Book& b, const std::u16string& cell)
{
    b.Calc();
    const CCCellValue* v = b.sheet->ValueAt(cell);
    if (!v)
        return "(none)";
    if (v->IsNumber())
        return qvtest::U8(v->PrintText(cells::invariant_LCTX, 1));
    return qvtest::U8(v->PrintText(cells::invariant_LCTX, 0));
}

} // namespace

TEST(DateSystem, FunctionsCountInTheWorkbooksSystem)
{
    for (const bool date1904 : {true, false}) {
        qvtest::Book b;
        b.wb.SetDate1904(date1904);
        for (const DateCase& c : kCases) {
            b.Set(u"A1", U16(c.formula));
            EXPECT_EQ(Result(b, u"A1"), date1904 ? c.in1904 : c.in1900) << c.formula << (date1904 ? " (1904)" : " (1900)");
        }
    }
}

// A stored serial stays what it is; its date format, a typed date and a date text read it in
// the system, so 42369 is 1 January 2020 in a 1904 workbook and plus 0 still 42369.
TEST(DateSystem, StoredSerialsShowTheirSystemsDates)
{
    qvtest::Book b;
    b.wb.SetDate1904(true);
    CCNumberFormat iso;
    iso.setCustomFormat(u"yyyy-mm-dd");
    CCCellValue v;
    v.Set(42369, iso);
    b.sheet->GetOrCreateCell(0, 0)->SetValue(*b.sheet->ctx(), v);
    EXPECT_EQ(b.Shown(u"A1"), "2020-01-01");
    b.Set(u"A2", u"=A1+0");
    EXPECT_EQ(b.Num(u"A2"), 42369);
    b.Set(u"A3", u"=A1+31");
    EXPECT_EQ(b.Shown(u"A3"), "2020-02-01");
    b.Set(u"A4", u"2020-01-01");
    EXPECT_EQ(b.Num(u"A4"), 42369);
    EXPECT_EQ(b.Shown(u"A4"), "1/1/2020");
    b.Set(u"A5", u"=\"2020-01-02\"-A1");
    EXPECT_EQ(b.Num(u"A5"), 1);
    // A day before 1 January 1904 is no date there: the entry stays text.
    b.Set(u"A6", u"1903-12-31");
    b.Calc();
    EXPECT_TRUE(b.sheet->ValueAt(u"A6")->IsText());
    // The same serial in a 1900 workbook is four years and a day earlier.
    qvtest::Book old;
    old.sheet->GetOrCreateCell(0, 0)->SetValue(*old.sheet->ctx(), v);
    EXPECT_EQ(old.Shown(u"A1"), "2015-12-31");
}

// A reference built from text and a row number: "D"&ROW()+1 is "D"&(ROW()+1), as "+" binds
// tighter than "&", and INDIRECT reads the cell it names (the peers give 10 where D2 holds 9).
TEST(BuiltReferences, IndirectOfBuiltTextReadsTheNamedCell)
{
    qvtest::Book b;
    b.Set(u"D2", u"9");
    b.Set(u"A1", u"=INDIRECT(\"D\"&ROW()+1)+1");
    EXPECT_EQ(b.Num(u"A1"), 10);
    b.Set(u"D2", u"19");
    EXPECT_EQ(b.Num(u"A1"), 20);
    b.Set(u"B1", u"=\"D\"&ROW()+1");
    EXPECT_EQ(b.Shown(u"B1"), "D2");
    // Loaded at once, the named cell's formula comes later in the order than the INDIRECT; it
    // is calculated before it is read (it read as empty: 1).
    qvtest::Book loaded;
    {
        CCLoad load;
        load.Add(*loaded.sheet);
        loaded.Set(u"A1", u"=INDIRECT(\"D\"&ROW()+1)+1");
        loaded.Set(u"A2", u"=SUM(OFFSET(D1,1,0,2,1))");
        loaded.Set(u"D2", u"=E9+4");
        loaded.Set(u"D3", u"=D2*2");
        loaded.Set(u"E9", u"=2+3");
        load.Finish();
    }
    EXPECT_EQ(loaded.Num(u"A1"), 10);
    EXPECT_EQ(loaded.Num(u"A2"), 27);
    // A long chain of built references loads without nesting without end.
    qvtest::Book chain;
    {
        CCLoad load;
        load.Add(*chain.sheet);
        for (int row = 1; row < 5000; ++row)
            chain.Set(u"B" + U16(std::to_string(row)), u"=INDIRECT(\"B\"&ROW()+1)+1");
        chain.Set(u"B5000", u"=1");
        load.Finish();
    }
    EXPECT_GE(chain.Num(u"B1"), 1);
}

// The intersection operator, a blank between two references: the cells both cover. The
// peers give 350 for SUM(H2:K3 J2:J9) over these cells, and #NULL! where nothing is shared.
TEST(Intersection, ABlankBetweenReferencesIsTheirIntersection)
{
    qvtest::Book b;
    b.Set(u"J2", u"150");
    b.Set(u"J3", u"200");
    b.Set(u"J4", u"1000");
    b.Set(u"K2", u"7");
    const struct {
        const char16_t* formula;
        const char* result;
        const char16_t* printed;
    } cases[] = {
        {u"=SUM(H2..K3 J2..J9)", "350", u"=SUM(H2..K3 J2..J9)"},
        {u"=SUM( H2..K3   J2..J9 )", "350", u"=SUM(H2..K3 J2..J9)"},
        {u"=H2..K3 J3..J9", "200", u"=H2..K3 J3..J9"},
        {u"=SUM((H2..K3 J2..J9) J3..K3)", "200", u"=SUM(H2..K3 J2..J9 J3..K3)"},
        {u"=SUM(A1..B2 C3..D4)", "#NULL!", u"=SUM(A1..B2 C3..D4)"},
        {u"=SUM(J2..J4 J3..J9)*2", "2400", u"=SUM(J2..J4 J3..J9)*2"},
        {u"=J2 +1", "151", u"=J2+1"},
    };
    for (const auto& c : cases) {
        b.Set(u"A1", c.formula);
        EXPECT_EQ(Result(b, u"A1"), c.result) << qvtest::U8(c.formula);
        EXPECT_EQ(b.sheet->GetCellAt(0, 0)->GetFormulaString(*b.sheet->ctx()), c.printed) << qvtest::U8(c.formula);
    }
    // A changed cell inside the intersection recalculates the formula.
    b.Set(u"A1", u"=SUM(H2..K3 J2..J9)");
    EXPECT_EQ(b.Num(u"A1"), 350);
    b.Set(u"J3", u"300");
    EXPECT_EQ(b.Num(u"A1"), 450);
}
