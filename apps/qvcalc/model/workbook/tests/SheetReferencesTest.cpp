#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/mfc/Array.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <memory>

using booktest::BookTest;

namespace {

class SheetReferences : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 2;
        m_book = NewBook();
        m_sheet = m_book->GetSheet(0);
    }
    void TearDown() override
    {
        Close(m_book);
        BookTest::TearDown();
    }
    double Number(const CCRef& ref, int index = 0)
    {
        CCCellValue v;
        EXPECT_TRUE(m_sheet->GetValue(&ref, v, index));
        return v.GetDouble();
    }
    CSWorkbook* m_book = nullptr;
    CSDoc* m_sheet = nullptr;
};

} // namespace

TEST_F(SheetReferences, ValuesSizesAndItemsOfCellsAndRanges)
{
    CSDoc& s = *m_sheet;
    for (int col = 1; col <= 3; ++col)
        for (int row = 1; row <= 2; ++row)
            Enter(s, col, row, u"1");
    Enter(s, 2, 2, u"42");
    // B2:D3 index 4 is row 2 + 4 / 3, column B + 4 mod 3: C3.
    const CCRegionRef block(1, 1, 3, 2);
    EXPECT_EQ(Number(block, 4), 42);
    CCCellValue v;
    EXPECT_TRUE(s.GetValue(&block, v, 99));
    EXPECT_TRUE(v.IsEmpty());
    const CCRCRef empty(9, 9);
    EXPECT_TRUE(s.GetValue(&empty, v, 0));
    EXPECT_TRUE(v.IsEmpty());
    const CCNameRef undefined(u"Nowhere");
    EXPECT_FALSE(s.GetValue(&undefined, v, 0));

    EXPECT_EQ(s.GetRefSize(&block).cx, 3);
    EXPECT_EQ(s.GetRefSize(&block).cy, 2);
    EXPECT_EQ(s.GetRefSize(&empty).cx, 1);
    EXPECT_EQ(s.GetRefSize(&undefined).cx, 0);

    std::vector<std::u16string> items;
    const CCRegionRef b1d9(1, 0, 3, 8), d9b1(3, 8, 1, 0);
    ASSERT_TRUE(s.GetItems(&b1d9, items));
    EXPECT_EQ(items, (std::vector<std::u16string>{u"B", u"C", u"D"}));
    items.clear();
    ASSERT_TRUE(s.GetItems(&d9b1, items));
    EXPECT_EQ(items, (std::vector<std::u16string>{u"B", u"C", u"D"}));

    const CCRegionRef c3(2, 2, 2, 2);
    EXPECT_TRUE(s.IsSingleValue(&c3));
    EXPECT_FALSE(s.IsSingleValue(&block));
    EXPECT_EQ(s.GetCellForRef(&c3), s.FindCell(2, 2));
    EXPECT_EQ(s.GetCellForRef(&block), nullptr);
    EXPECT_EQ(CSDataTable::PrintRowName(0), u"1");
    EXPECT_EQ(CSDataTable::PrintColumnName(255), u"IV");
}

TEST_F(SheetReferences, SetValueTakesCellsOnly)
{
    CSDoc& s = *m_sheet;
    Enter(s, 0, 0, u"5");
    const CCRegionRef range(0, 0, 1, 1);
    EXPECT_FALSE(s.SetValue(&range, CCCellValue(7.0)));
    EXPECT_EQ(Text(s, 0, 0), u"5");
    const CCRCRef a1(0, 0);
    ASSERT_TRUE(s.SetValue(&a1, CCCellValue()));
    EXPECT_EQ(s.FindCell(0, 0), nullptr);
    const CCRCRef b7(1, 6);
    ASSERT_TRUE(s.SetValue(&b7, CCCellValue(3.0)));
    EXPECT_EQ(Number(b7), 3);
}

TEST_F(SheetReferences, NamesAnswerThroughTheirArea)
{
    CSDoc& s = *m_sheet;
    CSNameManager& names = m_book->GetNameManager();
    Enter(s, 1, 1, u"8");
    ASSERT_TRUE(names.DefineName(u"=A1..B2", *s.ctx(), 0, &s, u"Block"));
    ASSERT_TRUE(names.DefineName(u"=B2", *s.ctx(), 0, &s, u"One"));
    ASSERT_TRUE(names.DefineName(u"=A1,C3", *s.ctx(), 0, &s, u"Two"));
    ASSERT_EQ(names.FindName(u"Two")->areas.GetCount(), 2);

    const CCNameRef block(u"Block"), one(u"One"), two(u"Two");
    std::unique_ptr<CCRef> translated(s.TranslateNameRef(&block));
    ASSERT_NE(translated, nullptr);
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    ASSERT_TRUE(translated->GetRect(c1, r1, c2, r2));
    EXPECT_EQ((std::vector<int>{c1, r1, c2, r2}), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(s.TranslateNameRef(&two), nullptr);

    EXPECT_EQ(Number(one), 8);
    EXPECT_EQ(Number(block, 3), 8);
    EXPECT_TRUE(s.IsSingleValue(&one));
    EXPECT_FALSE(s.IsSingleValue(&block));
    EXPECT_EQ(s.GetCellForRef(&one), s.FindCell(1, 1));
    EXPECT_TRUE(s.IsValidRef(&one));
    EXPECT_EQ(s.GetRefSize(&block).cy, 2);
    // Two areas make one column of their cells, area after area.
    Enter(s, 2, 2, u"9");
    EXPECT_EQ(s.GetRefSize(&two).cx, 1);
    EXPECT_EQ(s.GetRefSize(&two).cy, 2);
    EXPECT_EQ(Number(two, 1), 9);
    CCCellValue past;
    EXPECT_TRUE(s.GetValue(&two, past, 2));
    EXPECT_TRUE(past.IsEmpty());
    EXPECT_FALSE(s.IsSingleValue(&two));

    CSDataTable* holder = nullptr;
    CSRange rect;
    ASSERT_TRUE(s.RefToRect(&two, holder, rect));
    EXPECT_EQ(rect, (CSRange{0, 0, 0, 0}));
    EXPECT_EQ(holder, &s);
    const CCNameRef missing(u"Missing");
    EXPECT_FALSE(s.RefToRect(&missing, holder, rect));

    CStringArray sources;
    EXPECT_FALSE(s.GetDataSources(sources, 3));
    ASSERT_TRUE(s.GetDataSources(sources, 7));
    ASSERT_EQ(sources.GetSize(), 4);
    EXPECT_EQ(std::u16string(sources.GetAt(1).GetString()), u"Block");
}

TEST_F(SheetReferences, CompoundRecordsWriteBelowTheTopRow)
{
    CSDoc& s = *m_sheet;
    ASSERT_TRUE(m_book->GetNameManager().DefineName(u"=B2..C5", *s.ctx(), 0, &s, u"Table"));
    const CCNameRef table(u"Table");
    ASSERT_TRUE(s.SetValueInCompound(&table, u"C", 1, CCCellValue(11.0)));
    EXPECT_EQ(Text(s, 2, 2), u"11");
    struct Case {
        const char16_t* column;
        DWORD record;
    } refused[] = {{u"D", 1}, {u"A", 1}, {u"C", 0}, {u"C", 5}, {u"C1", 1}, {u"", 1}};
    for (const Case& c : refused)
        EXPECT_FALSE(s.SetValueInCompound(&table, c.column, c.record, CCCellValue(1.0)))
            << booktest::U8(c.column) << " " << c.record;
    ASSERT_TRUE(s.SetValueInCompound(&table, u"B", 4, CCCellValue(4.0)));
    EXPECT_EQ(Text(s, 1, 5), u"4");
}

// A changed cell inside a defined name recalculates the name's users, and their users after
// them, whether the name lies on this sheet or on another one.
TEST_F(SheetReferences, NamesRecalculateTheirUsersInOrder)
{
    CSDoc& s = *m_sheet;
    CSDoc& other = *m_book->GetSheet(1);
    CSNameManager& names = m_book->GetNameManager();
    Enter(s, 1, 0, u"2");
    Enter(other, 0, 0, u"10");
    ASSERT_TRUE(names.DefineName(u"=B1", *s.ctx(), 0, &s, u"Markup"));
    m_book->AddNameForReference(u"Far", u"Sheet2!A1");
    Enter(s, 0, 0, u"=Markup*2");
    Enter(s, 2, 0, u"=A1+1");
    Enter(s, 3, 0, u"=Far+1");
    s.RecalculateAll();
    ASSERT_EQ(Text(s, 0, 0), u"4");
    ASSERT_EQ(Text(s, 3, 0), u"11");

    Enter(s, 1, 0, u"5");
    s.DoIdle(TRUE);
    EXPECT_EQ(Text(s, 0, 0), u"10");
    EXPECT_EQ(Text(s, 2, 0), u"11"); // after its precedent, not before
    Enter(other, 0, 0, u"20");
    other.DoIdle(TRUE);
    s.DoIdle(TRUE);
    EXPECT_EQ(Text(s, 3, 0), u"21");
    // A redefined name moves its users to the new area.
    ASSERT_TRUE(names.DefineName(u"=B2", *s.ctx(), 0, &s, u"Markup"));
    Enter(s, 1, 1, u"7");
    s.DoIdle(TRUE);
    EXPECT_EQ(Text(s, 0, 0), u"14");
    EXPECT_EQ(Text(s, 2, 0), u"15");
    Enter(s, 1, 0, u"100");
    s.DoIdle(TRUE);
    EXPECT_EQ(Text(s, 0, 0), u"14");
}

namespace {

// The references' texts as this sheet prints them, sorted.
std::vector<std::u16string> Texts(CSDoc& sheet, const std::vector<std::unique_ptr<CCRef>>& refs)
{
    std::vector<std::u16string> out;
    for (const auto& r : refs)
        out.push_back(r->PrintText(sheet.ctx(), 0));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// The dependents the engine's callers ask for: a name's users, a range's, another sheet's as
// 3-D references, each once; then one moved and others unregistered.
TEST_F(SheetReferences, DependentsLoadMoveAndGo)
{
    CSDoc& s = *m_sheet;
    CSDoc& other = *m_book->GetSheet(1);
    ASSERT_TRUE(m_book->GetNameManager().DefineName(u"=A5..A6", *s.ctx(), 0, &s, u"Pair"));
    Enter(s, 0, 4, u"2");
    Enter(s, 2, 0, u"=SUM(Pair)");
    Enter(s, 2, 1, u"=A5*2");
    Enter(s, 2, 2, u"=SUM(A1..A9)");
    Enter(s, 3, 0, u"=Sheet2!A1");
    Enter(other, 0, 0, u"=Sheet1!A5+1");
    Enter(other, 1, 0, u"=A1");
    s.RecalculateAll();
    other.RecalculateAll();

    const CCRCRef a5(0, 4), empty(9, 9);
    using Texts16 = std::vector<std::u16string>;
    EXPECT_EQ(Texts(s, s.LoadDependencies(&a5)), (Texts16{u"C1", u"C2", u"C3", u"Sheet2!A1"}));
    const CCRegionRef column(0, 0, 0, 9);
    EXPECT_EQ(Texts(s, s.LoadDependencies(&column)), (Texts16{u"C1", u"C2", u"C3", u"Sheet2!A1"}));
    EXPECT_TRUE(s.LoadDependencies(&empty).empty());
    const CCRef3D farA1(other.GetId(), CCRCRef(0, 0));
    EXPECT_EQ(Texts(s, s.LoadDependencies(&farA1)), (Texts16{u"D1", u"Sheet2!B1"}));

    EXPECT_EQ(s.GetItemForRef(&a5), s.FindCell(4, 0));
    EXPECT_EQ(s.GetItemForRef(&farA1), other.FindCell(0, 0));
    EXPECT_EQ(s.GetItemForRef(&empty), nullptr);
    EXPECT_EQ(s.GetItemForRef(&column), nullptr);

    // C2's registration on A5 moves to E2; nothing moves without an item.
    const CCRCRef c2(2, 1), e2(4, 1);
    EXPECT_TRUE(s.MoveFormula(&a5, c2, e2));
    EXPECT_EQ(Texts(s, s.LoadDependencies(&a5)), (Texts16{u"C1", u"C3", u"E2", u"Sheet2!A1"}));
    EXPECT_FALSE(s.MoveFormula(&empty, c2, e2));
    EXPECT_FALSE(s.MoveFormula(&column, c2, e2));

    s.UnRegisterDependent(s.GetItemForRef(&a5), e2);
    EXPECT_EQ(Texts(s, s.LoadDependencies(&a5)), (Texts16{u"C1", u"C3", u"Sheet2!A1"}));
    s.UnRegisterDependent(farA1, CCRCRef(3, 0));
    EXPECT_EQ(Texts(s, s.LoadDependencies(&farA1)), (Texts16{u"Sheet2!B1"}));
}

namespace {

// The list's entries as this sheet prints them, in order.
std::vector<std::u16string> Entries(CSDoc& sheet, const CCRecalcList& list)
{
    std::vector<std::u16string> out;
    for (int i = 0; const CCRef* r = list.GetAt(i); ++i)
        out.push_back(r->PrintText(sheet.ctx(), 0));
    return out;
}

} // namespace

// Two names over A5 (Alpha = A5:A6, Beta = A5), their users on both sheets and a formula that
// reads A5 itself: how a change of A5 orders the recalculation list.
class NameDependents : public SheetReferences {
protected:
    void SetUp() override
    {
        SheetReferences::SetUp();
        CSDoc& s = *m_sheet;
        CSDoc& other = *m_book->GetSheet(1);
        ASSERT_TRUE(m_book->GetNameManager().DefineName(u"=A5..A6", *s.ctx(), 0, &s, u"Alpha"));
        ASSERT_TRUE(m_book->GetNameManager().DefineName(u"=A5", *s.ctx(), 0, &s, u"Beta"));
        Enter(s, 0, 4, u"2");
        Enter(s, 2, 0, u"=SUM(Alpha)");
        Enter(s, 2, 1, u"=Beta*2");
        Enter(s, 2, 2, u"=A5+1");
        Enter(other, 0, 0, u"=Beta+1");
    }
    std::u16string Print(const CCRef& ref) { return ref.PrintText(m_sheet->ctx(), 0); }
};

TEST_F(NameDependents, ProcessingMovesEachNamesUsersToTheEndThenAddsTheEnginesOwn)
{
    CSDoc& s = *m_sheet;
    using Texts16 = std::vector<std::u16string>;
    const CCRCRef a5(0, 4), c1(2, 0), z9(25, 8), a7(0, 6);
    CCRecalcList list;
    list.AddLast(a5);
    list.AddLast(c1);
    list.AddLast(z9);
    s.ProcessDependents(&a5, list);
    // Alpha's user C1 leaves its place for the end; then Beta's users, sheet by sheet; then
    // the formula registered on A5 alone.
    EXPECT_EQ(Entries(s, list), (Texts16{u"A5", u"Z9", u"C1", u"C2", u"Sheet2!A1", u"C3"}));
    // Processing again moves the names' users behind what the engine added.
    s.ProcessDependents(&a5, list);
    EXPECT_EQ(Entries(s, list), (Texts16{u"A5", u"Z9", u"C3", u"C1", u"C2", u"Sheet2!A1"}));

    // A cell no name covers and nothing reads adds nothing; A6 is Alpha's only.
    CCRecalcList other;
    s.ProcessDependents(&a7, other);
    EXPECT_EQ(other.GetCount(), 0);
    const CCRCRef a6(0, 5);
    s.ProcessDependents(&a6, other);
    EXPECT_EQ(Entries(s, other), (Texts16{u"C1"}));
    s.ProcessDependents(nullptr, other);
    EXPECT_EQ(other.GetCount(), 1);
}

TEST_F(NameDependents, PatchingPlacesTheNamesUsersAfterTheChangedCell)
{
    CSDoc& s = *m_sheet;
    using Texts16 = std::vector<std::u16string>;
    const CCRCRef a5(0, 4), c1(2, 0), c2(2, 1), z9(25, 8);
    CCRecalcList list;
    list.AddLast(c2);
    list.AddLast(z9);
    list.AddLast(a5);
    list.AddLast(c1);
    s.PatchProcessDependents(&a5, list);
    // C1 already follows A5 and stays; C2 stood before and moves right behind A5; Sheet2!A1
    // was absent and is appended. C3 is no name's user: the engine orders it itself.
    EXPECT_EQ(Entries(s, list), (Texts16{u"Z9", u"A5", u"C2", u"C1", u"Sheet2!A1"}));
    s.PatchProcessDependents(&a5, list);
    EXPECT_EQ(Entries(s, list), (Texts16{u"Z9", u"A5", u"C2", u"C1", u"Sheet2!A1"}));
}

// A change reaches every user of the names, on both sheets and through a chain that comes
// back, each formula evaluated once and after what it reads.
TEST_F(NameDependents, RecalculationReachesTheNamesUsersInOrder)
{
    CSDoc& s = *m_sheet;
    CSDoc& other = *m_book->GetSheet(1);
    Enter(s, 3, 0, u"=Sheet2!A1*10");
    Enter(s, 4, 0, u"=SUM(Alpha)+D1");
    Enter(other, 1, 0, u"=Sheet1!E1+Beta");
    s.RecalculateAll();
    other.RecalculateAll();
    EXPECT_EQ(Text(s, 4, 0), u"32");
    EXPECT_EQ(Text(other, 1, 0), u"34");

    const long long before = s.GetEvaluationCount() + other.GetEvaluationCount();
    Enter(s, 0, 4, u"5");
    EXPECT_EQ(Text(s, 2, 0), u"5");
    EXPECT_EQ(Text(s, 2, 1), u"10");
    EXPECT_EQ(Text(s, 2, 2), u"6");
    EXPECT_EQ(Text(other, 0, 0), u"6");
    EXPECT_EQ(Text(s, 3, 0), u"60");
    EXPECT_EQ(Text(s, 4, 0), u"65");
    EXPECT_EQ(Text(other, 1, 0), u"70");
    // C1, C2, C3, Sheet2!A1, D1, E1 and Sheet2!B1: once each.
    EXPECT_EQ(s.GetEvaluationCount() + other.GetEvaluationCount() - before, 7);

    // A name redefined away from A5 no longer follows it.
    ASSERT_TRUE(m_book->GetNameManager().DefineName(u"=A9", *s.ctx(), 0, &s, u"Beta"));
    Enter(s, 0, 4, u"1");
    other.DoIdle(TRUE); // the other sheet's users of the redefined name wait for idle time
    EXPECT_EQ(Text(s, 2, 1), u"0");
    EXPECT_EQ(Text(other, 0, 0), u"1");
    EXPECT_EQ(Text(s, 2, 0), u"1");
}

TEST_F(SheetReferences, TheEnginesSizeOfAReference)
{
    CSDoc& s = *m_sheet;
    ASSERT_TRUE(m_book->GetNameManager().DefineName(u"=B2..D3", *s.ctx(), 0, &s, u"Block"));
    ASSERT_TRUE(m_book->GetNameManager().DefineName(u"=A1,C1..C4", *s.ctx(), 0, &s, u"Two"));
    struct Case {
        std::unique_ptr<CCRef> ref;
        BOOL ok;
        LONG cx, cy;
    };
    Case cases[] = {
        {std::make_unique<CCRCRef>(9, 9), TRUE, 1, 1},
        {std::make_unique<CCRegionRef>(3, 2, 1, 1), TRUE, 3, 2},
        {std::make_unique<CCNameRef>(u"Block"), TRUE, 3, 2},
        {std::make_unique<CCNameRef>(u"Two"), TRUE, 1, 5},
        {std::make_unique<CCNameRef>(u"Nowhere"), FALSE, 0, 0},
        {std::make_unique<CCRef3D>(m_book->GetSheet(1)->GetId(), CCRegionRef(0, 0, 1, 9)), TRUE, 2, 10},
    };
    for (const Case& c : cases) {
        SIZE size{7, 7};
        EXPECT_EQ(s.GetRefSizeFor(c.ref.get(), size), c.ok) << booktest::U8(c.ref->PrintText(s.ctx(), 0));
        EXPECT_EQ(size.cx, c.cx) << booktest::U8(c.ref->PrintText(s.ctx(), 0));
        EXPECT_EQ(size.cy, c.cy) << booktest::U8(c.ref->PrintText(s.ctx(), 0));
    }
    SIZE size{7, 7};
    EXPECT_FALSE(s.GetRefSizeFor(nullptr, size));
    EXPECT_EQ(size.cx, 0);
}

// A name is hidden only when every area it resolves to is.
TEST_F(SheetReferences, ANameIsHiddenOnlyWhenAllItsAreasAre)
{
    CSDoc& s = *m_sheet;
    Enter(s, 0, 0, u"=1");
    Enter(s, 2, 2, u"=2");
    Enter(s, 3, 3, u"=3");
    CSFormat hidden;
    hidden.Engine().SetHide(TRUE);
    s.ApplyFormatToRange({0, 0, 0, 0}, hidden, nullptr);
    s.ApplyFormatToRange({3, 3, 3, 3}, hidden, nullptr);
    CSNameManager& names = m_book->GetNameManager();
    ASSERT_TRUE(names.DefineName(u"=A1,C3", *s.ctx(), 0, &s, u"Mixed"));
    ASSERT_TRUE(names.DefineName(u"=A1,D4", *s.ctx(), 0, &s, u"Both"));
    ASSERT_TRUE(names.DefineName(u"=C3", *s.ctx(), 0, &s, u"Open"));
    struct Case {
        const char16_t* name;
        bool hidden;
    } cases[] = {{u"Mixed", false}, {u"Both", true}, {u"Open", false}, {u"Nowhere", false}};
    for (const Case& c : cases) {
        const CCNameRef ref(c.name);
        EXPECT_EQ(s.IsReferenceHidden(&ref), c.hidden) << booktest::U8(c.name);
    }
}
