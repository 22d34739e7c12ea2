// The chart's link to its canvas in the drawing-object layer: it opens the layer's session,
// owns the canvas host, passes each rebuild of the chart's elements to the canvas's scene
// assembly and draws through it into a device context or a new enhanced metafile.
#pragma once

#include "servers/qvchart/control/ChartBuild.h"

#include <memory>

namespace qvchart {

class IMP_qvow_host;

class CChartHost final : public IChartHost {
public:
    explicit CChartHost(CChartBuild& chart);
    ~CChartHost() override;

    void ClearContent() override;
    void TakeRoot(IDrawing* root) override;
    void TakePlotArea(CChartPlotArea& plot) override;
    void TakeLegend(CChartLegend& legend) override;
    void AddTextLayer(IDrawing* text, const char16_t* name) override;
    void FinishRebuild() override;
    void Resize(float width, float height) override;

    // Draws the chart so that `size` (whole points) maps onto `bounds` (device units).
    void Draw(HDC dc, const SIZE* size, const RECT* bounds, bool metafile);
    // A new enhanced metafile of the chart drawn into `bounds` (pixels); null on failure.
    HENHMETAFILE RenderEnhMetafile(const SIZE* size, const RECT* bounds);
    // The chart passes no window input to the canvas.
    bool WindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT* result);

    IMP_qvow_host& Canvas() { return *m_canvas; }

private:
    CChartBuild& m_chart;
    LONG m_session = 0;
    std::unique_ptr<IMP_qvow_host> m_canvas;
};

} // namespace qvchart
