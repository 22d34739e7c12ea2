/*
 * Exchanges a link's text and address with two edits, and builds the formula for such a pair with
 * the separator of the user's locale.
 */
#include "apps/qvwrite/dialogs/HyperlinkDlg.h"

#include "platform/win/SysInfo.h"

CWInsertHyperlinkDlg::CWInsertHyperlinkDlg(const CString& text, const CString& address, CWnd* pParent)
    : CXHelpDialog(IDD, pParent), m_strText(text), m_strAddress(address)
{
}

CWInsertHyperlinkDlg::~CWInsertHyperlinkDlg() = default;

void CWInsertHyperlinkDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55427, m_strAddress);
    DDX_Text(pDX, 55426, m_strText);
}

namespace {
// Doubling a quote keeps it from ending the literal: a"b becomes "a""b".
std::u16string Quoted(std::u16string_view s)
{
    std::u16string out = u"\"";
    for (char16_t c : s) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    return out + u"\"";
}
} // namespace

std::u16string HyperlinkFormula(std::u16string_view address, std::u16string_view text, char16_t separator)
{
    return u"= HYPERLINK(" + Quoted(address) + u" " + std::u16string(1, separator) + u" " +
           Quoted(text.empty() ? address : text) + u")";
}

char16_t UserListSeparator(char16_t previous)
{
    WCHAR buf[8] = {};
    // The returned length counts the terminator, so 1 means an empty separator and 0 a failed
    // call.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, buf, 8) > 1 && buf[0] != 0)
        return buf[0];
    return previous;
}
