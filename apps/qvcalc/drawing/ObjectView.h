// CSQVObjectView: the worksheet's view level that puts the drawing layer over the grid. Window
// messages reach the layer's driver before the grid, so objects are picked, moved and drawn out
// with the mouse; commands reach the layer's font and chart handlers and the drawing commands
// (order, grouping, alignment, formats, insertion, the objects' clipboard) before the grid's own.
#pragma once

#include "apps/qvcalc/views/OleObjectView.h"

struct AFX_CMDHANDLERINFO;
struct tagNMHDR;
struct tagFORMATETC;
struct tagSTGMEDIUM;
struct ISurface;

// Paste Special: the text being edited in an object takes it, else the grid.
inline constexpr UINT ID_EDIT_PASTE_SPECIAL = 57639;

class CSQVObjectView : public CSObjectView {
public:
    CSQVObjectView();
    ~CSQVObjectView() override;

    BOOL OnCommand(UINT id) override;
    // A command, update (pExtra the CCmdUI) or notification of the drawing layer's: TRUE when
    // the layer took it. A command no object answers goes on to the grid.
    BOOL RouteDrawingCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonUp(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    BOOL OnSetCursor(UINT hitTest) override;

    // While a print job lays the view out for the printer, the window shows the picture it
    // showed when the job began (grey where the window has grown since), and erases nothing.
    // Printers and metafiles are drawn as always. Without an off-screen surface nothing is kept.
    void FreezeScreenImage(bool freeze) override;
    bool IsScreenFrozen() const { return m_frozen; }
    void OnDraw(HDC dc) override;
    BOOL OnEraseBkgnd(HDC dc) override;

    // A chart of the type over the selected cells, placed below them (the chart galleries); false
    // when none could be made.
    bool InsertChartFromSelection(LONG type, LONG subType);

    // The view drawn into an enhanced metafile for the medium: only CF_ENHMETAFILE of the whole
    // object (index -1); size (0.01 mm) is the picture's, widened by 5 screen pixels. False, the
    // medium untouched, for anything else or a missing argument.
    bool RenderData(const SIZE* size, const tagFORMATETC* format, tagSTGMEDIUM* medium);

    // The drawing-layer code a shape command fires (align, distribute, flip, rotate, nudge,
    // shadow nudge, object defaults); 0 for other ids.
    static LONG ShapeCommandCode(UINT id);

private:
    // The message to the view's drawing layer first; true when the layer consumed it.
    bool RouteToLayer(UINT message, WPARAM wParam, LPARAM lParam);
    bool CopyOrCutObjects(bool cut);
    bool PasteObjects();
    bool PasteSpecialThroughLayer();
    bool OnInsertCommand(UINT id);
    // The ribbon's drawing requests: a shape picked in the galleries (42142, 42171), the gallery's
    // status, and attribute sets applied to or read from the selected objects (1001).
    bool OnDrawingNotify(UINT id, UINT code, tagNMHDR& header, LRESULT& result);

    ISurface* m_snapshot = nullptr; // counted; only while frozen
    bool m_frozen = false;
};
