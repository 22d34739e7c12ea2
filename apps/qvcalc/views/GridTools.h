// The grid's mouse tools: a tool answers hit tests for a purpose (0 cursor, 1 left press,
// 2 right press, 3 double click) and, once it captured a press, the moves, ticks and release.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <string>
#include <vector>

class CSGridView;
struct CSRangeNodeView;

class CSGridTool {
public:
    explicit CSGridTool(CSGridView* view, UINT cursorId = 10030) : m_pView(view), m_nCursorId(cursorId) {}
    virtual ~CSGridTool();
    virtual BOOL HitTest(UINT flags, POINT pt, int kind) = 0;
    UINT GetCursorId() const { return m_nCursorId; }
    // TRUE: the tool captures the following input.
    virtual BOOL OnLButtonDown(UINT, POINT) { return FALSE; }
    virtual BOOL OnLButtonDblClk(UINT, POINT) { return FALSE; }
    // TRUE: the capture ends.
    virtual BOOL OnLButtonUp(UINT, POINT) { return TRUE; }
    virtual BOOL OnRButtonDown(UINT, POINT) { return FALSE; }
    virtual BOOL OnRButtonUp(UINT, POINT) { return TRUE; }
    virtual void OnMouseMove(UINT, POINT) {}
    virtual void OnTimer(UINT_PTR) {}
    // FALSE: the tool lets the capture go. Escape's release ends the gesture; any other key's
    // refreshes the cursor and keeps it running, so letting go of Ctrl or Shift before the
    // button does not end a drag.
    virtual BOOL OnKeyUp(UINT key) { return KeepsDragAtKey(key); }
    // Shows the tool's cursor; TRUE when it set one.
    virtual BOOL SetToolCursor();
    // While capturing: TRUE keeps the gesture running; Escape never does. The grid handles the
    // key afterwards either way.
    virtual BOOL OnKeyDown(UINT key) { return KeepsDragAtKey(key); }
    // Feedback drawn again after the view repainted.
    virtual void PaintOverlay(HDC) {}
    int GetDragState() const { return m_nDragState; }
    virtual void Cancel() { m_nDragState = 0; }
    // 1: the tool's selection feedback shows in its focused look; SetFocusState answers the old state.
    virtual int GetFocusState() const { return m_nFocusState; }
    virtual int SetFocusState(int state);
    // The feedback, drawn only in the focused look.
    void DrawFocusFeedback(HDC dc);
    virtual void DrawFeedback(HDC) {}

protected:
    // FALSE for Escape; any other key shows the tool's cursor and answers TRUE.
    BOOL KeepsDragAtKey(UINT key);

    CSGridView* m_pView;
    UINT m_nCursorId;
    int m_nDragState = 0; // 0 idle, 1 left drag, 2 right drag
    int m_nFocusState = 0;
};

// A tool whose drag scrolls the grid while the pointer is held outside the pane; its feedback
// is a region that it paints on the window.
class CSGridScrollTool : public CSGridTool {
public:
    using CSGridTool::CSGridTool;
    // Never takes a press of its own.
    BOOL HitTest(UINT, POINT, int) override { return FALSE; }
    // A running gesture lets go of the pointer and its auto-scroll timer.
    void Cancel() override;
    // Paints the feedback region on the DC (nothing here).
    virtual void PaintFeedback(HDC, HRGN, int) {}
    // On the window: the objects' feedback is taken off, then the region painted.
    void RepaintFeedback(HRGN region);
    // The point is held inside its pane (and the window); with a button down (MK_LBUTTON or
    // MK_RBUTTON) the tool then tracks it. Answers TrackPoint's answer, 0 without a button.
    int TrackClamped(UINT flags, POINT pt);
    // The same at the cursor, with the gesture's button.
    int TrackClampedAtCursor();
    // The tracking feedback painted on the DC.
    void PaintFeedbackOn(HDC dc);
    // The tool follows the point (client coordinates); nothing here.
    virtual int TrackPoint(POINT) { return 0; }
    // The tracking feedback's region (empty here).
    virtual void GetTrackRegion(HRGN, int) const {}
    // Keeps of the region only what lies on the cells.
    void ClipToCells(HRGN rgn) const;

protected:
    // The view's auto-scroll timer, when running, is killed.
    void StopAutoScroll();
};

// Column (rows = false) or row resizing at a header border: a drag sets the size (0 to 16384
// pixels; whole-row or whole-column selections take it together), a double click fits it.
class CSResizeTool : public CSGridTool {
public:
    static constexpr int kMaxSize = 16384;

    CSResizeTool(CSGridView* view, bool rows) : CSGridTool(view, rows ? 10029 : 10028), m_rows(rows) {}
    // Not while a cell is edited; within 3 pixels of a boundary in the header (the boundary
    // above or left of a line belongs to the nearest shown line before it).
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    // While the drag runs the name box shows the size; at its end the range again.
    BOOL OnLButtonDown(UINT flags, POINT pt) override;
    BOOL OnLButtonDblClk(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    BOOL OnLButtonUp(UINT flags, POINT pt) override;
    // A right-button drag of a boundary resizes as a left one does.
    BOOL OnRButtonDown(UINT flags, POINT pt) override;
    BOOL OnRButtonUp(UINT flags, POINT pt) override;
    void Cancel() override;
    int GetIndex() const { return m_index; }
    // The size the pointer gives (sheet pixels, 0 to 16384).
    int SizeAt(POINT pt) const;
    // The size as the status text shows it: in the sheet's stored units.
    std::u16string GetStatusText(POINT pt) const;
    // Shown pixels (zoom undone) back to the sheet's stored units.
    int ToStoredUnits(int pixels) const;

private:
    void DrawGuide();
    void Apply(int size);
    BOOL Begin(POINT pt, int state);
    BOOL Finish(int state, POINT pt);
    void ShowStatus(POINT pt);
    void ShowRange();

    bool m_rows;
    int m_index = -1;    // the line being resized
    int m_startPos = 0;  // the pointer's sheet position when the drag began
    int m_guide = -1;    // client position of the guide line (-1: not drawn)
    int m_startSize = 0; // the line's size in sheet pixels when the drag began
};

// The default tool: presses select cells, whole columns or rows (on headers) or the sheet (the
// corner); Shift extends, Ctrl adds a range; a drag extends the current range with auto-scroll.
class CSGridSelTool : public CSGridScrollTool {
public:
    explicit CSGridSelTool(CSGridView* view) : CSGridScrollTool(view) {}
    // One state with the view's selection look (the outline of an inactive pane is not drawn).
    int GetFocusState() const override;
    int SetFocusState(int state) override;
    // The feedback region of one range in client pixels, parts as bits: 1 the range with its
    // right and bottom edges (one pixel smaller each side when several ranges are selected), 2
    // the three-pixel frame of a single range, 4 its fill handle (16: reaching one pixel further
    // up and left), 8 the active cell cut out. While the view points at references it is a
    // one-pixel outline along the inside of the range whatever the parts. FALSE, and an empty
    // region, for a range that shows in no pane.
    BOOL GetRangeRegion(HRGN rgn, const RECT& range, POINT active, int redraw, BOOL several, UINT parts) const;
    // Every range's region together (one range: its own answer; several: TRUE).
    BOOL GetListRegion(HRGN rgn, const std::vector<CSRangeNodeView>& list, POINT active, int redraw,
                       UINT parts) const;
    // While pointing, the pointed outline of the list; otherwise an empty region. TRUE.
    BOOL GetFeedbackRegion(HRGN rgn, const std::vector<CSRangeNodeView>& list, POINT active, int redraw) const;
    // Nothing on a metafile DC.
    static void InvertFeedback(HDC dc, HRGN rgn);
    // The whole selection's outline and fill handle (the pointed outline while pointing), inverted.
    void DrawFeedback(HDC dc) override;
    // kind 1 sets the current range, 2 adds the range, 3 makes it the selection; others nothing.
    void ApplySelection(const RECT& range, POINT active, int kind);
    // Applies the selection and shows only what changed: the pointed outline is inverted where
    // it changed; elsewhere the cells and headings whose look changed are repainted. Nothing
    // when the range and active cell stay.
    void ShowSelection(const RECT& range, POINT active, int kind);
    // The point clamped into the cells shown, then tracked as its cell.
    void TrackToPoint(POINT pt, int kind);
    // Extends the current range to the point (kind 1); answers 1.
    int TrackPoint(POINT pt) override;
    // Kind 3 selects the cell alone; else the current range runs from its first corner to the
    // cell (whole rows change only in their rows, whole columns in their columns, the whole
    // sheet not at all); a merged cell stands for its area.
    void TrackToCell(int column, int row, int kind);
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    BOOL OnLButtonDown(UINT flags, POINT pt) override;
    // Inside the selection (cells, or lines of a selection of whole lines) the context menu
    // shows at once and nothing is captured; elsewhere the press selects as a left press does
    // and the menu shows at the release.
    BOOL OnRButtonDown(UINT flags, POINT pt) override;
    BOOL OnRButtonUp(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    BOOL OnLButtonUp(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;
    // Escape is not the tool's; another key keeps the gesture running (and sets the tool's
    // cursor) only while Ctrl, Shift or Alt is held.
    BOOL OnKeyDown(UINT key) override;
    // Only over a link or at a small zoom (the window's own cursor stays otherwise).
    BOOL SetToolCursor() override;
    // The context menu for the selection: 11460 the whole sheet, 11457 whole rows, 11456 whole
    // columns, else 11474 when the active cell (or its merged area's far column) holds a
    // comment and 11455 when not.
    UINT ContextMenuId() const;
    // The menu at the cursor; its command goes to the view's window. A missing menu shows none.
    void ShowContextMenu();
    // mode 3 moves the selection to the cell, 1 extends the current range to it.
    void MoveSelection(int column, int row, int mode);
    void SelectRangeWithActiveCell(const RECT& range, POINT active);
    // 10021 over a hyperlink cell, 10031 at a zoom of 50 % or less, else 10030.
    UINT CursorIdAt(POINT pt);
    // Web and mail addresses go to the shell; anything else (a document macro, a program, a
    // file) only after the user confirms it by name.
    void OpenHyperlink(const std::u16string& link);
    // Where links go instead of the shell (null: the shell).
    static void SetShellOpenForTesting(std::function<void(const std::u16string&)> open);

private:
    // 0 cells, 1 column headers, 2 row headers, 3 the corner: of the last hit test, and of the
    // gesture running (cursor hit tests during a drag must not change it).
    int m_hitKind = 0;
    int m_kind = 0;
    POINT m_last{0, 0};
    POINT m_pressCell{0, 0};
    bool m_moved = false;
    void DragTo(POINT pt);
    // Runs a change of the selection and shows the difference it made.
    void Changing(const std::function<void()>& change);
};

// The pan cursor for the pointer's distance from the anchor (a step per 20 pixels).
UINT CSPanCursorId(POINT pt, POINT anchor);

// The middle-button pan: ticks scroll by the pointer's distance from the anchor.
class CSPanTool : public CSGridTool {
public:
    explicit CSPanTool(CSGridView* view) : CSGridTool(view) {}
    BOOL HitTest(UINT, POINT, int) override { return FALSE; }
    void OnTimer(UINT_PTR id) override;
};
