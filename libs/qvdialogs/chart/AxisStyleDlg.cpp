/*
 * Edits a chart axis directly, with no copy to apply later: each control writes to the axis or to
 * its line attribute set and then tells the parent window. SetAxis stores the axis, and
 * ReinitDialog has to follow it to fetch the line set and fill the controls. Tick marks, gridlines
 * and title go through the axis interface, while colour, weight and the drawn flag are attributes
 * of the line set. Either object may be absent, in which case its writes are skipped. The weight
 * has two views, a text and a spin position in quarter points, that the handlers keep in step.
 */
#include "libs/qvdialogs/chart/AxisStyleDlg.h"

#include "libs/qvdialogs/format/FormatPage.h" // the page protocol
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/CommCtrl.h"

#include <algorithm>
#include <bit>
#include <string>

namespace QVComDlg {

namespace {

constexpr LONG kLineColour = 448, kLineWeight = 459, kLineDrawn = 508;
constexpr UINT kPoints = 16600;
// Both groups of tick-mark buttons have consecutive ids, and the minor group follows the major one
// directly. CheckRadioButton and the index arithmetic in OnCommand rely on this.
constexpr int IDC_NONE = 55014, IDC_CUSTOM = 55017, IDC_COLOUR = 55064, IDC_WEIGHT = 55001, IDC_WEIGHT_SPIN = 55003,
              IDC_STYLE = 55090, IDC_MAJOR_FIRST = 55138, IDC_MAJOR_LAST = 55141, IDC_MINOR_FIRST = 55142,
              IDC_MINOR_LAST = 55145, IDC_MAJOR_GRID = 55150, IDC_MINOR_GRID = 55151, IDC_TITLE = 55153;
// The tick-mark radio buttons in order: None, Inside, Outside, Cross.
constexpr QVTickMark kMarks[4] = {QVTickMarkNone, QVTickMarkInside, QVTickMarkOutside, QVTickMarkCross};

LRESULT Send(HWND page, int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendMessageW(::GetDlgItem(page, id), msg, w, l);
}

// The weight attribute carries the bits of a float, not a rounded number: 1.0 is stored as
// 0x3F800000. ReinitDialog reverses the cast when it reads.
LONG_PTR WeightAttr(float points) { return LONG_PTR(std::bit_cast<INT>(points)); }

// Maps a mark to its button by its place in kMarks: Outside is entry 2, so the major group gives
// 55138 + 2 = 55140. The loop skips entry 0 because None and any unknown value both end at the
// first button.
int MarkButton(QVTickMark mark, int first)
{
    for (int i = 1; i < 4; ++i)
        if (kMarks[i] == mark)
            return first + i;
    return first;
}

} // namespace

CAxisStyleDlg::CAxisStyleDlg(CWnd* parent) : CDialog(IDD, parent) {}

CAxisStyleDlg::~CAxisStyleDlg()
{
    if (m_axis)
        m_axis->Release();
    if (m_lineSet)
        m_lineSet->Release();
}

// The new axis is referenced before the old one is released, so passing the axis already held
// can't drop its last reference. Null just lets go of the old one.
void CAxisStyleDlg::SetAxis(IQVChartAxis* axis)
{
    if (axis)
        axis->AddRef();
    if (m_axis)
        m_axis->Release();
    m_axis = axis;
}

IAttributeSet* CAxisStyleDlg::GetAttributeSet() const
{
    if (m_lineSet)
        m_lineSet->AddRef();
    return m_lineSet;
}

// SendMessage returns after the parent has handled the message, so callers store the new value
// first and the parent can read it at once.
void CAxisStyleDlg::Changed()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_QV_ATTRCHANGED, 0, 0);
}

// Changes the text alone; callers set the spin position themselves where it has to follow.
void CAxisStyleDlg::ShowWeight(double points)
{
    WCHAR text[64];
    QVComDlgUtils::FormatOutput(text, 64, points, kPoints);
    SetDlgItemText(IDC_WEIGHT, text);
}

// The None and Custom buttons are left out, so a line that is switched off can be switched on
// again.
void CAxisStyleDlg::EnableAxControls(bool enable)
{
    for (int id : {IDC_COLOUR, IDC_WEIGHT_SPIN, IDC_WEIGHT})
        ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

BOOL CAxisStyleDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_colour.SubclassDlgItem(IDC_COLOUR, this);
    m_style.SubclassDlgItem(IDC_STYLE, this);
    // Needs the subclassed window, since the items go into that list; the first can be selected
    // once they exist.
    m_style.InitItems();
    m_style.SetCurSel(0);
    // One spin step is a quarter point: 0 to 1000 covers 0 to 250 points, and position 4 matches
    // the 1 point shown as text.
    Send(m_hWnd, IDC_WEIGHT_SPIN, UDM_SETRANGE32, 0, 1000);
    Send(m_hWnd, IDC_WEIGHT_SPIN, UDM_SETPOS32, 0, 4);
    ShowWeight(1);
    return result;
}

// Reaches the line set in three steps: the axis' attribute support, the object it returns, and
// that object's IAttributeSet. Each interim reference is released as soon as the next is obtained.
int CAxisStyleDlg::ReinitDialog()
{
    if (m_axis) {
        IQVAttrSupport* support = nullptr;
        if (SUCCEEDED(m_axis->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support) {
            IUnknown* object = nullptr;
            support->GetAttributtes(&object);
            support->Release();
            if (object) {
                IAttributeSet* set = nullptr;
                if (FAILED(object->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))))
                    set = nullptr;
                object->Release();
                if (set) {
                    if (m_lineSet)
                        m_lineSet->Release();
                    // QueryInterface already added the reference that m_lineSet now owns, so there
                    // is no AddRef here.
                    m_lineSet = set;
                }
            }
        }
    }
    if (m_lineSet) {
        LONG_PTR colour = -1;
        m_lineSet->GetAttribute1(kLineColour, &colour);
        m_colour.SetColour(COLORREF(colour));
    }
    // Preset because the getters' results aren't checked; without an axis these values choose the
    // buttons.
    QVTickMark major = QVTickMark(0), minor = QVTickMark(0);
    if (m_axis) {
        m_axis->get_MajorTickMarks(&major);
        m_axis->get_MinorTickMarks(&minor);
    }
    CheckRadioButton(IDC_MAJOR_FIRST, IDC_MAJOR_LAST, MarkButton(major, IDC_MAJOR_FIRST));
    CheckRadioButton(IDC_MINOR_FIRST, IDC_MINOR_LAST, MarkButton(minor, IDC_MINOR_FIRST));
    if (m_axis) {
        LONG has = 0;
        m_axis->get_HasMajorGridlines(&has);
        CheckDlgButton(IDC_MAJOR_GRID, has ? BST_CHECKED : BST_UNCHECKED);
        // Reset so that a failed second getter can't show the major gridlines' answer for the
        // minor ones.
        has = 0;
        m_axis->get_HasMinorGridlines(&has);
        CheckDlgButton(IDC_MINOR_GRID, has ? BST_CHECKED : BST_UNCHECKED);
    }
    BSTR title = nullptr;
    if (m_axis && SUCCEEDED(m_axis->get_Title(&title)) && title)
        SetDlgItemText(IDC_TITLE, title);
    else
        SetDlgItemText(IDC_TITLE, u"");
    SysFreeString(title);
    // OnCommand reports a title edit only when the field is marked as modified, so filling it from
    // the axis must leave that mark clear.
    Send(m_hWnd, IDC_TITLE, EM_SETMODIFY, FALSE);
    if (m_lineSet) {
        LONG_PTR v = -1;
        // A weight that can't be read, or reads as -1, leaves the text and spin as they are.
        if (m_lineSet->GetAttribute1(kLineWeight, &v) == S_OK && v != -1) {
            const float weight = std::bit_cast<float>(INT(v));
            ShowWeight(weight);
            // The position drops fractions of a quarter: 2.25 points gives 9, and 1.3 gives 5.
            Send(m_hWnd, IDC_WEIGHT_SPIN, UDM_SETPOS32, 0, LPARAM(short(int(weight * 4))));
        }
        v = -1;
        // The line counts as drawn unless the attribute is read successfully as 0; a missing value
        // therefore means drawn.
        const bool drawn = m_lineSet->GetAttribute1(kLineDrawn, &v) != S_OK || v != 0;
        EnableAxControls(drawn);
        CheckRadioButton(IDC_NONE, IDC_CUSTOM, drawn ? IDC_CUSTOM : IDC_NONE);
    }
    return 1;
}

// Takes over a typed weight when the field loses focus. The text is parsed, shown again in
// standard form and rounded down to a spin position, while the set receives the unrounded value:
// 1.3 is stored as 1.3 with the spin at 5, so the next step up gives 1.5.
void CAxisStyleDlg::OnLineWidthChange()
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, IDC_WEIGHT), text, 256);
    const double w = QVComDlgUtils::ParseNumber(text, u"");
    ShowWeight(w);
    Send(m_hWnd, IDC_WEIGHT_SPIN, UDM_SETPOS32, 0, LPARAM(short(int(w * 4))));
    if (!m_lineSet)
        return;
    LONG_PTR before = -1;
    m_lineSet->GetAttribute1(kLineWeight, &before);
    const LONG_PTR after = WeightAttr(float(w));
    m_lineSet->SetAttribute(kLineWeight, after);
    // Compares the stored bits, so leaving the field without a new value doesn't notify the
    // parent.
    if (after != before)
        Changed();
}

void CAxisStyleDlg::OnTitleMayBeChanged()
{
    if (!m_axis)
        return;
    WCHAR text[1024] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, IDC_TITLE), text, 1024);
    BSTR title = SysAllocString(text); // empty text: an empty string, never null
    m_axis->put_Title(title);
    SysFreeString(title);
}

BOOL CAxisStyleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        // One range test covers both groups. For id 55144 the group is minor and the index is
        // 55144 - 55142 = 2, Outside.
        if (id >= IDC_MAJOR_FIRST && id <= IDC_MINOR_LAST) {
            if (m_axis) {
                const bool major = id <= IDC_MAJOR_LAST;
                const QVTickMark mark = kMarks[id - (major ? IDC_MAJOR_FIRST : IDC_MINOR_FIRST)];
                if (major)
                    m_axis->put_MajorTickMarks(mark);
                else
                    m_axis->put_MinorTickMarks(mark);
                Changed();
            }
            return TRUE;
        }
        if (id == IDC_MAJOR_GRID || id == IDC_MINOR_GRID) {
            if (m_axis) {
                // Reads the box's state at the time of the click message, when an automatic check
                // box has already switched.
                const LONG on = IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0;
                if (id == IDC_MAJOR_GRID)
                    m_axis->put_HasMajorGridlines(on);
                else
                    m_axis->put_HasMinorGridlines(on);
                Changed();
            }
            return TRUE;
        }
        if (id == IDC_NONE || id == IDC_CUSTOM) {
            const bool drawn = id == IDC_CUSTOM;
            EnableAxControls(drawn);
            if (m_lineSet) {
                m_lineSet->SetAttribute(kLineDrawn, drawn ? 1 : 0);
                Changed();
            }
            return TRUE;
        }
    }
    // Typing just signals that something changed; the text reaches the axis when the field loses
    // focus, in the branch below.
    if (id == IDC_TITLE && code == EN_CHANGE) {
        if (m_axis && Send(m_hWnd, IDC_TITLE, EM_GETMODIFY))
            Changed();
        return TRUE;
    }
    if (id == IDC_TITLE && code == EN_KILLFOCUS) {
        OnTitleMayBeChanged();
        return TRUE;
    }
    if (id == IDC_WEIGHT && code == EN_KILLFOCUS) {
        OnLineWidthChange();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CAxisStyleDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == UDN_DELTAPOS && hdr->idFrom == IDC_WEIGHT_SPIN) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        // The notification arrives before the control moves, so iPos is the old position and the
        // step is added here. From 4 with a step of 1 the weight becomes 5 * 0.25 = 1.25. The
        // clamp keeps the text and attribute within the spin's range at either end.
        const int p = std::clamp(ud->iPos + ud->iDelta, 0, 1000);
        ShowWeight(p * 0.25);
        if (m_lineSet)
            m_lineSet->SetAttribute(kLineWeight, WeightAttr(float(p * 0.25)));
        Changed();
        *pResult = 0; // the up-down moves
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CAxisStyleDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The picker passes the chosen colour in wParam and its control id in lParam. The message
    // counts as handled for any id, but just the line colour's picker changes the set.
    if (message == CPN_SELENDOK) {
        if (lParam == IDC_COLOUR) {
            if (m_lineSet)
                m_lineSet->SetAttribute(kLineColour, LONG_PTR(COLORREF(wParam)));
            Changed();
        }
        return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

} // namespace QVComDlg
