/*
 * Edits the caller's TabStops through a list, two measure fields and four kind radios. The
 * selected paragraphs' indents and the section's printable width become bounds once, on
 * construction, and these later limit which stops can be set. A handler that adds or removes stops
 * follows one path: change the table, refill the list from it, restore a selection, update the
 * buttons. Row i of the list stands for slot i of the table, so the used stops have to sit in
 * front of the first free slot.
 */
#include "apps/qvwrite/dialogs/TabDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/formats/TabStops.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfcui/DialogControls.h"

#include <algorithm>
#include <cstdio>

namespace {
// The index is the stop's kind. It must also match the order of the radios in their dialog group,
// because DDX_Radio counts along that group into the same m_nKind.
constexpr int kKindRadios[4] = {55244, 55143, 55341, 55185};
}

CWTabDlg::CWTabDlg(TabStops* tabs, CTextBody* body, int) : CXHelpPropertyPage(IDD), m_pTabs(tabs), m_pBody(body)
{
    ComputeBounds();
}

CWTabDlg::~CWTabDlg() = default;

// Finds the narrowest space shared by the selected paragraphs: the largest defined first or left
// indent is the lower bound, and the largest right indent comes off the printable width for the
// upper one. Without a body the bounds keep their initial 0.
void CWTabDlg::ComputeBounds()
{
    if (m_pBody == nullptr)
        return;
    const int start = std::min(m_pBody->selStart, m_pBody->selEnd);
    const int end = std::max(m_pBody->selStart, m_pBody->selEnd);
    const int first = m_pBody->FindParagraphAt(start);
    // The end of a selection is exclusive, so the last selected character is looked up; otherwise
    // a selection ending at a paragraph's start would take that paragraph in. A bare caret uses
    // its own position.
    const int last = m_pBody->FindParagraphAt(end > start ? end - 1 : start);
    int right = 0;
    for (int p = std::max(0, first); p <= last && p < m_pBody->paragraphs.GetCount(); ++p) {
        const ParaRecord& r = m_pBody->paragraphs[p];
        const GParaStyle& f = m_pBody->ResolveParaStyle(r.style, r.named);
        // Either indent can be the larger, so both are compared and the other one of the same
        // paragraph is kept. With first 300 and left 500, the lower bound becomes 300, then 500,
        // and the second indent ends as 300.
        if (f.m_nFirstIndent.defined && f.m_nFirstIndent.value > m_nLower) {
            m_nLower = f.m_nFirstIndent.value;
            m_nSecondIndent = f.m_nLeftIndent.value;
        }
        if (f.m_nLeftIndent.defined && f.m_nLeftIndent.value > m_nLower) {
            m_nLower = f.m_nLeftIndent.value;
            m_nSecondIndent = f.m_nFirstIndent.value;
        }
        if (f.m_nRightIndent.defined && f.m_nRightIndent.value > right)
            right = f.m_nRightIndent.value;
    }
    if (CWDocument* doc = m_pBody->document; doc && doc->GetSectionCount() > 0) {
        const int section = std::max(0, doc->FindSectionAt(m_pBody->caretPos));
        m_nUpper = doc->GetSection(section).Effective().PrintableWidth() - right;
    }
}

void CWTabDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 55356, m_list);
    SetCurrentMeasureUnitFromOptions();
    // A right indent wider than the printable width makes m_nUpper negative; the range then
    // becomes 0 to 0 instead of ending below its start.
    DDX_Measure(pDX, 55355, m_position, 0, std::max(0, m_nUpper));
    DDX_Measure(pDX, 55361, m_interval, 0, std::max(0, m_nUpper));
    DDX_Radio(pDX, 55244, m_nKind);
}

void CWTabDlg::FillList()
{
    m_list.ResetContent();
    if (m_pTabs == nullptr)
        return;
    const std::u16string unit = GetUnitName();
    // The first free slot ends the list, so a gap would hide the stops behind it. Removals
    // therefore sort the table before calling this.
    for (int i = 0; i < TabStops::Count && (*m_pTabs)[i].pos != TabStops::Free; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f ", double(ToUserUnits((*m_pTabs)[i].pos)));
        m_list.AddString((std::u16string(buf, buf + std::char_traits<char>::length(buf)) + unit).c_str());
    }
}

BOOL CWTabDlg::OnInitDialog()
{
    if (m_pTabs != nullptr)
        m_pTabs->Limit(m_nLower, m_nSecondIndent, m_nUpper);
    // Set before the base call, whose data exchange carries the value to the control and also
    // attaches m_list, which FillList needs.
    m_interval.SetValue(m_pTabs ? m_pTabs->MostCommonInterval() : TabStops::DefaultInterval);
    CXHelpPropertyPage::OnInitDialog();
    FillList();
    if (m_list.GetCount() > 0)
        m_list.SetCurSel(0);
    OnSelect();
    return TRUE;
}

void CWTabDlg::OnSelect()
{
    const int sel = m_list.GetCurSel();
    if (sel >= 0 && m_pTabs != nullptr) {
        CString line;
        m_list.GetText(sel, line);
        m_position.SetTextValue(std::u16string(line.GetString()));
        // The row's text is rounded to two decimals, so the exact stored position is set after it.
        m_position.SetValue((*m_pTabs)[sel].pos);
        m_nKind = std::clamp(int((*m_pTabs)[sel].kind), 0, 3);
        for (int k = 0; k < 4; ++k)
            CheckDlgButton(kKindRadios[k], k == m_nKind ? BST_CHECKED : BST_UNCHECKED);
    }
    RefreshButtons();
}

void CWTabDlg::RefreshButtons()
{
    // Spin controls write their edits while the page is still being made.
    CWnd* set = GetDlgItem(55360);
    CWnd* clear = GetDlgItem(55357);
    CWnd* clearAll = GetDlgItem(55358);
    if (m_pTabs == nullptr || m_list.m_hWnd == nullptr || !set || !clear || !clearAll)
        return;
    const int pos = m_position.GetValue();
    bool taken = false;
    for (const TabStop& s : m_pTabs->m_stops)
        taken = taken || s.pos == pos;
    // Both bounds are themselves allowed positions; a position that already has a stop cannot be
    // set again.
    set->EnableWindow(pos >= m_nLower && pos <= m_nUpper && !taken);
    clear->EnableWindow(m_list.GetCurSel() >= 0);
    clearAll->EnableWindow((*m_pTabs)[0].pos != TabStops::Free);
}

void CWTabDlg::OnSet()
{
    const int pos = int(m_position.GetValueFloat());
    if (pos < m_nLower || pos > m_nUpper || m_pTabs == nullptr)
        return;
    // Brings m_nKind up to date from the radios before the stop is built from it.
    UpdateData(TRUE);
    const int index = m_pTabs->FindOrAdd(TabStop{BYTE(m_nKind), SHORT(pos), 1});
    FillList();
    // The index is a table slot, which matches a row only once the list has been refilled.
    m_list.SetCurSel(index);
    RefreshButtons();
}

void CWTabDlg::OnClear()
{
    const int sel = m_list.GetCurSel();
    if (sel < 0 || m_pTabs == nullptr)
        return;
    (*m_pTabs)[sel].pos = TabStops::Free;
    m_pTabs->Sort();
    FillList();
    // Keeps the same row number, or the last row if that one is gone: clearing row 2 of three
    // selects row 1. Clearing the only stop gives -1, which means no selection.
    m_list.SetCurSel(std::min(sel, m_list.GetCount() - 1));
    OnSelect();
}

void CWTabDlg::OnClearAll()
{
    if (m_pTabs == nullptr)
        return;
    // Each pass frees the front slot and lets the sort bring the next used stop there, until a
    // free slot stays in front.
    while ((*m_pTabs)[0].pos != TabStops::Free) {
        (*m_pTabs)[0].pos = TabStops::Free;
        m_pTabs->Sort();
    }
    FillList();
    m_list.SetCurSel(-1);
    RefreshButtons();
}

void CWTabDlg::OnDefaults()
{
    if (m_pTabs == nullptr)
        return;
    // With no row selected, filling starts at the first slot.
    const int sel = std::max(0, m_list.GetCurSel());
    m_pTabs->FillFrom(sel, m_interval.GetValue(), m_nLower, m_nUpper);
    m_pTabs->Limit(m_nLower, m_nSecondIndent, m_nUpper);
    FillList();
    m_list.SetCurSel(sel);
    RefreshButtons();
}

BOOL CWTabDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == 55356 && code == LBN_SELCHANGE) {
        OnSelect();
        return TRUE;
    }
    if ((id == 55355 || id == 55361) && code == EN_CHANGE) {
        RefreshButtons();
        return TRUE;
    }
    if (code == BN_CLICKED) {
        for (int k = 0; k < 4; ++k)
            if (int(id) == kKindRadios[k]) {
                // The kind of a selected stop changes in the table at once, without Set. The list
                // needs no refill, since its rows show no kind.
                m_nKind = k;
                const int sel = m_list.GetCurSel();
                if (sel >= 0 && m_pTabs != nullptr)
                    (*m_pTabs)[sel].kind = BYTE(k);
                return TRUE;
            }
        switch (id) {
        case 55360: OnSet(); return TRUE;
        case 55357: OnClear(); return TRUE;
        case 55358: OnClearAll(); return TRUE;
        case 55336: OnDefaults(); return TRUE;
        default: break;
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}
