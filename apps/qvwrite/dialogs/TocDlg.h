// The table of contents dialog: the levels collected, which style feeds which level (or a
// predefined format instead) and the leader.
#pragma once

#include "apps/qvwrite/fields/Toc.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <map>

class CWDocument;

class CWInsertTOCDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14144 };
    using LevelMap = std::map<CString, INT, StyleNameLess>;

    // A new field: three levels, the default heading map.
    CWInsertTOCDlg(CWDocument* document, CWnd* pParent = nullptr);
    // An existing field's settings.
    CWInsertTOCDlg(const GFieldTOC& field, CWDocument* document, CWnd* pParent = nullptr);
    ~CWInsertTOCDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Stores levels, leader, the map and the format (0 for styles, else the format + 1).
    void ApplyTo(GFieldTOC& field) const;
    // Shows a row's style and level in the edits after committing the pending one.
    void SelectRow(int row);
    // A level below 1 removes the style from the map, any other is stored.
    void Commit();

    CWDocument* m_pDocument;
    int m_nLevels = 3;
    int m_nLeader = 0;
    int m_nUseFormat = 0;
    int m_nFormat = -1;
    LevelMap m_levels;
    CString m_strStyle;
    int m_nStyleLevel = 0;
    int m_nEditedRow = -1;
    CListCtrl m_list;
    CComboBox m_formats, m_leaders;

protected:
    // Levels outside 1..9, leaders outside 0..5 and style levels outside 0..9 are refused.
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableForSource();
};
