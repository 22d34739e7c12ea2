/*
 * Drives a dialog that shows classes on one side and their members on the other, read from up to
 * six browse-information files beside the running program. Checked library boxes decide which
 * files go into m_data; the rows of both lists carry item data that leads back into it. Clicks and
 * key presses become one registered message, which refreshes the member list or the description.
 * Entering a member fetches its text and passes it to the listeners held in the global sink. One
 * dialog exists at a time, tracked by g_open, and it deletes itself once its window is gone.
 */
#include "libs/qvmcommon/ui/ClassBrowser.h"

#include "libs/qvmcommon/util/StringException.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace {

enum {
    IDC_DESCRIPTION = 55100,
    IDC_MEMBERS = 55101,
    IDC_CLASSES = 55124,
    IDC_LIB_SPREAD = 55125,
    IDC_LIB_WRITE = 55126,
    IDC_LIB_DATA = 55127,
    IDC_LIB_DRAW = 55128,
    IDC_LIB_PAINT = 55129,
    IDC_LIB_CLASSES = 55130,
    IDC_FURTHER = 55131,
};

// The position in this table is the library number used throughout, so the order must match
// ENM_LIBS; the control ids run in a different order. Entry 0 belongs to no program, hence its
// null name.
const struct {
    const char16_t* program;
    const char16_t* file;
    int box;
} kLibs[6] = {{nullptr, u"classes.bi", IDC_LIB_CLASSES}, {u"qvWrite", u"qvWrite.bi", IDC_LIB_WRITE},
              {u"qvSpread", u"qvSpread.bi", IDC_LIB_SPREAD}, {u"qvPaint", u"qvPaint.bi", IDC_LIB_PAINT},
              {u"qvDraw", u"qvDraw.bi", IDC_LIB_DRAW},       {u"qvData", u"qvData.bi", IDC_LIB_DATA}};

// Path and program number are worked out once and then kept; s_pathKnown marks them as set, even
// when no folder could be found.
char16_t s_AppPath[256] = {};
int s_iAppPathLength = 0;
int s_ThisExe = 0;
bool s_pathKnown = false;

CMFClassBrowser* g_open = nullptr;
CMFClassBrowserShink g_shink;

UINT SelChangeMessage()
{
    // Windows gives the same number for the same string throughout a session, so registering once
    // is enough.
    static const UINT message = RegisterWindowMessageW(u"QVREGMESSAGE_SELCHANGE");
    return message;
}
const UINT g_selChangeMessage = SelChangeMessage();

} // namespace

// ---- listeners ----

CMFClassBrowserShink::CMFClassBrowserShink() = default;

HRESULT CMFClassBrowserShink::Advise(IMFClassBrowserNotify* pListener)
{
    // A null pointer or a second registration is refused, so no listener is called twice for one
    // member.
    if (!pListener || std::find(m_listeners.begin(), m_listeners.end(), pListener) != m_listeners.end())
        return E_FAIL;
    m_listeners.push_back(pListener);
    return S_OK;
}

HRESULT CMFClassBrowserShink::UnAdvise(IMFClassBrowserNotify* pListener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), pListener);
    if (it == m_listeners.end())
        return E_FAIL;
    m_listeners.erase(it);
    return S_OK;
}

HRESULT CMFClassBrowserShink::FireOnEnter(const CString& className, const CString& memberText, ELEMENT_TYPE type)
{
    // Works on a copy, so a listener may register or unregister during its call without upsetting
    // this loop. One removed in mid-round is still called in that round.
    std::vector<IMFClassBrowserNotify*> listeners = m_listeners;
    for (IMFClassBrowserNotify* l : listeners) {
        // Listeners take the type by non-const reference; a fresh copy keeps one listener's change
        // from reaching the next.
        ELEMENT_TYPE t = type;
        l->OnEnterMemberFromBorwser(className, memberText, t);
    }
    return S_OK;
}

CMFClassBrowserShink& GetTheMFClassBrowserShink() { return g_shink; }

// ---- the browser ----

BEGIN_MESSAGE_MAP(CMFClassBrowser, CMFResizingDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LIB_SPREAD, IDC_LIB_CLASSES, &CMFClassBrowser::OnLibClicked)
    ON_NOTIFY(NM_CLICK, IDC_MEMBERS, &CMFClassBrowser::OnMemberClick)
    ON_NOTIFY(NM_DBLCLK, IDC_MEMBERS, &CMFClassBrowser::OnMemberDblClk)
    ON_NOTIFY(NM_RETURN, IDC_MEMBERS, &CMFClassBrowser::OnMemberReturn)
    ON_NOTIFY(LVN_KEYDOWN, IDC_MEMBERS, &CMFClassBrowser::OnMemberKeyDown)
    ON_NOTIFY(NM_CLICK, IDC_CLASSES, &CMFClassBrowser::OnClassClick)
    ON_NOTIFY(LVN_KEYDOWN, IDC_CLASSES, &CMFClassBrowser::OnClassKeyDown)
    ON_REGISTERED_MESSAGE(g_selChangeMessage, &CMFClassBrowser::OnQVRegMsgSelChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFClassBrowser::CMFClassBrowser(CWnd* pParent) : CMFResizingDialog(1420, pParent)
{
    // The two lists share the extra width: the classes take 0.5 of it, and the members move by
    // that same 0.5 and grow by the other half, so the gap between them stays.
    CResizeParam classes;
    classes.dGrowX = 0.5;
    classes.dGrowY = 1.0;
    SetControlInfo(IDC_CLASSES, classes);
    CResizeParam members;
    members.dMoveX = 0.5;
    members.dGrowX = 0.5;
    members.dGrowY = 1.0;
    SetControlInfo(IDC_MEMBERS, members);
    SetControlInfo(IDC_DESCRIPTION, 2);
    // Needs the six library ids to stay consecutive, as does the control range in the message map.
    for (int id = IDC_LIB_SPREAD; id <= IDC_LIB_CLASSES; ++id)
        SetControlInfo(WORD(id), 0);
    SetControlInfo(IDC_FURTHER, 4);
    SetSavePosition(TRUE);
    SetRememberSize(TRUE);
}

CMFClassBrowser::~CMFClassBrowser() = default;

LPCTSTR CMFClassBrowser::GetLibFileName(int lib) { return lib >= 0 && lib < 6 ? kLibs[lib].file : nullptr; }

// Answers 0 for a name that matches no program, which is also the number of classes.bi. Case is
// ignored.
int CMFClassBrowser::ExeName2ENM_LIBS(const CString& name)
{
    // Starts at 1 because entry 0 has no program name to compare with.
    for (int i = 1; i < 6; ++i)
        if (name.CompareNoCase(kLibs[i].program) == 0)
            return i;
    return 0;
}

void CMFClassBrowser::InitPath()
{
    if (s_pathKnown)
        return;
    s_pathKnown = true;
    char16_t path[256] = {};
    // One element less than the buffer holds, so the zeroed last one still ends a path that was
    // cut.
    GetModuleFileNameW(nullptr, path, 255);
    CString full(path);
    int slash = full.ReverseFind(u'\\');
    if (slash < 0) {
        s_ThisExe = 0;
        s_iAppPathLength = 0;
        return;
    }
    // For C:\Apps\qvWrite.exe this keeps C:\Apps without the final backslash, then strips the
    // extension and finds qvWrite as library 1.
    CString folder = full.Left(slash);
    lstrcpynW(s_AppPath, folder.GetString(), 256);
    s_iAppPathLength = int(wcslen(s_AppPath));
    CString exe = full.Mid(slash + 1);
    int dot = exe.ReverseFind(u'.');
    if (dot >= 0)
        exe = exe.Left(dot);
    s_ThisExe = ExeName2ENM_LIBS(exe);
}

void CMFClassBrowser::SetAppPathForTesting(const CString& path, int thisExe)
{
    // Marking the path as known keeps a later InitPath from overwriting the values given here.
    s_pathKnown = true;
    lstrcpynW(s_AppPath, path.GetString(), 256);
    s_iAppPathLength = int(wcslen(s_AppPath));
    s_ThisExe = thisExe;
}

int CMFClassBrowser::GetCurrentApplication()
{
    InitPath();
    return s_ThisExe;
}

LPCTSTR CMFClassBrowser::GetAppPath()
{
    InitPath();
    return s_AppPath;
}

int CMFClassBrowser::GetAppPathLength()
{
    InitPath();
    return s_iAppPathLength;
}

int CMFClassBrowser::GetLibState(int lib) { return lib >= 0 && lib < 6 && IsDlgButtonChecked(kLibs[lib].box) ? 1 : 0; }

void CMFClassBrowser::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_CLASSES, m_classes);
    DDX_Control(pDX, IDC_MEMBERS, m_members);
}

BOOL CMFClassBrowser::OnInitDialog()
{
    // The base call comes first because it runs the data exchange that binds both list members to
    // their controls; the calls below need those windows.
    CMFResizingDialog::OnInitDialog();
    if (m_memberImages.Create(1424, 16, 4, RGB(255, 0, 255))) {
        m_members.SetImageList(&m_memberImages, LVSIL_NORMAL);
        m_members.SetImageList(&m_memberImages, LVSIL_SMALL);
        m_members.SetImageList(&m_memberImages, LVSIL_STATE);
    }
    if (m_classImages.Create(1426, 16, 4, RGB(255, 0, 255))) {
        m_classes.SetImageList(&m_classImages, LVSIL_NORMAL);
        m_classes.SetImageList(&m_classImages, LVSIL_SMALL);
        m_classes.SetImageList(&m_classImages, LVSIL_STATE);
    }
    m_members.InsertColumn(0, u"Members :", LVCFMT_LEFT, 1000);
    m_classes.InsertColumn(0, u"Classes :", LVCFMT_LEFT, 1000);
    Empty();
    SetDefaultButtonState();
    FullByButtonState();
    return TRUE;
}

// Clears both lists together with the data, since their rows refer to nodes in m_data. The window
// checks let it run before the lists are bound.
void CMFClassBrowser::Empty()
{
    SetDlgItemText(IDC_DESCRIPTION, QvLoadString(1503));
    if (m_classes.GetSafeHwnd())
        m_classes.DeleteAllItems();
    if (m_members.GetSafeHwnd())
        m_members.DeleteAllItems();
    m_data.Clear();
}

void CMFClassBrowser::SetDefaultButtonState()
{
    int me = GetCurrentApplication();
    // classes.bi is checked in every case, plus the running program's own file: for program 2 that
    // means boxes 0 and 2.
    for (int lib = 0; lib < 6; ++lib)
        CheckDlgButton(kLibs[lib].box, lib == 0 || (lib == me && me != 0) ? 1 : 0);
}

// Loading appends to m_data, so a caller that wants a fresh set must call Empty first, as
// OnChangeLib does. The nodes end up in the order of the table, not in the order of clicking.
void CMFClassBrowser::FullByButtonState()
{
    for (int lib = 0; lib < 6; ++lib) {
        if (!GetLibState(lib))
            continue;
        CString path = CString(GetAppPath()) + u"\\" + GetLibFileName(lib);
        m_data.Load(path.Left(299));
    }
    if (m_classes.GetSafeHwnd())
        m_data.FillClasses(m_classes);
}

void CMFClassBrowser::OnChangeLib()
{
    Empty();
    FullByButtonState();
}

void CMFClassBrowser::OnLibClicked(UINT) { OnChangeLib(); }

int CMFClassBrowser::SelectedClass() const
{
    int item = m_classes.GetNextItem(-1, LVNI_SELECTED);
    // A row number is not a class number; the index into m_data is kept in the row's item data.
    return item < 0 ? -1 : int(m_classes.GetItemData(item));
}

int CMFClassBrowser::FirstSelectedMember() const { return m_members.GetNextItem(-1, LVNI_SELECTED); }

void CMFClassBrowser::OnSelchangeMfListClasses()
{
    int member = FirstSelectedMember();
    if (member >= 0)
        m_members.SetItemState(member, 0, LVIS_SELECTED);
    m_members.DeleteAllItems();
    int cls = SelectedClass();
    // With no class selected the member list stays empty and the description returns to the text
    // that Empty sets.
    if (cls < 0) {
        SetDlgItemText(IDC_DESCRIPTION, QvLoadString(1503));
        return;
    }
    m_data.SelectClass(cls, m_members, GetDlgItem(IDC_DESCRIPTION));
}

void CMFClassBrowser::OnSelectMember(int index)
{
    int cls = SelectedClass();
    // The index is -1 when a click lands beside the rows or no member is selected.
    if (cls < 0 || index < 0)
        return;
    m_data.ShowMemberDescription(cls, m_members.GetItemData(index), GetDlgItem(IDC_DESCRIPTION));
}

void CMFClassBrowser::OnEnter(int index)
{
    int item = m_classes.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0 || index < 0)
        return;
    CString className = m_classes.GetItemText(item, 0);
    CString text;
    ELEMENT_TYPE type = ELEMENT_PROPERTY;
    // Listeners hear nothing when the data gives no text for this member; type is then left at its
    // starting value and not used.
    if (SUCCEEDED(m_data.GetMemberText(int(m_classes.GetItemData(item)), m_members.GetItemData(index), text, type)))
        GetTheMFClassBrowserShink().FireOnEnter(className, text, type);
}

void CMFClassBrowser::OnMemberClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* item = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    // Takes the row from the notification itself, while the double click and Enter handlers ask
    // the list for its first selected row.
    OnSelectMember(item->iItem);
}

void CMFClassBrowser::OnMemberDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnEnter(FirstSelectedMember());
}

void CMFClassBrowser::OnMemberReturn(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    OnEnter(FirstSelectedMember());
}

void CMFClassBrowser::OnMemberKeyDown(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Posted rather than sent: the key notification arrives before the list has moved its
    // selection, so the handler must run after the list has dealt with the key.
    PostMessage(g_selChangeMessage, 2, 0);
}

void CMFClassBrowser::OnClassClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    SendMessage(g_selChangeMessage, 1, 0);
}

void CMFClassBrowser::OnClassKeyDown(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    PostMessage(g_selChangeMessage, 1, 0);
}

// Both lists share this message; 1 means the class selection may have changed, 2 the member
// selection.
LRESULT CMFClassBrowser::OnQVRegMsgSelChange(WPARAM wParam, LPARAM)
{
    if (wParam == 1)
        OnSelchangeMfListClasses();
    else if (wParam == 2)
        OnSelectMember(FirstSelectedMember());
    return 0;
}

// The dialog is modeless, so closing must destroy the window; the base handler would only end a
// modal loop.
void CMFClassBrowser::OnCancel() { DestroyWindow(); }

void CMFClassBrowser::OnDestroy()
{
    CMFResizingDialog::OnDestroy();
    // Forgetting the pointer here, before the object is deleted, lets the next ShowClassBrowser
    // make a new dialog.
    if (g_open == this)
        g_open = nullptr;
}

void CMFClassBrowser::PostNcDestroy()
{
    CMFResizingDialog::PostNcDestroy();
    // Requires the dialog to have been made with new, and nothing may touch the object after this
    // line.
    delete this;
}

int ShowClassBrowser(CWnd* pParent)
{
    // A second call reuses the open dialog, and its pParent is then ignored.
    if (!g_open) {
        g_open = new CMFClassBrowser(pParent);
        if (!g_open->Create(1420, nullptr)) {
            delete g_open;
            g_open = nullptr;
            return 0;
        }
    }
    g_open->ShowWindow(SW_SHOW);
    return 1;
}

CMFClassBrowser* GetOpenClassBrowser() { return g_open; }
