/*
 * Implements the in-place input elements of a field control and the manager that switches between
 * them. CFCtlManager::Activate destroys the previous child window, creates the one for the
 * requested type and clears its modified state. Values enter through SetValue as text and leave
 * through GetValue, with lists and combos translating between display text and value. User input
 * comes back as reflected notifications, which go through Notify to ReportChange and so to the
 * control's event. The elements share the manager's one background brush, and most calls do
 * nothing or give an empty result while no window exists.
 */
#include "servers/fieldctl/control/FieldCtl.h"

#include "platform/com/OleAuto.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WndMsgMap.h"
#include "servers/fieldctl/control/FieldCtrl.h"

#include <algorithm>

#ifndef EM_SCROLLCARET
#define EM_SCROLLCARET 0x00B7
#endif
#ifndef CB_SETEDITSEL
#define CB_SETEDITSEL 0x0142
#endif

namespace {

// Used only when the windows are created; the message maps reflect notifications to the child
// itself, so no handler looks these ids up.
constexpr UINT kEditId = 1010;
constexpr UINT kComboId = 1011;
constexpr UINT kCheckId = 1013;
constexpr UINT kListId = 1014;

bool HasWindow(CWnd* w) { return w && w->m_hWnd; }

} // namespace

CString FieldValueText(const VARIANT& value)
{
    // A null BSTR is a valid empty string, so it must not reach CString as a null pointer.
    if (value.vt == VT_BSTR)
        return CString(value.bstrVal ? value.bstrVal : u"");
    VARIANT text;
    VariantInit(&text);
    CString out;
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        out = text.bstrVal ? text.bstrVal : u"";
    // Also valid after a failed conversion, because VariantInit left the variant empty.
    VariantClear(&text);
    return out;
}

// ---- base ----

CFCtl::~CFCtl() = default;

CWnd* CFCtl::Self() { return nullptr; }

int CFCtl::GetModified() { return m_nModified; }
void CFCtl::SetModified(int nModified) { m_nModified = nModified; }
CString CFCtl::GetValue() { return CString(); }
CString CFCtl::GetDisplayText(const CString& value) { return value; }
void CFCtl::SetValue(const VARIANT&) {}
void CFCtl::ResetList() {}
BOOL CFCtl::AddListItem(const CString&, const CString&) { return FALSE; }

void CFCtl::Move(const RECT& rect)
{
    CWnd* w = GetWindow();
    if (!w)
        return;
    w->SetWindowPos(nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The font in the window belongs to this object once SetFieldFont has accepted it. The saved font
// goes in first and the other is deleted afterwards, so the window never holds a deleted font.
void CFCtl::PutBackSavedFont()
{
    CWnd* w = GetWindow();
    if (!w)
        return;
    auto current = reinterpret_cast<HFONT>(w->SendMessage(WM_GETFONT));
    if (current) {
        w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hSavedFont), FALSE);
        if (current != m_hSavedFont)
            DeleteObject(current);
    }
}

// Takes ownership of hFont when a window exists. With a window fresh on the system font,
// WM_GETFONT gives null: setting A saves null, and setting B later puts null back, deletes A and
// installs B. A null hFont changes nothing but still gives TRUE with a window.
BOOL CFCtl::SetFieldFont(HFONT hFont)
{
    CWnd* w = GetWindow();
    if (!w || !hFont)
        return w != nullptr;
    PutBackSavedFont();
    m_hSavedFont = reinterpret_cast<HFONT>(w->SendMessage(WM_GETFONT));
    w->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), TRUE);
    return TRUE;
}

CWnd* CFCtl::GetWindow()
{
    CWnd* w = Self();
    return HasWindow(w) ? w : nullptr;
}

int CFCtl::GetType() { return m_nType; }

// Does nothing without a window, so DeactivateAll can call it on each element. The focus goes to
// the parent and the font is released while the window still exists; the object itself stays and
// can be activated again.
void CFCtl::Deactivate()
{
    CWnd* w = GetWindow();
    if (!w)
        return;
    if (CWnd* parent = w->GetParent())
        parent->SetFocus();
    PutBackSavedFont();
    m_hSavedFont = nullptr;
    w->DestroyWindow();
}

void CFCtl::Activate(const RECT&, CWnd*) { m_hSavedFont = nullptr; }

// Kind 3 goes through the manager, which reads the value from the active element rather than from
// the sender.
void CFCtl::Notify(int nKind)
{
    CFFieldCtrl* control = m_pOwner ? m_pOwner->GetControl() : nullptr;
    if (!control)
        return;
    switch (nKind) {
    case 1: control->FireLookupListRefill(); break;
    case 2: control->FireGetControlName(); break;
    case 3: m_pOwner->ReportChange(); break;
    default: break;
    }
}

LONG CFCtl::GetCheckType() { return 0; }
void CFCtl::SetCheckType(LONG) {}
void CFCtl::SetCheckText(BOOL, const CString&, BOOL) {}
CString CFCtl::GetCheckText(BOOL, BOOL*) { return CString(); }
void CFCtl::SetCaption(const CString&) {}
void CFCtl::FinishEditing() {}

// Null means that no colours were set. The returned brush belongs to the manager and lasts only
// until the next colour request or deactivation, so callers must not delete it.
HBRUSH CFCtl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    CWnd* own = GetWindow();
    CFFieldCtrl* control = m_pOwner ? m_pOwner->GetControl() : nullptr;
    if (!own || !pWnd || !control || !pDC)
        return nullptr;
    // Child windows are accepted too, which covers the edit inside a combo box.
    if (pWnd->m_hWnd != own->m_hWnd && !::IsChild(own->m_hWnd, pWnd->m_hWnd))
        return nullptr;
    COLORREF fore = control->TranslateColor(control->GetForeColor());
    COLORREF back = control->TranslateColor(control->GetBackColor());
    HBRUSH brush = m_pOwner->RemakeBrush(fore, back, control->m_nPatternStyle);
    pDC->SetTextColor(fore);
    pDC->SetBkColor(back);
    // Text is drawn without a filled box behind it, so a pattern in the brush stays visible.
    pDC->SetBkMode(TRANSPARENT);
    return brush;
}

int CFCtl::EraseBackground(CDC* pDC)
{
    CFFieldCtrl* control = m_pOwner ? m_pOwner->GetControl() : nullptr;
    if (control && pDC)
        control->PaintFieldBackground(pDC);
    return 0;
}

// ---- edit ----

BEGIN_MESSAGE_MAP(CFCtlEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, &CFCtlEdit::OnChange)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFCtlEdit::~CFCtlEdit()
{
    if (m_hWnd)
        CEdit::DestroyWindow();
}

// The edit window keeps its own modify flag, so m_nModified is not used for this element.
int CFCtlEdit::GetModified() { return m_hWnd ? (GetModify() ? 1 : 0) : 0; }

void CFCtlEdit::SetModified(int nModified)
{
    if (m_hWnd)
        SetModify(nModified != 0);
}

CString CFCtlEdit::GetValue()
{
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    return text;
}

// Setting the text can raise EN_CHANGE and thus a change report that marks the field modified; the
// manager's SetValue clears the state afterwards for that reason.
void CFCtlEdit::SetValue(const VARIANT& value)
{
    if (m_hWnd)
        SetWindowText(FieldValueText(value));
}

// Takes only the width from rect and keeps the present window height.
void CFCtlEdit::Move(const RECT& rect)
{
    if (!m_hWnd)
        return;
    CRect r;
    CEdit::GetWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, rect.right - rect.left, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CFCtlEdit::GetWindow() { return m_hWnd ? this : nullptr; }

void CFCtlEdit::Activate(const RECT& rect, CWnd* pParent)
{
    CFCtl::Activate(rect, pParent);
    if (!m_hWnd)
        Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rect, pParent, kEditId);
}

void CFCtlEdit::FinishEditing()
{
    if (!m_hWnd)
        return;
    // A start of -1 removes the selection; the next message scrolls the caret into view.
    SetSel(-1, -1);
    SendMessage(EM_SCROLLCARET);
}

void CFCtlEdit::OnChange() { Notify(3); }
HBRUSH CFCtlEdit::CtlColor(CDC* pDC, UINT nCtlColor) { return CFCtl::OnCtlColor(pDC, this, nCtlColor); }
BOOL CFCtlEdit::OnEraseBkgnd(CDC* pDC) { return EraseBackground(pDC); }

// ---- check box ----

BEGIN_MESSAGE_MAP(CFCtlCheck, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, &CFCtlCheck::OnClicked)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFCtlCheck::~CFCtlCheck()
{
    if (m_hWnd)
        CButton::DestroyWindow();
}

// Reads a value text as a state. Unless bit 1 is set, an empty text and texts made only of the
// characters tested below, such as "0.00" or "-0E0", are unchecked, as are m_strFalse in its exact
// case and "false" or "no" in any case. "10" or any other word is checked.
BOOL CFCtlCheck::IsCheckedValue(const CString& value) const
{
    if (m_nCheckType & 2)
        return value.IsEmpty();
    bool numericZero = true;
    for (int i = 0; i < value.GetLength(); ++i) {
        char16_t c = value[i];
        if (c != u'-' && c != u'0' && c != u'.' && c != u'E' && c != u'e') {
            numericZero = false;
            break;
        }
    }
    if (numericZero)
        return FALSE;
    if (value == m_strFalse)
        return FALSE;
    CString upper = value;
    upper.MakeUpper();
    return upper != u"FALSE" && upper != u"NO";
}

CString CFCtlCheck::GetValue()
{
    BOOL checked = m_hWnd && GetCheck() == BST_CHECKED;
    // With bit 0 set, a checked box yields "0" and an unchecked one "1".
    if (m_nCheckType & 1)
        checked = !checked;
    return checked ? CString(u"1") : CString(u"0");
}

CString CFCtlCheck::GetDisplayText(const CString& value) { return IsCheckedValue(value) ? m_strTrue : m_strFalse; }

void CFCtlCheck::SetValue(const VARIANT& value)
{
    if (!m_hWnd)
        return;
    // A VT_BOOL is taken directly; other types go through their text and the rules of
    // IsCheckedValue.
    BOOL checked = value.vt == VT_BOOL ? value.boolVal != 0 : IsCheckedValue(FieldValueText(value));
    SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(!(m_nCheckType & 2));
}

CWnd* CFCtlCheck::GetWindow() { return m_hWnd ? this : nullptr; }

void CFCtlCheck::Activate(const RECT& rect, CWnd* pParent)
{
    CFCtl::Activate(rect, pParent);
    if (!m_hWnd) {
        if (Create(u"", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, rect, pParent, kCheckId))
            EnableWindow(!(m_nCheckType & 2));
        // Raised after the creation, because SetCaption has no effect without a window.
        Notify(2);
    }
}

// Bit 0 records whether the text's state and the value it returns differ, so that the
// container's pair of calls (TRUE, text, !inverted) and (FALSE, text, inverted) both keep it.
void CFCtlCheck::SetCheckText(BOOL bIndex, const CString& text, BOOL bReturnValue)
{
    (bIndex ? m_strTrue : m_strFalse) = text;
    // (TRUE, text, FALSE) and (FALSE, text, TRUE) differ and set the bit; equal flags clear it, so
    // the last call decides.
    if ((bIndex != FALSE) != (bReturnValue != FALSE))
        m_nCheckType |= 1;
    else
        m_nCheckType &= ~1;
}

CString CFCtlCheck::GetCheckText(BOOL bIndex, BOOL* pbReturnValue)
{
    // The reverse of SetCheckText: with bit 0 set, index TRUE reports FALSE. The pointer may be
    // null.
    if (pbReturnValue)
        *pbReturnValue = (m_nCheckType & 1) ? !bIndex : (bIndex != FALSE);
    return bIndex ? m_strTrue : m_strFalse;
}

void CFCtlCheck::SetCaption(const CString& text)
{
    if (m_hWnd)
        SetWindowText(text);
}

void CFCtlCheck::FinishEditing()
{
    if (m_hWnd)
        if (CWnd* parent = CButton::GetParent())
            parent->SetFocus();
}

// BS_AUTOCHECKBOX has already toggled the box when the click arrives, so the reported value is the
// new one.
void CFCtlCheck::OnClicked()
{
    SetModified(1);
    EnableWindow(!(m_nCheckType & 2));
    Notify(3);
}

HBRUSH CFCtlCheck::CtlColor(CDC* pDC, UINT nCtlColor) { return CFCtl::OnCtlColor(pDC, this, nCtlColor); }
BOOL CFCtlCheck::OnEraseBkgnd(CDC* pDC) { return EraseBackground(pDC); }

// ---- lookup ----

void CFLookupMap::Set(const CString& item, const CString& data)
{
    // A repeated text gets the new value but keeps its place, and DisplayOf depends on that order.
    for (auto& e : m_entries)
        if (e.first == item) {
            e.second = data;
            return;
        }
    m_entries.emplace_back(item, data);
}

// The pointer refers into the vector and is good only until the next Set or Clear.
const CString* CFLookupMap::Find(const CString& item) const
{
    for (const auto& e : m_entries)
        if (e.first == item)
            return &e.second;
    return nullptr;
}

// With the entries Red=1 and Crimson=1, the value "1" shows as "Red"; an unlisted "7" shows as
// "7".
CString CFLookupMap::DisplayOf(const CString& value) const
{
    for (const auto& e : m_entries)
        if (e.second == value)
            return e.first;
    return value;
}

namespace {

// An entry with empty data stands for its own text, and so does a text that has no entry.
CString MappedValue(const CFLookupMap& map, const CString& text)
{
    const CString* v = map.Find(text);
    return v && !v->IsEmpty() ? *v : text;
}

} // namespace

// ---- list ----

BEGIN_MESSAGE_MAP(CFCtlList, CListBox)
    ON_CONTROL_REFLECT(LBN_SELCHANGE, &CFCtlList::OnSelChange)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CFCtlList::~CFCtlList()
{
    if (m_hWnd)
        CListBox::DestroyWindow();
}

CString CFCtlList::GetValue()
{
    CString text;
    if (!m_hWnd)
        return text;
    int sel = GetCurSel();
    if (sel >= 0)
        GetText(sel, text);
    return MappedValue(m_map, text);
}

CString CFCtlList::GetDisplayText(const CString& value) { return m_map.DisplayOf(value); }

void CFCtlList::SetValue(const VARIANT& value)
{
    if (!m_hWnd)
        return;
    CString display = GetDisplayText(FieldValueText(value));
    // The search starts at the top and matches the beginning of an entry; without a match the
    // first entry is selected.
    if (SelectString(-1, display) < 0)
        SetCurSel(0);
}

void CFCtlList::ResetList()
{
    if (m_hWnd)
        ResetContent();
    m_map.Clear();
}

BOOL CFCtlList::AddListItem(const CString& item, const CString& data)
{
    if (m_hWnd)
        AddString(item);
    m_map.Set(item, data);
    return TRUE;
}

CWnd* CFCtlList::GetWindow() { return m_hWnd ? this : nullptr; }

void CFCtlList::Activate(const RECT& rect, CWnd* pParent)
{
    CFCtl::Activate(rect, pParent);
    if (!m_hWnd) {
        // LBS_NOTIFY is needed for the selection messages that OnSelChange handles.
        Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, rect, pParent, kListId);
        // Asked for only once the window exists, since the manager passes no list items on before
        // that.
        Notify(1);
    }
}

void CFCtlList::OnSelChange()
{
    SetModified(1);
    Notify(3);
}

HBRUSH CFCtlList::CtlColor(CDC* pDC, UINT nCtlColor) { return CFCtl::OnCtlColor(pDC, this, nCtlColor); }
BOOL CFCtlList::OnEraseBkgnd(CDC* pDC) { return EraseBackground(pDC); }

// ---- combo ----

BEGIN_MESSAGE_MAP(CFCtlCombo, CComboBox)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, &CFCtlCombo::OnSelChange)
    ON_CONTROL_REFLECT(CBN_EDITCHANGE, &CFCtlCombo::OnEditChange)
    ON_CONTROL_REFLECT(CBN_SELENDOK, &CFCtlCombo::OnEditChange)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CFCtlCombo::~CFCtlCombo()
{
    if (m_hWnd)
        CComboBox::DestroyWindow();
}

// Reads the edit part, so typed text that is not in the list is returned as it stands.
CString CFCtlCombo::GetValue()
{
    CString text;
    if (m_hWnd)
        GetWindowText(text);
    return MappedValue(m_map, text);
}

CString CFCtlCombo::GetDisplayText(const CString& value) { return m_map.DisplayOf(value); }

void CFCtlCombo::SetValue(const VARIANT& value)
{
    if (!m_hWnd)
        return;
    CString display = GetDisplayText(FieldValueText(value));
    if (SelectString(-1, display) < 0)
        SetCurSel(0);
    // Must follow the selection, which overwrites the edit text. A value missing from the list is
    // thus still shown, although the first entry is selected.
    SetWindowText(display);
}

void CFCtlCombo::ResetList()
{
    if (m_hWnd)
        ResetContent();
    m_map.Clear();
}

BOOL CFCtlCombo::AddListItem(const CString& item, const CString& data)
{
    if (m_hWnd)
        AddString(item);
    m_map.Set(item, data);
    return TRUE;
}

void CFCtlCombo::Move(const RECT& rect)
{
    if (!m_hWnd)
        return;
    CRect client;
    CComboBox::GetClientRect(&client);
    // The height of a drop-down combo's window includes its opened list, so a field 20 high still
    // gets at least 100.
    int height = std::max({int(rect.bottom - rect.top), 100, client.Height()});
    SetWindowPos(nullptr, 0, 0, rect.right - rect.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CFCtlCombo::GetWindow() { return m_hWnd ? this : nullptr; }

void CFCtlCombo::Activate(const RECT& rect, CWnd* pParent)
{
    CFCtl::Activate(rect, pParent);
    if (!m_hWnd) {
        if (Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_SORT | CBS_DROPDOWN, rect, pParent, kComboId))
            Move(rect);
        Notify(1);
    }
}

void CFCtlCombo::FinishEditing()
{
    // Selects the whole edit text, from 0 to the end (-1).
    if (m_hWnd)
        SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void CFCtlCombo::OnSelChange()
{
    CString text;
    int sel = GetCurSel();
    if (sel >= 0)
        GetLBText(sel, text);
    // CBN_SELCHANGE arrives before the edit part is updated, and GetValue reads that part. Without
    // this copy the change report would carry the previous text.
    SetWindowText(text);
    SetModified(1);
    Notify(3);
}

void CFCtlCombo::OnEditChange()
{
    SetModified(1);
    Notify(3);
}

HBRUSH CFCtlCombo::CtlColor(CDC* pDC, UINT nCtlColor) { return CFCtl::OnCtlColor(pDC, this, nCtlColor); }

// The combo also receives colour requests from its own edit child, and the base accepts those as
// well.
HBRUSH CFCtlCombo::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CFCtl::OnCtlColor(pDC, pWnd, nCtlColor); }

BOOL CFCtlCombo::OnEraseBkgnd(CDC* pDC) { return EraseBackground(pDC); }

BOOL CFCtlCombo::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Only the combo's own client area gets the arrow; over its edit child pWnd differs and the
    // default cursor applies.
    if (pWnd == this && nHitTest == HTCLIENT) {
        ::SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return TRUE;
    }
    return CComboBox::OnSetCursor(pWnd, nHitTest, message);
}

// ---- set ----

CFCtlManager::CFCtlManager(CFFieldCtrl* pControl, CFCtl* edit, CFCtl* check, CFCtl* list, CFCtl* combo)
    : m_ctls{edit, check, list, combo}, m_pControl(pControl)
{
    // The four pointers must not be null. The elements are not owned: the destructor deletes only
    // the brush.
    for (CFCtl* c : m_ctls)
        c->m_pOwner = this;
}

CFCtlManager::~CFCtlManager()
{
    if (m_hBrush)
        DeleteObject(m_hBrush);
}

CFCtl* CFCtlManager::Find(int nType)
{
    for (CFCtl* c : m_ctls)
        if (c->GetType() == nType)
            return c;
    return nullptr;
}

// When the element is kept, rect is ignored and its value and modified state stay. An unknown type
// still gives 1 but leaves nothing active.
int CFCtlManager::Activate(int nType, const RECT& rect, CWnd* pParent)
{
    if (m_pActive && m_pActive->GetType() == nType && m_pActive->GetWindow())
        return 0;
    DeactivateAll();
    // Set before the element's Activate, because that raises events during which the container may
    // already fill the list through this manager.
    m_pActive = Find(nType);
    if (!m_pActive)
        return 1;
    m_pActive->Activate(rect, pParent);
    // Cleared last, so that filling during the activation does not count as a user's change.
    m_pActive->SetModified(0);
    if (CWnd* w = m_pActive->GetWindow())
        w->SetFocus();
    return 1;
}

// m_pActive stays set, so later calls must test for a window as well. The brush goes after the
// windows that paint with it.
void CFCtlManager::DeactivateAll()
{
    for (CFCtl* c : m_ctls)
        c->Deactivate();
    if (m_hBrush) {
        DeleteObject(m_hBrush);
        m_hBrush = nullptr;
    }
}

int CFCtlManager::GetModified() { return m_pActive ? m_pActive->GetModified() : 0; }

void CFCtlManager::SetModified(int nModified)
{
    if (m_pActive)
        m_pActive->SetModified(nModified);
}

LONG CFCtlManager::GetCheckType() { return m_pActive ? m_pActive->GetCheckType() : 0; }

void CFCtlManager::SetCheckType(LONG nType)
{
    if (m_pActive)
        m_pActive->SetCheckType(nType);
}

// No window is required here: the texts and the type are fields of the element and survive without
// one.
void CFCtlManager::SetCheckText(BOOL bIndex, const CString& text, BOOL bReturnValue)
{
    if (m_pActive)
        m_pActive->SetCheckText(bIndex, text, bReturnValue);
}

// With no active element *pbReturnValue is left untouched.
CString CFCtlManager::GetCheckText(BOOL bIndex, BOOL* pbReturnValue)
{
    return m_pActive ? m_pActive->GetCheckText(bIndex, pbReturnValue) : CString();
}

void CFCtlManager::SetCaption(const CString& text)
{
    if (m_pActive)
        m_pActive->SetCaption(text);
}

CString CFCtlManager::GetDisplayText(const CString& value)
{
    return m_pActive ? m_pActive->GetDisplayText(value) : value;
}

void CFCtlManager::SetValue(const VARIANT& value)
{
    if (m_pActive && m_pActive->GetWindow())
        m_pActive->SetValue(value);
    if (m_pActive)
        m_pActive->SetModified(0);
}

CString CFCtlManager::GetValue() { return m_pActive && m_pActive->GetWindow() ? m_pActive->GetValue() : CString(); }

void CFCtlManager::ResetList()
{
    // Requiring the window keeps the visible list and the lookup map in step.
    if (m_pActive && m_pActive->GetWindow())
        m_pActive->ResetList();
}

BOOL CFCtlManager::AddListItem(const CString& item, const CString& data)
{
    return m_pActive && m_pActive->GetWindow() ? m_pActive->AddListItem(item, data) : FALSE;
}

BOOL CFCtlManager::SetFieldFont(HFONT hFont)
{
    // On FALSE the font still belongs to the caller.
    return m_pActive && m_pActive->GetWindow() ? m_pActive->SetFieldFont(hFont) : FALSE;
}

CWnd* CFCtlManager::GetWindow() { return m_pActive ? m_pActive->GetWindow() : nullptr; }

void CFCtlManager::FinishEditing()
{
    if (m_pActive && m_pActive->GetWindow())
        m_pActive->FinishEditing();
}

void CFCtlManager::ReportChange()
{
    if (!m_pActive || !m_pControl)
        return;
    CString value = m_pActive->GetValue();
    m_pControl->FireUpdateUIText(value);
    // Set after the event, so a SetValue made by the container during it does not leave the field
    // unmodified.
    m_pActive->SetModified(1);
}

// Called for each colour request, so changed colours take effect at the next paint; the single
// handle kept here means the old brush must go first.
HBRUSH CFCtlManager::RemakeBrush(COLORREF fore, COLORREF back, LONG patternStyle)
{
    if (m_hBrush)
        DeleteObject(m_hBrush);
    m_hBrush = fieldctl::CreatePatternBrush(patternStyle, fore, back);
    return m_hBrush;
}
