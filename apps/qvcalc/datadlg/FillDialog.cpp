/*
 * Asks for the direction of a fill and, for a series, its start and step values. The members
 * range, activeColumn, activeRow, start and series must be set before the dialog opens, because
 * OnInitDialog derives the initial controls from them. While it is open, the edit texts hold the
 * values: each spin click parses the text, moves it by StepAmount and prints it back. OnOK stores
 * the choices in the members and keeps the dialog open if a series lacks a usable start or step.
 */
#include "apps/qvcalc/datadlg/FillDialog.h"

#include "apps/qvcalc/frame/FillSeed.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CTX.h"

#include <cmath>

namespace {

constexpr int kSeriesGroup[] = {1003, 1008, CSIDC_FILL_START, CSIDC_FILL_START_SPIN, 1016, CSIDC_FILL_STEP, CSIDC_FILL_STEP_SPIN};
constexpr int kSpinRest = 2;

} // namespace

CSFillDialog::CSFillDialog(cells::CTX& ctx, CWnd* parent) : CXHelpDialog(CSIDD_FILL, parent), m_ctx(ctx)
{
    // The default step gets a plain format without decimals, which also makes the spin buttons
    // move it by whole units (see StepAmount).
    CCNumberFormat whole;
    whole.setType(NFT_FIXED);
    whole.setPrecision(0);
    whole.setCommas(FALSE);
    whole.setNegRed(FALSE);
    step.Set(1.0, whole);
}

CSFillDialog::~CSFillDialog() = default;

BOOL CSFillDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    SetDlgItemText(CSIDC_FILL_START, start.PrintText(m_ctx.GetLCTX(), 0, nullptr, m_ctx.IsDate1904()).c_str());
    SetDlgItemText(CSIDC_FILL_STEP, step.PrintText(m_ctx.GetLCTX(), 0, nullptr, m_ctx.IsDate1904()).c_str());
    for (int id : {CSIDC_FILL_LEFT, CSIDC_FILL_RIGHT, CSIDC_FILL_UP, CSIDC_FILL_DOWN})
        CheckDlgButton(id, BST_UNCHECKED);
    const bool columns = range.right > range.left, rows = range.bottom > range.top;
    // The preset direction leads away from the active cell: with the active column at the right
    // edge of a one-row range, the fill goes left. A range of several rows presets up or down even
    // if it also has several columns. A single cell leaves all four unchecked and disabled, so
    // OnOK yields direction 0.
    if (!rows && columns)
        CheckDlgButton(activeColumn == range.right ? CSIDC_FILL_LEFT : CSIDC_FILL_RIGHT, BST_CHECKED);
    if (rows)
        CheckDlgButton(activeRow != range.bottom ? CSIDC_FILL_DOWN : CSIDC_FILL_UP, BST_CHECKED);
    for (int id : {CSIDC_FILL_LEFT, CSIDC_FILL_RIGHT})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), columns);
    for (int id : {CSIDC_FILL_UP, CSIDC_FILL_DOWN})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), rows);
    CheckDlgButton(CSIDC_FILL_SERIES, series ? BST_CHECKED : BST_UNCHECKED);
    EnableSeries();
    for (int spin : {CSIDC_FILL_START_SPIN, CSIDC_FILL_STEP_SPIN})
        ::SendMessageW(::GetDlgItem(m_hWnd, spin), UDM_SETPOS, 0, MAKELPARAM(kSpinRest, 0));
    return TRUE;
}

void CSFillDialog::EnableSeries()
{
    for (int id : kSeriesGroup)
        ::EnableWindow(::GetDlgItem(m_hWnd, id), series);
}

BOOL CSFillDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == CSIDC_FILL_SERIES && HIWORD(wParam) == BN_CLICKED) {
        series = IsDlgButtonChecked(CSIDC_FILL_SERIES) ? TRUE : FALSE;
        EnableSeries();
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

LRESULT CSFillDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // An up-down control reports its new position as SB_THUMBPOSITION; the SB_ENDSCROLL that
    // follows must not count as a second click. A null lParam means the message comes from no
    // control.
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_THUMBPOSITION && lParam) {
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        if (id == CSIDC_FILL_START_SPIN || id == CSIDC_FILL_STEP_SPIN) {
            OnSpin(id, short(HIWORD(wParam)));
            return 0;
        }
    }
    return CXHelpDialog::WindowProc(message, wParam, lParam);
}

CCCellValue CSFillDialog::ReadEdit(int id) const
{
    CString text;
    GetDlgItemText(id, text);
    std::u16string typed(text.GetString());
    if (typed.size() > 8191)
        typed.resize(8191);
    CCCellValue value;
    value.Set(m_ctx, typed);
    return value;
}

// Returns the signed change for one spin click, scaled to the last digit or unit the value's
// format shows. Values that aren't numbers move by a whole 1.
double CSFillDialog::StepAmount(const CCCellValue& value, int direction)
{
    if (!value.IsNumber())
        return direction;
    const CCNumberFormat& f = value.GetNumberFormat();
    const int decimals = f.getPrecision();
    switch (f.getType()) {
    case 3: // percent
        // The two extra places account for the percent scale: with no decimals a click changes the
        // value by 0.01, shown as 1%; with one decimal, by 0.001.
        return direction / std::pow(10.0, decimals + 2);
    case 4: // fraction: to the whole number below
        return direction * (value.GetDouble() - std::floor(value.GetDouble()));
    case 6: // time
        // Times are fractions of a day, so this is one second if the format shows seconds,
        // otherwise one minute.
        return direction * (f.GetTimeSeconds() ? 1.0 / 86400 : 1.0 / 1440);
    case 7: // date
        return direction;
    case 8:
        // The direction plays no part here: 0 gives 1, and any other value gives its own negative,
        // so 1 gives -1.
        return value.GetDouble() == 0 ? 1 : -value.GetDouble();
    case 1:
    case 2:
    case 5:
        // With two decimals a click is worth 0.01, with none it is worth 1.
        return direction / std::pow(10.0, decimals);
    default:
        return direction;
    }
}

void CSFillDialog::OnSpin(int spinId, int position)
{
    const int edit = spinId == CSIDC_FILL_START_SPIN ? CSIDC_FILL_START : CSIDC_FILL_STEP;
    CCCellValue value = ReadEdit(edit);
    CSFillSeed seed;
    CSFillSeed::FromValue(seed, value);
    // The start may be anything a seed can be made from, text included, but the step must be a
    // number.
    const bool usable = edit == CSIDC_FILL_START ? seed.kind != 0 : value.IsNumber();
    // The spin rests at 2 and is put back there after a successful step, so its position only
    // tells the direction: 1 counts up, 3 counts down.
    const double amount = StepAmount(value, position < 3 ? 1 : -1);
    // Text numbers do not go below 0.
    if (!usable || (seed.kind == 3 && seed.number == 0 && amount < 0)) {
        ++beeps;
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    CSFillSeed::ValueAt(amount, seed, value);
    SetDlgItemText(edit, value.PrintText(m_ctx.GetLCTX(), 0, nullptr, m_ctx.IsDate1904()).c_str());
    ::SendMessageW(::GetDlgItem(m_hWnd, spinId), UDM_SETPOS, 0, MAKELPARAM(kSpinRest, 0));
}

void CSFillDialog::OnOK()
{
    direction = IsDlgButtonChecked(CSIDC_FILL_LEFT)    ? 1
                : IsDlgButtonChecked(CSIDC_FILL_RIGHT) ? 2
                : IsDlgButtonChecked(CSIDC_FILL_UP)    ? 4
                : IsDlgButtonChecked(CSIDC_FILL_DOWN)  ? 8
                                                       : 0;
    series = IsDlgButtonChecked(CSIDC_FILL_SERIES) ? TRUE : FALSE;
    // Both members are overwritten before the check, so they hold the rejected input while the
    // dialog stays open after a message.
    start = ReadEdit(CSIDC_FILL_START);
    step = ReadEdit(CSIDC_FILL_STEP);
    if (series) {
        CSFillSeed seed;
        CSFillSeed::FromValue(seed, start);
        // A bad start is reported before a bad step, one message at a time; 0 means both are
        // usable. Without a series neither value is checked.
        const UINT message = seed.kind == 0 ? UINT(CSMSG_FILL_NO_START) : !step.IsNumber() ? UINT(CSMSG_FILL_NO_STEP) : 0u;
        if (message) {
            CString text;
            text.LoadString(message);
            AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    CXHelpDialog::OnOK();
}
