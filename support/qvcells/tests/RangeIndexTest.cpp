// The run's indexes of columns (running totals, rows of each value, criteria's results and
// running counts, the exact lookups' growing indexes) give what reading the cells gives: each
// case is calculated twice, over one-column ranges (which the indexes take) and over the same
// cells with an empty column beside them or a volatile call first (which they do not take), in
// two books of the same layout, through changes of the cells the ranges hold.
#include "support/qvcells/tests/TestSupport.h"

#include "support/qvcells/PlainSheet.h"
#include "support/qvcells/internal/Eval.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvtest::Book;
using qvtest::U16;
using qvtest::U8;

namespace {

constexpr int kRows = 150;

std::u16string Cell(char col, int row)
{
    return std::u16string(1, char16_t(col)) + U16(std::to_string(row));
}

// The formula of a case at row i: {r} the criteria range's last column, {s} the sum range's,
// {i} the row, {j} the row 40 on, {v} what the plain book puts first (0*NOW()+ for lookups).
const char* const kCases[] = {
    "=COUNTIF($A$1:{r}{i},\">3\")",
    "=COUNTIF($A$1:{r}{i},A{i})",
    "=COUNTIF($A$1:{r}{i},\"b*\")",
    "=COUNTIF($A$1:{r}{i},TRUE)",
    "=COUNTIF($A$1:{r}{i},\"#DIV/0!\")",
    "=COUNTIF($A$1:{r}{i},5)",
    "=SUMIF($A$1:{r}{i},\">3\",$C$1:{s}{i})",
    "=SUMIF($A$1:{r}{i},A{i},$C$1:{s}{i})",
    "=SUMIF(A{i}:{r}{j},\"<5\",C{i}:{s}{j})",
    "=COUNTIF($A$1:{r}$150,A{i})",
    "=COUNTIF($A$1:{r}$150,\"<\"&A{i})",
    "=SUMIF($A$1:{r}$150,\">\"&A{i},$C$1:{s}$150)",
    "=SUMIF($A$1:{r}$150,\"b1\",$C$1:{s}$150)",
    "={v}MATCH(A{i},$A$1:A{i},0)",
    "={v}MATCH(A{i},$A$1:A$150,0)",
    "=SUM($C$1:C{i})",
    "=AVERAGE($C$1:C{i})",
};
constexpr int kCaseCount = int(sizeof kCases / sizeof kCases[0]);
// Cases stand in columns E onward.
char CaseColumn(int k)
{
    return char('E' + k);
}

std::u16string CaseFormula(int k, int i, bool plain)
{
    std::string f = kCases[k], out;
    for (size_t p = 0; p < f.size(); ++p) {
        if (f[p] != '{') {
            out += f[p];
            continue;
        }
        const char what = f[p + 1];
        p += 2;
        switch (what) {
        case 'r': out += plain ? "B" : "A"; break;
        case 's': out += plain ? "D" : "C"; break;
        case 'i': out += std::to_string(i); break;
        case 'j': out += std::to_string(i + 40); break;
        case 'v': out += plain ? "0*NOW()+" : ""; break;
        default: break;
        }
    }
    return U16(out);
}

// Column A: numbers from formulas of Z1, texts (some reading as numbers), logicals, errors;
// C: the numbers summed (fractions among them), a text and an error now and then.
std::u16string AText(int i)
{
    switch (i % 10) {
    case 6: return u"'b" + U16(std::to_string(i % 3));
    case 7: return i % 4 ? u"=TRUE" : u"=FALSE";
    case 8: return u"'5";
    case 9: return i % 30 == 9 ? u"=1/($Z$1-1)" : u"=$Z$1*" + U16(std::to_string(i % 7)) + u"+0.5";
    default: return u"=$Z$1*" + U16(std::to_string(i % 7));
    }
}

std::u16string CText(int i)
{
    if (i % 23 == 0)
        return u"'x";
    if (i % 37 == 0)
        return u"=1/($Z$1-1)";
    return u"=$Z$1*" + U16(std::to_string(i)) + u"/10";
}

struct Pair {
    Book indexed, plain;
    Pair()
    {
        for (Book* b : {&indexed, &plain}) {
            b->Set(u"Z1", u"1");
            for (int i = 1; i <= kRows; ++i) {
                b->Set(Cell('A', i), AText(i));
                b->Set(Cell('C', i), CText(i));
                for (int k = 0; k < kCaseCount; ++k)
                    b->Set(Cell(CaseColumn(k), i), CaseFormula(k, i, b == &plain));
            }
        }
    }
    void Set(std::u16string_view cell, std::u16string_view text)
    {
        indexed.Set(cell, text);
        plain.Set(cell, text);
    }
    // A formula of the case syntax ({r}, {s}) into both books.
    void SetCase(std::u16string_view cell, const char* formula)
    {
        std::string f = formula;
        for (Book* b : {&indexed, &plain}) {
            std::string t = f;
            for (size_t at; (at = t.find("{r}")) != std::string::npos;)
                t.replace(at, 3, b == &plain ? "B" : "A");
            for (size_t at; (at = t.find("{s}")) != std::string::npos;)
                t.replace(at, 3, b == &plain ? "D" : "C");
            b->Set(cell, U16(t));
        }
    }
    void Agree(const char* when)
    {
        for (int k = 0; k < kCaseCount; ++k)
            for (int i = 1; i <= kRows; ++i) {
                const std::u16string at = Cell(CaseColumn(k), i);
                ASSERT_EQ(indexed.Shown(at), plain.Shown(at)) << when << ": " << kCases[k] << " at row " << i;
            }
    }
};

} // namespace

// The cases through changes: the cells' values all at once, cells inside nested ranges edited
// to other kinds or emptied, formulas moved as an inserted row moves them, a volatile value in
// the range, and a cycle through a growing range.
TEST(RangeIndex, IndexedRangesAgreeWithReadingTheCells)
{
    Pair p;
    p.Agree("first");
    EXPECT_EQ(p.indexed.Shown(Cell(CaseColumn(4), kRows)), "5"); // the #DIV/0! of Z1 = 1
    p.Set(u"Z1", u"2");
    p.Agree("after Z1");
    p.Set(u"A50", u"'B1");
    p.Set(u"A51", u"=TRUE");
    p.Set(u"A52", u"5");
    p.Set(u"C53", u"=1/0");
    p.Agree("after A50:C53");
    p.indexed.sheet->DeleteCell(BYTE(0), WORD(59));
    p.plain.sheet->DeleteCell(BYTE(0), WORD(59));
    p.indexed.sheet->DeleteCell(BYTE(2), WORD(60));
    p.plain.sheet->DeleteCell(BYTE(2), WORD(60));
    p.Agree("after emptying A60 and C61");
    // A row inserted above row 100: the formulas below it read one row more.
    for (int i = 100; i <= kRows; ++i)
        for (int k = 0; k < kCaseCount; ++k) {
            p.indexed.Set(Cell(CaseColumn(k), i), CaseFormula(k, i + (k % 2), false));
            p.plain.Set(Cell(CaseColumn(k), i), CaseFormula(k, i + (k % 2), true));
        }
    p.Agree("after moving the formulas of rows 100 on");
    p.Set(u"A70", u"=INDIRECT(\"Z1\")*3");
    p.Set(u"C71", u"=OFFSET(Z1,0,0)*7");
    p.Agree("after volatile cells");
    p.Set(u"Z1", u"3");
    p.Agree("after Z1 with volatile cells");
    // A cell of the ranges reads a formula over them: a cycle.
    p.Set(u"A80", u"=" + Cell(CaseColumn(0), kRows));
    p.Set(u"C81", u"=" + Cell(CaseColumn(6), 90));
    p.Agree("with cycles");
    // Cells of column A in a cycle with one of it that counts over it: the count reads A50 before
    // A50 is calculated, and the formulas after the cycle read its new value.
    p.SetCase(u"A5", "=COUNTIF($A$1:{r}$150,\"<3\")");
    p.SetCase(u"A6", "=COUNTIF($A$1:{r}$150,1)+SUMIF($A$1:{r}$150,\"<3\",$C$1:{s}$150)");
    p.Set(u"A50", u"=IF(A5+A6>-1,1,7)");
    p.Agree("with a cycle in column A");
    p.Set(u"Z1", u"4");
    p.Agree("after Z1 with cycles");
}

// Growing criteria and exact lookups down a column read each of its cells a few times per run,
// not once per formula whose range holds it.
TEST(RangeIndex, GrowingCriteriaReadEachCellOnce)
{
    const int n = 2000;
    for (const char* formula : {"=COUNTIF($A$1:A{i},A{i})", "=COUNTIF($A$1:A{i},\">40\")",
                                "=SUMIF($A$1:A{i},\">40\",$B$1:B{i})", "=SUMIF($A$1:A{i},A{i},$B$1:B{i})",
                                "=MATCH(A{i},$A$1:A{i},0)", "=COUNTIF($A$1:A$2000,A{i})"}) {
        Book b;
        b.Set(u"Z1", u"1");
        for (int i = 1; i <= n; ++i) {
            b.Set(Cell('A', i), u"=$Z$1*" + U16(std::to_string(i % 97)));
            b.Set(Cell('B', i), U16(std::to_string(i)));
            std::string f = formula;
            for (size_t at; (at = f.find("{i}")) != std::string::npos;)
                f.replace(at, 3, std::to_string(i));
            b.Set(Cell('C', i), U16(f));
        }
        b.Calc();
        const unsigned long long before = cells::eval::CellsReadForTesting();
        b.Set(u"Z1", u"2");
        b.Calc();
        const unsigned long long read = cells::eval::CellsReadForTesting() - before;
        EXPECT_LT(read, 40ull * n) << formula;
        // A row of its own value counts its rows so far (2000 = 20 * 97 + 60).
        if (std::string(formula) == "=COUNTIF($A$1:A{i},A{i})") {
            EXPECT_EQ(b.Shown(u"C2000"), "21");
        }
    }
}
