// Charts and embedded objects in packages: chart parts read into chart objects with their data
// sheets, charts written as chart parts, both proved against LibreOffice; objects of the suite's
// classes written as embedding parts and run again from them.
#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ServerClasses.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/SlideOle.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "libs/pagefx/control/PageFXLib.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "platform/mfc/Exceptions.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using qvshowtest::ShowTest;

const std::string kC = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::u16string kChartRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
const std::u16string kChartType = u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml";

bool Have(const char* program) { return std::filesystem::exists(program); }

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    pclose(p);
    return out;
}

std::string Lit(const std::string& kind, const std::vector<std::string>& values)
{
    std::string s = "<c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
    for (size_t i = 0; i < values.size(); ++i)
        s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
    return "<c:" + kind + ">" + s + "</c:" + kind + ">";
}

std::string Named(int order, const std::string& name)
{
    return "<c:idx val=\"" + std::to_string(order) + "\"/><c:order val=\"" + std::to_string(order) +
           "\"/><c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>" + name +
           "</c:v></c:pt></c:strCache></c:strRef></c:tx>";
}

std::string BarSeries(int order, const std::string& name, const std::vector<std::string>& values)
{
    return "<c:ser>" + Named(order, name) + "<c:cat>" + Lit("strLit", {"Q1", "Q2", "Q3"}) + "</c:cat><c:val>" +
           Lit("numLit", values) + "</c:val></c:ser>";
}

// A theme of Office's colours, the given body (minor) and heading (major) faces and fill styles.
std::string ChartTheme(const std::string& minor, const std::string& major, const std::string& fillStyles = {})
{
    return "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
           "<a:clrScheme name=\"C\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
           "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
           "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
           "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
           "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
           "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink></a:clrScheme>"
           "<a:fontScheme name=\"F\"><a:majorFont><a:latin typeface=\"" + major + "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
           "</a:majorFont><a:minorFont><a:latin typeface=\"" + minor + "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
           "</a:fontScheme><a:fmtScheme name=\"S\">" + (fillStyles.empty() ? "<a:fillStyleLst/>" : fillStyles) +
           "<a:lnStyleLst/><a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme></a:themeElements></a:theme>";
}

// GetAttribute1 of an element's own attribute set (E_FAIL where it has none).
HRESULT OwnAttribute(IUnknown* element, LONG id, LONG_PTR* value)
{
    HRESULT hr = E_FAIL;
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (element && SUCCEEDED(element->QueryInterface(qvcom::uuid_of<IQVAttrSupport>(), reinterpret_cast<void**>(&support))) &&
        SUCCEEDED(support->GetAttributtes(&unknown)) && unknown &&
        SUCCEEDED(unknown->QueryInterface(qvcom::uuid_of<IAttributeSet>(), reinterpret_cast<void**>(&set))) && set) {
        hr = set->GetAttribute1(id, value);
        set->Release();
    }
    if (unknown)
        unknown->Release();
    if (support)
        support->Release();
    return hr;
}

// The chart's first series (held by the caller), or null.
IQVChartSeries* FirstSeries(IQVChart* chart)
{
    IQVChartSeriesCollection* all = nullptr;
    if (chart->get_Series(&all) != S_OK || !all)
        return nullptr;
    VARIANT first;
    VariantInit(&first);
    first.vt = VT_I4;
    first.lVal = 0;
    IQVChartSeries* series = nullptr;
    if (all->get_Item(first, &series) != S_OK)
        series = nullptr;
    all->Release();
    return series;
}

std::string BubbleSeries(int order, const std::string& name, const std::vector<std::string>& y,
                         const std::vector<std::string>& sizes)
{
    return "<c:ser>" + Named(order, name) + "<c:xVal>" + Lit("numLit", {"1", "2"}) + "</c:xVal><c:yVal>" +
           Lit("numLit", y) + "</c:yVal><c:bubbleSize>" + Lit("numLit", sizes) + "</c:bubbleSize></c:ser>";
}

std::string ChartPart(const std::string& plot)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
           "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart><c:plotArea><c:layout/>" +
           plot + "</c:plotArea></c:chart></c:chartSpace>";
}

// A graphic frame at (20, 10) points, 200 x 100, showing the chart of relationship rId2.
const std::string kChartFrame =
    "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Chart\"/><p:cNvGraphicFramePr/><p:nvPr/>"
    "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></p:xfrm>"
    "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
    "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId2\"/></a:graphicData>"
    "</a:graphic></p:graphicFrame>";

std::string CellText(const VARIANT& v)
{
    if (v.vt == VT_BSTR && v.bstrVal)
        return qvwin::ToUtf8(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)));
    if (v.vt == VT_R8) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v.dblVal);
        return buffer;
    }
    return "";
}

// A data source's cells: rows on lines, cells split by commas.
std::string Cells(IQVDataSource* source, LONG columns = -1, LONG rows = -1)
{
    if (!source)
        return "no data";
    if (columns < 0)
        source->ColumnCount(&columns);
    if (rows < 0)
        source->RowCount(&rows);
    std::string out;
    for (LONG r = 0; r < rows; ++r) {
        for (LONG c = 0; c < columns; ++c) {
            VARIANT v;
            VariantInit(&v);
            source->ValueOf(c, r, &v);
            out += (c ? "," : "") + CellText(v);
            VariantClear(&v);
        }
        out += "\n";
    }
    return out;
}

IQVChart* ChartOf(CPSlideObject* o)
{
    auto* impl = o ? dynamic_cast<CPChartObject*>(o->GetOleObject()) : nullptr;
    return impl ? impl->Chart() : nullptr;
}

// Each series as "name: values / categories".
std::string SeriesDump(IQVChart* chart)
{
    if (!chart)
        return "no chart";
    IQVChartSeriesCollection* all = nullptr;
    if (FAILED(chart->get_Series(&all)) || !all)
        return "no series";
    LONG count = 0;
    all->get_Count(&count);
    std::string out;
    for (LONG i = 0; i < count; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* s = nullptr;
        if (FAILED(all->get_Item(index, &s)) || !s)
            continue;
        auto data = [&](int which) {
            IQVDataSource* d = nullptr;
            std::string text;
            if (SUCCEEDED(s->get_Data(which, &d)) && d) {
                text = Cells(d);
                d->Release();
            }
            for (char& c : text)
                c = c == '\n' ? ';' : c;
            return text;
        };
        out += data(0) + " " + data(1) + " / " + data(2) + "\n";
        s->Release();
    }
    all->Release();
    return out;
}

class PptxCharts : public ShowTest {
protected:
    static void SetUpTestSuite()
    {
        // The chart server's names go into a registry of our own.
        s_registry.Enter("qvshow-pptxchart-reg-");
        ShowTest::SetUpTestSuite();
        s_servers.Register(
            {
                {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource, CLSID_QVMetaFile}},
                {u"qvchart", {CLSID_QVChart, CLSID_QVDataSource}},
                {u"pagefx", {CLSID_QVPageFX}},
            },
            true);
    }
    static void TearDownTestSuite()
    {
        s_servers.Revoke();
        ShowTest::TearDownTestSuite();
        s_registry.Leave();
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        if (s_servers.Count(u"qvchart") != 2 || s_servers.Count(u"support_graphics") != 4)
            GTEST_SKIP() << "the chart server or the graphics component is not built";
        msoxie::InstallPackageRoute();
        dir = qvshowtest::TestFolder("qvshow-pptxchart-");
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }

    // A document read from a deck of one slide holding kChartFrame over the chart part.
    Doc LoadChart(const std::string& part, msoxie::Result* result = nullptr, const std::string& theme = {})
    {
        pptxtest::DeckSpec deck;
        deck.theme = theme;
        deck.slides.push_back({kChartFrame});
        deck.extras.push_back({u"/ppt/charts/chart1.xml", kChartType, kChartRel, part, 0});
        const std::u16string p = (dir / "in.pptx").u16string();
        std::filesystem::remove(dir / "in.pptx");
        EXPECT_TRUE(pptxtest::WriteDeck(p, deck));
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), p);
        if (result)
            *result = r;
        else
            EXPECT_TRUE(r.ok) << r.reason;
        return doc;
    }

    // The source the slide's one object links to; empty when it is no link.
    static std::u16string LinkSource(CPSlideObject* o)
    {
        CPCntrItem* item = o ? o->GetOleItem() : nullptr;
        IOleObject* object = item ? item->GetOleObject() : nullptr;
        IOleLink* link = nullptr;
        if (!object || FAILED(object->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link))) || !link)
            return {};
        LPOLESTR name = nullptr;
        std::u16string source;
        if (SUCCEEDED(link->GetSourceDisplayName(&name)) && name)
            source = name;
        CoTaskMemFree(name);
        link->Release();
        return source;
    }
    // The picture the object shows (its pool image), 0 for none.
    static LONG_PTR PictureOf(CPSlideObject* o)
    {
        LONG_PTR id = 0;
        if (IAttributeSet* set = o->GetAttributeSet()) {
            set->GetAttribute(260, 1, &id);
            set->Release();
        }
        return id;
    }
    // The external targets of a part's relationships (every part's when `name` is empty).
    static std::vector<std::u16string> ExternalTargets(const std::filesystem::path& file, const std::u16string& name)
    {
        std::vector<std::u16string> targets;
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
        if (!pkg)
            return targets;
        for (pkgzip::Part* part : pkg->parts())
            if (part && (name.empty() || part->name().str() == name))
                for (std::size_t i = 0; i < part->relationships().count(); ++i)
                    if (auto* rel = part->relationships().at(i); rel && rel->mode() == pkgzip::target_mode::external)
                        targets.push_back(rel->target_uri().str());
        return targets;
    }

    // The slide part's XML of a saved package.
    static std::string PartText(const std::filesystem::path& file, const std::u16string& name)
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* part = pkg ? pkg->part(name) : nullptr;
        if (!part)
            return {};
        const auto bytes = part->stream()->content();
        return std::string(bytes.begin(), bytes.end());
    }

    std::filesystem::path dir;
    static inline qvshowtest::PrivateRegistry s_registry;
    static inline qvshowtest::ServerClasses s_servers;
};

TEST_F(PptxCharts, ChartPartsFillTheChartAndItsDataSheet)
{
    const struct {
        const char* name;
        std::string plot;
        LONG type;
        std::string sheet; // the first rows and columns of the data sheet
        LONG columns, rows;
    } cases[] = {
        // Categories down column 0, names in row 0 of their columns, values below.
        {"column",
         "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + BarSeries(0, "North", {"2.5", "4", "10"}) +
             BarSeries(1, "South", {"3", "5", "7"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>",
         qvColumn, ",North,South\nQ1,2.5,3\nQ2,4,5\nQ3,10,7\n", 3, 4},
        // The x values in column 0, then each series' values and sizes side by side (the chart
        // reads its sheet's series in pairs of columns after the first).
        {"bubble",
         "<c:bubbleChart><c:varyColors val=\"0\"/>" + BubbleSeries(0, "Small", {"5", "6"}, {"7", "8"}) +
             BubbleSeries(1, "Large", {"9", "10"}, {"11", "12"}) +
             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>",
         qvBubble, ",Small,,Large,\n1,5,7,9,11\n2,6,8,10,12\n", 5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = LoadChart(ChartPart(c.plot));
        const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->Current(), CPImplKind::Chart);
        EXPECT_EQ(objects[0]->GetShapeType(), 75);
        CPRectF box;
        ASSERT_TRUE(objects[0]->GetBoundingRect(box));
        EXPECT_EQ(box, (CPRectF{20, 10, 220, 110}));
        IQVChart* chart = ChartOf(objects[0]);
        ASSERT_TRUE(chart);
        qvChartType type = -1;
        chart->get_ChartType(&type);
        EXPECT_EQ(type, c.type);
        IQVDataSource* sheet = nullptr;
        ASSERT_EQ(chart->get_Data(&sheet), S_OK);
        EXPECT_EQ(Cells(sheet, c.columns, c.rows), c.sheet);
        sheet->Release();
        // The chart draws its picture at the frame's size (200 x 100 points in hundredths of a
        // millimetre), not at the control's default extent.
        IOleObject* ole = nullptr;
        ASSERT_EQ(chart->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
        SIZEL extent{};
        ole->GetExtent(DVASPECT_CONTENT, &extent);
        ole->Release();
        EXPECT_EQ(extent.cx, 7056);
        EXPECT_EQ(extent.cy, 3528);
        // The picture frame shows the chart's own picture.
        LONG_PTR picture = 0;
        if (IAttributeSet* set = objects[0]->GetAttributeSet()) {
            set->GetAttribute1(260, &picture);
            set->Release();
        }
        EXPECT_GT(picture, 0);
    }
}

// A chart area filled with a picture of the chart part (stretched, or tiled) shows it: the
// formatting the bridge reads has no picture pool, so the chart area printed white.
TEST_F(PptxCharts, ChartAreasShowTheirPictureFill)
{
    // A 3 x 2 PNG.
    const std::string png("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00"
                          "\x00\x02\x08\x02\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8"
                          "\xcf\xc0\x00\x41\x0c\x70\x16\x00\x41\xd2\x05\xfb\x87\xf0\xb9\x48\x00\x00\x00\x00\x49\x45\x4e"
                          "\x44\xae\x42\x60\x82",
                          73);
    // The chart area's fill kind, picture and filled attributes.
    auto fillOf = [](CPDoc* d) {
        std::array<LONG_PTR, 3> got{};
        const auto objects = d->Slides()->GetFirst()->ObjectsInZOrder();
        IQVChart* chart = objects.size() == 1 ? ChartOf(objects[0]) : nullptr;
        IChartArea* area = nullptr;
        if (!chart || chart->get_ChartArea(&area) != S_OK || !area)
            return got;
        IQVAttrSupport* support = nullptr;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        if (area->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support)) == S_OK) {
            if (support->GetAttributtes(&unknown) == S_OK) {
                if (unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set)) == S_OK) {
                    set->GetAttribute1(384, &got[0]);
                    set->GetAttribute1(390, &got[1]);
                    set->GetAttribute1(DRAWATTR_FILLED, &got[2]);
                    set->Release();
                }
                unknown->Release();
            }
            support->Release();
        }
        area->Release();
        return got;
    };
    for (const auto& [tile, kind] : {std::pair{"", 3}, std::pair{"<a:tile/>", 2}}) {
        SCOPED_TRACE(kind);
        const std::string part = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
                                 "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart>"
                                 "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/>" +
                                 BarSeries(0, "North", {"1", "2", "3"}) +
                                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart></c:plotArea></c:chart><c:spPr><a:blipFill>"
                                 "<a:blip r:embed=\"rId1\"/>" + std::string(tile) +
                                 (*tile ? "" : "<a:stretch><a:fillRect/></a:stretch>") + "</a:blipFill></c:spPr></c:chartSpace>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({kChartFrame});
        deck.extras.push_back({u"/ppt/charts/chart1.xml", kChartType, kChartRel, part, 0});
        deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", png, 0,
                               u"/ppt/charts/chart1.xml"});
        const std::u16string p = (dir / "in.pptx").u16string();
        std::filesystem::remove(dir / "in.pptx");
        ASSERT_TRUE(pptxtest::WriteDeck(p, deck));
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), p);
        ASSERT_TRUE(r.ok) << r.reason;
        const auto read = fillOf(doc.get());
        EXPECT_EQ(read[0], kind);
        EXPECT_GT(read[1], 0);
        EXPECT_EQ(read[2], 1);
        // Saved, the picture goes out as a part related from the chart's part, which its blip
        // names (written without one, the saved chart named no picture and showed its area
        // unfilled), and comes back.
        const std::filesystem::path file = dir / "saved.pptx";
        std::filesystem::remove(file);
        const msoxie::Result saved = msoxie::save_presentation(doc.get(), file.u16string());
        ASSERT_TRUE(saved.ok) << saved.reason;
        {
            pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
            pkgzip::Part* chartPart = nullptr;
            for (pkgzip::Part* each : pkg->parts())
                if (each->name().str().find(u"/ppt/charts/chart") == 0)
                    chartPart = each;
            ASSERT_TRUE(chartPart);
            const auto bytes = chartPart->stream()->content();
            const std::string xml(bytes.begin(), bytes.end());
            ASSERT_EQ(chartPart->relationships().count(), 1u);
            const pkgzip::Relationship* rel = chartPart->relationships().at(0);
            EXPECT_NE(xml.find("r:embed=\"" + qvwin::ToUtf8(rel->id()) + "\""), std::string::npos) << xml;
            EXPECT_TRUE(pkg->part(rel->target_uri().str())) << qvwin::ToUtf8(rel->target_uri().str());
        }
        Doc back(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(back.get(), file.u16string()).ok);
        const auto again = fillOf(back.get());
        EXPECT_EQ(again[0], kind);
        EXPECT_GT(again[1], 0); // a picture of the pool, under an id of its own
        EXPECT_EQ(again[2], 1);
    }
}

TEST_F(PptxCharts, PartsThatCannotBeChartsAreLeftOut)
{
    const struct {
        const char* name;
        std::string part;
    } cases[] = {
        {"not xml", "<c:chartSpace xmlns:c=\"" + kC + "\"><c:chart"},
        {"no chart type", ChartPart("")},
        {"surface only", ChartPart("<c:surfaceChart>" + BarSeries(0, "A", {"1", "2", "3"}) +
                                   "<c:axId val=\"1\"/><c:axId val=\"2\"/><c:axId val=\"3\"/></c:surfaceChart>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        msoxie::Result r;
        Doc doc = LoadChart(c.part, &r);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_TRUE(doc->Slides()->GetFirst()->ObjectsInZOrder().empty());
    }
}

TEST_F(PptxCharts, ChartsWriteChartPartsThatReadBackAndValidate)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        o->RemoveWithUndo();
    const CPRectF box{100, 100, 400, 300};
    CPSlideObject* holder = slide->NewObject(1, &box);
    ASSERT_TRUE(holder && slide->Factory()->MakeChartObject(holder, nullptr));
    const std::string before = SeriesDump(ChartOf(holder));
    // The chart server takes the starting sheet's columns as its series.
    EXPECT_EQ(before, "Category 1; 4,4,7; / Series 1,Series 2,Series 3;\n"
                      "Category 2; 5,5,8; / Series 1,Series 2,Series 3;\n"
                      "Category 3; 6,6,9; / Series 1,Series 2,Series 3;\n");
    const std::filesystem::path file = dir / "chart.pptx";
    const msoxie::Result saved = msoxie::save_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(saved.ok) << saved.reason;

    // The part is named after the drawing and marked with the default style.
    const std::string number = std::to_string(std::uint32_t(holder->GetId()));
    const std::u16string partName = u"/ppt/charts/chart" + std::u16string(number.begin(), number.end()) + u".xml";
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* part = pkg->part(partName);
        ASSERT_TRUE(part) << number;
        EXPECT_EQ(part->content_type().str(), kChartType);
        const auto bytes = part->stream()->content();
        const std::string xml(bytes.begin(), bytes.end());
        EXPECT_NE(xml.find("<c:style val=\"2\"/>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<c:barDir val=\"col\"/>"), std::string::npos) << xml;
    }
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "dml-chart.xsd")) {
            Shell("/usr/bin/unzip -o -q '" + file.string() + "' -d '" + (dir / "x").string() + "'");
            const std::string chart = Shell("/usr/bin/xmllint --noout --schema '" + root + "dml-chart.xsd' '" +
                                            (dir / "x/ppt/charts").string() + "/chart" + number + ".xml'");
            EXPECT_NE(chart.find("validates"), std::string::npos) << chart;
            const std::string slideXml = Shell("/usr/bin/xmllint --noout --schema '" + root + "pml.xsd' '" +
                                               (dir / "x/ppt/slides").string() + "/slide" +
                                               std::to_string(slide->GetId()) + ".xml'");
            EXPECT_NE(slideXml.find("validates"), std::string::npos) << slideXml;
        }
    }

    // Read back: the same series, the frame's box, and the sheet the chart started from.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), file.u16string()).ok);
    const auto objects = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    CPRectF read;
    ASSERT_TRUE(objects[0]->GetBoundingRect(read));
    EXPECT_EQ(read, box);
    EXPECT_EQ(SeriesDump(ChartOf(objects[0])), before);
    IQVDataSource* sheet = nullptr;
    ASSERT_EQ(ChartOf(objects[0])->get_Data(&sheet), S_OK);
    EXPECT_EQ(Cells(sheet, 4, 4), ",Category 1,Category 2,Category 3\nSeries 1,4,5,6\nSeries 2,4,5,6\nSeries 3,7,8,9\n");
    sheet->Release();

    // Ours to LibreOffice: the chart object with its data, and its labels on the page.
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        return;
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + file.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "chart.odp"));
    const std::string listing = Shell("/usr/bin/unzip -l '" + (dir / "chart.odp").string() + "'");
    const size_t objectAt = listing.find("Object 1/content.xml");
    ASSERT_NE(objectAt, std::string::npos) << listing;
    const std::string object = Shell("/usr/bin/unzip -p '" + (dir / "chart.odp").string() + "' 'Object 1/content.xml'");
    EXPECT_NE(object.find("chart:class=\"chart:bar\""), std::string::npos) << object;
    for (const char* word : {"Series 1", "Series 3", "Category 2"})
        EXPECT_NE(object.find(word), std::string::npos) << word;
    if (Have("/usr/bin/pdftotext")) {
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        const std::string text = Shell("/usr/bin/pdftotext '" + (dir / "chart.pdf").string() + "' -");
        for (const char* word : {"Series 1", "Series 3", "Category 1", "Category 3"})
            EXPECT_NE(text.find(word), std::string::npos) << word << " in:\n" << text;
    }
}

TEST_F(PptxCharts, OpensChartsLibreOfficeWrites)
{
    if (!Have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    // A flat ODF presentation with a column, a line and a pie chart of two series over three
    // categories.
    std::string table = "<table:table table:name=\"local-table\"><table:table-header-columns><table:table-column/>"
                        "</table:table-header-columns><table:table-columns><table:table-column "
                        "table:number-columns-repeated=\"2\"/></table:table-columns><table:table-header-rows>"
                        "<table:table-row><table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>North"
                        "</text:p></table:table-cell><table:table-cell office:value-type=\"string\"><text:p>South</text:p>"
                        "</table:table-cell></table:table-row></table:table-header-rows><table:table-rows>";
    const char* rows[3][3] = {{"Q1", "2.5", "3"}, {"Q2", "4", "5"}, {"Q3", "10", "7"}};
    for (const auto& r : rows)
        table += std::string("<table:table-row><table:table-cell office:value-type=\"string\"><text:p>") + r[0] +
                 "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"" + r[1] +
                 "\"/><table:table-cell office:value-type=\"float\" office:value=\"" + r[2] + "\"/></table:table-row>";
    table += "</table:table-rows></table:table>";
    // One slide a chart of the class, of two series over three categories.
    auto page = [&](const std::string& chartClass) {
        return "<draw:page draw:name=\"" + chartClass + "\" draw:master-page-name=\"Default\">"
               "<draw:frame draw:name=\"Chart1\" svg:x=\"2cm\" svg:y=\"3cm\" svg:width=\"16cm\" svg:height=\"10cm\">"
               "<draw:object><office:document office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.chart\"><office:body><office:chart>"
               "<chart:chart chart:class=\"chart:" + chartClass + "\" svg:width=\"16cm\" svg:height=\"10cm\">"
               "<chart:legend chart:legend-position=\"end\"/><chart:plot-area "
               "table:cell-range-address=\"local-table.$A$1:.$C$4\" chart:data-source-has-labels=\"both\">"
               "<chart:axis chart:dimension=\"x\" chart:name=\"primary-x\"><chart:categories "
               "table:cell-range-address=\"local-table.$A$2:.$A$4\"/></chart:axis>"
               "<chart:axis chart:dimension=\"y\" chart:name=\"primary-y\"/>"
               "<chart:series chart:values-cell-range-address=\"local-table.$B$2:.$B$4\" "
               "chart:label-cell-address=\"local-table.$B$1\"/>"
               "<chart:series chart:values-cell-range-address=\"local-table.$C$2:.$C$4\" "
               "chart:label-cell-address=\"local-table.$C$1\"/></chart:plot-area>" + table +
               "</chart:chart></office:chart></office:body></office:document></draw:object></draw:frame></draw:page>";
    };
    const std::string fodp =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:presentation=\"urn:oasis:names:tc:opendocument:xmlns:presentation:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:automatic-styles>"
        "<style:page-layout style:name=\"PM1\"><style:page-layout-properties fo:page-width=\"28cm\" "
        "fo:page-height=\"21cm\"/></style:page-layout></office:automatic-styles><office:master-styles>"
        "<style:master-page style:name=\"Default\" style:page-layout-name=\"PM1\"/></office:master-styles>"
        "<office:body><office:presentation>" + page("bar") + page("line") + page("circle") +
        "</office:presentation></office:body></office:document>";
    std::ofstream(dir / "charts.fodp") << fodp;
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "charts.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "charts.pptx"));
    Doc doc(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(doc.get(), (dir / "charts.pptx").u16string());
    ASSERT_TRUE(r.ok) << r.reason;
    const auto slides = doc->Slides()->Elements();
    ASSERT_EQ(slides.size(), 3u);
    const qvChartType types[] = {qvColumn, qvLine, qvPie};
    for (size_t i = 1; i < 3; ++i) {
        const auto on = slides[i]->ObjectsInZOrder();
        ASSERT_EQ(on.size(), 1u) << i;
        IQVChart* other = ChartOf(on[0]);
        ASSERT_TRUE(other) << i;
        qvChartType type = -1;
        other->get_ChartType(&type);
        EXPECT_EQ(type, types[i]) << i;
        // A pie shows its first series.
        EXPECT_EQ(SeriesDump(other).rfind("North; 2.5,4,10; / Q1,Q2,Q3;\n", 0), 0u) << i;
    }
    const auto objects = slides[0]->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    IQVChart* chart = ChartOf(objects[0]);
    ASSERT_TRUE(chart);
    qvChartType type = -1;
    chart->get_ChartType(&type);
    EXPECT_EQ(type, types[0]);
    EXPECT_EQ(SeriesDump(chart), "North; 2.5,4,10; / Q1,Q2,Q3;\nSouth; 3,5,7; / Q1,Q2,Q3;\n");
    IQVDataSource* sheet = nullptr;
    ASSERT_EQ(chart->get_Data(&sheet), S_OK);
    EXPECT_EQ(Cells(sheet, 3, 4), ",North,South\nQ1,2.5,3\nQ2,4,5\nQ3,10,7\n");
    sheet->Release();
    CPRectF box;
    ASSERT_TRUE(objects[0]->GetBoundingRect(box));
    const float cm = 72 / 2.54f;
    EXPECT_NEAR(box.left, 2 * cm, 1);
    EXPECT_NEAR(box.top, 3 * cm, 1);
    EXPECT_NEAR(box.right, 18 * cm, 1);
    EXPECT_NEAR(box.bottom, 13 * cm, 1);
}

TEST(PptxObjects, ShapeIdsTakeTheLow16BitsPast1024)
{
    const struct {
        std::uint32_t id;
        const char16_t* spid;
    } cases[] = {{0, u"_x0000_s1024"}, {1, u"_x0000_s1025"}, {70000, u"_x0000_s5488"}, {0x80010005u, u"_x0000_s1029"}};
    for (const auto& c : cases)
        EXPECT_EQ(msoxie::ShapeIdOf(c.id), c.spid) << c.id;
}

// An object element over the compound file of a chart: it runs again only when its program id
// names one of the suite's classes in the suite's registry and it is embedded, not linked.
TEST_F(PptxCharts, EmbeddedObjectsOfOurClassesRunAgain)
{
    std::vector<BYTE> bytes;
    {
        Doc source = NewDoc();
        CPSlide* slide = source->Slides()->GetFirst().get();
        const CPRectF box{0, 0, 300, 200};
        CPSlideObject* holder = slide->NewObject(1, &box);
        ASSERT_TRUE(holder && slide->Factory()->MakeChartObject(holder, nullptr));
        holder->GetOleItem()->SaveIfDirty();
        ASSERT_TRUE(msoxie::ObjectBytes(holder->GetOleItem(), bytes));
    }
    LPOLESTR ours = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_QVChart, &ours), S_OK);
    const std::string progId = qvwin::ToUtf8(ours);
    CoTaskMemFree(ours);
    const struct {
        const char* name;
        std::string progId, choice;
        bool runs;
    } cases[] = {
        {"ours", progId, "<p:embed/>", true},
        {"foreign", "Foreign.Thing.1", "<p:embed/>", false},
        {"linked", progId, "<p:link updateAutomatic=\"1\"/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string frame =
            "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
            "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/>"
            "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
            "<p:oleObj name=\"Chart\" progId=\"" + c.progId + "\" r:id=\"rId2\">" + c.choice +
            "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({frame});
        deck.extras.push_back({u"/ppt/embeddings/oleObject1.bin", u"application/vnd.openxmlformats-officedocument.oleObject",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject",
                               std::string(bytes.begin(), bytes.end()), 0});
        const std::u16string p = (dir / "ole.pptx").u16string();
        std::filesystem::remove(dir / "ole.pptx");
        ASSERT_TRUE(pptxtest::WriteDeck(p, deck));
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), p);
        ASSERT_TRUE(r.ok) << r.reason;
        const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
        if (!c.runs) {
            EXPECT_TRUE(objects.empty());
            continue;
        }
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(objects[0]->Current(), CPImplKind::Chart);
        CPRectF box;
        ASSERT_TRUE(objects[0]->GetBoundingRect(box));
        EXPECT_EQ(box, (CPRectF{20, 10, 220, 110}));
        IQVDataSource* sheet = nullptr;
        ASSERT_EQ(ChartOf(objects[0])->get_Data(&sheet), S_OK);
        // The corner cell is neither label nor value: the stored sheet gives it as 0.
        EXPECT_EQ(Cells(sheet, 4, 4), "0,Category 1,Category 2,Category 3\nSeries 1,4,5,6\nSeries 2,4,5,6\nSeries 3,7,8,9\n");
        sheet->Release();
    }
}

TEST_F(PptxCharts, ObjectsWriteEmbeddingPartsThatRunAgain)
{
    if (s_servers.Count(u"pagefx") != 1)
        GTEST_SKIP() << "the page-effect module is not built";
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        o->RemoveWithUndo();
    const CPRectF box{100, 50, 200, 150};
    CPSlideObject* holder = slide->NewObject(1, &box);
    ASSERT_TRUE(holder);
    if (!slide->Factory()->MakePageFXObject(holder, nullptr))
        GTEST_SKIP() << "no page-effect object could be made here";
    const std::filesystem::path file = dir / "object.pptx";
    const msoxie::Result saved = msoxie::save_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(saved.ok) << saved.reason;

    const std::uint32_t id = std::uint32_t(holder->GetId());
    const std::string bin = "/ppt/embeddings/oleObject" + std::to_string(id) + ".bin";
    const std::string slideName = "/ppt/slides/slide" + std::to_string(slide->GetId()) + ".xml";
    const std::string xml = PartText(file, std::u16string(slideName.begin(), slideName.end()));
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_QVPageFX, &progId), S_OK);
    const std::string prog = qvwin::ToUtf8(progId);
    CoTaskMemFree(progId);
    const std::string spid = qvwin::ToUtf8(msoxie::ShapeIdOf(id));
    for (const std::string& want : {std::string("<p:embed/>"), "spid=\"" + spid + "\"", std::string("imgW=\"1270000\""),
                                    std::string("imgH=\"1270000\""), "progId=\"" + prog + "\""})
        EXPECT_NE(xml.find(want), std::string::npos) << want << " in " << xml;
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* part = pkg->part(std::u16string(bin.begin(), bin.end()));
        ASSERT_TRUE(part) << bin;
        EXPECT_EQ(part->content_type().str(), u"application/vnd.openxmlformats-officedocument.oleObject");
    }
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        Shell("/usr/bin/unzip -o -q '" + file.string() + "' -d '" + (dir / "x").string() + "'");
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "pml.xsd")) {
            const std::string out = Shell("/usr/bin/xmllint --noout --schema '" + root + "pml.xsd' '" +
                                          (dir / "x").string() + slideName + "'");
            EXPECT_NE(out.find("validates"), std::string::npos) << out;
        }
        // Another reader finds a compound file of the object's class.
        if (std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0) {
            const std::string out = Shell("/usr/bin/python3 -c \"import olefile,sys\n"
                                          "o=olefile.OleFileIO(sys.argv[1]); print(o.root.clsid)\" '" +
                                          (dir / "x").string() + bin + "'");
            EXPECT_NE(out.find("2A4DD480-1541-4C67-9885-D972A9CF18CD"), std::string::npos) << out;
        }
    }
    // LibreOffice opens the package with its one slide.
    if (Have("/usr/bin/soffice") && Have("/usr/bin/pdfinfo")) {
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        EXPECT_NE(Shell("/usr/bin/pdfinfo '" + (dir / "object.pdf").string() + "'").find("Pages:           1"),
                  std::string::npos);
    }
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), file.u16string()).ok);
    const auto objects = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->Current(), CPImplKind::PageFX);
    CPRectF read;
    ASSERT_TRUE(objects[0]->GetBoundingRect(read));
    EXPECT_EQ(read, box);
}

} // namespace

namespace {

// What a chart part leaves unsaid shows as DrawingML says: a title element without text titles
// the chart with its one series' name; a series without a fill of its own takes the theme's
// accent of its index; a plot area without fill of its own has none. The chart server's own
// defaults (no title, its palette, a grey plot area) showed instead.
TEST_F(PptxCharts, PartsLeftUnsaidShowAsDrawingMLSays)
{
    const std::string theme = ChartTheme("Arial", "Arial");
    const std::string part =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
        "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><c:chart><c:title><c:overlay "
        "val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/>"
        "<c:grouping val=\"clustered\"/>" +
        BarSeries(0, "Sales", {"1", "2", "3"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart></c:plotArea>"
        "<c:legend><c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>";
    Doc doc = LoadChart(part, nullptr, theme);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    IQVChart* chart = ChartOf(objects[0]);
    ASSERT_TRUE(chart);
    IQVChartTitle* title = nullptr;
    ASSERT_EQ(chart->get_ChartTitle(&title), S_OK);
    BSTR text = nullptr;
    title->get_Text(&text);
    EXPECT_EQ(text ? std::u16string(text, SysStringLen(text)) : std::u16string(), u"Sales");
    SysFreeString(text);
    title->Release();
    auto attribute = [](IUnknown* element, LONG id) {
        LONG_PTR v = -1;
        OwnAttribute(element, id, &v);
        return v;
    };
    IQVChartSeries* series = FirstSeries(chart);
    ASSERT_TRUE(series);
    EXPECT_EQ(attribute(series, 385), LONG_PTR(0xBD814F)); // accent1, as 0x00BBGGRR
    series->Release();
    IQVPlotArea* plot = nullptr;
    ASSERT_EQ(chart->get_PlotArea(&plot), S_OK);
    EXPECT_EQ(attribute(plot, 443), 0);
    plot->Release();
    // A legend without a line of its own has no frame.
    IQVChartLegend* legend = nullptr;
    ASSERT_EQ(chart->get_ChartLegend(&legend), S_OK);
    EXPECT_EQ(attribute(legend, 508), 0);
    legend->Release();
}

// The chart styles of the third row (17 to 24) fill the bars and areas with the theme's third fill
// style in their accent: a shade here, where the other styles (and a part naming none) keep the
// accent flat. The bars were flat whatever the style.
TEST_F(PptxCharts, ThirdRowChartStylesFillWithTheThemesThirdFill)
{
    auto stop = [](const char* pos, const char* shade) {
        return std::string("<a:gs pos=\"") + pos + "\"><a:schemeClr val=\"phClr\"><a:shade val=\"" + shade +
               "\"/></a:schemeClr></a:gs>";
    };
    const std::string theme = ChartTheme(
        "Arial", "Arial",
        "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/>"
        "</a:solidFill><a:gradFill rotWithShape=\"1\"><a:gsLst>" + stop("0", "51000") + stop("100000", "94000") +
            "</a:gsLst><a:lin ang=\"16200000\" scaled=\"0\"/></a:gradFill></a:fillStyleLst>");
    // The style as python-pptx writes it: Office 2010's own number, and the format's as the fallback.
    auto styled = [](const char* number) {
        return *number ? std::string("<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
                                     "2006\"><mc:Choice xmlns:c14=\"http://schemas.microsoft.com/office/drawing/2007/8/2/"
                                     "chart\" Requires=\"c14\"><c14:style val=\"1") +
                             number + "\"/></mc:Choice><mc:Fallback><c:style val=\"" + number +
                             "\"/></mc:Fallback></mc:AlternateContent>"
                       : std::string();
    };
    // Columns, and areas (whose shaded curves printed black once).
    const std::string plots[2][2] = {
        {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>", "</c:barChart>"},
        {"<c:areaChart><c:grouping val=\"standard\"/>", "</c:areaChart>"}};
    for (const auto& [number, shaded] : {std::pair{"18", true}, std::pair{"17", true}, std::pair{"24", true},
                                         std::pair{"2", false}, std::pair{"26", false}, std::pair{"", false}})
    for (const auto& plot : plots) {
        SCOPED_TRACE(number + plot[0]);
        const std::string part =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
            "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
            styled(number) + "<c:chart><c:plotArea><c:layout/>" + plot[0] + BarSeries(0, "Sales", {"1", "2", "3"}) +
            "<c:axId val=\"1\"/><c:axId val=\"2\"/>" + plot[1] + "</c:plotArea></c:chart></c:chartSpace>";
        Doc doc = LoadChart(part, nullptr, theme);
        const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        IQVChart* chart = ChartOf(objects[0]);
        ASSERT_TRUE(chart);
        IQVChartSeries* series = FirstSeries(chart);
        ASSERT_TRUE(series);
        std::map<LONG, LONG_PTR> set;
        for (LONG id : {384, 385, 443})
            if (LONG_PTR v = 0; OwnAttribute(series, id, &v) == S_OK)
                set[id] = v;
        series->Release();
        EXPECT_EQ(set[443], 1);
        EXPECT_EQ(set[384] == 7, shaded) << set[384]; // a shaded fill
        if (!shaded)
            EXPECT_EQ(set[385], LONG_PTR(0xBD814F)); // accent1, flat
        else
            EXPECT_NE(set[385], LONG_PTR(0xBD814F)); // a shade of it
    }
}

// DrawingML shows an axis's labels whatever its tick marks (tickLblPos, nextTo unless told); the
// chart control draws labels beside major ticks only, so an axis whose part asks for labels but
// no major ticks keeps short ticks inside. Its labels were lost (no numbers, no categories).
TEST_F(PptxCharts, AxesWithoutTicksKeepTheirLabels)
{
    struct Case {
        const char* axis; // the value axis's tick mark and label elements
        LONG values, categories;
    } const cases[] = {
        {"<c:majorTickMark val=\"none\"/>", QVTickMarkInside, QVTickMarkOutside},
        {"<c:majorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>", QVTickMarkInside, QVTickMarkOutside},
        {"<c:majorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/>", QVTickMarkNone, QVTickMarkOutside},
        {"<c:majorTickMark val=\"cross\"/>", QVTickMarkCross, QVTickMarkOutside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const std::string part =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
            "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>"
            "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
            BarSeries(0, "Sales", {"1", "2", "3"}) +
            "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
            "<c:axPos val=\"b\"/><c:majorTickMark val=\"out\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId "
            "val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + c.axis +
            "<c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart></c:chartSpace>";
        Doc doc = LoadChart(part);
        const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        IQVChart* chart = ChartOf(objects[0]);
        ASSERT_TRUE(chart);
        IQVChartAxis* values = nullptr;
        IQVChartAxis* categories = nullptr;
        ASSERT_EQ(chart->get_ValueAxis(&values), S_OK);
        ASSERT_EQ(chart->get_CategoryAxis(&categories), S_OK);
        LONG mark = 0;
        values->get_MajorTickMarks(&mark);
        EXPECT_EQ(mark, c.values);
        categories->get_MajorTickMarks(&mark);
        EXPECT_EQ(mark, c.categories);
        values->Release();
        categories->Release();
    }
}

// The axes' attributes inherit the plot area's: a plot area drawn without its outline (the part
// gives it none) took the axis lines and gridlines with it, and no chart on a slide showed them.
TEST_F(PptxCharts, PlotAreaWithoutOutlineKeepsAxisLines)
{
    struct Case {
        const char* valueAxisLine; // the value axis's own spPr
        LONG expected;
    } const cases[] = {
        {"", 1},
        {"<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.valueAxisLine);
        const std::string part =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
            "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>"
            "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
            BarSeries(0, "Sales", {"1", "2", "3"}) +
            "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
            "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/>"
            "<c:axPos val=\"l\"/><c:majorGridlines/>" + c.valueAxisLine +
            "<c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart></c:chartSpace>";
        Doc doc = LoadChart(part);
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        ASSERT_TRUE(chart);
        auto lineOn = [](IUnknown* element) {
            LONG_PTR v = -1;
            IQVAttrSupport* support = nullptr;
            IUnknown* unknown = nullptr;
            IAttributeSet* set = nullptr;
            if (element && SUCCEEDED(element->QueryInterface(qvcom::uuid_of<IQVAttrSupport>(), reinterpret_cast<void**>(&support))) &&
                SUCCEEDED(support->GetAttributtes(&unknown)) && unknown &&
                SUCCEEDED(unknown->QueryInterface(qvcom::uuid_of<IAttributeSet>(), reinterpret_cast<void**>(&set)))) {
                set->GetAttribute2(508, &v); // the line's on flag, through the parents
                set->Release();
            }
            if (unknown)
                unknown->Release();
            if (support)
                support->Release();
            return v;
        };
        IQVPlotArea* plot = nullptr;
        IQVChartAxis* values = nullptr;
        IQVChartAxis* categories = nullptr;
        ASSERT_EQ(chart->get_PlotArea(&plot), S_OK);
        ASSERT_EQ(chart->get_ValueAxis(&values), S_OK);
        ASSERT_EQ(chart->get_CategoryAxis(&categories), S_OK);
        EXPECT_EQ(lineOn(plot), 0);
        EXPECT_EQ(lineOn(values), c.expected);
        EXPECT_EQ(lineOn(categories), 1);
        LONG grid = 0;
        values->get_HasMajorGridlines(&grid);
        EXPECT_EQ(grid, 1);
        plot->Release();
        values->Release();
        categories->Release();
    }
}

// Text sizes come from the part's text properties: the chart space's for every text, an
// element's own over them, the title a fifth larger and bold unless its own say otherwise. The
// chart server's 10-point texts showed instead (18-point labels of a slide's chart printed small).
TEST_F(PptxCharts, TextsTakeThePartsSizes)
{
    auto body = [](const std::string& attributes) {
        return "<a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr " + attributes + "/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p>";
    };
    struct Case {
        const char* name;
        std::string space, title, legend, valueAxis; // txPr contents ("" none)
        LONG titleSize, titleBold, legendSize, valueSize, categorySize;
    } const cases[] = {
        {"chart space only", body("sz=\"1800\""), "", "", "", 22, 1, 18, 18, 18},
        {"elements' own", body("sz=\"1800\""), body("sz=\"1400\" b=\"0\""), body("sz=\"900\""), body("sz=\"1200\""), 14, 0,
         9, 12, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto txPr = [](const std::string& inner) { return inner.empty() ? std::string() : "<c:txPr>" + inner + "</c:txPr>"; };
        const std::string part =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
            "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title><c:overlay val=\"0\"/>" +
            txPr(c.title) + "</c:title><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
            BarSeries(0, "Sales", {"1", "2", "3"}) +
            "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
            "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/>"
            "<c:axPos val=\"l\"/>" + txPr(c.valueAxis) +
            "<c:crossAx val=\"1\"/></c:valAx></c:plotArea><c:legend><c:legendPos val=\"r\"/>" + txPr(c.legend) +
            "</c:legend></c:chart>" + txPr(c.space) + "</c:chartSpace>";
        Doc doc = LoadChart(part);
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        ASSERT_TRUE(chart);
        auto font = [](auto* element, LONG& size, LONG& bold) {
            IQVFont* f = nullptr;
            size = bold = -1;
            if (element && SUCCEEDED(element->get_Font(&f)) && f) {
                f->get_Size(&size);
                f->get_Bold(&bold);
                f->Release();
            }
            if (element)
                element->Release();
        };
        IQVChartTitle* title = nullptr;
        IQVChartLegend* legend = nullptr;
        IQVChartAxis* values = nullptr;
        IQVChartAxis* categories = nullptr;
        chart->get_ChartTitle(&title);
        chart->get_ChartLegend(&legend);
        chart->get_ValueAxis(&values);
        chart->get_CategoryAxis(&categories);
        LONG size = 0, bold = 0;
        font(title, size, bold);
        EXPECT_EQ(size, c.titleSize);
        EXPECT_EQ(bold, c.titleBold);
        font(legend, size, bold);
        EXPECT_EQ(size, c.legendSize);
        font(values, size, bold);
        EXPECT_EQ(size, c.valueSize);
        font(categories, size, bold);
        EXPECT_EQ(size, c.categorySize);
    }
}

// A theme whose body (minor) and heading (major) fonts are the ones given.
std::string FontTheme(const std::string& minor, const std::string& major) { return ChartTheme(minor, major); }

// The face name of an element's font ("" without one).
template <class E>
std::string FaceOf(E* element)
{
    std::string name;
    IQVFont* f = nullptr;
    BSTR b = nullptr;
    if (element && SUCCEEDED(element->get_Font(&f)) && f && SUCCEEDED(f->get_Name(&b)) && b)
        name = qvwin::ToUtf8(std::u16string(b, SysStringLen(b)));
    SysFreeString(b);
    if (f)
        f->Release();
    if (element)
        element->Release();
    return name;
}

// A chart's texts take the theme's body font where their part names no face, as the format's
// chart styles give it (they printed in Arial beside the slides' Calibri); a face of the part's
// own wins, and a theme reference names the body font.
TEST_F(PptxCharts, TextsTakeTheThemesBodyFont)
{
    auto body = [](const std::string& face) {
        return "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1200\">" +
               (face.empty() ? std::string() : "<a:latin typeface=\"" + face + "\"/>") +
               "</a:defRPr></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
    };
    struct Case {
        const char* name;
        std::string space, legend, valueAxis; // the faces the parts' txPr name ("-": no txPr)
        std::string titleFace, legendFace, valueFace, categoryFace;
    } const cases[] = {
        {"none named", "-", "-", "-", "DejaVu Sans", "DejaVu Sans", "DejaVu Sans", "DejaVu Sans"},
        {"the chart's own", "Liberation Serif", "-", "-", "Liberation Serif", "Liberation Serif", "Liberation Serif",
         "Liberation Serif"},
        {"elements' own", "", "Liberation Mono", "+mn-lt", "DejaVu Sans", "Liberation Mono", "DejaVu Sans", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto txPr = [&](const std::string& face) { return face == "-" ? std::string() : body(face); };
        const std::string part =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
            "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title><c:overlay val=\"0\"/>"
            "</c:title><c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
            BarSeries(0, "Sales", {"1", "2", "3"}) +
            "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
            "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/>"
            "<c:axPos val=\"l\"/>" + txPr(c.valueAxis) +
            "<c:crossAx val=\"1\"/></c:valAx></c:plotArea><c:legend><c:legendPos val=\"r\"/>" + txPr(c.legend) +
            "</c:legend></c:chart>" + txPr(c.space) + "</c:chartSpace>";
        Doc doc = LoadChart(part, nullptr, FontTheme("DejaVu Sans", "DejaVu Serif"));
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        ASSERT_TRUE(chart);
        IQVChartTitle* title = nullptr;
        IQVChartLegend* legend = nullptr;
        IQVChartAxis* values = nullptr;
        IQVChartAxis* categories = nullptr;
        chart->get_ChartTitle(&title);
        chart->get_ChartLegend(&legend);
        chart->get_ValueAxis(&values);
        chart->get_CategoryAxis(&categories);
        EXPECT_EQ(FaceOf(title), c.titleFace);
        EXPECT_EQ(FaceOf(legend), c.legendFace);
        EXPECT_EQ(FaceOf(values), c.valueFace);
        EXPECT_EQ(FaceOf(categories), c.categoryFace);
    }
}

// A scatter series whose X values are text places its points at 1, 2, 3 ...; the text as X values
// placed no point at all and left the X axis without numbers.
TEST_F(PptxCharts, ScatterXValuesOfTextCountFromOne)
{
    const std::string plot = "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser>" + Named(0, "Sales") +
                             "<c:xVal>" + Lit("strLit", {"1st Qtr", "2nd Qtr", "3rd Qtr"}) + "</c:xVal><c:yVal>" +
                             Lit("numLit", {"8.2", "3.2", "1.4"}) +
                             "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>";
    Doc doc = LoadChart(ChartPart(plot));
    IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
    ASSERT_TRUE(chart);
    EXPECT_EQ(SeriesDump(chart), "Sales; 8.2,3.2,1.4; / 1,2,3;\n");
}

} // namespace

namespace {

// An axis takes its title's text and its part's fixed limits and major unit; beside a second
// value axis (scatter charts) the horizontal one is the X axis. Axis titles were lost, fixed
// scales scaled anew, and a scatter chart's X axis settings went to its Y axis.
TEST_F(PptxCharts, AxesTakeTheirTitlesAndFixedScales)
{
    const std::string title = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Foobar</a:t></a:r></a:p></c:rich></c:tx>"
                              "<c:overlay val=\"0\"/></c:title>";
    const std::string bar = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                            BarSeries(0, "Sales", {"1", "2", "95"}) +
                            "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
                            "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling>"
                            "<c:orientation val=\"minMax\"/><c:max val=\"100\"/><c:min val=\"0\"/></c:scaling><c:axPos "
                            "val=\"l\"/>" + title + "<c:crossAx val=\"1\"/><c:majorUnit val=\"20\"/></c:valAx>";
    const std::string scatter = "<c:scatterChart><c:scatterStyle val=\"marker\"/><c:ser>" + Named(0, "Y") + "<c:xVal>" +
                                Lit("numLit", {"0.7", "1.8"}) + "</c:xVal><c:yVal>" + Lit("numLit", {"2.7", "3.2"}) +
                                "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
                                "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + title +
                                "<c:crossAx val=\"2\"/></c:valAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos "
                                "val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    struct Case {
        const char* name;
        std::string plot;
        const char16_t *valueTitle, *categoryTitle;
        LONG fixed; // 1: the value axis holds 0 .. 100 in steps of 20
    } const cases[] = {
        {"columns", bar, u"Foobar", u"", 1},
        {"scatter", scatter, u"", u"Foobar", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc doc = LoadChart(ChartPart(c.plot));
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        ASSERT_TRUE(chart);
        IQVChartAxis* values = nullptr;
        IQVChartAxis* categories = nullptr;
        ASSERT_EQ(chart->get_ValueAxis(&values), S_OK);
        ASSERT_EQ(chart->get_CategoryAxis(&categories), S_OK);
        auto titleOf = [](IQVChartAxis* axis) {
            BSTR b = nullptr;
            axis->get_Title(&b);
            std::u16string t = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
            SysFreeString(b);
            return t;
        };
        EXPECT_EQ(titleOf(values), c.valueTitle);
        EXPECT_EQ(titleOf(categories), c.categoryTitle);
        LONG minAuto = -1, maxAuto = -1, unitAuto = -1;
        double lo = -1, hi = -1;
        float unit = -1;
        values->get_MinValueIsAuto(&minAuto);
        values->get_MaxValueIsAuto(&maxAuto);
        values->get_MajorUnitIsAuto(&unitAuto);
        EXPECT_EQ(minAuto, c.fixed ? 0 : 1);
        EXPECT_EQ(maxAuto, c.fixed ? 0 : 1);
        EXPECT_EQ(unitAuto, c.fixed ? 0 : 1);
        if (c.fixed) {
            values->get_MinValue(&lo);
            values->get_MaxValue(&hi);
            values->get_MajorUnit(&unit);
            EXPECT_EQ(lo, 0);
            EXPECT_EQ(hi, 100);
            EXPECT_EQ(unit, 20);
        }
        values->Release();
        categories->Release();
    }
}

// A scatter chart's style and its series' lines choose what is drawn: a series line without fill
// is no line between the points, and the chart, which draws markers with the series line, keeps
// that line on for them. Such charts (Office's usual "lineMarker" with `ln noFill`) drew neither.
TEST_F(PptxCharts, ScatterStylesKeepTheirMarkers)
{
    struct Case {
        const char* style;
        const char* seriesLine; // the series' spPr contents
        LONG subtype, lineOn;
    } const cases[] = {
        {"lineMarker", "<a:ln w=\"28575\"><a:noFill/></a:ln>", 0, 1},
        {"lineMarker", "", 2, -1},
        {"marker", "", 0, -1},
        {"line", "", 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " " + c.seriesLine);
        const std::string sp = *c.seriesLine ? std::string("<c:spPr>") + c.seriesLine + "</c:spPr>" : std::string();
        const std::string plot = std::string("<c:scatterChart><c:scatterStyle val=\"") + c.style + "\"/><c:ser>" +
                                 Named(0, "Y") + sp + "<c:xVal>" + Lit("numLit", {"1", "2"}) + "</c:xVal><c:yVal>" +
                                 Lit("numLit", {"8.2", "3.2"}) +
                                 "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>";
        Doc doc = LoadChart(ChartPart(plot));
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        ASSERT_TRUE(chart);
        qvChartSubType subtype = -1;
        chart->get_ChartSubType(&subtype);
        EXPECT_EQ(subtype, c.subtype);
        IQVChartSeries* series = FirstSeries(chart);
        ASSERT_TRUE(series);
        LONG_PTR on = -1;
        if (*c.seriesLine)
            OwnAttribute(series, 508, &on);
        EXPECT_EQ(on, c.lineOn);
        series->Release();
    }
}

} // namespace

namespace {

// A chart part shows a legend only where it has a legend element; one without showed the chart
// server's legend of "Series" entries all the same.
TEST_F(PptxCharts, LegendsShowWhereThePartHasOne)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" +
                             BarSeries(0, "Sales", {"1", "2", "3"}) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    struct Case {
        const char* legend;
        LONG shown;
    } const cases[] = {
        {"", 0},
        {"<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        const std::string part =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
            "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>" +
            plot + "</c:plotArea>" + c.legend + "</c:chart></c:chartSpace>";
        Doc doc = LoadChart(part);
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        ASSERT_TRUE(chart);
        LONG shown = -1;
        ASSERT_EQ(chart->get_HasLegend(&shown), S_OK);
        EXPECT_EQ(shown, c.shown);
    }
}

} // namespace

namespace {

// Categories of several levels show their innermost level (the cache's first); they showed
// none, and the chart numbered its categories instead.
TEST_F(PptxCharts, MultiLevelCategoriesShowTheirInnermostLevel)
{
    const std::string cat =
        "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$B$4</c:f><c:multiLvlStrCache><c:ptCount val=\"3\"/>"
        "<c:lvl><c:pt idx=\"0\"><c:v>SF</c:v></c:pt><c:pt idx=\"1\"><c:v>LA</c:v></c:pt><c:pt idx=\"2\"><c:v>NY</c:v></c:pt>"
        "</c:lvl><c:lvl><c:pt idx=\"0\"><c:v>CA</c:v></c:pt><c:pt idx=\"2\"><c:v>NY</c:v></c:pt></c:lvl>"
        "</c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser>" + Named(0, "Sales") +
                             cat + "<c:val>" + Lit("numLit", {"1", "2", "3"}) +
                             "</c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    Doc doc = LoadChart(ChartPart(plot));
    IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
    ASSERT_TRUE(chart);
    EXPECT_EQ(SeriesDump(chart), "Sales; 1,2,3; / SF,LA,NY;\n");
}

// The outer levels come back from a save: written as the innermost level's literals, the saved
// chart lost the groups' labels under its axis.
TEST_F(PptxCharts, MultiLevelCategoriesKeepTheirGroupsThroughASave)
{
    const std::string cat =
        "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$C$4</c:f><c:multiLvlStrCache><c:ptCount val=\"3\"/>"
        "<c:lvl><c:pt idx=\"0\"><c:v>SF</c:v></c:pt><c:pt idx=\"1\"><c:v>LA</c:v></c:pt><c:pt idx=\"2\"><c:v>NY</c:v></c:pt>"
        "</c:lvl><c:lvl><c:pt idx=\"0\"><c:v>CA</c:v></c:pt><c:pt idx=\"2\"><c:v>NYS</c:v></c:pt></c:lvl>"
        "<c:lvl><c:pt idx=\"0\"><c:v>US</c:v></c:pt></c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser>" + Named(0, "Sales") +
                             cat + "<c:val>" + Lit("numLit", {"1", "2", "3"}) +
                             "</c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    auto groups = [](IQVChart* chart) {
        std::string out;
        IQVChartAxis* axis = nullptr;
        if (!chart || FAILED(chart->get_CategoryAxis(&axis)) || !axis)
            return out;
        for (LONG level = 1; level <= 3; ++level)
            for (LONG i = 0;; ++i) {
                LONG start = -1;
                BSTR text = nullptr;
                if (axis->get_CategoryGroup(level, i, &start, &text) != S_OK)
                    break;
                out += std::to_string(level) + ":" + std::to_string(start) + "=";
                for (UINT k = 0; k < SysStringLen(text); ++k)
                    out.push_back(text[k] < 0x80 ? char(text[k]) : '?');
                out += " ";
                SysFreeString(text);
            }
        axis->Release();
        return out;
    };
    Doc doc = LoadChart(ChartPart(plot));
    IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
    ASSERT_TRUE(chart);
    EXPECT_EQ(groups(chart), "1:0=CA 1:2=NYS 2:0=US ");
    const std::filesystem::path file = dir / "levels.pptx";
    const msoxie::Result saved = msoxie::save_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(saved.ok) << saved.reason;
    std::string xml;
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file.u16string());
        for (pkgzip::Part* part : pkg->parts())
            if (part->name().str().find(u"/ppt/charts/chart") == 0) {
                const auto bytes = part->stream()->content();
                xml.assign(bytes.begin(), bytes.end());
            }
    }
    EXPECT_NE(xml.find("<c:multiLvlStrRef><c:f>Sheet1!$A$2:$C$4</c:f>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<c:lvl><c:pt idx=\"0\"><c:v>CA</c:v></c:pt><c:pt idx=\"2\"><c:v>NYS</c:v></c:pt></c:lvl>"),
              std::string::npos)
        << xml;
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "dml-chart.xsd")) {
            Shell("/usr/bin/unzip -o -q '" + file.string() + "' -d '" + (dir / "x").string() + "'");
            for (const auto& entry : std::filesystem::directory_iterator(dir / "x/ppt/charts"))
                if (entry.path().extension() == ".xml") {
                    const std::string said = Shell("/usr/bin/xmllint --noout --schema '" + root + "dml-chart.xsd' '" +
                                                   entry.path().string() + "'");
                    EXPECT_NE(said.find("validates"), std::string::npos) << said;
                }
        }
    }
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), file.u16string()).ok);
    IQVChart* again = ChartOf(back->Slides()->GetFirst()->ObjectsInZOrder().at(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(SeriesDump(again), "Sales; 1,2,3; / SF,LA,NY;\n");
    EXPECT_EQ(groups(again), "1:0=CA 1:2=NYS 2:0=US ");
}

} // namespace

namespace {

// The part of a chart of two series (1 to 4 apiece) of the given element's direction and
// grouping; catAxis and valAxis: the axes' own elements; size: the chart space's text size.
std::string AxisPart(const std::string& dir, const std::string& grouping, const std::string& catAxis,
                     const std::string& valAxis = "", const std::string& size = "1800")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
           "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>"
           "<c:barChart><c:barDir val=\"" + dir + "\"/><c:grouping val=\"" + grouping + "\"/>" +
           BarSeries(0, "Sales", {"1", "2", "4"}) + BarSeries(1, "Costs", {"3", "1", "2"}) +
           (grouping == "clustered" ? "" : "<c:overlap val=\"100\"/>") +
           "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
           "<c:axPos val=\"" + (dir == "bar" ? "l" : "b") + "\"/>" + catAxis +
           "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"" +
           (dir == "bar" ? "b" : "l") + "\"/>" + valAxis +
           "<c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart><c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" +
           size + "\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr></c:chartSpace>";
}

// The boxes of a chart's plot area and legend (left, top, width, height in points).
struct Boxes {
    float plot[4] = {-1, -1, -1, -1}, legend[4] = {-1, -1, -1, -1};
};
template <class E>
void BoxOf(E* e, float (&out)[4])
{
    if (!e)
        return;
    e->get_Left(&out[0]);
    e->get_Top(&out[1]);
    e->get_Width(&out[2]);
    e->get_Height(&out[3]);
    e->Release();
}
Boxes BoxesOf(IQVChart* chart)
{
    Boxes b;
    IQVPlotArea* plot = nullptr;
    IQVChartLegend* legend = nullptr;
    if (chart && SUCCEEDED(chart->get_PlotArea(&plot)))
        BoxOf(plot, b.plot);
    if (chart && SUCCEEDED(chart->get_ChartLegend(&legend)))
        BoxOf(legend, b.legend);
    return b;
}

// A file's chart is laid out as its program lays it out: the legend beside the plot is as wide
// as its entries (in the chart's fixed fifth, 18-point names were fitted at a third of their
// size), the plot area reaches to the chart's left, and a bar chart's category labels take their
// width left of the plot (they stood in a margin of a tenth of the chart, fitted to it).
TEST_F(PptxCharts, FilesChartsGiveTheirLegendAndLabelsTheirRoom)
{
    auto part = [](const std::string& dir, const std::string& name, const std::string& category) {
        const std::string series = "<c:ser>" + Named(0, name) + "<c:cat>" + Lit("strLit", {category, "B", "C"}) +
                                   "</c:cat><c:val>" + Lit("numLit", {"1", "2", "3"}) + "</c:val></c:ser>";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><c:chartSpace xmlns:c=\"" + kC +
               "\" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:plotArea><c:layout/>"
               "<c:barChart><c:barDir val=\"" + dir + "\"/><c:grouping val=\"clustered\"/>" + series +
               "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
               "<c:axPos val=\"" + (dir == "bar" ? "l" : "b") + "\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/>"
               "<c:scaling/><c:axPos val=\"" + (dir == "bar" ? "b" : "l") + "\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea>"
               "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend></c:chart><c:txPr><a:bodyPr/><a:lstStyle/>"
               "<a:p><a:pPr><a:defRPr sz=\"1000\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr></c:chartSpace>";
    };
    auto boxes = [&](const std::string& dir, const std::string& name, const std::string& category) {
        Doc doc = LoadChart(part(dir, name, category));
        return BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0)));
    };
    // The frame is 200 points wide.
    const Boxes shortName = boxes("col", "A", "A"), longName = boxes("col", "Quarterly revenue", "A");
    ASSERT_GT(shortName.legend[2], 0);
    EXPECT_LT(shortName.legend[2], 30.0f);
    EXPECT_GT(longName.legend[2], 80.0f);
    EXPECT_NEAR(longName.legend[0] + longName.legend[2], 198.0f, 1.0f) << "the legend ends at the chart's right";
    EXPECT_LT(longName.plot[0] + longName.plot[2], longName.legend[0]) << "the plot stops left of the legend";
    EXPECT_GT(shortName.plot[2], longName.plot[2] + 40.0f);
    EXPECT_LT(shortName.plot[0], 30.0f) << "the value labels' width and a small margin";
    const Boxes bars = boxes("bar", "A", "A"), wideBars = boxes("bar", "A", "Northern");
    EXPECT_GT(wideBars.plot[0], bars.plot[0] + 25.0f) << "the labels' width is taken left of the plot";
    // The plot starts 3 points right of its labels (a capital A of the 10-point text is narrower
    // than 7), after the chart's margin of 3%: 8 points left a gap wider than the labels' program
    // leaves.
    EXPECT_LT(bars.plot[0], 200.0f * 0.03f + 7.0f + 4.0f) << "the labels' width and 3 points";
}

// A category axis without marks or labels (Office's area and bar charts without category
// labels) leaves their room to the plot, which kept a band of the labels' height empty under it.
TEST_F(PptxCharts, AxesWithoutLabelsLeaveTheirRoomToThePlot)
{
    auto plotHeight = [&](const std::string& catAxis) {
        Doc doc = LoadChart(AxisPart("col", "clustered", catAxis));
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        float height = -1;
        IQVPlotArea* plot = nullptr;
        if (chart && SUCCEEDED(chart->get_PlotArea(&plot)) && plot) {
            plot->get_Height(&height);
            plot->Release();
        }
        return height;
    };
    const float labelled = plotHeight("<c:majorTickMark val=\"out\"/><c:tickLblPos val=\"nextTo\"/>");
    const float bare = plotHeight("<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/>");
    ASSERT_GT(labelled, 0);
    // The labels' band is the tick marks' 6 points below the axis, the labels' 18 and a margin of
    // 3, over 4 points at the foot; a plot without them ends 5 points up, with half its lowest
    // 18-point value label below that.
    EXPECT_NEAR(bare - labelled, 6.0f + 18.0f + 3.0f + 4.0f - (5.0f + 9.0f), 1.0f);
}

// A file's plot area starts near the chart's top where no title stands, and a little under the
// title's lines where one does, as its program lays it out: a tenth of the chart was left empty
// above it, and a title of the chart's size crowded it from a fixed twelfth.
TEST_F(PptxCharts, FilesPlotsStartUnderTheirTitle)
{
    auto plotTop = [&](const std::string& title, const std::string& size) {
        std::string part = AxisPart("col", "clustered", "", "", size);
        part.replace(part.find("<c:plotArea>"), 0, title);
        Doc doc = LoadChart(part);
        return BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0))).plot[1];
    };
    const std::string title = "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Sales</a:t></a:r></a:p>"
                              "</c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
    // The frame is 100 points high; the title is a fifth larger than the chart's text. Without a
    // title the plot starts 5 points down with half its top value label above that.
    EXPECT_NEAR(plotTop("", "1000"), 5.0f + 5.0f, 1.0f);
    const float small = plotTop(title, "1000"), large = plotTop(title, "1800");
    // The title stands 5 points below the chart's top, its lines at its size; the plot starts a
    // fiftieth of the chart under its text frame (a seventh of an em below its lines) and 1.6
    // points more, with room for half the line of its top value label.
    EXPECT_NEAR(small, 2.0f + 5.0f + 12.0f * 1.2f + 2.0f + 0.15f * 12.0f + 1.6f + 0.6f * 10.0f, 0.5f);
    EXPECT_GT(large, small + 8.0f) << "the title's lines at its size";
    // On a tall chart the title's box is no more than its lines (at least 6% of the chart set the
    // plot lower than its program does).
    {
        std::string part = AxisPart("col", "clustered", "", "", "1000");
        part.replace(part.find("<c:plotArea>"), 0, title);
        Doc doc = LoadChart(part);
        CPSlideObject* frame = doc->Slides()->GetFirst()->ObjectsInZOrder().at(0);
        IQVChart* chart = ChartOf(frame);
        ASSERT_TRUE(chart);
        IOleObject* ole = nullptr;
        ASSERT_TRUE(SUCCEEDED(chart->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))) && ole);
        SIZEL size{7056, 14111}; // 200 x 400 points
        EXPECT_TRUE(SUCCEEDED(ole->SetExtent(DVASPECT_CONTENT, &size)));
        ole->Release();
        EXPECT_NEAR(BoxesOf(chart).plot[1], 8.0f + 5.0f + 12.0f * 1.2f + 8.0f + 0.15f * 12.0f + 1.6f + 0.6f * 10.0f, 1.0f);
    }
    // Without a legend below, the labels' band ends 4 points above the chart's foot (a twenty-fifth
    // of the chart was left under labels centred down to it).
    {
        Doc doc = LoadChart(AxisPart("col", "clustered", "", "", "1000"));
        const Boxes boxes = BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0)));
        EXPECT_NEAR(boxes.plot[1] + boxes.plot[3], 100.0f - 4.0f - 19.0f, 1.0f);
    }
    // A legend below stands right under the plot and its labels (a band of 7% was left empty),
    // centred across the chart (it stood right of the middle).
    std::string below = AxisPart("col", "clustered", "", "", "1000");
    below.replace(below.find("</c:chart>"), 0, "<c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/></c:legend>");
    Doc doc = LoadChart(below);
    const Boxes boxes = BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0)));
    // The legend's band starts at 91%; the labels' band (the tick marks' 6 points, the labels' 10
    // and a margin of 3) stands above it.
    EXPECT_NEAR(boxes.plot[1] + boxes.plot[3], 90.0f - 19.0f, 1.0f);
    EXPECT_NEAR(boxes.legend[0] + boxes.legend[2] / 2, 100.0f, 1.0f) << "centred across the chart's 200 points";
}

// A legend below a file's plot sets its entries side by side as wide as their labels are in
// their face, and half an em apart: at half an em a character, three short names stood apart by
// twice that and more.
TEST_F(PptxCharts, FilesLegendsBelowSetTheirEntriesAsWideAsTheirLabels)
{
    auto legendWidth = [&](const std::string& name) {
        std::string part = AxisPart("col", "clustered", "", "", "1000");
        part.replace(part.find("</c:chart>"), 0, "<c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/></c:legend>");
        for (const char* old : {"Sales", "Costs"})
            part.replace(part.find(old), std::strlen(old), name);
        Doc doc = LoadChart(part);
        return BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0))).legend[2];
    };
    // Two entries of a key (12.5 points), the label and half an em (5 points) each; five
    // half-ems of the 10-point text are 27.5 points.
    const float narrow = legendWidth("iiiii"), wide = legendWidth("WWWWW");
    EXPECT_LT(narrow, 2 * (12.5f + 5.0f) + 2 * 20.0f) << "five i's are narrower than five half-ems";
    EXPECT_GT(wide, 2 * (12.5f + 5.0f) + 2 * 40.0f) << "five W's are wider than five half-ems";
}

// A file's pie fills the plot's height in a square, centred across: it has no axes, and the
// axes' label bands shrank it by a fifth and pushed it right.
TEST_F(PptxCharts, FilesPiesFillThePlotsHeight)
{
    const std::string part = ChartPart("<c:pieChart><c:varyColors val=\"1\"/>" + BarSeries(0, "Sales", {"1", "2", "3"}) +
                                       "</c:pieChart>");
    Doc doc = LoadChart(part);
    const Boxes boxes = BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0)));
    // The frame is 200 x 100 points; the plot runs from 5% to 96% of its height.
    EXPECT_NEAR(boxes.plot[3], 91.0f, 1.5f);
    EXPECT_NEAR(boxes.plot[2], boxes.plot[3], 0.5f) << "a square";
    EXPECT_GT(boxes.plot[0], 20.0f) << "centred across the plot's width";
}

// A value axis across the plot (bar charts) takes a major unit whose labels fit their steps at
// their own size, as a workbook's program gives a short axis fewer labels, not smaller ones;
// upright, and where the labels fit, the unit is the usual one. A percent bar chart's eleven
// labels were shrunk to fit their steps.
TEST_F(PptxCharts, HorizontalValueAxesTakeAUnitTheirLabelsFit)
{
    struct Case {
        const char* dir;
        const char* grouping;
        const char* size;
        float unit;
    } const cases[] = {
        {"bar", "percentStacked", "1000", 20.0f},
        {"bar", "percentStacked", "1800", 50.0f},
        {"bar", "percentStacked", "2800", 100.0f},
        {"col", "percentStacked", "1800", 10.0f},
        {"bar", "clustered", "1000", 0.5f},
        {"col", "clustered", "1800", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " " + c.grouping + " " + c.size);
        Doc doc = LoadChart(AxisPart(c.dir, c.grouping, "", "<c:majorTickMark val=\"out\"/>", c.size));
        IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
        ASSERT_TRUE(chart);
        IQVChartAxis* values = nullptr;
        ASSERT_EQ(chart->get_ValueAxis(&values), S_OK);
        float unit = 0;
        values->get_MajorUnit(&unit);
        EXPECT_FLOAT_EQ(unit, c.unit);
        values->Release();
    }
}

} // namespace

namespace {

// A bar chart's value axis takes its unit for the size the chart is drawn at, each time it is
// laid out: a chart first laid out small kept that layout's long unit at its frame's size.
TEST_F(PptxCharts, HorizontalValueAxesTakeTheirUnitAgainAtEachSize)
{
    Doc doc = LoadChart(AxisPart("bar", "clustered", "", "<c:majorTickMark val=\"out\"/>", "1800"));
    IQVChart* chart = ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0));
    ASSERT_TRUE(chart);
    IOleObject* ole = nullptr;
    ASSERT_EQ(chart->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    // Hundredths of a millimetre: the frame's 200 x 100 points, a third of them, three times.
    auto unitAt = [&](LONG cx, LONG cy) {
        SIZEL extent{cx, cy};
        ole->SetExtent(DVASPECT_CONTENT, &extent);
        float unit = 0;
        IQVChartAxis* values = nullptr;
        if (chart->get_ValueAxis(&values) == S_OK && values) {
            values->get_MajorUnit(&unit);
            values->Release();
        }
        return unit;
    };
    struct Case {
        LONG cx, cy;
        float unit;
    } const cases[] = {
        {7056, 3528, 1.0f}, {2352, 1176, 5.0f}, {21168, 10584, 0.5f}, {7056, 3528, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cx) + " x " + std::to_string(c.cy));
        EXPECT_FLOAT_EQ(unitAt(c.cx, c.cy), c.unit);
    }
    ole->Release();
}

} // namespace

namespace {

// A bar chart's value labels stand in a row of their height under the tick marks, and the plot
// ends that row and 4 points above the chart's foot, as the workbooks' programs lay it out (the
// labels were centred down to the foot and the plot ended a twenty-fifth of the chart up); an
// axis without tick marks shows no labels and the plot takes their room.
TEST_F(PptxCharts, BarChartsValueLabelsStandInARowUnderThePlot)
{
    struct Case {
        const char* axis;
        float bottom;
    } const cases[] = {
        // The frame is 100 points high: 4 at the foot, the ticks' 6, the labels' 18 and 3.
        {"<c:majorTickMark val=\"out\"/>", 100.0f - 4.0f - (6.0f + 18.0f + 3.0f)},
        {"<c:majorTickMark val=\"in\"/>", 100.0f - 4.0f - (18.0f + 3.0f)},
        {"<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/>", 96.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        Doc doc = LoadChart(AxisPart("bar", "clustered", "", c.axis, "1800"));
        const Boxes boxes = BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0)));
        EXPECT_NEAR(boxes.plot[1] + boxes.plot[3], c.bottom, 1.0f);
    }
}

} // namespace

namespace {

// A file's bar chart ends its plot half its last value label short of a legend beside it (the
// label stands centred on the plot's end: a percent chart's "100%" ran into its legend); other
// charts end it a fiftieth of the chart short.
TEST_F(PptxCharts, BarChartsKeepTheirLastValueLabelShortOfTheLegend)
{
    struct Case {
        const char* dir;
        float least, most;
    } const cases[] = {
        // "100%" of the 10-point text is wider than 15 points; the fiftieth of 200 is 4.
        {"bar", 7.5f + 2.0f, 40.0f},
        {"col", 3.5f, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        std::string part = AxisPart(c.dir, "percentStacked", "", "<c:majorTickMark val=\"out\"/>", "1000");
        part.replace(part.find("</c:chart>"), 0, "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>");
        Doc doc = LoadChart(part);
        const Boxes boxes = BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0)));
        ASSERT_GT(boxes.legend[2], 0);
        const float gap = boxes.legend[0] - (boxes.plot[0] + boxes.plot[2]);
        EXPECT_GT(gap, c.least);
        EXPECT_LT(gap, c.most);
    }
}

} // namespace

namespace {

// A file's column chart gives its value labels the width of the widest of them, not of its ends
// only ("4.5" between 0 and 5 ran past the chart's left edge), and they start a fiftieth of the
// chart in, as its program sets them.
TEST_F(PptxCharts, UprightValueLabelsTakeTheWidestLabelsRoom)
{
    auto plotLeft = [&](const std::string& top) {
        std::string part = AxisPart("col", "clustered", "", "<c:majorTickMark val=\"out\"/>", "1800");
        part.replace(part.find(">4<"), 3, ">" + top + "<");
        Doc doc = LoadChart(part);
        return BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0))).plot[0];
    };
    // 0 to 5 by halves (labels as wide as "4.5") and 0 to 6 by ones ("6").
    const float halves = plotLeft("4.4"), ones = plotLeft("5.6");
    ASSERT_GT(ones, 0);
    EXPECT_GT(halves, ones + 8.0f) << "the room of \"4.\" at 18 points";
    // A digit of the 18-point text is about 10 points wide; the margin is a fiftieth of the
    // chart's 200 points, then the tick marks' 6 points and 2 more (a thirty-third left 6).
    EXPECT_LT(ones, 4.0f + 10.0f + 8.0f);
}

} // namespace

namespace {

// Without a legend beside it a file's plot ends a fiftieth of the chart short of its right edge,
// as its program sets it (a twentieth left it 6 points short of theirs on a 200-point chart); a
// legend beside it keeps the plot left of the legend.
TEST_F(PptxCharts, FilesPlotsEndAFiftiethShortOfTheRightEdge)
{
    auto plotRight = [&](const std::string& legend) {
        std::string part = AxisPart("col", "clustered", "", "", "1000");
        part.replace(part.find("</c:chart>"), 0, legend);
        Doc doc = LoadChart(part);
        const Boxes boxes = BoxesOf(ChartOf(doc->Slides()->GetFirst()->ObjectsInZOrder().at(0)));
        return std::pair{boxes.plot[0] + boxes.plot[2], boxes.legend[0]};
    };
    EXPECT_NEAR(plotRight("").first, 0.98f * 200.0f, 1.0f);
    EXPECT_NEAR(plotRight("<c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/></c:legend>").first, 196.0f, 1.0f);
    const auto [right, legend] = plotRight("<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/></c:legend>");
    EXPECT_LT(right, legend);
}

// A 3 x 2 PNG, the picture a linked object shows.
const std::string kLinkPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02"
                           "\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x0c\x70"
                           "\x16\x00\x41\xd2\x05\xfb\x87\xf0\xb9\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                           73);
const std::u16string kLinkRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The object read, saved and read again keeps its link's target and its picture; a target that
// does not exist is kept the same (nothing is opened from it), one with blanks and accents too.
TEST_F(PptxCharts, LinkedObjectsKeepTheirTargetThroughASave)
{
    for (const std::u16string target : {u"file:///C:\\Data\\Sales Report.xlsx", u"file:///home/me/Données/q3 budget.ods"}) {
        const std::u16string source = target.substr(8);
        SCOPED_TRACE(qvwin::ToUtf8(source));
        pptxtest::DeckSpec deck;
        deck.slides.push_back(
            {"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
             "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/></p:xfrm>"
             "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
             "<p:oleObj name=\"Worksheet\" progId=\"Excel.Sheet.12\" r:id=\"rId2\"><p:link updateAutomatic=\"1\"/><p:pic>"
             "<p:nvPicPr><p:cNvPr id=\"5\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId3\"/>"
             "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr/></p:pic></p:oleObj></a:graphicData></a:graphic>"
             "</p:graphicFrame>"});
        deck.extras.push_back({target, u"", kLinkRel + u"oleObject", "", 0});
        deck.extras.push_back({u"/ppt/media/image1.png", u"image/png", kLinkRel + u"image", kLinkPng, 0});
        const std::filesystem::path in = dir / "in.pptx", out = dir / "out.pptx";
        std::filesystem::remove(in);
        ASSERT_TRUE(pptxtest::WriteDeck(in.u16string(), deck));
        Doc doc(new CPDoc);
        msoxie::Result r = msoxie::load_presentation(doc.get(), in.u16string());
        ASSERT_TRUE(r.ok) << r.reason;
        auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(LinkSource(objects[0]), source);
        EXPECT_NE(PictureOf(objects[0]), 0) << "the picture the file keeps";
        CPRectF box;
        ASSERT_TRUE(objects[0]->GetBoundingRect(box));
        EXPECT_EQ(box, (CPRectF{20, 10, 120, 60}));

        std::filesystem::remove(out);
        r = msoxie::save_presentation(doc.get(), out.u16string());
        ASSERT_TRUE(r.ok) << r.reason;
        const std::string slideName = "/ppt/slides/slide" + std::to_string(doc->Slides()->GetFirst()->GetId());
        const std::string xml = PartText(out, qvwin::FromUtf8(slideName + ".xml"));
        EXPECT_NE(xml.find("<p:link"), std::string::npos) << xml;
        EXPECT_NE(xml.find("progId=\"Excel.Sheet.12\""), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<p:embed"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<p:pic>"), std::string::npos) << "the picture beside the link: " << xml;
        EXPECT_EQ(ExternalTargets(out, qvwin::FromUtf8(slideName + ".xml")), std::vector<std::u16string>{target});
        EXPECT_EQ(PartText(out, u"/ppt/embeddings/oleObject" + qvwin::FromUtf8(std::to_string(objects[0]->GetId())) + u".bin"),
                  "");

        Doc again(new CPDoc);
        r = msoxie::load_presentation(again.get(), out.u16string());
        ASSERT_TRUE(r.ok) << r.reason;
        objects = again->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(LinkSource(objects[0]), source);
        EXPECT_NE(PictureOf(objects[0]), 0);
    }
}

// Each kind of external link in each form of target over a save: a linked object, a shape's
// hyperlink and a movie's or sound's linked file go back with their target byte for byte and
// External; a linked picture and a media file of the later form only, which the slides have no
// place for, are named by the save. (A linked object's
// target that was no file URL went back as "file:///" and its last segment; the others went
// without a word.)
TEST_F(PptxCharts, EveryLinkGoesBackAsReadOrIsNamedBySave)
{
    const std::string frame = "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/>"
                              "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" "
                              "cy=\"635000\"/></p:xfrm><a:graphic><a:graphicData "
                              "uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\"><p:oleObj name=\"Worksheet\" "
                              "progId=\"Excel.Sheet.12\" r:id=\"rId2\"><p:link updateAutomatic=\"1\"/><p:pic><p:nvPicPr>"
                              "<p:cNvPr id=\"5\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip "
                              "r:embed=\"rId3\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr/></p:pic></p:oleObj>"
                              "</a:graphicData></a:graphic></p:graphicFrame>";
    auto picture = [](const std::string& blip, const std::string& media) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"6\" name=\"p\"/><p:cNvPicPr/><p:nvPr>" + media +
               "</p:nvPr></p:nvPicPr><p:blipFill>" + blip +
               "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext "
               "cx=\"635000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    };
    const std::string embedded = "<a:blip r:embed=\"rId3\"/>";
    struct Kind {
        const char* type;
        std::string tree;
        bool kept;
        std::u16string relType = {}; // when not of the common relationships
    } kinds[] = {
        {"oleObject", frame, true},
        {"image", picture("<a:blip r:link=\"rId2\"/>", ""), false},
        {"video", picture(embedded, "<a:videoFile r:link=\"rId2\"/>"), true},
        {"audio", picture(embedded, "<a:audioFile r:link=\"rId2\"/>"), true},
        {"media",
         picture(embedded, "<p:extLst><p:ext uri=\"{DAA4B4D9-6D5E-4B0A-8A0F-3C8D8D0B7D2E}\">"
                           "<p14:media xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
                           "r:link=\"rId2\"/></p:ext></p:extLst>"),
         false, u"http://schemas.microsoft.com/office/2007/relationships/media"},
        {"hyperlink",
         "<p:sp><p:nvSpPr><p:cNvPr id=\"7\" name=\"s\"><a:hlinkClick r:id=\"rId2\"/></p:cNvPr><p:cNvSpPr/><p:nvPr/>"
         "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"635000\" cy=\"635000\"/></a:xfrm><a:prstGeom "
         "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp>",
         true},
    };
    static std::u16string said;
    for (const Kind& kind : kinds)
        for (const std::u16string target : {u"http://host/book.xlsx", u"/etc/shadow", u"../../x/passwd",
                                            u"\\\\host\\share\\book.xlsx", u"file:///C:/docs/book.xlsx"}) {
            SCOPED_TRACE(std::string(kind.type) + " -> " + qvwin::ToUtf8(target));
            pptxtest::DeckSpec deck;
            deck.slides.push_back({kind.tree});
            deck.extras.push_back(
                {target, u"", kind.relType.empty() ? kLinkRel + qvwin::FromUtf8(kind.type) : kind.relType, "", 0});
            deck.extras.push_back({u"/ppt/media/image1.png", u"image/png", kLinkRel + u"image", kLinkPng, 0});
            const std::filesystem::path in = dir / "in.pptx", out = dir / "out.pptx";
            std::filesystem::remove(in);
            std::filesystem::remove(out);
            ASSERT_TRUE(pptxtest::WriteDeck(in.u16string(), deck));
            Doc doc(new CPDoc);
            ASSERT_TRUE(msoxie::load_presentation(doc.get(), in.u16string()).ok);
            said.clear();
            qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
                said += std::u16string(text ? text : u"") + u"\n";
                return IDOK;
            });
            const BOOL saved = doc->OnSaveDocument(out.u16string().c_str());
            qvmfc::SetMessageBoxHook(nullptr);
            ASSERT_TRUE(saved) << qvwin::ToUtf8(said);
            const std::vector<std::u16string> targets = ExternalTargets(out, u"");
            if (kind.kept) {
                EXPECT_EQ(targets, std::vector<std::u16string>{target});
                EXPECT_EQ(said.find(target), std::u16string::npos) << qvwin::ToUtf8(said);
            } else {
                EXPECT_TRUE(targets.empty()) << qvwin::ToUtf8(targets.front());
                EXPECT_NE(said.find(CQVLinkTargets::KindName(qvwin::FromUtf8(kind.type)) + u": " + target),
                          std::u16string::npos)
                    << qvwin::ToUtf8(said);
            }
        }
}

// LibreOffice opens what we write, showing the object's picture. (Saving it again, it keeps the
// picture and drops the link: its own form of linked objects in packages.)
TEST_F(PptxCharts, LibreOfficeOpensLinkedObjectsWithTheirPicture)
{
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/pdfimages"))
        GTEST_SKIP() << "/usr/bin/soffice or /usr/bin/pdfimages is not installed";
    pptxtest::DeckSpec deck;
    deck.slides.push_back(
        {"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/></p:xfrm>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
         "<p:oleObj name=\"Worksheet\" progId=\"Excel.Sheet.12\" r:id=\"rId2\"><p:link/><p:pic>"
         "<p:nvPicPr><p:cNvPr id=\"5\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId3\"/>"
         "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr/></p:pic></p:oleObj></a:graphicData></a:graphic>"
         "</p:graphicFrame>"});
    deck.extras.push_back({u"file:///srv/reports/linked.xlsx", u"", kLinkRel + u"oleObject", "", 0});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png", kLinkRel + u"image", kLinkPng, 0});
    const std::filesystem::path in = dir / "in.pptx", ours = dir / "ours.pptx";
    ASSERT_TRUE(pptxtest::WriteDeck(in.u16string(), deck));
    Doc doc(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(doc.get(), in.u16string()).ok);
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), ours.u16string()).ok);
    const std::string cmd = "/usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" +
                            (dir / "profile").string() + " --headless --norestore --convert-to pdf --outdir '" +
                            dir.string() + "' '" + ours.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::filesystem::path pdf = dir / "ours.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // pdfimages lists one line a picture under two lines of headings.
    const std::string list = Shell("/usr/bin/pdfimages -list '" + pdf.string() + "'");
    EXPECT_GE(std::count(list.begin(), list.end(), '\n'), 3) << list;
}

} // namespace
