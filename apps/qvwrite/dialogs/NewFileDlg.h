// New from template: the templates of the user's template folder and of the program's folder
// for the user-interface language, and a blank-document entry; returns the chosen path.
#pragma once

#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <vector>

class CWNewFileDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14111 };
    // Whether the blank entry's name was also a template file's name.
    static int s_bBlankIsFile;

    CWNewFileDlg();
    ~CWNewFileDlg() override;

    BOOL OnInitDialog() override;
    // Without a chosen entry the dialog stays open.
    void OnOK() override;

    // Empty for a blank document.
    CString GetResultPath() const;
    // The folders searched, in order (tests may set the program's folder).
    std::vector<std::u16string> Folders() const;
    std::u16string m_strProgramFolder; // empty: the program file's folder + "Templates\<language>\"

    int m_nAsTemplate = 0;
    CString m_strBlankName;
    std::vector<std::u16string> m_extensions;
    std::vector<std::u16string> m_folders;
    CString m_strChosenName, m_strChosenExtension, m_strChosenFolder;
    CListBox m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
