// The caption dialog (label, type, start number, the automatic-caption switch and the label
// list) and the automatic-caption settings of pictures, objects and tables.
#pragma once

#include "apps/qvwrite/dialogs/Options.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>

class CStringArray;
class CTextBody;

// The program's caption labels (the application's list; a list of its own without one).
CStringArray& CaptionLabelList();

class CWDlgCaption : public CXHelpDialog {
public:
    enum : UINT { IDD = 14107 };
    CWDlgCaption();
    ~CWDlgCaption() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Cancel still reads the controls, so the caller sees the switch as it was left.
    void OnCancel() override;

    CTextBody* m_pBody = nullptr; // an existing caption's body, or none
    CString m_strLabel;
    int m_nStart = 1;
    int m_nNumbering = 0; // 0 continue, 1 start at m_nStart
    int m_nType = 0;
    int m_bAutoCaption = 0;
    CComboBox m_labels;

protected:
    // Start numbers outside 0..999 are refused.
    void DoDataExchange(CDataExchange* pDX) override;
    void OnNewLabel();
    void OnDeleteLabel();
};

class CWDlgAutoCaption : public CXHelpDialog {
public:
    enum : UINT { IDD = 14103 };
    // The entries in list order: pictures, objects, tables.
    struct Entry {
        int type = 0;
        CString label;
        int automatic = 0;
        int fromObject = 0;
        int format = 0;
    };
    CWDlgAutoCaption();
    ~CWDlgAutoCaption() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Writes the three entries back to the options.
    void OnOK() override;

    std::array<Entry, 3> m_entries;
    int m_nKind = -1;
    CListBox m_kinds;
    CComboBox m_labels, m_formats;

    // The options' caption set of an entry: pictures 1, objects 0, tables 2.
    static int SetOfEntry(int entry);

protected:
    void ShowKind();
    void StoreKind();
    bool m_bShowing = false;
};
