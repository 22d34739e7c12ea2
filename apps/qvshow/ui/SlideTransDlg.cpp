/*
 * Lets the user choose a transition, its speed and how the slide advances, and hands the result
 * back in members. The caller sets those members and the advance time first, and OnInitDialog
 * copies them into the controls. Effect and speed choices go into the members at once so the
 * preview can play them, while Finish reads the controls once more before closing with OK. After
 * any other ending the members may already hold changed choices.
 */
#include "apps/qvshow/ui/SlideTransDlg.h"

#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

namespace {
// The speed radios must keep consecutive ids, because the loops run from kSlow to kFast and the
// speed is the offset: 55015 gives 1.
constexpr int kSlow = 55014, kFast = 55016, kList = 55017, kClick = 55018, kPreview = 55034, kAutomatic = 55050,
              kTime = 55051, kSpin = 55052;
// The effect list's names, entry i naming transition type i: the gallery's command that applies
// that type (entries 6 and 7 take the names of 40445 and 40446, which apply types 6 and 7).
constexpr UINT kNames[31] = {40402, 40452, 40453, 40421, 40422, 40447, 40445, 40446, 40444, 40449, 40451,
                             40450, 40448, 40407, 40439, 40436, 40437, 40438, 40428, 40429, 40430, 40431,
                             40432, 40433, 40434, 40435, 40408, 40409, 40410, 40411, 40460};
} // namespace

CPSlideTransDlg::CPSlideTransDlg(CWnd* parent) : CXHelpDialog(IDD, parent) {}

CPSlideTransDlg::~CPSlideTransDlg() = default;

void CPSlideTransDlg::SetAdvanceTime(long long seconds)
{
    // Zero counts as automatic; only a negative value turns it off, and it is stored as 0 seconds
    // with the flag clear.
    m_automatic = seconds >= 0;
    m_seconds = seconds >= 0 ? seconds : 0;
}

BOOL CPSlideTransDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (HWND list = ::GetDlgItem(m_hWnd, kList)) {
        // The list index is later taken as the type, so the entries must stay in table order; a
        // sorting list box would break this. A type outside 0 to 30 selects entry 0.
        for (UINT id : kNames) {
            CString name;
            name.LoadString(id);
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        }
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(m_type >= 0 && m_type <= 30 ? m_type : 0), 0);
    }
    // A speed of -1 matches no id and leaves all three radios clear.
    for (int id = kSlow; id <= kFast; ++id)
        CheckDlgButton(id, id - kSlow == m_speed ? BST_CHECKED : BST_UNCHECKED);
    EnableSpeeds();
    if (m_preview.SubclassDlgItem(kPreview, this)) {
        // The preview needs a real speed, so -1 plays as 0 while m_speed itself stays unchanged.
        m_preview.SetTransition(m_type, m_speed < 0 ? 0 : m_speed);
        m_preview.Invalidate();
    }
    // Set up before the time box gets its seconds, as a spin that writes its buddy's text would
    // otherwise overwrite them.
    if (HWND spin = ::GetDlgItem(m_hWnd, kSpin)) {
        ::SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(::GetDlgItem(m_hWnd, kTime)), 0);
        ::SendMessageW(spin, UDM_SETRANGE32, 0, 100);
        ::SendMessageW(spin, UDM_SETPOS32, 0, 0);
    }
    if (m_time.SubclassDlgItem(kTime, this)) {
        m_time.SetSeconds(m_seconds);
        m_time.ShowDuration(m_automatic != 0);
    }
    CheckDlgButton(kClick, m_click ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kAutomatic, m_automatic ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CPSlideTransDlg::EnableSpeeds()
{
    // Disabled radios keep their check mark, so the chosen speed survives a visit to type 0.
    for (int id = kSlow; id <= kFast; ++id)
        if (HWND radio = ::GetDlgItem(m_hWnd, id))
            ::EnableWindow(radio, m_type != 0);
}

void CPSlideTransDlg::PlayPreview()
{
    if (!m_preview.m_hWnd)
        return;
    m_preview.SetTransition(m_type, m_speed < 0 ? 0 : m_speed);
    m_preview.Play();
}

BOOL CPSlideTransDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kList && code == LBN_SELCHANGE) {
        // With nothing selected this is LB_ERR, which is -1, and the old type stays.
        const int entry = int(::SendMessageW(::GetDlgItem(m_hWnd, kList), LB_GETCURSEL, 0, 0));
        if (entry >= 0 && entry <= 30)
            m_type = entry;
        EnableSpeeds();
        PlayPreview();
        return TRUE;
    }
    if (id >= kSlow && id <= kFast && code == BN_CLICKED) {
        m_speed = id - kSlow;
        PlayPreview();
        return TRUE;
    }
    if (id == kAutomatic && code == BN_CLICKED) {
        m_automatic = IsDlgButtonChecked(kAutomatic) == BST_CHECKED;
        m_time.ShowDuration(m_automatic != 0);
        return TRUE;
    }
    if ((id == kApplyAll || id == kApply) && code == BN_CLICKED) {
        Finish(id == kApplyAll);
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CPSlideTransDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every WM_NOTIFY structure begins with the header, so the code and id can be tested first;
    // iDelta is read only once they match.
    if (message == WM_NOTIFY && m_hWnd) {
        const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
        if (nm && nm->hdr.code == UDN_DELTAPOS && nm->hdr.idFrom == UINT_PTR(kSpin)) {
            // The typed time first, then a second up or down.
            m_time.Commit();
            if (nm->iDelta > 0)
                m_time.StepUp();
            else if (nm->iDelta < 0)
                m_time.StepDown();
            // Using the spin implies automatic advance, so the box is checked as well.
            m_seconds = m_time.GetSeconds();
            m_automatic = 1;
            CheckDlgButton(kAutomatic, BST_CHECKED);
            return 1; // the spin's own position stays
        }
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

void CPSlideTransDlg::Finish(bool all)
{
    m_applyAll = all;
    const int entry = int(::SendMessageW(::GetDlgItem(m_hWnd, kList), LB_GETCURSEL, 0, 0));
    if (entry >= 0 && entry <= 30)
        m_type = entry;
    // With no radio checked m_speed keeps its value, possibly -1.
    for (int id = kSlow; id <= kFast; ++id)
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            m_speed = id - kSlow;
    m_click = IsDlgButtonChecked(kClick) == BST_CHECKED;
    m_automatic = IsDlgButtonChecked(kAutomatic) == BST_CHECKED;
    if (m_automatic && m_time.m_hWnd) {
        // Commit has to come first, or GetSeconds could miss what was just typed.
        m_time.Commit();
        m_seconds = m_time.GetSeconds();
    }
    // Comes last, so that the members are complete when the caller regains control.
    EndDialog(IDOK);
}
