// The tabs page of the text properties sheet: edits a paragraph's tab table in place, keeping
// the stops within the space the selected paragraphs' indents leave.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class TabStops;
class CTextBody;

class CWTabDlg : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14131 };
    // Bounds from the selection's paragraphs of the body; without a body they are 0 until set.
    CWTabDlg(TabStops* tabs, CTextBody* body, int value = 0);
    ~CWTabDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Lines of the list: "%.2f <unit name>" per used stop.
    void FillList();
    void RefreshButtons();

    TabStops* m_pTabs;
    CTextBody* m_pBody;
    int m_nLower = 0;
    int m_nSecondIndent = 0;
    int m_nUpper = 0;
    int m_nKind = 0;
    CListBox m_list;
    CMsrEdit m_position;
    CMsrEdit m_interval;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ComputeBounds();
    void OnSelect();
    void OnSet();
    void OnClear();
    void OnClearAll();
    void OnDefaults();
};
