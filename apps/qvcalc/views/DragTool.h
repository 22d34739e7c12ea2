// CSGridDDTool: moving (Ctrl: copying) the selected cells by dragging the selection's border;
// a right drag offers the drop menu where it is released.
#pragma once

#include "apps/qvcalc/views/GridTools.h"

#include <string>

class CSGridDDTool : public CSGridScrollTool {
public:
    explicit CSGridDDTool(CSGridView* view) : CSGridScrollTool(view, 10023) {}
    ~CSGridDDTool() override;

    // Only while no cell is edited and the selection is one range: within the 5-pixel band on
    // the selection's border, the fill handle's square excepted.
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    BOOL OnLButtonDown(UINT flags, POINT pt) override;
    BOOL OnRButtonDown(UINT flags, POINT pt) override;
    void OnMouseMove(UINT flags, POINT pt) override;
    BOOL OnLButtonUp(UINT flags, POINT pt) override;
    BOOL OnRButtonUp(UINT flags, POINT pt) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnKeyDown(UINT key) override;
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

    void TrackTo(POINT pt);
    // Where the selection would land.
    RECT GetMovingRange() const { return m_moving; }
    // 10023; 10022 with Ctrl during a left drag.
    UINT CurrentCursorId() const;
    std::u16string GetStatusText() const;
    // After a right drag: the drop offset the menu's commands use ({0, 0}: none).
    POINT GetDropOffset() const { return m_dropOffset; }
    // The dragged block and its active cell, as they were when the drag began.
    RECT GetSource() const { return m_source; }
    // Ends a right drag's drop: the block is selected where it went, its active cell moved along.
    void EndDrop();
    // The view's tool whose right drag waits for its drop menu's choice; null when none does.
    static CSGridDDTool* PendingDrop(const CSGridView& view);

private:
    void Begin(POINT pt, int state);
    void End();
    HRGN FeedbackRegion() const;
    void Redraw(HRGN old);
    void LeftDone(UINT flags);

    RECT m_moving{0, 0, 0, 0};
    RECT m_source{0, 0, 0, 0};
    POINT m_sourceActive{0, 0};
    POINT m_grab{0, 0};
    RECT m_outer{0, 0, 0, 0};
    RECT m_inner{0, 0, 0, 0};
    POINT m_last{0, 0};
    POINT m_dropOffset{0, 0};
    bool m_shown = false;
};
