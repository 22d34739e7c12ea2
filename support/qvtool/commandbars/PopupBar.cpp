#include "support/qvtool/commandbars/PopupBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Menu.h"
#include "platform/user/Display.h"
#include "platform/user/Menu.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/internal/Draw.h"
#include "support/qvtool/look/PaintManager.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/PopupGrid.h"

#include <algorithm>
#include <map>
#include <vector>

IMPLEMENT_DYNCREATE(CXTPPopupBar, CXTPCommandBar)
IMPLEMENT_DYNCREATE(CXTPPopupToolBar, CXTPPopupBar)
IMPLEMENT_DYNCREATE(CXTPMiniToolBar, CXTPPopupToolBar)
IMPLEMENT_DYNCREATE(CXTPControlComboBoxList, CXTPPopupBar)
IMPLEMENT_DYNCREATE(CXTPControlComboBoxGalleryPopupBar, CXTPControlComboBoxList)

double CXTPPopupBar::m_dMaxWidthDivisor = 3;

namespace qvtool {
bool ReadToolBarResource(UINT nID, std::vector<UINT>& ids, CSize& imageSize);
void LoadToolBarControls(CXTPCommandBar* pBar, const std::vector<UINT>& ids);
} // namespace qvtool

namespace {

// What a menu entry of the headless mirror stands for.
struct MirrorEntry {
    CXTPControl* control = nullptr;
    int galleryItem = -1;
};

// Appends the visible controls of a bar to hMenu as entries (popups as submenus, gallery items
// one by one), with their enabled and checked states. Unless `full`, commands hidden until used
// are left out and counted in `hidden`.
void BuildMirror(CXTPCommandBar* pBar, HMENU hMenu, std::map<UINT, MirrorEntry>& entries, int depth, bool full,
                 int& hidden)
{
    if (depth > 8)
        return;
    CXTPCommandBars* commandBars = pBar->GetCommandBars();
    BOOL first = TRUE;
    for (int i = 0; i < pBar->GetControlCount(); ++i) {
        CXTPControl* c = pBar->GetControl(i);
        if (!c->IsVisible())
            continue;
        if (!full && commandBars != nullptr && c->GetID() > 0 && commandBars->IsCommandHidden(UINT(c->GetID()))) {
            ++hidden;
            continue;
        }
        if (c->GetBeginGroup() && !first)
            ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        first = FALSE;
        UINT state = (c->GetEnabled() ? 0 : MF_GRAYED) | (c->GetChecked() ? MF_CHECKED : 0);
        CString caption = c->GetCaption();
        if (auto* gallery = dynamic_cast<CXTPControlGallery*>(c)) {
            for (int k = 0; k < gallery->GetItemCount(); ++k) {
                CXTPControlGalleryItem* item = gallery->GetItem(k);
                if (item->IsLabel())
                    continue;
                // An item without a command of its own (a font list's faces) is known by its place.
                const UINT id = item->GetID() > 0 ? UINT(item->GetID()) : XTP_ID_POPUPBAR_ITEM_FIRST + UINT(k);
                // An item shown by its picture alone (a line weight, a dash) is named by its text.
                CString text = item->GetCaption();
                if (text.IsEmpty())
                    text = item->GetDescription();
                if (text.IsEmpty())
                    text = item->GetToolTip();
                ::AppendMenuW(hMenu, MF_STRING | state | (gallery->IsItemChecked(item) ? MF_CHECKED : 0), id,
                              text.GetString());
                entries.emplace(id, MirrorEntry{c, k});
            }
            continue;
        }
        if (c->GetType() == xtpControlComboBox || c->GetType() == xtpControlEdit || c->GetType() == xtpControlCustom ||
            c->GetType() == xtpControlLabel)
            continue;
        CXTPCommandBar* popup = c->GetCommandBar();
        // A button popup in a menu opens its bar as a plain popup does (its click runs nothing).
        if (popup != nullptr && (c->GetType() == xtpControlPopup || c->GetType() == xtpControlButtonPopup)) {
            HMENU sub = ::CreatePopupMenu();
            BuildMirror(popup, sub, entries, depth + 1, full, hidden);
            ::AppendMenuW(hMenu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), caption.GetString());
            continue;
        }
        if (c->GetID() <= 0)
            continue;
        if (popup != nullptr) {
            // A split button is one submenu (a menu has no split entries): its own command heads
            // it unless one of its entries already is that command.
            HMENU sub = ::CreatePopupMenu();
            std::map<UINT, MirrorEntry> own;
            BuildMirror(popup, sub, own, depth + 1, full, hidden);
            if (::GetMenuItemCount(sub) > 0) {
                if (own.find(UINT(c->GetID())) == own.end()) {
                    ::InsertMenuW(sub, 0, MF_BYPOSITION | MF_STRING | state, UINT_PTR(c->GetID()), caption.GetString());
                    ::InsertMenuW(sub, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
                    own.emplace(UINT(c->GetID()), MirrorEntry{c, -1});
                }
                entries.insert(own.begin(), own.end());
                ::AppendMenuW(hMenu, MF_POPUP | state, reinterpret_cast<UINT_PTR>(sub), caption.GetString());
                continue;
            }
            ::DestroyMenu(sub);
        }
        ::AppendMenuW(hMenu, MF_STRING | state, UINT_PTR(c->GetID()), caption.GetString());
        entries.emplace(UINT(c->GetID()), MirrorEntry{c, -1});
    }
}

// Shows bars as one headless menu: prepares and updates them, takes the driver's choice.
UINT Track(const std::vector<CXTPPopupBar*>& bars, UINT nFlags, int x, int y, CWnd* pOwner, LPCRECT rcExclude,
           MirrorEntry* chosen)
{
    CWnd* site = bars.front()->GetSite();
    CWnd* owner = pOwner != nullptr ? pOwner : site;
    for (CXTPPopupBar* bar : bars) {
        bar->SetTrackingMode(TRUE, FALSE);
        if (!(nFlags & TPM_NONOTIFY) && site != nullptr && site->m_hWnd != nullptr)
            site->SendMessage(WM_XTP_INITCOMMANDSPOPUP, 0, reinterpret_cast<LPARAM>(bar));
        if (owner != nullptr)
            bar->UpdateControls(owner, TRUE);
    }
    HWND hOwner = owner != nullptr ? owner->m_hWnd : nullptr;
    // Swatches and pictures are chosen on the display from the grid they make.
    if (bars.size() == 1 && hOwner != nullptr && UserWindowOnDisplay(hOwner) && qvtool::ShowsAsGrid(bars[0])) {
        qvtool::GridChoice grid;
        UINT id = 0;
        if (qvtool::TrackGrid(bars[0], x, y, owner, grid)) {
            const int own = grid.control->GetID();
            if (auto* gallery = dynamic_cast<CXTPControlGallery*>(grid.control); gallery && grid.item >= 0) {
                const int itemId = gallery->GetItem(grid.item)->GetID();
                id = itemId > 0 ? UINT(itemId) : XTP_ID_POPUPBAR_ITEM_FIRST + UINT(grid.item);
            } else {
                id = own > 0 ? UINT(own) : XTP_ID_POPUPBAR_ITEM_FIRST + UINT(std::max(grid.item, 0));
            }
            *chosen = MirrorEntry{grid.control, grid.item};
            if (CXTPCommandBars* commandBars = bars.front()->GetCommandBars(); commandBars && grid.item < 0 && own > 0)
                commandBars->SetCommandUsed(UINT(own));
        }
        bars[0]->SetTrackingMode(FALSE, FALSE);
        return id;
    }
    std::map<UINT, MirrorEntry> entries;
    UINT id = 0;
    // The short menu first; its expand entry shows the whole menu.
    for (bool full : {false, true}) {
        HMENU hMenu = ::CreatePopupMenu();
        entries.clear();
        int hidden = 0;
        for (size_t i = 0; i < bars.size(); ++i) {
            if (i > 0 && ::GetMenuItemCount(hMenu) > 0)
                ::AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
            BuildMirror(bars[i], hMenu, entries, 0, full, hidden);
        }
        if (hidden > 0)
            ::AppendMenuW(hMenu, MF_STRING, XTP_ID_POPUPBAR_EXPAND, u"\u00BB");
        // A popup with nothing to show shows nothing (an empty box stood on the screen).
        id = ::GetMenuItemCount(hMenu) > 0
                 ? UINT(::TrackPopupMenu(hMenu, TPM_RETURNCMD | TPM_NONOTIFY | (nFlags & 0x3C), x, y, 0, hOwner, rcExclude))
                 : 0;
        ::DestroyMenu(hMenu);
        if (hidden == 0 || id != XTP_ID_POPUPBAR_EXPAND)
            break;
    }
    for (CXTPPopupBar* bar : bars)
        bar->SetTrackingMode(FALSE, FALSE);
    auto it = entries.find(id);
    if (it == entries.end())
        return 0;
    // A command chosen once shows in the short menu from now on.
    if (CXTPCommandBars* commandBars = bars.front()->GetCommandBars(); commandBars && id < XTP_ID_POPUPBAR_ITEM_FIRST)
        commandBars->SetCommandUsed(id);
    *chosen = it->second;
    return id;
}

// Runs the chosen entry: a gallery item executes its gallery; other controls go to the owner
// as WM_COMMAND (or execute themselves without one).
void RunChoice(const MirrorEntry& entry, UINT id, CWnd* pOwner)
{
    if (auto* gallery = dynamic_cast<CXTPControlGallery*>(entry.control); gallery != nullptr && entry.galleryItem >= 0) {
        gallery->SelectAndExecute(entry.galleryItem);
        return;
    }
    if (auto* selector = dynamic_cast<CXTPControlColorSelector*>(entry.control);
        selector != nullptr && entry.galleryItem >= 0) {
        selector->SelectAndExecute(entry.galleryItem);
        return;
    }
    if (pOwner != nullptr && pOwner->m_hWnd != nullptr)
        pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
    else if (entry.control != nullptr)
        entry.control->OnExecute();
}

} // namespace

CXTPPopupBar::CXTPPopupBar()
{
    m_barType = xtpBarTypePopup;
    m_barPosition = xtpBarPopup;
    m_dwStyle = 0;
    m_bVisible = FALSE;
}

CXTPPopupBar::~CXTPPopupBar() = default;

CXTPPopupBar* CXTPPopupBar::CreatePopupBar(CXTPCommandBars* pCommandBars)
{
    auto* bar = new CXTPPopupBar;
    bar->SetCommandBars(pCommandBars);
    return bar;
}

BOOL CXTPPopupBar::LoadMenu(CMenu* pMenu, BOOL)
{
    if (pMenu == nullptr || pMenu->m_hMenu == nullptr)
        return FALSE;
    m_pControls->RemoveAll();
    return m_pControls->LoadMenu(pMenu);
}

UINT CXTPPopupBar::TrackPopup(UINT nFlags, int x, int y, CWnd* pOwner, LPCRECT rcExclude)
{
    MirrorEntry chosen;
    InternalAddRef();
    UINT id = Track({this}, nFlags, x, y, pOwner, rcExclude, &chosen);
    if (id != 0 && !(nFlags & TPM_RETURNCMD))
        RunChoice(chosen, id, pOwner);
    InternalRelease();
    return id;
}

UINT CXTPPopupBar::Popup(int x, int y, LPCRECT rcExclude) { return TrackPopup(0, x, y, nullptr, rcExclude); }

void CXTPPopupBar::SetTearOffPopup(LPCTSTR lpszCaption, UINT nID, int nWidth)
{
    m_bTearOff = TRUE;
    m_strTearOffCaption = lpszCaption ? lpszCaption : u"";
    m_nTearOffID = nID;
    m_nTearOffWidth = nWidth;
}

BOOL CXTPPopupBar::IsTearOffPopup(CString& strCaption, UINT& nID, int& nWidth) const
{
    strCaption = m_strTearOffCaption;
    nID = m_nTearOffID;
    nWidth = m_nTearOffWidth;
    return m_bTearOff;
}

CXTPPopupToolBar::CXTPPopupToolBar() = default;

CXTPPopupToolBar* CXTPPopupToolBar::CreatePopupToolBar(CXTPCommandBars* pCommandBars)
{
    auto* bar = new CXTPPopupToolBar;
    bar->SetCommandBars(pCommandBars);
    return bar;
}

BOOL CXTPPopupToolBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons)
{
    std::vector<UINT> ids;
    CSize imageSize;
    if (!qvtool::ReadToolBarResource(nIDResource, ids, imageSize))
        return FALSE;
    m_nBarID = nIDResource;
    qvtool::LoadToolBarControls(this, ids);
    if (bLoadIcons)
        GetImageManager()->SetIcons(nIDResource);
    return TRUE;
}

CXTPMiniToolBar::CXTPMiniToolBar() = default;

CXTPMiniToolBar* CXTPMiniToolBar::CreateMiniToolBar(LPCTSTR lpszTitle, CXTPCommandBars* pCommandBars, UINT nID)
{
    auto* bar = new CXTPMiniToolBar;
    bar->SetCommandBars(pCommandBars);
    bar->SetTitle(lpszTitle);
    bar->SetBarID(nID);
    return bar;
}

namespace {

// The mini bar shown alone: a row of its controls floating over the owner, which keeps the
// keyboard and goes on taking the mouse (a selection made by a double click stays). A click on a
// control runs it (a control with a bar of its own opens that bar); the row goes when the
// pointer leaves it, the focus moves or a control ran.
class MiniBarWindow final : public CWnd {
public:
    static void Show(CXTPMiniToolBar* bar, CWnd* owner, int x, int y)
    {
        Close();
        auto* w = new MiniBarWindow(bar, owner);
        if (!w->Open(x, y))
            delete w;
    }
    static void Close()
    {
        if (s_shown && s_shown->m_hWnd)
            s_shown->DestroyWindow();
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_LBUTTONUP:
            Run(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_TIMER:
            if (Gone())
                DestroyWindow();
            return 0;
        case WM_DESTROY:
            KillTimer(1);
            if (s_shown == this)
                s_shown = nullptr;
            break;
        default:
            break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { delete this; }

private:
    struct Cell {
        CXTPControl* control;
        RECT rect;
    };
    static constexpr int kHeight = 24, kIcon = 24;

    MiniBarWindow(CXTPMiniToolBar* bar, CWnd* owner) : m_bar(bar), m_owner(owner) { m_bar->InternalAddRef(); }
    ~MiniBarWindow() override { m_bar->InternalRelease(); }

    bool Open(int x, int y)
    {
        if (m_owner != nullptr)
            m_bar->UpdateControls(m_owner, TRUE);
        HDC screen = ::GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
        int at = 2;
        for (int i = 0; i < m_bar->GetControlCount(); ++i) {
            CXTPControl* c = m_bar->GetControl(i);
            if (!c->IsVisible() || c->GetType() == xtpControlLabel)
                continue;
            int width = kIcon;
            if (!m_bar->GetImageManager()->IsIconExists(UINT(c->GetIconId()))) {
                SIZE size{};
                const CString caption = c->GetCaption();
                GetTextExtentPoint32W(screen, caption.GetString(), caption.GetLength(), &size);
                width = std::max<int>(kIcon, size.cx + 12);
            }
            if (c->GetBeginGroup() && at > 2)
                at += 4;
            m_cells.push_back(Cell{c, RECT{at, 2, at + width, 2 + kHeight}});
            at += width;
        }
        SelectObject(screen, old);
        ::ReleaseDC(nullptr, screen);
        if (m_cells.empty())
            return false;
        const RECT place{x, y - kHeight - 4, x + at + 2, y};
        // Owned by the owner's top-level window, so that it goes with it.
        CWnd* ownerTop = m_owner != nullptr && m_owner->m_hWnd != nullptr
                             ? CWnd::FromHandle(::GetAncestor(m_owner->m_hWnd, GA_ROOT))
                             : nullptr;
        m_ownerHwnd = m_owner != nullptr ? m_owner->m_hWnd : nullptr;
        if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(0), u"MiniBar", WS_POPUP | WS_BORDER, place,
                      ownerTop, 0, nullptr))
            return false;
        m_focus = ::GetFocus();
        s_shown = this;
        ShowWindow(SW_SHOWNOACTIVATE);
        SetTimer(1, 100, nullptr);
        return true;
    }
    void Paint()
    {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        CDC wrap;
        wrap.m_hDC = wrap.m_hAttribDC = dc;
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(dc, TRANSPARENT);
        for (const Cell& cell : m_cells) {
            RECT r = cell.rect;
            if (cell.control->GetChecked())
                ::DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
            const CRect inner(r.left + (r.right - r.left - 16) / 2, r.top + 4, r.left + (r.right - r.left - 16) / 2 + 16, r.top + 20);
            if (!m_bar->GetImageManager()->DrawImage(&wrap, UINT(cell.control->GetIconId()), inner, cell.control->GetEnabled())) {
                const CString caption = cell.control->GetCaption();
                ::SetTextColor(dc, GetSysColor(cell.control->GetEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
                ::DrawTextW(dc, caption.GetString(), caption.GetLength(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
        }
        SelectObject(dc, old);
        wrap.m_hDC = wrap.m_hAttribDC = nullptr;
        ::EndPaint(m_hWnd, &ps);
    }
    void Run(POINT at)
    {
        for (const Cell& cell : m_cells) {
            if (!::PtInRect(&cell.rect, at) || !cell.control->GetEnabled())
                continue;
            CXTPControl* control = cell.control;
            CWnd* owner = m_owner;
            if (CXTPCommandBar* popup = control->GetCommandBar(); popup != nullptr && dynamic_cast<CXTPPopupBar*>(popup)) {
                POINT below{cell.rect.left, cell.rect.bottom};
                ::ClientToScreen(m_hWnd, &below);
                DestroyWindow();
                static_cast<CXTPPopupBar*>(popup)->TrackPopup(0, below.x, below.y, owner);
            } else if (control->GetID() > 0 && owner != nullptr && owner->m_hWnd != nullptr) {
                const UINT id = UINT(control->GetID());
                DestroyWindow();
                owner->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
            } else {
                DestroyWindow();
                control->OnExecute();
            }
            return;
        }
    }
    // The pointer went more than 60 pixels away, the keyboard went to another window or a key
    // is typed.
    bool Gone() const
    {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        RECT around{};
        ::GetWindowRect(m_hWnd, &around);
        ::InflateRect(&around, 60, 60);
        if (!::PtInRect(&around, cursor) || ::GetFocus() != m_focus || (m_ownerHwnd && !::IsWindow(m_ownerHwnd)))
            return true;
        for (int key = 0x08; key <= 0xFE; ++key)
            if (key != VK_LBUTTON && key != VK_RBUTTON && key != VK_MBUTTON && (::GetAsyncKeyState(key) & 0x8000))
                return true;
        return false;
    }

    CXTPMiniToolBar* m_bar;
    CWnd* m_owner;
    HWND m_focus = nullptr;
    HWND m_ownerHwnd = nullptr;
    std::vector<Cell> m_cells;
    static inline MiniBarWindow* s_shown = nullptr;
};

} // namespace

UINT CXTPMiniToolBar::TrackMiniBar(UINT nFlags, int x, int y)
{
    // On the display the bar floats without taking the keyboard or the mouse: nothing is chosen
    // here. Headless, where no one clicks, it is answered as a menu is.
    CWnd* site = GetSite();
    if (site == nullptr || site->m_hWnd == nullptr || !UserWindowOnDisplay(site->m_hWnd))
        return TrackPopup(nFlags, x, y, site);
    FloatMiniBar(x, y);
    return 0;
}

void CXTPMiniToolBar::FloatMiniBar(int x, int y) { MiniBarWindow::Show(this, GetSite(), x, y); }

UINT CXTPMiniToolBar::TrackPopupMenu(CXTPPopupBar* pPopup, UINT nFlags, int x, int y)
{
    if (pPopup == nullptr)
        return TrackMiniBar(nFlags, x, y);
    MirrorEntry chosen;
    InternalAddRef();
    pPopup->InternalAddRef();
    CWnd* owner = GetSite();
    UINT id = Track({this, pPopup}, nFlags, x, y, owner, nullptr, &chosen);
    if (id != 0 && !(nFlags & TPM_RETURNCMD))
        RunChoice(chosen, id, owner);
    pPopup->InternalRelease();
    InternalRelease();
    return id;
}

CXTPControlComboBoxList::CXTPControlComboBoxList() = default;

CXTPControlComboBox* CXTPControlComboBoxList::GetComboBox() const
{
    return dynamic_cast<CXTPControlComboBox*>(GetControlPopup());
}

BOOL CXTPControlComboBoxList::ShowList(const CRect& rcCombo, CWnd* pParent)
{
    CXTPControlComboBox* combo = GetComboBox();
    if (combo == nullptr)
        return FALSE;
    const int rows = std::min(combo->GetCount(), 12);
    const int width = std::max(rcCombo.Width(), combo->GetDropDownWidth());
    const CRect rc(rcCombo.left, rcCombo.bottom, rcCombo.left + width, rcCombo.bottom + std::max(rows, 1) * kItemHeight + 2);
    if (m_hWnd == nullptr &&
        !CWnd::CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(CS_DBLCLKS), nullptr, WS_POPUP | WS_BORDER, rc, pParent, 0))
        return FALSE;
    const int sel = combo->GetCurSel();
    m_nTopIndex = 0;
    if (sel >= rows && rows > 0)
        m_nTopIndex = sel - rows + 1;
    MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
    ShowWindow(SW_SHOWNA);
    Invalidate();
    return TRUE;
}

void CXTPControlComboBoxList::HideList()
{
    if (m_hWnd != nullptr)
        ShowWindow(SW_HIDE);
}

int CXTPControlComboBoxList::ItemFromPoint(CPoint point) const
{
    CXTPControlComboBox* combo = GetComboBox();
    if (combo == nullptr || point.y < 0)
        return -1;
    const int row = m_nTopIndex + point.y / kItemHeight;
    return row < combo->GetCount() ? row : -1;
}

void CXTPControlComboBoxList::DoPaint(CDC* pDC)
{
    CXTPControlComboBox* combo = GetComboBox();
    if (combo == nullptr || GetControlCount() > 0) {
        CXTPPopupBar::DoPaint(pDC);
        return;
    }
    CRect client;
    GetClientRect(&client);
    CXTPPaintManager* pm = XTPPaintManager();
    qvtool::FillRect(pDC, client, ::GetSysColor(COLOR_WINDOW));
    for (int row = m_nTopIndex; row < combo->GetCount(); ++row) {
        CRect rc(0, (row - m_nTopIndex) * kItemHeight, client.right, (row - m_nTopIndex + 1) * kItemHeight);
        if (rc.top >= client.bottom)
            break;
        const bool selected = row == combo->GetCurSel();
        if (selected)
            qvtool::FillRect(pDC, rc, ::GetSysColor(COLOR_HIGHLIGHT));
        CRect text = rc;
        text.left += 3;
        qvtool::DrawText(pDC, combo->GetLBText(row), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
                         ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT), pm->GetRegularFont());
    }
}

LRESULT CXTPControlComboBoxList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CXTPControlComboBox* combo = GetComboBox();
    // A gallery drop-down keeps the bar's own handling.
    if (combo == nullptr || GetControlCount() > 0)
        return CXTPPopupBar::WindowProc(message, wParam, lParam);
    switch (message) {
    case WM_MOUSEMOVE: {
        const int row = ItemFromPoint(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))));
        if (row >= 0 && row != combo->GetCurSel()) {
            combo->SetCurSel(row);
            Invalidate();
        }
        return 0;
    }
    case LB_GETCURSEL: return combo->GetCurSel();
    case LB_SETCURSEL: {
        const int row = int(wParam);
        if (combo->SetCurSel(row) < 0 && row != -1)
            return LB_ERR;
        const int visible = std::max(1, std::min(combo->GetCount(), 12));
        if (row >= 0 && row < m_nTopIndex)
            m_nTopIndex = row;
        else if (row >= m_nTopIndex + visible)
            m_nTopIndex = row - visible + 1;
        Invalidate();
        return row;
    }
    case LB_GETTOPINDEX: return m_nTopIndex;
    case LB_GETITEMHEIGHT: return kItemHeight;
    case LB_FINDSTRING:
        return lParam != 0 ? combo->FindString(int(wParam), reinterpret_cast<LPCTSTR>(lParam)) : LB_ERR;
    default: return CXTPPopupBar::WindowProc(message, wParam, lParam);
    }
}

CXTPControlComboBoxGalleryPopupBar::CXTPControlComboBoxGalleryPopupBar() = default;

CXTPControlComboBoxGalleryPopupBar* CXTPControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(
    CXTPCommandBars* pCommandBars)
{
    auto* bar = new CXTPControlComboBoxGalleryPopupBar;
    bar->SetCommandBars(pCommandBars);
    return bar;
}

CXTPControlGallery* CXTPControlComboBoxGalleryPopupBar::GetGalleryControl() const
{
    for (int i = 0; i < GetControlCount(); ++i)
        if (auto* gallery = dynamic_cast<CXTPControlGallery*>(GetControl(i)))
            return gallery;
    return nullptr;
}
