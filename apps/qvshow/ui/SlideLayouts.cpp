#include "apps/qvshow/ui/SlideLayouts.h"

#include "apps/qvshow/doc/Settings.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

namespace qvshow::layoutgrid {

namespace {
constexpr struct {
    UINT resource;
    int code;
} kTable[kRows] = {
    {17270, 2},  {17271, 3},  {17280, 4},  {17272, 5},  {17281, 6},  {17284, 7},  {17285, 8},
    {17287, 9},  {17357, 10}, {17358, 11}, {17293, 12}, {17282, 13}, {17283, 14}, {17290, 15},
    {17291, 16}, {17289, 17}, {17288, 18}, {17292, 19}, {17274, 22}, {17277, 28},
};
} // namespace

int RowOfCode(int code)
{
    for (int row = 0; row < kRows; ++row)
        if (kTable[row].code == code)
            return row;
    return 0;
}

int CodeOfRow(int row) { return row >= 0 && row < kRows ? kTable[row].code : -1; }

UINT ResourceOfRow(int row) { return row >= 0 && row < kRows ? kTable[row].resource : 0; }

} // namespace qvshow::layoutgrid

namespace {
constexpr int kGridId = 10023;
constexpr int kCellWidth = 59, kCellHeight = 52;
constexpr UINT kStrChangeCaption = 17317, kStrChangePrompt = 17318;
constexpr int kCheckDontShow = 55000, kPlaceholder = 55001, kLayoutName = 55002, kPrompt = 55041;
} // namespace

// ---- the grid ----

CPSlidesGrid::CPSlidesGrid() = default;
CPSlidesGrid::~CPSlidesGrid() = default;

BOOL CPSlidesGrid::CreateOver(CWnd* dialog, int placeholder, int columns, int rows, int gap, int selected)
{
    HWND place = dialog ? ::GetDlgItem(dialog->m_hWnd, placeholder) : nullptr;
    if (!place)
        return FALSE;
    RECT r{};
    ::GetWindowRect(place, &r);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::ShowWindow(place, SW_HIDE);
    GridOptions& o = GetOptions();
    o.itemCount = qvshow::layoutgrid::kRows;
    o.cellWidth = kCellWidth;
    o.cellHeight = kCellHeight;
    o.marginX = gap;
    o.marginY = gap;
    o.columns = columns;
    o.rows = rows;
    o.selected = selected;
    if (!Create(nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, r, dialog, kGridId))
        return FALSE;
    UpdateUI();
    return TRUE;
}

void CPSlidesGrid::DrawCell(CDC* pDC, int index, const CRect& rect)
{
    if (index < 0 || index >= qvshow::layoutgrid::kRows)
        return;
    const CRect inner(rect.left + m_options.padLeft, rect.top + m_options.padTop, rect.right - m_options.padRight,
                      rect.bottom - m_options.padBottom);
    if (index == m_options.selected) {
        pDC->FillSolidRect(&rect, RGB(0x80, 0x80, 0xFF));
        pDC->FillSolidRect(&inner, RGB(255, 255, 255));
    } else {
        pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    }
    HBITMAP picture = ::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(qvshow::layoutgrid::ResourceOfRow(index)));
    if (!picture)
        return;
    BITMAP info{};
    ::GetObjectW(picture, sizeof info, &info);
    HDC memory = ::CreateCompatibleDC(pDC->m_hDC);
    HGDIOBJ old = ::SelectObject(memory, picture);
    ::BitBlt(pDC->m_hDC, inner.left + 1, inner.top + 1, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::DeleteObject(picture);
}

// ---- the new-slide dialog ----

CPNewSlideDlg::CPNewSlideDlg(int layoutCode, CWnd* parent)
    : CXHelpDialog(IDD, parent), m_row(layoutCode == 2 ? 1 : qvshow::layoutgrid::RowOfCode(layoutCode))
{
}

CPNewSlideDlg::CPNewSlideDlg(int mode, int layoutCode, CWnd* parent)
    : CXHelpDialog(IDD, parent), m_mode(mode), m_row(qvshow::layoutgrid::RowOfCode(layoutCode))
{
}

CPNewSlideDlg::~CPNewSlideDlg() = default;

BOOL CPNewSlideDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetDlgItemText(kLayoutName, u"");
    if (m_mode & 1) {
        CString text;
        if (text.LoadString(kStrChangeCaption))
            SetWindowText(text);
        if (text.LoadString(kStrChangePrompt))
            SetDlgItemText(kPrompt, text);
        if (HWND check = ::GetDlgItem(m_hWnd, kCheckDontShow))
            ::ShowWindow(check, SW_HIDE);
    }
    CheckDlgButton(kCheckDontShow, m_dontShow ? BST_CHECKED : BST_UNCHECKED);
    if (m_grid.CreateOver(this, kPlaceholder, 4, 5, 0, m_row))
        m_grid.SetFocus();
    ShowName();
    return FALSE; // the focus is on the grid
}

void CPNewSlideDlg::ShowName()
{
    CString name;
    if (m_hWnd && name.LoadString(qvshow::layoutgrid::ResourceOfRow(m_row)))
        SetDlgItemText(kLayoutName, name);
}

LRESULT CPNewSlideDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == SGN_SELCHANGE || message == SGN_DBLCLK) {
        OnSelectCell(int(wParam));
        if (message == SGN_DBLCLK)
            OnOK();
        return 0;
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

void CPNewSlideDlg::OnSelectCell(int cell)
{
    if (cell < 0 || cell >= qvshow::layoutgrid::kRows)
        return;
    m_row = cell;
    ShowName();
}

void CPNewSlideDlg::OnOK()
{
    // Changing a slide's layout hides the check box: the setting a user chose stays.
    if (!(m_mode & 1)) {
        if (m_hWnd && ::GetDlgItem(m_hWnd, kCheckDontShow))
            m_dontShow = IsDlgButtonChecked(kCheckDontShow) == BST_CHECKED;
        CPGlobalSettings::Instance().SetNewSlideDialog(m_dontShow ? 0 : 1);
    }
    CXHelpDialog::OnOK();
}

// ---- the master's placeholders ----

CPMasterLayoutDlg::CPMasterLayoutDlg(CWnd* parent) : CXHelpDialog(IDD, parent) {}

CPMasterLayoutDlg::~CPMasterLayoutDlg() = default;

void CPMasterLayoutDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 55048, m_title);
    DDX_Check(pDX, 55049, m_body);
}

// ---- the content of an object placeholder ----

namespace {
constexpr int kContentRadios[] = {55042, 55043, 55044, 55075};
constexpr int kContentPictures[] = {55045, 55046, 55047, 55076};
} // namespace

CPSelectContentDlg::CPSelectContentDlg(CWnd* parent) : CXHelpDialog(IDD, parent) {}

CPSelectContentDlg::~CPSelectContentDlg() = default;

BOOL CPSelectContentDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    for (int id : {kContentRadios[3], kContentPictures[3]})
        if (HWND control = ::GetDlgItem(m_hWnd, id)) {
            ::EnableWindow(control, FALSE);
            ::ShowWindow(control, SW_HIDE);
        }
    return TRUE;
}

void CPSelectContentDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, kContentRadios[0], m_choice);
}

BOOL CPSelectContentDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    for (int choice = 0; choice < 4; ++choice) {
        if (id == kContentPictures[choice] && code == STN_CLICKED) {
            m_choice = choice;
            UpdateData(FALSE);
            return TRUE;
        }
        if (id == kContentRadios[choice] && code == BN_DOUBLECLICKED) {
            OnOK();
            return TRUE;
        }
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}
