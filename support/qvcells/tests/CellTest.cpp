/*
 * Exercises single cells and cell values through a small test workbook: text entry and read-back,
 * formats, find and replace, ordering, protection, archiving and value storage. Most tests enter
 * text with Set, run Calc, then fetch the cell by zero-based column and row, so GetCellAt(0, 1) is
 * A2 and GetCellAt(1, 0) is B1. The ordering and storage tests work on bare values without a
 * workbook.
 */
#include "support/qvcells/tests/TestSupport.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/FindData.h"
#include "support/qvcells/Formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using qvtest::Book;
using qvtest::U16;
using qvtest::U8;

TEST(Cells, TextNeverPassesTheCapacity)
{
    Book b;
    b.Set(u"A1", u"=REPT(\"x\",6000)");
    b.Calc();
    CCCell* c = b.sheet->GetCellAt(0, 0);
    cells::CTX& ctx = *b.sheet->ctx();
    // The buffer is longer than the capacity passed below, and the # filling makes a write past
    // that capacity visible.
    std::vector<WCHAR> buf(4096 + 8, u'#');
    int n = c->GetValueText(ctx, buf.data(), 4096);
    // The capacity includes the terminator: of 6000 characters 4095 fit, the zero lands at index
    // 4095 and index 4096 stays untouched. Likewise a capacity of 5 yields the four characters
    // =REP.
    EXPECT_EQ(n, 4095);
    EXPECT_EQ(buf[4095], 0);
    EXPECT_EQ(buf[4096], u'#');
    n = c->GetFormulaText(ctx, buf.data(), 5);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(U8(buf.data()), "=REP");
    // With no room or no buffer the answer is 0, and not even a terminator can be written.
    EXPECT_EQ(c->GetValueText(ctx, buf.data(), 0), 0);
    EXPECT_EQ(c->GetValueText(ctx, nullptr, 10), 0);
}

TEST(Cells, EntriesReadBackAsTyped)
{
    Book b;
    cells::CTX& ctx = *b.sheet->ctx();
    // edited is the text offered for editing, shown the formatted display. They differ where
    // formatting adds something: $1,234.50 is edited as 1234.5, and the apostrophe that forces
    // text appears only when editing.
    struct Case {
        const char* entry;
        const char* edited;
        const char* shown;
    } cases[] = {
        {"12.50", "12.5", "12.5"},          {"50%", "50%", "50%"},          {"1/15/2020", "1/15/2020", "1/15/2020"},
        {"'007", "'007", "007"},            {"=1/8", "=1/8", "0.125"},       {"TRUE", "TRUE", "TRUE"},
        {"$1,234.50", "1234.5", "$1,234.50"}, {"hello", "hello", "hello"}, {"#DIV/0!", "#DIV/0!", "#DIV/0!"},
        // A span of a day or more is edited in whole hours: the text entered again keeps the days.
        {"255:10:10", "255:10:10", "255:10:10"}, {"25:00", "25:00:00", "25:00"},
    };
    // The cases go through A1 one after another, so each also checks that the previous entry
    // leaves no trace in either text.
    for (const Case& c : cases) {
        b.Set(u"A1", U16(c.entry));
        b.Calc();
        CCCell* cell = b.sheet->GetCellAt(0, 0);
        EXPECT_EQ(U8(cell->GetFormulaString(ctx)), c.edited) << c.entry;
        EXPECT_EQ(U8(cell->GetValueString(ctx)), c.shown) << c.entry;
    }
    // A formula that does not parse leaves the cell as it was.
    b.Set(u"A2", u"7");
    CCCell* a2 = b.sheet->GetCellAt(0, 1);
    EXPECT_FALSE(a2->SetText(ctx, u"=SUM(1,"));
    EXPECT_EQ(a2->GetValue().GetDouble(), 7);
    EXPECT_FALSE(a2->IsFormulaLink());
}

TEST(Cells, FormatsHideZerosAndErrors)
{
    Book b;
    cells::CTX& ctx = *b.sheet->ctx();
    b.Set(u"A1", u"0");
    b.Set(u"A2", u"=1/0");
    b.Set(u"A3", u"1234.5");
    b.Calc();
    CCCellFormat hide;
    hide.SetHideZero(TRUE);
    hide.SetHideError(TRUE);
    CCNumberFormat money;
    money.setCustomFormat(u"#,##0.00 \"EUR\"");
    CCCellFormat fmt;
    fmt.SetNumberFormat(money);
    // Row 0 holds a zero and row 1 a division error, so one format covers both hiding rules. Only
    // the display becomes blank.
    for (BYTE r = 0; r < 2; ++r)
        b.sheet->GetCellAt(0, r)->SetFormat(ctx, hide);
    b.sheet->GetCellAt(0, 2)->SetFormat(ctx, fmt);
    EXPECT_EQ(U8(b.sheet->Shown(u"A1")), "");
    EXPECT_EQ(U8(b.sheet->Shown(u"A2")), "");
    EXPECT_EQ(U8(b.sheet->Shown(u"A3")), "1,234.50 EUR");
    EXPECT_FALSE(b.sheet->GetCellAt(0, 2)->IsEmpty());
    b.sheet->GetCellAt(0, 2)->Clear(ctx, 15);
    EXPECT_TRUE(b.sheet->GetCellAt(0, 2)->IsEmpty());
}

TEST(Cells, FindAndReplace)
{
    Book b;
    cells::CTX& ctx = *b.sheet->ctx();
    b.Set(u"A1", u"Apple pie");
    b.Set(u"A2", u"=\"apple\"&\"s\"");
    b.Set(u"A3", u"12");
    b.Calc();
    CCFindData fd;
    fd.m_find = u"apple";
    int hits = 0;
    // The default search ignores case: Apple pie and the apple formula match, 12 does not.
    for (BYTE r = 0; r < 3; ++r)
        hits += b.sheet->GetCellAt(0, r)->Find(ctx, fd);
    EXPECT_EQ(hits, 2);
    // Options are assigned, not combined, so each search below runs with a single flag.
    fd.m_options = CCFindData::FD_MATCHCASE;
    EXPECT_FALSE(b.sheet->GetCellAt(0, 0)->Find(ctx, fd));
    fd.m_options = CCFindData::FD_FORMULAS;
    // The ampersand occurs in the formula of A2 but not in its result, apples, so a hit shows that
    // the formula text was searched.
    fd.m_find = u"&";
    EXPECT_TRUE(b.sheet->GetCellAt(0, 1)->Find(ctx, fd));
    fd.m_options = CCFindData::FD_WHOLECELL;
    fd.m_find = u"apple";
    EXPECT_FALSE(b.sheet->GetCellAt(0, 0)->Find(ctx, fd));
    CCFindData rep;
    rep.m_find = u"pie";
    rep.m_replace = u"tart";
    EXPECT_TRUE(b.sheet->GetCellAt(0, 0)->Replace(ctx, rep));
    EXPECT_EQ(U8(b.sheet->Shown(u"A1")), "Apple tart");
    // Replacing inside a number works on its text and reads the result back as a number: 12
    // becomes 32.
    rep.m_find = u"1";
    rep.m_replace = u"3";
    EXPECT_TRUE(b.sheet->GetCellAt(0, 2)->Replace(ctx, rep));
    EXPECT_EQ(b.Num(u"A3"), 32);
    CCFindData copy;
    // Set takes over the search text but must leave the hit count of the target alone.
    copy.m_hits = 9;
    copy.Set(rep);
    EXPECT_EQ(copy.m_hits, 9);
    EXPECT_EQ(U8(copy.m_find), "1");
}

TEST(Cells, CompareCellsOrdersByKind)
{
    std::vector<CCCellValue> values(7);
    values[0].SetText(u"banana");
    values[1].Set(10);
    values[2].SetLogical(false);
    values[3].SetError(EK_NA);
    values[4].SetText(u"Apple");
    values[5].Set(-1);
    // Indices are sorted instead of the values, so the result names the original slots. Expected
    // are numbers, then text regardless of case, then the logical, the error and last the value
    // left empty. No two compare equal, so the order is unambiguous.
    std::vector<int> order = {0, 1, 2, 3, 4, 5, 6};
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return CompareCellValues(values[size_t(a)], values[size_t(b)]) < 0; });
    EXPECT_EQ(order, (std::vector<int>{5, 1, 4, 0, 2, 3, 6}));
    CCCellValue upper, lower;
    upper.SetText(u"ABC");
    lower.SetText(u"abc");
    EXPECT_EQ(CompareCellValues(upper, lower), 0);
    // The third argument turns on case sensitivity, which puts ABC before abc; without it they are
    // equal.
    EXPECT_LT(CompareCellValues(upper, lower, TRUE), 0);
    EXPECT_EQ(CompareCells(nullptr, nullptr), 0);
}

TEST(Cells, ProtectionAndArchive)
{
    Book b;
    cells::CTX& ctx = *b.sheet->ctx();
    b.Set(u"A1", u"=SUM(B1..B3)");
    b.Set(u"B1", u"2");
    b.Calc();
    CCCell* a1 = b.sheet->GetCellAt(0, 0);
    CCCell* b1 = b.sheet->GetCellAt(1, 0);
    CCCellFormat unlocked;
    unlocked.SetLock(FALSE);
    b1->SetFormat(ctx, unlocked);
    // A cell counts as locked only while the sheet is protected. a1 was given no lock setting, yet
    // it locks once Protect runs, so locked is the default and b1 has to opt out.
    EXPECT_FALSE(b.sheet->IsProtLock(a1));
    b.sheet->Protect(u"secret");
    EXPECT_TRUE(b.sheet->IsProtLock(a1));
    EXPECT_FALSE(b.sheet->IsProtLock(b1));
    // A wrong password must leave the protection on, which is why IsProtected is checked before
    // the right one is tried.
    EXPECT_FALSE(b.sheet->UnProtect(u"wrong"));
    EXPECT_TRUE(b.sheet->IsProtected());
    EXPECT_TRUE(b.sheet->UnProtect(u"secret"));

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        a1->Write(ctx, ar);
        // Closing flushes the archive's buffer into the file; the rewind then lets the loading
        // archive start at the first byte.
        ar.Close();
    }
    file.SeekToBegin();
    // The copy sits at another position than A1, yet the formula must still read B1..B3, so
    // loading must not shift its references.
    CCPlainCell copy(5, 5);
    {
        CArchive ar(&file, CArchive::load);
        copy.Read(ctx, ar);
    }
    EXPECT_EQ(U8(copy.GetFormulaString(ctx)), "=SUM(B1..B3)");
    // No Calc runs after Read, so this checks the result available straight after loading. B2 and
    // B3 were left unset, hence 2.
    EXPECT_EQ(copy.GetValue().GetDouble(), 2);
    copy.Delete(ctx);
}

TEST(Cells, ValuesOfEveryKindCopyAssignAndChangeKind)
{
    // A value holds one kind at a time in shared storage: each change of kind lets the old one go.
    const long long before = CCObject::InstanceCount();
    {
        std::vector<CCCellValue> kinds(6);
        kinds[1].Set(2.5);
        kinds[2].SetText(u"some text");
        kinds[3].SetError(EK_DIV0);
        kinds[4].SetRef(CCRCRef(3, 7));
        kinds[5].SetLogical(true);
        // Runs all 36 pairs of old and new kind, including a kind replaced by itself. kinds[0] is
        // left as constructed.
        for (const CCCellValue& from : kinds) {
            for (const CCCellValue& to : kinds) {
                CCCellValue copy(from);
                EXPECT_TRUE(copy.IsEqual(from));
                CCCellValue v(to);
                v = from;
                EXPECT_TRUE(v.IsEqual(from));
                // Asking for a kind the value does not hold must give the neutral answer: empty
                // text, a null reference or 0.0.
                EXPECT_EQ(v.GetText().view(), from.IsText() ? u"some text" : u"");
                EXPECT_EQ(v.GetRef() != nullptr, from.IsRef());
                EXPECT_EQ(v.GetDouble(), from.IsNumber() ? from.GetDouble() : 0.0);
                v = v; // itself
                EXPECT_TRUE(v.IsEqual(from));
            }
        }
        CCCellValue v;
        v.SetText(u"own");
        v.SetText(v.GetText()); // its own text
        EXPECT_EQ(v.GetText().view(), u"own");
        v.SetRef(*kinds[4].GetRef());
        // The argument lives in the storage being overwritten, so the setter must not release the
        // old reference before it has taken the new one.
        v.SetRef(*v.GetRef()); // its own reference
        EXPECT_TRUE(v.IsEqual(kinds[4]));
        v.Set(1.0);
        EXPECT_EQ(v.GetRef(), nullptr);
        EXPECT_TRUE(v.GetText().empty());
    }
    // The inner block has ended by now, so all its values are destroyed and a leaked or doubly
    // released object would shift the count.
    EXPECT_EQ(CCObject::InstanceCount(), before); // no reference or value left behind
    static_assert(sizeof(CCCellValue) <= 32, "a value's number, text and reference share their storage, its format's scalars one word");
}
