/*
 * Manages a document's named styles: listing, creating, renaming, changing, deleting and applying
 * them, and giving them shortcut keys. A stored name starts with a four-character prefix, "(m) "
 * for a character style and "(M) " for a paragraph style, which the list leaves out. Messages
 * arrive in OnCommand, the handlers change the document's style array, and FillList and OnSelect
 * then bring the controls back in line. List rows carry array positions, so the list must be
 * refilled after the array changes. While m_bReady is false, OnCommand runs none of the handlers.
 */
#include "apps/qvwrite/dialogs/StylesDlg.h"

#include "apps/qvwrite/dialogs/TabDlg.h"
#include "apps/qvwrite/dialogs/TextProp.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/StyleDescription.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FormatOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>

namespace {
constexpr int kList = 55242, kName = 55353, kDescription = 55188, kCharStyle = 55146, kKey = 55142;
// Each pair is a check box and its bit in the modifier byte: the first and third box together give
// 1 + 4 = 5.
constexpr int kModifierBoxes[3][2] = {{55147, 1}, {55149, 2}, {55148, 4}};
constexpr int kNew = 55328, kRename = 55329, kModify = 55327, kDelete = 55326, kApply = 55110;

// Only A to Z are folded; accented and other letters have to match exactly.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool SameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    // The sizes are compared first, because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

bool StartsIgnoringCase(std::u16string_view text, std::u16string_view start)
{
    // An empty start matches every text.
    return text.size() >= start.size() && SameIgnoringCase(text.substr(0, start.size()), start);
}

// The name a user sees: without the four-character kind prefix.
std::u16string Shown(std::u16string_view stored) { return std::u16string(stored.size() > 4 ? stored.substr(4) : u""); }
} // namespace

CWNewStyleNameDlg::CWNewStyleNameDlg(CWnd* pParent) : CXHelpDialog(IDD, pParent) {}
CWNewStyleNameDlg::~CWNewStyleNameDlg() = default;

void CWNewStyleNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    // The edit's limit binds what the user enters, not text set by the program, so the name is cut
    // again when it is read back.
    if (!pDX->m_bSaveAndValidate)
        ::SendMessageW(::GetDlgItem(m_hWnd, 55268), EM_LIMITTEXT, CWStylesDlg::MaxName, 0);
    DDX_Text(pDX, 55268, m_strName);
    // The kind prefix and the name share 32 characters.
    if (pDX->m_bSaveAndValidate && m_strName.GetLength() > CWStylesDlg::MaxName)
        m_strName = m_strName.Left(CWStylesDlg::MaxName);
}

CWStylesDlg::CWStylesDlg(CWDocument* document, CTextBody* body, const std::u16string& selectionStyle, CWnd* pParent)
    : CXHelpDialog(IDD, pParent), m_pDoc(document), m_pBody(body), m_selectionStyle(selectionStyle)
{
}

CWStylesDlg::~CWStylesDlg() = default;

// Turns a row of the key list into a key code: row 3 is 'C', row 29 is '2' and row 41 is 116, the
// virtual key of F5. Row 0 and the -1 of an empty selection both give 0, no key.
WORD CWStylesDlg::KeyOfIndex(int index)
{
    if (index >= 1 && index <= 26)
        return WORD(u'A' + index - 1);
    if (index >= 27 && index <= 36)
        return WORD(u'0' + index - 27);
    if (index >= 37 && index <= 48)
        return WORD(112 + index - 37);
    return 0;
}

// The inverse of KeyOfIndex: 'C' gives 3 and 116 gives 41. A code the list does not offer shows as
// row 0, none.
int CWStylesDlg::IndexOfKey(WORD key)
{
    if (key >= u'A' && key <= u'Z')
        return key - u'A' + 1;
    if (key >= u'0' && key <= u'9')
        return key - u'0' + 27;
    if (key >= 112 && key <= 123)
        return key - 112 + 37;
    return 0;
}

std::u16string CWStylesDlg::Prefix() const
{
    return IsDlgButtonChecked(kCharStyle) == BST_CHECKED ? u"(m) " : u"(M) ";
}

// Looks up a full stored name and gives its array position, or -1. Case is ignored in the prefix
// too, so "(M) Note" also finds a style stored as "(m) Note"; callers learn the kind from name[1]
// of the entry found. The first match in array order wins, and entries with an empty name are
// unused slots.
int CWStylesDlg::FindStyle(const std::u16string& prefixed) const
{
    if (!m_pDoc)
        return -1;
    for (size_t i = 0; i < m_pDoc->namedStyles.size(); ++i)
        if (m_pDoc->namedStyles[i].name[0] && SameIgnoringCase(m_pDoc->namedStyles[i].Name(), prefixed))
            return int(i);
    return -1;
}

int CWStylesDlg::SelectedStyle() const
{
    const int row = m_list.m_hWnd ? m_list.GetCurSel() : LB_ERR;
    // The row number will not do as an index: unused slots have no row, so the array position
    // comes from the item data.
    return row == LB_ERR ? -1 : int(m_list.GetItemData(row));
}

// Compares whole shown names, without prefix. When nothing matches, the old selection stays, which
// OnNew relies on to find its base style.
bool CWStylesDlg::SelectName(const std::u16string& name)
{
    for (int row = 0; row < m_list.GetCount(); ++row) {
        CString text;
        m_list.GetText(row, text);
        if (SameIgnoringCase(text.GetString(), name)) {
            m_list.SetCurSel(row);
            return true;
        }
    }
    return false;
}

void CWStylesDlg::FillList()
{
    m_list.SetRedraw(FALSE);
    // This drops the selection as well, so callers select a row again afterwards.
    m_list.ResetContent();
    if (m_pDoc)
        for (size_t i = 0; i < m_pDoc->namedStyles.size(); ++i)
            if (m_pDoc->namedStyles[i].name[0]) {
                // The item data belongs to the row AddString returns, which need not be the last
                // one.
                const int row = m_list.AddString(Shown(m_pDoc->namedStyles[i].Name()).c_str());
                m_list.SetItemData(row, DWORD_PTR(i));
            }
    m_list.SetRedraw(TRUE);
}

BOOL CWStylesDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    m_list.SubclassDlgItem(kList, this);
    m_keys.SubclassDlgItem(kKey, this);
    m_name.SubclassDlgItem(kName, this);
    m_name.SetLimitText(MaxName);
    // The key list: none, the letters, the digits, F1 to F12.
    m_keys.ResetContent();
    CString none;
    none.LoadString(10108);
    m_keys.AddString(none);
    // Row i has to hold key i, as ReadShortcut passes the selected row straight to KeyOfIndex.
    for (int i = 1; i <= 48; ++i) {
        const WORD key = KeyOfIndex(i);
        CString text;
        if (key >= 112)
            text.Format(u"F%d", int(key) - 111);
        else
            text = CString(char16_t(key), 1);
        m_keys.AddString(text);
    }
    FillList();
    // From here on OnCommand reacts to the controls; until now they were only being filled.
    m_bReady = true;
    int first = 0;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        CString text;
        m_list.GetText(row, text);
        // The first row that begins with the selection's style is chosen. With no match, or an
        // empty style name, it is row 0.
        if (StartsIgnoringCase(text.GetString(), m_selectionStyle)) {
            first = row;
            break;
        }
    }
    if (m_list.GetCount() > 0)
        m_list.SetCurSel(first);
    OnSelect();
    // OnSelect has just enabled Apply, so this has to come after it. Apply becomes available at
    // the next selection in the list.
    if (CWnd* apply = GetDlgItem(kApply))
        apply->EnableWindow(FALSE);
    return TRUE;
}

void CWStylesDlg::ReadShortcut(BYTE& modifiers, WORD& key) const
{
    modifiers = 0;
    for (const auto& box : kModifierBoxes)
        if (IsDlgButtonChecked(box[0]) == BST_CHECKED)
            modifiers |= BYTE(box[1]);
    key = KeyOfIndex(m_keys.GetCurSel());
}

void CWStylesDlg::ShowShortcut(BYTE modifiers, WORD key)
{
    // The old flag is put back instead of plain true, so a call made while the handlers are
    // already switched off does not switch them on early.
    const bool ready = m_bReady;
    m_bReady = false;
    for (const auto& box : kModifierBoxes)
        CheckDlgButton(box[0], (modifiers & box[1]) ? BST_CHECKED : BST_UNCHECKED);
    m_keys.SetCurSel(IndexOfKey(key));
    m_bReady = ready;
}

void CWStylesDlg::ShowDescription()
{
    CString name;
    m_name.GetWindowText(name);
    const int row = m_list.GetCurSel();
    CString shown;
    if (row != LB_ERR)
        m_list.GetText(row, shown);
    const int index = FindStyle(Prefix() + std::u16string(shown.GetString()));
    CString text;
    if (index >= 0) {
        const NamedStyleEntry& e = m_pDoc->namedStyles[size_t(index)];
        // The second character of the stored name decides the kind: 'm' is a character style,
        // whose description leaves out paragraph formats.
        const bool character = e.name[1] == u'm';
        if (character)
            text = DescribeCharacterStyle(nullptr, TRUE, e, m_pDoc->FontStyleAt(e.font));
        else
            text = DescribeParagraphStyle(m_pDoc->ParaStyleAt(e.para), m_pDoc->FontStyleAt(e.font), e, TRUE);
        // The controls follow the entry found, so ReadShortcut and Prefix afterwards speak of the
        // style shown.
        ShowShortcut(e.type, WORD(e.code));
        const bool ready = m_bReady;
        m_bReady = false;
        CheckDlgButton(kCharStyle, character ? BST_CHECKED : BST_UNCHECKED);
        m_bReady = ready;
    }
    // Without a matching style the text is empty, which clears the description of the previous
    // one.
    SetDlgItemText(kDescription, text);
}

void CWStylesDlg::EnableForFound(bool found)
{
    for (int id : {kCharStyle, kKey, kModifierBoxes[0][0], kModifierBoxes[1][0], kModifierBoxes[2][0], kDelete, kModify,
                   kRename})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(found);
}

void CWStylesDlg::OnSelect()
{
    const int row = m_list.GetCurSel();
    CString shown;
    if (row != LB_ERR)
        m_list.GetText(row, shown);
    const bool ready = m_bReady;
    // Setting the text makes the edit send EN_CHANGE, which would run OnNameChanged in the middle
    // of this update.
    m_bReady = false;
    m_name.SetWindowText(shown);
    m_bReady = ready;
    ShowDescription();
    EnableForFound(row != LB_ERR);
    // The name in the edit is now that of an existing style, so there is nothing new to create.
    if (CWnd* w = GetDlgItem(kNew))
        w->EnableWindow(FALSE);
    m_name.SetFocus();
    // The whole name is selected, so typing replaces it.
    m_name.SetSel(0, -1);
    if (CWnd* apply = GetDlgItem(kApply))
        apply->EnableWindow(row != LB_ERR);
}

void CWStylesDlg::OnNameChanged()
{
    CString typed;
    m_name.GetWindowText(typed);
    // Only a full name counts: with a style "Heading", typing "Head" finds nothing and enables
    // New, and the remaining letters turn New off again.
    const bool found = !typed.IsEmpty() && SelectName(typed.GetString());
    EnableForFound(found);
    if (CWnd* w = GetDlgItem(kNew))
        w->EnableWindow(!found && !typed.IsEmpty());
    ShowDescription();
}

void CWStylesDlg::OnNew()
{
    if (!m_pDoc)
        return;
    CString typed;
    m_name.GetWindowText(typed);
    if (typed.IsEmpty())
        return;
    // The row still selected in the list is the style the new one starts from; typing an unknown
    // name has not moved it.
    const int row = m_list.GetCurSel();
    CString shown;
    if (row != LB_ERR)
        m_list.GetText(row, shown);
    // This finds character styles too, since the lookup ignores case, and the next line reads the
    // real kind.
    const int base = FindStyle(u"(M) " + std::u16string(shown.GetString()));
    const bool character = base >= 0 && m_pDoc->namedStyles[size_t(base)].name[1] == u'm';
    // Prefix reads this box, so it must be set before the name is put together.
    CheckDlgButton(kCharStyle, character ? BST_CHECKED : BST_UNCHECKED);
    NamedStyleEntry e;
    e.SetName(Prefix() + std::u16string(typed.GetString()).substr(0, MaxName));
    if (base >= 0) {
        // The new entry first shares the base style's formats by index; confirming the sheet gives
        // it entries of its own.
        e.font = m_pDoc->namedStyles[size_t(base)].font;
        e.para = m_pDoc->namedStyles[size_t(base)].para;
    } else {
        e.font = 0;
        e.para = 0;
    }
    BYTE modifiers = 0;
    WORD key = 0;
    ReadShortcut(modifiers, key);
    e.type = modifiers;
    e.code = SHORT(key);
    const int added = m_pDoc->AddNamedStyle(e, TRUE);
    // The new style needs its row and has to be selected before OnModify, which works on the
    // selected style, and so does OnDelete if the sheet is cancelled.
    FillList();
    SelectName(Shown(m_pDoc->namedStyles[size_t(added)].Name()));
    // Without a style name for the selection, the sheet starts from the formats in the text
    // instead of those of the base style.
    if (OnModify(m_selectionStyle.empty()) == 0) {
        // A new style whose formats were never confirmed does not stay.
        OnDelete();
        return;
    }
    OnSelect();
}

void CWStylesDlg::OnRename()
{
    const int index = SelectedStyle();
    if (!m_pDoc || index < 0)
        return;
    const int row = m_list.GetCurSel();
    CWNewStyleNameDlg ask(this);
    ask.m_strName = Shown(m_pDoc->namedStyles[size_t(index)].Name()).c_str();
    if (ask.DoModal() != IDOK || ask.m_strName.IsEmpty())
        return;
    NamedStyleEntry e = m_pDoc->namedStyles[size_t(index)];
    // The prefix is carried over, so renaming does not change the style's kind.
    const std::u16string prefix(e.Name().substr(0, 4));
    e.SetName(prefix + std::u16string(ask.m_strName.GetString()).substr(0, MaxName));
    m_pDoc->UpdateNamedStyle(e, index);
    m_pDoc->SetModifiedFlag(TRUE);
    FillList();
    m_list.SetCurSel(row);
    OnSelect();
}

// Gives 1 when the sheet was confirmed, else 0. The text body is passed on only when the formats
// should come from the selection.
int CWStylesDlg::OnModify(bool fromSelection)
{
    const int index = SelectedStyle();
    if (!m_pDoc || index < 0)
        return 0;
    const int done = ModifyNamedStyle(m_pDoc, fromSelection ? m_pBody : nullptr, index);
    ShowDescription();
    return done;
}

// Opens the text properties sheet on a named style and stores the result if it is confirmed. The
// sheet works on local copies, so cancelling leaves the document as it was.
int ModifyNamedStyle(CWDocument* doc, CTextBody* body, int index)
{
    if (!doc || index < 0 || index >= int(doc->namedStyles.size()))
        return 0;
    // A copy, not a reference: it must still hold the old name, shortcut and indices while the
    // document's entries are replaced below.
    const NamedStyleEntry old = doc->namedStyles[size_t(index)];
    const bool character = old.name[1] == u'm';
    GFontStyle font = doc->FontStyleAt(old.font);
    GParaStyle para = doc->ParaStyleAt(old.para);
    if (body) {
        // The formats come from the first selected character, whichever way the selection was
        // made, or from the caret.
        const int at = body->selStart != body->selEnd ? std::min(body->selStart, body->selEnd) : body->caretPos;
        font = body->GetFontStyleAt(at);
        para = body->GetParaFormatAt(at);
    }
    const GParaStyle paraBefore = para;
    CWTextProp::Inputs in;
    in.font = &font;
    // A character style hands the sheet neither paragraph format nor tabs.
    if (!character) {
        in.para = &para;
        in.tabs = &para.m_tabs;
    }
    CWTextProp sheet(in);
    if (!character && sheet.m_tabs) {
        // Tab stops lie between the style's indents and the widest text area of the document.
        int lower = 0;
        if (para.m_nLeftIndent.defined)
            lower = std::max<int>(lower, para.m_nLeftIndent.value);
        if (para.m_nFirstIndent.defined)
            lower = std::max<int>(lower, para.m_nFirstIndent.value);
        int widest = 0;
        for (int s = 0; s < doc->GetSectionCount(); ++s)
            widest = std::max<int>(widest, doc->GetSection(s).format.PrintableWidth());
        if (para.m_nRightIndent.defined)
            widest -= para.m_nRightIndent.value;
        sheet.m_tabs->m_nLower = lower;
        // Large indents could push the upper bound below the lower one; the range then shrinks to
        // a single value.
        sheet.m_tabs->m_nUpper = std::max(lower, widest);
    }
    if (sheet.DoModal() != 1)
        return 0;
    FontStyleEntry newFont;
    newFont.SetName(old.Name());
    newFont.type = old.type; // the entry's number carries the style's shortcut
    newFont.code = old.code;
    newFont.value = font;
    ParaStyleEntry newPara;
    newPara.SetName(old.Name());
    newPara.value = character ? paraBefore : para;
    // The undo step is made while the style still has its old formats, so it has to stay ahead of
    // the updates below.
    if (doc->recordUndo == 1 && doc->undoStack) {
        auto* op = new CWOpModifyFontStyle(doc, index);
        // The stack owns the step once it takes it.
        if (!doc->undoStack->Push(op))
            delete op;
    }
    NamedStyleEntry updated = old;
    updated.font = doc->AddFontStyle(newFont, FALSE);
    // The shortcut is also written to the font entry at the returned index, whichever entry that
    // is, so both places agree.
    doc->fontStyles[size_t(updated.font)].type = old.type;
    doc->fontStyles[size_t(updated.font)].code = old.code;
    // A character style keeps its old paragraph index.
    if (!character)
        updated.para = doc->AddParaStyle(newPara, FALSE);
    doc->UpdateNamedStyle(updated, index);
    doc->LockLayout(0);
    doc->LockLayout(1);
    return 1;
}

void CWStylesDlg::OnDelete()
{
    if (!m_pDoc)
        return;
    const int row = m_list.GetCurSel();
    CString shown;
    if (row != LB_ERR)
        m_list.GetText(row, shown);
    // The style is looked up by its shown name, so the right row must be selected before this is
    // called, as OnNew makes sure.
    const int index = FindStyle(Prefix() + std::u16string(shown.GetString()));
    if (index < 0)
        return;
    m_pDoc->DeleteNamedStyle(index);
    // Refilling renews the positions held by the rows, which the deletion may have shifted.
    FillList();
    if (m_list.GetCount() > 0)
        m_list.SetCurSel(0);
    // With an empty list this clears the name and disables the style buttons.
    OnSelect();
}

void CWStylesDlg::OnShortcutChanged()
{
    const int index = SelectedStyle();
    if (!m_pDoc || index < 0)
        return;
    BYTE modifiers = 0;
    WORD key = 0;
    ReadShortcut(modifiers, key);
    NamedStyleEntry& e = m_pDoc->namedStyles[size_t(index)];
    // Key 0 means no shortcut and may be shared by many styles, so it is not checked.
    if (key != 0)
        for (const NamedStyleEntry& other : m_pDoc->namedStyles)
            if (other.name[0] && WORD(other.code) == key && other.type == modifiers) {
                AfxMessageBox(14640, MB_OK | MB_ICONEXCLAMATION);
                // The choice is refused and the controls go back to the shortcut the style still
                // has.
                ShowShortcut(e.type, WORD(e.code));
                return;
            }
    e.type = modifiers;
    e.code = SHORT(key);
    // The font entry repeats the shortcut; the index is checked before it is used on the array.
    if (e.font >= 0 && e.font < int(m_pDoc->fontStyles.size())) {
        m_pDoc->fontStyles[size_t(e.font)].type = modifiers;
        m_pDoc->fontStyles[size_t(e.font)].code = SHORT(key);
    }
    m_pDoc->SetModifiedFlag(TRUE);
    ShowDescription();
}

void CWStylesDlg::OnCharacterStyleClicked()
{
    const int index = SelectedStyle();
    if (!m_pDoc || index < 0)
        return;
    // Changing this one letter changes the kind. The style can still be found by its name, because
    // lookups ignore case.
    m_pDoc->namedStyles[size_t(index)].name[1] = IsDlgButtonChecked(kCharStyle) == BST_CHECKED ? u'm' : u'M';
    m_pDoc->SetModifiedFlag(TRUE);
    ShowDescription();
}

void CWStylesDlg::OnApply()
{
    if (!m_pDoc || !m_pBody)
        return;
    // A selection made backwards has its start behind its end, so the two are put in order.
    int start = std::min(m_pBody->selStart, m_pBody->selEnd), end = std::max(m_pBody->selStart, m_pBody->selEnd);
    // With nothing selected, the body decides which range the style applies to.
    if (start == end)
        m_pBody->GetCommandRange(start, end);
    CString typed;
    m_name.GetWindowText(typed);
    // The typed name counts here, not the selected row, and styles of both kinds are found.
    const int index = FindStyle(u"(M) " + std::u16string(typed.GetString()));
    if (index >= 0) {
        // The two LockLayout calls enclose the change and have to stay paired in this order.
        m_pDoc->LockLayout(0);
        m_pBody->ApplyStyle(start, end, index);
        m_pDoc->LockLayout(1);
    }
    // Apply stays off until a list selection runs OnSelect again.
    if (CWnd* apply = GetDlgItem(kApply))
        apply->EnableWindow(FALSE);
}

BOOL CWStylesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Before the controls are ready, and while a handler updates them itself, messages go straight
    // to the base class.
    if (m_bReady) {
        switch (id) {
        case kList:
            if (code == LBN_SELCHANGE)
                OnSelect();
            else if (code == LBN_DBLCLK)
                OnModify(false);
            // Every notification of the list, name and key controls ends here, also those that
            // start nothing.
            return TRUE;
        case kName:
            if (code == EN_CHANGE)
                OnNameChanged();
            return TRUE;
        case kKey:
            if (code == CBN_SELCHANGE)
                OnShortcutChanged();
            return TRUE;
        default: break;
        }
        if (code == BN_CLICKED) {
            switch (id) {
            case kNew: OnNew(); return TRUE;
            case kRename: OnRename(); return TRUE;
            case kModify: OnModify(false); return TRUE;
            case kDelete: OnDelete(); return TRUE;
            case kApply: OnApply(); return TRUE;
            case kCharStyle: OnCharacterStyleClicked(); return TRUE;
            default: break;
            }
            // A click on any modifier box changes the shortcut just like a new key does.
            for (const auto& box : kModifierBoxes)
                if (box[0] == id) {
                    OnShortcutChanged();
                    return TRUE;
                }
        }
    }
    // Whatever is not handled above, such as OK and Cancel, is left to the base class.
    return CXHelpDialog::OnCommand(wParam, lParam);
}
