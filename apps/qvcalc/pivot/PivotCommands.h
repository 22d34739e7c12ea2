// The pivot table commands of the main frame: inserting a table through the wizard, running
// it, and the Pivot tab's table commands. The frame offers them their ids before the views; the
// one controller follows the frame's current sheet view, and a command finds the stored table
// under the active cell when none is attached.
#pragma once

#include "apps/qvcalc/pivot/PivotTableUI.h"
#include "platform/mfc/CmdTarget.h"

class CSMainFrame;
class CCmdUI;
class CXTPControls;

enum : UINT {
    ID_S_INSERT_PIVOT_TABLE = 37297,
    ID_S_DATA_PIVOTTABLE = 37232,
    ID_S_DATA_RUNPIVOT = 37233,
    ID_S_PIVOT_TABLE_OPTIONS = 37240,
    ID_S_PIVOT_TAB_AUTOFORMAT = 10019,
    ID_S_PIVOT_TAB_MERGE_LABELS = 10020,
    ID_S_PIVOT_TAB_REFRESH = 10026,
    ID_S_PIVOT_PRESERVE_FORMATTING = 15006,
    ID_S_PIVOT_SELECT_ROW_TITLES = 15091,
    ID_S_PIVOT_SELECT_COLUMN_TITLES = 15093,
    ID_S_PIVOT_SELECT_TABLE = 15094,
    ID_S_PIVOT_REMOVE_FIELD = 37482,
    ID_S_PIVOT_REMOVE_AREA = 37239,
    ID_S_PIVOT_TAB_NAME = 10015,
    ID_S_PIVOT_TAB_CAPTION = 10016, // the ribbon's preserve-formatting box: no handler
    ID_S_PIVOT_TAB_COLUMN_GRANDTOTAL = 10017,
    ID_S_PIVOT_TAB_ROW_GRAND_TOTAL = 10018,
    ID_S_PIVOT_TAB_MOVE = 10028,
    ID_S_PIVOT_TAB_CLEAR = 10027,
    IDR_S_PIVOT_CLEAR_POPUP = 10019, // the Clear control's popup: menu resource 10019
    ID_S_PIVOT_CLEAR_FIRST = 15050,  // 15050-15058: the Clear popup's items, no effect
    ID_S_PIVOT_CLEAR_LAST = 15058,
    ID_S_PIVOT_TAB_FIELD_CAPTION = 10022,
    ID_S_PIVOT_TAB_SUBTOTALS = 10023,
    ID_S_PIVOT_TAB_SELECT = 10025,
    ID_S_PIVOT_TAB_FORMAT = 10024,
    ID_S_PIVOT_FIELD_OPTIONS = 15023,
    ID_S_PIVOT_SUBTOTAL_AUTO = 15070,
    ID_S_PIVOT_SUBTOTAL_NONE = 15071,
    ID_S_PIVOT_SUBTOTAL_FIRST = 15072, // 15072-15079: one calculation function each
    ID_S_PIVOT_SUBTOTAL_LAST = 15079,
    ID_S_PIVOT_DESIGNS = 37500,
    ID_S_PIVOT_FIRST_DESIGN = 15120, // 15120-15220: the style sheets in collection order
    ID_S_PIVOT_LAST_DESIGN = 15220,
};

class CSPivotCommands : public CCmdTarget {
public:
    explicit CSPivotCommands(CSMainFrame* frame);
    ~CSPivotCommands() override;
    CSPivotTableUI& GetController() { return m_ui; }

    // The wizard over the current sheet view's workbook; on Finish the new table stands at the
    // active sheet's top-left cell in the design state. The stored table, or null.
    CSPivotTable* InsertPivotTable();

protected:
    afx_msg void OnInsertPivotTable();
    afx_msg void OnUpdateInsertPivotTable(CCmdUI* pCmdUI);
    afx_msg void OnRunPivot();
    afx_msg void OnUpdateAttached(CCmdUI* pCmdUI);
    afx_msg void OnTableOptions();
    afx_msg void OnAutoFormat();
    afx_msg void OnUpdateAutoFormat(CCmdUI* pCmdUI);
    afx_msg void OnMergeLabels();
    afx_msg void OnUpdateMergeLabels(CCmdUI* pCmdUI);
    afx_msg void OnPreserveFormatting();
    afx_msg void OnUpdatePreserveFormatting(CCmdUI* pCmdUI);
    afx_msg void OnRefresh();
    afx_msg void OnSelect(UINT nID);
    afx_msg void OnUpdateSelect(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFieldCommand(CCmdUI* pCmdUI);
    afx_msg void OnFieldOptions();
    afx_msg void OnSubtotal(UINT nID);
    afx_msg void OnUpdateSubtotal(CCmdUI* pCmdUI);
    afx_msg void OnNewStyleSheet();
    afx_msg void OnDesign(UINT nID);
    afx_msg void OnUpdateDesign(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAttachedTable(CCmdUI* pCmdUI);
    afx_msg void OnNoEffect();
    afx_msg void OnNoEffectRange(UINT nID);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnRemoveContextField();
    afx_msg void OnRemoveContextArea();
    afx_msg void OnUpdateTableCaption(CCmdUI* pCmdUI);
    afx_msg void OnTableCaption(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateFieldCaption(CCmdUI* pCmdUI);
    afx_msg void OnFieldCaption(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

public:
    // The calculation function of a subtotal command 15072-15079; -1 for another id.
    static int SubtotalFunction(UINT id);
    // The field the field commands act on: in the running state the field of the active cell,
    // else the one chosen last.
    orvanta::types::CString CurrentField() const;

private:
    // The controller on the current sheet view, with the table under its active cell attached
    // when none is; false without a sheet view.
    bool Bind();
    CSMainFrame* m_frame;
    CSPivotTableUI m_ui;
};

// The Designs popup (37500): one item per pivot style sheet in collection order, command 15120
// and on; what it held before goes.
void FillPivotDesignsPopup(CXTPControls* controls);
// The Subtotals (10023) and Select (10025) popups: their items from the menu resource of the
// same id, the Clear popup (10027) from menu 10019 (a separator starts a group); false for
// another popup or without the menu.
bool FillPivotItemsPopup(UINT control, CXTPControls* controls);
