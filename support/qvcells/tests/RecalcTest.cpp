#include "support/qvcells/tests/TestSupport.h"

#include "platform/mfc/Array.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/internal/Eval.h"
#include "support/qvcells/internal/Recalc.h"
#include "support/qvcells/internal/RecalcList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

using qvtest::Book;
using qvtest::U16;
using qvtest::U8;

namespace {

// A sheet that counts its batch notifications and answers document items and remote values.
class CountingSheet : public CCPlainSheet {
public:
    using CCPlainSheet::CCPlainSheet;
    int notifications = 0;
    double pages = 3;
    double remote = 42;
    void OnUpdateIdleRecalc() override { ++notifications; }
    BOOL GetDocumentNumPages(CCCellValue& out) override
    {
        out.Set(pages);
        return TRUE;
    }
    BOOL OnRemoteGetValue(const CCRef* ref, CCCellValue& value, int) override
    {
        if (!ref || ref->GetType() != RK_REMOTE)
            return FALSE;
        auto r = static_cast<const CCRemoteRef*>(ref);
        if (r->GetName().view() != u"orders.db")
            return FALSE;
        value.Set(remote);
        return TRUE;
    }
};

std::u16string Name(int col, int row)
{
    return ColumnLetters(col) + U16(std::to_string(row + 1));
}

} // namespace

TEST(Recalc, ABatchRecalculatesAndNotifiesOnce)
{
    CCPlainWorkbook wb;
    auto* s = new CountingSheet(u"Sheet1");
    std::unique_ptr<CountingSheet> own(s);
    wb.AddSheet(s);
    s->ctx()->SetLCTX(&cells::invariant_LCTX);
    s->Enter(u"D1", u"=A1+B1+C1");
    s->DoIdle(TRUE);
    long long before = s->GetEvaluationCount();
    s->notifications = 0;
    s->BeginSession();
    s->Enter(u"A1", u"1");
    s->Enter(u"B1", u"2");
    s->BeginSession(); // nested: only the outer end counts
    s->Enter(u"C1", u"3");
    s->EndSession();
    EXPECT_EQ(s->GetEvaluationCount(), before);
    EXPECT_EQ(U8(s->Shown(u"D1")), "0");
    s->EndSession();
    EXPECT_EQ(s->GetEvaluationCount(), before + 1);
    EXPECT_EQ(s->notifications, 1);
    EXPECT_EQ(U8(s->Shown(u"D1")), "6");
    wb.RemoveSheet(s);
}

TEST(Recalc, AChangeRecalculatesOnlyItsDependents)
{
    Book b;
    // 200 independent columns of chains; one input changes.
    for (int c = 0; c < 20; ++c) {
        b.Set(Name(c, 0), u"1");
        for (int r = 1; r < 10; ++r)
            b.Set(Name(c, r), u"=" + Name(c, r - 1) + u"*2");
    }
    b.Set(u"Z1", u"=SUM(A1..A10)");
    b.Calc();
    EXPECT_EQ(b.Num(u"Z1"), 1023);
    long long before = b.sheet->GetEvaluationCount();
    b.Set(u"A1", u"2");
    b.Calc();
    // A2..A10 and Z1.
    EXPECT_EQ(b.sheet->GetEvaluationCount() - before, 10);
    EXPECT_EQ(b.Num(u"Z1"), 2046);
    EXPECT_EQ(b.Num(u"B10"), 512);
    // A formula's dependents follow when it changes.
    before = b.sheet->GetEvaluationCount();
    b.Set(u"B5", u"=100");
    b.Calc();
    EXPECT_EQ(b.sheet->GetEvaluationCount() - before, 6);
    EXPECT_EQ(b.Num(u"B10"), 3200);
}

TEST(Recalc, CyclesAreFlaggedAndEvaluatedOnce)
{
    Book b;
    b.Set(u"A1", u"=B1+1");
    b.Set(u"B1", u"=A1+1");
    b.Set(u"C1", u"=A1*10");
    b.Set(u"D1", u"=D1+1");
    b.Set(u"E1", u"=SUM(E1..E3)");
    auto start = std::chrono::steady_clock::now();
    b.Calc();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    auto cell = [&](const char16_t* n) {
        return static_cast<CCCell*>(b.sheet->GetItem(std::unique_ptr<CCRef>([&] {
                                                          LPCWSTR p = n;
                                                          CCRef* r = nullptr;
                                                          _EatSpreadRef(*b.sheet->ctx(), p, &r, nullptr);
                                                          return r;
                                                      }())
                                                          .get()));
    };
    for (const char16_t* n : {u"A1", u"B1", u"D1", u"E1"}) {
        CCCell* c = cell(n);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->IsFormulaCirc()) << U8(n);
        EXPECT_EQ(c->GetFormula()->GetState(), CC_STATE_CIRCULAR);
    }
    EXPECT_FALSE(cell(u"C1")->IsFormulaCirc());
    EXPECT_EQ(cell(u"C1")->GetFormula()->GetState(), CC_STATE_FORMULA);
    long long before = b.sheet->GetEvaluationCount();
    b.sheet->RecalcAll();
    EXPECT_EQ(b.sheet->GetEvaluationCount() - before, 5);
    // Breaking the cycle clears the flags.
    b.Set(u"B1", u"5");
    b.Calc();
    EXPECT_FALSE(cell(u"A1")->IsFormulaCirc());
    EXPECT_EQ(b.Num(u"A1"), 6);
    EXPECT_EQ(b.Num(u"C1"), 60);
}

TEST(Recalc, LongChainsNeedNoDeepStack)
{
    Book b;
    const int n = 30000;
    b.Set(u"A1", u"1");
    for (int r = 1; r < n; ++r)
        b.Set(Name(0, r), u"=" + Name(0, r - 1) + u"+1");
    b.Calc();
    EXPECT_EQ(b.Num(Name(0, n - 1)), n);
    b.Set(u"A1", u"10");
    b.Calc();
    EXPECT_EQ(b.Num(Name(0, n - 1)), n + 9);
}

TEST(Recalc, SheetsLinkRenameAndDisappear)
{
    Book b;
    CCPlainSheet* data = b.Add(u"Data");
    b.Set(u"A1", u"5", data);
    b.Set(u"A2", u"7", data);
    b.Set(u"B1", u"=Data!A1*2+SUM(Data!A1..A2)");
    EXPECT_EQ(b.Num(u"B1"), 22);
    b.Set(u"A2", u"10", data);
    data->DoIdle(TRUE);
    EXPECT_EQ(b.Num(u"B1"), 25);
    ASSERT_TRUE(b.wb.RenameSheet(u"data", u"Input"));
    b.Calc();
    CCCell* cell = b.sheet->GetCellAt(1, 0);
    EXPECT_EQ(U8(cell->GetFormulaString(*b.sheet->ctx())), "=Input!A1*2+SUM(Input!A1..A2)");
    b.Set(u"A1", u"1", data);
    data->DoIdle(TRUE);
    EXPECT_EQ(b.Num(u"B1"), 13);
    b.wb.DeletePlainSheet(u"Input");
    b.Calc();
    EXPECT_EQ(b.sheet->ValueAt(u"B1")->GetError(), EK_REF);
}

TEST(Recalc, SheetNamesThatAreNotPlainNamesAreQuoted)
{
    Book b;
    CCPlainSheet* q = b.Add(u"Q1 2024");
    b.Set(u"A1", u"4", q);
    b.Set(u"B1", u"='Q1 2024'!A1*2");
    EXPECT_EQ(b.Num(u"B1"), 8);
    cells::CTX& ctx = *b.sheet->ctx();
    EXPECT_EQ(U8(b.sheet->GetCellAt(1, 0)->GetFormulaString(ctx)), "='Q1 2024'!A1*2");
    ASSERT_TRUE(b.wb.RenameSheet(u"Q1 2024", u"Plain"));
    EXPECT_EQ(U8(b.sheet->GetCellAt(1, 0)->GetFormulaString(ctx)), "=Plain!A1*2");
    ASSERT_TRUE(b.wb.RenameSheet(u"Plain", u"Bob's 2nd"));
    EXPECT_EQ(U8(b.sheet->GetCellAt(1, 0)->GetFormulaString(ctx)), "='Bob''s 2nd'!A1*2");
    b.Set(u"A1", u"5", q);
    q->DoIdle(TRUE);
    EXPECT_EQ(b.Num(u"B1"), 10);
    // The printed text reads back as the same formula.
    b.Set(u"C1", U16(U8(b.sheet->GetCellAt(1, 0)->GetFormulaString(ctx))));
    EXPECT_EQ(b.Num(u"C1"), 10);
}

TEST(Recalc, NamesRemoteItemsAndDocumentItems)
{
    CCPlainWorkbook wb;
    auto* s = new CountingSheet(u"Sheet1");
    std::unique_ptr<CountingSheet> own(s);
    wb.AddSheet(s);
    s->ctx()->SetLCTX(&cells::invariant_LCTX);
    s->Enter(u"A1", u"1");
    s->Enter(u"A2", u"2");
    s->Enter(u"A3", u"3");
    wb.DefineName(u"Total", s, CCRegionRef(0, 0, 0, 2));
    s->Enter(u"B1", u"=SUM(Total)");
    s->Enter(u"B2", u"='orders.db'|'Orders!Amount'+1");
    s->Enter(u"B3", u"=NUMPAGES()*2");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->ValueAt(u"B1")->GetDouble(), 6);
    EXPECT_EQ(s->ValueAt(u"B2")->GetDouble(), 43);
    EXPECT_EQ(s->ValueAt(u"B3")->GetDouble(), 6);
    s->Enter(u"A2", u"20");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->ValueAt(u"B1")->GetDouble(), 24);
    // The data source tells that its item changed.
    s->remote = 100;
    s->InitIdleRecalc(CCRemoteRef(u"orders.db", u"Orders!Amount"));
    s->DoIdle(TRUE);
    EXPECT_EQ(s->ValueAt(u"B2")->GetDouble(), 101);
    // Document items recalculate by their type only.
    EXPECT_NE(s->GetDocumentItem(DRT_NUMPAGES), nullptr);
    EXPECT_EQ(s->GetDocumentItem(DRT_PAGE), nullptr);
    s->pages = 10;
    s->RecalcDocumentItems(DRT_NUMWORDS);
    EXPECT_EQ(s->ValueAt(u"B3")->GetDouble(), 6);
    s->RecalcDocumentItems(DRT_NUMPAGES);
    EXPECT_EQ(s->ValueAt(u"B3")->GetDouble(), 20);
    // A name redefined points the formula elsewhere.
    wb.DefineName(u"Total", s, CCRegionRef(0, 0, 0, 0));
    s->DoIdle(TRUE);
    EXPECT_EQ(s->ValueAt(u"B1")->GetDouble(), 1);
    wb.RemoveSheet(s);
}

// A name of two areas: the reference functions walk both, a single value is #VALUE!, and a
// change in the second area reaches its users.
TEST(Recalc, ANameOfTwoAreas)
{
    CCPlainWorkbook wb;
    auto* s = new CountingSheet(u"Sheet1");
    std::unique_ptr<CountingSheet> own(s);
    wb.AddSheet(s);
    s->ctx()->SetLCTX(&cells::invariant_LCTX);
    s->Enter(u"A1", u"1");
    s->Enter(u"A2", u"2");
    s->Enter(u"C5", u"4");
    const CCRegionRef top(0, 0, 0, 1);
    const CCRCRef corner(2, 4);
    ASSERT_TRUE(wb.DefineName(u"Pair", s, std::vector<const CCRef*>{&top, &corner}));
    EXPECT_FALSE(wb.DefineName(u"Empty", s, std::vector<const CCRef*>{}));
    EXPECT_EQ(wb.ResolveNameAreas(u"pair").size(), 2u);
    s->Enter(u"B1", u"=SUM(Pair)");
    s->Enter(u"B2", u"=COUNT(Pair)+MAX(Pair)");
    s->Enter(u"B3", u"=Pair");
    s->Enter(u"B4", u"=SUM(Pair)*2");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->ValueAt(u"B1")->GetDouble(), 7);
    EXPECT_EQ(s->ValueAt(u"B2")->GetDouble(), 7);
    EXPECT_EQ(s->ValueAt(u"B3")->GetError(), EK_VALUE);
    s->Enter(u"C5", u"40");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->ValueAt(u"B1")->GetDouble(), 43);
    EXPECT_EQ(s->ValueAt(u"B4")->GetDouble(), 86);
    // Asked by index, the name counts its cells area by area; it has no one row or column.
    struct Pick {
        int index;
        BOOL found;
        double value;
    } picks[] = {{0, TRUE, 1}, {1, TRUE, 2}, {2, TRUE, 40}, {3, FALSE, 0}};
    for (const Pick& p : picks) {
        CCCellValue v;
        EXPECT_EQ(s->GetTransportValue(u"Pair", p.index, v), p.found) << p.index;
        if (p.found) {
            EXPECT_EQ(v.GetDouble(), p.value) << p.index;
        }
    }
    const CCNameRef pair(u"Pair");
    CCCellValue column;
    EXPECT_FALSE(s->GetDocumentColumn(column, &pair));
    s->Enter(u"B5", u"=ROW(Pair)");
    s->Enter(u"B6", u"=COLUMN(Pair)");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->ValueAt(u"B5")->GetError(), EK_VALUE);
    EXPECT_EQ(s->ValueAt(u"B6")->GetError(), EK_VALUE);
    ASSERT_TRUE(wb.DefineName(u"Corner", s, corner));
    const CCNameRef one(u"Corner");
    ASSERT_TRUE(s->GetDocumentColumn(column, &one));
    EXPECT_EQ(column.GetDouble(), 3);
    wb.RemoveSheet(s);
}

// An area where one value is wanted gives the cell in the formula's own row and column, on
// whichever sheet the area lies, also for an area of several rows and columns.
TEST(Recalc, ImplicitIntersectionOnAnySheet)
{
    Book b;
    CCPlainSheet* left = b.Add(u"Left");
    CCPlainSheet* right = b.Add(u"Right");
    const char* values[][3] = {{"B2", "1", "2"}, {"C2", "0", "3"}, {"B3", "0", "5"}, {"C3", "1", "4"}, {"B6", "7", "8"}};
    for (const auto& v : values) {
        b.Set(U16(v[0]), U16(v[1]), left);
        b.Set(U16(v[0]), U16(v[2]), right);
    }
    ASSERT_TRUE(b.wb.DefineName(u"LeftArea", left, CCRegionRef(1, 1, 2, 2)));
    ASSERT_TRUE(b.wb.DefineName(u"RightArea", right, CCRegionRef(1, 1, 2, 2)));
    struct Case {
        const char* cell;
        const char* formula;
        const char* shown;
    } cases[] = {
        {"B2", "=LeftArea+RightArea", "3"},
        {"C2", "=LeftArea+RightArea", "3"},
        {"B3", "=LeftArea+RightArea", "5"},
        {"C3", "=LeftArea+RightArea", "5"},
        {"D6", "=Left!B1..B9+1", "8"},
        {"B9", "=Right!A6..C6", "8"},
        {"D2", "=LeftArea", "#VALUE!"},
        {"B5", "=RightArea", "#VALUE!"},
    };
    for (const Case& c : cases)
        b.Set(U16(c.cell), U16(c.formula));
    for (const Case& c : cases)
        EXPECT_EQ(b.Shown(U16(c.cell)), c.shown) << c.cell << " " << c.formula;
}

// INDEX takes a computed area whole: the sum of two areas is an array it picks from, and an
// index of 0 or left out gives the whole row or column (its first value in a cell).
TEST(Recalc, IndexPicksFromAComputedArea)
{
    Book b;
    CCPlainSheet* left = b.Add(u"Left");
    CCPlainSheet* right = b.Add(u"Right");
    const char* values[][3] = {{"B2", "1", "2"}, {"C2", "0", "3"}, {"B3", "0", "5"}, {"C3", "1", "4"}};
    for (const auto& v : values) {
        b.Set(U16(v[0]), U16(v[1]), left);
        b.Set(U16(v[0]), U16(v[2]), right);
    }
    ASSERT_TRUE(b.wb.DefineName(u"LeftArea", left, CCRegionRef(1, 1, 2, 2)));
    ASSERT_TRUE(b.wb.DefineName(u"RightArea", right, CCRegionRef(1, 1, 2, 2)));
    struct Case {
        const char* formula;
        const char* shown;
    } cases[] = {
        {"=INDEX(LeftArea+RightArea,1,1)", "3"},
        {"=INDEX(LeftArea+RightArea,1,2)", "3"},
        {"=INDEX(LeftArea+RightArea,2,1)", "5"},
        {"=INDEX(LeftArea+RightArea,2,2)", "5"},
        {"=INDEX(LeftArea*10+RightArea,2,2)", "14"},
        {"=INDEX(LeftArea+RightArea,2,0)", "5"},
        {"=INDEX(LeftArea+RightArea,,2)", "3"},
        {"=SUM(INDEX(LeftArea+RightArea,,2))", "8"},
        {"=SUM(INDEX(LeftArea+RightArea,2,0))", "10"},
        {"=INDEX(LeftArea+RightArea,3,1)", "#REF!"},
        {"=INDEX(Left!B2..C3,2,2)", "1"},
    };
    for (const Case& c : cases) {
        b.Set(u"F9", U16(c.formula));
        EXPECT_EQ(b.Shown(u"F9"), c.shown) << c.formula;
    }
    // The indexes stay single values: a computed column gives its value in the formula's row.
    b.Set(u"G1", u"1");
    b.Set(u"G3", u"2");
    b.Set(u"F3", u"=INDEX(LeftArea+RightArea,G1..G5+0,1)");
    EXPECT_EQ(b.Shown(u"F3"), "5");
}

TEST(Recalc, RemovedCellsLeaveNothingBehind)
{
    Book b;
    b.Set(u"A1", u"1");
    b.Set(u"B1", u"=A1+1");
    b.Set(u"C1", u"=B1+1");
    b.Calc();
    b.sheet->DeleteCell(1, 0);
    b.Set(u"A1", u"5");
    b.Calc();
    EXPECT_EQ(b.Num(u"C1"), 1); // B1 is gone: it reads as empty
    b.Set(u"B1", u"=A1*3");
    b.Calc();
    EXPECT_EQ(b.Num(u"C1"), 16);
    b.sheet->Revert();
    b.Set(u"A1", u"6");
    b.Calc(); // nothing left to recalculate, and nothing dangles
    EXPECT_EQ(b.Num(u"C1"), 16);
}

TEST(Recalc, VolatileFunctionsRecalculateWithEveryBatch)
{
    Book b;
    b.Set(u"A1", u"=RAND()");
    b.Set(u"A2", u"=NOW()");
    b.Calc();
    double first = b.Num(u"A1");
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1);
    EXPECT_GT(b.Num(u"A2"), 43000);
    bool changed = false;
    for (int i = 0; i < 10 && !changed; ++i) {
        b.Set(u"B1", U16(std::to_string(i)));
        b.Calc();
        changed = b.Num(u"A1") != first;
    }
    EXPECT_TRUE(changed);
}

TEST(Recalc, MovedCellsCarryTheirReferences)
{
    Book b;
    b.Set(u"A1", u"4");
    b.Set(u"B1", u"=A1*2");
    b.Set(u"C1", u"=B1+1");
    b.Calc();
    // Move B1's content to B5 as the sheet does: the engine moves references, the sheet the cell.
    CCCell* from = b.sheet->GetCellAt(1, 0);
    CCPlainCell* to = b.sheet->GetOrCreateCell(1, 4);
    cells::CTX& ctx = *b.sheet->ctx();
    from->Move(ctx, CCRCRef(1, 0), CCRCRef(1, 4), TRUE);
    to->SetFormula(ctx, from->LoadFormula(ctx));
    b.sheet->DeleteCell(1, 0);
    b.Calc();
    EXPECT_EQ(U8(to->GetFormulaString(ctx)), "=A5*2");
    EXPECT_EQ(U8(b.sheet->GetCellAt(2, 0)->GetFormulaString(ctx)), "=B5+1");
}

TEST(Recalc, SheetOperationsOnFormulas)
{
    Book b;
    cells::CTX& ctx = *b.sheet->ctx();
    b.Set(u"A1", u"1");
    b.Set(u"A2", u"2");
    b.Set(u"B1", u"=A1*10");
    b.Set(u"B2", u"=$A$2+A2..A3");
    b.Set(u"C1", u"text");
    b.Calc();
    CCCell* b1 = b.sheet->GetCellAt(1, 0);
    CCCell* b2 = b.sheet->GetCellAt(1, 1);
    EXPECT_TRUE(b1->IsValidFormula());
    EXPECT_FALSE(b.sheet->GetCellAt(0, 0)->IsValidFormula());
    EXPECT_TRUE(b.sheet->GetCellAt(2, 0)->IsFormulaText(ctx));
    EXPECT_FALSE(b.sheet->GetOrCreateCell(5, 5)->IsFormulaText(ctx));
    b.sheet->DeleteCell(5, 5);

    // Swap B1 and B2 as the sheet does: take, save into the other cell, register again.
    std::unique_ptr<CCFormula> f1(b1->LoadFormula(ctx)), f2(b2->LoadFormula(ctx));
    b1->UnregisterFormula(ctx);
    b2->UnregisterFormula(ctx);
    f1->UpdateInPaste(0, 1);
    f2->UpdateInPaste(0, -1);
    b1->SaveFormula(ctx, f2.release(), 70);
    b2->SaveFormula(ctx, f1.release(), 70);
    b1->RegisterFormula(ctx);
    b2->RegisterFormula(ctx);
    b.sheet->InitFormulaRecalc(b1);
    b.sheet->InitFormulaRecalc(b2);
    EXPECT_EQ(U8(b1->GetFormulaString(ctx)), "=$A$2+A1..A2");
    EXPECT_EQ(U8(b2->GetFormulaString(ctx)), "=A2*10");
    b.Set(u"A2", u"5");
    EXPECT_EQ(b.Num(u"B2"), 50); // registered where it now stands

    // A1..A2 moved to D1..D2: references inside follow, absolute or not; others stay.
    b.Set(u"B3", u"=A1+$A$2+SUM(A1..A2)+SUM(A1..A3)");
    CCCell* b3 = b.sheet->GetCellAt(1, 2);
    EXPECT_TRUE(b3->UpdateFormula(ctx, CCRegionRef(0, 0, 0, 1), CCRegionRef(3, 0, 3, 1)));
    EXPECT_EQ(U8(b3->GetFormulaString(ctx)), "=D1+$D$2+SUM(D1..D2)+SUM(A1..A3)");
    EXPECT_FALSE(b3->UpdateFormula(ctx, CCRCRef(7, 7), CCRCRef(8, 8)));
    EXPECT_EQ(b.Num(u"B3"), 6);
    b.Set(u"D1", u"100");
    b.Set(u"D2", u"1000");
    EXPECT_EQ(b.Shown(u"B3"), "2206");

    // A name's region goes: the formula drops it and reads #NAME?.
    b.wb.DefineName(u"Rate", b.sheet, CCRCRef(0, 0));
    b.Set(u"B4", u"=Rate*2");
    EXPECT_EQ(b.Num(u"B4"), 2);
    b.wb.DeleteName(u"Rate");
    CCCell* b4 = b.sheet->GetCellAt(1, 3);
    b4->InvalidateItem(ctx, nullptr);
    b.Calc();
    EXPECT_EQ(b.Shown(u"B4"), "#NAME?");
    b.Set(u"A1", u"7");
    EXPECT_EQ(b.Shown(u"B4"), "#NAME?");
}

namespace {

// A sheet whose requests to other documents reach one peer document's OnTransport, as the
// framework passes them between programs; or, damaged, come back as the bytes given.
class LinkedSheet : public CCPlainSheet {
public:
    using CCPlainSheet::CCPlainSheet;
    CCTransportInterface* peer = nullptr;
    std::vector<BYTE> damaged;
    int requests = 0;
    BOOL DoTransport(const CCRef*, CFile* file) override
    {
        ++requests;
        if (!damaged.empty()) {
            file->SetLength(0);
            file->SeekToBegin();
            file->Write(damaged.data(), UINT(damaged.size()));
            return TRUE;
        }
        return peer && peer->OnTransport(file);
    }
};

} // namespace

TEST(Recalc, RemoteItemsTravelThroughTheTransport)
{
    Book prices;
    prices.Set(u"B2", u"21");
    prices.Set(u"C1", u"pear");
    prices.Set(u"C2", u"=1/0");
    CCPlainSheet* rates = prices.Add(u"Rates");
    prices.Set(u"A1", u"0.5", rates);
    prices.wb.DefineName(u"Rate", rates, CCRCRef(0, 0));
    prices.Calc();

    CCPlainWorkbook wb;
    auto* s = new LinkedSheet(u"Sheet1");
    std::unique_ptr<LinkedSheet> own(s);
    wb.AddSheet(s);
    s->ctx()->SetLCTX(&cells::invariant_LCTX);
    s->peer = prices.sheet;
    s->Enter(u"A1", u"='prices.qvc'|'B2'*2");
    s->Enter(u"A2", u"='prices.qvc'|'C1'&\"s\"");
    s->Enter(u"A3", u"='prices.qvc'|'C2'");
    s->Enter(u"A4", u"='prices.qvc'|'Rate'*4");
    s->Enter(u"A5", u"='prices.qvc'|'Rates!A1'*8");
    s->Enter(u"A6", u"='prices.qvc'|'Z99'");
    s->Enter(u"A7", u"='prices.qvc'|'no such item'");
    s->DoIdle(TRUE);
    EXPECT_EQ(U8(s->Shown(u"A1")), "42");
    EXPECT_EQ(U8(s->Shown(u"A2")), "pears");
    EXPECT_EQ(U8(s->Shown(u"A3")), "#DIV/0!");
    EXPECT_EQ(U8(s->Shown(u"A4")), "2");
    EXPECT_EQ(U8(s->Shown(u"A5")), "4");
    EXPECT_EQ(U8(s->Shown(u"A6")), "0"); // an empty cell of the peer
    EXPECT_EQ(U8(s->Shown(u"A7")), "#REF!");
    const CCRemoteRef region(u"prices.qvc", u"B1..C2"), bad(u"prices.qvc", u"B1..C3+"), b2(u"prices.qvc", u"B2");
    EXPECT_TRUE(s->IsValidRemoteRef(&region));
    EXPECT_FALSE(s->IsValidRemoteRef(&bad));

    // The index walks a region in row order; past its end there is no value.
    CCCellValue v;
    EXPECT_TRUE(s->DoRemoteGetValue(&region, v, 3));
    EXPECT_TRUE(v.IsError());
    EXPECT_FALSE(s->DoRemoteGetValue(&region, v, 4));

    // Damaged answers give no value and never read past their bytes.
    const std::vector<std::vector<BYTE>> answers = {
        {},
        {0x01, 0x80},
        {0x01, 0x80, 0x01},
        {0x01, 0x80, 0x01, 0x03, 0x00, 0x00, 0x00},
        {0x01, 0x80, 0x01, 0x09, 0x00},
        {0x01, 0x80, 0x01, 0x01, 0x00, 0x09},
        {0x02, 0x80, 0x01, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
        {0x01, 0x80, 0x01, 0x02, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& bytes : answers) {
        s->damaged = bytes.empty() ? std::vector<BYTE>{0} : bytes;
        EXPECT_FALSE(s->DoRemoteGetValue(&b2, v, 0));
    }
    s->damaged.clear();

    // Data sources of a kind, asked by the document's file name.
    struct Offering : CCPlainSheet {
        using CCPlainSheet::CCPlainSheet;
        BOOL GetDataSources(CStringArray& out, int kind) override
        {
            if (kind != 7)
                return FALSE;
            out.RemoveAll();
            out.Add(u"Orders");
            out.Add(u"Clients");
            return TRUE;
        }
    } offering(u"Data");
    s->peer = &offering;
    const CCRemoteRef file(u"orders.qvc", u"");
    CStringArray names;
    names.Add(u"stale");
    ASSERT_TRUE(s->DoRemoteGetDataSources(&file, names, 7));
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(U8(std::u16string_view(names.GetAt(1).GetString())), "Clients");
    EXPECT_FALSE(s->DoRemoteGetDataSources(&file, names, 3));
    s->damaged = {0x03, 0x80, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00};
    EXPECT_FALSE(s->DoRemoteGetDataSources(&file, names, 7));
    EXPECT_EQ(names.GetSize(), 2); // a damaged answer changes nothing
    s->damaged.clear();
    s->peer = prices.sheet;

    // A damaged request is not handled and leaves the file as it was.
    CMemFile junk;
    BYTE bytes[] = {0x01, 0x00, 0xFF};
    junk.Write(bytes, sizeof bytes);
    EXPECT_FALSE(prices.sheet->OnTransport(&junk));
    EXPECT_EQ(junk.GetLength(), sizeof bytes);
    wb.RemoveSheet(s);
}

TEST(Recalc, TheManagerCalculatesEachCell)
{
    // A manager that keeps one cell for another document: it stays as it was, and the cells
    // after it in the order still calculate.
    struct Keeping : CCPlainSheet {
        using CCPlainSheet::CCPlainSheet;
        std::vector<std::string> order;
        int RecalcCell(const CCRef* ref, CCCell* cell) override
        {
            std::string at = U8(ref->PrintText(nullptr));
            order.push_back(at);
            return at == "B1" ? 0 : CCPlainSheet::RecalcCell(ref, cell);
        }
    };
    CCPlainWorkbook wb;
    auto* s = new Keeping(u"Sheet1");
    std::unique_ptr<Keeping> own(s);
    wb.AddSheet(s);
    s->ctx()->SetLCTX(&cells::invariant_LCTX);
    s->Enter(u"A1", u"2");
    s->Enter(u"C1", u"=B1+A1");
    s->Enter(u"B1", u"=A1*10");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->order, (std::vector<std::string>{"B1", "C1"}));
    EXPECT_TRUE(s->ValueAt(u"B1")->IsEmpty());
    EXPECT_EQ(s->ValueAt(u"C1")->GetDouble(), 2);
    EXPECT_EQ(s->GetEvaluationCount(), 1);
    CCRCRef c1(2, 0), a1(0, 0);
    EXPECT_EQ(s->CCPlainSheet::RecalcCell(&c1), 1);
    EXPECT_EQ(s->CCPlainSheet::RecalcCell(&a1), 0);
    wb.RemoveSheet(s);
}

namespace {

std::vector<std::string> Entries(const CCRecalcList& list)
{
    std::vector<std::string> out;
    for (int i = 0; const CCRef* r = list.GetAt(i); ++i)
        out.push_back(U8(r->PrintText(nullptr)));
    return out;
}

// A sheet that knows one more user of A1 than its formulas tell the engine (as a sheet knows
// the users of defined names): its hook adds it and the recalculation reaches it.
class HookedSheet : public CCPlainSheet {
public:
    using CCPlainSheet::CCPlainSheet;
    int processed = 0, patched = 0;
    void ProcessDependents(const CCRef* ref, CCRecalcList& list) override
    {
        ++processed;
        if (ref && ref->IsEqual(&a1)) {
            list.Exclude(c9);
            list.AddLast(c9);
        }
        CCPlainSheet::ProcessDependents(ref, list);
    }
    void PatchProcessDependents(const CCRef* ref, CCRecalcList& list) override
    {
        ++patched;
        CCPlainSheet::PatchProcessDependents(ref, list);
    }
    const CCRCRef a1{0, 0}, c9{2, 8};
};

} // namespace

TEST(Recalc, TheRecalculationListsOperations)
{
    CCRecalcList list;
    const CCRCRef a1(0, 0), b2(1, 1), c3(2, 2);
    const CCRegionRef block(0, 0, 3, 3);
    list.AddLast(a1);
    list.AddLast(b2);
    list.AddLast(block);
    list.AddLast(a1); // AddLast appends even when an equal entry stands earlier
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"A1", "B2", "A1..D4", "A1"}));
    EXPECT_EQ(list.Find(a1), 0);
    EXPECT_EQ(list.Find(block), 2);
    EXPECT_EQ(list.Find(c3), -1);
    list.Exclude(a1);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"B2", "A1..D4"}));
    EXPECT_EQ(list.Find(a1), -1);
    list.Exclude(c3); // absent: nothing
    list.InsertAt(1, c3);
    list.InsertAt(99, a1);
    list.InsertAt(-5, a1);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"A1", "B2", "C3", "A1..D4", "A1"}));
    list.RemoveAt(0);
    EXPECT_EQ(list.Find(a1), 3); // the later equal entry is still found
    list.RemoveAt(3);
    list.RemoveAt(7); // past the end: nothing
    EXPECT_EQ(list.Find(a1), -1);
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    // Add keeps its once-only rule beside them.
    list.Add(b2);
    EXPECT_EQ(list.GetCount(), 3);
}

// Removing a dropped cell takes every entry lying in it, whichever way the other entries came and
// went (the cells-only shortcut must not skip a queued one-cell region).
TEST(Recalc, RemovingACellTakesTheEntriesInIt)
{
    const CCRCRef a1(0, 0), b2(1, 1), c3(2, 2);
    const CCRegionRef atA1(0, 0, 0, 0), away(5, 5, 6, 6);
    CCRecalcList list;
    list.Add(atA1);
    list.Add(away);
    list.Exclude(away);
    list.Add(b2);
    list.Remove(c3); // never queued
    EXPECT_EQ(list.GetCount(), 2);
    list.Remove(a1);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"B2"}));

    list.InsertAt(0, away);
    list.RemoveAt(0);
    list.InsertAt(1, atA1);
    list.Remove(c3);
    EXPECT_EQ(list.Find(atA1), 1);
    list.Remove(a1);
    EXPECT_EQ(list.Find(atA1), -1);

    list.Add(away);
    (void)list.Take();
    list.Add(atA1);
    list.Remove(b2);
    list.Remove(a1);
    EXPECT_EQ(list.GetCount(), 0);
    list.Add(b2);
    list.AddLast(c3);
    list.AddLast(b2); // a second entry of one cell goes with it too
    list.Remove(b2);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"C3"}));
}

namespace {

// The lists' documented rules on a plain vector, to hold the list against.
struct ListModel {
    std::vector<std::unique_ptr<CCRef>> items;
    int Find(const CCRef& ref) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i]->IsEqual(&ref))
                return int(i);
        return -1;
    }
    template <class Pick> void EraseIf(Pick pick)
    {
        items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& e) { return pick(*e); }), items.end());
    }
    void InsertAt(int at, const CCRef& ref)
    {
        const size_t pos = at < 0 ? 0 : std::min(size_t(at), items.size());
        items.insert(items.begin() + long(pos), std::unique_ptr<CCRef>(ref.Copy()));
    }
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> out;
        for (const auto& r : items)
            out.push_back(U8(r->PrintText(nullptr)));
        return out;
    }
};

} // namespace

// Every operation, mixed at random over cells, names and regions queued more than once, keeps
// the order and the answers the rules give.
TEST(Recalc, TheRecalculationListsFollowTheirRulesThroughManyChanges)
{
    std::vector<std::unique_ptr<CCRef>> pool;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 8; ++r)
            pool.push_back(std::make_unique<CCRCRef>(c, r));
    pool.push_back(std::make_unique<CCNameRef>(u"Income"));
    pool.push_back(std::make_unique<CCNameRef>(u"Rates"));
    pool.push_back(std::make_unique<CCRegionRef>(0, 0, 1, 1));
    pool.push_back(std::make_unique<CCRegionRef>(3, 3, 3, 3));
    pool.push_back(std::make_unique<CCRegionRef>(2, 0, 4, 7));
    // Other sheets' cells and regions, as a sheet's hooks queue the users of its names.
    pool.push_back(std::make_unique<CCRef3D>(DWORD(7), CCRCRef(0, 0)));
    pool.push_back(std::make_unique<CCRef3D>(DWORD(7), CCRCRef(1, 1)));
    pool.push_back(std::make_unique<CCRef3D>(DWORD(8), CCRCRef(0, 0)));
    pool.push_back(std::make_unique<CCRef3D>(DWORD(7), CCRegionRef(0, 0, 1, 1)));

    CCRecalcList list;
    ListModel model;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 4000; ++step) {
        const CCRef& ref = *pool[next(uint32_t(pool.size()))];
        const int at = int(next(uint32_t(model.items.size() + 3))) - 1;
        switch (next(8)) {
        case 0:
            list.Add(ref);
            if (model.Find(ref) < 0)
                model.InsertAt(int(model.items.size()), ref);
            break;
        case 1:
        case 2:
            list.AddLast(ref);
            model.InsertAt(int(model.items.size()), ref);
            break;
        case 3:
            list.InsertAt(at, ref);
            model.InsertAt(at, ref);
            break;
        case 4:
            list.RemoveAt(at);
            if (at >= 0 && size_t(at) < model.items.size())
                model.items.erase(model.items.begin() + at);
            break;
        case 5:
            list.Exclude(ref);
            model.EraseIf([&](const CCRef& e) { return e.IsEqual(&ref); });
            break;
        case 6:
            list.Remove(ref);
            model.EraseIf([&](const CCRef& e) { return e.IsEqual(&ref) || e.IsInside(&ref); });
            break;
        default:
            // A sheet's hook: the dependent right behind its reference when it stood earlier.
            if (const int own = list.Find(ref), dep = list.Find(*pool[0]); own >= 0 && dep >= 0 && dep < own) {
                list.RemoveAt(dep);
                list.InsertAt(own, *pool[0]);
                model.items.erase(model.items.begin() + dep);
                model.InsertAt(own, *pool[0]);
            }
            break;
        }
        ASSERT_EQ(list.GetCount(), int(model.items.size())) << "step " << step;
        ASSERT_EQ(list.Find(ref), model.Find(ref)) << "step " << step;
        ASSERT_EQ(list.Contains(ref), model.Find(ref) >= 0) << "step " << step;
        if (step % 50 == 0) {
            ASSERT_EQ(Entries(list), model.Entries()) << "step " << step;
        }
    }
    EXPECT_EQ(Entries(list), model.Entries());
    std::vector<std::string> taken;
    for (const auto& r : list.Take())
        taken.push_back(U8(r->PrintText(nullptr)));
    EXPECT_EQ(taken, model.Entries());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Find(*pool[0]), -1);
}

// A sheet's idle list: cells queued once each by the thousand (they wait apart from the other
// entries), with other sheets' cells at the same positions, names and regions among them, cells
// taken out and put back. Every answer and the order taken keep the rules.
TEST(Recalc, TheRecalculationListsKeepTheirRulesWhileCellsQueueByTheThousand)
{
    std::vector<std::unique_ptr<CCRef>> pool;
    for (int c = 0; c < 40; ++c)
        for (int r = 0; r < 50; ++r)
            pool.push_back(std::make_unique<CCRCRef>(c, r));
    const size_t cells = pool.size();
    pool.push_back(std::make_unique<CCRef3D>(DWORD(7), CCRCRef(0, 0)));
    pool.push_back(std::make_unique<CCRef3D>(DWORD(7), CCRCRef(3, 9)));
    pool.push_back(std::make_unique<CCNameRef>(u"Income"));
    pool.push_back(std::make_unique<CCRegionRef>(0, 0, 2, 2));

    CCRecalcList list;
    ListModel model;
    uint32_t seed = 777;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int step = 0; step < 20000; ++step) {
        const uint32_t op = next(100);
        // Mostly plain cells; the others now and then.
        const CCRef& ref = *pool[next(20) == 0 ? cells + next(uint32_t(pool.size() - cells)) : next(uint32_t(cells))];
        if (op < 70) {
            list.Add(ref);
            if (model.Find(ref) < 0)
                model.InsertAt(int(model.items.size()), ref);
        } else if (op < 80) {
            list.Exclude(ref);
            model.EraseIf([&](const CCRef& e) { return e.IsEqual(&ref); });
        } else if (op < 90) {
            list.Remove(ref);
            model.EraseIf([&](const CCRef& e) { return e.IsEqual(&ref) || e.IsInside(&ref); });
        } else if (op < 97) {
            ASSERT_EQ(list.Find(ref), model.Find(ref)) << "step " << step;
        } else if (op < 99) {
            list.AddLast(ref);
            model.InsertAt(int(model.items.size()), ref);
        } else {
            std::vector<std::string> taken;
            for (const auto& r : list.Take())
                taken.push_back(U8(r->PrintText(nullptr)));
            ASSERT_EQ(taken, model.Entries()) << "step " << step;
            model.items.clear();
        }
        ASSERT_EQ(list.GetCount(), int(model.items.size())) << "step " << step;
        ASSERT_EQ(list.Contains(ref), model.Find(ref) >= 0) << "step " << step;
    }
    EXPECT_EQ(Entries(list), model.Entries());
}

// Thousands of cells queued and taken out again in a scattered order (their index's slots
// collide and close up behind each removal): every cell still queued is found where it stands,
// none taken out is, and a second entry of a cell goes with the first.
TEST(Recalc, TheRecalculationListsIndexHoldsThroughScatteredRemovals)
{
    constexpr int kCells = 6000;
    CCRecalcList list;
    const auto cell = [](int i) { return CCRCRef(BYTE(i % 256), WORD(i / 256)); };
    for (int i = 0; i < kCells; ++i)
        list.AddLast(cell(i));
    list.AddLast(cell(7)); // a second entry of one cell
    std::vector<bool> gone(kCells, false);
    uint32_t seed = 99;
    for (int n = 0; n < kCells / 2; ++n) {
        seed = seed * 1103515245u + 12345u;
        const int i = int((seed >> 8) % kCells);
        list.Exclude(cell(i));
        gone[size_t(i)] = true;
    }
    int kept = 0;
    for (int i = 0; i < kCells; ++i) {
        ASSERT_EQ(list.Contains(cell(i)), !gone[size_t(i)]) << i;
        if (!gone[size_t(i)]) {
            ASSERT_EQ(list.Find(cell(i)), kept) << i;
            ++kept;
        }
    }
    EXPECT_EQ(list.GetCount(), kept + (gone[7] ? 0 : 1));
    for (int i = 0; i < kCells; ++i)
        list.Remove(cell(i));
    EXPECT_EQ(list.GetCount(), 0);
    list.Add(cell(3));
    EXPECT_EQ(list.Find(cell(3)), 0);
}

// A sheet's hooks find, move and re-append queued dependents one after another while thousands
// wait: each step walks from the root, not over the entries in front of it (a walk from the front
// visits half the list, thousands of entries, each time).
TEST(Recalc, FindingAndMovingQueuedCellsStepsOverFewEntries)
{
    constexpr int kCells = 4000;
    CCRecalcList list;
    for (int i = 0; i < kCells; ++i)
        list.AddLast(CCRCRef(i % 200, i / 200));
    const size_t before = cells::RecalcListVisitsForTesting();
    int operations = 0;
    for (int i = kCells - 1; i >= 0; i -= 2) {
        const CCRCRef cell(i % 200, i / 200);
        ASSERT_EQ(list.Find(cell), i);
        ASSERT_TRUE(list.Contains(cell));
        operations += 2;
    }
    // Every other cell re-appended (as a name's users are), then each moved back behind the
    // cell that stood before it.
    for (int i = 1; i < kCells; i += 2) {
        const CCRCRef cell(i % 200, i / 200);
        list.Exclude(cell);
        list.AddLast(cell);
        operations += 2;
    }
    for (int i = 1; i < kCells; i += 2) {
        const CCRCRef cell(i % 200, i / 200), own((i - 1) % 200, (i - 1) / 200);
        const int at = list.Find(cell), behind = list.Find(own);
        ASSERT_GT(at, behind);
        list.RemoveAt(at);
        list.InsertAt(behind + 1, cell);
        operations += 4;
    }
    const size_t perOperation = (cells::RecalcListVisitsForTesting() - before) / size_t(operations);
    EXPECT_LT(perOperation, 100u) << "a walk over the entries in front";
    for (int i = 0; i < kCells; i += 397) {
        EXPECT_EQ(list.Find(CCRCRef(i % 200, i / 200)), i);
    }
    EXPECT_EQ(list.GetCount(), kCells);
}

// A document's fields are named cells, deleted one by one while thousands of cells and names
// wait beside a few ranges and 3-D entries: each removal takes its own entries and the ranges
// or 3-D entries that lie in it, compares only those few beside its key (not every entry, each
// name as text), and leaves the others in their order.
TEST(Recalc, RemovingACellOrNameComparesOnlyTheRangesBesideItsKey)
{
    constexpr int kCells = 3000;
    CCRecalcList list;
    const auto cell = [](int i) { return CCRCRef(BYTE(i % 200), WORD(i / 200)); };
    const auto name = [](int i) {
        const std::string digits = std::to_string(i);
        return CCNameRef(u"Field" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(digits.begin(), digits.end()));
    };
    const CCRegionRef wide(0, 0, 5, 5), single(7, 0, 7, 0); // the single one lies in cell 7
    const CCRef3D onSheet(0, cell(9)), elsewhere(3, cell(11));
    list.AddLast(wide);
    list.AddLast(single);
    list.AddLast(onSheet);
    list.AddLast(elsewhere);
    for (int i = 0; i < kCells; ++i) {
        list.AddLast(cell(i));
        list.AddLast(name(i));
    }
    ASSERT_EQ(list.GetCount(), 4 + 2 * kCells);
    const size_t before = cells::RecalcListVisitsForTesting();
    list.Remove(cell(7));
    EXPECT_FALSE(list.Contains(cell(7)));
    EXPECT_EQ(list.Find(single), -1);
    EXPECT_EQ(list.Find(wide), 0);
    list.Remove(cell(9));
    EXPECT_EQ(list.Find(onSheet), -1);
    EXPECT_EQ(list.Find(elsewhere), 1);
    // A name goes by its key, whatever its case.
    CCNameRef upper(u"FIELDB1");
    list.Remove(upper);
    EXPECT_FALSE(list.Contains(name(1)));
    for (int i = 0; i < kCells; i += 2) {
        list.Remove(name(i));
        list.Remove(cell(i));
    }
    const size_t perRemoval = (cells::RecalcListVisitsForTesting() - before) / size_t(kCells + 2);
    EXPECT_LT(perRemoval, 100u) << "a walk over every entry";
    // What stays keeps its order: the wide range, the other sheet's cell, then the odd cells
    // and names as queued (cells 7 and 9 and name 1 gone).
    EXPECT_EQ(list.Find(wide), 0);
    EXPECT_EQ(list.Find(elsewhere), 1);
    EXPECT_EQ(list.Find(cell(1)), 2);
    EXPECT_EQ(list.Find(cell(3)), 3);
    EXPECT_EQ(list.Find(name(3)), 4);
    EXPECT_EQ(list.Find(cell(5)), 5);
    EXPECT_EQ(list.Find(cell(0)), -1);
    EXPECT_EQ(list.Find(name(0)), -1);
    EXPECT_TRUE(list.Contains(name(kCells - 1)));
    EXPECT_EQ(list.GetCount(), 2 + 2 * (kCells / 2) - 3);
}

TEST(Recalc, ASheetsHookAddsDependentsTheGraphDoesNotKnow)
{
    CCPlainWorkbook wb;
    auto* s = new HookedSheet(u"Sheet1");
    std::unique_ptr<HookedSheet> own(s);
    wb.AddSheet(s);
    s->ctx()->SetLCTX(&cells::invariant_LCTX);
    s->Enter(u"A1", u"1");
    s->Enter(u"B1", u"=A1*2");
    s->Enter(u"C9", u"=Z5+1"); // the hook's extra user of A1: no registration on it
    s->Enter(u"C8", u"=B1+1");
    s->DoIdle(TRUE);

    // The engine's own hooks: the formulas registered on the reference, each queued once.
    CCRecalcList list;
    const CCRCRef b1(1, 0);
    s->CCCellManager::ProcessDependents(&b1, list);
    EXPECT_EQ(Entries(list), (std::vector<std::string>{"C8"}));
    s->CCCellManager::ProcessDependents(&b1, list);
    EXPECT_EQ(list.GetCount(), 1);
    s->CCCellManager::PatchProcessDependents(&b1, list);
    EXPECT_EQ(list.GetCount(), 1);
    s->CCCellManager::ProcessDependents(nullptr, list);
    EXPECT_EQ(list.GetCount(), 1);

    // The engine's size of a reference.
    SIZE size{};
    const CCRegionRef back(3, 9, 1, 2);
    EXPECT_TRUE(s->RefSize(&back, size));
    EXPECT_EQ(size.cx, 3);
    EXPECT_EQ(size.cy, 8);
    const CCNameRef name(u"Nothing");
    EXPECT_FALSE(s->RefSize(&name, size));
    EXPECT_EQ(size.cx, 0);

    // Without defined names the recalculation needs no lists (the graph holds the engine's
    // own): B1 and C8 only.
    long long before = s->GetEvaluationCount();
    s->Enter(u"A1", u"5");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->processed, 0);
    EXPECT_EQ(s->GetEvaluationCount() - before, 2);
    EXPECT_EQ(U8(s->Shown(u"C8")), "11");
    // With a name the sheet's hooks run for each change before the evaluation: C9 joins.
    const CCRCRef z1(25, 0);
    ASSERT_TRUE(wb.DefineName(u"Spot", s, z1));
    s->DoIdle(TRUE);
    before = s->GetEvaluationCount();
    s->Enter(u"A1", u"6");
    s->DoIdle(TRUE);
    EXPECT_EQ(s->processed, 1);
    EXPECT_EQ(s->patched, 1);
    EXPECT_EQ(s->GetEvaluationCount() - before, 3);
    EXPECT_EQ(U8(s->Shown(u"B1")), "12");
    EXPECT_EQ(U8(s->Shown(u"C8")), "13");
    EXPECT_EQ(U8(s->Shown(u"C9")), "1");
    wb.RemoveSheet(s);
}

// Growing sums (B<k> = SUM($A$1..A<k>)) over a column of formulas: every formula is evaluated
// once, after the cells it reads, each cell of the column is read once per run (each sum adds
// its new row to the one before), and neither the graph nor a run holds an entry per cell of
// every range.
TEST(Recalc, GrowingSumsReadEachRangeOnce)
{
    Book b;
    const int n = 2000;
    b.Set(u"C1", u"1");
    for (int r = 0; r < n; ++r) {
        b.Set(Name(0, r), u"=$C$1*" + U16(std::to_string(r + 1)));
        b.Set(Name(1, r), u"=SUM($A$1.." + Name(0, r) + u")");
    }
    b.Calc();
    const double total = double(n) * (n + 1) / 2;
    EXPECT_EQ(b.Num(Name(1, n - 1)), total);
    EXPECT_EQ(b.Num(Name(1, 9)), 55);
    EXPECT_LE(b.sheet->Graph().RangeIndexEntriesForTesting(), size_t(n) * 32);
    long long evaluations = b.sheet->GetEvaluationCount();
    unsigned long long read = cells::eval::CellsReadForTesting();
    b.Set(u"C1", u"2");
    b.Calc();
    EXPECT_EQ(b.sheet->GetEvaluationCount() - evaluations, 2 * n);
    // $C$1 once per A cell, then each A cell once: the sums of fewer rows than a run keeps
    // in columns (31) read their cells, the longer ones add their last row to the running
    // total (B1's one cell once more, for its format).
    EXPECT_EQ(cells::eval::CellsReadForTesting() - read, (unsigned long long)(n + n + 31 * 32 / 2 + 1));
    EXPECT_LE(cells::Recalculator::LastRunNodesForTesting(), size_t(2 * n + 1));
    EXPECT_EQ(b.Num(Name(1, n - 1)), 2 * total);
    // One cell at the top: every sum follows, the other A cells stay.
    evaluations = b.sheet->GetEvaluationCount();
    b.Set(u"A1", u"1000");
    b.Calc();
    EXPECT_EQ(b.sheet->GetEvaluationCount() - evaluations, n);
    EXPECT_EQ(b.Num(Name(1, n - 1)), 2 * total - 2 + 1000);
    // The same through a full recalculation.
    evaluations = b.sheet->GetEvaluationCount();
    b.sheet->RecalcAll();
    EXPECT_EQ(b.sheet->GetEvaluationCount() - evaluations, 2 * n - 1);
    EXPECT_EQ(b.Num(Name(1, n - 1)), 2 * total - 2 + 1000);
}

// Ranges that overlap, share cells with cycles and lie on other sheets keep their order.
TEST(Recalc, RangesOrderTheirFormulas)
{
    Book b;
    CCPlainSheet* other = b.Add(u"Other");
    b.Set(u"A1", u"=Other!B1*2");
    b.Set(u"B1", u"3", other);
    b.Set(u"A2", u"=SUM(A1..A1)+1");
    b.Set(u"A3", u"=SUM(A1..A2)+SUM(C1..C2)");
    b.Set(u"C2", u"=A2*10");
    b.Set(u"D1", u"=SUM(A1..C3)");
    b.Set(u"A1", u"=SUM(Other!B1..B3)", other);
    b.Calc();
    EXPECT_EQ(b.Num(u"A1"), 6);
    EXPECT_EQ(b.Num(u"A2"), 7);
    EXPECT_EQ(b.Num(u"A3"), 83);
    EXPECT_EQ(b.Num(u"D1"), 6 + 7 + 83 + 70);
    b.Set(u"B2", u"4", other);
    b.Set(u"B1", u"5", other);
    b.Calc(other);
    b.Calc();
    EXPECT_EQ(b.Num(u"A1"), 10);
    EXPECT_EQ(b.Num(u"A3"), 10 + 11 + 110);
    EXPECT_EQ(b.Num(u"D1"), 10 + 11 + 131 + 110);
}

// Exact lookups of one run index their key column once: formulas that change the keys come
// first, the first of equal keys wins, texts match without case and numbers as "=" holds them.
TEST(Recalc, ExactLookupsOfOneRunIndexTheirKeysOnce)
{
    Book b;
    const int rows = 200, lookups = 160;
    b.Set(u"X1", u"1");
    for (int r = 0; r < rows; ++r) {
        b.Set(Name(24, r), u"=" + U16(std::to_string(r % 150)) + u"*$X$1");
        b.Set(Name(25, r), U16(std::to_string(r)));
    }
    b.Set(Name(24, rows - 1), u"'Key");
    for (int i = 0; i < lookups; ++i)
        b.Set(Name(0, i), u"=VLOOKUP(" + U16(std::to_string(i % 160)) + u"*$X$1,$Y$1..$Z$" +
                              U16(std::to_string(rows)) + u",2,FALSE)");
    b.Set(u"B1", u"=MATCH(\"key\",Y1..Y" + U16(std::to_string(rows)) + u",0)");
    b.Set(u"B2", u"=VLOOKUP(0.1+0.2,{0.3,\"near\"},2,FALSE)");
    b.Set(u"B3", u"=MATCH(0.30000000000000004*$X$1,C1..C20,0)");
    b.Set(u"C7", u"=0.3*$X$1");
    b.Calc();
    EXPECT_EQ(b.Num(u"A1"), 0);
    EXPECT_EQ(b.Num(u"A21"), 20);
    EXPECT_EQ(b.Shown(u"A156"), "#N/A");
    EXPECT_EQ(b.Num(u"B1"), rows);
    EXPECT_EQ(b.Shown(u"B2"), "near");
    EXPECT_EQ(b.Num(u"B3"), 7);
    unsigned long long read = cells::eval::CellsReadForTesting();
    b.Set(u"X1", u"2");
    b.Calc();
    // Keys 0, 2, 4 ... now: key 2*i is row i again; 150..159 (and odd keys past 149) are gone.
    EXPECT_EQ(b.Num(u"A11"), 10);
    EXPECT_EQ(b.Num(u"A100"), 99);
    EXPECT_EQ(b.Num(u"B3"), 7);
    // The keys once, not once per lookup.
    EXPECT_LT(cells::eval::CellsReadForTesting() - read, (unsigned long long)(rows * 4 + lookups * 4));
    // In a cycle a lookup searches as before.
    b.Set(u"Y1", u"=A1*0");
    b.Calc();
    EXPECT_EQ(b.Num(u"A21"), 20);
}

// Sums that come before the cells they add in the sheet's order, over columns that change in
// the same run, see every new value.
TEST(Recalc, SumsOverCellsTheRunChangesSeeTheirNewValues)
{
    Book b;
    const int n = 300;
    b.Set(u"D1", u"1");
    for (int r = 0; r < n; ++r) {
        b.Set(Name(0, r), u"=SUM($B$1.." + Name(1, r) + u")+SUM(" + Name(2, 0) + u".." + Name(2, n - 1 - r) + u")");
        b.Set(Name(1, r), u"=$D$1*" + U16(std::to_string(r + 1)));
        b.Set(Name(2, r), u"=" + Name(1, r) + u"*2");
    }
    auto expect = [&](double d) {
        for (int r : {0, 31, 32, 150, n - 1}) {
            double k = r + 1, m = n - r;
            EXPECT_EQ(b.Num(Name(0, r)), d * (k * (k + 1) / 2 + m * (m + 1))) << r;
        }
    };
    b.Calc();
    expect(1);
    b.Set(u"D1", u"3");
    b.Calc();
    expect(3);
    b.Set(Name(1, 40), u"0");
    b.Calc();
    EXPECT_EQ(b.Num(Name(0, n - 1)), 3 * (double(n) * (n + 1) / 2 - 41) + 3 * 2);
}

// Growing sums and averages from the run's running totals give what adding the cells gives
// (the two-argument SUM adds them one by one): fractions to the last digit, texts and logicals
// skipped, the first error of the range, a change in the middle of the column.
TEST(Recalc, RunningTotalsAgreeWithAddingTheCells)
{
    Book b;
    const int n = 120;
    b.Set(u"Z1", u"1");
    for (int r = 0; r < n; ++r) {
        std::u16string v = u"=$Z$1*" + U16(std::to_string(r)) + u"/10+0.1";
        if (r == 50)
            v = u"'text";
        else if (r == 60)
            v = u"=TRUE";
        else if (r == 90)
            v = u"=1/($Z$1-1)";
        b.Set(Name(0, r), v);
        b.Set(Name(1, r), u"=SUM($A$1.." + Name(0, r) + u")");
        b.Set(Name(2, r), u"=SUM($A$1.." + Name(0, r) + u",0)");
        b.Set(Name(3, r), u"=AVERAGE($A$1.." + Name(0, r) + u")");
        b.Set(Name(4, r), u"=SUM($A$1.." + Name(0, r) + u",0)/COUNT($A$1.." + Name(0, r) + u")");
    }
    auto agree = [&](const char* when) {
        for (int r = 0; r < n; ++r) {
            ASSERT_EQ(b.Shown(Name(1, r)), b.Shown(Name(2, r))) << when << " row " << r + 1;
            ASSERT_EQ(b.Shown(Name(3, r)), b.Shown(Name(4, r))) << when << " row " << r + 1;
            if (r < 90) {
                ASSERT_EQ(b.Num(Name(1, r)), b.Num(Name(2, r))) << when << " row " << r + 1;
            }
        }
    };
    b.Calc();
    agree("first");
    EXPECT_EQ(b.Shown(Name(1, n - 1)), "#DIV/0!");
    b.Set(u"Z1", u"3");
    b.Calc();
    agree("after Z1");
    b.Set(Name(0, 70), u"1000");
    b.Calc();
    agree("after A71");
    EXPECT_EQ(b.Num(Name(1, 89)) - b.Num(Name(1, 69)), b.Num(Name(2, 89)) - b.Num(Name(2, 69)));
}

namespace {
// A sheet that counts the engine's questions about its extent: a program's sheet may answer
// them by looking at every cell (the content and formatting it shows).
class ExtentCountingSheet : public CCPlainSheet {
public:
    using CCPlainSheet::CCPlainSheet;
    void GetUsedExtent(int& lastCol, int& lastRow) override
    {
        ++asked;
        CCPlainSheet::GetUsedExtent(lastCol, lastRow);
    }
    int asked = 0;
};
} // namespace

// Aggregates over tall ranges read the run's columns without asking the sheet for its extent
// once per formula; rows past a column's last cell are empty, however tall the range.
TEST(Recalc, TallRangesDoNotAskForTheExtentPerFormula)
{
    CCPlainWorkbook wb;
    auto* s = new ExtentCountingSheet(u"Sheet1");
    std::unique_ptr<ExtentCountingSheet> own(s);
    wb.AddSheet(s);
    s->ctx()->SetLCTX(&cells::invariant_LCTX);
    const int n = 500;
    s->Enter(u"D1", u"1");
    for (int r = 0; r < n; ++r) {
        s->Enter(Name(0, r), u"=$D$1*" + U16(std::to_string(r + 1)));
        s->Enter(Name(1, r), u"=SUM($A$1.." + Name(0, r) + u")");
        s->Enter(Name(2, r), u"=SUM(A1..A65536)-" + Name(1, n - 1));
    }
    s->DoIdle(TRUE);
    s->asked = 0;
    s->Enter(u"D1", u"2");
    s->DoIdle(TRUE);
    EXPECT_LT(s->asked, 10);
    const double total = double(n) * (n + 1);
    EXPECT_EQ(s->ValueAt(Name(1, n - 1))->GetDouble(), total);
    EXPECT_EQ(s->ValueAt(Name(2, 7))->GetDouble(), 0);
    EXPECT_EQ(U8(s->Shown(Name(1, 1))), "6");
    wb.RemoveSheet(s);
}

// A sheet loaded at once (its formulas registered together and calculated in one run over
// them all) gives the values entering gives, also to the formulas of another sheet that read it
// (reached from its cells, not among the run's own), follows edits through its nested and
// shared ranges afterwards, and does the same in a second book made after the first is gone.
TEST(Recalc, LoadedSheetsCalculateForTheirReadersAndFollowEdits)
{
    struct Case {
        const char* formula; // of B<i>, i the row
        double b50;          // after the load
        double b50Edited;    // after A1 = 101
    };
    const Case cases[] = {
        {"=SUM($A$1..A{i})", 1275, 1375},           // growing ranges, nested one in another
        {"=COUNTIF($A$1..$A$50,\">25\")", 25, 26},   // one range all share
        {"=A{i}*2+B{p}", 2550, 2750},                // a chain down the column
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.formula) + " round " + std::to_string(round));
            Book b;
            CCPlainSheet* reader = b.Add(u"Reader");
            // Entered before the load: its registrations on the sheet exist already.
            b.Set(u"A1", u"=Sheet1!B50+1", reader);
            b.Set(u"A2", u"=SUM(Sheet1!B1..B50)", reader);
            b.Calc(reader);
            {
                CCLoad load;
                load.Add(*b.sheet);
                for (int i = 1; i <= 50; ++i) {
                    std::string f = c.formula;
                    for (auto [token, value] : {std::pair{"{i}", i}, std::pair{"{p}", i - 1}})
                        for (size_t at; (at = f.find(token)) != std::string::npos;)
                            f.replace(at, 3, std::to_string(value));
                    if (i == 1)
                        f = f.find("B0") != std::string::npos ? "=A1*2" : f;
                    b.Set(U16("B" + std::to_string(i)), U16(f));
                    b.Set(U16("A" + std::to_string(i)), U16(std::to_string(i)));
                }
                b.Set(u"C1", u"=SUM(B1..B50)");
                load.Finish();
            }
            EXPECT_EQ(b.sheet->ValueAt(u"B50")->GetDouble(), c.b50);
            double sum = 0;
            for (int i = 1; i <= 50; ++i)
                sum += b.sheet->ValueAt(U16("B" + std::to_string(i)))->GetDouble();
            EXPECT_EQ(b.sheet->ValueAt(u"C1")->GetDouble(), sum);
            EXPECT_EQ(reader->ValueAt(u"A1")->GetDouble(), c.b50 + 1);
            EXPECT_EQ(reader->ValueAt(u"A2")->GetDouble(), sum);

            b.Set(u"A1", u"101");
            b.Calc();
            EXPECT_EQ(b.Num(u"B50"), c.b50Edited);
            reader->DoIdle(TRUE);
            EXPECT_EQ(b.Num(u"A1", reader), c.b50Edited + 1);
            double edited = 0;
            for (int i = 1; i <= 50; ++i)
                edited += b.Num(U16("B" + std::to_string(i)));
            EXPECT_EQ(b.Num(u"C1"), edited);
            EXPECT_EQ(b.Num(u"A2", reader), edited);
        }
    }
}

// A load's run orders hundreds of formulas on two sheets whatever order their cells were
// entered in: growing sums over a column to their right, a chain down that column and sums on
// another sheet over the first sheet's sums come out as calculated one by one.
TEST(Recalc, ALoadOrdersManyFormulasEnteredInAnyOrder)
{
    constexpr int kRows = 300;
    enum Order { RowByRow, Reversed, ColumnByColumn, Shuffled };
    for (Order order : {RowByRow, Reversed, ColumnByColumn, Shuffled}) {
        SCOPED_TRACE(int(order));
        Book b;
        CCPlainSheet* other = b.Add(u"Other");
        struct Entry {
            std::u16string cell, text;
            CCPlainSheet* sheet;
        };
        std::vector<Entry> entries;
        for (int i = 1; i <= kRows; ++i) {
            const std::string r = std::to_string(i), p = std::to_string(i - 1);
            entries.push_back({U16("A" + r), U16("=SUM($C$1..C" + r + ")"), nullptr});
            entries.push_back({U16("B" + r), U16(r), nullptr});
            entries.push_back({U16("C" + r), U16(i == 1 ? "=B1*2" : "=B" + r + "*2+C" + p), nullptr});
            entries.push_back({U16("A" + r), U16("=SUM(Sheet1!A1..A" + r + ")-Sheet1!C" + r), other});
        }
        if (order == Reversed)
            std::reverse(entries.begin(), entries.end());
        if (order == ColumnByColumn)
            std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
                return std::pair(x.sheet != nullptr, x.cell[0]) < std::pair(y.sheet != nullptr, y.cell[0]);
            });
        if (order == Shuffled)
            std::shuffle(entries.begin(), entries.end(), std::mt19937(5));
        {
            CCLoad load;
            load.Add(*b.sheet);
            load.Add(*other);
            for (const Entry& e : entries)
                b.Set(e.cell, e.text, e.sheet);
            load.Finish();
        }
        double chain = 0, sums = 0, total = 0;
        for (int i = 1; i <= kRows; ++i) {
            const std::string r = std::to_string(i);
            chain += 2.0 * i;
            sums += chain;
            total += sums;
            ASSERT_EQ(b.sheet->ValueAt(U16("C" + r))->GetDouble(), chain) << i;
            ASSERT_EQ(b.sheet->ValueAt(U16("A" + r))->GetDouble(), sums) << i;
            ASSERT_EQ(other->ValueAt(U16("A" + r))->GetDouble(), total - chain) << i;
        }
    }
}
