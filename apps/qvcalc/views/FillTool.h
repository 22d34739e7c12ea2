// CSGridFCTool: the fill handle at the bottom-right corner of the selection. Dragging it outward
// continues the selection as a series (Ctrl: copies it), dragging it back into the selection
// clears what is left behind (Ctrl: deletes it); a right drag offers the fill menus instead.
#pragma once

#include "apps/qvcalc/views/GridTools.h"

class CSGridFCTool : public CSGridScrollTool {
public:
    explicit CSGridFCTool(CSGridView* view) : CSGridScrollTool(view, 10026) {}
    ~CSGridFCTool() override;

    // Only while no cell is edited and the selection is one range: within the 7 x 7 square
    // centred on the selection's bottom-right corner in any pane.
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    BOOL OnLButtonDown(UINT flags, POINT pt) override;
    BOOL OnRButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    BOOL OnLButtonUp(UINT flags, POINT pt) override;
    BOOL OnRButtonUp(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnKeyDown(UINT key) override;
    BOOL OnKeyUp(UINT key) override;
    void Cancel() override;
    void PaintOverlay(HDC dc) override;
    // The feedback inverted on the DC.
    void PaintFeedback(HDC dc, HRGN region, int) override;
    // Where the block would land (the fill's target) as a region of the window.
    void GetTrackRegion(HRGN region, int) const override;
    // TrackTo; answers 1.
    int TrackPoint(POINT pt) override
    {
        TrackTo(pt);
        return 1;
    }

    // The pointer (client coordinates) designates a new target.
    void TrackTo(POINT pt);
    // 0 nothing, 1 extend, 2 shrink.
    int GetMode() const { return m_mode; }
    RECT GetSource() const { return m_source; }
    RECT GetTarget() const { return m_target; }
    // 1 left, 2 right, 4 up, 8 down (0: none), from how the target differs from the source.
    int FillDirection() const;
    // 1 columns, 4 rows (0: none).
    int ShrinkDirection() const;
    // 10026; 10025 (10024 shrinking) with Ctrl during a left drag.
    UINT CurrentCursorId() const;
    // The work of a left drag's end, and the selection after it.
    void OnLeftDragDone(UINT flags);
    void Complete();
    // After a right drag: the gesture waits for a command of the fill menus (1 extend, 2
    // shrink; 0 none), and its end.
    int GetPendingState() const { return m_pending; }
    void EndGesture() { m_pending = 0; }
    // The reference text of the range the drag works on ("" with nothing to do).
    std::u16string GetStatusText() const;

private:
    void Begin(UINT flags, POINT pt, int state);
    void End();
    // The feedback's region in client pixels (null for mode 0 with target = source? never).
    HRGN FeedbackRegion() const;
    void Redraw(HRGN old);

    RECT m_source{0, 0, 0, 0};
    RECT m_target{0, 0, 0, 0};
    int m_colStep = 1;
    int m_rowStep = 1;
    int m_mode = 0;
    bool m_skipPaint = false;
    bool m_shown = false;
    POINT m_last{0, 0};
    int m_pending = 0;
    RECT m_anchorRange{0, 0, 0, 0}; // the selection as made when the drag began
    POINT m_anchorActive{0, 0};
};
