#include "apps/qvwrite/dialogs/CaseFootnoteDlgs.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"

#include <string>

CWChangeCaseDlg::CWChangeCaseDlg() : CXHelpDialog(IDD, AfxGetMainWnd()) {}
CWChangeCaseDlg::~CWChangeCaseDlg() = default;

void CWChangeCaseDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 55533, m_nCase);
}

namespace {
constexpr int kKindRadios[4] = {55174, 55535, 55536, 55537};
constexpr int kNumberingRadios[3] = {55538, 55539, 55534};
constexpr const char16_t* kFirstMarks[4] = {u"1", u"i", u"A", u"a"};
constexpr const char* kRoman[26] = {"i",   "ii",   "iii",   "iv",   "v",   "vi",   "vii",  "viii", "ix",
                                    "x",   "xi",   "xii",   "xiii", "xiv", "xv",   "xvi",  "xvii", "xviii",
                                    "xix", "xx",   "xxi",   "xxii", "xxiii", "xxiv", "xxv", "xxvi"};
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
} // namespace

CWFootnoteDlg::CWFootnoteDlg(const CString& mark, CWnd* pParent) : CXHelpDialog(IDD, pParent), m_strMark(mark) {}
CWFootnoteDlg::~CWFootnoteDlg() = default;

int CWFootnoteDlg::MarkValue(int kind, const CString& mark, UINT* message)
{
    const std::u16string m(mark.GetString());
    switch (kind) {
    case 0: {
        long long v = 0;
        for (char16_t c : m) {
            if (c < u'0' || c > u'9') {
                *message = 14717;
                return -1;
            }
            v = std::min<long long>(v * 10 + (c - u'0'), 0x7FFFFFFF);
        }
        return int(v);
    }
    case 1: {
        std::string lower;
        for (char16_t c : m)
            lower.push_back(c >= u'A' && c <= u'Z' ? char(c - u'A' + 'a') : c < 0x80 ? char(c) : '?');
        for (int i = 0; i < 26; ++i)
            if (lower == kRoman[i])
                return i + 1;
        *message = 14860;
        return -1;
    }
    case 2:
    case 3: {
        if (m.empty() || !IsLetter(m[0])) {
            *message = kind == 2 ? 14654 : 14881;
            return -1;
        }
        const char16_t c = m[0];
        const char16_t folded = kind == 2 ? (c >= u'a' ? char16_t(c - u'a' + u'A') : c) : (c <= u'Z' ? char16_t(c - u'A' + u'a') : c);
        return kind == 2 ? folded - u'A' + 1 : folded - u'a' + 1;
    }
    default:
        *message = 14717;
        return -1;
    }
}

void CWFootnoteDlg::SetReadOnly()
{
    if (CWnd* edit = GetDlgItem(55200))
        edit->SendMessage(EM_SETREADONLY, m_nNumbering != 2, 0);
}

BOOL CWFootnoteDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetReadOnly();
    return TRUE;
}

void CWFootnoteDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55200, m_strMark);
    DDX_Radio(pDX, 55174, m_nKind);
    DDX_Radio(pDX, 55538, m_nNumbering);
    if (pDX->m_bSaveAndValidate && m_nNumbering == 2 && m_bValidate) {
        UINT message = 0;
        const int value = MarkValue(m_nKind, m_strMark, &message);
        if (value < 0) {
            if (CWnd* edit = GetDlgItem(55200))
                edit->SetFocus();
            AfxMessageBox(message);
            pDX->Fail();
        }
        m_nStart = value;
    }
}

BOOL CWFootnoteDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        for (int k = 0; k < 3; ++k)
            if (id == kNumberingRadios[k]) {
                m_nNumbering = k;
                SetReadOnly();
                return TRUE;
            }
        for (int k = 0; k < 4; ++k)
            if (id == kKindRadios[k]) {
                m_nKind = k;
                m_strMark = kFirstMarks[k];
                SetDlgItemText(55200, m_strMark);
                return TRUE;
            }
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}
