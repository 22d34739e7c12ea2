#include "apps/qvshow/ui/SlideSetupDlg.h"

#include "apps/qvshow/doc/ShowSettings.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {
constexpr int kRadioAll = 55056, kRadioRange = 55057, kEditFirst = 55058, kSpinFirst = 55059, kEditLast = 55060,
              kLabelTo = 55061, kSpinLast = 55062, kRadioLoop = 55065, kRadioOnce = 55066, kPicker = 55067;
} // namespace

CPSlideSetupDlg::CPSlideSetupDlg(int slideCount, CWnd* parent) : CXHelpDialog(IDD, parent), m_slideCount(slideCount) {}

CPSlideSetupDlg::~CPSlideSetupDlg() = default;

BOOL CPSlideSetupDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (m_picker.SubclassDlgItem(kPicker, this))
        m_picker.SetColour(m_penColor);
    for (auto [spin, edit] : {std::pair{kSpinFirst, kEditFirst}, std::pair{kSpinLast, kEditLast}})
        if (HWND h = ::GetDlgItem(m_hWnd, spin))
            ::SendMessageW(h, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, edit)), 0);
    CheckDlgButton(kRadioAll, m_allSlides ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kRadioRange, m_allSlides ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(kRadioLoop, m_showOption ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kRadioOnce, m_showOption ? BST_UNCHECKED : BST_CHECKED);
    if (m_slideCount <= 0) {
        for (int id : {kSpinFirst, kSpinLast, kEditFirst, kEditLast, kLabelTo, kRadioRange})
            if (HWND h = ::GetDlgItem(m_hWnd, id))
                ::EnableWindow(h, FALSE);
    } else {
        for (int spin : {kSpinFirst, kSpinLast})
            if (HWND h = ::GetDlgItem(m_hWnd, spin))
                ::SendMessageW(h, UDM_SETRANGE32, 1, m_slideCount);
        ShowRange();
    }
    if (m_allSlides) {
        EmptyEdits();
        m_last = m_slideCount;
    }
    return TRUE;
}

void CPSlideSetupDlg::ShowRange()
{
    if (!m_hWnd)
        return;
    // The spins write their buddies.
    for (auto [spin, edit, pos] : {std::tuple{kSpinFirst, kEditFirst, m_firstSpin}, std::tuple{kSpinLast, kEditLast, m_lastSpin}}) {
        if (HWND h = ::GetDlgItem(m_hWnd, spin); h && m_slideCount > 0)
            ::SendMessageW(h, UDM_SETPOS32, 0, pos);
        SetDlgItemInt(edit, UINT(pos), FALSE);
    }
}

void CPSlideSetupDlg::EmptyEdits()
{
    SetDlgItemText(kEditFirst, u"");
    SetDlgItemText(kEditLast, u"");
}

BOOL CPSlideSetupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kRadioAll:
            EmptyEdits();
            m_allSlides = true;
            return TRUE;
        case kRadioRange:
            m_firstSpin = m_first;
            m_lastSpin = m_last;
            ShowRange();
            m_allSlides = false;
            return TRUE;
        case kRadioLoop: m_showOption = true; return TRUE;
        case kRadioOnce: m_showOption = false; return TRUE;
        default: break;
        }
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CPSlideSetupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A spin moved while all slides are chosen turns to the range first.
    if (message == WM_NOTIFY && m_allSlides && m_hWnd) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->code == UDN_DELTAPOS && (header->idFrom == UINT_PTR(kSpinFirst) || header->idFrom == UINT_PTR(kSpinLast))) {
            CheckDlgButton(kRadioAll, BST_UNCHECKED);
            CheckDlgButton(kRadioRange, BST_CHECKED);
            m_firstSpin = m_first;
            m_lastSpin = m_last;
            ShowRange();
            m_allSlides = false;
            return 0; // the spin moves as usual
        }
    }
    // A spin shows its position in its edit.
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION && m_hWnd) {
        const int spin = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (spin == kSpinFirst || spin == kSpinLast) {
            const int pos = int(::SendMessageW(reinterpret_cast<HWND>(lParam), UDM_GETPOS32, 0, 0));
            SetDlgItemInt(spin == kSpinFirst ? kEditFirst : kEditLast, UINT(pos), FALSE);
            return 0;
        }
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

void CPSlideSetupDlg::OnOK()
{
    // The radios as they stand (a script checks them without clicking).
    m_allSlides = IsDlgButtonChecked(kRadioAll) == BST_CHECKED;
    m_showOption = IsDlgButtonChecked(kRadioLoop) == BST_CHECKED;
    if (!m_allSlides) {
        BOOL ok = FALSE;
        const int first = int(GetDlgItemInt(kEditFirst, &ok, FALSE));
        const int typedFirst = ok ? first : 0;
        const int last = int(GetDlgItemInt(kEditLast, &ok, FALSE));
        const int typedLast = ok ? last : 0;
        if (!OnOK(typedFirst, typedLast)) {
            ShowRange();
            return;
        }
    }
    if (m_picker.m_hWnd)
        m_penColor = m_picker.GetColour();
    EndDialog(IDOK);
}

void CPSlideSetupDlg::Load(const CPSlideShowSettings& settings)
{
    m_penColor = settings.penColor;
    m_showOption = (settings.options & 0x80) != 0;
    m_checkBox = (settings.options & 0x01) == 0;
    m_allSlides = settings.IsAllSlides();
    if (!m_allSlides) {
        m_first = settings.firstSlide;
        m_last = settings.lastSlide;
    } else {
        m_last = std::max(m_slideCount, 1);
    }
    m_firstSpin = m_first;
    m_lastSpin = m_last;
}

void CPSlideSetupDlg::Store(CPSlideShowSettings& settings) const
{
    settings.penColor = m_penColor;
    settings.SetOption(0x80, m_showOption);
    settings.SetOption(0x01, !m_checkBox);
    if (m_allSlides)
        settings.ShowAllSlides();
    else
        settings.SetSlideRange(WORD(m_first), WORD(m_last));
}

bool CPSlideSetupDlg::OnOK(int typedFirst, int typedLast)
{
    if (m_allSlides)
        return true;
    if (typedFirst == 0 || typedLast == 0) {
        m_firstSpin = m_first;
        m_lastSpin = m_last;
        return false;
    }
    // The range stays within 1 ... the slide count (a first slide typed below 1 starts at 1).
    m_first = std::max(typedFirst, 1);
    m_last = typedLast;
    if (m_last < m_first) {
        m_firstSpin = m_first; // as typed
        m_lastSpin = m_slideCount;
        return false;
    }
    if (m_last > m_slideCount || m_first > m_slideCount) {
        m_firstSpin = std::min(m_first, m_slideCount);
        m_lastSpin = m_slideCount;
        return false;
    }
    m_firstSpin = m_first;
    m_lastSpin = m_last;
    return true;
}
