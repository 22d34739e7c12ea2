/*
 * Keeps the two transparency rows of a fill page in step with the attribute set, and turns a
 * picker's choice into a stored and a shown colour. The edit is the hub of a row: the scroll bar
 * and spin handlers only put a new text in it, and the EN_CHANGE that follows makes
 * TransparencyCommand clamp the number, keep it in m_transparency, write the opacity and tell the
 * parent. InitTransparencyRows needs the dialog's controls to exist and comes before
 * LoadTransparencyRows.
 */
#include "libs/qvdialogs/format/FillPage.h"

#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/user/ScrollBar.h"

#include <algorithm>

namespace QVComDlg {

namespace {

constexpr LONG kOpacity[2] = {386, 388};
constexpr LONG kShapeBooleans = 831;
// Index 0 is the "from" row and index 1 the "to" row, the same index that m_transparency,
// m_rowEdits and kOpacity use.
constexpr int kBar[2] = {55261, 55265}, kEdit[2] = {55262, 55266}, kSpin[2] = {55263, 55267};

} // namespace

CFillPage::CFillPage(UINT templateId, IAttributeSet* set, CWnd* parent, std::initializer_list<int> rowControls,
                     bool hideDisabled)
    : CFormatPage(templateId, set, parent), m_rowControls(rowControls), m_hideDisabled(hideDisabled)
{
}

void CFillPage::ShowRow(int row, int percent)
{
    WCHAR text[64];
    QVComDlgUtils::FormatOutput(text, 64, percent, u"%%");
    SetDlgItemText(kEdit[row], text);
}

void CFillPage::InitTransparencyRows()
{
    for (int row = 0; row < 2; ++row) {
        if (!::GetDlgItem(m_hWnd, kEdit[row]))
            continue; // a page with the "from" row only
        m_rowEdits[row].SubclassDlgItem(kEdit[row], this);
        const int t = m_transparency[row];
        ShowRow(row, t);
        HWND bar = ::GetDlgItem(m_hWnd, kBar[row]);
        ::SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
        ::SetScrollPos(bar, SB_CTL, t, TRUE);
        ::SendMessageW(::GetDlgItem(m_hWnd, kSpin[row]), UDM_SETRANGE32, 0, 100);
        ::SendMessageW(::GetDlgItem(m_hWnd, kSpin[row]), UDM_SETPOS32, 0, t);
    }
}

void CFillPage::LoadTransparencyRows()
{
    for (int row = 0; row < 2; ++row) {
        LONG_PTR v;
        if (!Present(kOpacity[row], v))
            continue;
        // The set holds opacity, the page transparency: an opacity of 0.75 becomes (1 - 0.75) *
        // 100 = 25. The cast cuts off a fraction.
        const int t = int((1 - qvdialogs::FixedToFloat(INT(v))) * 100);
        // Kept before ShowRow changes the text: the edit's EN_CHANGE then finds the same
        // percentage and writes nothing back.
        m_transparency[row] = t;
        ::SetScrollPos(::GetDlgItem(m_hWnd, kBar[row]), SB_CTL, t, TRUE);
        ::SendMessageW(::GetDlgItem(m_hWnd, kSpin[row]), UDM_SETPOS32, 0, t);
        ShowRow(row, t);
    }
    LONG_PTR flags;
    if (Read(kShapeBooleans, flags) && (flags & 1))
        DisableTransparency(true);
}

void CFillPage::DisableTransparency(bool disable)
{
    m_transparencyDisabled = disable;
    // Ids that the page's template lacks are skipped, so a page may list more controls than it
    // has.
    for (int id : m_rowControls)
        if (HWND h = ::GetDlgItem(m_hWnd, id)) {
            ::EnableWindow(h, !disable);
            if (m_hideDisabled)
                ::ShowWindow(h, disable ? SW_HIDE : SW_SHOW);
        }
}

void CFillPage::ChosenColour(LONG id, COLORREF chosen, LONG_PTR scheme, LONG_PTR& stored, COLORREF& shown)
{
    if (chosen == CLR_QV_DEFAULT) {
        stored = scheme;
        shown = COLORREF(Resolve(id, scheme));
    } else {
        stored = LONG_PTR(chosen);
        shown = chosen;
    }
}

bool CFillPage::TransparencyCommand(int id, int code)
{
    if (code != EN_CHANGE || (id != kEdit[0] && id != kEdit[1]))
        return false;
    const int row = id == kEdit[0] ? 0 : 1;
    WCHAR text[64] = {};
    ::GetWindowTextW(::GetDlgItem(m_hWnd, id), text, 64);
    // The edit takes any number; the set keeps an opacity of 0 to 100 %.
    const int t = std::clamp(int(QVComDlgUtils::ParseNumber(text, u"")), 0, 100);
    // An unchanged percentage ends the round trip from bar or spin through the edit. Without a set
    // the message still counts as handled, but the number is not kept.
    if (t == m_transparency[row] || !m_pSet)
        return true;
    m_transparency[row] = t;
    ::SetScrollPos(::GetDlgItem(m_hWnd, kBar[row]), SB_CTL, t, TRUE);
    ::SendMessageW(::GetDlgItem(m_hWnd, kSpin[row]), UDM_SETPOS32, 0, t);
    // The reverse of the load: 25 % is written as an opacity of 0.75. The cast to float comes
    // before the division, which would otherwise drop the fraction.
    Write(kOpacity[row], qvdialogs::FloatToFixed(float(100 - t) / 100));
    Changed();
    return true;
}

bool CFillPage::TransparencyNotify(const NMHDR* hdr, LRESULT* result)
{
    if (!hdr || hdr->code != UDN_DELTAPOS || (hdr->idFrom != UINT_PTR(kSpin[0]) && hdr->idFrom != UINT_PTR(kSpin[1])))
        return false;
    const auto* ud = reinterpret_cast<const NMUPDOWN*>(hdr);
    // iPos is the position before the step, so the delta is added here; at 100 a further step up
    // stays at 100.
    ShowRow(hdr->idFrom == UINT_PTR(kSpin[0]) ? 0 : 1, std::clamp(ud->iPos + ud->iDelta, 0, 100));
    *result = 1; // the edit's handler moves the spin
    return true;
}

bool CFillPage::TransparencyScroll(HWND bar, UINT code, UINT thumb)
{
    // The null test matters because GetDlgItem returns null for a row the page lacks, and a null
    // bar would match it.
    for (int row = 0; row < 2; ++row)
        if (bar && bar == ::GetDlgItem(m_hWnd, kBar[row])) {
            ShowRow(row, qvdialogs::ScrollStep(bar, code, thumb)); // the edit's handler applies it
            return true;
        }
    return false;
}

} // namespace QVComDlg
