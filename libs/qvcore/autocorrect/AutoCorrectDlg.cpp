#include "libs/qvcore/autocorrect/AutoCorrectDlg.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "support/qvshare/shell/Shell.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

BEGIN_MESSAGE_MAP(CQVAutoCorrectDlg, CXHelpPropertyPage)
    ON_WM_SETFOCUS()
    ON_BN_CLICKED(CQVAutoCorrectDlg::IdAddReplace, &CQVAutoCorrectDlg::OnButtonReplace)
    ON_BN_CLICKED(CQVAutoCorrectDlg::IdDelete, &CQVAutoCorrectDlg::OnButtonRemove)
    ON_BN_CLICKED(CQVAutoCorrectDlg::IdAutoText, &CQVAutoCorrectDlg::OnCheckAutotext)
    ON_BN_CLICKED(CQVAutoCorrectDlg::IdFormatted, &CQVAutoCorrectDlg::OnRadioFormatted)
    ON_BN_CLICKED(CQVAutoCorrectDlg::IdPlain, &CQVAutoCorrectDlg::OnRadioPlain)
    ON_BN_CLICKED(CQVAutoCorrectDlg::IdReplaceOnType, &CQVAutoCorrectDlg::OnCheckReplaceTextOnType)
    ON_EN_CHANGE(CQVAutoCorrectDlg::IdReplaceEdit, &CQVAutoCorrectDlg::OnChangeEdit1)
    ON_EN_CHANGE(CQVAutoCorrectDlg::IdWithEdit, &CQVAutoCorrectDlg::OnChangeEdit2)
    ON_NOTIFY(NM_CLICK, CQVAutoCorrectDlg::IdList, &CQVAutoCorrectDlg::OnClickList1)
END_MESSAGE_MAP()

CQVAutoCorrectDlg::CQVAutoCorrectDlg(CWnd*) : CXHelpPropertyPage(IDD)
{
    // The template's edits and list are of these classes.
    AfxInitRichEdit2();
    InitCommonControls();
}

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
    const CString list = m_pApp ? m_pApp->GetAutocorrPathname(0) : CString();
    return list.IsEmpty() ? CString() : list + u"$"; // no profile folder: no list, no lock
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
    FillAndShow();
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

// ---- the page's controls ----

namespace {

bool IsWriter() { return WhoAmI() == 5; }

} // namespace

bool CQVAutoCorrectDlg::IsChecked(UINT id) const
{
    CWnd* control = const_cast<CQVAutoCorrectDlg*>(this)->GetDlgItem(int(id));
    return control != nullptr && control->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CQVAutoCorrectDlg::SetChecked(UINT id, bool checked)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->SendMessage(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CQVAutoCorrectDlg::EnableItem(UINT id, bool enable)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->EnableWindow(enable);
}

BOOL CQVAutoCorrectDlg::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    m_list.SubclassDlgItem(IdList, this);
    m_editReplace.SubclassDlgItem(IdReplaceEdit, this);
    m_editWith.SubclassDlgItem(IdWithEdit, this);
    m_editReplace.SetEventMask(ENM_CHANGE);
    m_editWith.SetEventMask(ENM_CHANGE);
    // Each column as wide as the edit above it, less 3 pixels.
    CRect replace, with;
    m_editReplace.GetWindowRect(&replace);
    m_editWith.GetWindowRect(&with);
    m_list.InsertColumn(0, u"-0-", LVCFMT_LEFT, replace.Width() - 3);
    m_list.InsertColumn(1, u"-1-", LVCFMT_LEFT, with.Width() - 3);
    FillAndShow();
    m_editReplace.ShowSpecialChars(FALSE);
    m_editWith.ShowSpecialChars(FALSE);
    if (!IsWriter())
        for (UINT id = 55211; id <= 55214; ++id)
            if (CWnd* option = GetDlgItem(int(id)))
                option->ShowWindow(SW_HIDE);
    if (m_nFlags & 0x301) {
        CWnd* target = (m_nFlags & FlagWith) ? static_cast<CWnd*>(&m_editWith) : static_cast<CWnd*>(&m_editReplace);
        target->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        return FALSE;
    }
    return TRUE;
}

BOOL CQVAutoCorrectDlg::OnKillActive()
{
    if (GetSafeHwnd() != nullptr && m_editReplace.GetSafeHwnd() != nullptr)
        m_item = Screen2ACI();
    return CXHelpPropertyPage::OnKillActive();
}

void CQVAutoCorrectDlg::FillAndShow()
{
    FillList();
    if (m_editReplace.GetSafeHwnd() != nullptr)
        ShowAutoCorrItem(m_item);
}

void CQVAutoCorrectDlg::ShowAutoCorrItem(int index)
{
    if (index >= 0 && index < m_arr.GetCount())
        ShowAutoCorrItem(*m_arr.GetAutoCorrItemRef(index));
}

void CQVAutoCorrectDlg::ShowAutoCorrItem(const CString& replace)
{
    ShowAutoCorrItem(m_arr.IndexOf(replace));
}

void CQVAutoCorrectDlg::ShowAutoCorrItem(const CQVAutoCorrectItem& item)
{
    if (m_editReplace.GetSafeHwnd() == nullptr) {
        m_item = item;
        return;
    }
    m_bShowing = true;
    CQVAutoCorrectItem shown = item; // the argument may be the current entry itself
    m_item = shown;
    m_editReplace.SetText(m_item.GetStrReplace());
    m_editWith.SetReadOnly(FALSE);
    m_editWith.SetText(m_item.GetStrWith());
    // The whole text in the default format, then the entry's runs.
    CHARFORMATW plain{};
    plain.cbSize = sizeof plain;
    m_editWith.GetDefaultCharFormat(plain);
    LONG selStart = 0, selEnd = 0;
    m_editWith.GetSel(selStart, selEnd);
    m_editWith.SetSel(0, -1);
    m_editWith.SetSelectionCharFormat(plain);
    if (!IsWriter()) {
        m_item.GetFormatArrayRef().DeleteAll();
        m_item.SetIsFormatted(0);
    }
    const bool formatted = m_item.IsFormatted() != 0;
    if (formatted) {
        const CRRngFrmtArr& runs = m_item.GetFormatArrayRef();
        for (int i = 0; i < runs.GetCount(); ++i) {
            RANGEFORMAT run = runs.GetFormat(i);
            m_editWith.SetSel(run.m_range.cpMin, run.m_range.cpMax);
            m_editWith.SetSelectionCharFormat(run.m_format);
        }
    }
    m_editWith.SetSel(selStart, selEnd);
    SetChecked(IdReplaceOnType, m_item.IsAutoReplace() != 0);
    SetChecked(IdAutoText, m_item.IsAutoText() != 0);
    EnableItem(IdReplaceOnType, true);
    EnableItem(IdAutoText, true);
    SetChecked(IdFormatted, formatted);
    SetChecked(IdPlain, !formatted);
    const bool hasRuns = m_item.GetFormatArrayRef().GetCount() > 0;
    EnableItem(IdFormatted, hasRuns);
    EnableItem(IdPlain, hasRuns);
    m_editWith.SetReadOnly(formatted);
    m_bShowing = false;
    UpdateButtons();
}

void CQVAutoCorrectDlg::UpdateButtons()
{
    if (GetSafeHwnd() == nullptr)
        return;
    const CString replace = m_item.GetStrReplace();
    const int existing = m_arr.IndexOf(replace);
    CString caption;
    bool add = false, remove = false;
    if (existing < 0) {
        caption.LoadString(23583);
        add = !replace.IsEmpty();
    } else {
        caption.LoadString(23584);
        const bool same = *m_arr.GetAutoCorrItemRef(existing) == Screen2ACI();
        add = !same;
        remove = same;
    }
    if (CWnd* button = GetDlgItem(IdAddReplace)) {
        button->SetWindowText(caption);
        button->EnableWindow(add);
    }
    EnableItem(IdDelete, remove);
    EnableItem(IdAutoText, !replace.IsEmpty());
    SetChecked(IdAutoText, m_item.IsAutoText() != 0);
}

void CQVAutoCorrectDlg::ScreenRich22ACI(CQVAutoCorrectItem& item)
{
    const CString text = m_editWith.GetText();
    item.SetStrWith(text);
    CRRngFrmtArr& runs = item.GetFormatArrayRef();
    runs.DeleteAll();
    m_editWith.SetRedraw(FALSE);
    LONG selStart = 0, selEnd = 0;
    m_editWith.GetSel(selStart, selEnd);
    CHARFORMATW runFormat{};
    LONG runStart = 0;
    for (LONG i = 0; i < text.GetLength(); ++i) {
        CHARFORMATW cf{};
        cf.cbSize = sizeof cf;
        m_editWith.SetSel(i, i + 1);
        m_editWith.GetSelectionCharFormat(cf);
        if (i == 0) {
            runFormat = cf;
        } else if (std::memcmp(&cf, &runFormat, sizeof cf) != 0) {
            runs.AddRngFormat(CHARRANGE{runStart, i}, runFormat);
            runStart = i;
            runFormat = cf;
        }
    }
    if (text.GetLength() > 0)
        runs.AddRngFormat(CHARRANGE{runStart, LONG(text.GetLength())}, runFormat);
    m_editWith.SetSel(selStart, selEnd);
    m_editWith.SetRedraw(TRUE);
}

CQVAutoCorrectItem CQVAutoCorrectDlg::Screen2ACI()
{
    CQVAutoCorrectItem item;
    if (m_editReplace.GetSafeHwnd() == nullptr)
        return m_item;
    item.SetIsAutoText(IsChecked(IdAutoText));
    item.SetIsFormatted(IsChecked(IdFormatted));
    item.SetIsAutoReplace(IsChecked(IdReplaceOnType));
    CString replace = m_editReplace.GetText();
    replace.Trim();
    item.SetStrReplace(replace);
    ScreenRich22ACI(item);
    if (!item.IsFormatted())
        item.GetFormatArrayRef().DeleteAll();
    return item;
}

void CQVAutoCorrectDlg::OnChangeEdit1()
{
    m_editReplace.ApplySpecialChars();
    // White space typed before the text goes at once; the caret moves back with it.
    CString text = m_editReplace.GetText();
    int lead = 0;
    while (lead < text.GetLength() && iswspace(wint_t(text[lead])))
        ++lead;
    if (lead > 0) {
        LONG start = 0, end = 0;
        m_editReplace.GetSel(start, end);
        const DWORD mask = m_editReplace.SetEventMask(0);
        text = text.Mid(lead);
        m_editReplace.SetText(text);
        m_editReplace.SetSel(std::max<LONG>(0, start - lead), std::max<LONG>(0, end - lead));
        m_editReplace.SetEventMask(mask);
    }
    m_item.SetStrReplace(text);
    // The row that the typed text begins.
    const int rows = m_list.GetItemCount();
    if (rows > 0 && !text.IsEmpty()) {
        int x = 0, y = 0;
        m_list.BinFind(text, 0, rows - 1, x, y);
        const int row = std::min(x, rows - 1);
        if (m_list.GetStrReplace(row).Left(text.GetLength()) == text)
            m_list.SelectListItem(row);
    }
    UpdateButtons();
}

void CQVAutoCorrectDlg::OnChangeEdit2()
{
    if (m_bShowing)
        return;
    m_editWith.ApplySpecialChars();
    m_item.GetFormatArrayRef().DeleteAll();
    m_item.SetIsFormatted(0);
    SetChecked(IdPlain, true);
    SetChecked(IdFormatted, false);
    EnableItem(IdPlain, false);
    EnableItem(IdFormatted, false);
    LONG start = 0, end = 0;
    m_editWith.GetSel(start, end);
    CQVAutoCorrectItem screen = Screen2ACI();
    ShowAutoCorrItem(screen);
    m_editWith.SetSel(start, end);
    UpdateButtons();
}

void CQVAutoCorrectDlg::OnButtonReplace()
{
    AddItem(Screen2ACI(), TRUE);
    SetModified(TRUE);
    UpdateButtons();
}

void CQVAutoCorrectDlg::OnButtonRemove()
{
    const int row = m_list.GetSelectionMark();
    const CString replace = m_list.GetStrReplace(row);
    const CString with = m_list.GetStrWith(row);
    if (m_arr.IndexOf(replace) >= 0) {
        RemoveItem(CQVAutoCorrectItem(replace, with));
        SetModified(TRUE);
    }
    UpdateButtons();
}

void CQVAutoCorrectDlg::OnCheckReplaceTextOnType()
{
    AddItem(Screen2ACI(), FALSE);
    SetModified(TRUE);
}

void CQVAutoCorrectDlg::OnCheckAutotext()
{
    m_item.SetIsAutoText(IsChecked(IdAutoText));
    UpdateButtons();
    SetModified(TRUE);
}

void CQVAutoCorrectDlg::SetFormatted(int formatted)
{
    m_item.SetIsFormatted(formatted);
    CQVAutoCorrectItem item = m_item;
    ShowAutoCorrItem(item);
    UpdateButtons();
    SetModified(TRUE);
}

void CQVAutoCorrectDlg::OnRadioFormatted() { SetFormatted(1); }
void CQVAutoCorrectDlg::OnRadioPlain() { SetFormatted(0); }

void CQVAutoCorrectDlg::OnClickList1(tagNMHDR* pNotify, LRESULT* pResult)
{
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(pNotify);
    const int row = item != nullptr ? item->iItem : m_list.GetSelectionMark();
    if (m_list.IsIndexOK(row))
        ShowAutoCorrItem(m_list.GetStrReplace(row));
    if (pResult != nullptr)
        *pResult = 0;
}

void CQVAutoCorrectDlg::OnSetFocus(CWnd*)
{
    if (m_editWith.GetSafeHwnd() != nullptr)
        m_editWith.SetFocus();
}

BOOL CQVAutoCorrectDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg != nullptr && pMsg->message == WM_KEYDOWN && GetSafeHwnd() != nullptr &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        switch (pMsg->wParam) {
        case VK_RETURN:
            if (m_editReplace.GetSafeHwnd() != nullptr && ::GetFocus() == m_editReplace.m_hWnd)
                OnButtonReplace();
            return TRUE;
        case VK_ESCAPE: {
            // Inside a dialog of its own (the options sheet) Escape is that dialog's Cancel;
            // sending the focus to the main window, disabled under it, would only lose the key.
            CWnd* main = AfxGetMainWnd();
            if (::GetAncestor(m_hWnd, GA_ROOT) != (main ? main->m_hWnd : nullptr))
                return CXHelpPropertyPage::PreTranslateMessage(pMsg);
            main->SetFocus();
            return TRUE;
        }
        case VK_UP:
        case VK_DOWN: return TRUE;
        default: break;
        }
    }
    return CXHelpPropertyPage::PreTranslateMessage(pMsg);
}
