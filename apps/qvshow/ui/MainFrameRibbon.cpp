// The main frame's ribbon: built from the program's tab definitions and completed with the zoom
// box, the galleries and the speed list; the galleries' picks and the contextual drawing tab.
// Apart from the other command handlers, whose headers clash with the toolkit's ribbon names.
#include "apps/qvshow/ui/CommandHandlers.h"

#include "apps/qvshow/pptx/ViewNotifications.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "apps/qvshow/ui/SmallControls.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/keys/ShortcutManager.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/ribbon/RibbonBar.h"

namespace {

constexpr UINT kTabDefinitions[] = {18090, 18091, 18093, 18096, 18092}; // Home, Insert, Slide Show, Tools, View
constexpr UINT kIconsRibbon = 18095;
constexpr int kTabHome = 40268, kTabSlideShow = 40272;
constexpr int kGroupShapes = 40286, kGroupZoom = 40294, kGroupTransition = 40298;
constexpr int kSpeedCombo = 40362;
constexpr UINT kShapesMenu = 42035;
constexpr UINT kSpeedStrings[] = {17416, 17417, 17418};

// The gallery's chosen item id; 0 when the notifier is not a gallery or nothing is chosen.
int ChosenItem(tagNMHDR* pNotify)
{
    auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    auto* gallery = notify ? DYNAMIC_DOWNCAST(CXTPControlGallery, notify->pControl) : nullptr;
    CXTPControlGalleryItem* item = gallery ? gallery->GetItem(gallery->GetSelectedItem()) : nullptr;
    return item ? item->GetID() : 0;
}

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A gallery control in a group: no labels, borders, the given items; its popup is the first
// submenu of the menu resource (where the frame's control hook makes the large gallery).
void AddGallery(CXTPRibbonGroup* group, UINT id, CSize size, CXTPControlGalleryItems* items, UINT popupMenu)
{
    if (!group || !items)
        return;
    auto* gallery = static_cast<CXTPControlGallery*>(group->Add(new CXTPControlGallery, int(id)));
    gallery->SetControlSize(size);
    gallery->SetItemsMargin(0, 1, 0, 1);
    gallery->ShowLabels(FALSE);
    gallery->ShowBorders(TRUE);
    gallery->SetItems(items);
    CMenu menu;
    if (menu.LoadMenu(popupMenu)) {
        if (HMENU sub = menu.GetSubMenuHandle(0)) {
            CMenu popup;
            popup.Attach(sub);
            gallery->SetCommandBar(&popup);
            popup.Detach();
        }
        menu.DestroyMenu();
    }
}

} // namespace

BEGIN_MESSAGE_MAP(IMP_commands_mainframe_ribbon, IMP_commands_base)
    ON_UPDATE_COMMAND_UI(IMP_commands_mainframe_ribbon::kTabUpdate, &IMP_commands_mainframe_ribbon::OnUpdateTab)
    ON_NOTIFY(100, IMP_commands_mainframe_ribbon::kGalleryTransitions, &IMP_commands_mainframe_ribbon::OnTransitionGallery)
    ON_NOTIFY(100, IMP_commands_mainframe_ribbon::kGalleryNewSlide, &IMP_commands_mainframe_ribbon::OnNewSlideGallery)
    ON_NOTIFY(100, IMP_commands_mainframe_ribbon::kGalleryLayouts, &IMP_commands_mainframe_ribbon::OnLayoutGallery)
END_MESSAGE_MAP()

bool IMP_commands_mainframe_ribbon::BuildRibbon(CXTPRibbonBar* ribbon)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(m_frame);
    if (!ribbon || !frame)
        return false;
    m_ribbon = ribbon;
    CXTPCommandBars* bars = frame->GetCommandBars();

    // The galleries' items: transitions in sections, then the layouts twice (new slide, layout).
    m_transitions = CXTPControlGalleryItems::CreateItems(bars, kGalleryTransitions);
    if (m_transitions) {
        m_transitions->SetItemSize(CSize(55, 55));
        auto section = [&](UINT label, std::initializer_list<std::pair<int, int>> ranges) {
            m_transitions->AddLabel(Text(label));
            for (const auto& [first, last] : ranges)
                for (int id = first; id <= last; ++id)
                    m_transitions->AddItem(id);
        };
        section(17351, {{40402, 40402}});
        section(17351, {{40407, 40407}});
        section(17353, {{40408, 40411}, {40421, 40422}, {40428, 40439}});
        section(17354, {{40444, 40451}});
        section(17355, {{40452, 40453}});
        section(17356, {{40460, 40460}});
    }
    for (auto [items, id] : {std::pair{&m_newSlides, kGalleryNewSlide}, std::pair{&m_layouts, kGalleryLayouts}}) {
        *items = CXTPControlGalleryItems::CreateItems(bars, id);
        if (!*items)
            continue;
        (*items)->SetItemSize(CSize(70, 70));
        // Each layout's picture is a bitmap of its own in the language library.
        for (UINT icon = 17270; icon <= 17358; ++icon)
            (*items)->GetImageManager()->SetIcons(icon, &icon, 1, CSize(59, 52));
        (*items)->AddLabel(u"");
        for (int row = 0; row < qvshow::layoutgrid::kRows; ++row)
            (*items)->AddItem(int(qvshow::layoutgrid::ResourceOfRow(row)));
    }

    // The application button: the program's own menu with large icons (its export entry becomes
    // the export page through the control hook).
    if (CXTPControlPopup* system = ribbon->GetSystemButton()) {
        CMenu menu;
        if (menu.LoadMenu(kSystemMenu)) {
            if (HMENU sub = menu.GetSubMenuHandle(0)) {
                CMenu popup;
                popup.Attach(sub);
                system->SetCommandBar(&popup);
                popup.Detach();
            }
            menu.DestroyMenu();
        }
        if (CXTPCommandBar* bar = system->GetCommandBar())
            bar->SetIconSize(CSize(32, 32));
        system->SetIconId(int(CQVMDIFrame::GetMainFrameID()));
        if (CXTPImageManager* images = bars ? bars->GetImageManager() : nullptr)
            images->SetIcon(CQVMDIFrame::GetMainFrameID(), CQVMDIFrame::GetMainFrameID());
    }

    Ribbons definitions;
    for (UINT id : kTabDefinitions)
        definitions.xmlimport(id);
    recreateRibbons(ribbon, definitions);
    Icons icons;
    if (bars && icons.xmlimport(kIconsRibbon))
        SetIcons(bars, icons);
    frame->CreatePDFViewerTab_();
    frame->CreateCloudOpsTab_();
    frame->CreateDrawingFormatTab_();

    // Completion: the zoom box, the galleries, the speeds. Missing groups are skipped.
    if (CXTPRibbonGroup* zoom = ribbon->FindGroup(kGroupZoom))
        if (CXTPControl* old = zoom->FindControl(CPZoomComboBox::kId)) {
            const int at = zoom->GetControls()->IndexOf(old);
            zoom->Remove(old);
            auto* box = static_cast<CPZoomComboBox*>(zoom->Add(new CPZoomComboBox, CPZoomComboBox::kId, nullptr, at));
            box->SetWidth(85);
            box->SetDropDownWidth(85);
            box->SetDropDownListStyle(TRUE);
            box->SetCaption(u"");
        }
    if (CXTPRibbonTab* home = ribbon->FindTab(kTabHome))
        AddGallery(home->FindGroup(kGroupShapes), kGalleryShapes, CSize(140, 60),
                   static_cast<CXTPControlGalleryItems*>(frame->GetShapesGalleryItems()), kShapesMenu);
    if (CXTPRibbonTab* show = ribbon->FindTab(kTabSlideShow)) {
        CXTPRibbonGroup* transition = show->FindGroup(kGroupTransition);
        AddGallery(transition, kGalleryTransitions, CSize(350, 60), m_transitions, kGalleryTransitions);
        if (auto* speeds = transition ? DYNAMIC_DOWNCAST(CXTPControlComboBox, transition->FindControl(kSpeedCombo))
                                      : nullptr)
            for (UINT id : kSpeedStrings)
                speeds->AddString(Text(id));
    }
    if (CXTPRibbonTab* drawing = ribbon->FindTab(kTabDrawing))
        if (CXTPRibbonGroup* group = drawing->FindGroup(42165))
            if (CXTPControl* control = group->FindControl(42107))
                group->Remove(control);
    frame->AddIPMMessagesBtn();
    if (CXTPShortcutManager* keys = bars ? bars->GetShortcutManager() : nullptr)
        keys->SetAccelerators(CQVMDIFrame::GetMainFrameID());
    UpdateContextualTab();
    return true;
}

void IMP_commands_mainframe_ribbon::UpdateContextualTab()
{
    CXTPRibbonTab* tab = m_ribbon ? m_ribbon->FindTab(kTabDrawing) : nullptr;
    if (!tab)
        return;
    BYTE selected = 0;
    const bool answered = msoxie::QueryHasSelection(m_frame, selected) != 0;
    tab->SetVisible(answered && selected != 0);
}

void IMP_commands_mainframe_ribbon::OnUpdateTab(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    UpdateContextualTab();
}

void IMP_commands_mainframe_ribbon::OnTransitionGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    const int item = ChosenItem(pNotify);
    if (item && m_frame)
        m_frame->SendMessage(WM_COMMAND, WPARAM(item), 0);
    *pResult = 1;
}

void IMP_commands_mainframe_ribbon::OnNewSlideGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    const int item = ChosenItem(pNotify);
    *pResult = item ? msoxie::NotifyNewSlideItem(m_frame, UINT(item)) : 0;
}

void IMP_commands_mainframe_ribbon::OnLayoutGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    const int item = ChosenItem(pNotify);
    *pResult = item ? msoxie::NotifySlideLayoutItem(m_frame, UINT(item)) : 0;
}

BOOL IMP_commands_mainframe_ribbon::OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* cc)
{
    if (!cc)
        return FALSE;
    auto gallery = [&](CSize size, CXTPControlGalleryItems* items) -> BOOL {
        if (!items)
            return FALSE;
        auto* control = new CXTPControlGallery;
        control->SetControlSize(size);
        control->SetResizable(TRUE, TRUE);
        control->SetItems(items);
        cc->pControl = control;
        return TRUE;
    };
    switch (UINT(cc->nID)) {
    case kGalleryTransitions: return gallery(CSize(500, 560), m_transitions);
    case kGalleryNewSlide: return gallery(CSize(230, 512), m_newSlides);
    case kGalleryLayouts: return gallery(CSize(230, 510), m_layouts);
    case kExportPopup: break;
    default: return FALSE;
    }
    // The export entry: a page of the application menu filled from the export menu, under a
    // heading of its own.
    auto* frame = dynamic_cast<CQVMDIFrame*>(m_frame);
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    CXTPControlPopup* button = CXTPControlPopup::CreateControlPopup(xtpControlButtonPopup);
    auto* page = static_cast<CXTPRibbonSystemPopupBarPage*>(RUNTIME_CLASS(CXTPRibbonSystemPopupBarPage)->CreateObject());
    if (page) {
        page->SetCommandBars(bars);
        CMenu menu;
        if (menu.LoadMenu(kExportPopup)) {
            if (HMENU sub = menu.GetSubMenuHandle(0)) {
                CMenu items;
                items.Attach(sub);
                page->LoadMenu(&items);
                items.Detach();
            }
            menu.DestroyMenu();
        }
        if (CXTPControl* heading = page->GetControls()->Add(xtpControlLabel, int(kExportPopup), nullptr, 0))
            heading->SetStyle(1);
        page->SetShowGripper(FALSE);
        page->SetDefaultButtonStyle(XTPButtonStyle(5));
        page->SetIconSize(CSize(32, 32));
        button->SetCommandBar(page);
        page->InternalRelease();
    }
    button->SetFlags(8);
    cc->pControl = button;
    return TRUE;
}
