// The grid view's pivot tool: a press on the drop-down button of a running pivot table's field
// label opens the field's filter list below the label; a right press on a pivot table attaches
// it and lets the view's controller open its context menu. Elsewhere it selects as the
// selection tool does.
#pragma once

#include "apps/qvcalc/views/GridTools.h"
#include "support/qvpivot/Subtotals.h"

#include <memory>

class CPivotFilterDropDown;

class CSPivotTool : public CSGridSelTool {
public:
    static constexpr UINT kCursorId = 10023;
    // The decorator kind of a pivot field label's drop-down button.
    static constexpr BYTE kDecorator = 3;

    explicit CSPivotTool(CSGridView* view);
    ~CSPivotTool() override;

    // Right press (2): the cell lies in a pivot table of the active sheet; cursor (0), left
    // press (1) and double click (3): the cell carries the pivot drop-down button. Never while
    // a cell is edited.
    BOOL HitTest(UINT flags, POINT pt, int kind) override;
    // On the button: the filter list (refilled only for another field). Elsewhere in the cell:
    // the selection tool's press.
    BOOL OnLButtonDown(UINT flags, POINT pt) override;
    BOOL OnLButtonDblClk(UINT, POINT) override { return FALSE; }
    // The table attached and its controller's right press; when that opened nothing, the
    // selection tool's (the grid's context menu).
    BOOL OnRButtonDown(UINT flags, POINT pt) override;

    // The list's OK (message 0x8001 to the view's window): the edited filter to the table.
    // False when no list was filled or the table refused it.
    bool ApplyFilter();
    CPivotFilterDropDown* GetDropDown() const { return m_dropDown.get(); }
    const orvanta::types::CString& GetShownFieldName() const { return m_shownFieldName; }

private:
    bool OnButton(POINT pt, POINT cell) const;

    std::unique_ptr<CPivotFilterDropDown> m_dropDown;
    orvanta::types::CString m_shownFieldName;
    orvanta::pivot::CValueFilter m_filter;
    bool m_hasFilter = false;
    bool m_selecting = false; // the press went to the selection tool
};
