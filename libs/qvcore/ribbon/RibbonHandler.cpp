#include "libs/qvcore/ribbon/RibbonHandler.h"

#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/macros/CustomizeMacroPage.h"
#include "libs/qvcore/ribbon/GalleryItems.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "libs/qvcore/ribbon/ToolbarsHandler.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Registry.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"

namespace NSCommandHandler {

namespace {

constexpr DWORD kLayoutRtl = 0x00400000; // WS_EX_LAYOUTRTL
constexpr UINT kColorGalleries[3] = {42310, 42315, 42306};
const int kFontHeights[4] = {0, 11, 13, 16};

// While a system page loads its menu the toolkit asks for the menu's controls again; those
// requests get plain controls.
bool g_loadingSystemPage = false;

// The first byte of a stored preference; -1 when it is not stored.
int StoredByte(LPCWSTR name)
{
    std::vector<BYTE> data;
    if (!qvcore::ReadUserOrMachineValue(qvcore::kCommonKey, name, data) || data.empty())
        return -1;
    return data[0];
}

// The first submenu of a menu resource, as a menu the caller destroys; null when missing.
HMENU FirstSubmenuOf(UINT id, CMenu& holder)
{
    if (!holder.LoadMenu(id))
        return nullptr;
    return holder.GetSubMenuHandle(0);
}

} // namespace

BEGIN_MESSAGE_MAP(IMP_ribbon, IMP_UI_base)
    ON_COMMAND(42182, &IMP_ribbon::OnAnimation)
    ON_UPDATE_COMMAND_UI(42182, &IMP_ribbon::OnUpdateAnimation)
    ON_COMMAND(42181, &IMP_ribbon::OnRightToLeft)
    ON_UPDATE_COMMAND_UI(42181, &IMP_ribbon::OnUpdateRightToLeft)
    ON_COMMAND_RANGE(42172, 42175, &IMP_ribbon::OnSkin)
    ON_COMMAND_RANGE(42382, 42385, &IMP_ribbon::OnSkin)
    ON_UPDATE_COMMAND_UI_RANGE(42172, 42175, &IMP_ribbon::OnUpdateSkin)
    ON_UPDATE_COMMAND_UI_RANGE(42382, 42385, &IMP_ribbon::OnUpdateSkin)
    ON_COMMAND_RANGE(42176, 42179, &IMP_ribbon::OnFontSize)
    ON_UPDATE_COMMAND_UI_RANGE(42176, 42179, &IMP_ribbon::OnUpdateFontSize)
    ON_COMMAND(42180, &IMP_ribbon::OnAutoResizeIcons)
    ON_UPDATE_COMMAND_UI(42180, &IMP_ribbon::OnUpdateAutoResizeIcons)
    ON_COMMAND(42183, &IMP_ribbon::OnFrameTheme)
    ON_UPDATE_COMMAND_UI(42183, &IMP_ribbon::OnUpdateFrameTheme)
    ON_UPDATE_COMMAND_UI(42310, &IMP_ribbon::OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(42315, &IMP_ribbon::OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(42306, &IMP_ribbon::OnUpdateEnabled)
    ON_COMMAND(42186, &IMP_ribbon::OnClassicMenus)
    ON_UPDATE_COMMAND_UI(42186, &IMP_ribbon::OnUpdateClassicMenus)
    ON_COMMAND(XTP_ID_CUSTOMIZE, &IMP_ribbon::OnCustomize)
    ON_COMMAND(XTP_ID_RIBBONCUSTOMIZE, &IMP_ribbon::OnCustomizeQuickAccess)
    ON_NOTIFY(TCN_SELCHANGE, XTP_ID_RIBBONCONTROLTAB, &IMP_ribbon::OnTabChanged)
END_MESSAGE_MAP()

IMP_ribbon::IMP_ribbon(CQVMDIFrame* frame) : IMP_UI_base(frame) { m_nSkin = 5; }

void IMP_ribbon::Store(LPCWSTR lpszName, DWORD value)
{
    // A key that cannot be written is skipped.
    qvcore::WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, lpszName, value);
}

CXTPControlGalleryItems* IMP_ribbon::GetColorItems(UINT nId) const
{
    for (int i = 0; i < 3; ++i)
        if (kColorGalleries[i] == nId)
            return m_pColors[i];
    return nullptr;
}

BOOL IMP_ribbon::CreateUI()
{
    const BOOL result = IMP_UI_base::CreateUI();
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    if (bars == nullptr)
        return FALSE;
    bars->SetTheme(6);
    if (CXTPToolTipContext* tips = bars->GetToolTipContext()) {
        tips->SetStyle(5);
        tips->ShowTitleAndDescription();
        tips->ShowImage(TRUE);
        tips->SetMargin(CRect(2, 2, 2, 2));
        tips->SetMaxTipWidth(180);
        if (bars->GetPaintManager() != nullptr)
            tips->SetFont(bars->GetPaintManager()->GetIconFont());
    }
    bars->GetCommandBarsOptions()->ShowKeyboardCues(2);
    bars->GetCommandBarsOptions()->bShowExpandButtonAlways = FALSE;

    // The main menu feeds the application button; the frame shows no menu of its own.
    CMenu mainMenu;
    mainMenu.LoadMenu(CQVMDIFrame::GetMainFrameID());
    if (m_pFrame->m_hWnd != nullptr)
        ::SetMenu(m_pFrame->m_hWnd, nullptr);

    CString name;
    name.LoadString(23606);
    m_pRibbonBar = static_cast<CXTPRibbonBar*>(bars->Add(name, xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
    if (m_pRibbonBar == nullptr)
        return FALSE;
    m_pRibbonBar->SetCloseable(FALSE);

    if (CXTPControlPopup* system = m_pRibbonBar->AddSystemButton(19151)) {
        if (HMENU sub = mainMenu.GetSafeHmenu() ? mainMenu.GetSubMenuHandle(0) : nullptr) {
            CMenu popup;
            popup.Attach(sub);
            system->SetCommandBar(&popup);
            popup.Detach();
        }
        system->SetCaption(UINT(42392));
        if (m_nSkin < 4 || m_nSkin > 7) {
            system->SetStyle(0);
            system->SetIconId(40320);
            if (CXTPImageManager* images = bars->GetImageManager())
                images->SetIcon(40320, 40320);
        } else {
            system->SetStyle(1);
        }
    }
    if (mainMenu.GetSafeHmenu() != nullptr)
        mainMenu.DestroyMenu();

    CXTPControls* quick = m_pRibbonBar->GetQuickAccessControls();
    for (int id : {57600, 57601, 57603, 57643, 57644, 57607})
        quick->Add(xtpControlButton, id);
    quick->CreateOriginalControls();

    CreateGalleryItems();
    m_pRibbonBar->EnableFrameTheme(TRUE);

    // The tab row's right-hand controls: the options popup and About.
    CMenu options;
    if (HMENU sub = FirstSubmenuOf(19002, options)) {
        CXTPControl* popup = m_pRibbonBar->GetControls()->Add(xtpControlPopup, 0);
        CMenu holder;
        holder.Attach(sub);
        popup->SetCommandBar(&holder);
        holder.Detach();
        popup->SetCaption(UINT(19142));
        popup->SetFlags(xtpFlagRightAlign);
        options.DestroyMenu();
    }
    if (CXTPControl* about = m_pRibbonBar->GetControls()->Add(xtpControlButton, 57664))
        about->SetFlags(xtpFlagRightAlign);

    // The preferences kept in the registry.
    if (StoredByte(u"rbRTL") == 1) {
        bars->SetLayoutRTL(TRUE);
        m_pFrame->ModifyStyleEx(0, kLayoutRtl);
    }
    if (int height = StoredByte(u"rbFontSize"); height >= 0)
        m_pRibbonBar->SetFontHeight(height);
    if (int resize = StoredByte(u"rbAutoRszIcons"); resize >= 0 && bars->GetPaintManager() != nullptr)
        bars->GetPaintManager()->m_bAutoResizeIcons = resize == 1;
    if (int animation = StoredByte(u"rbEnableAnimation"); animation >= 0) {
        m_bAnimation = animation == 1;
        m_pRibbonBar->EnableAnimation(m_bAnimation);
    }
    return result;
}

void IMP_ribbon::CreateGalleryItems()
{
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    for (int i = 0; i < 3 && bars != nullptr; ++i) {
        if (m_pColors[i] != nullptr)
            continue;
        m_pColors[i] = CXTPControlGalleryItems::CreateItems(bars, kColorGalleries[i]);
        if (m_pColors[i] == nullptr)
            continue;
        m_pColors[i]->SetItemSize(CSize(19, 19));
        m_pColors[i]->AddLabel(19141);
        CGalleryItemColor::AddStandardColors(m_pColors[i]);
    }
    IMP_UI_base::CreateGalleryItems();
}

void IMP_ribbon::LoadIcons()
{
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    for (UINT resource : {19013u, 19016u}) {
        Icons icons;
        if (icons.xmlimport(resource))
            SetIcons(bars, icons);
    }
}

BOOL IMP_ribbon::CreateDrawingFormat()
{
    Ribbons ribbons;
    ribbons.xmlimport(UINT(19001));
    recreateRibbons(m_pRibbonBar, ribbons);
    CXTPRibbonTab* tab = m_pRibbonBar ? m_pRibbonBar->FindTab(42164) : nullptr;
    if (tab == nullptr)
        return TRUE;
    CString caption;
    caption.LoadString(19150);
    tab->SetContextCaption(caption);
    tab->SetVisible(FALSE);
    // The tab's gallery popups (insert shapes, text art, weights, dashes, arrows, shadows) open a
    // bar holding the gallery the frame makes for the id, as it makes it for any bar that asks.
    CXTPCommandBars* commandBars = m_pRibbonBar->GetCommandBars();
    for (int g = 0; g < tab->GetGroupCount() && commandBars != nullptr; ++g) {
        CXTPRibbonGroup* group = tab->GetGroup(g);
        for (int c = 0; c < group->GetCount(); ++c) {
            CXTPControl* control = group->GetAt(c);
            const UINT id = UINT(control->GetID());
            const bool gallery = id == CQVDrawingGalleries::IdInsertShapes || id == CQVDrawingGalleries::IdTextArt ||
                                 id == CQVDrawingGalleries::IdLineWeights || id == CQVDrawingGalleries::IdDashes ||
                                 id == CQVDrawingGalleries::IdArrows || id == CQVDrawingGalleries::IdShadows;
            if (!gallery || control->GetType() != xtpControlPopup || control->GetCommandBar() != nullptr)
                continue;
            CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(commandBars);
            if (popup == nullptr)
                continue;
            XTP_COMMANDBARS_CREATECONTROL cc;
            cc.nID = int(id);
            cc.pCommandBar = popup;
            if (m_pFrame != nullptr && m_pFrame->m_hWnd != nullptr)
                m_pFrame->SendMessage(WM_XTP_CREATECONTROL, 0, reinterpret_cast<LPARAM>(&cc));
            else
                OnCreateControl(&cc);
            if (cc.pControl != nullptr) {
                popup->GetControls()->Add(cc.pControl, int(id));
                control->SetCommandBar(popup);
            }
            popup->InternalRelease();
        }
    }
    if (CXTPRibbonGroup* group = tab->FindGroup(42165)) {
        auto* gallery = new CXTPControlGallery();
        gallery->SetControlSize(CSize(140, 60));
        gallery->SetItemsMargin(0, 1, 0, 1);
        gallery->ShowLabels(FALSE);
        gallery->ShowBorders(TRUE);
        gallery->SetItems(m_galleries.GetItems(CQVDrawingGalleries::IdShapes));
        group->Add(gallery, CQVDrawingGalleries::IdShapes, nullptr, 0);
        CMenu menu;
        if (HMENU sub = FirstSubmenuOf(42035, menu)) {
            CXTPCommandBars* bars = m_pRibbonBar->GetCommandBars();
            if (CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(bars)) {
                CMenu holder;
                holder.Attach(sub);
                popup->LoadMenu(&holder);
                holder.Detach();
                popup->EnableAnimation(TRUE);
                gallery->SetCommandBar(popup);
                popup->InternalRelease();
            }
            menu.DestroyMenu();
        }
    }
    return TRUE;
}

int IMP_ribbon::CreatePDFViewerTab()
{
    Ribbons ribbons;
    ribbons.xmlimport(UINT(19017));
    recreateRibbons(m_pRibbonBar, ribbons);
    if (CXTPRibbonTab* tab = m_pRibbonBar ? m_pRibbonBar->FindTab(42366) : nullptr)
        tab->SetVisible(TRUE);
    return 0;
}

int IMP_ribbon::CreateCloudOpsTab()
{
    Ribbons ribbons;
    ribbons.xmlimport(UINT(19018));
    recreateRibbons(m_pRibbonBar, ribbons);
    if (CXTPRibbonTab* tab = m_pRibbonBar ? m_pRibbonBar->FindTab(42376) : nullptr)
        tab->SetVisible(TRUE);
    return 0;
}

CXTPControl* IMP_ribbon::SystemPage(HMENU hMenu, UINT nLabel, int nId)
{
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    auto* button = CXTPControlPopup::CreateControlPopup(xtpControlSplitButtonPopup);
    auto* page = static_cast<CXTPRibbonSystemPopupBarPage*>(RUNTIME_CLASS(CXTPRibbonSystemPopupBarPage)->CreateObject());
    if (page != nullptr) {
        page->SetCommandBars(bars);
        if (hMenu != nullptr) {
            CMenu menu;
            menu.Attach(hMenu);
            g_loadingSystemPage = true;
            page->LoadMenu(&menu);
            g_loadingSystemPage = false;
            menu.Detach();
        }
        if (CXTPControl* label = page->GetControls()->Add(xtpControlLabel, int(nLabel), nullptr, 0)) {
            label->SetWidth(296);
            label->SetStyle(1);
        }
        page->SetShowGripper(FALSE);
        page->SetDefaultButtonStyle(XTPButtonStyle(5));
        page->SetIconSize(CSize(32, 32));
        button->SetCommandBar(page);
        page->InternalRelease();
    }
    if (nId != 0)
        button->SetID(nId);
    button->SetFlags(8);
    return button;
}

BOOL IMP_ribbon::OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* cc)
{
    if (cc == nullptr)
        return FALSE;
    const UINT id = UINT(cc->nID);
    auto colourGallery = [&](UINT galleryId, int width) {
        auto* gallery = new CQVControlGallery();
        gallery->SetControlSize(CSize(width, 119));
        gallery->ShowLabels(TRUE);
        gallery->ShowScrollBar(FALSE);
        gallery->SetItems(GetColorItems(galleryId));
        cc->pControl = gallery;
        return TRUE;
    };
    switch (id) {
    case 42306: return colourGallery(id, 154);
    case 42310:
    case 42315: return colourGallery(id, 137);
    case 45051: {
        auto* button = new CXTPRibbonControlSystemPopupBarButton();
        button->SetStyle(1);
        cc->pControl = button;
        return TRUE;
    }
    case 45166: cc->pControl = new CXTPRibbonControlSystemRecentFileList(); return TRUE;
    case 57665: {
        auto* button = new CXTPRibbonControlSystemPopupBarButton();
        button->SetIconId(57665);
        button->SetStyle(1);
        cc->pControl = button;
        return TRUE;
    }
    case 45161:
    case 45159:
    case 57607: {
        if (g_loadingSystemPage || m_pFrame == nullptr)
            break;
        CMenu menu;
        BOOL made = FALSE;
        if (id == 45161)
            made = m_pFrame->CreateEmailAsMenu(menu);
        else if (id == 45159)
            made = m_pFrame->CreateSaveAsMenu(menu);
        else
            made = menu.LoadMenu(57607);
        HMENU sub = made && menu.GetSafeHmenu() ? menu.GetSubMenuHandle(0) : nullptr;
        cc->pControl = SystemPage(sub, id == 45161 ? 42001 : id == 45159 ? 42201 : 42031, id == 57607 ? 0 : int(id));
        if (menu.GetSafeHmenu() != nullptr)
            menu.DestroyMenu();
        return TRUE;
    }
    default: break;
    }
    return IMP_UI_base::OnCreateControl(cc);
}

void IMP_ribbon::OnInitCommandsPopup(void* pPopupBar)
{
    IMP_UI_base::OnInitCommandsPopup(pPopupBar);
    auto* popup = static_cast<CXTPPopupBar*>(pPopupBar);
    CXTPControls* controls = popup ? popup->GetControls() : nullptr;
    if (controls == nullptr || m_pFrame == nullptr)
        return;
    // The pages of Save As and E-mail As follow the formats as they are now.
    auto reload = [&](int id, bool saveAs) {
        CXTPControl* button = controls->FindControl(id);
        CXTPCommandBar* page = button ? button->GetCommandBar() : nullptr;
        if (page == nullptr)
            return;
        CMenu menu;
        if (!(saveAs ? m_pFrame->CreateSaveAsMenu(menu) : m_pFrame->CreateEmailAsMenu(menu)) || !menu.GetSafeHmenu())
            return;
        CMenu sub;
        sub.Attach(menu.GetSubMenuHandle(0));
        // The heading label stays; the items are the menu's.
        CXTPControls* items = page->GetControls();
        while (items->GetCount() > 1)
            items->Remove(items->GetCount() - 1);
        g_loadingSystemPage = true;
        items->LoadMenu(&sub);
        g_loadingSystemPage = false;
        sub.Detach();
        menu.DestroyMenu();
    };
    reload(45159, true);
    reload(45161, false);
    if (CXTPControl* button = controls->FindControl(42205))
        button->SetID(42267);
}

// ---- preference commands ----

void IMP_ribbon::OnAnimation()
{
    m_bAnimation = !m_bAnimation;
    if (m_pRibbonBar != nullptr)
        m_pRibbonBar->EnableAnimation(m_bAnimation);
    Store(u"rbEnableAnimation", m_bAnimation ? 1 : 0);
}

void IMP_ribbon::OnUpdateAnimation(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bAnimation); }

void IMP_ribbon::OnRightToLeft()
{
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    if (bars == nullptr)
        return;
    const bool rtl = (m_pFrame->GetExStyle() & kLayoutRtl) != 0;
    bars->SetLayoutRTL(!rtl);
    if (rtl)
        m_pFrame->ModifyStyleEx(kLayoutRtl, 0);
    else
        m_pFrame->ModifyStyleEx(0, kLayoutRtl);
    Store(u"rbRTL", rtl ? 0 : 1);
    // The panes follow the new layout.
    if (qvcore::seams::PanesManager* panes = m_pFrame->GetPanesManager()) {
        panes->ShowPanes(FALSE);
        panes->ShowPanes(TRUE);
    }
}

void IMP_ribbon::OnUpdateRightToLeft(CCmdUI* pCmdUI)
{
    // Right-to-left layout is always available here.
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pFrame && (m_pFrame->GetExStyle() & kLayoutRtl) != 0);
}

int IMP_ribbon::SkinOfCommand(UINT nID)
{
    switch (nID) {
    case 42172: return 1;
    case 42173: return 0;
    case 42174: return 3;
    case 42175: return 2;
    default: return int(nID) - 42382 + 4; // 42382 to 42385: 4 to 7
    }
}

void IMP_ribbon::OnSkin(UINT nID)
{
    SetSkin(SkinOfCommand(nID), TRUE);
    if (m_pRibbonBar != nullptr) {
        if (CXTPControlPopup* system = m_pRibbonBar->GetSystemButton())
            system->SetStyle(nID >= 42382 ? 1 : 0);
        m_pRibbonBar->OnRecalcLayout();
    }
}

void IMP_ribbon::OnUpdateSkin(CCmdUI* pCmdUI) { pCmdUI->SetCheck(SkinOfCommand(pCmdUI->m_nID) == m_nSkin); }

void IMP_ribbon::OnFontSize(UINT nID)
{
    const int height = kFontHeights[nID - 42176];
    if (m_pRibbonBar != nullptr)
        m_pRibbonBar->SetFontHeight(height);
    Store(u"rbFontSize", DWORD(height));
}

void IMP_ribbon::OnUpdateFontSize(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_pRibbonBar && m_pRibbonBar->GetFontHeight() == kFontHeights[pCmdUI->m_nID - 42176]);
}

void IMP_ribbon::OnAutoResizeIcons()
{
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    CXTPPaintManager* paint = bars ? bars->GetPaintManager() : nullptr;
    if (paint == nullptr)
        return;
    paint->m_bAutoResizeIcons = !paint->m_bAutoResizeIcons;
    bars->RedrawCommandBars();
    Store(u"rbAutoRszIcons", paint->m_bAutoResizeIcons ? 1 : 0);
}

void IMP_ribbon::OnUpdateAutoResizeIcons(CCmdUI* pCmdUI)
{
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    pCmdUI->SetCheck(bars && bars->GetPaintManager() && bars->GetPaintManager()->m_bAutoResizeIcons);
}

void IMP_ribbon::OnFrameTheme()
{
    if (m_pRibbonBar == nullptr || m_pFrame == nullptr)
        return;
    const bool on = m_pRibbonBar->IsFrameThemeEnabled();
    CRect rc;
    m_pFrame->GetWindowRect(&rc);
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    rc.top += on ? -caption : caption;
    m_pFrame->MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    m_pRibbonBar->EnableFrameTheme(!on);
}

void IMP_ribbon::OnUpdateFrameTheme(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_pRibbonBar && m_pRibbonBar->IsFrameThemeEnabled()); }

void IMP_ribbon::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void IMP_ribbon::OnClassicMenus()
{
    const bool wasClassic = m_bClassicMenus;
    m_bClassicMenus = !m_bClassicMenus;
    // The style asked for is the flag's old value: true means the ribbon.
    if (m_pFrame != nullptr && m_pFrame->SetUIStyle(wasClassic) && m_bClassicMenus)
        AfxMessageBox(42186, MB_OK);
}

void IMP_ribbon::OnUpdateClassicMenus(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bClassicMenus); }

void IMP_ribbon::Customize(int nPage)
{
    CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr;
    if (bars == nullptr)
        return;
    m_pFrame->OnCustomizePage(nPage);
    CXTPCustomizeSheet sheet(bars, UINT(nPage));
    CXTPRibbonCustomizeQuickAccessPage quickAccess(&sheet);
    CXTPCustomizeKeyboardPage keyboard(&sheet);
    const UINT menuId = CQVMDIFrame::GetMainFrameID();
    quickAccess.AddCategories(menuId);
    keyboard.AddCategories(menuId);
    sheet.GetCommandsPage()->AddCategories(menuId);
    // After the keyboard page: its table goes in first on OK, then the macro shortcuts.
    CQVCustomizeMacroPage macros(&sheet);
    sheet.AddPage(&quickAccess);
    sheet.AddPage(&keyboard);
    sheet.AddPage(&macros);
    sheet.SetActivePage(nPage);
    sheet.DoModal();
}

void IMP_ribbon::OnCustomize() { Customize(0); }
void IMP_ribbon::OnCustomizeQuickAccess()
{
    // A program's frame with a quick-access sheet of its own shows that one; else the framework's.
    if (m_pFrame && m_pFrame->ShowQuickAccessCustomize(2) > 0)
        return;
    Customize(2);
}

void IMP_ribbon::OnTabChanged(tagNMHDR*, LRESULT* pResult)
{
    CXTPRibbonTab* tab = m_pRibbonBar ? m_pRibbonBar->GetSelectedTab() : nullptr;
    if (tab != nullptr)
        for (int i = 0; i < tab->GetGroupCount(); ++i)
            if (CXTPControl* updates = tab->GetGroup(i)->FindControl(1339))
                if (int visible = IMP_toolbars::UpdatesItemVisible(); visible >= 0)
                    updates->SetVisible(visible);
    if (pResult != nullptr)
        *pResult = 0;
}

} // namespace NSCommandHandler
