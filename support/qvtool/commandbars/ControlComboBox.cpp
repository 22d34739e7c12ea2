#include "support/qvtool/commandbars/ControlComboBox.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Menu.h"
#include "platform/mfcui/Dc.h"
#include "platform/win/WString.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/internal/FieldEditor.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

IMPLEMENT_DYNCREATE(CXTPControlComboBox, CXTPControl)
IMPLEMENT_DYNCREATE(CXTPControlFontComboBox, CXTPControlComboBox)
IMPLEMENT_DYNCREATE(CXTPControlSizeComboBox, CXTPControlComboBox)

namespace {
bool EqualNoCase(const CString& a, LPCTSTR b) { return a.CompareNoCase(b) == 0; }
bool StartsNoCase(const CString& a, const CString& prefix)
{
    return a.GetLength() >= prefix.GetLength() && a.Left(prefix.GetLength()).CompareNoCase(prefix.GetString()) == 0;
}
} // namespace

CXTPControlComboBox::CXTPControlComboBox()
{
    m_controlType = xtpControlComboBox;
    m_nWidth = 100;
    // The drop-down list is the combo's popup bar.
    auto* list = new CXTPControlComboBoxList;
    SetCommandBar(list);
    list->InternalRelease();
}


int CXTPControlComboBox::AddString(LPCTSTR lpszString) { return InsertString(-1, lpszString); }

int CXTPControlComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    if (lpszString == nullptr)
        return -1;
    size_t at = nIndex < 0 || size_t(nIndex) > m_items.size() ? m_items.size() : size_t(nIndex);
    m_items.insert(m_items.begin() + std::ptrdiff_t(at), Item{CString(lpszString), 0});
    if (m_nCurSel >= int(at))
        ++m_nCurSel;
    return int(at);
}

int CXTPControlComboBox::DeleteItem(int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= m_items.size())
        return -1;
    m_items.erase(m_items.begin() + nIndex);
    if (m_nCurSel == nIndex)
        m_nCurSel = -1;
    else if (m_nCurSel > nIndex)
        --m_nCurSel;
    return int(m_items.size());
}

void CXTPControlComboBox::ResetContent()
{
    m_items.clear();
    m_nCurSel = -1;
}

CString CXTPControlComboBox::GetLBText(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)].text : CString();
}

DWORD_PTR CXTPControlComboBox::GetItemData(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)].data : DWORD_PTR(-1);
}

int CXTPControlComboBox::SetItemData(int nIndex, DWORD_PTR dwData)
{
    if (nIndex < 0 || size_t(nIndex) >= m_items.size())
        return -1;
    m_items[size_t(nIndex)].data = dwData;
    return 0;
}

int CXTPControlComboBox::SetCurSel(int nIndex)
{
    if (nIndex < -1 || nIndex >= int(m_items.size()))
        return -1;
    m_nCurSel = nIndex;
    m_strEditText = nIndex >= 0 ? m_items[size_t(nIndex)].text : CString();
    RedrawParent();
    return nIndex;
}

int CXTPControlComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    if (lpszFind == nullptr)
        return -1;
    for (size_t i = size_t(std::max(nIndexStart + 1, 0)); i < m_items.size(); ++i)
        if (EqualNoCase(m_items[i].text, lpszFind))
            return int(i);
    return -1;
}

int CXTPControlComboBox::FindString(int nIndexStart, LPCTSTR lpszFind) const
{
    if (lpszFind == nullptr)
        return -1;
    CString prefix(lpszFind);
    for (size_t i = size_t(std::max(nIndexStart + 1, 0)); i < m_items.size(); ++i)
        if (StartsNoCase(m_items[i].text, prefix))
            return int(i);
    return -1;
}

class CXTPControlComboBox::FieldOwner : public qvtool::FieldEditor::Owner {
public:
    explicit FieldOwner(CXTPControlComboBox* combo) : m_combo(combo) {}
    void OnFieldCommit(const CString& strText, int nStep) override
    {
        if (!m_combo->TypeAndExecute(strText.GetString()))
            m_combo->RedrawParent(); // a disabled combo keeps its own text
        if (nStep != 0)
            qvtool::MoveToNextField(m_combo, nStep);
    }
    void OnFieldCancel() override { m_combo->RedrawParent(); }
    BOOL OnFieldKey(UINT nVirtKey, BOOL bAlt) override
    {
        if (bAlt || nVirtKey == VK_F4) {
            m_combo->OnClick(TRUE, CPoint(-1, -1)); // as the arrow does, through the control's own opening
            return TRUE;
        }
        // Up and Down step through the list from the text shown; at either end they stay.
        const std::vector<CString> texts = m_combo->ListTexts();
        if (texts.empty())
            return TRUE;
        const CString shown = m_combo->m_pField->GetText();
        int at = -1;
        for (size_t i = 0; i < texts.size() && at < 0; ++i)
            if (EqualNoCase(texts[i], shown.GetString()))
                at = int(i);
        const int last = int(texts.size()) - 1;
        const int next = at < 0 ? 0 : nVirtKey == VK_DOWN ? std::min(at + 1, last) : std::max(at - 1, 0);
        m_combo->m_pField->SetText(texts[size_t(next)], 0, -1);
        return TRUE;
    }
    CString CompleteText(const CString& strTyped) override
    {
        return m_combo->m_bAutoComplete ? m_combo->MatchInList(strTyped, TRUE) : CString();
    }

private:
    CXTPControlComboBox* m_combo;
};

CXTPControlComboBox::~CXTPControlComboBox() = default;

CString CXTPControlComboBox::GetEditText() const
{
    return m_pField && m_pField->IsOpen() ? m_pField->GetText() : m_strEditText;
}

BOOL CXTPControlComboBox::HasFocus() const { return m_pField && m_pField->HasFocus(); }

void CXTPControlComboBox::SetEditText(const CString& strText)
{
    if (HasFocus())
        return;
    m_strEditText = strText;
    int found = FindStringExact(-1, strText.GetString());
    m_nCurSel = found;
    RedrawParent();
}

void CXTPControlComboBox::SelectAndExecute(int nIndex)
{
    if (!m_bEnabled || SetCurSel(nIndex) < 0)
        return;
    OnExecute();
}

BOOL CXTPControlComboBox::TypeAndExecute(LPCTSTR lpszText)
{
    if (!m_bEnabled || lpszText == nullptr)
        return FALSE;
    int found = FindStringExact(-1, lpszText);
    if (found < 0 && m_bAutoComplete && lpszText[0] != 0)
        found = FindString(-1, lpszText);
    if (found >= 0) {
        SetCurSel(found);
    } else {
        // A gallery's list gives the text its own spelling; anything else is the handler's to judge.
        CString text(lpszText);
        if (m_items.empty() && !text.IsEmpty())
            if (CString listed = MatchInList(text, m_bAutoComplete); !listed.IsEmpty())
                text = listed;
        m_nCurSel = -1;
        m_strEditText = text;
        RedrawParent();
    }
    OnExecute();
    return TRUE;
}

std::vector<CString> CXTPControlComboBox::ListTexts() const
{
    std::vector<CString> texts;
    if (!m_items.empty()) {
        for (const Item& item : m_items)
            texts.push_back(item.text);
        return texts;
    }
    auto* popup = dynamic_cast<CXTPControlComboBoxGalleryPopupBar*>(m_pCommandBar);
    CXTPControlGallery* gallery = popup != nullptr ? popup->GetGalleryControl() : nullptr;
    if (gallery == nullptr)
        return texts;
    // A name listed twice (a recently used font above the whole list) keeps its later place, so
    // that stepping goes through the whole list in its order.
    std::vector<CString> all;
    for (int i = 0; i < gallery->GetItemCount(); ++i)
        if (CXTPControlGalleryItem* item = gallery->GetItem(i); item != nullptr && !item->IsLabel() &&
                                                                 !item->GetCaption().IsEmpty())
            all.push_back(item->GetCaption());
    for (size_t i = 0; i < all.size(); ++i) {
        bool later = false;
        for (size_t k = i + 1; k < all.size() && !later; ++k)
            later = all[k].CompareNoCase(all[i].GetString()) == 0;
        if (!later)
            texts.push_back(all[i]);
    }
    return texts;
}

CString CXTPControlComboBox::MatchInList(const CString& strText, BOOL bPrefix) const
{
    if (strText.IsEmpty())
        return CString();
    const std::vector<CString> texts = ListTexts();
    for (const CString& t : texts)
        if (EqualNoCase(t, strText.GetString()))
            return t;
    if (bPrefix)
        for (const CString& t : texts)
            if (StartsNoCase(t, strText))
                return t;
    return CString();
}

void CXTPControlComboBox::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    CXTPControl::Copy(pControl, bRecursive);
    if (auto* other = dynamic_cast<CXTPControlComboBox*>(pControl)) {
        m_items = other->m_items;
        m_nCurSel = other->m_nCurSel;
        m_strEditText = other->m_strEditText;
        m_strEditHint = other->m_strEditHint;
        m_bDropDownList = other->m_bDropDownList;
        m_bAutoComplete = other->m_bAutoComplete;
        m_nDropDownWidth = other->m_nDropDownWidth;
        m_nDropDownItemCount = other->m_nDropDownItemCount;
    }
}

CSize CXTPControlComboBox::GetSize(CDC*)
{
    int h = qvtool::LineHeight(GetPaintManager()->GetRegularFont()) + 8;
    int caption = 0;
    if (m_buttonStyle == xtpButtonCaption || m_buttonStyle == xtpButtonIconAndCaption)
        caption = qvtool::MeasureText(GetPaintManager()->GetRegularFont(), m_strCaption).cx + 6;
    return CSize(caption + (m_nWidth > 0 ? m_nWidth : 100), std::max(h, 22));
}

void CXTPControlComboBox::Draw(CDC* pDC)
{
    CXTPPaintManager* pm = GetPaintManager();
    CRect rc = m_rcControl;
    rc.DeflateRect(1, 2);
    qvtool::FillRect(pDC, rc, m_bEnabled ? RGB(255, 255, 255) : pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    qvtool::FrameRect(pDC, rc, pm->GetXtremeColor(XPCOLOR_EDITCTRLBORDER));
    CRect button(rc.right - 13, rc.top + 1, rc.right - 1, rc.bottom - 1);
    pm->DrawRectangle(pDC, button, m_bSelected != 0, m_bPressed, m_bEnabled, FALSE, FALSE, xtpBarTypeNormal, xtpBarTop);
    int cx = button.CenterPoint().x, cy = button.CenterPoint().y;
    CPoint tri[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
    HBRUSH br = ::CreateSolidBrush(pm->GetXtremeColor(m_bEnabled ? XPCOLOR_TOOLBAR_TEXT : XPCOLOR_DISABLED));
    HGDIOBJ oldBrush = ::SelectObject(pDC->m_hDC, br);
    HGDIOBJ oldPen = ::SelectObject(pDC->m_hDC, ::GetStockObject(NULL_PEN));
    ::Polygon(pDC->m_hDC, tri, 3);
    ::SelectObject(pDC->m_hDC, oldPen);
    ::SelectObject(pDC->m_hDC, oldBrush);
    ::DeleteObject(br);
    CRect text(rc.left + 3, rc.top, button.left - 2, rc.bottom);
    if (m_pField && m_pField->IsOpen()) {
        if (!m_bEnabled)
            m_pField->Close();
        else
            m_pField->Move(FieldPlace()); // the bar laid out again
        if (m_bEnabled)
            return;
    }
    CString shown = m_strEditText.IsEmpty() ? m_strEditHint : m_strEditText;
    qvtool::DrawText(pDC, shown, text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX,
                     pm->GetXtremeColor(m_bEnabled && !m_strEditText.IsEmpty() ? XPCOLOR_TOOLBAR_TEXT : XPCOLOR_GRAYTEXT),
                     pm->GetRegularFont());
}

CRect CXTPControlComboBox::FieldPlace() const
{
    CRect rc = m_rcControl;
    rc.DeflateRect(1, 2);
    const CRect text(rc.left + 3, rc.top, rc.right - 15, rc.bottom);
    const int line = qvtool::LineHeight(GetPaintManager()->GetRegularFont()) + 2;
    const int top = text.top + std::max(0, (text.Height() - line) / 2);
    return CRect(text.left - 1, top, text.right, std::min<int>(text.bottom, top + line));
}

CRect CXTPControlComboBox::TextPlace() const
{
    // The whole face left of the arrow button.
    CRect rc = m_rcControl;
    rc.DeflateRect(1, 2);
    return CRect(rc.left, rc.top, rc.right - 14, rc.bottom);
}

BOOL CXTPControlComboBox::OpenField()
{
    CXTPCommandBar* bar = GetParent();
    if (!m_bEnabled || bar == nullptr || bar->m_hWnd == nullptr)
        return FALSE;
    if (!m_pField) {
        m_pFieldOwner = std::make_unique<FieldOwner>(this);
        m_pField = std::make_unique<qvtool::FieldEditor>(m_pFieldOwner.get());
    }
    // The first click selects the whole text, so that typing replaces it; the field's own
    // clicks then place the caret.
    return m_pField->Open(bar, FieldPlace(), m_strEditText, CPoint(-1, -1), GetPaintManager()->GetRegularFont());
}

void CXTPControlComboBox::OnClick(BOOL bKeyboard, CPoint pt)
{
    if (!m_bEnabled)
        return;
    if (!bKeyboard && TextPlace().PtInRect(pt) && OpenField())
        return;
    DropDown();
}

void CXTPControlComboBox::DropDown()
{
    const bool fromField = m_pField && m_pField->IsOpen();
    CString typed;
    if (fromField) {
        typed = m_pField->GetText();
        m_pField->Close();
    }
    if (TrackList() || !fromField || !OpenField())
        return;
    m_pField->SetText(typed, 0, -1);
}

BOOL CXTPControlComboBox::TrackList()
{
    // Opening the list under the control, through the menu path: a gallery drop-down shows its
    // bar, a list of strings a menu of its items (the selected one checked). The test driver's
    // choice is an item index + 1 (0: none).
    CPoint at(GetRect().left, GetRect().bottom);
    CXTPCommandBar* bar = GetParent();
    if (bar != nullptr && bar->m_hWnd != nullptr)
        bar->ClientToScreen(&at);
    if (auto* popup = dynamic_cast<CXTPPopupBar*>(m_pCommandBar); popup != nullptr && popup->GetControlCount() > 0)
        return popup->Popup(at.x, at.y) != 0;
    CWnd* owner = bar != nullptr && bar->m_hWnd != nullptr ? static_cast<CWnd*>(bar) : bar != nullptr ? bar->GetSite() : nullptr;
    if (m_items.empty() || owner == nullptr || owner->m_hWnd == nullptr)
        return FALSE;
    HMENU list = ::CreatePopupMenu();
    for (size_t i = 0; i < m_items.size(); ++i) {
        std::u16string text; // an item's '&' is its own, not a mnemonic's mark
        for (const char16_t* c = m_items[i].text.GetString(); *c; ++c)
            text += *c == u'&' ? u"&&" : std::u16string(1, *c);
        ::AppendMenuW(list, MF_STRING | (int(i) == m_nCurSel ? MF_CHECKED : 0), UINT_PTR(i + 1), text.c_str());
    }
    const UINT id = UINT(::TrackPopupMenu(list, TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, owner->m_hWnd, nullptr));
    ::DestroyMenu(list);
    if (id == 0 || id > m_items.size())
        return FALSE;
    SelectAndExecute(int(id - 1));
    return TRUE;
}

CXTPControlFontComboBox::CXTPControlFontComboBox()
{
    m_bDropDownList = FALSE;
    m_bAutoComplete = TRUE;
    m_nWidth = 145;
}

namespace {
int CALLBACK CollectFamily(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp)
{
    auto* names = reinterpret_cast<std::set<CString>*>(lp);
    if (lf->lfFaceName[0] != u'@')
        names->insert(CString(lf->lfFaceName));
    return 1;
}
} // namespace

int CXTPControlFontComboBox::LoadFontFamilies()
{
    ResetContent();
    std::set<CString> names;
    HDC dc = ::GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    ::EnumFontFamiliesExW(dc, &lf, CollectFamily, reinterpret_cast<LPARAM>(&names), 0);
    ::ReleaseDC(nullptr, dc);
    for (const CString& name : names)
        AddString(name.GetString());
    return GetCount();
}

CXTPControlSizeComboBox::CXTPControlSizeComboBox()
{
    m_nWidth = 45;
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) {
        CString s;
        s.Format(u"%d", size);
        AddString(s.GetString());
    }
}

int CXTPControlSizeComboBox::TwipSizeOf(const CString& strText)
{
    CString text = strText;
    text.Trim();
    if (text.IsEmpty())
        return -1;
    std::string ascii;
    for (int i = 0; i < text.GetLength(); ++i) {
        char16_t c = text[i];
        if (c == u',')
            c = u'.';
        if (!((c >= u'0' && c <= u'9') || c == u'.'))
            return -1;
        ascii += char(c);
    }
    char* end = nullptr;
    double points = std::strtod(ascii.c_str(), &end);
    if (end == ascii.c_str() || *end != 0 || !(points > 0) || points > 1638)
        return -1;
    return int(std::lround(points * 20));
}

void CXTPControlSizeComboBox::SetTwipSize(int nTwips)
{
    if (nTwips <= 0) {
        SetEditText(CString());
        return;
    }
    CString s;
    if (nTwips % 20 == 0)
        s.Format(u"%d", nTwips / 20);
    else
        s.Format(u"%d.%d", nTwips / 20, (nTwips % 20) * 10 / 20);
    SetEditText(s);
}
