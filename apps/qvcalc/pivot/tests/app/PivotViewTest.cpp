// A pivot table in the sheet window: the grid paints its design areas and hands the mouse to
// the view's controller through the window's own messages (presses, drags, double clicks, the
// right button), a running table's field labels carry the drop-down button whose filter list
// hides the unchecked values, and a table read from a file runs again when its sheet is shown.
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/pivot/PivotCommands.h"
#include "apps/qvcalc/pivot/PivotFilterDropDown.h"
#include "apps/qvcalc/pivot/PivotPane.h"
#include "apps/qvcalc/pivot/PivotTool.h"
#include "apps/qvcalc/views/CellDecorators.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Menu.h"
#include "platform/win/Utf.h"

namespace {

namespace pv = orvanta::pivot;
// The scripted answers below name the wizard's dialog by this title, once for each of its two
// steps.
constexpr const char16_t* kWizard = u"PivotTable Wizard";

// The fixture builds a small record list, lets the wizard make an empty pivot table from it and
// leaves that table's sheet active. Tests then fill the table through the pane, act on it with
// window messages, and check the workbook's stored table or the painted pixels.
class PivotView : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so without this
        // test the code below would go on with pointers that were never set.
        if (HasFatalFailure())
            return;
        // The amounts add up to 18 for North (10 + 3 + 5) and 13 for South (7 + 6). The reload
        // test relies on the North rows.
        const char16_t* rows[6][3] = {{u"Region", u"Product", u"Amount"}, {u"North", u"Tea", u"10"},
                                      {u"South", u"Tea", u"7"},          {u"North", u"Milk", u"3"},
                                      {u"South", u"Milk", u"6"},         {u"North", u"Tea", u"5"}};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                sheet->SetCellText(9 + c, r, rows[r][c]);
        // The rectangle holds columns and rows with both ends included, so this covers three
        // columns and six rows, the header row among them.
        grid().SelectRange(RECT{9, 0, 11, 5});
        // Kept before the command runs, because sheet is pointed at the table's own sheet further
        // down.
        records = sheet;
        // The answers must be in place before the command, since the wizard runs inside it and
        // takes them as it goes.
        HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"0"}}}, {kWizard, ID_WIZFINISH, {}}});
        Command(ID_S_INSERT_PIVOT_TABLE);
        ASSERT_EQ(book->GetPivots().size(), 1u);
        sheet = book->GetActiveSheet();
        // The view follows the workbook's active sheet only when told to. The pane and its table
        // view are fetched after that and after the pending messages have run.
        view->SyncWithActiveSheet();
        TestPumpMessages();
        pane = FramePane<CSPivotPane>();
        ASSERT_NE(pane, nullptr);
        ui = pane->GetPivotView();
        ASSERT_NE(ui, nullptr);
    }
    // Moves fields into areas the way a user does: select one name in the pane's list, then click
    // an area's link. The fields go in the order given.
    void AddFields(std::initializer_list<std::pair<const char16_t*, UINT>> fields)
    {
        CListBox& list = pane->GetFieldList();
        for (const auto& [name, link] : fields) {
            // The list allows several selections, and -1 addresses every item. Without this the
            // previous field would still be selected and would go along with the next link.
            list.SetSel(-1, FALSE);
            // The name must match a list entry exactly. FindStringExact returns -1 when it finds
            // none, and SetSel would then select the whole list.
            list.SetSel(list.FindStringExact(-1, name), TRUE);
            pane->OnLinkClick(link);
        }
        TestPumpMessages();
    }
    // Reads the workbook's own table afresh at each call, so checks see what a drop or a menu has
    // written there. It needs at least one table in the workbook.
    const CSPivotTable& Stored() { return *book->GetPivots()[0]; }
    // Pumping after each message lets the handlers and whatever they post finish before the next
    // message or check.
    void Mouse(UINT msg, POINT p) { TestInputMouseAt(view->m_hWnd, msg, p.x, p.y); TestPumpMessages(); }
    void Click(POINT p)
    {
        Mouse(WM_LBUTTONDOWN, p);
        Mouse(WM_LBUTTONUP, p);
    }
    // A point of the field's button in the design areas; {-1, -1} when none.
    POINT FieldPoint(std::u16string_view name)
    {
        // Scans the design areas in steps of two pixels, top to bottom and left to right, so the
        // result lies near the button's top left corner. Callers check x before they use the
        // point.
        const RECT d = ui->GetDesignRect();
        for (int y = d.top; y < d.bottom; y += 2)
            for (int x = d.left; x < d.right; x += 2)
                if (const pv::CPivotField* f = ui->fieldFromPoint({x, y}); f && f->name.str() == name)
                    return POINT{x, y};
        return POINT{-1, -1};
    }
    // A point of an area where no field lies.
    POINT EmptyAreaPoint(int area)
    {
        const RECT d = ui->GetDesignRect();
        for (int y = d.top; y < d.bottom; y += 2)
            for (int x = d.left; x < d.right; x += 2) {
                // A field's button lies inside its area, so the point counts only when no field is
                // hit and the item under it is the wanted area.
                const pv::CPivotLayoutItem* item = ui->itemFromPoint({x, y});
                if (!ui->fieldFromPoint({x, y}) && item && item->itemID == area)
                    return POINT{x, y};
            }
        return POINT{-1, -1};
    }
    // The grid painted into a bitmap as the window paints it: the pixels of a rectangle.
    std::vector<COLORREF> Painted(const RECT& r, bool areasAgain = false)
    {
        RECT client{};
        ::GetClientRect(view->m_hWnd, &client);
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        // The bitmap is made from the screen's context. A fresh memory context holds a monochrome
        // bitmap, and one compatible with it would lose the colours.
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        // With areasAgain the areas are drawn a second time over the finished grid. Equal pixels
        // then show that the grid had already drawn them, on top of its cells.
        grid().OnDraw(dc);
        if (areasAgain)
            ui->PaintInView(dc);
        std::vector<COLORREF> pixels;
        // Every second pixel in both directions is enough to compare two pictures and keeps the
        // number of GetPixel calls down. The mask leaves just the three colour bytes.
        for (int y = r.top; y < r.bottom; y += 2)
            for (int x = r.left; x < r.right; x += 2)
                pixels.push_back(::GetPixel(dc, x, y) & 0xFFFFFF);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
        return pixels;
    }
    // The rectangle names one cell as both first and last of a range; the result is in the
    // window's client pixels, ready for Mouse and Click.
    RECT CellRect(int col, int row) { return grid().RangeToClientRect(RECT{col, row, col, row}, 0); }

    // The sheet that holds the source records; sheet itself refers to the table's sheet once SetUp
    // is done.
    CSDoc* records = nullptr;
    CSPivotPane* pane = nullptr;
    CSPivotTableUI* ui = nullptr;
};

} // namespace

TEST_F(PivotView, TheGridPaintsTheDesignAreasAndItsClicksReachTheTable)
{
    AddFields({{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}});
    // Inside the pane's edge, where the areas are clipped.
    RECT design = ui->GetDesignRect();
    ::InflateRect(&design, -2, -2);
    ASSERT_GT(design.right - design.left, 0);
    // The grid paints the areas over the cells: painting them once more changes nothing.
    const std::vector<COLORREF> withAreas = Painted(design);
    EXPECT_EQ(withAreas, Painted(design, true));

    // A press on the Region button chooses it; the active cell stays where it was.
    const POINT region = FieldPoint(u"Region");
    ASSERT_GE(region.x, 0);
    // Puts the active cell at a known place first, so that a press falling through to the grid
    // would show as a changed column.
    grid().MoveToCell(POINT{2, 3});
    Click(region);
    EXPECT_EQ(ui->GetCurrentFieldName().str(), u"Region");
    EXPECT_EQ(grid().GetActiveCell().x, 2) << "the design areas took the press";

    // A press beside the table lets it go and selects that cell; the areas are no longer drawn.
    const RECT outside = CellRect(10, 20);
    Click(POINT{outside.left + 3, outside.top + 3});
    EXPECT_EQ(ui->GetTable(), nullptr);
    EXPECT_EQ(grid().GetActiveCell().x, 10);
    EXPECT_EQ(grid().GetActiveCell().y, 20);
    // This table has a data field. With a row field alone, as in the next test, the areas stay
    // visible after the table is let go.
    EXPECT_NE(Painted(design), withAreas) << "only an attached table's areas are drawn";

    // Back into the table: attached again, with the field chosen anew.
    const RECT inside = CellRect(7, 16);
    // The cell lies within the table's place on the sheet, so the press attaches the table again
    // instead of just moving the active cell.
    Click(POINT{inside.left + 2, inside.top + 2});
    ASSERT_NE(ui->GetTable(), nullptr);
    EXPECT_TRUE(ui->GetCurrentFieldName().empty()) << "another attachment clears the field";
    EXPECT_EQ(Painted(design), Painted(design, true));
}

TEST_F(PivotView, ADesignTableLetGoKeepsShowingItsAreas)
{
    AddFields({{u"Region", CSPivotPane::IdRows}});
    RECT design = ui->GetDesignRect();
    ::InflateRect(&design, -2, -2);
    const std::vector<COLORREF> attached = Painted(design);
    const RECT outside = CellRect(10, 20);
    Click(POINT{outside.left + 3, outside.top + 3});
    ASSERT_EQ(ui->GetTable(), nullptr);
    EXPECT_EQ(Painted(design), attached) << "painted from the workbook's stored table";
}

TEST_F(PivotView, AFieldDraggedInTheWindowMovesToTheArea)
{
    AddFields({{u"Region", CSPivotPane::IdRows}, {u"Product", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}});
    const POINT product = FieldPoint(u"Product");
    // Both points are taken before the press, while the layout is still the one the drag starts
    // from.
    const POINT columns = EmptyAreaPoint(pv::liColumn);
    ASSERT_GE(product.x, 0);
    ASSERT_GE(columns.x, 0);
    Mouse(WM_LBUTTONDOWN, product);
    Mouse(WM_MOUSEMOVE, columns);
    Mouse(WM_LBUTTONUP, columns);
    // The stored areas are indexed: rows are 0, columns 1 and data 3. Product must have left the
    // rows as well as arrived in the columns, so both lists are checked.
    ASSERT_EQ(Stored().areas[1].fields.size(), 1u) << "the stored table follows the drop";
    EXPECT_EQ(Stored().areas[1].fields[0].name, u"Product");
    ASSERT_EQ(Stored().areas[0].fields.size(), 1u);
    EXPECT_EQ(Stored().areas[0].fields[0].name, u"Region");

    // A drop outside every area moves nothing.
    const POINT region = FieldPoint(u"Region");
    const RECT far = CellRect(12, 30);
    Mouse(WM_LBUTTONDOWN, region);
    Mouse(WM_MOUSEMOVE, POINT{far.left + 2, far.top + 2});
    Mouse(WM_LBUTTONUP, POINT{far.left + 2, far.top + 2});
    EXPECT_EQ(Stored().areas[0].fields.size(), 1u);
}

TEST_F(PivotView, TheRightButtonAndTheDoubleClickOpenTheTablesMenusAndOptions)
{
    AddFields({{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}});
    const POINT data = EmptyAreaPoint(pv::liData);
    ASSERT_GE(data.x, 0);
    // A double click on an empty part of the areas opens the table options, not the cell editor.
    HeadlessScriptSetForTesting({{u"Table Options", IDCANCEL, {}}});
    // Empties the log, so that Logged finds only what the double click produces.
    HeadlessLogTakeForTesting();
    // The double click is sent as two complete clicks on the same point.
    Mouse(WM_LBUTTONDOWN, data);
    Mouse(WM_LBUTTONUP, data);
    Mouse(WM_LBUTTONDOWN, data);
    Mouse(WM_LBUTTONUP, data);
    EXPECT_TRUE(Logged(u"Table Options"));

    // The right button over the data area's empty part: its menu removes the area's fields.
    TestPopupMenuChoose(37239);
    Mouse(WM_RBUTTONDOWN, data);
    Mouse(WM_RBUTTONUP, data);
    EXPECT_TRUE(Stored().areas[3].fields.empty());
    // The data area's menu must leave the Region field in the rows, which the next step needs.
    ASSERT_EQ(Stored().areas[0].fields.size(), 1u);
    // Over the Region button it removes that field.
    const POINT region = FieldPoint(u"Region");
    ASSERT_GE(region.x, 0);
    TestPopupMenuChoose(37482);
    Mouse(WM_RBUTTONDOWN, region);
    Mouse(WM_RBUTTONUP, region);
    EXPECT_TRUE(Stored().areas[0].fields.empty());
}

TEST_F(PivotView, ALabelsButtonOpensTheFilterListBelowItAndItsOkFiltersTheTable)
{
    AddFields({{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}});
    // Running the table writes its result into cells, so from here on the label is an ordinary
    // cell with a decorator, not a button in the design areas.
    Command(ID_S_DATA_RUNPIVOT);
    // The Region label carries the drop-down button.
    POINT label{-1, -1};
    // The search stops at the first decorated cell because both loops test label.x. FindCell takes
    // the row first, unlike SetCellText and Text, which take the column first.
    for (int r = 0; r < 6 && label.x < 0; ++r)
        for (int c = 0; c < 4 && label.x < 0; ++c)
            if (CSCell* cell = sheet->FindCell(WORD(r), BYTE(c)); cell && cell->HasDecorator(CSPivotTool::kDecorator))
                label = POINT{c, r};
    ASSERT_GE(label.x, 0);
    EXPECT_EQ(Text(label.x, label.y), u"Region");
    CSPivotTool* tool = grid().GetPivotTool();
    ASSERT_NE(tool, nullptr);

    // A press beside the button only selects the cell.
    const RECT cell = CellRect(label.x, label.y);
    // Six pixels from the left edge is on the label's text, clear of the button.
    Click(POINT{cell.left + 6, (cell.top + cell.bottom) / 2});
    EXPECT_EQ(tool->GetDropDown(), nullptr);
    EXPECT_EQ(grid().GetActiveCell().y, label.y);

    // The button's place is computed from the cell's rectangle by the decorator code, so the test
    // need not know its size.
    const RECT button = CSDecoratorRect(CSPivotTool::kDecorator, cell);
    ASSERT_GT(button.right - button.left, 0);
    Click(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    CPivotFilterDropDown* drop = tool->GetDropDown();
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(::IsWindowVisible(drop->m_hWnd));
    RECT placed{};
    ::GetWindowRect(drop->m_hWnd, &placed);
    // The window rectangle is in screen coordinates, so the cell's bottom left corner is converted
    // before the two are compared.
    POINT corner{cell.left, cell.bottom};
    ::ClientToScreen(view->m_hWnd, &corner);
    EXPECT_EQ(placed.left, corner.x) << "below the label, left edges aligned";
    EXPECT_EQ(placed.top, corner.y);

    CSCheckBoxListCtrl& checks = drop->List();
    // The three entries are the all-values item at index 0, North and South.
    ASSERT_EQ(checks.GetCount(), 3);
    // Being greater than 0 rules out both a missing entry, -1, and the all-values item.
    const int south = checks.FindStringExact(-1, u"South");
    ASSERT_GT(south, 0);
    checks.SetCurSel(south);
    checks.SetCheck(south, false);
    // OK is sent as the command its button would send. The call returns after the handler, and the
    // pump then lets remaining messages finish before the cells are read.
    drop->SendMessage(WM_COMMAND, IDOK, 0);
    TestPumpMessages();
    std::u16string column;
    // The cells are joined with semicolons so that one search covers the column, whichever row a
    // value ends up in.
    for (int r = 0; r < 6; ++r)
        column += Text(0, r) + u";";
    EXPECT_NE(column.find(u"North;"), std::u16string::npos);
    EXPECT_EQ(column.find(u"South;"), std::u16string::npos) << std::string(column.begin(), column.end());

    // The same field's list opens again with the checks it was left with.
    Click(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    // The same drop-down object is used again, and its list was not filled anew.
    EXPECT_FALSE(drop->List().GetCheck(drop->List().FindStringExact(-1, u"South")));
    EXPECT_TRUE(drop->List().GetCheck(0)) << "the all-values item follows a single value only when refilled";
}

TEST_F(PivotView, ATableReadFromAFileRunsAgainWhenItsSheetIsShown)
{
    AddFields({{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}});
    Command(ID_S_DATA_RUNPIVOT);
    // The sheet names are copied because closing the documents takes the sheets with it.
    // Afterwards records, sheet, pane and ui still refer to the closed workbook and must not be
    // used.
    const std::u16string tableSheet = Stored().sheet;
    const std::u16string recordsSheet(book->GetSheetName(records->GetSheetIndex()).GetString());
    const std::u16string path = qvwin::FromUtf8(m_config.file("run.qzs"));
    ASSERT_TRUE(book->OnSaveDocument(path.c_str()));
    app->CloseAllDocuments(TRUE);
    TestPumpMessages();

    // The book and view are looked up again for the reopened file, since the helpers work on these
    // members.
    book = dynamic_cast<CSWorkbook*>(app->OpenDocumentFile(path.c_str()));
    ASSERT_NE(book, nullptr);
    POSITION views = book->GetFirstViewPosition();
    view = dynamic_cast<CSView*>(book->GetNextView(views));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    // The records change before the table's sheet is shown.
    book->SetActiveSheet(book->FindSheetByName(recordsSheet));
    view->SyncWithActiveSheet();
    // One North amount goes from 10 to 100, so a fresh run gives 100 + 3 + 5 = 108. Results kept
    // from the file, or a run made on opening, would still show 18.
    book->GetActiveSheet()->SetCellText(11, 1, u"100");
    book->SetActiveSheet(book->FindSheetByName(tableSheet));
    view->SyncWithActiveSheet();
    TestPumpMessages();
    sheet = book->GetActiveSheet();
    std::u16string column;
    for (int r = 0; r < 6; ++r)
        column += Text(0, r) + u"=" + Text(1, r) + u";";
    EXPECT_NE(column.find(u"North=108;"), std::u16string::npos) << std::string(column.begin(), column.end());
    EXPECT_FALSE(Stored().loaded) << "its mark is cleared";
    // The pane's view is fetched again here because ui dates from before the file was closed.
    EXPECT_EQ(FramePane<CSPivotPane>()->GetPivotView()->GetTable(), nullptr) << "no table is left attached";
}

namespace {

// A separate fixture without the small record list, because this test needs its own 300 records.
class PivotSpill : public frametest::ProgramTest {};

} // namespace

TEST_F(PivotSpill, ARunningTableCutAtTheLastColumnSaysSo)
{
    // 300 keys across: the table would need 301 columns.
    sheet->SetCellText(9, 0, u"Group");
    sheet->SetCellText(10, 0, u"Key");
    sheet->SetCellText(11, 0, u"Amount");
    // The keys run from K1001 to K1300. Having four digits each, they sort as text in the same
    // order as their numbers.
    for (int r = 1; r <= 300; ++r) {
        sheet->SetCellText(9, r, u"G");
        sheet->SetCellText(10, r, (u"K" + std::u16string(qvwin::FromUtf8(std::to_string(1000 + r)))).c_str());
        sheet->SetCellText(11, r, u"1");
    }
    grid().SelectRange(RECT{9, 0, 11, 300});
    HeadlessScriptSetForTesting({{kWizard, ID_WIZNEXT, {{1442, u"0"}}}, {kWizard, ID_WIZFINISH, {}}});
    Command(ID_S_INSERT_PIVOT_TABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    sheet = book->GetActiveSheet();
    CSPivotPane* pane = FramePane<CSPivotPane>();
    ASSERT_NE(pane, nullptr);
    CListBox& list = pane->GetFieldList();
    // The same steps as AddFields, which belongs to the other fixture.
    for (const auto& [name, link] :
         {std::pair{u"Group", CSPivotPane::IdRows}, {u"Key", CSPivotPane::IdColumns}, {u"Amount", CSPivotPane::IdData}}) {
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(link);
    }
    HeadlessLogTakeForTesting();
    Command(ID_S_DATA_RUNPIVOT);
    EXPECT_TRUE(Logged(u"does not fit on the sheet"));
    // Column 0 holds the group, so columns 1 to 255 hold the first 255 keys and the last one
    // written is K1255. Three rows are joined so that the check does not depend on which of them
    // carries the keys.
    const std::u16string last = Text(255, 0) + u";" + Text(255, 1) + u";" + Text(255, 2);
    EXPECT_NE(last.find(u"K1255"), std::u16string::npos) << "written up to the last column: "
                                                        << std::string(last.begin(), last.end());
    EXPECT_EQ(book->GetPivots()[0]->output[3], 255) << "the table covers the cells it wrote";
}

TEST_F(PivotView, TheEnginesTwipsInvalidateThoseWindowPixels)
{
    ::ValidateRect(view->m_hWnd, nullptr);
    // At 96 pixels an inch a pixel is 15 twips: 1440 / 15 = 96 and 720 / 15 = 48. The window was
    // validated just before, so the update rectangle comes from this call alone.
    ui->invalidateRect(pv::IntRect{0, 0, 1440, 720});
    RECT dirty{};
    ASSERT_TRUE(::GetUpdateRect(view->m_hWnd, &dirty, FALSE));
    EXPECT_EQ((std::vector<LONG>{dirty.left, dirty.top, dirty.right, dirty.bottom}), (std::vector<LONG>{0, 0, 96, 48}));
}

TEST_F(PivotView, ARightPressOnARunningTableNamesItsFieldAndLeavesTheSheetsMenu)
{
    AddFields({{u"Region", CSPivotPane::IdRows}, {u"Amount", CSPivotPane::IdData}});
    Command(ID_S_DATA_RUNPIVOT);
    // A Region title: its field becomes current; the sheet's own context menu still shows.
    int north = -1;
    for (int r = 0; r < 6 && north < 0; ++r)
        if (Text(0, r) == u"North")
            north = r;
    ASSERT_GE(north, 0);
    // The active cell is moved away and the current field cleared, so that only the right press
    // can account for the table and field found afterwards.
    grid().MoveToCell(POINT{5, 20});
    ui->SetCurrentFieldName(orvanta::types::CString());
    // Earlier menu entries are dropped, so the logged menu must come from this press.
    HeadlessLogTakeForTesting();
    const RECT cell = CellRect(0, north);
    const POINT at{cell.left + 6, (cell.top + cell.bottom) / 2};
    Mouse(WM_RBUTTONDOWN, at);
    Mouse(WM_RBUTTONUP, at);
    ASSERT_NE(ui->GetTable(), nullptr);
    EXPECT_EQ(ui->GetCurrentFieldName().str(), u"Region");
    EXPECT_TRUE(Logged(u"TrackPopupMenu")) << "the grid's menu";
}
