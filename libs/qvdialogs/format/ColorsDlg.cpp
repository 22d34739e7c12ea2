/*
 * Edits the colour and transparency of either the fill or the line of a drawing object.
 * ReinitDialog picks the mode and with it the two attribute ids that the handlers later write to,
 * so it must run before they do; OnInitDialog starts it in fill mode. A click in the grid writes
 * the colour together with the flag that turns the fill or line on or off. The bar and the up-down
 * only change the edit's text, and its change handler stores the opacity, while m_bLoading keeps
 * the page's own updates from being stored.
 */
#include "libs/qvdialogs/format/ColorsDlg.h"

#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/ScrollBar.h"

#include <algorithm>
#include <utility>

namespace QVComDlg {

namespace {

constexpr LONG fillType = 384, fillColor = 385, fillOpacity = 386, fFilled = 443, lineColor = 448,
               lineOpacity = 449, fLine = 508, shapeBooleans = 831;
constexpr int IDC_GRID = 55058, IDC_BAR = 55248, IDC_EDIT = 55249, IDC_SPIN = 55250, IDC_LINE = 55251;

LRESULT SendItemTo(HWND page, int id, UINT msg, WPARAM w, LPARAM l)
{
    return ::SendMessageW(::GetDlgItem(page, id), msg, w, l);
}

} // namespace

CColorsDlg::CColorsDlg(IAttributeSet* set, CWnd* parent) : CFormatPage(IDD, set, parent) {}

CColorsDlg::~CColorsDlg() = default;

BOOL CColorsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_grid.SubclassDlgItem(IDC_GRID, this);
    m_edit.SubclassDlgItem(IDC_EDIT, this);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, 0, 100, FALSE);
    SendItemTo(m_hWnd, IDC_SPIN, UDM_SETRANGE32, 0, 100);
    ReinitDialog(false);
    return TRUE;
}

// Outside loading, setting this text raises EN_CHANGE and so runs OnTransparencyEdited; during
// ReinitDialog it only displays.
void CColorsDlg::ShowTransparencyText(int percent)
{
    WCHAR text[64];
    QVComDlgUtils::FormatOutput(text, 64, percent, u"%%");
    SetDlgItemText(IDC_EDIT, text);
}

int CColorsDlg::ReinitDialog(bool line)
{
    m_bLoading = true;
    m_bLine = line;
    // Stays 0, fully opaque, when the set has no opacity to read.
    m_transparency = 0;
    if (!m_pSet) {
        m_grid.SetColor(CLR_QV_NOCOLOR);
    } else {
        m_colorId = line ? lineColor : fillColor;
        m_opacityId = line ? lineOpacity : fillOpacity;
        LONG_PTR colour = -1;
        Read(m_colorId, colour);
        colour = Resolve(lineColor, colour); // the record names the line colour in both modes
        LONG_PTR v;
        // Opacity is 16.16 fixed point, with 65536 as fully opaque: 49152 gives 25 percent
        // transparency.
        if (Read(m_opacityId, v))
            m_transparency = int((1 - double(v) / 65536) * 100);
        if (Read(shapeBooleans, v) && (v & 1))
            m_bTransparencyDisabled = true; // a background shape: for the page's life
        m_grid.SetColor(COLORREF(colour));
        // Emptied after the reads, so that later contents are the user's choices.
        ClearSet();
    }
    m_grid.EnableWindow(TRUE);
    ShowTransparencyText(m_transparency);
    SendItemTo(m_hWnd, IDC_SPIN, UDM_SETPOS32, 0, m_transparency);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, m_transparency, TRUE);
    for (int id : {IDC_BAR, IDC_SPIN, IDC_EDIT, IDC_LINE})
        if (HWND h = ::GetDlgItem(m_hWnd, id)) {
            ::EnableWindow(h, !m_bTransparencyDisabled);
            ::ShowWindow(h, m_bTransparencyDisabled ? SW_HIDE : SW_SHOW);
        }
    m_bLoading = false;
    return 1;
}

// The on/off flag is written along with the colour, so that picking a colour also makes it visible
// and picking none turns the fill or line off. Changed is called even without a set.
void CColorsDlg::OnGridChoice()
{
    if (m_pSet) {
        const COLORREF colour = m_grid.GetColor();
        if (m_bLine) {
            // The line's own flag: choosing a line colour never fills the shape.
            Write(fLine, colour == CLR_QV_NOCOLOR ? 0 : 1);
        } else if (colour == CLR_QV_NOCOLOR) {
            Write(fFilled, 0);
        } else {
            Write(fFilled, 1);
            // Type 0 is the solid fill; another type left in place would not paint the plain
            // colour chosen here.
            Write(fillType, 0);
        }
        // "No colour" is stored as -1, not as the grid's own constant.
        Write(m_colorId, colour == CLR_QV_NOCOLOR ? LONG_PTR(-1) : LONG_PTR(colour));
    }
    Changed();
}

void CColorsDlg::OnTransparencyEdited()
{
    CString text;
    GetDlgItemText(IDC_EDIT, text);
    const int t = std::clamp(int(QVComDlgUtils::ParseNumber(text.GetString(), u"")), 0, 100);
    // Stops when the text still means the current value or when there is no set to write to.
    if (t == m_transparency || !m_pSet)
        return;
    m_transparency = t;
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, t, TRUE);
    SendItemTo(m_hWnd, IDC_SPIN, UDM_SETPOS32, 0, t);
    // The multiplication comes first, as (100 - t) / 100 in integers would be 0 for nearly all
    // values. The cut fraction does no harm on reloading: 30 percent gives 45875, which reads back
    // as 30.
    Write(m_opacityId, LONG_PTR((100 - t) * 65536 / 100));
    Changed();
}

BOOL CColorsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (m_bLoading)
        return CDialog::OnCommand(wParam, lParam);
    // The grid tells a click with code 0, by its id or by its window.
    if (HIWORD(wParam) == 0 && (LOWORD(wParam) == IDC_GRID || (lParam != 0 && reinterpret_cast<HWND>(lParam) == m_grid.m_hWnd))) {
        OnGridChoice();
        return TRUE;
    }
    if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_EDIT) {
        OnTransparencyEdited();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CColorsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == UDN_DELTAPOS && hdr->idFrom == IDC_SPIN) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        // iPos is the position before the step. At 100 a step up stays at 100, and the edit's
        // handler finds nothing new to store.
        ShowTransparencyText(std::clamp(ud->iPos + ud->iDelta, 0, 100));
        *pResult = 0; // the up-down's own step goes ahead
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CColorsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only the transparency bar is handled here; other scroll messages go on to the base page.
    if (message == WM_HSCROLL && lParam != 0 && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_BAR)) {
        const int pos = qvdialogs::ScrollStep(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        ShowTransparencyText(pos); // runs the edit's handler
        return 0;
    }
    return CFormatPage::WindowProc(message, wParam, lParam);
}

} // namespace QVComDlg
