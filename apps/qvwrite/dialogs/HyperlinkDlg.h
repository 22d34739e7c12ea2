// The hyperlink dialog: a link address and the text shown for it; the view turns them into a
// form field whose formula is HYPERLINK.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <string_view>

class CWInsertHyperlinkDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14142 };
    CWInsertHyperlinkDlg(const CString& text, const CString& address, CWnd* pParent = nullptr);
    ~CWInsertHyperlinkDlg() override;

    CString m_strText;
    CString m_strAddress;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// = HYPERLINK("address" <separator> "text"), the text being the address when empty. Quotes in
// the address or the text are doubled, so the formula holds them as literal characters.
std::u16string HyperlinkFormula(std::u16string_view address, std::u16string_view text, char16_t separator);
// The first character of the user's list separator; `previous` when the locale gives none.
char16_t UserListSeparator(char16_t previous);
