// The grid's mouse tools: a tool answers hit tests for a purpose (0 cursor, 1 left press,
// 2 right press, 3 double click) and, once it captured a press, the moves, ticks and release.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <string>

class CSGridView;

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
    // FALSE: the tool lets the capture go.
    virtual BOOL OnKeyUp(UINT) { return FALSE; }
    // While capturing: TRUE keeps the gesture running (the key is the tool's).
    virtual BOOL OnKeyDown(UINT) { return FALSE; }
    // Feedback drawn again after the view repainted.
    virtual void PaintOverlay(HDC) {}
    int GetDragState() const { return m_nDragState; }
    virtual void Cancel() { m_nDragState = 0; }

protected:
    CSGridView* m_pView;
    UINT m_nCursorId;
    int m_nDragState = 0; // 0 idle, 1 left drag, 2 right drag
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
    // The size as the status text shows it.
    std::u16string GetStatusText(POINT pt) const;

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
class CSGridSelTool : public CSGridTool {
public:
    explicit CSGridSelTool(CSGridView* view) : CSGridTool(view) {}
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
    BOOL OnKeyUp(UINT key) override { return OnKeyDown(key); }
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
