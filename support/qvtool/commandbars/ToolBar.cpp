#include "support/qvtool/commandbars/ToolBar.h"

#include "platform/mfcui/Menu.h"
#include "platform/mfcui/ToolBar.h"
#include "platform/user/Display.h"
#include "platform/win/Resource.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/ResourceManager.h"

#include <vector>

IMPLEMENT_DYNCREATE(CXTPToolBar, CXTPCommandBar)
IMPLEMENT_DYNCREATE(CXTPMenuBar, CXTPToolBar)

namespace qvtool {
// The buttons of a TOOLBAR resource (0: separator) and its image size; false when missing or
// damaged.
bool ReadToolBarResource(UINT nID, std::vector<UINT>& ids, CSize& imageSize)
{
    HMODULE h = XTPResourceManager()->FindResourceHandle(MAKEINTRESOURCEW(nID), RT_TOOLBAR);
    HRSRC res = ::FindResourceW(h, MAKEINTRESOURCEW(nID), RT_TOOLBAR);
    const auto* data = res != nullptr ? static_cast<const BYTE*>(::LockResource(::LoadResource(h, res))) : nullptr;
    DWORD size = res != nullptr ? ::SizeofResource(h, res) : 0;
    if (data == nullptr || size < 8)
        return false;
    auto le16 = [&](size_t at) { return WORD(data[at] | (data[at + 1] << 8)); };
    WORD count = le16(6);
    if (le16(0) != 1 || size_t(count) * 2 > size - 8)
        return false;
    imageSize = CSize(le16(2), le16(4));
    ids.clear();
    for (WORD i = 0; i < count; ++i)
        ids.push_back(le16(8 + size_t(i) * 2));
    return true;
}

// Fills a bar from the buttons of a tool-bar resource, asking the frame for controls.
void LoadToolBarControls(CXTPCommandBar* pBar, const std::vector<UINT>& ids)
{
    CXTPControls* controls = pBar->GetControls();
    controls->RemoveAll();
    CXTPCommandBars* bars = pBar->GetCommandBars();
    BOOL beginGroup = FALSE;
    int index = 0;
    for (UINT id : ids) {
        if (id == 0) {
            beginGroup = TRUE;
            continue;
        }
        XTP_COMMANDBARS_CREATECONTROL cc;
        cc.bToolBar = TRUE;
        cc.nIndex = index++;
        cc.nID = int(id);
        cc.controlType = xtpControlButton;
        cc.pCommandBar = pBar;
        CXTPControl* control = bars != nullptr ? bars->RequestControl(cc) : nullptr;
        if (control == nullptr)
            control = XTPCreateControlOfType(xtpControlButton);
        controls->Add(control, int(id));
        if (cc.buttonStyle != xtpButtonAutomatic)
            control->SetStyle(cc.buttonStyle);
        control->SetBeginGroup(beginGroup);
        beginGroup = FALSE;
    }
    controls->CreateOriginalControls();
}
} // namespace qvtool

CXTPToolBar::CXTPToolBar() = default;
CXTPToolBar::~CXTPToolBar() = default;

BOOL CXTPToolBar::LoadToolBar(UINT nIDResource, BOOL bLoadIcons)
{
    std::vector<UINT> ids;
    CSize imageSize;
    if (!qvtool::ReadToolBarResource(nIDResource, ids, imageSize))
        return FALSE;
    m_nBarID = nIDResource;
    if (imageSize.cx > 0 && imageSize.cy > 0)
        m_szIcons = imageSize;
    qvtool::LoadToolBarControls(this, ids);
    if (bLoadIcons)
        GetImageManager()->SetIcons(nIDResource);
    OnRecalcLayout();
    return TRUE;
}

BOOL CXTPToolBar::LoadMenu(CMenu* pMenu)
{
    if (pMenu == nullptr || pMenu->m_hMenu == nullptr)
        return FALSE;
    m_pControls->RemoveAll();
    m_pControls->LoadMenu(pMenu);
    m_pControls->CreateOriginalControls();
    OnRecalcLayout();
    return TRUE;
}

CXTPMenuBar::CXTPMenuBar()
{
    m_barType = xtpBarTypeMenuBar;
    m_bCloseable = FALSE;
}

CXTPMenuBar::~CXTPMenuBar() = default;

int CXTPMenuBar::KeyItemCount() const { return GetControlCount(); }

BOOL CXTPMenuBar::IsKeyItemUsable(int nIndex) const
{
    const CXTPControl* c = GetControl(nIndex);
    return c != nullptr && c->IsVisible();
}

CString CXTPMenuBar::GetKeyItemCaption(int nIndex) const
{
    const CXTPControl* c = GetControl(nIndex);
    return c != nullptr ? c->GetCaption() : CString();
}

void CXTPMenuBar::SelectKeyItem(int nIndex) { SetSelected(nIndex, TRUE); }

BOOL CXTPMenuBar::OpenKeyItem(int nIndex)
{
    // The control drops its menu as a click on it does; its end ends the bar's use.
    if (CXTPControl* c = GetControl(nIndex); c != nullptr && c->GetEnabled())
        c->OnClick(TRUE, CPoint(0, 0));
    return TRUE;
}

void CXTPMenuBar::SetKeyTracking(BOOL bTracking)
{
    if (bTracking)
        SetTrackingMode(TRUE, FALSE, TRUE);
    else
        SetTrackingMode(FALSE);
}

namespace {

// The item whose caption has the mnemonic (a virtual key, 'A'..'Z', '0'..'9'); -1 for none.
template <class Bar>
int itemOfMnemonic(const Bar& bar, UINT vk)
{
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.usable(i))
            continue;
        const CString caption = bar.caption(i);
        for (int at = 0; at + 1 < caption.GetLength(); ++at)
            if (caption[at] == u'&') {
                const WCHAR ch = caption[at + 1];
                if (ch == u'&') {
                    ++at;
                    continue;
                }
                if (UINT(ch >= u'a' && ch <= u'z' ? ch - 32 : ch) == vk)
                    return i;
                break;
            }
    }
    return -1;
}

// The next usable item, `dir` away, round the ends; nFrom when there is none.
template <class Bar>
int nextUsable(const Bar& bar, int nFrom, int dir)
{
    const int count = bar.count();
    for (int n = 1, i = nFrom; n <= count; ++n) {
        i = ((i + dir) % count + count) % count;
        if (bar.usable(i))
            return i;
    }
    return nFrom;
}

bool isMnemonicKey(UINT vk) { return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'); }

} // namespace

// The bar's keyboard items as the helpers above see them.
struct CXTPMenuBarKeys {
    const CXTPMenuBar& bar;
    int count() const { return bar.KeyItemCount(); }
    bool usable(int i) const { return bar.IsKeyItemUsable(i) != FALSE; }
    CString caption(int i) const { return bar.GetKeyItemCaption(i); }
};

BOOL CXTPMenuBar::TranslateFrameKey(const MSG* pMsg)
{
    if (pMsg == nullptr || m_hWnd == nullptr || !IsVisible() || KeyItemCount() == 0)
        return FALSE;
    const CXTPMenuBarKeys keys{*this};
    const UINT vk = UINT(pMsg->wParam);
    const bool repeat = (pMsg->lParam & (1 << 30)) != 0;
    switch (pMsg->message) {
    case WM_SYSKEYDOWN:
        if (vk == VK_MENU || vk == VK_F10) {
            if (!repeat)
                m_nAloneKey = vk;
            return FALSE;
        }
        m_nAloneKey = 0;
        if ((pMsg->lParam & (1 << 29)) && isMnemonicKey(vk)) {
            const int at = itemOfMnemonic(keys, vk);
            if (at < 0)
                return FALSE;
            TrackKeyboard(at, TRUE);
            return TRUE;
        }
        return FALSE;
    case WM_SYSKEYUP:
        if (vk != m_nAloneKey || vk == 0)
            return FALSE;
        m_nAloneKey = 0;
        TrackKeyboard(nextUsable(keys, -1, 1), FALSE);
        return TRUE;
    case WM_KEYDOWN:
        m_nAloneKey = 0;
        return FALSE;
    }
    return FALSE;
}

void CXTPMenuBar::TrackKeyboard(int nIndex, BOOL bOpen)
{
    if (nIndex < 0 || nIndex >= KeyItemCount())
        return;
    const CXTPMenuBarKeys keys{*this};
    const HWND bar = m_hWnd;
    SetKeyTracking(TRUE);
    int selected = nIndex;
    SelectKeyItem(selected);
    const bool shown = ::UserWindowOnDisplay(bar) != FALSE;
    for (bool open = bOpen != FALSE; ::IsWindow(bar);) {
        if (open) {
            if (OpenKeyItem(selected))
                break;
            open = false;
        }
        MSG m;
        if (!shown && !::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
            break; // headless, nobody goes on
        if (!::GetMessageW(&m, nullptr, 0, 0)) {
            ::PostQuitMessage(int(m.wParam));
            break;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            const UINT vk = UINT(m.wParam);
            if (vk == VK_LEFT || vk == VK_RIGHT) {
                selected = nextUsable(keys, selected, vk == VK_LEFT ? -1 : 1);
                SelectKeyItem(selected);
            } else if (vk == VK_DOWN || vk == VK_UP || vk == VK_RETURN) {
                open = true;
            } else if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10) {
                break;
            } else if (const int at = isMnemonicKey(vk) ? itemOfMnemonic(keys, vk) : -1; at >= 0) {
                selected = at;
                SelectKeyItem(selected);
                open = true;
            }
        } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            continue; // the bar's keys are not the focus window's
        } else if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN) {
            ::TranslateMessage(&m); // a click leaves the bar and goes where it was made
            ::DispatchMessageW(&m);
            break;
        } else {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
    }
    if (::IsWindow(bar))
        SetKeyTracking(FALSE);
}

BOOL CXTPMenuBar::LoadMenuBar(UINT nIDResource)
{
    CMenu menu;
    if (!XTPResourceManager()->LoadMenu(&menu, nIDResource))
        return FALSE;
    m_nMenuID = nIDResource;
    m_nBarID = nIDResource;
    return LoadMenu(&menu);
}
