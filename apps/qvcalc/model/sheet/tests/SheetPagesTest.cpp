// The worksheet's print ranges, the page setup dialog's round trip, the undo steps of range
// lists, requests between sheets by name and the refresh of a cell's dependents.
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/sheet/SheetHelpers.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using booktest::BookTest;

namespace {

class SheetPages : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 2;
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        Close(m_wb);
        BookTest::TearDown();
    }
    std::vector<CSPrintRect> Areas()
    {
        std::vector<CSPrintRect> out;
        m_sheet->GetRepaginator().CollectAreaRects(out);
        return out;
    }
    // Changes the cell as the engine sees it, past the sheet's undo.
    void Poke(int col, int row, const char16_t* text)
    {
        m_sheet->GetOrCreateCell(WORD(row), BYTE(col))->SetText(*m_sheet->ctx(), text);
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;
};

TEST_F(SheetPages, PrintRangesComeFromAListAndGoAgain)
{
    CSRangeNode list(m_sheet, CSRange{3, 9, 1, 2});
    list.Append(m_sheet, CSRange{5, 5, 6, 7});
    list.Append(m_wb->GetSheet(1), CSRange{0, 0, 9, 9}); // another sheet's range stays out
    m_sheet->SetPrintRangesFromList(list);
    EXPECT_TRUE(m_sheet->ArePagesFromList());
    ASSERT_EQ(Areas().size(), 2u);
    EXPECT_EQ(Areas()[0], (CSPrintRect{1, 2, 3, 9})) << "normalised";
    EXPECT_EQ(Areas()[1], (CSPrintRect{5, 5, 6, 7}));
    EXPECT_TRUE(m_sheet->GetRepaginator().AreAreasInForce());

    // The whole sheet flag sets the ranges aside without losing them.
    EXPECT_FALSE(m_sheet->GetWholeSheetFlag());
    m_sheet->ToggleWholeSheetFlag();
    EXPECT_TRUE(m_sheet->GetWholeSheetFlag());
    EXPECT_FALSE(m_sheet->GetRepaginator().AreAreasInForce());
    m_sheet->ToggleWholeSheetFlag();
    EXPECT_TRUE(m_sheet->GetRepaginator().AreAreasInForce());

    // A range moves, a reversed rectangle removes it, a bad index changes nothing.
    m_sheet->SetPrintRangeRect(1, CSRange{0, 0, 4, 4});
    EXPECT_EQ(Areas()[1], (CSPrintRect{0, 0, 4, 4}));
    m_sheet->SetPrintRangeRect(7, CSRange{0, 0, 1, 1});
    m_sheet->SetPrintRangeRect(0, CSRange{2, 0, 1, 0});
    ASSERT_EQ(Areas().size(), 1u);
    EXPECT_EQ(Areas()[0], (CSPrintRect{0, 0, 4, 4}));

    m_sheet->ClearPrintRanges();
    EXPECT_FALSE(m_sheet->ArePagesFromList());
    EXPECT_EQ(m_sheet->GetRepaginator().GetFragmentCount(), 0);
    EXPECT_FALSE(m_sheet->GetRepaginator().AreAreasInForce());
}

// The dialog shows the margins in the setting's unit, turned for a landscape page, and gives
// them back in steps of a millimetre (a thousandth of an inch); Cancel changes nothing.
TEST_F(SheetPages, PageSetupRoundTripsTheMarginsInTheSettingsUnit)
{
    m_sheet->SetMargins({96, 120, 48, 24});
    HeadlessScriptSetForTesting({{u"Page Setup", IDCANCEL, {{1155, u"5"}}}});
    EXPECT_FALSE(m_sheet->ShowPageSetupDialog());
    EXPECT_EQ(m_sheet->GetMargins(), (std::array<int, 4>{96, 120, 48, 24}));
    EXPECT_EQ(m_sheet->GetOrientation(), 1);

    // Centimetres: 25 mm typed as the landscape page's left margin is the stored top, 94 px;
    // the others come back rounded to whole millimetres (120 px = 31.75 mm -> 32 mm -> 121 px).
    CSAppSettings::Get().metric = 0;
    HeadlessScriptSetForTesting({{u"Page Setup", IDOK, {{1057, u"1"}, {1155, u"25"}}}});
    ASSERT_TRUE(m_sheet->ShowPageSetupDialog());
    EXPECT_EQ(m_sheet->GetOrientation(), 2);
    EXPECT_EQ(m_sheet->GetPaperSize(), 9);
    EXPECT_EQ(m_sheet->GetMargins(), (std::array<int, 4>{121, 94, 23, 49}));

    // Inches, landscape kept: what was shown comes back as it was stored.
    CSAppSettings::Get().metric = 1;
    m_sheet->SetMargins({96, 48, 192, 144});
    HeadlessScriptSetForTesting({{u"Page Setup", IDOK, {}}});
    ASSERT_TRUE(m_sheet->ShowPageSetupDialog());
    EXPECT_EQ(m_sheet->GetOrientation(), 2);
    EXPECT_EQ(m_sheet->GetMargins(), (std::array<int, 4>{96, 48, 192, 144}));
}

TEST_F(SheetPages, ADirectPrintWithoutASheetWindowKeepsItsRequest)
{
    EXPECT_EQ(m_sheet->GetDirectPrintRequest().fromPage, -1);
    EXPECT_FALSE(m_sheet->PrintRangeDirect(2, 1, 0, 1, 2, 3, 4));
    const CSDoc::DirectPrintRequest& r = m_sheet->GetDirectPrintRequest();
    EXPECT_EQ(r.copies, 2);
    EXPECT_TRUE(r.rangeGiven);
    EXPECT_EQ(r.range, (CSRange{1, 2, 3, 4}));
    EXPECT_FALSE(m_sheet->PrintPagesDirect(3, 5, 1, 0, 1));
    EXPECT_EQ(m_sheet->GetDirectPrintRequest().fromPage, 3);
    EXPECT_EQ(m_sheet->GetDirectPrintRequest().toPage, 5);
    EXPECT_FALSE(m_sheet->GetDirectPrintRequest().rangeGiven);
    m_sheet->ResetDirectPrintRequest();
    EXPECT_EQ(m_sheet->GetDirectPrintRequest().toPage, -1);
}

// One undo step for a list of ranges: undo gives every range its cells back (a cell made
// since goes), redo the changed ones; appending the same action grows the step.
TEST_F(SheetPages, AListOfRangesIsOneUndoStep)
{
    Enter(*m_sheet, 0, 0, u"1");
    Enter(*m_sheet, 2, 2, u"3");
    Enter(*m_sheet, 3, 3, u"4");
    Enter(*m_sheet, 9, 9, u"far");
    CSRangeNode list(m_sheet, CSRange{0, 0, 0, 0});
    list.Append(m_sheet, CSRange{4, 4, 2, 2});
    const size_t steps = m_sheet->GetUndoStackSize();
    ASSERT_EQ(m_sheet->SaveUndoList(list, CSACT_CLEAR, 0, true), 1);
    EXPECT_EQ(m_sheet->GetUndoStackSize(), steps + 1);
    EXPECT_EQ(m_sheet->GetCurrentAction(), CSACT_CLEAR);
    Poke(0, 0, u"x");
    Poke(2, 2, u"y");
    Poke(4, 4, u"new");
    Poke(9, 9, u"kept");

    m_sheet->Undo();
    EXPECT_EQ(Text(*m_sheet, 0, 0), u"1");
    EXPECT_EQ(Text(*m_sheet, 2, 2), u"3");
    EXPECT_EQ(Text(*m_sheet, 3, 3), u"4");
    EXPECT_EQ(Text(*m_sheet, 4, 4), u"");
    EXPECT_EQ(Text(*m_sheet, 9, 9), u"kept") << "outside the list";
    m_sheet->Redo();
    EXPECT_EQ(Text(*m_sheet, 0, 0), u"x");
    EXPECT_EQ(Text(*m_sheet, 2, 2), u"y");
    EXPECT_EQ(Text(*m_sheet, 4, 4), u"new");

    // Appending to the current action adds a record; another action begins a step; a range
    // off the sheet records nothing.
    const size_t now = m_sheet->GetUndoStackSize();
    CSRangeNode more(m_sheet, CSRange{9, 9, 9, 9});
    ASSERT_EQ(m_sheet->SaveUndoList(list, CSACT_FORMAT, 0, true), 1);
    ASSERT_EQ(m_sheet->AppendUndoList(more, CSACT_FORMAT), 1);
    EXPECT_EQ(m_sheet->GetUndoStackSize(), now + 1);
    CSRangeNode off(m_sheet, CSRange{0, 0, 300, 70000});
    EXPECT_EQ(m_sheet->AppendUndoList(off, CSACT_FORMAT), 1);
    EXPECT_EQ(m_sheet->GetUndoStackSize(), now + 1);
    Poke(0, 0, u"p");
    Poke(9, 9, u"q");
    m_sheet->Undo();
    EXPECT_EQ(Text(*m_sheet, 0, 0), u"x");
    EXPECT_EQ(Text(*m_sheet, 9, 9), u"kept");
}

// A request by name reaches another sheet of the workbook; a sheet does not ask itself and an
// unknown document answers nothing.
TEST_F(SheetPages, RequestsByNameReachTheNamedSheet)
{
    CSDoc* second = m_wb->GetSheet(1);
    Enter(*second, 1, 2, u"42");
    const std::u16string name(second->GetSheetName());
    CCRemoteRef there(name, u"B3");
    CCCellValue value;
    ASSERT_TRUE(m_sheet->DoRemoteGetValue(&there, value));
    EXPECT_DOUBLE_EQ(value.GetDouble(), 42);

    CCRemoteRef self(std::u16string(m_sheet->GetSheetName()), u"B3");
    EXPECT_FALSE(m_sheet->DoRemoteGetValue(&self, value));
    CCRemoteRef nowhere(u"no such book.qzs", u"A1");
    EXPECT_FALSE(m_sheet->DoRemoteGetValue(&nowhere, value));
    CMemFile empty;
    EXPECT_FALSE(m_sheet->TransportByName(u"", &empty));
}

// A cell's dependents are calculated again when the cell is named, at once or from the queue.
TEST_F(SheetPages, DependentsOfANamedCellAreCalculatedAgain)
{
    m_sheet->SetAutoCalc(FALSE, false);
    Enter(*m_sheet, 0, 0, u"1");
    Enter(*m_sheet, 1, 0, u"=A1*2");
    m_sheet->DoNonIdleCalc();
    ASSERT_EQ(Text(*m_sheet, 1, 0), u"2");
    // The engine is not told of this change: B1 stays stale until A1 is named.
    Poke(0, 0, u"5");
    m_sheet->GetIdleList().Empty();
    m_sheet->GetFormulaList().Empty();
    m_sheet->InvalidateDependentsAt(CCRCRef(3, 3)); // an empty position
    m_sheet->InvalidateDependentsAt(CCRegionRef(0, 0, 1, 1));
    EXPECT_EQ(m_sheet->GetRecalcCount(), 0);
    m_sheet->InvalidateDependentsAt(CCRCRef(0, 0));
    m_sheet->DoNonIdleCalc();
    EXPECT_EQ(Text(*m_sheet, 1, 0), u"10");

    Poke(0, 0, u"7");
    m_sheet->GetIdleList().Empty();
    m_sheet->GetFormulaList().Empty();
    std::vector<std::unique_ptr<CCRef>> refs;
    refs.push_back(std::make_unique<CCRCRef>(0, 0));
    refs.push_back(nullptr);
    m_sheet->QueueDependentRefresh(std::move(refs));
    EXPECT_EQ(m_sheet->GetPendingRefreshCount(), 1u);
    m_sheet->DoNonIdleCalc();
    EXPECT_EQ(Text(*m_sheet, 1, 0), u"10") << "queued, not yet refreshed";
    m_sheet->ProcessDependentRefreshes();
    EXPECT_EQ(m_sheet->GetPendingRefreshCount(), 0u);
    m_sheet->DoNonIdleCalc();
    EXPECT_EQ(Text(*m_sheet, 1, 0), u"14");
}

// A name reference resolves to the defined name and a range reference to the workbook's item
// for that range on the sheet; both follow inserted and deleted rows.
TEST_F(SheetPages, NamesAndRangesResolveToTheWorkbooksItems)
{
    CSNameManager& names = m_wb->GetNameManager();
    ASSERT_TRUE(names.DefineName(u"=A1:A2", *m_sheet->ctx(), 0, m_sheet, u"Prices"));
    Enter(*m_sheet, 0, 0, u"3");
    Enter(*m_sheet, 1, 0, u"=SUM(Prices)");
    const CCNameRef rate(u"Prices"), none(u"Nope");
    CCItem* item = m_sheet->GetItemForRef(&rate);
    ASSERT_EQ(item, names.FindName(u"Prices"));
    EXPECT_EQ(m_sheet->FindNamedRegionByText(u"Prices"), item);
    EXPECT_EQ(m_sheet->GetItemForRef(&none), nullptr);
    EXPECT_FALSE(m_sheet->MoveFormula(&none, CCRCRef(1, 0), CCRCRef(3, 3)));
    // The name's dependent moves as the formula does.
    auto dependents = [&] {
        std::vector<std::string> out;
        for (const auto& d : m_sheet->CCCellManager::LoadDependencies(&rate)) {
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            d->GetRect(c1, r1, c2, r2);
            out.push_back(std::to_string(c1) + "," + std::to_string(r1));
        }
        return out;
    };
    ASSERT_EQ(dependents(), std::vector<std::string>{"1,0"});
    EXPECT_TRUE(m_sheet->MoveFormula(&rate, CCRCRef(1, 0), CCRCRef(3, 3)));
    EXPECT_EQ(dependents(), std::vector<std::string>{"3,3"});

    const CCRegionRef box(1, 1, 2, 2); // B2:C3
    EXPECT_EQ(m_sheet->GetItemForRef(&box), nullptr);
    CCItem* range = names.CreateItemForRef(0, box);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(names.CreateItemForRef(0, box), range) << "one item a range";
    EXPECT_EQ(m_sheet->GetItemForRef(&box), range);
    EXPECT_EQ(m_wb->GetSheet(1)->GetItemForRef(&box), nullptr) << "another sheet's range";
    const CCRef3D there(m_sheet->GetId(), box);
    EXPECT_EQ(m_wb->GetSheet(1)->GetItemForRef(&there), range);

    // Two rows inserted over row 1 move the name and the item down; deleting the item's rows
    // removes it.
    m_sheet->InsertCells({0, 0, m_sheet->GetLastColumn(), 1}, false);
    const CCRegionRef rateMoved(0, 2, 0, 3);
    EXPECT_TRUE(names.FindName(u"Prices")->areas.GetAt(0)->IsEqual(&rateMoved));
    EXPECT_EQ(m_sheet->GetItemForRef(&box), nullptr);
    const CCRegionRef moved(1, 3, 2, 4);
    EXPECT_EQ(m_sheet->GetItemForRef(&moved), range);
    m_sheet->DeleteCells({0, 3, m_sheet->GetLastColumn(), 4}, false);
    EXPECT_EQ(m_sheet->GetItemForRef(&moved), nullptr);
    EXPECT_EQ(names.GetRangeItemCount(), 0u);
}

// The items over exactly a cut block go with it and come back on undo; a copy leaves them; the
// item records are the workbook's and a damaged one changes no name.
TEST_F(SheetPages, NamesOverACutBlockMoveWithIt)
{
    CSNameManager& names = m_wb->GetNameManager();
    ASSERT_TRUE(names.DefineNameForRange({1, 1, 2, 2}, u"Block", *m_sheet->ctx(), 0, m_sheet));
    ASSERT_TRUE(names.DefineNameForRange({1, 1, 1, 1}, u"Corner", *m_sheet->ctx(), 0, m_sheet));
    ASSERT_NE(names.CreateItemForRef(0, CCRegionRef(1, 1, 2, 2)), nullptr);
    Enter(*m_sheet, 1, 1, u"4");
    Enter(*m_sheet, 0, 0, u"=SUM(Block)");
    auto text = [&](const char16_t* name) { return CSNameManager::GetNameAreasText(*names.FindName(name), m_sheet); };
    ASSERT_EQ(text(u"Block"), u"=$B$2..$C$3");

    m_sheet->CopyRange({1, 1, 2, 2});
    CSCellTransfer copy;
    m_sheet->PasteFromClipboard({5, 5, 5, 5}, copy);
    EXPECT_EQ(text(u"Block"), u"=$B$2..$C$3") << "a copy leaves the name";

    m_sheet->CutRange({1, 1, 2, 2});
    CSCellTransfer cut;
    m_sheet->PasteFromClipboard({4, 9, 4, 9}, cut);
    EXPECT_EQ(text(u"Block"), u"=$E$10..$F$11");
    EXPECT_EQ(text(u"Corner"), u"=$B$2") << "only the items of exactly the block";
    const CCRegionRef there(4, 9, 5, 10);
    EXPECT_NE(m_sheet->GetItemForRef(&there), nullptr) << "the range item went along";
    Enter(*m_sheet, 4, 9, u"6");
    EXPECT_EQ(Text(*m_sheet, 0, 0), u"6") << "the formula follows its name";
    for (int step = 0; step < 3; ++step) // the entry, the paste, the cut
        m_sheet->Undo();
    EXPECT_EQ(text(u"Block"), u"=$B$2..$C$3");

    // The stored form: a count, then kind 2, the text and the areas, or kind 1 and the areas.
    CStringArray listed;
    listed.Add(u"first");
    names.AppendNames(listed);
    ASSERT_EQ(listed.GetSize(), 3);
    EXPECT_EQ(listed[1], CString(u"Block"));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        names.WriteItemsInRange(ar, *m_sheet->ctx(), 0, {1, 1, 2, 2});
        ar << DWORD(1) << DWORD(7); // one item of an unknown kind
    }
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    DWORD count = 0;
    in >> count;
    EXPECT_EQ(count, 2u);
    for (DWORD kind : {2u, 1u}) {
        auto item = CSNameManager::ReadItem(in, *m_sheet->ctx());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->WriteKind(), kind);
        EXPECT_EQ(item->areas.PrintAreas(m_sheet), u"=$B$2..$C$3");
    }
    bool refused = false;
    try {
        names.ReadItemsForPaste(in, *m_sheet->ctx(), 0, m_sheet, 1, 1);
    } catch (CArchiveException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(text(u"Block"), u"=$B$2..$C$3");

    // The first row and column of a reference, through a 3-D one.
    const CCRef3D far(m_sheet->GetId(), CCRegionRef(3, 7, 4, 9));
    EXPECT_EQ(RefFirstRow(far), 7);
    EXPECT_EQ(RefFirstColumn(far), 3);
    EXPECT_EQ(RefFirstRow(CCNameRef(u"Block")), 0);
    EXPECT_EQ(RefFirstColumn(CCRef3D()), -1);
}

// A rectangle is shown by the sheet's name that covers exactly it, else by its cells, columns
// or rows.
TEST_F(SheetPages, RectanglesAreShownByNameCellColumnsOrRows)
{
    ASSERT_TRUE(m_wb->GetNameManager().DefineNameForRange({1, 1, 2, 3}, u"Block", *m_sheet->ctx(), 0, m_sheet));
    const int lastCol = m_sheet->GetLastColumn(), lastRow = m_sheet->GetLastRow();
    const struct {
        CSRange rect;
        std::u16string text;
    } cases[] = {
        {{1, 6, 1, 6}, u"B7"},
        {{1, 1, 2, 3}, u"Block"},
        {{1, 0, 1, lastRow}, u"B"},
        {{1, 0, 3, lastRow}, u"B..D"},
        {{0, 2, lastCol, 4}, u"3..5"},
        {{0, 2, lastCol, 2}, u"3"},
        {{0, 0, lastCol, lastRow}, std::u16string(m_sheet->GetSheetName())},
        {{0, 0, lastCol, 0}, u"1"},
        {{0, 0, 0, lastRow}, u"A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_sheet->FormatReference(c.rect), c.text) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(m_wb->GetSheet(1)->FormatReference({1, 1, 2, 3}), u"B2..C4") << "another sheet's name does not show";
}

// Formulas read the workbook's document information and the page that holds a cell.
TEST_F(SheetPages, DocumentItemsComeFromTheWorkbookAndThePages)
{
    const std::string path = TempPath("items.qzs");
    ASSERT_TRUE(m_wb->OnSaveDocument(booktest::Path16(path)));
    m_wb->SetPathName(booktest::Path16(path), FALSE);
    Enter(*m_sheet, 0, 399, u"end");
    Enter(*m_sheet, 2, 0, u"=PAGE(A1)");
    Enter(*m_sheet, 2, 1, u"=PAGE(A400)");
    Enter(*m_sheet, 2, 2, u"=PAGE(A1:A2)");
    Enter(*m_sheet, 2, 3, u"=FILENAME()");
    Enter(*m_sheet, 2, 4, u"=FILESIZE()");
    m_sheet->DoNonIdleCalc();
    const int page = m_sheet->GetRepaginator().PageOfCell(0, 399);
    ASSERT_GT(page, 1);
    EXPECT_EQ(Text(*m_sheet, 2, 0), u"1");
    EXPECT_EQ(Text(*m_sheet, 2, 1), qvwin::FromUtf8(std::to_string(page)));
    EXPECT_NE(Text(*m_sheet, 2, 2), u"1") << "a range has no page";
    EXPECT_EQ(Text(*m_sheet, 2, 3), std::u16string(booktest::Path16(path).GetString()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    EXPECT_EQ(Text(*m_sheet, 2, 4), qvwin::FromUtf8(std::to_string(size)));
}

// The sheet's records travel through a flat archive, and leave an archive of the compound-file
// route alone; the ranges' form carries only their cells.
TEST_F(SheetPages, AFlatArchiveCarriesTheSheetsRecords)
{
    Enter(*m_sheet, 0, 0, u"flat");
    Enter(*m_sheet, 2, 3, u"=1+2");
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.m_bForceFlat = FALSE;
        m_sheet->ExchangeArchive(ar);
        ar.Close();
    }
    EXPECT_EQ(file.GetLength(), 0u);
    {
        CArchive ar(&file, CArchive::store);
        m_sheet->ExchangeArchive(ar);
        ar << int(77);
        ar.Close();
    }
    CSDoc* other = m_wb->GetSheet(1);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = m_wb;
        other->ExchangeArchive(ar);
        int tail = 0;
        ar >> tail;
        EXPECT_EQ(tail, 77) << "the reader stops at the stream's end";
    }
    EXPECT_EQ(Text(*other, 0, 0), u"flat");
    EXPECT_EQ(Text(*other, 2, 3), u"3");

    CMemFile part;
    {
        CArchive ar(&part, CArchive::store);
        const std::vector<CSRange> ranges{CSRange{0, 0, 1, 1}};
        m_sheet->WriteExchange(&ranges, ar);
        ar.Close();
    }
    other->ClearRange(CSRange{0, 0, 10, 10}, CSCLEAR_ALL);
    part.SeekToBegin();
    {
        CArchive ar(&part, CArchive::load);
        ar.m_pDocument = m_wb;
        other->ReadExchange(ar);
    }
    EXPECT_EQ(Text(*other, 0, 0), u"flat");
    EXPECT_EQ(Text(*other, 2, 3), u"") << "outside the ranges";
}

// A custom number format's section that names a colour paints its number in that colour; a
// section naming none keeps the cell's own colour.
TEST_F(SheetPages, CustomFormatSectionColoursPaintTheirNumbers)
{
    const struct {
        const char16_t* code;
        const char16_t* entry;
        COLORREF colour; // CLR_INVALID: the cell's own
    } cases[] = {
        {u"0.00_);[Red]\\(0.00\\)", u"-123", RGB(255, 0, 0)},
        {u"0.00_);[Red]\\(0.00\\)", u"123", CLR_INVALID},
        {u"[Blue]0;[Green]-0", u"4", RGB(0, 0, 255)},
        {u"[Blue]0;[Green]-0", u"-4", RGB(0, 255, 0)},
        {u"[Color10]0", u"7", RGB(0, 128, 0)},
        {u"[>100][Magenta]0;0", u"101", RGB(255, 0, 255)},
        {u"[>100][Magenta]0;0", u"99", CLR_INVALID},
    };
    CSFormat own, f;
    CCCellValue v;
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        CCNumberFormat nf;
        nf.setCustomFormat(cases[row].code);
        CSFormat format;
        format.Engine().SetNumberFormat(nf);
        m_sheet->ApplyFormatToRange(CSRange{0, row, 0, row}, format, nullptr);
        Enter(*m_sheet, 0, row, cases[row].entry);
        ASSERT_TRUE(m_sheet->FindCell(WORD(row), 0)->GetValue().IsNumber());
        EXPECT_FALSE(m_sheet->GetCellPaintText(0, row, f, v, 1).empty());
        if (cases[row].colour == CLR_INVALID) {
            // As the same number of a format without colours shows.
            Enter(*m_sheet, 1, row, cases[row].entry);
            m_sheet->GetCellPaintText(1, row, own, v, 1);
            EXPECT_EQ(f.Record().IsSet(CSCF_TEXTCOLOR), own.Record().IsSet(CSCF_TEXTCOLOR));
            EXPECT_EQ(f.Record().GetTextColor(), own.Record().GetTextColor());
        } else {
            ASSERT_TRUE(f.Record().IsSet(CSCF_TEXTCOLOR));
            EXPECT_EQ(PaletteIndexToRGB(f.Record().GetTextColor()), cases[row].colour);
        }
    }
}

// The grid's paint text: formula or value by the mode, no value behind a hidden formula on a
// protected sheet, and the automatic text colours in the format.
TEST_F(SheetPages, PaintTextsFollowTheModeAndTakeAutomaticColours)
{
    CSFormat red;
    CCNumberFormat currency;
    currency.setType(2);
    currency.setNegRed(TRUE);
    red.Engine().SetNumberFormat(currency);
    m_sheet->ApplyFormatToRange(CSRange{0, 0, 1, 0}, red, nullptr);
    CSFormat general;
    CCNumberFormat plain;
    plain.setType(0);
    plain.setNegRed(TRUE);
    general.Engine().SetNumberFormat(plain);
    m_sheet->ApplyFormatToRange(CSRange{3, 0, 3, 0}, general, nullptr);
    Enter(*m_sheet, 0, 0, u"-5");
    Enter(*m_sheet, 1, 0, u"5");
    Enter(*m_sheet, 3, 0, u"-5");
    CSFormat f;
    CCCellValue v;
    m_sheet->GetCellPaintText(0, 0, f, v, 1);
    EXPECT_EQ(f.Record().GetTextColor(), 9) << "a red negative";
    for (int col : {1, 3}) {
        m_sheet->GetCellPaintText(col, 0, f, v, 1);
        EXPECT_NE(f.Record().GetTextColor(), 9) << col;
    }
    // The display format the grid already holds is taken as it is (not made again), and the
    // automatic colours still go over it.
    for (int col : {0, 1, 3}) {
        CSFormat display, given, made;
        m_sheet->GetBaseFormat(display);
        m_sheet->FindCell(0, BYTE(col))->ApplyValueDrivenFormat(display);
        CCCellValue shown;
        EXPECT_EQ(m_sheet->GetCellPaintText(col, 0, given, shown, 1, nullptr, &display),
                  m_sheet->GetCellPaintText(col, 0, made, v, 1))
            << col;
        EXPECT_EQ(given.Record().GetTextColor(), made.Record().GetTextColor()) << col;
        EXPECT_EQ(given.Record().GetHAlign(), made.Record().GetHAlign()) << col;
        display.Record().SetHAlign(1);
        m_sheet->GetCellPaintText(col, 0, given, shown, 1, nullptr, &display);
        EXPECT_EQ(given.Record().GetHAlign(), 1) << col;
        EXPECT_EQ(given.Record().GetTextColor(), made.Record().GetTextColor()) << col;
    }

    Enter(*m_sheet, 2, 0, u"=1+2");
    int kind = 0;
    const std::u16string formula = m_sheet->GetCellEditText(2, 0, kind);
    ASSERT_FALSE(formula.empty());
    EXPECT_EQ(m_sheet->GetCellPaintText(2, 0, f, v, 0), formula);
    EXPECT_EQ(m_sheet->GetCellPaintText(2, 0, f, v, 1), u"3");
    EXPECT_DOUBLE_EQ(v.GetDouble(), 3);
    EXPECT_EQ(m_sheet->GetCellPaintText(2, 0, f, v, 2), u"3") << "formulas are not shown";
    EXPECT_EQ(m_sheet->GetCellPaintText(5, 5, f, v, 0), u"");
    EXPECT_TRUE(v.IsEmpty());
    CSFormat hidden;
    hidden.Engine().SetHide(TRUE);
    m_sheet->ApplyFormatToRange(CSRange{2, 0, 2, 0}, hidden, nullptr);
    m_sheet->Protect(u"");
    EXPECT_EQ(m_sheet->GetCellPaintText(2, 0, f, v, 1), u"3");
    EXPECT_TRUE(v.IsEmpty()) << "no value behind a hidden formula";
    m_sheet->UnProtect(u"");

    // A misspelt text takes the spelling colour while words are checked as typed; 16 keeps the
    // cell's colour.
    CSAppSettings& settings = CSAppSettings::Get();
    const CSCell* cell = m_sheet->FindCell(0, 1);
    ASSERT_NE(cell, nullptr);
    struct Case {
        DWORD autoRecognize;
        BYTE colour;
        bool marked;
        int expected;
    } cases[] = {{1, 5, true, 5}, {1, 16, true, 3}, {0, 5, true, 3}, {1, 5, false, 3}};
    for (const Case& c : cases) {
        settings.autoRecognize = c.autoRecognize;
        settings.spellErrorColor = c.colour;
        CSFormat mark;
        mark.Record().SetTextColor(3);
        mark.Record().SetSpellMark(c.marked);
        CSTable::ApplyAutomaticTextColors(*cell, mark);
        EXPECT_EQ(mark.Record().GetTextColor(), c.expected) << c.autoRecognize << int(c.colour) << c.marked;
    }
}

TEST_F(SheetPages, TheActiveSheetsPagesAreForgottenAndMadeAgain)
{
    m_sheet->SetShowPageBreaks(TRUE);
    m_wb->RepaginateActive();
    EXPECT_TRUE(m_sheet->AreBreaksValid());
    m_wb->ResetActivePagination();
    EXPECT_FALSE(m_sheet->AreBreaksValid());
    m_wb->RepaginateActive();
    EXPECT_TRUE(m_sheet->AreBreaksValid());

    // Renaming through the sheet object; a sheet of another workbook changes nothing.
    m_wb->RenameSheetOf(m_wb->GetSheet(1), u"Plan");
    EXPECT_EQ(std::u16string(m_wb->GetSheetName(1).GetString()), u"Plan");
    EXPECT_EQ(m_wb->GetSheet(1)->GetSheetName(), u"Plan");
    CSWorkbook* other = NewBook();
    m_wb->RenameSheetOf(other->GetSheet(0), u"Elsewhere");
    m_wb->RenameSheetOf(nullptr, u"Nowhere");
    EXPECT_EQ(m_wb->FindSheetByName(u"Elsewhere"), -1);
    EXPECT_EQ(std::u16string(other->GetSheetName(0).GetString()) == u"Elsewhere", false);
    Close(other);
}

using PasteExternalTest = viewtest::ViewTest;

// Another program's Unicode text on the clipboard.
void PutText(HWND owner, const std::u16string& text)
{
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    auto* p = static_cast<char16_t*>(GlobalLock(h));
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    GlobalUnlock(h);
    ::SetClipboardData(CF_UNICODETEXT, h);
    ::CloseClipboard();
}

// Another program's text pasted through the sheet window's clipboard formats, by format or by
// the clipboard's order; the workbook is modified only by a paste that happened.
TEST_F(PasteExternalTest, OtherProgramsTextComesThroughTheClipboardFormats)
{
    PutText(hwnd(), u"a\tb\r\n1\t2\r\n");

    book->SetModifiedFlag(FALSE);
    EXPECT_FALSE(sheet().PasteExternal(CSRange{0, 0, 0, 0}, 0xC999)) << "no handler for that format";
    EXPECT_FALSE(book->IsModified());
    ASSERT_TRUE(sheet().PasteExternal(CSRange{1, 2, 1, 2}, 0));
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(1, 2, kind), u"a");
    EXPECT_EQ(sheet().GetCellEditText(2, 3, kind), u"2");
    EXPECT_TRUE(book->IsModified());
    EXPECT_TRUE(sheet().IsViewUpdateEnabled());
    ASSERT_TRUE(sheet().PasteExternal(CSRange{4, 0, 4, 0}, CF_UNICODETEXT));
    EXPECT_EQ(sheet().GetCellEditText(5, 1, kind), u"2");
}

// Repeat after another program's text was pasted pastes it again at the new place, in one
// undo step; once another operation came after it, Repeat repeats that one.
TEST_F(PasteExternalTest, RepeatPastesTheSameFormatAgain)
{
    PutText(hwnd(), u"x\ty\r\n");
    sheet().SetCellText(3, 4, u"old");
    ASSERT_TRUE(sheet().PasteExternal(CSRange{1, 2, 1, 2}, CF_UNICODETEXT));
    EXPECT_TRUE(sheet().CanRepeat());
    const size_t steps = sheet().GetUndoStackSize();
    sheet().RepeatLastAction(CSRange{3, 4, 3, 4}, 3, 4);
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(3, 4, kind), u"x");
    EXPECT_EQ(sheet().GetCellEditText(4, 4, kind), u"y");
    EXPECT_EQ(sheet().GetUndoStackSize(), steps + 1);
    sheet().Undo();
    EXPECT_EQ(sheet().GetCellEditText(3, 4, kind), u"old");

    sheet().ClearRange(CSRange{1, 2, 1, 2}, 3);
    sheet().RepeatLastAction(CSRange{2, 2, 2, 2}, 2, 2);
    EXPECT_EQ(sheet().GetCellEditText(2, 2, kind), u"") << "the clear was repeated, not the paste";
    sheet().RepeatLastAction(CSRange{6, 6, 6, 6}, 6, 6);
    EXPECT_EQ(sheet().GetCellEditText(6, 6, kind), u"");
}

// Cells this program copied paste as cells, formulas and all, by the clipboard's order.
TEST_F(PasteExternalTest, CopiedCellsPasteAsCells)
{
    sheet().SetCellText(0, 0, u"4");
    sheet().SetCellText(1, 0, u"=A1*2");
    sheet().CopyRange(CSRange{0, 0, 1, 0});
    ASSERT_TRUE(sheet().PasteExternal(CSRange{0, 2, 0, 2}, 0));
    int kind = 0;
    EXPECT_EQ(sheet().GetCellEditText(1, 2, kind), u"=A3*2");
}

// A sheet the window does not show takes the paste itself; the shown sheet and the active
// sheet stay as they were.
TEST_F(PasteExternalTest, ASheetNotShownTakesThePasteItself)
{
    ASSERT_GE(book->GetSheetCount(), 2);
    CSDoc& hidden = *book->GetSheet(1);
    ASSERT_NE(&hidden, &sheet());
    PutText(hwnd(), u"7\t8\r\n");
    ASSERT_TRUE(hidden.PasteExternal(CSRange{0, 0, 0, 0}, 0));
    int kind = 0;
    EXPECT_EQ(hidden.GetCellEditText(1, 0, kind), u"8");
    EXPECT_EQ(sheet().GetCellEditText(0, 0, kind), u"");
    EXPECT_EQ(book->GetActiveSheet(), &sheet());
}

} // namespace

namespace {

TEST_F(SheetPages, HelpersSelectAnEditRangeAndEndAWaitThatChangedTheBook)
{
    ASSERT_TRUE(AfxRegisterControlClasses());
    HWND edit = ::CreateWindowExW(0, u"EDIT", u"hello world", WS_POPUP, 0, 0, 200, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    SelectEditRange(MAKELONG(2, 7), edit);
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 2u);
    EXPECT_EQ(end, 7u);
    ::DestroyWindow(edit);
    SelectEditRange(MAKELONG(1, 2), nullptr);

    m_wb->SetModifiedFlag(FALSE);
    m_wb->BeginWaitCursor();
    EndWaitAndSetModified(*m_wb);
    EXPECT_TRUE(m_wb->IsModified());
}

} // namespace
