#include "libs/qvcore/autocorrect/AutoCorrectDlg.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "support/qvshare/shell/Shell.h"

CQVAutoCorrectDlg::CQVAutoCorrectDlg(CWnd*) : CXHelpPropertyPage(IDD) {}

CQVAutoCorrectDlg::~CQVAutoCorrectDlg() { UnlockAutocorr(); }

void CQVAutoCorrectDlg::Init(const CQVAutoCorrectItem* item, CQVApp* app, unsigned flags)
{
    m_pApp = app;
    m_nFlags = flags;
    m_arr.DeleteAll();
    if (app != nullptr) {
        const CQVAutoCorrArr* list = app->GetAutoCorrArr();
        for (int i = 0; i < list->GetCount(); ++i)
            m_arr.AddAutoCorrItem(const_cast<CQVAutoCorrectItem*>(list->GetAutoCorrItemRef(i)), TRUE, TRUE);
    }
    if (item != nullptr)
        m_item = *item;
    m_bLockMessageShown = false;
}

CString CQVAutoCorrectDlg::GetLockFileName() const
{
    return m_pApp ? m_pApp->GetAutocorrPathname(0) + u"$" : CString();
}

int CQVAutoCorrectDlg::CanUseAutocorrFile()
{
    const CString name = GetLockFileName();
    if (name.IsEmpty())
        return 0;
    HANDLE h = ::CreateFileW(name, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    ::CloseHandle(h);
    return 1;
}

int CQVAutoCorrectDlg::LockAutocorr()
{
    if (IsLocked()) {
        ::CloseHandle(m_hLock);
        m_hLock = INVALID_HANDLE_VALUE;
    }
    const CString name = GetLockFileName();
    if (name.IsEmpty())
        return 0;
    m_hLock = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return IsLocked() ? 1 : 0;
}

int CQVAutoCorrectDlg::UnlockAutocorr()
{
    if (!IsLocked())
        return 1;
    const BOOL closed = ::CloseHandle(m_hLock);
    m_hLock = INVALID_HANDLE_VALUE;
    const BOOL deleted = ::DeleteFileW(GetLockFileName());
    return closed && deleted ? 1 : 0;
}

void CQVAutoCorrectDlg::CheckForUpdate()
{
    if (m_pApp == nullptr)
        return;
    try {
        CFile file(m_pApp->GetAutocorrPathname(0), CFile::modeRead | CFile::shareDenyNone);
        CArchive ar(&file, CArchive::load, 4096);
        CQVAutoCorrArr stored;
        stored.Serialize(ar);
        if (stored != m_arr)
            m_arr = stored;
    } catch (CException* e) {
        e->Delete(); // a missing or damaged file leaves the list as the application gave it
    }
}

BOOL CQVAutoCorrectDlg::OnSetActive()
{
    UnlockAutocorr();
    CQVAutoCorrectItem current = m_item;
    Init(&current, m_pApp, m_nFlags);
    const bool usable = CanUseAutocorrFile() && LockAutocorr();
    if (usable)
        CheckForUpdate();
    FillList();
    if (!usable) {
        CString text;
        text.LoadString(23585);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        m_bLockMessageShown = true;
    }
    EnableDlgItems(usable);
    return CXHelpPropertyPage::OnSetActive();
}

void CQVAutoCorrectDlg::OnCancel()
{
    UnlockAutocorr();
    CXHelpPropertyPage::OnCancel();
}

void CQVAutoCorrectDlg::RevertChanges()
{
    for (int& option : m_nOption)
        option = 1;
    m_nFlags = 0;
    m_bLockMessageShown = false;
    // The lock goes with the changes: a forgotten handle would keep other instances out.
    UnlockAutocorr();
}

int CQVAutoCorrectDlg::SaveAll()
{
    if (m_pApp == nullptr)
        return 0;
    *m_pApp->GetAutoCorrArr() = m_arr;
    m_pApp->SerializeAutoCorrectArr(FALSE, 0);
    m_pApp->AutoCorrArrUpdated();
    if (GetSafeHwnd() != nullptr)
        UpdateData(FALSE);
    return 1;
}

void CQVAutoCorrectDlg::FillList()
{
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    m_list.Init();
    m_list.DeleteAllItems();
    for (int i = 0; i < m_arr.GetCount(); ++i) {
        const CQVAutoCorrectItem* item = m_arr.GetAutoCorrItemRef(i);
        if (m_list.IndexOf(item->GetStrReplace()) < 0)
            m_list.AddListItem(item->GetStrReplace(), item->GetStrWith(), FALSE);
    }
}

void CQVAutoCorrectDlg::AddItem(const CQVAutoCorrectItem& item, BOOL bAsk)
{
    const int existing = m_arr.IndexOf(item.GetStrReplace());
    if (existing < 0) {
        m_arr.AddAutoCorrItem(const_cast<CQVAutoCorrectItem*>(&item), TRUE, FALSE);
        if (m_list.GetSafeHwnd() != nullptr)
            m_list.AddListItem(item.GetStrReplace(), item.GetStrWith(), TRUE);
        return;
    }
    if (bAsk) {
        CString question;
        question.LoadString(23514);
        question += u" \"" + item.GetStrReplace() + u"\" ?";
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    *m_arr.GetAutoCorrItemRef(existing) = item;
    if (m_list.GetSafeHwnd() != nullptr) {
        m_list.DeleteListItem(m_list.IndexOf(item.GetStrReplace()));
        m_list.AddListItem(item.GetStrReplace(), item.GetStrWith(), TRUE);
    }
}

int CQVAutoCorrectDlg::RemoveItem(const CQVAutoCorrectItem& item)
{
    const BOOL row = m_list.GetSafeHwnd() != nullptr && m_list.DeleteListItem(m_list.IndexOf(item.GetStrReplace()));
    const int entries = m_arr.DeleteAutoCorrectItem(item);
    return row && entries ? 1 : 0;
}

void CQVAutoCorrectDlg::EnableDlgItems(BOOL bEnable)
{
    m_bItemsEnabled = bEnable != FALSE;
    if (GetSafeHwnd() == nullptr)
        return;
    const bool writer = WhoAmI() == 5;
    for (UINT id : {IdReplaceEdit, IdWithEdit, IdAutoText, IdList, IdReplaceOnType, IdAddReplace, IdDelete}) {
        if (CWnd* control = GetDlgItem(int(id)))
            control->EnableWindow(bEnable);
    }
    if (!writer) {
        for (UINT id : {IdFormatted, IdPlain})
            if (CWnd* control = GetDlgItem(int(id)))
                control->EnableWindow(bEnable);
    }
}
