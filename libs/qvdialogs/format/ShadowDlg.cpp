/*
 * Runs the shadow page: it loads offsets, colour and transparency from the attribute set into the
 * controls and writes the user's edits back. The spins and the scroll bar do not write to the set
 * themselves; they rewrite the text of an edit, whose EN_CHANGE goes through OnCommand to a change
 * handler, which writes the attribute and calls Changed. m_loading mutes that path while the page
 * fills its own controls. Loading also removes the attributes it deals with, so that those found
 * in the set later are the ones written since.
 */
#include "libs/qvdialogs/format/ShadowDlg.h"

#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/ScrollBar.h"

#include <algorithm>
#include <cmath>

namespace QVComDlg {

namespace {

constexpr LONG kColour = 513, kOpacity = 516, kOffsetX = 517, kOffsetY = 518, kShadowOn = 574;
constexpr LONG_PTR kAutomatic = 0x08000002;
constexpr int IDC_X = 55093, IDC_X_SPIN = 55094, IDC_Y = 55095, IDC_Y_SPIN = 55096, IDC_COLOUR = 55065,
              IDC_BAR = 55256, IDC_TRANS = 55257, IDC_TRANS_SPIN = 55258;

LRESULT Send(HWND page, int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendMessageW(::GetDlgItem(page, id), msg, w, l);
}

// An up-down position as the control keeps it (its low 16 bits).
LPARAM SpinPos(double v) { return LPARAM(short(int(v))); }

std::u16string Text(HWND page, int id)
{
    // Takes at most 255 characters; the zeroed buffer yields an empty string when nothing is
    // copied.
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page, id), text, 256);
    return text;
}

} // namespace

CShadowDlg::CShadowDlg(IAttributeSet* set, CWnd* parent) : CFormatPage(IDD, set, parent) {}

CShadowDlg::~CShadowDlg() = default;

// Outside loading, the new text raises EN_CHANGE, so a call here also applies the percentage
// through OnTransparencyChange.
void CShadowDlg::ShowTransparency(int percent)
{
    WCHAR text[64];
    QVComDlgUtils::FormatOutput(text, 64, percent, u"%%");
    SetDlgItemText(IDC_TRANS, text);
}

BOOL CShadowDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_loading = true;
    m_colour.SubclassDlgItem(IDC_COLOUR, this);
    m_xEdit.SubclassDlgItem(IDC_X, this);
    m_yEdit.SubclassDlgItem(IDC_Y, this);
    m_transEdit.SubclassDlgItem(IDC_TRANS, this);
    for (int spin : {IDC_X_SPIN, IDC_Y_SPIN}) {
        // At the scale of 4 steps a point, 1000 steps let the spins reach 250 points either way.
        Send(m_hWnd, spin, UDM_SETRANGE32, WPARAM(-1000), 1000);
        Send(m_hWnd, spin, UDM_SETPOS32, 0, 0);
    }
    qvdialogs::SetPointsText(m_x, &m_xEdit);
    qvdialogs::SetPointsText(m_y, &m_yEdit);
    ShowTransparency(m_transparency);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, 0, 100, FALSE);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, m_transparency, TRUE);
    Send(m_hWnd, IDC_TRANS_SPIN, UDM_SETRANGE32, 0, 100);
    Send(m_hWnd, IDC_TRANS_SPIN, UDM_SETPOS32, 0, m_transparency);
    m_loading = false;
    ReinitDialog();
    return result;
}

int CShadowDlg::ReinitDialog()
{
    if (!m_pSet)
        return 1;
    // The texts set below raise EN_CHANGE; without the flag the handlers would take them for
    // typing and could write a value rounded for display back into the set.
    m_loading = true;
    LONG_PTR v;
    // An attribute that is not present leaves its member and control as they were.
    if (Present(kOffsetX, v)) {
        m_x = AttrFloat(v);
        qvdialogs::SetPointsText(m_x, &m_xEdit);
        // An offset of 2.5 points puts the spin at 10.
        Send(m_hWnd, IDC_X_SPIN, UDM_SETPOS32, 0, SpinPos(m_x * m_spinScale));
    }
    if (Present(kOffsetY, v)) {
        m_y = AttrFloat(v);
        qvdialogs::SetPointsText(m_y, &m_yEdit);
        Send(m_hWnd, IDC_Y_SPIN, UDM_SETPOS32, 0, SpinPos(m_y * m_spinScale));
    }
    if (Present(kColour, v, true))
        m_colour.SetColour(COLORREF(Resolve(kColour, v)));
    if (Present(kOpacity, v)) {
        // The set holds opacity in 65536ths and the page shows the complement: 65536 gives 0 %,
        // 32768 gives 50 %.
        m_transparency = int((1 - double(v) / 65536) * 100);
        ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, m_transparency, TRUE);
        Send(m_hWnd, IDC_TRANS_SPIN, UDM_SETPOS32, 0, m_transparency);
        ShowTransparency(m_transparency);
    }
    for (LONG id : {kShadowOn, kColour, kOffsetX, kOffsetY, kOpacity})
        Remove(id);
    m_loading = false;
    return 1;
}

void CShadowDlg::OnOffsetChange(bool x)
{
    const std::u16string text = Text(m_hWnd, x ? IDC_X : IDC_Y);
    const float n = float(QVComDlgUtils::ParseNumber(text.c_str(), u""));
    float& current = x ? m_x : m_y;
    // Retyping 2 as 2.0 is no change and writes nothing. Without a set the member keeps its value
    // too.
    if (std::fabs(current - n) < 0.0001f || !m_pSet)
        return;
    current = n;
    Send(m_hWnd, x ? IDC_X_SPIN : IDC_Y_SPIN, UDM_SETPOS32, 0, SpinPos(n * m_spinScale));
    // An edited offset also writes kShadowOn as 1.
    Write(kShadowOn, 1);
    Write(x ? kOffsetX : kOffsetY, FloatAttr(n));
    Changed();
}

void CShadowDlg::OnTransparencyChange()
{
    const std::u16string text = Text(m_hWnd, IDC_TRANS);
    // The edit takes any number; the set keeps an opacity of 0 to 100 %.
    const int t = std::clamp(int(QVComDlgUtils::ParseNumber(text.c_str(), nullptr)), 0, 100);
    // The comparison follows the clamp, so typing 150 while 100 is in force changes nothing.
    if (t == m_transparency || !m_pSet)
        return;
    m_transparency = t;
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_BAR), SB_CTL, t, TRUE);
    Send(m_hWnd, IDC_TRANS_SPIN, UDM_SETPOS32, 0, t);
    // A transparency of 25 is handed on as an opacity of 0.75.
    Write(kOpacity, qvdialogs::FloatToFixed(float(100 - t) / 100));
    Changed();
}

BOOL CShadowDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_CHANGE && !m_loading) {
        if (id == IDC_X || id == IDC_Y) {
            OnOffsetChange(id == IDC_X);
            return TRUE;
        }
        if (id == IDC_TRANS) {
            OnTransparencyChange();
            return TRUE;
        }
    }
    return CFormatPage::OnCommand(wParam, lParam);
}

BOOL CShadowDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == UDN_DELTAPOS) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (hdr->idFrom == IDC_X_SPIN || hdr->idFrom == IDC_Y_SPIN) {
            // Position 10 with a delta of 1 gives 11, shown as 2.75 points. The result of 1 keeps
            // the control from moving by itself, so the range has to be kept here.
            const int pos = std::clamp(ud->iPos + ud->iDelta, -1000, 1000);
            // The edit's handler applies the value and moves the spin.
            qvdialogs::SetPointsText(pos / double(m_spinScale), hdr->idFrom == IDC_X_SPIN ? &m_xEdit : &m_yEdit);
            *pResult = 1;
            return TRUE;
        }
        if (hdr->idFrom == IDC_TRANS_SPIN) {
            ShowTransparency(std::clamp(ud->iPos + ud->iDelta, 0, 100));
            *pResult = 1;
            return TRUE;
        }
    }
    return CFormatPage::OnNotify(wParam, lParam, pResult);
}

LRESULT CShadowDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CPN_SELENDOK) {
        if (lParam != IDC_COLOUR)
            return 1;
        COLORREF shown = COLORREF(wParam);
        // The default choice is stored as the kAutomatic marker rather than as a colour, while the
        // picker shows the colour the marker resolves to.
        if (shown == CLR_QV_DEFAULT) {
            shown = COLORREF(Resolve(kColour, kAutomatic));
            Write(kColour, kAutomatic);
        } else {
            Write(kColour, LONG_PTR(shown));
        }
        m_colour.SetColour(shown);
        Changed();
        return 1;
    }
    // A scroll bar control passes its window in lParam; a window's own scroll bar passes 0.
    if (message == WM_HSCROLL && lParam != 0 && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_BAR)) {
        ShowTransparency(qvdialogs::ScrollStep(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam)));
        return 0;
    }
    return CFormatPage::WindowProc(message, wParam, lParam);
}

} // namespace QVComDlg
