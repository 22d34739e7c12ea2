/*
 * Runs the insert-object dialog and passes its outcome back to the caller. DoModal resets the last
 * choice and builds an OleInsertWindow on the stack, whose Run creates the controls, disables the
 * owner and loops until End sets m_ended. Clicks and script answers both finish in PressOk, which
 * writes the class, selection type and path into the COleInsertDialog before it ends the loop.
 * SetMode swaps the type list for the file field and refills the list from OfferedClasses, which
 * reads the registry. CreateItem then uses the stored choice, so it belongs after a DoModal that
 * returned IDOK.
 */
#include "platform/mfcui/OleInsertDialog.h"

#include "platform/com/Guid.h"
#include "platform/com/Moniker.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/mfcui/internal/DialogManager.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char16_t* kWindowClass = u"QvInsertObject";
constexpr const char16_t* kTitle = u"Insert Object";
constexpr int kClientWidth = 520, kClientHeight = 300;

std::u16string ClassText(REFCLSID clsid)
{
    // A CLSID in braces takes 38 characters and a terminating null, so 40 is enough; a failed
    // conversion gives an empty string.
    char16_t text[40] = {};
    return StringFromGUID2(clsid, text, 40) > 0 ? std::u16string(text) : std::u16string();
}

bool SameClass(REFCLSID a, REFCLSID b) { return std::memcmp(&a, &b, sizeof(CLSID)) == 0; }

// The buffer has room for the terminating null that GetWindowTextW writes. The count of characters
// really copied then sets the final length, which also cuts that null off.
std::u16string WindowText(HWND h)
{
    int n = GetWindowTextLengthW(h);
    std::u16string s(size_t(n) + 1, u'\0');
    n = GetWindowTextW(h, s.data(), n + 1);
    s.resize(size_t(n < 0 ? 0 : n));
    return s;
}

// Strips outer spaces first and then one pair of double quotes, so  "C:\my file.txt"  with blanks
// around it becomes C:\my file.txt. Spaces within the quotes stay, a lone quote is kept, and text
// of blanks alone gives an empty string.
std::u16string Trimmed(std::u16string s)
{
    const size_t b = s.find_first_not_of(u' ');
    if (b == std::u16string::npos)
        return {};
    s = s.substr(b, s.find_last_not_of(u' ') - b + 1);
    if (s.size() >= 2 && s.front() == u'"' && s.back() == u'"')
        s = s.substr(1, s.size() - 2);
    return s;
}

// A typed file name as a full path in Windows form: "~" is the home folder, a relative name is
// taken from the current folder.
std::u16string FullPath(std::u16string name)
{
    // Only "~" alone or before a separator is expanded; a name such as ~abc stays as typed.
    // substr(1) keeps the separator, so with HOME=/home/u the name ~/a.txt becomes the Windows
    // form of /home/u followed by /a.txt.
    if (name == u"~" || (name.size() > 1 && name[0] == u'~' && (name[1] == u'/' || name[1] == u'\\')))
        if (const char* home = std::getenv("HOME"); home && home[0] == '/')
            name = qvwin::FromLinuxPath(home) + name.substr(1);
    std::u16string full(MAX_PATH * 2, u'\0');
    const DWORD n = GetFullPathNameW(name.c_str(), DWORD(full.size()), full.data(), nullptr);
    // On a buffer that is too small GetFullPathNameW returns the size it needs, not a length
    // written, so such a result is treated like a failure and the name goes back unresolved.
    if (n == 0 || n >= full.size())
        return name;
    full.resize(n);
    return full;
}

} // namespace

// The dialog's window: made for every run, shown on a display, answered by the script headless.
class OleInsertWindow {
public:
    explicit OleInsertWindow(COleInsertDialog& dialog) : m_dialog(dialog) {}
    ~OleInsertWindow()
    {
        if (m_window) {
            // Clearing the pointer first sends the messages of the destruction to DefWindowProcW
            // instead of to an object that is going away.
            SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
            DestroyWindow(m_window);
        }
    }
    OleInsertWindow(const OleInsertWindow&) = delete;
    OleInsertWindow& operator=(const OleInsertWindow&) = delete;

    INT_PTR Run();

private:
    enum class Mode { createNew, fromFile, control };

    bool Create(HWND owner);
    HWND Item(int id) const { return GetDlgItem(m_window, id); }
    void SetMode(Mode mode);
    void FillList();
    void ShowResult();
    void Browse();
    void PressOk();
    // Only records the answer. The window stays alive until the destructor, so code that runs
    // after End can still use its controls.
    void End(INT_PTR result)
    {
        m_result = result;
        m_ended = true;
    }
    bool AnswerFromScript(bool first);
    const COleInsertDialog::Offered* Selected() const;

    static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);

    COleInsertDialog& m_dialog;
    HWND m_window = nullptr;
    Mode m_mode = Mode::createNew;
    // The list box has no sort style, so row i of the list is m_offered[i]; Selected and
    // AnswerFromScript rely on this.
    std::vector<COleInsertDialog::Offered> m_offered; // the list's rows, in order
    qvmfc::DialogManagerState m_state;
    INT_PTR m_result = IDCANCEL;
    bool m_ended = false;
};

// Builds the window without showing it. On false m_window may already be set, and the destructor
// then destroys it with the children made so far.
bool OleInsertWindow::Create(HWND owner)
{
    // A window class name can be registered only once in a process, so the static keeps the result
    // of the first call for every later dialog.
    static const bool registered = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &OleInsertWindow::Proc;
        wc.lpszClassName = kWindowClass;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered || !AfxRegisterControlClasses())
        return false;
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT outer{0, 0, kClientWidth, kClientHeight};
    // The sizes are those of the client area, in which the controls are placed; this adds the
    // caption and the frame around them.
    AdjustWindowRectEx(&outer, style, FALSE, WS_EX_DLGMODALFRAME);
    m_window = CreateWindowExW(WS_EX_DLGMODALFRAME, kWindowClass, kTitle, style, 0, 0, int(outer.right - outer.left),
                               int(outer.bottom - outer.top), owner, nullptr, nullptr, nullptr);
    if (!m_window)
        return false;
    // Set before the children exist, so their notifications reach OnMessage. Messages sent while
    // CreateWindowExW runs find no pointer and get the default handling.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const bool controls = (m_dialog.m_io.dwFlags & IOF_SHOWINSERTCONTROL) != 0;
    struct Control {
        const char16_t* cls;
        const char16_t* text;
        DWORD style;
        int id;
        RECT r;
    };
    // In tab order: the choice, the type list or the file field, OK and Cancel.
    const Control items[] = {
        {u"Button", u"Create &New", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, IDC_IO_CREATENEW, {12, 30, 150, 50}},
        {u"Button", u"Create from &File", BS_AUTORADIOBUTTON, IDC_IO_CREATEFROMFILE, {12, 56, 150, 76}},
        {u"Button", u"Create &Control", BS_AUTORADIOBUTTON, IDC_IO_INSERTCONTROL, {12, 82, 150, 102}},
        {u"Static", u"Object &Type:", SS_LEFT | WS_GROUP, IDC_IO_OBJECTTYPETEXT, {160, 10, 390, 26}},
        {u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, IDC_IO_OBJECTTYPELIST, {160, 28, 390, 200}},
        {u"Static", u"Fil&e:", SS_LEFT | WS_GROUP, IDC_IO_FILETEXT, {160, 28, 390, 44}},
        {u"Edit", u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, IDC_IO_FILEDISPLAY, {160, 46, 390, 70}},
        {u"Button", u"&Browse...", BS_PUSHBUTTON | WS_TABSTOP, IDC_IO_FILE, {160, 78, 260, 102}},
        {u"Button", u"OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, IDOK, {406, 12, 506, 38}},
        {u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, {406, 46, 506, 72}},
        {u"Button", u"Result", BS_GROUPBOX | WS_GROUP, -1, {12, 212, 506, 288}},
        {u"Static", u"", SS_LEFT, IDC_IO_RESULTTEXT, {24, 232, 494, 280}},
    };
    for (const Control& c : items) {
        // Without the flag the Create Control button is not made at all. Item then returns null
        // for its id, which SetMode and AnswerFromScript test for.
        if (c.id == IDC_IO_INSERTCONTROL && !controls)
            continue;
        HWND h = CreateWindowExW(0, c.cls, c.text, c.style | WS_CHILD | WS_VISIBLE, int(c.r.left), int(c.r.top),
                                 int(c.r.right - c.r.left), int(c.r.bottom - c.r.top), m_window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr);
        if (!h)
            return false;
    }
    const DWORD flags = m_dialog.m_io.dwFlags;
    // Create Control as the first choice counts only when its button is shown, and it goes before
    // Create from File. Flags 0x2004 lack 0x1000, so they start in fromFile; 0x3004 starts in
    // control.
    SetMode(controls && (flags & IOF_SELECTCREATECONTROL) ? Mode::control
            : (flags & IOF_SELECTCREATEFROMFILE)          ? Mode::fromFile
                                                          : Mode::createNew);
    return true;
}

// The one place where the mode changes: it keeps the radio buttons, the visible controls, the list
// and the result text in step with m_mode.
void OleInsertWindow::SetMode(Mode mode)
{
    m_mode = mode;
    const int radio = mode == Mode::fromFile ? IDC_IO_CREATEFROMFILE
                      : mode == Mode::control ? IDC_IO_INSERTCONTROL
                                              : IDC_IO_CREATENEW;
    for (int id : {IDC_IO_CREATENEW, IDC_IO_CREATEFROMFILE, IDC_IO_INSERTCONTROL})
        if (HWND h = Item(id))
            SendMessageW(h, BM_SETCHECK, id == radio ? BST_CHECKED : BST_UNCHECKED, 0);
    const bool file = mode == Mode::fromFile;
    // The list and the file field occupy the same part of the window, so one group is hidden
    // whenever the other is shown.
    for (int id : {IDC_IO_OBJECTTYPETEXT, IDC_IO_OBJECTTYPELIST})
        ShowWindow(Item(id), file ? SW_HIDE : SW_SHOWNA);
    for (int id : {IDC_IO_FILETEXT, IDC_IO_FILEDISPLAY, IDC_IO_FILE})
        ShowWindow(Item(id), file ? SW_SHOWNA : SW_HIDE);
    SetWindowTextW(Item(IDC_IO_OBJECTTYPETEXT), mode == Mode::control ? u"Control &Type:" : u"Object &Type:");
    // FillList reads m_mode, and ShowResult reads the selection FillList makes, so m_mode is set
    // first and ShowResult comes last.
    if (!file)
        FillList();
    ShowResult();
}

// Reads the registry anew each time and selects the first row. It replaces m_offered, so a pointer
// from Selected must not be kept across this call.
void OleInsertWindow::FillList()
{
    m_offered = m_dialog.OfferedClasses(m_mode == Mode::control);
    HWND list = Item(IDC_IO_OBJECTTYPELIST);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const COleInsertDialog::Offered& o : m_offered)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(o.name.c_str()));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the result text and the OK button do not follow by
    // themselves; SetMode calls ShowResult for that.
    if (!m_offered.empty())
        SendMessageW(list, LB_SETCURSEL, 0, 0);
}

// Null when no row is selected (LB_GETCURSEL gives a negative value) or the list is empty. The
// pointer leads into m_offered.
const COleInsertDialog::Offered* OleInsertWindow::Selected() const
{
    const LRESULT at = SendMessageW(Item(IDC_IO_OBJECTTYPELIST), LB_GETCURSEL, 0, 0);
    return at >= 0 && size_t(at) < m_offered.size() ? &m_offered[size_t(at)] : nullptr;
}

void OleInsertWindow::ShowResult()
{
    std::u16string text;
    if (m_mode == Mode::fromFile)
        text = u"Inserts the contents of the file as an object into your document so that you may activate it "
               u"using the program which created it.";
    else if (const COleInsertDialog::Offered* o = Selected())
        text = u"Inserts a new " + o->name + (m_mode == Mode::control ? u" control" : u" object") +
               u" into your document.";
    SetWindowTextW(Item(IDC_IO_RESULTTEXT), text.c_str());
    // With a file OK is enabled even while the field is empty, because PressOk checks the name;
    // with a list it needs a selected row.
    EnableWindow(Item(IDOK), m_mode == Mode::fromFile || Selected() != nullptr);
}

void OleInsertWindow::Browse()
{
    // This CWnd only lends the handle to the file dialog as its parent. Detach takes it back
    // before the CWnd goes out of scope, as the window belongs to this object.
    CWnd owner;
    owner.Attach(m_window);
    const std::u16string typed = Trimmed(WindowText(Item(IDC_IO_FILEDISPLAY)));
    CFileDialog files(TRUE, nullptr, typed.empty() ? nullptr : typed.c_str(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                      u"All Files (*.*)|*.*||", &owner);
    files.m_ofn.lpstrTitle = u"Browse";
    // A cancelled file dialog leaves the typed name as it was.
    if (files.DoModal() == IDOK) {
        const CString path = files.GetPathName();
        SetWindowTextW(Item(IDC_IO_FILEDISPLAY), path.GetString());
    }
    owner.Detach();
    SetFocus(Item(IDC_IO_FILEDISPLAY));
}

// Stores the choice and ends the dialog, or returns without End and so keeps it open. The dialog's
// fields are written only once the choice is accepted.
void OleInsertWindow::PressOk()
{
    if (m_mode != Mode::fromFile) {
        const COleInsertDialog::Offered* o = Selected();
        if (!o)
            return;
        m_dialog.m_io.clsid = o->clsid;
        m_dialog.m_selection =
            m_mode == Mode::control ? COleInsertDialog::createNewControl : COleInsertDialog::createNewItem;
        m_dialog.m_path.clear();
        End(IDOK);
        return;
    }
    const std::u16string typed = Trimmed(WindowText(Item(IDC_IO_FILEDISPLAY)));
    const std::u16string full = typed.empty() ? std::u16string() : FullPath(typed);
    // An empty name skips the file system and takes the same branch as a missing file. A directory
    // is refused there too.
    const DWORD attributes = full.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::u16string text = typed.empty() ? u"Type the name of a file, or choose one with Browse."
                                                  : typed + u"\nThis file does not exist.\nCheck the name and try again.";
        MessageBoxW(m_window, text.c_str(), kTitle, MB_OK | MB_ICONWARNING);
        SetFocus(Item(IDC_IO_FILEDISPLAY));
        return;
    }
    CLSID clsid{};
    // A file that names no class is still accepted: the class is then all zero, and CreateItem
    // makes the object from the path alone.
    if (FAILED(GetClassFile(full.c_str(), &clsid)))
        clsid = CLSID{};
    m_dialog.m_io.clsid = clsid;
    m_dialog.m_selection = COleInsertDialog::insertFromFile;
    m_dialog.m_path = full;
    End(IDOK);
}

// Takes one scripted answer and plays it through the same SetMode and PressOk a user's clicks
// reach. True means the dialog has ended; false means there was no answer and m_ended is
// unchanged. The log line is written only on the first try.
bool OleInsertWindow::AnswerFromScript(bool first)
{
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Insert Object", u"", &answer)) {
        if (first)
            HeadlessLog(u"insert-object dialog cancelled: no one to answer it");
        return false;
    }
    // Any button other than OK closes the dialog, and its id becomes the result of DoModal.
    if (answer.button != IDOK) {
        End(answer.button);
        return true;
    }
    std::u16string choice, file;
    bool fromFile = false;
    // Values for other ids are ignored, and of two values for one id the later counts. A file
    // value wins over a class choice, even when its text is empty.
    for (const auto& [id, text] : answer.values) {
        if (id == 0)
            choice = text;
        else if (id == IDC_IO_FILEDISPLAY) {
            file = text;
            fromFile = true;
        }
    }
    if (fromFile) {
        SetMode(Mode::fromFile);
        SetWindowTextW(Item(IDC_IO_FILEDISPLAY), file.c_str());
        PressOk();
        // PressOk shows a refused file by leaving m_ended false. Nobody can correct the name here,
        // so that becomes a cancel.
        if (!m_ended) {
            HeadlessLog(u"insert-object dialog cancelled: the file \"" + file + u"\" cannot be inserted");
            End(IDCANCEL);
        }
        return true;
    }
    // Object types are searched before controls, whatever mode the dialog started in, so a class
    // found in both lists is made as a new item.
    for (Mode mode : {Mode::createNew, Mode::control}) {
        if (mode == Mode::control && !Item(IDC_IO_INSERTCONTROL))
            break;
        if (m_mode != mode)
            SetMode(mode);
        for (size_t i = 0; i < m_offered.size(); ++i)
            if (m_offered[i].name == choice || ClassText(m_offered[i].clsid) == choice) {
                SendMessageW(Item(IDC_IO_OBJECTTYPELIST), LB_SETCURSEL, WPARAM(i), 0);
                PressOk();
                return true;
            }
    }
    HeadlessLog(u"insert-object dialog cancelled: the choice names no class it offers");
    End(IDCANCEL);
    return true;
}

INT_PTR OleInsertWindow::Run()
{
    HWND owner = m_dialog.m_io.hWndOwner;
    if (!owner && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    // The given window may be a child, but it is the top-level window around it that has to own
    // the dialog and be disabled.
    owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (!Create(owner))
        return IDCANCEL;
    CWnd window;
    window.Attach(m_window);
    // EnableWindow returns nonzero when the window was disabled already. Such an owner is left
    // disabled afterwards, so a dialog nested in another modal state does not end that state.
    const BOOL ownerWasDisabled = owner ? EnableWindow(owner, FALSE) : FALSE;
    if (UserDisplayAvailable())
        qvmfc::PlaceDialogForDisplay(m_window);
    ShowWindow(m_window, SW_SHOWNORMAL);
    SetActiveWindow(m_window);
    // The focus goes to the checked choice, as the dialog manager gives a group's focus.
    SetFocus(m_mode == Mode::fromFile ? Item(IDC_IO_FILEDISPLAY) : Item(IDC_IO_OBJECTTYPELIST));
    // The loop asks the first function whether to stop and the second for a scripted answer; the
    // third cancels the dialog.
    qvmfc::RunHeadlessModalLoop(
        window, [this] { return m_ended; }, [this](bool first) { return AnswerFromScript(first); },
        [this](bool) { End(IDCANCEL); });
    // The owner is enabled while the dialog still exists, since a disabled window cannot be
    // activated when the dialog is destroyed. It may itself have been destroyed during the loop,
    // hence IsWindow.
    if (owner && !ownerWasDisabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    window.Detach();
    return m_result;
}

LRESULT CALLBACK OleInsertWindow::Proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<OleInsertWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // There is no object during creation, before Create stores the pointer, and during
    // destruction, after the destructor clears it.
    return self ? self->OnMessage(msg, wParam, lParam) : DefWindowProcW(h, msg, wParam, lParam);
}

LRESULT OleInsertWindow::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        switch (id) {
        case IDOK:
            PressOk();
            return 0;
        case IDCANCEL:
            End(IDCANCEL);
            return 0;
        case IDC_IO_CREATENEW:
        case IDC_IO_CREATEFROMFILE:
        case IDC_IO_INSERTCONTROL: {
            const Mode mode = id == IDC_IO_CREATEFROMFILE ? Mode::fromFile
                              : id == IDC_IO_INSERTCONTROL ? Mode::control
                                                           : Mode::createNew;
            // A click on the button already chosen is ignored; going through SetMode again would
            // refill the list and lose the selected row.
            if (code == BN_CLICKED && mode != m_mode)
                SetMode(mode);
            return 0;
        }
        case IDC_IO_FILE:
            if (code == BN_CLICKED)
                Browse();
            return 0;
        case IDC_IO_OBJECTTYPELIST:
            if (code == LBN_SELCHANGE)
                ShowResult();
            else if (code == LBN_DBLCLK && Selected())
                PressOk();
            return 0;
        default:
            break;
        }
        break;
    }
    case WM_CLOSE:
        // The message is not passed on, because DefWindowProcW would destroy the window while Run
        // is still using it.
        End(IDCANCEL);
        return 0;
    default: {
        LRESULT result = 0;
        if (qvmfc::DefDialogMessage(m_window, m_state, msg, wParam, lParam, &result))
            return result;
        break;
    }
    }
    return DefWindowProcW(m_window, msg, wParam, lParam);
}

// Zeroing the structure also leaves the exclusion list empty. A caller who wants one sets
// lpClsidExclude and cClsidExclude in m_io before DoModal.
COleInsertDialog::COleInsertDialog(DWORD dwFlags, CWnd* pParentWnd)
{
    m_io = OLEUIINSERTOBJECTW{};
    m_io.cbStruct = sizeof(OLEUIINSERTOBJECTW);
    m_io.dwFlags = dwFlags;
    m_io.hWndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
}

// Walks the subkeys of CLSID and keeps those that carry the mark and are not excluded. A registry
// that cannot be opened gives an empty list, which leaves OK disabled in the list modes.
std::vector<COleInsertDialog::Offered> COleInsertDialog::OfferedClasses(bool controls) const
{
    std::vector<Offered> offered;
    HKEY classes = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return offered;
    for (DWORD i = 0;; ++i) {
        char16_t name[256] = {};
        // RegEnumKeyExW overwrites this with the length of the name, so it has to be set to the
        // full buffer size again for each key.
        DWORD length = 256;
        if (RegEnumKeyExW(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        CLSID clsid{};
        if (FAILED(CLSIDFromString(name, &clsid)))
            continue;
        HKEY marked = nullptr;
        const std::u16string mark = std::u16string(name) + (controls ? u"\\Control" : u"\\Insertable");
        // Only the presence of the subkey matters; its value is never read.
        if (RegOpenKeyExW(classes, mark.c_str(), 0, KEY_READ, &marked) != ERROR_SUCCESS)
            continue;
        RegCloseKey(marked);
        bool excluded = false;
        for (UINT k = 0; m_io.lpClsidExclude && k < m_io.cClsidExclude; ++k)
            excluded = excluded || SameClass(m_io.lpClsidExclude[k], clsid);
        if (excluded)
            continue;
        // The user type is the class key's default value.
        char16_t type[256] = {};
        // The size is in bytes: 256 characters of two bytes make 512. When the value is missing,
        // empty or does not fit, the key's name, which is the CLSID text, is shown instead.
        LONG bytes = LONG(sizeof type);
        std::u16string shown = RegQueryValueW(classes, name, type, &bytes) == ERROR_SUCCESS && type[0] ? type : name;
        offered.push_back({clsid, shown});
    }
    RegCloseKey(classes);
    // Names are ordered by character code, so "Zebra" comes before "apple".
    std::sort(offered.begin(), offered.end(), [](const Offered& a, const Offered& b) { return a.name < b.name; });
    return offered;
}

INT_PTR COleInsertDialog::DoModal()
{
    // Clears the choice of an earlier run, so after a cancel the selection is createNewItem with
    // no path; m_io.clsid keeps its earlier value.
    m_selection = createNewItem;
    m_path.clear();
    OleInsertWindow window(*this);
    return window.Run();
}

BOOL COleInsertDialog::CreateItem(COleClientItem* pNewItem)
{
    if (!pNewItem)
        return FALSE;
    if (m_selection == insertFromFile)
        return pNewItem->CreateFromFile(m_path.c_str());
    // New objects and new controls take the same way, as the class alone tells them apart.
    return pNewItem->CreateNewItem(m_io.clsid);
}
