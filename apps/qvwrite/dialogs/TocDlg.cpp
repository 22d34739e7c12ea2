/*
 * Edits the settings of a table of contents on copies and hands them to a field only through
 * ApplyTo. A map from style name to level is the central state: the list shows it, selecting a row
 * loads that style into the edits, and Commit writes the edited level back to map and list.
 * Selecting another row, leaving the level edit and OK each fetch the controls and then commit, in
 * that order, so a pending level is not lost. A choice between styles and a predefined format
 * decides which controls are enabled.
 */
#include "apps/qvwrite/dialogs/TocDlg.h"

#include "apps/qvwrite/document/WDocument.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/win/WString.h"

namespace {
CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}
// Drops the first four characters; a name of four or fewer gives an empty string.
CString WithoutPrefix(const CString& name) { return name.GetLength() > 4 ? name.Mid(4) : CString(); }
// The digits are plain ASCII, so each char can be widened to UTF-16 by itself.
CString Decimal(int v)
{
    const std::string s = std::to_string(v);
    return CString(std::u16string(s.begin(), s.end()).c_str());
}
} // namespace

CWInsertTOCDlg::CWInsertTOCDlg(CWDocument* document, CWnd* pParent) : CXHelpDialog(IDD, pParent), m_pDocument(document)
{
    // These names lose their prefix just as the document's style names do in OnInitDialog, so that
    // the lookup there can match them.
    m_levels[WithoutPrefix(Load(14784))] = 1;
    m_levels[WithoutPrefix(Load(14785))] = 2;
    m_levels[WithoutPrefix(Load(14786))] = 3;
    for (int n = 4; n <= 9; ++n)
        m_levels[CString(u"Heading ") + Decimal(n)] = n;
}

// A source of 0 means styles and leaves the format at -1, no selection; source 3 becomes format 2,
// which ApplyTo turns back into 3. The level map is copied, so the field stays unchanged until
// then.
CWInsertTOCDlg::CWInsertTOCDlg(const GFieldTOC& field, CWDocument* document, CWnd* pParent)
    : CXHelpDialog(IDD, pParent), m_pDocument(document), m_nLevels(field.m_nLevels), m_nLeader(field.m_nLeader),
      m_nUseFormat(field.m_nSource != 0 ? 1 : 0), m_nFormat(field.m_nSource - 1), m_levels(field.m_levelMap)
{
}

CWInsertTOCDlg::~CWInsertTOCDlg() = default;

void CWInsertTOCDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 55445, m_list);
    DDX_Control(pDX, 55423, m_formats);
    DDX_Control(pDX, 55450, m_leaders);
    // Each range check directly follows the exchange it belongs to, so a refusal concerns the
    // control just handled.
    DDX_Text(pDX, 55437, m_nLevels);
    DDV_MinMaxInt(pDX, m_nLevels, 1, 9);
    DDX_CBIndex(pDX, 55450, m_nLeader);
    DDV_MinMaxInt(pDX, m_nLeader, 0, 5);
    DDX_Radio(pDX, 55448, m_nUseFormat);
    DDX_CBIndex(pDX, 55423, m_nFormat);
    DDX_Text(pDX, 55447, m_strStyle);
    DDX_Text(pDX, 55446, m_nStyleLevel);
    DDV_MinMaxInt(pDX, m_nStyleLevel, 0, 9);
}

BOOL CWInsertTOCDlg::OnInitDialog()
{
    // The base call comes first because its data exchange attaches the list and combo members used
    // below.
    CXHelpDialog::OnInitDialog();
    if (CWnd* spin = GetDlgItem(55438)) {
        spin->SendMessage(UDM_SETRANGE32, 1, 9);
        spin->SendMessage(UDM_SETPOS32, 0, m_nLevels);
    }
    m_list.InsertColumn(0, Load(15097), LVCFMT_LEFT, 130);
    m_list.InsertColumn(1, Load(15098), LVCFMT_LEFT, 65);
    if (m_pDocument != nullptr) {
        int row = 0;
        for (const NamedStyleEntry& e : m_pDocument->namedStyles) {
            // Entries without a name are skipped and do not advance row, so the list has no gaps.
            if (e.name[0] == 0)
                continue;
            const CString name = WithoutPrefix(CString(e.name));
            m_list.InsertItem(row, name);
            if (auto it = m_levels.find(name); it != m_levels.end())
                m_list.SetItemText(row, 1, Decimal(it->second));
            ++row;
        }
    }
    m_formats.ResetContent();
    for (UINT id = 15099; id <= 15103; ++id)
        m_formats.AddString(Load(id));
    // The selection is set after the strings are added, since an index means nothing in an empty
    // combo box; -1 selects none.
    m_formats.SetCurSel(m_nFormat);
    // The six leaders; the first is "none".
    m_leaders.ResetContent();
    for (const char16_t* leader : {u"", u". . . . . .", u"- - - - - -", u"_ _ _ _ _ _", u"\u00B7 \u00B7 \u00B7 \u00B7", u"......"})
        m_leaders.AddString(leader);
    // The placeholder gives way to the loaded text at index 0, which puts the others back at 1 to
    // 5. m_nLeader is this index, so the order must stay.
    m_leaders.DeleteString(0);
    m_leaders.InsertString(0, Load(14941));
    m_leaders.SetCurSel(m_nLeader);
    EnableForSource();
    return TRUE;
}

// The number of levels, its spin control, the style level and the list belong to the styles
// choice; the format box belongs to the other.
void CWInsertTOCDlg::EnableForSource()
{
    const bool styles = m_nUseFormat == 0;
    for (int id : {55437, 55446, 55438, 55445})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(styles);
    if (CWnd* w = GetDlgItem(55423))
        w->EnableWindow(!styles);
}

// Does nothing until a row has been selected. The row is then found by the style's name, and map
// and list change together; a name not in the list changes neither.
void CWInsertTOCDlg::Commit()
{
    if (m_nEditedRow < 0)
        return;
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (m_list.GetItemText(row, 0) != m_strStyle)
            continue;
        if (m_nStyleLevel < 1) {
            m_levels.erase(m_strStyle);
            m_list.SetItemText(row, 1, u"");
        } else {
            m_levels[m_strStyle] = m_nStyleLevel;
            m_list.SetItemText(row, 1, Decimal(m_nStyleLevel));
        }
        return;
    }
}

// The old style's level must be fetched and committed before the members take the new row's
// values. If 5 was typed for one style and another row is clicked, the 5 is stored under the
// first. A refused value leaves the edits as they are.
void CWInsertTOCDlg::SelectRow(int row)
{
    if (!UpdateData(TRUE))
        return;
    Commit();
    if (row < 0 || row >= m_list.GetItemCount())
        return;
    m_strStyle = m_list.GetItemText(row, 0);
    const CString level = m_list.GetItemText(row, 1);
    // A style without a level shows 0, the same value that makes Commit remove it from the map.
    m_nStyleLevel = level.IsEmpty() ? 0 : _wtoi(level.GetString());
    SetDlgItemText(55447, m_strStyle);
    SetDlgItemText(55446, Decimal(m_nStyleLevel));
    m_nEditedRow = row;
}

BOOL CWInsertTOCDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr != nullptr && hdr->idFrom == 55445 && hdr->code == LVN_ITEMCHANGED) {
        // With old state 0 and new state 3 the test below gives 3, and the row is selected; with 3
        // and 0 it gives 0, so a row losing its selection is ignored.
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Only a state that is added selects the row.
        if ((change->uNewState & ~change->uOldState) != 0)
            SelectRow(change->iItem);
        *pResult = 0;
        return TRUE;
    }
    return CXHelpDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CWInsertTOCDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if ((id == 55448 || id == 55449) && code == BN_CLICKED) {
        // Set directly from the button clicked, so the controls can be switched without a full
        // exchange that a bad number elsewhere could refuse.
        m_nUseFormat = id == 55449 ? 1 : 0;
        EnableForSource();
        return TRUE;
    }
    if (id == 55446 && code == EN_KILLFOCUS) {
        if (UpdateData(TRUE))
            Commit();
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

// A refused value keeps the dialog open. Otherwise the pending level is committed and the dialog
// ends; the field itself is not touched here.
void CWInsertTOCDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    Commit();
    EndDialog(IDOK);
}

// The cast to BYTE loses nothing for levels the exchange has accepted, 1 to 9. Choosing a format
// without selecting one gives -1 + 1 = 0, which means styles.
void CWInsertTOCDlg::ApplyTo(GFieldTOC& field) const
{
    field.m_nLevels = BYTE(m_nLevels);
    field.m_nLeader = m_nLeader;
    field.m_levelMap = m_levels;
    field.m_nSource = m_nUseFormat ? m_nFormat + 1 : 0;
}
