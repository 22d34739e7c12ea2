#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "apps/qvcalc/model/workbook/tests/ChartDouble.h"
#include "apps/qvcalc/views/SView.h"
#include "platform/mfcui/View.h"
#include "support/qvcells/FindData.h"

#include <algorithm>
#include <utility>
#include <vector>

using booktest::BookTest;
using booktest::Shown;

namespace {

class Workbook : public BookTest {};

} // namespace

TEST_F(Workbook, NewWorkbookNamesStemsCreatesOneSheetAndShowsEveryTab)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    EXPECT_EQ(Names(*wb), u"Sheet1,Sheet2,Sheet3");
    EXPECT_NE(wb->PeekSheet(0), nullptr);
    EXPECT_EQ(wb->PeekSheet(1), nullptr);
    EXPECT_EQ(wb->PeekSheet(2), nullptr);
    EXPECT_EQ(tabs.Labels(), u"Sheet1,Sheet2,Sheet3");
    EXPECT_EQ(wb->FindSheetByName(u"sheet2"), 1);
    EXPECT_EQ(wb->GetSheetIdByName(u"?SHEET3"), wb->GetSheetIdByName(u"Sheet3"));
    EXPECT_EQ(wb->GetSheetIdByName(u"Other"), CSName2Man::kUnknown);
    Close(wb);
}

TEST_F(Workbook, DefaultInsertionTakesTheFirstFreeNumberWithoutRegardToCase)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    wb->RenameSheet(0, u"Sheet1");
    ASSERT_TRUE(wb->InsertSheetNamed(u"Sheet3"));
    wb->InsertDefaultSheet();
    EXPECT_EQ(wb->FindSheetByName(u"Sheet2"), 0);
    Close(wb);

    wb = NewBook();
    wb->RenameSheet(0, u"Sheet1");
    ASSERT_TRUE(wb->InsertSheetNamed(u"SHEET2"));
    EXPECT_EQ(wb->MakeDefaultSheetName(), u"Sheet3");
    ASSERT_TRUE(wb->InsertSheetNamed(u"Sheet10"));
    EXPECT_EQ(wb->MakeDefaultSheetName(), u"Sheet3");
    Close(wb);
}

TEST_F(Workbook, TheTwoHundredFiftySixthSheetIsRefused)
{
    CSWorkbook* wb = NewBook();
    wb->InitSheets(255);
    EXPECT_FALSE(wb->InsertSheetNamed(u"Extra"));
    EXPECT_FALSE(wb->OnInsertSheet());
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10077");
    EXPECT_EQ(wb->GetSheetCount(), 255);
    bool thrown = false;
    try {
        wb->GetSheetName(256);
    } catch (CInvalidArgException* e) {
        e->Delete();
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    Close(wb);
}

TEST_F(Workbook, RefusedNamesChangeNothing)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    for (const char16_t* name : {u"a b", u"Sheet1", u"sHEET2", u"?Sheet2", u""}) {
        SCOPED_TRACE(booktest::U8(name));
        EXPECT_FALSE(wb->InsertSheetNamed(name));
        EXPECT_FALSE(wb->RenameActiveSheet(name[0] == u'S' && name[1] == u'h' ? u"Sheet2" : name));
        EXPECT_EQ(Names(*wb), u"Sheet1,Sheet2");
        EXPECT_EQ(tabs.Labels(), u"Sheet1,Sheet2");
        EXPECT_FALSE(wb->IsModified());
    }
    // Trimmed blanks and a change of case of the sheet's own name are taken.
    EXPECT_TRUE(wb->RenameActiveSheet(u"  SHEET1 "));
    EXPECT_EQ(Names(*wb), u"SHEET1,Sheet2");
    Close(wb);
}

TEST_F(Workbook, UniqueNamesFillTheFirstGap)
{
    struct Case {
        std::vector<const char16_t*> names;
        const char16_t* expected;
    } cases[] = {
        {{u"P1", u"P3"}, u"P2"},
        {{u"P2"}, u"P1"},
        {{u"P1", u"P2"}, u"P3"},
        {{u"Q1"}, u"P1"},
        {{u"p1", u"P0", u"Px"}, u"P1"},
    };
    for (const Case& c : cases) {
        CSAppSettings::Get().worksheetCount = BYTE(c.names.size());
        CSWorkbook* wb = NewBook();
        for (size_t i = 0; i < c.names.size(); ++i)
            wb->RenameSheet(int(i), c.names[i]);
        EXPECT_EQ(wb->MakeUniqueSheetName(u"P"), c.expected) << booktest::U8(Names(*wb));
        Close(wb);
    }
}

TEST_F(Workbook, HiddenSheetsHaveNoTabsAndHidingTheLastTabActivatesTheOneBefore)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    wb->SetActiveSheet(1);
    wb->HideActiveSheet();
    EXPECT_EQ(tabs.Labels(), u"Sheet1,Sheet3");
    EXPECT_EQ(wb->GetTabIndex(2), 1);
    EXPECT_EQ(wb->GetSheetForTab(1), 2);
    EXPECT_EQ(wb->GetActiveSheetIndex(), 2);
    wb->HideActiveSheet();
    EXPECT_EQ(wb->GetActiveSheetIndex(), 0);
    EXPECT_EQ(tabs.Labels(), u"Sheet1");
    // The last shown sheet keeps its tab.
    wb->HideActiveSheet();
    EXPECT_EQ(tabs.Labels(), u"Sheet1");
    wb->ShowSheet(2);
    EXPECT_EQ(tabs.Labels(), u"Sheet1,Sheet3");
    EXPECT_EQ(wb->GetActiveSheetIndex(), 2);
    EXPECT_EQ(tabs.GetActiveTab(), 1);
    Close(wb);
}

TEST_F(Workbook, DeletingKeepsTheActiveIndexBelowTheCount)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    wb->SetActiveSheet(2);
    CSDoc* last = wb->GetActiveSheet();
    wb->DeleteSheet(2);
    EXPECT_EQ(Names(*wb), u"Sheet1,Sheet2");
    EXPECT_EQ(wb->GetActiveSheetIndex(), 1);
    EXPECT_EQ(tabs.Labels(), u"Sheet1,Sheet2");
    ASSERT_EQ(wb->GetDeletedSheets().size(), 1u);
    EXPECT_EQ(wb->GetDeletedSheets()[0].get(), last);
    wb->DeleteSheet(0);
    wb->DeleteSheet(0);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10076");
    EXPECT_EQ(Names(*wb), u"Sheet2");
    Close(wb);
}

TEST_F(Workbook, InitSheetsBringsTheTabsToTheCount)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    wb->InitSheets(1);
    EXPECT_EQ(tabs.GetCount(), 1);
    EXPECT_EQ(Names(*wb), u"Sheet1");
    Close(wb);
}

TEST_F(Workbook, FormulasFollowARenamedSheet)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    CSDoc* first = wb->GetSheet(0);
    CSDoc* second = wb->GetSheet(1);
    Enter(*second, 0, 0, u"5");
    Enter(*first, 0, 0, u"=Sheet2!A1*2");
    first->RecalculateAll();
    EXPECT_EQ(Text(*first, 0, 0), u"10");
    wb->SetActiveSheet(1);
    CSWorkbook::SetSheetNamePrompt([](UINT prompt, CString& name) {
        EXPECT_EQ(prompt, 10247u);
        EXPECT_EQ(name, CString(u"Sheet2"));
        name = u" Data ";
        return TRUE;
    });
    ASSERT_TRUE(wb->OnRenameSheet());
    EXPECT_EQ(Names(*wb), u"Sheet1,Data");
    EXPECT_EQ(second->GetSheetName(), u"Data");
    CSCell* cell = first->FindCell(0, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->GetFormula(), nullptr);
    EXPECT_NE(cell->GetFormula()->PrintText(*first->ctx()).find(u"Data"), std::u16string::npos);
    Enter(*second, 0, 0, u"7");
    first->RecalculateAll();
    EXPECT_EQ(Text(*first, 0, 0), u"14");
    // A cancelled dialog changes nothing.
    wb->SetModifiedFlag(FALSE);
    CSWorkbook::SetSheetNamePrompt([](UINT, CString&) { return FALSE; });
    EXPECT_FALSE(wb->OnRenameSheet());
    EXPECT_FALSE(wb->IsModified());
    Close(wb);
}

TEST_F(Workbook, SheetsTravelThroughMemoryFilesWithTheirMerges)
{
    CSAppSettings::Get().worksheetCount = 1;
    CSWorkbook* wb = NewBook();
    CSDoc* sheet = wb->GetSheet(0);
    Enter(*sheet, 1, 1, u"kept");
    sheet->MergeCells({1, 1, 2, 3}, nullptr);
    std::unique_ptr<CMemFile> file = wb->CopySheetToFile(0);
    wb->InsertSheetFromFile(*file, 1, u"Copy");
    EXPECT_EQ(Names(*wb), u"Sheet1,Copy");
    CSDoc* copy = wb->GetSheet(1);
    EXPECT_EQ(Text(*copy, 1, 1), u"kept");
    EXPECT_TRUE(copy->IsMergedRegion({1, 1, 2, 3}));
    Close(wb);
}

TEST_F(Workbook, ItemsFollowSheetInsertsAndDeletes)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    auto* onSecond = new CSCntrItem(1);
    auto* onFirst = new CSCntrItem(0);
    // The rectangle items join the document, which owns them; each owns its companion.
    auto* a = new CQVOleRectItem(wb, onSecond);
    auto* b = new CQVOleRectItem(wb, onFirst);
    (void)a, (void)b;
    wb->SetActiveSheet(1);
    ASSERT_TRUE(wb->InsertSheetNamed(u"New"));
    EXPECT_EQ(onSecond->m_sheetIndex, 2);
    EXPECT_EQ(onFirst->m_sheetIndex, 0);
    wb->DeleteSheet(0);
    EXPECT_EQ(onSecond->m_sheetIndex, 1);
    Close(wb);
}

TEST_F(Workbook, TabColourDialogAndNoColourGivesTheDefault)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    wb->SetActiveSheet(1);
    CSWorkbook::SetTabColorPrompt([](int& index) {
        index = 3;
        return TRUE;
    });
    ASSERT_TRUE(wb->OnSheetTabColor());
    EXPECT_EQ(wb->GetSheet(1)->GetTabColor(), PaletteIndexToRGB(3));
    EXPECT_EQ(tabs.GetTab(1)->color, PaletteIndexToRGB(3));
    CSWorkbook::SetTabColorPrompt([](int& index) {
        index = -1;
        return TRUE;
    });
    ASSERT_TRUE(wb->OnSheetTabColor());
    EXPECT_EQ(wb->GetSheet(1)->GetTabColor(), PaletteIndexToRGB(NearestAppPaletteIndex(CSAppSettings::Get().backgroundColor)));
    CSWorkbook::SetTabColorPrompt(nullptr);
    EXPECT_FALSE(wb->OnSheetTabColor());
    Close(wb);
}

TEST_F(Workbook, SearchingTheWholeWorkbookFindsAndKeepsTheActiveSheet)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(1), 4, 4, u"needle");
    CCFindData f;
    f.m_find = u"needle";
    EXPECT_TRUE(wb->SearchAllSheets(f, 2));
    EXPECT_EQ(f.m_curRow, 4);
    EXPECT_EQ(wb->GetActiveSheetIndex(), 0);
    CCFindData g;
    g.m_find = u"absent";
    EXPECT_FALSE(wb->SearchAllSheets(g, 2));
    EXPECT_TRUE(wb->SearchAllSheets(g, 1));
    Close(wb);
}

TEST_F(Workbook, ClosingTheCurrentWorkbookLeavesNoDanglingFormatTables)
{
    CSWorkbook* wb = NewBook();
    EXPECT_EQ(CSCellFormatTable::Current(), &wb->GetRecordTable());
    Close(wb);
    EXPECT_EQ(CSCellFormatTable::Current(), &CSCellFormatTable::Default());
    EXPECT_EQ(CCCellFormatTable::CCellFormats, &CCCellFormatTable::DefCellFormats);
    EXPECT_EQ(CCNumberFormatTable::NumFormats, &CCNumberFormatTable::DefNumFormats);
}

TEST_F(Workbook, AChartSheetGoesInFrontAndTheActiveSheetMovesUp)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    wb->SetActiveSheet(2);
    CSDoc* before = wb->GetActiveSheet();
    wb->SetModifiedFlag(FALSE);
    CSDoc* chart = wb->NewChartSheet(u"Chart1", [](CSDoc&) { return true; });
    ASSERT_TRUE(chart);
    EXPECT_EQ(wb->GetSheet(0), chart);
    EXPECT_TRUE(chart->IsChartSheet());
    EXPECT_EQ(wb->GetActiveSheetIndex(), 0);
    EXPECT_EQ(wb->GetSheetIndexOf(before), 3);
    EXPECT_EQ(tabs.Labels(), u"Chart1,Sheet1,Sheet2,Sheet3");
    EXPECT_EQ(tabs.GetActiveTab(), 0);
    EXPECT_TRUE(wb->IsModified());
    EXPECT_GE(wb->GetInitialSheetCount(), 4);

    // A taken name, or a sheet that does not take its chart, leaves the workbook as it was.
    EXPECT_FALSE(wb->NewChartSheet(u"sheet1", [](CSDoc&) { return true; }));
    wb->SetActiveSheet(3);
    EXPECT_FALSE(wb->NewChartSheet(u"Chart2", [](CSDoc&) { return false; }));
    EXPECT_EQ(Names(*wb), u"Chart1,Sheet1,Sheet2,Sheet3");
    EXPECT_EQ(tabs.Labels(), u"Chart1,Sheet1,Sheet2,Sheet3");
    EXPECT_EQ(wb->GetActiveSheetIndex(), 3);
    EXPECT_EQ(wb->FindSheetByName(u"Chart2"), -1);
    EXPECT_EQ(wb->GetSheetIdByName(u"Chart2"), CSName2Man::kUnknown);
    Close(wb);

    // A full workbook takes no chart sheet.
    wb = NewBook();
    wb->InitSheets(255);
    EXPECT_FALSE(wb->NewChartSheet(u"Chart1", [](CSDoc&) { return true; }));
    EXPECT_EQ(wb->GetSheetCount(), 255);
    Close(wb);
}

TEST_F(Workbook, ItemsMoveOnlyToWorksheets)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    auto* item = new CSCntrItem(1);
    auto* rect = new CQVOleRectItem(wb, item);
    (void)rect;
    ASSERT_TRUE(wb->NewChartSheet(u"Chart1", {}));
    EXPECT_EQ(item->m_sheetIndex, 2) << "the chart sheet went in front";
    wb->SetModifiedFlag(FALSE);
    EXPECT_FALSE(wb->MoveItemToSheet(u"chart1", item));
    EXPECT_EQ(item->m_sheetIndex, 2);
    EXPECT_FALSE(wb->IsModified());
    EXPECT_FALSE(wb->MoveItemToSheet(u"two words", item));
    EXPECT_EQ(wb->GetSheetCount(), 3);
    EXPECT_TRUE(wb->MoveItemToSheet(u"Sheet1", item));
    EXPECT_EQ(item->m_sheetIndex, 1);
    // A missing sheet is made at the end.
    EXPECT_TRUE(wb->MoveItemToSheet(u"Data", item));
    EXPECT_EQ(wb->FindSheetByName(u"Data"), 3);
    EXPECT_EQ(item->m_sheetIndex, 3);
    EXPECT_TRUE(wb->IsModified());
    Close(wb);
}

TEST_F(Workbook, ObjectsWithoutAClassNameTakeTheStringStem)
{
    CSWorkbook* wb = NewBook();
    const CLSID unknown{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    const std::u16string first = wb->MakeObjectName(unknown);
    EXPECT_EQ(first, u"#106711");
    ASSERT_TRUE(wb->NewChartSheet(first, {}));
    EXPECT_EQ(wb->MakeObjectName(unknown), u"#106712");
    Close(wb);
}

namespace {

// A view that records the hints it is sent and whether the item was still the workbook's.
class HintView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM hint, CObject* object) override
    {
        hints.push_back(int(hint));
        if (hint == 11 && object) {
            CDocument* doc = GetDocument();
            auto* book = static_cast<CSWorkbook*>(doc);
            bool found = false;
            for (POSITION pos = book->GetStartPosition(); pos;)
                found = found || book->GetNextItem(pos) == object;
            itemStillThere = found;
        }
    }
    std::vector<int> hints;
    bool itemStillThere = false;
};

// An item whose object is a chart double that records the type changes it is asked for.
class ChartItem : public CQVOleRectItem {
public:
    ChartItem(COleDocument* doc, CQVOleItem* companion) : CQVOleRectItem(doc, companion) {}
    IUnknown* GetObjectUnknown() const override { return chart.Object(); }
    booktest::ChartDouble chart;
};

class RecordingCmdUI : public CCmdUI {
public:
    explicit RecordingCmdUI(UINT id) { m_nID = id; }
    void SetCheck(int check) override { checked = check; }
    void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    void SetText(LPCTSTR t) override { text = t ? t : u""; }
    int checked = -1, enabled = -1;
    std::u16string text;
};

} // namespace

TEST_F(Workbook, FindSheetItemWalksTheItemsPlacedOnASheet)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    CSCntrItem* items[4] = {new CSCntrItem(0), new CSCntrItem(1), new CSCntrItem(1), new CSCntrItem(0)};
    items[2]->m_onSheet = 0; // shown on a sheet of its own
    CQVOleRectItem* rects[4];
    for (int i = 0; i < 4; ++i)
        rects[i] = new CQVOleRectItem(wb, items[i]);
    new CQVOleRectItem(wb, nullptr); // a plain companion is no sheet's
    auto walk = [&](int sheet) {
        std::vector<int> found;
        POSITION pos = nullptr;
        while (CQVOleRectItem* r = wb->FindSheetItem(pos, sheet)) {
            found.push_back(int(std::find(rects, rects + 4, r) - rects));
            if (!pos)
                break;
        }
        return found;
    };
    EXPECT_EQ(walk(-1), (std::vector<int>{0, 3}));
    EXPECT_EQ(walk(1), (std::vector<int>{1}));
    wb->SetActiveSheet(1);
    EXPECT_EQ(walk(-1), (std::vector<int>{1}));
    Close(wb);
}

TEST_F(Workbook, DeleteItemTellsTheViewsFirstThenDeletes)
{
    CSWorkbook* wb = NewBook();
    HintView view;
    wb->AddView(&view);
    auto* rect = new CQVOleRectItem(wb, new CSCntrItem(0));
    wb->SetModifiedFlag(FALSE);
    wb->DeleteItem(rect);
    EXPECT_TRUE(wb->IsModified());
    EXPECT_EQ(view.hints, (std::vector<int>{11}));
    EXPECT_TRUE(view.itemStillThere);
    EXPECT_EQ(wb->GetStartPosition(), nullptr);
    wb->DeleteItem(nullptr);
    wb->RemoveView(&view); // its last view going closes the workbook
}

TEST_F(Workbook, ChartsTakeTheirTypeAgainAndOthersAreLeft)
{
    CSWorkbook* wb = NewBook();
    auto* sheetChart = new ChartItem(wb, new CSCntrItem(0));
    sheetChart->chart.Set(3, 2);
    // Not a sheet's item: the workbook leaves it alone.
    auto* other = new ChartItem(wb, nullptr);
    wb->ReapplyChartTypes();
    EXPECT_EQ(sheetChart->chart.Changes(), (std::vector<std::pair<LONG, LONG>>{{3, 2}}));
    EXPECT_TRUE(other->chart.Changes().empty());
    EXPECT_EQ(sheetChart->chart.References(), 1u) << "the interface is released";
    Close(wb);
}

TEST_F(Workbook, ObjectsAsIconsSwitchesAndChecksItsCommand)
{
    CSWorkbook* wb = NewBook();
    HintView view;
    wb->AddView(&view);
    RecordingCmdUI ui(37013);
    ASSERT_TRUE(wb->OnCmdMsg(37013, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_EQ(ui.checked, 0);
    ASSERT_TRUE(wb->OnCmdMsg(37013, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(wb->GetObjectsAsIcons());
    EXPECT_EQ(view.hints, (std::vector<int>{23}));
    ASSERT_TRUE(wb->OnCmdMsg(37013, CN_UPDATE_COMMAND_UI, &ui, nullptr));
    EXPECT_EQ(ui.checked, 1);
    ASSERT_TRUE(wb->OnCmdMsg(37013, CN_COMMAND, nullptr, nullptr));
    EXPECT_FALSE(wb->GetObjectsAsIcons());
    wb->RemoveView(&view); // its last view going closes the workbook
}

TEST_F(Workbook, EndingInPlaceEditingTellsTheViewsFirst)
{
    CSWorkbook* wb = NewBook();
    HintView view;
    wb->AddView(&view);
    wb->OnDeactivateUI(FALSE);
    wb->OnDeactivate();
    EXPECT_EQ(view.hints, (std::vector<int>{24, 24}));
    wb->RemoveView(&view); // its last view going closes the workbook
}

TEST_F(Workbook, TheObjectFrameCommandCountsTheObjectsOffTheActiveSheet)
{
    CSWorkbook* wb = NewBook();
    CSView view;
    wb->AddView(&view);
    auto state = [&] {
        RecordingCmdUI ui(37050);
        EXPECT_TRUE(wb->OnCmdMsg(37050, CN_UPDATE_COMMAND_UI, &ui, nullptr));
        return booktest::U8(ui.text) + (ui.enabled == 1 ? " on" : " off");
    };
    EXPECT_EQ(state(), " off") << "not embedded";
    wb->m_bEmbedded = TRUE;
    EXPECT_EQ(state(), "#10158 off");
    auto* off = new CSCntrItem(0);
    off->m_onSheet = 0;
    new CQVOleRectItem(wb, off);
    new CQVOleRectItem(wb, new CSCntrItem(0)); // placed on the sheet: not counted
    EXPECT_EQ(state(), "#10158 on");
    auto* second = new CSCntrItem(0);
    second->m_onSheet = 0;
    new CQVOleRectItem(wb, second);
    EXPECT_EQ(state(), "#10158... on");
    wb->m_bEmbedded = FALSE;
    wb->RemoveView(&view); // its last view going closes the workbook
}
