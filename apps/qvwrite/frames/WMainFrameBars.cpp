// The main frame's command bars outside the ribbon: the classic menu bar and tool bars, the
// controls the toolkit asks the frame for, showing and removing the bars, and the trimming of
// command popups.
#include "apps/qvwrite/frames/WMainFrame.h"

#include "apps/qvwrite/frames/HeaderFooterToolBar.h"
#include "apps/qvwrite/frames/ShadingSelector.h"
#include "apps/qvwrite/frames/ZoomCombo.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"

#include <algorithm>
#include <utility>

namespace {

// The class of the program whose command 38626 starts.
constexpr const char16_t* kCommandClass = u"{AD976822-23DA-11D3-8929-0000E85E2FFF}";
constexpr int kCommandOfClass = 38626;
// The form editor and the two commands no popup of this program offers.
constexpr int kNeverOffered[] = {38605, 40261, 40263};

// The class counts as registered only when COM can give a ProgID for it, so a class known by its
// CLSID alone is reported as absent. A failure of either call gives false, and TrimCommandsPopup
// then drops the command.
bool IsCommandClassRegistered()
{
    CLSID clsid{};
    if (FAILED(CLSIDFromString(kCommandClass, &clsid)))
        return false;
    LPOLESTR progId = nullptr;
    const bool found = SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId != nullptr;
    // The ProgID string comes from the COM task allocator and belongs to the caller. Freeing null
    // does nothing, so the failure path needs no branch of its own.
    CoTaskMemFree(progId);
    return found;
}

// Removes every control with the id from the popup and the popups below it.
void RemoveEverywhere(CXTPControls* controls, int id)
{
    // The search covers hidden controls and nested popups and starts afresh after each removal, so
    // no index or iterator outlives a change to the collection. It ends when no control with the
    // id is left.
    while (CXTPControl* found = controls->FindControl(xtpControlError, id, FALSE, TRUE)) {
        // The match may sit in a nested popup, so it is removed from the collection that holds it,
        // not from the one passed in.
        CXTPControls* holder = found->GetControls();
        // Without this exit, a control that cannot be removed would be found again on each pass
        // and the loop would not end.
        if (!holder)
            break;
        holder->Remove(found);
    }
}

// The classic bars: resource, caption string.
struct BarSpec {
    UINT id, caption;
};
constexpr BarSpec kFullScreenBar{14013, 14734};
constexpr BarSpec kStandardBar{14010, 14884};
constexpr BarSpec kFormatBar{14009, 14731};
constexpr BarSpec kBorderBar{14008, 14652};
constexpr BarSpec kHeaderFooterBar{14014, 14735};
constexpr BarSpec kHiddenBar{14015, 14741};
constexpr UINT kMenuBarCaption = 14984, kStandardCategory = 23595;
constexpr UINT kDrawingBar = 19005;
constexpr int kTextWrapMenu = 38783, kTextWrapPosition = 10;

CString Text(UINT id)
{
    // A string that cannot be loaded leaves the result empty; callers get no error.
    CString text;
    text.LoadString(id);
    return text;
}

// Every control of the bar shows the icon resource of its id, where there is one.
void BindControlIcons(CXTPCommandBars* bars, CXTPToolBar* bar)
{
    CXTPImageManager* images = bars->GetImageManager();
    CXTPControls* controls = bar->GetControls();
    // The null tests sit in the loop condition, so a missing image manager or control list simply
    // means no passes. Controls with an id of 0 or less have no icon resource to look up and are
    // skipped.
    for (int i = 0; images && controls && i < controls->GetCount(); ++i)
        if (const int id = controls->GetAt(i)->GetID(); id > 0)
            images->SetIcon(UINT(id), UINT(id));
}

// A tool bar of the class loaded from its resource; null when it cannot be added or loaded.
CXTPToolBar* AddBar(CXTPCommandBars* bars, const BarSpec& spec, CRuntimeClass* barClass = nullptr)
{
    CXTPToolBar* bar = bars->Add(Text(spec.caption), xtpBarTop, barClass);
    if (!bar)
        return nullptr;
    if (!bar->LoadToolBar(spec.id)) {
        // The bar already belongs to the command bars at this point, so it has to be taken out
        // again or an empty bar would stay behind.
        bars->Remove(bar);
        return nullptr;
    }
    return bar;
}

// A colour popup over a tear-off bar of an automatic colour button, the colour selector and the
// more-colours button.
CXTPControl* ColourPopup(CXTPControlPopupColor* popup, CXTPCommandBars* bars, int selector, int more, UINT caption)
{
    // If the tear-off bar cannot be made, the caller still gets its popup, only without a bar. For
    // control 38627 the bar holds 9948, selector 39027 and button 39032, under caption string
    // 14976; the selector's id also serves as the id of the torn-off bar.
    CXTPPopupToolBar* bar = CXTPPopupToolBar::CreatePopupToolBar(bars);
    if (!bar)
        return popup;
    bar->GetControls()->Add(new CXTPControlButtonColor, 9948);
    bar->GetControls()->Add(new CXTPControlColorSelector, selector);
    bar->GetControls()->Add(new CXTPControlButtonColor, more);
    bar->SetTearOffPopup(Text(caption), UINT(selector));
    bar->EnableCustomization(FALSE);
    popup->SetCommandBar(bar);
    // The release must follow SetCommandBar: until the popup has its own reference, the creator's
    // is the one keeping the bar alive.
    bar->InternalRelease(); // the popup holds it
    return popup;
}

} // namespace

// The steps run from what both styles need to what only the classic style needs. A return of -1
// part way leaves the bars added so far in place; RemoveToolbars copes with such a partial set
// because it skips bars it does not find.
int CWMainFrame::OnCreateToolbars()
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return -1;
    CreateGalleryItems();
    CXTPToolBar* fullScreen = AddBar(bars, kFullScreenBar);
    if (!fullScreen)
        return -1;
    if (CXTPControl* first = fullScreen->GetControls()->GetFirst())
        bars->GetImageManager()->SetIcon(UINT(first->GetID()), UINT(first->GetID()));
    fullScreen->SetVisible(FALSE);
    // Ribbon style stops here, so of the classic bars only 14013 exists and later lookups of the
    // others give null.
    if (IsRibbonStyle())
        return 1;

    if (!bars->SetMenu(Text(kMenuBarCaption), ResourceId))
        return -1;
    CXTPToolBar* standard = AddBar(bars, kStandardBar);
    if (!standard)
        return -1;
    const CString category = Text(kStandardCategory);
    // The category is set on the controls themselves, so the customise sheet can group this bar's
    // commands by it.
    for (int i = 0; i < standard->GetControls()->GetCount(); ++i)
        standard->GetControls()->GetAt(i)->SetCategory(category);
    BindControlIcons(bars, standard);
    for (const BarSpec& spec : {kFormatBar, kBorderBar}) {
        CXTPToolBar* bar = AddBar(bars, spec);
        if (!bar)
            return -1;
        BindControlIcons(bars, bar);
    }
    CXTPToolBar* headerFooter = AddBar(bars, kHeaderFooterBar, RUNTIME_CLASS(CWXTPHeaderFooterToolBar));
    if (!headerFooter)
        return -1;
    BindControlIcons(bars, headerFooter);
    headerFooter->SetVisible(FALSE);
    CXTPToolBar* hidden = AddBar(bars, kHiddenBar);
    if (!hidden)
        return -1;
    hidden->SetVisible(FALSE);
    BindControlIcons(bars, hidden);

    CXTPImageManager* images = bars->GetImageManager();
    // Each icon resource serves two commands: 14213, for example, is bound to both 45113 and
    // 45135.
    const std::pair<UINT, UINT> saveAs[] = {{14213, 45113}, {14213, 45135}, {14269, 45114},
                                            {14269, 45136}, {14215, 45115}, {14215, 45137}};
    for (const auto& [icon, command] : saveAs)
        images->SetIcon(icon, command, CSize(16, 16));

    // This comes before the text-wrapping menu is added, because that step looks up bar 19005 and
    // does nothing when it is absent.
    CreateDrawingFormatToolbar_();
    AddTextWrapToDrawingBar();
    // Shortcut keys in the bars' tooltips and in their context menus.
    if (CXTPCommandBarsOptions* options = bars->GetCommandBarsOptions()) {
        options->bToolBarAccelTips = TRUE;
        options->bShowContextMenuAccelerators = TRUE;
    }
    CreateFieldBars_();
    // Only -1 from the framework counts as failure; its other results are dropped and this
    // function returns 0.
    if (CQVMDIFrame::OnCreateToolbars() == -1)
        return -1;
    // A failed import is no error: the icons bound above stay and creation still succeeds.
    Icons icons;
    if (icons.xmlimport(RibbonIconsId))
        SetIcons(bars, icons);
    return 0;
}

void CWMainFrame::AddTextWrapToDrawingBar()
{
    CXTPCommandBars* bars = GetCommandBars();
    // The menu is looked for as well as the bar, so a repeated call adds no second copy.
    CXTPToolBar* drawing = bars ? bars->GetToolBar(kDrawingBar) : nullptr;
    if (!drawing || drawing->GetControls()->FindControl(kTextWrapMenu))
        return;
    CXTPControls* controls = drawing->GetControls();
    // The place is capped at the control count: a bar with 6 controls gets the menu at index 6,
    // its end, and one with 14 gets it at index 10.
    const int at = std::min(kTextWrapPosition, controls->GetCount());
    CXTPControl* wrap = controls->Add(xtpControlPopup, kTextWrapMenu, nullptr, at);
    if (!wrap)
        return;
    wrap->SetIconId(kTextWrapMenu);
    wrap->SetStyle(2);
    wrap->SetBeginGroup(TRUE);
    bars->GetImageManager()->SetIcon(UINT(kTextWrapMenu), UINT(kTextWrapMenu));
    // A reset of the bar keeps the menu.
    if (CXTPControls* original = controls->GetOriginalControls())
        original->AddClone(wrap, std::min(kTextWrapPosition, original->GetCount()));
}

void CWMainFrame::ShowToolbars(BOOL bShow)
{
    CQVMDIFrame::ShowToolbars(bShow);
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    // Bars that were not created are skipped, which is the normal case in ribbon style.
    for (UINT id : {14010u, 14009u, 14008u, 14013u, 14014u, 14015u})
        if (CXTPToolBar* bar = bars->GetToolBar(id))
            bar->SetVisible(bShow);
}

void CWMainFrame::RemoveToolbars()
{
    CQVMDIFrame::RemoveToolbars();
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    // The menu bar is not among ClassicBarIds and needs its own removal.
    if (CXTPToolBar* menuBar = reinterpret_cast<CXTPToolBar*>(bars->GetMenuBar()))
        bars->Remove(menuBar);
    for (UINT id : ClassicBarIds)
        if (CXTPToolBar* bar = bars->GetToolBar(id))
            bars->Remove(bar);
}

// A request is answered in one of two ways: pControl receives a finished control, or only
// controlType is changed and the toolkit builds a control of that type. Requests that do not come
// from a tool bar are refused, so the same ids in menus keep their default controls.
BOOL CWMainFrame::CreateToolBarControl(XTP_COMMANDBARS_CREATECONTROL* record)
{
    if (!record || !record->bToolBar || !dynamic_cast<CXTPToolBar*>(record->pCommandBar))
        return FALSE;
    CXTPCommandBars* bars = GetCommandBars();
    switch (record->nID) {
    case 38627:
        record->pControl = ColourPopup(new CXTPControlPopupColor, bars, 39027, 39032, 14976);
        return TRUE;
    case 38629:
    case 38636:
        record->controlType = xtpControlSplitButtonPopup;
        return TRUE;
    case 38630:
        record->controlType = xtpControlButtonPopup;
        return TRUE;
    case 38631:
        record->pControl = ColourPopup(new CXTPControlPopupColor, bars, 39026, 39035, 14975);
        return TRUE;
    case 38634:
        // The two shading popups use the program's own popup class, while the border and text
        // colour popups use the toolkit's.
        record->pControl = ColourPopup(new CWControlPopupColor, bars, 39029, 39034, 14980);
        return TRUE;
    case 38635:
        record->pControl = ColourPopup(new CWControlPopupColor, bars, 39028, 39033, 14979);
        return TRUE;
    case 38637:
        record->pControl = new CWStyleNameComboBoxBtn;
        return TRUE;
    case 38638: {
        auto* zoom = new CWZoomCombo;
        zoom->SetWidth(120);
        record->pControl = zoom;
        return TRUE;
    }
    default:
        return FALSE;
    }
}

void CWMainFrame::OnUpdateStyleBox(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetActiveWView() != nullptr);
    // Enabling applies to whatever shows the command, but only a control of this class has
    // contents to refresh, hence the checked cast.
    if (auto* box = dynamic_cast<CWStyleNameComboBoxBtn*>(CXTPControl::FromUI(pCmdUI)))
        box->OnUpdateControl();
}

void CWMainFrame::OnUpdateZoomBox(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetActiveWView() != nullptr);
    if (auto* box = dynamic_cast<CWZoomCombo*>(CXTPControl::FromUI(pCmdUI)))
        box->OnUpdateControl();
}

void CWMainFrame::TrimCommandsPopup(CXTPPopupBar* popup)
{
    CXTPControls* controls = popup ? popup->GetControls() : nullptr;
    if (!controls)
        return;
    // This search covers only the popup's top level and removes one match, unlike the recursive
    // removal below. Registration is tested afresh each time a popup is prepared.
    if (!IsCommandClassRegistered())
        if (CXTPControl* control = controls->FindControl(kCommandOfClass))
            controls->Remove(control);
    for (int id : kNeverOffered)
        RemoveEverywhere(controls, id);
}

LRESULT CWMainFrame::OnInitCommandsPopupMessage(WPARAM, LPARAM lParam)
{
    auto* popup = reinterpret_cast<CXTPPopupBar*>(lParam);
    // The framework prepares the popup first; trimming earlier would miss entries added by that
    // step.
    OnInitCommandsPopup(popup);
    TrimCommandsPopup(popup);
    return 0;
}
