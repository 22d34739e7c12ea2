#include "support/qvtool/commandbars/CommandBars.h"

#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/BarLayout.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/CustomizeDropSource.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/keys/ShortcutManager.h"
#include "support/qvtool/look/PaintManager.h"

#include <algorithm>
#include <map>
#include <mutex>

IMPLEMENT_DYNCREATE(CXTPCommandBars, CCmdTarget)

namespace {

std::map<HWND, CXTPCommandBars*>& Sites()
{
    static std::map<HWND, CXTPCommandBars*> sites;
    return sites;
}

// The command bars of the frame that holds pWnd (the window itself or one above it).
CXTPCommandBars* CommandBarsOf(CWnd* pWnd)
{
    for (HWND h = pWnd != nullptr ? pWnd->m_hWnd : nullptr; h != nullptr; h = ::GetParent(h)) {
        auto it = Sites().find(h);
        if (it != Sites().end())
            return it->second;
    }
    return nullptr;
}

constexpr char16_t kLayoutEntry[] = u"Layout";
constexpr char16_t kControlsEntry[] = u"Controls";

BYTE KindOf(CXTPToolBar* bar)
{
    if (bar->GetType() == xtpBarTypeRibbon)
        return 2;
    if (bar->GetType() == xtpBarTypeMenuBar)
        return 1;
    return bar->IsBuiltIn() ? 0 : 3;
}

qvtool::StoredControl StoreControl(CXTPControl* c, int depth)
{
    qvtool::StoredControl s;
    s.type = BYTE(c->GetType());
    s.id = c->GetID();
    s.flags = c->GetFlags();
    s.hideFlags = c->GetHideFlags();
    s.style = BYTE(c->GetStyle());
    s.beginGroup = c->GetBeginGroup() ? 1 : 0;
    s.captionSet = c->IsCaptionSet() ? 1 : 0;
    if (s.captionSet)
        s.caption = c->GetCaption();
    s.width = c->GetWidth();
    s.iconId = c->GetIconId() == c->GetID() ? 0 : c->GetIconId();
    s.parameter = c->GetParameter();
    CXTPCommandBar* popup = c->GetCommandBar();
    bool popupType = c->GetType() == xtpControlPopup || c->GetType() == xtpControlButtonPopup ||
                     c->GetType() == xtpControlSplitButtonPopup;
    if (popup != nullptr && popupType && depth < 8 && dynamic_cast<CXTPControlComboBoxList*>(popup) == nullptr) {
        s.hasPopup = true;
        for (int i = 0; i < popup->GetControlCount(); ++i)
            if (!popup->GetControl(i)->IsTemporary())
                s.popup.push_back(StoreControl(popup->GetControl(i), depth + 1));
    }
    return s;
}

} // namespace

CXTPCommandBarsContextMenus::~CXTPCommandBarsContextMenus() { RemoveAll(); }

CXTPPopupBar* CXTPCommandBarsContextMenus::Add(UINT nIDBar, LPCTSTR lpszCaption, CMenu* pMenu)
{
    CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(m_pCommandBars);
    bar->SetBarID(nIDBar);
    bar->SetTitle(lpszCaption);
    if (pMenu != nullptr)
        bar->LoadMenu(pMenu);
    Add(bar);
    bar->InternalRelease();
    return bar;
}

void CXTPCommandBarsContextMenus::Add(CXTPCommandBar* pPopupBar)
{
    if (pPopupBar == nullptr)
        return;
    pPopupBar->InternalAddRef();
    for (auto& bar : m_bars) {
        if (bar->GetBarID() == pPopupBar->GetBarID() && pPopupBar->GetBarID() != 0) {
            bar->InternalRelease();
            bar = pPopupBar;
            return;
        }
    }
    m_bars.push_back(pPopupBar);
}

CXTPCommandBar* CXTPCommandBarsContextMenus::FindCommandBar(UINT nIDBar) const
{
    for (CXTPCommandBar* bar : m_bars)
        if (bar->GetBarID() == nIDBar)
            return bar;
    return nullptr;
}

CXTPCommandBar* CXTPCommandBarsContextMenus::GetAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_bars.size() ? m_bars[size_t(nIndex)] : nullptr;
}

void CXTPCommandBarsContextMenus::Remove(UINT nIDBar)
{
    for (auto it = m_bars.begin(); it != m_bars.end(); ++it)
        if ((*it)->GetBarID() == nIDBar) {
            CXTPCommandBar* bar = *it;
            m_bars.erase(it);
            bar->InternalRelease();
            return;
        }
}

void CXTPCommandBarsContextMenus::RemoveAll()
{
    std::vector<CXTPCommandBar*> bars;
    bars.swap(m_bars);
    for (CXTPCommandBar* bar : bars)
        bar->InternalRelease();
}

CXTPCommandBars::CXTPCommandBars()
    : m_pShortcutManager(std::make_unique<CXTPShortcutManager>(this)),
      m_pContextMenus(std::make_unique<CXTPCommandBarsContextMenus>(this)),
      m_pOptions(std::make_unique<CXTPCommandBarsOptions>()),
      m_pToolTipContext(std::make_unique<CXTPToolTipContext>())
{
}

CXTPCommandBars::~CXTPCommandBars()
{
    for (auto it = Sites().begin(); it != Sites().end();) {
        if (it->second == this)
            it = Sites().erase(it);
        else
            ++it;
    }
    m_pContextMenus->RemoveAll();
    RemoveAll();
    for (CXTPControlGalleryItems* items : m_galleryItems)
        items->InternalRelease();
}

void CXTPCommandBars::SetSite(CFrameWnd* pSite)
{
    m_pSite = pSite;
    if (pSite != nullptr && pSite->m_hWnd != nullptr)
        Sites()[pSite->m_hWnd] = this;
}

CXTPToolBar* CXTPCommandBars::AddBar(CXTPToolBar* pBar, LPCTSTR lpszName, XTPBarPosition barPosition)
{
    pBar->SetCommandBars(this);
    pBar->SetTitle(lpszName);
    pBar->m_barPosition = barPosition;
    if (m_pSite == nullptr || !pBar->CreateBar(m_pSite, m_nNextBarWindowID++)) {
        pBar->InternalRelease();
        return nullptr;
    }
    m_bars.push_back(pBar);
    Restack();
    RecalcFrameLayout();
    return pBar;
}

CXTPToolBar* CXTPCommandBars::Add(LPCTSTR lpszName, XTPBarPosition barPosition, CRuntimeClass* pToolbarClass)
{
    if (pToolbarClass == nullptr)
        pToolbarClass = RUNTIME_CLASS(CXTPToolBar);
    if (!pToolbarClass->IsDerivedFrom(RUNTIME_CLASS(CXTPToolBar)))
        return nullptr;
    auto* bar = static_cast<CXTPToolBar*>(pToolbarClass->CreateObject());
    if (bar == nullptr)
        return nullptr;
    return AddBar(bar, lpszName, barPosition);
}

CXTPMenuBar* CXTPCommandBars::SetMenu(LPCTSTR lpszName, UINT nID)
{
    if (CXTPMenuBar* old = GetMenuBar())
        Remove(old);
    auto* bar = new CXTPMenuBar;
    bar->SetCommandBars(this);
    if (!bar->LoadMenuBar(nID)) {
        bar->InternalRelease();
        return nullptr;
    }
    if (AddBar(bar, lpszName, xtpBarTop) == nullptr)
        return nullptr;
    // The menu bar goes above the tool bars; the frame's own menu is no longer shown.
    m_bars.erase(std::find(m_bars.begin(), m_bars.end(), bar));
    auto at = std::find_if(m_bars.begin(), m_bars.end(), [](CXTPToolBar* b) { return b->GetType() != xtpBarTypeRibbon; });
    m_bars.insert(at, bar);
    Restack();
    if (m_pSite != nullptr && m_pSite->m_hWnd != nullptr)
        ::SetMenu(m_pSite->m_hWnd, nullptr);
    bar->OnRecalcLayout();
    RecalcFrameLayout();
    return bar;
}

CXTPMenuBar* CXTPCommandBars::GetMenuBar() const
{
    for (CXTPToolBar* bar : m_bars)
        if (bar->GetType() == xtpBarTypeMenuBar)
            return static_cast<CXTPMenuBar*>(bar);
    return nullptr;
}

CXTPToolBar* CXTPCommandBars::GetToolBar(UINT nID) const
{
    for (CXTPToolBar* bar : m_bars)
        if (bar->GetBarID() == nID)
            return bar;
    return nullptr;
}

CXTPToolBar* CXTPCommandBars::GetAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_bars.size() ? m_bars[size_t(nIndex)] : nullptr;
}

void CXTPCommandBars::Remove(CXTPToolBar* pToolBar)
{
    auto it = std::find(m_bars.begin(), m_bars.end(), pToolBar);
    if (it == m_bars.end())
        return;
    m_bars.erase(it);
    if (pToolBar->m_hWnd != nullptr)
        pToolBar->DestroyWindow();
    pToolBar->InternalRelease();
    RecalcFrameLayout();
}

void CXTPCommandBars::RemoveAll()
{
    std::vector<CXTPToolBar*> bars;
    bars.swap(m_bars);
    for (CXTPToolBar* bar : bars) {
        if (bar->m_hWnd != nullptr)
            bar->DestroyWindow();
        bar->InternalRelease();
    }
}

void CXTPCommandBars::Restack()
{
    // The frame lays its children out in z-order: the first bar nearest its edge.
    for (auto it = m_bars.rbegin(); it != m_bars.rend(); ++it)
        if ((*it)->m_hWnd != nullptr)
            ::SetWindowPos((*it)->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

CXTPImageManager* CXTPCommandBars::GetImageManager() const
{
    return m_pImageManager ? m_pImageManager.get() : XTPImageManager();
}

void CXTPCommandBars::SetImageManager(CXTPImageManager* pImageManager) { m_pImageManager.reset(pImageManager); }

CXTPPaintManager* CXTPCommandBars::GetPaintManager() const { return XTPPaintManager(); }

void CXTPCommandBars::SetTheme(XTPPaintTheme theme)
{
    m_theme = theme;
    CXTPPaintManager::SetTheme(theme);
    RedrawCommandBars();
}

XTPPaintTheme CXTPCommandBars::GetTheme() const { return XTPPaintManager()->GetCurrentTheme(); }

void CXTPCommandBars::RecalcFrameLayout(BOOL bDelay)
{
    if (m_pSite == nullptr || m_pSite->m_hWnd == nullptr)
        return;
    if (bDelay)
        m_pSite->DelayRecalcLayout();
    else
        m_pSite->RecalcLayout();
}

void CXTPCommandBars::RedrawCommandBars()
{
    for (CXTPToolBar* bar : m_bars)
        bar->RedrawBar();
}

void CXTPCommandBars::OnSetPreviewMode(BOOL bPreview)
{
    m_bPreviewMode = bPreview;
    for (CXTPToolBar* bar : m_bars)
        bar->OnSetPreviewMode(bPreview);
    RecalcFrameLayout();
}

void CXTPCommandBars::SetLayoutRTL(BOOL bRightToLeft)
{
    m_bRightToLeft = bRightToLeft;
    for (CXTPToolBar* bar : m_bars)
        if (bar->m_hWnd != nullptr)
            bar->ModifyStyleEx(bRightToLeft ? 0 : WS_EX_LAYOUTRTL, bRightToLeft ? WS_EX_LAYOUTRTL : 0);
    RedrawCommandBars();
}

void CXTPCommandBars::AddGalleryItems(CXTPControlGalleryItems* pItems)
{
    if (pItems != nullptr)
        m_galleryItems.push_back(pItems);
}

CXTPControlGalleryItems* CXTPCommandBars::FindGalleryItems(UINT nID) const
{
    for (CXTPControlGalleryItems* items : m_galleryItems)
        if (items->GetID() == nID)
            return items;
    return nullptr;
}

CXTPControl* CXTPCommandBars::RequestControl(XTP_COMMANDBARS_CREATECONTROL& cc)
{
    if (m_pSite == nullptr || m_pSite->m_hWnd == nullptr)
        return nullptr;
    if (!m_pSite->SendMessage(WM_XTP_CREATECONTROL, 0, reinterpret_cast<LPARAM>(&cc)))
        return nullptr;
    if (cc.pControl != nullptr)
        return cc.pControl;
    return XTPCreateControlOfType(cc.controlType);
}

CXTPCommandBar* CXTPCommandBars::RequestBar(XTP_COMMANDBARS_CREATEBAR& cb)
{
    if (m_pSite == nullptr || m_pSite->m_hWnd == nullptr)
        return nullptr;
    if (!m_pSite->SendMessage(WM_XTP_CREATECOMMANDBAR, 0, reinterpret_cast<LPARAM>(&cb)) || cb.pCommandBar == nullptr)
        return nullptr;
    if (cb.pCommandBar->GetCommandBars() == nullptr)
        cb.pCommandBar->SetCommandBars(this);
    return cb.pCommandBar;
}

BOOL CXTPCommandBars::PreTranslateFrameMessage(MSG* pMsg)
{
    if (pMsg == nullptr || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    if (m_pShortcutManager->TranslateAccelerator(pMsg))
        return TRUE;
    // The menu bar takes the frame's menu keys; a ribbon frame's ribbon (a menu bar too) takes them there.
    CXTPMenuBar* menuBar = GetMenuBar();
    for (CXTPToolBar* bar : m_bars)
        if (!menuBar && bar->GetType() == xtpBarTypeRibbon)
            menuBar = static_cast<CXTPMenuBar*>(bar);
    return menuBar != nullptr && menuBar->TranslateFrameKey(pMsg);
}

UINT CXTPCommandBars::TrackPopupMenu(CMenu* pMenu, UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT rcExclude,
                                     CWnd* pWndOwner, CXTPCommandBars* pCommandBars)
{
    if (pMenu == nullptr || pMenu->m_hMenu == nullptr)
        return 0;
    if (pCommandBars == nullptr)
        pCommandBars = CommandBarsOf(pWnd);
    CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(pCommandBars);
    popup->LoadMenu(pMenu);
    UINT id = popup->TrackPopup(nFlags, x, y, pWndOwner != nullptr ? pWndOwner : pWnd, rcExclude);
    popup->InternalRelease();
    return id;
}

void CXTPCommandBars::HideCommands(const UINT* pCommands, int nCount)
{
    for (int i = 0; pCommands != nullptr && i < nCount; ++i)
        HideCommand(pCommands[i]);
}

void CXTPCommandBars::HideCommand(UINT nCommand) { m_hiddenCommands.insert(nCommand); }

BOOL CXTPCommandBars::IsCommandHidden(UINT nCommand) const
{
    if (m_pOptions && m_pOptions->bAlwaysShowFullMenus)
        return FALSE;
    return m_hiddenCommands.count(nCommand) != 0 && m_usedCommands.count(nCommand) == 0;
}

void CXTPCommandBars::SetCommandUsed(UINT nCommand)
{
    if (m_hiddenCommands.count(nCommand) != 0)
        m_usedCommands.insert(nCommand);
}

UINT CXTPCommandBars::TrackPopupMenu(UINT nIDBar, UINT nFlags, int x, int y, LPCRECT rcExclude)
{
    auto* popup = dynamic_cast<CXTPPopupBar*>(m_pContextMenus->FindCommandBar(nIDBar));
    return popup != nullptr ? popup->TrackPopup(nFlags, x, y, m_pSite, rcExclude) : 0;
}

// ---- saved layouts ----

std::vector<BYTE> CXTPCommandBars::SaveLayoutBytes() const
{
    std::vector<qvtool::StoredBar> bars;
    for (CXTPToolBar* bar : m_bars) {
        qvtool::StoredBar s;
        s.id = bar->GetBarID();
        s.title = bar->GetTitle();
        s.position = BYTE(std::min<int>(bar->GetPosition(), xtpBarFloating));
        s.visible = bar->IsVisible() ? 1 : 0;
        s.kind = KindOf(bar);
        s.flags = bar->GetFlags();
        bars.push_back(s);
    }
    return qvtool::EncodeLayout(bars);
}

std::vector<BYTE> CXTPCommandBars::SaveControlsBytes() const
{
    std::vector<qvtool::StoredBarControls> stored;
    for (CXTPToolBar* bar : m_bars) {
        CXTPControls* controls = bar->GetCustomizableControls();
        qvtool::StoredBarControls s;
        s.barId = bar->GetBarID();
        for (int i = 0; i < controls->GetCount(); ++i)
            if (!controls->GetAt(i)->IsTemporary())
                s.controls.push_back(StoreControl(controls->GetAt(i), 0));
        stored.push_back(std::move(s));
    }
    return qvtool::EncodeControls(stored);
}

BOOL CXTPCommandBars::LoadLayoutBytes(const BYTE* data, size_t size)
{
    if (data == nullptr)
        return FALSE;
    auto stored = qvtool::DecodeLayout(std::span<const BYTE>(data, size));
    if (!stored)
        return FALSE;
    std::vector<CXTPToolBar*> order;
    for (const qvtool::StoredBar& s : *stored) {
        CXTPToolBar* bar = nullptr;
        for (CXTPToolBar* b : m_bars)
            if (std::find(order.begin(), order.end(), b) == order.end() &&
                (s.id != 0 ? b->GetBarID() == s.id : b->GetTitle() == s.title)) {
                bar = b;
                break;
            }
        if (bar == nullptr && s.kind == 3) {
            bar = Add(s.title.GetString(), XTPBarPosition(s.position));
            if (bar != nullptr) {
                bar->SetBarID(s.id);
                bar->SetBuiltIn(FALSE);
            }
        }
        if (bar == nullptr)
            continue;
        bar->SetFlags(s.flags, ~s.flags);
        if (bar->GetPosition() != XTPBarPosition(s.position) && bar->GetType() != xtpBarTypeRibbon)
            bar->SetPosition(XTPBarPosition(s.position));
        bar->SetVisible(s.visible != 0);
        order.push_back(bar);
    }
    for (CXTPToolBar* b : m_bars)
        if (std::find(order.begin(), order.end(), b) == order.end())
            order.push_back(b);
    m_bars = order;
    Restack();
    RecalcFrameLayout();
    return TRUE;
}

namespace {

CXTPControl* RebuildControl(CXTPCommandBars* bars, CXTPCommandBar* parent, const qvtool::StoredControl& s, int index,
                            int depth);

void RebuildControls(CXTPCommandBars* bars, CXTPCommandBar* parent, CXTPControls* controls,
                     const std::vector<qvtool::StoredControl>& stored, int depth)
{
    controls->RemoveAll();
    int index = 0;
    for (const qvtool::StoredControl& s : stored)
        if (CXTPControl* c = RebuildControl(bars, parent, s, index++, depth))
            controls->Add(c, s.id);
}

CXTPControl* RebuildControl(CXTPCommandBars* bars, CXTPCommandBar* parent, const qvtool::StoredControl& s, int index,
                            int depth)
{
    XTP_COMMANDBARS_CREATECONTROL cc;
    cc.bToolBar = TRUE;
    cc.nIndex = index;
    cc.nID = s.id;
    cc.controlType = XTPControlType(s.type);
    cc.pCommandBar = parent;
    CXTPControl* c = bars->RequestControl(cc);
    if (c == nullptr)
        c = XTPCreateControlOfType(XTPControlType(s.type));
    if (c == nullptr)
        return nullptr;
    c->SetFlags(s.flags);
    c->SetHideFlags(s.hideFlags);
    c->SetStyle(XTPButtonStyle(s.style));
    c->SetBeginGroup(s.beginGroup != 0);
    if (s.captionSet)
        c->SetCaption(s.caption.GetString());
    if (s.width != 0)
        c->SetWidth(s.width);
    c->SetIconId(s.iconId);
    c->SetParameter(s.parameter.GetString());
    if (s.hasPopup && depth < 8) {
        CXTPCommandBar* popup = c->GetCommandBar();
        if (popup == nullptr) {
            popup = CXTPPopupBar::CreatePopupBar(bars);
            c->SetCommandBar(popup);
            popup->InternalRelease();
        }
        RebuildControls(bars, popup, popup->GetControls(), s.popup, depth + 1);
    }
    return c;
}

} // namespace

BOOL CXTPCommandBars::LoadControlsBytes(const BYTE* data, size_t size)
{
    if (data == nullptr)
        return FALSE;
    auto stored = qvtool::DecodeControls(std::span<const BYTE>(data, size));
    if (!stored)
        return FALSE;
    for (const qvtool::StoredBarControls& s : *stored) {
        CXTPToolBar* bar = GetToolBar(s.barId);
        if (bar == nullptr)
            continue;
        RebuildControls(this, bar, bar->GetCustomizableControls(), s.controls, 0);
        bar->OnRecalcLayout();
    }
    RecalcFrameLayout();
    return TRUE;
}

void CXTPCommandBars::SaveCommandBars(LPCTSTR lpszProfileName)
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr || lpszProfileName == nullptr || lpszProfileName[0] == 0)
        return;
    std::vector<BYTE> layout = SaveLayoutBytes();
    profile->WriteProfileBinary(lpszProfileName, kLayoutEntry, layout.data(), UINT(layout.size()));
    CString controlsKey = CString(lpszProfileName) + u"-Controls";
    std::vector<BYTE> controls = SaveControlsBytes();
    profile->WriteProfileBinary(controlsKey.GetString(), kControlsEntry, controls.data(), UINT(controls.size()));
}

BOOL CXTPCommandBars::LoadCommandBars(LPCTSTR lpszProfileName, BOOL)
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr || lpszProfileName == nullptr || lpszProfileName[0] == 0)
        return FALSE;
    BYTE* data = nullptr;
    UINT size = 0;
    BOOL applied = FALSE;
    if (profile->GetProfileBinary(lpszProfileName, kLayoutEntry, &data, &size)) {
        applied = LoadLayoutBytes(data, size);
        delete[] data;
    }
    if (!applied)
        return FALSE;
    CString controlsKey = CString(lpszProfileName) + u"-Controls";
    data = nullptr;
    if (profile->GetProfileBinary(controlsKey.GetString(), kControlsEntry, &data, &size)) {
        LoadControlsBytes(data, size);
        delete[] data;
    }
    return TRUE;
}

CXTPCustomizeDropSource* CXTPCommandBars::GetDropSource()
{
    if (!m_pDropSource)
        m_pDropSource = std::make_unique<CXTPCustomizeDropSource>(this);
    return m_pDropSource.get();
}
