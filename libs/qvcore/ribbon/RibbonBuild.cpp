#include "libs/qvcore/ribbon/RibbonBuild.h"

#include "libs/qvcore/frame/QVFontComboBtn.h"
#include "libs/qvcore/ribbon/FontGalleries.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"

namespace {

void BindIcon(CXTPCommandBars* bars, UINT icon, UINT command, int size)
{
    if (bars != nullptr && bars->GetImageManager() != nullptr)
        bars->GetImageManager()->SetIcon(icon, command, size > 0 ? CSize(size, size) : CSize(0, 0));
}

// The combo's popup: a combo-box gallery popup bar holding the gallery.
void GivePopup(CXTPControl* combo, CXTPCommandBars* bars, CXTPControl* gallery)
{
    CXTPControlComboBoxGalleryPopupBar* popup = CXTPControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(bars);
    if (popup == nullptr) {
        delete gallery;
        return;
    }
    if (gallery != nullptr)
        popup->GetControls()->Add(gallery, gallery->GetID());
    combo->SetCommandBar(popup);
    popup->InternalRelease(); // the combo keeps its own reference
}

// The popup of a control with a menu id: the first submenu of the menu, its items' icons bound.
constexpr int kWindowSwitchId = 42092; // ID_WINDOW_SWITCH

void GiveMenuPopup(CXTPControl* control, CXTPCommandBars* bars, UINT menuId)
{
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    HMENU subHandle = menu.GetSubMenuHandle(0);
    CXTPPopupBar* popup = subHandle ? CXTPPopupBar::CreatePopupBar(bars) : nullptr;
    if (popup != nullptr) {
        CMenu sub;
        sub.Attach(subHandle);
        popup->LoadMenu(&sub);
        for (UINT i = 0; i < sub.GetMenuItemCount(); ++i)
            if (UINT id = sub.GetMenuItemID(int(i)); id != 0 && id != UINT(-1))
                BindIcon(bars, id, id, 16);
        sub.Detach();
        control->SetCommandBar(popup);
        popup->InternalRelease();
    }
    menu.DestroyMenu();
}

} // namespace

namespace qvcore {

CXTPControl* CreateFontNameCombo(CXTPCommandBars* pCommandBars)
{
    auto* combo = new CQVFontComboBtn();
    combo->SetDropDownListStyle();
    combo->EnableAutoComplete();
    combo->SetWidth(145);
    CFontNameGalleryControl* gallery = CFontNameGalleryControl::CreateGallery(pCommandBars, 42159);
    if (gallery != nullptr)
        combo->SetFontItems(gallery->GetItems());
    GivePopup(combo, pCommandBars, gallery);
    return combo;
}

CXTPControl* CreateFontSizeCombo(CXTPCommandBars* pCommandBars)
{
    auto* combo = new CXTPControlComboBox();
    combo->SetDropDownListStyle();
    combo->SetWidth(45);
    GivePopup(combo, pCommandBars, CFontSizeGalleryControl::CreateGallery(pCommandBars, 42160));
    return combo;
}

} // namespace qvcore

void recreateRibbons(CXTPRibbonBar* pRibbonBar, Ribbons& ribbons)
{
    if (pRibbonBar == nullptr)
        return;
    CXTPCommandBars* bars = pRibbonBar->GetCommandBars();
    if (bars != nullptr && bars->GetToolTipContext() != nullptr) {
        CXTPToolTipContext* tips = bars->GetToolTipContext();
        tips->SetStyle(5);
        tips->ShowTitleAndDescription();
        tips->ShowImage(TRUE);
        tips->SetMargin(CRect(2, 2, 2, 2));
        tips->SetMaxTipWidth(180);
        if (bars->GetPaintManager() != nullptr)
            tips->SetFont(bars->GetPaintManager()->GetIconFont());
    }
    for (const RibbonTabDef& t : ribbons.tabs) {
        CXTPRibbonTab* tab = pRibbonBar->AddTab(t.cmdId);
        if (tab == nullptr)
            continue;
        if (t.Has(RibbonTabDef::aContextColor))
            tab->SetContextColor(t.contextColor);
        if (t.Has(RibbonTabDef::aContextCaptionId)) {
            CString caption;
            if (!caption.LoadString(UINT(t.contextCaptionId)) && t.Has(RibbonTabDef::aContextCaption))
                caption = t.contextCaption.c_str();
            tab->SetContextCaption(caption);
            tab->SetVisible(FALSE);
        } else if (t.Has(RibbonTabDef::aContextCaption)) {
            tab->SetContextCaption(t.contextCaption.c_str());
            tab->SetVisible(FALSE);
        }
        if (t.Has(RibbonTabDef::aCmdId))
            tab->SetID(t.cmdId);
        for (const RibbonGroupDef& g : t.groups) {
            CXTPRibbonGroup* group = tab->AddGroup(g.cmdId);
            if (group == nullptr)
                continue;
            if (g.Has(RibbonGroupDef::aCenterControls))
                group->SetControlsCentering(g.centerControls);
            if (g.Has(RibbonGroupDef::aGroupControls))
                group->SetControlsGrouping(g.groupControls);
            if (g.Has(RibbonGroupDef::aCmdId)) {
                group->SetID(g.cmdId);
                if (group->GetControlGroupOption() != nullptr)
                    group->GetControlGroupOption()->SetID(g.cmdId);
            }
            if (g.Has(RibbonGroupDef::aOptionButton))
                group->ShowOptionButton(g.optionButton);
            if (g.Has(RibbonGroupDef::aOptionId) && group->GetControlGroupOption() != nullptr)
                group->GetControlGroupOption()->SetID(g.optionId);
            if (g.Has(RibbonGroupDef::aOptionTt) && group->GetControlGroupOption() != nullptr)
                BindIcon(bars, UINT(g.optionTt), UINT(group->GetControlGroupOption()->GetID()), 0);
            if (g.Has(RibbonGroupDef::aIcon16))
                BindIcon(bars, UINT(g.icon16), UINT(group->GetID()), 16);
            for (const RibbonControlDef& c : g.controls) {
                CXTPControl* control = nullptr;
                if (c.colorPopup)
                    control = group->Add(new CXTPControlPopupColor(), c.cmdId);
                else if (c.fontName)
                    control = group->Add(qvcore::CreateFontNameCombo(bars), c.cmdId);
                else if (c.fontSize)
                    control = group->Add(qvcore::CreateFontSizeCombo(bars), c.cmdId);
                else
                    control = group->Add(XTPControlType(c.type), c.cmdId);
                if (control == nullptr)
                    continue;
                if (c.Has(RibbonControlDef::aIcon16))
                    BindIcon(bars, UINT(c.icon16), UINT(c.cmdId), 16);
                if (c.Has(RibbonControlDef::aIcon32))
                    BindIcon(bars, UINT(c.icon32), UINT(c.cmdId), 32);
                if (c.Has(RibbonControlDef::aStyle))
                    control->SetStyle(c.style);
                if (c.Has(RibbonControlDef::aGroup))
                    control->SetBeginGroup(c.group);
                if (c.Has(RibbonControlDef::aFlags))
                    control->SetFlags(DWORD(c.flags));
                if (c.Has(RibbonControlDef::aWidth) &&
                    (control->GetType() == xtpControlEdit || control->GetType() == xtpControlComboBox))
                    control->SetWidth(c.width);
                if (c.Has(RibbonControlDef::aDdWidth) && control->GetType() == xtpControlComboBox)
                    if (auto* combo = dynamic_cast<CXTPControlComboBox*>(control))
                        combo->SetDropDownWidth(c.ddWidth);
                if (c.Has(RibbonControlDef::aMenu)) {
                    if (!c.colorPopup || c.noCreateColorPopupBar) {
                        if (c.type == xtpControlPopup || c.type == xtpControlButtonPopup ||
                            c.type == xtpControlSplitButtonPopup)
                            GiveMenuPopup(control, bars, UINT(c.menu));
                    } else if (CXTPPopupToolBar* popup = CXTPPopupToolBar::CreatePopupToolBar(bars)) {
                        popup->GetControls()->Add(new CXTPControlButtonColor(), 9948);
                        popup->GetControls()->Add(new CXTPControlColorSelector(), c.menu);
                        popup->EnableCustomization(FALSE);
                        control->SetCommandBar(popup);
                        popup->InternalRelease();
                    }
                }
                // The window list has no menu of its own: the frame fills its bar with the open
                // windows each time it drops (CQVMDIFrame::OnInitCommandsPopup).
                if (c.cmdId == kWindowSwitchId && control->GetType() == xtpControlPopup &&
                    control->GetCommandBar() == nullptr)
                    if (CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(bars)) {
                        control->SetCommandBar(popup);
                        popup->InternalRelease();
                    }
                if (c.Has(RibbonControlDef::aSpin) && c.spin && control->GetType() == xtpControlEdit)
                    if (auto* edit = dynamic_cast<CXTPControlEdit*>(control))
                        edit->ShowSpinButtons();
            }
        }
    }
}

void SetIcons(CXTPCommandBars* pCommandBars, Icons& icons)
{
    if (pCommandBars == nullptr)
        return;
    for (const IconDef& icon : icons.icons) {
        if (icon.Has(IconDef::aIcon16))
            BindIcon(pCommandBars, UINT(icon.icon16), UINT(icon.cmdId), 16);
        if (icon.Has(IconDef::aIcon32))
            BindIcon(pCommandBars, UINT(icon.icon32), UINT(icon.cmdId), 32);
    }
}
