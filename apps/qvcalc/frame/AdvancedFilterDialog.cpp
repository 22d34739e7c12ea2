/*
 * Lets the user pick cell ranges for an advanced filter by shrinking the dialog to one range box
 * and its button. OnCommand passes a pick button's click to TogglePicking, which shrinks the
 * dialog, and the next click restores it. Both halves share m_collapsed and m_pickOrigin, and the
 * restoring half takes the full size from m_fullRect. The frame data is told which box is being
 * filled.
 */
#include "apps/qvcalc/frame/AdvancedFilterDialog.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNAMIC(CSAdvancedFilterDialog, CXHelpDialog)

namespace {

BOOL CALLBACK ShowChild(HWND child, LPARAM show)
{
    ::ShowWindow(child, int(show));
    // TRUE keeps the enumeration going; FALSE would stop it after the first child.
    return TRUE;
}

// A child's window rectangle in its parent's client coordinates.
RECT ClientRectOf(HWND parent, HWND child)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    // ScreenToClient converts one point at a time, so both corners are converted separately.
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(parent, &a);
    ::ScreenToClient(parent, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

// Also makes the child visible. Shrinking relies on this, since it hides all children first and
// then moves the two it needs.
void MoveBy(HWND parent, HWND child, int dx, int dy)
{
    const RECT r = ClientRectOf(parent, child);
    ::SetWindowPos(child, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOSIZE);
}

} // namespace

CSAdvancedFilterDialog::CSAdvancedFilterDialog(CWnd* parent, CSFilterRequest* request)
    : CXHelpDialog(IDD_S_ADVANCED_FILTER, parent), m_request(request)
{
}

CSAdvancedFilterDialog::~CSAdvancedFilterDialog() = default;

CSFrameData* CSAdvancedFilterDialog::FrameData() const
{
    // A frame data object set on the dialog wins over the main window's. The result can be null,
    // so callers check it.
    if (m_frameData)
        return m_frameData;
    CWnd* main = AfxGetMainWnd();
    return main ? CSFrameData::FromWindow(main->m_hWnd) : nullptr;
}

void CSAdvancedFilterDialog::OnCopyToOption()
{
    // Reads the option's present state rather than flipping a flag, so repeated calls give the
    // same result.
    const BOOL on = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_S_FILTER_COPYTO_OPTION), BM_GETCHECK, 0, 0) == BST_CHECKED;
    for (int id : {IDC_S_FILTER_COPYTO, IDC_S_FILTER_PICK_COPYTO, IDC_S_FILTER_COPYTO_EXTRA})
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(h, on);
}

void CSAdvancedFilterDialog::TogglePicking(int boxId, int buttonId)
{
    HWND box = ::GetDlgItem(m_hWnd, boxId);
    HWND button = ::GetDlgItem(m_hWnd, buttonId);
    // Leaves before m_collapsed changes, so a missing control can't leave the state half switched.
    if (!box || !button)
        return;
    CSFrameData* data = FrameData();
    if (!m_collapsed) {
        m_collapsed = TRUE;
        ::LockWindowUpdate(m_hWnd);
        // Both rectangles are taken before anything moves. With the box at 20,50 and the button's
        // right edge at 220, the box goes to 0,0, the button shifts by the same offset and the
        // client part is 200 wide.
        const RECT boxRect = ClientRectOf(m_hWnd, box);
        const RECT buttonRect = ClientRectOf(m_hWnd, button);
        m_pickOrigin = POINT{boxRect.left, boxRect.top};
        ::EnumChildWindows(m_hWnd, ShowChild, SW_HIDE);
        MoveBy(m_hWnd, box, -m_pickOrigin.x, -m_pickOrigin.y);
        MoveBy(m_hWnd, button, -m_pickOrigin.x, -m_pickOrigin.y);
        ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & 0xFF3FFFFFu));
        // The mask above cleared the caption bits 0x00C00000, so the height needs room only for
        // the button and the two frame edges.
        const int width = buttonRect.right - m_pickOrigin.x + 2 * ::GetSystemMetrics(SM_CXFRAME);
        const int height = buttonRect.bottom - buttonRect.top + 2 * ::GetSystemMetrics(SM_CYFRAME);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
        ::LockWindowUpdate(nullptr);
        ::UpdateWindow(m_hWnd);
        if (data)
            data->SetRangePickWindow(box);
    } else {
        m_collapsed = FALSE;
        ::LockWindowUpdate(m_hWnd);
        ::EnumChildWindows(m_hWnd, ShowChild, SW_SHOW);
        // Adds the offset that shrinking took away, so m_pickOrigin must stay unchanged in
        // between: 0,0 goes back to 20,50.
        MoveBy(m_hWnd, box, m_pickOrigin.x, m_pickOrigin.y);
        MoveBy(m_hWnd, button, m_pickOrigin.x, m_pickOrigin.y);
        ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) | WS_CAPTION));
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_fullRect.right - m_fullRect.left, m_fullRect.bottom - m_fullRect.top,
                       SWP_NOZORDER | SWP_NOMOVE);
        ::LockWindowUpdate(nullptr);
        if (data)
            data->SetRangePickWindow(nullptr);
        ::UpdateWindow(m_hWnd);
    }
    // The sheet takes the mouse only while the dialog is shrunk.
    if (HWND parent = ::GetParent(m_hWnd) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER))
        ::EnableWindow(parent, m_collapsed);
    ::EnableWindow(m_hWnd, TRUE);
}

BOOL CSAdvancedFilterDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // BN_CLICKED is 0, so menu commands pass this test too; the ids below sort them out, and the
    // rest, such as OK and Cancel, go to the base class.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_S_FILTER_COPYTO_OPTION:
            OnCopyToOption();
            return TRUE;
        case IDC_S_FILTER_PICK_LIST:
            TogglePicking(IDC_S_FILTER_LIST, IDC_S_FILTER_PICK_LIST);
            return TRUE;
        case IDC_S_FILTER_PICK_CRITERIA:
            TogglePicking(IDC_S_FILTER_CRITERIA, IDC_S_FILTER_PICK_CRITERIA);
            return TRUE;
        case IDC_S_FILTER_PICK_COPYTO:
            TogglePicking(IDC_S_FILTER_COPYTO, IDC_S_FILTER_PICK_COPYTO);
            return TRUE;
        default:
            break;
        }
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}
