/*
 * Edits an object's position, size and rotation, with lengths shown in the user's unit but held in
 * points. Typed and spun values take one path: a spin only rewrites its edit's text, and the
 * edit's EN_CHANGE handler parses it, updates the members and writes the attributes. Handlers also
 * rewrite other edits, so each first compares the text with its member and returns when they
 * agree, which ends the chain. m_loading keeps the handlers quiet while code fills the controls.
 * Loading removes the placement values it has read from the set, so that those found there later
 * come from the user's changes.
 */
#include "libs/qvdialogs/format/PositionSizeDlg.h"

#include "libs/qvdialogs/setup/LangText.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"

#include <algorithm>
#include <cmath>

namespace QVComDlg {

namespace {

constexpr LONG kLeft = 10001, kRight = 10002, kTop = 10003, kBottom = 10004, kWidth = 10005, kHeight = 10006,
               kWidthPercent = 10007, kHeightPercent = 10008, kRotation = 10009, kSlideWidth = 10010,
               kSlideHeight = 10011, kRotationLocked = 119, kAspectLocked = 120;
// Position page.
constexpr int IDC_HORZ = 55184, IDC_VERT = 55185, IDC_HORZ_SPIN = 55186, IDC_VERT_SPIN = 55187, IDC_FROM = 55218,
              IDC_ON = 55219;
// Size page.
constexpr int IDC_WIDTH = 55178, IDC_HEIGHT = 55179, IDC_WIDTH_SPIN = 55180, IDC_HEIGHT_SPIN = 55181,
              IDC_ROTATION = 55182, IDC_ROTATION_SPIN = 55183, IDC_WIDTH_PCT = 55188, IDC_WIDTH_PCT_SPIN = 55189,
              IDC_HEIGHT_PCT = 55190, IDC_HEIGHT_PCT_SPIN = 55191, IDC_ASPECT = 55192;
// The corners of the lists, in their order: (horizontal, vertical).
constexpr int kCorners[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
constexpr char16_t kDegrees[] = u"\u00b0";

LRESULT Send(HWND page, int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendMessageW(::GetDlgItem(page, id), msg, w, l);
}

// The fraction is cut off: 12.9 sets 12. The position only keeps the arrows in step, since the
// pages' notification handlers use the step and not the position.
void SetSpin(HWND page, int id, double pos) { Send(page, id, UDM_SETPOS32, 0, LPARAM(short(int(pos)))); }

// Takes at most 255 characters; longer text is cut.
std::u16string Text(HWND page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page, id), text, 256);
    return text;
}

long Hundredths(double v) { return long(v * 100 + 0.5); }

} // namespace

// ---- shared ----

CPlacementPage::CPlacementPage(UINT templateId, IAttributeSet* set, CWnd* parent) : CFormatPage(templateId, set, parent)
{
    // Gives the unit a state to work with until SetAttrSupport brings the host's settings.
    m_unit.Update(nullptr);
}

void CPlacementPage::SetAttrSupport(IUnknown* host)
{
    // Update receives the member's address, so the new support has to be stored first.
    m_support = CAttributeSupport(host);
    m_unit.Update(&m_support);
}

// Setting the text makes the edit send EN_CHANGE at once. A caller that only wants to display a
// value must set m_loading or have stored the value already; the spins and the aspect lock count
// on the handler running.
void CPlacementPage::SetLocalizedValue(int id, double points)
{
    WCHAR text[256];
    QVComDlgUtils::FormatOutput(text, 256, m_unit.Pt2Unit(points), m_unit.UnitName().GetString());
    SetDlgItemText(id, text);
}

double CPlacementPage::ImpDeltaPosSpin(const NMUPDOWN& notify) const
{
    int low = 0, high = 0;
    ::SendMessageW(notify.hdr.hwndFrom, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    // A spin may have its limits reversed, but std::clamp requires them in order. In a range of 0
    // to 10000, position 9999 with a step of 5 gives 10000.
    return std::clamp(notify.iPos + notify.iDelta, std::min(low, high), std::max(low, high));
}

double CPlacementPage::ParsedLength(int id) const
{
    // The unit name is passed along for the parser; callers take the result as points.
    return QVComDlgUtils::ParseNumber(Text(m_hWnd, id).c_str(), m_unit.UnitName().GetString());
}

// Equal means equal at two decimals of the display unit. In inches 100 points are 1.3889, and the
// text 1.39 reads back as 100.08 points; both give 139, so merely displaying a value does not
// count as changing it.
bool CPlacementPage::SameShown(double a, double b) const
{
    return Hundredths(m_unit.Pt2Unit(a)) == Hundredths(m_unit.Pt2Unit(b));
}

// ---- position ----

CPositionDlg::CPositionDlg(IAttributeSet* set, CWnd* parent) : CPlacementPage(IDD, set, parent) {}

CPositionDlg::~CPositionDlg() = default;

// Prepares the controls only; the values arrive with a separate ReinitDialog call.
BOOL CPositionDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_loading = true;
    m_horizontalEdit.SubclassDlgItem(IDC_HORZ, this);
    m_verticalEdit.SubclassDlgItem(IDC_VERT, this);
    // Negative positions are allowed: the object may lie left of or above the reference corner.
    for (int spin : {IDC_HORZ_SPIN, IDC_VERT_SPIN})
        Send(m_hWnd, spin, UDM_SETRANGE32, WPARAM(-10000), 10000);
    for (int list : {IDC_FROM, IDC_ON}) {
        for (UINT i = 0; i < 4; ++i) {
            const CString text = qvdialogs::LoadLangText(16659 + i);
            const LRESULT at = Send(m_hWnd, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
            // The item data keeps the index into kCorners, so OnCornerChange does not depend on
            // where the list placed the entry.
            Send(m_hWnd, list, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
        }
        Send(m_hWnd, list, CB_SETCURSEL, 0);
    }
    m_loading = false;
    return result;
}

int CPositionDlg::ReinitDialog()
{
    if (!m_pSet)
        return 1;
    LONG_PTR v;
    // An attribute that is absent leaves its member at the earlier value.
    if (Present(kLeft, v))
        m_left = AttrFloat(v);
    if (Present(kRight, v))
        m_right = AttrFloat(v);
    if (Present(kTop, v))
        m_top = AttrFloat(v);
    if (Present(kBottom, v))
        m_bottom = AttrFloat(v);
    if (Present(kSlideWidth, v))
        m_slideWidth = AttrFloat(v);
    if (Present(kSlideHeight, v))
        m_slideHeight = AttrFloat(v);
    BoxToHorzVert();
    // The box now lives in the members. BoxToAttribute puts all four edges back as soon as the
    // user moves the object.
    for (LONG id : {kLeft, kRight, kTop, kBottom})
        Remove(id);
    return 1;
}

void CPositionDlg::BoxToHorzVert()
{
    const float w = m_right - m_left, h = m_bottom - m_top;
    // The distance from the slide's chosen corner to the object's. Corner entries are 0 or 2,
    // halved to a factor of 0 or 1. With left 100, width 200, slide width 720 and right corners on
    // both sides: 100 + 200 - 720 = -420.
    m_horizontal = m_left + w * float(m_objectCorner[0] / 2) - m_slideWidth * float(m_slideCorner[0] / 2);
    m_vertical = m_top + h * float(m_objectCorner[1] / 2) - m_slideHeight * float(m_slideCorner[1] / 2);
    // The old state is restored instead of cleared, so that a caller which is itself loading stays
    // so.
    const bool loading = m_loading;
    m_loading = true;
    SetLocalizedValue(IDC_HORZ, m_horizontal);
    SetLocalizedValue(IDC_VERT, m_vertical);
    m_loading = loading;
    SetSpin(m_hWnd, IDC_HORZ_SPIN, m_horizontal * m_spinScale);
    SetSpin(m_hWnd, IDC_VERT_SPIN, m_vertical * m_spinScale);
}

// The inverse of BoxToHorzVert: -420 + 720 - 200 = 100 is the left edge again. Width and height
// are taken from the old edges first, so a move never changes the size.
void CPositionDlg::CalcBox()
{
    const float w = m_right - m_left, h = m_bottom - m_top;
    m_left = m_horizontal + m_slideWidth * float(m_slideCorner[0] / 2) - w * float(m_objectCorner[0] / 2);
    m_top = m_vertical + m_slideHeight * float(m_slideCorner[1] / 2) - h * float(m_objectCorner[1] / 2);
    m_right = m_left + w;
    m_bottom = m_top + h;
}

void CPositionDlg::BoxToAttribute()
{
    Write(kLeft, FloatAttr(m_left));
    Write(kRight, FloatAttr(m_right));
    Write(kTop, FloatAttr(m_top));
    Write(kBottom, FloatAttr(m_bottom));
}

void CPositionDlg::OnPositionChange(bool horizontal)
{
    const double value = ParsedLength(horizontal ? IDC_HORZ : IDC_VERT);
    float& current = horizontal ? m_horizontal : m_vertical;
    if (SameShown(current, value) || !m_pSet)
        return;
    // CalcBox works from this member, so it has to be stored before the box is computed and
    // written.
    current = float(value);
    SetSpin(m_hWnd, horizontal ? IDC_HORZ_SPIN : IDC_VERT_SPIN, value * m_spinScale);
    CalcBox();
    BoxToAttribute();
    Changed();
}

void CPositionDlg::OnCornerChange(bool slide)
{
    const int list = slide ? IDC_FROM : IDC_ON;
    const LRESULT sel = Send(m_hWnd, list, CB_GETCURSEL);
    // CB_GETCURSEL gives -1 when nothing is selected.
    if (sel < 0)
        return;
    const LRESULT corner = Send(m_hWnd, list, CB_GETITEMDATA, WPARAM(sel));
    if (corner < 0 || corner > 3)
        return;
    int* pair = slide ? m_slideCorner : m_objectCorner;
    pair[0] = kCorners[corner][0];
    pair[1] = kCorners[corner][1];
    // The object stays where it is: only the reference corners differ, so the distances are
    // recomputed for display and no edge is written.
    BoxToHorzVert();
    Changed();
}

BOOL CPositionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (!m_loading) {
        if (code == EN_CHANGE && (id == IDC_HORZ || id == IDC_VERT)) {
            OnPositionChange(id == IDC_HORZ);
            return TRUE;
        }
        if (code == CBN_SELCHANGE && (id == IDC_FROM || id == IDC_ON)) {
            OnCornerChange(id == IDC_FROM);
            return TRUE;
        }
    }
    return CFormatPage::OnCommand(wParam, lParam);
}

BOOL CPositionDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == UDN_DELTAPOS && (hdr->idFrom == IDC_HORZ_SPIN || hdr->idFrom == IDC_VERT_SPIN)) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        const bool horizontal = hdr->idFrom == IDC_HORZ_SPIN;
        // A step is a hundredth of the display unit; the edit's handler applies it.
        const double value = (horizontal ? m_horizontal : m_vertical) + m_unit.Unit2Pt(0.01 * ud->iDelta);
        // The new text runs OnPositionChange, which also moves the spin. The nonzero result below
        // stops the control from changing its position itself.
        SetLocalizedValue(horizontal ? IDC_HORZ : IDC_VERT, value);
        *pResult = 1;
        return TRUE;
    }
    return CFormatPage::OnNotify(wParam, lParam, pResult);
}

// ---- size ----

CSizeDlg::CSizeDlg(IAttributeSet* set, CWnd* parent) : CPlacementPage(IDD, set, parent) {}

CSizeDlg::~CSizeDlg() = default;

void CSizeDlg::ShowPercent(int id, int percent)
{
    WCHAR text[64];
    QVComDlgUtils::FormatOutput(text, 64, percent, u"%%");
    SetDlgItemText(id, text);
}

BOOL CSizeDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_loading = true;
    m_widthEdit.SubclassDlgItem(IDC_WIDTH, this);
    m_heightEdit.SubclassDlgItem(IDC_HEIGHT, this);
    m_widthPercentEdit.SubclassDlgItem(IDC_WIDTH_PCT, this);
    m_heightPercentEdit.SubclassDlgItem(IDC_HEIGHT_PCT, this);
    m_rotationEdit.SubclassDlgItem(IDC_ROTATION, this);
    Send(m_hWnd, IDC_WIDTH_SPIN, UDM_SETRANGE32, 0, 10000);
    Send(m_hWnd, IDC_HEIGHT_SPIN, UDM_SETRANGE32, 0, 10000);
    Send(m_hWnd, IDC_ROTATION_SPIN, UDM_SETRANGE32, WPARAM(-3600), 3600);
    Send(m_hWnd, IDC_WIDTH_PCT_SPIN, UDM_SETRANGE32, 0, 1000);
    Send(m_hWnd, IDC_HEIGHT_PCT_SPIN, UDM_SETRANGE32, 0, 1000);
    // Stored to match the texts set next; OnPercentChange compares against these members.
    m_widthPercent = m_heightPercent = 100;
    ShowPercent(IDC_WIDTH_PCT, 100);
    ShowPercent(IDC_HEIGHT_PCT, 100);
    SetSpin(m_hWnd, IDC_WIDTH_PCT_SPIN, 100);
    SetSpin(m_hWnd, IDC_HEIGHT_PCT_SPIN, 100);
    m_loading = false;
    ReinitDialog();
    return result;
}

int CSizeDlg::ReinitDialog()
{
    if (!m_pSet)
        return 1;
    m_loading = true;
    LONG_PTR v;
    if (Present(kWidth, v)) {
        // The loaded size is what 100 percent refers to; later edits change m_width but leave the
        // base alone.
        m_baseWidth = m_width = AttrFloat(v);
        SetLocalizedValue(IDC_WIDTH, m_width);
        SetSpin(m_hWnd, IDC_WIDTH_SPIN, m_width * m_spinScale);
    }
    if (Present(kHeight, v)) {
        m_baseHeight = m_height = AttrFloat(v);
        SetLocalizedValue(IDC_HEIGHT, m_height);
        SetSpin(m_hWnd, IDC_HEIGHT_SPIN, m_height * m_spinScale);
    }
    // A locked rotation disables its controls, and its value is then not read.
    m_rotationLocked = Present(kRotationLocked, v) && v == 1;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ROTATION), !m_rotationLocked);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ROTATION_SPIN), !m_rotationLocked);
    if (!m_rotationLocked && Present(kRotation, v)) {
        // The set counts the angle in the opposite sense: -30 there is shown as 30, and
        // OnRotationChange turns the sign back when writing.
        m_rotation = -AttrFloat(v);
        qvdialogs::SetUnitText(kDegrees, m_rotation, &m_rotationEdit);
        SetSpin(m_hWnd, IDC_ROTATION_SPIN, std::trunc(m_rotation));
    }
    CheckDlgButton(IDC_ASPECT, BST_UNCHECKED);
    if (Present(kAspectLocked, v) && v == 1) {
        m_lockAspect = 1;
        CheckDlgButton(IDC_ASPECT, BST_CHECKED);
    }
    for (LONG id : {kWidth, kHeight, kRotation, kAspectLocked})
        Remove(id);
    m_loading = false;
    return 1;
}

// Brings length and percentage of one dimension into line after the user has edited either:
// fromLength derives the percentage, otherwise the length follows from the percentage. It updates
// members and controls, not the set.
void CSizeDlg::Calc(bool width, bool fromLength)
{
    const double base = width ? m_baseWidth : m_baseHeight;
    const int pctEdit = width ? IDC_WIDTH_PCT : IDC_HEIGHT_PCT, pctSpin = width ? IDC_WIDTH_PCT_SPIN : IDC_HEIGHT_PCT_SPIN;
    int& percent = width ? m_widthPercent : m_heightPercent;
    if (fromLength) {
        if (base == 0)
            return; // no size to be a percentage of
        // Whole percents, the fraction cut: 150 of a base of 200 is 75. Stored before the text is
        // shown, so that OnPercentChange finds no difference; otherwise it would replace the
        // length in the set with the percentage.
        percent = int(ParsedLength(width ? IDC_WIDTH : IDC_HEIGHT) / base * 100);
        ShowPercent(pctEdit, percent);
        SetSpin(m_hWnd, pctSpin, percent);
        return;
    }
    percent = int(QVComDlgUtils::ParseNumber(Text(m_hWnd, pctEdit).c_str(), nullptr));
    double& length = width ? m_width : m_height;
    // 50 percent of 200 gives 100. Here too the member comes before the text, or OnLengthChange
    // would write the length and remove the percentage just entered.
    length = percent / 100.0 * base;
    SetLocalizedValue(width ? IDC_WIDTH : IDC_HEIGHT, length);
    SetSpin(m_hWnd, width ? IDC_WIDTH_SPIN : IDC_HEIGHT_SPIN, length * m_spinScale);
}

void CSizeDlg::OnLengthChange(bool width)
{
    const double value = ParsedLength(width ? IDC_WIDTH : IDC_HEIGHT);
    double& current = width ? m_width : m_height;
    if (SameShown(current, value) || !m_pSet)
        return;
    SetSpin(m_hWnd, width ? IDC_WIDTH_SPIN : IDC_HEIGHT_SPIN, value * m_spinScale);
    Write(width ? kWidth : kHeight, FloatAttr(float(value)));
    current = value;
    // The set holds either a length or a percentage for a dimension; the one edited last displaces
    // the other.
    Remove(width ? kWidthPercent : kHeightPercent);
    if (m_lockAspect) {
        const double base = width ? m_baseWidth : m_baseHeight, otherBase = width ? m_baseHeight : m_baseWidth;
        const double other = width ? m_height : m_width;
        if (base != 0) {
            // With a base of 200 x 100, a width of 300 asks for a height of 150. The height's
            // handler then computes 300 for the width, finds it already there and goes no further,
            // which needs the new width stored beforehand.
            const double follow = otherBase / base * current;
            if (!SameShown(follow, other))
                SetLocalizedValue(width ? IDC_HEIGHT : IDC_WIDTH, follow); // its handler applies it
        }
    }
    Calc(width, true);
    Changed();
}

void CSizeDlg::OnPercentChange(bool width)
{
    const int pctEdit = width ? IDC_WIDTH_PCT : IDC_HEIGHT_PCT;
    // Fractions are dropped: 50.7 counts as 50.
    const int d = int(QVComDlgUtils::ParseNumber(Text(m_hWnd, pctEdit).c_str(), nullptr));
    int& percent = width ? m_widthPercent : m_heightPercent;
    if (d == percent || !m_pSet)
        return;
    SetSpin(m_hWnd, width ? IDC_WIDTH_PCT_SPIN : IDC_HEIGHT_PCT_SPIN, d);
    Write(width ? kWidthPercent : kHeightPercent, d);
    percent = d;
    Remove(width ? kWidth : kHeight);
    // Equal percentages keep the proportions, so the other edit just gets the same number. Its
    // handler finds this side equal already and does not answer back.
    if (m_lockAspect && d != (width ? m_heightPercent : m_widthPercent))
        ShowPercent(width ? IDC_HEIGHT_PCT : IDC_WIDTH_PCT, d); // its handler applies it
    Calc(width, false);
    Changed();
}

void CSizeDlg::OnRotationChange()
{
    if (m_rotationLocked)
        return;
    const double value = QVComDlgUtils::ParseNumber(Text(m_hWnd, IDC_ROTATION).c_str(), kDegrees);
    // Compared in hundredths of a degree, so text that only repeats the shown angle writes
    // nothing.
    if (Hundredths(value) == Hundredths(m_rotation) || !m_pSet)
        return;
    m_rotation = value;
    SetSpin(m_hWnd, IDC_ROTATION_SPIN, std::trunc(value));
    Write(kRotation, FloatAttr(float(-value)));
    Changed();
}

BOOL CSizeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (!m_loading) {
        if (code == EN_CHANGE) {
            switch (id) {
            case IDC_WIDTH:
            case IDC_HEIGHT: OnLengthChange(id == IDC_WIDTH); return TRUE;
            case IDC_WIDTH_PCT:
            case IDC_HEIGHT_PCT: OnPercentChange(id == IDC_WIDTH_PCT); return TRUE;
            case IDC_ROTATION: OnRotationChange(); return TRUE;
            default: break;
            }
        }
        if (code == BN_CLICKED && id == IDC_ASPECT) {
            // Ticking the box resizes nothing by itself; the lock takes effect with the next
            // length or percentage edit.
            m_lockAspect = IsDlgButtonChecked(IDC_ASPECT) == BST_CHECKED ? 1 : 0;
            Write(kAspectLocked, m_lockAspect);
            Changed();
            return TRUE;
        }
    }
    return CFormatPage::OnCommand(wParam, lParam);
}

BOOL CSizeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr || hdr->code != UDN_DELTAPOS)
        return CFormatPage::OnNotify(wParam, lParam, pResult);
    // The notification is an NMUPDOWN only for UDN_DELTAPOS, hence the code check before the cast.
    const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
    // The spins only rewrite their edit; the edit's handler applies the value.
    switch (hdr->idFrom) {
    case IDC_WIDTH_SPIN: SetLocalizedValue(IDC_WIDTH, m_width + m_unit.Unit2Pt(0.01 * ud->iDelta)); break;
    case IDC_HEIGHT_SPIN: SetLocalizedValue(IDC_HEIGHT, m_height + m_unit.Unit2Pt(0.01 * ud->iDelta)); break;
    case IDC_ROTATION_SPIN:
        // Steps go in whole degrees from the truncated angle: 30.5 with a step of 1 becomes 31.
        if (!m_rotationLocked)
            qvdialogs::SetUnitText(kDegrees, std::trunc(m_rotation) + ud->iDelta, &m_rotationEdit);
        break;
    case IDC_WIDTH_PCT_SPIN: ShowPercent(IDC_WIDTH_PCT, m_widthPercent + ud->iDelta); break;
    case IDC_HEIGHT_PCT_SPIN: ShowPercent(IDC_HEIGHT_PCT, m_heightPercent + ud->iDelta); break;
    default: return CFormatPage::OnNotify(wParam, lParam, pResult);
    }
    *pResult = 1;
    return TRUE;
}

} // namespace QVComDlg
