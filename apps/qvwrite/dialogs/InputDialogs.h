// Small dialogs that ask for one short text: the general input box, the index-entry editor and
// the new caption label box. Each only exchanges its fields.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CWInputDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14117 };
    // Without a parent, the application's main window.
    explicit CWInputDlg(CWnd* pParent = nullptr);
    ~CWInputDlg() override;
    BOOL OnInitDialog() override;

    CString m_strPrompt;
    CString m_strValue;
    CString m_strCaption; // string 15005 at first

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWIndexEntryDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14145 };
    CWIndexEntryDlg(const CString& text, BOOL hidden, CWnd* pParent = nullptr);
    ~CWIndexEntryDlg() override;

    CString m_strEntry;
    int m_bHidden = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWDlgNewLabel : public CXHelpDialog {
public:
    enum : UINT { IDD = 14118 };
    static constexpr int MaxChars = 30;
    CWDlgNewLabel();
    ~CWDlgNewLabel() override;
    BOOL OnInitDialog() override;

    CString m_strLabel;

protected:
    // A longer label is refused and the dialog stays open.
    void DoDataExchange(CDataExchange* pDX) override;
};
