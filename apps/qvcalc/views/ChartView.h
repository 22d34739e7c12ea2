// CSChartView: the view of a chart sheet. The sheet's one chart fills the window at 90 %, centred;
// it is drawn through the drawing library, opens for in-place editing on a double click (a click
// ends the editing), takes the chart commands through the chart command handler, shows the chart
// menu on a right click and prints on one page fitted to the printable area.
#pragma once

#include "apps/qvcalc/views/BaseView.h"
#include "apps/qvcalc/views/ChartSheetGeometry.h"
#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/objects/ObjectInterfaces.h"

#include <vector>

struct AFX_CMDHANDLERINFO;
struct CSPrintJob;
struct IQVChart;
struct tagFORMATETC;
struct tagSTGMEDIUM;
class CDC;
class CSWorkbook;
class HANDLER_chart;

namespace qvo::zoo::ole {
class I_ole_object;
}

// The chart commands' menu of a chart sheet (its first submenu is shown).
inline constexpr UINT CSIDM_CHART_MENU = 11471;

class CSChartView : public CSBaseView {
public:
    CSChartView();
    ~CSChartView() override;

    // A chart sheet whose drawing layer holds its chart; the older item-based chart sheets are
    // shown by the worksheet's view.
    static bool ShowsSheet(CSDoc& sheet);

    // First the chart command handler, then the view's own commands; TRUE when taken.
    BOOL RouteCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
    BOOL OnCommand(UINT id) override;

    void ActivateSheet() override;
    // Another sheet takes the window: the editing ends, the chart is let go and the frame no
    // longer names this window as its sheet view.
    void DeactivateSheet() override;
    // Hint 24 ends the chart's in-place editing; other hints change nothing.
    void OnUpdate(CSBaseView* sender, LPARAM hint, const void* object) override;
    void OnDraw(HDC dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    // The right button's release shows the chart menu at that point (screen coordinates).
    void OnRButtonUp(UINT flags, int x, int y) override;
    void OnContextMenu(HWND window, int x, int y) override;
    void OnDestroy() override;

    // Keeps the chart at 90 % of the window, centred, unless it is within 10 points of that.
    void FitChartToView();
    // Ends the chart's in-place editing; nothing without a chart.
    void CloseChart();

    // ---- printing: one page, the window's page fitted to the printable area ----
    // The number of pages (1 with a chart, 0 without); the printable rectangle of the sheet on
    // the printer becomes the device rectangle the page is printed into.
    int BeginPrinting(HDC printer);
    using CSBaseView::BeginPrinting;
    // The page's header and footer (the job's options and page), then the chart, laid out on
    // dc's attribute DC (the printer) and drawn on its output DC.
    void PrintPage(CDC* dc, const CSPrintJob& job);
    void EndPrinting() override;

    // ---- chart sheets in print jobs of the workbook's window ----
    // A page (1 | sheet << 24) for each chart sheet this view shows, merged into a job's pages
    // in sheet order: scope 2 every sheet's, another scope the active sheet's only.
    static void AddChartSheetPages(CSWorkbook& book, std::vector<DWORD>& pages, int scope);
    // The current page of a job whose active sheet is a chart sheet: its header and footer, then
    // its chart fitted to the sheet's printable area as on a page of its own. The chart this view
    // shows prints at the window's proportions; another sheet's at its own 90 % page. Nothing for
    // a sheet without a chart.
    void PrintSheetPage(CDC* dc, const CSPrintJob& job);

    // Each edge scaled from 96 to the device's pixels per inch.
    static void ScaleRectToDevice(HDC dc, RECT* rect);
    // The chart drawn into an enhanced metafile: only CF_ENHMETAFILE of the whole object (index
    // -1) with both pointers given; FALSE otherwise.
    BOOL RenderData(const tagFORMATETC* format, tagSTGMEDIUM* medium);

    // ---- what tests look at ----
    qvo::TPtr<qvo::I_the_object> ChartObject() const { return m_chartObject; }
    IQVChart* Chart() const { return m_chart; }
    HANDLER_chart* ChartHandler() const { return m_cmdHandler; }
    const chartsheet::DRect& ViewRect() const { return m_rcView; }
    const chartsheet::DRect& PageRect() const { return m_rcPage; }
    const chartsheet::DRect& PrintRect() const { return m_rcPrint; }
    // The chart object's rectangle in points; empty without a chart.
    chartsheet::DRect ChartRectForTesting() const;

private:
    // Drops the chart held (the handler lets go of it first).
    void ReleaseChart();
    // The context under the workbook's drawing context, with the host keys, and the graphics
    // object (steps a to c of the first activation); false when no graphics object results.
    bool EnsureGraphics();
    // The chart drawn through the graphics object, the page rectangle (points) mapped onto the
    // device rectangle.
    void DrawChart(HDC dc, const qvo::ctx::c_ctx& ctx, const qvo::TPtr<qvo::I_the_object>& chart,
                   const chartsheet::DRect& device, const chartsheet::DRect& page);
    // page fitted to the sheet's printable area on the printer, in device pixels.
    static chartsheet::DRect PrintRectFor(HDC printer, CSDoc& sheet, const chartsheet::DRect& page);

    qvo::ctx::c_ctx m_ctx = qvo::ctx::c_ctx::local();
    HANDLER_chart* m_cmdHandler = nullptr; // counted
    qvo::TPtr<qvo::I_the_object> m_chartObject;
    qvo::TPtr<qvo::I_entity> m_chartEntity;
    qvo::zoo::ole::I_ole_object* m_pOleObject = nullptr; // not counted: m_chartEntity holds it
    IQVChart* m_chart = nullptr;                          // counted
    qvo::TPtr<qvo::gfx::I_old_gfx> m_gfx;
    chartsheet::DRect m_rcView;
    chartsheet::DRect m_rcPage;
    chartsheet::DRect m_rcPrint;
    CSDoc* m_shownSheet = nullptr; // the sheet whose chart is held
    bool m_printing = false;
};
