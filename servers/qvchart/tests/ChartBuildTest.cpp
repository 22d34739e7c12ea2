#include "RecordingServer.h"

#include "servers/qvchart/control/ChartBuild.h"
#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvchart;
using qvchart_test::AttributeOf;
using qvchart_test::RecordingServer;

namespace {

// A host that writes what it is handed.
class RecordingHost final : public IChartHost {
public:
    void ClearContent() override { log += "clear;"; }
    void TakeRoot(IDrawing*) override { log += "root;"; }
    void TakePlotArea(CChartPlotArea&) override { log += "plot;"; }
    void TakeLegend(CChartLegend&) override { log += "legend;"; }
    void AddTextLayer(IDrawing*, const char16_t* name) override
    {
        log += std::string(name, name + std::char_traits<char16_t>::length(name)) + ";";
    }
    void FinishRebuild() override { log += "finish;"; }
    void Resize(float w, float h) override { log += "resize " + std::to_string(std::lround(w)) + "x" + std::to_string(std::lround(h)) + ";"; }
    std::string log;
};

// A host program's data source: the chart server's own table under another class id.
class ForeignSource final : public IQVDataSource {
public:
    explicit ForeignSource(IQVDataSource* inner) : m_inner(inner) { m_inner->AddRef(); }
    ~ForeignSource() { m_inner->Release(); }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IQVDataSource) {
            *ppv = static_cast<IQVDataSource*>(this);
            AddRef();
            return S_OK;
        }
        return m_inner->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }
    STDMETHODIMP ColumnCount(LONG* p) override { return m_inner->ColumnCount(p); }
    STDMETHODIMP RowCount(LONG* p) override { return m_inner->RowCount(p); }
    STDMETHODIMP ValueOf(LONG c, LONG r, VARIANT* p) override { return m_inner->ValueOf(c, r, p); }
    STDMETHODIMP SetValue(LONG c, LONG r, VARIANT v) override { return m_inner->SetValue(c, r, v); }
    STDMETHODIMP InsertRow(LONG r) override { return m_inner->InsertRow(r); }
    STDMETHODIMP InsertColumn(LONG c) override { return m_inner->InsertColumn(c); }
    STDMETHODIMP DeleteColumn(LONG c) override { return m_inner->DeleteColumn(c); }
    STDMETHODIMP DeleteRow(LONG r) override { return m_inner->DeleteRow(r); }
    STDMETHODIMP IntValueOf(LONG c, LONG r, VARIANT* p) override { return m_inner->IntValueOf(c, r, p); }
    STDMETHODIMP get_DataRange(BSTR* p) override { return m_inner->get_DataRange(p); }
    STDMETHODIMP put_DataRange(BSTR v) override { return m_inner->put_DataRange(v); }
    STDMETHODIMP get_Transpose(LONG* p) override { return m_inner->get_Transpose(p); }
    STDMETHODIMP put_Transpose(LONG v) override { return m_inner->put_Transpose(v); }
    STDMETHODIMP get_LabelRows(int* p) override { return m_inner->get_LabelRows(p); }
    STDMETHODIMP put_LabelRows(int v) override { return m_inner->put_LabelRows(v); }
    STDMETHODIMP get_LabelColumns(int* p) override { return m_inner->get_LabelColumns(p); }
    STDMETHODIMP put_LabelColumns(int v) override { return m_inner->put_LabelColumns(v); }
    STDMETHODIMP get_MergeVertical(LONG* p) override { return m_inner->get_MergeVertical(p); }
    STDMETHODIMP put_MergeVertical(LONG v) override { return m_inner->put_MergeVertical(v); }
    STDMETHODIMP SubRange(LONG a, LONG b, LONG c, LONG d, IQVDataSource** p) override
    {
        return m_inner->SubRange(a, b, c, d, p);
    }
    STDMETHODIMP get_CLSID(CLSID* p) override
    {
        *p = IID_IUnknown; // any class but the server's own
        return S_OK;
    }
    STDMETHODIMP ToExcelFormula(BSTR* p) override { return m_inner->ToExcelFormula(p); }
    STDMETHODIMP FromExcelFormula(BSTR v) override { return m_inner->FromExcelFormula(v); }
    STDMETHODIMP Reset() override { return m_inner->Reset(); }
    STDMETHODIMP FreezeEvents(LONG v) override { return m_inner->FreezeEvents(v); }

private:
    IQVDataSource* m_inner;
    ULONG m_refs = 1;
};

VARIANT Num(double d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

class ChartBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        SetTextMeasurerForTesting([](std::u16string_view, const char16_t*, int, double) { return SIZE{0, 0}; });
        factory = NewClassFactory(&CDataSource::Create);
        CoRegisterClassObject(CLSID_QVDataSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        server = std::make_unique<RecordingServer>();
        chart = std::make_unique<CChartBuild>();
        ASSERT_EQ(chart->InitializeChart(), S_OK);
        chart->SetHost(&host);
    }
    void TearDown() override
    {
        chart.reset();
        server.reset();
        CoRevokeClassObject(cookie);
        factory->Release();
        SetTextMeasurerForTesting(nullptr);
        CoUninitialize();
    }
    void Fill(int columns, int rows)
    {
        IQVDataSource* ds = chart->DataSource();
        ds->FreezeEvents(1);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                ds->SetValue(c, r, Num(c + r + 1));
        ds->FreezeEvents(0);
    }
    IClassFactory* factory = nullptr;
    DWORD cookie = 0;
    std::unique_ptr<RecordingServer> server;
    std::unique_ptr<CChartBuild> chart;
    RecordingHost host;
};

TEST_F(ChartBuild, ANewChartHasItsOwnEmptySourceAndDefaults)
{
    ASSERT_TRUE(chart->DataSource());
    CLSID clsid{};
    chart->DataSource()->get_CLSID(&clsid);
    EXPECT_EQ(clsid, CLSID_QVDataSource);
    LONG cols = -1;
    chart->DataSource()->ColumnCount(&cols);
    EXPECT_EQ(cols, 0);
    EXPECT_NE(chart->SinkCookie(), 0xFEFEFEFEu);
    EXPECT_EQ(AttributeOf(chart->DefaultAttributes(), 20003), 10);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(AttributeOf(chart->DefaultAttributes(), 1113))), u"Arial");
    EXPECT_FLOAT_EQ(chart->Width(), 283.46457f);
    EXPECT_FLOAT_EQ(chart->Height(), 226.77165f);
    EXPECT_TRUE(chart->Changed());
}

TEST_F(ChartBuild, AMissingDrawingClassFailsCreation)
{
    chart.reset();
    server = std::make_unique<RecordingServer>(&CLSID_Curve);
    CChartBuild broken;
    EXPECT_EQ(broken.InitializeChart(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(broken.DataSource(), nullptr);
}

TEST_F(ChartBuild, BuildingTwiceKeepsOneOfEachChild)
{
    Fill(3, 4);
    chart->ApplyType(kColumn, 0);
    EXPECT_EQ(chart->LayoutManager().ChildCount(), 3u); // plot area, legend, chart title
    chart->BuildChart(kColumn, 0);
    EXPECT_EQ(chart->LayoutManager().ChildCount(), 3u);
    EXPECT_EQ(chart->PlotAreaObject()->SeriesCount(), 3);
    EXPECT_EQ(chart->Legend()->Entries().size(), 3u);
    EXPECT_NE(host.log.find("clear;root;plot;legend;title;finish;"), std::string::npos) << host.log;
}

TEST_F(ChartBuild, ExtentChangesRelayTheChartOut)
{
    Fill(2, 2);
    chart->ApplyType(kColumn, 0);
    // 10000 × 8000 is the size a new chart already has.
    host.log.clear();
    chart->OnExtentChanged(SIZE{10000, 8000});
    EXPECT_TRUE(host.log.empty());
    chart->OnExtentChanged(SIZE{LONG(400 / kHimetricToPoints + 0.5f), LONG(300 / kHimetricToPoints + 0.5f)});
    EXPECT_NEAR(chart->Width(), 400, 0.01);
    const CChartPlotArea& plot = *chart->PlotAreaObject();
    EXPECT_NEAR(chart->GapUnit(), 12, 0.01);
    EXPECT_NEAR(chart->MarkerSize(), 4.8, 0.01);
    EXPECT_NEAR(plot.top, 30, 0.01);
    EXPECT_NEAR(plot.right, 320, 0.01);
    // The plot gets (40, 30, 320, 270); the category labels' band (font 10 + 6) comes off its
    // bottom.
    EXPECT_NEAR(plot.bottom, 270 - 16, 0.01);
    EXPECT_NE(host.log.find("resize 400x300;"), std::string::npos) << host.log;
    chart->OnExtentChanged(SIZE{LONG(2000 / kHimetricToPoints + 0.5f), LONG(2000 / kHimetricToPoints + 0.5f)});
    EXPECT_NEAR(chart->GapUnit(), 70, 0.05);
    EXPECT_EQ(chart->MarkerSize(), 10.0f);
}

TEST_F(ChartBuild, OwnSourceEventsRebuildAndForeignOnesUpdateValues)
{
    Fill(2, 3);
    chart->ApplyType(kColumn, 0);
    EXPECT_EQ(chart->PlotAreaObject()->SeriesCount(), 2);
    // A new column in the chart's own source gives a new series.
    chart->DataSource()->SetValue(2, 0, Num(9));
    EXPECT_EQ(chart->PlotAreaObject()->SeriesCount(), 3);

    IQVDataSource* inner = nullptr;
    CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&inner));
    auto* foreign = new ForeignSource(inner);
    inner->Release();
    chart->BindDataSource(foreign);
    foreign->SetValue(0, 0, Num(1)); // the table keeps its series: values only
    EXPECT_EQ(chart->PlotAreaObject()->SeriesCount(), 3);
    // While loading, events do nothing.
    chart->SetLoading(true);
    host.log.clear();
    foreign->SetValue(0, 1, Num(2));
    EXPECT_TRUE(host.log.empty());
    chart->SetLoading(false);
    chart->BindDataSource(nullptr);
    foreign->Release();
}

TEST_F(ChartBuild, BubbleTypeBuildsSubtypeZeroButStoresTheSubtype)
{
    Fill(3, 2);
    chart->ApplyType(kBubble, 2);
    EXPECT_EQ(chart->ChartType(), kBubble);
    EXPECT_EQ(chart->ChartSubType(), 2);
    ASSERT_GE(chart->PlotAreaObject()->SeriesCount(), 1);
    EXPECT_EQ(chart->PlotAreaObject()->Series(0)->Layout().subtype, 0);
    // Locked updates suspend ApplyType.
    chart->SetLockUpdates(1);
    chart->ApplyType(kColumn, 1);
    EXPECT_EQ(chart->ChartType(), kBubble);
}

TEST_F(ChartBuild, AxisTitlesAreMadeAndRemovedByRelayout)
{
    Fill(2, 2);
    chart->ApplyType(kColumn, 0);
    CChartValueAxis* axis = chart->PlotAreaObject()->ValueAxis();
    axis->SetTitle(u"Euro"); // switching on relays the chart out at once
    CChartTitle* title = chart->Title(2);
    ASSERT_TRUE(title);
    const float W = chart->Width(), H = chart->Height();
    EXPECT_FLOAT_EQ(title->left, 0);
    EXPECT_FLOAT_EQ(title->right, float(0.09f * double(W)));
    EXPECT_FLOAT_EQ(title->bottom, float(0.9f * double(H)));
    EXPECT_EQ(AttributeOf(title->Attributes(), 395), 0x5A0000);
    EXPECT_EQ(std::u16string(title->Text()), u"Euro");
    // A build puts it in the same place.
    chart->BuildChart(kColumn, 0);
    EXPECT_LT(chart->Title(2)->left, chart->Title(2)->right);
    axis->SetTitle(nullptr);
    EXPECT_TRUE(chart->Title(2)); // until the next relayout
    chart->RelayoutChart();
    EXPECT_FALSE(chart->Title(2));
    EXPECT_EQ(chart->LayoutManager().ChildCount(), 3u);
}

TEST_F(ChartBuild, TextOfAFreedTitleIsNotLeftInItsDrawing)
{
    Fill(1, 2);
    chart->ApplyType(kColumn, 0);
    CChartTitle* title = chart->Title(0);
    ASSERT_TRUE(title && title->Attributes());
    IAttributeSet* set = title->Attributes();
    set->AddRef();
    title->SetTitleText(u"Revenue");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(AttributeOf(set, 128))), u"Revenue");
    chart.reset();
    EXPECT_EQ(AttributeOf(set, 128), 0);
    set->Release();
}

} // namespace
