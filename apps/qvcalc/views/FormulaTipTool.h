// CSPointTimerTool: a press in the bottom-left corner of a formula cell shows the formula in a
// box below the cell after 100 ms; a press outside every such corner takes the box down.
#pragma once

#include "apps/qvcalc/views/GridTools.h"

#include <memory>

class CRichEditCtrl;

enum : UINT_PTR { CSTIMER_FORMULA_TIP = 5 };

class CSPointTimerTool : public CSGridTool {
public:
    static constexpr UINT kDelay = 100;
    // The longest formula text the box shows.
    static constexpr size_t kMaxText = 1000;

    explicit CSPointTimerTool(CSGridView* view);
    ~CSPointTimerTool() override;

    // Within 6 pixels of the bottom-left corner of a formula cell: the cell and the
    // rectangle below it are remembered and the timer starts (nothing while the box shows).
    // Elsewhere the timer stops and the box goes.
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    // The press itself does nothing else: the cell is not selected.
    BOOL OnLButtonDown(UINT, POINT) override { return FALSE; }
    // Only the tip timer: the box shows the remembered cell's formula (none for a cell that a
    // merged area starting elsewhere covers, or without a formula).
    void OnTimer(UINT_PTR id) override;
    CRichEditCtrl* GetTipBox() const { return m_box.get(); }
    RECT GetTipRect() const { return m_rect; }
    UINT_PTR GetRunningTimer() const { return m_timer; }

private:
    void DestroyBox();

    UINT_PTR m_timer = 0;
    std::unique_ptr<CRichEditCtrl> m_box;
    POINT m_cell{0, 0};
    RECT m_rect{0, 0, 0, 0};
};
