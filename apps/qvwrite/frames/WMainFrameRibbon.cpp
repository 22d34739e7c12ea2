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
#include "support/qvtool/ribbon/RibbonBar.h"

#include <utility>

void CWMainFrame::BuildRibbon()
{
    auto* ribbon = static_cast<CXTPRibbonBar*>(GetRibbonBar());
    if (!ribbon)
        return;
    Ribbons definition;
    definition.xmlimport(RibbonDefinitionId);
    recreateRibbons(ribbon, definition);
    Icons icons;
    if (icons.xmlimport(RibbonIconsId))
        SetIcons(GetCommandBars(), icons);

    if (CXTPRibbonGroup* zoom = ribbon->FindGroup(38879))
        if (CXTPControl* old = zoom->FindControl(38922)) {
            const int at = zoom->GetControls()->IndexOf(old);
            zoom->Remove(old);
            auto* combo = static_cast<CWZoomCombo*>(zoom->Add(new CWZoomCombo, 38922, nullptr, at));
            combo->SetDropDownListStyle(TRUE);
            combo->SetWidth(130);
            combo->SetCaption(u"");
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

