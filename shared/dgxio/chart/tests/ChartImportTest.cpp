// Chart parts read by the bridge for any host: what a part leaves unsaid (series without fill of
// their own take the host theme's accents, a plot area without fill or line gets neither; these
// were the slide import's only, so a .docx or .xlsx chart showed the chart server's palette on a
// filled, framed plot area), and where the legend stands.
#include "shared/dgxio/chart/ChartBridge.h"
#include "shared/dgxio/chart/ChartData.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/ch_ct.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace {

namespace ch = msox::ooxml::dml::_2006::ch;

// A host with the parts' literal data and a formatting context whose scheme holds the given
// accents (slot 4 on), as the programs fill it from their documents' themes.
class ThemedHost : public dgxio::COOXMLChart {
public:
    ThemedHost(ch::C_CT_ChartSpace* space, IQVChart* chart, xmlbind::impl::IOSCOPE* io, const std::vector<COLORREF>& accents,
               bool framesArea = false)
        : COOXMLChart(space), m_chart(chart), m_formatting(io), m_framesArea(framesArea)
    {
        for (size_t i = 0; i < accents.size() && m_formatting.Ready(); ++i) {
            const COLORREF c = accents[i];
            const dgxio::color::RGBA rgba{float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                                          float((c >> 16) & 0xFF) / 255.0f, 1.0f};
            m_formatting.schemes->SetValue(dgxio::color::SchemeIndex(4 + i), m_formatting.manager->CreateRGB(rgba));
        }
    }

protected:
    IQVDataSource* data_from_text(int kind, std::u16string_view text) override
    {
        return kind == 1 ? dgxio::data_source_of_text(text) : nullptr;
    }
    IQVDataSource* data_from_values(std::span<VARIANT> values) override { return dgxio::data_source_of_values(values); }
    IQVChart* get_chart() override
    {
        m_chart->Type(qvColumn, qvDefault);
        m_chart->AddRef();
        return m_chart;
    }
    ch::C_CT_SerTx* series_text(IQVChartSeries*) override { return nullptr; }
    ch::C_CT_AxDataSource* series_categories(IQVChartSeries*) override { return nullptr; }
    ch::C_CT_NumDataSource* series_values(IQVChartSeries*) override { return nullptr; }
    ch::C_CT_NumDataSource* series_sizes(IQVChartSeries*) override { return nullptr; }
    dgxio::AShapePropsContext* shape_props_context() override { return m_formatting.Ready() ? &m_formatting : nullptr; }
    dgxio::AScope* scope() override { return m_formatting.scope.get(); }
    dgxio::Group* group() override { return m_formatting.top; }
    bool frames_chart_area() override { return m_framesArea; }

public:
    std::u16string cellsFormat; // the format of the cells every formula names, as a workbook host knows it
protected:
    std::u16string source_format(std::u16string_view) override { return cellsFormat; }

private:
    IQVChart* m_chart;
    dgxio::ChartPartFormatting m_formatting;
    bool m_framesArea;
};

std::string Lit(const std::string& kind, const std::vector<std::string>& values)
{
    std::string s = "<c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
    for (size_t i = 0; i < values.size(); ++i)
        s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
    return "<c:" + kind + ">" + s + "</c:" + kind + ">";
}

// A series of three values; spPr: its formatting, if any.
std::string SeriesXml(int i, const std::string& spPr = "")
{
    return "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/><c:order val=\"" + std::to_string(i) + "\"/>" + spPr +
           "<c:cat>" + Lit("strLit", {"a", "b", "c"}) + "</c:cat><c:val>" + Lit("numLit", {"1", "2", "3"}) +
           "</c:val></c:ser>";
}

const std::string kAxes = "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
                          "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";

// Attributes of a chart element by id; absent ids are left out.
std::map<LONG, LONG_PTR> Attributes(IUnknown* element, std::initializer_list<LONG> ids)
{
    std::map<LONG, LONG_PTR> out;
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (element && SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
        SUCCEEDED(support->GetAttributtes(&unknown)) && unknown)
        unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
    for (LONG id : ids)
        if (LONG_PTR v = 0; set && set->GetAttribute1(id, &v) == S_OK)
            out[id] = v;
    if (set)
        set->Release();
    if (unknown)
        unknown->Release();
    if (support)
        support->Release();
    return out;
}

class ChartImport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::filesystem::temp_directory_path() / ("dgxio-chart-import-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        s_ready = true;
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
            s_ready = s_ready && reg && reg() == S_OK;
        }
    }
    static void TearDownTestSuite()
    {
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override
    {
        if (!s_ready)
            GTEST_SKIP() << "the chart server is not built beside the tests";
        io = msox::create_ioscope();
    }
    void TearDown() override
    {
        for (IUnknown* e : held)
            if (e)
                e->Release();
        held.clear();
        if (chart)
            chart->Release();
        if (io)
            io->destroy();
    }
    // Reads a part whose plot area holds plot into the chart through a host of those accents.
    void Read(const std::string& plot, const std::vector<COLORREF>& accents)
    {
        Read(plot, accents, "");
    }
    // Each read goes into a new chart; look: the chart space's own elements after the chart.
    void Read(const std::string& plot, const std::vector<COLORREF>& accents, const std::string& legend,
              const std::string& look = "")
    {
        for (IUnknown* e : held)
            if (e)
                e->Release();
        held.clear();
        if (chart)
            chart->Release();
        chart = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart,
                                   reinterpret_cast<void**>(&chart)),
                  S_OK);
        const std::string xml = "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" + head + "<c:chart><c:plotArea>" +
                                plot + "</c:plotArea>" + legend + "</c:chart>" + look + "</c:chartSpace>";
        xmlbind::Stream stream(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        xmlbind::impl::IOCONTEXT in{};
        auto* space = static_cast<ch::C_CT_ChartSpace*>(xmlbind::sax::load_element(io, &in, stream));
        ASSERT_TRUE(space);
        ThemedHost host(space, chart, io, accents, framesArea);
        host.cellsFormat = cellsFormat;
        imported = host.import_chart();
        leftOut = host.left_out();
        if (mustImport) {
            ASSERT_TRUE(imported);
        }
    }
    // The texts the chart draws, in drawing order.
    std::vector<std::u16string> DrawnTexts()
    {
        std::vector<std::u16string> texts;
        IViewObject* view = nullptr;
        if (chart->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)) != S_OK)
            return texts;
        const RECT frame{0, 0, 10000, 7500};
        HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        const RECTL bounds{0, 0, 400, 300};
        if (meta)
            view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, meta, &bounds, nullptr, nullptr, 0);
        view->Release();
        HENHMETAFILE emf = meta ? CloseEnhMetaFile(meta) : nullptr;
        EnumEnhMetaFile(
            nullptr, emf,
            [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) -> int {
                // The record's character count and the offset of its characters follow its bounds,
                // graphics mode, scales and reference point.
                if (r->iType == EMR_EXTTEXTOUTW && r->nSize >= 76) {
                    const DWORD count = r->dParm[9], offset = r->dParm[10];
                    if (offset <= r->nSize && count <= (r->nSize - offset) / 2) {
                        std::u16string text(count, u'\0');
                        std::memcpy(text.data(), reinterpret_cast<const BYTE*>(r) + offset, 2 * count);
                        reinterpret_cast<std::vector<std::u16string>*>(p)->push_back(std::move(text));
                    }
                }
                return 1;
            },
            &texts, nullptr);
        DeleteEnhMetaFile(emf);
        return texts;
    }
    // The chart written into a new part, as text.
    std::string Written()
    {
        auto* space = ch::C_CT_ChartSpace::create(io->ct_scope());
        space->set_element_name(u"http://schemas.openxmlformats.org/drawingml/2006/chart", u"c", u"chartSpace");
        EXPECT_TRUE(ThemedHost(space, chart, io, {}).export_chart(chart));
        xmlbind::Stream written;
        xmlbind::impl::IOCONTEXT w{};
        EXPECT_TRUE(xmlbind::sax::save_element(io, &w, nullptr, space, written));
        return std::string(written.content().begin(), written.content().end());
    }
    IUnknown* SeriesOf(LONG i)
    {
        IQVChartSeriesCollection* all = nullptr;
        IQVChartSeries* one = nullptr;
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        if (SUCCEEDED(chart->get_Series(&all)) && all)
            all->get_Item(v, &one);
        if (all)
            all->Release();
        held.push_back(one);
        return one;
    }
    template <class I>
    IUnknown* Element(HRESULT (STDMETHODCALLTYPE IQVChart::*get)(I**))
    {
        I* e = nullptr;
        (chart->*get)(&e);
        held.push_back(e);
        return e;
    }
    IQVChart* chart = nullptr;
    bool mustImport = true;        // Read fails the test when the import does
    bool imported = false;         // what the last import answered
    std::vector<std::string> leftOut; // and what it found the chart cannot show
    bool framesArea = false;    // the host frames chart areas as a workbook's does
    std::u16string cellsFormat; // the host's format of the cells the part's formulas name
    std::string head;        // the chart space's own elements before the chart
    xmlbind::impl::IOSCOPE* io = nullptr;
    std::vector<IUnknown*> held;
    static inline std::filesystem::path s_dir;
    static inline bool s_ready = false;
};

constexpr COLORREF kAccent1 = 0x00C47244, kAccent2 = 0x00317DED, kAccent3 = 0x00A5A5A5;

TEST_F(ChartImport, SeriesWithoutFillTakeTheThemeAccentsAndThePlotAreaNeither)
{
    Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) +
             SeriesXml(1, "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>") + SeriesXml(2) +
             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes,
         {kAccent1, kAccent2, kAccent3});
    using A = std::map<LONG, LONG_PTR>;
    const std::initializer_list<LONG> look = {DRAWATTR_FILL_COLOR, DRAWATTR_LINE_ON};
    EXPECT_EQ(Attributes(SeriesOf(0), look), (A{{DRAWATTR_FILL_COLOR, kAccent1}, {DRAWATTR_LINE_ON, 0}}));
    EXPECT_EQ(Attributes(SeriesOf(1), {DRAWATTR_FILL_COLOR}), (A{{DRAWATTR_FILL_COLOR, 0x0000FF}})) << "its own fill";
    EXPECT_EQ(Attributes(SeriesOf(2), look), (A{{DRAWATTR_FILL_COLOR, kAccent3}, {DRAWATTR_LINE_ON, 0}}));
    EXPECT_EQ(Attributes(Element(&IQVChart::get_PlotArea), {DRAWATTR_FILLED, DRAWATTR_LINE_ON}),
              (A{{DRAWATTR_FILLED, 0}, {DRAWATTR_LINE_ON, 0}}));
    // The axes keep the line the plot area's outline took from them.
    EXPECT_EQ(Attributes(Element(&IQVChart::get_ValueAxis), {DRAWATTR_LINE_ON}), (A{{DRAWATTR_LINE_ON, 1}}));
}

// A series of no fill (noFill) is drawn hollow, its outline in its own line's colour: it took
// the palette's pale fill.
TEST_F(ChartImport, SeriesOfNoFillAreHollow)
{
    Read("<c:barChart><c:barDir val=\"col\"/>" +
             SeriesXml(0, "<c:spPr><a:noFill/><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>") +
             SeriesXml(1) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes,
         {kAccent1, kAccent2, kAccent3});
    using A = std::map<LONG, LONG_PTR>;
    EXPECT_EQ(Attributes(SeriesOf(0), {DRAWATTR_FILLED, DRAWATTR_LINE_ON, DRAWATTR_LINE_COLOR}),
              (A{{DRAWATTR_FILLED, 0}, {DRAWATTR_LINE_ON, 1}, {DRAWATTR_LINE_COLOR, 0x0000FF}}));
    EXPECT_EQ(Attributes(SeriesOf(1), {DRAWATTR_FILLED, DRAWATTR_FILL_COLOR}),
              (A{{DRAWATTR_FILLED, 1}, {DRAWATTR_FILL_COLOR, kAccent2}}));
}

// A chart style of the third to the eighth column colours every series in one accent, from a
// shade for the first series to a tint for the last, as LibreOffice prints them (its colours,
// within a step); the series took the accents in turn, which in a theme whose third and fourth
// accents are white and black left those series unseen.
TEST_F(ChartImport, MonochromeChartStylesShadeOneAccent)
{
    constexpr COLORREF kRed = 0x0036299F; // 9F2936
    head = "<c:style val=\"12\"/>";
    Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + SeriesXml(1) + SeriesXml(2) + SeriesXml(3) +
             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes,
         {kAccent1, kRed, 0xFFFFFF, 0x000000});
    const COLORREF printed[] = {RGB(125, 32, 42), RGB(148, 38, 50), RGB(176, 112, 116), RGB(206, 176, 177)};
    for (LONG i = 0; i < 4; ++i) {
        const auto got = Attributes(SeriesOf(i), {DRAWATTR_FILL_COLOR});
        ASSERT_EQ(got.count(DRAWATTR_FILL_COLOR), 1u) << i;
        const COLORREF c = COLORREF(got.at(DRAWATTR_FILL_COLOR));
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((c >> shift) & 0xFF), int((printed[i] >> shift) & 0xFF), 2) << i << " " << shift;
    }
    // The second column's styles keep the accents in turn.
    head = "<c:style val=\"10\"/>";
    Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + SeriesXml(1) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" +
             kAxes,
         {kAccent1, kRed});
    EXPECT_EQ(Attributes(SeriesOf(1), {DRAWATTR_FILL_COLOR}), (std::map<LONG, LONG_PTR>{{DRAWATTR_FILL_COLOR, kRed}}));
}

// A part whose chart element holds no series shows a bare plot area, as its program draws it: no
// axis lines, marks, labels or gridlines (an empty frame of axes 0 to 1 printed). With a series,
// the axes are the part's.
TEST_F(ChartImport, ChartsWithoutSeriesShowNoAxes)
{
    auto axes = [&](const std::string& series) {
        Read("<c:barChart><c:barDir val=\"col\"/>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:majorTickMark val=\"out\"/><c:crossAx val=\"2\"/>"
             "</c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines/>"
             "<c:majorTickMark val=\"out\"/><c:crossAx val=\"1\"/></c:valAx>",
             {kAccent1});
        std::string out;
        for (auto get : {&IQVChart::get_ValueAxis, &IQVChart::get_CategoryAxis}) {
            IQVChartAxis* axis = nullptr;
            (chart->*get)(&axis);
            held.push_back(axis);
            LONG marks = 0, grid = 0;
            axis->get_MajorTickMarks(&marks);
            axis->get_HasMajorGridlines(&grid);
            const auto line = Attributes(axis, {DRAWATTR_LINE_ON});
            out += std::to_string(marks) + "/" + std::to_string(grid) + "/" +
                   (line.count(DRAWATTR_LINE_ON) ? std::to_string(line.at(DRAWATTR_LINE_ON)) : "-") + " ";
        }
        return out;
    };
    EXPECT_EQ(axes(""), "-4142/0/0 -4142/0/0 ");
    EXPECT_EQ(axes(SeriesXml(0)), "3/1/1 3/0/1 ");
}

// Line series show markers where the chart element asks for them unless every series shows none
// (symbol none, as Office writes a line chart without markers); scatter lines likewise. A series
// line without a width of its own is the chart style's data line, 2.25 points (the chart's own
// is a point wide under a colour of the part's).
TEST_F(ChartImport, LinesKeepThePartsMarkersAndTheStylesWidth)
{
    auto ser = [](int i, const std::string& inner) {
        return "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/><c:order val=\"" + std::to_string(i) + "\"/>" + inner +
               "<c:cat>" + Lit("strLit", {"a", "b", "c"}) + "</c:cat><c:val>" + Lit("numLit", {"1", "2", "3"}) +
               "</c:val></c:ser>";
    };
    const std::string none = "<c:marker><c:symbol val=\"none\"/></c:marker>";
    const std::string red = "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>";
    const std::string thin = "<c:spPr><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>";
    struct Case {
        const char* name;
        std::string series;
        LONG subtype;
    } const cases[] = {
        {"markers", ser(0, "") + ser(1, ""), 3},
        {"every series none", ser(0, none) + ser(1, none), 0},
        {"one series none", ser(0, none) + ser(1, ""), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read("<c:lineChart><c:grouping val=\"standard\"/>" + c.series + "<c:marker val=\"1\"/>"
             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>" + kAxes,
             {kAccent1, kAccent2});
        LONG subtype = -1;
        chart->get_ChartSubType(&subtype);
        EXPECT_EQ(subtype, c.subtype);
    }
    Read("<c:lineChart><c:grouping val=\"standard\"/>" + ser(0, red) + ser(1, thin) +
             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>" + kAxes,
         {kAccent1, kAccent2});
    auto width = [&](LONG i) {
        const auto a = Attributes(SeriesOf(i), {DRAWATTR_LINE_WIDTH});
        float w = -1;
        if (a.count(DRAWATTR_LINE_WIDTH)) {
            const LONG bits = LONG(a.at(DRAWATTR_LINE_WIDTH));
            std::memcpy(&w, &bits, sizeof w);
        }
        return w;
    };
    EXPECT_FLOAT_EQ(width(0), 2.25f) << "the style's width under the part's colour";
    EXPECT_FLOAT_EQ(width(1), 1.0f) << "the part's own width";
    // Markers whose series line has no colour (noFill) take the accent; they kept the palette's.
    Read("<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
         "<c:spPr><a:ln w=\"47625\"><a:noFill/></a:ln></c:spPr><c:xVal>" + Lit("numLit", {"1", "2"}) + "</c:xVal><c:yVal>" +
             Lit("numLit", {"3", "4"}) + "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
             "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>",
         {kAccent1});
    using A = std::map<LONG, LONG_PTR>;
    EXPECT_EQ(Attributes(SeriesOf(0), {DRAWATTR_FILL_COLOR}), (A{{DRAWATTR_FILL_COLOR, kAccent1}}));
}

// The markers of a scatter series whose line has no colour are outlined at the marker's own
// width, 0.75 pt where its part gives none: the series line's width (2.25 pt) drew them hollow.
TEST_F(ChartImport, MarkersOfAScatterSeriesWithoutALineTakeTheMarkersWidth)
{
    const struct {
        std::string marker;
        float width;
    } cases[] = {
        {"", 0.75f},
        {"<c:marker><c:symbol val=\"circle\"/></c:marker>", 0.75f},
        {"<c:marker><c:spPr><a:ln w=\"19050\"/></c:spPr></c:marker>", 1.5f},
    };
    for (const auto& c : cases) {
        Read("<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
             "<c:spPr><a:ln w=\"28575\"><a:noFill/></a:ln></c:spPr>" + c.marker + "<c:xVal>" + Lit("numLit", {"1", "2"}) +
                 "</c:xVal><c:yVal>" + Lit("numLit", {"3", "4"}) +
                 "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
                 "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>",
             {kAccent1});
        const auto a = Attributes(SeriesOf(0), {DRAWATTR_LINE_WIDTH, DRAWATTR_LINE_ON});
        ASSERT_EQ(a.count(DRAWATTR_LINE_WIDTH), 1u) << c.marker;
        float w = -1;
        const LONG bits = LONG(a.at(DRAWATTR_LINE_WIDTH));
        std::memcpy(&w, &bits, sizeof w);
        EXPECT_FLOAT_EQ(w, c.width) << c.marker;
        EXPECT_EQ(a.count(DRAWATTR_LINE_ON) ? a.at(DRAWATTR_LINE_ON) : -1, 1) << c.marker;
    }
}

// A series' marker symbol is the shape its points are drawn with (a circle's arcs, a square's
// straight sides): every series took the chart's styles by series, a square first.
TEST_F(ChartImport, SeriesMarkersTakeTheirSymbol)
{
    const struct {
        std::string marker;
        bool round;
    } cases[] = {
        {"", false},
        {"<c:marker><c:symbol val=\"circle\"/><c:size val=\"7\"/></c:marker>", true},
        {"<c:marker><c:symbol val=\"dot\"/></c:marker>", true},
        {"<c:marker><c:symbol val=\"square\"/></c:marker>", false},
        {"<c:marker><c:symbol val=\"diamond\"/></c:marker>", false},
    };
    for (const auto& c : cases) {
        Read("<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
             "<c:spPr><a:ln w=\"28575\"><a:noFill/></a:ln></c:spPr>" + c.marker + "<c:xVal>" + Lit("numLit", {"1", "2"}) +
                 "</c:xVal><c:yVal>" + Lit("numLit", {"3", "4"}) +
                 "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
                 "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>",
             {kAccent1});
        // The chart drawn into a metafile: its curves' arcs are its only Bezier records.
        IViewObject* view = nullptr;
        ASSERT_EQ(chart->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        const RECT frame{0, 0, 10000, 7500};
        HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        ASSERT_TRUE(meta);
        const RECTL bounds{0, 0, 400, 300};
        EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, meta, &bounds, nullptr, nullptr, 0), S_OK);
        view->Release();
        HENHMETAFILE emf = CloseEnhMetaFile(meta);
        int arcs = 0;
        EnumEnhMetaFile(
            nullptr, emf,
            [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) -> int {
                if (r->iType == EMR_POLYBEZIERTO16 || r->iType == EMR_POLYBEZIERTO || r->iType == EMR_POLYBEZIER16 ||
                    r->iType == EMR_POLYBEZIER)
                    ++*reinterpret_cast<int*>(p);
                return 1;
            },
            &arcs, nullptr);
        DeleteEnhMetaFile(emf);
        EXPECT_EQ(arcs > 0, c.round) << c.marker << ": " << arcs;
    }
}

// A scatter series' X values of a date or time format stand where their serials are, from a
// reference the host cannot resolve (another workbook's cells, a table's column) or from
// literals: the cache's numbers came in as their dates' texts, and every point stood at X = 0.
TEST_F(ChartImport, ScatterXValuesOfDatesStayNumbers)
{
    auto numbers = [](const std::string& kind, const std::string& code) {
        std::string s = "<c:" + kind + "><c:formatCode>" + code + "</c:formatCode><c:ptCount val=\"3\"/>";
        const char* v[] = {"45000", "45003.5", "45010"};
        for (int i = 0; i < 3; ++i)
            s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + v[i] + "</c:v></c:pt>";
        return s + "</c:" + kind + ">";
    };
    for (const std::string& x : {"<c:numRef><c:f>Points[Day]</c:f>" + numbers("numCache", "m/d/yyyy") + "</c:numRef>",
                                 "<c:numRef><c:f>'[1]Data'!$A$1:$A$3</c:f>" + numbers("numCache", "h:mm") + "</c:numRef>",
                                 numbers("numLit", "yyyy-mm-dd")}) {
        Read("<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:xVal>" +
                 x + "</c:xVal><c:yVal>" + Lit("numLit", {"3", "4", "5"}) +
                 "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
                 "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>",
             {});
        IQVChartSeries* series = nullptr;
        ASSERT_EQ(SeriesOf(0)->QueryInterface(IID_IQVChartSeries, reinterpret_cast<void**>(&series)), S_OK) << x;
        std::vector<VARIANT> values = dgxio::chart_series_values(series, 2);
        series->Release();
        std::string got;
        for (VARIANT& v : values) {
            got += v.vt == VT_R8 ? std::to_string(v.dblVal) + " " : std::string("not a number ");
            VariantClear(&v);
        }
        EXPECT_EQ(got, "45000.000000 45003.500000 45010.000000 ") << x;
    }
}

// A scatter chart's X axis labels its dates in their format: the axis's own, else the one its
// link to the source gives (the cells' as the host knows them, the cache's, or the code the
// link carries); they showed their serial numbers.
TEST_F(ChartImport, ScatterXAxesLabelDatesInTheValuesFormat)
{
    auto cache = [](const std::string& code) {
        std::string s = "<c:numCache><c:formatCode>" + code + "</c:formatCode><c:ptCount val=\"3\"/>";
        const char* v[] = {"45000", "45005", "45010"};
        for (int i = 0; i < 3; ++i)
            s += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + v[i] + "</c:v></c:pt>";
        return s + "</c:numCache>";
    };
    struct Case {
        const char* axisFormat;
        const char* cached; // the cache's format code
        const char16_t* cells;
        const char* pattern; // of the X labels
    } cases[] = {
        {"<c:numFmt formatCode=\"yyyy-mm-dd\" sourceLinked=\"0\"/>", "d/m/yyyy", u"", R"(2023-03-\d\d)"},
        {"<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>", "d/m/yyyy", u"", R"(\d\d?/3/2023)"},
        {"", "d/m/yyyy", u"", R"(\d\d?/3/2023)"},
        {"<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>", "General", u"d mmm yy", R"(\d\d? Mar 23)"},
        {"<c:numFmt formatCode=\"mmm d\" sourceLinked=\"1\"/>", "General", u"", R"(Mar \d\d?)"},
    };
    for (const Case& c : cases) {
        cellsFormat = c.cells;
        Read("<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
             "<c:xVal><c:numRef><c:f>Sheet1!$A$1:$A$3</c:f>" +
                 cache(c.cached) + "</c:numRef></c:xVal><c:yVal>" + Lit("numLit", {"3", "4", "5"}) +
                 "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
                 "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" +
                 c.axisFormat +
                 "<c:crossAx val=\"2\"/></c:valAx>"
                 "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>",
             {});
        int dates = 0;
        for (const std::u16string& text : DrawnTexts()) {
            const std::string t(text.begin(), text.end());
            EXPECT_FALSE(std::regex_match(t, std::regex(R"(450\d\d)"))) << c.axisFormat << " shows " << t;
            dates += std::regex_match(t, std::regex(c.pattern)) ? 1 : 0;
        }
        EXPECT_GE(dates, 3) << c.axisFormat;
    }
    cellsFormat.clear();
}

TEST_F(ChartImport, LinesTakeAccentLinesPiesAndHostsWithoutThemeKeepTheServersColours)
{
    using A = std::map<LONG, LONG_PTR>;
    Read("<c:lineChart><c:grouping val=\"standard\"/>" + SeriesXml(0) + SeriesXml(1) +
             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>" + kAxes,
         {kAccent1, kAccent2});
    EXPECT_EQ(Attributes(SeriesOf(1), {DRAWATTR_LINE_COLOR}), (A{{DRAWATTR_LINE_COLOR, kAccent2}}));

    // Slices are coloured by point, not by their series.
    Read("<c:pieChart><c:varyColors val=\"1\"/>" + SeriesXml(0) + "</c:pieChart>", {kAccent1});
    EXPECT_NE(Attributes(SeriesOf(0), {DRAWATTR_FILL_COLOR})[DRAWATTR_FILL_COLOR], LONG_PTR(kAccent1));

    // No theme: the palette's colours stay, the plot area still goes without fill and frame.
    Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes,
         {});
    const A series = Attributes(SeriesOf(0), {DRAWATTR_FILL_COLOR});
    ASSERT_EQ(series.count(DRAWATTR_FILL_COLOR), 1u);
    EXPECT_NE(series.at(DRAWATTR_FILL_COLOR), LONG_PTR(kAccent1));
    EXPECT_EQ(Attributes(Element(&IQVChart::get_PlotArea), {DRAWATTR_FILLED, DRAWATTR_LINE_ON}),
              (A{{DRAWATTR_FILLED, 0}, {DRAWATTR_LINE_ON, 0}}));
}

// Office's parts draw no axis line and grey gridlines: the gridlines keep their own line (they
// took the axis's, none).
TEST_F(ChartImport, GridlinesKeepTheirOwnLine)
{
    Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
         "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
         "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines><c:spPr><a:ln w=\"9525\">"
         "<a:solidFill><a:srgbClr val=\"D9D9D9\"/></a:solidFill></a:ln></c:spPr></c:majorGridlines>"
         "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr><c:crossAx val=\"1\"/></c:valAx>",
         {});
    using A = std::map<LONG, LONG_PTR>;
    IQVChartAxis* axis = nullptr;
    ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
    held.push_back(axis);
    EXPECT_EQ(Attributes(axis, {DRAWATTR_LINE_ON}), (A{{DRAWATTR_LINE_ON, 0}}));
    IUnknown* unknown = nullptr;
    ASSERT_EQ(axis->GetGridlineAttributes(1, &unknown), S_OK);
    IAttributeSet* look = nullptr;
    unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&look));
    unknown->Release();
    ASSERT_TRUE(look);
    LONG_PTR colour = 0, on = 0;
    look->GetAttribute1(DRAWATTR_LINE_COLOR, &colour);
    look->GetAttribute1(DRAWATTR_LINE_ON, &on);
    look->Release();
    EXPECT_EQ(colour, 0xD9D9D9);
    EXPECT_EQ(on, 1);
    LONG has = 0;
    axis->get_HasMajorGridlines(&has);
    EXPECT_EQ(has, 1);
}

// An axis the part leaves without a line of its own draws the chart style's grey, 0.75 pt, as
// Office draws it: it took the chart's black line. A line of its own keeps its look.
TEST_F(ChartImport, AxesWithoutALineTakeTheStylesGrey)
{
    const struct {
        std::string look;
        std::string expected;
    } cases[] = {
        {"", "1 8C8C8C 0.75"},
        {"<c:spPr><a:effectLst/></c:spPr>", "1 8C8C8C 0.75"},
        {"<c:spPr><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>", "1 0000FF 2.00"},
    };
    for (const auto& c : cases) {
        Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + c.look + "<c:crossAx val=\"2\"/></c:catAx>"
             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + c.look + "<c:crossAx val=\"1\"/></c:valAx>",
             {});
        for (auto get : {&IQVChart::get_CategoryAxis, &IQVChart::get_ValueAxis}) {
            IQVChartAxis* axis = nullptr;
            ASSERT_EQ((chart->*get)(&axis), S_OK);
            held.push_back(axis);
            std::map<LONG, LONG_PTR> a = Attributes(axis, {DRAWATTR_LINE_ON, DRAWATTR_LINE_COLOR, DRAWATTR_LINE_WIDTH});
            const LONG_PTR on = a.count(DRAWATTR_LINE_ON) ? a[DRAWATTR_LINE_ON] : -1;
            const LONG_PTR colour = a.count(DRAWATTR_LINE_COLOR) ? a[DRAWATTR_LINE_COLOR] : -1;
            const LONG_PTR width = a[DRAWATTR_LINE_WIDTH];
            float points = 0;
            const LONG bits = LONG(width);
            std::memcpy(&points, &bits, sizeof points);
            char text[64];
            std::snprintf(text, sizeof text, "%ld %06lX %.2f", long(on), long(colour), double(points));
            EXPECT_EQ(text, c.expected) << c.look;
        }
    }
}

// Gridlines a part leaves without a line of their own (Office writes a bare majorGridlines) draw
// in the text colour at a 75% tint, 0.75 pt, as Office's chart styles draw them: they took the
// axis's black line. Both kinds; a line of their own keeps its look (above).
TEST_F(ChartImport, BareGridlinesTakeTheStylesGrey)
{
    for (const std::string lines : {"<c:majorGridlines/><c:minorGridlines/>",
                                    "<c:majorGridlines><c:spPr><a:effectLst/></c:spPr></c:majorGridlines>"
                                    "<c:minorGridlines><c:spPr/></c:minorGridlines>"}) {
        Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + lines + "<c:crossAx val=\"1\"/></c:valAx>",
             {});
        IQVChartAxis* axis = nullptr;
        ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
        held.push_back(axis);
        std::string look;
        for (LONG kind : {1, 2}) {
            IUnknown* unknown = nullptr;
            ASSERT_EQ(axis->GetGridlineAttributes(kind, &unknown), S_OK);
            IAttributeSet* set = nullptr;
            unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
            unknown->Release();
            ASSERT_TRUE(set);
            LONG_PTR colour = -1, on = -1, width = 0;
            set->GetAttribute1(DRAWATTR_LINE_COLOR, &colour);
            set->GetAttribute1(DRAWATTR_LINE_ON, &on);
            set->GetAttribute1(DRAWATTR_LINE_WIDTH, &width);
            set->Release();
            float points = 0;
            const LONG bits = LONG(width);
            std::memcpy(&points, &bits, sizeof points);
            char text[64];
            std::snprintf(text, sizeof text, "%ld %06lX %.2f\n", long(on), long(colour), double(points));
            look += text;
        }
        EXPECT_EQ(look, "1 8C8C8C 0.75\n1 8C8C8C 0.75\n") << lines;
        LONG major = 0, minor = 0;
        axis->get_HasMajorGridlines(&major);
        axis->get_HasMinorGridlines(&minor);
        EXPECT_EQ(major, 1);
        EXPECT_EQ(minor, 1);
    }
}

// A workbook's chart area whose part gives no line (no spPr, or one of a fill only) frames in the
// chart style's line, the text colour at a 75% tint, 0.75 pt, as Office draws it: it had none.
// A line of the part's own, or none, is kept; a host that does not frame areas keeps none.
TEST_F(ChartImport, ChartAreasWithoutALineTakeTheStylesFrame)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes;
    const struct {
        bool frames;
        std::string look, want;
    } cases[] = {
        {true, "", "1 8C8C8C 0.75"},
        {true, "<c:spPr><a:solidFill><a:srgbClr val=\"FFFF00\"/></a:solidFill></c:spPr>", "1 8C8C8C 0.75"},
        {true, "<c:spPr><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln></c:spPr>",
         "1 0000FF 2.00"},
        {true, "<c:spPr><a:ln><a:noFill/></a:ln></c:spPr>", "0"},
        {false, "", "0"},
    };
    for (const auto& c : cases) {
        framesArea = c.frames;
        Read(plot, {}, "", c.look);
        IUnknown* area = Element(&IQVChart::get_ChartArea);
        ASSERT_TRUE(area);
        const auto a = Attributes(area, {DRAWATTR_LINE_ON, DRAWATTR_LINE_COLOR, DRAWATTR_LINE_WIDTH});
        auto at = [&](LONG id) { return a.count(id) ? a.at(id) : LONG_PTR(-1); };
        float points = 0;
        const LONG bits = LONG(at(DRAWATTR_LINE_WIDTH));
        std::memcpy(&points, &bits, sizeof points);
        char text[64];
        if (at(DRAWATTR_LINE_ON) == 1)
            std::snprintf(text, sizeof text, "1 %06lX %.2f", long(at(DRAWATTR_LINE_COLOR)), double(points));
        else
            std::snprintf(text, sizeof text, "%ld", long(at(DRAWATTR_LINE_ON)));
        EXPECT_EQ(text, c.want) << c.look;
    }
}

// An axis title element without text shows Office's automatic "Axis Title" (LibreOffice too);
// it showed no title. A title of its own text keeps it; an axis without one has none.
TEST_F(ChartImport, AxisTitlesWithoutTextShowTheAutomaticText)
{
    for (const auto& [title, want] : {std::pair{std::string("<c:title><c:overlay val=\"0\"/></c:title>"), std::string("Axis Title")},
                                      std::pair{std::string("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Revenue</a:t></a:r>"
                                                            "</a:p></c:rich></c:tx></c:title>"),
                                                std::string("Revenue")},
                                      std::pair{std::string(), std::string()}}) {
        Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" + title + "<c:crossAx val=\"1\"/></c:valAx>",
             {});
        IQVChartAxis* axis = nullptr;
        ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
        held.push_back(axis);
        BSTR text = nullptr;
        axis->get_Title(&text);
        const std::u16string got = text ? std::u16string(text, SysStringLen(text)) : std::u16string();
        SysFreeString(text);
        EXPECT_EQ(got, std::u16string(want.begin(), want.end())) << title;
    }
}

// Each series as the chart draws it: its type and subtype, one series a line.
std::string Kinds(IQVChart* chart)
{
    std::string out;
    IQVChartSeriesCollection* all = nullptr;
    LONG count = 0;
    if (FAILED(chart->get_Series(&all)) || !all)
        return "no series";
    all->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        IQVChartSeries* one = nullptr;
        LONG type = -1, subtype = -1;
        if (SUCCEEDED(all->get_Item(v, &one)) && one) {
            one->get_ChartType(&type);
            one->get_ChartSubType(&subtype);
            one->Release();
        }
        out += std::to_string(type) + "/" + std::to_string(subtype) + "\n";
    }
    all->Release();
    qvChartType chartType = -1;
    chart->get_ChartType(&chartType);
    return out + "chart " + std::to_string(chartType);
}

// A plot area of several chart-type elements on one category axis (columns with a line over
// them, as Office writes a combined chart) draws each series as its element's kind; the chart
// took the last element's type for every series. Kinds that share no axes with the first take
// its type; a line over horizontal bars keeps its own (it drew as bars).
TEST_F(ChartImport, CombinedChartsDrawEachSeriesAsItsElementsKind)
{
    const std::string columns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + SeriesXml(0) +
                                "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    const std::string stackedColumns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"stacked\"/>" +
                                       SeriesXml(0) + SeriesXml(1) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    auto line = [](int order) {
        return "<c:lineChart><c:grouping val=\"standard\"/>" + SeriesXml(order) +
               "<c:marker val=\"1\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>";
    };
    const std::string area = "<c:areaChart><c:grouping val=\"standard\"/>" + SeriesXml(1) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:areaChart>";
    const std::string bars = "<c:barChart><c:barDir val=\"bar\"/>" + SeriesXml(1) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    const std::string pie = "<c:pieChart>" + SeriesXml(1) + "</c:pieChart>";
    for (const auto& [plot, want] : {
             std::pair{columns + line(1), std::string("0/0\n2/3\nchart 0")},
             std::pair{stackedColumns + line(2), std::string("0/1\n0/1\n2/3\nchart 0")},
             std::pair{line(0) + area, std::string("2/3\n4/0\nchart 2")},
             std::pair{columns + bars, std::string("0/0\n0/0\nchart 0")},
             std::pair{bars + line(2), std::string("1/0\n2/3\nchart 1")},
             std::pair{columns + pie, std::string("0/0\n0/0\nchart 0")},
         }) {
        Read(plot + kAxes, {});
        EXPECT_EQ(Kinds(chart), want) << plot;
    }
}

// A combined chart whose value axis has fixed limits keeps each series' own kind: setting a
// limit lays the chart out again, which gave every series the chart's type (columns with a line
// printed as columns only).
TEST_F(ChartImport, CombinedChartsKeepEachSeriesKindWithFixedValueLimits)
{
    const std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + SeriesXml(0) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:lineChart><c:grouping val=\"standard\"/>" +
                             SeriesXml(1) + "<c:marker val=\"1\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>";
    const std::string catAx = "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>";
    auto valAx = [](const std::string& scaling) {
        return "<c:valAx><c:axId val=\"2\"/><c:scaling>" + scaling +
               "</c:scaling><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    };
    for (const std::string scaling : {"<c:min val=\"1\"/>", "<c:max val=\"40\"/>", "<c:max val=\"40\"/><c:min val=\"1\"/>"}) {
        Read(plot + catAx + valAx(scaling), {});
        EXPECT_EQ(Kinds(chart), "0/0\n2/3\nchart 0") << scaling;
    }
}

// A series on the secondary axes goes out in an element of its own kind on axes of their own (a
// deleted category axis, a value axis at the right) and comes back there: the chart wrote every
// series in one element on the primary axes.
TEST_F(ChartImport, SecondaryAxisGroupsAreWrittenBack)
{
    auto axisGroups = [this] {
        std::string out;
        IQVChartSeriesCollection* all = nullptr;
        LONG count = 0;
        if (SUCCEEDED(chart->get_Series(&all)) && all)
            all->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = i;
            IQVChartSeries* one = nullptr;
            LONG group = -1;
            if (SUCCEEDED(all->get_Item(v, &one)) && one) {
                one->get_AxisGroup(&group);
                one->Release();
            }
            out += std::to_string(group) + " ";
        }
        if (all)
            all->Release();
        return out;
    };
    Read("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + SeriesXml(0) +
             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:lineChart><c:grouping val=\"standard\"/>" +
             SeriesXml(1) + "<c:marker val=\"1\"/><c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>" + kAxes +
             "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:crossAx val=\"4\"/></c:catAx>"
             "<c:valAx><c:axId val=\"4\"/><c:scaling/><c:axPos val=\"r\"/><c:crossAx val=\"3\"/><c:crosses val=\"max\"/></c:valAx>",
         {});
    ASSERT_EQ(axisGroups(), "1 2 ");
    const std::string xml = Written();
    const size_t from = xml.find("<c:plotArea>"), to = xml.find("</c:plotArea>");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
    EXPECT_NE(xml.find("<c:axPos val=\"r\"/>"), std::string::npos) << xml;
    Read(xml.substr(from + 12, to - from - 12), {});
    EXPECT_EQ(axisGroups(), "1 2 ") << xml;
    EXPECT_EQ(Kinds(chart), "0/0\n2/3\nchart 0") << xml;
}

// The axes a written chart's plot area holds, in order ("catAx valAx").
std::string WrittenAxes(const std::string& xml)
{
    std::string out;
    static const std::regex axis("<c:(catAx|valAx|dateAx|serAx)>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), axis); it != std::sregex_iterator(); ++it)
        out += (out.empty() ? "" : " ") + (*it)[1].str();
    return out;
}

// A chart that plots its points at their X values (scatter, bubble) goes out with a value axis
// across, the only kind its element takes, with the X values' own number format: it went out
// with a category axis, which openpyxl refuses ("expected NumericAxis") and LibreOffice reads as a
// line chart. Charts of categories keep their category axis.
TEST_F(ChartImport, ChartsOfXValuesWriteAValueAxisAcross)
{
    const std::string xy = "<c:xVal>" + Lit("numLit", {"1", "2", "4"}) + "</c:xVal><c:yVal>" + Lit("numLit", {"3", "4", "5"}) +
                           "</c:yVal>";
    const std::string xyAxes =
        "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"
        "<c:crossAx val=\"2\"/></c:valAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    struct Case {
        std::string plot;
        LONG type;
        const char* axes;
    } cases[] = {
        {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + xy +
             "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>" + xyAxes,
         qvScatter, "valAx valAx"},
        {"<c:bubbleChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + xy + "<c:bubbleSize>" +
             Lit("numLit", {"1", "2", "3"}) + "</c:bubbleSize></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>" +
             xyAxes,
         qvBubble, "valAx valAx"},
        {"<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes,
         qvColumn, "catAx valAx"},
        {"<c:lineChart><c:grouping val=\"standard\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>" +
             kAxes,
         qvLine, "catAx valAx"},
    };
    for (const Case& c : cases) {
        Read(c.plot, {});
        qvChartType type = -1;
        chart->get_ChartType(&type);
        ASSERT_EQ(type, c.type) << c.plot;
        const std::string xml = Written();
        EXPECT_EQ(WrittenAxes(xml), c.axes) << xml;
        if (c.type == qvScatter || c.type == qvBubble) {
            EXPECT_NE(xml.find("<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"), std::string::npos) << xml;
        }
        // Read again, it is the same kind of chart.
        const size_t from = xml.find("<c:plotArea>"), to = xml.find("</c:plotArea>");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
        Read(xml.substr(from + 12, to - from - 12), {});
        type = -1;
        chart->get_ChartType(&type);
        EXPECT_EQ(type, c.type) << xml;
    }
}

// A scatter series of markers alone goes out with no line of its own: without one, readers draw
// a line between the points whatever the scatter style says (LibreOffice drew the saved markers
// as a line chart does). A series with its line keeps it.
TEST_F(ChartImport, ScatterMarkersAloneGoOutWithoutALine)
{
    auto series = [](const std::string& line) {
        return "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:spPr>" +
               line + "</c:spPr><c:marker><c:symbol val=\"circle\"/></c:marker><c:xVal>" + Lit("numLit", {"1", "2"}) +
               "</c:xVal><c:yVal>" + Lit("numLit", {"3", "4"}) + "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
               "</c:scatterChart><c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:valAx>"
               "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    };
    for (const auto& [line, lineless] : {std::pair{std::string("<a:ln w=\"19050\"><a:noFill/></a:ln>"), true},
                                         std::pair{std::string("<a:ln w=\"19050\"><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                                                               "</a:solidFill></a:ln>"),
                                                   false}}) {
        Read(series(line), {});
        const std::string xml = Written();
        // The series' own properties, before its markers'.
        const size_t ser = xml.find("<c:ser>"), end = std::min(xml.find("<c:marker>", ser), xml.find("</c:ser>", ser));
        ASSERT_NE(ser, std::string::npos) << xml;
        const std::string head = xml.substr(ser, end - ser);
        EXPECT_EQ(std::regex_search(head, std::regex("<a:ln[^>]*><a:noFill/>")), lineless) << xml;
        if (lineless) {
            EXPECT_NE(xml.find("<c:marker><c:spPr>"), std::string::npos) << "the markers keep their look: " << xml;
        }
        EXPECT_EQ(xml.find("<c:scatterStyle val=\"marker\"/>") != std::string::npos, lineless) << xml;
    }
}

// Gridlines an axis draws go out with it: they were read and not written, and a saved chart lost
// its grid.
TEST_F(ChartImport, GridlinesAreWrittenBack)
{
    struct Case {
        const char* catGrid;
        const char* valGrid;
        int major, minor;
    } cases[] = {
        {"", "<c:majorGridlines/>", 1, 0},
        {"<c:majorGridlines/>", "<c:majorGridlines/><c:minorGridlines/>", 2, 1},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + std::string(c.catGrid) +
                 "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" +
                 c.valGrid + "<c:crossAx val=\"1\"/></c:valAx>",
             {});
        const std::string xml = Written();
        auto count = [&](const std::string& what) {
            int n = 0;
            for (size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("<c:majorGridlines"), c.major) << xml;
        EXPECT_EQ(count("<c:minorGridlines"), c.minor) << xml;
    }
}

// A legend below or above the plot area stands there (the chart server had it at the right only),
// and goes out where it stands; at the left (no such place in the server) it stands at the right.
// Texts take the colour of their run properties' fill, the chart space's where an element gives
// none, resolved in the host's theme (Office's chart styles write a grey of the text colour): every
// text printed black.
TEST_F(ChartImport, TextsTakeTheirRunPropertiesColour)
{
    auto txPr = [](const std::string& fill) {
        return "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"900\">" + fill + "</a:defRPr></a:pPr></a:p></c:txPr>";
    };
    const std::string red = "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>";
    const std::string accent = "<a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill>";
    const std::string bars = "<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + txPr(accent) +
                             "<c:crossAx val=\"2\"/></c:catAx>"
                             "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    constexpr LONG kTextColour = 1114;
    using A = std::map<LONG, LONG_PTR>;
    Read(bars, {kAccent1, kAccent2}, "<c:legend><c:legendPos val=\"r\"/>" + txPr("") + "</c:legend>", txPr(red));
    EXPECT_EQ(Attributes(Element(&IQVChart::get_CategoryAxis), {kTextColour}), (A{{kTextColour, kAccent2}})) << "its own";
    EXPECT_EQ(Attributes(Element(&IQVChart::get_ValueAxis), {kTextColour}), (A{{kTextColour, 0x0000FF}})) << "the chart's";
    EXPECT_EQ(Attributes(Element(&IQVChart::get_ChartLegend), {kTextColour}), (A{{kTextColour, 0x0000FF}})) << "the chart's";
    // Without any the chart's own colour stays.
    Read(bars, {kAccent1, kAccent2}, "<c:legend><c:legendPos val=\"r\"/></c:legend>");
    EXPECT_EQ(Attributes(Element(&IQVChart::get_ValueAxis), {kTextColour}), A{});
}

TEST_F(ChartImport, LegendsStandWhereThePartPutsThem)
{
    const std::string bars =
        "<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + SeriesXml(1) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes;
    for (const auto& [pos, want, written] : {std::tuple{"b", QVLegendBottom, "b"}, std::tuple{"t", QVLegendTop, "t"},
                                             std::tuple{"r", QVLegendRight, "r"}, std::tuple{"l", QVLegendRight, "r"},
                                             std::tuple{"", QVLegendRight, "r"}}) {
        const std::string at = *pos ? std::string("<c:legendPos val=\"") + pos + "\"/>" : std::string();
        Read(bars, {}, "<c:legend>" + at + "<c:overlay val=\"0\"/></c:legend>");
        LONG got = -1;
        ASSERT_EQ(chart->get_LegendPosition(&got), S_OK);
        EXPECT_EQ(got, want) << pos;
        const std::string xml = Written();
        EXPECT_NE(xml.find(std::string("<c:legendPos val=\"") + written + "\"/>"), std::string::npos) << pos << "\n" << xml;
    }
}

// An axis's own number format and its reverse order go out with the chart as they came in.
TEST_F(ChartImport, ValueAxisNumberFormatsAndOrderAreWrittenBack)
{
    Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
         "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
         "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"maxMin\"/></c:scaling><c:axPos val=\"l\"/>"
         "<c:numFmt formatCode=\"#,##0.00\" sourceLinked=\"0\"/><c:crossAx val=\"1\"/></c:valAx>",
         {});
    const std::string xml = Written();
    EXPECT_NE(xml.find("<c:numFmt formatCode=\"#,##0.00\" sourceLinked=\"0\"/>"), std::string::npos) << xml;
    const size_t val = xml.find("<c:valAx>");
    ASSERT_NE(val, std::string::npos) << xml;
    EXPECT_NE(xml.find("<c:orientation val=\"maxMin\"/>", val), std::string::npos) << xml;
}

// A value axis the part leaves automatic is scaled as the file's program scales it: from 0, a
// twentieth of the span of headroom beyond the data, the smallest major unit of 1, 2 or 5 times a
// power of ten that makes at most ten parts. The chart's own rule gave 0 to 4.5 for 4.4 and 0 to
// 2.2e9 for 1.9e9. Limits or a unit the part gives are kept.
TEST_F(ChartImport, AutomaticValueAxesScaleAsTheirWorkbooksDo)
{
    struct Case {
        std::vector<std::string> values;
        std::string scaling; // the value axis's scaling children
        std::string unit;    // its majorUnit element
        double minimum, maximum;
        float major;
    };
    const Case cases[] = {
        {{"4.3", "2.5", "4.4"}, "", "", 0, 5, 0.5f},
        {{"4.3", "2.5", "5"}, "", "", 0, 6, 1},
        {{"8.2", "3.2", "1.4", "1.2"}, "", "", 0, 9, 1},
        {{"1580000000", "1900000000", "80000000"}, "", "", 0, 2e9, 2e8f},
        {{"-4.3", "2.5", "5"}, "", "", -6, 6, 2},
        {{"94", "2", "3"}, "", "<c:majorUnit val=\"20\"/>", 0, 100, 20},
        {{"4.3", "2.5", "4.4"}, "<c:max val=\"8\"/>", "", 0, 8, 1},
    };
    for (const Case& c : cases) {
        std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:val>" + Lit("numLit", c.values) + "</c:val></c:ser>";
        Read("<c:barChart><c:barDir val=\"col\"/>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
             "<c:valAx><c:axId val=\"2\"/><c:scaling>" + c.scaling + "</c:scaling><c:axPos val=\"l\"/><c:crossAx val=\"1\"/>" +
                 c.unit + "</c:valAx>",
             {});
        IQVChartAxis* axis = nullptr;
        ASSERT_EQ(chart->get_ValueAxis(&axis), S_OK);
        held.push_back(axis);
        double minimum = -1, maximum = -1;
        float major = -1;
        axis->get_MinValue(&minimum);
        axis->get_MaxValue(&maximum);
        axis->get_MajorUnit(&major);
        EXPECT_NEAR(minimum, c.minimum, 1e-6 * (1 + std::fabs(c.minimum))) << c.values[0] << c.scaling << c.unit;
        EXPECT_NEAR(maximum, c.maximum, 1e-6 * (1 + std::fabs(c.maximum))) << c.values[0] << c.scaling << c.unit;
        EXPECT_NEAR(major, c.major, 1e-6 * (1 + std::fabs(c.major))) << c.values[0] << c.scaling << c.unit;
    }
}

// A bar element's gap between categories and overlap of its bars space the chart's bars (the
// element's defaults where it is silent) and go out with the chart; a chart spaced by its own
// rule writes neither.
TEST_F(ChartImport, BarSpacingComesInAndGoesOut)
{
    struct Case {
        std::string element, spacing;
        LONG gap, overlap;
        const char* written;
    };
    const Case cases[] = {
        {"barChart", "<c:gapWidth val=\"300\"/><c:overlap val=\"42\"/>", 300, 42,
         "<c:gapWidth val=\"300\"/><c:overlap val=\"42\"/>"},
        {"barChart", "<c:gapWidth val=\"40\"/><c:overlap val=\"-30\"/>", 40, -30,
         "<c:gapWidth val=\"40\"/><c:overlap val=\"-30\"/>"},
        {"barChart", "", 150, 0, "<c:gapWidth val=\"150\"/>"},
        {"barChart", "<c:gapWidth val=\"900\"/>", 500, 0, "<c:gapWidth val=\"500\"/>"},
        {"bar3DChart", "<c:gapWidth val=\"75\"/>", 75, 0, "<c:gapWidth val=\"75\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element + c.spacing);
        Read("<c:" + c.element + "><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + SeriesXml(0) + SeriesXml(1) +
                 c.spacing + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:" + c.element + ">" + kAxes,
             {});
        LONG gap = -2, overlap = -2;
        ASSERT_EQ(chart->get_BarSpacing(&gap, &overlap), S_OK);
        EXPECT_EQ(gap, c.gap);
        EXPECT_EQ(overlap, c.overlap);
        const std::string xml = Written();
        EXPECT_NE(xml.find(c.written), std::string::npos) << xml;
        EXPECT_EQ(xml.find("<c:overlap") == std::string::npos, c.overlap == 0) << xml;
    }
    Read("<c:lineChart><c:grouping val=\"standard\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>" + kAxes,
         {});
    LONG gap = -2, overlap = -2;
    ASSERT_EQ(chart->get_BarSpacing(&gap, &overlap), S_OK);
    EXPECT_EQ(gap, -1);
    ASSERT_EQ(chart->Type(qvColumn, qvDefault), S_OK);
    EXPECT_EQ(Written().find("gapWidth"), std::string::npos);
}

// A pie's or doughnut's first slice starts where its element says (firstSliceAng, clockwise from
// the top), and the angle goes out with the chart; it started at the top whatever the part said.
TEST_F(ChartImport, SlicesStartWhereTheirElementSays)
{
    for (const auto& [element, angle, want] : {std::tuple{"pieChart", "<c:firstSliceAng val=\"90\"/>", 90L},
                                               std::tuple{"doughnutChart", "<c:firstSliceAng val=\"270\"/>", 270L},
                                               std::tuple{"pieChart", "", 0L}}) {
        SCOPED_TRACE(std::string(element) + angle);
        Read(std::string("<c:") + element + "><c:varyColors val=\"1\"/>" + SeriesXml(0) + angle + "</c:" + element + ">", {});
        IQVChartSeries* series = nullptr;
        ASSERT_EQ(SeriesOf(0)->QueryInterface(IID_IQVChartSeries, reinterpret_cast<void**>(&series)), S_OK);
        LONG got = -1;
        EXPECT_EQ(series->get_FirstSliceAngle(&got), S_OK);
        series->Release();
        EXPECT_EQ(got, want);
        const std::string xml = Written();
        EXPECT_NE(xml.find("<c:firstSliceAng val=\"" + std::to_string(want) + "\"/>"), std::string::npos) << xml;
    }
}

} // namespace

// A column's own fill (its data point's spPr) is the point's colour in the chart, and goes out
// again as its data point; the columns took the series' fill and the points were lost.
TEST_F(ChartImport, ColumnsKeepTheirPointsOwnFills)
{
    const std::string point = "<c:dPt><c:idx val=\"1\"/><c:invertIfNegative val=\"0\"/><c:spPr><a:solidFill>"
                              "<a:srgbClr val=\"00FF80\"/></a:solidFill></c:spPr></c:dPt>";
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + point + "<c:cat>" +
                               Lit("strLit", {"a", "b", "c"}) + "</c:cat><c:val>" + Lit("numLit", {"1", "2", "3"}) +
                               "</c:val></c:ser>";
    Read("<c:barChart><c:barDir val=\"col\"/>" + series + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes,
         {kAccent1});
    IQVChartSeries* one = nullptr;
    ASSERT_EQ(SeriesOf(0)->QueryInterface(IID_IQVChartSeries, reinterpret_cast<void**>(&one)), S_OK);
    LONG colours[3] = {0, 0, 0};
    HRESULT found[3] = {E_FAIL, E_FAIL, E_FAIL};
    for (LONG i = 0; i < 3; ++i)
        found[i] = one->get_PointColor(i, &colours[i]);
    one->Release();
    EXPECT_EQ(found[1], S_OK);
    EXPECT_EQ(colours[1], LONG(0x80FF00));
    for (int i : {0, 2}) {
        EXPECT_EQ(found[i], S_FALSE) << i;
        EXPECT_EQ(colours[i], -1) << i;
    }
    const std::string xml = Written();
    const size_t at = xml.find("<c:dPt><c:idx val=\"1\"/>");
    ASSERT_NE(at, std::string::npos) << xml;
    // 00FF80 as the writer writes colours (linear shares of 100000).
    EXPECT_EQ(xml.find("<a:solidFill><a:scrgbClr r=\"0\" g=\"100000\" b=\"21952\"/>", at), xml.find("<a:solidFill>", at)) << xml;
    EXPECT_EQ(xml.find("<c:dPt><c:idx val=\"0\"/>"), std::string::npos) << xml;
}

// A slice's own colour (its data point's fill, or the accent its varied colours give it) goes out
// as its data point and comes back as the slice's colour; the writer wrote the slices of pies and
// doughnuts without their points, so a saved pie lost its colours.
TEST_F(ChartImport, SlicesKeepTheirColoursOverASave)
{
    const std::string point = "<c:dPt><c:idx val=\"1\"/><c:bubble3D val=\"0\"/><c:spPr><a:solidFill>"
                              "<a:srgbClr val=\"00FF80\"/></a:solidFill></c:spPr></c:dPt>";
    const std::string data = "<c:cat>" + Lit("strLit", {"a", "b", "c"}) + "</c:cat><c:val>" + Lit("numLit", {"1", "2", "3"}) +
                             "</c:val>";
    const std::string series = "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + point + data + "</c:ser>";
    struct Case {
        const char* element;
        const char* vary;
        LONG first; // point 0's colour: the first accent where colours vary, else none (-1)
    };
    for (const Case& c : {Case{"pieChart", "1", LONG(kAccent1)}, Case{"doughnutChart", "0", -1}, Case{"pieChart", "0", -1}}) {
        SCOPED_TRACE(std::string(c.element) + " vary " + c.vary);
        Read(std::string("<c:") + c.element + "><c:varyColors val=\"" + c.vary + "\"/>" + series + "</c:" + c.element + ">",
             {kAccent1});
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "read" : "read again from what was written");
            IQVChartSeries* one = nullptr;
            ASSERT_EQ(SeriesOf(0)->QueryInterface(IID_IQVChartSeries, reinterpret_cast<void**>(&one)), S_OK);
            LONG colours[2] = {0, 0};
            for (LONG i = 0; i < 2; ++i)
                one->get_PointColor(i, &colours[i]);
            one->Release();
            if (round == 0) {
                EXPECT_EQ(colours[0], c.first);
            }
            EXPECT_EQ(colours[1], LONG(0x80FF00));
            if (round == 1)
                break;
            std::string xml = Written();
            EXPECT_NE(xml.find("<c:dPt><c:idx val=\"1\"/>"), std::string::npos) << xml;
            EXPECT_EQ(xml.find("<c:dPt><c:idx val=\"0\"/>") == std::string::npos, c.first < 0) << xml;
            // The test's host writes no series data: the literal data go back in after the points.
            const size_t end = xml.find("</c:ser>");
            ASSERT_NE(end, std::string::npos) << xml;
            xml.insert(end, data);
            const size_t from = xml.find("<c:plotArea>"), to = xml.find("</c:plotArea>");
            ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
            Read(xml.substr(from + 12, to - from - 12), {kAccent1});
        }
    }
}

// The axes' titles go out with the chart as their axes' title elements and come back as the
// titles; the writer wrote no axis title, so a saved chart lost them.
TEST_F(ChartImport, AxisTitlesKeepTheirTextOverASave)
{
    auto title = [](const char* text) {
        return std::string("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>") + text +
               "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
    };
    const std::string data = "<c:cat>" + Lit("strLit", {"a", "b"}) + "</c:cat><c:val>" + Lit("numLit", {"1", "2"}) + "</c:val>";
    std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + data +
                       "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                       "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + title("Month") +
                       "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" +
                       title("Sales") + "<c:crossAx val=\"1\"/></c:valAx>";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "read" : "read again from what was written");
        Read(plot, {kAccent1});
        for (const auto& [get, want] : {std::pair{&IQVChart::get_CategoryAxis, std::u16string(u"Month")},
                                        std::pair{&IQVChart::get_ValueAxis, std::u16string(u"Sales")}}) {
            IQVChartAxis* axis = nullptr;
            ASSERT_EQ((chart->*get)(&axis), S_OK);
            BSTR text = nullptr;
            axis->get_Title(&text);
            axis->Release();
            EXPECT_EQ(text ? std::u16string(text, SysStringLen(text)) : std::u16string(), want);
            SysFreeString(text);
        }
        std::string xml = Written();
        for (const char* text : {"Month", "Sales"})
            EXPECT_NE(xml.find(std::string("<a:t>") + text + "</a:t>"), std::string::npos) << xml;
        // The test's host writes no series data: the literal data go back in.
        const size_t end = xml.find("</c:ser>");
        ASSERT_NE(end, std::string::npos) << xml;
        xml.insert(end, data);
        const size_t from = xml.find("<c:plotArea>"), to = xml.find("</c:plotArea>");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
        plot = xml.substr(from + 12, to - from - 12);
    }
}

// Data labels without a number format of their own, or linked to their source, show the values
// in their source's format: the host's cells' where it knows them, else the one the part's cache
// carries (a General one shows the values as they are); a format of their own not linked stands.
// Linked labels showed the bare values (3750 for a cell showing $3,750).
TEST_F(ChartImport, LinkedDataLabelsShowTheirSourcesFormat)
{
    const struct {
        const char* labelFormat; // the labels' numFmt element
        const char* cacheFormat;
        const char16_t* cells; // the host's format of the cells
        std::vector<std::u16string> shown;
    } cases[] = {
        {"", "0.00", u"", {u"1.50", u"2.00", u"1234.50"}},
        {"<c:numFmt formatCode=\"0.0\" sourceLinked=\"1\"/>", "0.00", u"", {u"1.50", u"2.00", u"1234.50"}},
        {"<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>", "0.00", u"#,##0.000", {u"1.5", u"2.0", u"1234.5"}},
        {"", "0.00", u"#,##0.000", {u"1.500", u"2.000", u"1,234.500"}},
        {"", "General", u"", {u"1.5", u"2", u"1234.5"}},
        {"", "0.00", u"General", {u"1.5", u"2", u"1234.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.labelFormat) + " cache " + c.cacheFormat);
        cellsFormat = c.cells;
        Read("<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:dLbls>" +
                 std::string(c.labelFormat) + "<c:showVal val=\"1\"/></c:dLbls><c:cat>" + Lit("strLit", {"a", "b", "c"}) +
                 "</c:cat><c:val><c:numRef><c:f>Sheet1!$B$1:$B$3</c:f><c:numCache><c:formatCode>" + c.cacheFormat +
                 "</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt>"
                 "<c:pt idx=\"2\"><c:v>1234.5</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>"
                 "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes,
             {kAccent1});
        const std::vector<std::u16string> texts = DrawnTexts();
        for (const std::u16string& label : c.shown)
            EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << std::string(label.begin(), label.end());
    }
    cellsFormat.clear();
}

// An axis the part deletes (value or category axis) shows neither labels nor line nor tick marks;
// its gridlines stay, in their own line. The value axis printed its labels and line.
TEST_F(ChartImport, DeletedAxesShowNoLabelsAndKeepTheirGridlines)
{
    const std::string columns = "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + SeriesXml(0) +
                                "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    auto axes = [](bool categoriesGone, bool valuesGone) {
        return std::string("<c:catAx><c:axId val=\"1\"/><c:scaling/><c:delete val=\"") + (categoriesGone ? "1" : "0") +
               "\"/><c:axPos val=\"b\"/><c:majorTickMark val=\"out\"/><c:tickLblPos val=\"nextTo\"/>"
               "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:delete val=\"" +
               (valuesGone ? "1" : "0") + "\"/><c:axPos val=\"l\"/><c:majorGridlines/><c:majorTickMark val=\"out\"/>"
               "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"1\"/></c:valAx>";
    };
    const struct {
        bool categoriesGone, valuesGone;
        bool categoryLabels, valueLabels;
    } cases[] = {{false, false, true, true}, {false, true, true, false}, {true, false, false, true}, {true, true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.categoriesGone) + std::to_string(c.valuesGone));
        Read(columns + axes(c.categoriesGone, c.valuesGone), {});
        const std::vector<std::u16string> texts = DrawnTexts();
        auto drawn = [&](const std::u16string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        EXPECT_EQ(drawn(u"a") && drawn(u"c"), c.categoryLabels);
        EXPECT_EQ(drawn(u"0") || drawn(u"3"), c.valueLabels);
        IUnknown* values = Element(&IQVChart::get_ValueAxis);
        const auto line = Attributes(values, {DRAWATTR_LINE_ON});
        EXPECT_EQ(line.count(DRAWATTR_LINE_ON) && line.at(DRAWATTR_LINE_ON) == 0, c.valuesGone);
        LONG has = 0;
        static_cast<IQVChartAxis*>(values)->get_HasMajorGridlines(&has);
        EXPECT_EQ(has, 1);
        if (c.valuesGone) {
            IUnknown* own = nullptr;
            ASSERT_EQ(static_cast<IQVChartAxis*>(values)->GetGridlineAttributes(1, &own), S_OK);
            IAttributeSet* set = nullptr;
            own->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
            LONG_PTR on = 0;
            EXPECT_EQ(set->GetAttribute1(DRAWATTR_LINE_ON, &on), S_OK);
            EXPECT_EQ(on, 1);
            set->Release();
            own->Release();
        }
        EXPECT_TRUE(leftOut.empty());
    }
}

// What a part holds that the chart cannot show is named for the host to report: a radar or
// surface chart (alone it is no chart; beside columns the columns are read), categories in
// reverse order, points without a value where the part shows gaps. A part the chart shows whole
// names nothing.
TEST_F(ChartImport, WhatTheChartCannotShowIsNamed)
{
    const std::string columns = "<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) +
                                "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>";
    const std::string radar = "<c:radarChart><c:radarStyle val=\"marker\"/>" + SeriesXml(1) +
                              "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:radarChart>";
    const std::string surface = "<c:surfaceChart>" + SeriesXml(1) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:surfaceChart>";
    const std::string gapped = "<c:lineChart><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                               "<c:val><c:numLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\">"
                               "<c:v>3</c:v></c:pt></c:numLit></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>";
    const std::string reversed = "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"maxMin\"/></c:scaling>"
                                 "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/>"
                                 "<c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    const std::string radarNote = "its radar chart (the chart draws no radar charts)";
    const std::string gapNote = "the gaps of points without a value (they are drawn as zero)";
    const struct {
        const char* name;
        std::string plot, after;
        bool imported;
        std::vector<std::string> named;
    } cases[] = {
        {"columns", columns + kAxes, "", true, {}},
        {"a radar chart alone", radar + kAxes, "", false, {radarNote}},
        {"columns beside a radar chart", columns + radar + kAxes, "", true, {radarNote}},
        {"a surface chart", surface + kAxes, "", false, {"its surface chart (the chart draws no surface charts)"}},
        {"reversed categories", columns + reversed, "", true, {"the reverse order of its categories (they are drawn in their order)"}},
        {"a point left as a gap", gapped + kAxes, "<c:dispBlanksAs val=\"gap\"/>", true, {gapNote}},
        {"a point spanned", gapped + kAxes, "<c:dispBlanksAs val=\"span\"/>", true, {gapNote}},
        {"a point shown as zero", gapped + kAxes, "<c:dispBlanksAs val=\"zero\"/>", true, {}},
        {"no gap behaviour given", gapped + kAxes, "", true, {}},
        {"every point given", columns + kAxes, "<c:dispBlanksAs val=\"gap\"/>", true, {}},
    };
    mustImport = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Read(c.plot, {}, c.after);
        EXPECT_EQ(imported, c.imported);
        EXPECT_EQ(leftOut, c.named);
    }
}

// Category labels the part turns a quarter (reading up or down) are turned upright on the chart's
// category axis (its texts' angle, 90 degrees in 16.16); they were laid out across.
TEST_F(ChartImport, CategoryLabelsTheFileTurnsAreTurnedUpright)
{
    auto plot = [](const std::string& txPr) {
        return "<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/>"
               "</c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + txPr +
               "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>"
               "<c:crossAx val=\"1\"/></c:valAx>";
    };
    auto turned = [](const char* rot) {
        return std::string("<c:txPr><a:bodyPr rot=\"") + rot + "\" vert=\"horz\"/><a:lstStyle/><a:p><a:pPr><a:defRPr "
               "sz=\"1400\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
    };
    constexpr LONG kTextAngle = 395;
    const struct {
        const char* name;
        std::string txPr;
        std::optional<LONG_PTR> angle;
    } cases[] = {{"across", "", std::nullopt},
                 {"up", turned("-5400000"), 0x5A0000},
                 {"down", turned("5400000"), 0x5A0000},
                 {"slanted", turned("-2700000"), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Read(plot(c.txPr), {});
        const auto got = Attributes(Element(&IQVChart::get_CategoryAxis), {kTextAngle});
        EXPECT_EQ(got.count(kTextAngle) ? std::optional<LONG_PTR>(got.at(kTextAngle)) : std::nullopt, c.angle);
    }
}

namespace {

// A schema file of the repository's OOXML folder validates a chart part; the answer of xmllint,
// or empty where xmllint or the schema is missing.
std::string Validation(const std::string& xml, const std::filesystem::path& dir)
{
    const std::string schema = std::string(qv_source_root) + "/data/ooxml/dml-chart.xsd";
    if (!std::filesystem::exists("/usr/bin/xmllint") || !std::filesystem::exists(schema))
        return {};
    const std::filesystem::path file = dir / "written-chart.xml";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(xml.data(), 1, xml.size(), f);
        std::fclose(f);
    }
    std::string out;
    if (FILE* p = popen(("/usr/bin/xmllint --noout --schema '" + schema + "' '" + file.string() + "' 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

} // namespace

// Data labels go back as the chart holds them: what the series' labels show, where, in their
// own format and with their separator, and each point's own label (a text of its own, one
// deleted), in the order the label elements take. A saved chart lost its labels.
TEST_F(ChartImport, DataLabelsAreWrittenBack)
{
    const std::string data = "<c:cat>" + Lit("strLit", {"a", "b", "c"}) + "</c:cat><c:val>" +
                             Lit("numLit", {"1", "2", "3"}) + "</c:val>";
    std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:dLbls>"
                       "<c:dLbl><c:idx val=\"1\"/><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Peak</a:t></a:r></a:p></c:rich>"
                       "</c:tx><c:showVal val=\"1\"/></c:dLbl><c:dLbl><c:idx val=\"2\"/><c:delete val=\"1\"/></c:dLbl>"
                       "<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:dLblPos val=\"outEnd\"/>"
                       "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"1\"/>"
                       "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/>"
                       "<c:separator>; </c:separator></c:dLbls>" + data + "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
                       "</c:barChart>" + kAxes;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "read" : "read again from what was written");
        Read(plot, {kAccent1});
        const std::vector<std::u16string> texts = DrawnTexts();
        for (const std::u16string label : {u"a; 1.0", u"Peak"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << std::string(label.begin(), label.end());
        EXPECT_EQ(std::find(texts.begin(), texts.end(), u"c; 3.0"), texts.end());
        std::string xml = Written();
        const size_t labels = xml.find("<c:dLbls>");
        ASSERT_NE(labels, std::string::npos) << xml;
        const std::string written = xml.substr(labels, xml.find("</c:dLbls>") - labels);
        const std::regex order(
            "<c:dLbls><c:dLbl><c:idx val=\"1\"/><c:tx>.*Peak.*</c:tx>.*<c:showVal val=\"1\"/>.*</c:dLbl>"
            "<c:dLbl><c:idx val=\"2\"/><c:delete val=\"1\"/></c:dLbl>"
            "<c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/><c:dLblPos val=\"outEnd\"/><c:showLegendKey val=\"0\"/>"
            "<c:showVal val=\"1\"/><c:showCatName val=\"1\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/>"
            "<c:showBubbleSize val=\"0\"/><c:separator>; </c:separator>");
        EXPECT_TRUE(std::regex_search(written, order)) << written;
        // The test's host writes no series data: the literal data go back in.
        const size_t end = xml.find("</c:ser>");
        ASSERT_NE(end, std::string::npos) << xml;
        xml.insert(end, data);
        if (const std::string valid = Validation(xml, s_dir); !valid.empty()) {
            EXPECT_NE(valid.find("validates"), std::string::npos) << valid << xml;
        }
        const size_t from = xml.find("<c:plotArea>"), to = xml.find("</c:plotArea>");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
        plot = xml.substr(from + 12, to - from - 12);
    }
}

// A date axis is laid out as categories and goes back as a date axis, with its base time unit
// and its steps as read; an axis of categories stays one. A saved chart had its date axis turned
// into an axis of categories.
TEST_F(ChartImport, DateAxesAreWrittenBackAsDateAxes)
{
    const std::string line = "<c:lineChart><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                             "<c:cat><c:numLit><c:formatCode>m/d/yy</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\">"
                             "<c:v>25204</c:v></c:pt><c:pt idx=\"1\"><c:v>25235</c:v></c:pt></c:numLit></c:cat><c:val>" +
                             Lit("numLit", {"1", "2"}) + "</c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>";
    const std::string value = "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>";
    const struct {
        const char* name;
        std::string axis;
        std::vector<std::string> written; // in this order
        bool date;
    } cases[] = {
        {"date axis in months",
         "<c:dateAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/><c:auto val=\"1\"/>"
         "<c:lblOffset val=\"100\"/><c:baseTimeUnit val=\"days\"/><c:majorUnit val=\"1\"/>"
         "<c:majorTimeUnit val=\"months\"/></c:dateAx>",
         {"<c:dateAx>", "<c:axId val=\"1\"/>", "<c:baseTimeUnit val=\"days\"/>", "<c:majorUnit val=\"1\"/>",
          "<c:majorTimeUnit val=\"months\"/>", "</c:dateAx>"},
         true},
        {"date axis without units", "<c:dateAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:dateAx>",
         {"<c:dateAx>", "<c:auto val=\"1\"/>", "</c:dateAx>"}, true},
        {"axis of categories", "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>",
         {"<c:catAx>", "</c:catAx>"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Read(line + c.axis + value, {kAccent1});
        const std::string xml = Written();
        size_t at = 0;
        for (const std::string& piece : c.written) {
            at = xml.find(piece, at);
            ASSERT_NE(at, std::string::npos) << piece << " in " << xml;
        }
        EXPECT_EQ(xml.find(c.date ? "<c:catAx>" : "<c:dateAx>"), std::string::npos) << xml;
        if (const std::string valid = Validation(xml, s_dir); !valid.empty()) {
            EXPECT_NE(valid.find("validates"), std::string::npos) << valid << xml;
        }
    }
}

// The texts' sizes, weights and colours go back with the elements that show them: the chart's own (its
// chart space's text properties) and an element's over it; read again from what was written,
// the axes and the legend take the same. A saved chart's texts fell back to the chart server's
// size.
TEST_F(ChartImport, TextSizesAreWrittenBack)
{
    constexpr LONG kFontSize = 1100, kFontWeight = 1104, kTextColour = 1114;
    const std::string data = "<c:cat>" + Lit("strLit", {"a", "b"}) + "</c:cat><c:val>" + Lit("numLit", {"1", "2"}) + "</c:val>";
    const std::string legend = "<c:legend><c:legendPos val=\"r\"/><c:overlay val=\"0\"/><c:txPr><a:bodyPr/><a:lstStyle/><a:p>"
                               "<a:pPr><a:defRPr sz=\"1200\" b=\"1\"><a:solidFill><a:srgbClr val=\"595959\"/></a:solidFill></a:defRPr></a:pPr>"
                               "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr></c:legend>";
    const std::string space = "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1800\"/></a:pPr>"
                              "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
    std::string plot = "<c:barChart><c:barDir val=\"col\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" + data +
                       "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>" + kAxes;
    auto sizes = [&] {
        std::map<std::string, std::map<LONG, LONG_PTR>> out;
        out["category axis"] = Attributes(Element(&IQVChart::get_CategoryAxis), {kFontSize, kFontWeight});
        out["value axis"] = Attributes(Element(&IQVChart::get_ValueAxis), {kFontSize, kFontWeight});
        out["legend"] = Attributes(Element(&IQVChart::get_ChartLegend), {kFontSize, kFontWeight, kTextColour});
        return out;
    };
    Read(plot, {kAccent1}, legend, space);
    const auto read = sizes();
    EXPECT_EQ(read.at("category axis").at(kFontSize), 18);
    EXPECT_EQ(read.at("legend").at(kFontSize), 12);
    EXPECT_EQ(read.at("legend").at(kFontWeight), 700);
    EXPECT_EQ(read.at("legend").at(kTextColour), 0x595959);
    std::string xml = Written();
    const size_t end = xml.find("</c:ser>");
    ASSERT_NE(end, std::string::npos) << xml;
    xml.insert(end, data);
    if (const std::string valid = Validation(xml, s_dir); !valid.empty()) {
        EXPECT_NE(valid.find("validates"), std::string::npos) << valid << xml;
    }
    const size_t from = xml.find("<c:plotArea>"), to = xml.find("</c:plotArea>");
    const size_t legendFrom = xml.find("<c:legend>"), legendTo = xml.find("</c:legend>");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos && legendFrom != std::string::npos &&
                legendTo != std::string::npos)
        << xml;
    Read(xml.substr(from + 12, to - from - 12), {kAccent1}, xml.substr(legendFrom, legendTo + 11 - legendFrom));
    EXPECT_EQ(sizes(), read) << xml;
}

// A value axis's fixed limits and major unit go back as they came (a scatter chart's X axis's
// too); an automatic one writes none. A saved chart's axes were scaled anew.
TEST_F(ChartImport, FixedValueLimitsAreWrittenBack)
{
    const std::string fixed = "<c:scaling><c:orientation val=\"minMax\"/><c:max val=\"12\"/><c:min val=\"-4\"/></c:scaling>";
    const std::string unit = "<c:majorUnit val=\"4\"/>";
    const std::string bars = "<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) +
                             "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/>"
                             "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>";
    const std::string scatter = "<c:scatterChart><c:scatterStyle val=\"marker\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                                "<c:xVal>" + Lit("numLit", {"1", "5"}) + "</c:xVal><c:yVal>" + Lit("numLit", {"2", "3"}) +
                                "</c:yVal></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>";
    auto valAx = [](int id, const char* pos, const std::string& scaling, const std::string& more) {
        return "<c:valAx><c:axId val=\"" + std::to_string(id) + "\"/>" + (scaling.empty() ? "<c:scaling/>" : scaling) +
               "<c:axPos val=\"" + pos + "\"/><c:crossAx val=\"" + std::to_string(3 - id) + "\"/>" + more + "</c:valAx>";
    };
    const struct {
        const char* name;
        std::string plot;
        int fixedAxes; // how many value axes go back with the limits and the unit
    } cases[] = {
        {"fixed value axis", bars + valAx(2, "l", fixed, unit), 1},
        {"automatic value axis", bars + valAx(2, "l", "", ""), 0},
        {"fixed X and Y axes", scatter + valAx(1, "b", fixed, unit) + valAx(2, "l", fixed, unit), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Read(c.plot, {kAccent1});
        const std::string xml = Written();
        int found = 0;
        for (size_t at = xml.find("<c:valAx>"); at != std::string::npos; at = xml.find("<c:valAx>", at + 1)) {
            const std::string axis = xml.substr(at, xml.find("</c:valAx>", at) - at);
            const bool limits = axis.find("<c:max val=\"12\"/><c:min val=\"-4\"/>") != std::string::npos;
            const bool step = axis.find("<c:majorUnit val=\"4\"/>") != std::string::npos;
            EXPECT_EQ(limits, step) << axis;
            found += limits;
        }
        EXPECT_EQ(found, c.fixedAxes) << xml;
        EXPECT_EQ(xml.find("<c:min "), c.fixedAxes ? xml.find("<c:min val=\"-4\"/>") : std::string::npos) << xml;
        if (const std::string valid = Validation(xml, s_dir); !valid.empty()) {
            EXPECT_NE(valid.find("validates"), std::string::npos) << valid << xml;
        }
    }
}

// Where the horizontal axis stands on the value axis goes back as it came: at the value axis's
// maximum or minimum, or at a value of its own; automatic otherwise. It went back automatic.
TEST_F(ChartImport, HorizontalAxesCrossWhereTheyWereRead)
{
    const struct {
        const char* crossing; // the category axis's
        const char* written;
    } cases[] = {
        {"<c:crosses val=\"max\"/>", "<c:crosses val=\"max\"/>"},
        {"<c:crosses val=\"min\"/>", "<c:crosses val=\"min\"/>"},
        {"<c:crossesAt val=\"2.5\"/>", "<c:crossesAt val=\"2.5\"/>"},
        {"", "<c:crosses val=\"autoZero\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
             "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/>" + c.crossing +
             "</c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx>",
             {kAccent1});
        const std::string xml = Written();
        const size_t from = xml.find("<c:catAx>"), to = xml.find("</c:catAx>");
        ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
        EXPECT_NE(xml.substr(from, to - from).find(c.written), std::string::npos) << xml;
    }
}

// An axis's tick marks and labels go back as they were read: marks outside or across, labels
// without marks (Office's usual form), and an axis showing neither. Written without them, a
// saved axis that showed no labels showed them.
TEST_F(ChartImport, TickMarksAndLabelsAreWrittenBack)
{
    const struct {
        const char* read;
        const char* written;
    } cases[] = {
        {"<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>",
         "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"},
        {"<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/>",
         "<c:majorTickMark val=\"none\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"none\"/>"},
        {"<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"in\"/>",
         "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"in\"/><c:tickLblPos val=\"nextTo\"/>"},
        {"<c:majorTickMark val=\"cross\"/><c:minorTickMark val=\"none\"/>",
         "<c:majorTickMark val=\"cross\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        for (const char* axis : {"catAx", "valAx"}) {
            const bool category = std::string(axis) == "catAx";
            Read("<c:barChart><c:barDir val=\"col\"/>" + SeriesXml(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                 "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/>" + (category ? c.read : "") +
                 "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/>" +
                 (category ? "" : c.read) + "<c:crossAx val=\"1\"/></c:valAx>",
                 {kAccent1});
            const std::string xml = Written();
            const size_t from = xml.find(std::string("<c:") + axis + ">"), to = xml.find(std::string("</c:") + axis + ">");
            ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
            EXPECT_NE(xml.substr(from, to - from).find(c.written), std::string::npos) << axis << ": " << xml;
        }
    }
}
