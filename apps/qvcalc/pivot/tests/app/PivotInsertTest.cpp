// Inserting a pivot table through the program's main frame: the command runs the wizard over
// the selection, the new table stands at the sheet's top-left cell in its design state with
// the Pivot tab and the field pane shown, fields added through the pane and Run write it into
// the cells, and Cancel or a refused range add nothing.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/pivot/PivotCommands.h"
#include "apps/qvcalc/pivot/PivotPane.h"
#include "apps/qvcalc/views/SView.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr const char16_t* kWizard = u"PivotTable Wizard";

class PivotInsert : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The ribbon's tabs are read through the XML reader.
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        m_ribbon = reg && SUCCEEDED(reg());
        Point("XDG_DATA_HOME", m_config.file("data"));
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        TestInputResetForTesting();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        qvmfc::SetCommandLineArgs({});
        app = std::make_unique<CSApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = GetSMainFrame();
        ASSERT_NE(frame, nullptr);
        POSITION pos = app->GetSTemplate()->GetFirstDocPosition();
        book = pos ? dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos)) : nullptr;
        ASSERT_NE(book, nullptr);
        POSITION views = book->GetFirstViewPosition();
        view = dynamic_cast<CSView*>(book->GetNextView(views));
        ASSERT_NE(view, nullptr);
        ::SetFocus(view->m_hWnd);
        TestPumpMessages();
        panes = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager());
        ASSERT_NE(panes, nullptr);
        sheet = book->GetActiveSheet();
        ASSERT_NE(sheet, nullptr);
        // The records beside the table's design area: J1:L6.
        const char16_t* rows[6][3] = {{u"Region", u"Product", u"Amount"}, {u"North", u"Tea", u"10"},
                                      {u"South", u"Tea", u"7"},          {u"North", u"Milk", u"3"},
                                      {u"South", u"Milk", u"6"},         {u"North", u"Tea", u"5"}};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                sheet->SetCellText(9 + c, r, rows[r][c]);
        grid().SelectRange(RECT{9, 0, 11, 5});
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        if (app) {
            app->CloseAllDocuments(TRUE);
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            app->m_pMainWnd = nullptr;
            app->ExitInstance();
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            }
        }
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
        CoUninitialize();
    }
    void Point(const char* name, const std::string& folder)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    void Command(UINT id)
    {
        frame->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    CSPivotPane* Pane()
    {
        for (COrvantaPaneBase* p : panes->GetPanes())
            if (auto* pane = dynamic_cast<CSPivotPane*>(p))
                return pane;
        return nullptr;
    }
    bool PivotTabShown()
    {
        auto* ribbon = frame->IsRibbonStyle() ? static_cast<CXTPRibbonBar*>(frame->GetRibbonBar()) : nullptr;
        CXTPRibbonTab* tab = ribbon ? ribbon->FindTab(int(CSPivotTableUI::kPivotTab)) : nullptr;
        return tab && tab->IsVisible();
    }
    std::u16string Text(int col, int row)
    {
        CSCell* c = sheet->FindCell(WORD(row), BYTE(col));
        return c ? c->GetValueString(*sheet->ctx()) : u"";
    }
    static std::vector<HeadlessAnswer> RangeSource(std::vector<std::pair<int, std::u16string>> range = {})
    {
        return {{kWizard, ID_WIZNEXT, {{1442, u"0"}}}, {kWizard, ID_WIZFINISH, std::move(range)}};
    }
    bool Logged(std::u16string_view part)
    {
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            if (line.find(part) != std::u16string::npos)
                return true;
        return false;
    }
    CSSpreadView& grid() { return *view->GetSpreadView(); }

    bool m_ribbon = false;
    TempConfigDir m_config;
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::unique_ptr<CSApp> app;
    CSMainFrame* frame = nullptr;
    CSWorkbook* book = nullptr;
    CSView* view = nullptr;
    CSDoc* sheet = nullptr;
    COrvantaPanesManager* panes = nullptr;
};

} // namespace

TEST_F(PivotInsert, TheCommandPlacesADesignTableThatRunsIntoTheCells)
{
    HeadlessScriptSetForTesting(RangeSource());
    Command(ID_S_INSERT_PIVOT_TABLE);
    ASSERT_EQ(book->GetPivots().size(), 1u);
    const CSPivotTable& stored = *book->GetPivots()[0];
    EXPECT_EQ(stored.source.kind, 2) << "the selection was proposed as the range";
    EXPECT_EQ(stored.source.rangeText, u"Sheet1");
    EXPECT_EQ((std::vector<int>(std::begin(stored.source.rect), std::end(stored.source.rect))),
              (std::vector<int>{0, 9, 5, 11}));
    EXPECT_EQ(stored.sheet, u"Sheet1");
    EXPECT_EQ((std::vector<int>(std::begin(stored.output), std::end(stored.output))), (std::vector<int>{0, 0, 16, 7}))
        << "8 columns by 17 rows at the top-left cell";
    EXPECT_EQ(stored.texts[1], u"Default Pivot Style");
    EXPECT_EQ(grid().GetActiveCell().x, 0);
    EXPECT_EQ(grid().GetActiveCell().y, 0);
    if (m_ribbon && frame->IsRibbonStyle()) {
        EXPECT_TRUE(PivotTabShown());
    }

    CSPivotPane* pane = Pane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(panes->getActivePane(), pane) << "the field pane shows the design state";
    ASSERT_NE(pane->GetPivotView(), nullptr);
    EXPECT_EQ(pane->GetFieldList().GetCount(), 3);

    // Region to rows, Amount to data, through the pane's list and links.
    for (const char16_t* name : {u"Region", u"Amount"}) {
        CListBox& list = pane->GetFieldList();
        list.SetSel(-1, FALSE);
        list.SetSel(list.FindStringExact(-1, name), TRUE);
        pane->OnLinkClick(std::u16string_view(name) == u"Region" ? CSPivotPane::IdRows : CSPivotPane::IdData);
    }
    ASSERT_EQ(stored.areas[0].fields.size(), 1u) << "the stored table follows every change";
    EXPECT_EQ(stored.areas[0].fields[0].name, u"Region");
    ASSERT_EQ(stored.areas[3].fields.size(), 1u);
    EXPECT_EQ(stored.areas[3].fields[0].baseField, u"Amount");
    EXPECT_EQ(Text(0, 0), u"") << "nothing is written in the design state";

    Command(ID_S_DATA_RUNPIVOT);
    // Region's labels and each region's sum below the title line.
    std::u16string column;
    for (int r = 0; r < 6; ++r)
        column += Text(0, r) + u"=" + Text(1, r) + u";";
    EXPECT_NE(column.find(u"North=18;"), std::u16string::npos) << std::string(column.begin(), column.end());
    EXPECT_NE(column.find(u"South=13;"), std::u16string::npos) << std::string(column.begin(), column.end());
    EXPECT_GT(stored.output[2], 0);
    EXPECT_LT(stored.output[2], 16) << "the running table covers the cells it filled";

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
    Command(ID_S_DATA_PIVOTTABLE);
    EXPECT_TRUE(Logged(u"Enter the source range as one reference"));
    ASSERT_EQ(book->GetPivots().size(), 1u);
    EXPECT_EQ(book->GetPivots()[0]->source.rect[1], 9);

}
