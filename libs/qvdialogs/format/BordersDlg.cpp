/*
 * Shows a drawing object's outline attributes in controls and writes the user's choices back to
 * the attribute set. ReinitDialog reads the set, fills the controls and empties the set, so what
 * it holds later comes from the user's edits. Choices come in through OnCommand, which hands them
 * to a handler that writes the attribute and calls Changed. The spin buttons and the transparency
 * bar don't write anything: they put text into their edit, and the edit's change handler stores
 * the value. m_bLoading is set while the page fills its own controls, so those notifications
 * aren't taken for edits.
 */
#include "libs/qvdialogs/format/BordersDlg.h"

#include "libs/qvdialogs/setup/LangText.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/user/ScrollBar.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <utility>

namespace QVComDlg {

namespace {

// Attribute ids of the line (Office drawing format).
constexpr LONG fLine = 508, lineColor = 448, lineOpacity = 449, lineWidth = 459, lineStyle = 461,
               lineDashing = 462, lineStartArrowhead = 464, lineEndArrowhead = 465, lineStartArrowWidth = 466,
               lineStartArrowLength = 467, lineJoinStyle = 470, lineEndCapStyle = 471;

constexpr int IDC_NOLINE = 55013, IDC_SOLID = 55016, IDC_COLOUR = 55064, IDC_COMPOUND = 55090, IDC_WEIGHT = 55091,
              IDC_WEIGHT_SPIN = 55092, IDC_TRANS_BAR = 55252, IDC_TRANS_EDIT = 55253, IDC_TRANS_SPIN = 55254,
              IDC_DASH = 55269, IDC_CAP = 55270, IDC_JOIN = 55271, IDC_BEGIN = 55273,
              IDC_END = 55275, IDC_BEGIN_SIZE_LABEL = 55276, IDC_BEGIN_SIZE = 55277,
              IDC_END_SIZE_LABEL = 55278, IDC_END_SIZE = 55279;

// These tables are indexed by combo item and give the attribute value to store; ItemOf goes the
// other way. Their order must follow the order in which OnInitDialog fills the combos.
constexpr LONG_PTR kCapOfItem[] = {1, 0, 2};  // "Square", "Round", "Flat"
constexpr LONG_PTR kJoinOfItem[] = {2, 0, 1}; // "Round", "Bevel", "Miter"
// Items 1 and 2 share the value 2 and differ only in the cap stored with them, so this value alone
// can't name the item.
constexpr LONG_PTR kDashOfItem[] = {0, 2, 2, 6, 8, 7, 9, 10};
constexpr LONG_PTR kArrowOfItem[] = {0, 1, 5, 2, 3, 4};
constexpr LONG_PTR kAutomaticLine = 0x08000001;

// Finds the first item holding the value, or -1 when there is none; passed to SetCurSel, -1 leaves
// the combo without a selection. In kDashOfItem, 2 would come out as item 1 every time, which is
// why ReinitDialog treats that value separately.
int ItemOf(const LONG_PTR* table, int n, LONG_PTR value)
{
    for (int i = 0; i < n; ++i)
        if (table[i] == value)
            return i;
    return -1;
}

// Fractional attributes travel as the bit pattern of a 32-bit float inside an integer, not as a
// rounded number: 0.75f becomes 0x3F400000. BitsFloat is the exact inverse.
LONG_PTR FloatBits(float f) { return LONG_PTR(std::bit_cast<INT>(f)); }
float BitsFloat(LONG_PTR v) { return std::bit_cast<float>(INT(v)); }

// Adds the pictures of an inclusive id range in order. The unique_ptr deletes a bitmap the combo
// turned down; an accepted one is released to it.
void AddBitmaps(QVComCtrl::CBitmapPickerCombo& combo, UINT first, UINT last)
{
    for (UINT id = first; id <= last; ++id) {
        auto bitmap = std::make_unique<CBitmap>();
        if (!bitmap->LoadBitmap(id))
            continue; // a missing picture leaves its place out
        if (combo.AddBitmap(bitmap.get()) >= 0)
            bitmap.release(); // the combo owns it now
    }
}

LRESULT SendItemTo(HWND page, int id, UINT msg, WPARAM w, LPARAM l) { return ::SendMessageW(::GetDlgItem(page, id), msg, w, l); }

// The cap and join combos have no object of their own: they are driven by their messages.
class Combo {
public:
    Combo(HWND page, int id) : m_h(::GetDlgItem(page, id)) {}
    void AddString(LPCWSTR text) { ::SendMessageW(m_h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    void SetCurSel(int i) { ::SendMessageW(m_h, CB_SETCURSEL, WPARAM(i), 0); }
    // The window is tested first because a message sent to a null window returns 0, which would
    // look like a selected first item.
    int GetCurSel() const { return m_h ? int(::SendMessageW(m_h, CB_GETCURSEL, 0, 0)) : -1; }

private:
    HWND m_h;
};

int ClampPercent(int t) { return std::clamp(t, 0, 100); }

} // namespace

CBordersDlg::CBordersDlg(IAttributeSet* set, CWnd* parent) : CFormatPage(IDD, set, parent) {}

CBordersDlg::~CBordersDlg() = default;

BOOL CBordersDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Filling the controls sends notifications through OnCommand; until this flag drops they go to
    // the base class and nothing is written.
    m_bLoading = true;
    m_colour.SubclassDlgItem(IDC_COLOUR, this);
    m_compound.SubclassDlgItem(IDC_COMPOUND, this);
    m_compound.ShowTexts(FALSE);
    m_compound.InitItems();
    m_compound.SetCurSel(0);
    m_compound.EnableWindow(TRUE);
    m_compound.ShowWindow(SW_SHOW);
    m_weightEdit.SubclassDlgItem(IDC_WEIGHT, this);
    // The up-down counts whole steps, m_weightSteps to a unit of weight: with 4 steps, its end at
    // 1000 stands for a weight of 250.
    SendItemTo(m_hWnd, IDC_WEIGHT_SPIN, UDM_SETRANGE32, 0, 1000);
    ShowWeight();
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_TRANS_BAR), SB_CTL, 0, 100, FALSE);
    SendItemTo(m_hWnd, IDC_TRANS_SPIN, UDM_SETRANGE32, 0, 100);
    ShowTransparency();

    Combo capCombo(m_hWnd, IDC_CAP), joinCombo(m_hWnd, IDC_JOIN);
    Combo* cap = &capCombo;
    Combo* join = &joinCombo;
    // The texts are added in the order of kCapOfItem, and the three below in that of kJoinOfItem.
    for (UINT id : {16687u, 16688u, 16689u})
        cap->AddString(qvdialogs::LoadLangText(id).GetString());
    cap->SetCurSel(2);
    for (UINT id : {16690u, 16691u, 16692u})
        join->AddString(qvdialogs::LoadLangText(id).GetString());
    join->SetCurSel(2);

    m_dash.SubclassDlgItem(IDC_DASH, this);
    m_dash.SetTransparentClr(0xEDD9CA);
    // Both ends count, so this makes eight pictures, one for each entry of kDashOfItem; the two
    // arrowhead ranges make six each, as in kArrowOfItem.
    AddBitmaps(m_dash, 42268, 42275);
    m_dash.SetCurSel(0);
    m_begin.SubclassDlgItem(IDC_BEGIN, this);
    m_begin.SetTransparentClr(0xFFFFFF);
    AddBitmaps(m_begin, 16396, 16401);
    m_begin.SetCurSel(0);
    m_end.SubclassDlgItem(IDC_END, this);
    m_end.SetTransparentClr(0xFFFFFF);
    AddBitmaps(m_end, 16404, 16409);
    m_end.SetCurSel(0);
    m_beginSize.SubclassDlgItem(IDC_BEGIN_SIZE, this);
    m_endSize.SubclassDlgItem(IDC_END_SIZE, this);
    // The size boxes stay disabled until OnSelection sees an arrowhead chosen for their end.
    m_beginSize.EnableWindow(FALSE);
    m_endSize.EnableWindow(FALSE);
    m_bLoading = false;
    // Must come last: it needs the subclassed controls and the filled combos, and it sets and
    // drops m_bLoading itself.
    ReinitDialog();
    return TRUE;
}

// Shows m_weight in the edit and as an up-down position; 0.75 at 4 steps gives position 3. The old
// flag is put back instead of false, so a call from within ReinitDialog doesn't end the loading
// early.
void CBordersDlg::ShowWeight()
{
    const bool loading = std::exchange(m_bLoading, true);
    qvdialogs::SetPointsText(m_weight, &m_weightEdit);
    SendItemTo(m_hWnd, IDC_WEIGHT_SPIN, UDM_SETPOS32, 0, LPARAM(int(m_weight * m_weightSteps)));
    m_bLoading = loading;
}

// Brings the bar, the up-down and the edit to m_transparency, keeping the caller's loading state
// just as ShowWeight does.
void CBordersDlg::ShowTransparency()
{
    const bool loading = std::exchange(m_bLoading, true);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_TRANS_BAR), SB_CTL, m_transparency, TRUE);
    SendItemTo(m_hWnd, IDC_TRANS_SPIN, UDM_SETPOS32, 0, LPARAM(m_transparency));
    WCHAR text[64];
    QVComDlgUtils::FormatOutput(text, 64, m_transparency, u"%%");
    SetDlgItemText(IDC_TRANS_EDIT, text);
    m_bLoading = loading;
}

void CBordersDlg::EnableLine(bool on)
{
    m_colour.EnableWindow(on);
    m_weightEdit.EnableWindow(on);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_WEIGHT_SPIN), on);
}

// Without a set or a window it returns 1 at once and leaves the controls as they are.
int CBordersDlg::ReinitDialog()
{
    if (!m_pSet || !m_hWnd)
        return 1;
    m_bLoading = true;
    LONG_PTR v = 0;
    Read(fLine, v);
    // Both 1 and -1 count as "on" when read; the page itself writes 1.
    const bool line = v == 1 || v == -1;
    CheckDlgButton(IDC_SOLID, line ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_NOLINE, line ? BST_UNCHECKED : BST_CHECKED);
    EnableLine(line);

    if (Read(lineColor, v, true))
        m_colour.SetColour(COLORREF(Resolve(lineColor, v)));
    if (Read(lineWidth, v)) {
        m_weight = BitsFloat(v);
        ShowWeight();
    }
    if (Read(lineOpacity, v)) {
        // The attribute holds opacity in 16.16 fixed point, the page shows transparency: 49152 is
        // 0.75 opaque, so 25 percent.
        m_transparency = int((1 - qvdialogs::FixedToFloat(INT(v))) * 100);
        ShowTransparency();
    }
    // The compound combo needs no table: its item index is the stored style, here and in
    // OnSelection.
    if (Read(lineStyle, v))
        m_compound.SetCurSel(int(v));
    Combo capCombo(m_hWnd, IDC_CAP), joinCombo(m_hWnd, IDC_JOIN);
    Combo* cap = &capCombo;
    Combo* join = &joinCombo;
    if (Read(lineJoinStyle, v))
        join->SetCurSel(ItemOf(kJoinOfItem, 3, v));
    // Kept for the dash below; with no cap read, a dash value of 2 selects item 2.
    LONG_PTR capValue = 1;
    if (Read(lineEndCapStyle, v)) {
        capValue = v;
        cap->SetCurSel(ItemOf(kCapOfItem, 3, v));
    }
    Read(lineDashing, v);
    // The cap tells the two items with value 2 apart: cap 0 is item 1, another cap is item 2.
    if (v == 2)
        m_dash.SetCurSel(capValue == 0 ? 1 : 2);
    else if (v != -1)
        m_dash.SetCurSel(ItemOf(kDashOfItem, 8, v));
    if (Read(lineStartArrowhead, v) || v != -1)
        m_begin.SetCurSel(ItemOf(kArrowOfItem, 6, v));
    if (Read(lineEndArrowhead, v) || v != -1)
        m_end.SetCurSel(ItemOf(kArrowOfItem, 6, v));
    // Only after the last Read, since the values are gone afterwards.
    ClearSet();
    m_bLoading = false;
    return 1;
}

// For a choice that changes one attribute. Where several belong together, the callers use Write
// for the earlier ones, so that Changed runs once, after the last.
void CBordersDlg::WriteAndTell(LONG id, LONG_PTR value)
{
    Write(id, value);
    Changed();
}

void CBordersDlg::OnColourChosen(COLORREF colour)
{
    LONG_PTR stored = LONG_PTR(colour);
    COLORREF shown = colour;
    // The default choice is stored as a marker, not as a fixed colour; Resolve supplies the colour
    // that the button shows for it.
    if (colour == CLR_QV_DEFAULT) {
        stored = kAutomaticLine;
        shown = COLORREF(Resolve(lineColor, stored));
    }
    m_colour.SetColour(shown);
    WriteAndTell(lineColor, stored);
}

void CBordersDlg::OnWeightEdited()
{
    CString text;
    GetDlgItemText(IDC_WEIGHT, text);
    const double value = QVComDlgUtils::ParseNumber(text.GetString(), u"");
    // Text that still means the current weight ends here, so reformatting it neither writes the
    // attribute nor reports a change.
    if (std::fabs(value - m_weight) < 0.0001)
        return;
    m_weight = float(value);
    // The up-down follows the typed value: 1.5 at 4 steps is position 6, from which its next step
    // starts.
    SendItemTo(m_hWnd, IDC_WEIGHT_SPIN, UDM_SETPOS32, 0, LPARAM(int(value * m_weightSteps)));
    WriteAndTell(lineWidth, FloatBits(m_weight));
}

void CBordersDlg::OnTransparencyEdited()
{
    CString text;
    GetDlgItemText(IDC_TRANS_EDIT, text);
    // A typed value outside 0..100 would be an opacity no renderer can use.
    const int t = ClampPercent(int(QVComDlgUtils::ParseNumber(text.GetString(), u"")));
    // An unchanged percentage is not written again, for instance when the bar is moved to where it
    // already stands.
    if (t == m_transparency)
        return;
    m_transparency = t;
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_TRANS_BAR), SB_CTL, t, TRUE);
    SendItemTo(m_hWnd, IDC_TRANS_SPIN, UDM_SETPOS32, 0, LPARAM(t));
    // Turned back into opacity: 25 percent transparent is 0.75, stored as 49152.
    WriteAndTell(lineOpacity, qvdialogs::FloatToFixed(float(100 - t) / 100));
}

void CBordersDlg::OnSelection(int id)
{
    const int item = Combo(m_hWnd, id).GetCurSel();
    // Nothing is selected, or the page has no such control.
    if (item < 0)
        return;
    switch (id) {
    case IDC_CAP:
        if (item < 3)
            WriteAndTell(lineEndCapStyle, kCapOfItem[item]);
        break;
    case IDC_JOIN:
        if (item < 3)
            WriteAndTell(lineJoinStyle, kJoinOfItem[item]);
        break;
    case IDC_COMPOUND: WriteAndTell(lineStyle, item); break;
    case IDC_DASH:
        if (item >= 8)
            break;
        // Dash and cap are both written before the single Changed. Item 1 stores dash 2 with cap
        // 0, item 2 stores dash 2 with cap 1.
        Write(lineDashing, kDashOfItem[item]);
        if (item == 1 || item == 2) {
            // The dot's shape is the cap's: round dots round the caps, square ones square them.
            const LONG_PTR capValue = item == 1 ? 0 : 1;
            Write(lineEndCapStyle, capValue);
            // CB_SETCURSEL sends no CBN_SELCHANGE, so this doesn't come back here as a choice of
            // cap.
            Combo(m_hWnd, IDC_CAP).SetCurSel(ItemOf(kCapOfItem, 3, capValue));
        }
        Changed();
        break;
    case IDC_BEGIN:
    case IDC_END: {
        if (item >= 6)
            break;
        const bool begin = id == IDC_BEGIN;
        WriteAndTell(begin ? lineStartArrowhead : lineEndArrowhead, kArrowOfItem[item]);
        // An end without an arrowhead has no size to choose.
        const bool sized = kArrowOfItem[item] != 0;
        ::EnableWindow(::GetDlgItem(m_hWnd, begin ? IDC_BEGIN_SIZE : IDC_END_SIZE), sized);
        ::EnableWindow(::GetDlgItem(m_hWnd, begin ? IDC_BEGIN_SIZE_LABEL : IDC_END_SIZE_LABEL), sized);
        break;
    }
    case IDC_BEGIN_SIZE:
        Write(lineStartArrowWidth, 0);
        WriteAndTell(lineStartArrowLength, 0);
        break;
    default: break;
    }
}

BOOL CBordersDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (m_bLoading)
        return CDialog::OnCommand(wParam, lParam);
    if (code == BN_CLICKED && id == IDC_NOLINE) {
        EnableLine(false);
        WriteAndTell(fLine, 0);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_SOLID) {
        WriteAndTell(fLine, 1);
        EnableLine(true);
        return TRUE;
    }
    if (code == EN_CHANGE && id == IDC_WEIGHT) {
        OnWeightEdited();
        return TRUE;
    }
    if (code == EN_CHANGE && id == IDC_TRANS_EDIT) {
        OnTransparencyEdited();
        return TRUE;
    }
    if (code == CBN_SELCHANGE) {
        OnSelection(id);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CBordersDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->code == UDN_DELTAPOS && (hdr->idFrom == IDC_WEIGHT_SPIN || hdr->idFrom == IDC_TRANS_SPIN)) {
        const auto* ud = reinterpret_cast<const NMUPDOWN*>(lParam);
        const bool weight = hdr->idFrom == IDC_WEIGHT_SPIN;
        // UDN_DELTAPOS arrives before the step is made, so the wanted position is the current one
        // plus the delta, held within the range.
        const int pos = std::clamp(ud->iPos + ud->iDelta, 0, weight ? 1000 : 100);
        if (weight) {
            // m_weightSteps is a float, so the division keeps the quarters: position 3 gives 0.75.
            qvdialogs::SetPointsText(pos / m_weightSteps, &m_weightEdit); // runs the edit's handler
        } else {
            WCHAR text[64];
            QVComDlgUtils::FormatOutput(text, 64, pos, u"%%");
            SetDlgItemText(IDC_TRANS_EDIT, text);
        }
        *pResult = 1; // the edit's handler moves the up-down
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

LRESULT CBordersDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The colour button's message carries the colour in wParam and the control's id in lParam.
    if (message == CPN_SELENDOK) {
        if (lParam == IDC_COLOUR && !m_bLoading)
            OnColourChosen(COLORREF(wParam));
        return 0;
    }
    // lParam is the scroll bar's window, and null when the message comes from a window's own
    // standard bar.
    if (message == WM_HSCROLL && lParam != 0 && reinterpret_cast<HWND>(lParam) == ::GetDlgItem(m_hWnd, IDC_TRANS_BAR)) {
        const int pos = qvdialogs::ScrollStep(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        WCHAR text[64];
        QVComDlgUtils::FormatOutput(text, 64, pos, u"%%");
        SetDlgItemText(IDC_TRANS_EDIT, text); // runs the edit's handler
        return 0;
    }
    return CFormatPage::WindowProc(message, wParam, lParam);
}

} // namespace QVComDlg
