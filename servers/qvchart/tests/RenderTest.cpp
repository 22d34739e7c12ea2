// Charts built on the real drawing server and drawn by the graphics component onto a bitmap.
#include "servers/qvchart/control/ChartBuild.h"
#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/model/ChartGroup.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartTextObject.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <unistd.h>

using namespace qvchart;

namespace {

constexpr int kWidth = 378, kHeight = 302; // a new chart's 283 × 227 points at 96 dpi

bool Near(COLORREF a, COLORREF b, int tolerance = 24)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() /
              ("qvchart_render_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics"}) {
            HMODULE m = LoadLibraryW(name);
            if (!m)
                GTEST_SKIP() << "the drawing server or graphics component is not built";
            modules.push_back(m);
            auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
            ASSERT_TRUE(reg);
            ASSERT_EQ(reg(), S_OK);
        }
        factory = NewClassFactory(&CDataSource::Create);
        CoRegisterClassObject(CLSID_QVDataSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
        chart = std::make_unique<CChartBuild>();
        ASSERT_EQ(chart->InitializeChart(), S_OK);
    }
    void TearDown() override
    {
        TearDownCanvas();
        chart.reset();
        if (cookie)
            CoRevokeClassObject(cookie);
        if (factory)
            factory->Release();
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            FreeLibrary(*it);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Fill(std::vector<std::vector<double>> columns)
    {
        IQVDataSource* ds = chart->DataSource();
        ds->FreezeEvents(1);
        for (size_t c = 0; c < columns.size(); ++c)
            for (size_t r = 0; r < columns[c].size(); ++r) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_R8;
                v.dblVal = columns[c][r];
                ds->SetValue(LONG(c), LONG(r), v);
            }
        ds->FreezeEvents(0);
    }
    // Draws the chart as the host does (chart area, plot area, legend, titles) onto a new
    // white bitmap; the DC stays selected for pixel reads.
    void Draw()
    {
        // The graphics component paints on its own surfaces (white at the start).
        ASSERT_EQ(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, IID_ISurface, reinterpret_cast<void**>(&surface)),
                  S_OK);
        ASSERT_EQ(surface->CreateSurface32(kWidth, kHeight), S_OK);
        surface->GetDC(&dc);
        ASSERT_TRUE(dc);
        RECT all{0, 0, kWidth, kHeight};
        IGraphics* g = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, IID_IGraphics, reinterpret_cast<void**>(&g)),
                  S_OK);
        g->SetHDC(dc);
        _tagAARect_i logical{0, 0, chart->Width(), chart->Height()};
        g->SetupViewportEx(&all, &logical);
        g->LoadIdentity();
        if (chart->RootDrawing())
            chart->RootDrawing()->Draw(g);
        chart->PlotAreaObject()->Draw(g);
        chart->Legend()->Draw(g);
        for (int i = 0; i < 3; ++i)
            if (chart->Title(i))
                chart->Title(i)->Draw(g);
        g->SetHDC(nullptr);
        g->Release();
        if (const char* keep = std::getenv("QVCHART_KEEP_PNG"))
            GdiSaveDCPng(dc, keep);
    }
    void TearDownCanvas()
    {
        if (surface) {
            surface->ReleaseDC(dc);
            surface->Release();
        }
        dc = nullptr;
        surface = nullptr;
    }
    // The pixel at a point of the chart (points to pixels).
    COLORREF At(float x, float y) const
    {
        return GetPixel(dc, int(x * kWidth / chart->Width()), int(y * kHeight / chart->Height()));
    }
    // The centre of child `i` of the series' group.
    std::pair<float, float> ChildCentre(CChartGroup& s, int i)
    {
        IDrawingGroup* group = nullptr;
        s.Drawing()->QueryInterface(IID_IDrawingGroup, reinterpret_cast<void**>(&group));
        IDrawing* child = nullptr;
        group->Get(i, &child);
        group->Release();
        _tagAARect_i box{};
        child->GetBox(&box);
        child->Release();
        return {(box.Xmin + box.Xmax) / 2, (box.Ymin + box.Ymax) / 2};
    }
    void ColumnChartShowsItsBarsOnThePlotBackground();
    void PieSlicesTakeThePalette();
    void LineChartDrawsItsLineInThePaletteColour();
    void NewChart()
    {
        TearDownCanvas();
        chart = std::make_unique<CChartBuild>();
        ASSERT_EQ(chart->InitializeChart(), S_OK);
    }
    std::filesystem::path dir;
    std::vector<HMODULE> modules;
    IClassFactory* factory = nullptr;
    DWORD cookie = 0;
    std::unique_ptr<CChartBuild> chart;
    ISurface* surface = nullptr;
    HDC dc = nullptr;
};

// One test for the three kinds: registering the servers takes most of its time.
TEST_F(Render, ChartsOfEachKindShowTheirShapesInThePaletteColours)
{
    ColumnChartShowsItsBarsOnThePlotBackground();
    NewChart();
    PieSlicesTakeThePalette();
    NewChart();
    LineChartDrawsItsLineInThePaletteColour();
}

void Render::ColumnChartShowsItsBarsOnThePlotBackground()
{
    Fill({{3, 6}, {5, 2}});
    chart->ApplyType(kColumn, 0);
    Draw();
    CChartPlotArea& plot = *chart->PlotAreaObject();
    ASSERT_EQ(plot.SeriesCount(), 2);
    auto [x0, y0] = ChildCentre(*plot.Series(0), 0);
    auto [x1, y1] = ChildCentre(*plot.Series(1), 0);
    EXPECT_TRUE(Near(At(x0, y0), PaletteColor(0))) << std::hex << At(x0, y0);
    EXPECT_TRUE(Near(At(x1, y1), PaletteColor(1))) << std::hex << At(x1, y1);
    // Above the bars the grey plot background, outside the plot the white chart area.
    EXPECT_TRUE(Near(At(x0, plot.top + 3), 0xC0C0C0)) << std::hex << At(x0, plot.top + 3);
    EXPECT_TRUE(Near(At(2, 2), 0xFFFFFF)) << std::hex << At(2, 2);
    TearDownCanvas();
}

void Render::PieSlicesTakeThePalette()
{
    Fill({{1, 1, 2}});
    chart->ApplyType(kPie, 0);
    Draw();
    CChartPlotArea& plot = *chart->PlotAreaObject();
    const float cx = (plot.left + plot.right) / 2, cy = (plot.top + plot.bottom) / 2;
    const float r = (plot.right - plot.left) / 4;
    // The first slice runs from 12 to 3 o'clock, the third fills the left half.
    EXPECT_TRUE(Near(At(cx + r * 0.7f, cy - r * 0.7f), PaletteColor(0))) << std::hex << At(cx + r * 0.7f, cy - r * 0.7f);
    EXPECT_TRUE(Near(At(cx - r, cy), PaletteColor(2))) << std::hex << At(cx - r, cy);
    // The plot's corners outside the circle are white: no background, gridlines or ticks.
    for (float y = plot.top + 1; y < plot.bottom - 1; y += 0.5f)
        if (std::abs(y - cy) > 2 * r / 3) {
            ASSERT_TRUE(Near(At(plot.left + 1, y), 0xFFFFFF)) << y << " " << std::hex << At(plot.left + 1, y);
        }
    TearDownCanvas();
}

void Render::LineChartDrawsItsLineInThePaletteColour()
{
    Fill({{2, 8, 2}});
    chart->ApplyType(kLine, 0);
    Draw();
    CChartGroup& s = *chart->PlotAreaObject()->Series(0);
    // Half way between the first two points lies on the line.
    const SeriesLayout& l = s.Layout();
    const double cs = l.categoryScale, vs = l.valueScale;
    const double base = s.bottom + vs * l.valueMinimum;
    const double xa = s.left + l.offset * cs + 0.5 * l.pointStep * cs - 0.5 * l.barWidth * cs;
    const double xb = xa + l.pointStep * cs;
    const double ya = base - vs * 2, yb = base - vs * 8;
    EXPECT_TRUE(Near(At(float((xa + xb) / 2), float((ya + yb) / 2)), PaletteColor(0), 40))
        << std::hex << At(float((xa + xb) / 2), float((ya + yb) / 2));
    TearDownCanvas();
}

} // namespace
