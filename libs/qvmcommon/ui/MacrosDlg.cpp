/*
 * Runs a modal dialog that lists macros from several module collections and lets the user create,
 * rename, describe, delete, edit or run them. Init must come before the dialog opens: it gathers
 * the collections and builds m_index, which maps upper-case macro names to their modules. The
 * combo box sets a mask that picks the shown modules, and the list is filled from those; each row
 * owns a heap copy of its macro address. Control handlers pass through Guarded, which blocks
 * nested notifications. The caller reads the outcome from m_result and m_nAction: 0 created, 1
 * edit, 2 run, 3 nothing to do.
 */
#include "libs/qvmcommon/ui/MacrosDlg.h"

#include "libs/qvmcommon/common/Str.h"
#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/HtmlHelp.h"
#include "platform/win/Registry.h"
#include "platform/win/Time.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace {
enum {
    IDC_EDIT_MACRONAME = 55113,
    IDC_BTN_CREATE = 55114,
    IDC_BTN_DELETE = 55115,
    IDC_BTN_RENAME = 55116,
    IDC_BTN_SETDESCRIPTION = 55117,
    IDC_BTN_RUN = 55118,
    IDC_BTN_EDIT = 55119,
    IDC_CB_MACROIN = 55120,
    IDC_EDT_DESCRIPTION = 55121,
    IDC_CHK_QUICKMACRO = 55122,
    IDC_LIST_MACROS = 55123,
};
constexpr UINT kSC_CONTEXTHELP = 0xF180;
} // namespace

BEGIN_MESSAGE_MAP(CMFMacrosDlg, CDialog)
    ON_BN_CLICKED(IDC_BTN_CREATE, &CMFMacrosDlg::OnBtnCreate)
    ON_BN_CLICKED(IDC_BTN_DELETE, &CMFMacrosDlg::OnBtnDelete)
    ON_BN_CLICKED(IDC_BTN_EDIT, &CMFMacrosDlg::OnBtnEdit)
    ON_BN_CLICKED(IDC_BTN_RENAME, &CMFMacrosDlg::OnBtnRename)
    ON_BN_CLICKED(IDC_BTN_RUN, &CMFMacrosDlg::OnBtnRun)
    ON_BN_CLICKED(IDC_BTN_SETDESCRIPTION, &CMFMacrosDlg::OnBtnSetdescription)
    ON_CBN_SELCHANGE(IDC_CB_MACROIN, &CMFMacrosDlg::OnSelchangeCbMacroIn)
    ON_EN_CHANGE(IDC_EDIT_MACRONAME, &CMFMacrosDlg::OnChangeEditMacroName)
    ON_EN_CHANGE(IDC_EDT_DESCRIPTION, &CMFMacrosDlg::OnChangeEdtDescription)
    ON_LBN_SELCHANGE(IDC_LIST_MACROS, &CMFMacrosDlg::OnSelchangeListMacros)
    ON_BN_CLICKED(IDC_CHK_QUICKMACRO, &CMFMacrosDlg::OnChkQuickMacro)
    ON_WM_SYSCOMMAND()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CMFMacrosDlg::CMFMacrosDlg(CWnd* pParent) : CDialog(UINT(1423), pParent) {}

CMFMacrosDlg::~CMFMacrosDlg() = default;

// Runs a handler with m_bBusy set, so that notifications raised by the handler's own changes to
// the controls are dropped. Setting the name box, for example, raises a change event that would
// otherwise start another search. Exceptions end here, so the flag is cleared on every path and
// none reaches the message loop.
template <class F>
void CMFMacrosDlg::Guarded(F f)
{
    if (m_bBusy)
        return;
    m_bBusy = true;
    try {
        f();
    } catch (CException* e) {
        // MFC exceptions are thrown as pointers, and whoever catches one must delete it.
        e->Delete();
    } catch (...) {
    }
    m_bBusy = false;
}

// Answers 0, with nothing gathered, when there is no global collection. The collections are held
// as plain pointers, not owned, and must outlive the dialog.
int CMFMacrosDlg::Init(const CQVArray& collections)
{
    CMFMacroModuleCollection* global = CMFMacroMgr::GetTheMFMacroMgr()->GetGlobalModuleCollection();
    if (!global)
        return 0;
    m_collections.RemoveAll();
    m_collections.Add(global);
    // The global collection already stands first; skipping it here keeps its macros from being
    // listed twice.
    for (INT_PTR i = 0; i < collections.GetSize(); ++i)
        if (collections.GetAt(i) != global)
            m_collections.Add(collections.GetAt(i));
    m_index.RemoveAll();
    for (INT_PTR c = 0; c < m_collections.GetSize(); ++c) {
        auto* coll = static_cast<CMFMacroModuleCollection*>(m_collections.GetAt(c));
        for (int m = 0; m < coll->GetModuleCount(); ++m) {
            CMFMacroModule* module = coll->GetModule(m);
            POSITION pos = module->GetStartPosition();
            // GetNextMacro moves pos forward, and a null pos ends the walk.
            while (pos) {
                CMFMacroAddress a;
                module->GetNextMacro(pos, a);
                IndexMacro(a);
            }
        }
    }
    return 1;
}

// Keys are upper case, so "Foo" and "FOO" meet under one key and typed names are found whatever
// their case. Several modules may stand under the same key.
void CMFMacrosDlg::IndexMacro(const CMFMacroAddress& address)
{
    m_index.AddAssoc(CStr::ToUpper(address.GetMacro()), address.GetModule());
}

void CMFMacrosDlg::UnindexMacro(const CMFMacroAddress& address)
{
    // Must build the key just as IndexMacro does, or the pair stays in the index.
    m_index.RemoveAssoc(CStr::ToUpper(address.GetMacro()), address.GetModule());
}

bool CMFMacrosDlg::ShownModule(const CMFMacroModule* pModule) const
{
    INT_PTR i = -1;
    return m_shownModules.Find(pModule, i);
}

// Gives the plain macro name unless two or more shown modules have a macro of that name; then the
// longer form from GetName(2) tells the rows apart. The answer depends on m_index and
// m_shownModules, so both must be up to date before rows are named.
CString CMFMacrosDlg::ListName(const CMFMacroAddress& address) const
{
    // The result may be null when no module has the name, which the loop condition allows for.
    CQVArray* modules = m_index.GetAllAssoc(CStr::ToUpper(address.GetMacro()));
    int shown = 0;
    for (INT_PTR i = 0; modules && i < modules->GetSize(); ++i)
        if (ShownModule(static_cast<CMFMacroModule*>(modules->GetAt(i))))
            ++shown;
    return shown > 1 ? address.GetName(2) : address.GetMacro();
}

BOOL CMFMacrosDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // m_kinds runs parallel to m_collections. The kind comes from a collection's first module, or
    // from its owner document when it has no modules, or is 0 when there is neither.
    m_kinds.clear();
    for (INT_PTR c = 0; c < m_collections.GetSize(); ++c) {
        auto* coll = static_cast<CMFMacroModuleCollection*>(m_collections.GetAt(c));
        int kind = coll->GetModuleCount() ? int(coll->GetModule(0)->GetModuleType())
                   : coll->GetOwnerDoc()  ? int(coll->GetOwnerDoc()->GetDocType())
                                          : 0;
        m_kinds.push_back(kind);
    }
    CWnd* combo = GetDlgItem(IDC_CB_MACROIN);
    if (combo) {
        combo->SendMessage(CB_RESETCONTENT);
        // The first text stands for all kinds, so the selection set below agrees with the starting
        // mask of 7.
        for (UINT id : {1564u, 1566u, 1567u, 1565u})
            combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(QvLoadString(id).GetString()));
        combo->SendMessage(CB_SETCURSEL, 0);
    }
    m_nMask = 7;
    // No row has the number -1, so the first pass below cannot stop early at the "same choice"
    // test.
    m_nChoice = -1;
    bool ok = false;
    // Sets the flag by hand instead of using Guarded because the result is needed here.
    m_bBusy = true;
    try {
        ok = ProcessSelchangeCbMacroIn() != 0;
    } catch (CException* e) {
        e->Delete();
    }
    m_bBusy = false;
    // Without a working combo box or after an exception the dialog closes at once, with action 3
    // so that the caller does nothing.
    if (!ok) {
        m_nAction = 3;
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

// Frees the address behind each row before the rows go, since the list box knows nothing of what
// its item data points to. Resetting the content elsewhere without this would leak them.
void CMFMacrosDlg::ClearListData()
{
    CWnd* list = GetDlgItem(IDC_LIST_MACROS);
    if (!list)
        return;
    int n = int(list->SendMessage(LB_GETCOUNT));
    for (int i = 0; i < n; ++i)
        delete reinterpret_cast<CMFMacroAddress*>(list->SendMessage(LB_GETITEMDATA, WPARAM(i)));
    list->SendMessage(LB_RESETCONTENT);
}

int CMFMacrosDlg::AddListEntry(const CMFMacroAddress& address)
{
    CWnd* list = GetDlgItem(IDC_LIST_MACROS);
    if (!list)
        return -1;
    CString name = ListName(address);
    // Returns where the row really landed, which in a sorted list need not be the end; callers
    // select by this value.
    int index = int(list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString())));
    // The address is copied only once the row exists, so a failed insertion leaves nothing to
    // free.
    if (index >= 0)
        list->SendMessage(LB_SETITEMDATA, WPARAM(index), reinterpret_cast<LPARAM>(new CMFMacroAddress(address)));
    return index;
}

// Rebuilds the list from m_shownModules, which must be complete beforehand: ListName counts shown
// modules, and a half-filled set would give plain names to macros that need the longer form.
void CMFMacrosDlg::FillList()
{
    ClearListData();
    for (INT_PTR m = 0; m < m_shownModules.GetSize(); ++m) {
        auto* module = static_cast<CMFMacroModule*>(m_shownModules.GetAt(m));
        POSITION pos = module->GetStartPosition();
        while (pos) {
            CMFMacroAddress a;
            module->GetNextMacro(pos, a);
            AddListEntry(a);
        }
    }
}

int CMFMacrosDlg::ProcessSelchangeCbMacroIn()
{
    CWnd* combo = GetDlgItem(IDC_CB_MACROIN);
    if (!combo)
        return 0;
    int sel = int(combo->SendMessage(CB_GETCURSEL));
    // With nothing chosen, falls back to the first row, which shows all kinds.
    if (sel < 0) {
        sel = 0;
        combo->SendMessage(CB_SETCURSEL, 0);
    }
    // Choosing the same row again keeps the list and its selection as they are.
    if (sel == m_nChoice)
        return 1;
    m_nChoice = sel;
    CString text;
    int len = int(combo->SendMessage(CB_GETLBTEXTLEN, WPARAM(sel)));
    if (len > 0) {
        // One more character than the reported length, for the terminator; ReleaseBuffer then sets
        // the string's length from it.
        char16_t* buf = text.GetBuffer(len + 1);
        combo->SendMessage(CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(buf));
        text.ReleaseBuffer();
    }
    // The mask is found by comparing texts, not row numbers, so it does not depend on the order of
    // the combo box. The bits are 4, 2 and 1 for the three single kinds, and 7 covers them all.
    m_nMask = 0;
    if (text == QvLoadString(1564))
        m_nMask += 7;
    if (text == QvLoadString(1565))
        m_nMask += 4;
    if (text == QvLoadString(1566))
        m_nMask += 2;
    if (text == QvLoadString(1567))
        m_nMask += 1;
    m_shownCollections.RemoveAll();
    m_shownModules.RemoveAll();
    for (INT_PTR c = 0; c < m_collections.GetSize(); ++c) {
        int kind = size_t(c) < m_kinds.size() ? m_kinds[size_t(c)] : 0;
        // With mask 4, a collection of kind 1 gives 1 & 4 = 0 and is left out. Kind 0 passes under
        // every mask, so a collection whose kind could not be told is still shown.
        if ((kind & m_nMask) == 0 && kind != 0)
            continue;
        auto* coll = static_cast<CMFMacroModuleCollection*>(m_collections.GetAt(c));
        m_shownCollections.Add(coll);
        for (int m = 0; m < coll->GetModuleCount(); ++m)
            m_shownModules.Add(coll->GetModule(m));
    }
    FillList();
    if (CWnd* list = GetDlgItem(IDC_LIST_MACROS))
        list->SendMessage(LB_SETCURSEL, 0);
    // Setting the selection by message raises no notification, so the name, description and
    // buttons are brought up to date by hand.
    ProcessSelchangeListMacros();
    return 1;
}

// The address returned still belongs to its row: it dies when the row is deleted, so copy it first
// if it is needed afterwards. Null means that no row is selected.
CMFMacroAddress* CMFMacrosDlg::SelectedAddress() const
{
    CWnd* list = GetDlgItem(IDC_LIST_MACROS);
    if (!list)
        return nullptr;
    int sel = int(list->SendMessage(LB_GETCURSEL));
    if (sel < 0)
        return nullptr;
    return reinterpret_cast<CMFMacroAddress*>(list->SendMessage(LB_GETITEMDATA, WPARAM(sel)));
}

// Run, Delete and Edit need an existing macro, while Rename and Create need a name that is not
// taken yet; the two groups are therefore switched against each other.
void CMFMacrosDlg::EnableButtons(bool selected)
{
    auto enable = [&](int id, bool on) {
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    };
    enable(IDC_BTN_RUN, selected);
    enable(IDC_BTN_DELETE, selected);
    enable(IDC_BTN_EDIT, selected);
    enable(IDC_BTN_RENAME, !selected);
    enable(IDC_BTN_CREATE, !selected);
}

// Copies the selected macro into the other controls. The text changes made here raise
// notifications of their own, which m_bBusy drops; that also keeps the Set Description button from
// being enabled before the user types.
void CMFMacrosDlg::ProcessSelchangeListMacros()
{
    CMFMacroAddress* a = SelectedAddress();
    // With no row selected, all six buttons go off, Create included, until the name box changes
    // again.
    if (!a) {
        SetDlgItemText(IDC_EDIT_MACRONAME, u"");
        SetDlgItemText(IDC_EDT_DESCRIPTION, u"");
        CheckDlgButton(IDC_CHK_QUICKMACRO, 0);
        for (int id : {IDC_BTN_RUN, IDC_BTN_DELETE, IDC_BTN_RENAME, IDC_BTN_CREATE, IDC_BTN_SETDESCRIPTION, IDC_BTN_EDIT})
            if (CWnd* w = GetDlgItem(id))
                w->EnableWindow(FALSE);
        return;
    }
    CString shown;
    GetDlgItemText(IDC_EDIT_MACRONAME, shown);
    // Text that differs only in case is left alone, so a user who is typing the name keeps both
    // the spelling and the caret position.
    if (shown.CompareNoCase(a->GetMacro()) != 0)
        SetDlgItemText(IDC_EDIT_MACRONAME, a->GetMacro());
    SetDlgItemText(IDC_EDT_DESCRIPTION, a->GetDescription());
    CheckDlgButton(IDC_CHK_QUICKMACRO, a->IsQuickMacro() ? 1 : 0);
    EnableButtons(true);
}

// Looks the typed name up while the user types. A macro in a shown module becomes the selected
// row; otherwise the buttons switch to Create and Rename. The list selection is not cleared then:
// with "Foo" selected and "Bar" typed, Rename still works on Foo.
void CMFMacrosDlg::ProcessChangeEditMacroName()
{
    CString name;
    GetDlgItemText(IDC_EDIT_MACRONAME, name);
    CQVArray* modules = m_index.GetAllAssoc(CStr::ToUpper(name));
    for (INT_PTR i = 0; modules && i < modules->GetSize(); ++i) {
        auto* module = static_cast<CMFMacroModule*>(modules->GetAt(i));
        // The index covers all collections, so a match in a module that the current choice hides
        // is passed over.
        if (!ShownModule(module))
            continue;
        CMFMacroAddress a;
        if (!module->GetAddress(name, a))
            continue;
        CString listName = ListName(a);
        if (CWnd* list = GetDlgItem(IDC_LIST_MACROS))
            list->SendMessage(LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(listName.GetString()));
        ProcessSelchangeListMacros();
        return;
    }
    EnableButtons(false);
}

// Picks the module for a new macro whose name has no module part. Mask 4 and mask 1 ask for their
// own kinds; 2 and the combined 7 both lead to the global kind. Null means that no shown
// collection offers one.
CMFMacroModule* CMFMacrosDlg::ModuleForMask()
{
    QVMACROMODULE_TYPE kind = m_nMask == 4 ? QVMACROMODULE_MULTIAPP : m_nMask == 1 ? QVMACROMODULE_DOCUMENT
                                                                                    : QVMACROMODULE_GLOBAL;
    for (INT_PTR c = 0; c < m_shownCollections.GetSize(); ++c) {
        auto* coll = static_cast<CMFMacroModuleCollection*>(m_shownCollections.GetAt(c));
        CMFBaseDocForMacros* doc = coll->GetOwnerDoc();
        // A collection without an owner document is searched for its first module of the wanted
        // kind; one with a document is asked for its default module, provided the document's type
        // matches.
        if (!doc) {
            for (int m = 0; m < coll->GetModuleCount(); ++m)
                if (coll->GetModule(m)->GetModuleType() == kind)
                    return coll->GetModule(m);
            continue;
        }
        if (doc->GetDocType() == kind)
            return coll->GetDefaultModule(kind);
    }
    return nullptr;
}

// Accepts "Foo" or "Module.Foo". Each failure shows a message and answers 0, which keeps the
// dialog open; 1 means that m_result holds the new macro.
int CMFMacrosDlg::ProcessBtnCreate()
{
    CString text;
    GetDlgItemText(IDC_EDIT_MACRONAME, text);
    CMFMacroModule* module = nullptr;
    CString name = text;
    int dot = text.Find(u'.');
    // A leading dot, as in ".Foo", would leave the module name empty.
    if (dot == 0) {
        AfxMessageBox(QvLoadString(1526), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (dot < 0) {
        module = ModuleForMask();
    } else {
        CString moduleName = text.Left(dot);
        name = text.Mid(text.ReverseFind(u'.') + 1);
        // Shown collections are searched first, so a module the user can see wins over one of the
        // same name that is hidden.
        for (const CQVArray* list : {&m_shownCollections, &m_collections}) {
            for (INT_PTR c = 0; c < list->GetSize() && !module; ++c)
                module = static_cast<CMFMacroModuleCollection*>(list->GetAt(c))->FindModule(moduleName);
            if (module)
                break;
        }
    }
    if (!module) {
        AfxMessageBox(QvLoadString(1526), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!CMFMacroAddress::IsValidName(name)) {
        AfxMessageBox(QvLoadString(1527), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // Zero-filled, and the loop below stops at 128, so the text always ends with a terminator.
    char16_t when[129] = {};
    {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char ascii[129] = {};
        std::strftime(ascii, sizeof ascii, "%A, %B %d, %Y at %H:%M:%S", &local);
        // The cast to unsigned char keeps bytes above 127 from being widened as negative values.
        for (int i = 0; i < 128 && ascii[i]; ++i)
            when[i] = char16_t(static_cast<unsigned char>(ascii[i]));
    }
    CString description;
    QvFormatString(description, 1562, when);
    CString code = QvLoadString(1563);
    if (!module->CreateNewMacro(name, description, code, 0)) {
        AfxMessageBox(QvLoadString(1528), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (CWnd* w = GetDlgItem(IDC_BTN_CREATE))
        w->EnableWindow(FALSE);
    // Looked up after creation, so m_result refers to the macro as the module now holds it.
    module->GetAddress(name, m_result);
    if (ShownModule(module)) {
        // The index comes before the row: ListName must already count this macro to see that its
        // name occurs in another shown module.
        IndexMacro(m_result);
        int index = AddListEntry(m_result);
        if (CWnd* list = GetDlgItem(IDC_LIST_MACROS))
            list->SendMessage(LB_SETCURSEL, WPARAM(index));
    } else if (CWnd* list = GetDlgItem(IDC_LIST_MACROS)) {
        // The macro went into a hidden module, so it gets no row and the old selection is removed.
        list->SendMessage(LB_SETCURSEL, WPARAM(-1));
    }
    return 1;
}

void CMFMacrosDlg::ProcessBtnDelete()
{
    CMFMacroAddress* a = SelectedAddress();
    if (!a)
        return;
    // Copied because the row's own address is freed below, while the module and name are still
    // needed.
    CMFMacroAddress address = *a;
    CWnd* list = GetDlgItem(IDC_LIST_MACROS);
    CString listName = ListName(address);
    int index = int(list->SendMessage(LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(listName.GetString())));
    if (index >= 0) {
        delete reinterpret_cast<CMFMacroAddress*>(list->SendMessage(LB_GETITEMDATA, WPARAM(index)));
        list->SendMessage(LB_DELETESTRING, WPARAM(index));
    }
    // Comes after the row name has been built: ListName counts index entries, and unindexing first
    // could turn a longer name into the plain one.
    UnindexMacro(address);
    address.GetModule()->RemoveMacro(address.GetMacro());
    // Moves to the first row; if the list is now empty, the call below finds no selection and
    // clears the controls.
    list->SendMessage(LB_SETCURSEL, 0);
    ProcessSelchangeListMacros();
}

void CMFMacrosDlg::ProcessBtnRename()
{
    CMFMacroAddress* a = SelectedAddress();
    if (!a)
        return;
    CString newName;
    GetDlgItemText(IDC_EDIT_MACRONAME, newName);
    if (!CMFMacroAddress::IsValidName(newName)) {
        AfxMessageBox(QvLoadString(1525), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (newName == a->GetMacro())
        return;
    // The copy keeps the old module and name usable after the row and its address are gone.
    CMFMacroAddress address = *a;
    CWnd* list = GetDlgItem(IDC_LIST_MACROS);
    int sel = int(list->SendMessage(LB_GETCURSEL));
    delete a;
    list->SendMessage(LB_DELETESTRING, WPARAM(sel));
    // Uses the old name, so it must happen with the address as it was before renaming.
    UnindexMacro(address);
    if (address.GetModule()->RenameMacro(address.GetMacro(), newName)) {
        CMFMacroAddress renamed(address.GetModule(), newName);
        // Indexed before the row is added, so that AddListEntry can tell whether the new name
        // needs the longer form.
        IndexMacro(renamed);
        list->SendMessage(LB_SETCURSEL, WPARAM(AddListEntry(renamed)));
    }
}

void CMFMacrosDlg::ProcessBtnSetDescription()
{
    if (CMFMacroAddress* a = SelectedAddress()) {
        CString text;
        GetDlgItemText(IDC_EDT_DESCRIPTION, text);
        a->GetModule()->SetMacroDescription(a->GetMacro(), text);
    }
}

// Runs for the user's own typing; text set by the dialog itself is held back by Guarded.
void CMFMacrosDlg::ProcessChangeEdtDescription()
{
    if (CWnd* w = GetDlgItem(IDC_BTN_SETDESCRIPTION))
        w->EnableWindow(TRUE);
}

void CMFMacrosDlg::ProcessChkQuickMacro()
{
    if (CMFMacroAddress* a = SelectedAddress())
        a->GetModule()->SetQuickMacro(a->GetMacro(), IsDlgButtonChecked(IDC_CHK_QUICKMACRO) != 0);
}

// Ends the dialog for both Edit (1) and Run (2); the work itself is left to the caller. The
// address is copied into m_result because OnDestroy frees the rows.
void CMFMacrosDlg::ProcessBtnEdit(int action)
{
    CMFMacroAddress* a = SelectedAddress();
    if (!a)
        return;
    m_result = *a;
    m_nAction = action;
    EndDialog(IDOK);
}

void CMFMacrosDlg::OnBtnCreate()
{
    Guarded([&] {
        if (ProcessBtnCreate()) {
            m_nAction = 0;
            EndDialog(IDOK);
        }
    });
}
void CMFMacrosDlg::OnBtnDelete() { Guarded([&] { ProcessBtnDelete(); }); }
void CMFMacrosDlg::OnBtnEdit() { Guarded([&] { ProcessBtnEdit(1); }); }
void CMFMacrosDlg::OnBtnRun() { Guarded([&] { ProcessBtnEdit(2); }); }
void CMFMacrosDlg::OnBtnRename() { Guarded([&] { ProcessBtnRename(); }); }
void CMFMacrosDlg::OnBtnSetdescription() { Guarded([&] { ProcessBtnSetDescription(); }); }
void CMFMacrosDlg::OnSelchangeCbMacroIn() { Guarded([&] { ProcessSelchangeCbMacroIn(); }); }
void CMFMacrosDlg::OnChangeEditMacroName() { Guarded([&] { ProcessChangeEditMacroName(); }); }
void CMFMacrosDlg::OnChangeEdtDescription() { Guarded([&] { ProcessChangeEdtDescription(); }); }
void CMFMacrosDlg::OnSelchangeListMacros() { Guarded([&] { ProcessSelchangeListMacros(); }); }
void CMFMacrosDlg::OnChkQuickMacro() { Guarded([&] { ProcessChkQuickMacro(); }); }

// Closing through OK, like Cancel, reports 3, so a macro is run or edited only through its own
// button.
void CMFMacrosDlg::OnOK()
{
    m_nAction = 3;
    CDialog::OnOK();
}

void CMFMacrosDlg::OnCancel()
{
    m_nAction = 3;
    CDialog::OnCancel();
}

void CMFMacrosDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The lowest four bits of a system command are used by Windows itself and must be masked off
    // before comparing.
    if ((nID & 0xFFF0) != kSC_CONTEXTHELP) {
        CDialog::OnSysCommand(nID, lParam);
        return;
    }
    // The help files sit beside the application's help path or one folder up.
    CString path;
    if (CWinApp* app = AfxGetApp(); app && app->m_pszHelpFilePath)
        path = app->m_pszHelpFilePath;
    // The extension is matched without case; the rest keeps its case (file names are
    // case-sensitive here).
    auto chm = [](CString name) {
        // Turns "qv.hlp" into "qv.chm"; a name with another ending passes through unchanged.
        if (name.GetLength() >= 4 && name.Right(4).CompareNoCase(u".hlp") == 0)
            name = name.Left(name.GetLength() - 4) + u".chm";
        return name;
    };
    path = chm(path);
    // Keeps the final slash, so a file name can be appended directly. Without a slash in the path
    // the folder is empty, and ask then refuses bare names.
    auto folderOf = [](const CString& p) {
        int slash = std::max(p.ReverseFind(u'\\'), p.ReverseFind(u'/'));
        return slash >= 0 ? p.Left(slash + 1) : CString();
    };
    const CString folder = folderOf(path);
    // Drops the final slash before cutting again: "C:\Apps\Bin\" becomes "C:\Apps\Bin" and then
    // "C:\Apps\".
    const CString parent = folder.IsEmpty() ? CString() : folderOf(folder.Left(folder.GetLength() - 1));
    // A name is looked up only in a folder that is known, never relative to the current one.
    auto ask = [this](const CString& dir, const CString& name, UINT command, DWORD_PTR data) {
        if (dir.IsEmpty() && name.Find(u'\\') < 0 && name.Find(u'/') < 0)
            return false;
        // A window handle means that the help file opened; null lets the caller try the next
        // place.
        return ::HtmlHelpW(m_hWnd, (dir + name).GetString(), command, data) != nullptr;
    };
    const DWORD_PTR context = m_nIDHelp;
    // Tried in this order, stopping at the first that opens: the application's own help file, then
    // two shared files beside it, then the same two one folder up.
    if (ask(CString(), path, HH_HELP_CONTEXT, context) || ask(folder, u"voderiroz.chm", HH_HELP_CONTEXT, context) ||
        ask(folder, u"qvshared.chm", HH_HELP_CONTEXT, context) || ask(parent, u"voderiroz.chm", HH_HELP_CONTEXT, context) ||
        ask(parent, u"qvshared.chm", HH_HELP_CONTEXT, context))
        return;
    // Only asks whether the value exists; its content is not read.
    auto hasHelpMsgs = [](HKEY root) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, u"Software\\Orvanta 6.0\\Common", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        bool found = RegQueryValueExW(key, u"HelpMsgs", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    };
    // With this value present for the user or the machine, a message with the dialog's help number
    // takes the place of the general help.
    if (hasHelpMsgs(HKEY_CURRENT_USER) || hasHelpMsgs(HKEY_LOCAL_MACHINE)) {
        CString msg;
        QvFormatString(msg, 1578, int(m_nIDHelp));
        AfxMessageBox(msg, MB_OK);
        return;
    }
    // The last resort opens a general file at its start, without the context number; if that fails
    // too, a message says so.
    const CString general = chm(QvLoadString(1577));
    if (ask(folder, general, HH_DISPLAY_TOPIC, 0) || ask(parent, general, HH_DISPLAY_TOPIC, 0))
        return;
    AfxMessageBox(61703, MB_OK);
}

void CMFMacrosDlg::OnDestroy()
{
    // Must run while the list box still exists. A parent receives this message before its children
    // are destroyed, so the rows and their addresses can still be reached.
    ClearListData();
    CDialog::OnDestroy();
}
