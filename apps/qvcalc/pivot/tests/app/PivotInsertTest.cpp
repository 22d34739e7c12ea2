// Inserting a pivot table through the program's main frame: the command runs the wizard over
// the selection, the new table stands at the sheet's top-left cell in its design state with
// the Pivot tab and the field pane shown, fields added through the pane and Run write it into
// the cells, and Cancel or a refused range add nothing.
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/pivot/PivotCommands.h"
#include "apps/qvcalc/pivot/PivotFilterDropDown.h"
#include "apps/qvcalc/pivot/PivotPane.h"
#include "apps/qvcalc/pivot/PivotStyleSheet.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/XTPDefines.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/win/Utf.h"
#include "support/qvtool/ribbon/RibbonBar.h"

namespace {

constexpr const char16_t* kWizard = u"PivotTable Wizard";

class PivotInsert : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it is checked
        // here before the sheet and grid are used.
        if (HasFatalFailure())
            return;
        // The records beside the table's design area: J1:L6.
        const char16_t* rows[6][3] = {{u"Region", u"Product", u"Amount"}, {u"North", u"Tea", u"10"},
                                      {u"South", u"Tea", u"7"},          {u"North", u"Milk", u"3"},
                                      {u"South", u"Milk", u"6"},         {u"North", u"Tea", u"5"}};
        // Column 9 is J, so the header and five records take columns 9 to 11 and rows 0 to 5.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                sheet->SetCellText(9 + c, r, rows[r][c]);
        // Selected last so that the wizard can propose this block as its source; a test that types
        // no range depends on it.
        grid().SelectRange(RECT{9, 0, 11, 5});
    }
    // The cast is made only in ribbon style, where the frame's bar is a ribbon. Without a ribbon
    // or the tab the answer is false.
    bool PivotTabShown()
    {
        auto* ribbon = frame->IsRibbonStyle() ? static_cast<CXTPRibbonBar*>(frame->GetRibbonBar()) : nullptr;
        CXTPRibbonTab* tab = ribbon ? ribbon->FindTab(int(CSPivotTableUI::kPivotTab)) : nullptr;
        return tab && tab->IsVisible();
    }
    // Answers the wizard's two pages: 0 in 1442 picks a sheet range, then Finish. With no argument
    // the range page is left as proposed, so the selection becomes the source.
    static std::vector<HeadlessAnswer> RangeSource(std::vector<std::pair<int, std::u16string>> range = {})
    {
        return {{kWizard, ID_WIZNEXT, {{1442, u"0"}}}, {kWizard, ID_WIZFINISH, std::move(range)}};
    }
};

} // namespace

TEST_F(PivotInsert, TheCommandPlacesADesignTableThatRunsIntoTheCells)
{
    HeadlessScriptSetForTesting(RangeSource());
    Command(ID_S_INSERT_PIVOT_TABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    // A reference to the workbook's own record, so the checks below see each later change without
    // fetching it again.
    const CSPivotTable& stored = *book->GetPivots()[0];
    EXPECT_EQ(stored.source.kind, 2) << "the selection was proposed as the range";
    EXPECT_EQ(stored.source.rangeText, u"Sheet1");
    // The order is top, left, bottom, right, zero-based: rows 0 to 5 and columns 9 to 11 are
    // J1:L6.
    EXPECT_EQ((std::vector<int>(std::begin(stored.source.rect), std::end(stored.source.rect))),
              (std::vector<int>{0, 9, 5, 11}));
    // The records are on the active sheet: the table goes on a new sheet, which becomes active.
    CSDoc* records = sheet;
    // The fixture's sheet is turned to the new one, whose cells are read below, and the old one is
    // kept to prove at the end that the records did not change.
    sheet = book->GetActiveSheet();
    ASSERT_NE(sheet, records);
    EXPECT_EQ(stored.sheet, std::u16string(book->GetSheetName(book->GetActiveSheetIndex()).GetString()));
    EXPECT_NE(stored.sheet, u"Sheet1");
    // Same order as the source: rows 0 to 16 make 17, columns 0 to 7 make 8. Element 2 is the last
    // row and is what tells design from running further down.
    EXPECT_EQ((std::vector<int>(std::begin(stored.output), std::end(stored.output))), (std::vector<int>{0, 0, 16, 7}))
        << "8 columns by 17 rows at the top-left cell";
    EXPECT_EQ(stored.texts[1], u"Default Pivot Style");
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    EXPECT_EQ(grid().GetActiveCell().y, 0);
    if (m_ribbon && frame->IsRibbonStyle()) {
        EXPECT_TRUE(PivotTabShown());
    }

    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(panes->getActivePane(), pane) << "the field pane shows the design state";
    ASSERT_NE(pane->GetPivotView(), nullptr);
    EXPECT_EQ(pane->GetFieldList().GetCount(), 3);

    // Region to rows, Amount to data, through the pane's list and links.
    for (const char16_t* name : {u"Region", u"Amount"}) {
        CListBox& list = pane->GetFieldList();
        // The list allows several selected rows, and -1 means all of them. Without this step
        // Region would still be selected when Amount is sent to the data area.
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(std::u16string_view(name) == u"Region" ? CSPivotPane::IdRows : CSPivotPane::IdData);
    }
    ASSERT_EQ(stored.areas[0].fields.size(), 1u) << "the stored table follows every change";
    EXPECT_EQ(stored.areas[0].fields[0].name, u"Region");
    ASSERT_EQ(stored.areas[3].fields.size(), 1u);
    // For the data field the source column is looked up in baseField, not in name as for the row
    // field.
    EXPECT_EQ(stored.areas[3].fields[0].baseField, u"Amount");
    EXPECT_EQ(Text(0, 0), u"") << "nothing is written in the design state";

    Command(ID_S_DATA_RUNPIVOT);
    // Region's labels and each region's sum below the title line.
    std::u16string column;
    // Six rows are joined as label, equals sign and sum and then searched, so the check does not
    // depend on the row a label lands in. North is 10 + 3 + 5 = 18 and South 7 + 6 = 13.
    for (int r = 0; r < 6; ++r)
        column += Text(0, r) + u"=" + Text(1, r) + u";";
    EXPECT_NE(column.find(u"North=18;"), std::u16string::npos) << std::string(column.begin(), column.end());
    EXPECT_NE(column.find(u"South=13;"), std::u16string::npos) << std::string(column.begin(), column.end());
    EXPECT_GT(stored.output[2], 0);
    EXPECT_LT(stored.output[2], 16) << "the running table covers the cells it filled";
    {
        // FindCell takes the row first, so 0, 9 is J1, while Text takes the column first.
        CSCell* header = records->FindCell(0, 9);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetValueString(*records->ctx()), u"Region") << "the records are untouched";
    }

    // Run again goes back to the design areas and clears the cells.
    Command(ID_S_DATA_RUNPIVOT);
    EXPECT_EQ(Text(0, 1) + Text(1, 1), u"");
    EXPECT_EQ(stored.output[2], 16);
}

TEST_F(PivotInsert, CancelOrARefusedRangeAddsNothing)
{
    HeadlessScriptSetForTesting({{kWizard, IDCANCEL, {}}});
    Command(ID_S_DATA_PIVOTTABLE);
    EXPECT_TRUE(book->GetPivots().empty());
    EXPECT_FALSE(PivotTabShown());

    // A trailing comma is refused and the page stays; the corrected range finishes.
    HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"0"}}},
                                 {kWizard, ID_WIZFINISH, {{1001, u"Sheet1!$J$1:$L$6,"}}},
                                 {kWizard, ID_WIZFINISH, {{1001, u"J1:L6"}}}});
    // Finish appears twice in the script because the refused page is still open and needs a second
    // answer. The refusal's text is then looked up in the log.
    Command(ID_S_DATA_PIVOTTABLE);
    EXPECT_TRUE(Logged(u"Enter the source range as one reference"));
    ASSERT_EQ(book->GetPivots().size(), 1u);
    EXPECT_EQ(book->GetPivots()[0]->source.rect[1], 9);

}

TEST_F(PivotInsert, TheFieldAndDesignCommandsActOnTheRunningTable)
{
    // The collection is shared by the process. It is emptied so that Blue is later the first and
    // sole design, which the command number depends on.
    ResetPivotStyleSheetsForTesting();
    HeadlessScriptSetForTesting(RangeSource());
    Command(ID_S_INSERT_PIVOT_TABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    CListBox& list = pane->GetFieldList();
    for (const auto& [name, link] : {std::pair{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}}) {
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(link);
    }
    Command(ID_S_DATA_RUNPIVOT);
    const CSPivotTable& stored = *book->GetPivots()[0];

    // At the anchor no field is current: the subtotal commands change nothing.
    grid().MoveToCell(POINT{0, 0});
    Command(ID_S_PIVOT_SUBTOTAL_NONE);
    // The low byte of kindValue is the subtotal type: 0 automatic, 1 custom, 2 none. The bits from
    // 8 up stand for the functions, one each.
    EXPECT_EQ(stored.areas[0].fields[0].kindValue & 0xFF, 0u) << "automatic subtotals kept";
    // A Region label makes Region current: none, then Count (15073) and Max (15075) chosen.
    grid().MoveToCell(POINT{0, 2});
    EXPECT_EQ(CSPivotCommands::SubtotalFunction(15073), orvanta::pivot::cfCount);
    Command(ID_S_PIVOT_SUBTOTAL_NONE);
    EXPECT_EQ(stored.areas[0].fields[0].kindValue & 0xFF, 2u);
    // From none, choosing a function switches the type to custom, 1, and sets bit 8 + cfCount; the
    // next command adds bit 8 + cfMax beside it.
    Command(15073);
    Command(15075);
    EXPECT_EQ(stored.areas[0].fields[0].kindValue, DWORD(1 | 1 << (8 + orvanta::pivot::cfCount) | 1 << (8 + orvanta::pivot::cfMax)))
        << "custom subtotals with both functions";
    Command(15073);
    // Count's bit goes and the type stays custom, with Max still chosen.
    EXPECT_EQ(stored.areas[0].fields[0].kindValue, DWORD(1 | 1 << (8 + orvanta::pivot::cfMax))) << "a second press turns it off";

    // A design chosen from the popup's commands becomes the table's style.
    auto blue = std::make_unique<CSPivotStyleSheet>();
    AddPivotStyleSheet(u"Blue", std::move(blue));
    CXTPControls controls;
    // The popup is filled from the collection, and a design's command is the first id plus its
    // position: one sheet gives one item, and first + 1 is already out of range.
    FillPivotDesignsPopup(&controls);
    ASSERT_EQ(controls.GetCount(), 1);
    EXPECT_EQ(controls.GetAt(0)->GetID(), int(ID_S_PIVOT_FIRST_DESIGN));
    EXPECT_EQ(stored.texts[1], u"Default Pivot Style");
    Command(ID_S_PIVOT_FIRST_DESIGN);
    EXPECT_EQ(stored.texts[1], u"Blue");
    Command(ID_S_PIVOT_FIRST_DESIGN + 1); // past the collection: nothing
    EXPECT_EQ(stored.texts[1], u"Blue");

    // The table's caption and the current field's caption from the tab's edit boxes.
    CXTPControlEdit edit;
    // Builds the notification an edit box on the tab sends when its text is confirmed. It is a
    // local that points at the local control, which works because SendMessage returns after the
    // frame has handled it.
    auto execute = [&](UINT id, const char16_t* text) {
        edit.SetEditText(text);
        NMXTPCONTROL notify{{frame->GetSafeHwnd(), id, CBN_XTP_EXECUTE}, &edit};
        frame->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&notify));
    };
    execute(ID_S_PIVOT_TAB_NAME, u"Sales by region");
    EXPECT_EQ(stored.texts[0], u"Sales by region");
    grid().MoveToCell(POINT{0, 2});
    // The caption goes to the current field, so the cursor was moved to a Region label first.
    execute(ID_S_PIVOT_TAB_FIELD_CAPTION, u"Area");
    EXPECT_EQ(stored.areas[0].fields[0].caption, u"Area");
    ResetPivotStyleSheetsForTesting();
}

TEST_F(PivotInsert, AFreeSheetKeepsTheTableAndAClosedWindowDropsIt)
{
    CSDoc* other = book->GetSheet(1);
    ASSERT_NE(other, nullptr);
    const char16_t* rows[3][2] = {{u"Item", u"Count"}, {u"Pen", u"2"}, {u"Ink", u"3"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            other->SetCellText(c, r, rows[r][c]);
    // The records' area on the active sheet is cleared: the design area is free.
    sheet->ClearRange(CSRange{0, 0, 20, 20}, 15);
    // The sheet count and the active name are taken before the command, since both would change if
    // a new sheet were added.
    const int sheets = book->GetSheetCount();
    const std::u16string active(book->GetSheetName(book->GetActiveSheetIndex()).GetString());
    const std::u16string source = std::u16string(book->GetSheetName(1).GetString()) + u"!A1:B3";
    // The typed range replaces the proposed selection, which is on the sheet just cleared.
    HeadlessScriptSetForTesting(RangeSource({{1001, source}}));
    Command(ID_S_DATA_PIVOTTABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    EXPECT_EQ(book->GetPivots()[0]->sheet, active);
    EXPECT_EQ(book->GetSheetCount(), sheets) << "no sheet is added";

    // The workbook's window goes: the pane's links touch nothing of it any more.
    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    ASSERT_GT(pane->GetFieldList().GetCount(), 0);
    app->CloseAllDocuments(TRUE);
    TestPumpMessages();
    // The workbook is gone, so the fixture's pointer is cleared and later clean-up cannot use it.
    book = nullptr;
    // The pane outlives the workbook and still lists the fields, so the click starts from a real
    // selection. The view object remains too, but without a table.
    pane->GetFieldList().SetSel(0, TRUE);
    pane->OnLinkClick(CSPivotPane::IdRows);
    ASSERT_NE(pane->GetPivotView(), nullptr);
    EXPECT_EQ(pane->GetPivotView()->GetTable(), nullptr) << "the table went with its window";
}

TEST_F(PivotInsert, TheDesignAreasTakeClicksAndTheContextMenu)
{
    namespace pv = orvanta::pivot;
    HeadlessScriptSetForTesting(RangeSource());
    Command(ID_S_INSERT_PIVOT_TABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    const CSPivotTable& stored = *book->GetPivots()[0];
    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    CListBox& list = pane->GetFieldList();
    for (const auto& [name, link] : {std::pair{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}}) {
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(link);
    }
    CSPivotTableUI* ui = pane->GetPivotView();
    ASSERT_NE(ui, nullptr);
    const RECT design = ui->GetDesignRect();
    ASSERT_GT(design.right - design.left, 0);
    ASSERT_GT(design.bottom - design.top, 0);

    // The areas paint over the cells.
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Painting uses the view's coordinates, with no shift to the origin, so the bitmap reaches to
    // the design area's right and bottom edges, plus a margin of 4.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, design.right + 4, design.bottom + 4);
    // The old bitmap is kept to be put back, as GDI does not delete a bitmap that is still
    // selected.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT all{0, 0, design.right + 4, design.bottom + 4};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ui->PaintInView(dc);
    bool painted = false;
    // Samples every third pixel each way and stops at the first that is not white, the colour the
    // bitmap was filled with.
    for (int y = design.top; y < design.bottom && !painted; y += 3)
        for (int x = design.left; x < design.right && !painted; x += 3)
            painted = (::GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_TRUE(painted);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);

    // Points of the Region button and of an empty part of the data area.
    pv::IntPoint region{-1, -1}, emptyData{-1, -1};
    // The areas are searched in steps of 2 pixels instead of using fixed coordinates, which would
    // break with another font or column width. The first hit is kept, and -1 means not found.
    for (int y = design.top; y < design.bottom; y += 2)
        for (int x = design.left; x < design.right; x += 2) {
            const pv::IntPoint p{x, y};
            const pv::CPivotField* f = ui->fieldFromPoint(p);
            if (f && f->name.str() == u"Region" && region.x < 0)
                region = p;
            const pv::CPivotLayoutItem* item = ui->itemFromPoint(p);
            // The point must be in the data area but over no field, because Amount's button lies
            // there too.
            if (!f && item && item->itemID == pv::liData && emptyData.x < 0)
                emptyData = p;
        }
    ASSERT_GE(region.x, 0);
    ASSERT_GE(emptyData.x, 0);

    // The last argument is the button: 1 acts as the left one, and 4 below opens the context menu.
    EXPECT_TRUE(ui->onMouseDown(region, 0, 1));
    ui->onMouseUp(region, 0, 1);
    EXPECT_EQ(ui->GetCurrentFieldName().str(), u"Region") << "a click chooses the field";

    // A double click on an empty part opens the table options.
    HeadlessScriptSetForTesting({{u"Table Options", IDCANCEL, {}}});
    // The answer is set beforehand because the dialog is modal and returns once it is answered;
    // the menu choices further down are set in advance for the same reason.
    EXPECT_TRUE(ui->onMouseDblClk(emptyData, 0, 1));
    EXPECT_TRUE(Logged(u"Table Options"));

    // The context menu over an empty part of the data area removes the area's fields.
    TestPopupMenuChoose(37239);
    EXPECT_TRUE(ui->onMouseDown(emptyData, 0, 4));
    EXPECT_TRUE(stored.areas[3].fields.empty());
    EXPECT_EQ(stored.areas[0].fields.size(), 1u);
    EXPECT_EQ(ui->GetContextArea(), -1) << "only while the menu is open";
    // Over the Region button it removes that field.
    TestPopupMenuChoose(37482);
    // The point found earlier is used again, so this relies on the row area not moving when the
    // data area was emptied.
    EXPECT_TRUE(ui->onMouseDown(region, 0, 4));
    EXPECT_TRUE(stored.areas[0].fields.empty());
}

TEST_F(PivotInsert, AFieldFilterHidesTheUncheckedValues)
{
    HeadlessScriptSetForTesting(RangeSource());
    Command(ID_S_INSERT_PIVOT_TABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    CListBox& list = pane->GetFieldList();
    for (const auto& [name, link] : {std::pair{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}}) {
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(link);
    }
    Command(ID_S_DATA_RUNPIVOT);
    sheet = book->GetActiveSheet();
    CSPivotTableUI* ui = pane->GetPivotView();
    ASSERT_NE(ui, nullptr);

    orvanta::pivot::CValueFilter filter;
    ASSERT_TRUE(ui->GetFieldFilter(orvanta::types::CString(u"Region"), filter));
    ASSERT_EQ(filter.getFilter().size(), 2u) << "the field's values, all shown";
    EXPECT_FALSE(ui->GetFieldFilter(orvanta::types::CString(u"Amount"), filter)) << "a data field has no filter";
    // Fetched again, so what follows does not depend on what the refused call left in filter.
    ASSERT_TRUE(ui->GetFieldFilter(orvanta::types::CString(u"Region"), filter));

    CPivotFilterDropDown drop;
    ASSERT_TRUE(drop.Create(frame));
    // The drop-down gets the address and writes its result into this filter, so the filter has to
    // live as long as the drop-down uses it.
    drop.SetRules(&filter);
    drop.Fill();
    CSCheckBoxListCtrl& checks = drop.List();
    // Two values plus the all-values item, which is row 0; a real value is therefore found above
    // 0.
    ASSERT_EQ(checks.GetCount(), 3);
    EXPECT_TRUE(checks.GetCheck(0)) << "all values are shown";
    // The all-values item unchecks every value; then one value is checked again.
    checks.SetCurSel(0);
    checks.SetCheck(0, false);
    EXPECT_FALSE(checks.GetCheck(1));
    EXPECT_FALSE(checks.GetCheck(2));
    checks.SetCurSel(1);
    const int north = checks.FindStringExact(-1, u"North");
    ASSERT_GT(north, 0);
    checks.SetCheck(north, true);
    drop.SendMessage(WM_COMMAND, IDOK, 0);
    // Shown has to be true for North and false for the other value, so both directions are tested.
    for (const auto& e : filter.getFilter())
        EXPECT_EQ(e.shown, e.value->toString().str() == u"North") << std::string(e.value->toString().str().begin(), e.value->toString().str().end());

    ASSERT_TRUE(ui->ApplyFieldFilter(orvanta::types::CString(u"Region"), filter));
    std::u16string column;
    for (int r = 0; r < 6; ++r)
        column += Text(0, r) + u";";
    EXPECT_NE(column.find(u"North;"), std::u16string::npos);
    EXPECT_EQ(column.find(u"South;"), std::u16string::npos) << "South's records are hidden";
    const CSPivotTable& stored = *book->GetPivots()[0];
    // Both values are stored, the hidden one as well, not just the one still shown.
    ASSERT_EQ(stored.areas[0].fields[0].filter.size(), 2u) << "the filter is stored";
}

TEST_F(PivotInsert, ASavedTableOpensAndRunsAgain)
{
    HeadlessScriptSetForTesting(RangeSource());
    Command(ID_S_INSERT_PIVOT_TABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    CListBox& list = pane->GetFieldList();
    for (const auto& [name, link] : {std::pair{u"Product", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}}) {
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(link);
    }
    Command(ID_S_DATA_RUNPIVOT);
    // Copied as text, because the record it comes from is gone once the workbook is closed.
    const std::u16string tableSheet = book->GetPivots()[0]->sheet;
    const std::u16string path = qvwin::FromUtf8(m_config.file("pivot.qzs"));
    ASSERT_TRUE(book->OnSaveDocument(path.c_str()));
    ASSERT_TRUE(PivotTabShown());
    app->CloseAllDocuments(TRUE);
    TestPumpMessages();
    EXPECT_FALSE(PivotTabShown()) << "the table went with its view";

    auto* opened = dynamic_cast<CSWorkbook*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(opened, nullptr);
    // The fixture's book, view and sheet belonged to the closed workbook, so each is pointed at
    // the reopened one before the helpers are used.
    book = opened;
    ASSERT_EQ(book->GetPivots().size(), 1u);
    const CSPivotTable& stored = *book->GetPivots()[0];
    EXPECT_EQ(stored.sheet, tableSheet);
    ASSERT_EQ(stored.areas[0].fields.size(), 1u);
    EXPECT_EQ(stored.areas[0].fields[0].name, u"Product");
    EXPECT_EQ(stored.areas[3].fields[0].baseField, u"Amount");

    // On the table's sheet at its anchor, Run finds the table: running, it goes to design
    // and clears its cells; again, it writes them.
    POSITION views = book->GetFirstViewPosition();
    view = dynamic_cast<CSView*>(book->GetNextView(views));
    ASSERT_NE(view, nullptr);
    book->SetActiveSheet(book->FindSheetByName(tableSheet));
    // The view is brought in line with the new active sheet before the cursor is moved in its
    // grid.
    view->SyncWithActiveSheet();
    sheet = book->GetActiveSheet();
    grid().MoveToCell(POINT{0, 0});
    auto products = [&] {
        std::u16string column;
        for (int r = 0; r < 6; ++r)
            column += Text(0, r) + u"=" + Text(1, r) + u";";
        return column;
    };
    // No Run has happened since opening, so Tea = 10 + 7 + 5 = 22 comes from the file's cells.
    EXPECT_NE(products().find(u"Tea=22;"), std::u16string::npos) << "the saved cells";
    Command(ID_S_DATA_RUNPIVOT);
    EXPECT_EQ(products().find(u"Tea=22;"), std::u16string::npos) << "design state";
    Command(ID_S_DATA_RUNPIVOT);
    // Now the values are computed again from the reopened records: Tea 22 and Milk 3 + 6 = 9.
    EXPECT_NE(products().find(u"Tea=22;"), std::u16string::npos) << std::string(products().begin(), products().end());
    EXPECT_NE(products().find(u"Milk=9;"), std::u16string::npos);
}

namespace {

// Answers an update as a menu item would, recording the state.
class StateUI : public CCmdUI {
public:
    explicit StateUI(UINT id) { m_nID = id; }
    // DoUpdate is called with TRUE, which enables or disables a command by whether it has a
    // handler, unless an update handler has already decided. m_bEnableChanged tells it so; without
    // it the recorded state would be overwritten.
    void Enable(BOOL on) override
    {
        enabled = on;
        m_bEnableChanged = TRUE;
    }
    void SetRadio(BOOL on) override { radio = on; }
    BOOL enabled = FALSE;
    BOOL radio = FALSE;
};

// Routes the update through the frame as for a menu about to open and returns the recorded state
// by value.
StateUI Update(CSMainFrame& frame, UINT id)
{
    StateUI ui(id);
    ui.DoUpdate(&frame, TRUE);
    return ui;
}

} // namespace

TEST_F(PivotInsert, TheClearPopupHoldsItsItemsAndIsAlwaysOn)
{
    EXPECT_TRUE(Update(*frame, ID_S_PIVOT_TAB_CLEAR).enabled) << "also without a table";
    CXTPControls clear;
    ASSERT_TRUE(FillPivotItemsPopup(ID_S_PIVOT_TAB_CLEAR, &clear));
    ASSERT_EQ(clear.GetCount(), 9);
    // The items' numbers run on from the first without gaps, so nine items take nine ids in a row.
    for (int i = 0; i < clear.GetCount(); ++i)
        EXPECT_EQ(clear.GetAt(i)->GetID(), int(ID_S_PIVOT_CLEAR_FIRST) + i);
    EXPECT_TRUE(clear.GetAt(3)->GetBeginGroup());
    // Its items change nothing.
    Command(ID_S_PIVOT_CLEAR_FIRST);
    // This test inserted no table, so the command also has to cope with none being there.
    EXPECT_TRUE(book->GetPivots().empty());
}

TEST_F(PivotInsert, TheTabsCommandsFollowTheTableAndItsCurrentField)
{
    // No table: the table commands are off, inserting is on.
    EXPECT_TRUE(Update(*frame, ID_S_INSERT_PIVOT_TABLE).enabled);
    EXPECT_FALSE(Update(*frame, ID_S_DATA_RUNPIVOT).enabled);
    EXPECT_FALSE(Update(*frame, ID_S_PIVOT_TAB_MOVE).enabled);
    EXPECT_FALSE(Update(*frame, ID_S_PIVOT_TAB_SUBTOTALS).enabled);

    HeadlessScriptSetForTesting(RangeSource());
    Command(ID_S_INSERT_PIVOT_TABLE);
    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    CListBox& list = pane->GetFieldList();
    for (const auto& [name, link] : {std::pair{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}}) {
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(link);
    }
    EXPECT_TRUE(Update(*frame, ID_S_DATA_RUNPIVOT).enabled);
    EXPECT_TRUE(Update(*frame, ID_S_PIVOT_TAB_MOVE).enabled);
    // With a table present this one is still off, because DoUpdate turns a command off for want of
    // a handler.
    EXPECT_FALSE(Update(*frame, ID_S_PIVOT_TAB_COLUMN_GRANDTOTAL).enabled) << "no handler";
    EXPECT_FALSE(Update(*frame, ID_S_PIVOT_SELECT_TABLE).enabled) << "only while running";

    Command(ID_S_DATA_RUNPIVOT);
    EXPECT_TRUE(Update(*frame, ID_S_PIVOT_SELECT_TABLE).enabled);
    grid().MoveToCell(POINT{0, 0});
    // Subtotals need a current field, which comes from the active cell: A1 gives none, while A3
    // below is a Region label.
    EXPECT_FALSE(Update(*frame, ID_S_PIVOT_TAB_SUBTOTALS).enabled) << "the anchor names no field";
    grid().MoveToCell(POINT{0, 2});
    EXPECT_TRUE(Update(*frame, ID_S_PIVOT_TAB_SUBTOTALS).enabled);
    EXPECT_TRUE(Update(*frame, ID_S_PIVOT_SUBTOTAL_AUTO).radio) << "automatic subtotals at first";
    EXPECT_FALSE(Update(*frame, 15072).radio);

    // The Subtotals and Select popups hold their commands.
    CXTPControls subtotals, select, other;
    ASSERT_TRUE(FillPivotItemsPopup(ID_S_PIVOT_TAB_SUBTOTALS, &subtotals));
    ASSERT_EQ(subtotals.GetCount(), 10);
    EXPECT_EQ(subtotals.GetAt(0)->GetID(), int(ID_S_PIVOT_SUBTOTAL_AUTO));
    EXPECT_TRUE(subtotals.GetAt(2)->GetBeginGroup()) << "the functions after a separator";
    ASSERT_TRUE(FillPivotItemsPopup(ID_S_PIVOT_TAB_SELECT, &select));
    ASSERT_EQ(select.GetCount(), 3);
    EXPECT_EQ(select.GetAt(2)->GetID(), int(ID_S_PIVOT_SELECT_TABLE));
    // An id that has no popup of this kind gives false.
    EXPECT_FALSE(FillPivotItemsPopup(ID_S_PIVOT_TAB_MOVE, &other));
    // Select Whole Table selects the filled range.
    Command(ID_S_PIVOT_SELECT_TABLE);
    ASSERT_FALSE(grid().GetRangeList().empty());
    // A range may be kept with its corners in either order, so it is put in order before the edges
    // are compared.
    const RECT chosen = CSGridView::Normalize(grid().GetRangeList().back().range);
    EXPECT_EQ(chosen.left, 0);
    EXPECT_EQ(chosen.top, 0);
    // Element 2 of the output is the last row the running table fills.
    EXPECT_EQ(chosen.bottom, book->GetPivots()[0]->output[2]);
}
