// The small table dialogs: insert a table (or split a cell), insert rows, insert columns, turn a
// table into text, and insert rows or columns before or after the caret's with a picture.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>

class CWInsertTableDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14135 };
    CWInsertTableDlg(UINT captionId, CWnd* pParent = nullptr);
    ~CWInsertTableDlg() override;
    BOOL OnInitDialog() override;

    UINT m_nCaptionId;
    int m_nColumns = 2;
    int m_nRows = 2;
    int m_nColumnLimit = 30;
    int m_nRowLimit = 10000;

protected:
    // Columns and rows out of 1..limit are refused and the dialog stays open.
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWInsertTableRows : public CXHelpDialog {
public:
    enum : UINT { IDD = 14137 };
    explicit CWInsertTableRows(CWnd* pParent = nullptr);
    ~CWInsertTableRows() override;
    BOOL OnInitDialog() override;

    int m_nCount = 1; // 1..50
    int m_nPosition = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWInsertTableColumns : public CXHelpDialog {
public:
    enum : UINT { IDD = 14136 };
    explicit CWInsertTableColumns(CWnd* pParent = nullptr);
    ~CWInsertTableColumns() override;
    BOOL OnInitDialog() override;

    int m_nPosition = 0;
    int m_nCount = 1; // 1..20

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWTable2TextDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14100 };
    explicit CWTable2TextDlg(CWnd* pParent = nullptr);
    ~CWTable2TextDlg() override;
    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

    // The separator that replaces cell boundaries and the flag of check box 55479.
    void GetResult(std::u16string& separator, int& flag) const
    {
        separator = m_strSeparator;
        flag = m_nFlag;
    }

private:
    // Reads the choice while the controls still exist.
    void ReadChoice();
    std::u16string m_strSeparator;
    int m_nFlag = 0;
};

class CWInsertRowColDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14148 };
    CWInsertRowColDlg(int mode = 0, int position = 0, int count = 0, CWnd* pParent = nullptr);
    ~CWInsertRowColDlg() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The picture of the choice with its grid at the origin.
    static void DrawPreview(HDC dc, int mode, int position, POINT origin);

    int m_nMode;     // 0 rows, 1 columns
    int m_nPosition; // 0 before, 1 after
    int m_nCount;
    POINT m_origin{165, 35};

protected:
    // A count outside the spin's 1..10 is refused like any out-of-range field.
    void DoDataExchange(CDataExchange* pDX) override;
    void SetModeTexts();
};
