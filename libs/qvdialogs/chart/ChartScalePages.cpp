/*
 * Moves scale settings between a chart axis and four rows of controls, each an automatic box
 * beside an edit. ReinitDialog reads the axis into the controls; OnCommand sends a box click to
 * OnAuto and an edit that lost the focus to OnValueChanged, and these write back to the axis. The
 * row number 0 to 3 is the shared key, so the two id tables, the flags and both switches must keep
 * the same order. Each page owns one counted reference to its axis.
 */
#include "libs/qvdialogs/chart/ChartScalePages.h"

#include "libs/qvdialogs/format/FormatPage.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"
#include "servers/qvdraw/public/Drawings.h"

#include <cmath>

namespace {

// Minimum, maximum, major unit, minor unit: their boxes and edits.
constexpr int kBoxes[4] = {55123, 55124, 55125, 55126};
constexpr int kEdits[4] = {55131, 55132, 55133, 55134};

} // namespace

CChartScaleY::CChartScaleY(CWnd* parent) : CDialog(IDD, parent) {}

CChartScaleY::~CChartScaleY()
{
    if (m_axis)
        m_axis->Release();
}

void CChartScaleY::SetAxis(IQVChartAxis* axis)
{
    // The new reference is taken before the old one goes: with the same axis passed again,
    // releasing first could drop its last reference.
    if (axis)
        axis->AddRef();
    if (m_axis)
        m_axis->Release();
    m_axis = axis;
}

CString CChartScaleY::ValueText(double value)
{
    // 5.0 gives "5", 2.5 gives "2.5" and 3000000000 gives "3e+09". "%g" keeps six digits, so a
    // unit of 0.1 read as float and widened to double still shows "0.1".
    WCHAR buffer[1024];
    // Whole numbers beyond 32 bits would wrap as integers: they show as "%g" too.
    if (std::floor(value) == std::ceil(value) && value >= -2147483648.0 && value <= 2147483647.0)
        swprintf(buffer, 1024, u"%d", int(value));
    else
        swprintf(buffer, 1024, u"%g", value);
    return CString(buffer);
}

BOOL CChartScaleY::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    ReinitDialog();
    return result;
}

int CChartScaleY::ReinitDialog()
{
    if (!m_axis)
        return 0;
    float major = 0, minor = 0;
    double lo = 0, hi = 0;
    m_axis->get_MajorUnit(&major);
    m_axis->get_MinorUnit(&minor);
    m_axis->get_MinValue(&lo);
    m_axis->get_MaxValue(&hi);
    SetDlgItemText(55133, ValueText(major).GetString());
    SetDlgItemText(55134, ValueText(minor).GetString());
    SetDlgItemText(55131, ValueText(lo).GetString());
    SetDlgItemText(55132, ValueText(hi).GetString());
    LONG flags[4] = {};
    m_axis->get_MinValueIsAuto(&flags[0]);
    m_axis->get_MaxValueIsAuto(&flags[1]);
    m_axis->get_MajorUnitIsAuto(&flags[2]);
    m_axis->get_MinorUnitIsAuto(&flags[3]);
    // An edit takes typing just while its box is off.
    for (int i = 0; i < 4; ++i) {
        CheckDlgButton(kBoxes[i], flags[i] ? BST_CHECKED : BST_UNCHECKED);
        ::EnableWindow(::GetDlgItem(m_hWnd, kEdits[i]), flags[i] == 0);
    }
    return 1;
}

void CChartScaleY::OnAuto(int row)
{
    const bool automatic = IsDlgButtonChecked(kBoxes[row]) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, kEdits[row]), !automatic);
    if (m_axis) {
        const LONG flag = automatic ? 1 : 0;
        switch (row) {
        case 0: m_axis->put_MinValueIsAuto(flag); break;
        case 1: m_axis->put_MaxValueIsAuto(flag); break;
        case 2: m_axis->put_MajorUnitIsAuto(flag); break;
        default: m_axis->put_MinorUnitIsAuto(flag); break;
        }
    }
    // Runs after the flag is put, since it also writes the edit's text, tells the parent and
    // updates the axis.
    OnValueChanged(row);
}

void CChartScaleY::OnValueChanged(int row)
{
    if (!m_axis)
        return;
    CString text;
    GetDlgItemText(kEdits[row], text);
    // Empty or non-numeric text reads as 0, and "12abc" as 12.
    const double value = wcstod(text.GetString(), nullptr);
    switch (row) {
    case 0: m_axis->put_MinValue(value); break;
    case 1: m_axis->put_MaxValue(value); break;
    case 2: m_axis->put_MajorUnit(float(value)); break;
    default: m_axis->put_MinorUnit(float(value)); break;
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(QVComDlg::WM_QV_ATTRCHANGED, 0, 0);
    // A successful query hands over a reference of its own, which is given back after Update.
    IQVAttrSupport* support = nullptr;
    if (SUCCEEDED(m_axis->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support) {
        support->Update();
        support->Release();
    }
}

BOOL CChartScaleY::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    for (int row = 0; row < 4; ++row) {
        if (id == kBoxes[row] && code == BN_CLICKED) {
            OnAuto(row);
            return TRUE;
        }
        // A typed value is taken when the edit loses the focus, not at each keystroke.
        if (id == kEdits[row] && code == EN_KILLFOCUS) {
            OnValueChanged(row);
            return TRUE;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

CChartScaleXPage::CChartScaleXPage(CWnd* parent) : CDialog(IDD, parent) {}

CChartScaleXPage::~CChartScaleXPage()
{
    if (m_axis)
        m_axis->Release();
}

void CChartScaleXPage::SetAxis(IQVChartAxis* axis)
{
    if (axis)
        axis->AddRef();
    if (m_axis)
        m_axis->Release();
    m_axis = axis;
}
