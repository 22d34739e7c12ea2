// The Text page: the effect's words, font face, script, bold, italic and rotation.
#pragma once

#include "libs/pagefx/sheet/WXDialog.h"
#include "platform/mfc/Array.h"
#include "platform/mfcui/StdControls.h"

#include <vector>

// The name is what the list shows; the charset is what goes to the effect and what tells two
// scripts of a face apart.
struct UCFontScriptData {
    CString name;
    BYTE charset = 0;
};

// An entry is created together with its first script, so scripts is not empty for a listed face.
struct UCFontData {
    std::vector<UCFontScriptData> scripts;
    CString face;
};

// An edit that honours every input-language switch asked inside it.
class CMyEdit : public CEdit {
protected:
    afx_msg LRESULT OnInputLangChangeRequest(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

class CFXFontDialog : public CWXDialog {
public:
    CFXFontDialog(CFX* effect, CWnd* pParent);
    ~CFXFontDialog() override;
    BOOL OnInitDialog() override;
    void RefreshFromEffect() override;

    CString m_strText;
    int m_nBold = 0;
    int m_nItalic = 0;
    CString m_strRotation;
    // Filled once, in OnInitDialog, and read by Find for every later face or script lookup.
    std::vector<UCFontData> m_fonts;
    CMyEdit m_edit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnTextChanged();
    afx_msg void OnFaceChanged();
    afx_msg void OnScriptChanged();
    afx_msg void OnBold();
    afx_msg void OnItalic();
    afx_msg void OnRotation();
    DECLARE_MESSAGE_MAP()

private:
    const UCFontData* Find(const CString& face) const;
    void FillScripts(const CString& face);
    void LoadFromEffect();
    // Set once the spin control has its range and position; rotation edits are ignored while it is
    // false.
    bool m_bSpin = false;
    bool m_bLoading = false;
};
