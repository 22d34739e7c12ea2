// The pivot field task pane: the fields of the pivot table being designed, and four links that
// add the selected fields to the table's row, page, column or data area.
#pragma once

#include "libs/qvcore/panes/PaneBase.h"
#include "platform/mfcui/StdControls.h"
#include "apps/qvcalc/pivot/PivotTableUI.h"

#include <vector>

// The pane notification of the pivot table view the pane serves (its data).
enum : int { PaneNotifyPivotView = 205 };

class CSPivotPane : public COrvantaPaneBase {
public:
    enum : UINT { IdHeading = 1, IdFields = 2, IdRows = 3, IdPages = 4, IdColumns = 5, IdData = 6 };

    CSPivotPane();
    ~CSPivotPane() override;

    using CWnd::Create;
    // The hidden pane window (title 10675) with its panel; FALSE when the window cannot be made.
    BOOL Create(const RECT& rect, CWnd* parent, UINT nID);

    // String 10675.
    CString getName() override;
    // Code 205: the view the pane now serves; other codes do nothing.
    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    void onActivate() override {}
    void onDeactivate() override {}

    // The field list's entries (kept sorted by the list).
    void FillFieldList(const std::vector<orvanta::types::CString>& fields);
    // Links 3-6: the selected fields, in list order, to rows, pages, columns or data.
    void OnLinkClick(UINT id);

    CSPivotTableUI* GetPivotView() const { return m_pView; }
    CListBox& GetFieldList() { return m_fields; }
    CXTPTaskPanel& GetPanel() { return m_panel; }

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CSPivotTableUI* m_pView = nullptr; // not owned
    CXTPTaskPanel m_panel;
    CListBox m_fields;
};

class COrvantaPanesManager;
// The main frame's pivot field pane, registered with its panes manager; nothing without a frame
// window, and a pane whose window cannot be made or whose name is taken is dropped.
void CreatePivotPane(CXTPMDIFrameWnd* frame, COrvantaPanesManager& panes);
