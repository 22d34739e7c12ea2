/*
 * Gives the shared dialogs their behaviour: the fields are loaded and stored through
 * DoDataExchange, and command handlers run UpdateData(TRUE) before they hand over to a caller's
 * callback, so the callback reads current members. The character map adds a child window class of
 * its own, which passes picked characters to the dialog through its edit field and asks for
 * insertion with a WM_COMMAND message. The progress dialog runs its own message loop and ends when
 * a progress message reports completion or the user cancels. Two free functions at the end ask for
 * a folder or a picture file and return the chosen path through a reference.
 */
#include "support/qvshare/dialogs/CommonDialogs.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Path.h"
#include "platform/win/Resource.h"

#include <algorithm>
#include <cwctype>

IMPLEMENT_DYNAMIC(CXAboutDialog, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXFileAssocDlg, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXZoomDialog, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXCharMapDialog, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXFindDialog, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXReplaceDialog, CXFindDialog)
IMPLEMENT_DYNAMIC(CXProgressDLG, CXHelpDialog)
IMPLEMENT_DYNAMIC(CXPrintDialog, CPrintDialog)

namespace {

// With a buffer size of 0, LoadStringW copies nothing and stores a pointer to the resource text
// itself. That text need not end in a null, so the returned length has to go into the CString. A
// missing or empty resource gives the fallback.
CString LoadText(UINT nID, const char16_t* fallback)
{
    const WCHAR* text = nullptr;
    int n = ::LoadStringW(nullptr, nID, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text != nullptr ? CString(text, n) : CString(fallback);
}

// Replaces the combo's whole list, so calling it again does not double the entries. A template
// without the control is accepted and skipped.
void FillCombo(CWnd* dlg, int id, const CStringArray& items)
{
    HWND h = ::GetDlgItem(dlg->m_hWnd, id);
    if (h == nullptr)
        return;
    ::SendMessageW(h, CB_RESETCONTENT, 0, 0);
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        ::SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].GetString()));
}

} // namespace

// ---- about ----

CXAboutDialog::CXAboutDialog(CWnd* pParentWnd, UINT nIDResource)
    : CXHelpDialog(XS_IDD_ABOUT, pParentWnd), m_nIDResource(nIDResource)
{
}

BOOL CXAboutDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CString name = LoadText(m_nIDResource, u"Orvanta");
    // Just the first line of the resource text is the name: "Name\nMore" shows as "Name".
    int lf = name.Find(u'\n');
    if (lf >= 0)
        name = name.Left(lf);
    SetDlgItemText(XS_IDC_ABOUT_NAME, name.GetString());
    SetDlgItemText(XS_IDC_ABOUT_VERSION, u"5.0");
    return TRUE;
}

// ---- file associations ----

CXFileAssocDlg::CXFileAssocDlg(CWnd* pParentWnd) : CXHelpDialog(XS_IDD_FILEASSOC, pParentWnd) {}

void CXFileAssocDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    // DDX_Check exchanges an int, so the flag passes through a local. When the dialog is being
    // loaded, the copy back leaves the flag as it was.
    int check = m_bCheckAtStart ? 1 : 0;
    DDX_Check(pDX, XS_IDC_FILEASSOC_CHECK, check);
    m_bCheckAtStart = check != 0;
}

// ---- zoom ----

CXZoomDialog::CXZoomDialog(CWnd* pParentWnd) : CXHelpDialog(XS_IDD_ZOOM, pParentWnd) {}

BOOL CXZoomDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    // Bit i of m_nDisabled greys option i, so a mask of 5 (binary 00101) disables options 0 and 2.
    // The options' control ids must be consecutive.
    for (int i = 0; i < 5; ++i)
        if (CWnd* option = GetDlgItem(XS_IDC_ZOOM_OPTION0 + i))
            option->EnableWindow(!(m_nDisabled & (1 << i)));
    return TRUE;
}

BOOL CXZoomDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    if (id >= XS_IDC_ZOOM_OPTION0 && id < XS_IDC_ZOOM_OPTION0 + 5 && HIWORD(wParam) == BN_CLICKED) {
        // Choosing an option shows its percentage.
        int option = id - XS_IDC_ZOOM_OPTION0;
        // An option whose value is 0 or less has no percentage to show, and the field keeps what
        // it holds.
        if (m_nValues[option] > 0)
            SetDlgItemInt(XS_IDC_ZOOM_PERCENT, UINT(m_nValues[option]));
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CXZoomDialog::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    int mode = m_nZoomMode;
    // On loading, the chosen option's own percentage replaces the stored one, so that the radio
    // button and the field agree. Option 4 is left out and shows m_nZoomPercent as the caller set
    // it.
    if (!pDX->m_bSaveAndValidate && mode < 5 && m_nValues[mode] > 0 && mode != 4)
        m_nZoomPercent = m_nValues[mode];
    DDX_Radio(pDX, XS_IDC_ZOOM_OPTION0, mode);
    DDX_Text(pDX, XS_IDC_ZOOM_PERCENT, m_nZoomPercent);
    // A percentage outside 10 to 500 fails the exchange on saving, and m_nZoomMode then keeps its
    // former value because the assignment below is not reached.
    DDV_MinMaxInt(pDX, m_nZoomPercent, 10, 500);
    // DDX_Radio gives -1 when no button is checked; that would become 255 as a BYTE, so anything
    // outside 0 to 4 is stored as 4.
    if (pDX->m_bSaveAndValidate)
        m_nZoomMode = BYTE(mode >= 0 && mode < 5 ? mode : 4);
}

// ---- character map ----

CString CXCharMapDialog::m_strFont = u"Symbol";

CXCharMapDialog::CXCharMapDialog(CWnd* pParentWnd) : CXHelpDialog(XS_IDD_CHARMAP, pParentWnd) {}

LOGFONTW CXCharMapDialog::GetLogFont() const
{
    LOGFONTW lf{};
    // A negative height asks for the character height, without the internal leading that a
    // positive cell height would include.
    lf.lfHeight = -16;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    // Stops one short of LF_FACESIZE, so a long name is cut and the zeroed structure still
    // supplies the terminating null.
    for (int i = 0; i < m_strFont.GetLength() && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = m_strFont[i];
    return lf;
}

namespace {

// The character grid: the characters of the dialog's face in cells of 16 a row. A click picks a
// character and adds it to the characters to insert; a double click inserts them.
constexpr int kGridColumns = 16;
constexpr char16_t kGridClass[] = u"QvCharMapGrid";

// State of one grid window, created in WM_NCCREATE and deleted in WM_NCDESTROY. A selected value
// of -1 means that no cell is picked yet.
struct CharGrid {
    CString chars = CXCharMapDialog::GridCharacters();
    int selected = -1;
};

// Gives null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it, so
// message handlers test the result before using it.
CharGrid* GridOf(HWND h) { return reinterpret_cast<CharGrid*>(::GetWindowLongPtrW(h, GWLP_USERDATA)); }

// Rounds up so that a partly filled last row counts: 191 characters give (191 + 15) / 16 = 12
// rows.
int GridRows(const CharGrid& g) { return (g.chars.GetLength() + kGridColumns - 1) / kGridColumns; }

// Works out each edge from the full client size instead of adding up a cell width, so neighbours
// share an edge and leftover pixels are spread out. In a client 100 wide, columns 0 to 3 start at
// 0, 6, 12 and 18, and column 3 ends at 25.
RECT GridCell(HWND h, const CharGrid& g, int index)
{
    RECT client{};
    ::GetClientRect(h, &client);
    // Keeps the divisions below from dividing by zero when there are no characters.
    const int rows = std::max(1, GridRows(g));
    const int col = index % kGridColumns, row = index / kGridColumns;
    return RECT{client.right * col / kGridColumns, client.bottom * row / rows, client.right * (col + 1) / kGridColumns,
                client.bottom * (row + 1) / rows};
}

// Turns a client point into a character index, or -1 outside the client area and on the blank
// cells after the last character. With 12 rows in a 320 by 240 client, the point (50, 30) is row
// 30 * 12 / 240 = 1 and column 50 * 16 / 320 = 2, so index 18.
int GridHit(HWND h, const CharGrid& g, int x, int y)
{
    RECT client{};
    ::GetClientRect(h, &client);
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom || client.right <= 0 || client.bottom <= 0)
        return -1;
    const int index = (y * GridRows(g) / client.bottom) * kGridColumns + x * kGridColumns / client.right;
    return index < g.chars.GetLength() ? index : -1;
}

void PaintGrid(HWND h, CharGrid& g)
{
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(h, &ps);
    RECT client{};
    ::GetClientRect(h, &client);
    ::FillRect(dc, &client, reinterpret_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The face typed in the dialog, at a size that fills the cells.
    WCHAR face[LF_FACESIZE] = {};
    // The face is read from the parent's edit field at each paint, which is why invalidating the
    // grid is enough to show another font.
    if (HWND faceEdit = ::GetDlgItem(::GetParent(h), XS_IDC_CHARMAP_FONT))
        ::GetWindowTextW(faceEdit, face, LF_FACESIZE);
    LOGFONTW lf{};
    const RECT first = GridCell(h, g, 0);
    // Two thirds of the cell height, but at least 8: a cell 30 pixels high gives -20.
    lf.lfHeight = -std::max(8, int(first.bottom - first.top) * 2 / 3);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = face[i];
    HFONT font = ::CreateFontIndirectW(&lf);
    // The previous font and pen are kept so they can be selected back at the end; a font must not
    // be deleted while it is selected into a device context.
    HGDIOBJ oldFont = ::SelectObject(dc, font);
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < g.chars.GetLength(); ++i) {
        RECT cell = GridCell(h, g, i);
        const bool picked = i == g.selected;
        if (picked)
            ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        ::SetTextColor(dc, ::GetSysColor(picked ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // The single character has no terminating null, so its length is passed to DrawTextW.
        // DT_NOPREFIX makes an ampersand draw as itself rather than as a mnemonic mark.
        const WCHAR one[1] = {g.chars[i]};
        ::DrawTextW(dc, one, 1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The cell lines.
    const int rows = GridRows(g);
    for (int c = 0; c <= kGridColumns; ++c) {
        // The last line would fall on client.right, one pixel outside the client area, so it is
        // pulled back to the last visible column.
        const int x = std::min(int(client.right) - 1, int(client.right) * c / kGridColumns);
        ::MoveToEx(dc, x, 0, nullptr);
        ::LineTo(dc, x, client.bottom);
    }
    for (int r = 0; r <= rows; ++r) {
        const int y = std::min(int(client.bottom) - 1, int(client.bottom) * r / std::max(1, rows));
        ::MoveToEx(dc, 0, y, nullptr);
        ::LineTo(dc, client.right, y);
    }
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldFont);
    ::DeleteObject(font);
    ::EndPaint(h, &ps);
}

// Picks a cell: it shows selected and its character joins the characters to insert.
void PickCell(HWND h, CharGrid& g, int index)
{
    // GridHit's -1 for a miss arrives here and leaves both the selection and the text alone.
    if (index < 0)
        return;
    g.selected = index;
    ::InvalidateRect(h, nullptr, FALSE);
    HWND edit = ::GetDlgItem(::GetParent(h), XS_IDC_CHARMAP_CHARS);
    if (edit == nullptr)
        return;
    // Moving the caret to the end first makes EM_REPLACESEL append; otherwise it would overwrite
    // whatever the user has selected in the field.
    const int end = ::GetWindowTextLengthW(edit);
    ::SendMessageW(edit, EM_SETSEL, WPARAM(end), LPARAM(end));
    const WCHAR one[2] = {g.chars[index], 0};
    ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(one));
}

LRESULT CALLBACK CharGridProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    CharGrid* g = GridOf(h);
    switch (msg) {
    case WM_NCCREATE:
        ::SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new CharGrid));
        // Goes on to DefWindowProcW, whose nonzero answer to WM_NCCREATE lets the window creation
        // continue.
        break;
    case WM_NCDESTROY:
        delete g;
        ::SetWindowLongPtrW(h, GWLP_USERDATA, 0);
        break;
    case WM_PAINT:
        if (g == nullptr)
            break;
        PaintGrid(h, *g);
        return 0;
    // Without this answer the dialog would use the arrow keys to move between controls, and they
    // would not reach WM_KEYDOWN below.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        if (g == nullptr)
            break;
        ::SetFocus(h);
        PickCell(h, *g, GridHit(h, *g, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
        return 0;
    case WM_LBUTTONDBLCLK:
        // The first click of the pair added the character already.
        if (g != nullptr && GridHit(h, *g, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)) >= 0)
            ::SendMessageW(::GetParent(h), WM_COMMAND, MAKEWPARAM(XS_IDC_CHARMAP_INSERT, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(::GetParent(h), XS_IDC_CHARMAP_INSERT)));
        return 0;
    case WM_KEYDOWN: {
        if (g == nullptr)
            break;
        const int n = g->chars.GetLength();
        // Arrows move the selection without adding a character; the space bar adds one. The first
        // arrow press with nothing selected picks cell 0. Movement runs on across rows, so left
        // from 16 goes to 15, while a move past either end is ignored: down from 180 would be 196,
        // beyond the 191 characters.
        int to = g->selected < 0 ? 0 : g->selected;
        switch (wp) {
        case VK_LEFT: to -= 1; break;
        case VK_RIGHT: to += 1; break;
        case VK_UP: to -= kGridColumns; break;
        case VK_DOWN: to += kGridColumns; break;
        case VK_SPACE: PickCell(h, *g, g->selected < 0 ? 0 : g->selected); return 0;
        default: return ::DefWindowProcW(h, msg, wp, lp);
        }
        if (g->selected >= 0 && to >= 0 && to < n)
            g->selected = to;
        else if (g->selected < 0)
            g->selected = 0;
        ::InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: ::InvalidateRect(h, nullptr, FALSE); break;
    default: break;
    }
    return ::DefWindowProcW(h, msg, wp, lp);
}

void RegisterCharGrid()
{
    // The static initialiser runs once per process, so opening the dialog again does not register
    // the same class name twice.
    static const bool registered = [] {
        WNDCLASSW wc{};
        // Windows sends WM_LBUTTONDBLCLK only to classes with this style, and the grid's insert by
        // double click depends on it.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = CharGridProc;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kGridClass;
        return ::RegisterClassW(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

CString CXCharMapDialog::GridCharacters()
{
    CString chars;
    // Leaves out the control codes 0x7F to 0x9F, which gives 95 + 96 = 191 characters.
    for (char16_t c = 0x20; c <= 0xFF; ++c)
        if (c < 0x7F || c >= 0xA0)
            chars += c;
    return chars;
}

BOOL CXCharMapDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    // The grid fills the dialog below the fields, left of the buttons.
    RegisterCharGrid();
    // The rectangle is in dialog units, and MapDialogRect turns it into pixels for the dialog's
    // font, so the grid scales with the controls from the template.
    RECT area{6, 44, 184, 188};
    MapDialogRect(&area);
    ::CreateWindowExW(WS_EX_CLIENTEDGE, kGridClass, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, area.left, area.top,
                      area.right - area.left, area.bottom - area.top, m_hWnd,
                      reinterpret_cast<HMENU>(UINT_PTR(XS_IDC_CHARMAP_GRID)), nullptr, nullptr);
    return TRUE;
}

void CXCharMapDialog::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    // m_strFont is static, so a face typed here is what the next character map opens with and what
    // GetLogFont returns.
    DDX_Text(pDX, XS_IDC_CHARMAP_FONT, m_strFont);
    DDX_Text(pDX, XS_IDC_CHARMAP_CHARS, m_strResult);
}

BOOL CXCharMapDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Another face typed: the grid shows its characters.
    if (LOWORD(wParam) == XS_IDC_CHARMAP_FONT && HIWORD(wParam) == EN_CHANGE) {
        // The font field can report a change before OnInitDialog has created the grid, for
        // instance while its first text is being set.
        if (HWND grid = ::GetDlgItem(m_hWnd, XS_IDC_CHARMAP_GRID))
            ::InvalidateRect(grid, nullptr, FALSE);
        return TRUE;
    }
    // Reached from the button and from a double click in the grid. With a callback the dialog
    // stays open for further insertions; without one it closes with IDOK, leaving the characters
    // in m_strResult.
    if (LOWORD(wParam) == XS_IDC_CHARMAP_INSERT) {
        if (!UpdateData(TRUE))
            return TRUE;
        if (m_pfnInsert != nullptr)
            m_pfnInsert(this, m_pInsertContext);
        else
            EndDialog(IDOK);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

// ---- find and replace ----

CXFindDialog::CXFindDialog(CWnd* pParentWnd, UINT nIDTemplate) : CXHelpDialog(nIDTemplate, pParentWnd) {}

LRESULT CXFindDialog::DoDropdownListComboBox(UINT nID)
{
    FillCombo(this, int(nID), m_findHistory);
    return 1;
}

BOOL CXFindDialog::OnInitDialog()
{
    // The lists must be filled before the base call, where MFC runs the first data exchange:
    // DDX_CBIndex can select only an entry that is already in the list.
    FillCombo(this, XS_IDC_FIND_TEXT, m_findHistory);
    FillCombo(this, XS_IDC_FIND_LOOKIN, m_lookIn);
    CXHelpDialog::OnInitDialog();
    return TRUE;
}

void CXFindDialog::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Text(pDX, XS_IDC_FIND_TEXT, m_strFind);
    // Without the control or without entries, m_nLookIn keeps its value instead of being
    // overwritten by a "no selection" index.
    if (::GetDlgItem(m_hWnd, XS_IDC_FIND_LOOKIN) != nullptr && m_lookIn.GetSize() > 0)
        DDX_CBIndex(pDX, XS_IDC_FIND_LOOKIN, m_nLookIn);
    int o1 = m_bOption1, o2 = m_bOption2;
    DDX_Check(pDX, XS_IDC_FIND_OPTION1, o1);
    DDX_Check(pDX, XS_IDC_FIND_OPTION2, o2);
    DDX_CBIndex(pDX, XS_IDC_FIND_DIRECTION, m_nDirection);
    m_bOption1 = BYTE(o1 != 0);
    m_bOption2 = BYTE(o2 != 0);
}

BOOL CXFindDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    // Enter arrives as IDOK and is treated as Find Next, so it does not reach the base class and
    // close the dialog. The count goes up before the callback, which therefore sees the current
    // search included.
    if (id == XS_IDC_FIND_NEXT || (id == IDOK && HIWORD(wParam) == BN_CLICKED)) {
        // Find Next keeps the dialog open.
        if (!UpdateData(TRUE))
            return TRUE;
        ++m_nFindNextCount;
        if (m_pfnFindNext != nullptr)
            m_pfnFindNext(this);
        return TRUE;
    }
    if (id == XS_IDC_FIND_TEXT && HIWORD(wParam) == CBN_DROPDOWN) {
        if (m_pfnDropDown != nullptr)
            m_pfnDropDown(this);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

CXReplaceDialog::CXReplaceDialog(CWnd* pParentWnd) : CXFindDialog(pParentWnd, XS_IDD_REPLACE) {}

BOOL CXReplaceDialog::OnInitDialog()
{
    // Filled ahead of the base call for the same reason as the find lists, since that call leads
    // to this class's DoDataExchange.
    FillCombo(this, XS_IDC_REPLACE_TEXT, m_replaceHistory);
    return CXFindDialog::OnInitDialog();
}

void CXReplaceDialog::DoDataExchange(CDataExchange* pDX)
{
    CXFindDialog::DoDataExchange(pDX);
    DDX_Text(pDX, XS_IDC_REPLACE_TEXT, m_strReplace);
}

BOOL CXReplaceDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    // A button without a callback still stores the fields and counts as handled. Other commands,
    // Find Next among them, go on to CXFindDialog.
    Callback step = id == XS_IDC_REPLACE_NEXT ? m_pfnReplaceNext : id == XS_IDC_REPLACE_ALL ? m_pfnReplaceAll : nullptr;
    if (id == XS_IDC_REPLACE_NEXT || id == XS_IDC_REPLACE_ALL) {
        if (UpdateData(TRUE) && step != nullptr)
            step(this);
        return TRUE;
    }
    return CXFindDialog::OnCommand(wParam, lParam);
}

// ---- progress ----

BEGIN_MESSAGE_MAP(CXProgressDLG, CXHelpDialog)
    ON_MESSAGE(WM_XPROGRESS, &CXProgressDLG::OnProgress)
END_MESSAGE_MAP()

CXProgressDLG::CXProgressDLG(CWnd* pParentWnd, UINT nIDCaption)
    : CXHelpDialog(XS_IDD_PROGRESS, pParentWnd), m_nIDCaption(nIDCaption)
{
}

BOOL CXProgressDLG::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (m_nIDCaption != 0)
        SetWindowText(LoadText(m_nIDCaption, u"").GetString());
    // Positions are in thousandths, so 250 fills a quarter of the bar.
    if (HWND bar = ::GetDlgItem(m_hWnd, XS_IDC_PROGRESS_BAR))
        ::SendMessageW(bar, PBM_SETRANGE32, 0, 1000);
    return TRUE;
}

LRESULT CXProgressDLG::OnProgress(WPARAM wParam, LPARAM)
{
    // Limited while still unsigned, so that a huge wParam cannot turn negative as an int. A value
    // of 1500 shows as 1000 and, like 1000 itself, finishes the dialog.
    m_nPosition = int(std::min<WPARAM>(wParam, 1000));
    if (HWND bar = ::GetDlgItem(m_hWnd, XS_IDC_PROGRESS_BAR))
        ::SendMessageW(bar, PBM_SETPOS, WPARAM(m_nPosition), 0);
    if (wParam >= 1000) {
        // The result is set before the window goes, because DoModal reads it once its loop ends
        // and would otherwise report a cancel.
        m_nResult = IDOK;
        DestroyWindow();
    }
    return 0;
}

void CXProgressDLG::OnCancel()
{
    m_bCancelled = true;
    m_nResult = IDCANCEL;
    DestroyWindow();
}

INT_PTR CXProgressDLG::DoModal()
{
    // The loop waits for the worker's messages instead of answering at once as other dialogs do.
    m_nResult = 0;
    // Both outcome members are reset so that the same object can be run again.
    m_bCancelled = false;
    HWND parent = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    // Creation fails before the parent is disabled, so there is nothing to restore.
    if (!Create(XS_IDD_PROGRESS, m_pParentWnd))
        return -1;
    // EnableWindow returns nonzero if the window was disabled already. Such a parent is left
    // disabled at the end, because another owner of that state may still rely on it.
    BOOL parentWasDisabled = parent != nullptr ? ::EnableWindow(parent, FALSE) : FALSE;
    while (m_hWnd != nullptr && m_nResult == 0) {
        HeadlessAnswer answer;
        if (HeadlessScriptTake(u"#32300", u"", &answer) && answer.button == IDCANCEL) {
            HeadlessLog(u"Progress -> Cancel (scripted)");
            OnCancel();
            break;
        }
        MSG msg;
        // With an empty queue the loop waits at most 20 milliseconds, then goes round again, so a
        // scripted answer is noticed even if no message arrives.
        if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            continue;
        }
        // The quit message has been taken from the queue here, so it is posted again for the outer
        // message loop, and the progress counts as cancelled.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(int(msg.wParam));
            OnCancel();
            break;
        }
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    if (parent != nullptr && !parentWasDisabled)
        ::EnableWindow(parent, TRUE);
    if (m_hWnd != nullptr)
        DestroyWindow();
    // A window destroyed without setting a result counts as cancelled.
    return m_nResult != 0 ? m_nResult : IDCANCEL;
}

// ---- print ----

CXPrintDialog::CXPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CPrintDialog(bPrintSetupOnly, dwFlags, pParentWnd)
{
}

// ---- folder and picture choosers ----

namespace {

// A dialog with one path field that accepts only a path the check likes.
class CPathDialog : public CXHelpDialog {
public:
    CPathDialog(UINT nIDTemplate, int nIDField, UINT nIDRefusal, bool folder, CWnd* pParent)
        : CXHelpDialog(nIDTemplate, pParent), m_nField(nIDField), m_nRefusal(nIDRefusal), m_bFolder(folder)
    {
    }
    CString m_strPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        CXHelpDialog::DoDataExchange(pDX);
        DDX_Text(pDX, m_nField, m_strPath);
        if (!pDX->m_bSaveAndValidate)
            return;
        // Trimming comes before the test, so a path of blanks counts as empty, and the caller
        // receives the trimmed path.
        m_strPath.Trim();
        // PathFileExistsW also accepts directories, so the file case has to rule them out
        // separately.
        BOOL ok = !m_strPath.IsEmpty() && (m_bFolder ? ::PathIsDirectoryW(m_strPath.GetString())
                                                      : ::PathFileExistsW(m_strPath.GetString()) &&
                                                            !::PathIsDirectoryW(m_strPath.GetString()));
        if (!ok) {
            CString text = LoadText(m_nRefusal, m_bFolder ? u"The folder does not exist." : u"The picture file does not exist.");
            ::MessageBoxW(m_hWnd, text.GetString(), nullptr, MB_OK | MB_ICONEXCLAMATION);
            // Fail throws out of the exchange, which keeps the dialog open for another try; the
            // message must therefore be shown before it.
            pDX->Fail();
        }
    }

private:
    int m_nField;
    UINT m_nRefusal;
    bool m_bFolder;
};

} // namespace

// Starts from the path in folder and returns 1 with the accepted one, or 0 with folder unchanged
// when the dialog ends in any way other than OK.
int QVBrowseFolder(CString& folder, HWND hWndOwner)
{
    CPathDialog dlg(XS_IDD_BROWSEFOLDER, XS_IDC_BROWSEFOLDER_PATH, XS_IDS_NOT_A_FOLDER, true,
                    hWndOwner != nullptr ? CWnd::FromHandle(hWndOwner) : nullptr);
    dlg.m_strPath = folder;
    if (dlg.DoModal() != IDOK)
        return 0;
    folder = dlg.m_strPath;
    return 1;
}

// A path passed in becomes the dialog's initial file name. Unlike the folder chooser, cancelling
// empties the caller's path, so a caller who needs the old value must keep a copy.
BOOL OrvantaGetImageName(CString& path, CWnd* pParentWnd, LPCTSTR, LPCTSTR)
{
    // The common Open dialog over the picture files the programs read, all of them at first.
    static const char16_t kFilter[] =
        u"All Pictures|*.png;*.jpg;*.jpeg;*.jpe;*.jfif;*.gif;*.bmp;*.dib;*.tif;*.tiff;*.pcx;*.tga|"
        u"PNG (*.png)|*.png|JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|GIF (*.gif)|*.gif|"
        u"Bitmap (*.bmp;*.dib)|*.bmp;*.dib|TIFF (*.tif;*.tiff)|*.tif;*.tiff|All Files (*.*)|*.*||";
    CFileDialog dlg(TRUE, nullptr, path.IsEmpty() ? nullptr : path.GetString(),
                    OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, kFilter, pParentWnd);
    dlg.m_ofn.lpstrTitle = u"Insert Picture";
    if (dlg.DoModal() != IDOK) {
        path.Empty();
        return FALSE;
    }
    path = dlg.GetPathName();
    return !path.IsEmpty();
}
