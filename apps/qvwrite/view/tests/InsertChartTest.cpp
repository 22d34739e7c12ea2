// Charts from tables: how a table reads as chart data, and the view's Insert Chart command,
// which embeds a chart object of the charts server filled from the table under the caret (or
// a sample) and refills it as the table's cells are typed in. The other embedded-object
// inserts: the insert-object dialog's class, a command's fixed class and a chosen file.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/view/ChartSource.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvo/layout/LayoutInterfaces.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvom/item/ClientItem.h"
#include "platform/com/Guid.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/win/Path.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::u16string>>;

// A table of the texts, each cell 30 mm wide, its contents anchored in body; one reference.
CTable* MakeTable(CTextBody* body, const Rows& rows)
{
    auto* table = new CTable;
    for (const auto& texts : rows) {
        auto* row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        for (const std::u16string& text : texts) {
            auto* cell = new CTableItemCell(row, 300);
            row->AddItem(cell);
            auto* content = new CWTableCellContent(body, cell, 300, 100);
            content->GetBody()->InsertText(0, text, nullptr, FALSE);
            cell->SetContent(content);
        }
    }
    return table;
}

std::vector<std::u16string> Texts(const std::vector<CString>& labels)
{
    std::vector<std::u16string> out;
    for (const CString& l : labels)
        out.emplace_back(l.GetString());
    return out;
}

class TableChartData : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        doc->recordUndo = 0;
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    CWDocument* doc = nullptr;
};

} // namespace

TEST_F(TableChartData, NumbersAndLabelsByWhereTheTextsStand)
{
    const std::vector<std::u16string> none;
    const std::vector<std::u16string> sampleColumns{u"#15091", u"#15092", u"#15093"};
    const std::vector<std::u16string> sampleRows{u"#15094", u"#15095", u"#15096"};
    const std::vector<int> sample{4, 5, 6, 4, 5, 6, 7, 8, 9};
    const struct Case {
        const char* name;
        Rows rows;
        int layout;
        std::vector<std::u16string> columnLabels, rowLabels;
        std::vector<int> values;
        UINT rowCount, columnCount;
    } cases[] = {
        {"numbers only", {{u"1", u"2"}, {u"3", u"4"}}, 1, none, none, {1, 2, 3, 4}, 2, 2},
        {"labels in the first row", {{u"Jan", u"Feb"}, {u"5", u"6"}}, 2, {u"Jan", u"Feb"}, none, {5, 6}, 2, 2},
        {"first row's later cells are numbers",
         {{u"Year", u"2001", u"2002"}, {u"5", u"6", u"7"}}, 3, none, {u"Year", u"5"}, {2001, 2002, 6, 7}, 2, 3},
        {"both", {{u"", u"A", u"B"}, {u"X", u"1", u"2"}, {u"Y", u"3", u""}}, 4, {u"A", u"B"}, {u"X", u"Y"},
         {1, 2, 3, 0}, 3, 3},
        {"one row of labels", {{u"a", u"b"}}, 0, sampleColumns, sampleRows, sample, 4, 4},
        {"one row, a label then numbers", {{u"a", u"1"}}, 3, none, {u"a"}, {1}, 1, 2},
        {"one column", {{u"Q"}, {u"7"}, {u"8"}}, 2, {u"Q"}, none, {7, 8}, 3, 1},
        {"a decimal point in the first row is a label", {{u"1", u"12.5"}, {u"3", u"4"}}, 2, {u"1", u"12.5"}, none,
         {3, 4}, 2, 2},
        {"a decimal point in a body cell", {{u"1", u"2"}, {u"3", u"4.5"}}, 0, sampleColumns, sampleRows, sample, 4, 4},
        {"a sign in a body cell", {{u"1", u"2"}, {u"3", u"-3"}}, 0, sampleColumns, sampleRows, sample, 4, 4},
        // A row shorter than the first is filled, a longer one cut: the values stay a grid.
        {"ragged rows", {{u"x", u"y"}, {u"1"}, {u"2", u"3", u"4"}}, 2, {u"x", u"y"}, none, {1, 0, 2, 3}, 3, 2},
    };
    for (const Case& c : cases) {
        CTable* table = MakeTable(doc->GetMainBody(), c.rows);
        EXPECT_EQ(table->ClassifyChartData(), c.layout) << c.name;
        std::vector<CString> columns{u"old"}, rows{u"old"};
        std::vector<int> values{99};
        UINT rowCount = 0, columnCount = 0;
        table->GetChartData(columns, values, rows, rowCount, columnCount);
        EXPECT_EQ(Texts(columns), c.columnLabels) << c.name;
        EXPECT_EQ(Texts(rows), c.rowLabels) << c.name;
        EXPECT_EQ(values, c.values) << c.name;
        EXPECT_EQ(rowCount, c.rowCount) << c.name;
        EXPECT_EQ(columnCount, c.columnCount) << c.name;
        table->Release();
    }
}

TEST_F(TableChartData, AMergedCellGivesTheSample)
{
    CTable* table = MakeTable(doc->GetMainBody(), {{u"1", u"2"}, {u"3", u"4"}});
    table->SelectRange(0, 0, 1, 2);
    table->MergeCells();
    ASSERT_EQ(table->GetRow(1)->m_items[0]->m_nKind, CTableItem::Reference);
    EXPECT_EQ(table->ClassifyChartData(), 0);
    table->Release();
}

namespace {

constexpr UINT CmdInsertChart = 38691, CmdUndo = 57643, CmdFormatObject = 42144;

class InsertChart : public qvwtest::AppFixture {
protected:
    // The drawing servers and the chart's class, registered in process for the suite.
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_ready = qvwtest::RegisterDrawingServers(s_cookies);
        HMODULE m = LoadLibraryW(u"qvchart");
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        IUnknown* factory = nullptr;
        DWORD cookie = 0;
        s_ready = s_ready && get && get(CLSID_QVChart, IID_IUnknown, reinterpret_cast<void**>(&factory)) == S_OK &&
                  CoRegisterClassObject(CLSID_QVChart, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) ==
                      S_OK;
        if (factory)
            factory->Release();
        if (cookie)
            s_cookies.push_back(cookie);
    }
    static void TearDownTestSuite()
    {
        qvwtest::RevokeDrawingServers(s_cookies);
        CoUninitialize();
    }
    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        AppFixture::SetUp();
        // The servers' classes go into this test's registry store too, as set-up puts them.
        for (const char16_t* name : {u"qvdraw", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            ASSERT_TRUE(reg && reg() == S_OK);
        }
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        if (!s_ready)
            return;
        TestInputResetForTesting();
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    // "Before", then the table.
    void AddTable(const Rows& rows)
    {
        Type(u"Before");
        table = MakeTable(body, rows);
        part = GFieldTable::AppendTo(body, table);
        table->Release();
        body->ReformatAll();
        view->AfterEdit(0);
        view->UpdateScrollSizes();
        TestPumpMessages();
    }
    CTextBody* CellBody(int r, int c) const
    {
        return table->GetRow(r)->m_items[size_t(c)]->GetCell()->GetContent()->GetBody();
    }
    void ClickCell(int r, int c)
    {
        CTextBody* cellBody = CellBody(r, c);
        POINT origin = view->GetCellOrigin(cellBody);
        int x = origin.x + 20, y = origin.y + cellBody->lines[0].height / 2;
        view->DocToDevice(x, y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
        TestPumpMessages();
    }
    std::vector<qvo::zoo::ole::IMP_client_item*> Charts() const
    {
        std::vector<qvo::zoo::ole::IMP_client_item*> out;
        for (POSITION at = doc->GetStartPosition(); at;)
            if (auto* item = dynamic_cast<qvo::zoo::ole::IMP_client_item*>(doc->GetNextItem(at))) {
                CLSID clsid{};
                item->get_clsid(&clsid);
                if (clsid == CLSID_QVChart)
                    out.push_back(item);
            }
        return out;
    }
    // The chart's data source as text: one line a row, cells separated by '|'; then the label
    // flags as "rows,columns".
    static std::string Grid(qvo::zoo::ole::IMP_client_item* item)
    {
        IQVChart* chart = nullptr;
        if (!item || !item->get_com_object() ||
            FAILED(item->get_com_object()->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))))
            return "<no chart>";
        IQVDataSource* ds = nullptr;
        chart->get_Data(&ds);
        chart->Release();
        if (!ds)
            return "<no data>";
        int labelRows = 0, labelColumns = 0;
        ds->get_LabelRows(&labelRows);
        ds->get_LabelColumns(&labelColumns);
        // The counts are of the data cells, without the labels.
        LONG columns = 0, rows = 0;
        ds->ColumnCount(&columns);
        ds->RowCount(&rows);
        columns += labelColumns;
        rows += labelRows;
        std::string out;
        for (LONG r = 0; r < rows; ++r) {
            for (LONG c = 0; c < columns; ++c) {
                VARIANT v;
                VariantInit(&v);
                ds->ValueOf(c, r, &v);
                if (c)
                    out += '|';
                if (v.vt == VT_BSTR)
                    for (const char16_t* p = v.bstrVal; p && *p; ++p)
                        out += char(*p);
                else if (v.vt == VT_I4)
                    out += std::to_string(v.lVal);
                else if (v.vt == VT_R8)
                    out += std::to_string(int(v.dblVal));
                VariantClear(&v);
            }
            out += '\n';
        }
        out += std::to_string(labelRows) + "," + std::to_string(labelColumns);
        ds->Release();
        return out;
    }
    int Steps() const { return doc->undoStack ? doc->undoStack->GetUndoCount() : -1; }

    static inline bool s_ready = false;
    static inline std::vector<DWORD> s_cookies;
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CTable* table = nullptr;
    GFieldTable* part = nullptr;
};

} // namespace

TEST_F(InsertChart, WithoutATableTheSampleGoesInAtTheCaretAsOneStep)
{
    Type(u"Sales");
    const std::u16string before = body->GetTextRange(0, body->GetTextLength() - 3);
    const int steps = Steps();
    Command(CmdInsertChart);
    const auto charts = Charts();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(Grid(charts[0]), "|Category 1|Category 2|Category 3\n"
                               "Series 1|4|4|6\n"
                               "Series 2|5|5|7\n"
                               "Series 3|6|6|8\n"
                               "1,1");
    // The object's placeholder follows the text, in line.
    EXPECT_EQ(body->GetTextLength() - 3, int(before.size()) + 1);
    EXPECT_EQ(body->text[before.size()], 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Steps(), steps + 1);
    Command(CmdUndo);
    EXPECT_EQ(body->GetTextRange(0, body->GetTextLength() - 3), before);
}

TEST_F(InsertChart, FromATableTheChartFollowsItAndIsRefilledAsItsCellsAreTyped)
{
    AddTable({{u"", u"Jan", u"Feb"}, {u"North", u"1", u"2"}, {u"South", u"3", u"4"}});
    ClickCell(2, 2);
    ASSERT_EQ(doc->GetActiveBody(), CellBody(2, 2));
    Command(CmdInsertChart);
    const auto charts = Charts();
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(Grid(charts[0]), "|Jan|Feb\nNorth|1|2\nSouth|3|4\n1,1");
    // Right after the table object, in the text that holds it; the table keeps the source.
    EXPECT_EQ(body->text[part->m_nPos + 1], 1);
    ASSERT_NE(table->m_pChartSource, nullptr);
    EXPECT_EQ(table->m_pChartSource->chartItem, charts[0]);
    EXPECT_EQ(table->m_pChartSource->table, table);

    // Typed into a cell, the number shows in the chart at once.
    ClickCell(2, 2);
    ASSERT_EQ(doc->GetActiveBody(), CellBody(2, 2));
    TestInputKeyPress(VK_END);
    Type(u"2");
    ASSERT_EQ(CellBody(2, 2)->GetTextRange(0, 2), u"42");
    EXPECT_EQ(Grid(charts[0]), "|Jan|Feb\nNorth|1|2\nSouth|3|42\n1,1");

    // A second chart of the table takes the binding; typing refills only that one.
    Command(CmdInsertChart);
    const auto both = Charts();
    ASSERT_EQ(both.size(), 2u);
    ASSERT_NE(table->m_pChartSource, nullptr);
    auto* second = dynamic_cast<qvo::zoo::ole::IMP_client_item*>(table->m_pChartSource->chartItem);
    ASSERT_NE(second, charts[0]);
    ClickCell(1, 1);
    TestInputKeyPress(VK_END);
    Type(u"9");
    EXPECT_EQ(Grid(charts[0]), "|Jan|Feb\nNorth|1|2\nSouth|3|42\n1,1");
    EXPECT_NE(Grid(second).find("North|19|2"), std::string::npos) << Grid(second);
}

// Format Object on a chart the user clicked shows the pages of the chart and its parts in one
// sheet; with nothing selected the command shows none.
TEST_F(InsertChart, FormatObjectOnAClickedChartShowsItsPropertiesSheet)
{
    const std::u16string shown = u"Property sheet \"Chart Properties\" -> OK (default)";
    Type(u"Sales");
    Command(CmdInsertChart);
    ASSERT_EQ(Charts().size(), 1u);
    HeadlessLogTakeForTesting();
    Command(CmdFormatObject);
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        EXPECT_EQ(line.find(u"Chart Properties"), std::u16string::npos);

    ASSERT_FALSE(doc->pageGroups.empty());
    qvo::TPtr<qvo::I_anchor> anchor = qvo::query<qvo::I_anchor>(doc->pageGroups.begin()->second->Objects().at(0));
    ASSERT_TRUE(anchor);
    const qvo::DRect at = anchor->get_rect(doc->context);
    int x = int((at.x0 + at.x1) / 2), y = view->GetPageOffset(0) + int((at.y0 + at.y1) / 2);
    view->DocToDevice(x, y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, x, y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
    TestPumpMessages();
    const qvo::ctx::c_ctx c = view->GetStubContext();
    qvo::TPtr<qvo::I_selection> sel = c.entity<qvo::I_selection>(qvo::ctx::keys::selection);
    ASSERT_TRUE(sel && !sel->is_empty(c));
    Command(CmdFormatObject);
    EXPECT_EQ(HeadlessLogTakeForTesting(), std::vector<std::u16string>{shown});
}

namespace {

constexpr UINT CmdInsertObject = 57856, CmdObjectFromFile = 38584;

class InsertObject : public InsertChart {
protected:
    std::u16string Text() const { return body->GetTextRange(0, body->GetTextLength() - 3); }
    size_t Items() const
    {
        size_t n = 0;
        for (POSITION at = doc->GetStartPosition(); at;)
            n += dynamic_cast<qvo::zoo::ole::IMP_client_item*>(doc->GetNextItem(at)) != nullptr;
        return n;
    }
    // Message boxes shown since the last call that say the object could not be inserted.
    static int FailureBoxes()
    {
        int n = 0;
        for (const std::u16string& line : HeadlessLogTakeForTesting())
            n += line.find(u"could not be inserted") != std::u16string::npos;
        return n;
    }
    void PickFile(const std::string& path)
    {
        HeadlessScriptSetForTesting({{u"Open", IDOK, {{1148, qvwin::FromLinuxPath(path)}}}});
        Command(CmdObjectFromFile);
        HeadlessScriptSetForTesting({});
    }
};

} // namespace

TEST_F(InsertObject, TheDialogsClassGoesInAtTheCaretAsOneStep)
{
    Type(u"Ab");
    const int steps = Steps();
    HeadlessScriptSetForTesting({{u"Insert Object", IDCANCEL, {}}});
    Command(CmdInsertObject);
    EXPECT_EQ(Items(), 0u) << "cancelled";
    EXPECT_EQ(Steps(), steps);
    char16_t chart[40] = {};
    StringFromGUID2(CLSID_QVChart, chart, 40);
    // The three commands of the dialog.
    for (UINT id : {CmdInsertObject, 42043u, 38597u}) {
        HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{0, chart}}}});
        Command(id);
    }
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(Charts().size(), 3u);
    EXPECT_EQ(Text(), u"Ab\x01\x01\x01");
    EXPECT_EQ(Steps(), steps + 3);
    EXPECT_TRUE(doc->IsModified());
    Command(CmdUndo);
    EXPECT_EQ(Text(), u"Ab\x01\x01");
}

TEST_F(InsertObject, AFixedClassWithoutItsServerIsReportedAndWithItGoesIn)
{
    Type(u"Ab");
    const int steps = Steps();
    FailureBoxes();
    for (UINT id : {38573u, 38583u, 38626u})
        Command(id);
    EXPECT_EQ(FailureBoxes(), 3);
    EXPECT_EQ(Text(), u"Ab");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Items(), 0u);

    // With a server for the first command's class, its object goes in.
    CLSID fixed{};
    ASSERT_EQ(CLSIDFromString(u"{33FD6000-0A48-11CF-85AA-00608CF6711A}", &fixed), S_OK);
    HMODULE m = LoadLibraryW(u"qvchart");
    auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                 : nullptr;
    IUnknown* factory = nullptr;
    ASSERT_TRUE(get && get(CLSID_QVChart, IID_IUnknown, reinterpret_cast<void**>(&factory)) == S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(fixed, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    factory->Release();
    Command(38573);
    CoRevokeClassObject(cookie);
    EXPECT_EQ(FailureBoxes(), 0);
    EXPECT_EQ(Items(), 1u);
    EXPECT_EQ(Text(), u"Ab\x01");
    EXPECT_EQ(Steps(), steps + 1);
}

TEST_F(InsertObject, AFilesObjectIsLoadedFromItsStorageAndOtherFilesAreReported)
{
    Type(u"Ab");
    // A compound file of a chart, as the charts server saves one.
    const std::string chartFile = m_config.file("sales.qvc");
    {
        IPersistStorage* persist = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStorage,
                                   reinterpret_cast<void**>(&persist)),
                  S_OK);
        IStorage* storage = nullptr;
        const std::u16string path = qvwin::FromLinuxPath(chartFile);
        ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
                  S_OK);
        EXPECT_EQ(persist->InitNew(storage), S_OK);
        // A value of its own, to be found in the inserted object.
        IQVChart* chart = nullptr;
        ASSERT_EQ(persist->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart)), S_OK);
        IQVDataSource* data = nullptr;
        chart->get_Data(&data);
        chart->Release();
        ASSERT_NE(data, nullptr);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = 77;
        EXPECT_EQ(data->SetValue(1, 1, v), S_OK);
        data->Release();
        EXPECT_EQ(OleSave(persist, storage, TRUE), S_OK);
        EXPECT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
        persist->SaveCompleted(nullptr);
        storage->Release();
        persist->Release();
    }
    const std::string bytes = ReadBytes(chartFile);
    ASSERT_FALSE(bytes.empty());
    const std::string textFile = m_config.file("notes.zzq");
    std::ofstream(textFile) << "plain words";

    const int steps = Steps();
    FailureBoxes();
    HeadlessScriptSetForTesting({{u"Open", IDCANCEL, {}}});
    Command(CmdObjectFromFile);
    PickFile(textFile);
    PickFile(m_config.file("missing.qvc"));
    EXPECT_EQ(FailureBoxes(), 1) << "the file of no class; a missing file is refused by the dialog";
    EXPECT_EQ(Text(), u"Ab");
    EXPECT_EQ(Steps(), steps);

    PickFile(chartFile);
    EXPECT_EQ(FailureBoxes(), 0);
    ASSERT_EQ(Charts().size(), 1u);
    EXPECT_NE(Grid(Charts()[0]).find("77"), std::string::npos) << Grid(Charts()[0]);
    EXPECT_EQ(Text(), u"Ab\x01");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(ReadBytes(chartFile), bytes) << "the file is left as it was";
}

TEST_F(InsertChart, TheChartIsStillRefilledAfterAStructureChangeIsUndone)
{
    AddTable({{u"", u"Jan", u"Feb"}, {u"North", u"1", u"2"}, {u"South", u"3", u"4"}});
    ClickCell(2, 2);
    Command(CmdInsertChart);
    const auto charts = Charts();
    ASSERT_EQ(charts.size(), 1u);
    // Rows below, columns right, distribute columns, split the table: each undone, then a digit
    // typed into a cell shows in the chart.
    std::string north = "1";
    for (const UINT command : {38857u, 38859u, 38854u, 38643u}) {
        ClickCell(2, 1);
        Command(38652);
        Command(command);
        Command(CmdUndo);
        ASSERT_NE(table->m_pChartSource, nullptr) << command;
        EXPECT_EQ(table->m_pChartSource->table, table) << command;
        ClickCell(1, 1);
        ASSERT_EQ(doc->GetActiveBody(), CellBody(1, 1)) << command;
        TestInputKeyPress(VK_END);
        Type(u"5");
        north += "5";
        EXPECT_EQ(Grid(charts[0]), "|Jan|Feb\nNorth|" + north + "|2\nSouth|3|4\n1,1") << command;
    }
}
