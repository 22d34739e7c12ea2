// The chart's element tree and how it is built for a type, placed as fractions of the chart's
// size, handed to the drawing host and refreshed when the data source fires its events. The
// chart control derives from it.
#pragma once

#include "servers/qvchart/control/ConnectionPoint.h"
#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/LayoutObject.h"

#include <memory>

namespace qvchart {

class CChartLegend;
class CChartPlotArea;
class CChartTitle;

// What the chart hands its drawings to after every rebuild (the drawing-object layer's host).
class IChartHost {
public:
    virtual ~IChartHost();
    virtual void ClearContent() = 0;
    virtual void TakeRoot(IDrawing* root) = 0;
    virtual void TakePlotArea(CChartPlotArea& plot) = 0;
    virtual void TakeLegend(CChartLegend& legend) = 0;
    // name: "title", "catitle" or "vatitle".
    virtual void AddTextLayer(IDrawing* text, const char16_t* name) = 0;
    virtual void FinishRebuild() = 0;
    // The chart's size in points changed.
    virtual void Resize(float width, float height) = 0;
};

class CChartBuild : public CChartCore {
public:
    CChartBuild();
    ~CChartBuild() override;

    // Takes the drawing server's class objects, makes the default attribute set and binds the
    // chart's own data source (its absence is no failure). The first class-object failure is
    // returned.
    HRESULT InitializeChart();

    void BuildChart(int type, int subtype);
    // The placement after loading, without a type.
    void RestoreLayout();
    // Nothing while updates are locked; type 7 builds as a bubble chart of subtype 0.
    void ApplyType(int type, int subtype);
    void RefreshChart();
    // ApplyType of the chart's type, each series of a kind or axis group of its own keeping it.
    void ApplyTypeKeepingOwnKinds();
    // Stores the type, rebuilds the series source table from the plot area's series and
    // applies the type.
    void InternalApplyType(int type, int subtype);
    void RebuildDrawing();
    // Takes the control's extent (hundredths of a millimetre) as the size in points.
    void OnExtentChanged(SIZE extent);
    void RelayoutChart() override;
    void PlaceLegend();
    void EnsureTitle(int index, float l, float t, float r, float b);
    void UpdateCategoryAxisTitle();
    void UpdateValueAxisTitle();
    // The secondary value axis's title, at the plot's right, where that axis is drawn.
    void UpdateSecondaryAxisTitle();
    void RefreshLegendEntries();
    void OnDataCreated();
    void OnDataChanged();
    // Binds the chart to a data source: the old sink is disconnected, a new one advised, and
    // the series source table rebuilt. Null unbinds.
    void BindDataSource(IQVDataSource* source);
    // The data-event sink alone leaves or joins the current source (nothing else changes).
    void DisconnectSink();
    void ConnectSink();
    virtual void BuildBubbleChart();

    CChartPlotArea* PlotAreaObject() const { return m_plot.get(); }
    CChartLegend* Legend() const { return m_legend.get(); }
    // A hidden legend keeps its element (its formats stay) but is not drawn, and the plot area
    // takes its room.
    bool LegendShown() const { return m_legendShown; }
    void SetLegendShown(bool shown) { m_legendShown = shown; }
    // Where the legend stands: at the right, its rows one under another, or in a band below or
    // above the plot area, its entries side by side.
    enum : int { kLegendRight = 0, kLegendBottom = 1, kLegendTop = 2, kLegendLeft = 3, kLegendCorner = 4 };
    int LegendPosition() const { return m_legendPosition; }
    // Positions outside these are the right.
    void SetLegendPosition(int position);
    CChartTitle* Title(int index) const;
    CLayoutManager& LayoutManager() { return m_layout; }
    IDrawing* RootDrawing() const { return m_root; }
    // The next build makes a new root drawing.
    void ReleaseRootDrawing();
    IAttributeSet* DefaultAttributes() const { return m_defaults; }
    // The chart's graphics object (borrowed; null when it could not be made).
    IUnknown* GraphicsObject() const { return m_graphics; }
    LONG LockUpdates() const { return m_lockUpdates; }
    void SetLockUpdates(LONG lock) { m_lockUpdates = lock; }
    bool Loading() const { return m_loading != 0; }
    void SetLoading(bool on) { m_loading = on ? 1 : 0; }
    float GapUnit() const;
    float MarkerSize() const;
    // The host the drawings go to (borrowed; null: none).
    void SetHost(IChartHost* host) { m_host = host; }
    // The sink's connection cookie (0xFEFEFEFE while not connected).
    DWORD SinkCookie() const;

private:
    class Sink;
    // A counted reference to the new shape (null on failure).
    IDrawing* CreateBackgroundShape(float l, float t, float r, float b, IDrawingGroup* group, IAttributeSet* set);
    void BuildTree(int type, int subtype, bool restoring);
    // The boxes of the plot area, the legend, the category axis title, the chart title and the
    // secondary value axis's title as shares of the chart's width and height (left, top, right,
    // bottom).
    struct Shares {
        float plot[4], legend[4], axisTitle[4], title[4], secondTitle[4];
    };
    // The secondary value axis is drawn and has a title.
    bool SecondTitleShown() const;
    Shares LayoutShares() const;
    // A chart read from a file: its axes scale by the workbook rule.
    // The value axis's label size in points (10 where it has none).
    float ValueLabelSize() const;
    // A file's chart whose category labels stand under a horizontal axis.
    bool FileLabelRow() const;
    bool FileRule() const;
    // The share of the chart's height the chart title's lines after its first take.
    float TitleLinesRoom() const;
    // The chart title's lines at its size as a share of the chart's height (at most 0.4); 0
    // without a title's text.
    float TitleShare() const;
    // The chart title's font size in points (10 without one).
    float TitleSize() const;

    CLayoutManager m_layout;
    std::unique_ptr<CChartPlotArea> m_plot;
    std::unique_ptr<CChartLegend> m_legend;
    // The chart's title, the category and value axes' titles and the secondary value axis's.
    std::unique_ptr<CChartTitle> m_titles[4];
    IDrawing* m_root = nullptr;
    IAttributeSet* m_defaults = nullptr;
    IUnknown* m_graphics = nullptr;
    LONG m_lockUpdates = 0;
    // The type and subtype the series were last laid out as (-1 before the first layout).
    int m_laidOutType = -1, m_laidOutSubtype = -1;
    int m_loading = 0;
    IChartHost* m_host = nullptr;
    Sink* m_sink = nullptr;
    bool m_legendShown = true;
    int m_legendPosition = kLegendRight;
};

} // namespace qvchart
