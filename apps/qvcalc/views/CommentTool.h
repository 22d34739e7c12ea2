// CSGridCommentTool: a press in the top-right corner of a cell with a comment shows the cell's
// note after 100 ms without selecting the cell; the comment commands open a cell's comment.
#pragma once

#include "apps/qvcalc/views/GridTools.h"

enum : UINT_PTR { CSTIMER_COMMENT = 12 };

enum : UINT {
    ID_S_RBNS_EDIT_COMMENT = 37416,
    ID_S_INSERT_COMMENT = 37209,
    ID_S_DELETE_COMMENT = 37211,
};

class CSGridCommentTool : public CSGridTool {
public:
    static constexpr UINT kDelay = 100;

    explicit CSGridCommentTool(CSGridView* view) : CSGridTool(view, 10030) {}
    ~CSGridCommentTool() override;

    // Within 6 pixels of the top-right corner of a cell that has a comment: the cell is remembered and the timer started. Elsewhere a running timer stops
    // and the note this tool showed goes.
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    // The press is swallowed: the cell is not selected.
    BOOL OnLButtonDown(UINT, POINT) override { return FALSE; }
    // Only the comment timer: the remembered cell's note shows.
    void OnTimer(UINT_PTR id) override;
    // Opens the comment of the cell's merged area's anchor for editing, making it when absent.
    void EditComment(int column, int row);
    // The comment being edited closes (its note hides); nothing when none is open.
    void FinishEdit();
    POINT GetCell() const { return m_cell; }
    UINT_PTR GetRunningTimer() const { return m_timer; }
    // The anchor of the merged region holding the cell (the cell itself when none does).
    POINT AnchorOf(POINT cell) const;

private:
    UINT_PTR m_timer = 0;
    POINT m_cell{0, 0};
    bool m_showing = false;
};
