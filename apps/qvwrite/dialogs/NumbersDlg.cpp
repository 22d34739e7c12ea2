/*
 * Edits the numbered list styles directly in the document's style table and restores a backup on
 * Cancel. The constructor saves the table and provides a placeholder style; the combo box shows a
 * subset of the table, with m_entryStyle mapping its rows to table indices. OnCommand hands a
 * changed control to OnLevelValueChanged, which writes into the style that Effective finds;
 * Redirect first moves edits other than distances from a built-in style to the placeholder. While
 * m_bLoading is set, OnCommand doesn't treat notifications as edits, so the code can fill the
 * controls. OnOK settles the placeholder and carries out the postponed deletions.
 */
#include "apps/qvwrite/dialogs/NumbersDlg.h"

#include "apps/qvwrite/dialogs/InputDialogs.h"
#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT kPlaceholderName = 14699;
constexpr UINT kNoNumber = 14941;
constexpr UINT kRenamePrompt = 14639;
constexpr UINT kBuiltInRefused = 14627;
constexpr UINT kUsedRefused = 14628;
constexpr int kKinds = 25;
constexpr size_t kPreviewLine = 31;
constexpr size_t kPreviewChars = 1500;

std::u16string LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::u16string(s.GetString());
}

void SetName(StyleHead& head, std::u16string_view name)
{
    const size_t n = std::min<size_t>(name.size(), 31);
    std::fill(std::begin(head.name), std::end(head.name), u'\0');
    std::copy_n(name.begin(), n, head.name);
}

std::u16string Number(const GListLevel& level, int value)
{
    return GListLevel::FormatNumber(level.m_nKind, value, level.m_chBullet);
}

// True when all levels are bullets without prefix or suffix; one numbered level is enough to keep
// a style in this page's list.
bool IsPlainBulletList(const GListFormat& f)
{
    const GListLevel& first = f.m_levels[0];
    for (const GListLevel& l : f.m_levels)
        if (l.m_nKind != GListLevel::BulletKind || l.m_nKind != first.m_nKind || l.m_szPrefix[0] || l.m_szSuffix[0])
            return false;
    return true;
}

} // namespace

int FindListStyleByName(const std::vector<ListStyleEntry>& styles, std::u16string_view name)
{
    const std::u16string wanted(name);
    for (size_t i = 0; i < styles.size(); ++i)
        if (lstrcmpiW(styles[i].name, wanted.c_str()) == 0)
            return int(i);
    return -1;
}

void RemoveListStyleAt(std::vector<ListStyleEntry>& styles, int index)
{
    if (index >= 0 && size_t(index) < styles.size())
        styles.erase(styles.begin() + index);
}

CNumbersDlg::CNumbersDlg() : CXHelpPropertyPage(IDD) {}

CNumbersDlg::CNumbersDlg(int requested, CWDocument* document, CTextBody* body)
    : CXHelpPropertyPage(IDD), m_pDocument(document), m_pBody(body), m_nRequested(requested)
{
    if (m_pDocument == nullptr)
        if (CWView* view = GetActiveWView())
            m_pDocument = dynamic_cast<CWDocument*>(view->GetDocument());
    if (m_pDocument == nullptr)
        return;
    if (m_pBody == nullptr)
        m_pBody = m_pDocument->GetActiveBody() ? m_pDocument->GetActiveBody() : m_pDocument->GetMainBody();
    std::vector<ListStyleEntry>& styles = m_pDocument->listStyles;
    // Taken before the placeholder is added, so Cancel removes that as well.
    m_backup = styles;
    const int count = int(styles.size());
    // Until OnInitDialog has built the rows, this holds a table index less FirstNumbered, limited
    // to the styles that existed before the placeholder. OnInitDialog adds FirstNumbered back; a
    // negative result means no selection.
    m_nCombo = count > 0 ? std::min(requested, count - 1) - FirstNumbered : -1;
    const std::u16string placeholder = LoadText(kPlaceholderName);
    // A last style that already bears the placeholder's name is reused, so no second one piles up.
    if (styles.empty() || lstrcmpiW(styles.back().name, placeholder.c_str()) != 0) {
        ListStyleEntry entry;
        SetName(entry, placeholder);
        entry.value = GListFormat(std::array<int, GListFormat::Levels>{1, 1, 1, 1, 1, 1, 1, 1, 1});
        styles.push_back(entry);
    }
    // The placeholder is the last entry, so removing it at OK shifts no other index.
    m_nPlaceholder = int(styles.size()) - 1;
    if (requested > 0 && requested < int(styles.size()))
        styles[size_t(m_nPlaceholder)].value = styles[size_t(requested)].value;
}

CNumbersDlg::~CNumbersDlg() = default;

// Row and table index differ because plain bullet lists are skipped: with m_entryStyle {6, 7, 9},
// row 2 is style 9. Gives -1 for no selection and before OnInitDialog has filled the rows.
int CNumbersDlg::EffectiveIndex() const
{
    if (m_nCombo < 0 || size_t(m_nCombo) >= m_entryStyle.size())
        return -1;
    return m_entryStyle[size_t(m_nCombo)];
}

// The pointer goes into the document's vector, so it can't be kept once styles are added or
// removed, and it must be fetched again after Redirect, which may change the selected row.
ListStyleEntry* CNumbersDlg::Effective()
{
    const int i = EffectiveIndex();
    if (m_pDocument == nullptr || i < 0 || size_t(i) >= m_pDocument->listStyles.size())
        return nullptr;
    return &m_pDocument->listStyles[size_t(i)];
}

void CNumbersDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 55214, m_styles);
    DDX_Control(pDX, 55248, m_levels);
    DDX_Control(pDX, 55271, m_kinds);
    SetCurrentMeasureUnitFromOptions();
    DDX_Measure(pDX, 55212, m_indent, 0, std::max(0, m_nMaxDistance));
    DDX_Measure(pDX, 55219, m_gap, 0, std::max(0, m_nMaxDistance));
    if (pDX->m_bSaveAndValidate) {
        m_nCombo = m_styles.GetCurSel();
        m_nLevel = std::max(0, m_levels.GetCurSel());
    }
}

BOOL CNumbersDlg::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (m_pDocument == nullptr) {
        m_bLoading = false;
        return TRUE;
    }
    // The paragraph at the caret bounds the distances.
    const int caret = m_pBody ? m_pBody->caretPos : 0;
    // A section index below 0 falls back to the first section. The limit for both distances is the
    // printable width less 100, so 1700 gives 1600, and at least 0.
    const int section = std::max(0, m_pDocument->FindSectionAt(caret));
    m_nMaxDistance = m_pDocument->GetSectionCount() > 0
                         ? std::max(0, m_pDocument->GetSection(section).format.PrintableWidth() - 100)
                         : 0;
    // The entries: every list style that is not a plain bullet list, in table order.
    const int selectedStyle = m_nCombo >= 0 ? m_nCombo + FirstNumbered : -1;
    m_entryStyle.clear();
    m_styles.ResetContent();
    for (size_t i = 0; i < m_pDocument->listStyles.size(); ++i) {
        if (IsPlainBulletList(m_pDocument->listStyles[i].value))
            continue;
        m_entryStyle.push_back(int(i));
        m_styles.AddString(m_pDocument->listStyles[i].name);
    }
    // Turns the requested table index into a row; it stays -1 when that style is a plain bullet
    // list and has no row.
    m_nCombo = -1;
    for (size_t e = 0; e < m_entryStyle.size(); ++e)
        if (m_entryStyle[e] == selectedStyle)
            m_nCombo = int(e);
    m_styles.SetCurSel(m_nCombo);
    ::SendMessageW(::GetDlgItem(m_hWnd, 55239), UDM_SETRANGE32, 1, 10);
    ::SendMessageW(::GetDlgItem(m_hWnd, 55348), UDM_SETRANGE32, 1, 999);
    if (ListStyleEntry* e = Effective(); e && EffectiveIndex() > 5)
        CheckDlgButton(55431, e->value.m_bDefined ? BST_CHECKED : BST_UNCHECKED);
    m_kinds.ResetContent();
    m_kinds.AddString(LoadText(kNoNumber).c_str());
    // The row number equals the kind: row 0 is the entry without a number, and rows 1 to 24 follow
    // in order. LoadLevel and OnLevelValueChanged use the row as m_nKind directly, so the order
    // can't be changed here alone.
    for (int kind = 1; kind < kKinds; ++kind) {
        GListLevel sample;
        sample.m_nKind = BYTE(kind);
        m_kinds.AddString((Number(sample, 1) + u", " + Number(sample, 2) + u", " + Number(sample, 3) + u"...").c_str());
    }
    UpdateData(FALSE);
    m_bLoading = false;
    OnStyleChanged();
    EnableIndents();
    return TRUE;
}

// A checked box 55431 takes the distances out of the user's hands, so both edits and the controls
// 55604 and 55605 are off then, as they are without a style.
void CNumbersDlg::EnableIndents()
{
    const bool on = IsDlgButtonChecked(55431) != BST_CHECKED && m_nCombo >= 0;
    for (int id : {55212, 55219, 55604, 55605})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
}

void CNumbersDlg::OnStyleChanged()
{
    m_bLoading = true;
    m_levels.ResetContent();
    for (int n = 1; n <= GListFormat::Levels; ++n) {
        const std::string s = std::to_string(n);
        m_levels.AddString(std::u16string(s.begin(), s.end()).c_str());
    }
    const bool none = m_nCombo < 0;
    static constexpr int kEditing[] = {55248, 55271, 55363, 55362, 55347, 55348, 55238, 55239, 55109,
                                       55533, 55535, 55536, 55431, 55212, 55219, 55290, 55286};
    // Switches the whole group first; the steps further down then turn off what the chosen style
    // doesn't allow. EnableIndents in particular must come later, as this loop enables the
    // distance boxes whatever box 55431 says.
    for (int id : kEditing)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(!none);
    if (none) {
        SetDlgItemText(55363, u"");
        SetDlgItemText(55362, u"");
        m_bLoading = false;
        RefreshPreview();
        return;
    }
    const int index = EffectiveIndex();
    // Styles before FirstCustom are built in, and the placeholder gets its final name at OK, so
    // neither can be renamed or deleted.
    GetDlgItem(55290)->EnableWindow(index >= FirstCustom && index != m_nPlaceholder);
    GetDlgItem(55286)->EnableWindow(index >= FirstCustom && index != m_nPlaceholder);
    if (ListStyleEntry* e = Effective(); e && index > 5)
        CheckDlgButton(55431, e->value.m_bDefined ? BST_CHECKED : BST_UNCHECKED);
    m_nLevel = 0;
    m_levels.SetCurSel(0);
    m_bLoading = false;
    EnableIndents();
    LoadLevel();
}

void CNumbersDlg::LoadLevel()
{
    ListStyleEntry* e = Effective();
    if (e == nullptr)
        return;
    // Setting an edit's text sends EN_CHANGE; without the flag OnCommand would take that for
    // typing, and Redirect would switch a built-in style to the placeholder merely for being
    // shown.
    m_bLoading = true;
    const GListLevel& l = e->value.m_levels[size_t(std::clamp(m_nLevel, 0, 8))];
    SetDlgItemText(55363, l.m_szPrefix);
    SetDlgItemText(55362, l.m_szSuffix);
    m_kinds.SetCurSel(l.m_nKind < kKinds ? l.m_nKind : -1);
    const std::string start = std::to_string(l.m_nStart), step = std::to_string(l.m_nStep);
    SetDlgItemText(55347, std::u16string(start.begin(), start.end()).c_str());
    SetDlgItemText(55238, std::u16string(step.begin(), step.end()).c_str());
    CheckDlgButton(55109, l.m_bShowPrevious ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(55533, l.m_nNumberAlign == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(55535, l.m_nNumberAlign == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(55536, l.m_nNumberAlign == 2 ? BST_CHECKED : BST_UNCHECKED);
    m_indent.SetValue(l.m_nNumberIndent);
    m_gap.SetValue(l.m_nNumberGap);
    m_bLoading = false;
    RefreshPreview();
}

std::u16string CNumbersDlg::PreviewText(const GListFormat& format)
{
    std::u16string out;
    // The first level of kind 0 ends the preview, even if later levels have a kind.
    for (int n = 0; n < GListFormat::Levels && format.m_levels[size_t(n)].m_nKind != 0; ++n) {
        const GListLevel& l = format.m_levels[size_t(n)];
        std::u16string line;
        if (n > 0 && l.m_bShowPrevious) {
            // The upper levels' numbers, going up while each includes its own upper level.
            std::u16string upper;
            // Works upward from the nearest level and puts each one in front. With suffix "." and
            // start 1 throughout, the third level reads "1.1.1." if the second level shows its own
            // upper level, and "1.1." if it doesn't.
            for (int k = n - 1; k >= 0; --k) {
                const GListLevel& u = format.m_levels[size_t(k)];
                upper = u.m_szPrefix + Number(u, u.m_nStart) + u.m_szSuffix + upper;
                if (!u.m_bShowPrevious)
                    break;
            }
            line = upper;
        }
        line += l.m_szPrefix + Number(l, l.m_nStart) + l.m_szSuffix;
        line.resize(std::min(line.size(), kPreviewLine));
        // The spaces after the line break indent the next level's line: two before the second,
        // four before the third.
        out += line + u"\r\n" + std::u16string(size_t(2 * (n + 1)), u' ');
        if (out.size() >= kPreviewChars) {
            out.resize(kPreviewChars);
            break;
        }
    }
    return out;
}

void CNumbersDlg::RefreshPreview()
{
    const ListStyleEntry* e = Effective();
    SetDlgItemText(55330, e ? PreviewText(e->value).c_str() : u"");
}

// Call this before writing an edit and fetch Effective() afterwards. The whole format is copied,
// so the other levels stay as in the built-in style, and what the placeholder held before is lost.
// For indices from FirstCustom up it does nothing.
void CNumbersDlg::Redirect()
{
    const int index = EffectiveIndex();
    if (index < FirstNumbered || index >= FirstCustom || m_pDocument == nullptr || m_nPlaceholder < 0)
        return;
    // A built-in numbered list stays as it is: its edit becomes the placeholder's.
    m_pDocument->listStyles[size_t(m_nPlaceholder)].value = m_pDocument->listStyles[size_t(index)].value;
    for (size_t e = 0; e < m_entryStyle.size(); ++e)
        if (m_entryStyle[e] == m_nPlaceholder)
            m_nCombo = int(e);
    m_styles.SetCurSel(m_nCombo);
    // The placeholder allows neither action. OnStyleChanged would see to this too, but it would
    // also go back to the first level in the middle of an edit.
    GetDlgItem(55290)->EnableWindow(FALSE);
    GetDlgItem(55286)->EnableWindow(FALSE);
}

int CNumbersDlg::ReadNumber(int id, int low, int high)
{
    CString text;
    GetDlgItemText(id, text);
    // Text that is no number reads as 0, so with a range of 1 to 999 both "abc" and an empty box
    // become 1, and 1500 becomes 999.
    const int typed = _wtoi(text.GetString());
    const int value = std::clamp(typed, low, high);
    if (value != typed || text.IsEmpty()) {
        // The box shows what is kept.
        m_bLoading = true;
        const std::string s = std::to_string(value);
        SetDlgItemText(id, std::u16string(s.begin(), s.end()).c_str());
        m_bLoading = false;
    }
    return value;
}

void CNumbersDlg::OnLevelValueChanged(UINT id)
{
    if (m_bLoading || m_nCombo < 0)
        return;
    if (id == 55212 || id == 55219) {
        // Distances go straight into the chosen style, built-in or not.
        if (ListStyleEntry* e = Effective()) {
            GListLevel& l = e->value.m_levels[size_t(std::clamp(m_nLevel, 0, 8))];
            if (id == 55212)
                l.m_nNumberIndent = SHORT(m_indent.GetValue());
            else
                l.m_nNumberGap = SHORT(m_gap.GetValue());
        }
        return;
    }
    int start = 0, step = 0;
    if (id == 55347)
        start = ReadNumber(55347, 1, 999);
    if (id == 55238)
        step = ReadNumber(55238, 1, 10);
    Redirect();
    ListStyleEntry* e = Effective();
    if (e == nullptr)
        return;
    GListLevel& l = e->value.m_levels[size_t(std::clamp(m_nLevel, 0, 8))];
    CString text;
    switch (id) {
    case 55363:
        GetDlgItemText(55363, text);
        l.SetPrefix(std::u16string_view(text.GetString()).substr(0, 15));
        break;
    case 55362:
        GetDlgItemText(55362, text);
        l.SetSuffix(std::u16string_view(text.GetString()).substr(0, 15));
        break;
    case 55271:
        if (m_kinds.GetCurSel() >= 0)
            l.m_nKind = BYTE(m_kinds.GetCurSel());
        LoadLevel();
        return;
    case 55347: l.m_nStart = SHORT(start); break;
    case 55238: l.m_nStep = SHORT(step); break;
    case 55109: l.m_bShowPrevious = IsDlgButtonChecked(55109) == BST_CHECKED; break;
    case 55533: l.m_nNumberAlign = 0; break;
    case 55535: l.m_nNumberAlign = 1; break;
    case 55536: l.m_nNumberAlign = 2; break;
    default: break;
    }
    RefreshPreview();
}

void CNumbersDlg::OnDelete()
{
    const int index = EffectiveIndex();
    if (m_pDocument == nullptr || index < 0 || index == m_nPlaceholder)
        return;
    if (index < FirstCustom) {
        AfxMessageBox(kBuiltInRefused);
        return;
    }
    // List fields refer to a style by its table index, so a style used in any text body is kept.
    for (CTextBody* b : m_pDocument->bodies)
        for (int i = 0; b && i < b->fields.GetCount(); ++i)
            if (b->fields[i]->m_nKind == GField::List && b->fields[i]->GetListStyle() == index) {
                AfxMessageBox(kUsedRefused);
                return;
            }
    // The document loses the style at OK; until then only the list forgets it.
    m_pendingDeletes.push_back(index);
    // The row and its entry in m_entryStyle go together to keep the mapping. The selection then
    // falls on the next style, or on the new last one when the last row went, or becomes -1 when
    // the list is empty.
    m_styles.DeleteString(UINT(m_nCombo));
    m_entryStyle.erase(m_entryStyle.begin() + m_nCombo);
    m_nCombo = std::min(m_nCombo, int(m_entryStyle.size()) - 1);
    m_styles.SetCurSel(m_nCombo);
    OnStyleChanged();
}

void CNumbersDlg::OnRename()
{
    ListStyleEntry* e = Effective();
    if (e == nullptr || EffectiveIndex() < FirstCustom || EffectiveIndex() == m_nPlaceholder)
        return;
    CWInputDlg input(this);
    input.m_strPrompt.LoadString(kRenamePrompt);
    input.m_strValue = e->name;
    for (;;) {
        if (input.DoModal() != IDOK)
            return;
        // Cut to the stored length before the search, so that long names alike in their first 31
        // characters count as equal.
        const std::u16string name = std::u16string(input.m_strValue.GetString()).substr(0, 31);
        // The comparison ignores case and covers the whole table, including this style and those
        // waiting for deletion; a taken or empty name brings the prompt up again.
        if (FindListStyleByName(m_pDocument->listStyles, name) < 0 && !name.empty()) {
            SetName(*e, name);
            // The new name goes in at the old row, so m_entryStyle still fits.
            m_styles.DeleteString(UINT(m_nCombo));
            m_styles.InsertString(m_nCombo, e->name);
            m_styles.SetCurSel(m_nCombo);
            return;
        }
    }
}

BOOL CNumbersDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (m_pDocument != nullptr && !m_bLoading) {
        if (id == 55214 && code == CBN_SELCHANGE) {
            m_nCombo = m_styles.GetCurSel();
            OnStyleChanged();
            return TRUE;
        }
        if (id == 55248 && code == CBN_SELCHANGE) {
            m_nLevel = std::max(0, m_levels.GetCurSel());
            LoadLevel();
            return TRUE;
        }
        if ((id == 55271 && code == CBN_SELCHANGE) ||
            ((id == 55363 || id == 55362 || id == 55347 || id == 55238 || id == 55212 || id == 55219) &&
             code == EN_CHANGE) ||
            ((id == 55109 || id == 55533 || id == 55535 || id == 55536) && code == BN_CLICKED)) {
            OnLevelValueChanged(id);
            return TRUE;
        }
        if (code == BN_CLICKED) {
            switch (id) {
            case 55431: EnableIndents(); return TRUE;
            case 55286: OnDelete(); return TRUE;
            case 55290: OnRename(); return TRUE;
            case 55335:
                // Numbering goes at once; the list selection follows.
                m_nCombo = -1;
                m_styles.SetCurSel(-1);
                OnStyleChanged();
                return TRUE;
            default: break;
            }
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CNumbersDlg::OnOK()
{
    if (m_pDocument == nullptr) {
        CXHelpPropertyPage::OnOK();
        return;
    }
    // Refreshes m_nCombo from the list, so EffectiveIndex must come after it.
    UpdateData(TRUE);
    std::vector<ListStyleEntry>& styles = m_pDocument->listStyles;
    int chosen = EffectiveIndex();
    const bool autoIndent = IsDlgButtonChecked(55431) == BST_CHECKED;
    if (chosen > 5 && size_t(chosen) < styles.size())
        styles[size_t(chosen)].value.m_bDefined = autoIndent ? 1 : 0;
    if (m_nPlaceholder >= 0 && size_t(m_nPlaceholder) < styles.size()) {
        const std::u16string placeholder = LoadText(kPlaceholderName);
        if (chosen == m_nPlaceholder) {
            // A placeholder that is kept needs a name of its own: at index 12 it gets " 13"
            // appended. Under the old name the constructor would take it for the placeholder next
            // time, and OnOK could remove it.
            if (lstrcmpiW(styles[size_t(m_nPlaceholder)].name, placeholder.c_str()) == 0) {
                const std::string n = std::to_string(m_nPlaceholder + 1);
                SetName(styles[size_t(m_nPlaceholder)], placeholder + u" " + std::u16string(n.begin(), n.end()));
            }
        } else {
            RemoveListStyleAt(styles, m_nPlaceholder);
        }
    }
    // Deletions last, from the highest index, so that the chosen index can follow them.
    std::sort(m_pendingDeletes.rbegin(), m_pendingDeletes.rend());
    // With 9 and 7 pending and 10 chosen, the chosen index goes to 9 and then to 8. A deletion
    // that DeleteListStyle refuses leaves it alone.
    for (int index : m_pendingDeletes)
        if (m_pDocument->DeleteListStyle(index) && chosen > index)
            --chosen;
    m_pendingDeletes.clear();
    m_nChosen = chosen;
    m_nLevel = std::max(0, m_levels.GetCurSel());
    CXHelpPropertyPage::OnOK();
}

void CNumbersDlg::OnCancel()
{
    // Undoes edits, renames and the placeholder in one step; postponed deletions haven't touched
    // the table yet, so forgetting them is enough.
    if (m_pDocument != nullptr)
        m_pDocument->listStyles = m_backup;
    m_pendingDeletes.clear();
    m_nChosen = -1;
    CXHelpPropertyPage::OnCancel();
}

BOOL CNumbersDlg::OnKillActive()
{
    if (!CXHelpPropertyPage::OnKillActive())
        return FALSE;
    // With a style selected here, leaving the page sets the preset behind the pointer to 6;
    // otherwise the preset stays as it is.
    if (m_nCombo >= 0 && m_pBulletPreset != nullptr)
        *m_pBulletPreset = 6;
    return TRUE;
}
