// Charts and other embedded objects on slides: made, drawn into the picture pool, duplicated,
// saved to a .ppt and read back with their data.
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/doc/ClipboardIO.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideFilterHost.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/win/Utf.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include "ServerClasses.h"
#include "ShowTestEnv.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using qvshowtest::ShowTest;

// Runs the tests with the chart, graphics and filter classes registered once for the whole suite,
// while each test gets a folder of its own. The static helpers build a chart and read back its
// sheet and picture, so a test can compare an object before and after a copy, a save or a paste.
class OleObjects : public ShowTest {
protected:
    static void SetUpTestSuite()
    {
        // The chart server's names go into a registry of our own: the filter stores an object
        // under its class's program id.
        s_registry.Enter("qvshowole-reg-");
        ShowTest::SetUpTestSuite();
        s_servers.Register(
            {
                {u"pptconv", {CLSID_QVPPTImport, CLSID_QVPPTExport, CLSID_DrawingsImpEx}},
                {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource, CLSID_QVMetaFile}},
                {u"qvchart", {CLSID_QVChart, CLSID_QVDataSource}},
                {u"qvdraw", {}},
            },
            true); // registered too for the program a test starts
    }
    // Undoes the set-up in reverse: the registry is left last, after the classes registered while
    // it was in force are revoked.
    static void TearDownTestSuite()
    {
        s_servers.Revoke();
        ShowTest::TearDownTestSuite();
        s_registry.Leave();
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        // The numbers are the lengths of the class lists given to Register, 2 for the chart server
        // and 4 for the graphics component. Change them together, or every test here is skipped.
        if (s_servers.Count(u"qvchart") != 2 || s_servers.Count(u"support_graphics") != 4)
            GTEST_SKIP() << "the chart server or the graphics component is not built";
        dir = qvshowtest::TestFolder("qvshowole-");
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp has skipped, and then no folder was made and dir is still
        // empty.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }
    std::u16string Path(const std::string& name) const { return qvwin::FromUtf8((dir / name).string()); }

    // A chart made on the first slide of the document.
    static CPSlideObject* AddChart(CPDoc* doc)
    {
        CPSlide* slide = doc->Slides()->GetFirst().get();
        // The numbers are the edges left, top, right and bottom, so the chart is 300 wide and 200
        // high.
        const CPRectF box{100, 100, 400, 300};
        CPSlideObject* holder = slide->NewObject(1, &box);
        // The new object becomes a chart only in this second step. Either step failing gives null,
        // which the tests assert on before using the holder.
        if (!holder || !slide->Factory()->MakeChartObject(holder, nullptr))
            return nullptr;
        return holder;
    }
    // The chart's data sheet as rows of cells.
    static std::string Sheet(CPSlideObject* holder)
    {
        // A null holder, an object of another kind and a chart without data all end in the text
        // "no chart", so a comparison fails with a readable message instead of a crash.
        auto* chart = holder ? dynamic_cast<CPChartObject*>(holder->GetOleObject()) : nullptr;
        if (!chart || !chart->Data())
            return "no chart";
        std::string out;
        // Index 0 holds the labels and 1 to 3 the values, in both directions.
        for (LONG row = 0; row <= 3; ++row) {
            for (LONG column = 0; column <= 3; ++column) {
                VARIANT v;
                VariantInit(&v);
                // The column comes before the row, here and in SetValue.
                chart->Data()->ValueOf(column, row, &v);
                // Text is copied as it is and a number loses its fraction. A cell of any other
                // type adds nothing, which leaves its place between the commas empty.
                if (v.vt == VT_BSTR)
                    out += qvwin::ToUtf8(v.bstrVal);
                else if (v.vt == VT_R8)
                    out += std::to_string(int(v.dblVal));
                // Frees the string a text cell returned; the next round starts with a fresh
                // VARIANT.
                VariantClear(&v);
                if (row == 0 && column == 0)
                    out.clear(); // the corner cell is neither label nor value
                out += column < 3 ? "," : "\n";
            }
        }
        return out;
    }
    static LONG_PTR PictureId(CPSlideObject* holder)
    {
        // Stays 0 when the object has no attribute set, so the tests take a value above 0 as a
        // picture in the pool. Attribute 260 is 0x0104, the one RecolorTest.cpp calls kPicture.
        LONG_PTR id = 0;
        if (IAttributeSet* set = holder->GetAttributeSet()) {
            set->GetAttribute1(260, &id);
            set->Release();
        }
        return id;
    }
    // Gives the first object of that kind in z-order on the first slide, or null. After a load or
    // a paste the objects are new, so they have to be looked up again.
    static CPSlideObject* FindKind(CPDoc* doc, CPImplKind kind)
    {
        for (CPSlideObject* o : doc->Slides()->GetFirst()->ObjectsInZOrder())
            if (o->Current() == kind)
                return o;
        return nullptr;
    }

    std::filesystem::path dir;
    static inline qvshowtest::PrivateRegistry s_registry;
    static inline qvshowtest::ServerClasses s_servers;
};

// What Sheet returns for an untouched chart. The first line starts with a comma because the corner
// cell's text is dropped but its separator is kept.
constexpr const char* kNewSheet = ",Category 1,Category 2,Category 3\n"
                                  "Series 1,4,5,6\n"
                                  "Series 2,4,5,6\n"
                                  "Series 3,7,8,9\n";

TEST_F(OleObjects, ANewChartHasTheStartingSheetAndAPicture)
{
    Doc doc = NewDoc();
    CPSlideObject* chart = AddChart(doc.get());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Current(), CPImplKind::Chart);
    EXPECT_EQ(chart->GetShapeType(), 75);
    EXPECT_EQ(Sheet(chart), kNewSheet);
    // Starts at a value the test does not expect, so a call that succeeds without setting the type
    // is noticed.
    LONG type = -1;
    ASSERT_TRUE(chart->GetOleItem());
    EXPECT_TRUE(chart->GetOleItem()->IsChart());
    // The item's picture went into the pool and the picture frame shows it.
    EXPECT_GT(PictureId(chart), 0);
    auto* impl = static_cast<CPChartObject*>(chart->GetOleObject());
    ASSERT_EQ(impl->Chart()->get_ChartType(&type), S_OK);
    EXPECT_EQ(type, qvColumn);
    // A chart stays running when it is put away; other objects close.
    EXPECT_FALSE(impl->CloseOnDeactivate());
    EXPECT_EQ(impl->ContextCommands(false), (std::vector<UINT>{40245, 40247}));
    EXPECT_TRUE(impl->ContextCommands(true).empty());
    // Only a double click on the body activates it.
    EXPECT_EQ(impl->OnClick(1, 9, nullptr), 1);
    EXPECT_FALSE(impl->IsEditing());
    EXPECT_EQ(impl->OnClick(2, 9, nullptr), 0);
    EXPECT_TRUE(impl->IsEditing());
    impl->Deactivate();
    EXPECT_FALSE(impl->IsEditing());
    EXPECT_TRUE(chart->GetOleItem()->GetOleObject()); // still running
}

TEST_F(OleObjects, ADuplicateOwnsItsItemAndPicture)
{
    Doc doc = NewDoc();
    CPSlideObject* chart = AddChart(doc.get());
    ASSERT_TRUE(chart);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    CPSlideObject* copy = slide->Factory()->CloneSlideObject(slide, chart);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Current(), CPImplKind::Chart);
    EXPECT_EQ(Sheet(copy), kNewSheet);
    // Separate items and separate pool pictures keep the two charts independent: with a shared
    // picture, redrawing one would change what the other shows.
    EXPECT_NE(copy->GetOleItem(), chart->GetOleItem());
    EXPECT_GT(PictureId(copy), 0);
    EXPECT_NE(PictureId(copy), PictureId(chart));
    // The test gives up the clone itself, while the chart from AddChart is not released here. This
    // happens while the document still exists.
    copy->ExternalRelease();
}

TEST_F(OleObjects, AMovedObjectMovesItsItemOnceAtTheEnd)
{
    Doc doc = NewDoc();
    CPSlideObject* chart = AddChart(doc.get());
    ASSERT_TRUE(chart);
    const RECT before = chart->GetOleItem()->GetDocumentRect();
    EXPECT_EQ(before.left, 100);
    EXPECT_EQ(before.bottom, 300);
    chart->BeginTrack();
    chart->Track(10, 20);
    // During the drag the item still reports its old place. EndTrack is what passes the move on:
    // 100 + 10 = 110 for the left edge and 100 + 20 = 120 for the top.
    EXPECT_EQ(chart->GetOleItem()->GetDocumentRect().left, 100);
    ASSERT_TRUE(chart->EndTrack());
    const RECT after = chart->GetOleItem()->GetDocumentRect();
    EXPECT_EQ(after.left, 110);
    EXPECT_EQ(after.top, 120);
}

TEST_F(OleObjects, AChartKeepsItsKindAndDataThroughAPpt)
{
    if (s_servers.Count(u"pptconv") != 3)
        GTEST_SKIP() << "the filter module pptconv is not built";
    const std::u16string path = Path("chart.ppt");
    {
        // The first document lives only in this block, so what is checked afterwards comes from
        // the file and not from a chart still in memory.
        Doc doc = NewDoc();
        CPSlideObject* chart = AddChart(doc.get());
        ASSERT_TRUE(chart);
        // A changed sheet is what the file must keep.
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = 42;
        // Column 2, row 3 is the middle value of the last series, so 8 becomes 42 and "Series
        // 3,7,8,9" must come back as "Series 3,7,42,9".
        static_cast<CPChartObject*>(chart->GetOleObject())->Data()->SetValue(2, 3, v);
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    }
    Doc again(new CPDoc);
    ASSERT_TRUE(again->OnOpenDocument(path.c_str()));
    CPSlideObject* chart = FindKind(again.get(), CPImplKind::Chart);
    ASSERT_TRUE(chart);
    EXPECT_EQ(Sheet(chart), ",Category 1,Category 2,Category 3\n"
                            "Series 1,4,5,6\n"
                            "Series 2,4,5,6\n"
                            "Series 3,7,42,9\n");
    EXPECT_GT(PictureId(chart), 0);
}

TEST_F(OleObjects, AChartOnASlidePrintsIntoThePdf)
{
    const std::string program = std::string(QV_BIN_DIR) + "/qvshow";
    if (s_servers.Count(u"pptconv") != 3 || !std::filesystem::exists(program) ||
        !std::filesystem::exists("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "needs the filter, the program and poppler-utils";
    const std::u16string path = Path("chart.ppt");
    {
        Doc doc = NewDoc();
        ASSERT_TRUE(AddChart(doc.get()));
        ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    }
    // The program prints beside the file; the job's registry is this suite's.
    const std::string file = (dir / "chart.ppt").string();
    // Both paths are in the test's folder, so the output goes away with it in TearDown. The &&
    // makes a failed cd fail the whole command, which the check for 0 then catches.
    const std::string run = "cd '" + dir.string() + "' && XDG_RUNTIME_DIR='" + dir.string() + "' '" + program +
                            "' /p '" + file + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    ASSERT_TRUE(std::filesystem::exists(file + ".pdf"));
    // The page at 36 dpi (half a pixel a point) as binary PPM.
    std::string ppm;
    // If the pipe cannot be opened ppm stays empty, and the header check below fails instead of
    // reading pixels that are not there.
    if (FILE* p = popen(("/usr/bin/pdftoppm -r 36 '" + file + ".pdf'").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            ppm.append(buffer, n);
        pclose(p);
    }
    int width = 0, height = 0, depth = 0, used = 0;
    // The %n stores how many characters were read but does not count as a conversion, so a full
    // match returns 3 for four arguments.
    ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &used), 3);
    // A slide 720 points wide gives 360 pixels at half a pixel a point.
    ASSERT_EQ(width, 360);
    // One whitespace byte separates the header from the pixels, which take three bytes each. The
    // exact size is asserted first because the loop below reads through a raw pointer.
    ASSERT_EQ(size_t(used + 1 + width * height * 3), ppm.size());
    const auto* px = reinterpret_cast<const unsigned char*>(ppm.data()) + used + 1;
    // The bars are the only coloured pixels, and all lie in the chart's box (100, 100, 400, 300).
    int inside = 0, outside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned char* c = px + (y * width + x) * 3;
            // The spread between the strongest and weakest channel is 0 for any grey and 255 for
            // pure red, so black text, white paper and grey edges fall under the limit of 60.
            const int spread = std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
            if (spread < 60)
                continue;
            (x >= 50 && x < 200 && y >= 50 && y < 150 ? inside : outside) += 1;
        }
    // The chart's box is 150 x 100 pixels here, 15000 in all. A low bound of 200 shows that bars
    // were drawn without fixing their exact shape.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(OleObjects, ACopiedChartPastesAsAChartWithItsData)
{
    if (s_servers.Count(u"pptconv") != 3)
        GTEST_SKIP() << "the filter module pptconv is not built";
    Doc from = NewDoc();
    CPSlideObject* chart = AddChart(from.get());
    ASSERT_TRUE(chart);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = 17;
    // Column 1, row 1 changes from 4 to 17, so a paste that merely made a new chart with the
    // starting sheet would be noticed.
    static_cast<CPChartObject*>(chart->GetOleObject())->Data()->SetValue(1, 1, v);
    CPSlide* source = from->Slides()->GetFirst().get();
    from->GetSelection()->SelectSlide(source, CPSelection::kReplace);
    from->GetSelection()->SelectObject(chart, CPSelection::kReplace);
    ASSERT_EQ(CPClipboardIO::Create(from.get(), source)->Copy(), S_OK);

    // Pasting into a second document shows that the chart and its data travel through the
    // clipboard and are not found in the source document.
    Doc to = NewDoc();
    CPSlide* target = to->Slides()->GetFirst().get();
    to->GetSelection()->SelectSlide(target, CPSelection::kReplace);
    ASSERT_EQ(CPClipboardIO::Create(to.get(), target)->Paste(), S_OK);
    CPSlideObject* pasted = FindKind(to.get(), CPImplKind::Chart);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(Sheet(pasted), ",Category 1,Category 2,Category 3\n"
                             "Series 1,17,5,6\n"
                             "Series 2,4,5,6\n"
                             "Series 3,7,8,9\n");
    EXPECT_GT(PictureId(pasted), 0);
}

TEST_F(OleObjects, OnlyTheSuitesOwnClassesRunFromAFile)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    const CPRectF box{10, 10, 110, 110};
    CPSlideObject* holder = slide->NewObject(1, &box);
    ASSERT_TRUE(holder);
    // A counted interface, released at the end of the test.
    IQVImpExDrawingGroup* group = qvshow::filterhost::DrawingGroupInterface(slide);
    ASSERT_TRUE(group);
    // A storage that names another class, and one that claims the chart class but holds another.
    const CLSID foreign = qvcom::ParseGuidLiteral("00020906-0000-0000-C000-000000000046");
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    // With a null handle a new memory block is allocated, and TRUE frees it along with the last
    // reference to bytes. The storage therefore lives in memory and is released before the bytes
    // under it.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
              S_OK);
    WriteClassStg(storage, foreign);
    CLSID asked = foreign;
    // Here the class asked for and the class in the storage agree, and both are foreign. In the
    // next call the request names the chart class and the storage alone gives the mismatch away,
    // so the request is not enough to get an object made.
    EXPECT_EQ(group->AddOleObject(holder->Drawing(), &asked, 0x21, storage), S_FALSE);
    asked = CLSID_QVChart;
    EXPECT_EQ(group->AddOleObject(holder->Drawing(), &asked, 0x21, storage), S_FALSE);
    // A refused call leaves the holder as it was, with no object attached and its kind unchanged.
    EXPECT_EQ(holder->GetOleObject(), nullptr);
    EXPECT_NE(holder->Current(), CPImplKind::Chart);
    // Creation kind 2 makes nothing.
    EXPECT_EQ(group->AddOleObject(holder->Drawing(), &asked, 0x22, nullptr), S_FALSE);
    // A refusal above is S_FALSE, which is a success code and passes SUCCEEDED. A missing drawing
    // is a real error.
    EXPECT_EQ(group->AddOleObject(nullptr, &asked, 0x21, nullptr), E_INVALIDARG);
    storage->Release();
    bytes->Release();
    group->Release();
}

} // namespace
