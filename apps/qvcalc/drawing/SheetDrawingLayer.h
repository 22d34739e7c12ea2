// The drawing layer of a sheet window: the view's drawing-object context (a level-6
// sub-context of the workbook's) with its window driver, tools, selection, layers and sheet
// layout over the shown sheet, kept in step with the grid's zoom and scrolling, and painted
// over the grid.
#pragma once

#include "apps/qvcalc/drawing/SheetStub.h"
#include "libs/qvo/layout/Layout.h"

#include <string_view>

struct ISurface;
struct AFX_CMDHANDLERINFO;
class CView;
class CSWorkbook;
class CSGridView;
class HANDLER_chart;
class I_cmd_handler_base;

namespace qvo {
class I_layers_manager;
namespace signals {
class I_listener;
}
} // namespace qvo

class CSSheetDrawingLayer {
public:
    // Builds the machinery for the window (0 for a window-less view); hostView is the window's
    // view object, which embedded objects activate in place in (null for none).
    CSSheetDrawingLayer(CSWorkbook& workbook, HWND window, CView* hostView = nullptr);
    ~CSSheetDrawingLayer();
    CSSheetDrawingLayer(const CSSheetDrawingLayer&) = delete;
    CSSheetDrawingLayer& operator=(const CSSheetDrawingLayer&) = delete;

    const qvo::ctx::c_ctx& Context() const { return m_ctx; }
    // Publishes the sheet (root group and undo host) and lays the view out over it.
    void ShowSheet(STUB_sheet* sheet);
    STUB_sheet* Sheet() const { return m_sheet.get(); }
    // Drawing units to window pixels: px = origin + units × zoom.
    void SyncLayout(const RECT& client, double zoom, double originX, double originY);
    // Renders and draws the objects over what the device context holds inside clip; notes
    // other than comments are hidden when hideNotes (printing, metafiles).
    void Paint(HDC dc, const RECT& clip, const calcdraw::ObjectOptions& options, bool hideNotes);

    // While the pointer is captured or the driver holds a lock, every command but paste
    // special (57639), shape fill colour (42010) and print preview (57609) is swallowed.
    bool SwallowsCommand(UINT id) const;
    // The size typed into the width or height box, in points: the text in the user's units
    // (factor from points, under key 0x57), values below 1 raised to 1; 0 for no number.
    double SizeFromBoxText(std::u16string_view text) const;
    // The surface's size (it grows with the window and never shrinks).
    SIZE SurfaceSizeForTesting() const;
    qvo::TPtr<qvo::I_entity> DriverForTesting() const { return m_driver; }

    // The window's mouse, key and cursor messages go to the drawing layer's driver first (not
    // while the objects' context menu is tracked); true when the driver consumed the message.
    bool RouteWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The trackers made again for what the sheet now shows (nothing while a tool holds the
    // pointer or before the sheet was laid out).
    void RelayOut();
    // Whether a tool holds the pointer (a drag or a drawing in progress).
    bool HoldsPointer() const;
    // After a drawing step is undone or redone: the commands hear of the change and the layout
    // makes its trackers again.
    void RefreshAfterStep();
    // 0 only while the objects' context menu is tracked.
    bool routeInput = true;
    // The view the layer's signals repaint, and whose window the commands go to; its font and
    // chart command handlers are made with it.
    void AttachView(CSGridView* view);
    CSGridView* View() const { return m_view; }
    // The font and chart handlers' routing of a command, update or notification.
    bool RouteHandlers(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);
    HANDLER_chart* ChartHandler() const { return m_chartHandler; }
    // What the layer's bus tells the view: repaints, the context menu, the selection's tabs.
    void OnSignal(const qvo::ctx::c_ctx& ctx, LONG code);

    // The comment note shown by hovering and the one opened by command.
    qvo::TPtr<qvo::I_entity> hoverNote;
    qvo::TPtr<qvo::I_entity> editNote;

private:
    // One drawing pass of the objects onto the DC.
    // clip in window pixels: the part of the sheet it shows is what the objects are drawn for.
    void DrawOnto(HDC dc, const RECT& clip, const calcdraw::ObjectOptions& options, bool hideNotes);
    qvo::ctx::c_ctx m_ctx = qvo::ctx::c_ctx::local();
    qvo::TPtr<STUB_sheet> m_sheet;
    qvo::TPtr<qvo::I_root_group> m_root;
    qvo::TPtr<qvo::I_sheet_layout> m_layout;
    qvo::TPtr<qvo::I_layers_manager> m_layers;
    qvo::TPtr<qvo::I_entity> m_driver;
    qvo::TPtr<qvo::I_entity> m_commands;
    qvo::TPtr<qvo::I_entity> m_bus;
    qvo::TPtr<qvo::I_entity> m_bookBus; // the workbook's, when it has one
    qvo::TPtr<qvo::I_document_layout> m_documentLayout;
    qvo::TPtr<qvo::signals::I_listener> m_listener;
    bool m_installed = false;
    // The mapping of the last SyncLayout: px = origin + units × zoom.
    double m_zoom = 1.0, m_originX = 0.0, m_originY = 0.0;
    ULONG m_seenMembership = 0; // the sheet's membership count when the layout was last made
    ISurface* m_surface = nullptr; // counted
    CSGridView* m_view = nullptr;
    I_cmd_handler_base* m_fontHandler = nullptr; // counted
    HANDLER_chart* m_chartHandler = nullptr;     // counted
};

namespace calcdraw {

// The grid view's drawing layer paints the shown sheet's objects over the cells (kind 0
// screen, 1 printer, 2 metafile); nothing for a sheet without objects.
void PaintViewDrawings(CSGridView& view, HDC dc, int kind);
// Message 2128 to the main frame: the chart tab (37277) shown for a selected chart, the drawing
// tab (42164) for any other selected object, both hidden without a selection. Answers the
// selected chart (a reference for the caller), null for none.
inline constexpr UINT kShowContextualTab = 2128;
inline constexpr UINT kChartFormatTab = 37277;
inline constexpr UINT kDrawingTab = 42164;
IQVChart* OnSelectionChanged(HWND mainFrame, qvo::TPtr<qvo::I_entity> root, const qvo::ctx::c_ctx& ctx);
// The view's layer over the shown sheet, mapped by the grid's zoom and scrolling (the scrolling
// pane's rectangle out when asked); null for a view without sheet.
CSSheetDrawingLayer* SyncViewDrawings(CSGridView& view, RECT* paneRect = nullptr);
// The drawing layer's part of a view update: 7 and 8 (cells moved) send the scene-changed
// notice to every sheet, 23 (a drawing step) and 0x80000000 repaint, 24 returns to the free
// tool. Nothing for a view whose layer was never made.
void OnDrawingHint(CSGridView& view, LPARAM hint);
// Lets go of the view's drawing layer.
void ReleaseViewDrawings(CSGridView& view);
// The view's drawing layer, made on first need (null for a view without sheet or workbook).
CSSheetDrawingLayer* ViewDrawingLayer(CSGridView& view);
// The view's drawing layer when one was made; null otherwise (nothing is made).
CSSheetDrawingLayer* FindViewDrawingLayer(const CSGridView& view);
// The objects' context menu (17113) for the layer's selection, with the chart submenu (11471)
// at 4 after a separator when the one selected object is a chart. Its popup is null without a
// selection, window or menu resource. The submenu is taken out before both menus go.
class CSObjectsMenu {
public:
    explicit CSObjectsMenu(CSSheetDrawingLayer& layer);
    ~CSObjectsMenu();
    CSObjectsMenu(const CSObjectsMenu&) = delete;
    CSObjectsMenu& operator=(const CSObjectsMenu&) = delete;
    HMENU Popup() const { return m_popup; }

private:
    HMENU m_menu = nullptr, m_popup = nullptr, m_chartMenu = nullptr;
    bool m_chartInserted = false;
};
// That menu at the cursor; nothing without a selection.
void ShowObjectContextMenu(CSSheetDrawingLayer& layer);

} // namespace calcdraw
