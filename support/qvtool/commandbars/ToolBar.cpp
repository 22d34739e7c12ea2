#include "support/qvtool/commandbars/ToolBar.h"

#include "platform/mfcui/Menu.h"
#include "platform/mfcui/ToolBar.h"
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

BOOL CXTPMenuBar::LoadMenuBar(UINT nIDResource)
{
    CMenu menu;
    if (!XTPResourceManager()->LoadMenu(&menu, nIDResource))
        return FALSE;
    m_nMenuID = nIDResource;
    m_nBarID = nIDResource;
    return LoadMenu(&menu);
}
