#include "libs/qvcore/ribbon/ToolbarsHandler.h"

#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/SkinManager.h"

namespace NSCommandHandler {

BEGIN_MESSAGE_MAP(IMP_toolbars, IMP_UI_base)
    ON_UPDATE_COMMAND_UI_RANGE(42215, 42222, &IMP_toolbars::OnUpdateAlways)
    ON_COMMAND(XTP_ID_CUSTOMIZE_STYLE, &IMP_toolbars::OnSwitchToRibbon)
    ON_NOTIFY(XTP_FN_SETVALUE, XTP_ID_CUSTOMIZE_STYLE, &IMP_toolbars::OnSetStyle)
    ON_NOTIFY(XTP_FN_GETVALUE, XTP_ID_CUSTOMIZE_STYLE, &IMP_toolbars::OnGetStyle)
    ON_NOTIFY(XTP_FN_SETVALUE, XTP_ID_CUSTOMIZE_SKIN, &IMP_toolbars::OnSetSkin)
    ON_NOTIFY(XTP_FN_GETVALUE, XTP_ID_CUSTOMIZE_SKIN, &IMP_toolbars::OnGetSkin)
    ON_COMMAND(42205, &IMP_toolbars::OnToggleShadowBar)
    ON_UPDATE_COMMAND_UI(42205, &IMP_toolbars::OnUpdateToggleShadowBar)
END_MESSAGE_MAP()

namespace {

CXTPCommandBars* BarsOf(CQVMDIFrame* frame) { return frame ? frame->GetCommandBars() : nullptr; }

// Makes a control a popup of the menu's first submenu, captioned with the menu's first item.
void MakeMenuPopup(CXTPControl* control, CMenu& menu, int id)
{
    WCHAR text[256] = {};
    ::GetMenuStringW(menu.GetSafeHmenu(), 0, text, 255, MF_BYPOSITION);
    CMenu sub;
    sub.Attach(menu.GetSubMenuHandle(0));
    control->SetType(xtpControlPopup);
    control->SetFlags(8);
    control->SetID(id);
    control->SetCaption(text);
    control->SetCommandBar(&sub);
    sub.Detach();
}

} // namespace

IMP_toolbars::IMP_toolbars(CQVMDIFrame* frame) : IMP_UI_base(frame)
{
    m_nSkin = 2;
    XTPSkinManager()->LoadSkin(nullptr);
}

int IMP_toolbars::UpdatesItemVisible()
{
    std::vector<BYTE> data;
    DWORD type = 0;
    if (!qvcore::ReadUserOrMachineValue(qvcore::kCommonKey, u"hideUPDATES", data, &type))
        return -1;
    std::u16string text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        text += c;
    }
    return text == u"0";
}

BOOL IMP_toolbars::CreateUI()
{
    const BOOL result = IMP_UI_base::CreateUI();
    IMP_UI_base::CreateGalleryItems();
    return result;
}

void IMP_toolbars::LoadIcons()
{
    CXTPCommandBars* bars = BarsOf(m_pFrame);
    for (UINT resource : {19014u, 19015u}) {
        Icons icons;
        if (icons.xmlimport(resource))
            SetIcons(bars, icons);
    }
    CXTPImageManager* images = bars ? bars->GetImageManager() : nullptr;
    if (images == nullptr)
        return;
    auto bind = [&](UINT first, UINT last) {
        for (UINT id = first; id <= last; ++id)
            images->SetIcon(id, id, CSize(16, 16));
    };
    bind(43063, 43068);
    bind(43001, 43032);
    bind(43071, 43079);
}

BOOL IMP_toolbars::CreateDrawingFormat()
{
    CXTPCommandBars* bars = BarsOf(m_pFrame);
    if (bars == nullptr)
        return FALSE;
    CString name;
    name.LoadString(19005);
    CXTPToolBar* drawing = bars->Add(name, xtpBarBottom);
    const BOOL drawingLoaded = drawing != nullptr && drawing->LoadToolBar(19005);
    name.LoadString(19004);
    CXTPToolBar* shadow = bars->Add(name, xtpBarFloating);
    const BOOL shadowLoaded = shadow != nullptr && shadow->LoadToolBar(19004);
    if (shadow != nullptr)
        shadow->SetVisible(FALSE);
    return drawingLoaded && shadowLoaded;
}

CXTPControl* IMP_toolbars::ColorPopup(std::initializer_list<std::pair<int, bool>> items, int selector, UINT nTitle,
                                      UINT nTearOffId)
{
    CXTPCommandBars* bars = BarsOf(m_pFrame);
    auto* popup = new CXTPControlPopupColor();
    CXTPPopupToolBar* bar = CXTPPopupToolBar::CreatePopupToolBar(bars);
    if (bar == nullptr)
        return popup;
    // Colour buttons; the selector where its id comes; the flag begins a group.
    for (const auto& [id, group] : items) {
        CXTPControl* c = id == selector ? bar->GetControls()->Add(new CQVColorSelector(), id)
                                        : bar->GetControls()->Add(new CXTPControlButtonColor(), id);
        if (c != nullptr)
            c->SetBeginGroup(group);
    }
    if (nTitle != 0) {
        CString title;
        title.LoadString(nTitle);
        bar->SetTearOffPopup(title, nTearOffId, 0);
    }
    bar->EnableCustomization(FALSE);
    popup->SetCommandBar(bar);
    bar->InternalRelease();
    return popup;
}

BOOL IMP_toolbars::OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* cc)
{
    if (cc == nullptr)
        return FALSE;
    const UINT id = UINT(cc->nID);
    if (!cc->bToolBar) {
        if (id >= 42215 && id <= 42220) {
            cc->controlType = xtpControlButtonPopup;
            return TRUE;
        }
        return IMP_UI_base::OnCreateControl(cc);
    }
    const UINT bar = cc->pCommandBar ? cc->pCommandBar->GetBarID() : 0;
    CXTPCommandBars* bars = BarsOf(m_pFrame);
    switch (id) {
    case 42307: cc->pControl = qvcore::CreateFontNameCombo(bars); return TRUE;
    case 42308: cc->pControl = qvcore::CreateFontSizeCombo(bars); return TRUE;
    case 42035: cc->controlType = xtpControlPopup; return TRUE;
    case 42221:
    case 42222:
        if (bar != 19005)
            break;
        cc->controlType = xtpControlPopup;
        return TRUE;
    case 42096:
        if (bar != 19005)
            break;
        cc->pControl = ColorPopup({{42311, false}, {42309, false}, {42320, false}, {42318, false}, {42312, true}, {42313, false}},
                                  42318, 42096, 1005);
        return TRUE;
    case 42097:
        if (bar != 19005)
            break;
        cc->pControl = ColorPopup({{42316, false}, {42314, false}, {42319, false}, {42317, true}}, 42319, 42097, 1006);
        return TRUE;
    case 42010:
        cc->pControl = ColorPopup({{42322, false}, {42321, false}, {42323, true}}, 42321, 42010, 1007);
        return TRUE;
    case 42211:
        if (bar != 19004)
            break;
        cc->pControl = ColorPopup({{42212, false}, {42213, false}, {42214, true}}, 42213, 0, 0);
        return TRUE;
    case 42047:
        if (bar != 19005)
            break;
        cc->controlType = xtpControlPopup;
        cc->buttonStyle = XTPButtonStyle(2);
        return TRUE;
    default: break;
    }
    return IMP_UI_base::OnCreateControl(cc);
}

int IMP_toolbars::OnCreateCommandBar(XTP_COMMANDBARS_CREATEBAR* cb)
{
    if (cb == nullptr || !cb->bPopup)
        return 0;
    CXTPCommandBars* bars = BarsOf(m_pFrame);
    struct Shapes {
        UINT id, resource;
        int width, tearWidth;
    };
    static const Shapes kShapes[] = {{42215, 19007, 69, 92},  {42216, 19008, 69, 92},  {42217, 19009, 92, 115},
                                     {42218, 19012, 92, 115}, {42219, 19010, 92, 115}, {42220, 19011, 92, 115}};
    auto tearOff = [](CXTPPopupBar* bar, UINT nTitle, UINT nId, int width) {
        CString title;
        if (nTitle != 0)
            title.LoadString(nTitle);
        bar->SetTearOffPopup(title, nId, width);
    };
    if (cb->nID == 42221 || cb->nID == 42035) {
        CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(bars);
        if (bar == nullptr)
            return 0;
        bar->SetWidth(115);
        tearOff(bar, 19006, 19006, 115);
        cb->pCommandBar = bar;
        return 1;
    }
    for (const Shapes& s : kShapes)
        if (cb->nID == s.id) {
            CXTPPopupToolBar* bar = CXTPPopupToolBar::CreatePopupToolBar(bars);
            if (bar == nullptr)
                return 0;
            bar->LoadToolBar(s.resource);
            bar->SetWidth(s.width);
            tearOff(bar, s.resource, s.resource, s.tearWidth);
            cb->pCommandBar = bar;
            return 1;
        }
    const CString caption = cb->lpcstrCaption ? cb->lpcstrCaption : u"";
    struct Named {
        UINT text, id;
    };
    static const Named kNamed[] = {{19100, 1001}, {19101, 1002}, {19102, 1003}, {19103, 1003}};
    for (const Named& n : kNamed) {
        CString text;
        if (text.LoadString(n.text) && !caption.IsEmpty() && caption == text) {
            CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(bars);
            if (bar == nullptr)
                return 0;
            bar->SetTearOffPopup(caption, n.id, 400);
            cb->pCommandBar = bar;
            return 1;
        }
    }
    if (cb->nID == 42205) {
        CXTPPopupToolBar* bar = CXTPPopupToolBar::CreatePopupToolBar(bars);
        if (bar == nullptr)
            return 0;
        bar->LoadToolBar(19004);
        bar->SetWidth(69);
        bar->SetTearOffPopup(u"", 19004, 92);
        cb->pCommandBar = bar;
        return 1;
    }
    return 0;
}

void IMP_toolbars::OnInitCommandsPopup(void* pPopupBar)
{
    auto* popup = static_cast<CXTPPopupBar*>(pPopupBar);
    CXTPControls* controls = popup ? popup->GetControls() : nullptr;
    if (controls != nullptr && m_pFrame != nullptr) {
        if (CXTPControl* mail = controls->FindControl(45134)) {
            CMenu menu;
            if (m_pFrame->CreateEmailAsMenu(menu) && menu.GetSafeHmenu() != nullptr) {
                MakeMenuPopup(mail, menu, 45134);
                menu.DestroyMenu();
            } else {
                controls->Remove(mail);
            }
        }
        if (CXTPControl* saveAs = controls->FindControl(45112)) {
            CMenu menu;
            if (m_pFrame->CreateSaveAsMenu(menu) && menu.GetSafeHmenu() != nullptr) {
                MakeMenuPopup(saveAs, menu, 45112);
                menu.DestroyMenu();
            } else {
                controls->Remove(saveAs);
            }
        }
        if (CXTPControl* updates = controls->FindControl(1339))
            if (int visible = UpdatesItemVisible(); visible >= 0)
                updates->SetVisible(visible);
        if (CXTPControl* cloud = controls->FindControl(45184)) {
            CMenu menu;
            if (m_pFrame->IsDropboxInstalled() && menu.LoadMenu(45184)) {
                cloud->SetVisible(TRUE);
                MakeMenuPopup(cloud, menu, 45184);
                menu.DestroyMenu();
            } else {
                cloud->SetVisible(FALSE);
            }
        }
    }
    IMP_UI_base::OnInitCommandsPopup(pPopupBar);
}

void IMP_toolbars::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void IMP_toolbars::OnSwitchToRibbon()
{
    if (m_pFrame != nullptr)
        m_pFrame->SetUIStyle(true);
}

void IMP_toolbars::OnSetStyle(tagNMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    if (pNotify == nullptr || m_pFrame == nullptr)
        return;
    const BYTE style = *reinterpret_cast<const BYTE*>(pNotify);
    if (m_pFrame->SetUIStyle(style != 0)) {
        m_style = style;
        *pResult = 1;
    }
}

void IMP_toolbars::OnGetStyle(tagNMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    if (pNotify == nullptr)
        return;
    *reinterpret_cast<BYTE*>(pNotify) = m_style;
    *pResult = 1;
}

void IMP_toolbars::OnSetSkin(tagNMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    if (pNotify == nullptr)
        return;
    SetSkin(*reinterpret_cast<const int*>(pNotify), TRUE);
    *pResult = 1;
}

void IMP_toolbars::OnGetSkin(tagNMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 0;
    if (pNotify == nullptr)
        return;
    *reinterpret_cast<int*>(pNotify) = m_nSkin;
    *pResult = 1;
}

void IMP_toolbars::OnToggleShadowBar()
{
    CXTPCommandBars* bars = BarsOf(m_pFrame);
    if (CXTPToolBar* bar = bars ? bars->GetToolBar(19004) : nullptr) {
        bar->SetVisible(!bar->IsVisible());
        bars->RecalcFrameLayout();
    }
}

void IMP_toolbars::OnUpdateToggleShadowBar(CCmdUI* pCmdUI)
{
    CXTPCommandBars* bars = BarsOf(m_pFrame);
    CXTPToolBar* bar = bars ? bars->GetToolBar(19004) : nullptr;
    pCmdUI->SetCheck(bar != nullptr && bar->IsVisible());
}

} // namespace NSCommandHandler
