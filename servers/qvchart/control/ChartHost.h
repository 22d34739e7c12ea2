// The chart's drawing host until the drawing layer's canvas takes its place: it keeps nothing of
// its own and draws the chart's current elements (chart area, plot area, legend, titles) through
// the graphics component into a device context or a new enhanced metafile.
#pragma once

#include "servers/qvchart/control/ChartBuild.h"

namespace qvchart {

class CChartHost final : public IChartHost {
public:
    explicit CChartHost(CChartBuild& chart) : m_chart(chart) {}

    void ClearContent() override {}
    void TakeRoot(IDrawing*) override {}
    void TakePlotArea(CChartPlotArea&) override {}
    void TakeLegend(CChartLegend&) override {}
    void AddTextLayer(IDrawing*, const char16_t*) override {}
    void FinishRebuild() override {}
    void Resize(float, float) override {}

    // Draws the chart so that `size` (whole points) maps onto `bounds` (device units).
    void Draw(HDC dc, const SIZE* size, const RECT* bounds, bool metafile);
    // A new enhanced metafile of the chart drawn into `bounds` (pixels); null on failure.
    HENHMETAFILE RenderEnhMetafile(const SIZE* size, const RECT* bounds);
    // The host handles no window message yet.
    bool WindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT* result);

private:
    CChartBuild& m_chart;
};

} // namespace qvchart
