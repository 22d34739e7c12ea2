// Change case and the footnote numbering dialog.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CWChangeCaseDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14108 };
    CWChangeCaseDlg();
    ~CWChangeCaseDlg() override;
    // 0 sentence case, 1 lower, 2 upper, 3 title case, 4 toggle.
    int m_nCase = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWFootnoteDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14113 };
    CWFootnoteDlg(const CString& mark, CWnd* pParent = nullptr);
    ~CWFootnoteDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString m_strMark;
    int m_nKind = 0;      // 0 arabic, 1 lower roman, 2 upper letters, 3 lower letters
    int m_nNumbering = 0; // 0 continuous, 1 per page, 2 from the mark
    int m_nStart = 0;
    BOOL m_bValidate = TRUE;

    // The number a mark stands for in a kind; -1 with the refusal message's id when invalid.
    static int MarkValue(int kind, const CString& mark, UINT* message);

protected:
    // With numbering from the mark, an invalid mark is reported and the dialog stays open.
    void DoDataExchange(CDataExchange* pDX) override;
    void SetReadOnly();
};
