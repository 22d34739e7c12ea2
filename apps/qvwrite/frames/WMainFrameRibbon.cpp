// The main frame's ribbon: built from the ribbon definition and changed as the frame needs; the
// contextual tabs. Apart from the frame's other commands, whose headers clash with the
// toolkit's ribbon names.
#include "apps/qvwrite/frames/WMainFrame.h"

#include "apps/qvwrite/frames/ZoomCombo.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/mfcui/Menu.h"

#include <utility>

void CWMainFrame::BuildRibbon()
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(GetRibbonBar());
    if (!ribbon)
        return;
    ribbon->EnableDocking(0);
    Ribbons definition;
    definition.xmlimport(RibbonDefinitionId);
    recreateRibbons(ribbon, definition);
    Icons icons;
    if (icons.xmlimport(RibbonIconsId))
        SetIcons(GetCommandBars(), icons);
    SetUpApplicationButton(ribbon);
    // The quick-access row shows its commands' pictures alone; the ribbon's icons leave these out.
    if (CXTPImageManager* images = GetCommandBars() ? GetCommandBars()->GetImageManager() : nullptr)
        for (UINT id : {57600u, 57601u, 57603u, 57643u, 57644u, 57607u})
            if (!images->IsIconExists(id))
                images->SetIcon(id, id, CSize(16, 16));

    if (CXTPRibbonGroup* zoom = ribbon->FindGroup(38879))
        if (CXTPControl* old = zoom->FindControl(38922)) {
            const int at = zoom->GetControls()->IndexOf(old);
            zoom->Remove(old);
            auto* combo = static_cast<CWZoomCombo*>(zoom->Add(new CWZoomCombo, 38922, nullptr, at));
            combo->SetDropDownListStyle(TRUE);
            combo->SetWidth(130);
            combo->SetCaption(u"");
            // A group takes its controls without giving them a bar, so the list is filled here.
            combo->Fill();
        }
    for (int id : {38821, 38822, 38823, 38824, 38851, 38852})
        if (auto* edit = dynamic_cast<CXTPControlEdit*>(ribbon->FindControl(id)))
            edit->ShowSpinButtons();
    if (auto* heights = dynamic_cast<CXTPControlComboBox*>(ribbon->FindControl(38970)))
        for (UINT id : {14647u, 14959u, 15027u}) {
            CString text;
            text.LoadString(id);
            heights->AddString(text);
        }
    // The forms group (the fifth of the Tools tab) and the hyphenation button are not offered.
    if (CXTPRibbonTab* tools = ribbon->FindTab(38968); tools && tools->GetGroupCount() > 4 &&
                                                       tools->GetGroup(4)->GetID() == 38748)
        tools->RemoveGroup(4);
    for (int t = 0; t < ribbon->GetTabCount(); ++t)
        for (int g = 0; g < ribbon->GetTab(t)->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = ribbon->GetTab(t)->GetGroup(g);
            if (CXTPControl* hyphenate = group->FindControl(38653))
                group->Remove(hyphenate);
        }
    AddIPMMessagesBtn();
    CreateDrawingFormatTab_();
    AddTextWrapToDrawingTab(ribbon);
    CreatePDFViewerTab_();
    CreateCloudOpsTab_();
    UpdateContextualTabs();
}

void CWMainFrame::SetUpApplicationButton(CXTPRibbonBar* ribbon)
{
    CXTPCommandBars* bars = GetCommandBars();
    CXTPControlPopup* button = ribbon->GetSystemButton() ? ribbon->GetSystemButton() : ribbon->AddSystemButton();
    if (!button || !bars)
        return;
    CMenu menu;
    if (menu.LoadMenu(ApplicationMenuId)) {
        if (HMENU sub = menu.GetSubMenuHandle(0)) {
            CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(bars);
            CMenu items;
            items.Attach(sub);
            popup->LoadMenu(&items);
            items.Detach();
            popup->SetIconSize(CSize(32, 32));
            button->SetCommandBar(popup);
            popup->InternalRelease(); // the button holds it
        }
        menu.DestroyMenu();
    }
    button->SetIconId(int(ApplicationMenuIconId));
    CXTPImageManager* images = bars->GetImageManager();
    if (!images)
        return;
    images->SetIcon(ApplicationMenuIconId, ApplicationMenuIconId);
    // The menu's own pictures at 32 pixels, then the small ones of the popups that share them.
    struct Binding {
        UINT icon, command;
    };
    static constexpr Binding large[] = {{42063, 38528}, {14213, 45113}, {14213, 45135}, {14269, 45136},
                                        {14269, 45114}, {14215, 45137}, {14215, 45115}, {43902, 45080},
                                        {43904, 45182}};
    static constexpr Binding small[] = {{57600, 38528}, {38513, 38593}, {38512, 38592}, {38521, 38599},
                                        {38722, 38595}, {38733, 38598}, {38738, 38596}, {38538, 38537},
                                        {38882, 38591}, {38720, 38600}, {38721, 38594}, {38727, 38508}};
    for (const Binding& b : large)
        images->SetIcon(b.icon, b.command, CSize(32, 32));
    for (const Binding& b : small)
        images->SetIcon(b.icon, b.command, CSize(16, 16));
}

// The framework's drawing-format tab offers the program's text-wrapping menu in place of its own
// text box button, which the Insert tab already holds.
void CWMainFrame::AddTextWrapToDrawingTab(CXTPRibbonBar* ribbon)
{
    CXTPRibbonTab* drawing = ribbon->FindTab(42164);
    if (!drawing)
        return;
    if (CXTPRibbonGroup* shapes = drawing->FindGroup(42165))
        if (CXTPControl* textBox = shapes->FindControl(42107))
            shapes->Remove(textBox);
    CXTPRibbonGroup* styles = drawing->FindGroup(42168);
    CXTPControl* wrap = nullptr;
    // The source is the Arrange group's control; the drawing tab's own copy must not be taken.
    for (int t = 0; t < ribbon->GetTabCount() && !wrap; ++t)
        if (CXTPRibbonTab* tab = ribbon->GetTab(t); tab != drawing)
            for (int g = 0; g < tab->GetGroupCount() && !wrap; ++g)
                wrap = tab->GetGroup(g)->FindControl(38783);
    if (!styles || !wrap || styles->FindControl(38783))
        return;
    CXTPControl* copy = styles->Add(wrap->GetType(), 38783);
    if (!copy)
        return;
    copy->SetCaption(wrap->GetCaption());
    copy->SetStyle(wrap->GetStyle());
    copy->SetDescription(wrap->GetDescription());
    copy->SetTooltip(wrap->GetTooltip());
    copy->SetIconId(wrap->GetIconId());
}

void CWMainFrame::UpdateContextualTabs()
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(GetRibbonBar());
    if (!ribbon)
        return;
    const std::pair<int, int> tabs[] = {{42164, 8}, {38920, 2}, {38921, 1}};
    for (const auto& [id, bit] : tabs)
        if (CXTPRibbonTab* tab = ribbon->FindTab(id))
            tab->SetVisible((m_nContextualTabs & bit) != 0);
}


void CWMainFrame::SelectRibbonTab(int tabId)
{
    auto* ribbon = IsRibbonStyle() ? static_cast<CXTPRibbonBar*>(GetRibbonBar()) : nullptr;
    if (CXTPRibbonTab* tab = ribbon ? ribbon->FindTab(tabId) : nullptr)
        tab->Select();
}
