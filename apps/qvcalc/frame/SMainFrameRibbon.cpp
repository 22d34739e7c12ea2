// The main frame's ribbon: its tabs from the program's XML resources, the zoom box and the
// frame's adjustments, or in menu style the ribbon's icons for the classic bars. Apart from the
// frame's other code so that the toolkit's ribbon names stay out of it.
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/UITable.h"
#include "apps/qvcalc/pivot/PivotCommands.h"

#include "apps/qvcalc/frame/Galleries.h"
#include "apps/qvcalc/frame/RibbonHandlers.h"
#include "apps/qvcalc/frame/ZoomComboBox.h"
#include "apps/qvcalc/formatdlg/FrameHelpers.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/views/FontBoxes.h"
#include "libs/qvcore/ribbon/RibbonBuild.h"
#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/keys/ShortcutManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"

namespace {

constexpr int kGroupZoom = 40294;
constexpr int kGroupIllustrations = 40288, kInsertPaint = 37198;
constexpr int kTabTools = 37269, kFormsGroupIndex = 3;
constexpr int kFillColor = 42120, kFillColorButton = 9948;
constexpr int kDrawingTab = 42164, kDrawingGroup = 42165, kDrawingControl = 42107;
constexpr int kFormEditor = 37182;
constexpr UINT kApplicationMenu = 11476;
constexpr int kApplicationIcon = 41253, kNewIcon = 42063, kFileNew = 37166;
// The quick-access row's commands (new, open, save, undo, redo, print): it shows their pictures
// alone, which the ribbon's definitions do not bind.
constexpr UINT kQuickAccessIcons[] = {57600, 57601, 57603, 57643, 57644, 57607};
constexpr int kPopupTrimmed[] = {40261, 40263, 37246};

// The insert-painting command goes once per process, from the ribbon or from the first popup
// that holds it, whichever comes first.
bool s_paintTrimmed = false;

// A combo box's drop-down: a gallery of the size given, resizable in height only.
void GiveGalleryPopup(CXTPControl* combo, CXTPCommandBars* bars, int galleryId, CSize size)
{
    CXTPControlComboBoxGalleryPopupBar* popup = CXTPControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(bars);
    if (!combo || !popup)
        return;
    auto* gallery = static_cast<CXTPControlGallery*>(popup->GetControls()->Add(new CXTPControlGallery, galleryId));
    gallery->SetControlSize(size);
    gallery->SetResizable(FALSE, TRUE);
    combo->SetCommandBar(popup);
    popup->InternalRelease(); // the combo holds it
}

// Removes the control from the controls that hold it.
void RemoveControl(CXTPControl* control)
{
    if (control && control->GetControls())
        control->GetControls()->Remove(control);
}

} // namespace

void CSMainFrame::ResetPaintTrimForTesting() { s_paintTrimmed = false; }

BOOL CSMainFrame::BuildRibbon(CXTPRibbonBar* ribbon)
{
    if (!ribbon)
        return FALSE;
    // The tabs appear in the order of their resources.
    Ribbons definitions;
    for (UINT id = FirstRibbonResource; id <= LastRibbonResource; ++id)
        definitions.xmlimport(id);
    recreateRibbons(ribbon, definitions);
    qvcalc::galleries::AttachNumberFormatGallery(ribbon, GetCommandBars());
    ribbon->EnableDocking(0);
    for (int t = 0; t < ribbon->GetTabCount(); ++t)
        for (int g = 0; g < ribbon->GetTab(t)->GetGroupCount(); ++g)
            ribbon->GetTab(t)->GetGroup(g)->SetVisible(TRUE);
    ribbon->SetVisible(TRUE);

    // The declared zoom control gives its place to the zoom box.
    if (CXTPRibbonGroup* zoom = ribbon->FindGroup(kGroupZoom))
        if (CXTPControl* old = zoom->FindControl(CSZoomComboBox::kId)) {
            const int at = zoom->GetControls()->IndexOf(old);
            zoom->Remove(old);
            auto* box = static_cast<CSZoomComboBox*>(zoom->Add(new CSZoomComboBox, CSZoomComboBox::kId, u"", at));
            box->SetWidth(60);
            box->SetDropDownWidth(60);
            box->SetDropDownListStyle(FALSE);
            box->SetCaption(u"");
        }
    return TRUE;
}

void CSMainFrame::SetUpRibbon()
{
    // The keyboard shortcuts hold in both styles.
    if (CXTPCommandBars* bars = GetCommandBars())
        if (CXTPShortcutManager* keys = bars->GetShortcutManager())
            keys->SetAccelerators(ResourceId);
    auto* ribbon = IsRibbonStyle() ? static_cast<CXTPRibbonBar*>(GetRibbonBar()) : nullptr;
    if (!ribbon)
        return;
    CSUITable::Get().ribbonBar = ribbon;
    BuildRibbon(ribbon);
    SetUpApplicationButton(ribbon);
    if (CXTPImageManager* images = GetCommandBars() ? GetCommandBars()->GetImageManager() : nullptr)
        for (UINT id : kQuickAccessIcons)
            if (!images->IsIconExists(id))
                images->SetIcon(id, id, CSize(16, 16));

    if (CXTPControl* fill = ribbon->FindControl(kFillColor)) {
        CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(GetCommandBars());
        popup->EnableCustomization(FALSE);
        popup->GetControls()->Add(new CXTPControlButtonColor, kFillColorButton);
        popup->GetControls()->Add(new CXTPControlColorSelector, kFillColor);
        fill->SetCommandBar(popup);
        popup->InternalRelease(); // the control holds it
    }
    // Without the painting server there is nothing to insert a painting with.
    if (!IsPaintingServerRegistered() && !s_paintTrimmed && ribbon->GetTabCount() > 1)
        if (CXTPRibbonGroup* group = ribbon->GetTab(1)->FindGroup(kGroupIllustrations))
            if (CXTPControl* paint = group->FindControl(kInsertPaint)) {
                group->Remove(paint);
                s_paintTrimmed = true;
            }
    CreateDrawingFormatTab_();
    RemoveRibbonControl42107();
    CreateRibbonCommandHandlers(m_cmdHandlers, this);
    AddIPMMessagesBtn();
    // The forms group is not offered.
    if (CXTPRibbonTab* tools = ribbon->FindTab(kTabTools); tools && tools->GetGroupCount() > kFormsGroupIndex)
        tools->RemoveGroup(kFormsGroupIndex);
    CreatePDFViewerTab_();
    CreateCloudOpsTab_();
}

void CSMainFrame::SetUpApplicationButton(CXTPRibbonBar* ribbon)
{
    CXTPCommandBars* bars = GetCommandBars();
    CXTPControlPopup* button = ribbon->GetSystemButton() ? ribbon->GetSystemButton() : ribbon->AddSystemButton();
    if (!button)
        return;
    // Its menu, with large icons; a missing menu leaves the button's own.
    CMenu menu;
    if (menu.LoadMenu(kApplicationMenu)) {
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
    button->SetIconId(kApplicationIcon);
    if (CXTPImageManager* images = bars ? bars->GetImageManager() : nullptr) {
        images->SetIcon(kApplicationIcon, kApplicationIcon);
        images->SetIcon(kNewIcon, kFileNew);
    }
}

void CSMainFrame::RemoveRibbonControl42107()
{
    auto* ribbon = IsRibbonStyle() ? static_cast<CXTPRibbonBar*>(GetRibbonBar()) : nullptr;
    if (CXTPRibbonTab* drawing = ribbon ? ribbon->FindTab(kDrawingTab) : nullptr)
        if (CXTPRibbonGroup* group = drawing->FindGroup(kDrawingGroup))
            if (CXTPControl* control = group->FindControl(kDrawingControl))
                group->Remove(control);
}

LRESULT CSMainFrame::OnShowContextBar(WPARAM wParam, LPARAM lParam)
{
    const bool show = wParam != 0;
    if (IsRibbonStyle()) {
        auto* ribbon = static_cast<CXTPRibbonBar*>(GetRibbonBar());
        CXTPRibbonTab* tab = ribbon ? ribbon->FindTab(int(lParam)) : nullptr;
        if (!tab)
            return 0;
        tab->SetVisible(show);
        if (show)
            tab->Select();
        return 1;
    }
    if (CXTPCommandBars* bars = GetCommandBars())
        if (CXTPToolBar* bar = bars->GetToolBar(UINT(lParam)))
            bar->SetVisible(show);
    return 1;
}

void CSMainFrame::TrimCommandsPopup(CXTPPopupBar* popup)
{
    CXTPControls* controls = popup ? popup->GetControls() : nullptr;
    if (!controls)
        return;
    if (CXTPControl* owner = popup->GetControlPopup()) {
        if (!s_paintTrimmed && owner->GetControls()) {
            RemoveControl(owner->GetControls()->FindControl(xtpControlButton, kInsertPaint, FALSE, TRUE));
            s_paintTrimmed = true;
        }
        RemoveControl(controls->FindControl(xtpControlButton, kFormEditor, TRUE, TRUE));
    }
    for (int id : kPopupTrimmed)
        RemoveControl(controls->FindControl(xtpControlButton, id, TRUE, FALSE));
}

LRESULT CSMainFrame::OnInitCommandsPopupMessage(WPARAM, LPARAM lParam)
{
    auto* popup = reinterpret_cast<CXTPPopupBar*>(lParam);
    // The pivot designs are the style sheets there are when it opens.
    if (CXTPControl* owner = popup ? popup->GetControlPopup() : nullptr) {
        if (owner->GetID() == ID_S_PIVOT_DESIGNS)
            FillPivotDesignsPopup(popup->GetControls());
        else
            FillPivotItemsPopup(UINT(owner->GetID()), popup->GetControls());
    }
    TrimCommandsPopup(popup);
    OnInitCommandsPopup(popup);
    return 0;
}

void CSMainFrame::CreateMiniBar()
{
    CXTPCommandBars* bars = GetCommandBars();
    if (!bars || !bars->GetContextMenus())
        return;
    CXTPMiniToolBar* mini = CXTPMiniToolBar::CreateMiniToolBar(u"MiniBar", bars, MiniBarId);
    if (!mini)
        return;
    CXTPControls* controls = mini->GetControls();
    auto* font = static_cast<CXTPControlComboBox*>(controls->Add(xtpControlComboBox, 42307));
    font->SetDropDownListStyle(TRUE);
    font->EnableAutoComplete(TRUE);
    font->SetWidth(75);
    GiveGalleryPopup(font, bars, 42159, CSize(290, 508));
    auto* size = static_cast<CXTPControlComboBox*>(controls->Add(xtpControlComboBox, 42308));
    size->SetDropDownListStyle(TRUE);
    size->SetWidth(35);
    GiveGalleryPopup(size, bars, 42160, CSize(42, 272));
    for (int id : {42039, 42040, 37082, 37083, 42007, 42008, 42009, 42014})
        controls->Add(xtpControlButton, id);
    // The colour popups are the ribbon's or the formatting bar's.
    const bool ribbon = IsRibbonStyle();
    for (int id : {ribbon ? 42120 : 40208, ribbon ? 37433 : 42010})
        controls->Add(xtpControlSplitButtonPopup, id);
    // The borders drop their presets only: with the menu under the bar, a Borders command beside
    // the Borders submenu would apply a look it cannot picture.
    controls->Add(xtpControlPopup, 40160);
    if (CXTPImageManager* images = bars->GetImageManager())
        images->SetIcon(42121, 40160, CSize(16, 16));
    // The borders button has no string of its own: it is named, as it is pictured, by the
    // ribbon's Borders, and drops the border presets (a blank entry stood in the cell menu).
    if (CXTPControl* borders = controls->FindControl(40160)) {
        CString text;
        text.LoadString(42121);
        const int newline = text.Find(u'\n');
        borders->SetCaption(newline >= 0 ? text.Mid(newline + 1) : text);
        XTP_COMMANDBARS_CREATEBAR request;
        request.nID = 40160;
        request.bPopup = TRUE;
        if (CXTPCommandBar* presets = CreateFrameCommandBar(&request)) {
            borders->SetCommandBar(presets);
            presets->InternalRelease(); // the control holds it
        }
    }
    controls->CreateOriginalControls();
    bars->GetContextMenus()->Add(mini);
    mini->SetWidth(206);
    mini->InternalRelease(); // the context menus hold it
}

CSZoomComboBox* CSMainFrame::FindZoomBox() const
{
    auto* ribbon = IsRibbonStyle() ? static_cast<CXTPRibbonBar*>(const_cast<CSMainFrame*>(this)->GetRibbonBar())
                                   : nullptr;
    return ribbon ? dynamic_cast<CSZoomComboBox*>(ribbon->FindControl(CSZoomComboBox::kId)) : nullptr;
}

namespace {

// The chosen item of the gallery that executed; null when the notifier is not a gallery or
// nothing is chosen.
CXTPControlGalleryItem* ChosenItem(tagNMHDR* pNotify)
{
    auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    auto* gallery = notify ? DYNAMIC_DOWNCAST(CXTPControlGallery, notify->pControl) : nullptr;
    return gallery ? gallery->GetItem(gallery->GetSelectedItem()) : nullptr;
}

} // namespace

void CSMainFrame::OnGalleryExecute(UINT, tagNMHDR* pNotify, LRESULT* pResult)
{
    // The chosen item's command takes the commands' route.
    if (CXTPControlGalleryItem* item = ChosenItem(pNotify); item && item->GetID() > 0)
        SendMessage(WM_COMMAND, WPARAM(item->GetID()), 0);
    *pResult = 1;
}

void CSMainFrame::OnAutoSumGallery(UINT, tagNMHDR* pNotify, LRESULT* pResult)
{
    auto* notify = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    if (notify && DYNAMIC_DOWNCAST(CXTPControlGallery, notify->pControl)) {
        // The function named by the chosen item's caption; none matching does nothing.
        if (CXTPControlGalleryItem* item = ChosenItem(pNotify)) {
            const CString name = item->GetCaption();
            AutoFunction(int(FindBuiltInFunctionIdByName(std::u16string(name.GetString(), size_t(name.GetLength())))));
        }
    } else {
        AutoSum();
    }
    *pResult = 1;
}

void CSMainFrame::OnFunctionGallery(UINT, tagNMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 1;
    CXTPControlGalleryItem* item = ChosenItem(pNotify);
    if (!item)
        return;
    const CString name = item->GetCaption();
    const DWORD function = FindBuiltInFunctionIdByName(std::u16string(name.GetString(), size_t(name.GetLength())));
    const bool began = GetEditMode() == CSEDIT_NONE;
    if (began)
        BeginEdit(u"", CSEDIT_ENTER);
    CSEdit* editor = GetActiveEditor();
    // A refused dialog ends only the entry it began, so text typed before stays.
    if ((!editor || function == 0 || !editor->EditFunctionArguments(UINT(function))) && began)
        CancelEdit();
}

BOOL CSMainFrame::CreateFrameControl(XTP_COMMANDBARS_CREATECONTROL* record)
{
    if (!record)
        return FALSE;
    if (qvcalc::galleries::CreateGalleryForControl(UINT(record->nID), record, GetCommandBars()))
        return TRUE;
    // In a menu a shape category opens its shapes beside it; the bar is there from the start,
    // since a menu shows a popup's items only when it has them.
    if (!record->bToolBar && IsShapeCategory(UINT(record->nID))) {
        XTP_COMMANDBARS_CREATEBAR request;
        request.bPopup = TRUE;
        request.nID = UINT(record->nID);
        CXTPCommandBar* shapes = CreateFrameCommandBar(&request);
        if (!shapes)
            return FALSE;
        CXTPControlPopup* popup = CXTPControlPopup::CreateControlPopup(xtpControlButtonPopup);
        popup->SetCommandBar(shapes);
        shapes->InternalRelease(); // the control holds it
        record->pControl = popup;
        return TRUE;
    }
    // Tool bars only: the zoom box on any of them.
    if (record->bToolBar && record->nID == int(CSZoomComboBox::kId)) {
        auto* box = new CSZoomComboBox;
        box->SetDropDownListStyle(TRUE);
        record->pControl = box;
        return TRUE;
    }
    return record->bToolBar ? CreateToolBarControl(record) : FALSE;
}

LRESULT CSMainFrame::OnCreateControlMessage(WPARAM wParam, LPARAM lParam)
{
    if (CreateFrameControl(reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam)))
        return TRUE;
    return CQVMDIFrame::OnCreateControl(wParam, lParam);
}

void CSMainFrame::ShowFontBox(CCmdUI* pCmdUI)
{
    auto* box = dynamic_cast<CXTPControlComboBox*>(CXTPControl::FromUI(pCmdUI));
    if (!box)
        return;
    if (pCmdUI->m_nID == IdFontNameCombo) {
        // Only another face changes the text, so a name typed in other letter case stays.
        const CString name(GetFontNameByIndex(m_fontId).c_str());
        if (box->GetEditText().CompareNoCase(name) != 0)
            box->SetEditText(name);
    } else if (pCmdUI->m_nID == IdFontSizeCombo && !box->HasFocus()) {
        CSFontSizeComboBox::ShowSize(*box, m_fontSize, m_fontSizeTwentieths);
    }
}

void CSMainFrame::OnUpdateFontBox(CCmdUI* pCmdUI)
{
    OnUpdateGridControl(pCmdUI);
    ShowFontBox(pCmdUI);
}

void CSMainFrame::OnUpdateZoomBox(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(GetActiveGrid() != nullptr && GetEditMode() == CSEDIT_NONE);
    // A box the user is typing into keeps its text.
    if (auto* box = dynamic_cast<CSZoomComboBox*>(CXTPControl::FromUI(pCmdUI)); box && !box->HasFocus())
        UpdateZoomBox(m_zoom, box);
}
