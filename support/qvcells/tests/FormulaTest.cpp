/*
 * Parses spreadsheet formulas, prints them back, evaluates them, stores them as bytes and edits
 * their trees, judging most results by the text a tree prints. ParseFormula turns text into a
 * heap-allocated CCFormula tree, PrintText turns the tree back into text with the separators of
 * the context it is given, and FormulaToBytes with FormulaFromBytes carry it through the stored
 * form. Refused text or bytes come back as a null pointer. The tests share no state: each builds
 * its own context and its own trees.
 */
#include "support/qvcells/tests/TestSupport.h"

#include "support/envkit/LocaleContext.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"

#include <gtest/gtest.h>

#include <memory>

using qvtest::U16;
using qvtest::U8;

namespace {

// Parses and prints under one context. A refused text yields "<null>", so accepted and refused
// inputs can both be checked by comparing strings, and a null tree is never dereferenced.
std::string Reprint(cells::CTX& ctx, const char* text)
{
    std::u16string t = U16(text);
    std::unique_ptr<CCFormula> f(ParseFormula(ctx, t.c_str()));
    if (!f)
        return "<null>";
    return U8(f->PrintText(ctx));
}

// A number as a formula of its own.
CCFormula* NumberFormula(cells::CTX& ctx, int n)
{
    const std::u16string t = U16(std::to_string(n).c_str());
    // The tree is returned raw; the operand list it is added to takes it over.
    return ParseFormula(ctx, t.c_str());
}

} // namespace

// Parentheses must survive only where the tree needs them. Unary minus binds tighter than ^, so
// "-2^2" and "-(2^2)" are different trees and must print differently; ^ groups from the left, so
// "2^(3^2)" keeps its parentheses while "2^3^2" has none.
TEST(Formulas, CanonicalTextRoundTrips)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    const char* canonical[] = {
        "1+2*3", "(1+2)*3", "-2^2", "-(2^2)", "2^-1", "1-(2-3)", "1-2-3", "2^3^2", "2^(3^2)", "A1..B5",
        "$A$1..B$5", "Sheet2!A1..B2", "Data!$C$3", "SUM(A1..A10,B1)", "IF(A1>0,\"yes\",\"no\")",
        "\"say \"\"hi\"\"\"", "{1,2;3,4}", "{1,\"a\",TRUE}", "#N/A+1", "A..C", "3..5", "'C:\\db.mdb'|'Orders!Amount'",
        "TRUE", "TRUE()", "5%", "(1+2)%", "1&2&3", "A1=B1", "NOW()", "Total*2", "-A1", "--A1", "A1<>B1",
        "IF(A1,,2)", "0.1", "1E+21", "1E-07", "SUM(A1..A3)/COUNT(A1..A3)", "(A1&B1)+1", "A1&B1+1",
        "FINDTEXT(\"x\",D1)", "ROW()", "NUMPAGES()",
    };
    for (const char* text : canonical)
        EXPECT_EQ(Reprint(ctx, text), text);
    // Accepted spellings that all print in the one canonical form: a colon range gets "..", lower
    // case is raised, a leading "=" or "+" goes, B5..A1 has its corners put in order, and
    // SUMPRODUCT and STDEV print as SUMTIMES and STD.
    struct Case {
        const char* in;
        const char* out;
    } normalised[] = {
        {"=A1:B5", "A1..B5"},       {"+A1 + 1", "A1+1"},        {"((1))", "1"},
        {"a1..$b$2", "A1..$B$2"},   {"sum(a1)", "SUM(A1)"},     {"SUMPRODUCT(A1..A2,B1..B2)", "SUMTIMES(A1..A2,B1..B2)"},
        {"STDEV(A1..A4)", "STD(A1..A4)"}, {"B5..A1", "A1..B5"}, {"A1 == 2", "A1=2"},
        {"= NUMPAGES ()", "NUMPAGES()"}, {"1.50", "1.5"},      {"A:C", "A..C"},
        {"{1,2;3,4}", "{1,2;3,4}"}, {"{{1,2},{3,4}}", "{1,2;3,4}"},
    };
    for (const Case& c : normalised)
        EXPECT_EQ(Reprint(ctx, c.in), c.out) << c.in;
}

// With the comma taken as the decimal sign, arguments are parted by ";" and array rows by "|".
// Both parsing and printing must follow that, or "1,5" would turn into two arguments.
TEST(Formulas, CommaLocaleReadsAndPrintsItsSeparators)
{
    // Declared before the book, so it is destroyed after the sheet context that is given its
    // address.
    envkit::multilang::CLegacyLocaleContext de(0x0407);
    qvtest::Book b;
    cells::CTX& ctx = *b.sheet->ctx();
    // This is the sheet's own context, so the change reaches the parses here as well as the cell
    // shown further down.
    ctx.SetLCTX(&de);
    // The text is a valid formula up to the trailing dots; leftovers must refuse the whole of it
    // rather than yield the part already read.
    std::unique_ptr<CCFormula> f(ParseFormula(ctx, u"=SUM(1,5;2)+{1;2|3;4}..."));
    EXPECT_EQ(f, nullptr);
    f.reset(ParseFormula(ctx, u"=SUM(1,5;2)*MAX({1;2|3;4})"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(U8(f->PrintText(ctx)), "SUM(1,5;2)*MAX({1;2|3;4})");
    CCCellValue v;
    f->Eval(ctx, v);
    // SUM(1,5;2) is 1.5 + 2 = 3.5 and the largest array element is 4, so the product is 14.
    // Reading "1,5" as two arguments would give 8 * 4 = 32.
    EXPECT_DOUBLE_EQ(v.GetDouble(), 14);
    // The same tree in the invariant form of the exchanges.
    cells::CTX inv(nullptr, &cells::invariant_LCTX);
    EXPECT_EQ(U8(f->PrintText(inv)), "SUM(1.5,2)*MAX({1,2;3,4})");
    // A cell's shown text follows the sheet's locale.
    b.sheet->Enter(u"A1", u"=1/4");
    b.Calc();
    EXPECT_EQ(U8(b.sheet->Shown(u"A1")), "0,25");
    EXPECT_EQ(GetListSeparartor(ctx), u';');
    EXPECT_EQ(GetListSeparartor2(ctx), u'|');
    EXPECT_EQ(GetNumberDeciamalSeparartor(ctx), u',');
}

// Refusal covers unknown functions, wrong argument counts, unclosed brackets and quotes, arrays
// with uneven rows, leftover text and empty input. Nesting and length are bounded too, and the
// last check looks at the reported error position.
TEST(Formulas, RejectsWhatIsNotAWholeFormula)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    // In "'d\x01b'" the escape takes all three hex digits, so it is the single character 0x1B, not
    // 0x01 followed by the letter b.
    const char* bad[] = {"FOO(1)", "SUM()", "1+", "(1", "1)", "\"open", "{1,2;3}", "A1..", "IF(1,2,3,4)", "#BAD!",
                         "SUM(1,,", "ABS(1,2)", "'x'|", "1 2", "",
                         // Sheet names no sheet may have: too long, or with a colon.
                         "ThirtyTwoCharactersIsTooLongName!A1", "'a:b'!A1",
                         // A control character in a quoted name.
                         "'d\x01b'|'x'", "'?db'|x"};
    for (const char* text : bad)
        EXPECT_EQ(Reprint(ctx, text), "<null>") << text;
    // Deep nesting stops at the engine's limit instead of the stack's.
    std::string deep(CC_MAX_FORMULA_DEPTH + 20, '(');
    // The brackets balance, so only the depth limit can be the reason for the refusal.
    deep += "1" + std::string(CC_MAX_FORMULA_DEPTH + 20, ')');
    EXPECT_EQ(Reprint(ctx, deep.c_str()), "<null>");
    // A hundred levels must still fit under the limit, and the redundant brackets vanish in print.
    std::string ok(100, '(');
    ok += "1" + std::string(100, ')');
    EXPECT_EQ(Reprint(ctx, ok.c_str()), "1");
    // A thousand additions without brackets must parse, and since the text comes back whole, no
    // constants were folded together.
    std::string chain = "1";
    for (int i = 0; i < 1000; ++i)
        chain += "+1";
    EXPECT_EQ(Reprint(ctx, chain.c_str()), chain);
    // The loop extends the same string, which ends up with 101,000 additions. Length alone must
    // get it refused, with no bracket involved.
    for (int i = 0; i < 100000; ++i)
        chain += "+1";
    EXPECT_EQ(Reprint(ctx, chain.c_str()), "<null>");
    // Prefix operators nest without brackets, so they need a bound as well.
    std::string minus(100000, '-');
    minus += "1";
    EXPECT_EQ(Reprint(ctx, minus.c_str()), "<null>");
    int errorPos = -1;
    LPCWSTR p = u"=1+*2";
    EXPECT_EQ(_ParseFormula(ctx, p, &errorPos), nullptr);
    // The position is zero-based and counts the leading "=": in "=1+*2" the characters are = at 0,
    // 1 at 1, + at 2, and the offending * at 3.
    EXPECT_EQ(errorPos, 3);
}

// A leading "+" makes a formula only when what follows is not simply a number: "+A1" is one,
// "+1.5E3" is an entry of a value.
TEST(Formulas, FormulaPrefixAndEntries)
{
    const cells::LCTX& inv = cells::invariant_LCTX;
    EXPECT_TRUE(_IsFormulaPrefix(inv, u"=1"));
    EXPECT_TRUE(_IsFormulaPrefix(inv, u"+A1"));
    EXPECT_TRUE(_IsFormulaPrefix(inv, u"@SUM(A1..A2)"));
    EXPECT_FALSE(_IsFormulaPrefix(inv, u"-5"));
    EXPECT_FALSE(_IsFormulaPrefix(inv, u"+1.5E3"));
    EXPECT_FALSE(_IsFormulaPrefix(inv, u"text"));
    cells::CTX ctx(nullptr, &inv);
    CCCellValue v;
    CCFormula* f = nullptr;
    // _Parse returns 1 when the entry is a constant, left in v, and 0 when it is a formula, handed
    // out through f for the caller to delete.
    EXPECT_EQ(_Parse(ctx, u"12%", v, &f), 1);
    EXPECT_DOUBLE_EQ(v.GetDouble(), 0.12);
    EXPECT_EQ(_Parse(ctx, u"=A1*2", v, &f), 0);
    ASSERT_NE(f, nullptr);
    delete f;
    std::unique_ptr<CCFormula> dos(QVDOSParse(ctx, u"@SUM(A1..A3)"));
    ASSERT_NE(dos, nullptr);
    EXPECT_EQ(U8(dos->PrintText(ctx)), "SUM(A1..A3)");
    // The comma at index 5 lies inside the quoted string and is skipped; the first one outside
    // quotes is at index 8.
    EXPECT_EQ(StrFind(u"IF(\"a,b\",1,2)", u',', 0), 8);
}

// The _Eat functions take the text pointer by reference and move it past what they read, so
// successive calls carry on where the last one stopped.
TEST(Formulas, LexicalPieces)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    LPCWSTR p = u"$IV$65536x";
    int col = 0, row = 0;
    BOOL absCol = FALSE, absRow = FALSE;
    EXPECT_TRUE(_EatC(p, col, absCol));
    EXPECT_TRUE(_EatR(p, row, absRow));
    // Columns and rows are zero-based. IV is 9 * 26 + 22 = 256, giving index 255, and row 65536
    // gives 65535; these are the last ones allowed, as IW and 65537 below show.
    EXPECT_EQ(col, 255);
    EXPECT_EQ(row, 65535);
    EXPECT_TRUE(absCol && absRow);
    EXPECT_EQ(*p, u'x');
    LPCWSTR q = u"IW1";
    EXPECT_FALSE(_EatC(q, col, absCol));
    LPCWSTR r = u"A65537";
    // The column must be eaten first so that r stands on the digits when the row is tried.
    EXPECT_TRUE(_EatC(r, col, absCol));
    EXPECT_FALSE(_EatR(r, row, absRow));
    LPCWSTR s = u"Sheet 2!B3";
    std::u16string name;
    // A name with a space is accepted only in quotes.
    EXPECT_FALSE(_EatSheetRef(ctx, s, name));
    LPCWSTR t = u"'Sheet 2'!B3";
    EXPECT_TRUE(_EatSheetRef(ctx, t, name));
    EXPECT_EQ(U8(name), "Sheet 2");
    CCRef* ref = nullptr;
    int abs = 0;
    // Continues from t, which the call above left on "B3". The reference comes back owned by the
    // caller.
    EXPECT_TRUE(_EatSpreadRef(ctx, t, &ref, &abs));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetType(), RK_CELL);
    delete ref;
    LPCWSTR n = u"12.5e1 ";
    double v = 0;
    EXPECT_TRUE(_EatNumber(cells::invariant_LCTX, n, v));
    EXPECT_DOUBLE_EQ(v, 125);
    WCHAR buf[4];
    // Index 25 is Z, so 26 starts the two-letter columns. The return value is the number of
    // letters written.
    EXPECT_EQ(PrintCol(buf, 26), 2);
    EXPECT_EQ(U8(buf), "AA");
    EXPECT_EQ(U8(ColumnLetters(255)), "IV");
}

// Bytes must restore a tree that prints the same and stores to the same bytes again, so the stored
// form is stable over repeated saves.
TEST(Formulas, StoredFormAndDamage)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    const char* texts[] = {"SUM(A1..B2,Sheet2!C3)*-2^3%", "IF(A1=\"x\",{1,2;3,4},#N/A)", "'db'|'T!F'&NOW()",
                           "A1&B1", "Total+$A$1"};
    for (const char* text : texts) {
        std::u16string t = U16(text);
        std::unique_ptr<CCFormula> f(ParseFormula(ctx, t.c_str()));
        ASSERT_NE(f, nullptr) << text;
        std::vector<BYTE> bytes = FormulaToBytes(f.get());
        std::unique_ptr<CCFormula> back(FormulaFromBytes(bytes.data(), bytes.size()));
        ASSERT_NE(back, nullptr) << text;
        EXPECT_EQ(U8(back->PrintText(ctx)), U8(f->PrintText(ctx)));
        EXPECT_EQ(FormulaToBytes(back.get()), bytes);
        // Every shorter prefix and a byte more are refused, never read past.
        for (size_t n = 0; n < bytes.size(); ++n)
            EXPECT_EQ(std::unique_ptr<CCFormula>(FormulaFromBytes(bytes.data(), n)), nullptr) << text << " " << n;
        bytes.push_back(0);
        EXPECT_EQ(std::unique_ptr<CCFormula>(FormulaFromBytes(bytes.data(), bytes.size())), nullptr);
    }
}

// These trees are built by hand because the parser would not produce them. FormulaToBytes still
// writes them, so the refusal has to come from FormulaFromBytes.
TEST(Formulas, StoredFormsMustReadBackAsText)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    // A name that would read as a cell, a logical, or hold a space; a sheet link to an
    // impossible sheet name or item; a document pair with a control character.
    std::vector<CCRef*> bad = {new CCNameRef(u"A1"),        new CCNameRef(u"true"),
                               new CCNameRef(u"two words"), new CCRemoteRef(u"?a:b", u"A1"),
                               new CCRemoteRef(u"?Data", u"A1+"), new CCRemoteRef(u"d\x01b", u"x")};
    for (CCRef* r : bad) {
        // The formula takes over r, which is why the loop deletes nothing itself.
        std::unique_ptr<CCFormula> f(new CCRefFormula(r, 0));
        std::vector<BYTE> bytes = FormulaToBytes(f.get());
        EXPECT_EQ(std::unique_ptr<CCFormula>(FormulaFromBytes(bytes.data(), bytes.size())), nullptr)
            << U8(f->PrintText(ctx));
    }
    // Constants: an empty one only as an omitted argument; arrays hold values.
    std::vector<CCFormula*> badConstants = {
        new CCConstFormula(CCCellValue()),
        new CCConstArrayFormula(1, 2, {CCCellValue(1.0), CCCellValue()}),
    };
    for (CCFormula* raw : badConstants) {
        std::unique_ptr<CCFormula> f(raw);
        std::vector<BYTE> bytes = FormulaToBytes(f.get());
        EXPECT_EQ(std::unique_ptr<CCFormula>(FormulaFromBytes(bytes.data(), bytes.size())), nullptr)
            << U8(f->PrintText(ctx));
    }
    // "!" holds a sheet's name before a cell or region; any other operand has no text form.
    auto sheet = [](std::u16string_view name, bool asConstant = true) {
        CCFormulaList args;
        // With asConstant false the operand is a cell reference instead of text, which gives a
        // sheet operator without a usable name.
        if (asConstant) {
            CCCellValue v;
            v.SetText(name);
            args.Add(new CCConstFormula(v));
        } else
            args.Add(new CCRefFormula(new CCRCRef(0, 0), 0));
        return new CCOpFormula(&SheetRangeFunc, std::move(args));
    };
    // Builds left!right. The order of the two Add calls matters: the sheet comes first, the cell
    // or region second.
    auto qualified = [](CCFormula* left, CCFormula* right) {
        CCFormulaList args;
        args.Add(left);
        args.Add(right);
        return new CCOpFormula(&FULLREFFunc, std::move(args));
    };
    // In turn: a left side that is no sheet operator, a sheet given by a cell, a name with a
    // colon, a defined name on the right, and a sheet operator with nothing to qualify.
    std::vector<CCFormula*> badSheets = {
        qualified(ParseFormula(ctx, u"=SUM(A1..B2)"), new CCConstFormula(CCCellValue(1.0))),
        qualified(sheet(u"Data", false), new CCRefFormula(new CCRCRef(2, 2), 0)),
        qualified(sheet(u"a:b"), new CCRefFormula(new CCRCRef(2, 2), 0)),
        qualified(sheet(u"Data"), new CCRefFormula(new CCNameRef(u"Total"), 0)),
        sheet(u"Data"),
    };
    for (CCFormula* raw : badSheets) {
        std::unique_ptr<CCFormula> f(raw);
        std::vector<BYTE> bytes = FormulaToBytes(f.get());
        EXPECT_EQ(std::unique_ptr<CCFormula>(FormulaFromBytes(bytes.data(), bytes.size())), nullptr)
            << U8(f->PrintText(ctx));
    }
    // A sheet's name that is not plain is quoted, so that it parses again.
    std::unique_ptr<CCFormula> spaced(qualified(sheet(u"Q1 2024"), new CCRefFormula(new CCRCRef(2, 2), 0)));
    std::vector<BYTE> spacedBytes = FormulaToBytes(spaced.get());
    std::unique_ptr<CCFormula> spacedBack(FormulaFromBytes(spacedBytes.data(), spacedBytes.size()));
    ASSERT_NE(spacedBack, nullptr);
    EXPECT_EQ(U8(spacedBack->PrintText(ctx)), "'Q1 2024'!C3");
    // The "=" is put in front as in a typed entry, and the printed text must lead back to the same
    // reference.
    std::unique_ptr<CCFormula> reparsed(ParseFormula(ctx, (u"=" + spacedBack->PrintText(ctx)).c_str()));
    ASSERT_NE(reparsed, nullptr);
    EXPECT_EQ(U8(reparsed->PrintText(ctx)), "'Q1 2024'!C3");

    // The counterpart of the lone empty constant refused above: between two commas it stands for
    // an omitted argument and must survive storage.
    std::unique_ptr<CCFormula> omitted(ParseFormula(ctx, u"=SUM(1,,2)"));
    std::vector<BYTE> omittedBytes = FormulaToBytes(omitted.get());
    std::unique_ptr<CCFormula> omittedBack(FormulaFromBytes(omittedBytes.data(), omittedBytes.size()));
    ASSERT_NE(omittedBack, nullptr);
    EXPECT_EQ(U8(omittedBack->PrintText(ctx)), "SUM(1,,2)");

    // A dot inside a name is allowed, so the name checks must not refuse it.
    std::unique_ptr<CCFormula> good(new CCRefFormula(new CCNameRef(u"Tax.Rate"), 0));
    std::vector<BYTE> bytes = FormulaToBytes(good.get());
    std::unique_ptr<CCFormula> back(FormulaFromBytes(bytes.data(), bytes.size()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(U8(back->PrintText(ctx)), "Tax.Rate");
}

TEST(Formulas, TreesMoveAndRename)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    std::unique_ptr<CCFormula> f(ParseFormula(ctx, u"A1+$B$2+Data!C3+SUM(D1..D$4)"));
    ASSERT_NE(f, nullptr);
    // One column right and two rows down: A1 becomes B3 and Data!C3 becomes D5. Parts marked with
    // $ stay, so $B$2 is unchanged and D1..D$4 becomes E3..E$4.
    EXPECT_TRUE(f->UpdateInPaste(1, 2));
    EXPECT_EQ(U8(f->PrintText(ctx)), "B3+$B$2+Data!D5+SUM(E3..E$4)");
    // Sheet names match without regard to case, so "DATA" finds Data.
    EXPECT_TRUE(f->RenameSheet(u"DATA", u"Input"));
    EXPECT_EQ(U8(f->PrintText(ctx)), "B3+$B$2+Input!D5+SUM(E3..E$4)");
    EXPECT_TRUE(f->HasSheetLinks());
    // A reference moved off the sheet becomes #REF!.
    EXPECT_FALSE(f->UpdateInPaste(-5, 0));
    EXPECT_EQ(U8(f->PrintText(ctx)), "#REF!+$B$2+#REF!+SUM(#REF!)");
    CCCellValue v;
    f->Eval(ctx, v);
    EXPECT_EQ(v.GetError(), EK_REF);
    std::unique_ptr<CCFormula> g(ConstructOpFormula(&SUBFunc, ConstructOpFormula(&NEGFunc, new CCConstFormula(CCCellValue(2))),
                                                    ConstructOpFormula(&SUBFunc, new CCConstFormula(CCCellValue(3)),
                                                                       new CCConstFormula(CCCellValue(-4)))));
    // The tree is built without any parentheses, so the printer has to add those around the right
    // operand of a subtraction. The value is -2 - (3 - -4) = -2 - 7 = -9.
    EXPECT_EQ(U8(g->PrintText(ctx)), "-2-(3--4)");
    g->Eval(ctx, v);
    EXPECT_DOUBLE_EQ(v.GetDouble(), -9);
    CCFormulaList one, two;
    one.Add(new CCConstFormula(CCCellValue(1)));
    two.Add(new CCConstFormula(CCCellValue(1)));
    two.Add(new CCConstFormula(CCCellValue(2)));
    EXPECT_FALSE(FormulaList2Item(one));
    EXPECT_TRUE(FormulaList2Item(two));
    // Whole regions move by columns and rows, never off the sheet.
    CCRegionRef r(1, 1, 2, 3);
    EXPECT_TRUE(r.MoveH(2));
    EXPECT_TRUE(r.MoveV(-1));
    EXPECT_EQ(U8(r.PrintText(nullptr)), "D1..E3");
    EXPECT_FALSE(r.MoveV(-1));
    EXPECT_FALSE(r.MoveH(CC_MAXCOL));
    EXPECT_EQ(U8(r.PrintText(nullptr)), "D1..E3");
}

// Operand lists hold their first two operands in place and more on the heap: a copy, a move and
// a removal keep every operand in order whichever side of that line the list is on.
TEST(Formulas, OperandListsKeepTheirOperandsWhenCopiedMovedAndShortened)
{
    cells::CTX ctx(nullptr, &cells::invariant_LCTX);
    // With 0, 1, 2, 3, 5 and 9 operands the lists lie below, on and above the two places held
    // inside. Operand i is the number i + 1, so its text reveals any change of order.
    const char* texts[] = {"PI()", "SUM(1)", "SUM(1,2)", "SUM(1,2,3)", "SUM(1,2,3,4,5)", "SUM(1,2,3,4,5,6,7,8,9)"};
    for (const char* text : texts) {
        const std::u16string t = U16(text);
        std::unique_ptr<CCFormula> f(ParseFormula(ctx, t.c_str()));
        ASSERT_NE(f, nullptr) << text;
        std::unique_ptr<CCFormula> copy(f->Copy());
        EXPECT_EQ(U8(copy->PrintText(ctx)), text);
        f.reset();
        // The copy owns operands of its own: it prints after the original went.
        EXPECT_EQ(U8(copy->PrintText(ctx)), text);
        // The cast holds because each text is a single function call, which makes the top node an
        // operator.
        auto* op = static_cast<CCOpFormula*>(copy.get());
        CCFormulaList moved(std::move(op->GetArgs()));
        EXPECT_EQ(op->GetArgs().GetCount(), 0) << text;
        CCFormulaList assigned;
        assigned = std::move(moved);
        // Copying a list copies the operand trees, so the pointers below must differ while the
        // texts agree.
        CCFormulaList again(assigned);
        EXPECT_EQ(again.GetCount(), assigned.GetCount());
        for (int i = 0; i < again.GetCount(); ++i) {
            EXPECT_NE(again.GetAt(i), assigned.GetAt(i));
            EXPECT_EQ(U8(again.GetAt(i)->PrintText(ctx)), std::to_string(i + 1)) << text;
        }
        // Removing the first operand moves the rest down; adding one past the place grows it.
        if (again.GetCount() > 0) {
            // RemoveAt hands the operand back to the caller, and the unique_ptr frees it.
            std::unique_ptr<CCFormula> first(again.RemoveAt(0));
            EXPECT_EQ(U8(first->PrintText(ctx)), "1");
            for (int i = 0; i < again.GetCount(); ++i)
                EXPECT_EQ(U8(again.GetAt(i)->PrintText(ctx)), std::to_string(i + 2)) << text;
        }
        const int before = again.GetCount();
        // Three additions take even the emptied list of PI() from no operands to three, across the
        // line to the heap.
        for (int k = 0; k < 3; ++k)
            again.Add(NumberFormula(ctx, 100 + k));
        ASSERT_EQ(again.GetCount(), before + 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(U8(again.GetAt(before + k)->PrintText(ctx)), std::to_string(100 + k)) << text;
        // The operands moved out of the copy go back into it, so it must print in full again;
        // again held separate trees, and its changes must not show here.
        op->GetArgs() = std::move(assigned);
        EXPECT_EQ(U8(copy->PrintText(ctx)), text);
    }
}
