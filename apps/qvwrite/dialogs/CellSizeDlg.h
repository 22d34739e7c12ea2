// Height, height rule and width of the selected table cells.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CWCellHeightWidthDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14138 };
    // Values below 1 (mixed or unset) show as empty edits; rule -1 when mixed.
    CWCellHeightWidthDlg(int height, int width, int rule, CWnd* pParent = nullptr);
    ~CWCellHeightWidthDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // What the caller applies: 0 automatic, else the chosen rule (1 or 2).
    int GetRule() const { return m_bAutomatic ? 0 : m_nRule; }

    int m_nHeight;
    int m_nWidth;
    int m_nRule;
    int m_bAutomatic = 0;
    CBlankMsrEdit m_height, m_widthEdit;
    CComboBox m_rules;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableHeight();
};
