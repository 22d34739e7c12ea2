/*
 * Holds a tree of captioned values and paints it as rows in a window. The grid owns its categories
 * and each item owns its children, while parent and grid pointers lead back up without owning.
 * Typed items keep a native value, its display text and an optional bound variable in step: their
 * setters update all three, and their SetValue turns text into the native value first. An edit
 * comes in through OnValueChanged, which stores the value and then notifies the grid's owner.
 */
#include "support/qvtool/propertygrid/PropertyGrid.h"

#include "platform/mfcui/Dc.h"
#include "platform/win/WString.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"

#include <string>

IMPLEMENT_DYNAMIC(CXTPPropertyGridItem, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemNumber, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemBool, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGridItemEnum, CXTPPropertyGridItem)
IMPLEMENT_DYNAMIC(CXTPPropertyGrid, CWnd)

BEGIN_MESSAGE_MAP(CXTPPropertyGrid, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
constexpr int kRowHeight = 18;
constexpr int kIndent = 14;
} // namespace

// ---- constraints ----

int CXTPPropertyGridItemConstraints::AddConstraint(LPCTSTR lpszConstraint, DWORD_PTR dwData)
{
    // The index returned stays good for GetAt and GetConstraintData as long as the list only
    // grows.
    m_constraints.push_back({CString(lpszConstraint), dwData});
    return int(m_constraints.size()) - 1;
}

CString CXTPPropertyGridItemConstraints::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_constraints[size_t(nIndex)].text : CString();
}

DWORD_PTR CXTPPropertyGridItemConstraints::GetConstraintData(int nIndex) const
{
    // An index out of range gives 0, which looks the same as a constraint stored with data 0.
    return nIndex >= 0 && nIndex < GetCount() ? m_constraints[size_t(nIndex)].data : 0;
}

// The match is exact, including case, and the first of several equal texts wins.
int CXTPPropertyGridItemConstraints::FindConstraint(LPCTSTR lpszConstraint) const
{
    CString text(lpszConstraint);
    for (int i = 0; i < GetCount(); ++i)
        if (m_constraints[size_t(i)].text == text)
            return i;
    return -1;
}

int CXTPPropertyGridItemConstraints::FindConstraint(DWORD_PTR dwData) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_constraints[size_t(i)].data == dwData)
            return i;
    return -1;
}

// ---- item lists ----

CXTPPropertyGridItem* CXTPPropertyGridItems::GetAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_items[size_t(nIndex)].get() : nullptr;
}

// The list owns its items, so erasing one destroys it with its whole subtree. An index out of
// range, such as the -1 of a failed IndexOf, does nothing.
void CXTPPropertyGridItems::RemoveAt(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_items.erase(m_items.begin() + nIndex);
}

// Searches depth first: an item, then all its descendants, then its next sibling. With duplicate
// ids the first in that order is returned.
CXTPPropertyGridItem* CXTPPropertyGridItems::FindItem(UINT nID) const
{
    for (const auto& item : m_items) {
        if (item->GetID() == nID)
            return item.get();
        if (CXTPPropertyGridItem* found = item->GetChilds()->FindItem(nID))
            return found;
    }
    return nullptr;
}

int CXTPPropertyGridItems::IndexOf(const CXTPPropertyGridItem* pItem) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == pItem)
            return int(i);
    return -1;
}

// ---- items ----

CXTPPropertyGridItem::CXTPPropertyGridItem(LPCTSTR lpszCaption, LPCTSTR lpszValue, CString* pBindString)
    : m_strCaption(lpszCaption), m_strValue(lpszValue), m_pBindString(pBindString),
      m_pChilds(std::make_unique<CXTPPropertyGridItems>()),
      m_pConstraints(std::make_unique<CXTPPropertyGridItemConstraints>())
{
    // The bound string supplies the first value only when no value is passed. A value that is
    // passed does not reach the bound string until SetValue is called.
    if (m_pBindString != nullptr && lpszValue == nullptr)
        m_strValue = *m_pBindString;
}

CXTPPropertyGridItem::~CXTPPropertyGridItem() = default;

void CXTPPropertyGridItem::SetValue(CString strValue)
{
    m_strValue = strValue;
    if (m_pBindString != nullptr)
        *m_pBindString = m_strValue;
}

// Takes ownership of pItem, which must come from new and must not be deleted by the caller. The
// returned pointer is the same item, for further setup.
CXTPPropertyGridItem* CXTPPropertyGridItem::AddChildItem(CXTPPropertyGridItem* pItem)
{
    if (pItem == nullptr)
        return nullptr;
    pItem->m_pParent = this;
    pItem->m_pGrid = m_pGrid;
    m_pChilds->m_items.emplace_back(pItem);
    if (m_pGrid != nullptr && m_pGrid->m_hWnd != nullptr)
        m_pGrid->Invalidate(FALSE);
    return pItem;
}

CXTPPropertyGrid* CXTPPropertyGridItem::GetGrid() const
{
    return m_pGrid;
}

void CXTPPropertyGridItem::Remove()
{
    CXTPPropertyGridItems* siblings = nullptr;
    // The parent is tried first because a child also carries a grid pointer; only a top-level item
    // is found among the grid's categories.
    if (m_pParent != nullptr)
        siblings = m_pParent->m_pChilds.get();
    else if (m_pGrid != nullptr)
        siblings = m_pGrid->m_pCategories.get();
    // The item is gone after this call, so neither this method nor its caller may touch it again.
    if (siblings != nullptr)
        siblings->RemoveAt(siblings->IndexOf(this)); // deletes this
}

// Read-only status blocks this path only; program code calling SetValue directly still changes the
// item.
void CXTPPropertyGridItem::OnValueChanged(CString strValue)
{
    if (m_bReadOnly)
        return;
    SetValue(strValue);
    UpdateBinding();
    // Sent after the value and binding are updated, so the handler sees the new state through
    // either. It is sent even when the new text equals the old.
    if (m_pGrid != nullptr)
        m_pGrid->SendNotifyMessage(XTP_PGN_ITEMVALUE_CHANGED, reinterpret_cast<LPARAM>(this));
}

CXTPPropertyGridItemNumber::CXTPPropertyGridItemNumber(LPCTSTR lpszCaption, int nValue, int* pBindNumber)
    : CXTPPropertyGridItem(lpszCaption), m_pBindNumber(pBindNumber)
{
    // A bound variable takes precedence over nValue, so constructing the item does not change what
    // the program holds.
    SetNumber(pBindNumber != nullptr ? *pBindNumber : nValue);
}

CXTPPropertyGridItemNumber::~CXTPPropertyGridItemNumber() = default;

void CXTPPropertyGridItemNumber::SetNumber(int nValue)
{
    m_nValue = nValue;
    m_strValue.Format(u"%d", nValue);
    UpdateBinding();
}

void CXTPPropertyGridItemNumber::SetValue(CString strValue)
{
    // Parsing stops at the first character that is no digit: "12px" gives 12, and text without a
    // leading number gives 0.
    SetNumber(int(wcstol(strValue.GetString(), nullptr, 10)));
}

void CXTPPropertyGridItemNumber::UpdateBinding()
{
    if (m_pBindNumber != nullptr)
        *m_pBindNumber = m_nValue;
}

CXTPPropertyGridItemBool::CXTPPropertyGridItemBool(LPCTSTR lpszCaption, BOOL bValue, BOOL* pBindBool)
    : CXTPPropertyGridItem(lpszCaption), m_pBindBool(pBindBool)
{
    SetBool(pBindBool != nullptr ? *pBindBool : bValue);
}

CXTPPropertyGridItemBool::~CXTPPropertyGridItemBool() = default;

void CXTPPropertyGridItemBool::SetBool(BOOL bValue)
{
    // Any nonzero value becomes TRUE, so a bound BOOL is written only as 0 or 1.
    m_bValue = bValue ? TRUE : FALSE;
    m_strValue = m_bValue ? u"True" : u"False";
    UpdateBinding();
}

void CXTPPropertyGridItemBool::SetValue(CString strValue)
{
    // Case is ignored, but any text other than "True" means FALSE, "yes" and "1" included.
    SetBool(strValue.CompareNoCase(u"True") == 0);
}

void CXTPPropertyGridItemBool::UpdateBinding()
{
    if (m_pBindBool != nullptr)
        *m_pBindBool = m_bValue;
}

CXTPPropertyGridItemEnum::CXTPPropertyGridItemEnum(LPCTSTR lpszCaption, int nValue, int* pBindEnum)
    : CXTPPropertyGridItem(lpszCaption), m_pBindEnum(pBindEnum)
{
    // The constraint list is still empty here, so the number is kept with no text. Add the
    // constraints first and then call SetEnum to obtain the display text.
    SetEnum(pBindEnum != nullptr ? *pBindEnum : nValue);
}

CXTPPropertyGridItemEnum::~CXTPPropertyGridItemEnum() = default;

void CXTPPropertyGridItemEnum::SetEnum(int nValue)
{
    m_nValue = nValue;
    // Going through INT_PTR keeps the sign: -1 becomes the DWORD_PTR with all bits set and matches
    // a constraint whose data was cast the same way.
    int index = GetConstraints()->FindConstraint(DWORD_PTR(INT_PTR(nValue)));
    // A number without a constraint is still stored and written to the binding; only its text is
    // empty.
    m_strValue = index >= 0 ? GetConstraints()->GetAt(index) : CString();
    UpdateBinding();
}

void CXTPPropertyGridItemEnum::SetValue(CString strValue)
{
    // Text that names no constraint leaves the value, text and binding unchanged.
    int index = GetConstraints()->FindConstraint(strValue.GetString());
    if (index >= 0)
        SetEnum(int(INT_PTR(GetConstraints()->GetConstraintData(index))));
}

void CXTPPropertyGridItemEnum::UpdateBinding()
{
    if (m_pBindEnum != nullptr)
        *m_pBindEnum = m_nValue;
}

// ---- colour and font ----

namespace {

std::u16string DecimalText(int v)
{
    const std::string digits = std::to_string(v);
    // std::to_string yields only ASCII digits and a minus sign, so widening each char gives the
    // right UTF-16 text.
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

IMPLEMENT_DYNAMIC(CXTPPropertyGridItemColor, CXTPPropertyGridItem)

CXTPPropertyGridItemColor::CXTPPropertyGridItemColor(LPCTSTR lpszCaption, COLORREF clr, COLORREF* pBindColor)
    : CXTPPropertyGridItem(lpszCaption), m_pBindColor(pBindColor)
{
    SetColor(pBindColor != nullptr ? *pBindColor : clr);
}

CXTPPropertyGridItemColor::~CXTPPropertyGridItemColor() = default;

void CXTPPropertyGridItemColor::SetColor(COLORREF clr)
{
    // Only the three colour bytes are kept. RGB(255, 128, 0) becomes the text "255; 128; 0", which
    // SetValue can read back.
    m_clrValue = clr & 0xFFFFFF;
    const std::u16string text = DecimalText(int(GetRValue(clr))) + u"; " + DecimalText(int(GetGValue(clr))) + u"; " +
                                DecimalText(int(GetBValue(clr)));
    m_strValue = text.c_str();
    UpdateBinding();
}

// Reads exactly three numbers from 0 to 255, and changes nothing unless the whole text fits. The
// parts are collected first and SetColor is called once at the end.
void CXTPPropertyGridItemColor::SetValue(CString strValue)
{
    const std::u16string text(strValue.GetString(), size_t(strValue.GetLength()));
    int parts[3] = {0, 0, 0};
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // Spaces and semicolons both separate the parts, so "255 128 0" is read like "255; 128;
        // 0". A semicolon before the first number is refused.
        while (at < text.size() && (text[at] == u' ' || (i > 0 && text[at] == u';')))
            ++at;
        const size_t start = at;
        int v = 0;
        // Stopping once v passes 255 keeps a long run of digits from overflowing: "3000" ends at
        // 300 and is rejected below.
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && v <= 255)
            v = v * 10 + (text[at++] - u'0');
        if (at == start || v > 255)
            return;
        parts[i] = v;
    }
    while (at < text.size() && text[at] == u' ')
        ++at;
    // Anything but spaces after the third number, such as a fourth number, leaves the colour as it
    // was.
    if (at == text.size())
        SetColor(RGB(parts[0], parts[1], parts[2]));
}

void CXTPPropertyGridItemColor::UpdateBinding()
{
    if (m_pBindColor != nullptr)
        *m_pBindColor = m_clrValue;
}

IMPLEMENT_DYNAMIC(CXTPPropertyGridItemFont, CXTPPropertyGridItem)

CXTPPropertyGridItemFont::CXTPPropertyGridItemFont(LPCTSTR lpszCaption, CString face, int points)
    : CXTPPropertyGridItem(lpszCaption)
{
    SetFont(std::move(face), points);
}

CXTPPropertyGridItemFont::~CXTPPropertyGridItemFont() = default;

// The display text is rebuilt from the face and size, for example "Arial, 10", the form SetValue
// takes apart.
void CXTPPropertyGridItemFont::SetFont(CString face, int points)
{
    m_face = std::move(face);
    m_points = points;
    const std::u16string text = std::u16string(m_face.GetString()) + u", " + DecimalText(points);
    m_strValue = text.c_str();
}

void CXTPPropertyGridItemFont::SetValue(CString strValue)
{
    const std::u16string text(strValue.GetString(), size_t(strValue.GetLength()));
    // The last comma divides face from size, so a face name may itself contain commas. Without a
    // comma the whole text is the face and the size stays.
    const size_t comma = text.rfind(u',');
    int points = m_points;
    std::u16string face = text;
    if (comma != std::u16string::npos) {
        face = text.substr(0, comma);
        int v = 0;
        bool digits = false;
        for (size_t i = comma + 1; i < text.size(); ++i) {
            if (text[i] == u' ')
                continue;
            // A bad character or too long a number discards the size but not the face: "Arial, x"
            // sets Arial at the old size. The limit is tested before the next digit is added, so v
            // never exceeds 16389.
            if (text[i] < u'0' || text[i] > u'9' || v > 1638) {
                digits = false;
                break;
            }
            v = v * 10 + (text[i] - u'0');
            digits = true;
        }
        // A size that is absent or 0 keeps the old one.
        if (digits && v > 0)
            points = v;
    }
    SetFont(CString(face.c_str()), points);
}

// ---- grid ----

CXTPPropertyGrid::CXTPPropertyGrid() : m_pCategories(std::make_unique<CXTPPropertyGridItems>()) {}

CXTPPropertyGrid::~CXTPPropertyGrid()
{
    // The items go first, while the grid they point to is still whole. The emptied list object
    // remains, so a message arriving during DestroyWindow can still walk it.
    m_pCategories->Clear();
    DestroyWindow();
}

BOOL CXTPPropertyGrid::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwStyle)
{
    // WS_CHILD is forced below, and a child window cannot be created without a parent window.
    if (pParentWnd == nullptr || pParentWnd->m_hWnd == nullptr)
        return FALSE;
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

CXTPPropertyGridItem* CXTPPropertyGrid::AddCategory(LPCTSTR lpszCaption)
{
    auto* category = new CXTPPropertyGridItem(lpszCaption);
    category->m_bCategory = TRUE;
    // Children added to the category take their grid pointer from it, which is how their
    // notifications reach this grid.
    category->m_pGrid = this;
    m_pCategories->m_items.emplace_back(category);
    if (m_hWnd != nullptr)
        Invalidate(FALSE);
    return category;
}

CXTPPropertyGridItem* CXTPPropertyGrid::FindItem(UINT nID) const
{
    return m_pCategories->FindItem(nID);
}

LRESULT CXTPPropertyGrid::SendNotifyMessage(WPARAM wParam, LPARAM lParam)
{
    // Before the window exists there is no one to tell: values can be changed, and the result is
    // 0. Otherwise the owner handles the message before this returns.
    CWnd* owner = m_hWnd != nullptr ? GetOwner() : nullptr;
    return owner != nullptr ? owner->SendMessage(XTPWM_PROPERTYGRID_NOTIFY, wParam, lParam) : 0;
}

// Rows of caption and value, children indented under their expanded parents.
void CXTPPropertyGrid::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CXTPPaintManager* pm = XTPPaintManager();
    // The window class has no background brush and changes invalidate without erasing, so the
    // whole client area must be filled here or old rows would remain.
    qvtool::FillRect(&dc, client, RGB(255, 255, 255));
    int y = 0;
    const int split = client.Width() / 2;
    // A lambda cannot name itself, so it receives itself as a parameter to recurse. All levels
    // share y by reference, which makes each row follow the last one painted at any depth.
    auto paint = [&](auto&& self, CXTPPropertyGridItems* items, int depth) -> void {
        // Rows starting below the client area are skipped: at a height of 40, rows start at 0, 18
        // and 36, and the last is cut off.
        for (int i = 0; i < items->GetCount() && y < client.bottom; ++i) {
            CXTPPropertyGridItem* item = items->GetAt(i);
            CRect row(0, y, client.right, y + kRowHeight);
            if (item->IsCategory()) {
                qvtool::FillRect(&dc, row, pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
                qvtool::DrawText(&dc, item->GetCaption(), CRect(4, y, client.right, row.bottom),
                                 DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, RGB(0, 0, 0), pm->GetRegularBoldFont());
            } else {
                // A category's direct children have depth 1 and start at 4 + 14 = 18, their
                // children at 32. Only the caption is indented; the value column stays at the
                // split.
                int x = 4 + depth * kIndent;
                qvtool::DrawText(&dc, item->GetCaption(), CRect(x, y, split, row.bottom),
                                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, RGB(0, 0, 0),
                                 pm->GetRegularFont());
                qvtool::DrawText(&dc, item->GetValue(), CRect(split + 4, y, client.right, row.bottom),
                                 DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX, RGB(0, 0, 0),
                                 pm->GetRegularFont());
                // Drawn after the texts, this line takes the lowest pixel row and separates the
                // item from the next one.
                qvtool::FillRect(&dc, CRect(0, row.bottom - 1, client.right, row.bottom),
                                 pm->GetXtremeColor(XPCOLOR_3DFACE));
            }
            y += kRowHeight;
            // y has already moved past this row, so the children begin right under it. A collapsed
            // item's subtree takes no space.
            if (item->IsExpanded())
                self(self, item->GetChilds(), depth + 1);
        }
    };
    paint(paint, m_pCategories.get(), 0);
}
