// The word count dialog and the page number dialog.
#pragma once

#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>
#include <memory>

#include "apps/qvwrite/fields/PageNum.h"

class CWWordCount : public CXHelpDialog {
public:
    enum : UINT { IDD = 14134 };
    // The counts in the word-count operation's order: characters above the space (East-Asian
    // excluded), East-Asian characters, spaces, paragraph records, format runs not starting with
    // a paragraph mark, frames, words.
    explicit CWWordCount(const std::array<INT, 7>& counts, CWnd* pParent = nullptr);
    ~CWWordCount() override;

    // The texts of 55256, 55559, 55258, 55262, 55261, 55253 and 55255.
    std::array<CString, 7> m_texts;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWPageNumDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14126 };
    // Works on a copy of the field.
    explicit CWPageNumDlg(const GPageNum& field, CWnd* pParent = nullptr);
    ~CWPageNumDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // After OK the edited copy (the caller takes it); none after Cancel.
    std::unique_ptr<GPageNum> TakeField() { return std::move(m_field); }

    std::unique_ptr<GPageNum> m_field;
    int m_nStart = 1;
    CListBox m_formats;

protected:
    // Start values outside 0..65000 are refused and the dialog stays open.
    void DoDataExchange(CDataExchange* pDX) override;
};
