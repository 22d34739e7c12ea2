/*
 * Keeps the registered task panes in a map keyed by name and shows one at a time inside a single
 * docking pane. init() creates that docking pane, registers and activates the pane from
 * createRecentFFPane(), restores the closed state and sends the theme round. Activation, by a
 * caller or from the right-click menu, swaps the attached window and calls onDeactivate() and
 * onActivate(). Frame events reach the active pane or the whole map as PaneNotify codes. The
 * destructor destroys and deletes the panes still in the map.
 */
#include "libs/qvcore/panes/PanesManager.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/panes/RecentFFPane.h"
#include "libs/qvcore/panes/SpellPanes.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/FrameWnd.h"
#include "support/qvtool/look/PaintManager.h"

namespace {

const char16_t* const kSection = u"DockingPaneLayouts\\TaskPane";
const char16_t* const kClose = u"Close";

// The docking panes' look for a command-bar paint theme.
int DockingTheme(int paintTheme)
{
    // The result feeds SetTheme() of the docking panes, whose numbering differs from that of the
    // paint themes: 4 becomes 6, and a value not listed becomes 10.
    switch (paintTheme) {
    case 0:
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 6;
    default:
        return 10;
    }
}

int CurrentPaintTheme(CXTPMDIFrameWnd* frame)
{
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    // Without a frame or command bars the shared paint manager answers instead; no manager at all
    // counts as theme 0.
    CXTPPaintManager* pm = bars ? bars->GetPaintManager() : XTPPaintManager();
    return pm ? int(pm->GetCurrentTheme()) : 0;
}

// The menu's entries are no commands of the view: a window of the menu's own, placed in the
// view, answers their updates so that the toolkit keeps them enabled.
class CPaneMenuOwner : public CWnd {
public:
    CPaneMenuOwner(UINT count, UINT checked) : m_count(count), m_checked(checked) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // Claims just the update request for ids 1 to m_count, the ids buildPaneMenu() hands out;
        // the rest is reported as unhandled.
        if (nCode != int(CN_UPDATE_COMMAND_UI) || nID < 1 || nID > m_count)
            return FALSE;
        // A non-null pHandlerInfo means MFC is asking whether a handler exists, so the item's
        // state is left alone.
        if (pHandlerInfo == nullptr && pExtra != nullptr) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            ui->Enable(TRUE);
            ui->SetCheck(nID == m_checked ? 1 : 0);
        }
        return TRUE;
    }

private:
    UINT m_count;
    UINT m_checked;
};

void UpdateGlobalPaintManager()
{
    if (!XTPPaintManagerExists())
        CXTPPaintManager::SetTheme(0);
    XTPPaintManager()->RefreshMetrics();
}

} // namespace

COrvantaPanesManager::COrvantaPanesManager() = default;

COrvantaPanesManager::~COrvantaPanesManager()
{
    SaveToRegistry();
    for (auto& [name, pane] : m_panes) {
        if (pane->GetSafeHwnd() != nullptr)
            pane->DestroyWindow();
        delete pane;
    }
    m_panes.clear();
}

bool COrvantaPanesManager::init(CXTPMDIFrameWnd* frame)
{
    // A: the area docks at the right, 263 pixels wide in the presentation program.
    m_docking.InstallDockingPanes(frame, TRUE);
    m_docking.SetThemedFloatingFrames(1);
    m_docking.SetShowDockingContextStickers(1);
    m_docking.SetAlphaDockingContext(1);
    m_docking.SetShowContentsWhileDragging(1);
    m_docking.EnableKeyboardNavigate(15);
    const int width = WhoAmI() == 7 ? 263 : 200;
    m_pPane = m_docking.CreatePane(kDockingPaneId, CRect(0, 0, width, 120), xtpPaneDockRight, nullptr);
    if (m_pPane == nullptr)
        return false;
    m_pPane->SetOptions(16);
    initCommonPanes(frame);
    // Needs m_pPane, which it may close. The theme call comes after initCommonPanes() so that the
    // first pane is told of the theme too.
    LoadFromRegistry();
    onThemeChanged(frame);
    return true;
}

void COrvantaPanesManager::initCommonPanes(CXTPMDIFrameWnd* frame)
{
    COrvantaPaneBase* recent = createRecentFFPane(frame);
    if (recent == nullptr)
        return;
    if (!addPane(recent)) {
        // A refused pane is not in the map, so the destructor would not free it; that has to
        // happen here.
        recent->DestroyWindow();
        delete recent;
        return;
    }
    activatePane(recent);
}

namespace {

template <class Pane>
COrvantaPaneBase* CreatePane(Pane* pane, CXTPMDIFrameWnd* frame, UINT id)
{
    CRect rc;
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr)
        frame->GetClientRect(&rc);
    // On failure the object is deleted here, so the caller gets either a pane with a window or
    // null. A returned pane belongs to the caller until addPane() accepts it.
    if (!pane->Create(WS_CHILD, rc, frame, id)) {
        delete pane;
        return nullptr;
    }
    return pane;
}

} // namespace

COrvantaPaneBase* COrvantaPanesManager::createRecentFFPane(CXTPMDIFrameWnd* frame)
{
    return CreatePane(new CQVRecentFFPane(), frame, 123);
}

COrvantaPaneBase* COrvantaPanesManager::createSpellPane(CXTPMDIFrameWnd* frame)
{
    return CreatePane(new CQVSpellPane(nullptr, false), frame, 124);
}

COrvantaPaneBase* COrvantaPanesManager::createGrammarPane(CXTPMDIFrameWnd* frame)
{
    return CreatePane(new CQVGrammarPane(), frame, 125);
}

bool COrvantaPanesManager::addPane(COrvantaPaneBase* pane)
{
    if (pane == nullptr)
        return false;
    // The name becomes the map key, so the window and its caption must exist first: the base
    // getName() gives an empty string without a window, and an empty or already used name is
    // refused.
    const CString name = pane->getName();
    if (name.IsEmpty() || m_panes.count(name) != 0)
        return false;
    m_panes.emplace(name, pane);
    return true;
}

bool COrvantaPanesManager::removePane(const CString& name)
{
    auto it = name.IsEmpty() ? m_panes.end() : m_panes.find(name);
    // The active pane cannot be removed, as m_pActive and the docking pane still refer to it.
    // Removal does not destroy a pane; that passes to the caller.
    if (it == m_panes.end() || it->second == m_pActive)
        return false;
    // When the pointer overload calls this, name refers to the key inside this very entry, so it
    // must not be read after the erase.
    m_panes.erase(it);
    return true;
}

bool COrvantaPanesManager::removePane(COrvantaPaneBase* pane)
{
    if (pane == nullptr)
        return false;
    for (auto it = m_panes.begin(); it != m_panes.end(); ++it)
        if (it->second == pane)
            return removePane(it->first);
    return false;
}

bool COrvantaPanesManager::activatePane(COrvantaPaneBase* pane)
{
    if (pane == nullptr)
        return false;
    const CString name = pane->getName();
    // An unregistered pane is added on the fly; if that fails, the current pane stays active.
    if (m_panes.count(name) == 0 && !addPane(pane))
        return false;
    // The old pane is told before m_pActive changes and the new one after. Activating the pane
    // that is already active therefore runs both calls on it.
    if (m_pActive != nullptr)
        m_pActive->onDeactivate();
    m_pActive = pane;
    pane->onActivate();
    if (m_pPane != nullptr) {
        m_pPane->Detach();
        m_pPane->SetTitle(name);
        m_pPane->Attach(pane);
    }
    return true;
}

bool COrvantaPanesManager::activatePane(const CString& name)
{
    auto it = m_panes.find(name);
    return it != m_panes.end() && activatePane(it->second);
}

void COrvantaPanesManager::clearAll()
{
    if (m_pActive != nullptr)
        m_pActive->onDeactivate();
    if (m_pPane != nullptr) {
        m_pPane->Detach();
        m_pPane->SetTitle(u"");
    }
    m_pActive = nullptr;
    m_panes.clear();
}

int COrvantaPanesManager::isPaneClosed() const
{
    return m_pPane == nullptr || m_pPane->IsClosed() ? 1 : 0;
}

void COrvantaPanesManager::showPanes(int show)
{
    if (show) {
        if (m_pPane != nullptr)
            m_docking.ShowPane(m_pPane, 1);
    } else {
        m_docking.CloseAll();
    }
}

void COrvantaPanesManager::OnSetPreviewMode(BOOL preview) { showPanes(preview ? 0 : 1); }

std::vector<COrvantaPaneBase*> COrvantaPanesManager::GetPanes() const
{
    std::vector<COrvantaPaneBase*> panes;
    for (const auto& [name, pane] : m_panes)
        panes.push_back(pane);
    return panes;
}

// The list taken holds plain pointers, so a pane unregistered during the round is still told; it
// must not be deleted before the round ends.
void COrvantaPanesManager::notifyPanes(CXTPMDIFrameWnd* frame, const PaneNotify* notify)
{
    if (notify == nullptr)
        return;
    // A pane may register or remove panes while it is told: the list is taken first.
    for (COrvantaPaneBase* pane : GetPanes())
        pane->notify(frame, notify->code, notify->param);
}

void COrvantaPanesManager::notifyActivePane(CXTPMDIFrameWnd* frame, const PaneNotify* notify)
{
    if (notify != nullptr && m_pActive != nullptr)
        m_pActive->notify(frame, notify->code, notify->param);
}

void COrvantaPanesManager::onThemeChanged(CXTPMDIFrameWnd* frame)
{
    const int theme = CurrentPaintTheme(frame);
    // With paint theme 4 the docking panes get look 6, while the task panes receive the 4 itself,
    // cast into the pointer field.
    m_docking.SetTheme(DockingTheme(theme));
    PaneNotify notify{PaneNotifyTheme, reinterpret_cast<void*>(INT_PTR(theme))};
    notifyPanes(frame, &notify);
    UpdateGlobalPaintManager();
}

void COrvantaPanesManager::onStyleChanged(CXTPMDIFrameWnd* frame)
{
    PaneNotify notify{PaneNotifyStyle, nullptr};
    notifyPanes(frame, &notify);
    UpdateGlobalPaintManager();
}

void COrvantaPanesManager::LoadFromRegistry()
{
    CWinApp* app = AfxGetApp();
    // A missing entry reads as 0 and leaves the docking pane open; SaveToRegistry() writes 1 just
    // for a closed one.
    if (app != nullptr && m_pPane != nullptr && app->GetProfileInt(kSection, kClose, 0) == 1)
        m_docking.ClosePane(m_pPane);
}

void COrvantaPanesManager::SaveToRegistry()
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kSection, kClose, m_pPane != nullptr && m_pPane->IsClosed() ? 1 : 0);
}

void COrvantaPanesManager::buildPaneMenu(CMenu& menu) const
{
    menu.CreatePopupMenu();
    // Ids start at 1 because a menu tracked with TPM_RETURNCMD returns 0 when nothing is chosen.
    // They follow the map order, on which processMenu() relies.
    UINT id = 1;
    for (const auto& [name, pane] : m_panes) {
        CString text = name;
        // A single & would mark a mnemonic: "R&D" is passed as "R&&D" and shows as R&D.
        text.Replace(u"&", u"&&");
        menu.AppendMenu(MF_STRING | (pane == m_pActive ? MF_CHECKED : 0), id++, text);
    }
}

LRESULT COrvantaPanesManager::processMenu(const XTP_DOCKINGPANE_CLICK* click, CXTPMDIFrameWnd* frame)
{
    CMenu menu;
    buildPaneMenu(menu);
    CWnd* owner = frame;
    if (frame != nullptr) {
        if (CFrameWnd* active = frame->GetActiveFrame(); active != nullptr && active->GetActiveView() != nullptr)
            owner = active->GetActiveView();
    }
    // Counts in the same order as buildPaneMenu(); 0 remains when no pane is active and matches no
    // id.
    UINT checked = 0, index = 1;
    for (const auto& [name, pane] : m_panes) {
        if (pane == m_pActive)
            checked = index;
        ++index;
    }
    CPaneMenuOwner menuOwner(UINT(m_panes.size()), checked);
    if (owner != nullptr && owner->GetSafeHwnd() != nullptr)
        menuOwner.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, CRect(0, 0, 0, 0), owner, 0);
    const CPoint pt = click ? click->pt : CPoint(0, 0);
    const UINT chosen = CXTPCommandBars::TrackPopupMenu(
        &menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, pt.x, pt.y,
        menuOwner.GetSafeHwnd() != nullptr ? static_cast<CWnd*>(&menuOwner) : owner,
        click ? &click->rcExclude : nullptr);
    if (menuOwner.GetSafeHwnd() != nullptr)
        menuOwner.DestroyWindow();
    // Id 3 advances two entries and activates the third pane; 0, a dismissed menu, activates none.
    if (chosen >= 1 && chosen <= m_panes.size()) {
        auto it = m_panes.begin();
        std::advance(it, chosen - 1);
        activatePane(it->second);
    }
    menu.DestroyMenu();
    return 1;
}

LRESULT COrvantaPanesManager::OnDockingPaneNotifyCode(WPARAM code, LPARAM param, CXTPMDIFrameWnd* frame)
{
    // The parameter is read as a click record for this code alone; other codes are answered with 1
    // without touching it.
    if (code == XTP_DPN_RCLICK)
        return processMenu(reinterpret_cast<const XTP_DOCKINGPANE_CLICK*>(param), frame);
    return 1;
}

bool COrvantaPanesManager::Init(CQVMDIFrame* frame) { return init(frame); }

LRESULT COrvantaPanesManager::OnDockingPaneNotify(WPARAM wParam, LPARAM lParam, CQVMDIFrame* frame)
{
    return OnDockingPaneNotifyCode(wParam, lParam, frame);
}

void COrvantaPanesManager::Notify(CQVMDIFrame* frame, WPARAM wParam, LPARAM notification)
{
    const auto* notify = reinterpret_cast<const PaneNotify*>(notification);
    // The value 1 addresses the active pane; any other value reaches the whole map.
    if (wParam == 1)
        notifyActivePane(frame, notify);
    else
        notifyPanes(frame, notify);
}
