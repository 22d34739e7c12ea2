#include "libs/qvcore/oleitems/QVControlListDlg.h"

#include "platform/com/Guid.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/win/Registry.h"

IMPLEMENT_DYNAMIC(CQVControlListDlg, CXHelpDialog)

BEGIN_MESSAGE_MAP(CQVControlListDlg, CXHelpDialog)
    ON_LBN_DBLCLK(IDC_QV_CONTROL_LIST, &CQVControlListDlg::OnListDblClk)
END_MESSAGE_MAP()

namespace {

// The default value of a key below the root, empty when there is none.
CString DefaultValue(HKEY root, const CString& subKey)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    WCHAR buffer[261] = {};
    DWORD size = sizeof buffer - sizeof(WCHAR);
    DWORD type = 0;
    CString value;
    if (::RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        value = buffer;
    ::RegCloseKey(key);
    return value;
}

bool HasSubKey(HKEY root, const CString& subKey)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

} // namespace

CQVControlListDlg::CQVControlListDlg(CWnd* pParent) : CXHelpDialog(IDD_QV_CONTROL_LIST, pParent) {}

CQVControlListDlg::~CQVControlListDlg() = default;

BOOL CQVControlListDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (!m_bShowIconButton)
        if (CWnd* icon = GetDlgItem(IDC_QV_CONTROL_ICON))
            icon->ShowWindow(SW_HIDE);
    CWnd* list = GetDlgItem(IDC_QV_CONTROL_LIST);
    m_classIds.RemoveAll();
    HKEY root = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return FALSE;
    for (DWORD index = 0;; ++index) {
        WCHAR name[261] = {};
        DWORD length = 261;
        if (::RegEnumKeyExW(root, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (name[0] == u'.')
            continue; // a file extension
        const CString clsid = DefaultValue(root, CString(name) + u"\\CLSID");
        if (clsid.IsEmpty())
            continue;
        const CString classKey = u"CLSID\\" + clsid;
        if (!HasSubKey(root, classKey) || !HasSubKey(root, classKey + u"\\Control"))
            continue;
        if (list) {
            const CString shown = DefaultValue(root, classKey);
            list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.GetString()));
        }
        m_classIds.Add(clsid);
    }
    ::RegCloseKey(root);
    if (list && list->SendMessage(LB_GETCOUNT) > 0) {
        list->SendMessage(LB_SETCURSEL, 0);
        list->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CQVControlListDlg::OnOK()
{
    m_clsid = GUID_NULL;
    CWnd* list = GetDlgItem(IDC_QV_CONTROL_LIST);
    const int at = list ? int(list->SendMessage(LB_GETCURSEL)) : -1;
    if (at >= 0 && at < m_classIds.GetSize())
        CLSIDFromString(m_classIds[at], &m_clsid);
    m_bIconic = IsDlgButtonChecked(IDC_QV_CONTROL_ICON) ? 1 : 0;
    CXHelpDialog::OnOK();
}

void CQVControlListDlg::OnCancel()
{
    m_clsid = GUID_NULL;
    CXHelpDialog::OnCancel();
}

void CQVControlListDlg::OnListDblClk() { OnOK(); }
