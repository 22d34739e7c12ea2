/*
 * Runs the open and save dialogs on top of the framework's common file dialog. The base dialog
 * picks the starting folder, swaps to the template folder and back as the file type changes, and
 * stores the chosen folder in the saved options. BXFileDialog adds a column of place buttons, its
 * own Open or Save button and a picture preview; clicks reach OnCommand, which steers the common
 * dialog through window messages. Layout waits until OnInitDialog has finished: the first WM_SIZE
 * after it creates the controls. CXAppUI picks the class by Windows version.
 */
#include "libs/qvcore/files/QVFileDialog.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/XAppUI.h"
#include "platform/com/OleCtl.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/ShlObj.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cmath>
#include <iterator>

IMPLEMENT_DYNAMIC(CQVFileDialog, CFileDialog)
IMPLEMENT_DYNAMIC(CQVFileDialogEx, CQVFileDialog)
IMPLEMENT_DYNAMIC(BXFileDialog, CQVFileDialog)

namespace {

// A type change that moves to another folder must not run the type change again.
bool g_inTypeChange = false;

CString WithBackslash(CString folder)
{
    if (folder.IsEmpty() || folder.Right(1) != u"\\")
        folder += u"\\";
    return folder;
}

// Empty when the call fails or the path does not fit in MAX_PATH.
CString CurrentFolder()
{
    WCHAR buf[MAX_PATH] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
    return n > 0 && n < MAX_PATH ? CString(buf) : CString();
}

} // namespace

// ---- CQVFileDialog ----

CQVFileDialog::CQVFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR initialFile, DWORD flags, LPCWSTR filter,
                             CWnd* parent)
    : CFileDialog(bOpen, defExt, initialFile, flags | OFN_ENABLESIZING, filter, parent),
      m_strFilter(filter ? filter : u"")
{
    // With any other application class the template path stays empty.
    if (CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp()))
        m_strTemplatePath = app->GetTemplatePath();
    CSetNumRecentFilesAndDirsDlg::RegReadVarsFromRegistry(m_options);
}

CQVFileDialog::~CQVFileDialog() = default;

// Through the dialog's own command handling, where IDOK and IDCANCEL reach OnOK and OnCancel.
BOOL CQVFileDialog::OnCommand(WPARAM wParam, LPARAM lParam) { return CFileDialog::OnCommand(wParam, lParam); }

BOOL CQVFileDialog::OnInitDialog()
{
    // Taken before the dialog moves anywhere, because OnCancel returns to this folder.
    GetCurrentDirectoryW(MAX_PATH, m_szSavedCurDir);
    const bool noInitialDir = !m_ofn.lpstrInitialDir || !*m_ofn.lpstrInitialDir;
    if (IsTemplateType() && noInitialDir) {
        m_strInitialDir = m_strTemplatePath;
        // m_ofn holds a bare pointer into m_strInitialDir, so the member must stay unchanged for
        // as long as the dialog may read it; a local string would leave the pointer dangling.
        m_ofn.lpstrInitialDir = m_strInitialDir;
    } else if (noInitialDir) {
        m_strInitialDir = m_bOpenFileDialog ? m_options.strDefaultOpenDir : m_options.strDefaultSaveDir;
        m_ofn.lpstrInitialDir = m_strInitialDir;
        // Gives the OnTypeChange call below a folder to go to; that call uses it up and empties
        // it.
        m_strReturnFolder = m_strInitialDir;
    }
    OnTypeChange();
    return CDialog::OnInitDialog();
}

void CQVFileDialog::OnTypeChange()
{
    // SetDlgFolder sends its command synchronously, so a type change raised by the move arrives
    // while the outer call is still running and returns here.
    if (g_inTypeChange)
        return;
    g_inTypeChange = true;
    if (IsTemplateType()) {
        CString current = WithBackslash(GetFolderPath());
        if (lstrcmpiW(current, WithBackslash(m_strTemplatePath)) != 0) {
            m_strReturnFolder = current;
            SetDlgFolder(m_strTemplatePath);
        }
    } else if (!m_strReturnFolder.IsEmpty()) {
        SetDlgFolder(m_strReturnFolder);
        m_strReturnFolder.Empty();
    }
    g_inTypeChange = false;
}

// Moves the dialog by typing the folder into the file-name box and sending IDOK to the frame. The
// trailing backslash leaves the path without a file name, which OnFileNameOK refuses, so the
// dialog is not accepted with a folder. Returns 1 once the command was sent, 0 if the folder
// cannot be entered or there is no frame.
int CQVFileDialog::SetDlgFolder(CString folder)
{
    folder = WithBackslash(folder);
    CString saved = CurrentFolder();
    if (!SetCurrentDirectoryW(folder))
        return 0;
    // Entering the folder was only a test that it exists and can be opened; the process goes back
    // to its former folder before the dialog is asked to move.
    SetCurrentDirectoryW(saved);
    HWND frame = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    if (!frame)
        return 0;
    HWND box = ::GetDlgItem(frame, GetFileNameCtrlId());
    if (!box)
        box = ::GetDlgItem(frame, cmb13);
    CString old;
    if (box) {
        int n = ::GetWindowTextLengthW(box);
        // One character more than the text length, for the terminating null that GetWindowTextW
        // writes.
        std::u16string text(size_t(n) + 1, u'\0');
        ::GetWindowTextW(box, text.data(), n + 1);
        old = text.c_str();
        ::SetWindowTextW(box, folder);
    }
    ::SendMessageW(frame, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(m_hWnd));
    // The name the user had typed comes back after the move.
    if (box)
        ::SetWindowTextW(box, old);
    return 1;
}

// A nonzero result keeps the dialog open, zero lets it close. The last folder is recorded for each
// accepted name, but the default folder changes only if the matching remember option is set and
// the type is not a template type, so that picking a template does not redirect later dialogs.
BOOL CQVFileDialog::OnFileNameOK()
{
    CString path = GetPathName();
    if (!path.IsEmpty()) {
        WCHAR full[MAX_PATH] = {};
        LPWSTR filePart = nullptr;
        DWORD n = GetFullPathNameW(path, MAX_PATH, full, &filePart);
        // filePart points into full at the name after the last backslash and is null or empty for
        // a path that ends in one. Writing a null there cuts C:\Docs\a.txt to C:\Docs\, backslash
        // included.
        if (n == 0 || n >= MAX_PATH || !filePart || !*filePart)
            return 1; // no file name: the dialog stays
        *filePart = u'\0';
        CString folder(full);
        (m_bOpenFileDialog ? m_options.strLastOpenDir : m_options.strLastSaveDir) = folder;
        if (!IsTemplateType()) {
            if (m_bOpenFileDialog && m_options.bRememberLastOpen)
                m_options.strDefaultOpenDir = folder;
            else if (!m_bOpenFileDialog && m_options.bRememberLastSave)
                m_options.strDefaultSaveDir = folder;
        }
    }
    CSetNumRecentFilesAndDirsDlg::RegSaveVarsToRegistry(m_options);
    return CFileDialog::OnFileNameOK();
}

// Goes straight to CCommonDialog, past CFileDialog's own OnOK.
void CQVFileDialog::OnOK() { CCommonDialog::OnOK(); }

void CQVFileDialog::OnCancel()
{
    // Browsing can change the process's current folder, so a cancelled dialog puts back the one it
    // started with.
    SetCurrentDirectoryW(m_szSavedCurDir);
    CFileDialog::OnCancel();
}

void CQVFileDialog::OnInitDone() { CFileDialog::OnInitDone(); }

// ---- CQVFileDialogEx ----

CQVFileDialogEx::~CQVFileDialogEx() = default;

void CQVFileDialogEx::OnInitDone()
{
    if (m_bAdditionalPropsBtn) {
        HWND frame = ::GetParent(m_hWnd);
        CXAppUI ui;
        HWND toolbar = nullptr;
        for (HWND h = frame ? ::GetWindow(frame, GW_CHILD) : nullptr; h && !toolbar; h = ::GetWindow(h, GW_HWNDNEXT)) {
            WCHAR cls[64] = {};
            ::GetClassNameW(h, cls, 64);
            if (lstrcmpiW(cls, u"ToolbarWindow32") == 0 && (!ui.Is2K() || ::GetDlgCtrlID(h) == 1))
                toolbar = h;
        }
        // The headless common dialog has no toolbar, so the Properties button is never added.
        (void)toolbar;
    }
    CQVFileDialog::OnInitDone();
}

// ---- BXFileDialog ----

namespace {

// The id serves as the command id of the place's button and as the id of the template control it
// replaces; image is an index into m_imlPlaces, and csidl is what SHGetFolderPathW takes.
struct Place {
    int id;
    const char16_t* caption;
    int image;
    int csidl;
};
// A row's position is also its index in m_btnPlaces and its place from the top of the column. The
// number of rows and the id range are repeated as literals elsewhere: in OnCommand's range, the
// placeholder list and the divisor 5 of FirstLayout, the folder list of OnFolderChange and the
// factor 5 in OnPaint. A new place has to be added there too.
constexpr Place kPlaces[] = {{55153, u"History", 0, 0x0008},
                             {55154, u"My Documents", 2, 0x0005},
                             {55155, u"Desktop", 1, 0x0000},
                             {55156, u"Favourites", 3, 0x0006},
                             {55157, u"Web Folders", 4, 0x0013}};
constexpr COLORREF kMagenta = RGB(255, 0, 255);

CString PlaceFolder(int csidl)
{
    WCHAR path[MAX_PATH] = {};
    HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    // S_FALSE, which reports a folder that does not exist, also gives an empty string, so
    // SUCCEEDED would be too wide a test here.
    return hr == S_OK ? CString(path) : CString();
}

// Posts the press and the release, so the key is handled after the current message. The release
// carries the top two bits that WM_KEYUP defines: the key was down and is going up.
void PostKeyPress(HWND h, UINT vk)
{
    if (!h)
        return;
    ::PostMessageW(h, WM_KEYDOWN, vk, 1);
    ::PostMessageW(h, WM_KEYUP, vk, LPARAM(0xC0000001u));
}

// Without both a width and a height the control keeps its size and is only moved. A null window is
// ignored, so callers can pass the result of GetDlgItem unchecked.
void MoveItem(HWND h, int x, int y, int cx = -1, int cy = -1)
{
    if (!h)
        return;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (cx < 0 || cy < 0)
        flags |= SWP_NOSIZE;
    ::SetWindowPos(h, nullptr, x, y, cx < 0 ? 0 : cx, cy < 0 ? 0 : cy, flags);
}

// The whole file read into movable memory, then as an OLE picture; null for anything unreadable.
IPicture* LoadPictureFile(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    const DWORD size = ::GetFileSize(file, nullptr);
    IPicture* picture = nullptr;
    // An empty file or a failed size query leaves memory null, and the function then just closes
    // the file and returns null.
    HGLOBAL memory = size != INVALID_FILE_SIZE && size > 0 ? ::GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (memory) {
        DWORD read = 0;
        void* bytes = ::GlobalLock(memory);
        // A short read counts as failure, so a partly filled block is not decoded.
        const BOOL ok = bytes && ::ReadFile(file, bytes, size, &read, nullptr) && read == size;
        ::GlobalUnlock(memory);
        IStream* stream = nullptr;
        // TRUE makes the stream free the memory on its last release. If no stream was made, the
        // block is still owned here and freed below.
        if (ok && SUCCEEDED(::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
            memory = nullptr; // the stream owns it now
            if (FAILED(::OleLoadPicture(stream, LONG(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture))))
                picture = nullptr;
            // The picture holds its own reference and outlives the stream; the caller must release
            // it.
            stream->Release();
        }
        if (memory)
            ::GlobalFree(memory);
    }
    ::CloseHandle(file);
    return picture;
}

} // namespace

BEGIN_MESSAGE_MAP(BXFileDialog, CQVFileDialog)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_MESSAGE(WM_HELP, &BXFileDialog::OnHelpMessage)
END_MESSAGE_MAP()

BXFileDialog::BXFileDialog(int bOpen, int bPreview, int bSizing, LPCWSTR defExt, LPCWSTR fileName, DWORD flags,
                           LPCWSTR filter, CWnd* parent)
    : CQVFileDialog(bOpen, defExt, fileName, flags, filter, parent), m_bPreviewShown(bPreview)
{
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(23133);
    m_ofn.hInstance = AfxGetResourceHandle();
    // Assigned rather than added, because the base constructor put in OFN_ENABLESIZING unasked.
    // Here bSizing decides, unless the caller's flags already contain it. The template and hook
    // flags have to be named again for the same reason.
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY |
                  (bSizing ? OFN_ENABLESIZING : 0);
}

BXFileDialog::~BXFileDialog() = default;

// The id of the selected button, or 0 when none is selected, for instance when the current folder
// is not one of the places.
int BXFileDialog::GetSelectedPlace() const
{
    for (size_t i = 0; i < std::size(kPlaces); ++i)
        if (m_btnPlaces[i].m_hWnd && m_btnPlaces[i].IsSelected())
            return kPlaces[i].id;
    return 0;
}

BXSelBtn* BXFileDialog::GetPlaceButton(int id)
{
    for (size_t i = 0; i < std::size(kPlaces); ++i)
        if (kPlaces[i].id == id)
            return &m_btnPlaces[i];
    return nullptr;
}

BOOL BXFileDialog::OnInitDialog()
{
    const BOOL result = CQVFileDialog::OnInitDialog();
    // From the module that holds the dialog's resources, not the program's.
    CBitmap places;
    BITMAP bm{};
    // The bitmap is a strip of images 32 pixels wide and as high as the bitmap itself; magenta
    // pixels become transparent.
    if (places.LoadBitmap(23181) && places.GetBitmap(&bm) && m_imlPlaces.Create(32, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 5))
        m_imlPlaces.Add(&places, kMagenta);
    // Centred over the main window, neither resized nor activated.
    HWND frame = ::GetParent(m_hWnd);
    CWnd* main = AfxGetMainWnd();
    // The offset comes from this dialog's size, not the frame's: with the main window centred at
    // (500, 400) and a dialog of 600 by 400, the frame's corner goes to (200, 200).
    if (frame && main && main->m_hWnd) {
        CRect mainRc, childRc;
        main->GetWindowRect(&mainRc);
        GetWindowRect(&childRc);
        ::SetWindowPos(frame, nullptr, mainRc.CenterPoint().x - childRc.Width() / 2,
                       mainRc.CenterPoint().y - childRc.Height() / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    if (CWnd* container = GetDlgItem(55152)) {
        CRect rc;
        container->GetClientRect(&rc);
        // The template's column width, which FirstLayout uses to place everything to its right.
        m_nPlacesWidth = rc.Width();
    }
    // Set last: OnSize ignores sizes that arrive earlier, when the column width and the images are
    // not ready yet.
    m_bInitialised = true;
    return result;
}

void BXFileDialog::OnSize(UINT nType, int cx, int cy)
{
    CQVFileDialog::OnSize(nType, cx, cy);
    if (!m_bInitialised)
        return;
    if (m_bFirstLayout) {
        // Cleared before the layout runs, so that a WM_SIZE raised during it would go to
        // ResizeLayout and not create the controls twice.
        m_bFirstLayout = 0;
        FirstLayout();
    } else {
        ResizeLayout();
    }
}

// Runs once. It arranges the common dialog's own controls, which are children of the frame, and
// creates the controls that belong to this dialog. With a 5 pixel margin and a column 90 wide, the
// list and the labels start at X0 = 100 and the name and type boxes at X1 = 170.
void BXFileDialog::FirstLayout()
{
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(5, 5);
    const int L = client.left, T = client.top, R = client.right, B = client.bottom;
    const int W = m_nPlacesWidth;
    const int X0 = L + W + 5, X1 = X0 + 70;
    HWND frame = ::GetParent(m_hWnd);
    auto item = [frame](int id) { return frame ? ::GetDlgItem(frame, id) : nullptr; };
    // The template's hidden stand-ins give way to the controls made here.
    for (int id : {55153, 55154, 55155, 55156, 55157, 55158, 34220})
        if (HWND placeholder = ::GetDlgItem(m_hWnd, id))
            ::DestroyWindow(placeholder);

    MoveItem(item(1091), 40, T + 3);
    MoveItem(item(1137), X0, T, 250, 180);
    for (HWND h = frame ? ::GetWindow(frame, GW_CHILD) : nullptr; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        WCHAR cls[64] = {};
        ::GetClassNameW(h, cls, 64);
        if (lstrcmpiW(cls, u"ToolbarWindow32") == 0) {
            MoveItem(h, X0 + 255, T);
            break;
        }
    }
    // With the preview shown the list ends at W + 2L + 250, which is 5 pixels left of the preview
    // frame set below. Without it the list runs to the right margin.
    MoveItem(item(1120), X0, T + 27, m_bPreviewShown ? L + 245 : R - X0, B - T - 81);
    MoveItem(item(1090), X0, B - 46, 60, 15);
    MoveItem(item(1089), X0, B - 18, 60, 15);
    // Chosen in the same order as in AttachFileNameBox, which shows the box again once it is
    // subclassed.
    HWND name = item(1152) ? item(1152) : item(1148);
    if (name) {
        ::ShowWindow(name, SW_HIDE);
        MoveItem(name, X1, B - 49, R - X1 - 120, 22);
    }
    MoveItem(item(1136), X1, B - 22, R - X1 - 120, 150);
    // Only hidden: the button made below stands in for it, and its click is passed to the frame as
    // IDOK.
    if (HWND ok = item(IDOK))
        ::ShowWindow(ok, SW_HIDE);

    m_btnOpenSave.Create(m_bOpenFileDialog ? u"&Open" : u"&Save", WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON,
                         CRect(R - 90, B - 49, R, B - 27), this, 34220);
    m_btnOpenSave.SetImage(m_bOpenFileDialog ? 23179 : 23180, kMagenta);
    m_btnOpenSave.ShowWindow(SW_SHOW);
    MoveItem(item(IDCANCEL), R - 90, B - 22, 90, 22);

    CWnd* container = GetDlgItem(55152);
    if (container) {
        container->SetWindowPos(nullptr, L, T + 27, W, B - T - 27, SWP_NOZORDER | SWP_NOACTIVATE);
        CRect inside;
        container->GetClientRect(&inside);
        // Whole pixels only: 333 pixels give five buttons of 66 and leave 3 over. The buttons keep
        // this height when the dialog grows, and OnPaint fills the space under them.
        m_nPlaceHeight = inside.Height() / 5;
        for (size_t i = 0; i < std::size(kPlaces); ++i) {
            if (m_btnPlaces[i].m_hWnd)
                continue;
            const int top = int(i) * m_nPlaceHeight;
            m_btnPlaces[i].Create(kPlaces[i].caption, WS_CHILD | WS_VISIBLE,
                                  CRect(0, top, inside.Width(), top + m_nPlaceHeight), container, UINT(kPlaces[i].id),
                                  &m_imlPlaces, kPlaces[i].image);
        }
    }

    m_chkPreview.Create(u"&Preview", WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | (m_bPreviewShown ? WS_VISIBLE : 0),
                        CRect(R - 90, B - 81, R, B - 59), this, 55158);
    m_chkPreview.SetFont(GetFont());
    m_chkPreview.SetCheck(m_bPreviewChecked);
    m_rcPreview = CRect(W + 2 * L + 255, T + 27, R, B - 86);
    // Kept so that ResizeLayout can move the preview with the right edge without changing its
    // width.
    m_nPreviewWidth = m_rcPreview.Width();
}

// Adjusts the controls after a resize or after the preview was switched on or off. The preview
// keeps its top and width while its right and bottom edges follow the window.
void BXFileDialog::ResizeLayout()
{
    CRect client;
    GetClientRect(&client);
    const int R = client.right - 5, B = client.bottom - 5;
    if (m_chkPreview.m_hWnd) {
        m_chkPreview.ShowWindow(m_bPreviewShown ? SW_SHOW : SW_HIDE);
        if (m_bPreviewShown) {
            m_chkPreview.SetWindowPos(nullptr, R - 98, B - 108, 90, 22, SWP_NOZORDER | SWP_NOACTIVATE);
            m_rcPreview = CRect(R - m_nPreviewWidth - 8, m_rcPreview.top, R - 8, B - 113);
        }
    }
    HWND frame = ::GetParent(m_hWnd);
    // The Open or Save button takes its left edge and width from Cancel and keeps its own top and
    // height, so the two stay in one column wherever the frame has put Cancel.
    if (HWND cancel = frame ? ::GetDlgItem(frame, IDCANCEL) : nullptr; cancel && m_btnOpenSave.m_hWnd) {
        CRect c, o;
        ::GetWindowRect(cancel, &c);
        m_btnOpenSave.GetWindowRect(&o);
        ScreenToClient(&c);
        ScreenToClient(&o);
        m_btnOpenSave.SetWindowPos(nullptr, c.left, o.top, c.Width(), o.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (CWnd* container = GetDlgItem(55152)) {
        CRect rc;
        container->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // Leaves as much room below the column as above it: with a top of 32 in a client area 400
        // high, the column is 336 high.
        container->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), client.Height() - 2 * rc.top,
                                SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The preview frame and the filler under the places are painted, not windows, so their old
    // positions must be redrawn.
    Invalidate();
}

void BXFileDialog::OnInitDone()
{
    SelectPlace(55154); // "My Documents"
    AttachFileNameBox();
    OnTypeChangeHook();
    CQVFileDialog::OnInitDone();
}

// Subclasses the name box on the first call that finds one; later calls return at once, so
// GoToPlace can call it freely. Control 1152 is preferred to 1148.
void BXFileDialog::AttachFileNameBox()
{
    if (m_editFileName.m_hWnd)
        return;
    HWND frame = ::GetParent(m_hWnd);
    if (!frame)
        return;
    if (HWND box = ::GetDlgItem(frame, 1152)) {
        m_editFileName.SubclassWindow(box);
        m_editFileName.ShowWindow(SW_SHOW);
    } else if (HWND combo = ::GetDlgItem(frame, 1148)) {
        m_editFileName.SubclassWindow(combo);
        m_editFileName.ShowWindow(SW_SHOW);
    }
}

// Selects at most one button. An id that is not in the table, such as the 0 from OnFolderChange,
// just clears the selection.
void BXFileDialog::SelectPlace(int id)
{
    for (size_t i = 0; i < std::size(kPlaces); ++i)
        m_btnPlaces[i].SetSelected(FALSE);
    if (BXSelBtn* button = GetPlaceButton(id))
        button->SetSelected(TRUE);
}

// Makes the buttons follow the folder however it was reached. If two places resolve to the same
// folder, the first in the list below wins; places without a folder are skipped, since an empty
// path would otherwise compare as a lone backslash.
void BXFileDialog::OnFolderChange()
{
    CString folder = GetFolderPath();
    int found = 0;
    for (int csidl : {0x0008, 0x0006, 0x0005, 0x0000, 0x0013}) {
        CString place = PlaceFolder(csidl);
        if (!place.IsEmpty() && lstrcmpiW(WithBackslash(place), WithBackslash(folder)) == 0) {
            for (const Place& p : kPlaces)
                if (p.csidl == csidl)
                    found = p.id;
            break;
        }
    }
    SelectPlace(found);
    CQVFileDialog::OnFolderChange();
}

void BXFileDialog::OnFileNameChange()
{
    CQVFileDialog::OnFileNameChange();
    CString path = GetPathName();
    HWND frame = ::GetParent(m_hWnd);
    // The shell's list: the list view inside 1121 when there is one, else 1120.
    HWND list = nullptr;
    if (frame) {
        if (HWND view = ::GetDlgItem(frame, 1121))
            list = ::GetDlgItem(view, 1);
        if (!list)
            list = ::GetDlgItem(frame, 1120);
    }
    WCHAR listClass[64] = {};
    if (list)
        ::GetClassNameW(list, listClass, 64);
    const bool isList = lstrcmpiW(listClass, WC_LISTVIEWW) == 0;
    // The item is asked for only when the window really is a list view, because other classes do
    // not understand LVM messages. The result is -1 when nothing is selected.
    const int selected = isList ? int(::SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
    if (selected >= 0) {
        WCHAR text[MAX_PATH] = {};
        LVITEMW lvi{};
        lvi.iSubItem = 0;
        lvi.pszText = text;
        lvi.cchTextMax = MAX_PATH;
        ::SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(selected), reinterpret_cast<LPARAM>(&lvi));
        // A file without an extension, such as README, is therefore treated as a folder and gets
        // no preview.
        if (CString(text).Find(u'.') < 0) { // no dot: taken for a folder
            if (m_bPreviewChecked)
                m_strPreviewPath.Empty();
            InvalidateRect(&m_rcPreview);
            return;
        }
    }
    if (!GetFileName().IsEmpty()) {
        // Shortcuts are not followed: the platform has no shell links.
        if (m_bPreviewChecked)
            m_strPreviewPath = path;
        InvalidateRect(&m_rcPreview);
    }
}

BOOL BXFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Every WM_NOTIFY structure starts with an NMHDR, so the code can be read before it is known
    // to be a dialog notification.
    const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (n && n->hdr.code == CDN_TYPECHANGE) {
        OnTypeChangeHook();
        *pResult = 0;
        return TRUE;
    }
    return CQVFileDialog::OnNotify(wParam, lParam, pResult);
}

BOOL BXFileDialog::OnFileNameOK() { return CQVFileDialog::OnFileNameOK(); }

void BXFileDialog::OnOkButton() { CQVFileDialog::OnOK(); }

void BXFileDialog::OnTypeChangeHook() { OnTypeChange(); }

LRESULT BXFileDialog::OnHelpMessage(WPARAM, LPARAM) { return TRUE; }

// Opens the place by putting its path into the name box and posting Return. ClearOnNextKey is set
// before the key is posted, so the release of that same Return empties the box after its press has
// been handled. A place without a folder still gets its button selected.
void BXFileDialog::GoToPlace(int id)
{
    const Place* place = nullptr;
    for (const Place& p : kPlaces)
        if (p.id == id)
            place = &p;
    if (!place)
        return;
    const CString folder = PlaceFolder(place->csidl);
    AttachFileNameBox();
    HWND frame = ::GetParent(m_hWnd);
    if (frame)
        PostKeyPress(::GetDlgItem(frame, 1120), VK_F5);
    if (!folder.IsEmpty() && m_editFileName.m_hWnd) {
        m_editFileName.SetWindowText(folder);
        BXFileEdit::ClearOnNextKey();
        PostKeyPress(m_editFileName.m_hWnd, VK_RETURN);
    }
    SelectPlace(id);
}

BOOL BXFileDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (id >= 55153 && id <= 55157) {
        GoToPlace(id);
        return TRUE;
    }
    if (id == 3420) {
        // ResizeLayout then shows or hides the check box and repaints, and OnPaint leaves out the
        // preview while this is off.
        m_bPreviewShown = !m_bPreviewShown;
        ResizeLayout();
        return TRUE;
    }
    if (id == 55158) {
        m_bPreviewChecked = m_chkPreview.m_hWnd ? m_chkPreview.GetCheck() : IsDlgButtonChecked(55158);
        InvalidateRect(&m_rcPreview);
        return TRUE;
    }
    if (id >= 34220 && id <= 34250) {
        // The image button and its own click both arrive here: the dialog ends once.
        if (!m_bEnding)
            if (HWND frame = ::GetParent(m_hWnd)) {
                m_bEnding = true;
                ::PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            }
        return TRUE;
    }
    if (id == IDOK) {
        OnOkButton();
        return TRUE;
    }
    return CQVFileDialog::OnCommand(wParam, lParam);
}

// Centres the picture in the area, shrinking it in proportion if it is too large but not enlarging
// a small one. A picture of 400 by 100 in an area of 200 by 100 gets k = min(0.5, 1) = 0.5, so it
// becomes 200 by 50 and starts 25 pixels below the top. Without a positive size on both sides the
// result is an empty rectangle at the centre.
CRect BXFileDialog::PreviewPlacement(const CRect& area, CSize picture)
{
    if (picture.cx <= 0 || picture.cy <= 0 || area.Width() <= 0 || area.Height() <= 0)
        return CRect(area.CenterPoint(), CSize(0, 0));
    double w = picture.cx, h = picture.cy;
    if (w > area.Width() || h > area.Height()) {
        const double k = std::min(area.Width() / w, area.Height() / h);
        w *= k;
        h *= k;
    }
    const int cx = int(std::lround(w)), cy = int(std::lround(h));
    const int left = area.left + (area.Width() - cx) / 2, top = area.top + (area.Height() - cy) / 2;
    return CRect(left, top, left + cx, top + cy);
}

// Reads the file anew on each paint, so nothing is cached between pictures. A path that is empty
// or no readable picture draws nothing.
void BXFileDialog::DrawPreview(CDC& dc)
{
    IPicture* picture = LoadPictureFile(m_strPreviewPath);
    if (!picture)
        return;
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    picture->get_Width(&hmWidth);
    picture->get_Height(&hmHeight);
    CSize size(hmWidth, hmHeight);
    // The picture reports its size in hundredths of a millimetre; placement needs the units of
    // this device context, while Render below still takes the original values for its source.
    dc.HIMETRICtoLP(&size);
    CRect area = m_rcPreview;
    area.DeflateRect(1, 1);
    // Together with the deflation this keeps the picture inside the frame: 0 to 200 becomes 1 to
    // 198.
    area.right -= 1;
    area.bottom -= 1;
    const CRect at = PreviewPlacement(area, size);
    // A very thin picture can round to zero width or height and is then skipped. Render gets the
    // bottom edge and a negative height because the picture's vertical axis points upwards.
    if (!at.IsRectEmpty())
        picture->Render(dc.GetSafeHdc(), at.left, at.bottom, at.Width(), -at.Height(), 0, 0, hmWidth, hmHeight,
                        nullptr);
    picture->Release();
}

void BXFileDialog::OnPaint()
{
    CPaintDC dc(this);
    if (m_bPreviewShown) {
        dc.Draw3dRect(&m_rcPreview, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        if (m_bPreviewChecked)
            DrawPreview(dc);
    }
    if (CWnd* container = GetDlgItem(55152)) {
        CRect below;
        container->GetWindowRect(&below);
        ScreenToClient(&below);
        // Starts below the five buttons, leaving the strip that appears when the column is taller
        // than they are.
        below.top += 5 * m_nPlaceHeight;
        if (below.top < below.bottom) {
            dc.Draw3dRect(&below, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
            below.DeflateRect(1, 1);
            dc.FillSolidRect(&below, ::GetSysColor(COLOR_APPWORKSPACE));
        }
    }
}

// ---- CXAppUI ----

CQVFileDialog* CXAppUI::CreateFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                                         CWnd* parent)
{
    // Either dialog is allocated with new and handed to the caller. The places-bar dialog starts
    // resizable and with its preview hidden.
    if (m_nWinVersion < 7)
        return new BXFileDialog(bOpen, 0, 1, defExt, fileName, flags, filter, parent);
    return new CQVFileDialogEx(bOpen, defExt, fileName, flags, filter, parent);
}
