/*
 * Lays out, paints and runs a ribbon: a quick access row on top, then a row with the system button
 * and tabs, then the groups of the selected tab. The bar owns its tabs, a tab its groups, and a
 * group its controls plus an option button and a popup button for its collapsed form. Changes to
 * this tree mostly end in OnRecalcLayout, which lays out at once when the window can be seen and
 * otherwise marks the layout as owed. Layout gives each part its rectangle, and painting and hit
 * testing read those rectangles, an empty one meaning neither drawn nor hit. Mouse handlers,
 * keyboard items and command updates all act on the one selected tab index and the hot and pressed
 * control pointers.
 */
#include "support/qvtool/ribbon/RibbonBar.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfc/RecentFileList.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/internal/FieldEditor.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/ResourceManager.h"

#include <algorithm>
#include <climits>

// Groups and tabs are DYNAMIC rather than DYNCREATE because their constructors need a parent; the
// DYNCREATE classes below can be built from their runtime class with no arguments.
IMPLEMENT_DYNAMIC(CXTPRibbonGroup, CCmdTarget)
IMPLEMENT_DYNAMIC(CXTPRibbonTab, CCmdTarget)
IMPLEMENT_DYNCREATE(CXTPRibbonBar, CXTPMenuBar)
IMPLEMENT_DYNCREATE(CXTPRibbonSystemPopupBarPage, CXTPPopupBar)
IMPLEMENT_DYNCREATE(CXTPRibbonControlSystemPopupBarButton, CXTPControlButton)
IMPLEMENT_DYNCREATE(CXTPRibbonControlSystemRecentFileList, CXTPControl)

BEGIN_MESSAGE_MAP(CXTPRibbonBar, CXTPMenuBar)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSELEAVE, &CXTPRibbonBar::OnRibbonMouseLeave)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// The tab row starts after this width plus 4 pixels whenever a system button exists.
constexpr int kSystemButtonWidth = 48;
// Shared by layout and painting: LayoutGroup adds this strip below the controls and DoPaint draws
// the caption in the same strip, so both must use one value.
constexpr int kGroupCaptionHeight = 18;

// A group's caption as a control's caption that shows the same text: a group has no mnemonic,
// so its ampersands are doubled.
CString LiteralCaption(CString caption)
{
    caption.Replace(u"&", u"&&");
    return caption;
}

// Three small rows fill exactly the height of one large button (3 * 22 = 66), so stacked small
// buttons and a large one end on the same line. Change the two constants together.
constexpr int kSmallRowHeight = 22;
constexpr int kLargeHeight = 66;

// Takes the caption part of the command's string resource; the tooltip and description that share
// the string are split off and dropped.
CString CaptionOfId(int nId)
{
    CString caption, tooltip, description;
    qvtool::SplitCommandString(XTPLoadString(UINT(nId)), caption, tooltip, description);
    return caption;
}

COLORREF ContextColor(int index)
{
    static const COLORREF colors[] = {RGB(200, 200, 200), RGB(110, 160, 230), RGB(240, 210, 80), RGB(120, 190, 90),
                                      RGB(220, 90, 90),   RGB(160, 110, 200), RGB(90, 190, 200), RGB(240, 150, 60)};
    // An index outside 0 to 7 gets the grey of index 0, so an unknown context colour still paints
    // a band.
    return index >= 0 && index < 8 ? colors[index] : colors[0];
}

// Decides whether an ungrouped control stands at full height or in a stack of three. The tests run
// from strongest to weakest: the type first, then an explicit style, and the icon size when
// neither has settled it.
bool IsLarge(CXTPControl* c)
{
    if (c->GetType() == xtpControlGallery)
        return true;
    if (c->GetType() == xtpControlComboBox || c->GetType() == xtpControlEdit || c->GetType() == xtpControlLabel ||
        c->GetType() == xtpControlCheckBox || c->GetType() == xtpControlCustom)
        return false;
    if (c->GetStyle() == xtpButtonIconAndCaptionBelow)
        return true;
    if (c->GetStyle() == xtpButtonIcon || c->GetStyle() == xtpButtonCaption)
        return false;
    CXTPImageManager* images = c->GetImageManager();
    CXTPImageManagerIcon* icon = images->GetImage(UINT(c->GetIconId()), 32);
    // The width is tested as well as the pointer, so a picture narrower than 32 pixels leaves the
    // control small.
    return icon != nullptr && icon->GetWidth() >= 32;
}

} // namespace

// ---- group ----

CXTPRibbonGroup::CXTPRibbonGroup(CXTPRibbonTab* pParent, int nId, LPCTSTR lpszCaption)
    : m_pParent(pParent), m_nId(nId), m_strCaption(lpszCaption ? lpszCaption : u""),
      m_pControls(std::make_unique<CXTPControls>())
{
    // The parent is reached through the tab, which the initialiser list has already stored;
    // GetRibbonBar would give null before that.
    CXTPRibbonBar* ribbon = GetRibbonBar();
    m_pControls->SetParent(ribbon);
    // The option button and the popup button both carry the group's own ID. They live outside
    // m_pControls, so GetCount, GetAt and FindControl do not see them, and layout and hit testing
    // must handle them separately.
    m_pOptionButton.reset(new CXTPControlButton);
    m_pOptionButton->SetID(nId);
    m_pOptionButton->SetParent(ribbon);
    m_pGroupPopup.reset(CXTPControlPopup::CreateControlPopup(xtpControlPopup));
    m_pGroupPopup->SetID(nId);
    m_pGroupPopup->SetParent(ribbon);
}

CXTPRibbonGroup::~CXTPRibbonGroup() = default;

// Null for a group without a tab, which is why callers here test the result before using it.
CXTPRibbonBar* CXTPRibbonGroup::GetRibbonBar() const { return m_pParent != nullptr ? m_pParent->GetRibbonBar() : nullptr; }

void CXTPRibbonGroup::SetVisible(BOOL bVisible)
{
    // Showing or hiding one group moves its neighbours and can change how far they are reduced, so
    // the whole ribbon is laid out again.
    m_bVisible = bVisible != FALSE;
    if (CXTPRibbonBar* ribbon = GetRibbonBar())
        ribbon->OnRecalcLayout();
}

CXTPControl* CXTPRibbonGroup::Add(XTPControlType controlType, int nId, LPCTSTR lpszParameter, int nBefore, BOOL bTemporary)
{
    return m_pControls->Add(controlType, nId, lpszParameter, nBefore, bTemporary);
}

CXTPControl* CXTPRibbonGroup::Add(CXTPControl* pControl, int nId, LPCTSTR lpszParameter, int nBefore, BOOL bTemporary)
{
    return m_pControls->Add(pControl, nId, lpszParameter, nBefore, bTemporary);
}

CXTPControl* CXTPRibbonGroup::AddClone(CXTPControl* pControl, int nBefore, BOOL bRecursive)
{
    return m_pControls->AddClone(pControl, nBefore, bRecursive);
}

void CXTPRibbonGroup::Remove(CXTPControl* pControl) { m_pControls->Remove(pControl); }
void CXTPRibbonGroup::RemoveAt(int nIndex) { m_pControls->Remove(nIndex); }
void CXTPRibbonGroup::RemoveAll() { m_pControls->RemoveAll(); }
int CXTPRibbonGroup::GetCount() const { return m_pControls->GetCount(); }
CXTPControl* CXTPRibbonGroup::GetAt(int nIndex) const { return m_pControls->GetAt(nIndex); }
CXTPControl* CXTPRibbonGroup::FindControl(int nId) const { return m_pControls->FindControl(nId); }

// Builds the popup that a collapsed group opens, from clones of its visible controls. Layout calls
// this each time the group is laid out collapsed, so it first checks whether the present popup
// still matches and leaves it alone if so.
void CXTPRibbonGroup::FillGroupPopup()
{
    std::vector<CXTPControl*> shown;
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->IsVisible())
            shown.push_back(GetAt(i));
    if (CXTPCommandBar* bar = m_pGroupPopup->GetCommandBar()) {
        CXTPControls* held = bar->GetControls();
        // A match means the same number of controls with the same ID and type in the same order.
        // With visible controls 10, 11 and 12, hiding 11 gives counts 3 and 2, and the popup is
        // rebuilt.
        bool same = held->GetCount() == int(shown.size());
        for (int i = 0; same && i < held->GetCount(); ++i)
            same = held->GetAt(i)->GetID() == shown[size_t(i)]->GetID() && held->GetAt(i)->GetType() == shown[size_t(i)]->GetType();
        if (same)
            return;
    }
    CXTPRibbonBar* ribbon = GetRibbonBar();
    CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(ribbon != nullptr ? ribbon->GetCommandBars() : nullptr);
    if (popup == nullptr)
        return;
    // Clones go in, not the controls themselves: the originals stay in the group, to be placed
    // again once the ribbon is wide enough.
    for (CXTPControl* c : shown)
        popup->GetControls()->AddClone(c, -1, TRUE);
    m_pGroupPopup->SetCommandBar(popup);
    popup->InternalRelease(); // the group's button holds it
}

// ---- tab ----

CXTPRibbonTab::CXTPRibbonTab(CXTPRibbonBar* pRibbonBar, int nId, LPCTSTR lpszCaption)
    : m_pRibbonBar(pRibbonBar), m_nId(nId), m_strCaption(lpszCaption ? lpszCaption : u"")
{
}

CXTPRibbonTab::~CXTPRibbonTab() = default;

void CXTPRibbonTab::SetContextColor(int nColor)
{
    // A colour changes no width, so a repaint is enough and no layout is asked for.
    m_nContextColor = nColor;
    m_pRibbonBar->RedrawBar();
}

void CXTPRibbonTab::SetContextCaption(LPCTSTR lpszCaption)
{
    m_strContextCaption = lpszCaption ? lpszCaption : u"";
    m_pRibbonBar->RedrawBar();
}

void CXTPRibbonTab::SetVisible(BOOL bVisible)
{
    // The selection is settled before the layout, since layout places the groups of the selected
    // tab. Hiding the selected tab moves the selection to the first visible one, without the
    // TCN_SELCHANGE that SetCurSel sends.
    m_bVisible = bVisible != FALSE;
    m_pRibbonBar->EnsureSelectionVisible();
    m_pRibbonBar->OnRecalcLayout();
}

// A tab that is no longer in the bar has index -1, which SetCurSel refuses.
void CXTPRibbonTab::Select() { m_pRibbonBar->SetCurSel(GetIndex()); }

BOOL CXTPRibbonTab::IsSelected() const { return m_pRibbonBar->GetSelectedTab() == this; }

// Searched for on each call rather than stored, so inserting or removing tabs leaves no stale
// index in the others.
int CXTPRibbonTab::GetIndex() const
{
    for (int i = 0; i < m_pRibbonBar->GetTabCount(); ++i)
        if (m_pRibbonBar->GetTab(i) == this)
            return i;
    return -1;
}

CXTPRibbonGroup* CXTPRibbonTab::AddGroup(int nId) { return InsertGroup(-1, nId); }

CXTPRibbonGroup* CXTPRibbonTab::AddGroup(LPCTSTR lpszCaption)
{
    // A group added by caption has ID 0, and so have its option and popup buttons; FindGroup
    // cannot tell several such groups apart.
    m_groups.push_back(std::make_unique<CXTPRibbonGroup>(this, 0, lpszCaption));
    m_pRibbonBar->OnRecalcLayout();
    return m_groups.back().get();
}

CXTPRibbonGroup* CXTPRibbonTab::InsertGroup(int nIndex, int nId)
{
    // A negative index or one past the end appends. With 3 groups, index 1 inserts before the
    // second, while -1, 3 and 7 all give position 3.
    size_t at = nIndex < 0 || size_t(nIndex) > m_groups.size() ? m_groups.size() : size_t(nIndex);
    auto group = std::make_unique<CXTPRibbonGroup>(this, nId, CaptionOfId(nId).GetString());
    // The plain pointer is taken before the move empties the unique_ptr. It stays good while the
    // vector grows, since the vector moves the owners and not the groups.
    CXTPRibbonGroup* result = group.get();
    m_groups.insert(m_groups.begin() + std::ptrdiff_t(at), std::move(group));
    m_pRibbonBar->OnRecalcLayout();
    return result;
}

CXTPRibbonGroup* CXTPRibbonTab::GetGroup(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_groups.size() ? m_groups[size_t(nIndex)].get() : nullptr;
}

// Gives the first group with this ID, hidden ones included, or null.
CXTPRibbonGroup* CXTPRibbonTab::FindGroup(int nId) const
{
    for (const auto& g : m_groups)
        if (g->GetID() == nId)
            return g.get();
    return nullptr;
}

void CXTPRibbonTab::RemoveGroup(int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= m_groups.size())
        return;
    // The group is destroyed here along with its controls, so pointers returned by AddGroup or
    // GetAt for it end with this call.
    m_groups.erase(m_groups.begin() + nIndex);
    m_pRibbonBar->OnRecalcLayout();
}

// ---- bar ----

CXTPRibbonBar::CXTPRibbonBar() : m_pQuickAccess(std::make_unique<CXTPControls>())
{
    m_barType = xtpBarTypeRibbon;
    // Quick access controls are held apart from m_pControls, which here holds the controls at the
    // right end of the tab row. Both need the bar as their parent.
    m_pQuickAccess->SetParent(this);
    m_bCloseable = FALSE;
    // No docking side is allowed, so the bar cannot be dragged to another edge.
    m_dwDockingFlags = 0;
}

CXTPRibbonBar::~CXTPRibbonBar()
{
    // Controls reach the bar while they go.
    m_tabs.clear();
    m_pQuickAccess->RemoveAll();
    m_pSystemButton.reset();
}

CXTPRibbonTab* CXTPRibbonBar::AddTab(int nId) { return InsertTab(-1, nId); }

CXTPRibbonTab* CXTPRibbonBar::AddTab(LPCTSTR lpszCaption)
{
    m_tabs.push_back(std::make_unique<CXTPRibbonTab>(this, 0, lpszCaption));
    // The first visible tab added becomes the selected one here, so a ribbon built by code needs
    // no call to Select.
    EnsureSelectionVisible();
    OnRecalcLayout();
    return m_tabs.back().get();
}

// Inserts a tab and keeps the same tab selected, although its index may change. A negative index
// or one past the end appends.
CXTPRibbonTab* CXTPRibbonBar::InsertTab(int nIndex, int nId)
{
    size_t at = nIndex < 0 || size_t(nIndex) > m_tabs.size() ? m_tabs.size() : size_t(nIndex);
    auto tab = std::make_unique<CXTPRibbonTab>(this, nId, CaptionOfId(nId).GetString());
    CXTPRibbonTab* result = tab.get();
    m_tabs.insert(m_tabs.begin() + std::ptrdiff_t(at), std::move(tab));
    // With tabs A and B and B selected (1), inserting at 0 makes the selection 2, which is still
    // B. With nothing selected, -1 is below any position and stays for EnsureSelectionVisible to
    // settle.
    if (m_nSelectedTab >= int(at))
        ++m_nSelectedTab;
    EnsureSelectionVisible();
    OnRecalcLayout();
    return result;
}

CXTPRibbonTab* CXTPRibbonBar::GetTab(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_tabs.size() ? m_tabs[size_t(nIndex)].get() : nullptr;
}

void CXTPRibbonBar::RemoveTab(int nIndex)
{
    if (nIndex < 0 || size_t(nIndex) >= m_tabs.size())
        return;
    m_tabs.erase(m_tabs.begin() + nIndex);
    // With tab 2 selected, removing tab 0 makes the selection 1, the same tab as before. Removing
    // tab 2 itself clears it, and EnsureSelectionVisible then picks the first visible tab, not the
    // neighbour.
    if (m_nSelectedTab == nIndex)
        m_nSelectedTab = -1;
    else if (m_nSelectedTab > nIndex)
        --m_nSelectedTab;
    EnsureSelectionVisible();
    OnRecalcLayout();
}

void CXTPRibbonBar::RemoveAllTabs()
{
    m_tabs.clear();
    // Set by hand because no tab is left for EnsureSelectionVisible to find; GetSelectedTab turns
    // -1 into null.
    m_nSelectedTab = -1;
    OnRecalcLayout();
}

CXTPRibbonTab* CXTPRibbonBar::FindTab(int nId) const
{
    for (const auto& t : m_tabs)
        if (t->GetID() == nId)
            return t.get();
    return nullptr;
}

// Searches the tabs in order, hidden and unselected ones too, and gives the first match.
CXTPRibbonGroup* CXTPRibbonBar::FindGroup(int nId) const
{
    for (const auto& t : m_tabs)
        if (CXTPRibbonGroup* g = t->FindGroup(nId))
            return g;
    return nullptr;
}

CXTPControl* CXTPRibbonBar::FindControl(int nId) const { return FindControl(xtpControlError, nId, FALSE, FALSE); }

// Searches the groups first, then quick access, the tab row's controls and the system button. A
// command that stands both in a group and in quick access therefore yields the group's control.
CXTPControl* CXTPRibbonBar::FindControl(XTPControlType type, int nId, BOOL bVisible, BOOL bRecursive) const
{
    for (const auto& t : m_tabs)
        for (int g = 0; g < t->GetGroupCount(); ++g)
            if (CXTPControl* c = t->GetGroup(g)->GetControls()->FindControl(type, nId, bVisible, bRecursive))
                return c;
    if (CXTPControl* c = m_pQuickAccess->FindControl(type, nId, bVisible, bRecursive))
        return c;
    if (CXTPControl* c = m_pControls->FindControl(type, nId, bVisible, bRecursive))
        return c;
    // The system button is in none of the lists, so it is compared by hand; here xtpControlError
    // as the type matches whatever type the button has.
    if (m_pSystemButton && m_pSystemButton->GetID() == nId && (type == xtpControlError || type == m_pSystemButton->GetType()))
        return m_pSystemButton.get();
    return nullptr;
}

CXTPRibbonTab* CXTPRibbonBar::GetSelectedTab() const { return GetTab(m_nSelectedTab); }

// Selects a tab and tells the bar's site. FALSE means the index is out of range or the tab hidden;
// choosing the tab already selected gives TRUE but sends nothing, so a handler that selects the
// same tab again does not loop.
BOOL CXTPRibbonBar::SetCurSel(int nIndex)
{
    CXTPRibbonTab* tab = GetTab(nIndex);
    if (tab == nullptr || !tab->IsVisible())
        return FALSE;
    if (nIndex == m_nSelectedTab)
        return TRUE;
    m_nSelectedTab = nIndex;
    // Laid out before the notice goes out, so a handler finds the new tab already selected and its
    // layout done or marked as owed.
    OnRecalcLayout();
    CWnd* site = GetSite();
    if (site != nullptr && site->m_hWnd != nullptr) {
        // The record lives on the stack, which is enough because SendMessage returns after the
        // handler has run. A handler must not keep its address.
        NMXTPTABCHANGE nm{};
        nm.hdr.hwndFrom = m_hWnd;
        nm.hdr.idFrom = XTP_ID_RIBBONCONTROLTAB;
        nm.hdr.code = TCN_SELCHANGE;
        nm.pTab = tab;
        site->SendMessage(WM_NOTIFY, XTP_ID_RIBBONCONTROLTAB, reinterpret_cast<LPARAM>(&nm));
    }
    return TRUE;
}

// Keeps the rule that the selected index names a visible tab, or is -1 when there is none. It
// neither lays out nor notifies; the callers follow it with OnRecalcLayout.
void CXTPRibbonBar::EnsureSelectionVisible()
{
    CXTPRibbonTab* tab = GetSelectedTab();
    if (tab != nullptr && tab->IsVisible())
        return;
    m_nSelectedTab = -1;
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[size_t(i)]->IsVisible()) {
            m_nSelectedTab = i;
            break;
        }
}

CXTPControlPopup* CXTPRibbonBar::AddSystemButton(int nId)
{
    // A second call destroys the earlier button, and with it any pointer this method returned
    // before.
    m_pSystemButton.reset(CXTPControlPopup::CreateControlPopup(xtpControlPopup));
    m_pSystemButton->SetParent(this);
    m_pSystemButton->SetID(nId);
    OnRecalcLayout();
    return m_pSystemButton.get();
}

void CXTPRibbonBar::EnableFrameTheme(BOOL bEnable)
{
    m_bFrameTheme = bEnable != FALSE;
    OnRecalcLayout();
}

void CXTPRibbonBar::SetFontHeight(int nHeight)
{
    // Negative heights become 0. The paint manager takes the height before the layout is asked
    // for, because layout measures captions with the paint manager's font.
    m_nFontHeight = nHeight < 0 ? 0 : nHeight;
    GetPaintManager()->SetFontHeight(m_nFontHeight);
    OnRecalcLayout();
}

// Calls fn for the system button, quick access, the tab row's controls and then the groups of each
// tab, unselected and hidden ones included. The groups' option and popup buttons are not visited,
// and the walk cannot be stopped early, so callbacks filter for themselves. The function is a
// plain pointer with a context: lambdas passed here must capture nothing.
void CXTPRibbonBar::ForEachControl(void (*fn)(CXTPControl*, void*), void* context) const
{
    if (m_pSystemButton)
        fn(m_pSystemButton.get(), context);
    for (int i = 0; i < m_pQuickAccess->GetCount(); ++i)
        fn(m_pQuickAccess->GetAt(i), context);
    for (int i = 0; i < m_pControls->GetCount(); ++i)
        fn(m_pControls->GetAt(i), context);
    for (const auto& t : m_tabs)
        for (int g = 0; g < t->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = t->GetGroup(g);
            for (int i = 0; i < group->GetCount(); ++i)
                fn(group->GetAt(i), context);
        }
}

namespace {

// A control laid out as a small button whose caption can give way to its icon.
bool IsCaptionedButton(CXTPControl* c)
{
    // The comparison with xtpControlPopup relies on the order of the type enumeration: types from
    // there on count as buttons unless named in the exclusions. A new type added after it that is
    // no button must be excluded here.
    const XTPControlType type = c->GetType();
    return (type == xtpControlButton || type >= xtpControlPopup) && type != xtpControlComboBox && type != xtpControlEdit &&
           type != xtpControlCustom && type != xtpControlGallery && type != xtpControlLabel && type != xtpControlCheckBox;
}

// Also relies on enumeration order: the popup types must stay one unbroken run between these two.
bool IsPopupType(XTPControlType type) { return type >= xtpControlPopup && type <= xtpControlSplitButtonPopup; }

bool ShowsDropArrow(CXTPControl* c)
{
    // The type alone does not settle it: a popup decides for itself whether it shows an arrow, and
    // other controls have none.
    const auto* popup = dynamic_cast<const CXTPControlPopup*>(c);
    return popup != nullptr && popup->ShowsArrow();
}

} // namespace

// Places the visible controls of a grouping group and gives the x where the next thing may start,
// or x unchanged when nothing is visible. It works in two passes: widths and strips first, then
// positions once the best split into rows is known.
int CXTPRibbonBar::LayoutGroupedControls(CXTPRibbonGroup* group, int x, int top, int reduction)
{
    // Grouped controls stand as a tool bar does: each run that begins a group is one strip of
    // icons (combo boxes and edits at their widths), and the strips fill two rows in their
    // order, three once the ribbon is too narrow, each row as short as the split allows.
    HFONT font = GetPaintManager()->GetRegularFont();
    std::vector<std::vector<CXTPControl*>> strips;
    std::vector<int> stripWidths;
    for (int i = 0; i < group->GetCount(); ++i) {
        CXTPControl* c = group->GetAt(i);
        // Undoes the hiding left by an earlier pass at another reduction, before the size is asked
        // for.
        c->SetCaptionHidden(FALSE);
        if (!c->IsVisible())
            continue;
        // The first visible control opens a strip whether or not it is marked. A hidden control
        // was skipped above, so a mark on it opens no strip and the controls after it join the
        // strip before.
        if (strips.empty() || c->GetBeginGroup()) {
            strips.emplace_back();
            stripWidths.push_back(0);
        }
        CSize size = c->GetSize(nullptr);
        if (IsCaptionedButton(c)) {
            // The caption gives way when the style is icon alone or a 16 pixel picture exists. A
            // button without a picture keeps its caption, or it would show nothing to tell it by.
            const bool icon = c->GetStyle() == xtpButtonIcon ||
                              c->GetImageManager()->GetImage(UINT(c->GetIconId()), 16) != nullptr;
            c->SetCaptionHidden(icon && c->GetStyle() != xtpButtonIcon);
            const int text = icon ? 0 : qvtool::MeasureText(font, qvtool::OneLine(c->GetCaption())).cx + 6;
            // Room for the picture, the text if shown and the drop arrow: a popup with a picture
            // takes 23 + 0 + 11 = 34 pixels.
            size.cx = 23 + text + (IsPopupType(c->GetType()) ? 11 : 0);
        }
        // The rectangle at the origin stores the width for the second pass, which reads it back
        // and moves the control to its row.
        c->SetRect(CRect(0, 0, size.cx, kSmallRowHeight));
        strips.back().push_back(c);
        stripWidths.back() += size.cx;
    }
    if (strips.empty())
        return x;
    constexpr int kStripGap = 4;
    // Never more rows than strips, so each row gets at least one: a single strip gives one row at
    // any reduction.
    const int rows = std::min<int>(reduction >= CXTPRibbonGroup::kReducedToSmall ? 3 : 2, int(strips.size()));
    // The split of the strips into rows in order whose widest row is narrowest: row r ends before
    // strip ends[r]. Few strips, so every split is tried.
    auto rowWidth = [&](size_t from, size_t to) {
        int width = 0;
        // The gap is counted between strips, not before the first: widths 30 and 40 make 30 + 4 +
        // 40 = 74.
        for (size_t i = from; i < to; ++i)
            width += stripWidths[i] + (i > from ? kStripGap : 0);
        return width;
    };
    const size_t n = strips.size();
    std::vector<size_t> best, ends(size_t(rows), n);
    int bestWidth = INT_MAX;
    // Walks the splits recursively, one row per level; the lambda is handed itself because it
    // cannot name itself. For strips of 60, 30 and 40 in two rows, 60 | 30 40 has a widest row of
    // 74 and 60 30 | 40 one of 94, so the first is kept.
    auto tryEnds = [&](auto&& self, int r, size_t from) -> void {
        if (r == rows - 1) {
            ends[size_t(r)] = n;
            int widest = 0;
            size_t start = 0;
            for (size_t e : ends) {
                widest = std::max(widest, rowWidth(start, e));
                start = e;
            }
            // Strictly less, so of equally wide splits the first one tried stays, which is the one
            // with fewer strips in the upper rows.
            if (widest < bestWidth) {
                bestWidth = widest;
                best = ends;
            }
            return;
        }
        // Each row takes at least one strip and leaves one for each row below. With 3 strips and 3
        // rows, the first row can end only before strip 1.
        for (size_t e = from + 1; e + size_t(rows - 1 - r) <= n; ++e) {
            ends[size_t(r)] = e;
            self(self, r + 1, e);
        }
    };
    tryEnds(tryEnds, 0, 0);
    // Rows spread over the height of three small rows; centred controls centre each row.
    const int gap = (3 * kSmallRowHeight - rows * kSmallRowHeight) / (rows + 1);
    size_t start = 0;
    for (int r = 0; r < rows; ++r) {
        const size_t end = best[size_t(r)];
        // Centring shifts a narrower row by half of what it lacks: a row of 60 under a widest of
        // 74 starts 7 pixels in.
        int cx = x + (group->IsControlsCentering() ? (bestWidth - rowWidth(start, end)) / 2 : 0);
        // For two rows the gap is (66 - 44) / 3 = 7, so they start at top + 7 and top + 36. Three
        // rows leave no gap and one row starts at top + 22.
        const int y = top + gap + r * (kSmallRowHeight + gap);
        for (size_t i = start; i < end; ++i) {
            for (CXTPControl* c : strips[i]) {
                const int width = c->GetRect().Width();
                c->SetRect(CRect(cx, y, cx + width, y + kSmallRowHeight));
                cx += width;
            }
            cx += kStripGap;
        }
        start = end;
    }
    return x + bestWidth + 2;
}

// Places one group at the given reduction and returns its width. LayoutGroups calls it with x = 0
// to measure and again with the real x, so it must give the same width wherever it stands. Hidden
// controls are passed over with their rectangles untouched; LayoutGroups has emptied those
// beforehand.
int CXTPRibbonBar::LayoutGroup(CXTPRibbonGroup* group, int x, int top, int bottom, int reduction)
{
    HFONT font = GetPaintManager()->GetRegularFont();
    // Has no width yet: its top and bottom are what the branches below use, the width being known
    // at their end.
    const CRect rcGroup(x, top - 2, x, bottom + kGroupCaptionHeight + 1);
    CXTPControl* option = group->GetControlGroupOption();
    CXTPControlPopup* collapsed = group->GetControlGroupPopup();
    if (reduction >= CXTPRibbonGroup::kReducedToPopup) {
        // Empty rectangles take the controls off the bar, so they are neither painted nor hit
        // while the popup button stands for them.
        for (int i = 0; i < group->GetCount(); ++i)
            group->GetAt(i)->SetRect(CRect());
        option->SetRect(CRect());
        // The group's button shows the caption as the caption shows it: its ampersands as text.
        collapsed->SetCaption(LiteralCaption(group->GetCaption()));
        collapsed->SetIconId(group->GetIconId());
        // At least 42 pixels wide. A caption of 60 gives a button of 70 from x + 4, and a group of
        // 78 with 4 pixels on each side.
        const int width = std::max(42, qvtool::LargeCaptionWidth(font, collapsed->GetCaption(), true) + 10);
        collapsed->SetRect(CRect(x + 4, top, x + 4 + width, top + kLargeHeight));
        group->SetRect(CRect(x, rcGroup.top, x + width + 8, rcGroup.bottom));
        return width + 8;
    }
    // The group stands open at this reduction, so a popup button left from a narrower layout must
    // no longer be drawn or hit.
    collapsed->SetRect(CRect());
    // Small controls fill columns from top to bottom: column is the left edge of the present one,
    // columnWidth its widest control so far and row the next free place in it.
    int column = x + 4, columnWidth = 0, row = 0;
    if (group->IsControlsGrouping())
        column = LayoutGroupedControls(group, x + 4, top, reduction);
    for (int i = 0; !group->IsControlsGrouping() && i < group->GetCount(); ++i) {
        CXTPControl* c = group->GetAt(i);
        c->SetCaptionHidden(FALSE);
        if (!c->IsVisible())
            continue;
        const bool gallery = c->GetType() == xtpControlGallery;
        // A gallery keeps its place as a large control until the group collapses. Other large
        // controls drop into the small rows from kReducedToSmall on.
        if (IsLarge(c) && (gallery || reduction < CXTPRibbonGroup::kReducedToSmall)) {
            // A large control takes the full height, so a column that has begun is closed first;
            // otherwise the two would overlap.
            if (row > 0) {
                column += columnWidth + 2;
                columnWidth = row = 0;
            }
            CSize size;
            if (gallery) {
                size = c->GetSize(nullptr);
                // A gallery may ask for more height than the group has and is cut to it, which
                // keeps it out of the caption strip.
                size.cy = std::min<int>(size.cy, bottom - top);
            } else {
                const int text = qvtool::LargeCaptionWidth(font, c->GetCaption(), ShowsDropArrow(c));
                size = CSize(std::max(42, text + 10), kLargeHeight);
            }
            c->SetRect(CRect(column, top, column + size.cx, top + size.cy));
            column += size.cx + 2;
            continue;
        }
        CSize size = c->GetSize(nullptr);
        if (IsCaptionedButton(c)) {
            // A reduced group keeps the captions only of buttons without a picture.
            const bool iconOnly = c->GetStyle() == xtpButtonIcon ||
                                  (reduction >= CXTPRibbonGroup::kReducedToIcons &&
                                   c->GetImageManager()->GetImage(UINT(c->GetIconId()), 16) != nullptr);
            c->SetCaptionHidden(iconOnly && c->GetStyle() != xtpButtonIcon);
            int text = iconOnly ? 0 : qvtool::MeasureText(font, qvtool::OneLine(c->GetCaption())).cx + 6;
            size.cx = 24 + text + (IsPopupType(c->GetType()) ? 11 : 0);
        }
        size.cy = kSmallRowHeight;
        // The fourth small control in a row of them starts a new column. After widths of 80, 60
        // and 90 the next column begins 90 + 2 pixels further right.
        if (row == 3) {
            column += columnWidth + 2;
            columnWidth = row = 0;
        }
        int y = top + row * kSmallRowHeight;
        c->SetRect(CRect(column, y, column + size.cx, y + size.cy));
        columnWidth = std::max(columnWidth, int(size.cx));
        ++row;
    }
    // The last column is still open here when small controls came last; without this its width
    // would be missing from the group.
    if (row > 0)
        column += columnWidth + 2;
    int captionWidth =
        qvtool::MeasureText(font, LiteralCaption(group->GetCaption())).cx + 12 + (group->IsOptionButtonVisible() ? 16 : 0);
    // The group is as wide as its controls or its caption needs, and at least 40. Controls taking
    // 50 under a caption of 60 with an option button give 60 + 12 + 16 = 88.
    int width = std::max(column - x + 2, captionWidth);
    width = std::max(width, 40);
    group->SetRect(CRect(x, rcGroup.top, x + width, rcGroup.bottom));
    // The option button sits in the last 16 pixels of the caption strip, the room that
    // captionWidth set aside for it.
    option->SetRect(group->IsOptionButtonVisible() ? CRect(x + width - 16, rcGroup.bottom + 1 - kGroupCaptionHeight,
                                                           x + width - 2, rcGroup.bottom - 2)
                                                   : CRect());
    return width;
}

// Fits the visible groups of the selected tab into the strip. It measures them at full size,
// reduces them until they fit, then lays each out once more at its final x.
void CXTPRibbonBar::LayoutGroups(CRect rc)
{
    // Hide every group and its controls first; the selected tab's are placed below.
    for (const auto& t : m_tabs)
        for (int g = 0; g < t->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = t->GetGroup(g);
            group->SetRect(CRect());
            group->GetControlGroupOption()->SetRect(CRect());
            group->GetControlGroupPopup()->SetRect(CRect());
            for (int i = 0; i < group->GetCount(); ++i)
                group->GetAt(i)->SetRect(CRect());
        }
    CXTPRibbonTab* tab = GetSelectedTab();
    if (tab == nullptr)
        return;
    const int top = rc.top + 3;
    const int bottom = rc.bottom - kGroupCaptionHeight - 2;
    std::vector<CXTPRibbonGroup*> groups;
    for (int g = 0; g < tab->GetGroupCount(); ++g)
        if (tab->GetGroup(g)->IsVisible())
            groups.push_back(tab->GetGroup(g));
    // Too narrow a ribbon reduces its groups a step at a time, the rightmost first: large
    // buttons become small ones, then small ones lose their captions, then a group becomes one
    // button that opens it as a popup. Each layout starts from the full size again.
    std::vector<int> widths(groups.size()), levels(groups.size(), CXTPRibbonGroup::kReducedNone);
    int total = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        // Measured at x = 0, since the final position depends on the widths of the groups to its
        // left; the 2 added is the gap that holds the separator.
        widths[i] = LayoutGroup(groups[i], 0, top, bottom, levels[i]);
        total += widths[i] + 2;
    }
    const int available = rc.Width() - 2;
    // Three groups of 200 make 606 with their gaps. With 500 available, the right one shrinking to
    // 120 gives 526 and the middle one 446, so the left one stays full. If even popups are too
    // wide, the loops end and the row runs past the edge.
    for (int level = CXTPRibbonGroup::kReducedToSmall; level <= CXTPRibbonGroup::kReducedToPopup && total > available;
         ++level)
        for (size_t i = groups.size(); i-- > 0 && total > available;) {
            // The index counts down with i-- > 0, so the body sees the last group first and the
            // unsigned value stops at 0 without wrapping into it.
            const int width = LayoutGroup(groups[i], 0, top, bottom, level);
            levels[i] = level;
            total += width - widths[i];
            widths[i] = width;
        }
    int x = rc.left + 2;
    for (size_t i = 0; i < groups.size(); ++i) {
        // Stored for DoPaint, which draws a collapsed group through its popup button.
        groups[i]->SetReduction(levels[i]);
        // Filled during layout, so the popup is ready before the button can be clicked.
        if (levels[i] >= CXTPRibbonGroup::kReducedToPopup)
            groups[i]->FillGroupPopup();
        x += LayoutGroup(groups[i], x, top, bottom, levels[i]) + 2;
    }
}

// The height is the sum of the three rows whatever the width. Without bCommit nothing is placed or
// measured, so asking for the size is cheap and changes no rectangle.
CSize CXTPRibbonBar::LayoutControls(CRect rcClient, BOOL, BOOL bCommit)
{
    int height = kQuickAccessHeight + kTabsHeight + kGroupsHeight;
    if (!bCommit)
        return CSize(rcClient.Width(), height);
    HFONT font = GetPaintManager()->GetRegularFont();
    // Quick access row: icons alone.
    int x = rcClient.left + 4;
    for (int i = 0; i < m_pQuickAccess->GetCount(); ++i) {
        CXTPControl* c = m_pQuickAccess->GetAt(i);
        c->SetCaptionHidden(TRUE);
        if (!c->IsVisible()) {
            // Emptied so that a control hidden since the last layout does not keep its old place;
            // the same holds for tabs and right-aligned controls below.
            c->SetRect(CRect());
            continue;
        }
        c->SetRect(CRect(x, rcClient.top + 1, x + 23, rcClient.top + kQuickAccessHeight - 1));
        x += 23;
    }
    // Tab row: system button, tabs, then the right-aligned controls.
    int tabTop = rcClient.top + kQuickAccessHeight;
    x = rcClient.left;
    if (m_pSystemButton) {
        m_pSystemButton->SetRect(CRect(x, tabTop, x + kSystemButtonWidth, tabTop + kTabsHeight));
        x += kSystemButtonWidth + 4;
    }
    for (const auto& t : m_tabs) {
        if (!t->IsVisible()) {
            t->SetRect(CRect());
            continue;
        }
        int w = qvtool::MeasureText(font, t->GetCaption()).cx + 18;
        // A contextual tab is as wide as the caption above it ("Drawing Tools" showed cut short
        // over its one Format tab).
        if (!t->GetContextCaption().IsEmpty())
            w = std::max(w, int(qvtool::MeasureText(font, LiteralCaption(t->GetContextCaption())).cx) + 8);
        t->SetRect(CRect(x, tabTop, x + w, tabTop + kTabsHeight));
        x += w;
    }
    int right = rcClient.right - 2;
    // Runs backwards from the right edge, so the controls still read in their list order. With
    // right at 798 and widths 20 and 30, the second takes 768 to 798 and the first 748 to 768.
    for (int i = m_pControls->GetCount() - 1; i >= 0; --i) {
        CXTPControl* c = m_pControls->GetAt(i);
        if (!c->IsVisible()) {
            c->SetRect(CRect());
            continue;
        }
        CSize size = c->GetSize(nullptr);
        c->SetRect(CRect(right - size.cx, tabTop + 1, right, tabTop + kTabsHeight - 1));
        right -= size.cx;
    }
    LayoutGroups(CRect(rcClient.left, tabTop + kTabsHeight, rcClient.right, tabTop + kTabsHeight + kGroupsHeight));
    return CSize(rcClient.Width(), height);
}

CSize CXTPRibbonBar::CalcDynamicLayout(int, DWORD)
{
    // 32767 is the width MFC uses for a bar that stretches across its frame; the height must match
    // LayoutControls, plus the borders.
    return CSize(32767, kQuickAccessHeight + kTabsHeight + kGroupsHeight + m_cyTopBorder + m_cyBottomBorder);
}

void CXTPRibbonBar::OnRecalcLayout()
{
    // Without a window there is no client area to lay out in; OnSize asks again once there is one.
    if (m_hWnd == nullptr)
        return;
    // Building a ribbon changes it a few hundred times before it is first shown, and a headless
    // program never shows it: while it cannot be seen, the layout waits for its first paint or
    // the first query of a place (each layout measured every caption of the selected tab).
    if (!::IsWindowVisible(m_hWnd)) {
        // IsWindowVisible is false for a hidden parent too, so a visible bar in a hidden frame
        // also waits.
        m_bLayoutPending = TRUE;
        Invalidate(FALSE);
        return;
    }
    LayOutPending();
    Invalidate(FALSE);
}

void CXTPRibbonBar::LayOutPending()
{
    // Cleared before the layout runs: this layout settles whatever was owed, and a request made
    // while it runs stays on record instead of being wiped afterwards.
    m_bLayoutPending = FALSE;
    CRect rc;
    GetClientRect(&rc);
    LayoutControls(rc, TRUE, TRUE);
}

void CXTPRibbonBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    OnRecalcLayout();
}

CRect CXTPRibbonTab::GetRect() const
{
    // The stored rectangle may be older than the last change while the ribbon is hidden, so an
    // owed layout is caught up with before the answer. Code that reads m_rcTab directly misses
    // this.
    if (m_pRibbonBar != nullptr)
        m_pRibbonBar->EnsureLayout();
    return m_rcTab;
}

CRect CXTPRibbonGroup::GetRect() const
{
    if (CXTPRibbonBar* ribbon = m_pParent != nullptr ? m_pParent->GetRibbonBar() : nullptr)
        ribbon->EnsureLayout();
    return m_rcGroup;
}

// Gives the index of the visible tab under the point, or -1; the index counts hidden tabs too and
// so fits SetCurSel.
int CXTPRibbonBar::HitTestTab(CPoint point) const
{
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[size_t(i)]->IsVisible() && m_tabs[size_t(i)]->GetRect().PtInRect(point))
            return i;
    return -1;
}

CXTPControl* CXTPRibbonBar::HitTestControl(CPoint point) const
{
    struct Hit {
        CPoint pt;
        CXTPControl* found = nullptr;
    } hit{point};
    // The walk cannot stop, so the first hit is kept by testing found. Controls of unselected tabs
    // are visited too but have empty rectangles, which contain no point.
    ForEachControl(
        [](CXTPControl* c, void* ctx) {
            auto* h = static_cast<Hit*>(ctx);
            if (h->found == nullptr && c->IsVisible() && c->GetRect().PtInRect(h->pt))
                h->found = c;
        },
        &hit);
    // The option and popup buttons are outside the walk and are tried last, for the selected tab's
    // groups. Whichever of them is not shown has an empty rectangle.
    if (hit.found == nullptr)
        if (CXTPRibbonTab* tab = GetSelectedTab())
            for (int g = 0; g < tab->GetGroupCount(); ++g) {
                CXTPRibbonGroup* group = tab->GetGroup(g);
                if (!group->IsVisible())
                    continue;
                if (group->GetControlGroupOption()->GetRect().PtInRect(point))
                    return group->GetControlGroupOption();
                if (group->GetControlGroupPopup()->GetRect().PtInRect(point))
                    return group->GetControlGroupPopup();
            }
    return hit.found;
}

// Updates the commands that can be seen: the fixed rows and the visible groups of the selected
// tab. Controls on other tabs are left until their tab is selected.
void CXTPRibbonBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    if (!IsVisible() || pTarget == nullptr)
        return;
    struct Ctx {
        CCmdTarget* target;
        BOOL disable;
    } ctx{pTarget, bDisableIfNoHndler};
    auto update = [](CXTPControl* c, void* p) {
        auto* x = static_cast<Ctx*>(p);
        if (c->IsVisible())
            qvtool::UpdateControl(c, x->target, x->disable);
    };
    // The tab strip is a control of its own (XTP_ID_RIBBONCONTROLTAB): its update is where the
    // frames show and hide their contextual tabs. It stays enabled whatever the handler says.
    struct TabCmdUI final : CCmdUI {
        // Recording the change without acting on it tells MFC that the handler dealt with the
        // item. The base versions of these methods act on a menu item or a window, and this object
        // has neither.
        void Enable(BOOL) override { m_bEnableChanged = TRUE; }
        void SetCheck(int) override {}
        void SetRadio(BOOL) override {}
        void SetText(LPCTSTR) override {}
    } tabs;
    tabs.m_nID = XTP_ID_RIBBONCONTROLTAB;
    tabs.m_nIndexMax = 1;
    // Runs ahead of the controls because its handler may hide the selected tab; GetSelectedTab
    // below then gives the tab now shown.
    tabs.DoUpdate(pTarget, FALSE);
    if (m_pSystemButton)
        update(m_pSystemButton.get(), &ctx);
    for (int i = 0; i < m_pQuickAccess->GetCount(); ++i)
        update(m_pQuickAccess->GetAt(i), &ctx);
    for (int i = 0; i < m_pControls->GetCount(); ++i)
        update(m_pControls->GetAt(i), &ctx);
    if (CXTPRibbonTab* tab = GetSelectedTab())
        for (int g = 0; g < tab->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = tab->GetGroup(g);
            if (!group->IsVisible())
                continue;
            for (int i = 0; i < group->GetCount(); ++i)
                update(group->GetAt(i), &ctx);
        }
}

void CXTPRibbonBar::DoPaint(CDC* pDC)
{
    // Catches up with a layout put off while the window was hidden; the rectangles read below
    // would otherwise be old or empty.
    EnsureLayout();
    CXTPPaintManager* pm = GetPaintManager();
    HFONT font = pm->GetRegularFont();
    CRect rc;
    GetClientRect(&rc);
    const int tabTop = rc.top + kQuickAccessHeight, groupsTop = tabTop + kTabsHeight;
    // The backgrounds come first, as everything after is drawn over them: one colour behind the
    // two upper rows, another behind the groups, and a line along the bottom.
    qvtool::FillRect(pDC, CRect(rc.left, rc.top, rc.right, groupsTop), pm->GetXtremeColor(XPCOLOR_TOOLBAR_FACE));
    qvtool::FillRect(pDC, CRect(rc.left, groupsTop, rc.right, rc.bottom), pm->GetXtremeColor(XPCOLOR_BASE));
    qvtool::FillRect(pDC, CRect(rc.left, rc.bottom - 1, rc.right, rc.bottom), pm->GetXtremeColor(XPCOLOR_SEPARATOR));
    COLORREF text = pm->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT);
    // The frame's title in the quick-access row when the ribbon draws the frame.
    if (m_bFrameTheme) {
        if (CWnd* site = GetSite(); site != nullptr && site->m_hWnd != nullptr) {
            CString title;
            site->GetWindowText(title);
            qvtool::DrawText(pDC, title, CRect(rc.left, rc.top, rc.right, tabTop), DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX,
                             text, font);
        }
    }
    // Tabs; a contextual tab carries its colour and caption above it.
    for (int i = 0; i < GetTabCount(); ++i) {
        CXTPRibbonTab* tab = m_tabs[size_t(i)].get();
        CRect r = tab->GetRect();
        if (!tab->IsVisible() || r.IsRectEmpty())
            continue;
        if (tab->GetContextColor() != 0 || !tab->GetContextCaption().IsEmpty()) {
            COLORREF band = ContextColor(tab->GetContextColor());
            // The band fills the quick access row above the tab, within the tab's own width.
            qvtool::FillRect(pDC, CRect(r.left, rc.top, r.right, tabTop), band);
            qvtool::DrawText(pDC, tab->GetContextCaption(), CRect(r.left + 2, rc.top, r.right - 2, tabTop),
                             DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX, text, font);
            qvtool::FillRect(pDC, CRect(r.left, r.top, r.right, r.top + 3), band);
        }
        if (i == m_nSelectedTab) {
            qvtool::FillRect(pDC, CRect(r.left, r.top + 2, r.right, r.bottom + 1), pm->GetXtremeColor(XPCOLOR_BASE));
            qvtool::FrameRect(pDC, CRect(r.left, r.top + 2, r.right, r.bottom + 1), pm->GetXtremeColor(XPCOLOR_SEPARATOR));
            // Wipes the lower edge of the frame just drawn, between its sides, so the selected tab
            // runs into the group area without a line.
            qvtool::FillRect(pDC, CRect(r.left + 1, r.bottom - 1, r.right - 1, r.bottom + 1), pm->GetXtremeColor(XPCOLOR_BASE));
        }
        // Drawn without DT_NOPREFIX, unlike the other captions here: an ampersand in a tab's
        // caption marks its mnemonic.
        qvtool::DrawText(pDC, tab->GetCaption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, text, font);
    }
    if (m_pSystemButton) {
        CRect r = m_pSystemButton->GetRect();
        qvtool::FillRect(pDC, r, pm->GetXtremeColor(XPCOLOR_HIGHLIGHT_BORDER));
        CXTPImageManagerIcon* icon = GetImageManager()->GetImage(UINT(m_pSystemButton->GetIconId()), 16);
        // Without a 16 pixel picture, or with the caption style, the caption is drawn instead; the
        // offset of 8 centres the picture.
        if (icon != nullptr && m_pSystemButton->GetStyle() != xtpButtonCaption)
            icon->Draw(pDC, CPoint(r.CenterPoint().x - 8, r.CenterPoint().y - 8));
        else
            qvtool::DrawText(pDC, m_pSystemButton->GetCaption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER, RGB(255, 255, 255),
                             pm->GetRegularBoldFont());
    }
    // Groups with their captions.
    if (CXTPRibbonTab* tab = GetSelectedTab())
        for (int g = 0; g < tab->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = tab->GetGroup(g);
            CRect r = group->GetRect();
            if (!group->IsVisible() || r.IsRectEmpty())
                continue;
            // The separator stands just right of the group, in the 2 pixel gap that LayoutGroups
            // leaves between groups.
            qvtool::FillRect(pDC, CRect(r.right, r.top + 3, r.right + 1, r.bottom - 3), pm->GetXtremeColor(XPCOLOR_SEPARATOR));
            if (group->GetReduction() >= CXTPRibbonGroup::kReducedToPopup) {
                // The group's button carries its caption.
                group->GetControlGroupPopup()->Draw(pDC);
                continue;
            }
            // A group's caption has no mnemonic: its ampersands are text ("Rows & Columns").
            CRect caption(r.left, r.bottom - kGroupCaptionHeight, r.right - (group->IsOptionButtonVisible() ? 16 : 0), r.bottom);
            qvtool::DrawText(pDC, group->GetCaption(), caption,
                             DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX,
                             pm->GetXtremeColor(XPCOLOR_GRAYTEXT), font);
            if (group->IsOptionButtonVisible())
                qvtool::FrameRect(pDC, group->GetControlGroupOption()->GetRect(), pm->GetXtremeColor(XPCOLOR_SEPARATOR));
        }
    struct Paint {
        CDC* dc;
        // The system button was painted above in its own way, so the walk below must know it in
        // order to pass over it.
        CXTPControl* system;
    } paint{pDC, m_pSystemButton.get()};
    ForEachControl(
        [](CXTPControl* c, void* p) {
            auto* x = static_cast<Paint*>(p);
            // The empty rectangle keeps out controls of unselected tabs and of collapsed groups,
            // which may well be visible in themselves.
            if (c != x->system && c->IsVisible() && !c->GetRect().IsRectEmpty())
                c->Draw(x->dc);
        },
        &paint);
}

// Item 0 is the application button, the tabs follow.
int CXTPRibbonBar::KeyItemCount() const { return 1 + GetTabCount(); }

// Hidden tabs keep their number and are reported as unusable, so item 3 is tab 2 whatever is
// hidden.
BOOL CXTPRibbonBar::IsKeyItemUsable(int nIndex) const
{
    if (nIndex == 0)
        return m_pSystemButton && m_pSystemButton->IsVisible();
    const CXTPRibbonTab* tab = GetTab(nIndex - 1);
    return tab != nullptr && tab->IsVisible();
}

CString CXTPRibbonBar::GetKeyItemCaption(int nIndex) const
{
    if (nIndex == 0)
        return m_pSystemButton ? m_pSystemButton->GetCaption() : CString();
    const CXTPRibbonTab* tab = GetTab(nIndex - 1);
    return tab != nullptr ? tab->GetCaption() : CString();
}

// Moves the keyboard highlight. A tab is shown by selecting it, which also sends the selection
// notice, while the system button is shown as the hot control.
void CXTPRibbonBar::SelectKeyItem(int nIndex)
{
    // Null for a tab, so moving from item 0 to a tab takes the highlight off the system button
    // below.
    CXTPControl* hot = nIndex == 0 ? m_pSystemButton.get() : nullptr;
    if (nIndex > 0)
        SetCurSel(nIndex - 1);
    if (hot != m_pHotControl) {
        if (m_pHotControl != nullptr)
            m_pHotControl->OnSetSelected(FALSE);
        m_pHotControl = hot;
        if (hot != nullptr)
            hot->OnSetSelected(TRUE);
    }
    Invalidate(FALSE);
}

BOOL CXTPRibbonBar::OpenKeyItem(int nIndex)
{
    // TRUE means the key was used on the system button's item, even if a disabled button did not
    // open.
    if (nIndex != 0)
        return FALSE; // a tab is shown already: the keys stay on the row
    if (m_pSystemButton && m_pSystemButton->GetEnabled())
        m_pSystemButton->OnClick(TRUE, m_pSystemButton->GetRect().CenterPoint());
    return TRUE;
}

// Starting needs no work here. Ending takes off the highlight, which would otherwise stay until
// the mouse next moved over the bar.
void CXTPRibbonBar::SetKeyTracking(BOOL bTracking)
{
    if (!bTracking && m_pHotControl != nullptr) {
        m_pHotControl->OnSetSelected(FALSE);
        m_pHotControl = nullptr;
        Invalidate(FALSE);
    }
}

void CXTPRibbonBar::OnLButtonDown(UINT, CPoint point)
{
    // Tabs are tried before controls and act on the press itself; a control acts on the release.
    int tab = HitTestTab(point);
    CXTPControl* c = tab < 0 ? HitTestControl(point) : nullptr;
    // The bar takes no focus: a click beside a field leaves it (not one on its own combo's arrow).
    qvtool::CloseFieldsOf(this, c != nullptr && c->GetType() == xtpControlComboBox ? c->GetRect() : CRect());
    if (tab >= 0) {
        SetCurSel(tab);
        return;
    }
    // A disabled control is not remembered as pressed, so the release that follows does nothing.
    m_pPressedControl = c != nullptr && c->GetEnabled() ? c : nullptr;
    if (m_pPressedControl != nullptr) {
        m_pPressedControl->SetPressed(TRUE);
        // With the capture the release arrives here even outside the bar; without it the control
        // could stay drawn as pressed.
        SetCapture();
        Invalidate(FALSE);
    }
}

// The bar's class takes double clicks: the second press of a quick pair is a press all the same
// (two quick steps of a spin button are two steps).
void CXTPRibbonBar::OnLButtonDblClk(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }

void CXTPRibbonBar::OnLButtonUp(UINT, CPoint point)
{
    // Taken out of the member before anything else, so messages that arrive during the release or
    // the click find no control still pressed.
    CXTPControl* c = m_pPressedControl;
    m_pPressedControl = nullptr;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (c == nullptr)
        return;
    c->SetPressed(FALSE);
    Invalidate(FALSE);
    // A release away from the control cancels the click. OnClick comes last because a command may
    // change the ribbon, and nothing here touches the control after it.
    if (HitTestControl(point) == c && c->GetEnabled())
        c->OnClick(FALSE, point);
}

void CXTPRibbonBar::OnMouseMove(UINT, CPoint point)
{
    CXTPControl* c = HitTestControl(point);
    // The highlight moves and the bar repaints just when the control under the mouse changes, not
    // on each move.
    if (c != m_pHotControl) {
        if (m_pHotControl != nullptr)
            m_pHotControl->OnSetSelected(FALSE);
        m_pHotControl = c;
        if (c != nullptr)
            c->OnSetSelected(TRUE);
        Invalidate(FALSE);
    }
    if (c != nullptr) {
        c->OnMouseMove(point);
        // A leave request is used up once it fires, so it is made again with each move over a
        // control. Without it the highlight would stay after the mouse had left.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
}

LRESULT CXTPRibbonBar::OnRibbonMouseLeave(WPARAM, LPARAM)
{
    // While a control is pressed the highlight is kept; the first move after the release sets it
    // anew.
    if (m_pHotControl != nullptr && m_pPressedControl == nullptr) {
        m_pHotControl->OnSetSelected(FALSE);
        m_pHotControl = nullptr;
        Invalidate(FALSE);
    }
    return 0;
}

CXTPRibbonSystemPopupBarPage::CXTPRibbonSystemPopupBarPage() = default;

CXTPRibbonControlSystemPopupBarButton::CXTPRibbonControlSystemPopupBarButton() = default;

CXTPRibbonControlSystemRecentFileList::CXTPRibbonControlSystemRecentFileList() { m_controlType = xtpControlButton; }

// Counts the entries in use: MFC's list has a fixed number of places, and the unused ones hold
// empty strings.
int CXTPRibbonControlSystemRecentFileList::GetFileCount() const
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pRecentFileList == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < app->m_pRecentFileList->GetSize(); ++i)
        if (!(*app->m_pRecentFileList)[i].IsEmpty())
            ++n;
    return n;
}

// nIndex counts the filled entries, matching GetFileCount. For a list of "a", an empty place and
// "b", the count is 2 and index 1 gives "b". An index out of range gives an empty string.
CString CXTPRibbonControlSystemRecentFileList::GetFile(int nIndex) const
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pRecentFileList == nullptr || nIndex < 0)
        return CString();
    for (int i = 0, n = 0; i < app->m_pRecentFileList->GetSize(); ++i) {
        const CString& file = (*app->m_pRecentFileList)[i];
        if (file.IsEmpty())
            continue;
        // n goes up for filled entries alone, since empty ones have already been passed over; the
        // comparison uses its value before the increase.
        if (n++ == nIndex)
            return file;
    }
    return CString();
}
