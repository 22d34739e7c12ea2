// Embedded objects read from a package: one of this suite's classes starts again, any other
// keeps its storage.
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/objects/OleItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

using namespace qvo;

namespace {

class XlsxEmbedded : public drawtest::SheetTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        CSAppSettings::Get().worksheetCount = 1;
        SheetTest::SetUp();
        InstallXlsxRoute();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }
    static std::string PartText(const std::string& path, std::u16string_view name)
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == name) {
                auto bytes = part->stream()->content();
                return std::string(bytes.begin(), bytes.end());
            }
        return {};
    }
    static int Holders(CSWorkbook& book)
    {
        int n = 0;
        POSITION pos = book.GetStartPosition();
        while (pos)
            if (dynamic_cast<CQVOleRectItem*>(book.GetNextItem(pos)))
                ++n;
        return n;
    }
    static inline bool s_ready = false;
};

} // namespace

TEST_F(XlsxEmbedded, ObjectsOfOurOwnClassesStartWhenRead)
{
    // A chart's storage held as an embedded object: it travels as an embedding with its ProgID.
    CLSID chartClass{};
    ASSERT_TRUE(SUCCEEDED(CLSIDFromProgID(u"Qvchart.QVChart.5", &chartClass)));
    zoo::ole::I_client_item* chart = calcdraw::CreateWorkbookClientItem(c);
    ASSERT_TRUE(chart->create_stored_item_embed(chartClass, nullptr));
    IPersistStorage* persist = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->com_object()->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))));
    auto* item = new CSCntrItem(0);
    item->m_rect = CRect(100, 40, 196, 136);
    auto* holder = new CQVOleRectItem(wb, item);
    ASSERT_TRUE(SUCCEEDED(OleSave(persist, holder->GetItemStorage(), FALSE)));
    persist->SaveCompleted(nullptr);
    persist->Release();
    calcdraw::DiscardWorkbookClientItem(c, chart);
    const std::string path = TempPath("embedded.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    ASSERT_NE(ws.find("progId=\"Qvchart.QVChart.5\""), std::string::npos) << ws;

    // Read back, the chart runs on the sheet's drawing layer where its anchor put it.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Holders(*back), 0);
    STUB_sheet* sheet = calcdraw::GetSheetStub(*back->GetSheet(0));
    ASSERT_EQ(sheet->Objects().items().size(), 1u);
    const TPtr<I_base_object> object = sheet->Objects().items().front();
    EXPECT_EQ(calcdraw::GetObjectKind(object, sheet->Context()), calcdraw::kind_chart);
    const DRect at = query<I_anchor>(object)->get_rect(sheet->Context());
    EXPECT_EQ(CRect(int(std::lround(at.x0)), int(std::lround(at.y0)), int(std::lround(at.x1)), int(std::lround(at.y1))),
              CRect(100, 40, 196, 136));
    // Started, it saves again as the chart it is.
    const std::string again = TempPath("again.xlsx");
    ASSERT_TRUE(back->OnSaveDocument(booktest::Path16(again)));
    EXPECT_NE(PartText(again, u"/xl/drawings/drawing1.xml").find("<c:chart "), std::string::npos);
    Close(back);

    // Another registered class's ProgID over the chart's storage starts nothing: the storage
    // stays as it came.
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const std::string other = TempPath("swapped.xlsx");
    const std::string script = "import zipfile\n"
                               "src = zipfile.ZipFile('" + path + "')\n"
                               "dst = zipfile.ZipFile('" + other + "', 'w')\n"
                               "for i in src.infolist():\n"
                               "    data = src.read(i.filename)\n"
                               "    if i.filename == 'xl/worksheets/sheet1.xml':\n"
                               "        data = data.replace(b'Qvchart.QVChart.5', b'Qvchart.DataSource.5')\n"
                               "    dst.writestr(i, data)\n"
                               "dst.close()\n";
    const std::string file = TempPath("swap.py");
    std::ofstream(file) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + file).c_str()), 0);
    CSWorkbook* kept = NewBook();
    ASSERT_TRUE(kept->OnOpenDocument(booktest::Path16(other)));
    EXPECT_EQ(Holders(*kept), 1);
    EXPECT_TRUE(calcdraw::GetSheetStub(*kept->GetSheet(0))->Objects().items().empty());
    Close(kept);
}
